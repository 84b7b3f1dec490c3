#pragma once
// The regular expression of the view filter, with a reference of the syntax beside the edit.
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace lexibench {

using rtl::UnicodeString;

class TdlgRegExp : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgRegExp)
  public:
    explicit TdlgRegExp(vcl::TComponent* Owner) : vcl::TForm(Owner) {}
    void AfterConstruction() override;

    static TdlgRegExp* Create(vcl::TComponent* Owner);

    // Shows ARegExp in the edit; on OK ARegExp takes the edited text and the result is true.
    bool Execute(UnicodeString& ARegExp);

    vcl::TEdit* edExp = nullptr;
    vcl::TMemo* reSyntax = nullptr;
    vcl::TButton* btnOK = nullptr;
    vcl::TButton* btnCancel = nullptr;
};

// Runs the dialog once on ARegExp; the main window's filter entry point.
bool EditRegExp(UnicodeString& ARegExp);

} // namespace lexibench
