#pragma once
// A small IDE for running a plug-in in tests: one application with a main window and its main
// menu, the services of OtaServices.h, and the plug-in loaded from its shared library. The
// host opens and closes projects, project groups and units (a unit whose form file lies beside
// it gets a form editor), tells its notifiers about files, builds and renamed components,
// builds a project by running a command set by the test between the compile notifications,
// and clicks menu items. Every call into the plug-in is guarded: an exception leaving it is
// shown as an error box and the host goes on.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ota/OtaServices.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

namespace ota {

class THostModule;
class THostProject;
class THostProjectGroup;

// The captions of the host's main menu; a plug-in's menu goes in among them.
inline constexpr const char16_t* HostMenuCaptions[] = {
    u"&File", u"&Edit",  u"&Search", u"&View",    u"&Project",
    u"&Run",  u"&Tools", u"&Window", u"&Options", u"&Help"};

// A package's entry points, called after it is loaded and before it is unloaded.
inline constexpr const char* PackageInitializeEntry = "OtaInitializePackage";
inline constexpr const char* PackageFinalizeEntry = "OtaFinalizePackage";

class TOTAHost : public IIDEServices,
                 public IOTAServices,
                 public IOTAMessageServices,
                 public IOTAModuleServices,
                 public IOTAActionServices,
                 public INTAServices {
  public:
    // Becomes the IDE of IDEServices() while it lives.
    TOTAHost();
    ~TOTAHost() override;
    TOTAHost(const TOTAHost&) = delete;
    TOTAHost& operator=(const TOTAHost&) = delete;

    vcl::TForm& MainForm() const { return *mainForm_; }
    vcl::TMainMenu* MainMenu() const override { return menu_; }

    // ---- packages
    // Loads the shared library, runs its initialization and tells the notifiers that it was
    // installed. False (with the reason in LastPackageError) when it cannot be loaded.
    bool LoadPackage(const UnicodeString& FileName);
    // Runs the loaded package's finalization and unloads it.
    void UnloadPackage();
    bool PackageLoaded() const { return package_ != nullptr; }
    const std::string& LastPackageError() const { return packageError_; }

    // ---- files
    // Opens a project (its units by file name, each with the name of its form or "").
    IOTAProject* OpenProject(const UnicodeString& FileName,
                             const std::vector<std::pair<UnicodeString, UnicodeString>>& Units);
    // Opens a project group of projects opened before; it becomes the first module.
    IOTAProjectGroup* OpenProjectGroup(const UnicodeString& FileName,
                                       const std::vector<IOTAProject*>& Projects);
    // Opens a unit; with a text form file beside it (same name, ".dfm") it gets a form editor
    // for the form that the file holds.
    IOTAModule* OpenUnit(const UnicodeString& FileName);
    // Tells the notifiers, then closes the module of that file (its form editor goes too).
    void CloseModule(const UnicodeString& FileName);
    // The project of a group that builds and that the IDE's commands act on.
    void SetActiveProject(IOTAProject* Project);
    // Tells every IDE notifier; answers whether one cancelled.
    bool FireFileNotification(TOTAFileNotification Code, const UnicodeString& FileName);
    // Renames a component of the unit's form in the designer (the form itself when OldName is
    // the form's name); the form's notifiers are told.
    void RenameComponent(const UnicodeString& UnitFileName, const UnicodeString& OldName,
                         const UnicodeString& NewName);

    // ---- builds
    // What a build runs (the program first), in the project's folder; success is exit code 0.
    // Without a command every build fails.
    void SetBuildCommand(const std::vector<UnicodeString>& Argv) { buildCommand_ = Argv; }
    // Runs inside every build, between the compile notifications, before the command.
    std::function<void(IOTAProject& Project)> DuringBuild;
    // The compile mode of each build so far.
    const std::vector<TOTACompileMode>& BuildModes() const { return buildModes_; }
    bool RunBuild(THostProject& Project, TOTACompileMode Mode);

    // ---- menu
    // The item at the path of captions (compared without "&"); nullptr when there is none.
    vcl::TMenuItem* FindMenuItem(const std::vector<UnicodeString>& Path) const;
    // Opens the top item of Path[0] (its OnClick), then clicks the item at the path. False when
    // the item is missing, hidden or disabled, or its handler raised.
    bool ClickMenuItem(const std::vector<UnicodeString>& Path);
    bool OpenMenu(const UnicodeString& Caption);

    // ---- what the host records
    const std::vector<UnicodeString>& Messages() const { return messages_; }
    int SaveCount(const UnicodeString& FileName) const;
    IOTAModule* ModuleOf(const UnicodeString& FileName) const { return FindModule(FileName); }

    // The program file the host reports as the IDE's.
    UnicodeString IDEFileName;

    // ---- IIDEServices
    IOTAServices* Services() override { return this; }
    IOTAMessageServices* MessageServices() override { return this; }
    IOTAModuleServices* ModuleServices() override { return this; }
    IOTAActionServices* ActionServices() override { return this; }
    INTAServices* NTAServices() override { return this; }
    // ---- IOTAServices
    int AddNotifier(IOTAIDENotifier* Notifier) override;
    void RemoveNotifier(int Index) override;
    UnicodeString GetIDEFileName() const override { return IDEFileName; }
    // ---- IOTAMessageServices
    void AddTitleMessage(const UnicodeString& Text) override { messages_.push_back(Text); }
    // ---- IOTAModuleServices
    int ModuleCount() const override { return int(modules_.size()); }
    IOTAModule* Modules(int Index) const override;
    IOTAModule* FindModule(const UnicodeString& FileName) const override;
    // ---- IOTAActionServices
    bool OpenFile(const UnicodeString& FileName) override { return OpenUnit(FileName); }
    bool CloseFile(const UnicodeString& FileName) override;

  private:
    std::vector<IOTAIDENotifier*> LiveNotifiers() const;
    THostModule* FindHostModule(const UnicodeString& FileName) const;
    void AddModule(std::unique_ptr<THostModule> Module, bool First = false);

    vcl::TForm* mainForm_ = nullptr;
    vcl::TMainMenu* menu_ = nullptr;
    void* package_ = nullptr;
    std::string packageError_;
    std::vector<IOTAIDENotifier*> notifiers_; // removed ones are nullptr, so indexes hold
    std::vector<std::unique_ptr<THostModule>> modules_;
    std::vector<UnicodeString> buildCommand_;
    std::vector<TOTACompileMode> buildModes_;
    std::vector<UnicodeString> messages_;
};

} // namespace ota
