#pragma once
// The export dialog: the file to write, the format's options, and (under "More  >>") the
// encoding and the forms, units and external groups to export. The writers are TextExport and
// XmlExport; the dialog only collects their options, asks before replacing a file and runs
// the chosen writer with its own progress.
#include <memory>

#include "editor/core/ExportDlg.h"
#include "platform/vcl/Forms.h"

class QObject;

namespace vcl {
class TButton;
class TCheckBox;
class TCheckListBox;
class TComboBox;
class TEdit;
class TPanel;
class TRadioGroup;
class TSaveDialog;
} // namespace vcl

namespace lexibench {

// The formats, as the main window's menu tags give them.
inline constexpr int ExportToTextFile = 1;
inline constexpr int ExportToXmlFile = 2;

inline constexpr const char16_t* ExportDialogRegKey = u"\\ExportDialog";
// The help topic of both exchange dialogs.
inline constexpr const char16_t* ExportImportHelpTopic = u"ExportImport";

class TdlgExport : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgExport)
  public:
    explicit TdlgExport(vcl::TComponent* Owner);
    ~TdlgExport() override;

    // Prepares the dialog for column LangIndex of ActiveProject and the format.
    void Initialize(int LangIndex, int ExportTo);
    // Shows the dialog modally; true when the export was written.
    bool Execute();

    // The controls of the form file.
    vcl::TEdit& edFileName() const;
    vcl::TRadioGroup& rbDelimiter() const;
    vcl::TCheckBox& chbIncludeId() const;
    vcl::TCheckBox& chbIncludeStrId() const;
    vcl::TCheckBox& chbIncludeNames() const;
    vcl::TRadioGroup& rbExport() const;
    vcl::TCheckBox& chbUntranslatable() const;
    vcl::TButton& btnOk() const;
    vcl::TButton& btnMore() const;
    vcl::TPanel& pnlMore() const;
    vcl::TComboBox& cmbSaveAs() const;
    vcl::TCheckListBox& clbForms() const;
    vcl::TCheckListBox& clbUnits() const;
    vcl::TCheckListBox& clbExtGroups() const;
    vcl::TSaveDialog& SaveDialog() const;

    // The options the controls hold now.
    TExportOptions Options() const;
    void UpdateControlState();

    void FormCreate(rtl::TObject* Sender);
    void FormShow(rtl::TObject* Sender);
    void FormCloseQuery(rtl::TObject* Sender);
    void FormResize(rtl::TObject* Sender);
    void edFileNameChange(rtl::TObject* Sender);
    void btnFileNameClick(rtl::TObject* Sender);
    void chbIncludeClick(rtl::TObject* Sender);
    void btnMoreClick(rtl::TObject* Sender);
    void btnOkClick(rtl::TObject* Sender);
    void btnHelpClick(rtl::TObject* Sender);
    void btnAllClick(rtl::TObject* Sender);
    void btnNoneClick(rtl::TObject* Sender);

  private:
    // Writes the file; false when the user cancelled.
    bool RunExport();
    void SaveState() const;

    int FLangIndex = 0;
    int FExportTo = ExportToTextFile;
    UnicodeString FDefExt = u".txt";
    int FHeightStd = 253;
    int FHeightMore = 453;
    bool FMoreShown = false;
    std::unique_ptr<QObject> FResizing;
};

} // namespace lexibench
