// Find and replace on a headless string grid laid out as the editor's main grid: column 0 the
// item names, column 1 the native language, column 2 a translation, each row carrying its item.
#include "editor/app/FindRepl.h"

#include <gtest/gtest.h>

#include "editor/core/EditorCore_support.h"
#include "editor/core/Global.h"
#include "platform/rtl/NumText.h"
#include "platform/vcl/Grids.h"
#include "runtime/LocLangFile.h"
#include "runtime/LocStorage.h"
#include "vprocs/gui/vstrgrid.h"

using namespace lexibench;
using namespace vprocs;
using namespace vcl;

namespace {

// Each test builds a TMainGrid from a few rows, focuses the cell where the search starts, and runs
// a TVReplaceData over column 2. FindNext returns the row of the hit or -1, and ShowFoundText then
// moves the grid there and selects the hit in the in-place editor, where Selection reads it.
// ReplaceAll returns a count, and its effect is read back from the grid's cells. The search keeps
// a pointer to the grid and starts from its focus, so the grid must outlive it and be focused
// before the call.
struct TRow {
    UnicodeString Native;
    UnicodeString Translation;
};
using Rows = std::vector<TRow>;

// The grid with one row per entry; edits through OnSetEditText are stored and counted.
struct TMainGrid {
    TVStringGrid grid{nullptr};
    std::vector<std::pair<int, UnicodeString>> stored;

    // The edit handler captures this, so the object has to stay at the address where it was built.
    // Focus starts in the translation column of row 0, and a test that needs another starting row
    // moves it afterwards.
    explicit TMainGrid(const std::vector<TRow>& rows) {
        grid.SetBounds(0, 0, 600, 400);
        for (const char16_t* name : {u"Names", u"Native", u"German"})
            grid.Columns()->Add()->SetName(name);
        // Without goEditing the in-place editor would not open, and Selection would have nothing
        // to read.
        grid.SetOptions(grid.Options() + TGridOptions{goEditing});
        grid.SetRowCount(int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r) {
            grid.SetCells(0, r, u"Item" + rtl::IntToStr(r));
            grid.SetCells(1, r, rows[size_t(r)].Native);
            grid.SetCells(2, r, rows[size_t(r)].Translation);
        }
        // The value is written back to the cell as well as recorded, so Text shows the result of a
        // replacement and stored shows whether there was one.
        grid.OnSetEditText = [this](rtl::TObject*, int col, int row, const UnicodeString& value) {
            stored.emplace_back(row, value);
            grid.SetCells(col, row, value);
        };
        grid.FocusCell(2, 0, true);
    }
    UnicodeString Text(int row) const { return grid.Cells(2, row); }
};

// A search over column 2 of Grid with FindText.
TVReplaceData Search(TMainGrid& Grid, const UnicodeString& FindText) {
    TVReplaceData data(&Grid.grid);
    data.SetFindText(FindText);
    data.SetGridCol(2);
    return data;
}

// Where ShowFoundText put the selection of the in-place editor.
std::pair<int, int> Selection(const TMainGrid& Grid) {
    const TVSGInplaceEdit* editor = Grid.grid.InplaceEditor();
    if (!Grid.grid.EditorMode() || !editor)
        return {-1, -1};
    return {editor->SelStart(), editor->SelLength()};
}

TEST(FindReplace, CreatedWithTheDefaults) {
    TMainGrid g(Rows{{u"a", u"b"}});
    TVFindData data(&g.grid);
    EXPECT_FALSE(data.Up());
    EXPECT_TRUE(data.Cyclic());
    EXPECT_FALSE(data.WholeCell());
    EXPECT_FALSE(data.WholeWord());
    EXPECT_FALSE(data.MatchCase());
    EXPECT_EQ(data.GridCol(), 0);
    EXPECT_EQ(data.Grid(), &g.grid);
    // Pins the size of the delimiter set, so a character added or lost by accident shows up here.
    EXPECT_EQ(std::u16string_view(FindWordDelimiters).size(), 25u);
}

TEST(FindReplace, AWholeWordIsFoundAfterTheWordThatContainsIt) {
    struct {
        bool WholeWord;
        // In "xabc abc" the plain search hits inside the first word at 1. The whole-word search
        // must pass over that hit, because x precedes it, and go on in the same cell to 5.
        int Start;
    } const cases[] = {{true, 5}, {false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.WholeWord);
        TMainGrid g(Rows{{u"n", u"xabc abc"}});
        TVReplaceData data = Search(g, u"abc");
        data.SetWholeWord(c.WholeWord);
        ASSERT_EQ(data.FindNext(true), 0);
        data.ShowFoundText();
        EXPECT_EQ(Selection(g), std::make_pair(c.Start, 3));
    }
}

TEST(FindReplace, ARepeatedSearchFindsOverlappingHitsInTheSameCell) {
    TMainGrid g(Rows{{u"n", u"aaa"}, {u"n", u"zz"}});
    TVReplaceData data = Search(g, u"aa");
    ASSERT_EQ(data.FindNext(true), 0);
    data.ShowFoundText();
    EXPECT_EQ(Selection(g), std::make_pair(0, 2));
    // The second search resumes one character after the start of the last hit, not after its end:
    // in "aaa" the hits for "aa" start at 0 and 1. Resuming at 2 would leave a single "a" and miss
    // the second one.
    ASSERT_EQ(data.FindNext(true), 0);
    data.ShowFoundText();
    EXPECT_EQ(Selection(g), std::make_pair(1, 2));
}

TEST(FindReplace, WithoutCyclicNothingAboveTheCurrentRowIsFound) {
    TMainGrid g(Rows{{u"n", u"the cat"}, {u"n", u"dog"}, {u"n", u"bird"}});
    g.grid.FocusCell(2, 1, true);
    // The upper-case text finds "cat" because case is ignored by default.
    TVReplaceData data = Search(g, u"CAT");
    data.SetCyclic(false);
    EXPECT_EQ(data.FindNext(true), -1);
    data.SetUp(true); // searching up reaches it
    EXPECT_EQ(data.FindNext(true), 0);
    data.SetUp(false);
    EXPECT_EQ(data.FindNext(false), 0); // backwards is up too
    // Downwards from row 1 the search passes row 2 and wraps to row 0, where "cat" starts at 4 in
    // "the cat".
    data.SetCyclic(true);
    EXPECT_EQ(data.FindNext(true), 0);
    data.ShowFoundText();
    EXPECT_EQ(g.grid.Row(), 0);
    EXPECT_EQ(Selection(g), std::make_pair(4, 3));
}

TEST(FindReplace, TheWholeCellAndMatchCaseComparisons) {
    TMainGrid g(Rows{{u"n", u"Abc"}, {u"n", u"abc def"}, {u"n", u"ABC"}});
    g.grid.FocusCell(2, 2, true);
    TVReplaceData data = Search(g, u"abc");
    // Whole-cell comparison rules out row 1, since "abc def" only contains the text.
    data.SetWholeCell(true);
    EXPECT_EQ(data.FindNext(true), 0); // the current row is skipped, the search wraps
    g.grid.FocusCell(2, 0, true);
    EXPECT_EQ(data.FindNext(true), 2);
    // With case respected no cell equals "abc" as a whole. Row 1 still contains it, so -1 also
    // shows that the whole-cell rule stays in force.
    data.SetMatchCase(true);
    EXPECT_EQ(data.FindNext(true), -1);
}

TEST(FindReplace, TheWrongFormatSearchWrapsAroundWhateverCyclicSays) {
    TMainGrid g(Rows{{u"Open %s", u""}, {u"%d files", u"%d Dateien"}, {u"plain", u"einfach"}});
    g.grid.FocusCell(2, 1, true);
    // No find text is set: this search compares the format specifiers of the native text and the
    // translation. Row 0 lacks its %s, row 1 has its %d, and row 2 has none on either side.
    TVReplaceData data(&g.grid);
    data.SetGridCol(2);
    data.SetSearchWrongFormats(true);
    data.SetCyclic(false);
    EXPECT_EQ(data.FindNext(true), 0);
    data.ShowFoundText();
    EXPECT_EQ(g.grid.Row(), 0);
    // Once the translation carries the %s as well, no row is left to report.
    g.grid.SetCells(2, 0, u"%s öffnen");
    EXPECT_EQ(data.FindNext(true), -1);
}

TEST(FindReplace, ReplacingACaseOnlyDifferenceNeedsMatchCase) {
    TMainGrid g(Rows{{u"n", u"abc"}, {u"n", u"x abc abc"}, {u"n", u"none"}});
    TVReplaceData data = Search(g, u"abc");
    data.SetReplaceText(u"ABC");
    // With case ignored "ABC" equals "abc", so the replacement counts as no change and no edit
    // reaches the grid.
    EXPECT_EQ(data.ReplaceAll(), 0);
    EXPECT_TRUE(g.stored.empty());
    data.SetMatchCase(true);
    // The count is of cells, not of hits: three occurrences are replaced in two cells.
    EXPECT_EQ(data.ReplaceAll(), 2);
    EXPECT_EQ(g.Text(0), u"ABC");
    EXPECT_EQ(g.Text(1), u"x ABC ABC");
    EXPECT_EQ(g.Text(2), u"none");
}

TEST(FindReplace, ReplacingIgnoresWholeWordAndDoesNotSearchTheReplacementAgain) {
    TMainGrid g(Rows{{u"n", u"concatenate"}, {u"n", u"aaaa"}});
    TVReplaceData data = Search(g, u"cat");
    // Whole word is set on purpose, and the "cat" inside "concatenate" is replaced all the same.
    data.SetWholeWord(true);
    data.SetReplaceText(u"dog");
    EXPECT_EQ(data.ReplaceAll(), 1);
    EXPECT_EQ(g.Text(0), u"condogenate");

    TVReplaceData doubling = Search(g, u"aa");
    // "aaaa" holds two separate hits, at 0 and 2, and each becomes "aaa", which gives six letters.
    // Looking into the inserted text again would find "aa" there without end.
    doubling.SetReplaceText(u"aaa");
    EXPECT_EQ(doubling.ReplaceAll(), 1);
    EXPECT_EQ(g.Text(1), u"aaaaaa");

    // The whole-cell option does hold for replacing, here with case ignored.
    TVReplaceData whole = Search(g, u"CONDOGENATE");
    whole.SetWholeCell(true);
    whole.SetReplaceText(u"x");
    EXPECT_EQ(whole.ReplaceAll(), 1);
    EXPECT_EQ(g.Text(0), u"x");
}

TEST(FindReplace, ReadOnlyCellsAndUntranslatableItemsKeepTheirTextButAreFound) {
    edtest::TSealedRegistry registry;
    // Declared before the grid, whose rows point at items of this storage, so that the grid is
    // destroyed first.
    idiomatix::TLocStorage storage;
    edtest::FillStorage(storage, {{"group", "G.Locked", u"n", u"cat", true, 8},
                                  {"group", "G.Free", u"n", u"cat", true}});
    TMainGrid g(Rows{{u"n", u"cat"}, {u"n", u"cat"}, {u"n", u"cat"}});
    g.grid.SetRowData(0, storage.ExtGroups().Items(0)->ExtItems().FindByName(u"Locked"));
    g.grid.SetRowData(1, storage.ExtGroups().Items(0)->ExtItems().FindByName(u"Free"));
    // Row 2 is protected by the option of its cell, row 0 by the item it carries.
    g.grid.SetCellOptions(2, 2, {voReadOnly});
    g.grid.FocusCell(2, 1, true);

    TVReplaceData data = Search(g, u"cat");
    data.SetReplaceText(u"dog");
    EXPECT_EQ(data.ReplaceAll(), 1);
    EXPECT_EQ(g.Text(0), u"cat");
    EXPECT_EQ(g.Text(1), u"dog");
    EXPECT_EQ(g.Text(2), u"cat");

    // Row 0 still holds "cat", and a search within cells also looks into the focused one. A
    // whole-cell search starts after it and so reaches row 2 next.
    g.grid.FocusCell(2, 0, true);
    EXPECT_EQ(data.FindNext(true), 0);
    data.SetWholeCell(true);
    EXPECT_EQ(data.FindNext(true), 2); // the read-only cell is found
    // With read-only cells left out the search comes round to row 0. The locked item there does
    // not exclude its row.
    data.SetIgnoreReadOnly(true);
    EXPECT_EQ(data.FindNext(true), 0);
}

TEST(FindReplace, NativeTextRestrictsTheRowsSearchedAndReplaced) {
    TMainGrid g(Rows{{u"Open", u"cat"}, {u"OPEN", u"cat"}, {u"Close", u"cat"}});
    g.grid.FocusCell(2, 2, true);
    TVReplaceData data = Search(g, u"cat");
    data.SetNativeText(u"open");
    // Row 2 is focused and contains "cat", but its native text "Close" rules it out. Both "Open"
    // and "OPEN" pass while case is ignored.
    EXPECT_EQ(data.FindNext(true), 0);
    data.SetReplaceText(u"dog");
    EXPECT_EQ(data.ReplaceAll(), 2);
    EXPECT_EQ(g.Text(2), u"cat");
    // Matching case applies to the native text too, so only row 1 remains and the "dog" in row 0
    // stays.
    data.SetMatchCase(true);
    data.SetNativeText(u"OPEN");
    data.SetFindText(u"dog");
    data.SetReplaceText(u"bird");
    EXPECT_EQ(data.ReplaceAll(), 1);
    EXPECT_EQ(g.Text(0), u"dog");
    EXPECT_EQ(g.Text(1), u"bird");
}

TEST(FindReplace, WithoutCyclicReplacingStopsAtTheCurrentRow) {
    TMainGrid g(Rows{{u"n", u"a"}, {u"n", u"a"}, {u"n", u"a"}});
    g.grid.FocusCell(2, 1, true);
    TVReplaceData data = Search(g, u"a");
    data.SetReplaceText(u"b");
    data.SetCyclic(false);
    // Upwards from row 1 the range is rows 1 and 0. The current row belongs to it in both
    // directions.
    data.SetUp(true);
    EXPECT_EQ(data.ReplaceAll(), 2);
    EXPECT_EQ(g.Text(2), u"a");
    data.SetUp(false);
    data.SetFindText(u"b");
    data.SetReplaceText(u"c");
    EXPECT_EQ(data.ReplaceAll(), 1); // row 1 onwards
    EXPECT_EQ(g.Text(0), u"b");
    EXPECT_EQ(g.Text(1), u"c");
    EXPECT_EQ(g.Text(2), u"a");
}

TEST(FindReplace, EmptyTextsGridsWithoutRowsAndColumnsOutsideFindNothing) {
    TMainGrid g(Rows{{u"n", u"cat"}});
    TVReplaceData empty = Search(g, u"");
    EXPECT_EQ(empty.FindNext(true), -1);
    EXPECT_EQ(empty.ReplaceAll(), 0);
    // The grid has columns 0 to 2, so these are the nearest values outside on either side.
    for (int col : {-1, 3}) {
        TVReplaceData outside = Search(g, u"cat");
        outside.SetGridCol(col);
        EXPECT_EQ(outside.FindNext(true), -1);
        EXPECT_EQ(outside.ReplaceAll(), 0);
        outside.SetSearchWrongFormats(true);
        EXPECT_EQ(outside.FindNext(true), -1);
    }
    TMainGrid none(Rows{});
    TVReplaceData nothing = Search(none, u"cat");
    EXPECT_EQ(nothing.FindNext(true), -1);
    EXPECT_EQ(nothing.ReplaceAll(), 0);
    nothing.ShowFoundText(); // nothing remembered: nothing happens
    EXPECT_FALSE(none.grid.EditorMode());
}

TEST(FindReplace, TextsAreEqualByTheCollationOfTheColumnsLanguage) {
    // Letter case beyond A-Z is ignored, accents are not.
    TMainGrid g(Rows{{u"n", u"été"}});
    TVReplaceData data = Search(g, u"ÉTÉ");
    // Compares whole texts for equality, which is where the collation decides.
    data.SetWholeCell(true);
    EXPECT_EQ(data.FindNext(true), 0);
    data.SetMatchCase(true);
    EXPECT_EQ(data.FindNext(true), -1);
    data.SetMatchCase(false);
    data.SetFindText(u"ete");
    EXPECT_EQ(data.FindNext(true), -1);
}

TEST(FindReplace, TheCollationIsTheOneOfTheSearchedColumnsLanguage) {
    // Dotless i is the lower case of I in Turkish only.
    TMainGrid g(Rows{{u"n", u"ı"}});
    TVReplaceData data = Search(g, u"I");
    data.SetWholeCell(true);
    EXPECT_EQ(data.FindNext(true), -1);
    std::unique_ptr<idiomatix::TLangFile> turkish = idiomatix::TLangFile::CreateInMem();
    turkish->SetLocale(0x041F);
    // The search takes the language from the data of the column. The same search object then finds
    // the row, with no other setting changed.
    g.grid.VisibleColumns().Items(2)->SetData(turkish.get());
    EXPECT_EQ(data.FindNext(true), 0);
}

} // namespace
