#pragma once
// The start dialog: switches localization on for a project, with the project's base language,
// the folder of its language files and whether the localization API is added to it.
#include <cstdint>

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace wizlet {

class TdlgLocStart : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgLocStart)
  public:
    explicit TdlgLocStart(vcl::TComponent* Owner) : vcl::TForm(Owner) {}
    void AfterConstruction() override;
    // Fills the base languages and presets English.
    void Init();
    uint16_t BaseLangID() const;
    void SetBaseLangID(uint16_t Value);

    vcl::TComboBox* cbBaseLocale = nullptr;
    vcl::TEdit* edLangFolder = nullptr;
    vcl::TCheckBox* cbAddAPI = nullptr;
    vcl::TButton* btnOK = nullptr;
    vcl::TButton* btnCancel = nullptr;
};

} // namespace wizlet
