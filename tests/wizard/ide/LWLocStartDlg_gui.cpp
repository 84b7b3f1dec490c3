// The start dialog on the screen: the user's choice reaches the project model.
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "WizardDlgGui.h"
#include "WizardDlg_support.h"
#include "vprocs/VLocales.h"
#include "wizard/LWLocPrjDialogs.h"
#include "wizard/ide/LWLocStartDlg.h"

using namespace wizlet;

namespace {

// Drives the start dialog through real Qt widgets and checks what arrives in the project model.
// Each test registers a callback with WhenShown and then calls StartLocalizationWizard, which
// opens the dialog; the callback acts as the user and must end with OK or Cancel so that the call
// can return. The screen is installed before the dialogs and removed after each test.
class LocStartDlgGuiTest : public testing::Test {
  protected:
    void SetUp() override {
        vcl::qt::InstallScreen();
        wizdlgtest::InstallDialogs();
    }
    void TearDown() override { vcl::qt::UninstallScreen(); }
};

TEST_F(LocStartDlgGuiTest, TheUsersChoiceIsStoredOnLocalizeMyProject) {
    wizdlgtest::TFixtureProject folder;
    auto p = folder.Open();
    wizdlgtest::WhenShown(u"TdlgLocStart", [](vcl::TCustomForm& form) {
        auto& dlg = static_cast<TdlgLocStart&>(form);
        EXPECT_EQ(vcl::qt::WidgetOf(form)->windowTitle(), "Start localization...");
        wizdlgtest::SaveScreenshot(form, "LWLocStartDlg");
        auto* combo = qobject_cast<QComboBox*>(vcl::qt::WidgetOf(*dlg.cbBaseLocale));
        ASSERT_NE(combo, nullptr);
        // The row is looked up by its locale object, because the position of French depends on how
        // the list is sorted.
        const int french = dlg.cbBaseLocale->Items()->IndexOfObject(vprocs::LCIDToObject(0x040C));
        // What a pick from the drop-down list does.
        combo->setCurrentIndex(french);
        // Qt emits activated only for a user's pick, not for setCurrentIndex, so the signal is
        // sent by hand.
        emit combo->activated(french);
        QTest::keyClicks(vcl::qt::WidgetOf(*dlg.edLangFolder), "lang");
        // The box starts checked, so one click turns it off and loAutoAddAPI must be missing
        // afterwards.
        wizdlgtest::ClickWidget(*dlg.cbAddAPI);
        wizdlgtest::ClickWidget(*dlg.btnOK);
    });
    ASSERT_TRUE(StartLocalizationWizard(*p));
    EXPECT_EQ(p->BaseLocale(), 0x040C);
    EXPECT_EQ(p->BaseLangEnglishName(), u"French");
    EXPECT_EQ(p->LangDir(), u"lang");
    EXPECT_FALSE(p->HasOption(loAutoAddAPI));
}

TEST_F(LocStartDlgGuiTest, CancelLeavesTheProjectAlone) {
    wizdlgtest::TFixtureProject folder;
    auto p = folder.Open();
    wizdlgtest::WhenShown(u"TdlgLocStart", [](vcl::TCustomForm& form) {
        wizdlgtest::ClickWidget(*static_cast<TdlgLocStart&>(form).btnCancel);
    });
    EXPECT_FALSE(StartLocalizationWizard(*p));
    EXPECT_FALSE(p->LocEnabled());
}

} // namespace
