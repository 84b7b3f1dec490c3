/*
 * Follows the IDE through its notification interfaces and keeps a list of localization projects
 * matching the projects open in it. File notifications to TVIDENotifier add and remove entries in
 * FProjects and attach a TVFormNotifier to a unit's form editor. Each form notifier reports
 * component renames back to its TVIDENotifier, which applies them to the listed projects that hold
 * the unit. Compile notifications become the BeforeBuild, AfterBuild and BuildFailed events. The
 * free functions at the top fetch IDE services and find the current project or group.
 */
#include "wizard/ide/LWNotify.h"

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"

namespace wizlet {

namespace {

// Missing is the message of the service the caller is after, so the error names that service even
// when the IDE services as a whole are absent.
ota::IIDEServices& IDE(const char16_t* Missing) {
    ota::IIDEServices* services = ota::IDEServices();
    if (!services)
        throw ELocWizardError(Missing);
    return *services;
}

// Turns a null service into an ELocWizardError. The getters below can therefore return references,
// and their callers need no null check but must expect the exception.
template <class T> T& Required(T* Service, const char16_t* Missing) {
    if (!Service)
        throw ELocWizardError(Missing);
    return *Service;
}

// Only the file's extension is lowered, so the entries of Exts must be lower case and start with
// the dot: "Main.PAS" gives ".pas" and matches u".pas".
bool HasExtension(const UnicodeString& FileName, std::initializer_list<const char16_t*> Exts) {
    const UnicodeString ext = rtl::LowerCase(rtl::ExtractFileExt(FileName));
    for (const char16_t* e : Exts)
        if (ext == e)
            return true;
    return false;
}

bool IsSourceUnit(const UnicodeString& FileName) {
    return HasExtension(FileName, {u".pas", u".cpp"});
}

// Whether the IDE project lists the unit among its modules.
bool ProjectHoldsUnit(ota::IOTAProject& Project, const UnicodeString& UnitFileName) {
    for (int i = 0; i < Project.GetModuleCount(); ++i)
        if (rtl::SameFileName(Project.GetModule(i)->FileName(), UnitFileName))
            return true;
    return false;
}

} // namespace

ota::IOTAServices& GetOTAServices() {
    return Required(IDE(SNoOTAServices).Services(), SNoOTAServices);
}
ota::IOTAMessageServices& GetOTAMessageServices() {
    return Required(IDE(SNoOTAMessageServices).MessageServices(), SNoOTAMessageServices);
}
ota::IOTAModuleServices& GetOTAModuleServices() {
    return Required(IDE(SNoOTAModuleServices).ModuleServices(), SNoOTAModuleServices);
}
ota::IOTAActionServices& GetOTAActionServices() {
    return Required(IDE(SNoOTAActionServices).ActionServices(), SNoOTAActionServices);
}
ota::INTAServices& GetNTAServices() {
    return Required(IDE(SNoNTAServices).NTAServices(), SNoNTAServices);
}

// A project group decides at once, wherever it stands among the modules, and its active project is
// the answer. Without a group the last project in module order is returned: with A and B open on
// their own, in that order, the result is B. With no project at all it is nullptr.
ota::IOTAProject* GetCurrentProject() {
    ota::IOTAModuleServices& modules = GetOTAModuleServices();
    ota::IOTAProject* last = nullptr;
    for (int i = 0; i < modules.ModuleCount(); ++i) {
        ota::IOTAModule* module = modules.Modules(i);
        if (auto* group = dynamic_cast<ota::IOTAProjectGroup*>(module))
            return group->ActiveProject();
        if (auto* project = dynamic_cast<ota::IOTAProject*>(module))
            last = project;
    }
    return last;
}

ota::IOTAProjectGroup* GetCurrentProjectGroup() {
    ota::IOTAModuleServices& modules = GetOTAModuleServices();
    for (int i = 0; i < modules.ModuleCount(); ++i)
        if (auto* group = dynamic_cast<ota::IOTAProjectGroup*>(modules.Modules(i)))
            return group;
    return nullptr;
}

bool IsProjectFile(const UnicodeString& FileName) {
    return HasExtension(FileName,
                        {u".dpr", u".bpr", u".dpk", u".bpk", u".bdsproj", u".dproj", u".cbproj"});
}

// ---- TVFormNotifier

TVFormNotifier::TVFormNotifier(ota::IOTAFormEditor* FormEditor, TVIDENotifier* IDENotifier)
    : FFormEditor(FormEditor), FIDENotifier(IDENotifier) {
    FFormFileName = FormEditor->FileName();
    if (FormEditor->Module())
        FUnitFileName = FormEditor->Module()->FileName();
    // FFormName stays empty when the form has no root component or its Name cannot be read.
    ota::Variant name;
    if (ota::IOTAComponent* root = FormEditor->GetRootComponent())
        if (root->GetPropValueByName(u"Name", name))
            FFormName = ota::VariantAsText(name);
    // Registration comes last, when the names a rename report needs are already set. The index is
    // the handle for removing the notifier later.
    FIndex = FormEditor->AddNotifier(this);
}

TVFormNotifier::~TVFormNotifier() {
    RemoveNotifier();
}

// May be called repeatedly: after the first removal FIndex is -1 and later calls return at once.
// The owner's destructor relies on this, since it calls this method before destroying the objects,
// whose own destructors call it again.
void TVFormNotifier::RemoveNotifier() {
    if (FIndex < 0 || !FFormEditor)
        return;
    FFormEditor->RemoveNotifier(FIndex);
    FIndex = -1;
}

void TVFormNotifier::Destroyed() {
    // The form editor goes: nothing is to be removed from it any more.
    FFormEditor->RemoveNotifier(FIndex);
    FIndex = -1;
    FFormEditor = nullptr;
    FIDENotifier->FormNotifierDestroyed(this); // frees this object
}

void TVFormNotifier::ComponentRenamed(void* Component, const UnicodeString& OldName,
                                      const UnicodeString& NewName) {
    // With either name empty there is no change from one name to another, so nothing is passed on.
    if (OldName.empty() || NewName.empty())
        return;
    // This runs before FFormName changes, so a rename of the form itself is reported under the old
    // form name: Form1 to MainForm arrives as form Form1, old name Form1, new name MainForm.
    FIDENotifier->RenameInProjects(FUnitFileName, FFormName, OldName, NewName);
    // The form itself was renamed: later renames of its components must find it by the new name.
    if (OldName == FFormName)
        FFormName = NewName;
}

// ---- TVIDENotifier

TVIDENotifier::TVIDENotifier() {
    // GetOTAServices throws when the service is missing, so the object cannot be constructed
    // without a registration.
    FIndex = GetOTAServices().AddNotifier(this);
}

// Form notifiers hold a plain pointer to this object, so they are all detached from their editors
// and destroyed while it still exists.
TVIDENotifier::~TVIDENotifier() {
    FProjects.FreeAll();
    for (auto& notifier : FFormNotifiers)
        notifier->RemoveNotifier();
    FFormNotifiers.clear();
    RemoveIDENotifier();
}

// Asks for the services directly instead of through GetOTAServices, which throws: this runs in the
// destructor, where the IDE services may already be gone. In that case only the index is reset.
void TVIDENotifier::RemoveIDENotifier() {
    if (FIndex == -1)
        return;
    if (ota::IIDEServices* services = ota::IDEServices())
        if (ota::IOTAServices* s = services->Services())
            s->RemoveNotifier(FIndex);
    FIndex = -1;
}

// False both when the current IDE project is not in the list and when it is listed but not enabled
// for localization.
bool TVIDENotifier::InspectProject() {
    TVLocProject* project = GetActiveLocProject();
    return project && project->LocEnabled();
}

// Cancel is always set to false, so no file operation is vetoed here. Files with the extension
// .$$$ are ignored before the code is looked at.
void TVIDENotifier::FileNotification(ota::TOTAFileNotification NotifyCode,
                                     const UnicodeString& FileName, bool& Cancel) {
    Cancel = false;
    if (rtl::SameText(rtl::ExtractFileExt(FileName), u".$$$"))
        return;
    switch (NotifyCode) {
    case ota::ofnFileOpened:
        // A project that is not yet on disk is not added, because its TVLocProject is built from
        // the file name.
        if (IsProjectFile(FileName) && rtl::FileExists(FileName))
            AddProject(FileName);
        else if (IsSourceUnit(FileName))
            CreateModuleNotifier(FileName);
        break;
    case ota::ofnFileClosing:
        if (IsProjectFile(FileName))
            RemoveProject(FileName);
        break;
    case ota::ofnPackageInstalled: {
        // When a package with a path part starting with "wizlet" is installed, the list is rebuilt
        // from what is open, which picks up projects that have had no ofnFileOpened handled here.
        const UnicodeString name = rtl::LowerCase(FileName);
        if (name.find(u"\\wizlet") != UnicodeString::npos ||
            name.find(u"/wizlet") != UnicodeString::npos)
            SynchronizeProjectList();
        break;
    }
    default:
        break;
    }
}

void TVIDENotifier::AddProject(const UnicodeString& FileName) {
    // Makes adding idempotent: SynchronizeProjectList passes every open project, including those
    // listed already.
    if (FProjects.IndexOfProjectFileName(FileName) >= 0)
        return;
    std::unique_ptr<TVLocProject> project;
    try {
        project = std::make_unique<TVLocProject>(FileName, lplAuto);
    } catch (const std::exception& e) {
        // A project whose settings cannot be read stays out of the list; the IDE goes on.
        const UnicodeString why = dynamic_cast<const rtl::Exception*>(&e)
                                      ? static_cast<const rtl::Exception&>(e).Message()
                                      : rtl::Utf8ToUnicode(e.what());
        ShowError(rtl::Format(SCantOpenProject, {FileName, why}));
        return;
    }
    // The unique_ptr lets go only here, after construction succeeded; from now on the project
    // belongs to FProjects.
    FProjects.Add(project.release());
}

void TVIDENotifier::RemoveProject(const UnicodeString& FileName) {
    const int index = FProjects.IndexOfProjectFileName(FileName);
    if (index >= 0)
        FProjects.Erase(index);
}

// Works in two passes: open projects missing from the list are added, then entries that are no
// longer open are dropped. Entries open before and after keep their TVLocProject object.
void TVIDENotifier::SynchronizeProjectList() {
    std::vector<UnicodeString> names;
    if (ota::IOTAProjectGroup* group = GetCurrentProjectGroup()) {
        for (int i = 0; i < group->ProjectCount(); ++i)
            names.push_back(group->Projects(i)->FileName());
    } else {
        // No group: the projects open on their own.
        ota::IOTAModuleServices& modules = GetOTAModuleServices();
        for (int i = 0; i < modules.ModuleCount(); ++i)
            if (auto* project = dynamic_cast<ota::IOTAProject*>(modules.Modules(i)))
                names.push_back(project->FileName());
    }
    for (const UnicodeString& name : names)
        AddProject(name);
    // Goes backwards because erasing an entry shifts only those behind it, which have been checked
    // already.
    for (int i = FProjects.Count() - 1; i >= 0; --i) {
        const UnicodeString listed = rtl::LowerCase(FProjects.Items(i)->ProjectFileName());
        bool open = false;
        for (const UnicodeString& name : names)
            open = open || rtl::LowerCase(name) == listed;
        if (!open)
            FProjects.Erase(i);
    }
}

// Attaches to the first form editor among the module's files and stops there. A unit without a
// form, or a file the IDE has no module for, gets no notifier.
void TVIDENotifier::CreateModuleNotifier(const UnicodeString& FileName) {
    ota::IOTAModule* module = GetOTAModuleServices().FindModule(FileName);
    if (!module)
        return;
    for (int i = 0; i < module->GetModuleFileCount(); ++i) {
        ota::IOTAEditor* editor = nullptr;
        try {
            editor = module->GetModuleFileEditor(i);
        } catch (const std::exception&) {
            continue; // an editor that cannot be made is skipped
        }
        if (auto* form = dynamic_cast<ota::IOTAFormEditor*>(editor)) {
            FFormNotifiers.push_back(std::make_unique<TVFormNotifier>(form, this));
            return;
        }
    }
}

// Takes the notifier out of the vector first and destroys it when gone leaves scope, so the vector
// is consistent while the destructor runs. The caller is that same notifier, so it must not touch
// its members after this call returns.
void TVIDENotifier::FormNotifierDestroyed(TVFormNotifier* Notifier) {
    for (size_t i = 0; i < FFormNotifiers.size(); ++i)
        if (FFormNotifiers[i].get() == Notifier) {
            std::unique_ptr<TVFormNotifier> gone = std::move(FFormNotifiers[i]);
            FFormNotifiers.erase(FFormNotifiers.begin() + std::ptrdiff_t(i));
            return;
        }
}

void TVIDENotifier::BeforeCompile(ota::IOTAProject* Project, bool& Cancel) {
    BeforeCompile(Project, false, Cancel);
}

void TVIDENotifier::BeforeCompile(ota::IOTAProject* Project, bool IsCodeInsight, bool& Cancel) {
    // Remembered because the AfterCompile overload with two flags is not told which project was
    // compiled. Code insight compiles set it too but raise no event.
    FBuildProject = Project;
    if (!IsCodeInsight && BeforeBuild)
        BeforeBuild(this, Project);
}

// Does nothing because this overload cannot tell a code insight compile from a real build; the
// overloads with IsCodeInsight report the outcome.
void TVIDENotifier::AfterCompile(bool Succeeded) {}

void TVIDENotifier::AfterCompile(bool Succeeded, bool IsCodeInsight) {
    if (!IsCodeInsight)
        CompileEnded(FBuildProject, Succeeded);
    FBuildProject = nullptr;
}

void TVIDENotifier::AfterCompile(ota::IOTAProject* Project, bool Succeeded, bool IsCodeInsight) {
    if (!IsCodeInsight)
        CompileEnded(Project, Succeeded);
    FBuildProject = nullptr;
}

// Raises at most one event, and an event without a handler is skipped.
void TVIDENotifier::CompileEnded(ota::IOTAProject* Project, bool Succeeded) {
    if (Succeeded && AfterBuild)
        AfterBuild(this, Project);
    else if (!Succeeded && BuildFailed)
        BuildFailed(this, Project);
}

TVLocProject* TVIDENotifier::GetActiveLocProject() {
    return GetLocProjectByIOTAProject(GetCurrentProject());
}

// Accepts nullptr, so GetActiveLocProject can pass on the result of GetCurrentProject unchecked.
TVLocProject* TVIDENotifier::GetLocProjectByIOTAProject(ota::IOTAProject* IDEProject) {
    return IDEProject ? GetLocProjectByFileName(IDEProject->FileName()) : nullptr;
}

TVLocProject* TVIDENotifier::GetLocProjectByFileName(const UnicodeString& FileName) {
    const int index = FProjects.IndexOfProjectFileName(FileName);
    return index >= 0 ? FProjects.Items(index) : nullptr;
}

// Outside a group only the current project can be found: with A and B open on their own and B
// current, asking for A gives nullptr.
ota::IOTAProject* TVIDENotifier::GetIOTAProjectByFileName(const UnicodeString& FileName) {
    if (ota::IOTAProjectGroup* group = GetCurrentProjectGroup())
        for (int i = 0; i < group->ProjectCount(); ++i)
            if (rtl::SameText(group->Projects(i)->FileName(), FileName))
                return group->Projects(i);
    ota::IOTAProject* current = GetCurrentProject();
    return current && rtl::SameText(current->FileName(), FileName) ? current : nullptr;
}

void TVIDENotifier::RenameInProjects(const UnicodeString& UnitFileName,
                                     const UnicodeString& FormName, const UnicodeString& OldName,
                                     const UnicodeString& NewName) {
    for (int i = 0; i < FProjects.Count(); ++i) {
        TVLocProject* project = FProjects.Items(i);
        if (!project->LocEnabled())
            continue;
        ota::IOTAProject* ide = GetIOTAProjectByFileName(project->ProjectFileName());
        if (!ide) {
            // Projects open on their own, outside the group.
            ota::IOTAModule* module = GetOTAModuleServices().FindModule(project->ProjectFileName());
            // A module that was not found, or is not a project, becomes nullptr here and is
            // skipped by the next check.
            ide = dynamic_cast<ota::IOTAProject*>(module);
        }
        if (!ide || !ProjectHoldsUnit(*ide, UnitFileName))
            continue;
        // Errors are caught per project, so a failed rename in one does not keep the others from
        // being updated.
        try {
            project->RenameObj(FormName, OldName, NewName);
        } catch (const rtl::Exception& e) {
            ShowError(e.Message());
        }
    }
}

} // namespace wizlet
