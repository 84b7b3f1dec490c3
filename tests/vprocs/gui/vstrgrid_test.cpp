/*
 * Tests the string grid without a screen: mouse, key, character and input-method calls go straight
 * to the grid or its editor, and painting goes to a recorder. TFilledGrid builds a grid whose cell
 * texts name their column and row, so a test can tell where a value moved. The tests go from
 * indexes, rows and columns through selection, sorting and editing to streaming and drawing. Cells
 * are addressed by display position and data row, with row -1 for the header. Keys take two steps
 * as on a real keyboard, key down and then the character, and several tests depend on which step
 * does the work.
 */
#include "vprocs/gui/vstrgrid.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

#include "platform/rtl/NumText.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ComponentStream.h"

using namespace vprocs;
using namespace vcl;
using rtl::UnicodeString;

namespace {

// Runs the action and returns the message of the expected exception. Another exception type is not
// caught and fails the test, and an action that throws nothing gives a text that matches no real
// message.
template <class E = EVGridError> UnicodeString MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const E& e) {
        return e.Message();
    }
    return u"<no error>";
}

// A grid with named columns and rows of texts, laid out so that every cell is in view.
struct TFilledGrid {
    TVStringGrid grid{nullptr};

    // Adds the columns before the rows, then fills each cell with the column's name and the row
    // number: column "B", row 2 holds "B2". Passing 0 rows leaves just the columns.
    explicit TFilledGrid(std::initializer_list<const char16_t*> columns, int rows = 3) {
        grid.SetBounds(0, 0, 600, 400);
        for (const char16_t* name : columns) {
            TVGridColumn* column = grid.Columns()->Add();
            column->SetName(name);
            column->SetCaption(name);
        }
        grid.SetRowCount(rows);
        // SetCells takes display positions, so the loop runs over the visible columns and not over
        // the whole collection.
        for (int c = 0; c < grid.VisibleColumns().Count(); ++c)
            for (int r = 0; r < rows; ++r)
                grid.SetCells(
                    c, r, UnicodeString(grid.VisibleColumns().Items(c)->Name()) + rtl::IntToStr(r));
    }

    // The centre of a cell (data row; -1 is the header).
    TPoint Centre(int col, int row) const {
        TRect r = grid.CellRect(col, row);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    // Presses and releases at the same point, which makes a full click. Tests that need a drag, or
    // a release elsewhere, call the mouse methods themselves.
    void Click(int col, int row, TShiftState shift = {}) {
        TPoint p = Centre(col, row);
        grid.MouseDown(mbLeft, shift, p.X, p.Y);
        grid.MouseUp(mbLeft, shift, p.X, p.Y);
    }
    // KeyDown takes the key by reference and sets it to 0 when it uses it up, so KeyUp gets
    // whatever KeyDown left. No character is sent; that is the job of Char.
    void Key(uint16_t key, TShiftState shift = {}) {
        grid.KeyDown(key, shift);
        grid.KeyUp(key, shift);
    }
    void Char(char16_t c) { grid.KeyPress(c); }
    // The editor object outlives a closed edit and is null before the first one, so its existence
    // alone says nothing. The mode, the pointer and the visibility are all needed.
    bool EditorOpen() const {
        return grid.EditorMode() && grid.InplaceEditor() && grid.InplaceEditor()->Visible();
    }
};

} // namespace

TEST(StringGrid, NewGridIsEmptyAndTheFirstColumnAndRowMakeACurrentCell) {
    TVStringGrid grid(nullptr);
    EXPECT_EQ(grid.RowCount(), 0);
    EXPECT_EQ(grid.Row(), -1);
    EXPECT_EQ(grid.Col(), -1);
    EXPECT_TRUE(grid.Empty());
    EXPECT_EQ(grid.GridRowCount(), 2); // the header and the blank row
    EXPECT_EQ(grid.DefaultRowHeight(), 18);
    EXPECT_EQ(grid.ActiveHeaderFont()->Name(), u"MS Sans Serif");
    EXPECT_TRUE(grid.ActiveHeaderFont()->Style().Contains(fsBold));
    EXPECT_EQ(grid.ActiveRowColor(), clInfoBk);

    // A column alone gives a current column, but there is still no data row; the current row comes
    // with AddRow.
    grid.Columns()->Add();
    EXPECT_EQ(grid.Col(), 0);
    EXPECT_TRUE(grid.EmptyRows());
    grid.AddRow();
    EXPECT_EQ(grid.Row(), 0);
    EXPECT_EQ(grid.Col(), 0);
    EXPECT_FALSE(grid.Empty());
    EXPECT_EQ(grid.ActiveCol(), grid.Columns()->Columns(0));
}

TEST(StringGrid, IndexChecksNameTheWrongIndex) {
    TFilledGrid f({u"A", u"B"}, 2);
    // The rows of the table call one accessor each, just outside a grid of 2 columns and 2 rows.
    // InsertRow(3) is wrong because 2, the position behind the last row, is the highest allowed.
    TVStringGrid& g = f.grid;
    struct {
        std::function<void()> action;
        const char16_t* message;
    } cases[] = {
        {[&] { g.Cells(2, 0); }, SWrongColumnIndex},
        {[&] { g.Cells(-1, 0); }, SWrongColumnIndex},
        {[&] { g.Cells(0, 2); }, SWrongRowIndex},
        {[&] { g.SetCells(0, -1, u"x"); }, SWrongRowIndex},
        {[&] { g.CellOptions(2, 0); }, SWrongColumnIndex},
        {[&] { g.CellType(0, 5); }, SWrongRowIndex},
        {[&] { g.RowData(2); }, SWrongRowIndex},
        {[&] { g.InsertRow(3); }, SWrongRowIndex},
    };
    for (auto& c : cases)
        EXPECT_EQ(MessageOf(c.action), c.message);

    // Without columns a move fails with a message of its own, not with the one for a wrong index.
    TVStringGrid bare(nullptr);
    EXPECT_EQ(MessageOf([&] { bare.SetCol(0); }), SColumnListEmpty);
    bare.Columns()->Add();
    EXPECT_TRUE(bare.CellOptions(0, 0).Empty()); // no rows: no error
    EXPECT_EQ(bare.CellType(0, 0), vtString);
}

TEST(StringGrid, RowOperationsKeepValuesAndRowDataTogether) {
    TFilledGrid f({u"A", u"B"}, 3);
    TVStringGrid& g = f.grid;
    // The values in this array are never read; the addresses of its elements identify the rows, so
    // a row can be followed through each operation.
    int data[3];
    for (int r = 0; r < 3; ++r)
        g.SetRowData(r, &data[r]);

    // The rows are now A0, blank, A1, A2. The new row has no data pointer, and the pointers of the
    // rows behind it move along with their texts.
    g.InsertRow(1);
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.Cells(0, 1), u"");
    EXPECT_EQ(g.RowData(1), nullptr);
    EXPECT_EQ(g.Cells(1, 2), u"B1");
    EXPECT_EQ(g.RowData(2), &data[1]);

    // Exchanging the outer rows gives A2, blank, A1, A0, with the data pointers exchanged too.
    g.ExchangeRows(0, 3);
    EXPECT_EQ(g.Cells(0, 0), u"A2");
    EXPECT_EQ(g.RowData(0), &data[2]);
    EXPECT_EQ(g.RowData(3), &data[0]);

    // Takes out the blank row and A1, which leaves A2 and A0.
    g.DeleteRows(1, 2);
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Cells(1, 1), u"B0");

    g.SetRowCount(4); // growing appends empty rows
    EXPECT_EQ(g.Cells(0, 3), u"");
    EXPECT_EQ(g.Cells(0, 0), u"A2");
    g.SetRowCount(1);
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.Cells(0, 0), u"A2");

    // Removing the last row leaves no current row, and the columns drop their values as well, so a
    // row added later starts blank.
    g.DeleteRow(0);
    EXPECT_TRUE(g.EmptyRows());
    EXPECT_EQ(g.Row(), -1);
    EXPECT_EQ(MessageOf([&] { g.RowData(0); }), SWrongRowIndex);
    EXPECT_EQ(g.Columns()->Columns(0)->Values().Count(), 0);
    g.AddRows(2);
    EXPECT_EQ(g.Row(), 0);
    EXPECT_EQ(g.Cells(0, 1), u"");
}

TEST(StringGrid, HiddenColumnsKeepTheirValuesAndCellsFollowDisplayPositions) {
    TFilledGrid f({u"A", u"B", u"C"}, 2);
    TVStringGrid& g = f.grid;
    // Hiding A moves B to display position 0, so Cells(0, 1) reads "B1" and position 2 no longer
    // exists.
    g.Columns()->ColumnByName(u"A")->SetVisible(false);
    EXPECT_EQ(g.VisibleColumns().Count(), 2);
    EXPECT_EQ(g.Cells(0, 1), u"B1");
    EXPECT_EQ(MessageOf([&] { g.Cells(2, 0); }), SWrongColumnIndex);
    // Column A is hidden during the insertion. If it did not grow too, its values would be one row
    // out of step once it is shown again.
    g.InsertRow(0); // every column grows, hidden or not
    EXPECT_EQ(g.Columns()->ColumnByName(u"A")->Values().Count(), 3);
    g.Columns()->ColumnByName(u"A")->SetVisible(true);
    EXPECT_EQ(g.VisibleColumns().Count(), 3);
    EXPECT_EQ(g.Cells(0, 2), u"A1"); // rebuilt in collection order, it takes position 0
    EXPECT_EQ(g.Cells(1, 2), u"B1");
}

TEST(StringGrid, FixedColsIsTheSmallerOfTheRequestAndTheVisibleColumnsMinusOne) {
    TVStringGrid g(nullptr);
    // The grid remembers the requested 3, while the base class holds the number in effect: 0
    // without columns, min(3, 2 - 1) = 1 with two and min(3, 4 - 1) = 3 with four. Columns may
    // thus be added after the request.
    g.SetFixedCols(3);
    EXPECT_EQ(g.FixedCols(), 3);
    EXPECT_EQ(g.TCustomGrid::FixedCols(), 0);
    g.Columns()->Add();
    g.Columns()->Add();
    EXPECT_EQ(g.TCustomGrid::FixedCols(), 1);
    g.Columns()->Add();
    g.Columns()->Add();
    EXPECT_EQ(g.TCustomGrid::FixedCols(), 3);
    EXPECT_TRUE(g.Columns()->Columns(0)->Fixed());
}

TEST(StringGrid, SelectCellCanRefuseAMove) {
    TFilledGrid f({u"A", u"B"}, 3);
    TVStringGrid& g = f.grid;
    std::vector<std::pair<int, int>> asked;
    // The handler refuses row 2 and records what it is asked, so the test covers moves by code and
    // by mouse through the same event.
    g.OnSelectCell = [&](rtl::TObject*, int col, int row, bool& can) {
        asked.emplace_back(col, row);
        can = row != 2;
    };
    g.SetRow(1);
    EXPECT_EQ(g.Row(), 1);
    g.SetRow(2);
    EXPECT_EQ(g.Row(), 1);
    // The refused click would also have changed the column. Col staying 0 shows that the move is
    // dropped as a whole.
    f.Click(1, 2);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 0);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), std::make_pair(1, 2)); // data rows
}

TEST(StringGrid, SelectionChangedFiresOncePerChange) {
    TFilledGrid f({u"A", u"B"}, 4);
    TVStringGrid& g = f.grid;
    int fired = 0;
    g.OnSelectionChanged = [&](rtl::TObject*) { ++fired; };
    g.SetRow(2);
    EXPECT_EQ(fired, 1);
    // Setting the row that is already current is no change and must not fire the event, nor may a
    // Down key on the last row.
    g.SetRow(2);
    EXPECT_EQ(fired, 1);
    f.Key(VK_DOWN);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(g.Row(), 3);
    f.Key(VK_DOWN); // already on the last row
    EXPECT_EQ(fired, 2);
    std::vector<TGridRect> seen;
    // The handler reads the selection itself, so this shows that the new one is in place before
    // the event fires. The rectangle lists left, top, right, bottom.
    g.OnSelectionChanged = [&](rtl::TObject*) { seen.push_back(g.Selection()); };
    g.SetCol(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (TGridRect{1, 3, 1, 3}));
}

TEST(StringGrid, RangeSelectionSpansRowsAndColumns) {
    TFilledGrid f({u"A", u"B", u"C"}, 5);
    TVStringGrid& g = f.grid;
    // The third argument says whether the anchor moves too. True starts a new selection at (0, 1);
    // false keeps that anchor and stretches the selection to (1, 3).
    g.FocusCell(0, 1, true);
    g.FocusCell(1, 3, false);
    EXPECT_EQ(g.Selection(), (TGridRect{0, 1, 1, 3}));
    EXPECT_TRUE(g.MultiRowsSelected());
    EXPECT_TRUE(g.MultiColsSelected());
    EXPECT_TRUE(g.CellSelected(1, 2));
    EXPECT_FALSE(g.CellSelected(2, 2));
    EXPECT_FALSE(g.CellSelected(0, 4));

    // Shift with a click or an arrow key moves the far corner while the anchor stays at (0, 1), so
    // Up shrinks the range from row 4 to row 3.
    f.Click(2, 4, {ssShift});
    EXPECT_EQ(g.Selection(), (TGridRect{0, 1, 2, 4}));
    f.Key(VK_UP, {ssShift});
    EXPECT_EQ(g.Selection(), (TGridRect{0, 1, 2, 3}));
    f.Click(0, 0);
    EXPECT_FALSE(g.MultiRowsSelected());

    // With goRowSelect the selection reaches across the columns, 0 to 2, even though the focus is
    // set on column 1.
    g.SetOptions(g.Options() + TGridOptions{goRowSelect});
    g.FocusCell(1, 2, true);
    EXPECT_EQ(g.Selection(), (TGridRect{0, 2, 2, 2}));
    g.SetSelection(TGridRect{0, 1, 2, 9}); // beyond the last row: Row comes back
    EXPECT_EQ(g.Row(), 4);
}

namespace {

// Reads the two sort keys of each row. The first is put in upper case because the sort ignores
// case: rows "a" and "A" with the same second key may come in either order and must compare equal
// here.
std::vector<std::pair<UnicodeString, UnicodeString>> Keys(const TVStringGrid& g) {
    std::vector<std::pair<UnicodeString, UnicodeString>> keys;
    for (int r = 0; r < g.RowCount(); ++r)
        keys.emplace_back(rtl::UpperCase(g.Cells(0, r)), g.Cells(1, r));
    return keys;
}

} // namespace

TEST(StringGrid, SortMatchesAPlainSortOfTheSameKeys) {
    // A fixed seed gives the same data in each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (bool custom : {false, true}) {
        TFilledGrid f({u"K1", u"K2", u"Id"}, 300);
        TVStringGrid& g = f.grid;
        // Without this, setting the sort orders below could sort before Sort is called.
        g.SetAutoSort(false);
        // Five letters make just three different keys when case is ignored, so 300 rows have many
        // ties and the second key really decides.
        const char16_t* letters[] = {u"a", u"B", u"b", u"c", u"A"};
        std::vector<int> ids(300);
        for (int r = 0; r < 300; ++r) {
            g.SetCells(0, r, letters[random() % 5]);
            g.SetCells(1, r, rtl::IntToStr(int(random() % 40)));
            g.SetCells(2, r, rtl::IntToStr(r));
            ids[size_t(r)] = r;
            // The data pointer leads to the row's original number, the same one as in the Id
            // column. The vector has its full size from the start, so the addresses stay valid.
            g.SetRowData(r, &ids[size_t(r)]);
        }
        if (custom) // the second key compared as a number, the first key's order kept
            g.OnCompareRows = [&](rtl::TObject*, TVGridColumnList* columns, int a, int b,
                                  int& result) {
                // The event gets the columns that have a sort order, here K1 and K2, and not Id.
                EXPECT_EQ(columns->Count(), 2);
                int first = rtl::CompareText(g.Cells(0, a), g.Cells(0, b));
                if (first != 0) {
                    result = first;
                    return;
                }
                // The grid uses the result as it is, so the handler must turn the order round
                // itself for the descending key: for 9 and 30 it returns 21, which puts 30 first.
                result = -(rtl::StrToInt(g.Cells(1, a)) - rtl::StrToInt(g.Cells(1, b)));
            };
        g.Columns()->ColumnByName(u"K1")->SetSortOrder(csAsc);
        g.Columns()->ColumnByName(u"K2")->SetSortOrder(csDsc);
        g.Sort();

        // The expected order is made from the sorted grid's own keys, so this comparison proves
        // the order alone. The loop over the row data shows that rows moved as a whole.
        auto expected = Keys(g);
        std::sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
            int first = rtl::CompareText(a.first, b.first);
            if (first != 0)
                return first < 0;
            if (custom)
                return rtl::StrToInt(a.second) > rtl::StrToInt(b.second);
            // The default comparison takes the second key as text, where "9" is greater than "30"
            // and comes first in descending order. The custom one above compares numbers.
            return rtl::CompareText(a.second, b.second) > 0;
        });
        EXPECT_EQ(Keys(g), expected) << "custom comparison: " << custom;
        for (int r = 0; r < 300; ++r) // the row data went with its row
            EXPECT_EQ(*static_cast<int*>(g.RowData(r)), rtl::StrToInt(g.Cells(2, r)));
    }
}

// A handler that contradicts itself may leave the rows in an arbitrary order, but the sort must
// still end and must not lose or double a row.
TEST(StringGrid, SortWithAnInconsistentComparisonKeepsTheSameRows) {
    TFilledGrid f({u"K"}, 200);
    TVStringGrid& g = f.grid;
    g.SetAutoSort(false);
    for (int r = 0; r < 200; ++r)
        g.SetCells(0, r, rtl::IntToStr(r));
    std::mt19937 random(3);
    g.OnCompareRows = [&](rtl::TObject*, TVGridColumnList*, int, int, int& result) {
        // Gives -1, 0 or 1 at random, whatever the two rows hold.
        result = int(random() % 3) - 1;
    };
    g.Columns()->Columns(0)->SetSortOrder(csAsc);
    for (int round = 0; round < 20; ++round)
        g.Sort();
    std::vector<int> values;
    for (int r = 0; r < 200; ++r)
        values.push_back(rtl::StrToInt(g.Cells(0, r)));
    // The grid's order means nothing here, so the values are sorted and must then be exactly 0 to
    // 199.
    std::sort(values.begin(), values.end());
    for (int r = 0; r < 200; ++r)
        EXPECT_EQ(values[size_t(r)], r);
}

TEST(StringGrid, HeaderClicksSortUpThenDownAndClearTheOtherMarks) {
    TFilledGrid f({u"A", u"B"}, 3);
    TVStringGrid& g = f.grid;
    // The texts b, c, a are in neither order, so the first click must bring "a" to the top and the
    // second "c".
    g.SetCells(0, 0, u"b");
    g.SetCells(0, 1, u"c");
    g.SetCells(0, 2, u"a");
    g.Columns()->Columns(1)->SetSortOrder(csAsc);
    std::vector<int> clicked;
    g.OnHeaderClick = [&](rtl::TObject*, int col) { clicked.push_back(col); };

    f.Click(0, -1);
    EXPECT_EQ(g.Columns()->Columns(0)->SortOrder(), csAsc);
    EXPECT_EQ(g.Columns()->Columns(1)->SortOrder(), csNone);
    EXPECT_EQ(g.Cells(0, 0), u"a");
    f.Click(0, -1);
    EXPECT_EQ(g.Columns()->Columns(0)->SortOrder(), csDsc);
    EXPECT_EQ(g.Cells(0, 0), u"c");
    EXPECT_EQ(clicked, (std::vector<int>{0, 0}));

    // A press on one header released on another is no click.
    TPoint from = f.Centre(0, -1), to = f.Centre(1, -1);
    // The press and the release are in different headers, so neither the event nor the sort may
    // follow; the count stays at the two real clicks.
    g.MouseDown(mbLeft, {}, from.X, from.Y);
    g.MouseUp(mbLeft, {}, to.X, to.Y);
    EXPECT_EQ(clicked.size(), 2u);
}

TEST(StringGrid, DraggingAHeaderMovesTheColumnAndItsValues) {
    TFilledGrid f({u"A", u"B", u"C"}, 2);
    TVStringGrid& g = f.grid;
    // Header dragging works through this option; without it the same mouse moves would not be a
    // column move.
    g.SetOptions(g.Options() + TGridOptions{goColMoving});
    std::vector<std::pair<int, int>> moved;
    g.OnColumnMoved = [&](rtl::TObject*, int from, int to) { moved.emplace_back(from, to); };
    TPoint from = f.Centre(0, -1), to = f.Centre(2, -1);
    g.MouseDown(mbLeft, {}, from.X, from.Y);
    // A short move inside the first header comes before the long one, as in a real drag that
    // passes through points on its way.
    g.MouseMove({ssLeft}, from.X + 5, from.Y);
    g.MouseMove({ssLeft}, to.X, to.Y);
    g.MouseUp(mbLeft, {}, to.X, to.Y);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], std::make_pair(0, 2));
    // Moving position 0 to 2 shifts B and C one place to the left. The values belong to the column
    // and go with it, so "A1" is now read at position 2.
    EXPECT_EQ(g.VisibleColumns().Items(2)->Name(), u"A");
    EXPECT_EQ(g.Columns()->ColumnByName(u"A")->GridIndex(), 2);
    EXPECT_EQ(g.Cells(2, 1), u"A1");
    EXPECT_EQ(g.Cells(0, 1), u"B1");
    EXPECT_EQ(g.Columns()->Columns(0)->SortOrder(), csNone); // a drag is no click
}

TEST(StringGrid, FixedColumnsAreSizedByTheirHeaderBorder) {
    TFilledGrid f({u"A", u"B"}, 2);
    TVStringGrid& g = f.grid;
    g.SetFixedCols(1);
    const TRect header = g.CellRect(0, -1);
    // The sizing zone is at the header's right border: one pixel inside it gives the sizing
    // cursor, ten pixels inside does not, and neither does the same border below the header.
    EXPECT_EQ(g.CursorAt(header.Right - 1, header.Top + 2), crHSplit);
    EXPECT_NE(g.CursorAt(header.Right - 10, header.Top + 2), crHSplit);
    EXPECT_NE(g.CursorAt(header.Right - 1, header.Bottom + 5), crHSplit);
    // The mouse goes from Right - 1 to Right + 29, 30 pixels, and the column grows by that from 64
    // to 94. The release must not count as a header click, which would set a sort mark.
    g.MouseDown(mbLeft, {}, header.Right - 1, header.Top + 2);
    g.MouseMove({ssLeft}, header.Right + 29, header.Top + 2);
    g.MouseUp(mbLeft, {}, header.Right + 29, header.Top + 2);
    EXPECT_EQ(g.Columns()->Columns(0)->Width(), 64 + 30);
    EXPECT_EQ(g.Columns()->Columns(0)->SortOrder(), csNone);
}

TEST(StringGrid, TheEditorOpensOnlyOnEditableCells) {
    TFilledGrid f({u"A", u"B"}, 3);
    TVStringGrid& g = f.grid;
    g.SetOptions(g.Options() + TGridOptions{goEditing});
    g.SetCellType(0, 1, vtBoolean);
    g.SetCellOptions(0, 2, {voReadOnly});
    g.Columns()->Columns(1)->SetReadOnly(true);
    struct {
        int col, row;
        // Of the four cells one is plain and opens. The others are refused for different reasons:
        // a Boolean cell, a read-only cell and a read-only column.
        bool opens;
    } cases[] = {{0, 0, true}, {0, 1, false}, {0, 2, false}, {1, 0, false}};
    for (auto& c : cases) {
        g.FocusCell(c.col, c.row, true);
        f.Char(u'\r');
        EXPECT_EQ(f.EditorOpen(), c.opens) << c.col << "," << c.row;
        // A refused cell must leave editor mode off as well, not just the editor unseen.
        EXPECT_EQ(g.EditorMode(), c.opens);
        // Closes the editor that the plain cell opened, so the next case starts from the same
        // state.
        g.SetEditorMode(false);
    }
    g.FocusCell(0, 0, true);
    // This cell opened an editor in the loop above. With voButton the same key fires the button's
    // event instead and opens nothing.
    g.SetCellOptions(0, 0, {voButton});
    int buttons = 0;
    g.OnButtonClick = [&](rtl::TObject*) { ++buttons; };
    f.Char(u'\r'); // Enter presses the ellipsis button
    EXPECT_EQ(buttons, 1);
    EXPECT_FALSE(f.EditorOpen());
}

TEST(StringGrid, EditedTextIsStoredThroughOnSetEditTextWhenTheEditorCloses) {
    TFilledGrid f({u"A"}, 3);
    TVStringGrid& g = f.grid;
    g.SetOptions(g.Options() + TGridOptions{goEditing});
    std::vector<UnicodeString> stored;
    g.OnSetEditText = [&](rtl::TObject*, int col, int row, const UnicodeString& value) {
        EXPECT_EQ(col, 0);
        EXPECT_EQ(row, 1);
        EXPECT_EQ(g.Cells(0, 1), u"A1"); // fired before storing
        stored.push_back(value);
    };
    // Changes the text offered for editing and not the cell, so the editor shows "A1!" while the
    // cell still holds "A1".
    g.OnGetEditText = [](rtl::TObject*, int, int, UnicodeString& value) { value += u"!"; };
    g.SetRow(1);
    f.Char(u'\r');
    ASSERT_TRUE(f.EditorOpen());
    EXPECT_EQ(g.InplaceEditor()->Text(), u"A1!");
    // The first typed character replaces the offered text, so "xy" is the whole result. Nothing is
    // stored until Enter closes the editor.
    for (char16_t c : std::u16string(u"xy"))
        g.InplaceEditor()->TypeChar(c);
    EXPECT_EQ(stored.size(), 0u);
    g.InplaceEditor()->TypeChar(u'\r');
    EXPECT_FALSE(f.EditorOpen());
    EXPECT_EQ(stored, (std::vector<UnicodeString>{u"xy"}));
    EXPECT_EQ(g.Cells(0, 1), u"xy");
}

TEST(StringGrid, EscapeRestoresTheStoredTextAndFiresOnCancelEdit) {
    TFilledGrid f({u"A"}, 2);
    TVStringGrid& g = f.grid;
    g.SetOptions(g.Options() + TGridOptions{goEditing});
    int setEdits = 0;
    g.OnSetEditText = [&](rtl::TObject*, int, int, const UnicodeString&) { ++setEdits; };
    UnicodeString cancelled;
    g.OnCancelEdit = [&](rtl::TObject*, int, int row, const UnicodeString& value) {
        EXPECT_EQ(row, 0);
        cancelled = value;
    };
    f.Char(u'\r');
    g.InplaceEditor()->TypeChar(u'z');
    // Escape is handled in the key-down step. The key is set to 0 so that nothing further up acts
    // on it.
    uint16_t key = VK_ESCAPE;
    g.InplaceEditor()->KeyDown(key, {});
    EXPECT_EQ(key, 0);
    EXPECT_FALSE(f.EditorOpen());
    EXPECT_EQ(cancelled, u"A0");
    // The editor's own text goes back to the stored one too, so no changed text is left to store
    // on closing and OnSetEditText stays silent.
    EXPECT_EQ(g.InplaceEditor()->Text(), u"A0");
    EXPECT_EQ(g.Cells(0, 0), u"A0");
    EXPECT_EQ(setEdits, 0);
}

TEST(StringGrid, SpaceAndDoubleClickToggleBooleansUnlessReadOnly) {
    TFilledGrid f({u"A", u"B"}, 2);
    TVStringGrid& g = f.grid;
    g.SetCellType(0, 0, vtBoolean);
    g.SetCellType(0, 1, vtBoolean);
    g.SetCells(0, 0, u"0");
    // An empty text in a Boolean cell counts as unset: the cell reads "0" at the end of the test
    // although nothing toggled it.
    g.SetCells(0, 1, u"");
    g.SetCellOptions(0, 1, {voReadOnly});
    std::vector<UnicodeString> edits;
    g.OnSetEditText = [&](rtl::TObject*, int, int, const UnicodeString& v) { edits.push_back(v); };
    int doubleClicks = 0;
    g.OnDblClick = [&](rtl::TObject*) { ++doubleClicks; };

    EXPECT_EQ(g.Cells(0, 0), u"0");
    f.Key(VK_SPACE);
    EXPECT_EQ(g.Cells(0, 0), u"1");
    TPoint p = f.Centre(0, 0);
    // The press that carries ssDouble does the toggle, without waiting for a release, and
    // OnDblClick still fires for it.
    g.MouseDown(mbLeft, {ssDouble}, p.X, p.Y);
    EXPECT_EQ(g.Cells(0, 0), u"0");
    EXPECT_EQ(edits, (std::vector<UnicodeString>{u"1", u"0"}));
    EXPECT_EQ(doubleClicks, 1);

    // Two ways to block the toggle are tried: the option on the cell in row 1, then the read-only
    // column for row 0, which toggled freely before.
    g.SetRow(1);
    f.Key(VK_SPACE);
    g.Columns()->Columns(0)->SetReadOnly(true);
    g.SetRow(0);
    f.Key(VK_SPACE);
    EXPECT_EQ(g.Cells(0, 1), u"0");
    EXPECT_EQ(g.Cells(0, 0), u"0");
    EXPECT_EQ(edits.size(), 2u);
}

TEST(StringGrid, CtrlEnterMakesAListCellWhereEnterAddsALine) {
    TFilledGrid f({u"A"}, 2);
    TVStringGrid& g = f.grid;
    g.SetOptions(g.Options() + TGridOptions{goEditing});
    // Ctrl+Enter is sent in both its steps. The key down is used up, and the line-feed character
    // that follows must not end the edit it belongs to.
    uint16_t key = VK_RETURN;
    g.KeyDown(key, {ssCtrl});
    EXPECT_EQ(key, 0);
    f.Char(u'\n'); // Ctrl+Enter in the character stage
    EXPECT_TRUE(g.CellOptions(0, 0).Contains(voList));
    ASSERT_TRUE(f.EditorOpen());
    TVSGInplaceEdit* editor = g.InplaceEditor();
    EXPECT_TRUE(editor->Multiline());
    EXPECT_EQ(editor->Height(), TVSGInplaceEdit::ListCellHeight);

    uint16_t enter = VK_RETURN;
    editor->KeyDown(enter, {});
    EXPECT_EQ(enter, 0); // Enter does not reach the grid...
    // The caret goes behind "A0" first, so the new line is added at the end: "A0", CR LF, "x".
    editor->SetSel(int(editor->Text().size()), 0);
    editor->TypeChar(u'\r'); // ...and its character adds a line
    editor->TypeChar(u'x');
    EXPECT_TRUE(f.EditorOpen());
    EXPECT_EQ(editor->Text(), u"A0\r\nx");
    editor->TypeChar(u'\n'); // Ctrl+Enter ends the edit
    EXPECT_FALSE(f.EditorOpen());
    EXPECT_EQ(g.Cells(0, 0), u"A0\r\nx");
}

TEST(StringGrid, AutoMoveDownGoesToTheNextRowAfterEnter) {
    TFilledGrid f({u"A"}, 2);
    TVStringGrid& g = f.grid;
    g.SetOptions(g.Options() + TGridOptions{goEditing});
    g.SetAutoMoveDown(true);
    // The first Enter opens the editor on row 0 and the second moves on to row 1. The same pair on
    // row 1, the last one, leaves the row where it is.
    f.Char(u'\r');
    ASSERT_TRUE(f.EditorOpen());
    f.Char(u'\r');
    EXPECT_EQ(g.Row(), 1);
    f.Char(u'\r');
    f.Char(u'\r');
    EXPECT_EQ(g.Row(), 1); // the last row stays
}

TEST(StringGrid, NumericCellsRefuseKeysThatMakeNoNumber) {
    TFilledGrid f({u"A"}, 1);
    TVStringGrid& g = f.grid;
    g.SetOptions(g.Options() + TGridOptions{goEditing});
    g.SetCellType(0, 0, vtInteger);
    g.SetCells(0, 0, u"");
    int beeps = 0;
    SetMessageBeep([&] { ++beeps; });
    f.Char(u'\r');
    TVSGInplaceEdit* editor = g.InplaceEditor();
    // Empties the editor itself, so that the sign is tested at the start of the text whatever the
    // cell offered.
    editor->SetEditText(u"");
    editor->TypeChar(u'a');
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(editor->Text(), u"");
    // A sign and a digit are accepted without a beep. The letters and the late plus sign are
    // refused with one beep each, which makes three with the first "a".
    editor->TypeChar(u'-');
    editor->TypeChar(u'4');
    editor->TypeChar(u'x');
    editor->TypeChar(u'+'); // a sign alone only in an empty cell
    EXPECT_EQ(editor->Text(), u"-4");
    EXPECT_EQ(beeps, 3);
    // The type is changed while the editor is open, and the next key already follows the new rule:
    // a decimal point is now accepted, giving "-4.5".
    g.SetCellType(0, 0, vtFloat);
    editor->TypeChar(u'.');
    editor->TypeChar(u'5');
    EXPECT_EQ(editor->Text(), u"-4.5");
    EXPECT_EQ(beeps, 3);
    // The hook refers to the local counter and is global, so it must not stay set after the test.
    SetMessageBeep(nullptr);
}

TEST(StringGrid, ClipboardCarriesTheEditorsLocale) {
    TFilledGrid f({u"A"}, 1);
    TVStringGrid& g = f.grid;
    g.SetOptions(g.Options() + TGridOptions{goEditing});
    f.Char(u'\r');
    TVSGInplaceEdit* editor = g.InplaceEditor();
    editor->SetLocale(1049);
    editor->SetEditText(u"\u0414\u0430 yes");
    editor->SetSel(0, 2);
    editor->CopyToClipboard();
    EXPECT_EQ(Clipboard().AsText(), u"\u0414\u0430");
    EXPECT_EQ(Clipboard().Locale(), 1049u);

    // Clears the Unicode text and the locale of the copy, so the paste depends on the editor's
    // locale: byte C0 under 1049 is U+0410.
    Clipboard().Clear();
    Clipboard().SetAnsiText("\xC0");
    // Selects the two Cyrillic letters again, so the single pasted letter replaces them and " yes"
    // stays.
    editor->SetSel(0, 2);
    editor->PasteFromClipboard();
    EXPECT_EQ(editor->Text(), u"\u0410 yes");

    editor->SetSel(0, 1);
    editor->CutToClipboard();
    EXPECT_EQ(editor->Text(), u" yes");
    EXPECT_EQ(Clipboard().AsText(), u"\u0410");
}

TEST(StringGrid, CommittedInputMethodTextLandsInTheEditor) {
    TFilledGrid f({u"A"}, 1);
    TVStringGrid& g = f.grid;
    g.SetOptions(g.Options() + TGridOptions{goEditing});
    TImeMessage start{imeStartComposition};
    // The start of a composition already opens the editor, so the text that follows has somewhere
    // to go. The message is sent to the grid and not to the editor.
    g.ImeMessage(start);
    ASSERT_TRUE(f.EditorOpen());
    // The committed text passes through the grid into the open editor and replaces the "A0" that
    // was there.
    TImeMessage commit{imeComposition, true, u"\u65E5\u672C"};
    g.ImeMessage(commit);
    EXPECT_EQ(g.InplaceEditor()->Text(), u"\u65E5\u672C");
    TImeMessage ch{imeChar};
    g.ImeMessage(ch);
    EXPECT_TRUE(ch.Handled);

    g.SetEditorMode(false);
    g.SetCellType(0, 0, vtBoolean); // no editor here: editor mode is left
    TImeMessage again{imeStartComposition};
    g.ImeMessage(again);
    EXPECT_FALSE(g.EditorMode());
}

TEST(StringGrid, ContextPopupFromTheKeyboardUsesTheCurrentCell) {
    TFilledGrid f({u"A", u"B"}, 2);
    TVStringGrid& g = f.grid;
    std::vector<std::pair<int, int>> at;
    g.OnContextPopup = [&](rtl::TObject*, int16_t x, int16_t y) { at.emplace_back(x, y); };
    g.SetCol(1);
    bool handled = false;
    // The position (-1, -1) stands for a popup asked for by keyboard and is replaced by the top
    // left corner of the current cell. A real mouse position is passed on unchanged.
    g.DoContextPopup({-1, -1}, handled);
    g.DoContextPopup({100, 200}, handled);
    const TRect cell = g.CellRect(1, 0);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[0], std::make_pair(cell.Left, cell.Top));
    EXPECT_EQ(at[1], std::make_pair(100, 200));
}

TEST(StringGrid, StreamsItsColumnsAndProperties) {
    // The class is registered before streaming, as the reader finds component classes by their
    // names.
    vcl::RegisterClasses({&TVStringGrid::StaticClass()});
    TFilledGrid f({u"Name", u"Value"}, 0);
    TVStringGrid& g = f.grid;
    g.SetName(u"Grid");
    // The properties are set to values a new grid does not have, so finding them in the second
    // grid shows that they were written and read.
    g.Columns()->Columns(1)->SetWidth(120);
    g.Columns()->Columns(1)->SetReadOnly(true);
    g.SetActiveRowColor(clWhite);
    g.SetFixedCols(1);
    g.HeaderFont()->SetSize(10);
    rtl::TMemoryStream out;
    WriteComponentText(out, &g);
    rtl::TBytes text = out.TakeBytes();

    TVStringGrid read(nullptr);
    rtl::TMemoryStream in(text);
    ReadComponentText(in, &read);
    EXPECT_EQ(read.Columns()->Count(), 2);
    EXPECT_EQ(read.VisibleColumns().Count(), 2);
    EXPECT_EQ(read.Columns()->Columns(1)->Name(), u"Value");
    EXPECT_EQ(read.Columns()->Columns(1)->Width(), 120);
    // The base grid keeps its own column widths, which must match the width that was read into the
    // column object.
    EXPECT_EQ(read.ColWidths(1), 120);
    EXPECT_TRUE(read.Columns()->Columns(1)->ReadOnly());
    EXPECT_EQ(read.ActiveRowColor(), clWhite);
    EXPECT_EQ(read.FixedCols(), 1);
    EXPECT_EQ(read.HeaderFont()->Size(), 10);
    // Column 0 is fixed, so the current column after reading is the first one behind it.
    EXPECT_EQ(read.Col(), 1);
}

namespace {

// Records what the grid draws, in the order it draws it.
class TDrawLog : public TCanvasPainter {
  public:
    struct TText {
        TRect clip;
        int x, y;
        UnicodeString text;
        TColor color;
    };
    // One record serves lines and areas: a polyline is stored as not filled with no brush colour,
    // a polygon as filled, so a test can tell a check mark from a triangle.
    struct TShape {
        std::vector<TPoint> points;
        TColor pen, brush;
        bool filled;
    };
    std::vector<TText> texts;
    std::vector<TShape> shapes;
    // Kept in drawing order, which FillAt relies on to find the colour that ends up on top.
    std::vector<std::pair<TRect, TColor>> fills;

    void FillRect(const TRect& r, TColor c) override { fills.emplace_back(r, c); }
    void Polyline(const std::vector<TPoint>& p, const TPen& pen) override {
        shapes.push_back({p, pen.Color, clNone, false});
    }
    void Polygon(const std::vector<TPoint>& p, const TPen& pen, const TBrush& brush) override {
        shapes.push_back({p, pen.Color, brush.Color, true});
    }
    void Text(const TRect& clip, int x, int y, const UnicodeString& text, const TFont& font,
              bool) override {
        texts.push_back({clip, x, y, text, font.Color()});
    }
    // Fixed measures, 6 pixels for a character and 13 in height, make text positions computable
    // without a real font: "B1" is 12 pixels wide.
    int TextWidth(const TFont&, const UnicodeString& t) override { return int(t.size()) * 6; }
    int TextHeight(const TFont&, const UnicodeString&) override { return 13; }
    void FocusRect(const TRect&) override {}
    // Clipping is not applied, so the log also holds drawing that a real canvas would cut off.
    void SetClip(const TRect*) override {}

    // Returns the first drawn text that matches, or null. The pointer leads into the log and is
    // invalid once the log is replaced or painted to again.
    const TText* TextOf(const UnicodeString& text) const {
        for (const TText& t : texts)
            if (t.text == text)
                return &t;
        return nullptr;
    }
    TColor FillAt(TPoint p) const { // the last fill that covers the point
        TColor c = clNone;
        for (const auto& [r, color] : fills)
            if (r.Contains(p))
                c = color;
        return c;
    }
};

} // namespace

TEST(GridDrawing, HeadersShowCaptionsMarksAndTheSortTriangle) {
    TFilledGrid f({u"A", u"B", u"C"}, 2);
    TVStringGrid& g = f.grid;
    // Keeps the rows in place, so the sort order below affects just the mark in the header.
    g.SetAutoSort(false);
    g.Columns()->Columns(1)->SetReadOnly(true);
    g.Columns()->Columns(2)->SetSortOrder(csAsc);
    TDrawLog log;
    g.Paint(log, TRect{0, 0, 600, 400});
    const TRect a = g.CellRect(0, -1), b = g.CellRect(1, -1), c = g.CellRect(2, -1);
    ASSERT_NE(log.TextOf(u"A"), nullptr);
    EXPECT_EQ(log.TextOf(u"A")->x, a.Left + 3);
    EXPECT_EQ(log.TextOf(u"B")->x, b.Left + 10); // behind the read-only mark
    EXPECT_EQ(log.TextOf(u"A")->color, clWhite); // the active header's font
    bool readOnlyMark = false;
    for (const auto& s : log.shapes)
        readOnlyMark =
            readOnlyMark || (s.filled && s.brush == 0x44CDFB && s.points[0].X == b.Left + 2);
    EXPECT_TRUE(readOnlyMark);

    // Finds the sort mark by its silver filling within the last 20 pixels of a header. The lambda
    // refers to the log, so it works again after the log has been replaced and the grid repainted.
    auto triangle = [&](const TRect& header) -> const TDrawLog::TShape* {
        for (const auto& s : log.shapes)
            if (s.filled && s.brush == clSilver && s.points[0].X >= header.Right - 20)
                return &s;
        return nullptr;
    };
    const TDrawLog::TShape* up = triangle(c);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->pen, clBlack);
    // Counts the points at the smallest Y. One point means a tip on top, so the mark points up; a
    // flat upper edge has at least two.
    auto apexOnTop = [](const TDrawLog::TShape& s) {
        int top = s.points[0].Y, atTop = 0;
        for (const TPoint& p : s.points)
            top = std::min(top, p.Y);
        for (const TPoint& p : s.points)
            atTop += p.Y == top;
        return atTop == 1;
    };
    EXPECT_TRUE(apexOnTop(*up));
    g.Columns()->Columns(2)->SetSortOrder(csDsc);
    // An empty log is needed for the second paint, or the search would find the first triangle
    // again. The pointer to that one is not used after this.
    log = TDrawLog();
    g.Paint(log, TRect{0, 0, 600, 400});
    const TDrawLog::TShape* down = triangle(c);
    ASSERT_NE(down, nullptr);
    EXPECT_FALSE(apexOnTop(*down));
}

TEST(GridDrawing, CellColoursFollowTheCurrentCellAndTheirFallbacks) {
    TFilledGrid f({u"A", u"B", u"C"}, 4);
    TVStringGrid& g = f.grid;
    g.SetFixedCols(1);
    g.SetCellType(2, 1, vtBoolean);
    g.SetCells(2, 1, u"1");
    g.SetActiveColColor(0xFF0000);
    g.FocusCell(1, 2, true);
    // Column 2 gets a colour of its own to show the precedence: it is seen in row 0, but in the
    // current row 2 the active row's colour covers it.
    g.Columns()->Columns(2)->SetColor(0x00FF00);
    TDrawLog log;
    g.Paint(log, TRect{0, 0, 600, 400});
    // The corner pixel just inside the border shows the background. The rectangle is asked for at
    // each call and the log is read as it is then, so the lambda serves the later paints too.
    auto fillOf = [&](int col, int row) {
        const TRect r = g.CellRect(col, row);
        return log.FillAt({r.Left + 1, r.Top + 1});
    };
    EXPECT_EQ(fillOf(1, 0), 0xFF0000);            // the active column
    EXPECT_EQ(fillOf(2, 2), clInfoBk);            // the active row
    EXPECT_EQ(fillOf(2, 0), 0x00FF00);            // the column's own colour
    EXPECT_EQ(fillOf(0, 2), 0x808080);            // the active fixed colour
    EXPECT_EQ(fillOf(0, 1), clBtnFace);           // the fixed colour
    EXPECT_EQ(log.TextOf(u"A2")->color, clWhite); // the active fixed font
    EXPECT_EQ(log.TextOf(u"B1")->x, g.CellRect(1, 1).Left + 3);

    // The check mark of a set Boolean: the inverse of its cell's colour.
    const TRect flag = g.CellRect(2, 1);
    bool mark = false;
    // The mark is drawn as an open line, not a filled shape. On 0x00FF00 the inverse is 0xFFFFFF -
    // 0x00FF00 = 0xFF00FF.
    for (const auto& s : log.shapes)
        mark = mark || (!s.filled && s.pen == 0xFFFFFF - 0x00FF00 && flag.Contains(s.points[0]));
    EXPECT_TRUE(mark);

    g.SetActiveRowColor(clNone); // falls back to the column colour
    g.SetDefaultLook(true);
    log = TDrawLog();
    g.Paint(log, TRect{0, 0, 600, 400});
    EXPECT_EQ(fillOf(2, 2), 0x00FF00);
    EXPECT_EQ(fillOf(0, 1), g.TCustomGrid::FixedColor()); // the canvas's brush

    // With row selection the current row takes the system's highlight colours, for the text as
    // well, although its own colour is still clNone.
    g.SetOptions(g.Options() + TGridOptions{goRowSelect});
    g.SetDefaultLook(false);
    log = TDrawLog();
    g.Paint(log, TRect{0, 0, 600, 400});
    EXPECT_EQ(fillOf(2, 2), clHighlight);
    EXPECT_EQ(log.TextOf(u"C2")->color, clHighlightText);
}

TEST(GridDrawing, CellPropsAndDrawEventsRunForDataRowsLast) {
    TFilledGrid f({u"A", u"B"}, 2);
    TVStringGrid& g = f.grid;
    std::vector<std::pair<int, int>> drawn;
    // The event may change colour, alignment and font for one cell. The changes are made for (1,
    // 1) alone, and the checks read that cell.
    g.OnGetCellProps = [&](rtl::TObject*, int col, int row, TVCellProperties& props) {
        if (col == 1 && row == 1) {
            props.Color = clWhite;
            props.Alignment = taRightJustify;
            props.Font->SetColor(clRed);
        }
    };
    g.OnDrawCell = [&](rtl::TObject*, int col, int row, TRect, TGridDrawState) {
        drawn.emplace_back(col, row);
    };
    int headers = 0;
    g.OnDrawHeader = [&](rtl::TObject*, int, TRect, TGridDrawState) { ++headers; };
    TDrawLog log;
    g.Paint(log, TRect{0, 0, 600, 400});
    const TRect r = g.CellRect(1, 1);
    EXPECT_EQ(log.FillAt({r.Left + 1, r.Top + 1}), clWhite);
    const TDrawLog::TText* text = log.TextOf(u"B1");
    ASSERT_NE(text, nullptr);
    // Right alignment ends 3 pixels before the border: the two characters take 2 * 6 pixels, so
    // the text starts at Right - 15.
    EXPECT_EQ(text->x, r.Right - 3 - 2 * 6);
    EXPECT_EQ(text->color, clRed);
    EXPECT_EQ(headers, 2);
    // Two columns by two data rows make four calls. The headers are not among them, as they have
    // their own event.
    EXPECT_EQ(drawn.size(), 4u);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), std::make_pair(1, 1)), drawn.end());

    // The handlers are still bound here. The row that the empty grid shows must be painted without
    // reading a cell's text.
    g.ClearRows(); // the blank row: no content and no cell properties
    log = TDrawLog();
    g.Paint(log, TRect{0, 0, 600, 400});
    EXPECT_EQ(log.TextOf(u"B1"), nullptr);
}
