#pragma once
// The IDE's tools interface as a plug-in sees it: the services it asks the IDE for, the open
// modules (units, projects, project groups) with their editors, the project options and the
// builder, and the notifiers through which the IDE tells a plug-in about files, builds and the
// form designer. Everything here is abstract; the IDE (in tests the host of OtaHost.h)
// implements it. Objects the IDE hands out stay the IDE's; a notifier stays its maker's, who
// removes it again before freeing it.
#include <cstdint>
#include <functional>
#include <variant>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"

namespace vcl {
class TMainMenu;
}

namespace ota {

using rtl::UnicodeString;

// An option value as the IDE keeps it; std::monostate is Null (an option the project lacks).
using Variant = std::variant<std::monostate, bool, int, UnicodeString>;
inline bool VarIsNull(const Variant& v) {
    return std::holds_alternative<std::monostate>(v);
}
// The value as a Boolean: true, a non-zero number, "True"/"1" (any case); false otherwise.
bool VariantAsBool(const Variant& v);
// The value as text ("" for Null; numbers in decimal; Booleans "True"/"False").
UnicodeString VariantAsText(const Variant& v);
bool SameVariant(const Variant& a, const Variant& b);

enum TOTAFileNotification : uint8_t {
    ofnFileOpening = 0,
    ofnFileOpened = 1,
    ofnFileClosing = 2,
    ofnPackageInstalled = 3,
    ofnPackageUninstalled = 4,
    ofnActiveProjectChanged = 5
};

enum TOTACompileMode : uint8_t { cmOTAMake = 0, cmOTABuild = 1, cmOTACheck = 2 };

class IOTAProject;
class IOTAModule;

// ---- Notifiers

class IOTANotifier {
  public:
    virtual ~IOTANotifier() = default;
    // The object the notifier watches is going away; the notifier is removed after this.
    virtual void Destroyed() = 0;
};

// Empty answers to everything, for notifiers to derive from.
class TNotifierObject : public virtual IOTANotifier {
  public:
    void Destroyed() override {}
};

class IOTAIDENotifier : public virtual IOTANotifier {
  public:
    virtual void FileNotification(TOTAFileNotification NotifyCode, const UnicodeString& FileName,
                                  bool& Cancel) = 0;
    virtual void BeforeCompile(IOTAProject* Project, bool& Cancel) = 0;
    virtual void AfterCompile(bool Succeeded) = 0;
};

// Adds the overloads that tell a code-insight compile from a real one.
class IOTAIDENotifier50 : public IOTAIDENotifier {
  public:
    using IOTAIDENotifier::AfterCompile;
    using IOTAIDENotifier::BeforeCompile;
    virtual void BeforeCompile(IOTAProject* Project, bool IsCodeInsight, bool& Cancel) = 0;
    virtual void AfterCompile(bool Succeeded, bool IsCodeInsight) = 0;
};

// Adds the project to the end of a compile.
class IOTAIDENotifier80 : public IOTAIDENotifier50 {
  public:
    using IOTAIDENotifier50::AfterCompile;
    virtual void AfterCompile(IOTAProject* Project, bool Succeeded, bool IsCodeInsight) = 0;
};

class IOTAFormNotifier : public virtual IOTANotifier {
  public:
    virtual void FormActivated() = 0;
    virtual void FormSaving() = 0;
    // Component is the designer's handle of the renamed component (the root for the form).
    virtual void ComponentRenamed(void* Component, const UnicodeString& OldName,
                                  const UnicodeString& NewName) = 0;
};

// ---- Modules and editors

class IOTAComponent {
  public:
    virtual ~IOTAComponent() = default;
    // The published property Name's value; false when the component has no such property.
    virtual bool GetPropValueByName(const UnicodeString& Name, Variant& Value) const = 0;
};

class IOTAEditor {
  public:
    virtual ~IOTAEditor() = default;
    virtual UnicodeString FileName() const = 0;
    virtual IOTAModule* Module() const = 0;
};

class IOTAFormEditor : public IOTAEditor {
  public:
    virtual IOTAComponent* GetRootComponent() const = 0;
    // The index to remove the notifier by.
    virtual int AddNotifier(IOTAFormNotifier* Notifier) = 0;
    virtual void RemoveNotifier(int Index) = 0;
};

class IOTAModule {
  public:
    virtual ~IOTAModule() = default;
    virtual UnicodeString FileName() const = 0;
    virtual int GetModuleFileCount() const = 0;
    // Raises rtl::Exception for an editor that cannot be made.
    virtual IOTAEditor* GetModuleFileEditor(int Index) const = 0;
    // Saves the module (with ChildrenToo its files); ForceSave also when unchanged.
    virtual bool Save(bool ChildrenToo, bool ForceSave) = 0;
};

// One unit of a project as the project lists it.
class IOTAModuleInfo {
  public:
    virtual ~IOTAModuleInfo() = default;
    virtual UnicodeString FileName() const = 0;
    virtual UnicodeString FormName() const = 0;
};

class IOTAProjectOptions {
  public:
    virtual ~IOTAProjectOptions() = default;
    virtual Variant GetOptionValue(const UnicodeString& Name) const = 0;
    virtual void SetOptionValue(const UnicodeString& Name, const Variant& Value) = 0;
    virtual bool ModifiedState() const = 0;
    virtual void SetModifiedState(bool Value) = 0;
    // The file the project builds, as the IDE names it (possibly relative to the project).
    virtual UnicodeString TargetName() const = 0;
};

class IOTAProjectBuilder {
  public:
    virtual ~IOTAProjectBuilder() = default;
    // Compiles the project; whether it succeeded.
    virtual bool BuildProject(TOTACompileMode CompileMode, bool Wait, bool ClearMessages) = 0;
};

class IOTAProject : public virtual IOTAModule {
  public:
    virtual IOTAProjectOptions* ProjectOptions() const = 0;
    virtual int GetModuleCount() const = 0;
    virtual IOTAModuleInfo* GetModule(int Index) const = 0;
    virtual IOTAProjectBuilder* ProjectBuilder() const = 0;
};

class IOTAProjectGroup : public virtual IOTAModule {
  public:
    virtual int ProjectCount() const = 0;
    virtual IOTAProject* Projects(int Index) const = 0;
    virtual IOTAProject* ActiveProject() const = 0;
};

// ---- Services

class IOTAServices {
  public:
    virtual ~IOTAServices() = default;
    // The index to remove the notifier by.
    virtual int AddNotifier(IOTAIDENotifier* Notifier) = 0;
    virtual void RemoveNotifier(int Index) = 0;
    // The IDE's own program file.
    virtual UnicodeString GetIDEFileName() const = 0;
};

class IOTAMessageServices {
  public:
    virtual ~IOTAMessageServices() = default;
    virtual void AddTitleMessage(const UnicodeString& Text) = 0;
};

class IOTAModuleServices {
  public:
    virtual ~IOTAModuleServices() = default;
    virtual int ModuleCount() const = 0;
    virtual IOTAModule* Modules(int Index) const = 0;
    // The open module of that file (compared without case); nullptr when none.
    virtual IOTAModule* FindModule(const UnicodeString& FileName) const = 0;
};

class IOTAActionServices {
  public:
    virtual ~IOTAActionServices() = default;
    virtual bool OpenFile(const UnicodeString& FileName) = 0;
    virtual bool CloseFile(const UnicodeString& FileName) = 0;
};

// The IDE's own windows: the main menu that plug-ins add their menus to.
class INTAServices {
  public:
    virtual ~INTAServices() = default;
    virtual vcl::TMainMenu* MainMenu() const = 0;
};

// What the IDE offers; a service it lacks is nullptr.
class IIDEServices {
  public:
    virtual ~IIDEServices() = default;
    virtual IOTAServices* Services() = 0;
    virtual IOTAMessageServices* MessageServices() = 0;
    virtual IOTAModuleServices* ModuleServices() = 0;
    virtual IOTAActionServices* ActionServices() = 0;
    virtual INTAServices* NTAServices() = 0;
};

// The IDE the plug-ins run in (nullptr outside an IDE). The IDE sets it before it loads a
// plug-in and clears it after the last one is gone.
IIDEServices* IDEServices();
void SetIDEServices(IIDEServices* services);

// Runs code of a plug-in for the IDE: an exception that leaves it is shown as an error box
// (the application's exception handling) and never reaches the IDE. False when one did.
bool GuardedCall(const std::function<void()>& call);

} // namespace ota
