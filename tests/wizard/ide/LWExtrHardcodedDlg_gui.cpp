// The extraction dialog on the screen through the project model: the three pages, a stop
// after the first unit, and the settings dialog that manages the external units.
#include <QTest>
#include <gtest/gtest.h>

#include "ExtractProject_support.h"
#include "WizardDlgGui.h"
#include "WizardDlg_support.h"
#include "platform/rtl/UString.h"
#include "platform/win/Registry.h"
#include "wizard/LWGlobal.h"
#include "wizard/LWLocPrjDialogs.h"
#include "wizard/ide/LWExtrHardcodedDlg.h"
#include "wizard/ide/LWPrjSettingsDlg.h"

using namespace wizlet;

namespace {

// Each test gets its own screen, dialogs, files and model. A test registers its clicks with
// WhenShown first and then calls ExtractHardcodedStrings, since that call returns only after the
// dialog has been closed by one of those clicks.
class ExtrHardcodedDlgGuiTest : public testing::Test {
  protected:
    void SetUp() override {
        vcl::qt::InstallScreen();
        wizdlgtest::InstallDialogs();
        project = files.Open();
        // ExtractHardcodedStrings gets its units from the model, not from a list passed in, so
        // they have to be put there first.
        project->PrjUnits().Assign(files.UnitFiles());
    }
    void TearDown() override { vcl::qt::UninstallScreen(); }
    // The cast is unchecked; it holds because the callers wait for a form of exactly this class
    // name.
    static TdlgExtractHardcoded& Dlg(vcl::TCustomForm& form) {
        return static_cast<TdlgExtractHardcoded&>(form);
    }
    // Members are destroyed in reverse order, so the model goes before the folder its files are
    // in.
    wizdlgtest::TExtractProject files;
    std::unique_ptr<TVLocProject> project;
};

TEST_F(ExtrHardcodedDlgGuiTest, StopAfterTheFirstUnitKeepsTheSecondAndStoresTheFileName) {
    // Taken before the dialog runs, to prove later that the second unit did not change by a single
    // byte.
    const std::string unitB = files.Read("UnitB.pas");
    wizdlgtest::WhenShown(u"TdlgExtractHardcoded", [&](vcl::TCustomForm& form) {
        TdlgExtractHardcoded& d = Dlg(form);
        wizdlgtest::SaveScreenshot(form, "LWExtrHardcodedDlg_units");
        d.edFileName->SetText(u"MyConst.pas");
        wizdlgtest::ClickWidget(*d.btnScan);
        QTest::qWait(20);
        ASSERT_EQ(d.pcSteps->ActivePage(), d.tsUnit);
        wizdlgtest::ClickWidget(*d.btnSelAllStr);
        d.ShowSourceOf(1);
        QTest::qWait(20);
        wizdlgtest::SaveScreenshot(form, "LWExtrHardcodedDlg_unit");
        // Next writes the literals of UnitA and moves on to UnitB; the stop that follows therefore
        // comes after one rewrite and before the other.
        wizdlgtest::ClickWidget(*d.btnNext);
        QTest::qWait(20);
        EXPECT_EQ(d.ShownUnit()->Name(), u"UnitB");
        wizdlgtest::ClickWidget(*d.btnStop);
    });
    // The result is mrAbort, yet the file name is stored below, because UnitA already refers to
    // the constants in that file.
    EXPECT_EQ(ExtractHardcodedStrings(*project), vcl::mrAbort);
    EXPECT_EQ(files.Read("UnitB.pas"), unitB);
    EXPECT_EQ(files.Read("UnitA.pas").find("'Hello from A'"), std::string::npos);
    EXPECT_EQ(project->ResUnitFileName(), u"MyConst.pas");
    EXPECT_NE(files.Read("MyConst.pas").find("'Hello from A'"), std::string::npos);
}

TEST_F(ExtrHardcodedDlgGuiTest, FinishStoresTheFileNameAndThePositionsAreKept) {
    wizdlgtest::WhenShown(u"TdlgExtractHardcoded", [&](vcl::TCustomForm& form) {
        TdlgExtractHardcoded& d = Dlg(form);
        d.SetBounds(30, 40, 700, 420);
        // With no unit checked the scan has nothing to process and goes straight to the last page,
        // so Finish is reached without a rewrite.
        wizdlgtest::ClickWidget(*d.btnUnselectAll);
        wizdlgtest::ClickWidget(*d.btnScan);
        QTest::qWait(20);
        ASSERT_EQ(d.pcSteps->ActivePage(), d.tsFinish);
        wizdlgtest::SaveScreenshot(form, "LWExtrHardcodedDlg_finish");
        wizdlgtest::ClickWidget(*d.btnFinish);
    });
    // Set before the dialog opens and not edited in it, so the same name must come back after
    // Finish.
    project->SetResUnitFileName(u"Other.pas");
    EXPECT_EQ(ExtractHardcodedStrings(*project), vcl::mrOk);
    EXPECT_EQ(project->ResUnitFileName(), u"Other.pas");
    EXPECT_TRUE(project->Modified());

    win::TRegistry reg;
    reg.SetRootKey(win::HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKeyReadOnly(UnicodeString(LangWizardRegKey) + u"\\LWExtrHardcodedDlg"));
    // The value holds left, top, width and height, just as SetBounds(30, 40, 700, 420) gave them.
    EXPECT_EQ(reg.ReadString(u"Position"), u"30,40,700,420");
    reg.CloseKey();
    EXPECT_TRUE(reg.OpenKeyReadOnly(UnicodeString(LangWizardRegKey) + u"\\SourceCodePanel"));

    // Both start at 0, which differs from the expected 30 and 700, so the checks also fail if the
    // second dialog never appears.
    int left = 0, width = 0;
    wizdlgtest::WhenShown(u"TdlgExtractHardcoded", [&](vcl::TCustomForm& form) {
        left = form.Left();
        width = form.Width();
        wizdlgtest::ClickWidget(*Dlg(form).btnStop);
    });
    ExtractHardcodedStrings(*project);
    EXPECT_EQ(left, 30);
    EXPECT_EQ(width, 700);
}

TEST_F(ExtrHardcodedDlgGuiTest, ManagingExternalUnitsReplacesTheAdditionalUnitsAndListsNewOnes) {
    files.WriteCpp();
    const UnicodeString extra = rtl::U(files.Path("Unit1.cpp"));
    // UnitA is now both a project unit and an additional one, and the chooser below offers it once
    // more, which tests the handling of duplicates.
    project->AddUnits().Add(files.UnitFiles()[0]);
    vcl::TScriptedChooserHandler chooser;
    chooser.AddFiles({extra, files.UnitFiles()[0]});
    int unitRows = 0;
    wizdlgtest::WhenShown(u"TdlgExtractHardcoded", [&](vcl::TCustomForm& form) {
        TdlgExtractHardcoded& d = Dlg(form);
        // This has to be registered before the click on btnManageUnits, because that click opens
        // the settings dialog and the rows are counted after it has closed.
        wizdlgtest::WhenShown(u"TdlgLocPrjSettings", [&](vcl::TCustomForm& settings) {
            auto& s = static_cast<TdlgLocPrjSettings&>(settings);
            // Opened from here the settings dialog serves to manage units: switching localization
            // is disabled and the defaults button is hidden.
            EXPECT_FALSE(s.cbLocEnabled->Enabled());
            EXPECT_FALSE(s.btnDefaults->Visible());
            wizdlgtest::SaveScreenshot(settings, "LWPrjSettingsDlg_externalUnits");
            wizdlgtest::ClickWidget(*s.btnAddUnits);
            // One unit was listed and two were chosen, but UnitA was there already: 1 + 2 - 1 = 2.
            EXPECT_EQ(s.lvAddUnits->Items()->Count(), 2);
            wizdlgtest::ClickWidget(*s.btnOK);
        });
        wizdlgtest::ClickWidget(*d.btnManageUnits);
        unitRows = d.sgUnits->RowCount();
        wizdlgtest::ClickWidget(*d.btnStop);
    });
    ExtractHardcodedStrings(*project);
    // The three rows are UnitA, UnitB and Unit1.cpp; UnitA has one row although it is in both
    // lists of the model.
    EXPECT_EQ(unitRows, 3);
    ASSERT_EQ(chooser.Shown().size(), 1u);
    EXPECT_EQ(chooser.Shown()[0].Filter, u"Source files|*.PAS;*.DPR;*.CPP");
    EXPECT_EQ(project->AddUnits().Count(), 2);
    // The unit that was there keeps index 0 and the new one follows it.
    EXPECT_EQ(project->AddUnits()[1], extra);
}

} // namespace
