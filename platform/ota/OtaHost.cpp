/*
 * Keeps the open modules in one owning list and hands out raw pointers into it, so a pointer is
 * good until CloseModule erases its module. Opening builds a module, puts it in the list and then
 * notifies; closing notifies first, lets the form editor say goodbye, takes the module out of the
 * project groups and then frees it. Notifiers are told from a copy of their list, because a
 * callback may change the list itself. A build passes from a project's BuildProject to RunBuild,
 * which wraps the test's callback and command in the before and after compile calls.
 */
#include "platform/ota/OtaHost.h"

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/FormStream.h"
#include "platform/win/Process.h"

namespace ota {

using rtl::SameFileName;

namespace {

// Lets captions match whatever their accelerator: "&File" and "File" both give "File".
UnicodeString WithoutMnemonic(const UnicodeString& caption) {
    UnicodeString out;
    for (char16_t c : caption)
        if (c != u'&')
            out += c;
    return out;
}

// The name of the form a text form file holds; "" when it holds none that reads.
UnicodeString FormNameOfFile(const UnicodeString& fileName) {
    try {
        const rtl::TBytes bytes = rtl::ReadFileBytes(fileName);
        // The view borrows the memory of bytes, so bytes must outlive the parse.
        const vcl::TFormObject form = vcl::FormObjectFromText(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return rtl::Utf8ToUnicode(form.Header.ObjectName);
    } catch (const std::exception&) {
        // A missing file and a malformed one look the same to THostUnit: it then makes no form
        // editor.
        return {};
    }
}

UnicodeString ProgramFile() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // The error_code overload reports failure without throwing, so an unreadable link gives the
    // plain name "ide".
    return ec ? UnicodeString(u"ide") : rtl::Utf8ToUnicode(exe.string());
}

} // namespace

// ---- the modules

class THostModule : public virtual IOTAModule {
  public:
    // Leaves editors_ empty. THostUnit fills it, while projects and groups keep a file count of 0.
    THostModule(TOTAHost& host, UnicodeString fileName) : host_(host), fileName_(fileName) {}
    UnicodeString FileName() const override { return fileName_; }
    int GetModuleFileCount() const override { return int(editors_.size()); }
    IOTAEditor* GetModuleFileEditor(int index) const override {
        if (index < 0 || index >= int(editors_.size()))
            throw rtl::EListError(u"Editor index out of bounds");
        // The module keeps ownership; the editor dies with it.
        return editors_[size_t(index)].get();
    }
    bool Save(bool childrenToo, bool forceSave) override {
        // Nothing is written to disk. Whatever the flags, the call is counted for SaveCount and
        // reported as a success.
        ++saves_;
        return true;
    }
    int Saves() const { return saves_; }
    // Tells the editors' notifiers that they go; called before the module is freed.
    virtual void Closing() {}

  protected:
    TOTAHost& host_;
    UnicodeString fileName_;
    std::vector<std::unique_ptr<IOTAEditor>> editors_;
    int saves_ = 0;
};

class THostEditor : public IOTAEditor {
  public:
    THostEditor(IOTAModule* module, UnicodeString fileName)
        : module_(module), fileName_(std::move(fileName)) {}
    UnicodeString FileName() const override { return fileName_; }
    IOTAModule* Module() const override { return module_; }

  private:
    IOTAModule* module_;
    UnicodeString fileName_;
};

class THostComponent : public IOTAComponent {
  public:
    UnicodeString Name;
    // Name is the one property known here, matched without case. For another name value is left
    // untouched.
    bool GetPropValueByName(const UnicodeString& name, Variant& value) const override {
        if (!rtl::SameText(name, u"Name"))
            return false;
        value = Name;
        return true;
    }
};

class THostFormEditor : public IOTAFormEditor {
  public:
    THostFormEditor(IOTAModule* module, UnicodeString fileName, UnicodeString formName)
        : module_(module), fileName_(std::move(fileName)) {
        root_.Name = std::move(formName);
    }
    UnicodeString FileName() const override { return fileName_; }
    IOTAModule* Module() const override { return module_; }
    // The interface asks for a mutable component from a const method, hence the cast; root_ itself
    // is not const.
    IOTAComponent* GetRootComponent() const override { return const_cast<THostComponent*>(&root_); }
    int AddNotifier(IOTAFormNotifier* notifier) override {
        notifiers_.push_back(notifier);
        // The index is the position in the list. Removal leaves a nullptr in place, so after
        // adding two (0 and 1) and removing 0, the second is still 1 and the next gets 2.
        return int(notifiers_.size()) - 1;
    }
    void RemoveNotifier(int index) override {
        if (index >= 0 && index < int(notifiers_.size()))
            notifiers_[size_t(index)] = nullptr;
    }
    // Returns a copy, so a callback that adds or removes notifiers cannot upset the loop over it.
    std::vector<IOTAFormNotifier*> Live() const {
        std::vector<IOTAFormNotifier*> live;
        for (auto* n : notifiers_)
            if (n)
                live.push_back(n);
        return live;
    }
    void Rename(const UnicodeString& oldName, const UnicodeString& newName) {
        // The root is updated before the notifiers are told, so one that asks it for its name gets
        // the new one. Renaming a button on Form1 leaves the root alone, yet the notifiers still
        // hear of it.
        if (oldName == root_.Name)
            root_.Name = newName;
        for (IOTAFormNotifier* n : Live())
            if (IsLive(n))
                GuardedCall([&] { n->ComponentRenamed(&root_, oldName, newName); });
    }
    // A notifier may remove another one (or itself) while being told; only live ones are.
    bool IsLive(IOTAFormNotifier* n) const {
        return std::find(notifiers_.begin(), notifiers_.end(), n) != notifiers_.end();
    }
    void Destroying() {
        for (IOTAFormNotifier* n : Live())
            if (IsLive(n))
                GuardedCall([&] { n->Destroyed(); });
        // With the list empty, a notifier that later removes itself by its old index is out of
        // range and nothing happens.
        notifiers_.clear();
    }

  private:
    IOTAModule* module_;
    UnicodeString fileName_;
    THostComponent root_;
    std::vector<IOTAFormNotifier*> notifiers_;
};

class THostUnit : public THostModule {
  public:
    THostUnit(TOTAHost& host, const UnicodeString& fileName) : THostModule(host, fileName) {
        // The source editor is added first and without a check that the file exists, so index 0 is
        // the source and index 1, when present, the form.
        editors_.push_back(std::make_unique<THostEditor>(this, fileName));
        const UnicodeString formFile = rtl::ExistingFileName(rtl::ChangeFileExt(fileName, u".dfm"));
        if (rtl::FileExists(formFile)) {
            const UnicodeString formName = FormNameOfFile(formFile);
            // A form file that could not be read or parsed gives an empty name; the unit still
            // opens, with its source editor alone.
            if (!formName.empty()) {
                auto editor = std::make_unique<THostFormEditor>(this, formFile, formName);
                // The pointer is taken before the move, which leaves editor empty.
                form_ = editor.get();
                editors_.push_back(std::move(editor));
            }
        }
    }
    THostFormEditor* Form() const { return form_; }
    // CloseModule calls this before erasing the unit, so the form's notifiers can still use the
    // editor while they are told.
    void Closing() override {
        if (form_)
            form_->Destroying();
    }

  private:
    // Borrowed from editors_, which owns the editor; nullptr for a unit without a form.
    THostFormEditor* form_ = nullptr;
};

class THostModuleInfo : public IOTAModuleInfo {
  public:
    THostModuleInfo(UnicodeString fileName, UnicodeString formName)
        : fileName_(std::move(fileName)), formName_(std::move(formName)) {}
    UnicodeString FileName() const override { return fileName_; }
    UnicodeString FormName() const override { return formName_; }

  private:
    UnicodeString fileName_, formName_;
};

class THostOptions : public IOTAProjectOptions {
  public:
    Variant GetOptionValue(const UnicodeString& name) const override {
        for (const auto& [key, value] : values_)
            if (rtl::SameText(key, name))
                return value;
        // An option that was not set comes back as Null, which VarIsNull recognises.
        return {};
    }
    void SetOptionValue(const UnicodeString& name, const Variant& value) override {
        for (auto& [key, stored] : values_)
            if (rtl::SameText(key, name)) {
                // Replaces the value but keeps the spelling of the first key: setting "Debug" and
                // then "DEBUG" leaves one entry called "Debug". The modified flag is left to
                // SetModifiedState.
                stored = value;
                return;
            }
        values_.emplace_back(name, value);
    }
    bool ModifiedState() const override { return modified_; }
    void SetModifiedState(bool value) override { modified_ = value; }
    UnicodeString TargetName() const override { return target_; }
    void SetTargetName(const UnicodeString& value) { target_ = value; }

  private:
    std::vector<std::pair<UnicodeString, Variant>> values_;
    bool modified_ = false;
    UnicodeString target_;
};

// One object serves as module, project and builder. IOTAModule is a virtual base, so THostModule's
// methods also answer for the IOTAProject side.
class THostProject : public THostModule, public IOTAProject, public IOTAProjectBuilder {
  public:
    THostProject(TOTAHost& host, const UnicodeString& fileName) : THostModule(host, fileName) {
        // The target has no folder: a project "/work/Demo.dpr" gets "Demo.exe".
        options_.SetTargetName(rtl::ChangeFileExt(rtl::ExtractFileName(fileName), u".exe"));
    }
    IOTAProjectOptions* ProjectOptions() const override {
        return const_cast<THostOptions*>(&options_);
    }
    int GetModuleCount() const override { return int(units_.size()); }
    IOTAModuleInfo* GetModule(int index) const override {
        if (index < 0 || index >= int(units_.size()))
            throw rtl::EListError(u"Module index out of bounds");
        return units_[size_t(index)].get();
    }
    IOTAProjectBuilder* ProjectBuilder() const override { return const_cast<THostProject*>(this); }
    // wait and clearMessages have no effect here; the mode is recorded by RunBuild.
    bool BuildProject(TOTACompileMode mode, bool wait, bool clearMessages) override {
        return host_.RunBuild(*this, mode);
    }
    // Lists the unit by its names without opening it; OpenUnit makes the module.
    void AddUnit(const UnicodeString& fileName, const UnicodeString& formName) {
        units_.push_back(std::make_unique<THostModuleInfo>(fileName, formName));
    }

  private:
    THostOptions options_;
    std::vector<std::unique_ptr<THostModuleInfo>> units_;
};

class THostProjectGroup : public THostModule, public IOTAProjectGroup {
  public:
    THostProjectGroup(TOTAHost& host, const UnicodeString& fileName,
                      std::vector<IOTAProject*> projects)
        : THostModule(host, fileName), projects_(std::move(projects)),
          active_(projects_.empty() ? nullptr : projects_.front()) {}
    int ProjectCount() const override { return int(projects_.size()); }
    IOTAProject* Projects(int index) const override {
        if (index < 0 || index >= int(projects_.size()))
            throw rtl::EListError(u"Project index out of bounds");
        return projects_[size_t(index)];
    }
    IOTAProject* ActiveProject() const override { return active_; }
    void SetActive(IOTAProject* project) { active_ = project; }
    // Must run while the module still exists, since comparing an IOTAProject with its virtual base
    // IOTAModule reads the object. With projects A and B and A active, forgetting A makes B
    // active; forgetting B as well leaves nullptr.
    void Forget(IOTAModule* module) {
        std::erase_if(projects_, [&](IOTAProject* p) { return p == module; });
        if (active_ == module)
            active_ = projects_.empty() ? nullptr : projects_.front();
    }

  private:
    // Borrowed pointers; the host owns the projects. Declared before active_ because members are
    // initialised in this order and the constructor picks active_ from this list.
    std::vector<IOTAProject*> projects_;
    IOTAProject* active_;
};

// ---- the host

TOTAHost::TOTAHost() : IDEFileName(ProgramFile()) {
    mainForm_ = new vcl::TForm(vcl::Application);
    menu_ = new vcl::TMainMenu(mainForm_);
    for (const char16_t* caption : HostMenuCaptions) {
        auto* item = new vcl::TMenuItem(mainForm_);
        item->SetCaption(caption);
        menu_->Items()->Add(item);
    }
    mainForm_->SetMenu(menu_);
    // Published last, so whoever asks IDEServices() finds the form and menu ready.
    SetIDEServices(this);
}

TOTAHost::~TOTAHost() {
    // The package goes first, while the services, menu and modules its finalization may use are
    // still there.
    UnloadPackage();
    // Closing from the back leaves a project group, which was put at the front, until the projects
    // behind it are gone.
    while (!modules_.empty())
        CloseModule(modules_.back()->FileName());
    SetIDEServices(nullptr);
    // The menu and its items were created with this form as their owner, so they get no delete of
    // their own.
    delete mainForm_;
}

bool TOTAHost::LoadPackage(const UnicodeString& fileName) {
    // One package at a time: the old one is gone even when loading the new one then fails.
    if (package_)
        UnloadPackage();
    // RTLD_NOW resolves the library's functions at once, so a missing one fails here and not in
    // the middle of a call. RTLD_LOCAL keeps its symbols from libraries loaded later.
    void* handle = dlopen(rtl::SysPath(fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Reading dlerror clears it, so the text is fetched once; it may be nullptr.
        const char* why = dlerror();
        packageError_ = why ? why : "cannot load";
        return false;
    }
    package_ = handle;
    // The entry point is optional. If it raises, the error is shown, but the package stays loaded
    // and the result is still true.
    if (auto init = reinterpret_cast<void (*)()>(dlsym(handle, PackageInitializeEntry)))
        GuardedCall(init);
    // Sent after initialization, so notifiers the package has just added hear of it too.
    FireFileNotification(ofnPackageInstalled, fileName);
    return true;
}

void TOTAHost::UnloadPackage() {
    if (!package_)
        return;
    // Has to come before dlclose, which may unmap the code. This is the package's chance to remove
    // its notifiers and menu items.
    if (auto final = reinterpret_cast<void (*)()>(dlsym(package_, PackageFinalizeEntry)))
        GuardedCall(final);
    dlclose(package_);
    package_ = nullptr;
}

void TOTAHost::AddModule(std::unique_ptr<THostModule> module, bool first) {
    if (first)
        modules_.insert(modules_.begin(), std::move(module));
    else
        modules_.push_back(std::move(module));
}

IOTAProject*
TOTAHost::OpenProject(const UnicodeString& fileName,
                      const std::vector<std::pair<UnicodeString, UnicodeString>>& units) {
    auto project = std::make_unique<THostProject>(*this, fileName);
    for (const auto& [unit, form] : units)
        project->AddUnit(unit, form);
    THostProject* opened = project.get();
    AddModule(std::move(project));
    // The module is already in the list, so a notifier can find it by name.
    FireFileNotification(ofnFileOpened, fileName);
    return opened;
}

IOTAProjectGroup* TOTAHost::OpenProjectGroup(const UnicodeString& fileName,
                                             const std::vector<IOTAProject*>& projects) {
    auto group = std::make_unique<THostProjectGroup>(*this, fileName, projects);
    THostProjectGroup* opened = group.get();
    // Puts the group at index 0, ahead of the projects opened before it.
    AddModule(std::move(group), true);
    FireFileNotification(ofnFileOpened, fileName);
    return opened;
}

IOTAModule* TOTAHost::OpenUnit(const UnicodeString& fileName) {
    // A unit that is already open is handed back as it is, and no notification is sent.
    if (IOTAModule* open = FindModule(fileName))
        return open;
    auto unit = std::make_unique<THostUnit>(*this, fileName);
    THostUnit* opened = unit.get();
    AddModule(std::move(unit));
    FireFileNotification(ofnFileOpened, fileName);
    return opened;
}

void TOTAHost::CloseModule(const UnicodeString& fileName) {
    THostModule* module = FindHostModule(fileName);
    if (!module)
        return;
    // The module can still be found while this runs. The cancel answer is not used, so a notifier
    // cannot stop the closing.
    FireFileNotification(ofnFileClosing, fileName);
    module->Closing();
    // Groups hold plain pointers to projects, so they must let go before the module is freed.
    for (auto& m : modules_)
        if (auto* group = dynamic_cast<THostProjectGroup*>(m.get()))
            group->Forget(dynamic_cast<IOTAModule*>(module));
    std::erase_if(modules_, [&](const auto& m) { return m.get() == module; });
}

bool TOTAHost::CloseFile(const UnicodeString& fileName) {
    // CloseModule is silent about an unknown file; this check supplies the answer.
    if (!FindModule(fileName))
        return false;
    CloseModule(fileName);
    return true;
}

void TOTAHost::SetActiveProject(IOTAProject* project) {
    for (auto& m : modules_)
        if (auto* group = dynamic_cast<THostProjectGroup*>(m.get()))
            group->SetActive(project);
}

std::vector<IOTAIDENotifier*> TOTAHost::LiveNotifiers() const {
    std::vector<IOTAIDENotifier*> live;
    for (auto* n : notifiers_)
        if (n)
            live.push_back(n);
    return live;
}

bool TOTAHost::FireFileNotification(TOTAFileNotification code, const UnicodeString& fileName) {
    // One flag goes by reference through all the notifiers in turn, so each sees what the earlier
    // ones left in it.
    bool cancel = false;
    for (IOTAIDENotifier* n : LiveNotifiers())
        GuardedCall([&] { n->FileNotification(code, fileName, cancel); });
    return cancel;
}

void TOTAHost::RenameComponent(const UnicodeString& unitFileName, const UnicodeString& oldName,
                               const UnicodeString& newName) {
    // A file that is not open, a module that is not a unit and a unit without a form are passed
    // over silently.
    if (auto* unit = dynamic_cast<THostUnit*>(FindHostModule(unitFileName)))
        if (unit->Form())
            unit->Form()->Rename(oldName, newName);
}

bool TOTAHost::RunBuild(THostProject& project, TOTACompileMode mode) {
    // Recorded before the notifiers are asked, so a cancelled build counts too.
    buildModes_.push_back(mode);
    bool cancel = false;
    for (IOTAIDENotifier* n : LiveNotifiers())
        GuardedCall([&] {
            if (auto* n50 = dynamic_cast<IOTAIDENotifier50*>(n))
                n50->BeforeCompile(&project, false, cancel);
            else
                n->BeforeCompile(&project, cancel);
        });
    bool succeeded = false;
    // Cancelling skips both the callback and the command; the notifiers below are still told of a
    // failed build.
    if (!cancel) {
        // An exception in the callback is shown, but the command runs all the same.
        if (DuringBuild)
            GuardedCall([&] { DuringBuild(project); });
        int exitCode = -1;
        if (!buildCommand_.empty()) {
            // The check for an empty command protects begin() + 1 and front(). {"make", "-s",
            // "all"} runs make with "-s" and "all".
            const std::vector<UnicodeString> args(buildCommand_.begin() + 1, buildCommand_.end());
            succeeded =
                win::SpawnProcess(buildCommand_.front(), args,
                                  rtl::ExtractFileDir(project.FileName()), true, &exitCode) &&
                exitCode == 0;
        }
    }
    // The list is taken afresh, so notifiers added or removed during the build are accounted for.
    for (IOTAIDENotifier* n : LiveNotifiers())
        GuardedCall([&] {
            // The most derived type is tried first: an IOTAIDENotifier80 is also an
            // IOTAIDENotifier50, so in the other order it would miss the overload with the
            // project.
            if (auto* n80 = dynamic_cast<IOTAIDENotifier80*>(n))
                n80->AfterCompile(&project, succeeded, false);
            else if (auto* n50 = dynamic_cast<IOTAIDENotifier50*>(n))
                n50->AfterCompile(succeeded, false);
            else
                n->AfterCompile(succeeded);
        });
    return succeeded;
}

vcl::TMenuItem* TOTAHost::FindMenuItem(const std::vector<UnicodeString>& path) const {
    // Starts at the menu's invisible root and goes down one level per caption: {"File", "Open"}
    // looks for File among the top items, then for Open inside it.
    vcl::TMenuItem* item = menu_->Items();
    for (const UnicodeString& caption : path) {
        vcl::TMenuItem* found = nullptr;
        for (int i = 0; i < item->Count() && !found; ++i)
            if (rtl::SameText(WithoutMnemonic(item->Items(i)->Caption()), WithoutMnemonic(caption)))
                found = item->Items(i);
        if (!found)
            return nullptr;
        item = found;
    }
    // An empty path never leaves the root, which does not count as an item.
    return item == menu_->Items() ? nullptr : item;
}

bool TOTAHost::OpenMenu(const UnicodeString& caption) {
    vcl::TMenuItem* top = FindMenuItem({caption});
    return top && GuardedCall([&] { top->Click(); });
}

bool TOTAHost::ClickMenuItem(const std::vector<UnicodeString>& path) {
    // The top item is clicked before the lookup because its handler may fill or enable the
    // submenu.
    if (path.empty() || !OpenMenu(path.front()))
        return false;
    vcl::TMenuItem* item = FindMenuItem(path);
    // Every ancestor must be visible and enabled too, except the root, which has no parent. When
    // nothing was found the loop does not run and the last line answers false.
    for (vcl::TMenuItem* i = item; i; i = i->Parent())
        if (i->Parent() && (!i->Visible() || !i->Enabled()))
            return false;
    return item && GuardedCall([&] { item->Click(); });
}

int TOTAHost::SaveCount(const UnicodeString& fileName) const {
    THostModule* module = FindHostModule(fileName);
    // The count lives in the module, so it is 0 for a file that is not open and starts again after
    // a reopen.
    return module ? module->Saves() : 0;
}

int TOTAHost::AddNotifier(IOTAIDENotifier* notifier) {
    notifiers_.push_back(notifier);
    // The position serves as the index; RemoveNotifier empties the slot without shifting the
    // others.
    return int(notifiers_.size()) - 1;
}

void TOTAHost::RemoveNotifier(int index) {
    if (index >= 0 && index < int(notifiers_.size()))
        notifiers_[size_t(index)] = nullptr;
}

IOTAModule* TOTAHost::Modules(int index) const {
    if (index < 0 || index >= int(modules_.size()))
        throw rtl::EListError(u"Module index out of bounds");
    return modules_[size_t(index)].get();
}

THostModule* TOTAHost::FindHostModule(const UnicodeString& fileName) const {
    // Searches from the front, so the first module with a matching name wins.
    for (const auto& m : modules_)
        if (SameFileName(m->FileName(), fileName))
            return m.get();
    return nullptr;
}

IOTAModule* TOTAHost::FindModule(const UnicodeString& fileName) const {
    return FindHostModule(fileName);
}

} // namespace ota
