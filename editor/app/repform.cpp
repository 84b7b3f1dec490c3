/*
 * Shows a translation repository as a grid, one row per record and one column per language behind
 * a fixed number column, and stores cell edits in the repository as they are made. Init loads
 * everything; it runs again after a language is added, deleted or changed, so the columns and
 * their visibility buttons are rebuilt from the repository instead of being patched. A column's
 * Name carries its locale as a decimal number, and the list of hidden columns is kept by the same
 * names. AfterConstruction creates the grid and so must come before Init. Changes of the selection
 * refresh the cell button, the status bar and the commands, and closing saves the hidden columns
 * and the window's placement.
 */
#include "editor/app/repform.h"

#include <algorithm>

#include "editor/app/RepDialogs.h"
#include "editor/app/RepLangPropDlg.h"
#include "editor/core/Global.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "vprocs/VLocales.h"
#include "vprocs/VStrings.h"
#include "vprocs/VUtils.h"

namespace lexibench {

using vprocs::TVGridColumn;

namespace {

// Shared by all repository windows and not owned here, so the editor must outlive its use. While
// it is null, a click on a cell's button does nothing.
IRepCellEditor* CellEditor = nullptr;

// A lone CR or a lone LF is enough. The answer decides whether a cell may lose its voList and
// voButton marks.
bool HasLineBreak(const UnicodeString& Text) {
    return Text.find_first_of(u"\r\n") != UnicodeString::npos;
}

// Returns 0 for a name that is no locale. Parsing goes through 64 bits so that the whole unsigned
// 32-bit range fits: "1033" gives 1033, while "0", "-5", "abc" and "4294967296" give 0.
uint32_t LocaleOfName(const UnicodeString& Name) {
    int64_t v = 0;
    return rtl::TryStrToInt64(Name, v) && v > 0 && v <= 0xFFFFFFFF ? uint32_t(v) : 0;
}

// Switches to a layout while it lives and back to the one before.
struct TLayoutScope {
    // Previous is read in the initializer list, before the body switches; read any later it would
    // hold the new layout. A zero Layout switches nothing.
    explicit TLayoutScope(win::HKL Layout) : Previous(win::GetKeyboardLayout()) {
        if (Layout)
            win::ActivateKeyboardLayout(Layout);
    }
    // Also undoes layout switches made by others during the scope, such as in a dialog that was
    // open meanwhile.
    ~TLayoutScope() {
        if (Previous)
            win::ActivateKeyboardLayout(Previous);
    }
    win::HKL Previous;
};

// The hourglass while it lives.
struct TBusyCursor {
    TBusyCursor() { vcl::Screen->SetCursor(vcl::crHourGlass); }
    // Sets crDefault and not the cursor from before, so an inner scope would end the hourglass of
    // an outer one. Keep such scopes one after another.
    ~TBusyCursor() { vcl::Screen->SetCursor(vcl::crDefault); }
};

} // namespace

void SetRepCellEditor(IRepCellEditor* Editor) {
    CellEditor = Editor;
}

// ---- TMySpeedButton

const vcl::TClassInfo& TMySpeedButton::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TMySpeedButton>(u"TMySpeedButton", &vcl::TSpeedButton::StaticClass());
    return info;
}

// Measures with the button's own font, which must be assigned to the canvas first. Ampersands are
// taken out because they mark the shortcut letter and are not drawn as text: "&All" is measured as
// "All".
int TMySpeedButton::CaptionWidth() {
    Canvas.Font().Assign(*Font());
    UnicodeString text = Caption();
    std::erase(text, u'&');
    return Canvas.TextWidth(text);
}

// ---- TRepositoryForm

const vcl::TClassInfo& TRepositoryForm::StaticClass() {
    // Handlers are registered under text names, which a rename of the C++ method does not change;
    // keep the two in step with the form.
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TRepositoryForm>(u"TRepositoryForm", &vcl::TForm::StaticClass())
            .Method(u"FormClose", &TRepositoryForm::FormClose)
            .Method(u"actSelectAllExecute", &TRepositoryForm::actSelectAllExecute)
            .Method(u"actAddRecordExecute", &TRepositoryForm::actAddRecordExecute)
            .Method(u"actDeleteRecordsExecute", &TRepositoryForm::actDeleteRecordsExecute)
            .Method(u"actAddLanguageExecute", &TRepositoryForm::actAddLanguageExecute)
            .Method(u"actDeleteLanguagesExecute", &TRepositoryForm::actDeleteLanguagesExecute)
            .Method(u"actPropertiesExecute", &TRepositoryForm::actPropertiesExecute);
    return info;
}

// The order matters: CreateGrid hands pmRep to the grid, so the controls must be bound before it
// runs.
void TRepositoryForm::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    StatusBar = BindControl<vcl::TStatusBar>(*this, u"StatusBar");
    psLangVisibility = BindControl<vcl::TPageScroller>(*this, u"psLangVisibility");
    pnlLangVisibility = BindControl<vcl::TPanel>(*this, u"pnlLangVisibility");
    pmRep = BindControl<vcl::TPopupMenu>(*this, u"pmRep");
    ActionList = BindControl<vcl::TActionList>(*this, u"ActionList");
    actSelectAll = BindControl<vcl::TAction>(*this, u"actSelectAll");
    actAddRecord = BindControl<vcl::TAction>(*this, u"actAddRecord");
    actDeleteRecords = BindControl<vcl::TAction>(*this, u"actDeleteRecords");
    actAddLanguage = BindControl<vcl::TAction>(*this, u"actAddLanguage");
    actDeleteLanguages = BindControl<vcl::TAction>(*this, u"actDeleteLanguages");
    actProperties = BindControl<vcl::TAction>(*this, u"actProperties");
    CreateGrid();
    TPlacedControl placed(*this);
    vprocs::LoadFormPlacement(placed, EditorRegKey + RepFormSubKey, u"Position");
}

// Drops just the pointers. The buttons were created with this form as their owner, which frees
// them, so deleting them here as well would free them twice.
void TRepositoryForm::BeforeDestruction() {
    VisibilityButtons.clear();
    vcl::TForm::BeforeDestruction();
}

void TRepositoryForm::CreateGrid() {
    RepGrid = new vprocs::TVStringGrid(this);
    RepGrid->SetName(u"RepGrid");
    RepGrid->SetParent(this);
    RepGrid->SetAlign(vcl::alClient);
    RepGrid->Font()->SetName(u"Arial");
    RepGrid->SetScrollBars(vcl::ssBoth);
    // goRangeSelect gives the selection rectangle from which the delete commands take their rows
    // and columns. goEditing holds for the whole grid; FillGrid makes the number column read-only.
    RepGrid->SetOptions({vcl::goFixedVertLine, vcl::goFixedHorzLine, vcl::goVertLine,
                         vcl::goHorzLine, vcl::goRangeSelect, vcl::goRowSizing, vcl::goColSizing,
                         vcl::goColMoving, vcl::goEditing});
    RepGrid->SetSelectedColor(vcl::clHighlight);
    RepGrid->SetSelectedFontColor(vcl::clHighlightText);
    RepGrid->SetDefaultColWidth(RepDefaultColumnWidth);
    RepGrid->SetPopupMenu(pmRep);
    using namespace std::placeholders;
    // The grid is owned by this form, and its events are passed on to the methods below. Column
    // numbers in them count visible columns, which is why the handlers go through DataColumn.
    RepGrid->OnCancelEdit = [this](rtl::TObject* s, int c, int r, const UnicodeString& v) {
        RepGridCancelEdit(s, c, r, v);
    };
    RepGrid->OnSetEditText = [this](rtl::TObject* s, int c, int r, const UnicodeString& v) {
        RepGridSetEditText(s, c, r, v);
    };
    RepGrid->OnActiveColChanged = [this](rtl::TObject* s, TVGridColumn* o, TVGridColumn* n) {
        RepGridActiveColChanged(s, o, n);
    };
    RepGrid->OnGetCellProps = [this](rtl::TObject* s, int c, int r, vprocs::TVCellProperties& p) {
        RepGridGetCellProps(s, c, r, p);
    };
    RepGrid->OnGetHeaderCellProps = [this](rtl::TObject* s, int c, vprocs::TVCellProperties& p) {
        RepGridGetHeaderCellProps(s, c, p);
    };
    RepGrid->OnButtonClick = [this](rtl::TObject* s) { RepGridButtonClick(s); };
    RepGrid->OnContextPopup = [this](rtl::TObject* s, int16_t x, int16_t y) {
        RepGridContextPopup(s, x, y);
    };
    RepGrid->OnCompareRows = [this](rtl::TObject* s, vprocs::TVGridColumnList* l, int a, int b,
                                    int& r) { RepGridCompareRows(s, l, a, b, r); };
    RepGrid->OnSelectionChanged = [this](rtl::TObject* s) { RepGridSelectionChanged(s); };
}

// May be called repeatedly, and with null, which leaves a grid of just the number column and the
// caption as it was.
void TRepositoryForm::Init(TVLangRepository* LangRep) {
    FLangRep = LangRep;
    FSelColsDeleted = false;
    FSelRowsDeleted = false;
    // The trailing delimiter is removed before one is added, so a database name of "C:\Data\" and
    // a table "Words" end the caption with "C:\Data\Words", without a doubled backslash.
    if (LangRep)
        SetCaption(SRepFormCaptionPrefix +
                   rtl::ExcludeTrailingPathDelimiter(LangRep->DatabaseName()) + u"\\" +
                   LangRep->TableName());
    TBusyCursor busy;
    // The layout active at this moment becomes the fallback for columns without a layout of their
    // own, and the one used while a language is being chosen.
    DefaultHKL = win::GetKeyboardLayout();
    // Filling the grid can change the active column; the flag keeps RepGridActiveColChanged from
    // switching the keyboard layout meanwhile.
    FCreating = true;
    FillGrid();
    FCreating = false;
    UpdateStatus();
    UpdateCommands();
}

void TRepositoryForm::FillGrid() {
    RepGrid->ClearAll();
    FMultiline.clear();
    const std::vector<TRepColumn> columns =
        FLangRep ? RepositoryColumns(*FLangRep)
                 : std::vector<TRepColumn>{{u"0", SRepNumberColumn, 0}};
    for (size_t i = 0; i < columns.size(); ++i) {
        TVGridColumn* column = RepGrid->Columns()->Add();
        column->SetName(columns[i].Name);
        column->SetCaption(columns[i].Caption);
        column->SetWidth(i == 0 ? RepNumberColumnWidth : RepLanguageColumnWidth);
        // The first column holds the record number, by which edits and deletions find their
        // record, so it must not be edited.
        column->SetReadOnly(i == 0);
    }
    RepGrid->SetFixedCols(1);
    // Done before the early returns, so that a null or empty repository also gets buttons and a
    // visibility state that match its columns.
    RebuildVisibilityButtons();
    if (!FLangRep)
        return;
    const auto rows = RepositoryRows(*FLangRep);
    if (rows.empty())
        return;
    RepGrid->AddRows(int(rows.size()));
    // The second bound drops cells beyond the last column; a row shorter than the columns leaves
    // its remaining cells unset. Columns() counts hidden columns too, so hiding a column does not
    // shift the values.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size() && c < columns.size(); ++c)
            RepGrid->Columns()->Columns(int(c))->SetValue(int(r), rows[r][c]);
}

// Counts hidden languages too and leaves out the number column, so a grid with that column alone
// gives 0.
int TRepositoryForm::LanguageColumns() const {
    return RepGrid->Columns()->Count() - 1;
}

void TRepositoryForm::RebuildVisibilityButtons() {
    for (TMySpeedButton* b : VisibilityButtons)
        delete b;
    VisibilityButtons.clear();
    // FVisibility has no entry for the number column: its index i stands for grid column i + 1.
    // This shift by one recurs wherever the two meet.
    FVisibility = TRepColumnVisibility(LanguageColumns());
    const UnicodeString settings =
        FLangRep ? RepositorySettingsFile(FLangRep->FileName()) : UnicodeString();
    const std::vector<UnicodeString> hidden =
        settings.empty() ? std::vector<UnicodeString>() : ReadHiddenColumns(settings);
    // Hidden columns are matched by name, not by position. If the file lists "1033" and grid
    // column 2 has that name, entry 1 of FVisibility is switched off.
    for (int i = 1; i <= LanguageColumns(); ++i)
        if (std::find(hidden.begin(), hidden.end(), RepGrid->Columns()->Columns(i)->Name()) !=
            hidden.end())
            FVisibility.SetVisible(i - 1, false);
    int left = 2;
    for (int i = 0; i < RepGrid->Columns()->Count(); ++i) {
        auto* button = new TMySpeedButton(this);
        button->SetParent(pnlLangVisibility);
        // Index 0 is the button that shows all columns; the others carry the index of their
        // language column.
        button->ColumnIndex = i;
        // Each button is a group of its own, so that each toggles by itself.
        button->SetAllowAllUp(true);
        button->SetGroupIndex(i + 1);
        button->SetCaption(
            i == 0 ? UnicodeString(SRepAllButton)
                   : vprocs::LocaleLangName(ColumnLocale(RepGrid->Columns()->Columns(i))));
        button->SetLeft(left);
        button->SetTop(2);
        button->SetHeight(22);
        // The 40 extra pixels leave room around the text. With a caption 30 wide the first button
        // covers 2 to 72, and the next one starts at 72.
        button->SetWidth(button->CaptionWidth() + 40);
        left += button->Width();
        button->OnClick = [this](rtl::TObject* s) { VisibilityButtonClick(s); };
        VisibilityButtons.push_back(button);
    }
    pnlLangVisibility->SetWidth(left + 2);
    ApplyVisibility();
}

// Carries FVisibility over to both the grid and the buttons. Call it after each change of
// FVisibility, or the two will show different states.
void TRepositoryForm::ApplyVisibility() {
    for (int i = 0; i < FVisibility.Count(); ++i)
        RepGrid->Columns()->Columns(i + 1)->SetVisible(FVisibility.Visible(i));
    for (TMySpeedButton* b : VisibilityButtons)
        b->SetDown(b->ColumnIndex == 0 ? FVisibility.AllDown()
                                       : FVisibility.Visible(b->ColumnIndex - 1));
}

void TRepositoryForm::VisibilityButtonClick(rtl::TObject* Sender) {
    // The button is toggled already; the rules decide what stays.
    auto* button = static_cast<TMySpeedButton*>(Sender);
    if (button->ColumnIndex == 0)
        FVisibility.ShowAll();
    else
        FVisibility.SetVisible(button->ColumnIndex - 1, button->Down());
    // Sets all buttons anew from FVisibility, so a button whose toggle was not accepted goes back
    // to the state that holds.
    ApplyVisibility();
    // Hiding or showing a column can change how many language columns the selection covers, and
    // the commands depend on that number.
    UpdateCommands();
}

// Accepts null, so callers can pass the active column without testing it; 0 means that there is no
// language.
uint32_t TRepositoryForm::ColumnLocale(const TVGridColumn* Column) const {
    return Column ? LocaleOfName(Column->Name()) : 0;
}

// Turns a position among the visible columns into its column, null if out of range. With grid
// columns 0, 1 and 2 and column 1 hidden, position 1 is grid column 2, so indexing Columns()
// directly would hit the wrong language.
TVGridColumn* TRepositoryForm::DataColumn(int VisibleCol) const {
    if (VisibleCol < 0 || VisibleCol >= RepGrid->VisibleColumns().Count())
        return nullptr;
    return RepGrid->VisibleColumns().Items(VisibleCol);
}

void TRepositoryForm::UpdateStatus() {
    const int rows = RepGrid->EmptyRows() ? 0 : RepGrid->RowCount();
    // A row of -1 tells RepStatusText that there is no current record.
    const int row = rows == 0 ? -1 : RepGrid->Row();
    if (StatusBar->Panels()->Count() > 0)
        static_cast<vcl::TStatusPanel*>(StatusBar->Panels()->Items(0))
            ->SetText(RepStatusText(row, rows));
}

// The rows come in ascending order without gaps, which actDeleteRecordsExecute relies on. The
// selection is cut to the existing rows: 2 to 4 in a grid of 4 rows gives 2 and 3.
std::vector<int> TRepositoryForm::SelectedRows() const {
    std::vector<int> rows;
    if (RepGrid->Empty())
        return rows;
    const vcl::TGridRect s = RepGrid->Selection();
    for (int r = std::max(0, s.Top); r <= s.Bottom && r < RepGrid->RowCount(); ++r)
        rows.push_back(r);
    return rows;
}

std::vector<TVGridColumn*> TRepositoryForm::SelectedLanguageColumns() const {
    std::vector<TVGridColumn*> columns;
    // Asks for EmptyCols and not Empty, so that languages can still be selected in a repository
    // without records.
    if (RepGrid->EmptyCols())
        return columns;
    const vcl::TGridRect s = RepGrid->Selection();
    // Starts at 1 to leave out the number column even if the selection covers it. Hidden columns
    // inside the range are not included, as DataColumn sees visible ones only.
    for (int c = std::max(1, s.Left); c <= s.Right; ++c)
        if (TVGridColumn* column = DataColumn(c))
            columns.push_back(column);
    return columns;
}

// Collects the counts; which command is enabled, and under which caption, is decided by
// RepCommandStates. Run it after a change of rows, columns, selection or active column.
void TRepositoryForm::UpdateCommands() {
    const int rows = RepGrid->EmptyRows() ? 0 : RepGrid->RowCount();
    const bool activeLanguage = ColumnLocale(RepGrid->ActiveCol()) != 0;
    const TRepCommandStates s =
        RepCommandStates(rows, LanguageColumns(), activeLanguage,
                         int(SelectedLanguageColumns().size()), int(SelectedRows().size()));
    actSelectAll->SetEnabled(s.SelectAll);
    actAddRecord->SetEnabled(s.AddRecord);
    actDeleteRecords->SetEnabled(s.DeleteRecords);
    actDeleteRecords->SetCaption(s.DeleteRecordsCaption);
    actAddLanguage->SetEnabled(s.AddLanguage);
    actDeleteLanguages->SetEnabled(s.DeleteLanguages);
    actDeleteLanguages->SetCaption(s.DeleteLanguagesCaption);
    actProperties->SetEnabled(s.Properties);
}

void TRepositoryForm::UpdateCellButton() {
    if (RepGrid->Empty())
        return;
    const int col = RepGrid->Col(), row = RepGrid->Row();
    TVGridColumn* column = DataColumn(col);
    vprocs::TValueOptions options = RepGrid->CellOptions(col, row);
    // The voList mark is the precondition for a button and stays untouched here; just voButton
    // comes and goes with the option and the column's read-only state.
    const bool marked = options.Contains(vprocs::voList);
    const bool button =
        marked && EditorOptions.MultilineEditDialog && column && !column->ReadOnly();
    const vprocs::TValueOptions wanted = button ? options + vprocs::TValueOptions{vprocs::voButton}
                                                : options - vprocs::TValueOptions{vprocs::voButton};
    if (!(wanted == options))
        RepGrid->SetCellOptions(col, row, wanted);
}

void TRepositoryForm::ActivateLayoutOf(const TVGridColumn* Column) {
    const uint32_t locale = ColumnLocale(Column);
    const win::HKL layout = locale ? win::LayoutOfLocale(locale) : 0;
    // DefaultHKL steps in when the column has no locale, when the locale has no layout, or when
    // activating the layout fails. If DefaultHKL is zero too, the current layout stays.
    if (!layout || !win::ActivateKeyboardLayout(layout))
        if (DefaultHKL)
            win::ActivateKeyboardLayout(DefaultHKL);
}

// ---- The grid's events

void TRepositoryForm::RepGridSetEditText(rtl::TObject*, int ACol, int ARow,
                                         const UnicodeString& Value) {
    TVGridColumn* column = DataColumn(ACol);
    if (!column || !FLangRep || ARow < 0 || ARow >= RepGrid->RowCount())
        return;
    // Kept for putting the cell back if the store fails. An unchanged text is not written to the
    // repository.
    const UnicodeString before = RepGrid->Cells(ACol, ARow);
    if (Value != before) {
        // The visibility buttons cannot hide the number column, so position 0 still holds the
        // record number when languages are hidden.
        const int wordID = int(rtl::StrToIntDef(RepGrid->Cells(0, ARow), 0));
        RepGrid->SetCells(ACol, ARow, Value);
        if (!StoreRepositoryCell(*FLangRep, wordID, ColumnLocale(column), Value)) {
            // The record went away: the cell must not show a text that was not saved.
            RepGrid->SetCells(ACol, ARow, before);
            vcl::MessageDlg(rtl::Format(SRecordNoLongerThere, {wordID}), vcl::mtWarning,
                            {vcl::mbOK});
        }
    }
    // A cell that holds line breaks keeps its mark.
    if (!HasLineBreak(Value))
        RepGrid->SetCellOptions(ACol, ARow,
                                RepGrid->CellOptions(ACol, ARow) -
                                    vprocs::TValueOptions{vprocs::voList, vprocs::voButton});
}

void TRepositoryForm::RepGridCancelEdit(rtl::TObject*, int ACol, int ARow,
                                        const UnicodeString& Value) {
    // A text with a line break keeps its marks, so the cell can still be opened in the separate
    // editor after a cancelled edit.
    if (ACol >= 0 && ARow >= 0 && ARow < RepGrid->RowCount() && !HasLineBreak(Value))
        RepGrid->SetCellOptions(ACol, ARow,
                                RepGrid->CellOptions(ACol, ARow) -
                                    vprocs::TValueOptions{vprocs::voList, vprocs::voButton});
}

void TRepositoryForm::RepGridActiveColChanged(rtl::TObject*, TVGridColumn*, TVGridColumn* NewCol) {
    if (!FCreating)
        ActivateLayoutOf(NewCol);
    UpdateCommands();
}

void TRepositoryForm::RepGridGetCellProps(rtl::TObject*, int ACol, int ARow,
                                          vprocs::TVCellProperties& Props) {
    // Number cells also pass when their row lies within the selected rows, so the row's number is
    // highlighted along with its selected language cells.
    if (!RepGrid->CellSelected(ACol, ARow) && !(ACol == 0 && RowSelected(ARow)))
        return;
    if (ACol == 0) {
        Props.Color = RepGrid->ActiveFixedColor();
    } else {
        Props.Color = RepGrid->SelectedColor();
    }
}

bool TRepositoryForm::RowSelected(int ARow) const {
    const vcl::TGridRect s = RepGrid->Selection();
    return !RepGrid->Empty() && ARow >= s.Top && ARow <= s.Bottom;
}

void TRepositoryForm::RepGridGetHeaderCellProps(rtl::TObject*, int ACol,
                                                vprocs::TVCellProperties& Props) {
    const vcl::TGridRect s = RepGrid->Selection();
    if (!RepGrid->Empty() && ACol >= s.Left && ACol <= s.Right)
        Props.Color = RepGrid->ActiveHeaderColor();
}

void TRepositoryForm::RepGridButtonClick(rtl::TObject*) {
    if (!CellEditor || RepGrid->Empty())
        return;
    const int col = RepGrid->Col(), row = RepGrid->Row();
    TVGridColumn* column = DataColumn(col);
    if (!column)
        return;
    TCellEditRequest request;
    request.Text = RepGrid->Cells(col, row);
    request.Font = column->Font();
    request.ImeName = column->ImeName();
    request.ImeMode = column->ImeMode();
    request.Locale = ColumnLocale(column);
    // Needs both the user's option and a Middle East locale; neither alone turns the text
    // direction.
    request.RightToLeft = EditorOptions.RightToLeft4ME && vprocs::IsMiddleEast(request.Locale);
    UnicodeString text;
    // Both outcomes go through the handlers for editing in the grid, so storing, putting back the
    // old text and clearing the marks follow the same rules. Line breaks are normalized first, so
    // that the comparison and the store see the same form.
    if (CellEditor->Edit(request, text))
        RepGridSetEditText(RepGrid, col, row, vprocs::NormalizeLineBreaks(text));
    else
        RepGridCancelEdit(RepGrid, col, row, request.Text);
}

void TRepositoryForm::RepGridContextPopup(rtl::TObject*, int16_t X, int16_t Y) {
    if (RepGrid->EditorMode() || RepGrid->Empty())
        return;
    const vcl::TGridCoord cell = RepGrid->MouseCoord(X, Y);
    // A right click outside the selection moves the focus to that cell first. Inside the selection
    // nothing moves, so the popup menu's commands still apply to the whole range.
    if (cell.X >= 0 && cell.Y >= 0 && !RepGrid->CellSelected(cell.X, cell.Y))
        RepGrid->FocusCell(cell.X, cell.Y, true);
}

void TRepositoryForm::RepGridCompareRows(rtl::TObject*, vprocs::TVGridColumnList* SortedColumns,
                                         int Index1, int Index2, int& Result) {
    // Takes hidden columns along as well, so that positions in the vector equal column->Index(),
    // which the sort list below uses.
    auto row = [this](int index) {
        std::vector<UnicodeString> cells;
        for (int c = 0; c < RepGrid->Columns()->Count(); ++c)
            cells.push_back(RepGrid->Columns()->Columns(c)->GetValue(index));
        return cells;
    };
    std::vector<TRepSortColumn> sorted;
    // A null list leaves sorted empty. Sorting by grid column 2 in descending order yields the
    // single entry {2, true}.
    for (int i = 0; SortedColumns && i < SortedColumns->Count(); ++i) {
        TVGridColumn* column = SortedColumns->Items(i);
        sorted.push_back({column->Index(), column->SortOrder() == vprocs::csDsc});
    }
    // The namespace is needed: the plain name would find this member function instead of the free
    // one that compares.
    Result = lexibench::RepGridCompareRows(row(Index1), row(Index2), sorted);
}

void TRepositoryForm::RepGridSelectionChanged(rtl::TObject*) {
    UpdateCellButton();
    UpdateStatus();
    UpdateCommands();
}

// ---- Commands

void TRepositoryForm::actSelectAllExecute(rtl::TObject*) {
    if (RepGrid->Empty())
        return;
    const vcl::TGridRect s = RepGrid->Selection();
    // Keeps the selected columns and stretches the range over all rows: columns 2 to 3 in a grid
    // of 10 rows become {2, 0, 3, 9}.
    RepGrid->SetSelection({s.Left, 0, s.Right, RepGrid->RowCount() - 1});
    RepGrid->FocusCell(RepGrid->Col(), RepGrid->RowCount() - 1, false);
    // Set a second time because moving the focus to the last row can change the selection.
    RepGrid->SetSelection({s.Left, 0, s.Right, RepGrid->RowCount() - 1});
    UpdateCommands();
}

void TRepositoryForm::actAddRecordExecute(rtl::TObject*) {
    if (!FLangRep || LanguageColumns() == 0)
        return;
    RepGrid->SetEditorMode(false);
    // The repository comes first, because it supplies the number for the new row. Later edits find
    // the record by that number.
    const int wordID = AppendEmptyRecord(*FLangRep);
    RepGrid->AddRow();
    const int row = RepGrid->RowCount() - 1;
    RepGrid->Columns()->Columns(0)->SetValue(row, rtl::IntToStr(wordID));
    // At least column 1, so that the focus lands on a language cell and not on the read-only
    // number.
    RepGrid->FocusCell(std::max(1, RepGrid->Col()), row, true);
    UpdateStatus();
    UpdateCommands();
}

void TRepositoryForm::actDeleteRecordsExecute(rtl::TObject*) {
    if (!FLangRep || RepGrid->EmptyRows())
        return;
    const std::vector<int> rows = SelectedRows();
    if (vcl::MessageDlg(rtl::Format(SDeleteRowsQuestion, {int(rows.size())}), vcl::mtConfirmation,
                        vcl::mbYesNo) != vcl::mrYes)
        return;
    std::vector<int> ids;
    for (int r : rows)
        ids.push_back(int(rtl::StrToIntDef(RepGrid->Cells(0, r), 0)));
    const int processed = DeleteRepositoryRecords(*FLangRep, ids);
    // Removes as many grid rows as records were processed, counted from the first. With rows 3 to
    // 5 selected and 2 processed, rows 3 and 4 go and row 5 stays. This needs the records to be
    // processed in the order of ids.
    if (processed > 0)
        RepGrid->DeleteRows(rows.front(), rows.front() + processed - 1);
    FSelRowsDeleted = true;
    // The focus goes to the row that moved up into the gap, or to the last row if the end was
    // deleted: removing rows 8 and 9 of 10 leaves 8 rows, and min(8, 7) gives 7.
    if (!RepGrid->EmptyRows())
        RepGrid->FocusCell(RepGrid->Col(), std::min(rows.front(), RepGrid->RowCount() - 1), true);
    UpdateStatus();
    UpdateCommands();
}

// Locale is both the starting value and the result; callers use it only after true. The default
// layout is active during the choice, and the previous one returns on every way out.
bool TRepositoryForm::ChooseLocale(uint32_t& Locale, bool NewLang) {
    TLayoutScope layout(DefaultHKL);
    // If set, this callback answers in place of the dialog.
    if (ChooseLanguage)
        return ChooseLanguage(*FLangRep, Locale, NewLang);
    auto dlg = CreateRepWindow<TdlgRepLangProp>();
    dlg->Init(FLangRep, Locale, NewLang);
    if (!dlg->Execute())
        return false;
    Locale = dlg->SelectedLocale();
    return Locale != 0;
}

void TRepositoryForm::actAddLanguageExecute(rtl::TObject*) {
    if (!FLangRep)
        return;
    uint32_t locale = 0;
    if (!ChooseLocale(locale, true))
        return;
    FLangRep->AddLocales({locale});
    // Loads everything again, as the new language needs a column, a button and its values.
    Init(FLangRep);
}

void TRepositoryForm::actDeleteLanguagesExecute(rtl::TObject*) {
    if (!FLangRep)
        return;
    // Locales are collected as plain values because Init clears the grid's columns later on.
    std::vector<uint32_t> locales;
    for (TVGridColumn* column : SelectedLanguageColumns())
        if (uint32_t l = ColumnLocale(column))
            locales.push_back(l);
    if (locales.empty())
        return;
    // Stays in force until the end of the method and so covers Init, which takes the current
    // layout as the new default. Ending it sooner would let the active column's layout become the
    // default.
    TLayoutScope layout(DefaultHKL);
    if (vcl::MessageDlg(rtl::Format(SDeleteLanguagesQuestion, {int(locales.size())}),
                        vcl::mtConfirmation, vcl::mbYesNo) != vcl::mrYes)
        return;
    {
        // The block ends the hourglass before Init starts its own.
        TBusyCursor busy;
        vprocs::ShowInfo(SDeletingLanguages);
        // The info window must close on failure too. The exception then goes on to the caller, and
        // Init is not reached.
        try {
            FLangRep->DeleteLocales(locales);
        } catch (...) {
            vprocs::HideInfo();
            throw;
        }
        vprocs::HideInfo();
    }
    FSelColsDeleted = true;
    Init(FLangRep);
}

void TRepositoryForm::actPropertiesExecute(rtl::TObject*) {
    if (!FLangRep)
        return;
    const uint32_t old = ColumnLocale(RepGrid->ActiveCol());
    // Without an active language column there is no locale to change.
    if (!old)
        return;
    uint32_t locale = old;
    if (!ChooseLocale(locale, false) || locale == old)
        return;
    ChangeColumnLocale(*FLangRep, old, locale);
    if (const win::HKL layout = win::LayoutOfLocale(locale))
        win::ActivateKeyboardLayout(layout);
    Init(FLangRep);
}

// ---- Closing

void TRepositoryForm::SaveInvisible() {
    if (!FLangRep)
        return;
    std::vector<UnicodeString> hidden;
    // Stores names, which RebuildVisibilityButtons looks up on the next load. Entry 2 of
    // FVisibility, for example, saves the name of grid column 3. An empty list is saved too, so
    // that columns shown again do not stay hidden.
    for (int i = 0; i < FVisibility.Count(); ++i)
        if (!FVisibility.Visible(i))
            hidden.push_back(RepGrid->Columns()->Columns(i + 1)->Name());
    SaveHiddenColumns(RepositorySettingsFile(FLangRep->FileName()), hidden);
}

void TRepositoryForm::FormClose(rtl::TObject*, vcl::TCloseAction&) {
    // Cell editing is ended before the settings are saved. The close action is left as it was
    // passed in.
    RepGrid->SetEditorMode(false);
    SaveInvisible();
    TPlacedControl placed(*this);
    vprocs::SaveFormPlacement(placed, EditorRegKey + RepFormSubKey, u"Position");
}

} // namespace lexibench
