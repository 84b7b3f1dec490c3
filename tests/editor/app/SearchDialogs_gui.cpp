// The search and go-to dialogs on the screen, driven by typed keys and clicks.
#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "editor/app/FindDlg.h"
#include "editor/app/GotoDlg.h"
#include "editor/app/ReplaceDlg.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/ProgramForms.h"
#include "platform/vcl/qt/QtScreen.h"
#include "vprocs/gui/vstrgrid.h"
#include "wizard/ide/WizardDlgGui.h"

using namespace lexibench;
using wizdlgtest::ClickWidget;
using wizdlgtest::SaveScreenshot;
using wizdlgtest::WhenShown;

namespace {

// The find dialog is one shared instance, fetched with FindDialog() and kept between runs, while
// the go-to and replace windows are opened through their own functions.
class SearchDialogsGui : public testing::Test {
  protected:
    void SetUp() override {
        vcl::RegisterProgramForms(u"editor_app_gui_tests");
        RegisterGotoLineWindow();
        RegisterFindWindow();
        RegisterReplaceWindow();
        vcl::qt::InstallScreen();
    }
    // The shared find dialog is freed while the screen is still installed. This also gives the
    // next test a new dialog without this test's event handlers.
    void TearDown() override {
        FreeFindDialog();
        vcl::qt::UninstallScreen();
    }
};

// Gives null if the control's widget is not a Qt line edit, so callers check the result before
// typing into it.
QLineEdit* LineEditOf(const vcl::TControl& Control) {
    return qobject_cast<QLineEdit*>(vcl::qt::WidgetOf(Control));
}

TEST_F(SearchDialogsGui, GotoLineStartsAtTheMaximumAndChecksWhatIsTyped) {
    WhenShown(u"TdlgGotoLine", [](vcl::TCustomForm& form) {
        auto& dlg = static_cast<TdlgGotoLine&>(form);
        QLineEdit* edit = LineEditOf(*dlg.edLine);
        ASSERT_NE(edit, nullptr);
        // The call below passes 500 with a maximum of 120, and the field opens at 120.
        EXPECT_EQ(edit->text(), "120");
        EXPECT_TRUE(dlg.btnOK->Enabled());
        SaveScreenshot(form, "TdlgGotoLine");
        // keyClicks types at the cursor and keeps what is there, so the field is cleared before
        // each new value. 121 is one over the maximum and 0 one below the first line: both disable
        // OK.
        edit->clear();
        QTest::keyClicks(edit, "121");
        EXPECT_FALSE(dlg.btnOK->Enabled());
        edit->clear();
        QTest::keyClicks(edit, "0");
        EXPECT_FALSE(dlg.btnOK->Enabled());
        edit->clear();
        // Characters that are not digits are dropped as they are typed, so "4x_2" leaves 42, a
        // valid line.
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
    // 7 is a marker: it must survive all three refusals, since the result is stored only on OK.
    // The first two calls have no WhenShown and must return without waiting for an answer. The
    // third is opened and cancelled.
    int line = 7;
    EXPECT_FALSE(AskGotoLine(0, 120, line));
    EXPECT_FALSE(AskGotoLine(3, 0, line));
    WhenShown(u"TdlgGotoLine", [](vcl::TCustomForm& form) { form.SetModalResult(vcl::mrCancel); });
    EXPECT_FALSE(AskGotoLine(3, 120, line));
    EXPECT_EQ(line, 7);
}

// Replaces the text with real key presses, so the dialog's change handling runs as it does for a
// user. An empty Text just clears the field.
void Retype(const vcl::TControl& Edit, const char* Text) {
    QLineEdit* edit = LineEditOf(Edit);
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, Text);
}

TEST_F(SearchDialogsGui, FindDialogInReplaceModeThenInFindMode) {
    TdlgFind& dlg = FindDialog();
    int shown = 0, closed = 0;
    dlg.OnDialogShow = [&](rtl::TObject*) { ++shown; };
    dlg.OnDialogClose = [&](rtl::TObject*) { ++closed; };

    // Built without a grid, as here the object only carries the settings into the dialog and back.
    TVReplaceData replace(nullptr);
    replace.SetFindText(u"cat");
    replace.SetReplaceText(u"dog");
    WhenShown(u"TdlgFind", [](vcl::TCustomForm& form) {
        auto& dlg = static_cast<TdlgFind&>(form);
        EXPECT_EQ(dlg.Caption(), u"Replace");
        EXPECT_EQ(dlg.btnFind->Caption(), u"&Start");
        EXPECT_TRUE(dlg.edWith->Visible());
        EXPECT_TRUE(dlg.btnAll->Visible());
        EXPECT_EQ(dlg.edWith->Text(), u"dog");
        // The search text is selected on opening, so typing replaces it at once.
        EXPECT_EQ(LineEditOf(*dlg.edWhat)->selectedText(), "cat");
        EXPECT_EQ(dlg.Height(), dlg.HeightReplace());
        SaveScreenshot(form, "TdlgFind_replace");
        Retype(*dlg.edWhat, "");
        EXPECT_FALSE(dlg.btnFind->Enabled());
        EXPECT_FALSE(dlg.btnAll->Enabled());
        Retype(*dlg.edWhat, "mouse");
        EXPECT_TRUE(dlg.btnAll->Enabled());
        // Matching the whole cell makes matching whole words pointless, so that box is disabled
        // while this one is ticked.
        ClickWidget(*dlg.chbCell);
        EXPECT_FALSE(dlg.chbWord->Enabled());
        Retype(*dlg.edWith, "rat");
        ClickWidget(*dlg.rbUp);
        ClickWidget(*dlg.btnAll);
    });
    EXPECT_EQ(dlg.ExecuteReplace(&replace), vcl::mrAll);
    EXPECT_EQ(replace.FindText(), u"mouse");
    EXPECT_EQ(replace.ReplaceText(), u"rat");
    EXPECT_TRUE(replace.WholeCell());
    EXPECT_TRUE(replace.Up());
    // Nothing in the test has set this, so it is on by default. The click on the same box in find
    // mode below therefore turns it off.
    EXPECT_TRUE(replace.Cyclic());

    // New settings for the same dialog instance. The checks that follow show that it is filled
    // from this object and keeps nothing of the replace run: whole cell is off and the direction
    // is down again.
    TVFindData find(nullptr);
    find.SetFindText(u"bird");
    find.SetMatchCase(true);
    WhenShown(u"TdlgFind", [](vcl::TCustomForm& form) {
        auto& dlg = static_cast<TdlgFind&>(form);
        EXPECT_EQ(dlg.Caption(), u"Find");
        EXPECT_EQ(dlg.btnFind->Caption(), u"&Find");
        EXPECT_FALSE(dlg.edWith->Visible());
        EXPECT_FALSE(dlg.lblWith->Visible());
        EXPECT_FALSE(dlg.btnAll->Visible());
        EXPECT_EQ(dlg.Height(), dlg.HeightFind());
        EXPECT_FALSE(dlg.chbCell->Checked());
        EXPECT_TRUE(dlg.chbWord->Enabled());
        EXPECT_TRUE(dlg.chbCase->Checked());
        EXPECT_TRUE(dlg.rbDown->Checked());
        // Also read from the Qt button, because the earlier run left "up" chosen there.
        EXPECT_FALSE(qobject_cast<QAbstractButton*>(vcl::qt::WidgetOf(*dlg.rbUp))->isChecked());
        SaveScreenshot(form, "TdlgFind_find");
        ClickWidget(*dlg.chbCyclic);
        ClickWidget(*dlg.btnFind);
    });
    EXPECT_TRUE(dlg.ExecuteFind(&find));
    EXPECT_EQ(find.FindText(), u"bird");
    EXPECT_FALSE(find.Cyclic());
    EXPECT_FALSE(find.Up());
    // One show and one close for each of the two runs. The handlers stay attached between them, as
    // the instance is the same.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(closed, 2);

    WhenShown(u"TdlgFind", [](vcl::TCustomForm& form) {
        // The setting is off after the last run, so this click ticks the box. If closing the
        // window stored it, find.Cyclic() would come back true.
        ClickWidget(*static_cast<TdlgFind&>(form).chbCyclic);
        form.Close();
    });
    EXPECT_FALSE(dlg.ExecuteFind(&find));
    EXPECT_FALSE(find.Cyclic()); // cancelled: nothing stored
}

TEST_F(SearchDialogsGui, NotFoundMessageShowsTheTextInTheColumnFont) {
    vcl::TScriptedQuestionHandler questions;
    vcl::TFont font;
    font.SetName(u"Courier New");
    font.SetCharset(204);
    // The message is put together from three pieces, and only the middle one, the search text,
    // carries the grid column's font. The line break in it is shown as a space to keep the message
    // on one line.
    FindDialog().ShowNFMessage(u"two\r\nlines", &font);
    ASSERT_EQ(questions.Questions().size(), 1u);
    const vcl::TQuestion& q = questions.Questions()[0];
    EXPECT_EQ(q.DlgType, vcl::mtInformation);
    ASSERT_EQ(q.Pieces.size(), 3u);
    EXPECT_EQ(q.Pieces[0].Text, u"Search string \"");
    EXPECT_EQ(q.Pieces[1].Text, u"two lines");
    EXPECT_TRUE(q.Pieces[1].HasFont);
    EXPECT_EQ(q.Pieces[1].Font.Name, u"Courier New");
    EXPECT_EQ(q.Pieces[1].Font.Charset, 204);
    EXPECT_EQ(q.Pieces[2].Text, u"\" not found");
}

// A headless main grid whose column 2 holds "one cat", "no", "two cats"; edits are stored.
struct TGridFixture {
    vprocs::TVStringGrid grid{nullptr};
    std::vector<UnicodeString> committed;
    int statusRefreshes = 0;
    TGridFixture() {
        grid.SetBounds(0, 0, 600, 400);
        // Three columns with indexes 0 to 2. The texts to search go into column 2, while column 1
        // gets a filler without a match.
        for (const char16_t* name : {u"Names", u"Native", u"German"})
            grid.Columns()->Add()->SetName(name);
        grid.SetOptions(grid.Options() + vcl::TGridOptions{vcl::goEditing});
        grid.SetRowCount(3);
        const char16_t* texts[] = {u"one cat", u"no", u"two cats"};
        for (int r = 0; r < 3; ++r) {
            grid.SetCells(1, r, u"n");
            grid.SetCells(2, r, texts[r]);
        }
        // Puts the focus on the first row, from where the search starts.
        grid.FocusCell(2, 0, true);
    }
    // The commit function records each text and also writes it to the grid, so that later searches
    // see the replaced text. The functions hold a pointer to this fixture, which must therefore
    // outlive the replace window.
    TReplaceHost Host() {
        return TReplaceHost{[this] { ++statusRefreshes; },
                            [this](int Col, int Row, const UnicodeString& Text) {
                                committed.push_back(Text);
                                grid.SetCells(Col, Row, Text);
                            },
                            nullptr};
    }
};

TEST_F(SearchDialogsGui, ReplaceWindowStepsThroughTheMatchesAndReplacesOneAtATime) {
    TGridFixture g;
    TVReplaceData data(&g.grid);
    data.SetFindText(u"cat");
    data.SetReplaceText(u"dog");
    data.SetGridCol(2);
    // Without wrapping round, the search ends after the last match, which lets the test reach the
    // "not found" message.
    data.SetCyclic(false);
    vcl::TScriptedQuestionHandler questions;
    WhenShown(u"TdlgReplace", [&](vcl::TCustomForm& form) {
        auto& dlg = static_cast<TdlgReplace&>(form);
        EXPECT_FALSE(dlg.btnReplace->Enabled()); // nothing selected yet
        EXPECT_TRUE(dlg.btnAll->Enabled());
        SaveScreenshot(form, "TdlgReplace");
        // The first search finds the focused row 0 itself. The next one passes over "no" in row 1
        // and stops at row 2, and searching back returns to row 0.
        ClickWidget(*dlg.btnFindNext);
        EXPECT_EQ(g.grid.Row(), 0);
        EXPECT_TRUE(dlg.btnReplace->Enabled());
        ClickWidget(*dlg.btnFindNext);
        EXPECT_EQ(g.grid.Row(), 2);
        ClickWidget(*dlg.btnFindPrev);
        EXPECT_EQ(g.grid.Row(), 0);
        // One click does two things: it commits "one dog" for row 0, then searches on and selects
        // row 2.
        ClickWidget(*dlg.btnReplace);
        EXPECT_EQ(g.grid.Cells(2, 0), u"one dog");
        EXPECT_EQ(g.grid.Row(), 2); // went on to the next match
        ClickWidget(*dlg.btnReplace);
        EXPECT_EQ(g.grid.Cells(2, 2), u"two dogs");
        // The last match is replaced: the next search reports the text not found and the
        // editing is cancelled with "&Replace" disabled.
        ASSERT_EQ(questions.Questions().size(), 1u);
        EXPECT_NE(questions.Questions()[0].Text.find(u"cat"), UnicodeString::npos);
        EXPECT_FALSE(dlg.btnReplace->Enabled());
        // All closes the window and hands mrAll to the caller. The list of commits checked below
        // still holds just the two single replacements.
        ClickWidget(*dlg.btnAll);
    });
    EXPECT_EQ(ShowReplaceWindow(data, g.Host()), vcl::mrAll);
    EXPECT_EQ(g.committed, (std::vector<UnicodeString>{u"one dog", u"two dogs"}));
    EXPECT_EQ(g.statusRefreshes, 7);
}

} // namespace
