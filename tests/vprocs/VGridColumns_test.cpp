/*
 * Drives a column collection through a small test grid and checks what the columns store and what
 * they ask of the grid. Apart from the last test, which has no grid, each test builds its own
 * TTestGrid, adds columns through its collection, changes them and reads back either the columns
 * or the host's counters. Calls run both ways: a column asks the host for rows, fonts and flags,
 * and the host rebuilds its visible list by calling back into the collection. Host fields must
 * therefore be set before the call that is meant to see them.
 */
#include "vprocs/VGridColumns.h"

#include <gtest/gtest.h>

#include "platform/rtl/UString.h"

using namespace vprocs;
using rtl::UnicodeString;

namespace {

// The least a grid does for its columns: it keeps the visible list and counts what it is told.
class TTestGrid : public TVGridHost {
  public:
    // The tests write these fields directly and the overrides hand them out as the grid's answers,
    // so a change takes effect the next time a column asks.
    int rows = 0;
    int fixedCols = 0;
    bool loading = false;
    bool updating = false;
    bool autoSort = true;
    vcl::TFont font;
    vcl::TFont headerFont;
    TVGridColumn* activeCol = nullptr;
    int activeChanges = 0;
    int editorLeft = 0;
    int sorts = 0;
    int repaints = 0;
    // Pairs of display position and width in call order, so a test can prove both what was sent
    // and that nothing else was.
    std::vector<std::pair<int, int>> widthsSet;
    TVGridColumnList visible;
    // Declared last on purpose: members are destroyed in reverse order, so the columns go first,
    // while the visible list and the counters they may still reach through the host exist.
    TVGridColumns columns{this};

    int RowCount() const override { return rows; }
    const vcl::TFont& GridFont() const override { return font; }
    const vcl::TFont& GridHeaderFont() const override { return headerFont; }
    int DefaultColWidth() const override { return 80; }
    int FixedCols() const override { return fixedCols; }
    bool Loading() const override { return loading; }
    bool Updating() const override { return updating; }
    bool AutoSort() const override { return autoSort; }
    TVGridColumnList& VisibleColumns() override { return visible; }
    TVGridColumn* ActiveCol() const override { return activeCol; }
    // Counts each call as well as storing the column, which lets a test tell one notification from
    // several that end on the same column.
    void ActiveColChanged(TVGridColumn*, TVGridColumn* newCol) override {
        activeCol = newCol;
        ++activeChanges;
    }
    // Clears the pointer without counting, so activeChanges covers real activations only.
    void ForgetActiveCol() override { activeCol = nullptr; }
    void LeaveEditorMode() override { ++editorLeft; }
    // Closes the loop between the two sides: the host owns the visible list, but the collection
    // decides what goes into it and in which order.
    void RebuildVisibleColumns() override { columns.BuildVisibleColumns(visible); }
    void SelectCurrentCell() override {}
    void SetColWidth(int displayIndex, int width) override {
        widthsSet.emplace_back(displayIndex, width);
    }
    void UpdateColWidths() override {}
    void UpdateFixedCols() override {}
    void Sort(bool) override { ++sorts; }
    void Invalidate() override { ++repaints; }
    void InvalidateColumn(TVGridColumn*) override { ++repaints; }

    // Names in display order, so one comparison checks both which columns are shown and how they
    // are arranged.
    std::vector<UnicodeString> VisibleNames() const {
        std::vector<UnicodeString> names;
        for (int i = 0; i < visible.Count(); ++i)
            names.push_back(visible.Items(i)->Name());
        return names;
    }
};

// Turns an expected exception into text that a table can hold. E can't be deduced and has to be
// named by the caller; an exception of another type passes through and fails the test, and an
// action that returns normally gives "<no error>".
template <class E> UnicodeString MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const E& e) {
        return e.Message();
    }
    return u"<no error>";
}

} // namespace

TEST(VGridColumns, NewColumnsTakeTheSmallestFreeNumber) {
    TTestGrid grid;
    TVGridColumn* first = grid.columns.Add();
    TVGridColumn* second = grid.columns.Add();
    EXPECT_EQ(first->Name(), u"Column1");
    EXPECT_EQ(second->Name(), u"Column2");
    EXPECT_EQ(first->DisplayName(), u"Column1");

    // Renaming frees number 1 while 2 stays taken, so the next two columns get 1 and then 3: the
    // numbering fills gaps instead of counting columns.
    first->SetName(u"Key");
    EXPECT_EQ(grid.columns.Add()->Name(), u"Column1");
    EXPECT_EQ(grid.columns.Add()->Name(), u"Column3");
    // The lookup ignores case and answers null for an unknown name, where a rename to a bad name
    // throws.
    EXPECT_EQ(grid.columns.ColumnByName(u"KEY"), first);
    EXPECT_EQ(grid.columns.ColumnByName(u"Column9"), nullptr);
}

TEST(VGridColumns, RenamingChecksEmptyAndTakenNames) {
    TTestGrid grid;
    TVGridColumn* first = grid.columns.Add();
    grid.columns.Add();
    struct Case {
        const char16_t* name;
        UnicodeString error;
    } cases[] = {
        {u"", u"Empty column names are not allowed"},
        {u"column2", u"Column with name \"column2\" already exists"},
        {u"COLUMN1", u"Column with name \"COLUMN1\" already exists"}, // itself, other case
        {u"Column1", u"<no error>"},                                  // unchanged
        {u"Source", u"<no error>"},
    };
    // The rows share one column and depend on their order: the three refused names must leave it
    // as "Column1", or the fourth row would no longer be an unchanged name.
    for (const Case& c : cases) {
        EXPECT_EQ(MessageOf<EVGridColumnsError>([&] { first->SetName(c.name); }), c.error)
            << rtl::UnicodeString(c.name).size();
    }
    EXPECT_EQ(first->Name(), u"Source");
}

TEST(VGridColumns, NewColumnFollowsTheGrid) {
    TTestGrid grid;
    // Must come before Add, since a new column takes its number of values from the grid's row
    // count at that moment.
    grid.rows = 3;
    grid.font.SetName(u"Arial");
    grid.headerFont.SetName(u"Courier");
    TVGridColumn* first = grid.columns.Add();
    EXPECT_EQ(first->Values().Count(), 3);
    EXPECT_EQ(first->Width(), 80);
    EXPECT_EQ(first->Color(), vcl::clNone);
    EXPECT_EQ(first->HeaderColor(), vcl::clNone);
    EXPECT_EQ(first->SortOrder(), csNone);
    EXPECT_EQ(first->FAlignment, vcl::taLeftJustify);
    EXPECT_EQ(first->Font()->Name(), u"Arial");
    EXPECT_EQ(first->HeaderFont()->Name(), u"Courier");
    EXPECT_TRUE(first->ParentFont());
    EXPECT_TRUE(first->ParentHeaderFont());
    EXPECT_EQ(grid.activeCol, first); // landed at display position 0
    // The second column lands at position 1, so it must not become active and the count stays at
    // 1.
    grid.columns.Add();
    EXPECT_EQ(grid.activeChanges, 1);
}

TEST(VGridColumns, OwnFontClearsTheParentFlagUntilTakenBack) {
    TTestGrid grid;
    grid.font.SetName(u"Arial");
    TVGridColumn* column = grid.columns.Add();
    // Only the font object is touched here, yet the flag must fall, so the column has to notice
    // changes made through the pointer it gave out.
    column->Font()->SetName(u"Verdana");
    EXPECT_FALSE(column->ParentFont());
    // Taking the flag back also brings the grid's font back: Verdana is replaced by Arial.
    column->SetParentFont(true);
    EXPECT_TRUE(column->ParentFont());
    EXPECT_EQ(column->Font()->Name(), u"Arial");

    vcl::TFont other;
    other.SetName(u"Tahoma");
    column->SetHeaderFont(&other);
    EXPECT_FALSE(column->ParentHeaderFont());
    EXPECT_EQ(column->HeaderFont()->Name(), u"Tahoma");

    grid.loading = true;
    column->SetParentHeaderFont(true); // loading: only the flag
    EXPECT_EQ(column->HeaderFont()->Name(), u"Tahoma");
}

TEST(VGridColumns, LineBreaksMakeListCells) {
    TTestGrid grid;
    grid.rows = 1;
    TVGridColumn* column = grid.columns.Add();
    struct Case {
        const char16_t* value;
        const char16_t* readBack;
        bool list;
    } cases[] = {
        {u"plain", u"plain", false},
        {u"first\r\nsecond", u"first\r\nsecond", true},
        {u"a\nb\nc", u"a\r\nb\r\nc", true},
        {u"with, comma", u"with, comma", false},
        {u"\"quoted\"\rline", u"\"quoted\"\r\nline", true},
    };
    for (const Case& c : cases) {
        column->SetValue(0, u""); // a cell holding lines keeps its list mark
        // Works only after the text was emptied. Without both resets "with, comma" would start
        // with the list mark left by the three-line value before it and fail.
        column->SetValueOptions(0, {});
        column->SetValue(0, c.value);
        // The stored text stays on one line whatever breaks went in; they come back on reading,
        // and as CR LF whichever form was given, so "a\nb\nc" returns as "a\r\nb\r\nc".
        EXPECT_EQ(column->Values().Strings(0).find_first_of(u"\r\n"), UnicodeString::npos);
        EXPECT_EQ(column->GetValue(0), c.readBack);
        EXPECT_EQ(column->GetValueOptions(0).Contains(voList), c.list) << int(c.list);
        EXPECT_EQ(column->GetValueType(0), vtString);
    }
}

TEST(VGridColumns, TypedCellsStoreConvertedText) {
    TTestGrid grid;
    grid.rows = 1;
    TVGridColumn* column = grid.columns.Add();
    struct Case {
        TValueType type;
        const char16_t* value;
        const char16_t* stored;
    } cases[] = {
        {vtInteger, u"abc", u"0"},      {vtInteger, u" 12 ", u"12"},
        {vtInteger, u"-7", u"-7"},      {vtInteger, u"$1F", u"31"},
        {vtFloat, u"1.5", u"1.5"},      {vtFloat, u"1234.25", u"1234.25"},
        {vtFloat, u"x", u"0"},          {vtFloat, u"-0.125", u"-0.125"},
        {vtBoolean, u"", u"0"},         {vtBoolean, u"0", u"0"},
        {vtBoolean, u"no", u"1"},       {vtBoolean, u"1", u"1"},
        {vtString, u"a b", u"\"a b\""},
    };
    for (const Case& c : cases) {
        // The type goes first because SetValue converts by the type the cell has at that time. For
        // an integer "$1F" is hexadecimal, 16 + 15 = 31, and "abc" falls back to 0; for a boolean
        // everything but empty and "0" counts as true, so even "no" is stored as "1".
        column->SetValueType(0, c.type);
        column->SetValue(0, c.value);
        // A string with a blank is stored in quotes. They belong to the stored form, which is why
        // the string row is left out of the read-back check below.
        EXPECT_EQ(column->Values().Strings(0), c.stored) << int(c.type);
        // Float texts keep their "." so reading back never splits them.
        if (c.type != vtString)
            EXPECT_EQ(column->GetValue(0), c.stored);
    }
}

TEST(VGridColumns, ChangingTheTypeConvertsTheText) {
    TTestGrid grid;
    grid.rows = 1;
    TVGridColumn* column = grid.columns.Add();
    struct Case {
        const char16_t* text;
        TValueType to;
        const char16_t* stored;
    } cases[] = {
        {u"12", vtBoolean, u"1"},   {u"", vtBoolean, u"0"},     {u"0", vtBoolean, u"0"},
        {u"12", vtInteger, u"12"},  {u"12.7", vtInteger, u"0"}, {u"abc", vtInteger, u"0"},
        {u"2.50", vtFloat, u"2.5"}, {u"7", vtFloat, u"7"},
    };
    for (const Case& c : cases) {
        // Each row starts from a string cell, and the text is then written straight into the value
        // list, past SetValue and its conversion, so that only the change of type can alter it.
        // "12.7" becomes "0" as an integer, not 12, because it is no whole number; "2.50" becomes
        // "2.5".
        column->SetValueType(0, vtString);
        column->Values().SetStrings(0, c.text);
        column->SetValueType(0, c.to);
        EXPECT_EQ(column->GetValueType(0), c.to);
        EXPECT_EQ(column->Values().Strings(0), c.stored) << int(c.to);
        column->SetValueType(0, vtString); // back to text: unchanged
        EXPECT_EQ(column->Values().Strings(0), c.stored);
    }
}

TEST(VGridColumns, OptionsAndTypeShareOnePackedSlot) {
    TTestGrid grid;
    grid.rows = 2;
    TVGridColumn* column = grid.columns.Add();
    // The value list's object pointer is used as a plain number here, not as an address; the cast
    // goes through uintptr_t before it is cut to 32 bits.
    auto slot = [&](int row) {
        return uint32_t(reinterpret_cast<uintptr_t>(column->Values().Objects(row)));
    };
    EXPECT_EQ(slot(0), 0u);

    column->SetValueOptions(0, {voButton, voReadOnly});
    column->SetValueType(0, vtBoolean);
    // Options sit in the low bits and the type in the upper half: button 2, read-only 4 and
    // boolean 3 << 16 give 0x30006. Setting the type after the options must leave the option bits
    // alone.
    EXPECT_EQ(slot(0), 2u | 4u | (3u << 16));
    EXPECT_EQ(column->GetValueOptions(0), (TValueOptions{voButton, voReadOnly}));

    // An integer cell takes neither list nor button.
    column->SetValueType(1, vtInteger);
    column->SetValueOptions(1, {voList, voButton, voReadOnly});
    EXPECT_EQ(column->GetValueOptions(1), TValueOptions{voReadOnly});
    // Read-only 4 and integer 1 << 16 give 0x10004; the refused list and button bits must not
    // reach the slot either.
    EXPECT_EQ(slot(1), 4u | (1u << 16));

    // A multi-line text keeps its list mark whatever options are asked for.
    column->SetValueType(0, vtString);
    column->SetValue(0, u"a\r\nb");
    // Asks for the button alone: read-only, set earlier, goes away, while the list mark stays
    // because the text still has two lines.
    column->SetValueOptions(0, {voButton});
    EXPECT_EQ(column->GetValueOptions(0), (TValueOptions{voList, voButton}));
    EXPECT_EQ(column->GetValueType(0), vtString);
}

TEST(VGridColumns, RowValuesGrowAndShrinkInEveryColumn) {
    TTestGrid grid;
    grid.rows = 2;
    TVGridColumn* shown = grid.columns.Add();
    TVGridColumn* hidden = grid.columns.Add();
    // A hidden column is not in the visible list, so its count shows that row changes walk the
    // whole collection.
    hidden->SetVisible(false);
    shown->SetValue(0, u"a");
    shown->SetValue(1, u"b");
    // The change of type turns "b" into "0", the value looked for after the rows have moved.
    shown->SetValueType(1, vtInteger);

    // The old row 1 moves to row 2 and takes its integer type along; the new row starts as an
    // empty string cell.
    grid.columns.InsertRowValues(1);
    ASSERT_EQ(hidden->Values().Count(), 3);
    EXPECT_EQ(shown->GetValue(1), u"");
    EXPECT_EQ(shown->GetValueType(1), vtString);
    EXPECT_EQ(shown->GetValueType(2), vtInteger);

    // Rows above the deleted one move down by one, so the "0" from row 2 is now found in row 1.
    grid.columns.DeleteRowValues(0);
    EXPECT_EQ(hidden->Values().Count(), 2);
    EXPECT_EQ(shown->GetValue(1), u"0");
    shown->Clear();
    EXPECT_EQ(shown->Values().Count(), 0);
}

TEST(VGridColumns, HidingAndMovingRenumberDisplayPositions) {
    TTestGrid grid;
    TVGridColumn* a = grid.columns.Add();
    TVGridColumn* b = grid.columns.Add();
    TVGridColumn* c = grid.columns.Add();
    EXPECT_EQ(c->GridIndex(), 2);

    // Hiding closes the gap: the hidden column reports -1 and the one after it drops from 2 to 1.
    // The active column, a since it was added, is cleared as well.
    b->SetVisible(false);
    EXPECT_EQ(b->GridIndex(), -1);
    EXPECT_EQ(c->GridIndex(), 1);
    EXPECT_EQ(grid.VisibleNames(), (std::vector<UnicodeString>{u"Column1", u"Column3"}));
    EXPECT_EQ(grid.activeCol, nullptr);

    b->SetVisible(true); // back among the others in collection order
    EXPECT_EQ(grid.VisibleNames(),
              (std::vector<UnicodeString>{u"Column1", u"Column2", u"Column3"}));

    // Moving a from 0 to 2 shifts the two columns it passes down by one, so positions stay 0 to 2
    // without gaps or repeats.
    a->SetGridIndex(2);
    EXPECT_EQ(grid.VisibleNames(),
              (std::vector<UnicodeString>{u"Column2", u"Column3", u"Column1"}));
    EXPECT_EQ(b->GridIndex(), 0);
    EXPECT_EQ(c->GridIndex(), 1);

    // With three visible columns the valid positions are 0 to 2. Both ends are refused with an
    // exception, and a must still be at 2 afterwards.
    EXPECT_EQ(MessageOf<EVGridError>([&] { a->SetGridIndex(-1); }), u"Wrong column index");
    EXPECT_THROW(a->SetGridIndex(3), rtl::Exception);
    EXPECT_EQ(a->GridIndex(), 2);

    grid.updating = true; // bulk update: only stored
    c->SetGridIndex(0);
    EXPECT_EQ(c->GridIndex(), 0);
    // The visible list still starts with b although c already reports position 0; the two disagree
    // until the list is rebuilt.
    EXPECT_EQ(grid.visible.Items(0), b);

    // One fixed column covers position 0 only, so b is fixed and a is not.
    grid.fixedCols = 1;
    EXPECT_TRUE(b->Fixed());
    EXPECT_FALSE(a->Fixed());
    // Hidden columns report -1, which is below fixedCols, so a bare comparison of positions would
    // call them fixed; visibility has to count too.
    a->SetVisible(false);
    EXPECT_FALSE(a->Fixed());
}

TEST(VGridColumns, CollectionIndexCarriesTheDisplayPosition) {
    TTestGrid grid;
    TVGridColumn* a = grid.columns.Add();
    grid.columns.Add();
    TVGridColumn* c = grid.columns.Add();
    // Moving the last column to the front of the collection gives the order 3, 1, 2 there, and the
    // display has to follow.
    c->SetIndex(0);
    EXPECT_EQ(grid.columns.Columns(0), c);
    EXPECT_EQ(grid.columns.Columns(1), a);
    EXPECT_EQ(c->GridIndex(), 0);
    EXPECT_EQ(grid.VisibleNames(),
              (std::vector<UnicodeString>{u"Column3", u"Column1", u"Column2"}));
}

TEST(VGridColumns, WidthReachesTheGridOnlyWhenShownAndNotUpdating) {
    TTestGrid grid;
    grid.columns.Add();
    TVGridColumn* column = grid.columns.Add();
    column->SetWidth(120);
    grid.updating = true;
    column->SetWidth(130);
    grid.updating = false;
    column->SetVisible(false);
    column->SetWidth(140);
    // Exactly one pair is expected. The 130 and 140 stay in the column, and neither adding columns
    // nor ending the update may send a width by itself.
    EXPECT_EQ(grid.widthsSet, (std::vector<std::pair<int, int>>{{1, 120}}));
    EXPECT_EQ(column->Width(), 140);
}

TEST(VGridColumns, SortOrderSortsOnlyWithAutoSort) {
    TTestGrid grid;
    TVGridColumn* column = grid.columns.Add();
    struct Case {
        bool autoSort;
        TColumnSorting order;
        int sorts;
    } cases[] = {{true, csAsc, 1}, {true, csDsc, 1}, {true, csNone, 0}, {false, csAsc, 0}};
    for (const Case& c : cases) {
        // The counter restarts for each row but the column does not: it goes none, ascending,
        // descending, none, ascending, so every row is a real change of order.
        grid.sorts = 0;
        grid.autoSort = c.autoSort;
        column->SetSortOrder(c.order);
        EXPECT_EQ(grid.sorts, c.sorts) << int(c.order);
        // The order is stored in every case; autoSort decides only whether the grid sorts at once.
        EXPECT_EQ(column->SortOrder(), c.order);
    }
}

TEST(VGridColumns, RemovingTheActiveColumnLeavesTheEditor) {
    TTestGrid grid;
    grid.rows = 1;
    TVGridColumn* first = grid.columns.Add();
    grid.columns.Add();
    ASSERT_EQ(grid.activeCol, first);
    // The active column is dropped, not passed on to the remaining one, and the editor is left
    // exactly once.
    grid.columns.Delete(0);
    EXPECT_EQ(grid.editorLeft, 1);
    EXPECT_EQ(grid.activeCol, nullptr);
    EXPECT_EQ(grid.VisibleNames(), std::vector<UnicodeString>{u"Column2"});
    // The host's visible list must be emptied along with the collection, or it would go on naming
    // columns that are gone.
    grid.columns.Clear();
    EXPECT_EQ(grid.visible.Count(), 0);
}

TEST(VGridColumns, ColumnsWithoutAGridKeepTheirOwnDefaults) {
    TVGridColumns columns(nullptr);
    TVGridColumn* column = columns.Add();
    EXPECT_EQ(column->Grid(), nullptr);
    EXPECT_EQ(column->Name(), u"Column1");
    EXPECT_EQ(column->Values().Count(), 0);
    // Without a grid there is no visible list to check against, so position 4 is accepted although
    // the collection holds one column.
    column->SetGridIndex(4);
    EXPECT_EQ(column->GridIndex(), 4);
    EXPECT_FALSE(column->Fixed());
}
