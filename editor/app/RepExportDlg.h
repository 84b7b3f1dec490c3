#pragma once
// The repository export dialog: the base locale, the languages, the strings format of the
// table format and the file; after OK the main window calls the writer of its format.
#include "editor/core/RepExportDlg.h"
#include "platform/vcl/CheckLst.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace lexibench {

class TdlgRepExport : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgRepExport)
  public:
    explicit TdlgRepExport(vcl::TComponent* Owner) : vcl::TForm(Owner) {}
    void AfterConstruction() override;

    // Prepares the dialog for ActiveRepository in the format's mode and shows it; true for OK.
    bool Execute(bool isTMX);
    // Fills the dialog without showing it.
    void Prepare(bool isTMX);
    // What the controls say.
    TRepExportOptions Options() const;
    // The writers, on ActiveRepository.
    TRepExportResult ExportToTMX();
    TRepExportResult ExportToXML();

    void cbBaseLocaleChange(rtl::TObject* Sender);
    void lbLangClickCheck(rtl::TObject* Sender);
    void edFileNameChange(rtl::TObject* Sender);
    void btnFileNameClick(rtl::TObject* Sender);
    void btnOKClick(rtl::TObject* Sender);
    void btnHelpClick(rtl::TObject* Sender);

    vcl::TComboBox* cbBaseLocale = nullptr;
    vcl::TCheckListBox* lbLang = nullptr;
    vcl::TRadioGroup* rgStrFormat = nullptr;
    vcl::TEdit* edFileName = nullptr;
    vcl::TSaveDialog* SaveDialog = nullptr;
    vcl::TButton* btnOK = nullptr;

  private:
    void UpdateOK();
    uint32_t BaseLocale() const;
    std::vector<uint32_t> CheckedLocales() const;
};

} // namespace lexibench
