// The repository export and glossary import dialogs without a screen.
#include "editor/app/RepExportDlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "common/TestSupport.h"
#include "editor/app/Lgedmain.h"
#include "editor/app/RepDialogs.h"
#include "editor/app/RepImportMSGDlg.h"
#include "editor/core/Global.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ProgramForms.h"
#include "platform/win/Registry.h"
#include "vprocs/VLocales.h"

using namespace lexibench;
using rtl::UnicodeString;

namespace {

// Runs the dialogs by calling their event handlers directly, since there is no screen to click on.
// The registry and the repository each get a temporary folder, and the repository holds one word
// pair to export.
class RepExchangeDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set first, so that what the dialogs store in the registry goes to the temporary folder.
        setenv("VP_REGISTRY_DIR", registry.Dir().c_str(), 1);
        vcl::RegisterProgramForms(u"editor_app_unit_tests");
        RegisterRepositoryWindows();
        rep = std::make_unique<TVLangRepository>(rtl::Utf8ToUnicode(dir.Path("r.lr")));
        rep->CreateRepository();
        rep->Open();
        // The last two differ only in their upper bits: the low ten bits of 0x040A and 0x0C0A are
        // both 0x0A, one language. The export test needs such a pair to provoke a clash.
        rep->AddLocales({1033, 1031, 0x040A, 0x0C0A});
        rep->AddEditWord(1033, 1031, u"Open", u"\u00d6ffnen", {});
        ActiveRepository = rep.get();
    }
    // Clears the global pointer before the fixture's members, and with them the repository, are
    // destroyed.
    void TearDown() override {
        ActiveRepository = nullptr;
        unsetenv("VP_REGISTRY_DIR");
    }
    UnicodeString Path(const char* name) { return rtl::Utf8ToUnicode(dir.Path(name)); }

    testsupport::TTempDir registry, dir;
    std::unique_ptr<TVLangRepository> rep;
};

TEST_F(RepExchangeDialogs, ExportDialogPreparesItsModeAndKeepsOkToTheRule) {
    auto dlg = CreateRepWindow<TdlgRepExport>();
    dlg->Prepare(true);
    ASSERT_EQ(dlg->cbBaseLocale->Items()->Count(), 4);
    EXPECT_EQ(dlg->cbBaseLocale->ItemIndex(), 0);
    // The base locale is always part of the export: it is ticked, and its item is disabled so that
    // it cannot be unticked.
    EXPECT_TRUE(dlg->lbLang->Checked(0));
    EXPECT_FALSE(dlg->lbLang->ItemEnabled(0));
    EXPECT_TRUE(dlg->lbLang->ItemEnabled(1));
    EXPECT_FALSE(dlg->rgStrFormat->Visible());
    EXPECT_EQ(rtl::ExtractFileName(dlg->edFileName->Text()), u"LocRep.tmx");
    EXPECT_EQ(dlg->SaveDialog->FilterIndex(), 2);
    EXPECT_EQ(dlg->SaveDialog->DefaultExt(), u"tmx");
    EXPECT_TRUE(dlg->btnOK->Enabled());

    // Both Spanish sort orders give one ISO pair.
    dlg->lbLang->SetChecked(2, true);
    dlg->lbLang->SetChecked(3, true);
    // The handler is called by hand in place of a user's click, so that OK is worked out again
    // from the new ticks.
    dlg->lbLangClickCheck(dlg->lbLang);
    EXPECT_FALSE(dlg->btnOK->Enabled());
    dlg->lbLang->SetChecked(3, false);
    dlg->lbLangClickCheck(dlg->lbLang);
    EXPECT_TRUE(dlg->btnOK->Enabled());

    // Another base locale is checked and disabled in turn.
    dlg->cbBaseLocale->SetItemIndex(1);
    dlg->cbBaseLocaleChange(dlg->cbBaseLocale);
    EXPECT_FALSE(dlg->lbLang->ItemEnabled(1));
    EXPECT_TRUE(dlg->lbLang->ItemEnabled(0));
    EXPECT_EQ(dlg->Options().BaseLocale, 1031u);

    // Prepare can be called again on the same window. It replaces what the TMX mode set up: the
    // file name, the filter and the format choice.
    dlg->Prepare(false);
    EXPECT_TRUE(dlg->rgStrFormat->Visible());
    EXPECT_EQ(rtl::ExtractFileName(dlg->edFileName->Text()), u"LocRep.xml");
    EXPECT_EQ(dlg->SaveDialog->FilterIndex(), 1);
}

TEST_F(RepExchangeDialogs, ExportDialogBrowsesConfirmsAndExports) {
    auto dlg = CreateRepWindow<TdlgRepExport>();
    dlg->Prepare(false);
    // Stands in for the file dialog: it hands out the listed file and records the title and filter
    // it was shown with.
    vcl::TScriptedChooserHandler chooser;
    chooser.AddFiles({Path("out.xml")});
    dlg->btnFileNameClick(nullptr);
    EXPECT_EQ(dlg->edFileName->Text(), Path("out.xml"));
    ASSERT_EQ(chooser.Shown().size(), 1u);
    EXPECT_EQ(chooser.Shown()[0].Title, u"Select file to export to");

    testsupport::WriteText(dir.Path("out.xml"), "old");
    // The file exists, so OK asks before going on. The answer No leaves the result at mrNone,
    // which keeps the dialog open. Yes deletes the old file and sets mrOk. The export is a
    // separate step, which is why the file is missing until ExportToXML runs.
    vcl::TScriptedQuestionHandler questions{vcl::mrNo, vcl::mrYes};
    dlg->btnOKClick(nullptr);
    EXPECT_EQ(dlg->ModalResult(), vcl::mrNone);
    dlg->btnOKClick(nullptr);
    EXPECT_EQ(dlg->ModalResult(), vcl::mrOk);
    EXPECT_FALSE(rtl::FileExists(Path("out.xml")));
    // The format is read when the export runs, so it can still be changed after OK. Item 1 writes
    // the texts in single quotes.
    dlg->rgStrFormat->SetItemIndex(1);
    EXPECT_FALSE(dlg->ExportToXML().Cancelled);
    const std::string text = testsupport::ReadText(dir.Path("out.xml"));
    EXPECT_NE(text.find("<ORIGINAL>'Open'</ORIGINAL>"), std::string::npos) << text;
}

TEST_F(RepExchangeDialogs, GlossaryDialogNeedsAFileAndTheSecondLanguage) {
    auto dlg = CreateRepWindow<TdlgRepImportMSGlossary>();
    EXPECT_FALSE(dlg->btnOK->Enabled());
    // The first language is preset to 9, a language number without a region, while the second
    // starts at 0, meaning none chosen. A file alone is therefore not enough for OK.
    EXPECT_EQ(dlg->Locale1(), 9);
    EXPECT_EQ(dlg->Locale2(), 0);
    testsupport::WriteText(dir.Path("g.csv"), "a,b,c\n");
    vcl::TScriptedChooserHandler chooser;
    chooser.AddFiles({Path("g.csv")});
    dlg->btnFileNameClick(nullptr);
    EXPECT_EQ(dlg->FileName(), Path("g.csv"));
    EXPECT_EQ(chooser.Shown()[0].Filter, u"CSV files|*.csv|All files (*.*)|*.*");
    EXPECT_FALSE(dlg->btnOK->Enabled());
    // The box keeps each locale number as the item's object, so the entry is looked up by number
    // and does not depend on how the language name is spelled.
    dlg->cbLanguage2->SetItemIndex(
        dlg->cbLanguage2->Items()->IndexOfObject(vprocs::LCIDToObject(1031)));
    dlg->cbLanguage2Change(dlg->cbLanguage2);
    EXPECT_TRUE(dlg->btnOK->Enabled());
    EXPECT_EQ(dlg->Locale2(), 1031);

    // A recognisable left edge: closing the form stores its position as text that starts with this
    // number and a comma.
    dlg->SetLeft(33);
    vcl::TCloseAction action = vcl::caHide;
    dlg->FormClose(dlg.get(), action);
    win::TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(EditorRegKey + u"\\RepositoryImportMSG"));
    EXPECT_EQ(reg.ReadString(u"Position").substr(0, 3), u"33,");
}

} // namespace
