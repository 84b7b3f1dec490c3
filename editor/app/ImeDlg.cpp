/*
 * Lets the user choose an input method and its mode, translating between the "-- None --" entry on
 * screen and the empty name that callers hold. ChooseIme creates the form, whose construction
 * fills both lists, then Init selects the current values. The choice is read back only after OK,
 * so a cancel leaves the caller's variables as they were.
 */
#include "editor/app/ImeDlg.h"

#include <memory>

#include "editor/app/RepDialogs.h"
#include "editor/app/RepLangPropDlg.h"

namespace lexibench {

const vcl::TClassInfo& TdlgIME::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TdlgIME>(u"TdlgIME", &vcl::TForm::StaticClass())
            .Method(u"btnHelpClick", &TdlgIME::btnHelpClick);
    return info;
}

TdlgIME* TdlgIME::Create(vcl::TComponent* Owner) {
    return static_cast<TdlgIME*>(StaticClass().CreateComponent(Owner));
}

void TdlgIME::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    cbImeName = BindControl<vcl::TComboBox>(*this, u"cbImeName");
    cbimeMode = BindControl<vcl::TComboBox>(*this, u"cbimeMode");
    rtl::TStringList modes;
    for (const char16_t* mode : ImeModeNames)
        modes.Add(mode);
    // Init and ChosenMode cast between item index and TImeMode, so the list must keep the order of
    // the enumeration.
    cbimeMode->Items()->Assign(modes);
    FillImeNames(rtl::TStringList());
}

void TdlgIME::FillImeNames(const rtl::TStrings& Installed) {
    rtl::TStringList names;
    names.Add(SImeNone);
    names.AddStrings(Installed);
    cbImeName->Items()->Assign(names);
    cbImeName->SetItemIndex(0);
    cbImeName->SetText(SImeNone);
}

void TdlgIME::Init(const vcl::TImeName& Name, vcl::TImeMode Mode) {
    const int found = Name.empty() ? -1 : cbImeName->Items()->IndexOf(Name);
    // Not found (-1) and "-- None --" itself (0) both select item 0. The text is set after the
    // index because selecting an item changes the text, and a name that isn't in the list must
    // stay visible.
    cbImeName->SetItemIndex(found > 0 ? found : 0);
    cbImeName->SetText(Name.empty() ? UnicodeString(SImeNone) : Name);
    cbimeMode->SetItemIndex(int(Mode) < cbimeMode->Items()->Count() ? int(Mode) : 0);
}

vcl::TImeName TdlgIME::ChosenName() const {
    const UnicodeString text = cbImeName->Text();
    return text == SImeNone ? UnicodeString() : text;
}

vcl::TImeMode TdlgIME::ChosenMode() const {
    const int index = cbimeMode->ItemIndex();
    // With no mode selected the index is -1, which is no TImeMode; imDisable stands in for it.
    return index < 0 ? vcl::imDisable : vcl::TImeMode(index);
}

void TdlgIME::btnHelpClick(rtl::TObject*) {
    ShowRepositoryHelp(ImeHelpTopic);
}

bool ChooseIme(vcl::TImeName& Name, vcl::TImeMode& Mode) {
    std::unique_ptr<TdlgIME> dialog(TdlgIME::Create(nullptr));
    dialog->Init(Name, Mode);
    if (!dialog->Execute())
        return false;
    Name = dialog->ChosenName();
    Mode = dialog->ChosenMode();
    return true;
}

} // namespace lexibench
