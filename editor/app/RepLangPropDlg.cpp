/*
 * Lets the user pick a locale from a tree and keeps OK enabled only while the repository accepts
 * that choice. Init stores the repository, fills the tree and selects a starting node; later
 * selection changes go through tvLangChange to UpdateOK. The caller runs Init, then Execute, then
 * reads SelectedLocale. The help handler is kept apart from the form, so other dialogs can open
 * help topics through the same function.
 */
#include "editor/app/RepLangPropDlg.h"

#include "editor/app/RepDialogs.h"
#include "editor/core/repform.h"
#include "platform/vcl/Dialogs.h"
#include "vprocs/gui/VControlAdapters.h"

namespace lexibench {

namespace {

// The function-local static is constructed on first use, so a handler can be set even during
// static initialisation.
std::function<void(const UnicodeString&)>& HelpHandler() {
    static std::function<void(const UnicodeString&)> handler;
    return handler;
}

} // namespace

void SetRepositoryHelpHandler(std::function<void(const UnicodeString& Topic)> Handler) {
    HelpHandler() = std::move(Handler);
}

void ShowRepositoryHelp(const UnicodeString& Topic) {
    if (HelpHandler())
        HelpHandler()(Topic);
}

const vcl::TClassInfo& TdlgRepLangProp::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TdlgRepLangProp>(u"TdlgRepLangProp", &vcl::TForm::StaticClass())
            .Method(u"tvLangChange", &TdlgRepLangProp::tvLangChange)
            .Method(u"btnHelpClick", &TdlgRepLangProp::btnHelpClick);
    return info;
}

void TdlgRepLangProp::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    tvLang = BindControl<vcl::TTreeView>(*this, u"tvLang");
    btnOK = BindControl<vcl::TButton>(*this, u"btnOK");
}

void TdlgRepLangProp::Init(TVLangRepository* ALangRep, uint32_t ALangID, bool ANewLang) {
    // Stored before the tree is touched, because a selection change may run UpdateOK, which reads
    // it.
    FLangRep = ALangRep;
    FLangID = ALangID;
    SetCaption(ANewLang ? SAddNewLanguageCaption : SLanguagePropertiesCaption);
    vprocs::FillLocaleTreeView(*tvLang);
    vcl::TTreeNodes& nodes = *tvLang->Items();
    vcl::TTreeNode* selected = nullptr;
    // Stops at the first match. An ALangID of 0 matches nothing, since LocaleOfNode may return 0
    // too, and falls through to the first node.
    for (int i = 0; i < nodes.Count() && !selected; ++i)
        if (vprocs::LocaleOfNode(*nodes.Item(i)) == ALangID && ALangID != 0)
            selected = nodes.Item(i);
    if (!selected)
        selected = nodes.GetFirstNode();
    tvLang->SetSelected(selected);
    if (selected)
        selected->MakeVisible();
    UpdateOK();
}

bool TdlgRepLangProp::Execute() {
    return ShowModal() == vcl::mrOk;
}

uint32_t TdlgRepLangProp::SelectedLocale() const {
    const vcl::TTreeNode* node = tvLang->Selected();
    return node ? vprocs::LocaleOfNode(*node) : 0;
}

void TdlgRepLangProp::UpdateOK() {
    // Without a repository, as before Init, OK stays disabled.
    btnOK->SetEnabled(FLangRep && RepLangPropAllowed(*FLangRep, SelectedLocale()));
}

void TdlgRepLangProp::tvLangChange(rtl::TObject*, vcl::TTreeNode*) {
    UpdateOK();
}

void TdlgRepLangProp::btnHelpClick(rtl::TObject*) {
    ShowRepositoryHelp(RepositoryHelpTopic);
}

} // namespace lexibench
