/*
 * Opens and closes projects and keeps the string grid in step with them. Opening closes the
 * current project first, then builds the name column and the native column, fills the rows and
 * lets further language files add their columns; closing removes the languages from the last to
 * the first and the native file at the end. Column 0 holds names, each language column carries its
 * TLangFile and each row its item, and filling and refreshing work through these pointers. Select
 * events are off while opening, closing and refreshing rebuild the grid.
 */
#include "editor/app/EditorResStrings.h"
#include <algorithm>

#include "editor/app/EditorCmdLine.h"
#include "editor/app/Lgedmain.h"
#include "editor/core/ExportDlg.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Dialogs.h"
#include "runtime/LocResProc.h"
#include "vprocs/gui/vstrgrid.h"

namespace lexibench {

namespace {

using idiomatix::TLangFile;
using vprocs::TVGridColumn;

// Sets the screen's cursor for the length of a block.
class THourglass {
  public:
    THourglass() { vcl::Screen->SetCursor(vcl::crHourGlass); }
    ~THourglass() { vcl::Screen->SetCursor(vcl::crDefault); }
    THourglass(const THourglass&) = delete;
    THourglass& operator=(const THourglass&) = delete;
};

// Keeps AllowSelectEvents off for a block and restores what it was.
class TSelectEventsOff {
  public:
    // Keeping the old value makes nesting work: when CloseCurrentProject calls RefreshGrid, the
    // inner block puts back false and only the outer one puts back true.
    explicit TSelectEventsOff(bool& Flag) : flag_(Flag), was_(Flag) { flag_ = false; }
    ~TSelectEventsOff() { flag_ = was_; }
    TSelectEventsOff(const TSelectEventsOff&) = delete;
    TSelectEventsOff& operator=(const TSelectEventsOff&) = delete;

  private:
    bool& flag_;
    bool was_;
};

// Builds the row's name from form, component and property, leaving out the form when the filter
// has already picked one: Form1.Button1.Caption becomes Button1.Caption.
UnicodeString PropertyRowName(const idiomatix::TLocProperty& Item, bool FormSelected) {
    UnicodeString name;
    if (!FormSelected && Item.Form())
        name = Item.Form()->Name() + u".";
    // For a property of the form itself the component is the form object, recognised by its
    // address, so the form's name is not given twice: Form1.Caption.
    if (Item.Component() && Item.Component() != static_cast<void*>(Item.Form()))
        name += Item.Component()->Name() + u".";
    return name + Item.Name();
}

// Writes one item's values into the language columns; the name in column 0 is left to the caller.
// The item's address is kept as row data, which is how RefreshGrid finds the row again.
template <class TItem> void FillRow(vprocs::TVStringGrid& Grid, int Row, TItem* Item) {
    Grid.SetRowData(Row, Item);
    for (int c = 1; c < Grid.Columns()->Count(); ++c) {
        TVGridColumn* column = Grid.Columns()->Columns(c);
        auto* file = static_cast<TLangFile*>(column->Data());
        if (!file)
            continue;
        // The value is picked by the file's own language index and not by the column number, so a
        // column's position does not decide which language it shows.
        const int lang = file->LangIndex();
        const idiomatix::TLocValue* value = Item->Values().Items(lang);
        vprocs::TValueOptions options;
        if (Item->ValueType() == idiomatix::ptStringList)
            options.Include(vprocs::voList);
        // Untranslatable belongs to the item and locks its cells in all language columns; verified
        // belongs to one value and locks only that cell.
        if (Item->GetAttribute(idiomatix::LOC_ATTR_UNTRANSLATABLE) ||
            value->GetAttribute(idiomatix::LOC_ATTR_VERIFIED))
            options.Include(vprocs::voReadOnly);
        Grid.SetCellType(c, Row,
                         Item->ValueType() == idiomatix::ptInteger ? vprocs::vtInteger
                                                                   : vprocs::vtString);
        Grid.SetCellOptions(c, Row, options);
        Grid.SetCells(c, Row, value->Value());
    }
}

} // namespace

// The window owns the grid as its component, so FGrid is a plain pointer that is not deleted here.
// This must run before a project is opened, since DoOpenProject and FillStringGrid use FGrid
// without a check.
void TvdrLXMainForm::CreateStringGrid() {
    FGrid = new vprocs::TVStringGrid(this);
    FGrid->SetName(u"sgStrings");
    FGrid->SetParent(FindAs<vcl::TWinControl>(u"GridPanel"));
    FGrid->SetAlign(vcl::alClient);
    FGrid->Font()->SetName(u"Arial");
    FGrid->SetOptions({vcl::goFixedVertLine, vcl::goFixedHorzLine, vcl::goVertLine, vcl::goHorzLine,
                       vcl::goRangeSelect, vcl::goDrawFocusSelected, vcl::goRowSizing,
                       vcl::goColSizing, vcl::goColMoving, vcl::goEditing, vcl::goTabs});
    FGrid->SetSelectedColor(vcl::clHighlight);
    FGrid->SetSelectedFontColor(vcl::clHighlightText);
    FGrid->SetDefaultColWidth(200);
}

// Does nothing until both the grid and the default font exist. Only the fixed and header fonts are
// set here, not the font of the value cells.
void TvdrLXMainForm::ApplyGridFont() {
    if (!FGrid || !DefaultGridFont)
        return;
    FGrid->FixedFont()->Assign(*DefaultGridFont);
    FGrid->HeaderFont()->Assign(*DefaultGridFont);
}

// Rows and columns hold bare pointers to the project's items and files, so the grid is emptied
// whenever a project is closed or fails to open.
void TvdrLXMainForm::ClearGrid() {
    if (!FGrid)
        return;
    TSelectEventsOff off(AllowSelectEvents);
    FGrid->ClearRows();
    FGrid->Columns()->Clear();
}

void TvdrLXMainForm::AddLanguageColumn(TLangFile* File, int LangIndex) {
    TVGridColumn* column = FGrid->Columns()->Add();
    column->SetData(File);
    // Index 0 is the native file, whose column is read-only even when the file itself can be
    // written.
    column->SetReadOnly(LangIndex == 0 || File->ReadOnly());
    column->SetParentFont(false);
    column->SetCaption(LangIndex == 0 ? ResStr(SNativeCaption) : File->LangEnglishName());
    // Relies on the new column being the last one. It completes the caption at once, so an English
    // native column reads "Native / English".
    UpdateColumnCaption(FGrid->Columns()->Count() - 1);
}

// Rebuilds all rows for the section the filter shows. Each branch takes the same path: copy the
// full list, filter it, sort what is left, set the row count and write names and values. It needs
// an open project and existing columns, and leaves switching off select events to its callers.
void TvdrLXMainForm::FillStringGrid() {
    THourglass hourglass;
    FGrid->SetEditorMode(false);
    TLEProject& project = *ActiveProject;
    TLPFilter& filter = project.Filter();
    FGrid->ClearRows();
    TVGridColumn* names = FGrid->Columns()->Count() > 0 ? FGrid->Columns()->Columns(0) : nullptr;
    switch (filter.ShownSection()) {
    case ssForms: {
        TLinearPropertyList& shown = project.ShownPropertyList();
        // Starting from the full list each time lets items come back that an earlier filter had
        // removed.
        shown.Assign(project.PropertyList());
        filter.Properties().FilterList(shown);
        // The filter has just been applied, so its mark of pending changes is cleared.
        filter.Properties().SetModified(false);
        project.Sorting().ApplyToPropList(shown, EditorOptions.FullNameCompare);
        if (names)
            names->SetCaption(ResStr(SPropertiesCaption));
        FGrid->SetRowCount(shown.Count());
        const bool formSelected = !filter.Properties().FormName().empty();
        for (int r = 0; r < shown.Count(); ++r) {
            FGrid->SetCells(0, r, PropertyRowName(*shown.Items(r), formSelected));
            FillRow(*FGrid, r, shown.Items(r));
        }
        break;
    }
    case ssUnits: {
        TLinearConstantList& shown = project.ShownConstantList();
        shown.Assign(project.ConstantList());
        filter.Constants().FilterList(shown);
        filter.Constants().SetModified(false);
        project.Sorting().ApplyToConstList(shown);
        if (names)
            names->SetCaption(ResStr(SConstantsCaption));
        FGrid->SetRowCount(shown.Count());
        // With one unit picked in the filter the short name is enough; otherwise the full name
        // tells apart equal names from different units.
        const bool unitSelected = !filter.Constants().UntName().empty();
        for (int r = 0; r < shown.Count(); ++r) {
            idiomatix::TLocConstant* item = shown.Items(r);
            FGrid->SetCells(
                0, r, unitSelected ? item->Name() : item->GetFullName(idiomatix::NAME_DIVIDER));
            FillRow(*FGrid, r, item);
        }
        break;
    }
    case ssExternal: {
        TLinearExternalList& shown = project.ShownExtItemsList();
        shown.Assign(project.ExtItemsList());
        filter.ExtItems().FilterList(shown);
        filter.ExtItems().SetModified(false);
        project.Sorting().ApplyToConstList(shown);
        if (names)
            names->SetCaption(ResStr(SExternalCaption));
        FGrid->SetRowCount(shown.Count());
        // The group plays the part here that the unit plays for constants.
        const bool groupSelected = !filter.ExtItems().GroupName().empty();
        for (int r = 0; r < shown.Count(); ++r) {
            idiomatix::TLocExtItem* item = shown.Items(r);
            FGrid->SetCells(
                0, r, groupSelected ? item->Name() : item->GetFullName(idiomatix::NAME_DIVIDER));
            FillRow(*FGrid, r, item);
        }
        break;
    }
    }
    // Starts at 1 because column 0 already carries the section's caption.
    for (int c = 1; c < FGrid->Columns()->Count(); ++c)
        UpdateColumnCaption(c);
    FGrid->SetFixedCols(1);
}

// Refills the grid and puts the cursor back on the item it was on. Without a visible grid or an
// open language file it does nothing.
void TvdrLXMainForm::RefreshGrid() {
    if (!FGrid || !FGrid->Visible() || !ActiveProject || ActiveProject->LangFiles().Count() == 0)
        return;
    FGrid->SetEditorMode(false);
    const int row = FGrid->EmptyRows() ? -1 : FGrid->Row();
    // This address is only compared after the refill and never followed, so the item may be gone
    // by then.
    const void* item = row >= 0 ? FGrid->RowData(row) : nullptr;
    const UnicodeString caption =
        FGrid->Columns()->Count() > 0 ? FGrid->Columns()->Columns(0)->Caption() : UnicodeString();
    {
        TSelectEventsOff off(AllowSelectEvents);
        FillStringGrid();
    }
    if (!FGrid->EmptyRows() && row >= 0) {
        // The fallback when the item is no longer shown: the same row number, cut to the last row.
        // Row 9 in a list that shrank to 4 rows becomes row 3.
        int target = std::min(row, FGrid->RowCount() - 1);
        // The caption of column 0 tells the section. If it changed, the old item belongs to
        // another list, so the search is skipped.
        if (FGrid->Columns()->Columns(0)->Caption() == caption)
            for (int r = 0; r < FGrid->RowCount(); ++r)
                if (FGrid->RowData(r) == item) {
                    target = r;
                    break;
                }
        FGrid->SetRow(target);
    }
    UpdateControls();
    UpdateCellCommands(FGrid->EmptyRows() ? 0 : FGrid->Col(),
                       FGrid->EmptyRows() ? 0 : FGrid->Row());
}

// An index outside the language columns, or a column without a file, is ignored, so callers need
// not check first. A modified German translation gets "German *".
void TvdrLXMainForm::UpdateColumnCaption(int Index) {
    if (!FGrid || Index <= 0 || Index >= FGrid->Columns()->Count())
        return;
    TVGridColumn* column = FGrid->Columns()->Columns(Index);
    auto* file = static_cast<TLangFile*>(column->Data());
    if (!file)
        return;
    UnicodeString caption = file->LangIndex() == 0
                                ? ResStr(SNativeCaption) + u" / " + file->LangEnglishName()
                                : file->LangEnglishName();
    if (file->Modified())
        caption += ResStr(SModifiedMark);
    if (caption != column->Caption())
        column->SetCaption(caption);
}

void TvdrLXMainForm::DoOpenProject(const UnicodeString& FileName, bool ShowNoLangMsg,
                                   bool AsLibrary) {
    THourglass hourglass;
    // If the close is refused, the open ends here without an error and before the new file is
    // touched.
    if (!CloseCurrentProject())
        return;
    {
        TSelectEventsOff off(AllowSelectEvents);
        try {
            ActiveProject->Open(FileName, AsLibrary, false);
            FGrid->Columns()->Clear();
            TVGridColumn* names = FGrid->Columns()->Add();
            names->SetCaption(ResStr(SPropertiesCaption));
            names->SetReadOnly(true);
            names->SetParentFont(false);
            AddLanguageColumn(ActiveProject->LangFiles().Items(0), 0);
            TLPFilter& filter = ActiveProject->Filter();
            // Picks a section that has something to show: no forms but 3 units and 2 external
            // groups gives the units, and only external groups gives the externals. With forms
            // present the filter's section stays as it is.
            if (ActiveProject->Forms().Count() == 0 && ActiveProject->Units().Count() == 0 &&
                ActiveProject->ExtGroups().Count() > 0)
                filter.SetShownSection(ssExternal);
            else if (ActiveProject->Forms().Count() == 0 && ActiveProject->Units().Count() > 0)
                filter.SetShownSection(ssUnits);
            ActiveProject->SetPEFileName(u"");
            UpdateControls();
            FillStringGrid();
            // An error here does not undo the open: the project stays with its native file and the
            // languages added so far.
            try {
                OpenLanguages(ShowNoLangMsg);
            } catch (const std::exception&) {
            }
            if (FGrid->Columns()->Count() > 1 && !FGrid->EmptyRows())
                FGrid->SetCol(1);
        } catch (...) {
            // Whatever was thrown, the half-opened project is reset and the grid emptied before
            // the error goes on to the caller.
            ActiveProject->Reinitialize();
            ClearGrid();
            UpdateControls();
            throw;
        }
    }
    LoadReopenList();
    UpdateControls();
    // File 0 is the native one, so a count above 1 means a translation is open. The first of them
    // sets the keyboard layout.
    if (ActiveProject->LangFiles().Count() > 1)
        win::ActivateKeyboardLayout(ActiveProject->LangFiles().Items(1)->KeyboardLayout());
}

// Looks for language files that belong to the native file, lets ChooseLanguages pick among them
// and adds a column for each one opened. The default keyboard layout is active during the message
// and the choice, and the previous one returns at the end.
void TvdrLXMainForm::OpenLanguages(bool ShowNoLangMsg) {
    const UnicodeString native = ActiveProject->NativeFileName();
    std::vector<UnicodeString> candidates;
    for (const UnicodeString& file : BatchLanguageFiles(native, u"")) {
        if (ActiveProject->LangAlreadyOpen(file))
            continue;
        // The file is loaded into a temporary just to ask whether it is native; one that cannot be
        // read is left out without a message.
        try {
            if (!TLangFile(file, true).IsNative())
                candidates.push_back(file);
        } catch (const std::exception&) {
        }
    }
    const win::HKL previous = win::ActivateKeyboardLayout(DefaultHKL);
    if (candidates.empty()) {
        if (ShowNoLangMsg)
            vcl::MessageDlg(ResStr(SNoLanguagesToOpen), vcl::mtInformation, {vcl::mbOK});
    } else {
        const std::vector<UnicodeString> chosen =
            ChooseLanguages ? ChooseLanguages(candidates) : candidates;
        for (const UnicodeString& file : chosen) {
            // Each file has its own handler, so one that fails shows its message and the loop goes
            // on with the next.
            try {
                ActiveProject->OpenLanguage(file, false);
                // The file just opened is expected at the end of the list. With only the native
                // file open before, it gets index 1 and grid column 2.
                const int index = ActiveProject->LangFiles().Count() - 1;
                AddLanguageColumn(ActiveProject->LangFiles().Items(index), index);
            } catch (const rtl::Exception& e) {
                vcl::MessageDlg(e.Message(), vcl::mtError, {vcl::mbOK});
            }
        }
        // Filled once after the loop, when all new columns exist, and not once per language.
        FillStringGrid();
    }
    win::ActivateKeyboardLayout(previous);
    UpdateControls();
}

// Answers true when no project is left open, also when there was none to begin with. False means
// that closing a language or the native file was refused; languages closed before that point stay
// closed.
bool TvdrLXMainForm::CloseCurrentProject() {
    const bool wasOpen = ActiveProject && ActiveProject->LangFiles().Count() > 0;
    if (!wasOpen)
        return true;
    SaveReopenList();
    FGrid->SetEditorMode(false);
    TSelectEventsOff off(AllowSelectEvents);
    if (chbShowNative())
        chbShowNative()->SetChecked(true);
    bool saveNative = false;
    idiomatix::TLangFileList& files = ActiveProject->LangFiles();
    // Going from last to first keeps the indexes of the files still to close. Language i was added
    // as column i + 1, so with 3 files i = 2 removes column 3 and then i = 1 removes column 2.
    for (int i = files.Count() - 1; i >= 1; --i) {
        bool allowClose = true;
        ActiveProject->CloseLanguage(i, allowClose);
        if (!allowClose) {
            RefreshGrid();
            return false;
        }
        if (FGrid->Columns()->Count() > i + 1)
            FGrid->Columns()->Delete(i + 1);
    }
    TLangFile* native = files.Items(0);
    // The question comes only for a native file that is both writable and modified. Cancel keeps
    // the project open, and No closes it without saving.
    if (!native->ReadOnly() && native->Modified()) {
        const vcl::TModalResult answer =
            vcl::MessageDlg(ResStr(SNativeModified), vcl::mtConfirmation, vcl::mbYesNoCancel);
        if (answer == vcl::mrCancel) {
            RefreshGrid();
            return false;
        }
        saveNative = answer == vcl::mrYes;
    }
    // Copied before Close because the refresh below needs them when the project is already closed.
    const bool isLibrary = ActiveProject->IsLibrary();
    const UnicodeString nativeFile = ActiveProject->NativeFileName();
    const UnicodeString peFile = ActiveProject->PEFileName();
    try {
        ActiveProject->Close(saveNative && !native->ReadOnly());
    } catch (const std::exception&) {
        ActiveProject->Reinitialize();
    }
    // Runs only when the option is on, the project is no library and its PE file is still on disk.
    // A failure does not change the answer, as the project is closed by then.
    if (EditorOptions.RefreshOnClose && !isLibrary && !peFile.empty() && rtl::FileExists(peFile)) {
        try {
            idiomatix::SyncAllDLLs(peFile, nativeFile, true, false);
        } catch (const std::exception&) {
        }
    }
    ClearGrid();
    UpdateControls();
    UpdateCellCommands(0, 0);
    return true;
}

void TvdrLXMainForm::miOpenProjectClick(rtl::TObject*) {
    vcl::TOpenDialog* dialog = OpenProjectDialog();
    dialog->SetInitialDir(WorkDir);
    const win::HKL previous = win::ActivateKeyboardLayout(DefaultHKL);
    if (!dialog->Execute()) {
        win::ActivateKeyboardLayout(previous);
        return;
    }
    const UnicodeString fileName = dialog->FileName();
    // The default layout is still active here; DoOpenProject switches to that of the first
    // translation if one is opened.
    DoOpenProject(fileName, true, false);
    // Reached only when the open did not throw, so after an error the dialog starts in the old
    // directory again.
    WorkDir = rtl::ExtractFilePath(fileName);
}

void TvdrLXMainForm::miCloseProjectClick(rtl::TObject*) {
    THourglass hourglass;
    // While this is set FormCloseQuery answers false, so the window cannot be closed in the middle
    // of the questions. It is reset on both the normal and the exception path.
    IsClosing = true;
    try {
        if (CloseCurrentProject()) {
            LoadReopenList();
            UpdateControls();
            win::ActivateKeyboardLayout(DefaultHKL);
        }
    } catch (...) {
        IsClosing = false;
        throw;
    }
    IsClosing = false;
}

void TvdrLXMainForm::chbShowNativeClick(rtl::TObject*) {
    // Column 1 is the native column, so with fewer than two columns there is nothing to show or
    // hide.
    if (!FGrid || FGrid->Columns()->Count() < 2 || !chbShowNative())
        return;
    FGrid->Columns()->Columns(1)->SetVisible(chbShowNative()->Checked());
}

} // namespace lexibench
