#pragma once
// The wizard in the IDE: one TVLanguageWizard while the package is loaded. It owns the IDE
// notifier, adds the menu "&Idiomatix" to the IDE's main menu and runs its commands: project
// settings, start of localization, the refresh (built in the IDE, or handed to Resweep), packing,
// extraction of hard-coded strings, the switch of the native language, help and the editor.
#include <array>
#include <functional>
#include <memory>

#include "platform/ota/OtaServices.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Module.h"
#include "wizard/LWLocPrj.h"
#include "wizard/ide/LWNotify.h"

namespace wizlet {

// ---- menu captions
inline constexpr const char16_t* SMenuIdiomatix = u"&Idiomatix";
inline constexpr const char16_t* SMenuSettings = u"Project &settings...";
inline constexpr const char16_t* SMenuStart = u"Start project &localization...";
inline constexpr const char16_t* SMenuRefresh = u"&Refresh language files";
inline constexpr const char16_t* SMenuPack = u"&Pack language files";
inline constexpr const char16_t* SMenuExtract = u"Extract hardcoded strings...";
inline constexpr const char16_t* SMenuSwitchNative = u"Switch &native language to:";
inline constexpr const char16_t* SMenuHelp = u"&Help";
inline constexpr const char16_t* SMenuContents = u"&Contents";
inline constexpr const char16_t* SMenuHomePage = u"Idiomatix &home page";
inline constexpr const char16_t* SMenuAbout = u"&About...";
inline constexpr const char16_t* SMenuRunLexibench = u"Run &Lexibench";
inline constexpr const char16_t* SMenuSeparator = u"-";
// Where the menu goes among the IDE's main menu items.
inline constexpr int MenuInsertIndex = 9;

// ---- messages
inline constexpr const char16_t* SIdiomatixCaption = u"Idiomatix";
inline constexpr const char16_t* SLanguageWizardCaption = u"Language Wizard";
inline constexpr const char16_t* SYepDone =
    u"Yep! You've done it!\r\nYour project is ready for localization.\r\nWould you like to add "
    u"new language(s) right now?";
inline constexpr const char16_t* SPackWarning = u"All unused items will be deleted. Continue?";
inline constexpr const char16_t* SScanningComplete =
    u"Scanning is complete\r\nPlease use \"Refresh Language Files\" operation to apply changes";
inline constexpr const char16_t* SSwitchNativeWarning =
    u"This operation will change the language of all forms and units in your project.\r\nNative "
    u"language now will be \"%s\"\r\nPress OK to continue?";
inline constexpr const char16_t* SCantGetIOTAProject = u"Can't get IOTAProject";
inline constexpr const char16_t* SCanNotSyncExecutable =
    u"Can not synchronize executable with native language file.\r\nTry to turn of \"Link "
    u"languages to EXE\" option for this project";
inline constexpr const char16_t* SExecutableLocked =
    u"Executable \"%s\" is in use by another program.\r\nClose it and refresh again";
inline constexpr const char16_t* SNewLangParam = u"-newlang";
inline constexpr const char16_t* SActionInit = u"-action:init";
inline constexpr const char16_t* SActionPerform = u"-action:perform";
inline constexpr const char16_t* SActionFinalize = u"-action:finalize";
// ---- progress texts
inline constexpr const char16_t* SInfoCompiling = u"Compiling...";
inline constexpr const char16_t* SInfoConstants = u"Processing constants...";
inline constexpr const char16_t* SInfoResources = u"Processing resources...";
inline constexpr const char16_t* SInfoSaving = u"Saving files...";
inline constexpr const char16_t* SInfoLinking =
    u"Build project until EXE and native language file are synchronized";
inline constexpr const char16_t* SInfoSyncDLLs = u"Synchronizing resource DLLs";
inline constexpr const char16_t* SInfoInitializing = u"Initializing...";
inline constexpr const char16_t* SInfoLastSync = u"Last synchronization of resource DLLs";
inline constexpr const char16_t* SInfoRefreshInit = u"Refresh initialization";

inline constexpr const char16_t* HelpFileName = u"idiomatix.chm";
inline constexpr const char16_t* HelpSubFolder = u"help\\";
// The setting (HKEY_CURRENT_USER, under the tool's key) with the product's home page address.
inline constexpr const char16_t* HomePageValue = u"HomePage";
inline constexpr unsigned AutoRefreshInterval = 50;
inline constexpr int MaxLinkPasses = 5;

// IDE project options the wizard sets and reads.
inline constexpr const char16_t* OptGenDRC = u"GenDRC";
inline constexpr const char16_t* OptMapFile = u"MapFile";
inline constexpr const char16_t* OptCppGenerateDRC = u"ILINK_GenerateDRC";
inline constexpr const char16_t* OptOutputDir = u"OutputDir";
inline constexpr const char16_t* OptPkgDllDir = u"PkgDllDir";
inline constexpr const char16_t* OptCodePage = u"CodePage";
inline constexpr const char16_t* OptAutoIncBuildNum = u"AutoIncBuildNum";
inline constexpr int GenDRCValue = 1;
inline constexpr int MapFileDetailed = 3;
inline constexpr int UTF8CodePage = 65001;

// The menu state of an item: bit 0 visible, bit 1 enabled.
enum TVMenuState : uint8_t { msHidden = 0, msVisible = 1, msVisibleEnabled = 3 };
enum TVProjectState : uint8_t { psNoProject = 0, psNotLocalized = 1, psLocalized = 2 };
struct TVMenuStateRow {
    const char16_t* Caption;           // SMenuSeparator rows are told apart by Separator
    int Separator;                     // 0: not one; 1, 2: the first and second separator
    std::array<TVMenuState, 3> States; // by TVProjectState
};
// The states of the menu's items, one row per item (Pack also needs NeedPackMenu).
extern const std::array<TVMenuStateRow, 10> MenuStateTable;

// The module holding the plug-in's own resources (its windows and version); nullptr when the
// package is not loaded.
win::HMODULE WizletModule();

class TVLanguageWizard : public rtl::TObject {
  public:
    TVLanguageWizard();
    ~TVLanguageWizard() override;
    TVLanguageWizard(const TVLanguageWizard&) = delete;
    TVLanguageWizard& operator=(const TVLanguageWizard&) = delete;

    TVIDENotifier& IDENotifier() { return *FIDENotifier; }
    vcl::TTimer& AutoRefreshTimer() { return *FTimer; }
    const UnicodeString& HelpFile() const { return FHelpFile; }
    vcl::TMenuItem* TopMenu() const { return FTopMenu; }
    bool CommandRunning() const { return FCommandRunning; }

    void AddMenuItems();
    void DeleteMenuItems();
    void ReloadIdiomatixOptions();
    void UpdateMenus();
    bool RefreshLocInfo(TVLocProject& Project, bool AlreadyBuilt, bool ForceLink);
    bool RefreshLocInfoIDE(TVLocProject& Project, bool AlreadyBuilt, bool ForceLink);
    bool RefreshLocInfoCmd(TVLocProject& Project, bool AlreadyBuilt, bool ForceLink);
    void ApplyProjectOptions(TVLocProject& Project, ota::IOTAProject* IDEProject);
    // Whether the build succeeded (false when the project is not open in the IDE).
    bool BuildProject(TVLocProject& Project);
    void FillFormUnitLists(TVLocProject& Project, bool UseFileNames);
    static ota::Variant GetProjectOption(ota::IOTAProject* IDEProject, const UnicodeString& Name);
    static bool GetProjectOptionAsBool(ota::IOTAProject* IDEProject, const UnicodeString& Name);
    static void CollectIDEProjectOptions(ota::IOTAProject* IDEProject, TIDEProjectOptions& Options);
    void UpdateInfo(const UnicodeString& Text);
    void HideInfo();

    void ProjectBeforeBuild(rtl::TObject* Sender, ota::IOTAProject* IDEProject);
    void ProjectAfterBuild(rtl::TObject* Sender, ota::IOTAProject* IDEProject);
    void ProjectBuildFailed(rtl::TObject* Sender, ota::IOTAProject* IDEProject);
    void AutoRefreshOnTimer(rtl::TObject* Sender);
    void BeforeFormProcessing(rtl::TObject* Sender, const UnicodeString& FormName, bool& Accept) {}
    void AfterFormProcessing(rtl::TObject* Sender, const UnicodeString& FormName) {}

    // ---- the menu's commands
    void MenuClick(rtl::TObject* Sender); // opening the top item
    void SettingsClick(rtl::TObject* Sender);
    void StartClick(rtl::TObject* Sender);
    void RefreshClick(rtl::TObject* Sender);
    void PackClick(rtl::TObject* Sender);
    void ExtractClick(rtl::TObject* Sender);
    void SwitchNativeClick(rtl::TObject* Sender);
    void HelpContentsClick(rtl::TObject* Sender);
    void HomePageClick(rtl::TObject* Sender);
    void AboutClick(rtl::TObject* Sender);
    void RunLexibenchClick(rtl::TObject* Sender);

  private:
    vcl::TMenuItem* AddItem(vcl::TMenuItem* Parent, const char16_t* Caption,
                            void (TVLanguageWizard::*Handler)(rtl::TObject*));
    vcl::TMenuItem* FindItem(const char16_t* Caption, int Separator = 0) const;
    void RebuildSwitchMenu(TVLocProject& Project);
    // Runs a command unless one runs already; errors are shown with ShowError.
    void RunCommand(const std::function<void()>& Command);
    bool RefreshSteps(TVLocProject& Project, ota::IOTAProject* IDEProject, bool AlreadyBuilt,
                      bool ForceLink);
    bool ResweepSteps(TVLocProject& Project, bool AlreadyBuilt, bool ForceLink);
    // One run of Resweep with the action; false when it did not end well (shown).
    bool RunTool(TVLocProject& Project, const UnicodeString& Action);
    // One pass of linking: languages synchronised and linked, the map copied, the project
    // built; false when the build failed.
    bool LinkPass(TVLocProject& Project, int Pass);
    bool ExecutableLocked(const TVLocProject& Project) const;
    bool SyncLanguages(TVLocProject& Project, bool SyncLF, bool SyncDll);
    void SaveCurrentProject();

    std::unique_ptr<TVIDENotifier> FIDENotifier;
    std::unique_ptr<vcl::TTimer> FTimer;
    UnicodeString FHelpFile;
    vcl::TMenuItem* FTopMenu = nullptr;
    bool FCommandRunning = false;
    bool FRefreshAfterBuild = false;
    // The project whose refresh waits for the timer after its build.
    UnicodeString FAutoRefreshProject;
};

// The one wizard while the package is loaded.
TVLanguageWizard* LanguageWizard();

} // namespace wizlet

extern "C" {
// The package's initialization and finalization, called by the IDE.
void OtaInitializePackage();
void OtaFinalizePackage();
}
