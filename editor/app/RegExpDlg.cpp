/*
 * Lets the user edit one regular expression in a modal dialog. EditRegExp creates the form,
 * Execute moves the text into the edit and back, and the class registers itself during static
 * initialisation.
 */
#include "editor/app/RegExpDlg.h"

#include <memory>

#include "editor/app/RepDialogs.h"
#include "platform/vcl/Dialogs.h"

namespace lexibench {

const vcl::TClassInfo& TdlgRegExp::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TdlgRegExp>(u"TdlgRegExp", &vcl::TForm::StaticClass());
    return info;
}

TdlgRegExp* TdlgRegExp::Create(vcl::TComponent* Owner) {
    return static_cast<TdlgRegExp*>(StaticClass().CreateComponent(Owner));
}

void TdlgRegExp::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    edExp = BindControl<vcl::TEdit>(*this, u"edExp");
    reSyntax = BindControl<vcl::TMemo>(*this, u"reSyntax");
    btnOK = BindControl<vcl::TButton>(*this, u"btnOK");
    btnCancel = BindControl<vcl::TButton>(*this, u"btnCancel");
}

bool TdlgRegExp::Execute(UnicodeString& ARegExp) {
    edExp->SetText(ARegExp);
    // Any result other than mrOk, closing the window included, leaves the caller's expression
    // untouched. The text is handed back as typed, with no syntax check here.
    if (ShowModal() != vcl::mrOk)
        return false;
    ARegExp = edExp->Text();
    return true;
}

bool EditRegExp(UnicodeString& ARegExp) {
    // Created without an owner, so the unique_ptr alone frees the form.
    std::unique_ptr<TdlgRegExp> dlg(TdlgRegExp::Create(nullptr));
    return dlg->Execute(ARegExp);
}

namespace {

// The program makes its windows by class name.
[[maybe_unused]] const bool TdlgRegExpRegistered =
    (vcl::RegisterClass(TdlgRegExp::StaticClass()), true);

} // namespace

} // namespace lexibench
