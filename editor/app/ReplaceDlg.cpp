/*
 * Steps through the matches of a replace search and changes them one by one in the grid's in-place
 * editor. A search button leads to Search, which moves to a match, selects its text and lets
 * UpdateState decide whether it may be replaced. Replacing edits the selection, commits the whole
 * cell text and searches on. The search data and the host callbacks belong to the caller's setup
 * and must be in place before the window is shown.
 */
#include "editor/app/ReplaceDlg.h"

#include <QObject>

#include "editor/app/DialogParts.h"
#include "editor/app/FindDlg.h"
#include "platform/vcl/Dialogs.h"
#include "runtime/LocStorage.h"
#include "vprocs/gui/vstrgrid.h"

namespace lexibench {

// The cheap editor checks come first, and the indexes are checked before they are used to reach
// row data, cell type and column. A row without an item skips the untranslatable test but must
// still pass the others.
bool ReplaceAllowed(vprocs::TVStringGrid& Grid) {
    const vprocs::TVSGInplaceEdit* editor = Grid.InplaceEditor();
    if (!Grid.EditorMode() || !editor || editor->SelLength() == 0)
        return false;
    const int col = Grid.Col(), row = Grid.Row();
    if (col < 0 || row < 0 || row >= Grid.RowCount())
        return false;
    if (auto* item = static_cast<const idiomatix::TLocItem*>(Grid.RowData(row)))
        if (item->GetAttribute(idiomatix::LOC_ATTR_UNTRANSLATABLE))
            return false;
    if (Grid.CellType(col, row) != vprocs::vtString)
        return false;
    if (Grid.CellOptions(col, row).Contains(vprocs::voReadOnly))
        return false;
    return !Grid.VisibleColumns().Items(col)->ReadOnly();
}

const vcl::TClassInfo& TdlgReplace::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TdlgReplace>(u"TdlgReplace", &vcl::TForm::StaticClass())
            .Method(u"FormShow", &TdlgReplace::FormShow)
            .Method(u"btnFindNextClick", &TdlgReplace::btnFindNextClick)
            .Method(u"btnFindPrevClick", &TdlgReplace::btnFindPrevClick)
            .Method(u"btnReplaceClick", &TdlgReplace::btnReplaceClick);
    return info;
}

TdlgReplace::TdlgReplace(vcl::TComponent* Owner) : vcl::TForm(Owner) {}
TdlgReplace::~TdlgReplace() = default;

void TdlgReplace::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    btnFindNext = &Part<vcl::TButton>(*this, u"btnFindNext");
    btnFindPrev = &Part<vcl::TButton>(*this, u"btnFindPrev");
    btnReplace = &Part<vcl::TButton>(*this, u"btnReplace");
    btnAll = &Part<vcl::TButton>(*this, u"btnAll");
}

vprocs::TVStringGrid* TdlgReplace::Grid() const {
    return FReplaceData ? FReplaceData->Grid() : nullptr;
}

void TdlgReplace::UpdateState() {
    vprocs::TVStringGrid* grid = Grid();
    const bool allowed = grid && ReplaceAllowed(*grid);
    btnReplace->SetEnabled(allowed);
    // Sends Escape to the editor, as if the user had pressed it, so a cell that may not be
    // replaced doesn't stay open for editing.
    if (!allowed && grid && grid->EditorMode())
        if (vprocs::TVSGInplaceEdit* editor = grid->InplaceEditor()) {
            uint16_t key = vcl::VK_ESCAPE;
            editor->KeyDown(key, {});
        }
}

void TdlgReplace::FormShow(rtl::TObject*) {
    // Both buttons start enabled; UpdateState below then corrects the replace button for the
    // current cell.
    btnReplace->SetEnabled(true);
    btnAll->SetEnabled(true);
    // Losing the activation hands the focus back to this window.
    FDeactivateWatch = WatchWindow(*this, weDeactivate, [this] { FocusControl(*this); });
    UpdateState();
}

void TdlgReplace::Search(bool Forward) {
    if (!FReplaceData)
        return;
    // A negative result means no further match. The message then goes through the find dialog,
    // with a null font if the host supplies none.
    if (FReplaceData->FindNext(Forward) < 0)
        FindDialog().ShowNFMessage(FReplaceData->FindText(),
                                   FHost.ActiveColumnFont ? FHost.ActiveColumnFont() : nullptr);
    else
        FReplaceData->ShowFoundText();
    if (FHost.RefreshStatus)
        FHost.RefreshStatus();
    UpdateState();
}

void TdlgReplace::btnFindNextClick(rtl::TObject*) {
    Search(true);
}

void TdlgReplace::btnFindPrevClick(rtl::TObject*) {
    Search(false);
}

void TdlgReplace::btnReplaceClick(rtl::TObject*) {
    vprocs::TVStringGrid* grid = Grid();
    // Checked again at the click, because the selection or the cell may have changed since
    // UpdateState last ran.
    if (!grid || !ReplaceAllowed(*grid))
        return;
    vprocs::TVSGInplaceEdit* editor = grid->InplaceEditor();
    // Replaces just the selected part. It must come before the commit, which reads the editor's
    // whole text: with "cat" selected in "a cat" and "dog" as the new text, "a dog" is stored.
    editor->SetSelText(FReplaceData->ReplaceText());
    const int col = grid->Col(), row = grid->Row();
    if (FHost.CommitEdit)
        FHost.CommitEdit(col, row, editor->Text());
    else if (grid->OnSetEditText)
        grid->OnSetEditText(grid, col, row, editor->Text());
    if (FHost.RefreshStatus)
        FHost.RefreshStatus();
    // Goes on only after the commit, since the search may move the grid to another cell.
    Search(true);
}

void RegisterReplaceWindow() {
    vcl::RegisterStandardClasses();
    vcl::RegisterClass(TdlgReplace::StaticClass());
}

int ShowReplaceWindow(TVReplaceData& ReplaceData, TReplaceHost Host) {
    RegisterReplaceWindow();
    std::unique_ptr<TdlgReplace> dlg(
        static_cast<TdlgReplace*>(TdlgReplace::StaticClass().CreateComponent(nullptr)));
    // Set before ShowModal because FormShow calls UpdateState, which reaches the grid through this
    // pointer. The form doesn't own the data; it is destroyed on return, while the caller's
    // reference is still valid.
    dlg->SetReplaceData(&ReplaceData);
    dlg->SetHost(std::move(Host));
    return dlg->ShowModal();
}

} // namespace lexibench
