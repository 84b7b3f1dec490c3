/*
 * Keeps the columns of a grid and their cell values in step with the grid that shows them. A
 * column holds one string-list line per data row, with the cell's options and type packed into the
 * line's object slot; setters convert the text by type and GetValue decodes it. Collection order
 * and display order are separate: FGridIndex sorts the visible list, and renumbering then turns it
 * into a position. Columns enter the visible list from their constructor, so the host must be
 * ready to answer by then. Rows go in and out through the collection, which keeps the value lists
 * equally long.
 */
#include "vprocs/VGridColumns.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "vprocs/VStrings.h"
#include "vprocs/VUtils.h"

namespace vprocs {

using vcl::TClassBuilder;
using vcl::TClassInfo;

const vcl::TEnumInfo ColumnSortingInfo{u"TColumnSorting", {u"csNone", u"csAsc", u"csDsc"}};

namespace {

// The object slot of a value line: bits 0 to 2 the options, bits 16 to 22 the value type.
constexpr uint32_t kOptionsMask = 0x7;
constexpr unsigned kTypeShift = 16;
constexpr uint32_t kTypeMask = 0x7F;

// Options {voList, voButton} have mask 3, so with vtFloat (2) the result is 3 | 2 << 16, or
// 0x20003. A zero slot is a vtString cell without options, which is why new lines can be added
// with a null object.
uint32_t PackCell(TValueOptions options, TValueType type) {
    return (uint32_t(options.Mask()) & kOptionsMask) | (uint32_t(type) & kTypeMask) << kTypeShift;
}

// The slot carries a number and not an object. It must never be dereferenced or freed, so the
// value list must not own its objects.
rtl::TObject* BitsToSlot(uint32_t bits) {
    return reinterpret_cast<rtl::TObject*>(uintptr_t(bits));
}

uint32_t SlotToBits(const rtl::TObject* slot) {
    return uint32_t(reinterpret_cast<uintptr_t>(slot));
}

bool HoldsLineBreak(std::u16string_view text) {
    return text.find_first_of(u"\r\n") != std::u16string_view::npos;
}

// The stored text of a typed cell.
UnicodeString IntegerText(std::u16string_view text) {
    return rtl::IntToStr(ZStrToInt(text));
}

// Always with "." whatever the locale, so that the comma-text decoding of GetValue never
// splits a number.
UnicodeString FloatText(std::u16string_view text) {
    return rtl::FloatToStr(ZStrToFloat(text));
}

// Only the empty text and exactly "0" count as false; a word such as "False" is stored as "1".
UnicodeString BooleanText(std::u16string_view text) {
    return text.empty() || text == u"0" ? u"0" : u"1";
}

} // namespace

// ---- TVGridColumn

const TClassInfo& TVGridColumn::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TVGridColumn>(u"TVGridColumn", &vcl::TCollectionItem::StaticClass())
            .String(u"Caption", &TVGridColumn::Caption, &TVGridColumn::SetCaption)
            .Integer(u"Color", &TVGridColumn::Color, &TVGridColumn::SetColor)
            .Idents(vcl::ColorIdents)
            .Object(u"Font", vcl::TFont::StaticClass(), &TVGridColumn::Font, &TVGridColumn::SetFont)
            .Object(u"HeaderFont", vcl::TFont::StaticClass(), &TVGridColumn::HeaderFont,
                    &TVGridColumn::SetHeaderFont)
            .Boolean(u"ParentFont", &TVGridColumn::ParentFont, &TVGridColumn::SetParentFont, true)
            .Boolean(u"ParentHeaderFont", &TVGridColumn::ParentHeaderFont,
                     &TVGridColumn::SetParentHeaderFont, true)
            .Integer(u"HeaderColor", &TVGridColumn::HeaderColor, &TVGridColumn::SetHeaderColor)
            .Idents(vcl::ColorIdents)
            .String(u"Name", &TVGridColumn::Name, &TVGridColumn::SetName)
            .Boolean(u"ReadOnly", &TVGridColumn::ReadOnly, &TVGridColumn::SetReadOnly, false)
            .Enum(u"SortOrder", ColumnSortingInfo, &TVGridColumn::SortOrder,
                  &TVGridColumn::SetSortOrder, csNone)
            .Integer(u"Width", &TVGridColumn::Width, &TVGridColumn::SetWidth)
            .String(u"ImeName", &TVGridColumn::ImeName, &TVGridColumn::SetImeName)
            .Enum(u"ImeMode", vcl::ImeModeInfo, &TVGridColumn::ImeMode, &TVGridColumn::SetImeMode,
                  vcl::imDontCare);
    return info;
}

TVGridColumn::TVGridColumn(vcl::TCollection* collection)
    : vcl::TCollectionItem(collection), FFont(std::make_unique<vcl::TFont>()),
      FHeaderFont(std::make_unique<vcl::TFont>()), FValues(std::make_unique<rtl::TStringList>()) {
    TVGridHost* grid = Grid();
    if (grid) {
        // The rows that already exist each need a line, or the cell methods would have no entry to
        // work on for them.
        for (int row = 0; row < grid->RowCount(); ++row)
            FValues->Add(u"");
        FFont->Assign(grid->GridFont());
        FHeaderFont->Assign(grid->GridHeaderFont());
        FWidth = grid->DefaultColWidth();
    }
    // The hooks are set after the grid's fonts were copied. Set earlier, that copying would run
    // FontChanged and clear ParentFont on a brand-new column.
    FFont->OnChange = [this] { FontChanged(false); };
    FHeaderFont->OnChange = [this] { FontChanged(true); };
    if (!grid)
        return;
    TVGridColumnList& visible = grid->VisibleColumns();
    // FGridIndex is still -1 here, so Insert assigns the current count: with columns numbered 0 to
    // 2 the new one gets 3 and goes last. Position 0 means it is the first column, which then
    // becomes the active one.
    visible.Insert(this);
    if (visible.IndexOf(this) == 0)
        grid->ActiveColChanged(nullptr, this);
    grid->UpdateColWidths();
}

TVGridColumn::~TVGridColumn() {
    TVGridHost* grid = Grid();
    // The editor is closed first, while the active column and its values still exist.
    if (grid && grid->ActiveCol() == this)
        grid->LeaveEditorMode();
    // The hooks capture this, so they are cut before the object goes away, and ahead of the return
    // below because a column without a grid has them too.
    FFont->OnChange = nullptr;
    FHeaderFont->OnChange = nullptr;
    if (!grid)
        return;
    if (grid->ActiveCol() == this)
        grid->ForgetActiveCol();
    grid->RebuildVisibleColumns();
    grid->SelectCurrentCell();
}

// Null when the column has no collection, sits in another kind of collection, or its collection
// has let go of the grid. Callers test for it, which lets columns work alone.
TVGridHost* TVGridColumn::Grid() const {
    const auto* columns = dynamic_cast<const TVGridColumns*>(Collection());
    return columns ? columns->Grid() : nullptr;
}

bool TVGridColumn::Fixed() const {
    const TVGridHost* grid = Grid();
    // With two fixed columns, positions 0 and 1 are fixed. FVisible is tested because a hidden
    // column's index of -1 would also pass the comparison.
    return FVisible && grid && FGridIndex < grid->FixedCols();
}

void TVGridColumn::Repaint() {
    if (TVGridHost* grid = Grid())
        grid->Invalidate();
}

void TVGridColumn::Invalidate() {
    if (TVGridHost* grid = Grid())
        grid->InvalidateColumn(this);
}

void TVGridColumn::SetCaption(const UnicodeString& value) {
    FCaption = value;
    Repaint();
}

void TVGridColumn::SetColor(vcl::TColor value) {
    FColor = value;
    Repaint();
}

void TVGridColumn::SetHeaderColor(vcl::TColor value) {
    FHeaderColor = value;
    Repaint();
}

void TVGridColumn::SetReadOnly(bool value) {
    FReadOnly = value;
    Repaint();
}

// A font changed from outside stops following the grid's font. Copies made by CopyGridFont must
// not count, hence the flag.
void TVGridColumn::FontChanged(bool header) {
    if (copyingFont_)
        return;
    (header ? FParentHeaderFont : FParentFont) = false;
    Repaint();
}

// Only the contents are copied, so the caller keeps its font object and the column keeps its own
// with the hook attached. Null is ignored.
void TVGridColumn::SetFont(vcl::TFont* value) {
    if (value)
        FFont->Assign(*value);
}

void TVGridColumn::SetHeaderFont(vcl::TFont* value) {
    if (value)
        FHeaderFont->Assign(*value);
}

// The grid's own font, taken in without counting as a change of the column's font.
void TVGridColumn::CopyGridFont(vcl::TFont& target, const vcl::TFont& source) {
    copyingFont_ = true;
    target.Assign(source);
    copyingFont_ = false;
    Repaint();
}

// During loading only the flag is stored. Turning it off leaves the font as it is.
void TVGridColumn::SetParentFont(bool value) {
    FParentFont = value;
    const TVGridHost* grid = Grid();
    if (value && grid && !grid->Loading())
        CopyGridFont(*FFont, grid->GridFont());
}

void TVGridColumn::SetParentHeaderFont(bool value) {
    FParentHeaderFont = value;
    const TVGridHost* grid = Grid();
    if (value && grid && !grid->Loading())
        CopyGridFont(*FHeaderFont, grid->GridHeaderFont());
}

// Names are compared without regard to case: when another column is called Total, TOTAL is
// refused.
void TVGridColumn::SetName(const UnicodeString& value) {
    if (value == FName)
        return;
    if (value.empty())
        throw EVGridColumnsError(SEmptyColumnName);
    const auto* columns = dynamic_cast<const TVGridColumns*>(Collection());
    if (columns && columns->ColumnByName(value))
        throw EVGridColumnsError(rtl::Format(SColumnExists, {value}));
    FName = value;
}

// FWidth takes the value in any case; it is passed on only for a column that has a display
// position and outside a bulk update.
void TVGridColumn::SetWidth(int value) {
    FWidth = value;
    TVGridHost* grid = Grid();
    if (grid && FVisible && FGridIndex >= 0 && !grid->Updating())
        grid->SetColWidth(FGridIndex, value);
}

void TVGridColumn::SetVisible(bool value) {
    if (value == FVisible)
        return;
    FVisible = value;
    // Dropping the position lets Insert assign a new one when the column is shown again.
    if (!value)
        FGridIndex = -1;
    if (TVGridHost* grid = Grid()) {
        grid->RebuildVisibleColumns();
        grid->ForgetActiveCol();
        grid->SelectCurrentCell();
    }
}

void TVGridColumn::SetGridIndex(int value) {
    if (value == FGridIndex)
        return;
    if (value < 0)
        throw EVGridError(SWrongColumnIndex);
    TVGridHost* grid = Grid();
    const int position = grid ? grid->VisibleColumns().IndexOf(this) : -1;
    if (!grid || grid->Loading() || grid->Updating() || position < 0) {
        // The number is only a wish until the next rebuild sorts by it and renumbers, so no upper
        // limit is checked: 7 next to columns at 0 and 1 ends up as 2.
        FGridIndex = value;
        return;
    }
    // Move checks the upper limit and renumbers the list, which also sets this column's
    // FGridIndex.
    grid->VisibleColumns().Move(position, value);
    grid->UpdateColWidths();
}

void TVGridColumn::SetIndex(int value) {
    vcl::TCollection* collection = Collection();
    if (!collection || value == Index())
        return;
    collection->Move(Index(), value);
    SetGridIndex(value);
}

void TVGridColumn::SetSortOrder(TColumnSorting value) {
    FSortOrder = value;
    TVGridHost* grid = Grid();
    if (!grid)
        return;
    // With csNone, or without AutoSort, the rows stay where they are and the grid is just redrawn.
    if (grid->AutoSort() && value != csNone)
        grid->Sort(true);
    else
        grid->Invalidate();
}

// ---- Cell values

uint32_t TVGridColumn::CellBits(int index) const {
    return SlotToBits(FValues->Objects(index));
}

void TVGridColumn::SetCellBits(int index, TValueOptions options, TValueType type) {
    FValues->SetObjects(index, BitsToSlot(PackCell(options, type)));
}

// The decoding is applied whatever the type, so code that writes to Values() directly must store
// text in the same encoding as SetValue.
UnicodeString TVGridColumn::GetValue(int index) const {
    return CommaTextToLines(FValues->Strings(index));
}

void TVGridColumn::SetValue(int index, const UnicodeString& value) {
    switch (GetValueType(index)) {
    case vtInteger:
        FValues->SetStrings(index, IntegerText(value));
        break;
    case vtFloat:
        FValues->SetStrings(index, FloatText(value));
        break;
    case vtBoolean:
        FValues->SetStrings(index, BooleanText(value));
        break;
    case vtString:
        FValues->SetStrings(index, LinesToCommaText(value));
        // Text with several lines turns voList on. The slot is written as a whole, so the present
        // options are passed along; a later single-line text does not turn voList off again.
        if (HoldsLineBreak(value))
            SetCellBits(index, GetValueOptions(index) + TValueOptions{voList}, vtString);
        break;
    }
}

TValueOptions TVGridColumn::GetValueOptions(int index) const {
    return TValueOptions::FromMask(CellBits(index) & kOptionsMask);
}

void TVGridColumn::SetValueOptions(int index, TValueOptions value) {
    if (value == GetValueOptions(index))
        return;
    const TValueType type = GetValueType(index);
    if (HoldsLineBreak(GetValue(index)))
        value.Include(voList);
    // Integer cells carry neither list nor button: {voButton, voReadOnly} is stored as
    // {voReadOnly}, giving the slot 0x10004.
    if (type == vtInteger)
        value -= TValueOptions{voList, voButton};
    SetCellBits(index, value, type);
}

TValueType TVGridColumn::GetValueType(int index) const {
    return TValueType(CellBits(index) >> kTypeShift & kTypeMask);
}

void TVGridColumn::SetValueType(int index, TValueType value) {
    if (value == GetValueType(index))
        return;
    // This is the stored text, not the decoded one. Conversions lose detail: a float 2.5 turned
    // into a boolean becomes "1", and turning that into a string leaves "1".
    const UnicodeString old = FValues->Strings(index);
    SetCellBits(index, GetValueOptions(index), value);
    switch (value) {
    case vtInteger:
        FValues->SetStrings(index, IntegerText(old));
        break;
    case vtFloat:
        FValues->SetStrings(index, FloatText(old));
        break;
    case vtBoolean:
        FValues->SetStrings(index, BooleanText(old));
        break;
    case vtString:
        break;
    }
}

// ---- TVGridColumnList

TVGridColumn* TVGridColumnList::GetItem(int index) const {
    if (index < 0 || index >= Count())
        rtl::RaiseListIndexError(index);
    return items_[size_t(index)];
}

int TVGridColumnList::IndexOf(const TVGridColumn* column) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == column)
            return int(i);
    return -1;
}

// Equal indexes keep their order of insertion. Neighbours are not renumbered, so adding a column
// at 1 to 0, 1, 2 leaves 0, 1, 1, 2 until Renumber runs.
void TVGridColumnList::Insert(TVGridColumn* column) {
    if (column->FGridIndex < 0)
        column->FGridIndex = Count();
    auto at = items_.begin();
    while (at != items_.end() && (*at)->FGridIndex <= column->FGridIndex)
        ++at;
    items_.insert(at, column);
}

void TVGridColumnList::Remove(TVGridColumn* column) {
    const int index = IndexOf(column);
    if (index >= 0)
        items_.erase(items_.begin() + index);
}

void TVGridColumnList::Move(int curIndex, int newIndex) {
    TVGridColumn* column = GetItem(curIndex);
    // Called only for its range check, so that a bad target throws before the list is touched. The
    // target is the final position: moving 0 to 2 in A, B, C gives B, C, A.
    GetItem(newIndex);
    items_.erase(items_.begin() + curIndex);
    items_.insert(items_.begin() + newIndex, column);
    Renumber();
}

void TVGridColumnList::Renumber() {
    for (size_t i = 0; i < items_.size(); ++i)
        items_[i]->FGridIndex = int(i);
}

// ---- TVGridColumns

const TClassInfo& TVGridColumns::StaticClass() {
    static const TClassInfo info = TClassInfo(u"TVGridColumns", &vcl::TCollection::StaticClass());
    return info;
}

TVGridColumns::TVGridColumns(TVGridHost* grid)
    : vcl::TCollection(TVGridColumn::StaticClass()), FGrid(grid) {}

TVGridColumns::~TVGridColumns() {
    // The editor is closed while the grid can still be reached. Clearing FGrid before the columns
    // makes Grid() null for them, so their destructors skip the calls into the grid.
    if (FGrid)
        FGrid->LeaveEditorMode();
    FGrid = nullptr;
    Clear();
}

TVGridColumn* TVGridColumns::Add() {
    auto* column = static_cast<TVGridColumn*>(vcl::TCollection::Add());
    // The constructor leaves the name empty, so a column created without this method stays unnamed
    // until SetName.
    NameNewColumn(*column);
    if (FGrid)
        FGrid->UpdateFixedCols();
    return column;
}

// Takes the lowest free number: with Column1 and Column3 present the new column becomes Column2.
// FName is set directly because the search has just shown the name to be free.
void TVGridColumns::NameNewColumn(TVGridColumn& column) const {
    for (int number = 1;; ++number) {
        UnicodeString name = u"Column" + rtl::IntToStr(number);
        if (!ColumnByName(name)) {
            column.FName = std::move(name);
            return;
        }
    }
}

TVGridColumn* TVGridColumns::ColumnByName(std::u16string_view colName) const {
    for (int i = 0; i < Count(); ++i) {
        TVGridColumn* column = GetColumn(i);
        if (rtl::SameText(column->Name(), colName))
            return column;
    }
    return nullptr;
}

TVGridColumn* TVGridColumns::GetColumn(int index) const {
    return static_cast<TVGridColumn*>(Items(index));
}

// Hidden columns are included, since their values must still match the rows when they are shown
// again.
void TVGridColumns::InsertRowValues(int index) {
    for (int i = 0; i < Count(); ++i)
        GetColumn(i)->Values().InsertObject(index, u"", nullptr);
}

void TVGridColumns::DeleteRowValues(int index) {
    for (int i = 0; i < Count(); ++i)
        GetColumn(i)->Values().Delete(index);
}

// Take A at 0, B just shown at -1 and C at 1. B gets the count so far, 1; C has the same index and
// goes behind it; renumbering then yields A 0, B 1, C 2.
void TVGridColumns::BuildVisibleColumns(TVGridColumnList& list) const {
    list.Clear();
    for (int i = 0; i < Count(); ++i)
        if (TVGridColumn* column = GetColumn(i); column->Visible())
            list.Insert(column);
    list.Renumber();
}

} // namespace vprocs
