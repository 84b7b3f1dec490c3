#pragma once
// The wizard's ears in the IDE: the IDE notifier keeps a localization project for every project
// the IDE opens, attaches a form notifier to every opened unit that has a form and reports the
// builds; the form notifiers rename items of the native language file when a component or form
// is renamed in the designer. Also the look-ups of the IDE's services and current project.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ota/OtaServices.h"
#include "platform/rtl/Exception.h"
#include "wizard/LWLocPrj.h"

namespace wizlet {

class ELocWizardError : public rtl::Exception {
  public:
    using Exception::Exception;
};

inline constexpr const char16_t* SNoOTAServices = u"IOTAServices not available";
inline constexpr const char16_t* SNoOTAMessageServices = u"IOTAMessageServices not available";
inline constexpr const char16_t* SNoOTAModuleServices = u"IOTAModuleServices not available";
inline constexpr const char16_t* SNoOTAActionServices = u"IOTAActionServices not available";
inline constexpr const char16_t* SNoNTAServices = u"INTAServices not available";
inline constexpr const char16_t* SCantOpenProject =
    u"Can not open the localization settings of project \"%s\":\r\n%s";

// The services; each raises ELocWizardError with its message when the IDE lacks it.
ota::IOTAServices& GetOTAServices();
ota::IOTAMessageServices& GetOTAMessageServices();
ota::IOTAModuleServices& GetOTAModuleServices();
ota::IOTAActionServices& GetOTAActionServices();
ota::INTAServices& GetNTAServices();
// The active project of the first project group, else the last open project; nullptr if none.
ota::IOTAProject* GetCurrentProject();
ota::IOTAProjectGroup* GetCurrentProjectGroup();

// Project files the IDE opens (extension in lower case).
bool IsProjectFile(const UnicodeString& FileName);

using TBuildEvent = std::function<void(rtl::TObject* Sender, ota::IOTAProject* IDEProject)>;

class TVIDENotifier;

class TVFormNotifier : public ota::TNotifierObject, public ota::IOTAFormNotifier {
  public:
    TVFormNotifier(ota::IOTAFormEditor* FormEditor, TVIDENotifier* IDENotifier);
    ~TVFormNotifier() override;
    void RemoveNotifier();
    const UnicodeString& UnitFileName() const { return FUnitFileName; }
    const UnicodeString& FormFileName() const { return FFormFileName; }
    const UnicodeString& FormName() const { return FFormName; }

    void Destroyed() override;
    void FormActivated() override {}
    void FormSaving() override {}
    void ComponentRenamed(void* Component, const UnicodeString& OldName,
                          const UnicodeString& NewName) override;

  private:
    int FIndex = -1;
    UnicodeString FUnitFileName;
    UnicodeString FFormFileName;
    UnicodeString FFormName;
    ota::IOTAFormEditor* FFormEditor;
    TVIDENotifier* FIDENotifier;
};

class TVIDENotifier : public rtl::TObject,
                      public ota::TNotifierObject,
                      public ota::IOTAIDENotifier80 {
  public:
    // Registers itself with the IDE's services.
    TVIDENotifier();
    ~TVIDENotifier() override;
    TVIDENotifier(const TVIDENotifier&) = delete;
    TVIDENotifier& operator=(const TVIDENotifier&) = delete;
    // Unregisters it from the services (once).
    void RemoveIDENotifier();

    TVLocProjectList& Projects() { return FProjects; }
    int FormNotifierCount() const { return int(FFormNotifiers.size()); }
    TVFormNotifier* FormNotifiers(int Index) const { return FFormNotifiers[size_t(Index)].get(); }
    // The active project is localized.
    bool InspectProject();

    TBuildEvent BeforeBuild;
    TBuildEvent AfterBuild;
    // A build that failed (not a code-insight one): what AfterBuild is not told.
    TBuildEvent BuildFailed;

    void FileNotification(ota::TOTAFileNotification NotifyCode, const UnicodeString& FileName,
                          bool& Cancel) override;
    void BeforeCompile(ota::IOTAProject* Project, bool& Cancel) override;
    void BeforeCompile(ota::IOTAProject* Project, bool IsCodeInsight, bool& Cancel) override;
    void AfterCompile(bool Succeeded) override;
    void AfterCompile(bool Succeeded, bool IsCodeInsight) override;
    void AfterCompile(ota::IOTAProject* Project, bool Succeeded, bool IsCodeInsight) override;

    void AddProject(const UnicodeString& FileName);
    void RemoveProject(const UnicodeString& FileName);
    void SynchronizeProjectList();
    void CreateModuleNotifier(const UnicodeString& FileName);
    // Takes the form notifier out of the list and frees it.
    void FormNotifierDestroyed(TVFormNotifier* Notifier);

    TVLocProject* GetActiveLocProject();
    TVLocProject* GetLocProjectByIOTAProject(ota::IOTAProject* IDEProject);
    TVLocProject* GetLocProjectByFileName(const UnicodeString& FileName);
    ota::IOTAProject* GetIOTAProjectByFileName(const UnicodeString& FileName);
    // Renames in every localized project whose IDE project holds the unit.
    void RenameInProjects(const UnicodeString& UnitFileName, const UnicodeString& FormName,
                          const UnicodeString& OldName, const UnicodeString& NewName);

  private:
    void CompileEnded(ota::IOTAProject* Project, bool Succeeded);

    int FIndex = -1;
    TVLocProjectList FProjects;
    std::vector<std::unique_ptr<TVFormNotifier>> FFormNotifiers;
    ota::IOTAProject* FBuildProject = nullptr;
};

} // namespace wizlet
