#pragma once
// The list of machine-translation problems: one line per failed item, a button that copies
// the whole list to the clipboard, and a placement kept in the editor key. One window is made
// at start; the main window fills it with Init and shows it.
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace lexibench {

using rtl::UnicodeString;

inline constexpr const char16_t* TAPIProblemsSubKey = u"\\TAPIProblemsForm";

class TdlgTAPIProblems : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgTAPIProblems)
  public:
    explicit TdlgTAPIProblems(vcl::TComponent* Owner) : vcl::TForm(Owner) {}
    void AfterConstruction() override;

    // The dialog made from its form file.
    static TdlgTAPIProblems* Create(vcl::TComponent* Owner);

    // Puts Text into the memo, one line per line break.
    void Init(const UnicodeString& Text);

    void FormHide(rtl::TObject* Sender);
    void btnCopyClick(rtl::TObject* Sender);

    vcl::TMemo* mmErrors = nullptr;
    vcl::TButton* btnCopy = nullptr;
    vcl::TButton* btnOK = nullptr;
};

} // namespace lexibench
