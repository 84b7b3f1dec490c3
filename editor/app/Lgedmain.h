#pragma once
// The editor's main window: it owns the editor's project and repository, keeps the options in
// the registry and the list of recent projects, opens the project of the command line when it
// is first shown and asks about unsaved work when it closes. Split by feature:
//   Lgedmain.cpp            creation, first showing, closing, keys, help and about
//   Lgedmain_settings.cpp   the registry values and the recent-project list (no window)
//   Lgedmain_commands.cpp   the command-state table (no window)
//   Lgedmain_repository.cpp the repository and its index timer
//   Lgedmain_project.cpp    opening and closing projects, the grid
//   Lgedmain_options.cpp    the options command
// Nothing here includes a widget; the screen layer shows the components.
#include <functional>
#include <memory>
#include <vector>

#include "editor/app/Lgedmain_commands.h"
#include "editor/app/Lgedmain_settings.h"
#include "editor/core/Global.h"
#include "editor/core/LEProject.h"
#include "editor/core/langrep.h"
#include "platform/rtl/Classes.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/KeyboardLayout.h"

namespace vprocs {
class TVStringGrid;
}

namespace lexibench {

class TdlgOptions;

// The open translation repository, or none. ActiveProject (LEProject.h) is the window's
// project while it lives, open or not.
extern TVLangRepository* ActiveRepository;

inline constexpr const char16_t* SCanNotCreateDirectory = u"Can not create directory: %s";
inline constexpr const char16_t* SErrorCaption = u"Error";
inline constexpr const char16_t* SLibraryReopen = u"\"%s\" library";
inline constexpr const char16_t* SPropertiesCaption = u"Properties";
inline constexpr const char16_t* SConstantsCaption = u"Constants";
inline constexpr const char16_t* SExternalCaption = u"External";
inline constexpr const char16_t* SNativeCaption = u"Native";
inline constexpr const char16_t* SModifiedMark = u" *";
inline constexpr const char16_t* SNoLanguagesToOpen = u"There are no language files can be opened";
inline constexpr const char16_t* SNativeModified =
    u"The native language has been modified.\r\nDo you want to save changes?";

// The index progress of the status bar's bar, kept apart from the bar so the rule is plain.
struct TIndexProgressBar {
    int Max = 100;
    int Position = 0;
    int Width = 0; // in pixels
};
// One tick of the index timer while the index is built: answers whether the bar changes.
// MinStep is the window's FMinProgressStep; a bar of no width counts as one pixel wide.
bool IndexProgressStep(TIndexProgressBar& Bar, int& MinStep, int RecordCount, int BuildPos);

// Who picks the language files to open beside a project: the candidates come as file names,
// the answer is the ones to open. The languages dialog fills it in; until it is part of the
// program every candidate is opened.
using TLanguageChooser =
    std::function<std::vector<UnicodeString>(const std::vector<UnicodeString>& Candidates)>;

class TvdrLXMainForm : public vcl::TForm {
    VCL_DECLARE_CLASS(TvdrLXMainForm)
  public:
    explicit TvdrLXMainForm(vcl::TComponent* Owner);
    ~TvdrLXMainForm() override;

    // ---- handlers bound by the form file
    void FormCreate(rtl::TObject* Sender);
    void FormShow(rtl::TObject* Sender);
    void FormClose(rtl::TObject* Sender, vcl::TCloseAction& Action);
    void MemIndexTimerTimer(rtl::TObject* Sender);
    void NewLangTimerTimer(rtl::TObject* Sender);
    void miOpenProjectClick(rtl::TObject* Sender);
    void miCloseProjectClick(rtl::TObject* Sender);
    void miReopenClick(rtl::TObject* Sender);
    void miOptionsClick(rtl::TObject* Sender);
    void miContentsClick(rtl::TObject* Sender);
    void ShowAbout(rtl::TObject* Sender);
    void ExitProgram(rtl::TObject* Sender);
    void chbShowNativeClick(rtl::TObject* Sender);

    // Closing is allowed while no close is running.
    bool FormCloseQuery() const { return !IsClosing; }
    // Status panel 1 takes the width the other three leave.
    void FormResize(rtl::TObject* Sender);
    // The status bar is drawn again with the window.
    void FormPaint(rtl::TObject* Sender);
    // A hint over a label of the repository question shows in that label's font and script;
    // every other hint in the font of the hint window.
    void ApplicationShowHint(UnicodeString& HintStr, bool& CanShow, vcl::THintInfo& HintInfo);
    // The application's input-language change request: the active language column takes it.
    void InputLangChangeRequest(win::HKL Layout);
    // After the interface language changed.
    void OnFlyLangSwitch();

    // ---- operations other parts of the editor use
    void LoadReopenList();
    void SaveReopenList();
    void UpdateControls();
    void UpdateCellCommands(int ACol, int ARow);
    void OpenRepository(const UnicodeString& FileName);
    void DoOpenProject(const UnicodeString& FileName, bool ShowNoLangMsg, bool AsLibrary);
    bool CloseCurrentProject();
    void CreateStringGrid();
    void FillStringGrid();
    void RefreshGrid();
    void UpdateColumnCaption(int Index);
    void OpenLanguages(bool ShowNoLangMsg);

    vprocs::TVStringGrid* sgStrings() const { return FGrid; }
    vcl::TStatusBar* StatusBar() const { return FindAs<vcl::TStatusBar>(u"StatusBar"); }
    vcl::TTimer* MemIndexTimer() const { return FindAs<vcl::TTimer>(u"MemIndexTimer"); }
    vcl::TTimer* NewLangTimer() const { return FindAs<vcl::TTimer>(u"NewLangTimer"); }
    vcl::TMenuItem* miReopen() const { return FindAs<vcl::TMenuItem>(u"miReopen"); }
    vcl::TPanel* FilterPanel() const { return FindAs<vcl::TPanel>(u"FilterPanel"); }
    vcl::TCheckBox* chbShowNative() const { return FindAs<vcl::TCheckBox>(u"chbShowNative"); }
    vcl::TProgressBar* ProgressBar() const { return FindAs<vcl::TProgressBar>(u"ProgressBar"); }
    vcl::TOpenDialog* OpenProjectDialog() const {
        return FindAs<vcl::TOpenDialog>(u"OpenProjectDialog");
    }

    // ---- state
    bool AllowSelectEvents = true;
    bool AutoTranslMode = false;
    bool IsClosing = false;
    rtl::TStringList Reopens;
    std::unique_ptr<vcl::TFont> DefaultGridFont;
    win::HKL DefaultHKL = 0;
    bool ShowFirstTime = true;
    std::unique_ptr<vcl::TFont> FStatusFont;
    bool FSelRowsTranslated = false;
    bool FSelRowsUntranslatable = false;
    bool FSelRowsHidden = false;
    bool FSelRowsVerified = false;
    int FMinProgressStep = 0;
    bool FPEFileIsValid = true;
    bool FPEFileIsChecked = false;
    TMainWindowSettings FSettings;
    UnicodeString FRepositoryPath;
    UnicodeString FRootDir;
    UnicodeString HelpFile;
    bool FDlgCancelPressed = false;
    rtl::TStringList tapiErrors;
    TIndexProgressBar FIndexProgress;
    // Replaceable: the languages dialog.
    TLanguageChooser ChooseLanguages;
    // Shows the filled options dialog and answers its modal result; tests script it here.
    std::function<int(TdlgOptions& Dialog)> RunOptionsDialog;

  private:
    template <class T> T* FindAs(std::u16string_view Name) const {
        return dynamic_cast<T*>(const_cast<TvdrLXMainForm*>(this)->FindComponent(Name));
    }
    void ApplyCommandStates(const TCommandStates& States);
    void SetStatusPanelText(int Index, const UnicodeString& Text);
    void ShowIndexProgress(bool Visible);
    void ApplyGridFont();
    void AddLanguageColumn(idiomatix::TLangFile* File, int LangIndex);
    void ClearGrid();
    void ReadSettings();
    void SwitchInterfaceLanguageTo(TdlgOptions& Dialog);

    vprocs::TVStringGrid* FGrid = nullptr;
    bool FRepositoryFromCommandLine = false;
};

// The on-the-fly switcher's handler while the window lives; Lexibench's start installs it.
void InstallMainWindowHooks(TvdrLXMainForm& Form);

} // namespace lexibench
