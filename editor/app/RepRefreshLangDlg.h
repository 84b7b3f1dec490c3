#pragma once
// Chooses the repository locales that stand for the native language and for the language
// being added, when the repository keeps them under other locales of the same language.
#include <cstdint>
#include <memory>

#include "editor/core/langrep.h"
#include "platform/rtl/Classes.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace lexibench {

class TdlgRepRefreshLang : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgRepRefreshLang)
  public:
    explicit TdlgRepRefreshLang(vcl::TComponent* Owner);
    ~TdlgRepRefreshLang() override;
    void AfterConstruction() override;

    // The search locale in Loc1 and the target locale in Loc2. True without a dialog when
    // there is nothing to choose; False when the dialog was not closed with OK.
    // Works on ActiveRepository (none: nothing to choose).
    bool Execute(uint32_t& Loc1, uint32_t& Loc2, bool Plural);
    bool CancelPressed() const { return FCancelPressed; }

    vcl::TComboBox* cbNative = nullptr;
    vcl::TComboBox* cbCurrent = nullptr;
    vcl::TCheckBox* chbDontAsk = nullptr;

  private:
    std::unique_ptr<rtl::TStringList> FList1;
    std::unique_ptr<rtl::TStringList> FList2;
    bool FCancelPressed = false;
};

} // namespace lexibench
