#pragma once
// The columns of the string grid and the cell values they hold. The string grid builds on
// these classes; a column reaches its grid only through TVGridHost, which the grid implements,
// so the columns and their values work (and are tested) without a window.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Set.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

namespace vprocs {

using rtl::UnicodeString;

enum TValueType : uint8_t { vtString = 0, vtInteger = 1, vtFloat = 2, vtBoolean = 3 };
enum TValueOption : uint8_t { voList = 0, voButton = 1, voReadOnly = 2 };
using TValueOptions = rtl::TSet<TValueOption>;
enum TColumnSorting : uint8_t { csNone = 0, csAsc = 1, csDsc = 2 };

extern const vcl::TEnumInfo ColumnSortingInfo;

inline constexpr const char16_t* SEmptyColumnName = u"Empty column names are not allowed";
inline constexpr const char16_t* SColumnExists = u"Column with name \"%s\" already exists";
inline constexpr const char16_t* SWrongColumnIndex = u"Wrong column index";
inline constexpr const char16_t* SWrongRowIndex = u"Wrong row index";
inline constexpr const char16_t* SColumnListEmpty = u"Column list is empty";

class EVGridError : public rtl::Exception {
  public:
    using rtl::Exception::Exception;
};

class EVGridColumnsError : public rtl::Exception {
  public:
    using rtl::Exception::Exception;
};

class TVGridColumn;
class TVGridColumnList;

// What a column and its collection need of the grid that owns them. Rows are data rows;
// display indexes are positions among the visible columns.
class TVGridHost {
  public:
    virtual ~TVGridHost() = default;
    virtual int RowCount() const = 0;
    // The grid's fonts that columns following their parent take.
    virtual const vcl::TFont& GridFont() const = 0;
    virtual const vcl::TFont& GridHeaderFont() const = 0;
    virtual int DefaultColWidth() const = 0;
    virtual int FixedCols() const = 0;
    virtual bool Loading() const = 0;
    // A bulk update: column widths are not pushed to the grid.
    virtual bool Updating() const = 0;
    virtual bool AutoSort() const = 0;
    virtual TVGridColumnList& VisibleColumns() = 0;
    virtual TVGridColumn* ActiveCol() const = 0;
    virtual void ActiveColChanged(TVGridColumn* oldCol, TVGridColumn* newCol) = 0;
    virtual void ForgetActiveCol() = 0;
    virtual void LeaveEditorMode() = 0;
    virtual void RebuildVisibleColumns() = 0;
    virtual void SelectCurrentCell() = 0;
    virtual void SetColWidth(int displayIndex, int width) = 0;
    virtual void UpdateColWidths() = 0;
    virtual void UpdateFixedCols() = 0;
    // ByColumn: the sort was started by a change of a column's SortOrder.
    virtual void Sort(bool byColumn) = 0;
    virtual void Invalidate() = 0;
    virtual void InvalidateColumn(TVGridColumn* column) = 0;
};

class TVGridColumn : public vcl::TCollectionItem {
    VCL_DECLARE_CLASS(TVGridColumn)
  public:
    explicit TVGridColumn(vcl::TCollection* collection);
    ~TVGridColumn() override;

    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& value);
    int Width() const { return FWidth; }
    void SetWidth(int value);
    vcl::TFont* Font() const { return FFont.get(); }
    void SetFont(vcl::TFont* value);
    vcl::TColor Color() const { return FColor; }
    void SetColor(vcl::TColor value);
    vcl::TColor HeaderColor() const { return FHeaderColor; }
    void SetHeaderColor(vcl::TColor value);
    vcl::TFont* HeaderFont() const { return FHeaderFont.get(); }
    void SetHeaderFont(vcl::TFont* value);
    int GridIndex() const { return FGridIndex; }
    void SetGridIndex(int value);
    const UnicodeString& Name() const { return FName; }
    void SetName(const UnicodeString& value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    void* Data() const { return FData; }
    void SetData(void* value) { FData = value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    TColumnSorting SortOrder() const { return FSortOrder; }
    void SetSortOrder(TColumnSorting value);
    const vcl::TImeName& ImeName() const { return FImeName; }
    void SetImeName(const vcl::TImeName& value) { FImeName = value; }
    vcl::TImeMode ImeMode() const { return FImeMode; }
    void SetImeMode(vcl::TImeMode value) { FImeMode = value; }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool value);
    bool ParentHeaderFont() const { return FParentHeaderFont; }
    void SetParentHeaderFont(bool value);

    TVGridHost* Grid() const;
    bool Fixed() const;
    UnicodeString DisplayName() const { return FName; }
    // Moves the column within its collection; its display position follows.
    void SetIndex(int value);

    void Clear() { FValues->Clear(); }
    void Invalidate();

    // One line per data row: the stored text and the cell's packed options and type.
    rtl::TStringList& Values() const { return *FValues; }
    UnicodeString GetValue(int index) const;
    void SetValue(int index, const UnicodeString& value);
    TValueOptions GetValueOptions(int index) const;
    void SetValueOptions(int index, TValueOptions value);
    TValueType GetValueType(int index) const;
    void SetValueType(int index, TValueType value);

    // Set directly by callers; the grid's cell-properties events may override it per cell.
    vcl::TAlignment FAlignment = vcl::taLeftJustify;

  private:
    friend class TVGridColumns;
    friend class TVGridColumnList;
    uint32_t CellBits(int index) const;
    void SetCellBits(int index, TValueOptions options, TValueType type);
    void FontChanged(bool header);
    void CopyGridFont(vcl::TFont& target, const vcl::TFont& source);
    void Repaint();

    UnicodeString FCaption;
    int FWidth = 64;
    std::unique_ptr<vcl::TFont> FFont;
    vcl::TColor FColor = vcl::clNone;
    vcl::TColor FHeaderColor = vcl::clNone;
    std::unique_ptr<vcl::TFont> FHeaderFont;
    int FGridIndex = -1;
    UnicodeString FName;
    bool FReadOnly = false;
    std::unique_ptr<rtl::TStringList> FValues;
    void* FData = nullptr;
    bool FVisible = true;
    TColumnSorting FSortOrder = csNone;
    vcl::TImeName FImeName;
    vcl::TImeMode FImeMode = vcl::imDontCare;
    bool FParentFont = true;
    bool FParentHeaderFont = true;
    bool copyingFont_ = false;
};

// The visible columns in display order; GridIndex is each entry's position.
class TVGridColumnList {
  public:
    int Count() const { return int(items_.size()); }
    TVGridColumn* GetItem(int index) const; // EListError out of range
    TVGridColumn* Items(int index) const { return GetItem(index); }
    int IndexOf(const TVGridColumn* column) const;
    // Before the first entry with a greater GridIndex; a column at -1 first gets Count.
    void Insert(TVGridColumn* column);
    void Remove(TVGridColumn* column);
    void Move(int curIndex, int newIndex);
    void Clear() { items_.clear(); }
    void Renumber();

  private:
    std::vector<TVGridColumn*> items_;
};

class TVGridColumns : public vcl::TCollection {
    VCL_DECLARE_CLASS(TVGridColumns)
  public:
    explicit TVGridColumns(TVGridHost* grid);
    ~TVGridColumns() override;

    TVGridHost* Grid() const { return FGrid; }
    TVGridColumn* Add();
    TVGridColumn* ColumnByName(std::u16string_view colName) const;
    TVGridColumn* GetColumn(int index) const;
    TVGridColumn* Columns(int index) const { return GetColumn(index); }
    void Clear() { vcl::TCollection::Clear(); }

    virtual void InsertRowValues(int index);
    virtual void DeleteRowValues(int index);

    // The grid's rebuild: the visible columns by GridIndex, then numbered by position.
    void BuildVisibleColumns(TVGridColumnList& list) const;

  private:
    void NameNewColumn(TVGridColumn& column) const;

    TVGridHost* FGrid;
};

} // namespace vprocs
