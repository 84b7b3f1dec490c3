#pragma once
// The dialog that edits the main grid's search state: the text to find (and in replace mode
// the text to put in its place), the match options and the direction. The rules that need no
// window (the not-found message, the enabling) are free functions beside it.
#include "editor/app/FindRepl.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace lexibench {

inline constexpr const char16_t* SFindCaption = u"Find";
inline constexpr const char16_t* SFindButton = u"&Find";
inline constexpr const char16_t* SReplaceCaption = u"Replace";
inline constexpr const char16_t* SStartButton = u"&Start";
inline constexpr const char16_t* SSearchNotFound = u"Search string \"%s\" not found";
inline constexpr const char16_t* SFindHelpTopic = u"SearchingReplacing";

// The searched text as the not-found message shows it: each line break (CR LF, LF or CR)
// becomes one blank.
UnicodeString NotFoundText(const UnicodeString& AText);
// The three lines of the not-found message: the text before "%s", the searched text on one
// line, the text after "%s" (the two framing texts trimmed).
void NotFoundLines(const UnicodeString& AText, rtl::TStrings& Lines);

class TdlgFind : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgFind)
  public:
    explicit TdlgFind(vcl::TComponent* Owner) : vcl::TForm(Owner) {}
    void AfterConstruction() override;

    // Find mode over FindData; true when closed by "&Find".
    bool ExecuteFind(TVFindData* FindData);
    // Replace mode over ReplaceData; mrOk ("&Start"), mrAll or mrCancel.
    int ExecuteReplace(TVReplaceData* ReplaceData);
    // Tells that AText was not found, the text shown in AFont (the searched column's font).
    void ShowNFMessage(const UnicodeString& AText, const vcl::TFont* AFont);

    UnicodeString Text() const { return edWhat->Text(); }
    void SetText(const UnicodeString& Value);
    bool FindMode() const { return FFindMode; }
    int HeightFind() const { return FHeightFind; }
    int HeightReplace() const { return FHeightReplace; }

    // Told when the dialog is hidden and when it is shown. They are the dialog's own
    // notifications; the form's hide and show events drive them.
    vcl::TNotifyEvent OnDialogClose;
    vcl::TNotifyEvent OnDialogShow;

    void FormShow(rtl::TObject* Sender);
    void FormClose(rtl::TObject* Sender, vcl::TCloseAction& Action);
    void FormHide(rtl::TObject* Sender);
    void edWhatChange(rtl::TObject* Sender);
    void chbCellClick(rtl::TObject* Sender);
    void rbDirectionClick(rtl::TObject* Sender);
    void btnFindClick(rtl::TObject* Sender);
    void btnAllClick(rtl::TObject* Sender);
    void btnHelpClick(rtl::TObject* Sender);

    vcl::TEdit* edWhat = nullptr;
    vcl::TLabel* lblWith = nullptr;
    vcl::TEdit* edWith = nullptr;
    vcl::TCheckBox* chbWord = nullptr;
    vcl::TCheckBox* chbCell = nullptr;
    vcl::TCheckBox* chbCase = nullptr;
    vcl::TCheckBox* chbCyclic = nullptr;
    vcl::TRadioButton* rbUp = nullptr;
    vcl::TRadioButton* rbDown = nullptr;
    vcl::TButton* btnFind = nullptr;
    vcl::TButton* btnAll = nullptr;

  private:
    void LoadControls(const TVFindData& Data);
    void StoreControls();
    void SetMode(bool Find);

    TVFindData* FFindData = nullptr;
    bool FFindMode = true;
    int FHeightFind = 0;
    int FHeightReplace = 0;
};

void RegisterFindWindow();
// The dialog the main window keeps for its searches, made at the first call.
TdlgFind& FindDialog();
// Frees the kept dialog (the main window's end).
void FreeFindDialog();

} // namespace lexibench
