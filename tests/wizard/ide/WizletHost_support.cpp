/*
 * Runs the plug-in inside a test host on a private copy of the fixture project. Constructing
 * TWizletFixture writes the registry keys, copies the project, chooses a build command and puts
 * shell scripts in the place of the editor and the tool. Load then brings the plug-in's library
 * into the host, and must come before LocalizeApp, which works through the plug-in's menu. The
 * scripts leave their arguments in text files, which EditorArgs and ToolRuns read back as lines.
 */
#include "WizletHost_support.h"

#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <thread>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Registry.h"
#include "wizard/LWGlobal.h"
#include "wizard/ide/LWMain.h"

namespace wizlettest {

namespace fs = std::filesystem;

namespace {

// The folder is shared by the fixtures of one test program, so each new fixture writes its keys
// over those of the one before.
void WriteRegistry() {
    static const std::string dir = testsupport::ProgramDir().Path("registry");
    setenv("VP_REGISTRY_DIR", dir.c_str(), 1);
    win::TRegistry reg;
    reg.SetRootKey(win::HKEY_LOCAL_MACHINE);
    reg.OpenKey(wizlet::IDERegistryKey, true);
    reg.WriteString(u"RootDir", u"C:\\IDE");
    reg.SetRootKey(win::HKEY_CURRENT_USER);
    reg.OpenKey(UnicodeString(wizlet::IDERegistryKey) + u"\\Library", true);
    reg.WriteString(u"Search Path", u"$(DELPHI)\\lib");
}

// The stored folder ends in a slash: "/tmp/x/tool" becomes "/tmp/x/tool/".
void SetRootDir(const char16_t* key, const std::string& folder) {
    win::TRegistry reg;
    reg.SetRootKey(win::HKEY_CURRENT_USER);
    reg.OpenKey(key, true);
    reg.WriteString(wizlet::RootDirValue, rtl::U(folder + "/"));
}

// A final newline adds no empty line, but empty lines in between are kept: "a\n\nb\n" gives "a",
// "" and "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

// Asks the dynamic loader which file holds the plug-in's entry function. The info starts zeroed,
// so a failed lookup gives an empty string.
std::string WizletLibrary() {
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&OtaInitializePackage), &info);
    return info.dli_fname ? info.dli_fname : "";
}

// The values of std::hash are sure to agree only within one run of a program, so compare states
// taken in the same process and don't store them.
std::map<std::string, std::string> FolderState(const std::string& dir) {
    std::map<std::string, std::string> state;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) {
            const rtl::TBytes bytes = testsupport::ReadBytes(entry.path().string());
            const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            state[entry.path().filename().string()] =
                std::to_string(bytes.size()) + ":" +
                std::to_string(std::hash<std::string_view>{}(view));
        }
    return state;
}

// A run with the arguments a and b adds the lines "a", "b" and "--" after those of earlier runs.
// On the first run there is no record yet, and the error of cat is dropped.
void TWizletFixture::WriteRecorder(const std::string& program, const std::string& record,
                                   int ExitCode) {
    fs::create_directories(fs::path(program).parent_path());
    // Each run's record is added by renaming a complete copy, so a reader never sees half.
    testsupport::WriteText(program, "#!/bin/sh\n"
                                    "{ cat '" +
                                        record +
                                        "' 2>/dev/null; "
                                        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done; "
                                        "printf -- '--\\n'; } > '" +
                                        record +
                                        ".part'\n"
                                        "mv '" +
                                        record + ".part' '" + record +
                                        "'\n"
                                        "exit " +
                                        std::to_string(ExitCode) + "\n");
    fs::permissions(program, fs::perms::owner_all);
}

// project_ is built from dir_, so dir_ must stay declared before it in the class.
TWizletFixture::TWizletFixture(const std::string& ProjectFolder)
    : project_(dir_.Path(ProjectFolder)) {
    // Comes before the SetRootDir calls below, because it points the registry at the test folder
    // they should write to.
    WriteRegistry();
    fs::create_directories(project_ + "/built");
    for (const auto& entry : fs::directory_iterator(testsupport::FixturePath("refresh"))) {
        const std::string name = entry.path().filename().string();
        // The executable and the map go to "built", so the project starts without them and gets
        // them only through a build.
        const bool product = name == "App.exe" || name == "App.drc";
        fs::copy_file(entry.path(), product ? project_ + "/built/" + name : project_ + "/" + name);
    }
    SetBuildsFail(false);
    // The editor without ".exe" and in another case, the tool as installed.
    WriteRecorder(EditorFolder() + "/Lexibench", EditorFolder() + "/args.txt");
    WriteRecorder(ToolFolder() + "/utils/resweep/resweep.exe", ToolFolder() + "/runs.txt");
    SetRootDir(wizlet::LexibenchRegKey, EditorFolder());
    SetRootDir(wizlet::IdiomatixRegBaseKey, ToolFolder());
}

// Clears the global dialogs pointer, which may point at the member dialogs_, before that member is
// destroyed.
TWizletFixture::~TWizletFixture() {
    host_.UnloadPackage();
    wizlet::SetWizardDialogs(nullptr);
}

UnicodeString TWizletFixture::UPath(const std::string& name) const {
    return rtl::U(Path(name));
}

bool TWizletFixture::Load() {
    return host_.LoadPackage(rtl::U(WizletLibrary()));
}

// The paths are relative, so the command counts on running in the project folder. With "&&" a
// failed first copy fails the build.
void TWizletFixture::SetBuildsFail(bool Fail) {
    if (Fail)
        host_.SetBuildCommand({u"/bin/sh", u"-c", u"exit 1"});
    else
        host_.SetBuildCommand(
            {u"/bin/sh", u"-c", u"cp built/App.exe App.exe && cp built/App.drc App.drc"});
}

ota::IOTAProject* TWizletFixture::OpenApp() {
    ota::IOTAProject* app = host_.OpenProject(UPath("App.dpr"), {{UPath("Main.pas"), u"MainForm"}});
    host_.OpenProjectGroup(rtl::U(Root() + "/Group.groupproj"), {app});
    host_.OpenUnit(UPath("Main.pas"));
    return app;
}

bool TWizletFixture::TScriptedDialogs::ShowLocStart(wizlet::TLocStartValues& Values) {
    Values.BaseLocale = 1033;
    Values.AddAPI = true;
    return true;
}

void TWizletFixture::ScriptStartDialog() {
    wizlet::SetWizardDialogs(&dialogs_);
}

wizlet::TVLocProject* TWizletFixture::ActiveProject() const {
    wizlet::TVLanguageWizard* wizard = wizlet::LanguageWizard();
    return wizard ? wizard->IDENotifier().GetActiveLocProject() : nullptr;
}

// The dialogs and the question handler have to be in place before the click, which brings up the
// start dialog and the closing question. The handler lives until the return, so it covers just
// this call.
wizlet::TVLocProject* TWizletFixture::LocalizeApp() {
    OpenApp();
    ScriptStartDialog();
    vcl::TScriptedQuestionHandler answers{vcl::mrNo};
    host_.ClickMenuItem({u"Idiomatix", u"Start project localization..."});
    return ActiveProject();
}

// Polls for up to 10 seconds, 200 times 50 ms, and gives an empty list if no record appears.
std::vector<std::string> TWizletFixture::EditorArgs() const {
    const std::string record = EditorFolder() + "/args.txt";
    // The editor is not waited for: its record comes when it has run.
    for (int i = 0; i < 200 && !fs::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!fs::exists(record))
        return {};
    std::vector<std::string> args = Lines(testsupport::ReadText(record));
    // Only the last separator is removed: one run gives its bare arguments, while several runs
    // would still have "--" between them.
    if (!args.empty() && args.back() == "--")
        args.pop_back();
    return args;
}

// Reads the record at once without waiting, so the tool must have finished. Unlike EditorArgs, it
// keeps the closing "--" of the last run.
std::vector<std::string> TWizletFixture::ToolRuns() const {
    const std::string record = ToolFolder() + "/runs.txt";
    return fs::exists(record) ? Lines(testsupport::ReadText(record)) : std::vector<std::string>{};
}

} // namespace wizlettest
