/*
 * Implements a scrollable grid with fixed header rows and columns, its in-place cell editor, and
 * two descendants: one that hands drawing, selection and editing to events, and one that also
 * stores a text and an object per cell. Navigation by key or mouse ends in MoveCurrent, which asks
 * SelectCell, updates current_ and anchor_, scrolls through SetTopLeft and invalidates what
 * changed; painting then walks the fixed cells and those from topLeft_ on. Edited text travels
 * from the editor to the virtual SetEditText, addressed by inplaceCell_ and not by current_.
 * Changes to the row or column structure therefore call HideEdit first, while the edited cell
 * still has its old index.
 */
#include "platform/vcl/Grids.h"

#include <algorithm>

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ComponentStream.h"
#include "platform/vcl/Menus.h"

namespace vcl {

inline constexpr const char16_t* SFixedColTooBig =
    u"Fixed column count must be less than column count";
inline constexpr const char16_t* SFixedRowTooBig = u"Fixed row count must be less than row count";
inline constexpr const char16_t* SGridIndexOutOfRange = u"Grid index out of range";

// The list carries names without values, so a name's position is all that links it to an option;
// keep the order in step with TGridOption.
const TEnumInfo GridOptionInfo{
    u"TGridOption",
    {u"goFixedVertLine", u"goFixedHorzLine", u"goVertLine", u"goHorzLine", u"goRangeSelect",
     u"goDrawFocusSelected", u"goRowSizing", u"goColSizing", u"goRowMoving", u"goColMoving",
     u"goEditing", u"goTabs", u"goRowSelect", u"goAlwaysShowEditor", u"goThumbTracking",
     u"goFixedColClick", u"goFixedRowClick", u"goFixedHotTrack"}};

namespace {

// The distance from a column border within which the pointer sizes the column.
constexpr int kSizingMargin = 3;
constexpr TColor kGridLineColor = clSilver;
constexpr TColor kFixedLineColor = clGray;

} // namespace

// ---- TInplaceEdit

const TClassInfo& TInplaceEdit::StaticClass() {
    // Built on the first call and shared from then on. Asking the parent for its StaticClass here
    // makes sure the parent's description exists first, whichever class is used first.
    static const TClassInfo info =
        TClassBuilder<TInplaceEdit>(u"TInplaceEdit", &TWinControl::StaticClass());
    return info;
}

TInplaceEdit::TInplaceEdit(TComponent* owner) : TWinControl(owner) {
    SetVisible(false);
    SetColor(clWindow);
}

// Loads text that comes from the grid. The modified flag is cleared so that UpdateText does not
// write the same text straight back, and the caret goes behind the last character with nothing
// selected.
void TInplaceEdit::SetEditText(const UnicodeString& text) {
    selStart_ = int(text.size());
    selLength_ = 0;
    modified_ = false;
    SetText(text);
}

// Clamps the start first and then the length to what is left after it: on a text of 5 characters,
// SetSel(3, 10) gives start 3 and length 2.
void TInplaceEdit::SetSel(int start, int length) {
    const int size = int(Text().size());
    selStart_ = std::clamp(start, 0, size);
    selLength_ = std::clamp(length, 0, size - selStart_);
    Changed();
}

UnicodeString TInplaceEdit::SelText() const {
    return Text().substr(size_t(selStart_), size_t(selLength_));
}

// Replaces the selection, or inserts at the caret when nothing is selected, and leaves the caret
// behind the new text. Typing, cutting and pasting all come through here, so this is where the
// text gets marked as modified and the grid is told through Change.
void TInplaceEdit::SetSelText(const UnicodeString& text) {
    UnicodeString value = Text();
    value.replace(size_t(selStart_), size_t(selLength_), text);
    selStart_ += int(text.size());
    selLength_ = 0;
    modified_ = true;
    SetText(value);
    Change();
}

void TInplaceEdit::UpdateContents() {
    if (!grid_)
        return;
    SetEditText(grid_->GetEditText(grid_->Col(), grid_->Row()));
}

// The bounds are set before the editor is shown, so that it does not appear at the cell it stood
// on before. UpdateEdit and InvalidateEditor also call this for an editor that is already visible,
// in which case ShowEditor has nothing to do.
void TInplaceEdit::Move(const TRect& rect) {
    SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
    BoundsChanged();
    ShowEditor();
}

void TInplaceEdit::ShowEditor() {
    if (Visible())
        return;
    SetVisible(true);
    Shown();
}

void TInplaceEdit::HideEditor() {
    SetVisible(false);
}

// Decides which keys belong to the grid and which stay with the text. Keys that move between rows
// go to the grid; horizontal keys stay here unless Ctrl is held or the caret has reached the end
// of the text.
void TInplaceEdit::KeyDown(uint16_t& key, TShiftState shift) {
    if (!grid_)
        return;
    // The grid gets the key by reference and may change it; it is cleared afterwards whatever the
    // grid did, so that the editor does not act on the same key.
    auto sendToGrid = [&] {
        grid_->KeyDown(key, shift);
        key = 0;
    };
    // With a permanently shown editor the arrow keys are also the way to leave a cell, so they
    // pass to the grid once the caret cannot go further. Otherwise they remain inside the text.
    const bool forwardMovement = grid_->Options().Contains(goAlwaysShowEditor);
    const int size = int(Text().size());
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE:
        sendToGrid();
        break;
    case VK_INSERT:
        if (shift.Empty())
            sendToGrid();
        break;
    case VK_LEFT:
    case VK_HOME:
        if (shift.Contains(ssCtrl) || (forwardMovement && selStart_ == 0 && selLength_ == 0))
            sendToGrid();
        break;
    case VK_RIGHT:
    case VK_END:
        if (shift.Contains(ssCtrl) || (forwardMovement && selStart_ == size && selLength_ == 0))
            sendToGrid();
        break;
    case VK_TAB:
        if (!shift.Contains(ssAlt))
            sendToGrid();
        break;
    case VK_DELETE:
        // Ctrl+Delete goes to the grid. A plain Delete stays with the editor, but is swallowed
        // when the grid does not allow its cells to be modified.
        if (shift.Contains(ssCtrl))
            sendToGrid();
        else if (!grid_->CanEditModify())
            key = 0;
        break;
    default:
        break;
    }
}

// Filters characters before they reach the text. Enter, Tab and Escape (27) are offered to the
// grid and never inserted; Backspace (8) and characters from 32 up need the grid's consent. Other
// control characters pass through unchanged.
void TInplaceEdit::KeyPress(char16_t& key) {
    if (!grid_)
        return;
    if (key == u'\r' || key == u'\t' || key == 27) {
        grid_->KeyPress(key);
        key = 0;
        return;
    }
    if ((key == 8 || key >= 32) && (!grid_->CanEditModify() || !grid_->CanEditAcceptKey(key)))
        key = 0;
}

void TInplaceEdit::KeyUp(uint16_t& key, TShiftState shift) {
    (void)key;
    (void)shift;
}

// KeyPress may clear the character by reference, so the test has to follow it; a cleared one is
// not inserted.
void TInplaceEdit::TypeChar(char16_t key) {
    KeyPress(key);
    if (key != 0)
        InsertTyped(key);
}

void TInplaceEdit::InsertTyped(char16_t key) {
    if (readOnly_)
        return;
    if (key == 8) {
        // Backspace without a selection selects the character before the caret and lets SetSelText
        // delete it: in "abc" with the caret at 3, the selection becomes start 2, length 1, and
        // the result is "ab" with the caret at 2.
        if (selLength_ == 0 && selStart_ > 0) {
            --selStart_;
            selLength_ = 1;
        }
        SetSelText(u"");
    } else if (key == u'\n' || key == u'\r') {
        if (Multiline())
            SetSelText(u"\r\n");
    } else if (key >= 32) {
        SetSelText(UnicodeString(1, key));
    }
}

void TInplaceEdit::Change() {
    if (grid_)
        grid_->EditorTextChanged();
}

// Takes over a state the user has already produced in the control: the selection is stored even if
// the text is the same, and the result tells whether the text differed. Change is not called here,
// so telling the grid is left to the caller. The positions must fit the given text, because
// SelText and SetSelText index with them directly.
bool TInplaceEdit::UserTextChanged(const UnicodeString& text, int selStart, int selLength) {
    selStart_ = selStart;
    selLength_ = selLength;
    if (text == Text())
        return false;
    modified_ = true;
    SetText(text);
    return true;
}

void TInplaceEdit::UserSelectionChanged(int selStart, int selLength) {
    selStart_ = selStart;
    selLength_ = selLength;
}

void TInplaceEdit::CopyToClipboard() {
    if (selLength_ > 0)
        Clipboard().SetAsText(SelText());
}

// The permission checks come before the copy, so a cut that is refused leaves the clipboard as it
// was too.
void TInplaceEdit::CutToClipboard() {
    if (selLength_ == 0 || readOnly_ || (grid_ && !grid_->CanEditModify()))
        return;
    CopyToClipboard();
    SetSelText(u"");
}

void TInplaceEdit::PasteFromClipboard() {
    if (readOnly_ || (grid_ && !grid_->CanEditModify()))
        return;
    SetSelText(Clipboard().AsText());
}

// ---- TCustomGrid: sizes

const TClassInfo& TCustomGrid::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TCustomGrid>(u"TCustomGrid", &TCustomControl::StaticClass());
    return info;
}

TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner) {
    // colWidths_ has one entry per column, and SetColCount keeps the count nowhere else. The 5
    // here matches the default declared for ColCount in TDrawGrid::StaticClass.
    colWidths_.assign(5, defaultColWidth_);
    SetBounds(0, 0, 320, 120);
    SetColor(clWindow);
    SetTabStop(true);
}

TCustomGrid::~TCustomGrid() {
    // With view_ null the repaint helpers return at once, so a call that arrives during the
    // teardown no longer reaches the view.
    view_ = nullptr;
}

// Negative counts become 0. The fixed columns are cut back so that at least one column stays
// scrollable: going from 5 columns with 3 fixed down to 2 leaves 1 fixed. SizeChanged comes after
// the resize, because TStringGrid trims its rows to the new ColCount.
void TCustomGrid::SetColCount(int value) {
    value = std::max(value, 0);
    if (value == ColCount())
        return;
    const int oldCols = ColCount();
    // Must run before the resize: it writes pending text to the edited cell, which may be in one
    // of the columns about to go, and TStringGrid throws for a cell outside the grid.
    HideEdit();
    colWidths_.resize(size_t(value), defaultColWidth_);
    if (fixedCols_ >= value)
        fixedCols_ = std::max(value - 1, 0);
    ClampCurrent();
    SizeChanged(oldCols, rowCount_);
    InvalidateGrid();
}

void TCustomGrid::SetRowCount(int value) {
    value = std::max(value, 0);
    if (value == rowCount_)
        return;
    const int oldRows = rowCount_;
    HideEdit();
    rowCount_ = value;
    // rowHeights_ is either empty, meaning that all rows have the default height, or exactly
    // rowCount_ long. It stays empty here so that a large uniform grid needs no list.
    if (!rowHeights_.empty())
        rowHeights_.resize(size_t(value), defaultRowHeight_);
    if (fixedRows_ >= value)
        fixedRows_ = std::max(value - 1, 0);
    ClampCurrent();
    SizeChanged(ColCount(), oldRows);
    InvalidateGrid();
}

void TCustomGrid::SetFixedCols(int value) {
    // Zero is allowed even for a grid without columns; any other value must leave at least one
    // scrollable column. Code that sets both properties therefore has to raise ColCount before
    // FixedCols.
    if (value < 0 || (value > 0 && value >= ColCount()))
        throw rtl::Exception(SFixedColTooBig);
    if (value == fixedCols_)
        return;
    fixedCols_ = value;
    // Besides moving the current cell out of the fixed area, this brings topLeft_ back to
    // fixedCols_ or beyond, which the geometry methods count on.
    ClampCurrent();
    InvalidateGrid();
}

void TCustomGrid::SetFixedRows(int value) {
    if (value < 0 || (value > 0 && value >= rowCount_))
        throw rtl::Exception(SFixedRowTooBig);
    if (value == fixedRows_)
        return;
    fixedRows_ = value;
    ClampCurrent();
    InvalidateGrid();
}

// Overwrites widths that were set one by one, so individual widths have to be assigned after the
// default.
void TCustomGrid::SetDefaultColWidth(int value) {
    defaultColWidth_ = value;
    std::fill(colWidths_.begin(), colWidths_.end(), value);
    ColWidthsChanged();
    InvalidateGrid();
}

void TCustomGrid::SetDefaultRowHeight(int value) {
    defaultRowHeight_ = value;
    // Dropping the list puts all rows back on the default height, including those sized one by
    // one. Other heights change how many rows fit, so ClampCurrent below works out the top row
    // again.
    rowHeights_.clear();
    RowHeightsChanged();
    ClampCurrent();
    InvalidateGrid();
}

int TCustomGrid::ColWidths(int index) const {
    if (index < 0 || index >= ColCount())
        return defaultColWidth_;
    return colWidths_[size_t(index)];
}

void TCustomGrid::SetColWidths(int index, int value) {
    if (index < 0 || index >= ColCount())
        throw rtl::Exception(SGridIndexOutOfRange);
    if (colWidths_[size_t(index)] == value)
        return;
    colWidths_[size_t(index)] = value;
    ColWidthsChanged();
    InvalidateEditor();
    InvalidateGrid();
}

int TCustomGrid::RowHeights(int index) const {
    if (rowHeights_.empty() || index < 0 || index >= rowCount_)
        return defaultRowHeight_;
    return rowHeights_[size_t(index)];
}

void TCustomGrid::SetRowHeights(int index, int value) {
    if (index < 0 || index >= rowCount_)
        throw rtl::Exception(SGridIndexOutOfRange);
    if (RowHeights(index) == value)
        return;
    // The first height that differs from the default creates the full list; from then on RowTop
    // adds up heights where it could multiply before.
    if (rowHeights_.empty())
        rowHeights_.assign(size_t(rowCount_), defaultRowHeight_);
    rowHeights_[size_t(index)] = value;
    RowHeightsChanged();
    InvalidateEditor();
    InvalidateGrid();
}

void TCustomGrid::SetGridLineWidth(int value) {
    gridLineWidth_ = std::max(value, 0);
    InvalidateGrid();
}

void TCustomGrid::SetOptions(TGridOptions value) {
    if (value == options_)
        return;
    // CanEditShow refuses an editor in row selection, so the option to show it permanently is
    // removed before the set is stored.
    if (value.Contains(goRowSelect))
        value.Exclude(goAlwaysShowEditor);
    options_ = value;
    if (!value.Contains(goEditing))
        HideEditor();
    // In row selection the anchor sits in the last column, so that anchor and current cell span
    // the whole row.
    if (value.Contains(goRowSelect))
        anchor_.X = std::max(ColCount() - 1, 0);
    if (value.Contains(goAlwaysShowEditor))
        ShowEditor();
    InvalidateGrid();
}

void TCustomGrid::SetScrollBars(TScrollStyle value) {
    scrollBars_ = value;
    Changed();
}

void TCustomGrid::SetFixedColor(TColor value) {
    fixedColor_ = value;
    InvalidateGrid();
}

void TCustomGrid::SetClientSize(int width, int height) {
    if (width == clientWidth_ && height == clientHeight_)
        return;
    clientWidth_ = width;
    clientHeight_ = height;
    // A larger area may leave empty space below the last row: scroll it back into use.
    SetTopLeft(topLeft_.X, topLeft_.Y);
}

// ---- Geometry

int TCustomGrid::ColLeft(int aCol) const {
    int x = 0;
    if (aCol < fixedCols_) {
        for (int c = 0; c < aCol; ++c)
            x += ColWidths(c) + gridLineWidth_;
        return x;
    }
    for (int c = 0; c < fixedCols_; ++c)
        x += ColWidths(c) + gridLineWidth_;
    for (int c = topLeft_.X; c < aCol && x < ClientWidth(); ++c)
        x += ColWidths(c) + gridLineWidth_;
    return x;
}

int TCustomGrid::RowTop(int aRow) const {
    const int step = defaultRowHeight_ + gridLineWidth_;
    // Uniform heights need no loop, which keeps this cheap however far the grid is scrolled. With
    // height 24, line width 1, one fixed row and top row 11, row 13 starts at (1 + 13 - 11) * 25 =
    // 75.
    if (rowHeights_.empty())
        return aRow < fixedRows_ ? aRow * step : (fixedRows_ + aRow - topLeft_.Y) * step;
    int y = 0;
    if (aRow < fixedRows_) {
        for (int r = 0; r < aRow; ++r)
            y += RowHeights(r) + gridLineWidth_;
        return y;
    }
    for (int r = 0; r < fixedRows_; ++r)
        y += RowHeights(r) + gridLineWidth_;
    // Rows below the view are not walked to their end: the caller only asks whether it is in.
    for (int r = topLeft_.Y; r < aRow && y < ClientHeight(); ++r)
        y += RowHeights(r) + gridLineWidth_;
    return y;
}

// An empty rectangle stands for a cell outside the grid, scrolled off, or starting beyond the
// client area; callers test for it with IsEmpty. The rectangle leaves out the grid lines and may
// stick out past the client edge for a cell that is cut off.
TRect TCustomGrid::CellRect(int aCol, int aRow) const {
    if (aCol < 0 || aCol >= ColCount() || aRow < 0 || aRow >= rowCount_)
        return TRect{};
    if ((aCol >= fixedCols_ && aCol < topLeft_.X) || (aRow >= fixedRows_ && aRow < topLeft_.Y))
        return TRect{};
    const int left = ColLeft(aCol);
    const int top = RowTop(aRow);
    if (left >= ClientWidth() || top >= ClientHeight())
        return TRect{};
    return TRect{left, top, left + ColWidths(aCol), top + RowHeights(aRow)};
}

// Walks the columns and then the rows as they appear on screen. The grid line right of and below a
// cell counts as part of it: with width 64 and line width 1, the first column answers for x from 0
// to 64 and the next starts at 65. If either axis finds nothing, both parts of the result are -1,
// so callers need to test just one.
TGridCoord TCustomGrid::MouseCoord(int x, int y) const {
    TGridCoord cell{-1, -1};
    if (x < 0 || y < 0 || x >= ClientWidth() || y >= ClientHeight())
        return cell;
    int left = 0;
    for (int c = 0; c < ColCount() && left < ClientWidth(); ++c) {
        // At the end of the fixed columns the walk jumps to the first scrolled one, skipping those
        // hidden between. The rows below, PaintedExtent and DrawCells do the same and must agree,
        // or clicks would land on other cells than those drawn.
        if (c == fixedCols_)
            c = std::max(c, topLeft_.X);
        if (c >= ColCount())
            break;
        const int right = left + ColWidths(c) + gridLineWidth_;
        if (x >= left && x < right) {
            cell.X = c;
            break;
        }
        left = right;
    }
    int top = 0;
    for (int r = 0; r < rowCount_ && top < ClientHeight(); ++r) {
        if (r == fixedRows_)
            r = std::max(r, topLeft_.Y);
        if (r >= rowCount_)
            break;
        const int bottom = top + RowHeights(r) + gridLineWidth_;
        if (y >= top && y < bottom) {
            cell.Y = r;
            break;
        }
        top = bottom;
    }
    if (cell.X < 0 || cell.Y < 0)
        return TGridCoord{-1, -1};
    return cell;
}

// Counts scrollable rows that are fully in view. A row's own height must fit but not the line
// below it: with client height 120, one fixed row, height 24 and line width 1, rows end at 49, 74
// and 99, the next would end at 124, so the count is 3.
int TCustomGrid::VisibleRowCount() const {
    int y = 0;
    for (int r = 0; r < fixedRows_; ++r)
        y += RowHeights(r) + gridLineWidth_;
    int count = 0;
    for (int r = topLeft_.Y; r < rowCount_; ++r) {
        y += RowHeights(r);
        if (y > ClientHeight())
            break;
        y += gridLineWidth_;
        ++count;
    }
    return count;
}

int TCustomGrid::VisibleColCount() const {
    int x = 0;
    for (int c = 0; c < fixedCols_; ++c)
        x += ColWidths(c) + gridLineWidth_;
    int count = 0;
    for (int c = topLeft_.X; c < ColCount(); ++c) {
        x += ColWidths(c);
        if (x > ClientWidth())
            break;
        x += gridLineWidth_;
        ++count;
    }
    return count;
}

// Finds the top row at which the last row is just fully in view, by going upwards from the end
// while rows fit. With client height 120, one fixed row of 24 and line width 1, the space is 95;
// three rows use 74 and a fourth would need 99, so five rows give 2. Without rows, RowHeights(-1)
// falls back to the default and the result is fixedRows_.
int TCustomGrid::MaxTopRow() const {
    int space = ClientHeight();
    for (int r = 0; r < fixedRows_; ++r)
        space -= RowHeights(r) + gridLineWidth_;
    int top = rowCount_ - 1;
    int used = RowHeights(top);
    while (top > fixedRows_ && used + gridLineWidth_ + RowHeights(top - 1) <= space) {
        used += gridLineWidth_ + RowHeights(top - 1);
        --top;
    }
    return std::max(top, fixedRows_);
}

int TCustomGrid::MaxLeftCol() const {
    if (ColCount() == 0)
        return 0;
    int space = ClientWidth();
    for (int c = 0; c < fixedCols_; ++c)
        space -= ColWidths(c) + gridLineWidth_;
    int left = ColCount() - 1;
    int used = ColWidths(left);
    while (left > fixedCols_ && used + gridLineWidth_ + ColWidths(left - 1) <= space) {
        used += gridLineWidth_ + ColWidths(left - 1);
        --left;
    }
    return std::max(left, fixedCols_);
}

// Never less than the top row, even if the area is too low to show that row in full; ClampInView
// would otherwise treat the top row as lying below the view.
int TCustomGrid::LastVisibleRow() const {
    return std::max(topLeft_.Y + std::max(VisibleRowCount(), 1) - 1, topLeft_.Y);
}

int TCustomGrid::LastVisibleCol() const {
    return std::max(topLeft_.X + std::max(VisibleColCount(), 1) - 1, topLeft_.X);
}

// ---- Current cell, selection, scrolling

void TCustomGrid::ClampCurrent() {
    // std::clamp needs its lower bound not to exceed the upper one, so a count that leaves no
    // scrollable cell is handled apart and gives the lower bound.
    auto clampCoord = [](int v, int low, int count) {
        return count <= low ? low : std::clamp(v, low, count - 1);
    };
    current_.X = clampCoord(current_.X, fixedCols_, ColCount());
    current_.Y = clampCoord(current_.Y, fixedRows_, rowCount_);
    anchor_.X = clampCoord(anchor_.X, fixedCols_, ColCount());
    anchor_.Y = clampCoord(anchor_.Y, fixedRows_, rowCount_);
    if (options_.Contains(goRowSelect)) {
        current_.X = fixedCols_;
        anchor_.X = std::max(ColCount() - 1, fixedCols_);
    }
    // Passing the unchanged position still has an effect: SetTopLeft checks it against the new
    // counts and sizes and scrolls back if it is too far.
    SetTopLeft(topLeft_.X, topLeft_.Y);
}

TGridRect TCustomGrid::Selection() const {
    TGridRect r{std::min(anchor_.X, current_.X), std::min(anchor_.Y, current_.Y),
                std::max(anchor_.X, current_.X), std::max(anchor_.Y, current_.Y)};
    if (options_.Contains(goRowSelect)) {
        r.Left = fixedCols_;
        r.Right = std::max(ColCount() - 1, fixedCols_);
    }
    return r;
}

// Makes the bottom right corner the current cell. Unlike MoveCurrent it neither asks SelectCell
// nor checks the range nor scrolls, so the caller has to pass cells that exist.
void TCustomGrid::SetSelection(const TGridRect& value) {
    const TGridRect old = Selection();
    anchor_ = {value.Left, value.Top};
    current_ = {value.Right, value.Bottom};
    SelectionMoved(old);
}

void TCustomGrid::SelectionMoved(const TGridRect& old) {
    if (!view_)
        return;
    // Only the rows the old and the new selection cover are repainted.
    const TGridRect now = Selection();
    const int first = std::max(std::min(old.Top, now.Top), topLeft_.Y);
    const int last = std::min(std::max(old.Bottom, now.Bottom), LastVisibleRow());
    for (int r = first; r <= last; ++r)
        InvalidateRow(r);
}

bool TCustomGrid::IsCellSelected(int aCol, int aRow) const {
    const TGridRect s = Selection();
    return aCol >= s.Left && aCol <= s.Right && aRow >= s.Top && aRow <= s.Bottom;
}

void TCustomGrid::SetCol(int value) {
    if (value != current_.X)
        FocusCell(value, current_.Y, true);
}

void TCustomGrid::SetRow(int value) {
    if (value != current_.Y)
        FocusCell(current_.X, value, true);
}

void TCustomGrid::FocusCell(int aCol, int aRow, bool moveAnchor) {
    MoveCurrent(aCol, aRow, moveAnchor, true);
    UpdateEdit();
    Click();
}

void TCustomGrid::MoveColRow(int aCol, int aRow, bool moveAnchor, bool show) {
    MoveCurrent(aCol, aRow, moveAnchor, show);
}

// The common path for changes of the current cell by key, mouse and property. It throws for a cell
// outside the grid, while a refusal by SelectCell leaves everything as it was. moveAnchor false
// extends the selection, provided goRangeSelect is set; show scrolls the cell into view. The
// editor is not moved here, so callers that want it on the new cell call UpdateEdit afterwards.
void TCustomGrid::MoveCurrent(int aCol, int aRow, bool moveAnchor, bool show) {
    if (aCol < 0 || aRow < 0 || aCol >= ColCount() || aRow >= rowCount_)
        throw rtl::Exception(SGridIndexOutOfRange);
    if (!SelectCell(aCol, aRow))
        return;
    // Taken before anything changes, because SelectionMoved needs both the old and the new extent
    // to repaint rows that lost their highlight.
    const TGridRect old = Selection();
    const TGridCoord oldCurrent = current_;
    current_ = {aCol, aRow};
    // current_ already names the new cell here, yet pending text still goes to the old one, since
    // UpdateText writes to inplaceCell_.
    if (!options_.Contains(goAlwaysShowEditor))
        HideEditor();
    if (moveAnchor || !options_.Contains(goRangeSelect)) {
        anchor_ = current_;
        if (options_.Contains(goRowSelect))
            anchor_.X = std::max(ColCount() - 1, fixedCols_);
    }
    if (options_.Contains(goRowSelect))
        current_.X = fixedCols_;
    if (show)
        ClampInView(current_);
    SelectionMoved(old);
    InvalidateCell(oldCurrent.X, oldCurrent.Y);
    InvalidateCell(current_.X, current_.Y);
    CurrentChanged();
}

// Scrolls as little as needed. A cell before the view becomes the first one; a cell after it
// becomes the last that fits in full. With space for 95 pixels, height 24 and line width 1, row 10
// below the view makes row 8 the top row. A cell in a fixed row or column leaves that axis alone.
void TCustomGrid::ClampInView(TGridCoord cell) {
    int left = topLeft_.X, top = topLeft_.Y;
    if (cell.Y >= fixedRows_) {
        if (cell.Y < top)
            top = cell.Y;
        else if (cell.Y > LastVisibleRow()) {
            // Scroll until the row is the last one fully in view.
            int space = ClientHeight();
            for (int r = 0; r < fixedRows_; ++r)
                space -= RowHeights(r) + gridLineWidth_;
            top = cell.Y;
            int used = RowHeights(top);
            while (top > fixedRows_ && used + gridLineWidth_ + RowHeights(top - 1) <= space) {
                used += gridLineWidth_ + RowHeights(top - 1);
                --top;
            }
        }
    }
    if (cell.X >= fixedCols_) {
        if (cell.X < left)
            left = cell.X;
        else if (cell.X > LastVisibleCol()) {
            int space = ClientWidth();
            for (int c = 0; c < fixedCols_; ++c)
                space -= ColWidths(c) + gridLineWidth_;
            left = cell.X;
            int used = ColWidths(left);
            while (left > fixedCols_ && used + gridLineWidth_ + ColWidths(left - 1) <= space) {
                used += gridLineWidth_ + ColWidths(left - 1);
                --left;
            }
        }
    }
    SetTopLeft(left, top);
}

// All scrolling passes through here, which keeps topLeft_ between the first scrollable cell and
// the furthest useful position. The inner std::max keeps the bounds valid for an empty grid.
void TCustomGrid::SetTopLeft(int left, int top) {
    left = std::clamp(left, fixedCols_, std::max(MaxLeftCol(), fixedCols_));
    top = std::clamp(top, fixedRows_, std::max(MaxTopRow(), fixedRows_));
    if (left == topLeft_.X && top == topLeft_.Y)
        return;
    topLeft_ = {left, top};
    // Needs the new topLeft_, because the editor is placed from CellRect.
    InvalidateEditor();
    TopLeftChanged();
    InvalidateGrid();
    if (view_)
        view_->ScrollPositionChanged();
}

void TCustomGrid::SetTopRow(int value) {
    SetTopLeft(topLeft_.X, value);
}

void TCustomGrid::SetLeftCol(int value) {
    SetTopLeft(value, topLeft_.Y);
}

void TCustomGrid::TopLeftChanged() {}

void TCustomGrid::DestroyWidget() {
    // Cleared before the base class destroys the widget, so that nothing called during that can
    // still use the view.
    view_ = nullptr;
    TCustomControl::DestroyWidget();
}

void TCustomGrid::SetFocus() {
    if (view_)
        view_->SetFocus();
}

// ---- Moving columns and rows

void TCustomGrid::MoveColumn(int fromIndex, int toIndex) {
    if (fromIndex == toIndex || fromIndex < 0 || toIndex < 0 || fromIndex >= ColCount() ||
        toIndex >= ColCount())
        return;
    HideEdit();
    const int width = colWidths_[size_t(fromIndex)];
    colWidths_.erase(colWidths_.begin() + fromIndex);
    // toIndex is the position after the move, as the entry has been taken out before it is put
    // back. Widths 10, 20, 30, 40 moved from 0 to 2 become 20, 30, 10, 40. TStringGrid moves its
    // cells by the same rule, so widths and contents stay together.
    colWidths_.insert(colWidths_.begin() + toIndex, width);
    ColumnMoved(fromIndex, toIndex);
    InvalidateGrid();
}

void TCustomGrid::MoveRow(int fromIndex, int toIndex) {
    if (fromIndex == toIndex || fromIndex < 0 || toIndex < 0 || fromIndex >= rowCount_ ||
        toIndex >= rowCount_)
        return;
    HideEdit();
    if (!rowHeights_.empty()) {
        const int height = rowHeights_[size_t(fromIndex)];
        rowHeights_.erase(rowHeights_.begin() + fromIndex);
        rowHeights_.insert(rowHeights_.begin() + toIndex, height);
    }
    RowMoved(fromIndex, toIndex);
    InvalidateGrid();
}

void TCustomGrid::ColumnMoved(int, int) {}
void TCustomGrid::RowMoved(int, int) {}

// Moves the row to the end and then cuts the count, so that the rows below shift up with their
// heights and contents: deleting row 2 of 5 gives the order 0, 1, 3, 4, 2, and the shorter count
// drops the last. A descendant sees a RowMoved call for it, unless the row was already the last
// one.
void TCustomGrid::DeleteRow(int aRow) {
    if (aRow < 0 || aRow >= rowCount_)
        return;
    MoveRow(aRow, rowCount_ - 1);
    SetRowCount(rowCount_ - 1);
}

// ---- Repainting

void TCustomGrid::InvalidateRect(const TRect& rect) {
    // Nothing happens without a view, which lets the setters run before the control has its
    // widget. The empty rectangles that CellRect returns for hidden cells are dropped here as
    // well.
    if (view_ && !rect.IsEmpty())
        view_->InvalidateRect(rect);
}

void TCustomGrid::InvalidateCell(int aCol, int aRow) {
    if (view_)
        InvalidateRect(CellRect(aCol, aRow));
}

void TCustomGrid::InvalidateCol(int aCol) {
    if (!view_ || aCol < 0 || aCol >= ColCount())
        return;
    const TRect top = CellRect(aCol, 0);
    if (top.IsEmpty())
        return;
    InvalidateRect(TRect{top.Left, 0, top.Right, ClientHeight()});
}

void TCustomGrid::InvalidateRow(int aRow) {
    if (!view_ || aRow < 0 || aRow >= rowCount_)
        return;
    const int top = RowTop(aRow);
    // RowTop gives no usable position for rows scrolled off above, so these are excluded by index.
    if (top >= ClientHeight() || (aRow >= fixedRows_ && aRow < topLeft_.Y))
        return;
    InvalidateRect(TRect{0, top, ClientWidth(), top + RowHeights(aRow)});
}

void TCustomGrid::InvalidateGrid() {
    if (view_)
        view_->InvalidateAll();
}

// ---- Painting

// Where the drawn cells end along one axis: the fixed ones, then those from the first scrolled
// one on, up to the edge of the client area.
int TCustomGrid::PaintedExtent(int fixed, int first, int count, int limit,
                               const std::function<int(int)>& size) const {
    int end = 0;
    for (int i = 0; i < count && end < limit; ++i) {
        if (i == fixed)
            i = std::max(i, first);
        if (i >= count)
            break;
        end += size(i) + gridLineWidth_;
    }
    return end;
}

void TCustomGrid::Paint(TCanvasPainter& painter, const TRect& clip) {
    // The member canvas is bound to this painter for the duration of the call and unbound on both
    // ways out, because the painter belongs to the caller.
    canvas_.SetPainter(&painter);
    TCanvas& canvas = canvas_;
    const int cols = ColCount();
    if (cols == 0 || rowCount_ == 0) {
        canvas.Brush().Color = Color();
        canvas.Brush().Style = bsSolid;
        canvas.FillRect(clip);
        canvas_.SetPainter(nullptr);
        return;
    }
    DrawCells(canvas, clip, cols - 1, rowCount_ - 1);
    // What lies right of the last column and below the last row shows the grid's colour; a
    // column or row cut by the edge was drawn and is not painted over.
    const int right = PaintedExtent(fixedCols_, topLeft_.X, cols, ClientWidth(),
                                    [this](int c) { return ColWidths(c); });
    const int bottom = PaintedExtent(fixedRows_, topLeft_.Y, rowCount_, ClientHeight(),
                                     [this](int r) { return RowHeights(r); });
    canvas.Brush().Color = Color();
    canvas.Brush().Style = bsSolid;
    canvas.FillRect(IntersectRect(TRect{right, 0, ClientWidth(), ClientHeight()}, clip));
    // Ends at right and not at the client width, because the strip painted before already covers
    // that corner.
    canvas.FillRect(IntersectRect(TRect{0, bottom, right, ClientHeight()}, clip));
    canvas_.SetPainter(nullptr);
}

void TCustomGrid::DrawCells(TCanvas& canvas, const TRect& clip, int lastCol, int lastRow) {
    // Fixed rows first, then the rows from the top row down to the bottom of the area: only
    // cells in view are visited, wherever the grid is scrolled to.
    int y = 0;
    for (int r = 0; r <= lastRow && y < std::min(clip.Bottom, ClientHeight()); ++r) {
        if (r == fixedRows_)
            r = std::max(r, topLeft_.Y);
        if (r > lastRow)
            break;
        const int height = RowHeights(r);
        // The line below the row counts as part of it; otherwise a clip area that touches just the
        // line would leave it unpainted.
        if (y + height + gridLineWidth_ > clip.Top) {
            int x = 0;
            for (int c = 0; c <= lastCol && x < std::min(clip.Right, ClientWidth()); ++c) {
                if (c == fixedCols_)
                    c = std::max(c, topLeft_.X);
                if (c > lastCol)
                    break;
                const int width = ColWidths(c);
                if (x + width + gridLineWidth_ > clip.Left)
                    PaintCell(canvas, c, r, TRect{x, y, x + width, y + height});
                x += width + gridLineWidth_;
            }
        }
        y += height + gridLineWidth_;
    }
}

// Draws in a fixed order: background, contents by DrawCell, grid lines, focus rectangle. Each may
// cover what came before.
void TCustomGrid::PaintCell(TCanvas& canvas, int aCol, int aRow, const TRect& rect) {
    TGridDrawState state;
    const bool fixed = aCol < fixedCols_ || aRow < fixedRows_;
    if (fixed)
        state.Include(gdFixed);
    const bool focusedCell = Focused() && aCol == current_.X && aRow == current_.Y;
    if (focusedCell)
        state.Include(gdFocused);
    if (!fixed && IsCellSelected(aCol, aRow))
        state.Include(gdSelected);
    if (!fixed && options_.Contains(goRowSelect) && aRow == current_.Y)
        state.Include(gdRowSelected);

    canvas.ClipTo(rect);
    canvas.Brush().Style = bsSolid;
    // Set afresh for each cell, because a selected cell before it may have left the highlight
    // colour in the canvas font, and drawing code may change it too.
    canvas.Font().Assign(*Font());
    if (defaultDrawing_) {
        // The focused cell counts as selected but keeps the normal background, so that it stands
        // out within a range, unless goDrawFocusSelected or row selection asks for the highlight.
        const bool selectedLook =
            state.Contains(gdSelected) &&
            (!state.Contains(gdFocused) || options_.Contains(goDrawFocusSelected) ||
             options_.Contains(goRowSelect));
        canvas.Brush().Color = fixed ? fixedColor_ : selectedLook ? clHighlight : Color();
        if (selectedLook)
            canvas.Font().SetColor(clHighlightText);
        canvas.FillRect(rect);
    }
    DrawCell(aCol, aRow, rect, state);
    // The lines lie just outside rect, from rect.Right and rect.Bottom on, so they would be cut
    // off with the clip still in place.
    canvas.ClearClip();

    const bool fixedLines = fixed && (aCol < fixedCols_ ? options_.Contains(goFixedVertLine)
                                                        : options_.Contains(goVertLine));
    if (gridLineWidth_ > 0) {
        canvas.Brush().Style = bsSolid;
        const bool vert = fixed ? fixedLines : options_.Contains(goVertLine);
        const bool horz =
            fixed ? options_.Contains(goFixedHorzLine) : options_.Contains(goHorzLine);
        canvas.Brush().Color = fixed ? kFixedLineColor : kGridLineColor;
        if (vert)
            canvas.FillRect(TRect{rect.Right, rect.Top, rect.Right + gridLineWidth_,
                                  rect.Bottom + gridLineWidth_});
        if (horz)
            canvas.FillRect(TRect{rect.Left, rect.Bottom, rect.Right + gridLineWidth_,
                                  rect.Bottom + gridLineWidth_});
    }
    // Left out in row selection, where the whole row is highlighted, and where a permanent editor
    // covers the cell anyway.
    if (focusedCell && defaultDrawing_ && !options_.Contains(goRowSelect) &&
        !(options_.Contains(goEditing) && options_.Contains(goAlwaysShowEditor)))
        canvas.DrawFocusRect(rect);
}

void TCustomGrid::DrawCell(int, int, const TRect&, TGridDrawState) {}

bool TCustomGrid::SelectCell(int, int) {
    return true;
}

// ---- Editor

bool TCustomGrid::CanEditShow() {
    return options_.Contains(goEditing) && !options_.Contains(goRowSelect) && editorMode_ &&
           ColCount() > fixedCols_ && rowCount_ > fixedRows_;
}

bool TCustomGrid::CanEditModify() {
    return options_.Contains(goEditing);
}

bool TCustomGrid::CanEditAcceptKey(char16_t) const {
    return true;
}

TInplaceEdit* TCustomGrid::CreateEditor() {
    return new TInplaceEdit(this);
}

UnicodeString TCustomGrid::GetEditText(int, int) {
    return UnicodeString();
}

void TCustomGrid::SetEditText(int, int, const UnicodeString&) {}

// Switching off has no effect while goAlwaysShowEditor is set.
void TCustomGrid::SetEditorMode(bool value) {
    if (value)
        ShowEditor();
    else if (!options_.Contains(goAlwaysShowEditor))
        HideEditor();
}

void TCustomGrid::ShowEditor() {
    editorMode_ = true;
    UpdateEdit();
}

// Ends editing mode as well as hiding the control. HideEdit alone leaves editorMode_ set, so the
// next UpdateEdit shows the editor again.
void TCustomGrid::HideEditor() {
    editorMode_ = false;
    HideEdit();
}

// Brings the editor to the current cell. It is created on first use and kept; if it already stands
// visibly on this cell it is just repositioned, so text being typed is not reloaded. Coming from
// another cell, HideEdit stores the old text before UpdateContents replaces it.
void TCustomGrid::UpdateEdit() {
    if (!CanEditShow())
        return;
    if (!inplaceEdit_) {
        inplaceEdit_ = CreateEditor();
        inplaceEdit_->SetGrid(this);
        inplaceEdit_->SetParent(this);
    } else if (inplaceCell_ == current_ && inplaceEdit_->Visible()) {
        inplaceEdit_->Move(CellRect(current_.X, current_.Y));
        return;
    } else {
        HideEdit();
    }
    inplaceCell_ = current_;
    inplaceEdit_->UpdateContents();
    inplaceEdit_->SelectAll();
    // Checked again because UpdateContents runs GetEditText, and with it possibly an event handler
    // that changes the options or ends editing.
    if (CanEditShow())
        inplaceEdit_->Move(CellRect(current_.X, current_.Y));
}

// The order matters: UpdateText needs inplaceCell_ to know where the text belongs, so the cell is
// reset after it. With the cell at -1, a later call finds nothing to write.
void TCustomGrid::HideEdit() {
    if (!inplaceEdit_)
        return;
    UpdateText();
    inplaceCell_ = {-1, -1};
    inplaceEdit_->HideEditor();
}

void TCustomGrid::UpdateText() {
    if (inplaceEdit_ && inplaceCell_.X >= 0 && inplaceCell_.Y >= 0 && inplaceEdit_->Modified()) {
        // The cell is copied and the flag cleared before the call, because SetEditText can run a
        // handler that comes back into the grid; a nested HideEdit then does not store the text a
        // second time.
        const TGridCoord cell = inplaceCell_;
        inplaceEdit_->SetModified(false);
        SetEditText(cell.X, cell.Y, inplaceEdit_->Text());
    }
}

void TCustomGrid::InvalidateEditor() {
    if (inplaceEdit_ && inplaceEdit_->Visible() && inplaceCell_ == current_) {
        const TRect rect = CellRect(current_.X, current_.Y);
        // Shrunk to nothing instead of hidden: Visible stays true, so the next call after
        // scrolling back finds the editor still active and moves it to its place. Hiding it would
        // end that.
        if (rect.IsEmpty())
            inplaceEdit_->SetBounds(0, 0, 0, 0);
        else
            inplaceEdit_->Move(rect);
    }
}

// Stores the text but leaves the modified flag set, so UpdateText writes it once more when the
// editor closes. That also covers text taken over by UserTextChanged, which does not come through
// here.
void TCustomGrid::EditorTextChanged() {
    // The platform's grid stores the text as it is typed.
    if (inplaceEdit_ && inplaceCell_.X >= 0) {
        const TGridCoord cell = inplaceCell_;
        SetEditText(cell.X, cell.Y, inplaceEdit_->Text());
    }
}

// ---- Keys

bool TCustomGrid::CanGridAcceptKey(uint16_t, TShiftState) const {
    return true;
}

// Works out the target cell from the key, clamps it into the scrollable area and then moves there.
// Coordinates may therefore run out of range inside the switch.
void TCustomGrid::KeyDown(uint16_t& key, TShiftState shift) {
    // The grid's OnKeyDown sees the key first and may take it.
    TCustomControl::KeyDown(key, shift);
    if (key == 0)
        return;
    if (!CanGridAcceptKey(key, shift)) {
        key = 0;
        return;
    }
    if (ColCount() <= fixedCols_ || rowCount_ <= fixedRows_)
        return;
    TGridCoord cell = current_;
    const int page = std::max(VisibleRowCount(), 1);
    const bool ctrl = shift.Contains(ssCtrl);
    bool moved = true;
    switch (key) {
    case VK_UP:
        --cell.Y;
        break;
    case VK_DOWN:
        ++cell.Y;
        break;
    case VK_LEFT:
        --cell.X;
        break;
    case VK_RIGHT:
        ++cell.X;
        break;
    case VK_PRIOR:
        cell.Y -= page;
        break;
    case VK_NEXT:
        cell.Y += page;
        break;
    // Without Ctrl, Home and End move along the row; with Ctrl they move along the column to the
    // first scrollable or last row and keep the column.
    case VK_HOME:
        (ctrl ? cell.Y : cell.X) = ctrl ? fixedRows_ : fixedCols_;
        break;
    case VK_END:
        (ctrl ? cell.Y : cell.X) = ctrl ? rowCount_ - 1 : ColCount() - 1;
        break;
    case VK_TAB:
        if (!options_.Contains(goTabs) || shift.Contains(ssAlt)) {
            moved = false;
            break;
        }
        // Tab wraps at the row's end: with five columns, one of them fixed, it goes from (4, 2) to
        // (1, 3), and Shift+Tab goes back. In the very last cell there is no next row, so the
        // clamp below returns to the same cell.
        if (shift.Contains(ssShift)) {
            if (--cell.X < fixedCols_ && cell.Y > fixedRows_) {
                cell.X = ColCount() - 1;
                --cell.Y;
            }
        } else if (++cell.X >= ColCount() && cell.Y < rowCount_ - 1) {
            cell.X = fixedCols_;
            ++cell.Y;
        }
        // Cleared even if the cell turns out not to change. The test for extend further down
        // relies on this too: Shift+Tab must move the selection, not widen it.
        key = 0;
        break;
    case VK_F2:
        moved = false;
        if (options_.Contains(goEditing))
            SetEditorMode(true);
        break;
    default:
        moved = false;
        break;
    }
    if (!moved)
        return;
    cell.X = std::clamp(cell.X, fixedCols_, ColCount() - 1);
    cell.Y = std::clamp(cell.Y, fixedRows_, rowCount_ - 1);
    if (cell == current_)
        return;
    const bool extend =
        shift.Contains(ssShift) && key != VK_TAB && key != 0 && options_.Contains(goRangeSelect);
    MoveCurrent(cell.X, cell.Y, !extend, true);
    UpdateEdit();
    Click();
}

void TCustomGrid::KeyPress(char16_t& key) {
    TCustomControl::KeyPress(key);
    // Enter switches the editor on and off. With a permanently shown editor there is nothing to
    // switch, and the key is left as it is.
    if (!options_.Contains(goAlwaysShowEditor) && key == u'\r') {
        if (editorMode_)
            HideEditor();
        else
            ShowEditor();
        key = 0;
    }
}

void TCustomGrid::KeyUp(uint16_t& key, TShiftState shift) {
    TCustomControl::KeyUp(key, shift);
}

// Starts editing with the first typed character. KeyPress runs first and may clear it, as it does
// with Enter. Showing the editor selects its text, so the character passed on replaces the cell's
// old contents, provided the editor's own KeyPress lets it through.
void TCustomGrid::CharTyped(char16_t key) {
    KeyPress(key);
    if (key == 0 || !options_.Contains(goEditing) || (key < 32 && key != 8))
        return;
    if (inplaceEdit_ && inplaceEdit_->Visible())
        return;
    ShowEditor();
    if (inplaceEdit_ && inplaceEdit_->Visible())
        inplaceEdit_->TypeChar(key);
}

TCursor TCustomGrid::CursorAt(int x, int y) const {
    int index = -1, pos = 0;
    if (Sizing(x, y, index, pos))
        return index >= 0 ? crHSplit : crVSplit;
    return Cursor();
}

// ---- Mouse

bool TCustomGrid::Sizing(int x, int y, int& sizingIndex, int& sizingPos) const {
    const TGridCoord cell = MouseCoord(x, y);
    if (cell.X < 0)
        return false;
    if (options_.Contains(goColSizing) && cell.Y < fixedRows_) {
        // The cell to the left is tried as well, because the border is its right edge: with a
        // border at 64, x from 62 to 66 counts, and x = 66 already belongs to the next column.
        for (int c = cell.X - 1; c <= cell.X; ++c) {
            if (c < 0)
                continue;
            const TRect r = CellRect(c, cell.Y);
            if (!r.IsEmpty() && std::abs(x - r.Right) < kSizingMargin) {
                sizingIndex = c;
                sizingPos = r.Right;
                return true;
            }
        }
    }
    if (options_.Contains(goRowSizing) && cell.X < fixedCols_) {
        for (int r = cell.Y - 1; r <= cell.Y; ++r) {
            if (r < 0)
                continue;
            const TRect rc = CellRect(cell.X, r);
            if (!rc.IsEmpty() && std::abs(y - rc.Bottom) < kSizingMargin) {
                sizingIndex = -2 - r;
                sizingPos = rc.Bottom;
                return true;
            }
        }
    }
    return false;
}

// The order of the tests sets the priorities: a border wins over the header cell it belongs to,
// and a header cell starts moving and never selects. What starts here is kept in gridState_ until
// MouseUp.
void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!Focused())
        SetFocus();
    if (button != mbLeft)
        return;
    if (shift.Contains(ssDouble)) {
        DblClick();
        return;
    }
    int index = -1, pos = 0;
    if (Sizing(x, y, index, pos)) {
        if (index >= 0) {
            gridState_ = gsColSizing;
            sizingIndex_ = index;
            // Remembers how far the pointer is from the border, so that the border does not jump
            // on the first move. Pressed at 62 with the border at 64, the offset is 2; dragged to
            // 80 with the column starting at 0, the width becomes 82.
            sizingOfs_ = pos - x;
        } else {
            gridState_ = gsRowSizing;
            sizingIndex_ = -2 - index;
            sizingOfs_ = pos - y;
        }
        return;
    }
    const TGridCoord cell = MouseCoord(x, y);
    if (cell.X < 0)
        return;
    if (cell.Y < fixedRows_ && cell.X >= fixedCols_) {
        if (options_.Contains(goColMoving)) {
            HideEdit();
            gridState_ = gsColMoving;
            moveIndex_ = movePos_ = cell.X;
        }
        return;
    }
    if (cell.X < fixedCols_ && cell.Y >= fixedRows_) {
        if (options_.Contains(goRowMoving)) {
            HideEdit();
            gridState_ = gsRowMoving;
            moveIndex_ = movePos_ = cell.Y;
        }
        return;
    }
    if (cell.X < fixedCols_ || cell.Y < fixedRows_)
        return;
    // A click on the cell that is already current opens the editor instead of selecting, and
    // starts no drag.
    if (options_.Contains(goEditing) && cell == current_ && !shift.Contains(ssShift)) {
        ShowEditor();
        return;
    }
    const bool extend = shift.Contains(ssShift) && options_.Contains(goRangeSelect);
    MoveCurrent(cell.X, cell.Y, !extend, true);
    UpdateEdit();
    Click();
    gridState_ = gsSelecting;
}

void TCustomGrid::MouseMove(TShiftState, int x, int y) {
    switch (gridState_) {
    case gsSelecting: {
        const TGridCoord cell = MouseCoord(x, y);
        // MoveCurrent gets false twice: the anchor stays, so the range grows with the pointer, and
        // the grid does not scroll. The comparison avoids asking SelectCell again for each pixel
        // within the same cell.
        if (cell.X >= fixedCols_ && cell.Y >= fixedRows_ && !(cell == current_))
            MoveCurrent(cell.X, cell.Y, false, false);
        break;
    }
    case gsColMoving: {
        // Uses y = 0, so the drag goes on when the pointer leaves the header row up or down. The
        // row case uses x = 0 likewise.
        const TGridCoord cell = MouseCoord(x, 0);
        if (cell.X >= fixedCols_)
            movePos_ = cell.X;
        break;
    }
    case gsRowMoving: {
        const TGridCoord cell = MouseCoord(0, y);
        if (cell.Y >= fixedRows_)
            movePos_ = cell.Y;
        break;
    }
    case gsColSizing: {
        const int left = CellRect(sizingIndex_, 0).Left;
        const int width = x + sizingOfs_ - left;
        // Widths of 0 or less are ignored, so dragging cannot make a column vanish. The value goes
        // straight into the list; ColWidthsChanged and the editor's new place wait until MouseUp.
        if (width > 0 && sizingIndex_ >= 0 && sizingIndex_ < ColCount()) {
            colWidths_[size_t(sizingIndex_)] = width;
            InvalidateGrid();
        }
        break;
    }
    case gsRowSizing: {
        const int top = CellRect(0, sizingIndex_).Top;
        const int height = y + sizingOfs_ - top;
        if (height > 0 && sizingIndex_ >= 0 && sizingIndex_ < rowCount_) {
            if (rowHeights_.empty())
                rowHeights_.assign(size_t(rowCount_), defaultRowHeight_);
            rowHeights_[size_t(sizingIndex_)] = height;
            InvalidateGrid();
        }
        break;
    }
    default:
        break;
    }
}

void TCustomGrid::MouseUp(TMouseButton, TShiftState, int, int) {
    const TGridState state = gridState_;
    // Reset before the move is carried out, so that handlers called from MoveColumn or MoveRow
    // find the grid in its normal state.
    gridState_ = gsNormal;
    switch (state) {
    case gsColMoving:
        if (moveIndex_ != movePos_)
            MoveColumn(moveIndex_, movePos_);
        break;
    case gsRowMoving:
        if (moveIndex_ != movePos_)
            MoveRow(moveIndex_, movePos_);
        break;
    case gsColSizing:
        ColWidthsChanged();
        InvalidateEditor();
        break;
    case gsRowSizing:
        RowHeightsChanged();
        InvalidateEditor();
        break;
    default:
        break;
    }
    moveIndex_ = movePos_ = -1;
}

void TCustomGrid::DblClick() {
    if (OnDblClick)
        OnDblClick(this);
}

// A request from the keyboard shows the menu at the current cell (at the client area's corner
// when that cell is out of view).
void TCustomGrid::DoContextPopup(TPoint mousePos, bool& handled) {
    TPopupMenu* menu = PopupMenu();
    if (handled || !menu || !menu->AutoPopup())
        return;
    TPoint at = mousePos;
    // The point (-1, -1) marks a request from the keyboard. Adding the view's origin turns the
    // cell's client position into the menu's coordinates: origin (100, 200) and a cell at (65, 25)
    // give (165, 225).
    if (mousePos.X == -1 && mousePos.Y == -1) {
        const TPoint origin = view_ ? view_->ClientOrigin() : TPoint{};
        const TRect cell = CellRect(current_.X, current_.Y);
        at = cell.IsEmpty() ? origin : TPoint{origin.X + cell.Left, origin.Y + cell.Top};
    }
    menu->SetPopupComponent(this);
    menu->Popup(at.X, at.Y);
    handled = true;
}

// ---- Streaming

void TCustomGrid::Loaded() {
    TCustomControl::Loaded();
    // The properties were set one after the other while loading, so the current cell and the
    // scroll position are checked once more against the final counts and sizes.
    ClampCurrent();
}

// Fills existing columns and ignores surplus items, so ColCount must be set before.
// DefaultColWidth must be too, because its setter overwrites all widths.
void TCustomGrid::ReadColWidths(const TFormValue& value) {
    for (size_t i = 0; i < value.Items.size() && i < colWidths_.size(); ++i)
        colWidths_[i] = int(value.Items[i].AsInteger());
}

void TCustomGrid::ReadRowHeights(const TFormValue& value) {
    if (value.Items.empty())
        return;
    // Sized from rowCount_, so the rows must have been counted before; rows without an item keep
    // the default height.
    rowHeights_.assign(size_t(rowCount_), defaultRowHeight_);
    for (size_t i = 0; i < value.Items.size() && i < rowHeights_.size(); ++i)
        rowHeights_[i] = int(value.Items[i].AsInteger());
}

void TCustomGrid::DefineProperties(TFiler& filer) {
    TCustomControl::DefineProperties(filer);
    // The last argument says whether the list needs storing: one differing width is enough, and
    // then the list holds all widths, since items are matched to columns by position.
    const bool widthsStored = std::any_of(colWidths_.begin(), colWidths_.end(),
                                          [this](int w) { return w != defaultColWidth_; });
    filer.DefineProperty(
        u"ColWidths", [this](const TFormValue& v) { ReadColWidths(v); },
        [this] {
            std::vector<TFormValue> items;
            for (int w : colWidths_)
                items.push_back(TFormValue::Integer(w));
            return TFormValue::List(std::move(items));
        },
        widthsStored);
    const bool heightsStored = std::any_of(rowHeights_.begin(), rowHeights_.end(),
                                           [this](int h) { return h != defaultRowHeight_; });
    filer.DefineProperty(
        u"RowHeights", [this](const TFormValue& v) { ReadRowHeights(v); },
        [this] {
            std::vector<TFormValue> items;
            for (int h : rowHeights_)
                items.push_back(TFormValue::Integer(h));
            return TFormValue::List(std::move(items));
        },
        heightsStored);
}

// ---- TDrawGrid

const TClassInfo& TDrawGrid::StaticClass() {
    // The defaults given here have to agree with what a newly constructed grid holds, such as the
    // five columns set up by the TCustomGrid constructor.
    static const TClassInfo info =
        TClassBuilder<TDrawGrid>(u"TDrawGrid", &TCustomGrid::StaticClass())
            .Integer(u"ColCount", &TDrawGrid::ColCount, &TDrawGrid::SetColCount, 5)
            .Integer(u"DefaultColWidth", &TDrawGrid::DefaultColWidth,
                     &TDrawGrid::SetDefaultColWidth, 64)
            .Integer(u"DefaultRowHeight", &TDrawGrid::DefaultRowHeight,
                     &TDrawGrid::SetDefaultRowHeight, 24)
            .Boolean(u"DefaultDrawing", &TDrawGrid::DefaultDrawing, &TDrawGrid::SetDefaultDrawing,
                     true)
            .Integer(u"FixedColor", &TDrawGrid::FixedColor, &TDrawGrid::SetFixedColor)
            .Idents(ColorIdents)
            .Integer(u"FixedCols", &TDrawGrid::FixedCols, &TDrawGrid::SetFixedCols, 1)
            .Integer(u"RowCount", &TDrawGrid::RowCount, &TDrawGrid::SetRowCount, 5)
            .Integer(u"FixedRows", &TDrawGrid::FixedRows, &TDrawGrid::SetFixedRows, 1)
            .Integer(u"GridLineWidth", &TDrawGrid::GridLineWidth, &TDrawGrid::SetGridLineWidth, 1)
            .Set(u"Options", GridOptionInfo, &TDrawGrid::Options, &TDrawGrid::SetOptions,
                 TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine,
                              goRangeSelect}
                     .Mask())
            .Enum(u"ScrollBars", ScrollStyleInfo, &TDrawGrid::ScrollBars, &TDrawGrid::SetScrollBars,
                  ssBoth)
            .Boolean(u"TabStop", &TDrawGrid::TabStop, &TDrawGrid::SetTabStop, true)
            .Integer(u"TabOrder", &TDrawGrid::TabOrder, &TDrawGrid::SetTabOrder, -1)
            .Event(u"OnDrawCell", &TDrawGrid::OnDrawCell)
            .Event(u"OnSelectCell", &TDrawGrid::OnSelectCell)
            .Event(u"OnGetEditText", &TDrawGrid::OnGetEditText)
            .Event(u"OnSetEditText", &TDrawGrid::OnSetEditText)
            .Event(u"OnColumnMoved", &TDrawGrid::OnColumnMoved)
            .Event(u"OnRowMoved", &TDrawGrid::OnRowMoved)
            .Event(u"OnTopLeftChanged", &TDrawGrid::OnTopLeftChanged);
    return info;
}

UnicodeString TDrawGrid::GetEditText(int aCol, int aRow) {
    UnicodeString value;
    if (OnGetEditText)
        OnGetEditText(this, aCol, aRow, value);
    return value;
}

void TDrawGrid::SetEditText(int aCol, int aRow, const UnicodeString& value) {
    if (OnSetEditText)
        OnSetEditText(this, aCol, aRow, value);
}

void TDrawGrid::DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state) {
    if (OnDrawCell)
        OnDrawCell(this, aCol, aRow, rect, state);
}

// Allowed unless the handler says no. MoveCurrent calls this before it changes anything, so a
// handler still sees the old current cell.
bool TDrawGrid::SelectCell(int aCol, int aRow) {
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, aCol, aRow, canSelect);
    return canSelect;
}

void TDrawGrid::ColumnMoved(int fromIndex, int toIndex) {
    if (OnColumnMoved)
        OnColumnMoved(this, fromIndex, toIndex);
}

void TDrawGrid::RowMoved(int fromIndex, int toIndex) {
    if (OnRowMoved)
        OnRowMoved(this, fromIndex, toIndex);
}

void TDrawGrid::TopLeftChanged() {
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

// ---- TStringGrid

const TClassInfo& TStringGrid::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TStringGrid>(u"TStringGrid", &TDrawGrid::StaticClass());
    return info;
}

// cells_ is indexed by row and then by column and grows on demand, so a valid cell that was never
// written may have no entry. Null covers that case and indexes outside the grid alike.
const TStringGrid::TCell* TStringGrid::Find(int aCol, int aRow) const {
    if (aRow < 0 || size_t(aRow) >= cells_.size() || aCol < 0 ||
        size_t(aCol) >= cells_[size_t(aRow)].size())
        return nullptr;
    return &cells_[size_t(aRow)][size_t(aCol)];
}

// Creates the entry if it is missing and throws outside the grid. On an empty store, Ensure(3, 2)
// makes three rows, of which the last has four cells and the others none. The reference holds only
// until cells_ or the row is resized.
TStringGrid::TCell& TStringGrid::Ensure(int aCol, int aRow) {
    if (aCol < 0 || aRow < 0 || aCol >= ColCount() || aRow >= RowCount())
        throw rtl::Exception(SGridIndexOutOfRange);
    if (size_t(aRow) >= cells_.size())
        cells_.resize(size_t(aRow) + 1);
    auto& row = cells_[size_t(aRow)];
    if (size_t(aCol) >= row.size())
        row.resize(size_t(aCol) + 1);
    return row[size_t(aCol)];
}

UnicodeString TStringGrid::Cells(int aCol, int aRow) const {
    const TCell* cell = Find(aCol, aRow);
    return cell ? cell->Text : UnicodeString();
}

void TStringGrid::SetCells(int aCol, int aRow, const UnicodeString& value) {
    Ensure(aCol, aRow).Text = value;
    InvalidateCell(aCol, aRow);
}

rtl::TObject* TStringGrid::Objects(int aCol, int aRow) const {
    const TCell* cell = Find(aCol, aRow);
    return cell ? cell->Object : nullptr;
}

// Needs no repaint, unlike SetCells, because DrawCell shows just the text.
void TStringGrid::SetObjects(int aCol, int aRow, rtl::TObject* value) {
    Ensure(aCol, aRow).Object = value;
}

// The handler receives the stored text and may replace what the editor shows, for instance with
// another format; the stored text is not touched.
UnicodeString TStringGrid::GetEditText(int aCol, int aRow) {
    UnicodeString value = Cells(aCol, aRow);
    if (OnGetEditText)
        OnGetEditText(this, aCol, aRow, value);
    return value;
}

void TStringGrid::SetEditText(int aCol, int aRow, const UnicodeString& value) {
    // Stored before the event, so that a handler reading Cells already finds the new text.
    SetCells(aCol, aRow, value);
    TDrawGrid::SetEditText(aCol, aRow, value);
}

void TStringGrid::DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state) {
    // The text is drawn before the event, so a handler can paint over it; without default drawing
    // the cell is left entirely to the handler.
    if (DefaultDrawing()) {
        TCanvas& canvas = Canvas();
        canvas.TextRect(rect, rect.Left + 2, rect.Top + 2, Cells(aCol, aRow));
    }
    TDrawGrid::DrawCell(aCol, aRow, rect, state);
}

void TStringGrid::ColumnMoved(int fromIndex, int toIndex) {
    for (auto& row : cells_) {
        // Rows may be shorter than the grid is wide. They are extended to reach both positions,
        // because erase and insert need valid places in the vector. Rows that cells_ does not hold
        // are empty and need no move.
        const size_t needed = size_t(std::max(fromIndex, toIndex)) + 1;
        if (row.size() < needed)
            row.resize(needed);
        TCell cell = row[size_t(fromIndex)];
        row.erase(row.begin() + fromIndex);
        row.insert(row.begin() + toIndex, cell);
    }
    TDrawGrid::ColumnMoved(fromIndex, toIndex);
}

void TStringGrid::RowMoved(int fromIndex, int toIndex) {
    const size_t needed = size_t(std::max(fromIndex, toIndex)) + 1;
    if (cells_.size() < needed)
        cells_.resize(needed);
    // The row is moved out first because erase destroys its slot; moving it spares copying all its
    // texts.
    auto row = std::move(cells_[size_t(fromIndex)]);
    cells_.erase(cells_.begin() + fromIndex);
    cells_.insert(cells_.begin() + toIndex, std::move(row));
    TDrawGrid::RowMoved(fromIndex, toIndex);
}

// Runs after the counts have changed and drops what lies outside them; otherwise old text would
// come back when the grid grows again. Growth needs no work, because Find treats missing entries
// as empty.
void TStringGrid::SizeChanged(int, int) {
    if (cells_.size() > size_t(RowCount()))
        cells_.resize(size_t(RowCount()));
    for (auto& row : cells_)
        if (row.size() > size_t(ColCount()))
            row.resize(size_t(ColCount()));
}

} // namespace vcl
