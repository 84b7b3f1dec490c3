/*
 * Shows a text in a memo with optional word wrap and remembers where the window stood. Closing
 * only hides the window, and hiding saves the placement that the next construction loads. Showing
 * and hiding are both reported through OnShownChanged, which may be left unset.
 */
#include "editor/app/NtvValueForm.h"

#include "editor/app/RepDialogs.h"
#include "editor/core/Global.h"

namespace lexibench {

namespace {

constexpr const char16_t* PositionValue = u"Position";

UnicodeString PlacementKey() {
    return EditorRegKey + NativeValueFormSubKey;
}

} // namespace

const vcl::TClassInfo& TfrmNativeValue::StaticClass() {
    // Handlers are registered by name as text, so renaming a method means keeping the string that
    // the form's events refer to.
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TfrmNativeValue>(u"TfrmNativeValue", &vcl::TForm::StaticClass())
            .Method(u"FormShow", &TfrmNativeValue::FormShow)
            .Method(u"FormHide", &TfrmNativeValue::FormHide)
            .Method(u"FormClose", &TfrmNativeValue::FormClose)
            .Method(u"chbWordWrapClick", &TfrmNativeValue::chbWordWrapClick);
    return info;
}

TfrmNativeValue* TfrmNativeValue::Create(vcl::TComponent* Owner) {
    return static_cast<TfrmNativeValue*>(StaticClass().CreateComponent(Owner));
}

void TfrmNativeValue::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    // The controls must be bound before ApplyWordWrap, which uses both pointers without a check.
    mmText = BindControl<vcl::TMemo>(*this, u"mmText");
    chbWordWrap = BindControl<vcl::TCheckBox>(*this, u"chbWordWrap");
    ApplyWordWrap();
    TPlacedControl placed(*this);
    vprocs::LoadFormPlacement(placed, PlacementKey(), PositionValue);
}

void TfrmNativeValue::SetNativeText(const UnicodeString& Text) {
    mmText->Lines()->SetText(Text);
}

void TfrmNativeValue::ApplyWordWrap() {
    const bool wrap = chbWordWrap->Checked();
    mmText->SetWordWrap(wrap);
    // Wrapped lines never run past the right edge, so the horizontal bar is needed only without
    // wrapping.
    mmText->SetScrollBars(wrap ? vcl::ssVertical : vcl::ssBoth);
}

void TfrmNativeValue::FormShow(rtl::TObject*) {
    if (OnShownChanged)
        OnShownChanged(true);
}

void TfrmNativeValue::FormHide(rtl::TObject*) {
    TPlacedControl placed(*this);
    vprocs::SaveFormPlacement(placed, PlacementKey(), PositionValue);
    if (OnShownChanged)
        OnShownChanged(false);
}

void TfrmNativeValue::FormClose(rtl::TObject*, vcl::TCloseAction& Action) {
    // Hiding keeps the object and its controls alive for later SetNativeText calls, and leads to
    // FormHide, where the placement is saved.
    Action = vcl::caHide;
}

void TfrmNativeValue::chbWordWrapClick(rtl::TObject*) {
    ApplyWordWrap();
}

} // namespace lexibench
