/*
 * Shows problem text in a memo, copies it to the clipboard on request and remembers where the
 * window stood. The placement is loaded once at construction and saved whenever the form's hide
 * event runs, while Init can replace the text at any time between.
 */
#include "editor/app/TAPIProblemsDlg.h"

#include "editor/app/RepDialogs.h"
#include "editor/core/Global.h"
#include "platform/vcl/Clipbrd.h"

namespace lexibench {

namespace {

constexpr const char16_t* PositionValue = u"Position";

// Loading and saving both build the key here, so they can't drift apart.
UnicodeString PlacementKey() {
    return EditorRegKey + TAPIProblemsSubKey;
}

} // namespace

const vcl::TClassInfo& TdlgTAPIProblems::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TdlgTAPIProblems>(u"TdlgTAPIProblems", &vcl::TForm::StaticClass())
            .Method(u"FormHide", &TdlgTAPIProblems::FormHide)
            .Method(u"btnCopyClick", &TdlgTAPIProblems::btnCopyClick);
    return info;
}

TdlgTAPIProblems* TdlgTAPIProblems::Create(vcl::TComponent* Owner) {
    return static_cast<TdlgTAPIProblems*>(StaticClass().CreateComponent(Owner));
}

void TdlgTAPIProblems::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    mmErrors = BindControl<vcl::TMemo>(*this, u"mmErrors");
    btnCopy = BindControl<vcl::TButton>(*this, u"btnCopy");
    btnOK = BindControl<vcl::TButton>(*this, u"btnOK");
    // An adapter that gives the placement functions access to this form; it is needed just for the
    // call.
    TPlacedControl placed(*this);
    vprocs::LoadFormPlacement(placed, PlacementKey(), PositionValue);
}

void TdlgTAPIProblems::Init(const UnicodeString& Text) {
    // Replaces the earlier text rather than adding to it.
    mmErrors->Lines()->SetText(Text);
}

void TdlgTAPIProblems::FormHide(rtl::TObject*) {
    TPlacedControl placed(*this);
    vprocs::SaveFormPlacement(placed, PlacementKey(), PositionValue);
}

void TdlgTAPIProblems::btnCopyClick(rtl::TObject*) {
    vcl::Clipboard().SetAsText(mmErrors->Lines()->Text());
}

} // namespace lexibench
