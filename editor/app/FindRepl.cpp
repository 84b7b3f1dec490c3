/*
 * Searches one visible grid column for a text, or for cells whose format signature differs from
 * the native text's, and replaces text in it. FindNext picks the scan direction, walks the rows
 * and leaves the hit in FRowIndex and FSearchPos; ShowFoundText then moves to the row and, unless
 * it is read-only, selects the match in the editor. A text search resumes from that selection at
 * the next FindNext. ReplaceAll works separately, rewriting cells without opening the editor.
 * FSearchPos counts characters from 1, with 0 meaning that nothing in the cell has been passed
 * yet.
 */
#include "editor/app/FindRepl.h"

#include "editor/core/Global.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Grids.h"
#include "runtime/LocLangFile.h"
#include "runtime/LocStorage.h"
#include "vprocs/VStrings.h"
#include "vprocs/gui/vstrgrid.h"
#include "vprocs/vbase.h"

namespace lexibench {

using vprocs::TVStringGrid;

namespace {

// Visible column 1 holds the native language.
constexpr int NativeColumn = 1;

// Restores a Boolean option when the scope ends, also when an exception passes.
class TOptionRestorer {
  public:
    explicit TOptionRestorer(bool& Option) : FOption(Option), FSaved(Option) {}
    ~TOptionRestorer() { FOption = FSaved; }
    TOptionRestorer(const TOptionRestorer&) = delete;
    TOptionRestorer& operator=(const TOptionRestorer&) = delete;

  private:
    bool& FOption;
    bool FSaved;
};

// A key pressed in the grid's open in-place editor.
void SendKey(TVStringGrid& Grid, uint16_t Key) {
    if (vprocs::TVSGInplaceEdit* editor = Grid.InplaceEditor())
        editor->KeyDown(Key, {});
}

} // namespace

TVFindData::TVFindData(TVStringGrid* Grid) : FGrid(Grid) {}

bool TVFindData::CanSearch() const {
    return FGrid && FGrid->RowCount() > 0 && FGridCol >= 0 &&
           FGridCol < FGrid->VisibleColumns().Count();
}

bool TVFindData::SameText(const UnicodeString& A, const UnicodeString& B) const {
    // The locale stays 0 when the column has no language file. Native texts are compared through
    // here too, so they follow the searched column's locale and the case option.
    uint32_t locale = 0;
    if (CanSearch())
        if (auto* langFile = static_cast<const idiomatix::TLangFile*>(
                FGrid->VisibleColumns().Items(FGridCol)->Data()))
            locale = langFile->Locale();
    vprocs::TVLocateOptions options;
    if (!FMatchCase)
        options.Include(vprocs::vloCaseInsensitive);
    return vprocs::CompareWideTexts(A, B, locale, options, 0) == 0;
}

// Returns a position from 1, or 0 for no match. A position found in the lowered copies is applied
// to the original texts, which relies on LowerCase keeping the length.
int TVFindData::SubPos(std::u16string_view Sub, std::u16string_view S) const {
    if (FMatchCase)
        return rtl::Pos(Sub, S);
    return rtl::Pos(rtl::LowerCase(Sub), rtl::LowerCase(S));
}

UnicodeString TVFindData::NativeValue(int Row) const {
    if (NativeColumn >= FGrid->VisibleColumns().Count())
        return UnicodeString();
    return FGrid->Cells(NativeColumn, Row);
}

bool TVFindData::ColumnReadOnly(int Col) const {
    return Col >= 0 && Col < FGrid->VisibleColumns().Count() &&
           FGrid->VisibleColumns().Items(Col)->ReadOnly();
}

bool TVFindData::CellReadOnly(int Col, int Row) const {
    if (Col < 0 || Col >= FGrid->VisibleColumns().Count() || Row < 0 || Row >= FGrid->RowCount())
        return false;
    return FGrid->CellOptions(Col, Row).Contains(vprocs::voReadOnly);
}

bool TVFindData::TestCell(const UnicodeString& Text) {
    vprocs::SetTokenDelimiters(FindWordDelimiters);
    if (FWholeCell) {
        if (!SameText(Text, FFindText))
            return false;
        FSearchPos = 1;
        return true;
    }
    // Text up to FSearchPos is already passed. For "abc" in "abcabc" with FSearchPos 1, rest is
    // "bcabc", the match is at 3, and FSearchPos becomes 4.
    UnicodeString rest = rtl::Copy(Text, FSearchPos + 1, int(Text.size()));
    if (!FWholeWord) {
        int found = SubPos(FFindText, rest);
        if (found == 0)
            return false;
        FSearchPos += found;
        return true;
    }
    while (!rest.empty()) {
        UnicodeString token = vprocs::GetToken(rest);
        if (token.empty())
            return false;
        if (SameText(token, FFindText)) {
            // GetToken has cut the token from rest, so the lengths give its start: a 3-character
            // token ending a 7-character text leaves rest empty, and 7 - 0 - 3 + 1 is 5.
            FSearchPos = int(Text.size() - rest.size() - token.size()) + 1;
            return true;
        }
    }
    return false;
}

bool TVFindData::RowSearched(int Row) const {
    if (FIgnoreReadOnly && CellReadOnly(FGridCol, Row))
        return false;
    return FNativeText.empty() || SameText(NativeValue(Row), FNativeText);
}

int TVFindData::ScanRows(int From, int Stop, int Step) {
    for (int row = From; row != Stop; row += Step) {
        if (RowSearched(row)) {
            UnicodeString text = FGrid->Cells(FGridCol, row);
            if (TestCell(text)) {
                if (ColumnReadOnly(FGridCol))
                    FSearchPos = int(text.size());
                return row;
            }
        }
        FSearchPos = 0;
    }
    return -1;
}

int TVFindData::FindNext(bool Forward) {
    FRowIndex = -1;
    if (FSearchWrongFormats)
        return FindWrongFormat(Forward);
    if (FFindText.empty() || !CanSearch())
        return -1;
    FSearchPos = 0;
    if (FGrid->EditorMode() && FGrid->InplaceEditor()) {
        auto* editor = FGrid->InplaceEditor();
        // SelStart counts from 0. A selected match at position 4 gives 3 + 1, so the search moves
        // past its first character; with a bare caret it begins right after the caret.
        FSearchPos = editor->SelStart() + (editor->SelLength() > 0 ? 1 : 0);
    }
    // Forward means the direction chosen in FUp, and false reverses it: with FUp set, true scans
    // up and false scans down.
    bool up = Forward == FUp;
    int step = up ? -1 : 1;
    int current = FGrid->Row();
    // These cases have no position inside the cell to resume from, so starting on the current row
    // would find the same cell again.
    bool skipCurrent =
        FWholeCell || ColumnReadOnly(FGridCol) || CellReadOnly(FGrid->Col(), current);
    int start = skipCurrent ? current + step : current;
    int last = FGrid->RowCount() - 1;
    if (up) {
        FRowIndex = ScanRows(start, -1, -1);
        if (FRowIndex < 0 && FCyclic) {
            // ScanRows clears the position only for rows it visits. When the current row was
            // skipped at the grid's edge it visited none, and the editor's position would still
            // apply.
            FSearchPos = 0;
            FRowIndex = ScanRows(last, -1, -1);
        }
    } else {
        FRowIndex = ScanRows(start, last + 1, 1);
        if (FRowIndex < 0 && FCyclic) {
            FSearchPos = 0;
            FRowIndex = ScanRows(0, last + 1, 1);
        }
    }
    return FRowIndex;
}

bool TVFindData::WrongFormat(int Row) const {
    return GetFormatSignature(FGrid->Cells(FGridCol, Row)) != GetFormatSignature(NativeValue(Row));
}

int TVFindData::ScanWrongFormats(int From, int Stop, int Step) {
    for (int row = From; row != Stop; row += Step)
        if (WrongFormat(row)) {
            FSearchPos = int(FGrid->Cells(FGridCol, row).size());
            return row;
        }
    return -1;
}

// The wrong-format search always wraps around, whatever Cyclic says.
int TVFindData::FindWrongFormat(bool Forward) {
    FSearchPos = 0;
    if (!CanSearch())
        return -1;
    int current = FGrid->Row();
    int count = FGrid->RowCount();
    if (Forward == FUp) {
        FRowIndex = ScanWrongFormats(current - 1, -1, -1);
        if (FRowIndex < 0)
            FRowIndex = ScanWrongFormats(count - 1, -1, -1);
    } else {
        // With 5 rows and row 2 current, rows 3 and 4 come first, then the scan restarts at 0, so
        // row 2 is reached only after the others.
        FRowIndex = ScanWrongFormats(current + 1, count, 1);
        if (FRowIndex < 0)
            FRowIndex = ScanWrongFormats(0, count, 1);
    }
    return FRowIndex;
}

void TVFindData::ShowFoundText() {
    if (FRowIndex < 0 || !FGrid || FRowIndex >= FGrid->RowCount())
        return;
    if (FGrid->Row() != FRowIndex) {
        if (FGrid->EditorMode())
            SendKey(*FGrid, vcl::VK_RETURN);
        FGrid->FocusCell(FGrid->Col(), FRowIndex, true);
    }
    int col = FGrid->Col();
    if (ColumnReadOnly(FGridCol) || CellReadOnly(col, FRowIndex))
        return;
    TOptionRestorer restorer(EditorOptions.MultilineEditDialog);
    EditorOptions.MultilineEditDialog = false;
    vprocs::TValueOptions options = FGrid->CellOptions(col, FRowIndex);
    options.Exclude(vprocs::voButton);
    FGrid->SetCellOptions(col, FRowIndex, options);
    FGrid->SetEditorMode(true);
    if (auto* editor = FGrid->InplaceEditor()) {
        // SetSel takes a start from 0: a match at position 4 of length 3 is selected as 3, 3, and
        // FindNext later reads that start back through SelStart.
        if (FSearchWrongFormats)
            editor->SelectAll();
        else
            editor->SetSel(FSearchPos - 1, int(FFindText.size()));
    }
    FGrid->InvalidateColumn(FGrid->VisibleColumns().Items(col));
}

UnicodeString TVReplaceData::NewCellText(const UnicodeString& Text) const {
    if (WholeCell()) {
        bool whole = Text.size() == FindText().size() && SubPos(FindText(), Text) == 1;
        return whole ? FReplaceText : Text;
    }
    UnicodeString result;
    std::u16string_view rest = Text;
    // Only the remaining text is searched after a hit, never the inserted text, so replacing "a"
    // by "aa" ends; "aaa" with "aa" replaced by "b" gives "ba". FindText must not be empty, which
    // ReplaceAll checks.
    for (int found = SubPos(FindText(), rest); found > 0; found = SubPos(FindText(), rest)) {
        result.append(rest.substr(0, size_t(found - 1)));
        result.append(FReplaceText);
        rest.remove_prefix(size_t(found - 1) + FindText().size());
    }
    result.append(rest);
    return result;
}

bool TVReplaceData::RowReplaced(int Row) const {
    if (!NativeText().empty() && !SameText(NativeValue(Row), NativeText()))
        return false;
    if (auto* item = static_cast<const idiomatix::TLocItem*>(Grid()->RowData(Row)))
        if (item->GetAttribute(idiomatix::LOC_ATTR_UNTRANSLATABLE))
            return false;
    int col = Grid()->Col();
    if (col < 0)
        return false;
    return Grid()->CellType(col, Row) == vprocs::vtString && !CellReadOnly(col, Row);
}

int TVReplaceData::ReplaceAll() {
    if (FindText().empty() || !CanSearch())
        return 0;
    TVStringGrid* grid = Grid();
    if (grid->EditorMode())
        SendKey(*grid, vcl::VK_ESCAPE);
    int first = 0, last = grid->RowCount() - 1;
    // The current row is included either way: with 10 rows and row 4 current, Up covers 0 to 4 and
    // down covers 4 to 9. Cyclic covers the whole grid.
    if (!Cyclic()) {
        if (Up())
            last = grid->Row();
        else
            first = grid->Row();
    }
    int count = 0;
    for (int row = first; row <= last; ++row) {
        if (!RowReplaced(row))
            continue;
        UnicodeString text = grid->Cells(GridCol(), row);
        UnicodeString newText = NewCellText(text);
        if (SameText(newText, text))
            continue;
        // Without a handler the grid stores the text itself, so that a counted change is made.
        if (grid->OnSetEditText)
            grid->OnSetEditText(this, GridCol(), row, newText);
        else
            grid->SetCells(GridCol(), row, newText);
        // Counts changed cells, not the occurrences replaced in them.
        ++count;
    }
    grid->Invalidate();
    return count;
}

} // namespace lexibench
