/*
 * Drives the grids without a window by calling their key, mouse, paint and context methods
 * directly and then reading back the state. Bounds and row and column counts are set first,
 * because cell positions, page size and the scroll limit are worked out from them. The paint tests
 * join two recorders: a grid subclass notes the cells it is asked to draw, and a painter notes the
 * rectangles filled around them. The remaining tests follow text and column widths through
 * editing, dragging and the form text format.
 */
#include "platform/vcl/Grids.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "platform/rtl/Stream.h"
#include "platform/vcl/ComponentStream.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

using namespace vcl;
using rtl::UnicodeString;

namespace {

// Counts what is drawn and records the cells a grid visits.
class TRecordingPainter : public TCanvasPainter {
  public:
    int fills = 0;
    // Holds the rectangles as the grid asked for them. SetClip does nothing here, so a fill isn't
    // shortened by a clip.
    std::vector<TRect> filled;
    void FillRect(const TRect& rect, TColor) override {
        ++fills;
        filled.push_back(rect);
    }
    void Polyline(const std::vector<TPoint>&, const TPen&) override {}
    void Polygon(const std::vector<TPoint>&, const TPen&, const TBrush&) override {}
    void Text(const TRect&, int, int, const UnicodeString& text, const TFont&, bool) override {
        texts.push_back(text);
    }
    // Fixed measures keep the layout independent of installed fonts: "abc" is 3 * 6 = 18 wide.
    int TextWidth(const TFont&, const UnicodeString& text) override { return int(text.size()) * 6; }
    int TextHeight(const TFont&, const UnicodeString&) override { return 13; }
    void FocusRect(const TRect&) override {}
    void SetClip(const TRect*) override {}
    std::vector<UnicodeString> texts;
};

class TCountingGrid : public TDrawGrid {
  public:
    using TDrawGrid::TDrawGrid;
    // A set, so a cell drawn twice in one paint still counts once.
    std::set<std::pair<int, int>> drawn;

  protected:
    void DrawCell(int aCol, int aRow, const TRect&, TGridDrawState) override {
        drawn.emplace(aCol, aRow);
    }
};

} // namespace

TEST(Grids, CellRectAndMouseCoordFollowTheScrollPosition) {
    TStringGrid grid(nullptr);
    grid.SetBounds(0, 0, 300, 200);
    grid.SetRowCount(100);
    grid.SetColCount(10);
    // Column 1 then starts after the fixed column and its line, 64 + 1 = 65, and ends at 165. Row
    // 1 starts at 24 + 1 = 25 and ends at 49.
    grid.SetColWidths(1, 100);
    // Fixed row 0 and column 0 (64 wide), rows of 24 with 1-pixel lines.
    EXPECT_EQ(grid.CellRect(1, 1), (TRect{65, 25, 165, 49}));
    EXPECT_EQ(grid.MouseCoord(70, 30), (TGridCoord{1, 1}));
    EXPECT_EQ(grid.MouseCoord(10, 10), (TGridCoord{0, 0}));
    // A point outside the grid gives -1 for both parts, even though its y lies in row 0.
    EXPECT_EQ(grid.MouseCoord(-1, 10), (TGridCoord{-1, -1}));
    // The fixed row takes 25 of the 200 pixels, and the other 175 hold 175 / 25 = 7 rows.
    EXPECT_EQ(grid.VisibleRowCount(), 7);

    grid.SetTopRow(50);
    EXPECT_EQ(grid.TopRow(), 50);
    // A cell scrolled out of view has an empty rectangle, while row 50 now takes the place that
    // row 1 had.
    EXPECT_TRUE(grid.CellRect(1, 10).IsEmpty());
    EXPECT_EQ(grid.CellRect(1, 50), (TRect{65, 25, 165, 49}));
    EXPECT_EQ(grid.MouseCoord(70, 30), (TGridCoord{1, 50}));
    EXPECT_EQ(grid.CellRect(0, 0), (TRect{0, 0, 64, 24})); // fixed cells stay

    grid.SetTopRow(1000); // clamped so the last row is the last one in view
    EXPECT_EQ(grid.TopRow(), 100 - 7);
    grid.SetTopRow(0);
    // Row 0 is fixed and can't scroll, so 1 is the smallest top row.
    EXPECT_EQ(grid.TopRow(), 1);
}

TEST(Grids, KeysMoveTheCurrentCellAndScrollItIntoView) {
    TStringGrid grid(nullptr);
    grid.SetBounds(0, 0, 300, 200);
    grid.SetRowCount(100);
    auto press = [&](uint16_t key, TShiftState shift = {}) { grid.KeyDown(key, shift); };
    press(VK_DOWN);
    EXPECT_EQ(grid.Row(), 2);
    // A page is the seven visible rows, so the current row goes from 2 to 9. That is beyond rows 1
    // to 7, and the grid has to scroll.
    press(VK_NEXT);
    EXPECT_EQ(grid.Row(), 9);
    EXPECT_GT(grid.TopRow(), 1);
    press(VK_END, {ssCtrl});
    EXPECT_EQ(grid.Row(), 99);
    EXPECT_EQ(grid.TopRow(), 93);
    press(VK_HOME, {ssCtrl});
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.TopRow(), 1);
    press(VK_RIGHT);
    // Shift keeps the anchor at column 2, row 1 and moves only the other end. The next key without
    // Shift collapses the selection to the new current cell.
    press(VK_DOWN, {ssShift});
    EXPECT_EQ(grid.Selection(), (TGridRect{2, 1, 2, 2}));
    press(VK_LEFT);
    EXPECT_EQ(grid.Selection(), (TGridRect{1, 2, 1, 2}));

    grid.SetOptions(grid.Options() + TGridOptions{goTabs});
    // Column 4 is the last one, so Tab wraps to the next row and lands in column 1, passing over
    // the fixed column. Shift+Tab takes the same way back.
    grid.FocusCell(4, 2, true);
    press(VK_TAB);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 3);
    press(VK_TAB, {ssShift});
    EXPECT_EQ(grid.Col(), 4);
    EXPECT_EQ(grid.Row(), 2);
}

TEST(Grids, PaintingVisitsTheCellsInViewWhereverTheGridIsScrolled) {
    TCountingGrid grid(nullptr);
    grid.SetBounds(0, 0, 330, 260);
    grid.SetColCount(4);
    grid.SetRowCount(200001);
    TRecordingPainter painter;
    // The set is cleared after scrolling, so it holds only what this one Paint call drew. It is
    // returned as a copy, which the next call can't clear.
    auto drawnAt = [&](int top) {
        grid.SetTopRow(top);
        grid.drawn.clear();
        grid.Paint(painter, TRect{0, 0, 330, 260});
        return grid.drawn;
    };
    const auto atTop = drawnAt(10);
    const auto atBottom = drawnAt(199990);
    EXPECT_EQ(atTop.size(), atBottom.size());
    // Below the 25-pixel header 235 pixels remain, which is nine rows of 25 and part of a tenth.
    // With 200001 rows the number drawn must still be 44.
    EXPECT_EQ(atTop.size(), size_t(4 * 11)); // the header and ten rows, partly cut
    EXPECT_TRUE(atBottom.count({1, 199990}));
    EXPECT_TRUE(atBottom.count({1, 0}));
    EXPECT_FALSE(atBottom.count({1, 10}));
}

TEST(Grids, AColumnCutByTheRightEdgeIsNotPaintedOver) {
    TCountingGrid grid(nullptr);
    grid.SetBounds(0, 0, 230, 100);
    grid.SetColCount(4);
    grid.SetRowCount(3);
    TRecordingPainter painter;
    grid.Paint(painter, TRect{0, 0, 230, 100});
    EXPECT_TRUE(grid.drawn.count({3, 1})); // the fourth column, cut at the edge
    // Columns are 65 apart with their lines, so the fourth starts at 195 and would end at 259,
    // past the width of 230.
    const int cutLeft = grid.CellRect(3, 1).Left;
    // Rejects a full-height fill that starts at or before the cut column and runs into it, such as
    // one from 195 to 230. Fills below the three rows don't start at 0 and are let through.
    for (const TRect& rect : painter.filled)
        EXPECT_FALSE(rect.Right > cutLeft && rect.Left <= cutLeft && rect.Top == 0 &&
                     rect.Bottom >= 100)
            << "a fill from " << rect.Left << " covers the cut column";
}

TEST(Grids, TheGridsKeyEventsSeeTheKeyFirstAndMayTakeIt) {
    TDrawGrid grid(nullptr);
    grid.SetBounds(0, 0, 330, 260);
    grid.SetColCount(4);
    grid.SetRowCount(10);
    std::vector<std::string> seen;
    bool take = false;
    // The key is passed by reference, and setting it to 0 tells the grid that the handler has used
    // it.
    grid.OnKeyDown = [&](rtl::TObject*, uint16_t& key, TShiftState) {
        seen.push_back("down");
        if (take)
            key = 0;
    };
    grid.OnKeyPress = [&](rtl::TObject*, char16_t&) { seen.push_back("press"); };
    grid.OnKeyUp = [&](rtl::TObject*, uint16_t&, TShiftState) { seen.push_back("up"); };
    uint16_t key = VK_DOWN;
    grid.DoKeyDown(key, {});
    EXPECT_EQ(grid.Row(), 2); // the grid still moves on a key its handler left
    take = true;
    // The variable is set again because the previous call could have changed it.
    key = VK_DOWN;
    grid.DoKeyDown(key, {});
    EXPECT_EQ(grid.Row(), 2); // taken by the handler
    char16_t typed = u'a';
    grid.DoKeyPress(typed);
    key = VK_DOWN;
    grid.DoKeyUp(key, {});
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "down", "press", "up"}));
}

TEST(Grids, StringGridStoresTypedTextAsItChanges) {
    TStringGrid grid(nullptr);
    grid.SetOptions(grid.Options() + TGridOptions{goEditing});
    grid.SetCells(1, 1, u"old");
    char16_t enter = u'\r';
    // With goEditing on, Enter opens the editor on the current cell, which is column 1, row 1 at
    // the start.
    grid.KeyPress(enter);
    ASSERT_TRUE(grid.InplaceEditor());
    EXPECT_TRUE(grid.InplaceEditor()->Visible());
    EXPECT_EQ(grid.InplaceEditor()->Text(), u"old");
    // The first typed character replaces the whole text, giving "n" and not "oldn". The cell has
    // it at once, before the editor closes.
    grid.InplaceEditor()->TypeChar(u'n');
    EXPECT_EQ(grid.Cells(1, 1), u"n");
    grid.InplaceEditor()->TypeChar(u'\r');
    EXPECT_FALSE(grid.InplaceEditor()->Visible());
    EXPECT_EQ(grid.Cells(1, 1), u"n");
}

TEST(Grids, ColumnsMovedByDraggingTakeTheirCells) {
    TStringGrid grid(nullptr);
    grid.SetBounds(0, 0, 400, 200);
    grid.SetOptions(grid.Options() + TGridOptions{goColMoving});
    grid.SetCells(1, 1, u"one");
    grid.SetCells(3, 1, u"three");
    std::vector<std::pair<int, int>> moved;
    grid.OnColumnMoved = [&](rtl::TObject*, int from, int to) { moved.emplace_back(from, to); };
    // Both rectangles are taken before the drag. At y = 5 the mouse is in the fixed row, where
    // columns are grabbed.
    const TRect from = grid.CellRect(1, 0), to = grid.CellRect(3, 0);
    grid.MouseDown(mbLeft, {}, from.Left + 5, 5);
    grid.MouseMove({ssLeft}, to.Left + 5, 5);
    grid.MouseUp(mbLeft, {}, to.Left + 5, 5);
    EXPECT_EQ(moved, (std::vector<std::pair<int, int>>{{1, 3}}));
    // Columns 1, 2, 3 become 2, 3, 1: the dragged one lands at index 3, and the old third column
    // shifts left to index 2.
    EXPECT_EQ(grid.Cells(3, 1), u"one");
    EXPECT_EQ(grid.Cells(2, 1), u"three");
}

TEST(Grids, AStringGridLoadsFromAFormFileWithItsColumnWidths) {
    RegisterStandardClasses();
    const std::string text = "object Grid: TStringGrid\r\n"
                             "  Left = 8\r\n  Top = 8\r\n  Width = 200\r\n  Height = 100\r\n"
                             "  ColCount = 3\r\n  RowCount = 4\r\n  DefaultRowHeight = 18\r\n"
                             "  Options = [goFixedVertLine, goFixedHorzLine, goEditing]\r\n"
                             "  ColWidths = (\r\n    20\r\n    90\r\n    64)\r\n"
                             "end\r\n";
    TStringGrid grid(nullptr);
    rtl::TMemoryStream in(rtl::TBytes(text.begin(), text.end()));
    ReadComponentText(in, &grid);
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.ColWidths(0), 20);
    EXPECT_EQ(grid.ColWidths(1), 90);
    EXPECT_TRUE(grid.Options().Contains(goEditing));
    // The streamed set replaces the default options and isn't added to them, so an option missing
    // from the text is off.
    EXPECT_FALSE(grid.Options().Contains(goVertLine));

    rtl::TMemoryStream out;
    WriteComponentText(out, &grid);
    const rtl::TBytes written = out.TakeBytes();
    const std::string back(written.begin(), written.end());
    EXPECT_NE(back.find("ColWidths = (\r\n    20\r\n    90\r\n    64)"), std::string::npos) << back;
    // No row differs from the default height, so no list of heights is written. ColWidths is
    // written whole, including the 64.
    EXPECT_EQ(back.find("RowHeights"), std::string::npos);
}

TEST(Grids, AContextRequestShowsThePopupMenuAtThePointOrTheCurrentCell) {
    TStringGrid grid(nullptr);
    TPopupMenu menu(nullptr);
    grid.SetPopupMenu(&menu);
    std::vector<std::pair<int, int>> shown;
    menu.OnPopup = [&](rtl::TObject*) { shown.emplace_back(menu.PopupX(), menu.PopupY()); };
    bool handled = false;
    grid.DoContextPopup({300, 400}, handled);
    EXPECT_TRUE(handled);
    grid.FocusCell(2, 3, true);
    handled = false;
    // The point -1, -1 is what a request from the keyboard carries. The menu then opens at the top
    // left corner of the current cell.
    grid.DoContextPopup({-1, -1}, handled);
    const TRect cell = grid.CellRect(2, 3);
    EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{300, 400}, {cell.Left, cell.Top}}));
    EXPECT_EQ(menu.PopupComponent(), &grid);
    // With AutoPopup off the request stays unhandled and OnPopup doesn't run, so the count remains
    // 2.
    menu.SetAutoPopup(false);
    handled = false;
    grid.DoContextPopup({1, 1}, handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(shown.size(), 2u);
    // The menu was declared after the grid and is destroyed first, so the grid lets go of it here.
    grid.SetPopupMenu(nullptr);
}
