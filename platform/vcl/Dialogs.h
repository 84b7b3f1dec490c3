#pragma once
// Message dialogs as questions. Logic that asks the user goes through one replaceable
// handler that answers with the framework's modal result codes: the screen layer installs a
// handler that shows a dialog, tests install scripted answers, and a batch run keeps the
// default handler, which takes each dialog's default button.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Graphics.h"

namespace vcl {

using rtl::UnicodeString;

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;

enum TMsgDlgType : uint8_t {
    mtWarning = 0,
    mtError = 1,
    mtInformation = 2,
    mtConfirmation = 3,
    mtCustom = 4
};

enum TMsgDlgBtn : uint8_t {
    mbYes = 0,
    mbNo = 1,
    mbOK = 2,
    mbCancel = 3,
    mbAbort = 4,
    mbRetry = 5,
    mbIgnore = 6,
    mbAll = 7,
    mbNoToAll = 8,
    mbYesToAll = 9,
    mbHelp = 10
};
using TMsgDlgButtons = rtl::TSet<TMsgDlgBtn>;

inline const TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline const TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

// The modal result a button closes its dialog with (mrNone for Help, which closes nothing).
TModalResult ModalResultOf(TMsgDlgBtn button);
// The button that Enter presses: OK, else Yes, else Retry, else the first button of the set;
// a dialog without buttons gets OK.
TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons buttons);

// The font of one piece of a message (enough for a piece to be drawn in its own script).
struct TMsgFont {
    UnicodeString Name;
    int Charset = 1; // DEFAULT_CHARSET
    int Size = 0;    // 0: the dialog's own size
};

// One piece of a message, laid out after the one before it.
struct TMsgPiece {
    UnicodeString Name; // "Message" for the first piece, "Message1", "Message2", ... after it
    UnicodeString Text;
    bool HasFont = false;
    TMsgFont Font;
};

struct TQuestion {
    UnicodeString Caption; // empty: the dialog type's caption
    UnicodeString Text;    // the whole message
    TMsgDlgType DlgType = mtInformation;
    TMsgDlgButtons Buttons;
    TMsgDlgBtn DefaultButton = mbOK;
    std::vector<TMsgPiece> Pieces; // empty: the text as one piece in the dialog's font
};

class IQuestionHandler {
  public:
    virtual ~IQuestionHandler() = default;
    virtual TModalResult Ask(const TQuestion& question) = 0;
};

// The handler in use; never null. Setting nullptr restores the default handler.
IQuestionHandler& QuestionHandler();
void SetQuestionHandler(IQuestionHandler* handler);

// Asks through the handler in use.
TModalResult Ask(const TQuestion& question);
TModalResult MessageDlg(const UnicodeString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                        int helpCtx = 0);
TModalResult MessageDlg(const UnicodeString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                        int helpCtx, TMsgDlgBtn defaultButton);

// Answers with prepared results in order and keeps every question it was asked; once the
// answers run out it answers like the default handler. Installs itself while it lives.
class TScriptedQuestionHandler : public IQuestionHandler {
  public:
    explicit TScriptedQuestionHandler(std::initializer_list<TModalResult> answers = {});
    ~TScriptedQuestionHandler() override;
    TScriptedQuestionHandler(const TScriptedQuestionHandler&) = delete;
    TScriptedQuestionHandler& operator=(const TScriptedQuestionHandler&) = delete;

    TModalResult Ask(const TQuestion& question) override;
    void AddAnswer(TModalResult answer) { answers_.push_back(answer); }
    const std::vector<TQuestion>& Questions() const { return questions_; }

  private:
    std::deque<TModalResult> answers_;
    std::vector<TQuestion> questions_;
    IQuestionHandler* previous_;
};

// ---- File, font and colour choosers. Like questions they go through one replaceable handler:
// the screen layer's shows the platform's dialogs, tests script the user's choice, and a batch
// run keeps the default handler, which cancels every chooser.

enum TOpenOption : uint8_t {
    ofReadOnly = 0,
    ofOverwritePrompt = 1,
    ofHideReadOnly = 2,
    ofNoChangeDir = 3,
    ofShowHelp = 4,
    ofNoValidate = 5,
    ofAllowMultiSelect = 6,
    ofExtensionDifferent = 7,
    ofPathMustExist = 8,
    ofFileMustExist = 9,
    ofCreatePrompt = 10,
    ofShareAware = 11,
    ofNoReadOnlyReturn = 12,
    ofNoTestFileCreate = 13,
    ofNoNetworkButton = 14,
    ofNoLongNames = 15,
    ofOldStyleDialog = 16,
    ofNoDereferenceLinks = 17,
    ofEnableIncludeNotify = 18,
    ofEnableSizing = 19,
    ofDontAddToRecent = 20,
    ofForceShowHidden = 21
};
using TOpenOptions = rtl::TSet<TOpenOption>;
enum TOpenOptionEx : uint8_t { ofExNoPlacesBar = 0 };
using TOpenOptionsEx = rtl::TSet<TOpenOptionEx>;
enum TFontDialogOption : uint8_t {
    fdAnsiOnly = 0,
    fdTrueTypeOnly = 1,
    fdEffects = 2,
    fdFixedPitchOnly = 3,
    fdForceFontExist = 4,
    fdNoFaceSel = 5,
    fdNoOEMFonts = 6,
    fdNoSimulations = 7,
    fdNoSizeSel = 8,
    fdNoStyleSel = 9,
    fdNoVectorFonts = 10,
    fdShowHelp = 11,
    fdWysiwyg = 12,
    fdLimitSize = 13,
    fdScalableOnly = 14,
    fdApplyButton = 15
};
using TFontDialogOptions = rtl::TSet<TFontDialogOption>;
enum TColorDialogOption : uint8_t {
    cdFullOpen = 0,
    cdPreventFullOpen = 1,
    cdShowHelp = 2,
    cdSolidColor = 3,
    cdAnyColor = 4
};
using TColorDialogOptions = rtl::TSet<TColorDialogOption>;
extern const TEnumInfo OpenOptionInfo;
extern const TEnumInfo OpenOptionExInfo;
extern const TEnumInfo FontDialogOptionInfo;
extern const TEnumInfo ColorDialogOptionInfo;

class TCommonDialog : public TComponent {
    VCL_DECLARE_CLASS(TCommonDialog)
  public:
    explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int v) { helpContext_ = v; }
    TNotifyEvent OnShow;
    TNotifyEvent OnClose;
    // Asks the chooser handler; true when the user chose (the dialog holds the choice).
    virtual bool Execute() = 0;

  protected:
    // OnShow, the handler's answer, OnClose.
    bool Run(const std::function<bool()>& ask);

  private:
    int helpContext_ = 0;
};

// Chooses files to open. Filter is "description|patterns|description|patterns..." (patterns
// separated by ";"); FilterIndex counts its pairs from 1. A chosen name without an extension
// gets DefaultExt.
class TOpenDialog : public TCommonDialog {
    VCL_DECLARE_CLASS(TOpenDialog)
  public:
    explicit TOpenDialog(TComponent* owner);
    const UnicodeString& DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const UnicodeString& v) { defaultExt_ = v; }
    const UnicodeString& FileName() const { return fileName_; }
    void SetFileName(const UnicodeString& v) { fileName_ = v; }
    // The chosen files (one unless ofAllowMultiSelect); FileName is the first.
    rtl::TStrings* Files() const { return files_.get(); }
    const UnicodeString& Filter() const { return filter_; }
    void SetFilter(const UnicodeString& v) { filter_ = v; }
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int v) { filterIndex_ = v; }
    const UnicodeString& InitialDir() const { return initialDir_; }
    void SetInitialDir(const UnicodeString& v) { initialDir_ = v; }
    TOpenOptions Options() const { return options_; }
    void SetOptions(TOpenOptions v) { options_ = v; }
    TOpenOptionsEx OptionsEx() const { return optionsEx_; }
    void SetOptionsEx(TOpenOptionsEx v) { optionsEx_ = v; }
    const UnicodeString& Title() const { return title_; }
    void SetTitle(const UnicodeString& v) { title_ = v; }
    TNotifyEvent OnTypeChange;
    // The description and pattern pairs of Filter.
    std::vector<std::pair<UnicodeString, UnicodeString>> FilterPairs() const;

    bool Execute() override;
    // What the handler gives back: the chosen names and the filter they were chosen with.
    void SetChoice(const std::vector<UnicodeString>& names, int filterIndex);

  protected:
    virtual bool IsSaveDialog() const { return false; }

  private:
    UnicodeString defaultExt_;
    UnicodeString fileName_;
    std::unique_ptr<rtl::TStringList> files_;
    UnicodeString filter_;
    int filterIndex_ = 1;
    UnicodeString initialDir_;
    TOpenOptions options_{ofHideReadOnly, ofEnableSizing};
    TOpenOptionsEx optionsEx_;
    UnicodeString title_;
};

class TSaveDialog : public TOpenDialog {
    VCL_DECLARE_CLASS(TSaveDialog)
  public:
    explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}

  protected:
    bool IsSaveDialog() const override { return true; }
};

class TFontDialog : public TCommonDialog {
    VCL_DECLARE_CLASS(TFontDialog)
  public:
    explicit TFontDialog(TComponent* owner);
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* v) { font_->Assign(*v); }
    int MaxFontSize() const { return maxFontSize_; }
    void SetMaxFontSize(int v) { maxFontSize_ = v; }
    int MinFontSize() const { return minFontSize_; }
    void SetMinFontSize(int v) { minFontSize_ = v; }
    TFontDialogOptions Options() const { return options_; }
    void SetOptions(TFontDialogOptions v) { options_ = v; }
    // The Apply button (fdApplyButton) was pressed; Font holds the font shown.
    TNotifyEvent OnApply;
    bool Execute() override;

  private:
    std::unique_ptr<TFont> font_;
    int maxFontSize_ = 0;
    int minFontSize_ = 0;
    TFontDialogOptions options_{fdEffects};
};

class TColorDialog : public TCommonDialog {
    VCL_DECLARE_CLASS(TColorDialog)
  public:
    explicit TColorDialog(TComponent* owner);
    TColor Color() const { return color_; }
    void SetColor(TColor v) { color_ = v; }
    // "ColorA=808022" ... "ColorP=...": the custom colours, hexadecimal BBGGRR.
    rtl::TStrings* CustomColors() const { return customColors_.get(); }
    void SetCustomColors(rtl::TStrings* v) { customColors_->Assign(*v); }
    TColorDialogOptions Options() const { return options_; }
    void SetOptions(TColorDialogOptions v) { options_ = v; }
    bool Execute() override;

  private:
    TColor color_ = clBlack;
    std::unique_ptr<rtl::TStringList> customColors_;
    TColorDialogOptions options_;
};

class IChooserHandler {
  public:
    virtual ~IChooserHandler() = default;
    // Each fills in the user's choice (TOpenDialog::SetChoice, the font, the colour) and
    // answers true, or answers false when the user cancelled.
    virtual bool ChooseFile(TOpenDialog& dialog, bool save) = 0;
    virtual bool ChooseFont(TFontDialog& dialog) = 0;
    virtual bool ChooseColor(TColorDialog& dialog) = 0;
};

// The handler in use; never null. Setting nullptr restores the default handler.
IChooserHandler& ChooserHandler();
void SetChooserHandler(IChooserHandler* handler);

// Answers choosers with prepared choices in order and keeps the dialogs it was shown (their
// class name, title, filter, file name, initial folder and options as the chooser saw them);
// once the choices run out it cancels. Installs itself while it lives.
class TScriptedChooserHandler : public IChooserHandler {
  public:
    // One prepared choice: it fills in the dialog and answers whether the user chose.
    using TChoice = std::function<bool(TCommonDialog& dialog)>;
    struct TShown {
        UnicodeString ClassName;
        UnicodeString Title;
        UnicodeString Filter;
        int FilterIndex = 0;
        UnicodeString FileName;
        UnicodeString InitialDir;
        UnicodeString DefaultExt;
        uint64_t Options = 0;
    };

    TScriptedChooserHandler();
    ~TScriptedChooserHandler() override;
    TScriptedChooserHandler(const TScriptedChooserHandler&) = delete;
    TScriptedChooserHandler& operator=(const TScriptedChooserHandler&) = delete;

    void AddChoice(TChoice choice) { choices_.push_back(std::move(choice)); }
    // The user picks these files (with the filter at FilterIndex; 0 keeps the dialog's).
    void AddFiles(std::vector<UnicodeString> names, int filterIndex = 0);
    void AddCancel();
    void AddColor(TColor color);
    // The user picks a font of that name and size in points.
    void AddFont(const UnicodeString& name, int size);
    const std::vector<TShown>& Shown() const { return shown_; }

    bool ChooseFile(TOpenDialog& dialog, bool save) override;
    bool ChooseFont(TFontDialog& dialog) override;
    bool ChooseColor(TColorDialog& dialog) override;

  private:
    bool Next(TCommonDialog& dialog);
    std::deque<TChoice> choices_;
    std::vector<TShown> shown_;
    IChooserHandler* previous_;
};

} // namespace vcl
