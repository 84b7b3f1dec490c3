// The rules of the search and go-to dialogs that need no window.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "editor/app/FindDlg.h"
#include "editor/app/GotoDlg.h"
#include "editor/app/ReplaceDlg.h"
#include "editor/core/EditorCore_support.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Grids.h"
#include "runtime/LocStorage.h"
#include "vprocs/gui/vstrgrid.h"

using namespace lexibench;

// Checks the dialogs' input rules by direct calls, without showing a form. Most tests run a table
// of inputs through one free function and compare its result; the last one builds a new grid for
// each case, arranges it and asks ReplaceAllowed for the verdict. With the maximum at 120, the
// line text "120" is accepted and "121" is not. A refused text must also leave the caller's line
// untouched, which the starting value of -1 makes visible.
TEST(GotoLineRules, AcceptsOnlyWholeNumbersFromOneToTheMaximum) {
    struct Case {
        const char16_t* Text;
        bool Accepted;
    };
    for (const Case& c :
         {Case{u"120", true}, Case{u"1", true}, Case{u"121", false}, Case{u"0", false},
          Case{u"-3", false}, Case{u"", false}, Case{u"12a", false}, Case{u"99999999999", false}}) {
        int line = -1;
        EXPECT_EQ(GotoLineAccepted(c.Text, 120, line), c.Accepted) << rtl::UnicodeToUtf8(c.Text);
        if (c.Accepted)
            EXPECT_EQ(rtl::IntToStr(line), c.Text);
        else
            EXPECT_EQ(line, -1);
    }
}

TEST(GotoLineRules, RefusesLettersAndTheUnderscoreButNotDigitsOrControlKeys) {
    // The backtick (0x60) lies between the underscore (0x5F) and 'a' (0x61), so this table covers
    // the gap between the two letter ranges as well. The minus key below passes this filter even
    // though the finished text "-3" is refused by GotoLineAccepted.
    for (char16_t key : {u'a', u'Z', u'_', u'`'})
        EXPECT_TRUE(GotoLineKeyRefused(key)) << char(key);
    for (char16_t key : {u'0', u'9', u'\b', u'-', u'\r'})
        EXPECT_FALSE(GotoLineKeyRefused(key)) << int(key);
}

TEST(FindDialogRules, TheNotFoundTextKeepsItsLineBreaksOnOneLine) {
    struct Case {
        const char16_t* Text;
        const char16_t* Shown;
    };
    // A CR LF pair becomes one space, and a lone CR or LF becomes one space too. "\r\r\n\n"
    // therefore reads as CR, CR LF, LF and gives three spaces, not four.
    for (const Case& c : {Case{u"one\r\ntwo", u"one two"}, Case{u"a\nb\rc", u"a b c"},
                          Case{u"\r\r\n\n", u"   "}, Case{u"plain", u"plain"}, Case{u"", u""}})
        EXPECT_EQ(NotFoundText(c.Text), c.Shown) << rtl::UnicodeToUtf8(c.Text);
}

TEST(FindDialogRules, TheNotFoundMessageIsCutAroundTheSearchedText) {
    rtl::TStringList lines;
    // The list starts with an entry so that the count of 3 proves the old content is replaced, not
    // appended to.
    lines.Add(u"left over");
    NotFoundLines(u"x\r\ny", lines);
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines[0], u"Search string \"");
    EXPECT_EQ(lines[1], u"x y");
    EXPECT_EQ(lines[2], u"\" not found");
}

namespace {

// A headless main grid: names, native, German; the current cell is column 2 of row 0.
struct TReplaceGrid {
    vprocs::TVStringGrid grid{nullptr};
    TReplaceGrid() {
        grid.SetBounds(0, 0, 600, 400);
        for (const char16_t* name : {u"Names", u"Native", u"German"})
            grid.Columns()->Add()->SetName(name);
        grid.SetOptions(grid.Options() + vcl::TGridOptions{vcl::goEditing});
        grid.SetRowCount(2);
        for (int r = 0; r < 2; ++r) {
            grid.SetCells(1, r, u"cat");
            grid.SetCells(2, r, u"Katze");
        }
        // The cases rely on this cell: they attach row data to row 0 and change the type of cell
        // (2, 0).
        grid.FocusCell(2, 0, true);
    }
    // Opens the in-place editor with Length characters selected.
    void Edit(int Length) {
        // The editor has to be open before its selection can be set. The cell holds "Katze", so a
        // Length of 3 selects "Kat" and 0 selects nothing.
        grid.SetEditorMode(true);
        grid.InplaceEditor()->SetSel(0, Length);
    }
};

} // namespace

TEST(ReplaceWindowRules, ReplaceNeedsASelectionInAWritableTextCellOfATranslatableItem) {
    edtest::TSealedRegistry registry;
    idiomatix::TLocStorage storage;
    edtest::FillStorage(storage, {{"group", "G.Locked", u"n", u"cat", true, 8},
                                  {"group", "G.Free", u"n", u"cat", true}});
    auto* locked = storage.ExtGroups().Items(0)->ExtItems().FindByName(u"Locked");
    auto* free = storage.ExtGroups().Items(0)->ExtItems().FindByName(u"Free");
    struct Case {
        const char* Name;
        std::function<void(TReplaceGrid&)> Arrange;
        bool Allowed;
    };
    // Each refused case differs from the first, allowed one in a single condition, so a failure
    // points to the rule that broke. The first case has no row data, which shows that a row
    // without an item can be replaced in.
    const std::vector<Case> cases = {
        {"selection", [](TReplaceGrid& g) { g.Edit(3); }, true},
        {"translatable item", [&](TReplaceGrid& g) { g.grid.SetRowData(0, free), g.Edit(3); },
         true},
        {"not editing", [](TReplaceGrid&) {}, false},
        {"empty selection", [](TReplaceGrid& g) { g.Edit(0); }, false},
        {"untranslatable item", [&](TReplaceGrid& g) { g.grid.SetRowData(0, locked), g.Edit(3); },
         false},
        {"number cell",
         [](TReplaceGrid& g) { g.grid.SetCellType(2, 0, vprocs::vtInteger), g.Edit(3); }, false},
    };
    for (const Case& c : cases) {
        // A new grid for each case keeps row data, cell type and editor state from leaking into
        // the next one.
        TReplaceGrid g;
        c.Arrange(g);
        EXPECT_EQ(ReplaceAllowed(g.grid), c.Allowed) << c.Name;
    }
}
