#pragma once
// Forms, frames and data modules, the application object and the screen's lists of them, and
// the making of a form from its form resources.
//
// A form, frame or data module made through its class (TClassInfo::CreateComponent, which
// TApplication::CreateForm and the stream reader use) reads its form resources once it is
// complete: the RCDATA resource named like each class from the most remote ancestor below
// TForm (TFrame, TDataModule) down to its own class, each from the resource module of the
// module that implements the class, so an inherited form gets its ancestors' values first.
#include <cstdint>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/vcl/ComponentStream.h"
#include "platform/vcl/Controls.h"
#include "platform/win/Module.h"

namespace vcl {

class TMainMenu;

inline constexpr const char16_t* SResNotFound = u"Resource %s not found";
inline constexpr const char16_t* SFormResourceError = u"Error creating form %s: %s";

class EResNotFound : public rtl::Exception {
  public:
    using rtl::Exception::Exception;
};

enum TFormBorderStyle : uint8_t {
    bsNone = 0,
    bsSingle = 1,
    bsSizeable = 2,
    bsDialog = 3,
    bsToolWindow = 4,
    bsSizeToolWin = 5
};
enum TPosition : uint8_t {
    poDesigned = 0,
    poDefault = 1,
    poDefaultPosOnly = 2,
    poDefaultSizeOnly = 3,
    poScreenCenter = 4,
    poDesktopCenter = 5,
    poMainFormCenter = 6,
    poOwnerFormCenter = 7
};
enum TWindowState : uint8_t { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };
enum TFormStyle : uint8_t { fsNormal = 0, fsMDIChild = 1, fsMDIForm = 2, fsStayOnTop = 3 };
enum TCloseAction : uint8_t { caNone = 0, caHide = 1, caFree = 2, caMinimize = 3 };
enum TBorderIcon : uint8_t { biSystemMenu = 0, biMinimize = 1, biMaximize = 2, biHelp = 3 };
using TBorderIcons = rtl::TSet<TBorderIcon>;
extern const TEnumInfo BorderIconInfo;
extern const TEnumInfo FormBorderStyleInfo;
extern const TEnumInfo PositionInfo;
extern const TEnumInfo WindowStateInfo;
extern const TEnumInfo FormStyleInfo;

using TCloseEvent = TEvent<void(rtl::TObject* sender, TCloseAction& action)>;

class TScrollingWinControl : public TWinControl {
    VCL_DECLARE_CLASS(TScrollingWinControl)
  public:
    explicit TScrollingWinControl(TComponent* owner) : TWinControl(owner) {}
};

class TCustomForm : public TScrollingWinControl {
    VCL_DECLARE_CLASS(TCustomForm)
  public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons v) {
        borderIcons_ = v;
        Changed();
    }
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle v) {
        borderStyle_ = v;
        Changed();
    }
    int ClientWidth() const { return clientWidth_; }
    void SetClientWidth(int v) {
        clientWidth_ = v;
        Changed();
    }
    int ClientHeight() const { return clientHeight_; }
    void SetClientHeight(int v) {
        clientHeight_ = v;
        Changed();
    }
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle v) {
        formStyle_ = v;
        Changed();
    }
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* v);
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int v) {
        modalResult_ = v;
        Changed();
    }
    bool OldCreateOrder() const { return oldCreateOrder_; }
    void SetOldCreateOrder(bool v) { oldCreateOrder_ = v; }
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int v) { pixelsPerInch_ = v; }
    TPosition Position() const { return position_; }
    void SetPosition(TPosition v) {
        position_ = v;
        Changed();
    }
    // The height of the form font's text when the form was designed (a stream entry of its own).
    int TextHeight() const { return textHeight_; }
    void SetTextHeight(int v) { textHeight_ = v; }
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState v) {
        windowState_ = v;
        Changed();
    }

    TNotifyEvent OnActivate;
    TCloseEvent OnClose;
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnHide;
    TNotifyEvent OnPaint;
    TNotifyEvent OnResize;
    TNotifyEvent OnShow;

    // Showing makes the form's widgets when a screen layer is installed, then the form visible
    // and the screen's active form.
    void Show();
    // Shows the form and waits until its modal result is set (a button with a modal result, or
    // closing, which gives mrCancel); answers the modal result and hides the form. Without an
    // event loop it answers the modal result as it stands.
    int ShowModal();
    void Hide();
    // Asks OnClose (caHide by default); caHide and caFree hide the form, caFree also frees it.
    void Close();

    void AfterConstruction() override;
    void BeforeDestruction() override;
    void DefineProperties(TFiler& filer) override;
    // The client size as streamed (ClientWidth, ClientHeight), else the form's size.
    int ClientAreaWidth() const override { return clientWidth_ > 0 ? clientWidth_ : Width(); }
    int ClientAreaHeight() const override { return clientHeight_ > 0 ? clientHeight_ : Height(); }
    // Child controls the root owns, then (for the root) its components without a parent.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;

  protected:
    void Notification(TComponent* component, TOperation operation) override;

  private:
    TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
    TFormBorderStyle borderStyle_ = bsSizeable;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    TFormStyle formStyle_ = fsNormal;
    bool keyPreview_ = false;
    TMainMenu* menu_ = nullptr;
    int modalResult_ = 0;
    bool oldCreateOrder_ = false;
    int pixelsPerInch_ = 96;
    TPosition position_ = poDefaultPosOnly;
    int textHeight_ = 0;
    TWindowState windowState_ = wsNormal;

  protected:
    bool DefaultParentFont() const override { return false; }
    bool DefaultVisible() const override { return false; }
    bool HasParentShowHint() const override { return false; }
};

class TForm : public TCustomForm {
    VCL_DECLARE_CLASS(TForm)
  public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// A frame: a reusable group of controls with its own form resource, embedded in forms as an
// "inline" object. A frame owns the components its resource makes.
class TCustomFrame : public TScrollingWinControl {
    VCL_DECLARE_CLASS(TCustomFrame)
  public:
    explicit TCustomFrame(TComponent* owner) : TScrollingWinControl(owner) {}
    void AfterConstruction() override;
    TComponent* GetChildOwner() override { return this; }
    // Its controls (owned by itself or by the root) and, for the root, its other components.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
};

class TFrame : public TCustomFrame {
    VCL_DECLARE_CLASS(TFrame)
  public:
    explicit TFrame(TComponent* owner) : TCustomFrame(owner) {}
};

// A container of non-visual components with a form resource of its own.
class TDataModule : public TComponent {
    VCL_DECLARE_CLASS(TDataModule)
  public:
    explicit TDataModule(TComponent* owner);
    ~TDataModule() override;
    bool OldCreateOrder() const { return oldCreateOrder_; }
    void SetOldCreateOrder(bool v) { oldCreateOrder_ = v; }
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    void AfterConstruction() override;
    void BeforeDestruction() override;
    // The designer's size and offset entries, kept as read.
    void DefineProperties(TFiler& filer) override;

  private:
    bool oldCreateOrder_ = false;
    int designHeight_ = 0, designWidth_ = 0, designHOffset_ = 0, designVOffset_ = 0;
    int designPixelsPerInch_ = 0;
};

class TScreen : public TComponent {
    VCL_DECLARE_CLASS(TScreen)
  public:
    explicit TScreen(TComponent* owner) : TComponent(owner) {}
    // Forms of class TForm and below; custom forms are all of them.
    int FormCount() const;
    TForm* Forms(int index) const;
    int CustomFormCount() const { return int(customForms_.size()); }
    TCustomForm* CustomForms(int index) const;
    int DataModuleCount() const { return int(dataModules_.size()); }
    TDataModule* DataModules(int index) const;
    // The cursor shown over every window of the program; crDefault lets each control show its
    // own. The screen layer shows it through OnCursorChange.
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    std::function<void(TCursor cursor)> OnCursorChange;
    TCustomForm* ActiveCustomForm() const { return activeForm_; }
    TForm* ActiveForm() const;
    void SetActiveForm(TCustomForm* form) { activeForm_ = form; }

    // Kept by the forms and data modules themselves as they come and go.
    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);
    void AddDataModule(TDataModule* module);
    void RemoveDataModule(TDataModule* module);

  private:
    std::vector<TCustomForm*> customForms_;
    std::vector<TDataModule*> dataModules_;
    TCustomForm* activeForm_ = nullptr;
    TCursor cursor_ = crDefault;
};

// The small window that shows a control's hint near the mouse. The application makes one of its
// HintWindowClass, so a program can derive its own window (its constructor is the place to set
// the window up).
class THintWindow : public TCustomControl {
    VCL_DECLARE_CLASS(THintWindow)
  public:
    explicit THintWindow(TComponent* owner);
    ~THintWindow() override;
    // What the hint is drawn with: its font is the hint's.
    TCanvas& Canvas() const { return *canvas_; }
    // Shows Hint with the window's top left corner at the screen position X, Y.
    virtual void ActivateHint(int x, int y, const UnicodeString& hint);
    // Hides the window.
    virtual void ReleaseHandle();
    bool Active() const { return Visible(); }

  protected:
    TColor DefaultColor() const override { return clSystemColor | 24; } // clInfoBk

  private:
    std::unique_ptr<TCanvas> canvas_;
};

using TExceptionEvent = TEvent<void(rtl::TObject* sender, const rtl::Exception& e)>;

// The event loop the application runs on, installed by the screen layer. Without one the
// application is headless: Run and ProcessMessages return at once.
class TMessageLoop {
  public:
    virtual ~TMessageLoop() = default;
    virtual void Initialize() = 0;
    // Runs until Quit.
    virtual void Run() = 0;
    virtual void ProcessMessages() = 0;
    virtual void Quit() = 0;
    // Runs until the form's modal result is set or the form is hidden.
    virtual void RunModal(TCustomForm& form) = 0;
};
// Nullptr: headless.
void SetMessageLoop(TMessageLoop* loop);
TMessageLoop* MessageLoop();

// What a hint about to show is about: the control under the mouse, the text and where it goes.
struct THintInfo {
    TControl* HintControl = nullptr;
    int HintPosX = 0;
    int HintPosY = 0;
    UnicodeString HintStr;
};
using TShowHintEvent =
    std::function<void(UnicodeString& hintStr, bool& canShow, THintInfo& hintInfo)>;

// The application: owns the forms it creates, knows the main form, and reports exceptions
// through the question interface (Dialogs.h).
class TApplication : public TComponent {
    VCL_DECLARE_CLASS(TApplication)
  public:
    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    // A new form, frame or data module of Cls owned by the application; the first form made so
    // becomes the main form.
    TComponent* CreateForm(const TClassInfo& cls);
    template <class T> T* CreateForm() { return static_cast<T*>(CreateForm(T::StaticClass())); }

    TCustomForm* MainForm() const { return mainForm_; }
    const UnicodeString& Title() const { return title_; }
    void SetTitle(const UnicodeString& v) { title_ = v; }
    // The program's file name; empty until set.
    const UnicodeString& ExeName() const { return exeName_; }
    void SetExeName(const UnicodeString& v) { exeName_ = v; }

    // Prepares the event loop of the screen layer, when one is installed.
    void Initialize();
    // Shows the main form and runs the event loop until Terminate (or the main form closes).
    void Run();
    // Handles the events that are waiting; nothing without an event loop.
    void ProcessMessages();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Resets the application between runs of a host that has no message loop.
    void SetTerminated(bool v) { terminated_ = v; }

    // The class of the hint windows the application makes (THintWindow or one derived from it;
    // another class raises EComponentError). A new class takes effect with the next hint.
    const TClassInfo& HintWindowClass() const { return *hintWindowClass_; }
    void SetHintWindowClass(const TClassInfo& cls);
    // The long part of the hint of the control under the mouse; each change runs OnHint.
    const UnicodeString& Hint() const { return hint_; }
    void SetHint(const UnicodeString& v);
    // Whether hint windows show at all.
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v);
    // The hint window made last (nullptr before the first hint).
    THintWindow* HintWindow() const { return hintWindow_; }
    // The mouse rests on Control at the screen position X, Y: Hint becomes the control's long
    // hint, and when the control shows hints its short hint appears in a hint window below the
    // mouse.
    void ActivateHint(TControl* control, int x, int y);
    // The mouse left the control: the hint window hides and Hint is empty.
    void CancelHint();
    TNotifyEvent OnHint;
    // Runs before a hint window shows: it may change the text, the place or refuse the hint.
    TShowHintEvent OnShowHint;

    TExceptionEvent OnException;
    // OnException when set, else ShowException.
    void HandleException(const rtl::Exception& e);
    // An error box captioned with the title, an OK button.
    void ShowException(const rtl::Exception& e);

  protected:
    void Notification(TComponent* component, TOperation operation) override;

  private:
    THintWindow* EnsureHintWindow();
    TCustomForm* mainForm_ = nullptr;
    const TClassInfo* hintWindowClass_;
    THintWindow* hintWindow_ = nullptr;
    UnicodeString hint_;
    bool showHint_ = true;
    UnicodeString title_;
    UnicodeString exeName_;
    bool terminated_ = false;
};

// The one screen and application, made when the library loads.
extern TScreen* Screen;
extern TApplication* Application;

// The module whose resources hold the form resources of Cls: the one registered for it, else
// the program's module.
win::HMODULE FindClassHInstance(const TClassInfo& cls);
void RegisterClassHInstance(const TClassInfo& cls, win::HMODULE module);
void UnRegisterClassHInstance(const TClassInfo& cls);

// Reads the RCDATA resource ResName of Module into Instance with Reader; false when the module
// has no such resource. Unless the reader keeps the root's name, the root takes the
// resource's, made unique among its owner's components.
bool InternalReadComponentRes(const UnicodeString& resName, win::HMODULE module,
                              TComponent* instance, const TComponentReader& reader);
// Reads the resources of Instance's classes below RootAncestor, the most remote first, each
// from FindResourceHInstance(FindClassHInstance(class)); false when none had one.
bool InitInheritedComponent(TComponent* instance, const TClassInfo& rootAncestor,
                            const TComponentReader& reader = TComponentReader());

// The forms and data modules on the screen, by name (what references such as
// "DataModule1.SaveAction" in a form stream resolve through).
TComponent* FindGlobalComponent(std::u16string_view name);

// Registers every class of the framework's units here with the class registry.
void RegisterStandardClasses();

} // namespace vcl
