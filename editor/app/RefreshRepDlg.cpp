/*
 * Asks the user what to do with a phrase that the repository already holds. AskRepository makes a
 * fresh dialog for each question, Prepare fills it and sets the mode, and a button handler stores
 * FBookmark before it ends the modal loop. The caller gets the modal result and the bookmark,
 * whose meaning depends on the mode: a record number when refreshing, a list index when
 * translating. FPairs links the visible rows to their full texts and records.
 */
#include "editor/app/RefreshRepDlg.h"

#include <memory>

#include "editor/app/RepDialogs.h"
#include "editor/core/repform.h"
#include "platform/vcl/Dialogs.h"

namespace lexibench {

const vcl::TClassInfo& TdlgRepRefresh::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TdlgRepRefresh>(u"TdlgRepRefresh", &vcl::TForm::StaticClass())
            .Method(u"btnUpdateClick", &TdlgRepRefresh::btnUpdateClick)
            .Method(u"btnAddClick", &TdlgRepRefresh::btnAddClick)
            .Method(u"lbPairsClick", &TdlgRepRefresh::lbPairsClick)
            .Method(u"lbPairsDblClick", &TdlgRepRefresh::lbPairsDblClick);
    return info;
}

// BindControl raises when a control is missing or of another class, so the other methods use these
// pointers without checking them.
void TdlgRepRefresh::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    lblNative = BindControl<vcl::TLabel>(*this, u"lblNative");
    lblNativeName = BindControl<vcl::TLabel>(*this, u"lblNativeName");
    lblValue = BindControl<vcl::TLabel>(*this, u"lblValue");
    lblLangName = BindControl<vcl::TLabel>(*this, u"lblLangName");
    lbPairs = BindControl<vcl::TListBox>(*this, u"lbPairs");
    btnUpdate = BindControl<vcl::TButton>(*this, u"btnUpdate");
    btnAdd = BindControl<vcl::TButton>(*this, u"btnAdd");
    btnAddAll = BindControl<vcl::TButton>(*this, u"btnAddAll");
    btnSkip = BindControl<vcl::TButton>(*this, u"btnSkip");
    btnSkipAll = BindControl<vcl::TButton>(*this, u"btnSkipAll");
    btnCancel = BindControl<vcl::TButton>(*this, u"btnCancel");
}

void TdlgRepRefresh::Prepare(const UnicodeString& NativeText, const UnicodeString& Translation,
                             rtl::TStrings& Pairs, bool HideAllButtons, uint32_t NativeLocale,
                             uint32_t LangLocale, bool Refresh) {
    // Keeps a pointer to the caller's list, not a copy. The list must outlive the dialog's use and
    // keep its order, because rows are matched to it by index.
    FPairs = &Pairs;
    FRefresh = Refresh;
    FBookmark = 0;
    // The label takes a shortened text while the hint holds the whole of it.
    lblNative->SetCaption(RepShortText(NativeText, RepLabelTextLimit));
    lblNative->SetHint(NativeText);
    lblNativeName->SetCaption(RepLocaleLabel(NativeLocale));
    lblValue->SetCaption(RepShortText(Translation, RepLabelTextLimit));
    lblValue->SetHint(Translation);
    lblLangName->SetCaption(RepLocaleLabel(LangLocale));
    rtl::TStringList items;
    for (int i = 0; i < Pairs.Count(); ++i)
        items.AddObject(RepShortText(Pairs[i], 0), Pairs.Objects(i));
    lbPairs->SetItems(&items);
    lbPairs->SetItemIndex(Pairs.Count() > 0 ? 0 : -1);
    // Called directly so that the hint already fits the preselected first row before the user
    // clicks.
    lbPairsClick(lbPairs);
    // Translate mode hides Update and renames the Add buttons. Nothing here restores the refresh
    // look, so an instance prepared once for translating should not be prepared again for
    // refreshing.
    if (!Refresh) {
        SetCaption(STranslateCaption);
        btnUpdate->SetVisible(false);
        btnAdd->SetCaption(SReplaceButton);
        btnAddAll->SetCaption(SAllFirstsButton);
    }
    if (HideAllButtons) {
        btnAddAll->SetVisible(false);
        btnSkipAll->SetVisible(false);
        // Closes the gap left by the hidden buttons, working leftwards from Cancel. With Cancel at
        // 400 and both widths 75, Skip moves to 320 and Add to 240. Skip has to move first because
        // Add is placed from its new position.
        btnSkip->SetLeft(btnCancel->Left() - 5 - btnSkip->Width());
        btnAdd->SetLeft(btnSkip->Left() - 5 - btnAdd->Width());
    }
}

// The record number is stored in the object slot as a plain integer, not as a real object pointer.
// Returns 0 when there is no list or no valid selection.
int TdlgRepRefresh::SelectedRecord() const {
    const int index = lbPairs->ItemIndex();
    if (!FPairs || index < 0 || index >= FPairs->Count())
        return 0;
    return int(reinterpret_cast<intptr_t>(FPairs->Objects(index)));
}

void TdlgRepRefresh::btnUpdateClick(rtl::TObject*) {
    FBookmark = SelectedRecord();
    SetModalResult(vcl::mrYes);
}

// Ends with mrYes just as btnUpdateClick does, so in refresh mode the bookmark tells them apart: 0
// means add, a record number means update. In translate mode it is the selected index, or -1
// without a selection.
void TdlgRepRefresh::btnAddClick(rtl::TObject*) {
    FBookmark = FRefresh ? 0 : lbPairs->ItemIndex();
    SetModalResult(vcl::mrYes);
}

void TdlgRepRefresh::lbPairsClick(rtl::TObject*) {
    const int index = lbPairs->ItemIndex();
    lbPairs->SetHint(FPairs && index >= 0 && index < FPairs->Count() ? (*FPairs)[index]
                                                                     : UnicodeString());
}

// A double click stands for the main action of the mode: update the stored record when refreshing,
// take the translation when translating.
void TdlgRepRefresh::lbPairsDblClick(rtl::TObject* Sender) {
    if (FRefresh)
        btnUpdateClick(Sender);
    else
        btnAddClick(Sender);
}

namespace {

int AskRepository(const UnicodeString& NativeText, const UnicodeString& Translation,
                  rtl::TStrings& Pairs, bool HideAllButtons, int& Bookmark, uint32_t NativeLocale,
                  uint32_t LangLocale, bool Refresh) {
    auto dlg = CreateRepWindow<TdlgRepRefresh>();
    dlg->Prepare(NativeText, Translation, Pairs, HideAllButtons, NativeLocale, LangLocale, Refresh);
    const int result = dlg->ShowModal();
    // Copied out before dlg is destroyed, and written whatever the result. Prepare set it to 0,
    // which in translate mode is also the index of the first row, so callers must test the modal
    // result before using it.
    Bookmark = dlg->Bookmark();
    return result;
}

} // namespace

int AskRepositoryRefresh(const UnicodeString& NativeText, const UnicodeString& Translation,
                         rtl::TStrings& Pairs, bool HideAllButtons, int& Bookmark,
                         uint32_t NativeLocale, uint32_t LangLocale) {
    return AskRepository(NativeText, Translation, Pairs, HideAllButtons, Bookmark, NativeLocale,
                         LangLocale, true);
}

int AskRepositoryTranslation(const UnicodeString& NativeText, const UnicodeString& Translation,
                             rtl::TStrings& Pairs, bool HideAllButtons, int& Bookmark,
                             uint32_t NativeLocale, uint32_t LangLocale) {
    return AskRepository(NativeText, Translation, Pairs, HideAllButtons, Bookmark, NativeLocale,
                         LangLocale, false);
}

} // namespace lexibench
