// The machine-translation problems window on Qt's offscreen platform: the text split into
// lines, the copy button, and the placement kept in the editor key.
#include <gtest/gtest.h>

#include <memory>

#include "editor/app/TAPIProblemsDlg.h"
#include "editor/core/EditorCore_support.h"
#include "editor/core/Global.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ProgramForms.h"
#include "platform/vcl/qt/QtScreen.h"
#include "platform/win/Registry.h"
#include "vprocs/VUtils.h"
#include "wizard/ide/WizardDlgGui.h"

using namespace lexibench;
using wizdlgtest::ClickWidget;
using wizdlgtest::SaveScreenshot;
using wizdlgtest::WhenShown;

namespace {

// Follows one window through its whole life: a stored position is read when it is created, Init
// fills the list of problems, and a callback copies the text, moves the window and presses OK
// while it is shown modally. The clipboard and the registry are read after the window has closed.
// The sealed registry is a member, so it exists before the set-up runs and until after the
// tear-down.
class TAPIProblemsWindow : public testing::Test {
  protected:
    void SetUp() override {
        vcl::RegisterStandardClasses();
        vcl::RegisterProgramForms(u"editor_app_gui_tests");
        vcl::qt::InstallScreen();
        vcl::SetClipboardStore(nullptr);
    }
    void TearDown() override { vcl::qt::UninstallScreen(); }

    edtest::TSealedRegistry registry;
};

TEST_F(TAPIProblemsWindow, ShowsTheProblemsCopiesThemAndKeepsItsPlacement) {
    {
        // The position is written, and the key closed by the end of this block, before the dialog
        // is created. Creation already applies it: Left is 40 before the window is shown.
        win::TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(EditorRegKey + TAPIProblemsSubKey, true));
        reg.WriteString(u"Position", u"40,50,480,300");
    }
    std::unique_ptr<TdlgTAPIProblems> dialog(TdlgTAPIProblems::Create(nullptr));
    EXPECT_EQ(dialog->Caption(), u"Translate API issues");
    EXPECT_EQ(dialog->Left(), 40);
    EXPECT_EQ(dialog->Width(), 480);

    // The input mixes LF and CR LF. Both must split lines, and no CR may remain at the end of the
    // second one.
    dialog->Init(u"Form1.Button1: quota exceeded\nForm1.Label2: bad request\r\nS_Open: timeout");
    ASSERT_EQ(dialog->mmErrors->Lines()->Count(), 3);
    EXPECT_EQ(dialog->mmErrors->Lines()->Strings(1), u"Form1.Label2: bad request");

    WhenShown(u"TdlgTAPIProblems", [&](vcl::TCustomForm& form) {
        auto& dlg = static_cast<TdlgTAPIProblems&>(form);
        EXPECT_EQ(dlg.btnCopy->Caption(), u"Copy text to clipboard");
        ClickWidget(*dlg.btnCopy);
        SaveScreenshot(form, "TdlgTAPIProblems");
        // Moves the window away from its stored position, so the value read back at the end can
        // only come from saving on close.
        form.SetBounds(60, 70, 500, 320);
        ClickWidget(*dlg.btnOK);
    });
    EXPECT_EQ(dialog->ShowModal(), vcl::mrOk);
    // The copied text uses CR LF after every line, including the last, although the input had no
    // break at its end.
    EXPECT_EQ(vcl::Clipboard().AsText(), u"Form1.Button1: quota exceeded\r\nForm1.Label2: bad "
                                         u"request\r\nS_Open: timeout\r\n");

    win::TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(EditorRegKey + TAPIProblemsSubKey));
    EXPECT_EQ(vprocs::ReadRegStr(reg, u"Position", u""), u"60,70,500,320");
}

} // namespace
