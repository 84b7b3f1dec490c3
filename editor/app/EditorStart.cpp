#include "editor/app/EditorStart.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "editor/app/About.h"
#include "editor/app/EditorResStrings.h"
#include "editor/app/EditorStyle.h"
#include "editor/app/Lgedmain.h"
#include "editor/app/OptionsDlg.h"
#include "editor/core/Global.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ProgramForms.h"
#include "platform/vcl/qt/QtScreen.h"
#include "platform/win/Atoms.h"
#include "platform/win/Registry.h"
#include "platform/win/WindowLookup.h"
#include "runtime/LocOnFly.h"
#include "runtime/LocUtils.h"
#include "vprocs/VUtils.h"

namespace lexibench {

namespace {

// The windows that live as long as the program, after the main window, in the order they are
// made; each is made when its class is part of the program.
constexpr const char16_t* LongLivedForms[] = {
    u"TdlgFind",        u"TdlgReplace",  u"TdlgImport",      u"TdlgCellEdit",
    u"TfrmNativeValue", u"TdlgGotoLine", u"TdlgTAPIProblems"};

// The editor's own folder may be set for a sealed run (tests); otherwise the program's folder.
void ApplyEditorFolder() {
    if (const char* dir = std::getenv("VP_EDITOR_DIR"); dir && *dir)
        AppDir = rtl::IncludeTrailingPathDelimiter(rtl::Utf8ToUnicode(dir));
}

// Decides whether this start goes on; activates the running window when it does not.
bool MayStart() {
    if (CmdDelAtom)
        if (const win::ATOM atom = win::GlobalFindAtom(SInstanceAtom))
            win::GlobalDeleteAtom(atom);
    if (win::FindWindowByClass(SMainFormClass)) {
        win::SetForegroundWindowByClass(SMainFormClass);
        return CmdFromIDE && !win::GlobalFindAtom(SInstanceAtom);
    }
    if (const win::ATOM atom = win::GlobalFindAtom(SInstanceAtom))
        win::GlobalDeleteAtom(atom); // left by an instance that ended abnormally
    return true;
}

// The language the switcher remembered for the editor, as its registry start would read it.
UnicodeString RememberedInterfaceLanguage(const idiomatix::TVIdiomatixOnFly& OnFly) {
    win::TRegistry registry;
    const UnicodeString key = rtl::IncludeTrailingPathDelimiter(OnFly.RegKey) + OnFly.RegSubKey;
    try {
        if (registry.OpenKeyReadOnly(key))
            return vprocs::ReadRegStr(registry, OnFly.RegValName, u"");
    } catch (const std::exception&) {
    }
    return {};
}

// The switcher's registry start reads the running program as a PE image, which the editor is
// not here; so the editor starts it from its folder and applies the remembered choice itself,
// with the same key, so that later switches are remembered as before.
void SwitchInterfaceLanguage(win::HMODULE Module) {
    idiomatix::TVIdiomatixOnFly& onFly = *idiomatix::IdiomatixOnFly;
    onFly.SetAppFileName(AppDir + SApplicationTitle);
    onFly.SetAppInstance(Module);
    // A failure leaves the interface in its built-in language; it is told on standard error
    // rather than in a box that would hold up every start.
    onFly.ErrorReaction = idiomatix::erException;
    onFly.SoftMode = true;
    try {
        onFly.Init(u"");
        UnicodeString language = CmdUILang;
        if (language.empty()) {
            onFly.RegKey = idiomatix::OnFlyPlatformKey;
            onFly.RegSubKey = idiomatix::OnFlyPlatformSubKey;
            onFly.RegValName = onFly.AppFileName();
            language = RememberedInterfaceLanguage(onFly);
        }
        if (!language.empty())
            onFly.SwitchToExt(language);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

void CreateLongLivedForms() {
    for (const char16_t* name : LongLivedForms)
        if (const vcl::TClassInfo* cls = vcl::GetClass(name))
            vcl::Application->CreateForm(*cls);
}

// Brings the main window to the front when another start asks for it.
void WatchActivationRequests(win::TWindowClassListener& listener, QObject& owner) {
    if (!listener.Listening())
        return;
    auto* notifier = new QSocketNotifier(listener.Handle(), QSocketNotifier::Read, &owner);
    QObject::connect(notifier, &QSocketNotifier::activated, [&listener] {
        if (!listener.TakeActivationRequests() || !vcl::Application->MainForm())
            return;
        if (QWidget* window = vcl::qt::WidgetOf(*vcl::Application->MainForm())) {
            window->showNormal();
            window->raise();
            window->activateWindow();
        }
    });
}

} // namespace

void RegisterEditorClasses() {
    vcl::RegisterStandardClasses();
    vcl::RegisterClasses(
        {&TvdrLXMainForm::StaticClass(), &TdlgOptions::StaticClass(), &TAboutBox::StaticClass()});
}

int RunInteractive(int argc, char** argv) {
    ApplyEditorFolder();
    const UnicodeString exeName = AppDir + SApplicationTitle;
    const win::HMODULE module = vcl::RegisterProgramForms(exeName);
    QApplication app(argc, argv);
    vcl::qt::InstallScreen();
    vcl::Application->Initialize();
    vcl::Application->SetExeName(exeName);
    ApplyVisualStyle(app, SVisualStyle);
    vcl::Application->SetTitle(SApplicationTitle);
    if (!MayStart())
        return 0;
    SwitchInterfaceLanguage(module);
    const win::ATOM atom = win::GlobalAddAtom(SInstanceAtom);
    struct TAtomGuard {
        win::ATOM Atom;
        ~TAtomGuard() {
            if (Atom)
                win::GlobalDeleteAtom(Atom);
        }
    } atomGuard{atom};
    RegisterEditorClasses();
    win::TWindowClassListener listener(SMainFormClass);
    try {
        vcl::Application->CreateForm<TvdrLXMainForm>();
        CreateLongLivedForms();
        for (int i = 0; i < vcl::Screen->CustomFormCount(); ++i)
            TranslateNewForm(*vcl::Screen->CustomForms(i));
    } catch (const rtl::Exception& e) {
        vcl::Application->ShowException(e);
        return 1;
    }
    WatchActivationRequests(listener, app);
    vcl::Application->Run();
    return 0;
}

} // namespace lexibench
