/*
 * Declares a grid control built on the VCL's custom grid, together with the editor it opens over a
 * cell. The base grid supplies the cells' geometry, scrolling and raw input, while the values sit
 * in column objects that call back into the grid through TVGridHost. Two row numberings therefore
 * meet here, and the one-row shift for the header has to be made exactly once wherever a call
 * crosses between them. The hidden state ties the parts together: the list of visible columns, the
 * active column, the row pointers and the flags for updating, sizing and mouse tracking. Columns,
 * fonts and the visible list are owned by the grid, whereas the active column and the row data are
 * only pointed at.
 */
#pragma once
// The string grid: named columns that hold the cell values (VGridColumns), typed cells with
// options, one data pointer per row, its own colours, sorting by header click, Boolean cells
// toggled by Space or double click, an ellipsis button in the current cell, and an in-place
// editor of its own. Every public index is a data row: data row i is row i + 1 of the
// underlying grid, whose row 0 is the header.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "vprocs/VGridColumns.h"

namespace vprocs {

// Needed because the editor's Grid() returns a pointer to a class that is defined further down.
class TVStringGrid;

// Handlers of OnGetCellProps and OnGetHeaderCellProps receive this by reference and answer by
// changing its fields. The struct has no destructor of its own and never frees Font, so whoever
// supplies a font must keep it alive while the properties are in use.
struct TVCellProperties {
    vcl::TFont* Font = nullptr;
    vcl::TColor Color = vcl::clNone;
    vcl::TAlignment Alignment = vcl::taLeftJustify;
};

// The system's default beep, replaceable so tests can count refused keys.
void MessageBeep();
// The replacement belongs to no particular grid, so it serves all callers of MessageBeep(). A test
// that installs its own function should put another back before anything the function captured
// goes away.
void SetMessageBeep(std::function<void()> beep);

// The grid's in-place editor: multi-line for list cells, numeric cells checked while typing,
// text from input methods inserted directly, clipboard exchanged with its locale.
class TVSGInplaceEdit : public vcl::TInplaceEdit {
    VCL_DECLARE_CLASS(TVSGInplaceEdit)
  public:
    explicit TVSGInplaceEdit(vcl::TComponent* owner);

    TVStringGrid* Grid() const;
    uint32_t Locale() const { return FLocale; }
    // Only stores the value: text already in the editor or on the clipboard is not converted.
    void SetLocale(uint32_t value) { FLocale = value; }

    void UpdateContents() override;
    void Shown() override;
    void BoundsChanged() override;
    void KeyDown(uint16_t& key, vcl::TShiftState shift) override;
    // The key comes by reference, and by VCL convention a handler swallows it by setting it to 0.
    void KeyPress(char16_t& key) override;
    void KeyUp(uint16_t& key, vcl::TShiftState shift) override;
    void MouseMoved() override;
    void ImeMessage(vcl::TImeMessage& message) override;
    void Change() override;

    virtual void CheckSelLength();
    // ACol below 0: the grid's Col; ARow is an underlying row (header 0), below 1: the Row.
    virtual void ApplyCellStyle(int aCol, int aRow);

    void CutToClipboard() override;
    void CopyToClipboard() override;
    void PasteFromClipboard() override;

    // The height of the editor over a list cell.
    static constexpr int ListCellHeight = 100;
    // The width of the system's vertical scroll bar, which the layout of a list cell keeps free.
    static constexpr int VScrollWidth = 17;

    // Told when the editor's text changes through typing (not when a cell is loaded).
    vcl::TNotifyEvent OnChange;
    // The input method the current cell's column asks for.
    vcl::TImeName ImeName;
    vcl::TImeMode ImeMode = vcl::imDontCare;

  private:
    // Being const and returning just a verdict, this leaves the consequences of a refused key to
    // its caller.
    bool KeyAllowed(char16_t key) const;

    int FMSelLength = 0;
    uint32_t FLocale = 0;
};

// The row members declared here count data rows, and an unqualified RowCount() or Row() inside the
// class finds these and not the base's. Code that wants the underlying numbers must write
// vcl::TCustomGrid:: in front, as GridRowCount() and GridRow() do.
class TVStringGrid : public vcl::TCustomGrid, public TVGridHost {
    VCL_DECLARE_CLASS(TVStringGrid)
  public:
    using TGetEditTextEvent =
        vcl::TEvent<void(rtl::TObject* sender, int aCol, int aRow, UnicodeString& value)>;
    using TSetEditTextEvent =
        vcl::TEvent<void(rtl::TObject* sender, int aCol, int aRow, const UnicodeString& value)>;
    using TSelectCellEvent =
        vcl::TEvent<void(rtl::TObject* sender, int aCol, int aRow, bool& canSelect)>;
    using TActiveColChangedEvent = vcl::TEvent<void(
        rtl::TObject* sender, TVGridColumn* oldActiveCol, TVGridColumn* newActiveCol)>;
    using TGetCellPropsEvent =
        vcl::TEvent<void(rtl::TObject* sender, int aCol, int aRow, TVCellProperties& cellProps)>;
    using TGetHeaderCellPropsEvent =
        vcl::TEvent<void(rtl::TObject* sender, int aCol, TVCellProperties& cellProps)>;
    using TGetEditPropsEvent = vcl::TEvent<void(rtl::TObject* sender, int aCol, int aRow)>;
    using TDrawCellEvent = vcl::TEvent<void(rtl::TObject* sender, int aCol, int aRow,
                                            vcl::TRect rect, vcl::TGridDrawState state)>;
    using TDrawHeaderEvent = vcl::TEvent<void(rtl::TObject* sender, int aCol, vcl::TRect rect,
                                              vcl::TGridDrawState state)>;
    using TContextPopupEvent = vcl::TEvent<void(rtl::TObject* sender, int16_t x, int16_t y)>;
    using THeaderClickEvent = vcl::TEvent<void(rtl::TObject* sender, int aCol)>;
    using TMovedEvent = vcl::TEvent<void(rtl::TObject* sender, int fromIndex, int toIndex)>;
    using TCompareRowsEvent =
        vcl::TEvent<void(rtl::TObject* sender, TVGridColumnList* sortedColumns, int index1,
                         int index2, int& result)>;

    explicit TVStringGrid(vcl::TComponent* owner);
    ~TVStringGrid() override;

    // ---- Published properties
    vcl::TColor ActiveHeaderColor() const { return FActiveHeaderColor; }
    void SetActiveHeaderColor(vcl::TColor v);
    // The grid keeps ownership of the font behind this pointer, as it does for the other font
    // getters, so callers must not delete it.
    vcl::TFont* ActiveHeaderFont() const { return FActiveHeaderFont.get(); }
    void SetActiveHeaderFont(vcl::TFont* v);
    vcl::TColor ActiveColColor() const { return FActiveColColor; }
    void SetActiveColColor(vcl::TColor v);
    vcl::TColor ActiveRowColor() const { return FActiveRowColor; }
    void SetActiveRowColor(vcl::TColor v);
    vcl::TColor ActiveRowFontColor() const { return FActiveRowFontColor; }
    void SetActiveRowFontColor(vcl::TColor v);
    vcl::TColor ActiveFixedColor() const { return FActiveFixedColor; }
    void SetActiveFixedColor(vcl::TColor v);
    vcl::TFont* ActiveFixedFont() const { return FActiveFixedFont.get(); }
    void SetActiveFixedFont(vcl::TFont* v);
    bool AutoSort() const override { return FAutoSort; }
    void SetAutoSort(bool v);
    TVGridColumns* Columns() const { return FColumns.get(); }
    bool DefaultLook() const { return FDefaultLook; }
    void SetDefaultLook(bool v);
    // Reads the grid's own field and not the base grid's count of fixed columns, so the two have
    // to be kept in step.
    int FixedCols() const override { return FFixedCols; }
    void SetFixedCols(int v);
    vcl::TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(vcl::TColor v);
    vcl::TFont* FixedFont() const { return FFixedFont.get(); }
    void SetFixedFont(vcl::TFont* v);
    vcl::TColor HeaderColor() const { return FHeaderColor; }
    void SetHeaderColor(vcl::TColor v);
    vcl::TFont* HeaderFont() const { return FHeaderFont.get(); }
    void SetHeaderFont(vcl::TFont* v);
    // Counts data rows, without the header: five data rows make six underlying rows.
    int RowCount() const override;
    void SetRowCount(int value);
    vcl::TColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(vcl::TColor v);
    vcl::TColor SelectedFontColor() const { return FSelectedFontColor; }
    void SetSelectedFontColor(vcl::TColor v);
    bool AutoMoveDown() const { return FAutoMoveDown; }
    // Just stores the flag; nothing is repainted or moved until code next reads it.
    void SetAutoMoveDown(bool v) { FAutoMoveDown = v; }

    // ---- Public
    bool EmptyRows() const { return FEmptyRows; }
    // Counts the visible list and not Columns(), so a grid whose columns are all hidden is empty
    // here even though the columns still exist. The list is used without a null check and must be
    // created before the first call.
    bool EmptyCols() const { return FVisibleColumns->Count() == 0; }
    bool Empty() const { return EmptyRows() || EmptyCols(); }
    TVGridColumnList& VisibleColumns() override { return *FVisibleColumns; }
    TVGridColumn* ActiveCol() const override { return FActiveCol; }
    int Col() const;
    void SetCol(int value);
    int Row() const;
    void SetRow(int value);
    bool MultilineCell() const;
    TVSGInplaceEdit* InplaceEditor() const;
    vcl::TGridRect Selection() const;
    void SetSelection(const vcl::TGridRect& value);
    int TopRow() const;
    void SetTopRow(int value);
    bool ProcessIMEChars() const { return FProcessIMEChars; }
    void SetProcessIMEChars(bool v) { FProcessIMEChars = v; }

    // The text is returned by value, so changing the result leaves the cell alone; a new value has
    // to go through SetCells().
    UnicodeString Cells(int aCol, int aRow) const;
    void SetCells(int aCol, int aRow, const UnicodeString& value);
    TValueOptions CellOptions(int aCol, int aRow) const;
    void SetCellOptions(int aCol, int aRow, TValueOptions value);
    TValueType CellType(int aCol, int aRow) const;
    void SetCellType(int aCol, int aRow, TValueType value);
    // The pointer carries no type, so the grid cannot destroy what it points to. The caller stays
    // responsible for that object, also when its row is deleted.
    void* RowData(int index) const;
    void SetRowData(int index, void* value);

    // ---- Rows
    void AddRow();
    void AddRows(int count);
    void InsertRow(int index);
    void DeleteRow(int index) override;
    void DeleteRows(int index1, int index2);
    void ClearRows();
    void ClearAll();
    // A row is not one object: its values are spread over the columns and its pointer sits in
    // FRowData. Both have to swap the same two indices, or a pointer would end up beside another
    // row's values.
    void ExchangeRows(int index1, int index2);
    void Sort();

    // ---- Cells and the selection, in data rows
    vcl::TRect CellRect(int aCol, int aRow) const;
    vcl::TGridCoord MouseCoord(int x, int y) const;
    // Takes a data row, unlike MoveColRow() below. To reach data row 3, pass 3 here but 4 there.
    void FocusCell(int aCol, int aRow, bool moveAnchor);
    // ARow is an underlying row here (the header is 0).
    void MoveColRow(int aCol, int aRow, bool moveAnchor, bool show);
    bool CellSelected(int aCol, int aRow) const;
    bool MultiColsSelected() const;
    bool MultiRowsSelected() const;
    void InvalidateCell(int aCol, int aRow);
    // -1: the header row.
    void InvalidateRow(int aRow);

    virtual void ActiveColChanged(TVGridColumn* oldCol, TVGridColumn* newCol) override;

    // ---- Events
    TGetEditTextEvent OnGetEditText;
    // The text is const here and in OnCancelEdit, so a handler can see it but not alter it.
    // OnGetEditText passes a changeable string instead.
    TSetEditTextEvent OnSetEditText;
    // The handler answers through the canSelect reference; setting it to false refuses the cell.
    TSelectCellEvent OnSelectCell;
    TActiveColChangedEvent OnActiveColChanged;
    TGetCellPropsEvent OnGetCellProps;
    TGetEditPropsEvent OnGetEditProps;
    TDrawCellEvent OnDrawCell;
    TDrawHeaderEvent OnDrawHeader;
    vcl::TNotifyEvent OnButtonClick;
    TContextPopupEvent OnContextPopup;
    THeaderClickEvent OnHeaderClick;
    TSetEditTextEvent OnCancelEdit;
    vcl::TNotifyEvent OnEditorSelChange;
    TMovedEvent OnColumnMoved;
    TMovedEvent OnRowMoved;
    // The handler returns its verdict through the result reference, since the event itself returns
    // nothing.
    TCompareRowsEvent OnCompareRows;
    TGetHeaderCellPropsEvent OnGetHeaderCellProps;
    vcl::TNotifyEvent OnSelectionChanged;

    // ---- What the columns need of the grid
    const vcl::TFont& GridFont() const override { return *vcl::TCustomGrid::Font(); }
    // Dereferences the font without a check, so FHeaderFont must exist before a column asks for
    // it.
    const vcl::TFont& GridHeaderFont() const override { return *FHeaderFont; }
    // The qualification is essential: an unqualified call would find this same method and recurse
    // without end.
    int DefaultColWidth() const override { return vcl::TCustomGrid::DefaultColWidth(); }
    bool Loading() const override { return ComponentState().Contains(vcl::csLoading); }
    bool Updating() const override { return FUpdating; }
    // Clears the pointer and does nothing more: ActiveColChanged() is not called. This keeps
    // FActiveCol from dangling when its column goes away.
    void ForgetActiveCol() override { FActiveCol = nullptr; }
    void LeaveEditorMode() override;
    void RebuildVisibleColumns() override;
    void SelectCurrentCell() override;
    void SetColWidth(int displayIndex, int width) override;
    void UpdateColWidths() override;
    void UpdateFixedCols() override;
    void Sort(bool byColumn) override;
    void Invalidate() override { InvalidateGrid(); }
    void InvalidateColumn(TVGridColumn* column) override;

    // ---- The editor's side
    UnicodeString GetEditText(int aCol, int aRow) override;
    void SetEditText(int aCol, int aRow, const UnicodeString& value) override;
    void EditorTextChanged() override;
    void EditorExit() override;
    // The ellipsis button of the current cell (nullptr until first needed).
    vcl::TButton* CellButton() const { return FCellButton; }
    void CellButtonClick();
    // Whether the current cell shows an ellipsis button that works.
    bool HasActiveButton() const;

    // ---- Input
    void KeyDown(uint16_t& key, vcl::TShiftState shift) override;
    void KeyPress(char16_t& key) override;
    void KeyUp(uint16_t& key, vcl::TShiftState shift) override;
    void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void MouseMove(vcl::TShiftState shift, int x, int y) override;
    void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
    void DblClick() override;
    void DoContextPopup(vcl::TPoint mousePos, bool& handled) override;
    void ImeMessage(vcl::TImeMessage& message) override;
    // Const, so asking for the cursor cannot change the sizing state held in the plain fields
    // below.
    vcl::TCursor CursorAt(int x, int y) const override;

    // The VCL calls this when the component has been read from its form. The inherited Loaded
    // clears csLoading, so Loading() still answers true until that call has been made.
    void Loaded() override;

    // The underlying grid's own view of rows (header included), for the screen layer.
    int GridRowCount() const { return vcl::TCustomGrid::RowCount(); }
    // With data row 0 current this gives 1, while Row() gives 0.
    int GridRow() const { return vcl::TCustomGrid::Row(); }

  protected:
    // The base grid calls this with its own row numbers: aRow 0 is the header and aRow 1 is data
    // row 0.
    void DrawCell(int aCol, int aRow, const vcl::TRect& rect, vcl::TGridDrawState state) override;
    // Also called by the base with underlying rows; returning false keeps the current cell from
    // moving there.
    bool SelectCell(int aCol, int aRow) override;
    bool CanEditShow() override;
    vcl::TInplaceEdit* CreateEditor() override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    void RowMoved(int fromIndex, int toIndex) override;
    void ColWidthsChanged() override;
    void RowHeightsChanged() override;

  private:
    // Lets the editor use the grid's private helpers and flags directly.
    friend class TVSGInplaceEdit;
    TVGridColumn* VisibleColumn(int aCol) const;
    // Returns nothing, so callers get no result to test. It belongs before any access to a column
    // or to FRowData with an index from outside.
    void CheckCell(int aCol, int aRow) const;
    void CheckRow(int index) const;
    void RowsAppeared();
    void HeaderClicked(int aCol);
    void SelectionCheck();
    void SyncActiveCol();
    void ApplyFixedCols();
    bool CellReadOnly(int aCol, int aRow) const;
    bool CellEditable() const;
    void CloseEditorIfNotEditable();
    void ToggleBoolean();
    void PlaceCellButton(const vcl::TRect& rect);
    void HideCellButton();
    int CompareRows(int index1, int index2);
    // Quicksort by itself does not keep equal rows in their earlier order, so that order must not
    // be relied on where CompareRows() finds a tie.
    void QuickSort(int l, int r);
    void DrawHeaderCell(int aCol, const vcl::TRect& rect, vcl::TGridDrawState state);
    void DrawDataCell(int aCol, int aRow, const vcl::TRect& rect, vcl::TGridDrawState state);
    void DrawCheckMark(const vcl::TRect& rect, vcl::TColor brush);
    void DrawSortMark(const vcl::TRect& rect, TColumnSorting order, vcl::TColor brush);
    void DrawReadOnlyMark(const vcl::TRect& rect);
    bool RightToLeftText() const;
    void ApplyOptions(vcl::TGridOptions options);
    // The bool says whether a border was hit and fixedCol carries which column it belongs to, so
    // read fixedCol only after a true result.
    bool NearFixedBorder(int x, int y, int& fixedCol) const;

    bool FNoUpdateData = false;
    // Columns see this through Updating(). It is a flag and not a counter, so nested updates must
    // restore the earlier value; clearing it in the inner one would end the outer one too.
    bool FUpdating = false;
    int FFixedCols = 0;
    std::unique_ptr<TVGridColumns> FColumns;
    // Declared after FColumns and therefore destroyed before it, so the list does not outlive the
    // column collection when the members are torn down.
    std::unique_ptr<TVGridColumnList> FVisibleColumns;
    // The VCL grid requires more rows than fixed rows, so beneath a fixed header one ordinary row
    // remains even without data. An underlying count of 2 can thus mean one data row or none, and
    // this flag tells them apart.
    bool FEmptyRows = true;
    // Indexed by data row, so inserting, deleting or reordering rows must be mirrored here.
    // Destroying the vector frees the pointers' storage, not the objects behind them.
    std::vector<void*> FRowData;
    // Not owned. It must be cleared or replaced before the column it points to is destroyed.
    TVGridColumn* FActiveCol = nullptr;
    // All three colour bytes are 128, a fixed mid grey. Defaults such as clBtnFace and clHighlight
    // are system colours instead and follow the user's theme.
    vcl::TColor FActiveHeaderColor = 0x808080;
    vcl::TColor FActiveColColor = vcl::clNone;
    vcl::TColor FActiveRowColor = vcl::clInfoBk;
    vcl::TColor FActiveRowFontColor = vcl::clNone;
    vcl::TColor FHeaderColor = vcl::clBtnFace;
    vcl::TColor FSelectedColor = vcl::clHighlight;
    vcl::TColor FSelectedFontColor = vcl::clHighlightText;
    std::unique_ptr<vcl::TFont> FActiveHeaderFont;
    std::unique_ptr<vcl::TFont> FHeaderFont;
    vcl::TColor FActiveFixedColor = 0x808080;
    std::unique_ptr<vcl::TFont> FActiveFixedFont;
    vcl::TColor FFixedColor = vcl::clBtnFace;
    std::unique_ptr<vcl::TFont> FFixedFont;
    bool FRefreshing = false;
    // A plain pointer, unlike the fonts, so destroying this member does not free the button. It is
    // null at first and has to be tested before use.
    vcl::TButton* FCellButton = nullptr;
    bool FSizingFixed = false;
    bool FFixedSizeCursor = false;
    // -1 stands for no column, because 0 is already a valid index; FMDownHeaderIndex starts at -1
    // for the same reason.
    int FSizedFixedCol = -1;
    int FLastMouseX = 0;
    int FMDownHeaderIndex = -1;
    bool FDefaultLook = false;
    bool FAutoSort = true;
    // CompareRows() takes just two row indices, so the columns to compare by have to reach it by
    // way of the grid. This starts null and is not freed with the grid's members.
    TVGridColumnList* FSortedColumns = nullptr;
    bool FAutoMoveDown = false;
    // No real selection has a column of -1, so the first comparison with an actual selection finds
    // a difference.
    vcl::TGridRect FOldSelection{-1, -1, -1, -1};
    bool FgoEditingOption = false;
    bool FMouseDown = false;
    bool FProcessIMEChars = true;
};

} // namespace vprocs
