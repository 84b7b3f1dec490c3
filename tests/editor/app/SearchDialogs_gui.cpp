// The search and go-to dialogs on the screen, driven by typed keys and clicks.
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/app/GotoDlg.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ProgramForms.h"
#include "platform/vcl/qt/QtScreen.h"
#include "wizard/ide/WizardDlgGui.h"

using namespace lexibench;
using wizdlgtest::ClickWidget;
using wizdlgtest::SaveScreenshot;
using wizdlgtest::WhenShown;

namespace {

class SearchDialogsGui : public testing::Test {
  protected:
    void SetUp() override {
        vcl::RegisterProgramForms(u"editor_app_gui_tests");
        RegisterGotoLineWindow();
        vcl::qt::InstallScreen();
    }
    void TearDown() override { vcl::qt::UninstallScreen(); }
};

QLineEdit* LineEditOf(const vcl::TControl& Control) {
    return qobject_cast<QLineEdit*>(vcl::qt::WidgetOf(Control));
}

TEST_F(SearchDialogsGui, GotoLineStartsAtTheMaximumAndChecksWhatIsTyped) {
    WhenShown(u"TdlgGotoLine", [](vcl::TCustomForm& form) {
        auto& dlg = static_cast<TdlgGotoLine&>(form);
        QLineEdit* edit = LineEditOf(*dlg.edLine);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "120");
        EXPECT_TRUE(dlg.btnOK->Enabled());
        SaveScreenshot(form, "TdlgGotoLine");
        edit->clear();
        QTest::keyClicks(edit, "121");
        EXPECT_FALSE(dlg.btnOK->Enabled());
        edit->clear();
        QTest::keyClicks(edit, "0");
        EXPECT_FALSE(dlg.btnOK->Enabled());
        edit->clear();
        QTest::keyClicks(edit, "4x_2");
        EXPECT_EQ(edit->text(), "42");
        EXPECT_TRUE(dlg.btnOK->Enabled());
        ClickWidget(*dlg.btnOK);
    });
    int line = 0;
    EXPECT_TRUE(AskGotoLine(500, 120, line));
    EXPECT_EQ(line, 42);
}

TEST_F(SearchDialogsGui, GotoLineRefusesEmptyRangesAndCancel) {
    int line = 7;
    EXPECT_FALSE(AskGotoLine(0, 120, line));
    EXPECT_FALSE(AskGotoLine(3, 0, line));
    WhenShown(u"TdlgGotoLine", [](vcl::TCustomForm& form) { form.SetModalResult(vcl::mrCancel); });
    EXPECT_FALSE(AskGotoLine(3, 120, line));
    EXPECT_EQ(line, 7);
}

} // namespace
