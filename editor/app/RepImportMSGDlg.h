#pragma once
// The glossary import dialog: the file and the two languages of its first and third fields.
// The main window imports the file after OK (TVLangRepository::ImportMSGlossary).
#include <cstdint>

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace lexibench {

class TdlgRepImportMSGlossary : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgRepImportMSGlossary)
  public:
    explicit TdlgRepImportMSGlossary(vcl::TComponent* Owner) : vcl::TForm(Owner) {}
    void AfterConstruction() override;

    uint16_t Locale1() const;
    uint16_t Locale2() const;
    rtl::UnicodeString FileName() const { return edGlossaryFile->Text(); }

    void FormClose(rtl::TObject* Sender, vcl::TCloseAction& Action);
    void btnFileNameClick(rtl::TObject* Sender);
    void edGlossaryFileChange(rtl::TObject* Sender);
    void cbLanguage2Change(rtl::TObject* Sender);
    void btnHelpClick(rtl::TObject* Sender);

    vcl::TEdit* edGlossaryFile = nullptr;
    vcl::TOpenDialog* OpenDialog = nullptr;
    vcl::TComboBox* cbLanguage1 = nullptr;
    vcl::TComboBox* cbLanguage2 = nullptr;
    vcl::TButton* btnOK = nullptr;

  private:
    void UpdateOK();
};

} // namespace lexibench
