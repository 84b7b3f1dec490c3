/*
 * Implements a string grid on a base grid that counts the header as row 0, so a data row has a
 * base index one higher than its own. The texts live in the column objects and a parallel vector
 * holds one pointer per row; the visible-column list turns a display index into its column. An
 * edit goes from the in-place editor through SetEditText and SetCells into the column, and
 * painting reads it back from there. Row changes must keep columns, row pointers and base row
 * count in step, then run SelectionCheck, which reports selection and active-column changes.
 */
#include "vprocs/gui/vstrgrid.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/UString.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "vprocs/VLocales.h"
#include "vprocs/VStrings.h"

namespace vprocs {

using namespace vcl;

namespace {

// The handler is a static inside a function, so it is constructed at first use and a call made
// during static initialisation finds it ready.
std::function<void()>& BeepHandler() {
    static std::function<void()> beep;
    return beep;
}

std::unique_ptr<TFont> MakeGridFont(TFontStyles style, TColor color) {
    auto font = std::make_unique<TFont>();
    font->SetName(u"MS Sans Serif");
    font->SetSize(8);
    font->SetStyle(style);
    font->SetColor(color);
    return font;
}

// The value a colour takes when it is clNone.
TColor Or(TColor value, TColor fallback) {
    return value == clNone ? fallback : value;
}

constexpr TColor kReadOnlyMarkColor = 4509179; // $44CDFB
constexpr const char16_t* kEllipsis = u"\u00B7\u00B7\u00B7";

// The constant exists for the side effect of its initialiser, which registers the class during
// static initialisation. StaticClass builds its own static on demand, so the order of
// initialisation between source files does not matter here.
[[maybe_unused]] const bool registered = [] {
    RegisterClasses({&TVStringGrid::StaticClass()});
    return true;
}();

} // namespace

void MessageBeep() {
    if (BeepHandler())
        BeepHandler()();
}

void SetMessageBeep(std::function<void()> beep) {
    BeepHandler() = std::move(beep);
}

// ---- TVSGInplaceEdit

const TClassInfo& TVSGInplaceEdit::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TVSGInplaceEdit>(u"TVSGInplaceEdit", &TInplaceEdit::StaticClass());
    return info;
}

TVSGInplaceEdit::TVSGInplaceEdit(TComponent* owner) : TInplaceEdit(owner) {
    SetStyle(TEditStyle{esNoHideSel});
}

// Gives null when the editor has no grid or one of another class. The methods below test for that
// before they use the result.
TVStringGrid* TVSGInplaceEdit::Grid() const {
    return dynamic_cast<TVStringGrid*>(TInplaceEdit::Grid());
}

// The order sets the priority: the column's font comes first, then OnGetEditProps may override
// font and colour, and only afterwards is a colour still at clNone replaced by the grid's.
void TVSGInplaceEdit::UpdateContents() {
    TInplaceEdit::UpdateContents();
    TVStringGrid* grid = Grid();
    if (!grid)
        return;
    if (TVGridColumn* column = grid->ActiveCol())
        Font()->Assign(*column->Font());
    if (grid->OnGetEditProps)
        grid->OnGetEditProps(this, grid->Col(), grid->Row());
    if (Color() == clNone)
        SetColor(grid->Color());
    SetBiDiMode(IsMiddleEast(FLocale) ? bdRightToLeft : bdLeftToRight);
    TEditStyle style = Style();
    // Scroll bar and wanted returns are only added here. Taking them away again when the editor
    // moves to a single-line cell is the work of ApplyCellStyle.
    if (grid->MultilineCell())
        style += TEditStyle{esVScroll, esWantReturn};
    SetStyle(style);
}

void TVSGInplaceEdit::Shown() {
    ApplyCellStyle(-1, -1);
    SelectAll();
}

// A negative column means the current one. The row is counted with the header, so aRow 3 addresses
// data row 2, while 0 and -1 both fall back to the current row; Shown uses this by passing -1
// twice.
void TVSGInplaceEdit::ApplyCellStyle(int aCol, int aRow) {
    TVStringGrid* grid = Grid();
    if (!grid || grid->Empty())
        return;
    const int col = aCol < 0 ? grid->Col() : aCol;
    const int row = aRow - 1 < 0 ? grid->Row() : aRow - 1;
    if (col < 0 || col >= grid->VisibleColumns().Count() || row < 0 || row >= grid->RowCount())
        return;
    TVGridColumn* column = grid->VisibleColumns().Items(col);
    // The changes are collected in a copy of the style and set once. Adding and removing are both
    // needed, because the same editor serves one cell after another and would otherwise keep the
    // look of the last cell.
    TEditStyle style = Style();
    const TEditStyle list{esBorder, esVScroll, esWantReturn};
    if (column->GetValueOptions(row).Contains(voList))
        style += list;
    else
        style -= list;
    if (column->FAlignment == taRightJustify)
        style.Include(esRight);
    else
        style.Exclude(esRight);
    SetStyle(style);
    ImeName = column->ImeName();
    ImeMode = column->ImeMode();
}

// Gives a list cell a box of ListCellHeight instead of the cell's height. If that would reach the
// lower edge of the grid, the box grows upwards from the cell's bottom: a cell at top 100 and 18
// high has its bottom at 118, so the new top is 118 - ListCellHeight. Running it again on the
// enlarged box gives the same box.
void TVSGInplaceEdit::BoundsChanged() {
    TVStringGrid* grid = Grid();
    const bool list = grid && grid->MultilineCell();
    if (list) {
        const int bottom = Top() + Height();
        int top = Top();
        if (top + ListCellHeight >= grid->ClientHeight())
            top = bottom - ListCellHeight;
        SetBounds(Left(), top, Width(), ListCellHeight);
    }
    // The text area ends 2 pixels before the right edge, and a list cell also gives up the scroll
    // bar and 2 pixels more. A plain editor 100 wide therefore formats its text between 2 and 98.
    const int right = Width() - 2 - (list ? VScrollWidth + 2 : 0);
    SetFormatRect(TRect{2, 1, right, Height()});
}

// In a list cell the plain Tab and Return are cancelled, and the up, down and page keys return
// before the inherited handler can act on them. In a single-line cell only Tab is cancelled; other
// keys go on to the inherited handler.
void TVSGInplaceEdit::KeyDown(uint16_t& key, TShiftState shift) {
    TVStringGrid* grid = Grid();
    const bool ctrl = shift.Contains(ssCtrl);
    if (grid && grid->MultilineCell()) {
        switch (key) {
        case VK_TAB:
        case VK_RETURN:
            if (!ctrl)
                key = 0;
            return; // with Ctrl they stay in the edit control
        case VK_PRIOR:
        case VK_NEXT:
        case VK_UP:
        case VK_DOWN:
            return;
        default:
            break;
        }
    } else if (key == VK_TAB) {
        key = 0;
        return;
    }
    TInplaceEdit::KeyDown(key, shift);
}

// Judges the text as it would be after the key, not the key alone. With "125", the 2 selected and
// 9 typed, the candidate is "195". Only integer and float cells are restricted; without a grid or
// a current cell there is no type to check, so the key passes.
bool TVSGInplaceEdit::KeyAllowed(char16_t key) const {
    TVStringGrid* grid = Grid();
    if (!grid || grid->Empty() || grid->Col() < 0 || grid->Row() < 0)
        return true;
    const TValueType type = grid->CellType(grid->Col(), grid->Row());
    if (type != vtInteger && type != vtFloat)
        return true;
    // Backspace, line feed, carriage return and Escape are commands rather than text, so they must
    // not be appended to the candidate and tested as part of a number.
    if (key == 8 || key == u'\n' || key == u'\r' || key == 27)
        return true;
    const UnicodeString& text = Text();
    const size_t start = size_t(SelStart());
    const size_t end = std::min(text.size(), start + size_t(SelLength()));
    UnicodeString candidate = text.substr(0, start);
    candidate.push_back(key);
    candidate += text.substr(end, 255);
    // A sign on its own is not yet a number, but without this exception nobody could begin typing
    // a negative value.
    if ((key == u'+' || key == u'-') && candidate.size() == 1)
        return true;
    return IsInteger(candidate) || IsFloat(candidate);
}

// In a list cell Return and line feed change places before anything else sees them, so Ctrl+Enter,
// which arrives as a line feed, goes on as a return. The swap can precede the number check because
// KeyAllowed accepts both codes.
void TVSGInplaceEdit::KeyPress(char16_t& key) {
    TVStringGrid* grid = Grid();
    if (grid && grid->MultilineCell()) {
        if (key == u'\r')
            key = u'\n';
        else if (key == u'\n')
            key = u'\r';
    }
    // A refused key is set to 0 and the inherited handler is skipped, so the text stays as it was
    // and the beep is the only effect.
    if (!KeyAllowed(key)) {
        MessageBeep();
        key = 0;
        return;
    }
    TInplaceEdit::KeyPress(key);
}

void TVSGInplaceEdit::KeyUp(uint16_t& key, TShiftState shift) {
    TInplaceEdit::KeyUp(key, shift);
    CheckSelLength();
}

void TVSGInplaceEdit::MouseMoved() {
    CheckSelLength();
}

// Runs after key releases and mouse moves and compares the selection length with the last one
// seen. The event therefore reports a change of length; moving the caret with nothing selected
// raises nothing.
void TVSGInplaceEdit::CheckSelLength() {
    if (SelLength() == FMSelLength)
        return;
    FMSelLength = SelLength();
    if (TVStringGrid* grid = Grid(); grid && grid->OnEditorSelChange)
        grid->OnEditorSelChange(grid);
}

// Takes part only while the grid has ProcessIMEChars on; otherwise the message stays unhandled.
// The finished text is inserted once, from the composition message that carries a result, and
// separate character messages are swallowed so that the same text is not entered twice.
void TVSGInplaceEdit::ImeMessage(TImeMessage& message) {
    TVStringGrid* grid = Grid();
    if (!grid || !grid->ProcessIMEChars())
        return;
    if (message.Kind == imeChar) {
        message.Handled = true;
        return;
    }
    if (message.Kind == imeComposition && message.HasResult) {
        if (!message.Result.empty())
            SetSelText(message.Result);
        message.Handled = true;
    }
}

void TVSGInplaceEdit::Change() {
    TInplaceEdit::Change();
}

void TVSGInplaceEdit::CopyToClipboard() {
    Clipboard().SetAsText(SelText());
    Clipboard().SetLocale(FLocale);
}

void TVSGInplaceEdit::CutToClipboard() {
    // The copy must come first, because replacing the selection with an empty string removes the
    // text that CopyToClipboard reads.
    CopyToClipboard();
    SetSelText(u"");
}

void TVSGInplaceEdit::PasteFromClipboard() {
    TVStringGrid* grid = Grid();
    if (ReadOnly() || (grid && !grid->CanEditModify()))
        return;
    UnicodeString text;
    // Unicode text is preferred because it needs no conversion. ANSI bytes are taken only in its
    // absence and are decoded by the editor's own locale.
    if (Clipboard().HasFormat(CF_UNICODETEXT))
        text = Clipboard().AsText();
    else if (auto ansi = Clipboard().AnsiText())
        text = StrToWideByLocale(*ansi, FLocale);
    SetSelText(text);
}

// ---- TVStringGrid: creation and properties

const TClassInfo& TVStringGrid::StaticClass() {
    using G = TVStringGrid;
    // Ties property and event names to their accessors. An Idents call belongs to the Integer
    // entry directly before it, so the two have to move together. Columns is listed without a
    // setter, as the grid keeps its one collection from constructor to destructor.
    static const TClassInfo info =
        TClassBuilder<G>(u"TVStringGrid", &TCustomGrid::StaticClass())
            .Integer(u"ActiveHeaderColor", &G::ActiveHeaderColor, &G::SetActiveHeaderColor,
                     0x808080)
            .Idents(ColorIdents)
            .Object(u"ActiveHeaderFont", TFont::StaticClass(), &G::ActiveHeaderFont,
                    &G::SetActiveHeaderFont)
            .Integer(u"ActiveColColor", &G::ActiveColColor, &G::SetActiveColColor, clNone)
            .Idents(ColorIdents)
            .Integer(u"ActiveRowColor", &G::ActiveRowColor, &G::SetActiveRowColor, clInfoBk)
            .Idents(ColorIdents)
            .Integer(u"ActiveRowFontColor", &G::ActiveRowFontColor, &G::SetActiveRowFontColor,
                     clNone)
            .Idents(ColorIdents)
            .Integer(u"ActiveFixedColor", &G::ActiveFixedColor, &G::SetActiveFixedColor, 0x808080)
            .Idents(ColorIdents)
            .Object(u"ActiveFixedFont", TFont::StaticClass(), &G::ActiveFixedFont,
                    &G::SetActiveFixedFont)
            .Boolean(u"AutoSort", &G::AutoSort, &G::SetAutoSort, true)
            .Object(u"Columns", TCollection::StaticClass(), &G::Columns)
            .Boolean(u"DefaultLook", &G::DefaultLook, &G::SetDefaultLook, false)
            .Integer(u"DefaultRowHeight", &G::DefaultRowHeight, &G::SetDefaultRowHeight, 18)
            .Integer(u"FixedCols", &G::FixedCols, &G::SetFixedCols, 0)
            .Integer(u"FixedColor", &G::FixedColor, &G::SetFixedColor, clBtnFace)
            .Idents(ColorIdents)
            .Object(u"FixedFont", TFont::StaticClass(), &G::FixedFont, &G::SetFixedFont)
            .Integer(u"HeaderColor", &G::HeaderColor, &G::SetHeaderColor, clBtnFace)
            .Idents(ColorIdents)
            .Object(u"HeaderFont", TFont::StaticClass(), &G::HeaderFont, &G::SetHeaderFont)
            .Set(u"Options", GridOptionInfo, &G::Options, &G::SetOptions,
                 TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine,
                              goRangeSelect}
                     .Mask())
            .Integer(u"RowCount", &G::RowCount, &G::SetRowCount, 0)
            .Integer(u"SelectedColor", &G::SelectedColor, &G::SetSelectedColor, clHighlight)
            .Idents(ColorIdents)
            .Integer(u"SelectedFontColor", &G::SelectedFontColor, &G::SetSelectedFontColor,
                     clHighlightText)
            .Idents(ColorIdents)
            .Boolean(u"AutoMoveDown", &G::AutoMoveDown, &G::SetAutoMoveDown, false)
            .Boolean(u"TabStop", &G::TabStop, &G::SetTabStop, true)
            .Integer(u"TabOrder", &G::TabOrder, &G::SetTabOrder, -1)
            .Event(u"OnGetEditText", &G::OnGetEditText)
            .Event(u"OnSetEditText", &G::OnSetEditText)
            .Event(u"OnSelectCell", &G::OnSelectCell)
            .Event(u"OnActiveColChanged", &G::OnActiveColChanged)
            .Event(u"OnGetCellProps", &G::OnGetCellProps)
            .Event(u"OnGetEditProps", &G::OnGetEditProps)
            .Event(u"OnDrawCell", &G::OnDrawCell)
            .Event(u"OnDrawHeader", &G::OnDrawHeader)
            .Event(u"OnButtonClick", &G::OnButtonClick)
            .Event(u"OnContextPopup", &G::OnContextPopup)
            .Event(u"OnHeaderClick", &G::OnHeaderClick)
            .Event(u"OnCancelEdit", &G::OnCancelEdit)
            .Event(u"OnEditorSelChange", &G::OnEditorSelChange)
            .Event(u"OnColumnMoved", &G::OnColumnMoved)
            .Event(u"OnRowMoved", &G::OnRowMoved)
            .Event(u"OnCompareRows", &G::OnCompareRows)
            .Event(u"OnGetHeaderCellProps", &G::OnGetHeaderCellProps)
            .Event(u"OnSelectionChanged", &G::OnSelectionChanged);
    return info;
}

TVStringGrid::TVStringGrid(TComponent* owner)
    : TCustomGrid(owner), FColumns(std::make_unique<TVGridColumns>(this)),
      FVisibleColumns(std::make_unique<TVGridColumnList>()),
      FActiveHeaderFont(MakeGridFont({fsBold}, clWhite)),
      FHeaderFont(MakeGridFont({fsBold}, clWindowText)),
      FActiveFixedFont(MakeGridFont({}, clWhite)), FFixedFont(MakeGridFont({}, clWindowText)) {
    // A change made directly on one of these fonts repaints the grid through this handler. It
    // captures the grid, which is why the destructor takes it off again.
    for (TFont* font :
         {FActiveHeaderFont.get(), FHeaderFont.get(), FActiveFixedFont.get(), FFixedFont.get()})
        font->OnChange = [this] { InvalidateGrid(); };
    // The base class is addressed directly, since the grid's own SetRowCount counts data rows. Two
    // base rows are the header and one placeholder: the fixed header needs an ordinary row below
    // it, so the count is raised before SetFixedRows.
    TCustomGrid::SetFixedCols(0);
    TCustomGrid::SetColCount(0);
    TCustomGrid::SetRowCount(2);
    TCustomGrid::SetFixedRows(1);
    TCustomGrid::SetDefaultRowHeight(18);
}

TVStringGrid::~TVStringGrid() {
    // The editor is closed first, while the columns and cells it refers to still exist.
    LeaveEditorMode();
    for (TFont* font :
         {FActiveHeaderFont.get(), FHeaderFont.get(), FActiveFixedFont.get(), FFixedFont.get()})
        font->OnChange = nullptr;
    // The columns go before the grid's own parts, as they tell the grid about it.
    FColumns.reset();
    FVisibleColumns.reset();
}

void TVStringGrid::SetActiveHeaderColor(TColor v) {
    FActiveHeaderColor = v;
    InvalidateGrid();
}
// The font setters copy the contents into the grid's own font and ignore null, so the caller keeps
// its object. They do not repaint themselves but rely on the OnChange handler set in the
// constructor.
void TVStringGrid::SetActiveHeaderFont(TFont* v) {
    if (v)
        FActiveHeaderFont->Assign(*v);
}
void TVStringGrid::SetActiveColColor(TColor v) {
    FActiveColColor = v;
    InvalidateGrid();
}
void TVStringGrid::SetActiveRowColor(TColor v) {
    FActiveRowColor = v;
    InvalidateGrid();
}
void TVStringGrid::SetActiveRowFontColor(TColor v) {
    FActiveRowFontColor = v;
    InvalidateGrid();
}
void TVStringGrid::SetActiveFixedColor(TColor v) {
    FActiveFixedColor = v;
    InvalidateGrid();
}
void TVStringGrid::SetActiveFixedFont(TFont* v) {
    if (v)
        FActiveFixedFont->Assign(*v);
}
void TVStringGrid::SetDefaultLook(bool v) {
    FDefaultLook = v;
    InvalidateGrid();
}
void TVStringGrid::SetFixedColor(TColor v) {
    FFixedColor = v;
    InvalidateGrid();
}
void TVStringGrid::SetFixedFont(TFont* v) {
    if (v)
        FFixedFont->Assign(*v);
}
void TVStringGrid::SetHeaderColor(TColor v) {
    FHeaderColor = v;
    InvalidateGrid();
}
void TVStringGrid::SetHeaderFont(TFont* v) {
    if (v)
        FHeaderFont->Assign(*v);
}
void TVStringGrid::SetSelectedColor(TColor v) {
    FSelectedColor = v;
    InvalidateGrid();
}
void TVStringGrid::SetSelectedFontColor(TColor v) {
    FSelectedFontColor = v;
    InvalidateGrid();
}

// Switching it on sorts at once by the orders the columns already have; switching it off leaves
// the rows as they are.
void TVStringGrid::SetAutoSort(bool v) {
    FAutoSort = v;
    if (v)
        Sort();
}

// Stores the number asked for, even if there are too few columns at present. ApplyFixedCols works
// out what can be used now, so the wish takes effect once enough columns are visible.
void TVStringGrid::SetFixedCols(int v) {
    FFixedCols = v;
    ApplyFixedCols();
}

void TVStringGrid::ApplyFixedCols() {
    const int visible = FVisibleColumns ? FVisibleColumns->Count() : 0;
    // At least one column must stay scrollable: with 3 fixed columns wanted and 2 visible, 1 is
    // fixed. No visible columns is a case of its own, because the upper bound would be -1 and
    // std::clamp requires it not to lie below the lower bound.
    const int fixed = visible == 0 ? 0 : std::clamp(FFixedCols, 0, visible - 1);
    // The column count is set before the fixed count, which has to stay below it.
    if (TCustomGrid::ColCount() != visible)
        TCustomGrid::SetColCount(visible);
    if (TCustomGrid::FixedCols() != fixed)
        TCustomGrid::SetFixedCols(fixed);
}

// ---- Rows

int TVStringGrid::RowCount() const {
    // The base grid has two rows both when it is empty and when it holds one data row, so only
    // FEmptyRows can tell these cases apart.
    return FEmptyRows ? 0 : TCustomGrid::RowCount() - 1;
}

// Growing appends empty rows and shrinking removes them from the end: going from 5 to 3 deletes
// rows 3 and 4. Zero or a negative value clears the texts of all columns and the row pointers, and
// leaves the base grid with header and placeholder.
void TVStringGrid::SetRowCount(int value) {
    const int count = RowCount();
    if (value > count) {
        AddRows(value - count);
    } else if (value < count) {
        if (value > 0) {
            DeleteRows(value, count - 1);
        } else {
            HideCellButton();
            FRowData.clear();
            for (int i = 0; i < FColumns->Count(); ++i)
                FColumns->Columns(i)->Clear();
            FEmptyRows = true;
            TCustomGrid::SetRowCount(2);
            InvalidateGrid();
        }
    }
    SelectionCheck();
}

void TVStringGrid::AddRow() {
    InsertRow(RowCount());
}

void TVStringGrid::AddRows(int count) {
    if (count <= 0)
        return;
    // Rows at the end go in as one block: every column grows once, the grid once.
    const bool wasEmpty = FEmptyRows;
    // Read before FEmptyRows changes, as RowCount depends on that flag. Adding 3 rows to an empty
    // grid gives at = 0 and a base count of 4, the header included.
    const int at = RowCount();
    // Goes through all columns and not just the visible ones. A hidden column that missed the new
    // rows would show its texts in the wrong rows once it became visible.
    for (int i = 0; i < FColumns->Count(); ++i) {
        rtl::TStrings& values = FColumns->Columns(i)->Values();
        for (int r = 0; r < count; ++r)
            values.InsertObject(at + r, u"", nullptr);
    }
    FRowData.insert(FRowData.end(), size_t(count), nullptr);
    FEmptyRows = false;
    TCustomGrid::SetRowCount(at + count + 1);
    if (wasEmpty)
        RowsAppeared();
    SelectionCheck();
}

// An index equal to RowCount is valid and appends, which is how AddRow uses it. The check comes
// before the first change, so a wrong index leaves the grid untouched.
void TVStringGrid::InsertRow(int index) {
    if (index < 0 || index > RowCount())
        throw EVGridError(SWrongRowIndex);
    const bool wasEmpty = FEmptyRows;
    FColumns->InsertRowValues(index);
    FRowData.insert(FRowData.begin() + index, nullptr);
    FEmptyRows = false;
    // FEmptyRows is already false, so RowCount here is the base count less the header. An empty
    // grid has base count 2 and keeps it, 1 + 1 + 0, because the placeholder becomes the new row;
    // with 3 rows it goes from 4 to 3 + 1 + 1 = 5.
    TCustomGrid::SetRowCount(RowCount() + 1 + (wasEmpty ? 0 : 1));
    if (wasEmpty)
        RowsAppeared();
    InvalidateGrid();
    SelectionCheck();
}

// The first rows of an empty grid: the current cell goes to the current column of row 0.
void TVStringGrid::RowsAppeared() {
    Click();
    // Without columns there is no cell to move to, and the clamp below would get an upper bound
    // smaller than its lower one.
    if (EmptyCols())
        return;
    const int col =
        std::clamp(TCustomGrid::Col(), TCustomGrid::FixedCols(), TCustomGrid::ColCount() - 1);
    TCustomGrid::MoveColRow(col, 1, true, true);
}

void TVStringGrid::DeleteRow(int index) {
    DeleteRows(index, index);
}

// Takes the two ends in either order and includes both. Both are checked before anything changes,
// and the cell button and the editor are put away while their row still exists.
void TVStringGrid::DeleteRows(int index1, int index2) {
    if (index1 > index2)
        std::swap(index1, index2);
    CheckRow(index1);
    CheckRow(index2);
    HideCellButton();
    LeaveEditorMode();
    // Works from the last row to the first, so a deletion does not shift the rows still to be
    // deleted: for 2 to 4 it removes 4, then 3, then 2.
    for (int r = index2; r >= index1; --r)
        FColumns->DeleteRowValues(r);
    FRowData.erase(FRowData.begin() + index1, FRowData.begin() + index2 + 1);
    // When the last data row goes, the base grid keeps two rows and the flag marks the second as a
    // placeholder, the same state as after construction.
    if (FRowData.empty()) {
        FEmptyRows = true;
        TCustomGrid::SetRowCount(2);
    } else {
        TCustomGrid::SetRowCount(int(FRowData.size()) + 1);
    }
    InvalidateGrid();
    SelectionCheck();
}

void TVStringGrid::ClearRows() {
    HideCellButton();
    SetRowCount(0);
}

void TVStringGrid::ClearAll() {
    ClearRows();
    FColumns->Clear();
}

// Swaps the texts in hidden columns too and the row pointers with them, so that a row stays whole.
// The current cell is not moved and keeps its index, not its contents. QuickSort changes the row
// order only through this method.
void TVStringGrid::ExchangeRows(int index1, int index2) {
    CheckRow(index1);
    CheckRow(index2);
    for (int i = 0; i < FColumns->Count(); ++i)
        FColumns->Columns(i)->Values().Exchange(index1, index2);
    std::swap(FRowData[size_t(index1)], FRowData[size_t(index2)]);
    InvalidateGrid();
}

// ---- Cells

TVGridColumn* TVStringGrid::VisibleColumn(int aCol) const {
    // The index is the position on screen among the visible columns, not the position in the
    // Columns collection; the two differ as soon as a column is hidden or moved.
    if (aCol < 0 || aCol >= FVisibleColumns->Count())
        throw EVGridError(SWrongColumnIndex);
    return FVisibleColumns->Items(aCol);
}

void TVStringGrid::CheckRow(int index) const {
    if (index < 0 || index >= RowCount())
        throw EVGridError(SWrongRowIndex);
}

void TVStringGrid::CheckCell(int aCol, int aRow) const {
    VisibleColumn(aCol);
    CheckRow(aRow);
}

UnicodeString TVStringGrid::Cells(int aCol, int aRow) const {
    CheckCell(aCol, aRow);
    return VisibleColumn(aCol)->GetValue(aRow);
}

// Writes straight to the column and repaints one cell without raising OnSetEditText. Input by the
// user comes through SetEditText, which raises the event first.
void TVStringGrid::SetCells(int aCol, int aRow, const UnicodeString& value) {
    CheckCell(aCol, aRow);
    VisibleColumn(aCol)->SetValue(aRow, value);
    InvalidateCell(aCol, aRow);
}

TValueOptions TVStringGrid::CellOptions(int aCol, int aRow) const {
    // An empty grid answers with no options instead of throwing, so the value can be asked for
    // while Col or Row is -1. The setter has no such exception and throws there.
    if (Empty())
        return {};
    CheckCell(aCol, aRow);
    return VisibleColumn(aCol)->GetValueOptions(aRow);
}

void TVStringGrid::SetCellOptions(int aCol, int aRow, TValueOptions value) {
    CheckCell(aCol, aRow);
    VisibleColumn(aCol)->SetValueOptions(aRow, value);
    InvalidateCell(aCol, aRow);
}

TValueType TVStringGrid::CellType(int aCol, int aRow) const {
    if (Empty())
        return vtString;
    CheckCell(aCol, aRow);
    return VisibleColumn(aCol)->GetValueType(aRow);
}

void TVStringGrid::SetCellType(int aCol, int aRow, TValueType value) {
    CheckCell(aCol, aRow);
    VisibleColumn(aCol)->SetValueType(aRow, value);
    InvalidateCell(aCol, aRow);
}

// The pointers are only stored and moved along with their rows. Deleting or clearing rows drops
// them without freeing what they point to, so that remains the caller's business.
void* TVStringGrid::RowData(int index) const {
    CheckRow(index);
    return FRowData[size_t(index)];
}

void TVStringGrid::SetRowData(int index, void* value) {
    CheckRow(index);
    FRowData[size_t(index)] = value;
}

bool TVStringGrid::MultilineCell() const {
    if (Empty() || Col() < 0 || Row() < 0)
        return false;
    return CellOptions(Col(), Row()).Contains(voList);
}

// The static cast depends on CreateEditor making a TVSGInplaceEdit; a different editor class there
// would break this. The result is null while no editor exists.
TVSGInplaceEdit* TVStringGrid::InplaceEditor() const {
    return static_cast<TVSGInplaceEdit*>(TCustomGrid::InplaceEditor());
}

// ---- Current cell and selection

int TVStringGrid::Col() const {
    return EmptyCols() ? -1 : TCustomGrid::Col();
}

void TVStringGrid::SetCol(int value) {
    if (EmptyCols())
        throw EVGridError(SColumnListEmpty);
    TCustomGrid::SetCol(value);
    SelectionCheck();
}

int TVStringGrid::Row() const {
    // -1 stands for no current row. Otherwise the header is taken off, so base row 3 is data row
    // 2.
    return FEmptyRows ? -1 : TCustomGrid::Row() - 1;
}

// Ignores the call while there are no rows, whereas SetCol throws when there are no columns.
void TVStringGrid::SetRow(int value) {
    if (FEmptyRows)
        return;
    TCustomGrid::SetRow(value + 1);
    SelectionCheck();
}

TGridRect TVStringGrid::Selection() const {
    TGridRect s = TCustomGrid::Selection();
    return TGridRect{s.Left, s.Top - 1, s.Right, s.Bottom - 1};
}

void TVStringGrid::SetSelection(const TGridRect& value) {
    TCustomGrid::SetSelection(TGridRect{value.Left, value.Top + 1, value.Right, value.Bottom + 1});
    // Keeps the current row on a data row. RowCount is itself the base index of the last one: with
    // 5 rows that is base row 5, data row 4.
    if (!FEmptyRows && Row() > RowCount() - 1)
        TCustomGrid::SetRow(RowCount());
    SelectionCheck();
}

int TVStringGrid::TopRow() const {
    return TCustomGrid::TopRow() - 1;
}

void TVStringGrid::SetTopRow(int value) {
    TCustomGrid::SetTopRow(value + 1);
}

TRect TVStringGrid::CellRect(int aCol, int aRow) const {
    return TCustomGrid::CellRect(aCol, aRow + 1);
}

TGridCoord TVStringGrid::MouseCoord(int x, int y) const {
    TGridCoord cell = TCustomGrid::MouseCoord(x, y);
    // A negative X is handed back unchanged. For other cells the header is taken off, so a point
    // in the header gives row -1.
    if (cell.X < 0)
        return cell;
    return TGridCoord{cell.X, cell.Y - 1};
}

void TVStringGrid::FocusCell(int aCol, int aRow, bool moveAnchor) {
    TCustomGrid::FocusCell(aCol, aRow + 1, moveAnchor);
    SelectionCheck();
}

// Unlike FocusCell, this takes the row counted with the header and passes it on unchanged; data
// row 0 is 1 here.
void TVStringGrid::MoveColRow(int aCol, int aRow, bool moveAnchor, bool show) {
    TCustomGrid::MoveColRow(aCol, aRow, moveAnchor, show);
}

bool TVStringGrid::CellSelected(int aCol, int aRow) const {
    const TGridRect s = Selection();
    return aCol >= s.Left && aCol <= s.Right && aRow >= s.Top && aRow <= s.Bottom;
}

bool TVStringGrid::MultiColsSelected() const {
    const TGridRect s = Selection();
    return s.Right > s.Left;
}

bool TVStringGrid::MultiRowsSelected() const {
    const TGridRect s = Selection();
    return s.Bottom > s.Top;
}

void TVStringGrid::InvalidateCell(int aCol, int aRow) {
    TCustomGrid::InvalidateCell(aCol, aRow + 1);
}

void TVStringGrid::InvalidateRow(int aRow) {
    TCustomGrid::InvalidateRow(aRow + 1);
}

// Accepts null and columns that are hidden or have no place in the grid, so ActiveColChanged can
// pass the old and the new column without testing them.
void TVStringGrid::InvalidateColumn(TVGridColumn* column) {
    if (column && column->Visible() && column->GridIndex() >= 0)
        InvalidateCol(column->GridIndex());
}

// Compares the selection with the one last reported and raises the event only on a difference, so
// calling it once too often does no harm. The active column is brought up to date in any case,
// with or without a handler.
void TVStringGrid::SelectionCheck() {
    const TGridRect selection = Selection();
    if (!(selection == FOldSelection) && OnSelectionChanged) {
        OnSelectionChanged(this);
        FOldSelection = selection;
    }
    SyncActiveCol();
}

void TVStringGrid::SyncActiveCol() {
    const int col = Col();
    TVGridColumn* now =
        col >= 0 && col < FVisibleColumns->Count() ? FVisibleColumns->Items(col) : nullptr;
    if (now != FActiveCol)
        ActiveColChanged(FActiveCol, now);
}

// The field is set before the handler runs, so a handler that reads the active column already sees
// the new one. Either argument may be null, when the grid gains its first visible column or loses
// its last.
void TVStringGrid::ActiveColChanged(TVGridColumn* oldCol, TVGridColumn* newCol) {
    FActiveCol = newCol;
    InvalidateColumn(oldCol);
    InvalidateColumn(newCol);
    if (OnActiveColChanged)
        OnActiveColChanged(this, oldCol, newCol);
}

// Decides whether the current cell may move; the row counts the header, so the handler gets aRow -
// 1. A refusal returns before anything is repainted or the button hidden.
bool TVStringGrid::SelectCell(int aCol, int aRow) {
    if (EmptyCols()) {
        FActiveCol = nullptr;
        return false;
    }
    if (!FEmptyRows && OnSelectCell) {
        bool canSelect = true;
        OnSelectCell(this, aCol, aRow - 1, canSelect);
        if (!canSelect)
            return false;
    }
    // The base grid's current row is still the old one here. Old row, new row, header and fixed
    // columns are all painted according to the current cell, so each of them would keep a stale
    // highlight without this.
    TCustomGrid::InvalidateRow(TCustomGrid::Row());
    TCustomGrid::InvalidateRow(aRow);
    TCustomGrid::InvalidateRow(0);
    for (int c = 0; c < TCustomGrid::FixedCols(); ++c)
        InvalidateCol(c);
    HideCellButton();
    if (aCol != TCustomGrid::Col() && aCol >= 0 && aCol < FVisibleColumns->Count()) {
        TVGridColumn* now = FVisibleColumns->Items(aCol);
        if (now != FActiveCol)
            ActiveColChanged(FActiveCol, now);
    }
    return true;
}

// ---- What the columns ask

void TVStringGrid::LeaveEditorMode() {
    if (EditorMode())
        HideEditor();
}

void TVStringGrid::RebuildVisibleColumns() {
    // A unique_ptr is empty while its object is still being built and already empty when reset
    // destroys it. The test therefore stops calls that the column collection makes during its own
    // construction or destruction.
    if (!FColumns)
        return;
    FColumns->BuildVisibleColumns(*FVisibleColumns);
    ApplyFixedCols();
    UpdateColWidths();
    InvalidateGrid();
}

// Brings the current column back into the scrollable range after the columns have changed: with 2
// fixed columns out of 5, a current column 0 becomes 2 and one beyond the end becomes 4.
void TVStringGrid::SelectCurrentCell() {
    if (!FVisibleColumns)
        return;
    ApplyFixedCols();
    if (!EmptyCols()) {
        const int col =
            std::clamp(TCustomGrid::Col(), TCustomGrid::FixedCols(), TCustomGrid::ColCount() - 1);
        TCustomGrid::MoveColRow(col, TCustomGrid::Row(), true, false);
    }
    SelectionCheck();
}

void TVStringGrid::SetColWidth(int displayIndex, int width) {
    if (displayIndex < 0 || displayIndex >= TCustomGrid::ColCount())
        return;
    // The width comes from the column. The flag stops ColWidthsChanged from copying it back while
    // the base grid reports the change.
    FRefreshing = true;
    TCustomGrid::SetColWidths(displayIndex, width);
    FRefreshing = false;
}

void TVStringGrid::UpdateColWidths() {
    if (!FVisibleColumns)
        return;
    ApplyFixedCols();
    for (int i = 0; i < FVisibleColumns->Count(); ++i)
        SetColWidth(i, FVisibleColumns->Items(i)->Width());
}

void TVStringGrid::UpdateFixedCols() {
    ApplyFixedCols();
    SyncActiveCol();
}

// Carries widths the other way, from the base grid to the columns, after the user has dragged a
// border. Widths the grid sets under FRefreshing are skipped.
void TVStringGrid::ColWidthsChanged() {
    if (FRefreshing || !FVisibleColumns)
        return;
    FRefreshing = true;
    for (int i = 0; i < FVisibleColumns->Count() && i < TCustomGrid::ColCount(); ++i)
        FVisibleColumns->Items(i)->SetWidth(TCustomGrid::ColWidths(i));
    FRefreshing = false;
}

// Rows share one height. If the user drags a single row from 18 to 25, the first row found to
// differ makes 25 the default for all. The method then returns, since the heights it was comparing
// no longer hold.
void TVStringGrid::RowHeightsChanged() {
    for (int r = 0; r < TCustomGrid::RowCount(); ++r)
        if (RowHeights(r) != DefaultRowHeight()) {
            SetDefaultRowHeight(RowHeights(r));
            return;
        }
}

// The visible list has to follow the order of the base grid, or indices would lead to the wrong
// columns. The current index may now mean another column, hence the check of the active one.
void TVStringGrid::ColumnMoved(int fromIndex, int toIndex) {
    FVisibleColumns->Move(fromIndex, toIndex);
    SyncActiveCol();
    if (OnColumnMoved)
        OnColumnMoved(this, fromIndex, toIndex);
}

void TVStringGrid::RowMoved(int fromIndex, int toIndex) {
    // The indices arrive with the header counted, so a move from 4 to 2 takes data row 3 to 1.
    // Removing before inserting makes the second index the final position: A B C D becomes A D B
    // C.
    const int from = fromIndex - 1, to = toIndex - 1;
    if (from >= 0 && to >= 0 && from < RowCount() && to < RowCount()) {
        for (int i = 0; i < FColumns->Count(); ++i)
            FColumns->Columns(i)->Values().Move(from, to);
        void* data = FRowData[size_t(from)];
        FRowData.erase(FRowData.begin() + from);
        FRowData.insert(FRowData.begin() + to, data);
    }
    if (OnRowMoved)
        OnRowMoved(this, from, to);
}

// ---- Sorting

void TVStringGrid::Sort(bool byColumn) {
    // Collects the visible columns that have a sort order, in display order. A hidden column takes
    // no part in the sort even if it has one.
    TVGridColumnList sorted;
    for (int i = 0; i < FVisibleColumns->Count(); ++i) {
        TVGridColumn* column = FVisibleColumns->Items(i);
        if (column->SortOrder() != csNone)
            sorted.Insert(column);
    }
    // Without a sort column every row compares equal: the rows keep their order.
    if (sorted.Count() == 0 || RowCount() < 2) {
        InvalidateGrid();
        return;
    }
    const TCursor oldCursor = Screen ? Screen->Cursor() : crDefault;
    if (byColumn && Screen)
        Screen->SetCursor(crHourGlass);
    // CompareRows reads its columns through this pointer to a local list. It has to be cleared on
    // the normal way out and on an exception alike, or it would point to a list that no longer
    // exists; the cursor is restored on both ways too.
    FSortedColumns = &sorted;
    try {
        QuickSort(0, RowCount() - 1);
    } catch (...) {
        FSortedColumns = nullptr;
        if (byColumn && Screen)
            Screen->SetCursor(oldCursor);
        throw;
    }
    FSortedColumns = nullptr;
    if (byColumn && Screen)
        Screen->SetCursor(oldCursor);
    InvalidateGrid();
}

void TVStringGrid::Sort() {
    Sort(false);
}

// The first column with a difference decides and later ones only break ties; a descending column
// turns the sign. Texts are compared without regard to case and not as numbers, so "10" sorts
// before "9". OnCompareRows runs last and is given the result worked out so far. Valid only while
// Sort has set FSortedColumns.
int TVStringGrid::CompareRows(int index1, int index2) {
    int result = 0;
    for (int i = 0; i < FSortedColumns->Count() && result == 0; ++i) {
        TVGridColumn* column = FSortedColumns->Items(i);
        result = rtl::CompareText(column->GetValue(index1), column->GetValue(index2));
        if (column->SortOrder() == csDsc)
            result = -result;
    }
    if (OnCompareRows)
        OnCompareRows(this, FSortedColumns, index1, index2, result);
    return result;
}

// The scans are bounded by [L, R], so a comparison that is not a consistent order still ends
// with the same rows in some order.
void TVStringGrid::QuickSort(int l, int r) {
    // Sorts in place, with the middle row of the range as pivot. Equal rows can be exchanged as
    // well, so their former order is not kept.
    while (l < r) {
        int p = (l + r) / 2;
        int i = l, j = r;
        while (j >= i) {
            while (i < r && CompareRows(i, p) < 0)
                ++i;
            while (j > l && CompareRows(j, p) > 0)
                --j;
            if (j > i) {
                ExchangeRows(i, j);
                // The pivot is known by its index, not by a copy, so the index must follow the
                // row. With 3, 1, 2 the pivot is the 1 at index 1; exchanging rows 0 and 1 gives
                // 1, 3, 2 and moves p to 0.
                if (p == i)
                    p = j;
                else if (p == j)
                    p = i;
                ++i;
                --j;
            } else if (j == i) {
                // Both scans have met on one row. One index must step past the other or the outer
                // loop would not end; i moves unless it is already at r, and then j does.
                if (i < r)
                    ++i;
                else
                    --j;
            }
        }
        // The smaller part recursively, the larger one in this loop: the stack stays shallow.
        if (j - l < r - i) {
            QuickSort(l, j);
            l = i;
        } else {
            QuickSort(i, r);
            r = j;
        }
    }
}

// ---- The editor

bool TVStringGrid::CellReadOnly(int aCol, int aRow) const {
    // No cell counts as read-only, so callers can pass Col and Row unchecked even when these are
    // -1.
    if (Empty() || aCol < 0 || aRow < 0)
        return true;
    TVGridColumn* column = VisibleColumn(aCol);
    return column->ReadOnly() || column->GetValueOptions(aRow).Contains(voReadOnly);
}

// A cell with a button is operated by the button and not by typing: CanEditShow refuses it the
// editor, and Enter clicks the button. A read-only cell has no active button.
bool TVStringGrid::HasActiveButton() const {
    if (Empty() || Col() < 0 || Row() < 0)
        return false;
    const TValueOptions options = CellOptions(Col(), Row());
    return options.Contains(voButton) && !options.Contains(voReadOnly);
}

// Boolean cells are left out because they are switched by Space or a double click instead of being
// typed into.
bool TVStringGrid::CellEditable() const {
    return !Empty() && !CellReadOnly(Col(), Row()) && CellType(Col(), Row()) != vtBoolean;
}

bool TVStringGrid::CanEditShow() {
    if (!TCustomGrid::CanEditShow() || Empty() || !FActiveCol || FActiveCol->ReadOnly())
        return false;
    if (HasActiveButton() || !CellEditable())
        return false;
    // Runs only after the conditions have passed, so a refusal leaves selection and scrolling
    // alone. An editor belongs to one cell, so a larger selection shrinks to the current cell,
    // which is then brought into view.
    TCustomGrid::SetSelection(
        TGridRect{TCustomGrid::Col(), TCustomGrid::Row(), TCustomGrid::Col(), TCustomGrid::Row()});
    ClampInView(TGridCoord{TCustomGrid::Col(), TCustomGrid::Row()});
    return true;
}

TInplaceEdit* TVStringGrid::CreateEditor() {
    return new TVSGInplaceEdit(this);
}

// Called after keys and mouse actions, which may have taken an open editor to a cell that must not
// have one, such as a boolean.
void TVStringGrid::CloseEditorIfNotEditable() {
    if (EditorMode() && !CellEditable())
        HideEditor();
}

// The row is counted with the header: 1 is data row 0. A place without a cell yields an empty text
// instead of an exception, and the handler can still supply another one.
UnicodeString TVStringGrid::GetEditText(int aCol, int aRow) {
    UnicodeString value;
    if (!Empty() && aCol >= 0 && aCol < FVisibleColumns->Count() && aRow >= 1 && aRow <= RowCount())
        value = Cells(aCol, aRow - 1);
    if (OnGetEditText)
        OnGetEditText(this, aCol, aRow - 1, value);
    return value;
}

// The row counts the header. OnSetEditText is raised before the text is stored, so the handler can
// still read the old text from the cell. FNoUpdateData skips only the event and the first test;
// the text is stored either way if the indices are in range.
void TVStringGrid::SetEditText(int aCol, int aRow, const UnicodeString& value) {
    if (!FNoUpdateData) {
        if (aRow < 1 || Empty())
            return;
        if (OnSetEditText)
            OnSetEditText(this, aCol, aRow - 1, value);
    }
    if (aRow >= 1 && aRow <= RowCount() && aCol >= 0 && aCol < FVisibleColumns->Count())
        SetCells(aCol, aRow - 1, value);
}

void TVStringGrid::EditorTextChanged() {
    // Only a grid that always shows its editor takes the text over while it is typed. Otherwise
    // just the editor's own OnChange runs and the cell keeps its old text, which Escape in KeyDown
    // needs to restore it.
    if (Options().Contains(goAlwaysShowEditor)) {
        TCustomGrid::EditorTextChanged();
        return;
    }
    if (TVSGInplaceEdit* editor = InplaceEditor(); editor && editor->OnChange)
        editor->OnChange(editor);
}

// The editor lost the focus: the grid repaints when its form is still the active one.
void TVStringGrid::EditorExit() {
    // Climbs to the outermost parent, which is the form if the grid sits on one. With no form or
    // no Screen there is nothing to compare, and the grid repaints.
    const TControl* c = this;
    while (c->Parent())
        c = c->Parent();
    if (auto* form = dynamic_cast<const TCustomForm*>(c);
        !form || !Screen || Screen->ActiveForm() == form)
        InvalidateGrid();
}

void TVStringGrid::ToggleBoolean() {
    const int col = Col(), row = Row();
    if (Empty() || col < 0 || row < 0 || CellType(col, row) != vtBoolean || CellReadOnly(col, row))
        return;
    // Only "1" turns into "0"; another value becomes "1". The change goes through SetEditText so
    // that OnSetEditText is raised as for typed input, and that method wants the row with the
    // header, hence row + 1.
    const UnicodeString value = Cells(col, row) != u"1" ? u"1" : u"0";
    SetEditText(col, row + 1, value);
    InvalidateCell(col, row);
}

// ---- The ellipsis button

void TVStringGrid::PlaceCellButton(const TRect& rect) {
    // One button serves the whole grid. It is made when first needed, with the grid as its owner,
    // and moved from cell to cell afterwards.
    if (!FCellButton) {
        FCellButton = new TButton(this);
        FCellButton->SetCaption(kEllipsis);
        FCellButton->Font()->SetName(u"Arial");
        FCellButton->Font()->SetSize(10);
        FCellButton->SetTabStop(false);
        FCellButton->OnClick = [this](rtl::TObject*) { CellButtonClick(); };
        FCellButton->SetVisible(false);
        FCellButton->SetParent(this);
    }
    // A square at the right end of the cell, one pixel clear of top and bottom: a cell 18 high
    // gets a 16 by 16 button. It is hidden if the cell is narrower than the button plus 3, here 19
    // pixels.
    const int size = rect.Height() - 2;
    FCellButton->SetBounds(rect.Right - size, rect.Top + 1, size, size);
    FCellButton->SetVisible(rect.Width() >= size + 3);
}

void TVStringGrid::HideCellButton() {
    if (FCellButton)
        FCellButton->SetVisible(false);
}

// The handler may change options, rows or the current cell, so whether a button still belongs here
// is asked afresh once it has returned.
void TVStringGrid::CellButtonClick() {
    if (OnButtonClick)
        OnButtonClick(this);
    if (!HasActiveButton())
        HideCellButton();
    if (!Empty())
        InvalidateCell(Col(), Row());
}

// ---- Keys and mouse

void TVStringGrid::KeyDown(uint16_t& key, TShiftState shift) {
    if (!CanGridAcceptKey(key, shift)) {
        key = 0;
        return;
    }
    if (key == VK_RETURN && shift.Contains(ssCtrl)) {
        key = 0; // arrives as LF in the character stage
        return;
    }
    if (key == VK_SPACE && !Empty() && CellType(Col(), Row()) == vtBoolean) {
        ToggleBoolean();
        key = 0;
        return;
    }
    TInplaceEdit* editor = TCustomGrid::InplaceEditor();
    // Escape cancels an edit. The stored text is put back into the editor before it closes, so
    // that closing has only the old value to hand over. With goAlwaysShowEditor the cell already
    // holds the typed text, and the key takes the normal path.
    if (key == VK_ESCAPE && EditorMode() && editor && editor->Visible() &&
        !shift.Contains(ssCtrl) && !Options().Contains(goAlwaysShowEditor)) {
        const int col = Col(), row = Row();
        const UnicodeString stored = Empty() ? UnicodeString() : Cells(col, row);
        editor->SetEditText(stored);
        HideEditor();
        if (OnCancelEdit)
            OnCancelEdit(this, col, row, stored);
        key = 0;
        return;
    }
    TCustomGrid::KeyDown(key, shift);
    CloseEditorIfNotEditable();
}

void TVStringGrid::KeyPress(char16_t& key) {
    TInplaceEdit* editor = TCustomGrid::InplaceEditor();
    const bool editorOpen = EditorMode() && editor && editor->Visible();
    // Ctrl+Enter with no editor open turns the cell into a list cell and then goes on as Enter,
    // which opens the editor with several lines. Read-only cells and those with an active button
    // keep their options.
    if (key == u'\n') {
        if (!editorOpen && !Empty() && !HasActiveButton() && !CellReadOnly(Col(), Row()))
            SetCellOptions(Col(), Row(), CellOptions(Col(), Row()) + TValueOptions{voList});
        key = u'\r';
    }
    if (key != u'\r') {
        TCustomGrid::KeyPress(key);
        return;
    }
    if (HasActiveButton()) {
        CellButtonClick();
        key = 0;
        return;
    }
    if (Options().Contains(goAlwaysShowEditor))
        return;
    // Enter closes an open editor and tries to open a closed one. If the cell allows no editor,
    // HideEditor ends the editor mode again and the attempt counts as closed, so Enter can still
    // step down through cells that cannot be edited.
    bool closed;
    if (editorOpen) {
        HideEditor();
        closed = true;
    } else {
        ShowEditor();
        editor = TCustomGrid::InplaceEditor();
        closed = !(editor && editor->Visible());
        if (closed)
            HideEditor();
    }
    // With 5 rows the current row goes from 2 to 3, while row 4, the last, stays. An editor that
    // has just opened does not move the row.
    if (closed && FAutoMoveDown && !FEmptyRows && Row() < RowCount() - 1)
        SetRow(Row() + 1);
    key = 0;
}

void TVStringGrid::KeyUp(uint16_t& key, TShiftState shift) {
    TCustomGrid::KeyUp(key, shift);
    SelectionCheck();
}

// True within 2 pixels either side of a fixed column's right border, and only at the height of the
// header: a border at 80 reacts from 78 to 82. The output index is set only on success.
bool TVStringGrid::NearFixedBorder(int x, int y, int& fixedCol) const {
    if (y < 0 || y >= RowHeights(0))
        return false;
    for (int c = 0; c < TCustomGrid::FixedCols(); ++c) {
        const TRect r = TCustomGrid::CellRect(c, 0);
        if (!r.IsEmpty() && std::abs(x - r.Right) < 3) {
            fixedCol = c;
            return true;
        }
    }
    return false;
}

TCursor TVStringGrid::CursorAt(int x, int y) const {
    int col = -1;
    return NearFixedBorder(x, y, col) ? crHSplit : Cursor();
}

void TVStringGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && !shift.Contains(ssDouble)) {
        FMouseDown = true;
        const TGridCoord cell = TCustomGrid::MouseCoord(x, y);
        if (!EmptyCols() && cell.X >= 0 && cell.Y == 0) {
            int fixedCol = -1;
            // Dragging the border of a fixed column is done by the grid itself. The base grid does
            // not see this press, so MouseMove and MouseUp must finish the drag without it.
            if (NearFixedBorder(x, y, fixedCol)) {
                FSizingFixed = true;
                FSizedFixedCol = fixedCol;
                FLastMouseX = x;
                return;
            }
            // A press on a header is only remembered. Whether it is a click or the start of a
            // column drag shows in the next move or release.
            FMDownHeaderIndex = cell.X;
            return;
        }
        // A press elsewhere than on the current cell does not open the editor.
        FgoEditingOption = Options().Contains(goEditing);
        const bool onCurrent =
            cell.X == TCustomGrid::Col() && cell.Y == TCustomGrid::Row() && cell.X >= 0;
        if (!onCurrent)
            SetOptionsQuietly(Options() - TGridOptions{goEditing});
        TCustomGrid::MouseDown(button, shift, x, y);
        // The option was off just for the inherited call and is put back at once. FgoEditingOption
        // stays set until MouseUp, which restores the option again if a drag has removed it
        // meanwhile.
        if (FgoEditingOption)
            SetOptionsQuietly(Options() + TGridOptions{goEditing});
        CloseEditorIfNotEditable();
        return;
    }
    TCustomGrid::MouseDown(button, shift, x, y);
}

void TVStringGrid::MouseMove(TShiftState shift, int x, int y) {
    if (FSizingFixed) {
        // Adds the movement since the last accepted position: a width of 60 and a move from 100 to
        // 107 give 67. A width of 0 or less is ignored and the position kept, so the border picks
        // up the pointer again on the way back. FRefreshing keeps the columns out until the
        // release.
        const int width = ColWidths(FSizedFixedCol) + x - FLastMouseX;
        if (width > 0) {
            FRefreshing = true;
            TCustomGrid::SetColWidths(FSizedFixedCol, width);
            FRefreshing = false;
            FLastMouseX = x;
        }
        return;
    }
    // Moving with the button down turns the remembered header press into a drag. The base grid now
    // gets the press that was held back from it, and the cleared index keeps MouseUp from treating
    // the release as a click.
    if (FMDownHeaderIndex >= 0 && shift.Contains(ssLeft)) {
        FMDownHeaderIndex = -1;
        TCustomGrid::MouseDown(mbLeft, shift, x, y);
    }
    if (!shift.Contains(ssLeft))
        FFixedSizeCursor = CursorAt(x, y) == crHSplit;
    // While the left button drags a selection the editor stays closed.
    const bool dragging = FMouseDown && shift.Contains(ssLeft) && GridState() == gsSelecting;
    if (dragging && Options().Contains(goEditing)) {
        FgoEditingOption = true;
        SetOptionsQuietly(Options() - TGridOptions{goEditing});
    }
    TCustomGrid::MouseMove(shift, x, y);
}

void TVStringGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (FSizingFixed) {
        FSizingFixed = false;
        FMouseDown = false;
        // The columns take over the new widths once, at the end of the drag. This release and that
        // of a header press return early, because the base grid has not been told of the press.
        ColWidthsChanged();
        return;
    }
    if (FMDownHeaderIndex >= 0) {
        const int pressed = FMDownHeaderIndex;
        FMDownHeaderIndex = -1;
        FMouseDown = false;
        const TGridCoord cell = TCustomGrid::MouseCoord(x, y);
        // It is a click only if the button is released over the header where it was pressed. The
        // column count is tested again in case columns have gone in between.
        if (cell.Y == 0 && cell.X == pressed && pressed < FVisibleColumns->Count())
            HeaderClicked(pressed);
        SelectionCheck();
        return;
    }
    TCustomGrid::MouseUp(button, shift, x, y);
    if (FgoEditingOption && !Options().Contains(goEditing))
        SetOptionsQuietly(Options() + TGridOptions{goEditing});
    FgoEditingOption = false;
    FMouseDown = false;
    CloseEditorIfNotEditable();
    SelectionCheck();
}

// Sets the sort order before OnHeaderClick runs, so the handler sees the new one. The editor is
// closed first, since its row may end up elsewhere.
void TVStringGrid::HeaderClicked(int aCol) {
    TVGridColumn* column = FVisibleColumns->Items(aCol);
    if (FAutoSort) {
        LeaveEditorMode();
        const TColumnSorting old = column->SortOrder();
        for (int i = 0; i < FColumns->Count(); ++i)
            if (FColumns->Columns(i) != column)
                FColumns->Columns(i)->SetSortOrder(csNone);
        // No order becomes ascending, ascending becomes descending and descending becomes
        // ascending again. The other columns were reset before, so a click leaves a single sort
        // column.
        column->SetSortOrder(old == csAsc ? csDsc : csAsc);
    }
    if (OnHeaderClick)
        OnHeaderClick(this, aCol);
    InvalidateColumn(column);
    // Clicking a header that runs past the right edge scrolls by one column to show more of it.
    const TRect rect = TCustomGrid::CellRect(aCol, 0);
    if (!rect.IsEmpty() && rect.Right > ClientWidth())
        SetLeftCol(LeftCol() + 1);
}

void TVStringGrid::DblClick() {
    if (!Empty() && CellType(Col(), Row()) == vtBoolean)
        ToggleBoolean();
    TCustomGrid::DblClick();
}

void TVStringGrid::DoContextPopup(TPoint mousePos, bool& handled) {
    if (OnContextPopup) {
        TPoint at = mousePos;
        // -1, -1 means the menu was called from the keyboard, so there is no mouse position. The
        // corner of the current cell is used instead, in screen coordinates; if that cell is not
        // in view the pair stays -1, -1. The inherited handler gets the original position.
        if (mousePos.X == -1 && mousePos.Y == -1) {
            const TRect rect = Empty() ? TRect{} : CellRect(Col(), Row());
            if (rect.IsEmpty()) {
                at = {-1, -1};
            } else {
                const TPoint origin = View() ? View()->ClientOrigin() : TPoint{};
                at = {origin.X + rect.Left, origin.Y + rect.Top};
            }
        }
        OnContextPopup(this, int16_t(at.X), int16_t(at.Y));
    }
    TCustomGrid::DoContextPopup(mousePos, handled);
}

void TVStringGrid::ImeMessage(TImeMessage& message) {
    TInplaceEdit* editor = TCustomGrid::InplaceEditor();
    switch (message.Kind) {
    case imeStartComposition:
        // A composition needs an editor to go into, so its start opens one as typing would. If the
        // current cell allows none, HideEditor ends the editor mode that was begun.
        ShowEditor();
        editor = TCustomGrid::InplaceEditor();
        if (editor && editor->Visible())
            editor->ImeMessage(message);
        else
            HideEditor();
        break;
    case imeComposition:
    case imeEndComposition:
        if (editor && editor->Visible()) {
            editor->ImeMessage(message);
            message.Handled = false;
        }
        break;
    case imeChar:
        if (FProcessIMEChars)
            message.Handled = true;
        break;
    }
}

void TVStringGrid::Loaded() {
    TCustomGrid::Loaded();
    // While a form is being loaded, columns and properties arrive one by one. The visible list,
    // the widths and the current cell are settled here, when they are complete.
    RebuildVisibleColumns();
    SelectCurrentCell();
}

// ---- Drawing

bool TVStringGrid::RightToLeftText() const {
    // The reading direction of the cells follows the editor's locale; until an editor has been
    // created the text runs left to right.
    TVSGInplaceEdit* editor = InplaceEditor();
    return editor && IsMiddleEast(editor->Locale());
}

void TVStringGrid::DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state) {
    if (EmptyCols() || aCol < 0 || aCol >= FVisibleColumns->Count())
        return;
    if (aRow == 0)
        DrawHeaderCell(aCol, rect, state);
    else
        DrawDataCell(aCol, aRow, rect, state);
}

namespace {

// The colours of one cell, resolved from the grid's, the column's and the canvas's.
struct TCellColors {
    TColor ColumnColor, ColumnFontColor, FixedFontColor, HeaderFontColor, ActiveFixedFontColor,
        ActiveHeaderFontColor, ActiveRowFontColor, SelectedFontColor, FixedColor, HeaderColor,
        ActiveFixedColor, ActiveHeaderColor, ActiveColColor, SelectedColor, ActiveRowColor;
};

} // namespace

// The order of the assignments matters, as later colours fall back on earlier ones: a header
// colour of clNone in the column takes the grid's, and if that is clNone too, the column's cell
// colour. With DefaultLook most colours come from the canvas as the base grid prepared it, so this
// must run before the canvas is changed.
static TCellColors ResolveColors(const TVStringGrid& grid, const TVGridColumn& column,
                                 TColor canvasFont, TColor canvasBrush, bool rowSelect) {
    const bool look = grid.DefaultLook();
    TCellColors c{};
    c.ColumnColor = Or(column.Color(), grid.Color());
    c.ColumnFontColor = column.Font()->Color();
    c.FixedFontColor = look ? canvasFont : Or(grid.FixedFont()->Color(), canvasFont);
    c.HeaderFontColor = look ? canvasFont : Or(column.HeaderFont()->Color(), canvasFont);
    c.ActiveFixedFontColor =
        look ? c.FixedFontColor : Or(grid.ActiveFixedFont()->Color(), c.FixedFontColor);
    c.ActiveHeaderFontColor =
        look ? c.HeaderFontColor : Or(grid.ActiveHeaderFont()->Color(), c.HeaderFontColor);
    c.ActiveRowFontColor = look ? canvasFont : Or(grid.ActiveRowFontColor(), c.ColumnFontColor);
    c.SelectedFontColor = look ? canvasFont : Or(grid.SelectedFontColor(), c.ColumnFontColor);
    c.FixedColor = look ? canvasBrush : Or(grid.FixedColor(), c.ColumnColor);
    c.HeaderColor =
        look ? canvasBrush : Or(Or(column.HeaderColor(), grid.HeaderColor()), c.ColumnColor);
    c.ActiveFixedColor = look ? c.FixedColor : Or(grid.ActiveFixedColor(), c.FixedColor);
    c.ActiveHeaderColor = look ? c.HeaderColor : Or(grid.ActiveHeaderColor(), c.HeaderColor);
    c.ActiveColColor = Or(grid.ActiveColColor(), c.ColumnColor);
    c.SelectedColor = look ? canvasBrush : Or(grid.SelectedColor(), c.ColumnColor);
    c.ActiveRowColor =
        look ? (rowSelect ? canvasBrush : c.ColumnColor) : Or(grid.ActiveRowColor(), c.ColumnColor);
    return c;
}

void TVStringGrid::DrawHeaderCell(int aCol, const TRect& rect, TGridDrawState state) {
    TCanvas& canvas = Canvas();
    TVGridColumn* column = FVisibleColumns->Items(aCol);
    const TCellColors colors = ResolveColors(*this, *column, canvas.Font().Color(),
                                             canvas.Brush().Color, Options().Contains(goRowSelect));
    const bool active = aCol == TCustomGrid::Col();
    TFont font;
    font.Assign(active ? *FActiveHeaderFont : *column->HeaderFont());
    font.SetColor(active ? colors.ActiveHeaderFontColor : colors.HeaderFontColor);
    // The handler gets a pointer to a local copy of the font, so it can alter this one cell
    // without touching the column's font.
    TVCellProperties props{&font, active ? colors.ActiveHeaderColor : colors.HeaderColor,
                           taLeftJustify};
    if (OnGetHeaderCellProps)
        OnGetHeaderCellProps(this, aCol, props);
    const bool readOnlyMark = !column->Fixed() && column->ReadOnly();

    const TColor oldBrush = canvas.Brush().Color, oldPen = canvas.Pen().Color;
    canvas.Font().Assign(font);
    canvas.Brush().Color = props.Color;
    canvas.Brush().Style = bsSolid;
    canvas.FillRect(rect);
    // The text starts 10 pixels in when there is a read-only mark, which takes up pixels 2 to 6;
    // otherwise 3.
    const TRect textRect{rect.Left + (readOnlyMark ? 10 : 3), rect.Top, rect.Right - 3,
                         rect.Bottom};
    const UnicodeString& caption = column->Caption();
    const int y = rect.Top + (rect.Height() - canvas.TextHeight(caption)) / 2;
    canvas.Brush().Style = bsClear;
    canvas.TextRect(textRect, textRect.Left, y, caption);
    canvas.Brush().Style = bsSolid;
    // Drawn after the caption, so that a long caption is covered by the mark and not the other way
    // round.
    if (column->SortOrder() != csNone)
        DrawSortMark(rect, column->SortOrder(), props.Color);
    if (readOnlyMark)
        DrawReadOnlyMark(rect);
    canvas.Brush().Color = oldBrush;
    canvas.Pen().Color = oldPen;
    if (OnDrawHeader)
        OnDrawHeader(this, aCol, rect, state);
}

void TVStringGrid::DrawDataCell(int aCol, int aRow, const TRect& rect, TGridDrawState state) {
    TCanvas& canvas = Canvas();
    TVGridColumn* column = FVisibleColumns->Items(aCol);
    const bool rowSelect = Options().Contains(goRowSelect);
    const TCellColors colors =
        ResolveColors(*this, *column, canvas.Font().Color(), canvas.Brush().Color, rowSelect);
    const bool currentRow = aRow == TCustomGrid::Row();
    const int row = aRow - 1;
    TFont font;
    TColor brush;
    TAlignment alignment = column->FAlignment;
    // Fixed columns have colours of their own and do not ask OnGetCellProps. For other cells the
    // column's colour gives way to the active column's, and that to the current row's; outside the
    // current row the selection colour comes on top.
    if (aCol < TCustomGrid::FixedCols()) {
        font.Assign(currentRow ? *FActiveFixedFont : *FFixedFont);
        font.SetColor(currentRow ? colors.ActiveFixedFontColor : colors.FixedFontColor);
        brush = currentRow ? colors.ActiveFixedColor : colors.FixedColor;
    } else {
        font.Assign(*column->Font());
        brush = colors.ColumnColor;
        if (aCol == TCustomGrid::Col())
            brush = colors.ActiveColColor;
        if (currentRow) {
            if (rowSelect) {
                brush = colors.SelectedColor;
                font.SetColor(colors.SelectedFontColor);
            } else {
                brush = colors.ActiveRowColor;
                font.SetColor(colors.ActiveRowFontColor);
            }
        } else {
            const bool selected = state.Contains(gdSelected);
            const bool focused = state.Contains(gdFocused);
            if ((selected && !focused) ||
                ((selected || focused) && Options().Contains(goDrawFocusSelected))) {
                brush = colors.SelectedColor;
                font.SetColor(colors.SelectedFontColor);
            }
        }
        // Asked last so that the handler can override the colours chosen above. The placeholder of
        // an empty grid is skipped, since it has no data row to name.
        if (!FEmptyRows && OnGetCellProps) {
            TVCellProperties props{&font, brush, alignment};
            OnGetCellProps(this, aCol, row, props);
            brush = props.Color;
            alignment = props.Alignment;
        }
    }

    const TColor oldBrush = canvas.Brush().Color, oldPen = canvas.Pen().Color;
    canvas.Font().Assign(font);
    canvas.Brush().Color = brush;
    canvas.Brush().Style = bsSolid;
    canvas.FillRect(rect);
    // The placeholder row of an empty grid gets its background but no contents.
    if (!FEmptyRows && row < RowCount()) {
        if (column->GetValueType(row) == vtBoolean) {
            if (column->Values().Strings(row) != u"0")
                DrawCheckMark(rect, brush);
        } else {
            const UnicodeString text = column->GetValueOptions(row).Contains(voList)
                                           ? column->Values().Strings(row)
                                           : column->GetValue(row);
            const TRect textRect{rect.Left + 3, rect.Top, rect.Right - 3, rect.Bottom};
            const int width = canvas.TextWidth(text);
            int x = textRect.Left;
            // In a cell from 0 to 100 the text area runs from 3 to 97. A text 30 wide starts at 67
            // when right-aligned and at 3 + (94 - 30) / 2 = 35 when centred.
            if (alignment == taRightJustify)
                x = textRect.Right - width;
            else if (alignment == taCenter)
                x = textRect.Left + (textRect.Width() - width) / 2;
            const int y = rect.Top + (rect.Height() - canvas.TextHeight(text)) / 2;
            const int flags = canvas.TextFlags();
            canvas.SetTextFlags(RightToLeftText() ? ETO_RTLREADING : 0);
            canvas.Brush().Style = bsClear;
            canvas.TextRect(textRect, x, y, text);
            canvas.Brush().Style = bsSolid;
            canvas.SetTextFlags(flags);
        }
    }
    // Brush and pen colours are restored before OnDrawCell, and also because DefaultLook takes its
    // colours from the canvas: a leftover would tint the next cell.
    canvas.Brush().Color = oldBrush;
    canvas.Pen().Color = oldPen;
    // The button is placed while the current cell is painted, which gives it the cell's present
    // rectangle after scrolling or resizing.
    if (!FEmptyRows && currentRow && aCol == TCustomGrid::Col() && HasActiveButton())
        PlaceCellButton(rect);
    if (OnDrawCell)
        OnDrawCell(this, aCol, row, rect, state);
}

void TVStringGrid::DrawCheckMark(const TRect& rect, TColor brush) {
    TCanvas& canvas = Canvas();
    const int left = rect.Left + (rect.Width() - 10) / 2;
    const int top = rect.Top + (rect.Height() - 9) / 2;
    // The mark takes the inverse of the background to stand out from it: white gives black,
    // 0x808080 gives 0x7F7F7F. ColorToRGB comes first because a system colour is an index and not
    // a colour value.
    canvas.Pen().Color = 0xFFFFFF - canvas.ColorToRGB(brush);
    canvas.Pen().Style = psSolid;
    const std::vector<TPoint> points{
        {left + 1, top + 6}, {left + 4, top + 10}, {left + 7, top + 5}, {left + 13, top + 1}};
    canvas.Pen().Width = 3;
    canvas.Polyline(points);
    canvas.Pen().Width = 2;
    canvas.Polyline(points);
    // Back to 1, as DrawDataCell restores only the pen's colour and later lines would otherwise be
    // thick.
    canvas.Pen().Width = 1;
}

void TVStringGrid::DrawSortMark(const TRect& rect, TColumnSorting order, TColor brush) {
    TCanvas& canvas = Canvas();
    canvas.Brush().Color = brush;
    // Clears the end of the header first, so the caption does not show around the triangle. With
    // the right edge at 100 and a height of 18 it clears 77 to 99 and draws the triangle from 80
    // to 88 across and 6 to 11 down. Ascending points up, descending down.
    canvas.FillRect(TRect{rect.Right - 23, rect.Top + 2, rect.Right - 1, rect.Bottom - 2});
    const int left = rect.Right - 20, right = rect.Right - 12;
    const int top = rect.Top + (rect.Height() - 5) / 2, bottom = top + 5;
    const int middle = (left + right) / 2;
    std::vector<TPoint> triangle =
        order == csAsc ? std::vector<TPoint>{{middle, top}, {right, bottom}, {left, bottom}}
                       : std::vector<TPoint>{{left, top}, {right, top}, {middle, bottom}};
    canvas.Brush().Color = clSilver;
    canvas.Pen().Color = clBlack;
    canvas.Pen().Width = 1;
    canvas.Polygon(triangle);
    // The lit left side.
    canvas.Pen().Color = clWhite;
    if (order == csAsc)
        canvas.Polyline({{left, bottom}, {middle, top}});
    else
        canvas.Polyline({{left, top}, {middle, bottom}});
}

// Draws a small box with an exclamation mark at the left edge. In a header 18 high it runs from 4
// to 13, with the stroke from 6 to 10 and the dot at 11. Its 4 pixels of width fit before the
// caption, which DrawHeaderCell moves to the right for it.
void TVStringGrid::DrawReadOnlyMark(const TRect& rect) {
    TCanvas& canvas = Canvas();
    const int left = rect.Left + 2, right = rect.Left + 6;
    const int top = rect.Top + (rect.Height() - 10) / 2, bottom = top + 9;
    canvas.Brush().Color = kReadOnlyMarkColor;
    canvas.Pen().Color = clBlack;
    canvas.Pen().Width = 1;
    canvas.Polygon({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
    const int middle = left + 2;
    canvas.MoveTo(middle, top + 2);
    canvas.LineTo(middle, top + 6);
    canvas.MoveTo(middle, top + 7);
    canvas.LineTo(middle, top + 8);
}

} // namespace vprocs
