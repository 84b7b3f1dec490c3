#pragma once
// The framework's grids. TCustomGrid keeps every piece of a grid's state (rows, columns, fixed
// ones, sizes, options, the current cell, the selection, the scroll position, editor mode) and
// reacts to keys and to the mouse given as calls with client coordinates, so a grid works and
// is tested without a display. The screen layer shows it through a TGridView: a scroll area
// that paints only the cells in view through a TCanvas.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Set.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"

namespace vcl {

enum TGridOption : uint8_t {
    goFixedVertLine = 0,
    goFixedHorzLine = 1,
    goVertLine = 2,
    goHorzLine = 3,
    goRangeSelect = 4,
    goDrawFocusSelected = 5,
    goRowSizing = 6,
    goColSizing = 7,
    goRowMoving = 8,
    goColMoving = 9,
    goEditing = 10,
    goTabs = 11,
    goRowSelect = 12,
    goAlwaysShowEditor = 13,
    goThumbTracking = 14,
    goFixedColClick = 15,
    goFixedRowClick = 16,
    goFixedHotTrack = 17
};
using TGridOptions = rtl::TSet<TGridOption>;
extern const TEnumInfo GridOptionInfo;

enum TGridDrawStateItem : uint8_t {
    gdSelected = 0,
    gdFocused = 1,
    gdFixed = 2,
    gdRowSelected = 3,
    gdHotTrack = 4,
    gdPressed = 5
};
using TGridDrawState = rtl::TSet<TGridDrawStateItem>;

enum TGridState : uint8_t {
    gsNormal = 0,
    gsSelecting = 1,
    gsRowSizing = 2,
    gsColSizing = 3,
    gsRowMoving = 4,
    gsColMoving = 5
};

// Virtual key codes as the key handlers receive them.
inline constexpr uint16_t VK_BACK = 8;
inline constexpr uint16_t VK_TAB = 9;
inline constexpr uint16_t VK_RETURN = 13;
inline constexpr uint16_t VK_ESCAPE = 27;
inline constexpr uint16_t VK_SPACE = 32;
inline constexpr uint16_t VK_PRIOR = 33;
inline constexpr uint16_t VK_NEXT = 34;
inline constexpr uint16_t VK_END = 35;
inline constexpr uint16_t VK_HOME = 36;
inline constexpr uint16_t VK_LEFT = 37;
inline constexpr uint16_t VK_UP = 38;
inline constexpr uint16_t VK_RIGHT = 39;
inline constexpr uint16_t VK_DOWN = 40;
inline constexpr uint16_t VK_INSERT = 45;
inline constexpr uint16_t VK_DELETE = 46;
inline constexpr uint16_t VK_F2 = 113;

struct TGridCoord {
    int X = 0;
    int Y = 0;
    bool operator==(const TGridCoord&) const = default;
};

struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TGridRect&) const = default;
};

// The input-method messages a grid and its editor take; Result is the committed string of a
// composition that finished one (empty otherwise).
enum TImeMessageKind : uint8_t {
    imeStartComposition = 0,
    imeComposition = 1,
    imeEndComposition = 2,
    imeChar = 3
};
struct TImeMessage {
    TImeMessageKind Kind = imeComposition;
    bool HasResult = false;
    UnicodeString Result;
    // Set by a handler that took the message; the screen layer then goes no further with it.
    bool Handled = false;
};

class TCustomGrid;

// The on-screen side of a grid, told what to repaint and when the scroll position moved.
class TGridView {
  public:
    virtual ~TGridView() = default;
    virtual void InvalidateRect(const TRect& rect) = 0;
    virtual void InvalidateAll() = 0;
    // Paints what is pending now instead of on the next pass of the event loop.
    virtual void UpdateNow() = 0;
    virtual void ScrollPositionChanged() = 0;
    virtual bool Focused() const = 0;
    virtual void SetFocus() = 0;
    // The top-left corner of the client area on the screen.
    virtual TPoint ClientOrigin() const = 0;
};

// The style bits of an edit control window that a grid editor switches.
enum TEditStyleItem : uint8_t {
    esBorder = 0,
    esVScroll = 1,
    esWantReturn = 2,
    esRight = 3,
    esNoHideSel = 4
};
using TEditStyle = rtl::TSet<TEditStyleItem>;

// The editor a grid shows over its current cell. Text, selection and style live here; the
// screen layer shows them in a line or text edit and writes the user's typing back.
class TInplaceEdit : public TWinControl {
    VCL_DECLARE_CLASS(TInplaceEdit)
  public:
    explicit TInplaceEdit(TComponent* owner);

    TCustomGrid* Grid() const { return grid_; }
    void SetGrid(TCustomGrid* grid) { grid_ = grid; }

    // The text; setting it from code clears Modified and puts the caret at its end.
    void SetEditText(const UnicodeString& text);
    bool Modified() const { return modified_; }
    void SetModified(bool v) { modified_ = v; }
    int SelStart() const { return selStart_; }
    int SelLength() const { return selLength_; }
    void SetSel(int start, int length);
    void SelectAll() { SetSel(0, int(Text().size())); }
    UnicodeString SelText() const;
    // Replaces the selection, marks the text modified and fires Change.
    void SetSelText(const UnicodeString& text);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) {
        readOnly_ = v;
        Changed();
    }
    TEditStyle Style() const { return style_; }
    void SetStyle(TEditStyle v) {
        style_ = v;
        Changed();
    }
    bool Multiline() const { return style_.Contains(esWantReturn); }
    // The rectangle that text is laid out in, in the editor's coordinates (empty: all of it).
    TRect FormatRect() const { return formatRect_; }
    void SetFormatRect(const TRect& r) {
        formatRect_ = r;
        Changed();
    }

    // Loads the grid's current cell.
    virtual void UpdateContents();
    // Places the editor on a cell's rectangle of the grid and shows it.
    void Move(const TRect& rect);
    void ShowEditor();
    void HideEditor();
    // Runs when the editor is shown (the window-position change that shows it).
    virtual void Shown() {}
    virtual void BoundsChanged() {}

    // Key handling; a key set to 0 is taken. KeyDown hands navigation keys to the grid, and
    // KeyPress hands Enter, Tab and Escape to the grid and refuses typing the grid does not
    // allow.
    virtual void KeyDown(uint16_t& key, TShiftState shift);
    virtual void KeyPress(char16_t& key);
    virtual void KeyUp(uint16_t& key, TShiftState shift);
    virtual void MouseMoved() {}
    // Typing a character without a screen: KeyPress, then what the edit control does with it.
    void TypeChar(char16_t key);
    // Input-method messages; the screen layer gives Qt's commit strings as finished results.
    virtual void ImeMessage(TImeMessage& message) { (void)message; }
    // The text changed through typing (the screen layer's write-back ends here).
    virtual void Change();
    // What the edit control does with a character that KeyPress let through.
    void InsertTyped(char16_t key);
    // The user's text as the screen layer writes it back; whether it differed (the screen
    // layer then runs Change).
    bool UserTextChanged(const UnicodeString& text, int selStart, int selLength);
    void UserSelectionChanged(int selStart, int selLength);

    virtual void CutToClipboard();
    virtual void CopyToClipboard();
    virtual void PasteFromClipboard();

  protected:
    TColor DefaultColor() const override { return clWindow; }

  private:
    TCustomGrid* grid_ = nullptr;
    bool modified_ = false;
    int selStart_ = 0;
    int selLength_ = 0;
    bool readOnly_ = false;
    TEditStyle style_;
    TRect formatRect_;
};

class TCustomGrid : public TCustomControl {
    VCL_DECLARE_CLASS(TCustomGrid)
  public:
    explicit TCustomGrid(TComponent* owner);
    ~TCustomGrid() override;

    int ColCount() const { return int(colWidths_.size()); }
    void SetColCount(int value);
    int RowCount() const { return rowCount_; }
    void SetRowCount(int value);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int value);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int value);
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int value);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int value);
    int ColWidths(int index) const;
    void SetColWidths(int index, int value);
    int RowHeights(int index) const;
    void SetRowHeights(int index, int value);
    int GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int value);
    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions value);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle value);
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool value) { defaultDrawing_ = value; }
    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor value);

    int Col() const { return current_.X; }
    void SetCol(int value);
    int Row() const { return current_.Y; }
    void SetRow(int value);
    TGridRect Selection() const;
    void SetSelection(const TGridRect& value);
    int TopRow() const { return topLeft_.Y; }
    void SetTopRow(int value);
    int LeftCol() const { return topLeft_.X; }
    void SetLeftCol(int value);
    int VisibleRowCount() const;
    int VisibleColCount() const;
    // The largest top row and left column: the last row (column) is then the last in view.
    int MaxTopRow() const;
    int MaxLeftCol() const;
    bool EditorMode() const { return editorMode_; }
    void SetEditorMode(bool value);
    TInplaceEdit* InplaceEditor() const { return inplaceEdit_; }
    TGridState GridState() const { return gridState_; }

    // The client area the cells are laid out in; the screen layer sets it to its viewport.
    int ClientWidth() const { return clientWidth_ >= 0 ? clientWidth_ : Width(); }
    int ClientHeight() const { return clientHeight_ >= 0 ? clientHeight_ : Height(); }
    void SetClientSize(int width, int height);

    // A cell's rectangle in client coordinates; empty when the cell is not in view.
    TRect CellRect(int aCol, int aRow) const;
    // The cell under a client point; -1, -1 outside the cells.
    TGridCoord MouseCoord(int x, int y) const;
    // Makes the cell current (anchoring the selection there when asked) and scrolls to it.
    void FocusCell(int aCol, int aRow, bool moveAnchor);
    void MoveColRow(int aCol, int aRow, bool moveAnchor, bool show);
    void MoveColumn(int fromIndex, int toIndex);
    void MoveRow(int fromIndex, int toIndex);
    void InvalidateCell(int aCol, int aRow);
    void InvalidateCol(int aCol);
    void InvalidateRow(int aRow);
    void InvalidateGrid();
    bool Focused() const { return view_ && view_->Focused(); }
    void SetFocus();

    // Paints the cells that Clip meets, fixed ones first, through the screen layer's painter;
    // the grid's Canvas draws on it meanwhile (cell drawing and its events use that).
    void Paint(TCanvasPainter& painter, const TRect& clip);
    TCanvas& Canvas() { return canvas_; }

    void SetView(TGridView* view) { view_ = view; }
    void DestroyWidget() override;
    TGridView* View() const { return view_; }

    // Input as the screen layer hands it on (coordinates in the client area). A key set to 0
    // was taken.
    virtual void KeyDown(uint16_t& key, TShiftState shift);
    virtual void KeyPress(char16_t& key);
    virtual void KeyUp(uint16_t& key, TShiftState shift);
    // A character typed to the grid itself: KeyPress, then, when the grid edits, the editor
    // opens with it.
    void CharTyped(char16_t key);
    // The cursor the pointer shows at a client point while no button is pressed.
    virtual TCursor CursorAt(int x, int y) const;
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void DblClick();
    // A context menu request at a screen position; from the keyboard it is -1, -1.
    virtual void DoContextPopup(TPoint mousePos, bool& handled);
    // Input-method messages sent to the grid itself.
    virtual void ImeMessage(TImeMessage& message) { (void)message; }
    // The editor's text changed through typing.
    virtual void EditorTextChanged();
    // The editor lost the focus.
    virtual void EditorExit() {}

    // What the editor asks of the grid.
    virtual UnicodeString GetEditText(int aCol, int aRow);
    virtual void SetEditText(int aCol, int aRow, const UnicodeString& value);
    virtual bool CanEditModify();
    virtual bool CanEditAcceptKey(char16_t key) const;
    void ShowEditor();
    void HideEditor();
    void InvalidateEditor();

    TGridCoord InplaceCell() const { return inplaceCell_; }

    void Loaded() override;

  protected:
    // The hooks that grids of their own override.
    virtual void DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state);
    virtual bool SelectCell(int aCol, int aRow);
    virtual bool CanEditShow();
    virtual TInplaceEdit* CreateEditor();
    virtual bool CanGridAcceptKey(uint16_t key, TShiftState shift) const;
    virtual void ColumnMoved(int fromIndex, int toIndex);
    virtual void RowMoved(int fromIndex, int toIndex);
    virtual void ColWidthsChanged() {}
    virtual void RowHeightsChanged() {}
    virtual void TopLeftChanged();
    virtual void DeleteRow(int aRow);
    virtual void SizeChanged(int oldColCount, int oldRowCount) {
        (void)oldColCount;
        (void)oldRowCount;
    }
    // The current cell moved (after SelectCell allowed it).
    virtual void CurrentChanged() {}

    void HideEdit();
    void UpdateEdit();
    void UpdateText();
    // Moves the current cell; refused when SelectCell says no.
    void MoveCurrent(int aCol, int aRow, bool moveAnchor, bool show);
    void ClampInView(TGridCoord cell);
    void SetGridState(TGridState state) { gridState_ = state; }
    void InvalidateRect(const TRect& rect);
    // Removes an option for the duration of a call, the way a grid keeps the editor closed.
    void SetOptionsQuietly(TGridOptions value) { options_ = value; }
    bool Sizing(int x, int y, int& sizingIndex, int& sizingPos) const;

  private:
    int ColLeft(int aCol) const;
    int RowTop(int aRow) const;
    int LastVisibleRow() const;
    int LastVisibleCol() const;
    int PaintedExtent(int fixed, int first, int count, int limit,
                      const std::function<int(int)>& size) const;
    void ClampCurrent();
    void SetTopLeft(int left, int top);
    void SelectionMoved(const TGridRect& old);
    void DrawCells(TCanvas& canvas, const TRect& clip, int lastCol, int lastRow);
    bool IsCellSelected(int aCol, int aRow) const;
    void PaintCell(TCanvas& canvas, int aCol, int aRow, const TRect& rect);
    void ReadColWidths(const TFormValue& value);
    void ReadRowHeights(const TFormValue& value);
    void DefineProperties(TFiler& filer) override;

    int rowCount_ = 5;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    std::vector<int> colWidths_;
    // Empty while every row has the default height; a grid of many rows stays small then.
    std::vector<int> rowHeights_;
    int gridLineWidth_ = 1;
    TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    TScrollStyle scrollBars_ = ssBoth;
    bool defaultDrawing_ = true;
    TColor fixedColor_ = clBtnFace;
    TGridCoord current_{1, 1};
    TGridCoord anchor_{1, 1};
    TGridCoord topLeft_{1, 1};
    TGridState gridState_ = gsNormal;
    int moveIndex_ = -1;
    int movePos_ = -1;
    int sizingIndex_ = -1;
    int sizingPos_ = 0;
    int sizingOfs_ = 0;
    bool editorMode_ = false;
    TInplaceEdit* inplaceEdit_ = nullptr;
    TGridCoord inplaceCell_{-1, -1};
    int clientWidth_ = -1;
    int clientHeight_ = -1;
    TGridView* view_ = nullptr;
    TCanvas canvas_;
};

class TDrawGrid : public TCustomGrid {
    VCL_DECLARE_CLASS(TDrawGrid)
  public:
    explicit TDrawGrid(TComponent* owner) : TCustomGrid(owner) {}
    using TDrawCellEvent =
        TEvent<void(rtl::TObject* sender, int aCol, int aRow, TRect rect, TGridDrawState state)>;
    using TSelectCellEvent =
        TEvent<void(rtl::TObject* sender, int aCol, int aRow, bool& canSelect)>;
    using TGetEditEvent =
        TEvent<void(rtl::TObject* sender, int aCol, int aRow, UnicodeString& value)>;
    using TSetEditEvent =
        TEvent<void(rtl::TObject* sender, int aCol, int aRow, const UnicodeString& value)>;
    using TMovedEvent = TEvent<void(rtl::TObject* sender, int fromIndex, int toIndex)>;
    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TGetEditEvent OnGetEditText;
    TSetEditEvent OnSetEditText;
    TMovedEvent OnColumnMoved;
    TMovedEvent OnRowMoved;
    TNotifyEvent OnTopLeftChanged;

    UnicodeString GetEditText(int aCol, int aRow) override;
    void SetEditText(int aCol, int aRow, const UnicodeString& value) override;

  protected:
    void DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state) override;
    bool SelectCell(int aCol, int aRow) override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    void RowMoved(int fromIndex, int toIndex) override;
    void TopLeftChanged() override;
};

// A grid of texts with an object per cell.
class TStringGrid : public TDrawGrid {
    VCL_DECLARE_CLASS(TStringGrid)
  public:
    explicit TStringGrid(TComponent* owner) : TDrawGrid(owner) {}

    UnicodeString Cells(int aCol, int aRow) const;
    void SetCells(int aCol, int aRow, const UnicodeString& value);
    rtl::TObject* Objects(int aCol, int aRow) const;
    void SetObjects(int aCol, int aRow, rtl::TObject* value);

    UnicodeString GetEditText(int aCol, int aRow) override;
    void SetEditText(int aCol, int aRow, const UnicodeString& value) override;

  protected:
    void DrawCell(int aCol, int aRow, const TRect& rect, TGridDrawState state) override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    void RowMoved(int fromIndex, int toIndex) override;
    void SizeChanged(int oldColCount, int oldRowCount) override;

  private:
    struct TCell {
        UnicodeString Text;
        rtl::TObject* Object = nullptr;
    };
    const TCell* Find(int aCol, int aRow) const;
    TCell& Ensure(int aCol, int aRow);
    // Rows of cells, grown on first write.
    std::vector<std::vector<TCell>> cells_;
};

// The cursors of sizing.
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;

} // namespace vcl
