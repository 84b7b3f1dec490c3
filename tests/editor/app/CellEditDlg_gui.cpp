// The cell editor, the input-method dialog and the native-value window on Qt's offscreen
// platform: typed keys that close the editor, the placement kept in the editor key, the
// input-method choice, and the native-value window's visibility callback and word wrap.
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editor/app/CellEditDlg.h"
#include "editor/app/DialogParts.h"
#include "editor/app/ImeDlg.h"
#include "editor/app/NtvValueForm.h"
#include "editor/core/EditorCore_support.h"
#include "editor/core/Global.h"
#include "platform/rtl/UString.h"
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

class EditorSmallDialogs : public testing::Test {
  protected:
    // The classes and forms are registered before a test creates a dialog, and the screen is
    // installed before one is shown. The dialogs are locals of the tests, so they are destroyed
    // before TearDown removes the screen.
    void SetUp() override {
        vcl::RegisterStandardClasses();
        vcl::RegisterProgramForms(u"editor_app_gui_tests");
        vcl::qt::InstallScreen();
    }
    void TearDown() override { vcl::qt::UninstallScreen(); }

    // The two markers tell a missing key from a key that lacks the Position value, so a failed
    // comparison shows which of them happened.
    static UnicodeString Position(const char16_t* SubKey) {
        win::TRegistry registry;
        if (!registry.OpenKeyReadOnly(EditorRegKey + SubKey))
            return u"<no key>";
        return vprocs::ReadRegStr(registry, u"Position", u"<none>");
    }
    // Creates the key when it is absent. The tests call this before they create the dialog, since
    // the stored placement is checked right after creation.
    static void WritePosition(const char16_t* SubKey, const UnicodeString& Value) {
        win::TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(EditorRegKey + SubKey, true));
        registry.WriteString(u"Position", Value);
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it surrounds the
    // registry access of the test body and of the dialogs in it.
    edtest::TSealedRegistry registry;
};

QWidget* MemoWidget(const vcl::TControl& Memo) {
    return vcl::qt::WidgetOf(Memo);
}

TEST_F(EditorSmallDialogs, CellEditorClosesOnCtrlEnterAndEscapeAndKeepsItsPlacement) {
    // The four numbers are left, top, width and height: 30 and 500 come back as Left and Width
    // before the dialog has been shown.
    WritePosition(CellEditorSubKey, u"30,40,500,320");
    std::unique_ptr<TdlgCellEdit> dialog(TdlgCellEdit::Create(nullptr));
    EXPECT_EQ(dialog->Caption(), u"Multiline cell editor");
    EXPECT_EQ(dialog->Left(), 30);
    EXPECT_EQ(dialog->Width(), 500);
    EXPECT_EQ(dialog->Constraints()->MinWidth(), 250);
    EXPECT_EQ(dialog->Constraints()->MinHeight(), 150);
    EXPECT_EQ(dialog->mmText->Parent(), dialog->pnlMemo);
    EXPECT_EQ(dialog->mmText->ScrollBars(), vcl::ssBoth);

    // Ctrl+Enter takes the edited text, line breaks as CR LF.
    WhenShown(u"TdlgCellEdit", [&](vcl::TCustomForm& form) {
        // These steps run while Execute below is waiting in its modal loop, so they have to be set
        // up before that call. They must end by closing the dialog, or Execute would not return.
        auto& dlg = static_cast<TdlgCellEdit&>(form);
        // Text() ends each line with CR LF, the last one too, so the native text passed without a
        // final break reads back with one.
        EXPECT_EQ(dlg.mmNative->Lines()->Text(), u"Open\r\nfile\r\n");
        EXPECT_TRUE(dlg.mmNative->ReadOnly());
        QWidget* memo = MemoWidget(*dlg.mmText);
        ASSERT_NE(memo, nullptr);
        memo->setFocus();
        // Ctrl+End moves the caret behind the last line, so the exclamation mark lands after Datei
        // and not at the start of the text.
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(memo, "!");
        SaveScreenshot(form, "TdlgCellEdit");
        QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
    });
    UnicodeString value = u"\u00d6ffnen\r\nDatei";
    EXPECT_TRUE(dialog->Execute(u"Open\r\nfile", value, 1031));
    // The edited value comes back without the extra final line break that Lines()->Text() would
    // show.
    EXPECT_EQ(value, u"\u00d6ffnen\r\nDatei!");
    // 1031 is the locale number of German (Germany), passed as the last argument of Execute and
    // handed on to the memo.
    EXPECT_EQ(dialog->mmText->Locale(), 1031u);

    // Escape cancels and leaves the value; a plain Enter stays in the memo as a line break.
    WhenShown(u"TdlgCellEdit", [&](vcl::TCustomForm& form) {
        auto& dlg = static_cast<TdlgCellEdit&>(form);
        QWidget* memo = MemoWidget(*dlg.mmText);
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Return);
        // A plain Enter has changed the memo's text by now, yet the dialog must still be open. The
        // Escape that follows drops that change, so value keeps its old text.
        EXPECT_TRUE(form.Visible());
        QTest::keyClick(memo, Qt::Key_Escape);
    });
    value = u"unchanged";
    EXPECT_FALSE(dialog->Execute(u"x", value, 1033));
    EXPECT_EQ(value, u"unchanged");

    // Showing and hiding is enough to store the placement; no Execute is needed. The size lies
    // above the minimum of 250 by 150.
    dialog->SetBounds(50, 60, 400, 280);
    dialog->Show();
    dialog->Hide();
    EXPECT_EQ(Position(CellEditorSubKey), u"50,60,400,280");
}

TEST_F(EditorSmallDialogs, ImeDialogListsNoneAndTheTwelveModesAndReturnsTheChoice) {
    std::unique_ptr<TdlgIME> dialog(TdlgIME::Create(nullptr));
    ASSERT_EQ(dialog->cbimeMode->Items()->Count(), 12);
    // Indexing the list by the mode constants works because the entries stand in the order of the
    // constants; ChosenMode and SetItemIndex below depend on the same order.
    EXPECT_EQ(dialog->cbimeMode->Items()->Strings(vcl::imSKata),
              u"SKata - Single-width Katakana (Hankaku Katakana)");
    EXPECT_EQ(dialog->cbimeMode->Items()->Strings(vcl::imHanguel),
              u"Hanguel - Double-width Hanguel");
    EXPECT_EQ(dialog->cbImeName->Items()->Strings(0), u"-- None --");

    rtl::TStringList installed;
    installed.Add(u"Pinyin");
    installed.Add(u"Kana");
    // The installed names follow the entry for none, so Pinyin gets index 1 and Kana index 2.
    dialog->FillImeNames(installed);
    // A name that is not installed selects the entry for none, but ChosenName still returns it. A
    // setting made on another machine thus survives an unchanged dialog.
    struct {
        UnicodeString Name;
        int Index;
        UnicodeString Chosen;
    } const cases[] = {
        {u"Kana", 2, u"Kana"},
        {u"Not installed", 0, u"Not installed"},
        {u"", 0, u""},
    };
    for (const auto& c : cases) {
        dialog->Init(c.Name, vcl::imHira);
        EXPECT_EQ(dialog->cbImeName->ItemIndex(), c.Index) << rtl::UnicodeToUtf8(c.Name);
        EXPECT_EQ(dialog->ChosenName(), c.Chosen) << rtl::UnicodeToUtf8(c.Name);
        EXPECT_EQ(dialog->ChosenMode(), vcl::imHira);
    }

    WhenShown(u"TdlgIME", [&](vcl::TCustomForm& form) {
        auto& dlg = static_cast<TdlgIME&>(form);
        EXPECT_EQ(dlg.cbimeMode->ItemIndex(), int(vcl::imAlpha));
        dlg.cbimeMode->SetItemIndex(vcl::imKata);
        SaveScreenshot(form, "TdlgIME");
        ClickWidget(Part<vcl::TButton>(form, u"btnOK"));
    });
    // The steps above change just the mode, so the name must come back as it was while the mode
    // moves from imAlpha to imKata.
    vcl::TImeName name = u"Old";
    vcl::TImeMode mode = vcl::imAlpha;
    EXPECT_TRUE(ChooseIme(name, mode));
    EXPECT_EQ(name, u"Old");
    EXPECT_EQ(mode, vcl::imKata);
}

TEST_F(EditorSmallDialogs, NativeValueWindowOnlyHidesAndReportsItsVisibility) {
    WritePosition(NativeValueFormSubKey, u"10,20,300,200");
    std::unique_ptr<TfrmNativeValue> window(TfrmNativeValue::Create(nullptr));
    EXPECT_EQ(window->Top(), 20);
    EXPECT_EQ(window->FormStyle(), vcl::fsStayOnTop);
    std::vector<bool> shown;
    // The callback writes into a local vector, declared after the window and so destroyed before
    // it; the window is already hidden by then.
    window->OnShownChanged = [&](bool Shown) { shown.push_back(Shown); };

    window->SetNativeText(u"A long native text\r\nsecond line");
    window->Show();
    EXPECT_TRUE(window->mmText->WordWrap());
    EXPECT_EQ(window->mmText->ScrollBars(), vcl::ssVertical);
    // The window starts with word wrap on and a vertical bar alone. Switching wrap off lets lines
    // run past the edge, so the horizontal bar has to appear as well.
    ClickWidget(*window->chbWordWrap);
    EXPECT_FALSE(window->mmText->WordWrap());
    EXPECT_EQ(window->mmText->ScrollBars(), vcl::ssBoth);
    SaveScreenshot(*window, "TfrmNativeValue");

    window->SetBounds(15, 25, 320, 210);
    // Close hides the window without destroying it: the pointer is still used afterwards, the
    // callback has reported one true and one false, and the new bounds are stored.
    window->Close();
    EXPECT_FALSE(window->Visible());
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
    EXPECT_EQ(Position(NativeValueFormSubKey), u"15,25,320,210");
}

} // namespace
