#pragma once
// The floating window with the current item's native text. It is made at start and only
// hidden when closed; the main window's menu check and speed button follow its visibility
// through OnShownChanged.
#include <functional>

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace lexibench {

using rtl::UnicodeString;

inline constexpr const char16_t* NativeValueFormSubKey = u"\\NativeValueForm";

class TfrmNativeValue : public vcl::TForm {
    VCL_DECLARE_CLASS(TfrmNativeValue)
  public:
    explicit TfrmNativeValue(vcl::TComponent* Owner) : vcl::TForm(Owner) {}
    void AfterConstruction() override;

    static TfrmNativeValue* Create(vcl::TComponent* Owner);

    void SetNativeText(const UnicodeString& Text);

    // Called with true when the window is shown and false when it is hidden.
    std::function<void(bool Shown)> OnShownChanged;

    void FormShow(rtl::TObject* Sender);
    void FormHide(rtl::TObject* Sender);
    void FormClose(rtl::TObject* Sender, vcl::TCloseAction& Action);
    void chbWordWrapClick(rtl::TObject* Sender);

    vcl::TMemo* mmText = nullptr;
    vcl::TCheckBox* chbWordWrap = nullptr;

  private:
    void ApplyWordWrap();
};

} // namespace lexibench
