#pragma once
// The search state of the editor's main grid and its two operations: finding the next cell that
// holds a text (or the next row whose translation does not use the format specifiers of its
// native text) and replacing a text in every cell of a column. The search works on what the
// grid shows: visible column 1 is the native language, each row carries its translation item
// as row data, and each language column carries its language file as column data. Texts are
// equal by the collation of the searched column's language; the substring test folds only
// A to Z. Main thread only.
#include "platform/rtl/Types.h"

namespace vprocs {
class TVStringGrid;
}

namespace lexibench {

using rtl::UnicodeString;

// The characters that separate words for the whole-word search.
inline constexpr const char16_t* FindWordDelimiters = u" ;,.()=-:!?[]{}\"\"''+-*/\r\n";

class TVFindData : public rtl::TObject {
  public:
    explicit TVFindData(vprocs::TVStringGrid* Grid);

    bool Up() const { return FUp; }
    void SetUp(bool Value) { FUp = Value; }
    bool WholeCell() const { return FWholeCell; }
    void SetWholeCell(bool Value) { FWholeCell = Value; }
    bool Cyclic() const { return FCyclic; }
    void SetCyclic(bool Value) { FCyclic = Value; }
    bool WholeWord() const { return FWholeWord; }
    void SetWholeWord(bool Value) { FWholeWord = Value; }
    bool MatchCase() const { return FMatchCase; }
    void SetMatchCase(bool Value) { FMatchCase = Value; }
    const UnicodeString& FindText() const { return FFindText; }
    void SetFindText(const UnicodeString& Value) { FFindText = Value; }
    vprocs::TVStringGrid* Grid() const { return FGrid; }
    // The searched column, as an index among the grid's visible columns.
    int GridCol() const { return FGridCol; }
    void SetGridCol(int Value) { FGridCol = Value; }
    // Only rows whose native value equals it are searched; empty: every row.
    const UnicodeString& NativeText() const { return FNativeText; }
    void SetNativeText(const UnicodeString& Value) { FNativeText = Value; }
    bool IgnoreReadOnly() const { return FIgnoreReadOnly; }
    void SetIgnoreReadOnly(bool Value) { FIgnoreReadOnly = Value; }
    bool SearchWrongFormats() const { return FSearchWrongFormats; }
    void SetSearchWrongFormats(bool Value) { FSearchWrongFormats = Value; }

    // The row of the next hit in the direction of Up (reversed when Forward is false), or -1;
    // the hit is remembered for ShowFoundText. An empty FindText, a grid without rows and a
    // GridCol outside the visible columns find nothing.
    int FindNext(bool Forward);
    // Moves the grid to the remembered hit and selects it in the in-place editor.
    void ShowFoundText();

  protected:
    bool CanSearch() const;
    // Equality by the collation of the column's language, ignoring case unless MatchCase.
    bool SameText(const UnicodeString& A, const UnicodeString& B) const;
    // 1-based position of FindText in S; without MatchCase both are folded A to Z first.
    int SubPos(std::u16string_view Sub, std::u16string_view S) const;
    UnicodeString NativeValue(int Row) const;
    bool ColumnReadOnly(int Col) const;
    bool CellReadOnly(int Col, int Row) const;

  private:
    bool TestCell(const UnicodeString& Text);
    bool RowSearched(int Row) const;
    // Rows From (inclusive) to Stop (exclusive) by Step; the row of the first hit or -1.
    int ScanRows(int From, int Stop, int Step);
    int ScanWrongFormats(int From, int Stop, int Step);
    bool WrongFormat(int Row) const;
    int FindWrongFormat(bool Forward);

    bool FUp = false;
    bool FWholeCell = false;
    bool FCyclic = true;
    bool FWholeWord = false;
    bool FMatchCase = false;
    UnicodeString FFindText;
    vprocs::TVStringGrid* FGrid;
    int FGridCol = 0;
    int FSearchPos = 0;
    int FRowIndex = 0;
    UnicodeString FNativeText;
    bool FIgnoreReadOnly = false;
    bool FSearchWrongFormats = false;
};

class TVReplaceData : public TVFindData {
  public:
    using TVFindData::TVFindData;

    const UnicodeString& ReplaceText() const { return FReplaceText; }
    void SetReplaceText(const UnicodeString& Value) { FReplaceText = Value; }

    // Replaces FindText by ReplaceText in column GridCol and answers the number of cells
    // changed; each new text goes through the grid's OnSetEditText as a typed edit would.
    int ReplaceAll();

  private:
    UnicodeString NewCellText(const UnicodeString& Text) const;
    bool RowReplaced(int Row) const;

    UnicodeString FReplaceText;
};

} // namespace lexibench
