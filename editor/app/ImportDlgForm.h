#pragma once
// The import dialog, made once as dlgImport and reused for every import: the file to read,
// how its entries are matched, and (under "More  >>") the forms, units and external groups to
// take. The file is examined (ImportPreprocess) once the shown dialog has painted and again on
// every change of the file name; only then is OK allowed. The readers are TextImport,
// XmlImport, LangFileImport and TmxImport.
#include <memory>

#include "editor/core/ImportDlg.h"
#include "editor/core/ImportPreprocess.h"
#include "platform/vcl/Forms.h"

class QObject;

namespace vcl {
class TButton;
class TCheckBox;
class TCheckListBox;
class TEdit;
class TOpenDialog;
class TPanel;
class TRadioGroup;
} // namespace vcl

namespace lexibench {

inline constexpr const char16_t* ImportDialogRegKey = u"\\ImportDialog";

class TdlgImport : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgImport)
  public:
    explicit TdlgImport(vcl::TComponent* Owner);
    ~TdlgImport() override;

    // Prepares the dialog for target column LangIndex of ActiveProject and the source kind;
    // the file is examined when the dialog is next shown.
    void Initialize(int LangIndex, int ImportFrom);
    // Shows the dialog modally; true when an import ran.
    bool Execute();

    vcl::TEdit& edFileName() const;
    vcl::TRadioGroup& rbSync() const;
    vcl::TCheckBox& chbChangeTranslated() const;
    vcl::TCheckBox& chbImportUntranslated() const;
    vcl::TButton& btnOk() const;
    vcl::TButton& btnMore() const;
    vcl::TPanel& pnlMore() const;
    vcl::TCheckListBox& clbForms() const;
    vcl::TCheckListBox& clbUnits() const;
    vcl::TCheckListBox& clbExtGroups() const;
    vcl::TOpenDialog& OpenDialog() const;

    // What the last examination found.
    const TImportPreview& Preview() const { return *FPreview; }
    bool Preprocessed() const { return FPreprocessed; }
    // Examines the file named in edFileName and fills the lists.
    void Preprocess();
    void UpdateControlState();

    void FormCreate(rtl::TObject* Sender);
    void FormShow(rtl::TObject* Sender);
    void FormCloseQuery(rtl::TObject* Sender);
    void edFileNameChange(rtl::TObject* Sender);
    void btnFileNameClick(rtl::TObject* Sender);
    void btnMoreClick(rtl::TObject* Sender);
    void btnOkClick(rtl::TObject* Sender);
    void btnHelpClick(rtl::TObject* Sender);
    void btnAllClick(rtl::TObject* Sender);
    void btnNoneClick(rtl::TObject* Sender);
    void clbClickCheck(rtl::TObject* Sender);

  private:
    bool RunImport();
    bool Importable() const;
    bool IsNativeTarget() const { return FLangIndex == 0; }

    int FLangIndex = 0;
    int FLangCodePage = 0;
    int FImportFrom = isText;
    int FHeightStd = 0;
    int FHeightMore = 0;
    bool FPreprocessed = false;
    bool FNeedPreprocessing = false;
    bool FMoreMode = false;
    bool FInitializing = false;
    // The last file chosen; kept while the program runs.
    UnicodeString FFileName;
    // The name in edFileName when its last change was handled.
    UnicodeString FEditedName;
    std::unique_ptr<TImportPreview> FPreview;
    // Cancels a pending examination when the dialog goes.
    std::unique_ptr<QObject> FPending;
};

// The one import dialog; made by the program at start.
extern TdlgImport* dlgImport;

} // namespace lexibench
