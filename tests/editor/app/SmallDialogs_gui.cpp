// The editor's small dialogs on Qt's offscreen platform, driven by scripted input: the
// synchronisation report and the regular expression of the view filter.
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/app/RegExpDlg.h"
#include "editor/app/RepLangPropDlg.h"
#include "editor/app/SyncDlg.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ProgramForms.h"
#include "platform/vcl/qt/QtScreen.h"
#include "wizard/ide/WizardDlgGui.h"

using namespace lexibench;
using wizdlgtest::ClickWidget;
using wizdlgtest::SaveScreenshot;
using wizdlgtest::WhenShown;

namespace {

class SmallDialogsGui : public testing::Test {
  protected:
    void SetUp() override {
        vcl::RegisterProgramForms(u"editor_app_gui_tests");
        vcl::RegisterStandardClasses();
        vcl::qt::InstallScreen();
    }
    void TearDown() override {
        SetRepositoryHelpHandler(nullptr);
        vcl::qt::UninstallScreen();
    }
};

TEST_F(SmallDialogsGui, SyncReportShowsTheMessagesAndItsHelpTopic) {
    UnicodeString helpTopic;
    SetRepositoryHelpHandler([&](const UnicodeString& Topic) { helpTopic = Topic; });
    rtl::TStringList messages;
    messages.Add(u"German: Invalid language file");
    messages.Add(u"French: done");
    bool shown = false;
    WhenShown(u"TdlgSynchronize", [&](vcl::TCustomForm& form) {
        auto& dlg = static_cast<TdlgSynchronize&>(form);
        shown = true;
        EXPECT_EQ(dlg.Caption(), u"Syncronizing DLLs - Messages");
        EXPECT_TRUE(dlg.mmList->ReadOnly());
        ASSERT_EQ(dlg.mmList->Lines()->Count(), 2);
        EXPECT_EQ((*dlg.mmList->Lines())[0], u"German: Invalid language file");
        SaveScreenshot(form, "TdlgSynchronize");
        ClickWidget(*dlg.btnHelp);
        EXPECT_TRUE(form.Visible());
        ClickWidget(*dlg.btnOK);
    });
    ShowSyncMessages(messages);
    EXPECT_TRUE(shown);
    EXPECT_EQ(helpTopic, u"CreatingResDLLs");
}

void TypeRegExp(vcl::TCustomForm& form, const QString& text) {
    auto& dlg = static_cast<TdlgRegExp&>(form);
    auto* edit = qobject_cast<QLineEdit*>(vcl::qt::WidgetOf(*dlg.edExp));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

TEST_F(SmallDialogsGui, RegExpTakesTheTextOnlyOnOk) {
    struct Case {
        const char16_t* button;
        bool accepted;
        const char16_t* after;
    };
    for (const Case& c : {Case{u"btnOK", true, u"^Ab+\\d$"}, Case{u"btnCancel", false, u"old"}}) {
        SCOPED_TRACE(rtl::UnicodeToUtf8(c.button));
        const UnicodeString button = c.button;
        WhenShown(u"TdlgRegExp", [button](vcl::TCustomForm& form) {
            auto& dlg = static_cast<TdlgRegExp&>(form);
            EXPECT_EQ(dlg.Caption(), u"Regular Expression");
            EXPECT_EQ(dlg.edExp->Text(), u"old");
            EXPECT_TRUE(dlg.reSyntax->ReadOnly());
            EXPECT_GE(dlg.reSyntax->Lines()->IndexOf(u"\\d     a digit;  \\D  not a digit"), 0);
            TypeRegExp(form, "^Ab+\\d$");
            if (button == u"btnOK")
                SaveScreenshot(form, "TdlgRegExp");
            ClickWidget(*static_cast<vcl::TControl*>(form.FindComponent(button)));
        });
        UnicodeString exp = u"old";
        EXPECT_EQ(EditRegExp(exp), c.accepted);
        EXPECT_EQ(exp, c.after);
    }
}

} // namespace
