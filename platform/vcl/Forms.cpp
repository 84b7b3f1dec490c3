/*
 * Builds forms, frames and data modules from their form resources and runs them under one
 * application and one screen object. AfterConstruction of a derived class calls
 * InitInheritedComponent, which walks the class chain and has InternalReadComponentRes load each
 * class's resource into the instance, before OnCreate fires where there is one. Forms and data
 * modules enter themselves in the screen's lists when constructed and leave them when destroyed,
 * and FindGlobalComponent searches those lists by name. TApplication owns what CreateForm makes
 * and hands running, waiting and quitting to the installed TMessageLoop, if any. Screen and
 * Application are null outside the lifetime of TGlobals, so constructors and destructors test
 * Screen before using it.
 */
#include "platform/vcl/Forms.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/CheckLst.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

namespace vcl {

// The names stand in the order of the enumerators' values, here bsNone = 0 to bsSizeToolWin = 5.
// The tables below follow the same rule, so a new enumerator needs its name at the matching place.
const TEnumInfo FormBorderStyleInfo{
    u"TFormBorderStyle",
    {u"bsNone", u"bsSingle", u"bsSizeable", u"bsDialog", u"bsToolWindow", u"bsSizeToolWin"}};
const TEnumInfo PositionInfo{u"TPosition",
                             {u"poDesigned", u"poDefault", u"poDefaultPosOnly",
                              u"poDefaultSizeOnly", u"poScreenCenter", u"poDesktopCenter",
                              u"poMainFormCenter", u"poOwnerFormCenter"}};
const TEnumInfo WindowStateInfo{u"TWindowState", {u"wsNormal", u"wsMinimized", u"wsMaximized"}};
const TEnumInfo BorderIconInfo{u"TBorderIcon",
                               {u"biSystemMenu", u"biMinimize", u"biMaximize", u"biHelp"}};
const TEnumInfo FormStyleInfo{u"TFormStyle",
                              {u"fsNormal", u"fsMDIChild", u"fsMDIForm", u"fsStayOnTop"}};

namespace {

// An integer stream entry kept in a field.
void DefineInteger(TFiler& filer, std::u16string_view name, int& field, bool hasData) {
    // Both lambdas hold the field by reference, so it must outlive the filer's use of them. The
    // callers pass "field != 0" as hasData, which makes zero mean that there is no entry.
    filer.DefineProperty(
        name,
        [&field](const TFormValue& v) {
            // The test comes before the assignment, so a value of another kind raises and leaves
            // the field as it was.
            if (!v.IsInteger())
                throw EPropertyError(SInvalidPropertyValue);
            field = int(v.AsInteger());
        },
        [&field] { return TFormValue::Integer(field); }, hasData);
}

void FireNotify(const TNotifyEvent& event, rtl::TObject* sender) {
    if (event)
        event(sender);
}

} // namespace

// ---- TScrollingWinControl, forms

const TClassInfo& TScrollingWinControl::StaticClass() {
    // A function-local static is built on the first call, and its initialiser asks for the
    // parent's info first, so ancestors are complete before descendants whatever the order of
    // static initialisation. The other StaticClass methods rely on the same thing.
    static const TClassInfo info =
        TClassBuilder<TScrollingWinControl>(u"TScrollingWinControl", &TWinControl::StaticClass());
    return info;
}

const TClassInfo& TCustomForm::StaticClass() {
    // The defaults given here repeat the initial values of the private fields, such as bsSizeable,
    // poDefaultPosOnly and wsNormal. Change the two together.
    static const TClassInfo info =
        TClassBuilder<TCustomForm>(u"TCustomForm", &TScrollingWinControl::StaticClass())
            .Set(u"BorderIcons", BorderIconInfo, &TCustomForm::BorderIcons,
                 &TCustomForm::SetBorderIcons,
                 TBorderIcons{biSystemMenu, biMinimize, biMaximize}.Mask())
            .Enum(u"BorderStyle", FormBorderStyleInfo, &TCustomForm::BorderStyle,
                  &TCustomForm::SetBorderStyle, bsSizeable)
            .String(u"Caption", &TCustomForm::Caption, &TCustomForm::SetCaption)
            .Integer(u"ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight)
            .Integer(u"ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth)
            .Enum(u"FormStyle", FormStyleInfo, &TCustomForm::FormStyle, &TCustomForm::SetFormStyle,
                  fsNormal)
            .Boolean(u"KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview, false)
            .Object(u"Menu", TMainMenu::StaticClass(), &TCustomForm::Menu, &TCustomForm::SetMenu)
            .Boolean(u"OldCreateOrder", &TCustomForm::OldCreateOrder,
                     &TCustomForm::SetOldCreateOrder, false)
            .Integer(u"PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch)
            .Enum(u"Position", PositionInfo, &TCustomForm::Position, &TCustomForm::SetPosition,
                  poDefaultPosOnly)
            .Enum(u"WindowState", WindowStateInfo, &TCustomForm::WindowState,
                  &TCustomForm::SetWindowState, wsNormal)
            .Event(u"OnActivate", &TCustomForm::OnActivate)
            .Event(u"OnClose", &TCustomForm::OnClose)
            .Event(u"OnCreate", &TCustomForm::OnCreate)
            .Event(u"OnDestroy", &TCustomForm::OnDestroy)
            .Event(u"OnHide", &TCustomForm::OnHide)
            .Event(u"OnPaint", &TCustomForm::OnPaint)
            .Event(u"OnResize", &TCustomForm::OnResize)
            .Event(u"OnShow", &TCustomForm::OnShow);
    return info;
}

TCustomForm::TCustomForm(TComponent* owner) : TScrollingWinControl(owner) {
    // The overrides of DefaultVisible and DefaultParentFont are not in effect while the base
    // constructors run, so both values are set here again.
    SetVisible(false);
    SetParentFont(false);
    // At this point the object is only a TCustomForm. The screen therefore stores it as one and
    // finds out later, when asked, whether it is a TForm.
    if (Screen)
        Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
    if (Screen)
        Screen->RemoveForm(this);
}

void TCustomForm::SetMenu(TMainMenu* v) {
    menu_ = v;
    // Asks the menu to tell this form when it is freed. Notification then clears menu_, which
    // would otherwise point to a dead object.
    if (v)
        v->FreeNotification(this);
}

// The form is already visible and the screen's active form when OnShow runs, so a handler can rely
// on both.
void TCustomForm::Show() {
    CreateWidget();
    SetVisible(true);
    if (Screen)
        Screen->SetActiveForm(this);
    FireNotify(OnShow, this);
}

void TCustomForm::Hide() {
    SetVisible(false);
    FireNotify(OnHide, this);
}

int TCustomForm::ShowModal() {
    // Clears the answer of an earlier run, which would otherwise count as a result already set and
    // end the modal loop.
    SetModalResult(mrNone);
    Show();
    if (TMessageLoop* loop = MessageLoop())
        loop->RunModal(*this);
    // A form that was closed is already hidden, while one whose button only set a result is still
    // visible. The test keeps OnHide from firing twice for the first kind.
    if (Visible())
        Hide();
    return ModalResult();
}

void TCustomForm::Close() {
    // The handler gets the action by reference and may change it. With caNone none of the steps
    // below apply, and the form stays open.
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(this, action);
    // Only a missing result becomes mrCancel, so a result set earlier, for instance by an OK
    // button, survives the closing.
    if (action != caNone && ModalResult() == mrNone)
        SetModalResult(mrCancel);
    if (action != caNone && Application && Application->MainForm() == this)
        Application->Terminate();
    if (action == caHide || action == caFree)
        Hide();
    // OnDestroy has to fire while the object is still whole, hence the call before the delete. The
    // form must have been made with new, and nothing may touch its members after this block.
    if (action == caFree) {
        BeforeDestruction();
        delete this;
    }
}

void TCustomForm::BeforeDestruction() {
    TScrollingWinControl::BeforeDestruction();
    FireNotify(OnDestroy, this);
}

namespace {

// Reads the form resources of Instance's classes; a resource that does not read raises with
// the class it was made for, and the caller frees the half-made instance.
bool ReadClassResources(TComponent* instance, const TClassInfo& rootAncestor) {
    // Only EFormStreamError is translated; other exceptions pass through unchanged. For a class
    // TForm1 the new message reads "Error creating form TForm1: " followed by the original text.
    // The result is false when no class in the chain had a resource.
    try {
        return InitInheritedComponent(instance, rootAncestor);
    } catch (const EFormStreamError& e) {
        throw EComponentReadError(
            rtl::Format(SFormResourceError, {instance->ClassName(), e.Message()}));
    }
}

} // namespace

// TForm and TCustomForm themselves have no resource to read, so the class tests come first and
// skip the reading. For a derived class one resource anywhere in its chain is enough. OnCreate
// fires last, when the streamed components exist and a handler named in the resource has been
// read.
void TCustomForm::AfterConstruction() {
    if (&ClassType() != &TForm::StaticClass() && &ClassType() != &TCustomForm::StaticClass() &&
        !ReadClassResources(this, TForm::StaticClass()))
        throw EResNotFound(rtl::Format(SResNotFound, {ClassName()}));
    FireNotify(OnCreate, this);
}

void TCustomForm::DefineProperties(TFiler& filer) {
    TScrollingWinControl::DefineProperties(filer);
    // TextHeight is not among the properties declared in StaticClass, so it reaches the stream
    // only through this entry.
    DefineInteger(filer, u"TextHeight", textHeight_, textHeight_ != 0);
}

void TCustomForm::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    TWinControl::GetChildren(proc, root);
    // Components without a parent, such as timers or menus, belong to the root alone. Those with a
    // parent are reached through that parent, and listing them here would give them twice.
    if (root != this)
        return;
    for (int i = 0; i < ComponentCount(); ++i)
        if (!Components(i)->HasParent() && !Components(i)->IsSubComponent())
            proc(Components(i));
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
    TScrollingWinControl::Notification(component, operation);
    if (operation == opRemove && component == menu_)
        menu_ = nullptr;
}

const TClassInfo& TForm::StaticClass() {
    static const TClassInfo info = TClassBuilder<TForm>(u"TForm", &TCustomForm::StaticClass());
    return info;
}

// ---- Frames

const TClassInfo& TCustomFrame::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TCustomFrame>(u"TCustomFrame", &TScrollingWinControl::StaticClass());
    return info;
}

// Works like the form's method but measures against TFrame and fires no event.
void TCustomFrame::AfterConstruction() {
    if (&ClassType() != &TFrame::StaticClass() && &ClassType() != &TCustomFrame::StaticClass() &&
        !ReadClassResources(this, TFrame::StaticClass()))
        throw EResNotFound(rtl::Format(SResNotFound, {ClassName()}));
}

void TCustomFrame::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    // Controls made by the frame's own resource are owned by the frame, while those added where it
    // is embedded can be owned by the root. Both kinds are passed on, and controls of another
    // owner are left out.
    for (int i = 0; i < ControlCount(); ++i)
        if (Controls(i)->Owner() == root || Controls(i)->Owner() == this)
            proc(Controls(i));
    if (root != this)
        return;
    for (int i = 0; i < ComponentCount(); ++i)
        if (!Components(i)->HasParent() && !Components(i)->IsSubComponent())
            proc(Components(i));
}

const TClassInfo& TFrame::StaticClass() {
    static const TClassInfo info = TClassBuilder<TFrame>(u"TFrame", &TCustomFrame::StaticClass());
    return info;
}

// ---- Data modules

const TClassInfo& TDataModule::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TDataModule>(u"TDataModule", &TComponent::StaticClass())
            .Boolean(u"OldCreateOrder", &TDataModule::OldCreateOrder,
                     &TDataModule::SetOldCreateOrder, false)
            .Event(u"OnCreate", &TDataModule::OnCreate)
            .Event(u"OnDestroy", &TDataModule::OnDestroy);
    return info;
}

TDataModule::TDataModule(TComponent* owner) : TComponent(owner) {
    if (Screen)
        Screen->AddDataModule(this);
}

TDataModule::~TDataModule() {
    if (Screen)
        Screen->RemoveDataModule(this);
}

void TDataModule::BeforeDestruction() {
    TComponent::BeforeDestruction();
    FireNotify(OnDestroy, this);
}

// Here TDataModule is both the plain class that needs no resource and the point where the chain
// stops. OnCreate fires after the reading, as for forms.
void TDataModule::AfterConstruction() {
    if (&ClassType() != &TDataModule::StaticClass() &&
        !ReadClassResources(this, TDataModule::StaticClass()))
        throw EResNotFound(rtl::Format(SResNotFound, {ClassName()}));
    FireNotify(OnCreate, this);
}

void TDataModule::DefineProperties(TFiler& filer) {
    TComponent::DefineProperties(filer);
    // These five values are only carried from and to the stream; no other code of the class uses
    // them. Zero stands for an absent entry.
    DefineInteger(filer, u"Height", designHeight_, designHeight_ != 0);
    DefineInteger(filer, u"HorizontalOffset", designHOffset_, designHOffset_ != 0);
    DefineInteger(filer, u"VerticalOffset", designVOffset_, designVOffset_ != 0);
    DefineInteger(filer, u"Width", designWidth_, designWidth_ != 0);
    DefineInteger(filer, u"PixelsPerInch", designPixelsPerInch_, designPixelsPerInch_ != 0);
}

// ---- Screen

const TClassInfo& TScreen::StaticClass() {
    static const TClassInfo info = TClassBuilder<TScreen>(u"TScreen", &TComponent::StaticClass());
    return info;
}

// The class is tested at each call because AddForm runs inside the TCustomForm constructor, where
// a cast to TForm would still fail.
int TScreen::FormCount() const {
    int n = 0;
    for (TCustomForm* f : customForms_)
        n += dynamic_cast<TForm*>(f) != nullptr;
    return n;
}

TForm* TScreen::Forms(int index) const {
    int n = 0;
    // The counter advances only on a TForm. With a list of a custom form A and the forms B and C,
    // index 0 gives B and index 1 gives C. A negative or too large index never matches and ends in
    // the error below.
    for (TCustomForm* f : customForms_)
        if (auto* form = dynamic_cast<TForm*>(f); form && n++ == index)
            return form;
    rtl::RaiseListIndexError(index);
}

TCustomForm* TScreen::CustomForms(int index) const {
    if (index < 0 || index >= CustomFormCount())
        rtl::RaiseListIndexError(index);
    return customForms_[size_t(index)];
}

TDataModule* TScreen::DataModules(int index) const {
    if (index < 0 || index >= DataModuleCount())
        rtl::RaiseListIndexError(index);
    return dataModules_[size_t(index)];
}

// Gives nullptr both when no form is active and when the active one is not a TForm.
TForm* TScreen::ActiveForm() const {
    return dynamic_cast<TForm*>(activeForm_);
}

void TScreen::AddForm(TCustomForm* form) {
    customForms_.push_back(form);
}

void TScreen::RemoveForm(TCustomForm* form) {
    customForms_.erase(std::remove(customForms_.begin(), customForms_.end(), form),
                       customForms_.end());
    // Clears the pointer before the form's memory goes. No other form is made active in its place.
    if (activeForm_ == form)
        activeForm_ = nullptr;
}

void TScreen::SetCursor(TCursor cursor) {
    // Setting the same cursor again does not run OnCursorChange.
    if (cursor == cursor_)
        return;
    cursor_ = cursor;
    if (OnCursorChange)
        OnCursorChange(cursor);
}

void TScreen::AddDataModule(TDataModule* module) {
    dataModules_.push_back(module);
}

void TScreen::RemoveDataModule(TDataModule* module) {
    dataModules_.erase(std::remove(dataModules_.begin(), dataModules_.end(), module),
                       dataModules_.end());
}

// ---- Application

namespace {

// The pointer is only borrowed: nothing here deletes the loop, so whoever installs it must keep it
// alive until it is replaced or set to nullptr.
TMessageLoop*& InstalledLoop() {
    static TMessageLoop* loop = nullptr;
    return loop;
}

} // namespace

void SetMessageLoop(TMessageLoop* loop) {
    InstalledLoop() = loop;
}

TMessageLoop* MessageLoop() {
    return InstalledLoop();
}

void TApplication::Initialize() {
    // A Terminate from an earlier run would otherwise make Run return without showing the main
    // form.
    terminated_ = false;
    if (TMessageLoop* loop = MessageLoop())
        loop->Initialize();
}

void TApplication::Run() {
    if (mainForm_ && !terminated_)
        mainForm_->Show();
    // Showing the main form runs OnShow, which may call Terminate, so the flag is tested again
    // before the loop is entered.
    if (TMessageLoop* loop = MessageLoop(); loop && !terminated_)
        loop->Run();
}

void TApplication::ProcessMessages() {
    if (TMessageLoop* loop = MessageLoop())
        loop->ProcessMessages();
}

void TApplication::Terminate() {
    terminated_ = true;
    if (TMessageLoop* loop = MessageLoop())
        loop->Quit();
}

const TClassInfo& TApplication::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TApplication>(u"TApplication", &TComponent::StaticClass());
    return info;
}

TApplication::TApplication(TComponent* owner)
    : TComponent(owner), hintWindowClass_(&THintWindow::StaticClass()) {}

void TApplication::SetHintWindowClass(const TClassInfo& cls) {
    // EnsureHintWindow makes an object of this class and casts it without a check, so both
    // conditions must hold before the class is stored.
    if (!cls.InheritsFrom(THintWindow::StaticClass()) || !cls.IsComponentClass())
        throw EComponentError(rtl::Format(SAssignError, {cls.Name(), u"THintWindow"}));
    hintWindowClass_ = &cls;
}

void TApplication::SetHint(const UnicodeString& v) {
    if (v == hint_)
        return;
    hint_ = v;
    if (OnHint)
        OnHint(this);
}

// Switching hints off hides the current window at once; switching them on has no visible effect
// until the next ActivateHint.
void TApplication::SetShowHint(bool v) {
    showHint_ = v;
    if (!v && hintWindow_)
        hintWindow_->ReleaseHandle();
}

THintWindow* TApplication::EnsureHintWindow() {
    // The comparison is for the exact class. After SetHintWindowClass even a window of a derived
    // or base class is replaced, while otherwise the same window serves hint after hint.
    if (hintWindow_ && &hintWindow_->ClassType() == hintWindowClass_)
        return hintWindow_;
    delete hintWindow_;
    // Cleared before the new window is made, so an exception from its constructor cannot leave a
    // pointer to the deleted one.
    hintWindow_ = nullptr;
    hintWindow_ = static_cast<THintWindow*>(hintWindowClass_->CreateComponent(this));
    return hintWindow_;
}

void TApplication::ActivateHint(TControl* control, int x, int y) {
    if (!control)
        return;
    // Comes before the tests below, so OnHint still reports the long hint when hint windows are
    // off or the short hint is empty.
    SetHint(GetLongHint(control->Hint()));
    UnicodeString shortHint = GetShortHint(control->Hint());
    if (!showHint_ || !control->ShowsHints() || shortHint.empty()) {
        if (hintWindow_)
            hintWindow_->ReleaseHandle();
        return;
    }
    // Below the mouse pointer, as the framework places it.
    THintInfo info{control, x, y + 20, shortHint};
    bool canShow = true;
    // The first argument is the string inside info, so a handler may change the text through
    // either one. With the mouse at 100, 200 the proposed place is 100, 220, and the values left
    // in info are the ones used.
    if (OnShowHint)
        OnShowHint(info.HintStr, canShow, info);
    if (!canShow) {
        if (hintWindow_)
            hintWindow_->ReleaseHandle();
        return;
    }
    EnsureHintWindow()->ActivateHint(info.HintPosX, info.HintPosY, info.HintStr);
}

void TApplication::CancelHint() {
    if (hintWindow_)
        hintWindow_->ReleaseHandle();
    SetHint(UnicodeString());
}

// ---- Hint windows

const TClassInfo& THintWindow::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<THintWindow>(u"THintWindow", &TCustomControl::StaticClass());
    return info;
}

// DefaultColor resolves to this class's version during construction, so a derived window that
// wants another colour sets it in its own constructor. The canvas takes its font from the window's
// at this moment.
THintWindow::THintWindow(TComponent* owner)
    : TCustomControl(owner), canvas_(std::make_unique<TCanvas>()) {
    SetVisible(false);
    SetColor(DefaultColor());
    canvas_->Font().Assign(*Font());
}

THintWindow::~THintWindow() = default;

void THintWindow::ActivateHint(int x, int y, const UnicodeString& hint) {
    SetCaption(hint);
    // Only the position changes; the width and height stay as they were, whatever the length of
    // the text.
    SetBounds(x, y, Width(), Height());
    SetVisible(true);
    CreateWidget();
}

// Only makes the window invisible. The object stays and is used again for the next hint.
void THintWindow::ReleaseHandle() {
    SetVisible(false);
}

TApplication::~TApplication() {
    // Frees the owned components while this is still a TApplication. In the base destructor the
    // Notification override would no longer be called, and its members would be gone.
    DestroyComponents();
}

TComponent* TApplication::CreateForm(const TClassInfo& cls) {
    TComponent* made = cls.CreateComponent(this);
    // Set only after the form is complete, so MainForm() is still nullptr in the first form's
    // OnCreate. A form that this handler makes through CreateForm finishes first and becomes the
    // main form. Frames and data modules fail the cast and are passed over.
    if (!mainForm_)
        if (auto* form = dynamic_cast<TCustomForm*>(made))
            mainForm_ = form;
    return made;
}

void TApplication::HandleException(const rtl::Exception& e) {
    if (OnException)
        OnException(this, e);
    else
        ShowException(e);
}

void TApplication::ShowException(const rtl::Exception& e) {
    UnicodeString text = e.Message();
    // Adds a full stop when the last character's code is above that of '.', which holds for
    // letters and digits: "File not found" becomes "File not found.", while "Stop!" stays as it
    // is. The test for an empty text must come first, since back() needs a character.
    if (!text.empty() && text.back() > u'.')
        text += u'.';
    TQuestion q;
    q.Caption = title_;
    q.Text = text;
    q.DlgType = mtError;
    q.Buttons = TMsgDlgButtons{mbOK};
    q.DefaultButton = mbOK;
    Ask(q);
}

void TApplication::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Once the main form has been freed, the next form made with CreateForm takes its place.
    if (operation == opRemove && component == mainForm_)
        mainForm_ = nullptr;
    if (operation == opRemove && component == hintWindow_)
        hintWindow_ = nullptr;
}

namespace {

// The screen goes after the application, whose forms leave the screen as they go.
struct TGlobals {
    TScreen screen{nullptr};
    TApplication application{nullptr};
    // The members are constructed before this body runs, so the global pointers never show a
    // half-made object.
    TGlobals() {
        Screen = &screen;
        Application = &application;
        SetFindGlobalComponent(FindGlobalComponent);
    }
    ~TGlobals() {
        // The forms go while Screen and Application are still set, because their destructors sign
        // off through Screen. Clearing the pointers first would skip that step.
        application.DestroyComponents();
        SetFindGlobalComponent(nullptr);
        Application = nullptr;
        Screen = nullptr;
    }
};

std::mutex& ClassModulesLock() {
    static std::mutex m;
    return m;
}
std::map<const TClassInfo*, win::HMODULE>& ClassModules() {
    static std::map<const TClassInfo*, win::HMODULE> m;
    return m;
}

} // namespace

TScreen* Screen = nullptr;
TApplication* Application = nullptr;
// Screen and Application start as null constants and get their values when this object is
// constructed. A form made by an earlier static initialiser would not be listed.
static TGlobals globals;

// ---- Form resources

win::HMODULE FindClassHInstance(const TClassInfo& cls) {
    {
        // The lock covers only the lookup; the fallback to the program's module needs no shared
        // data.
        std::lock_guard<std::mutex> guard(ClassModulesLock());
        auto it = ClassModules().find(&cls);
        if (it != ClassModules().end())
            return it->second;
    }
    return win::GetModuleHandle(nullptr);
}

void RegisterClassHInstance(const TClassInfo& cls, win::HMODULE module) {
    std::lock_guard<std::mutex> guard(ClassModulesLock());
    // The key is the address of the class info, so a module has to unregister its classes before
    // it is unloaded. Registering a class again replaces its module.
    ClassModules()[&cls] = module;
}

void UnRegisterClassHInstance(const TClassInfo& cls) {
    std::lock_guard<std::mutex> guard(ClassModulesLock());
    ClassModules().erase(&cls);
}

namespace {

UnicodeString UniqueName(const UnicodeString& name, TComponent* owner, TComponent* self) {
    if (!owner)
        return name;
    UnicodeString candidate = name;
    // Tries the plain name, then numbered ones: if Form1 and Form1_1 are taken, the result is
    // Form1_2. A name held by the instance itself counts as free. Without an owner there is
    // nothing to clash with.
    for (int i = 1; owner->FindComponent(candidate) && owner->FindComponent(candidate) != self; ++i)
        candidate = name + u"_" + rtl::IntToStr(i);
    return candidate;
}

} // namespace

bool InternalReadComponentRes(const UnicodeString& resName, win::HMODULE module,
                              TComponent* instance, const TComponentReader& reader) {
    if (!module)
        return false;
    win::HRSRC res = win::FindResource(module, win::TResId::Of(resName), win::TResId::Of(10));
    if (!res)
        return false;
    const auto* data = static_cast<const uint8_t*>(win::LoadResource(module, res));
    uint32_t size = win::SizeofResource(module, res);
    if (!data)
        return false;
    TFormDocument doc = ReadFormDocument(TBytes(data, data + size));
    UnicodeString rootName = rtl::Utf8ToUnicode(doc.Root.Header.ObjectName);
    // The root is named here, where the name can be made unique. The copy of the reader below then
    // keeps ReadTree from setting the raw resource name over it.
    if (!reader.KeepRootName && !rootName.empty())
        instance->SetName(UniqueName(rootName, instance->Owner(), instance));
    TComponentReader keepingName = reader;
    keepingName.KeepRootName = true;
    keepingName.ReadTree(doc.Root, instance);
    return true;
}

bool InitInheritedComponent(TComponent* instance, const TClassInfo& rootAncestor,
                            const TComponentReader& reader) {
    std::vector<const TClassInfo*> chain;
    // Collects the classes from the instance's own upwards, and the loop below reads them in
    // reverse. For TForm2 derived from TForm1 with TForm as the root ancestor, TFORM1 is read
    // first and TFORM2 second, so the derived values win. The stop at TComponent ends the walk for
    // a class that does not descend from rootAncestor.
    for (const TClassInfo* c = &instance->ClassType();
         c && c != &rootAncestor && c != &TComponent::StaticClass(); c = c->Parent())
        chain.push_back(c);
    // A new instance takes each resource's name in turn (its own class's last); a named one
    // keeps its name.
    TComponentReader chainReader = reader;
    // Decided once, before the loop. Tested on each pass, the name from the first resource would
    // count as an existing one and block the later names.
    chainReader.KeepRootName = reader.KeepRootName || !instance->Name().empty();
    bool found = false;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        win::HMODULE module = win::FindResourceHInstance(FindClassHInstance(**it));
        // The call must stand to the left of "|| found". The other way round, the first resource
        // found would keep the remaining ones from being read.
        found = InternalReadComponentRes(rtl::UpperCase((*it)->Name()), module, instance,
                                         chainReader) ||
                found;
    }
    return found;
}

TComponent* FindGlobalComponent(std::u16string_view name) {
    // An empty name is refused because it would match the first form that has no name.
    if (!Screen || name.empty())
        return nullptr;
    // Forms are searched before data modules, so a form wins when both bear the name. The
    // comparison ignores case.
    for (int i = 0; i < Screen->CustomFormCount(); ++i)
        if (rtl::SameText(Screen->CustomForms(i)->Name(), name))
            return Screen->CustomForms(i);
    for (int i = 0; i < Screen->DataModuleCount(); ++i)
        if (rtl::SameText(Screen->DataModules(i)->Name(), name))
            return Screen->DataModules(i);
    return nullptr;
}

} // namespace vcl

namespace vcl {

void RegisterStandardClasses() {
    // A framework class that is missing from these lists is not registered by this call, so a new
    // one has to be added here. The base classes TCustomForm, TCustomFrame and
    // TScrollingWinControl are not listed.
    RegisterClasses(
        {&TForm::StaticClass(),        &TFrame::StaticClass(),        &TDataModule::StaticClass(),
         &TLabel::StaticClass(),       &TButton::StaticClass(),       &TEdit::StaticClass(),
         &TMemo::StaticClass(),        &TCheckBox::StaticClass(),     &TRadioButton::StaticClass(),
         &TComboBox::StaticClass(),    &TListBox::StaticClass(),      &TGroupBox::StaticClass(),
         &TPanel::StaticClass(),       &TSplitter::StaticClass(),     &TImage::StaticClass(),
         &TTimer::StaticClass(),       &TPageControl::StaticClass(),  &TTabSheet::StaticClass(),
         &TStatusBar::StaticClass(),   &TToolBar::StaticClass(),      &TToolButton::StaticClass(),
         &TMainMenu::StaticClass(),    &TPopupMenu::StaticClass(),    &TMenuItem::StaticClass(),
         &TActionList::StaticClass(),  &TAction::StaticClass(),       &TSpeedButton::StaticClass(),
         &TRadioGroup::StaticClass(),  &TCheckListBox::StaticClass(), &TPageScroller::StaticClass(),
         &TProgressBar::StaticClass(), &TTreeView::StaticClass(),     &TOpenDialog::StaticClass(),
         &TSaveDialog::StaticClass(),  &TFontDialog::StaticClass(),   &TColorDialog::StaticClass(),
         &THintWindow::StaticClass()});
    RegisterClasses({&TDrawGrid::StaticClass(), &TStringGrid::StaticClass()});
}

} // namespace vcl
