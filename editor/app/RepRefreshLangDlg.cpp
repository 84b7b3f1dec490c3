/*
 * Settles which repository locales stand for a pair of requested ones, asking the user only when
 * there is a real choice. Execute tries the exact locales first, then collects candidates into two
 * string lists that feed the combo boxes, and shows the form if either list has more than one
 * entry. The chosen locales travel back through the reference parameters, and FCancelPressed tells
 * a cancel from other ways of closing.
 */
#include "editor/app/RepRefreshLangDlg.h"

#include "editor/app/Lgedmain.h"
#include "editor/app/RepDialogs.h"
#include "editor/core/repform.h"
#include "platform/vcl/Dialogs.h"
#include "vprocs/VLocales.h"

namespace lexibench {

const vcl::TClassInfo& TdlgRepRefreshLang::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TdlgRepRefreshLang>(u"TdlgRepRefreshLang", &vcl::TForm::StaticClass());
    return info;
}

TdlgRepRefreshLang::TdlgRepRefreshLang(vcl::TComponent* Owner)
    : vcl::TForm(Owner), FList1(std::make_unique<rtl::TStringList>()),
      FList2(std::make_unique<rtl::TStringList>()) {}

TdlgRepRefreshLang::~TdlgRepRefreshLang() = default;

void TdlgRepRefreshLang::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    cbNative = BindControl<vcl::TComboBox>(*this, u"cbNative");
    cbCurrent = BindControl<vcl::TComboBox>(*this, u"cbCurrent");
    chbDontAsk = BindControl<vcl::TCheckBox>(*this, u"chbDontAsk");
}

namespace {

// The locale travels as the object of its list entry, so ChosenLocale can read it back without
// parsing the name. A combo with fewer than two entries is disabled, as it offers no choice.
void FillChoice(vcl::TComboBox& Combo, rtl::TStringList& List,
                const std::vector<uint32_t>& Locales) {
    List.Clear();
    for (uint32_t l : Locales)
        List.AddObject(vprocs::LocaleLangName(l), vprocs::LCIDToObject(l));
    Combo.Items()->Assign(List);
    Combo.SetItemIndex(0);
    Combo.SetEnabled(List.Count() > 1);
}

// An index outside the list, such as -1 for no selection or an empty list, keeps the caller's
// locale.
uint32_t ChosenLocale(const vcl::TComboBox& Combo, uint32_t Default) {
    const int index = Combo.ItemIndex();
    if (index < 0 || index >= Combo.Items()->Count())
        return Default;
    return vprocs::ObjectToLCID(Combo.Items()->Objects(index));
}

} // namespace

bool TdlgRepRefreshLang::Execute(uint32_t& Loc1, uint32_t& Loc2, bool Plural) {
    // Reset first, so that an early return doesn't report the cancel of an earlier call.
    FCancelPressed = false;
    chbDontAsk->SetVisible(!Plural);
    if (!ActiveRepository)
        return true;
    TVLangRepository& Repository = *ActiveRepository;
    const vprocs::TVFieldList& fields = Repository.Fields();
    // Both locales must be found; if one is missing, both combos are filled.
    if (fields.FindByLocale(Loc1, true) && fields.FindByLocale(Loc2, true))
        return true;
    FillChoice(*cbNative, *FList1, RepLocaleCandidates(Repository, Loc1));
    FillChoice(*cbCurrent, *FList2, RepLocaleCandidates(Repository, Loc2));
    if (FList1->Count() <= 1 && FList2->Count() < 2)
        return true;
    const int result = ShowModal();
    FCancelPressed = result == vcl::mrCancel;
    if (result != vcl::mrOk)
        return false;
    // Written only after OK, so a cancelled dialog leaves the caller's locales as they were.
    Loc1 = ChosenLocale(*cbNative, Loc1);
    Loc2 = ChosenLocale(*cbCurrent, Loc2);
    return true;
}

} // namespace lexibench
