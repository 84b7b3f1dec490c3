/*
 * Supplies shared helpers for the wizard: text and path handling, window positions in the
 * registry, options from a ".dof" file, folder listing and the start of two external programs.
 * LoadIdiomatixOptions fills the two global root folders from which the Run functions build
 * program paths, so it has to run before them. A run takes such a path through FindProgram, builds
 * an argument vector and ends in RunProgram; RunResweep also needs a yes from ResweepAllowed in
 * between. LoadProjectOptions sends the output folder through ProcessEnvironmentVariables and the
 * search path through FixPathList.
 */
#include "wizard/LWGlobal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Process.h"
#include "platform/win/Registry.h"
#include "vprocs/VStrings.h"
#include "vprocs/VUtils.h"
#include "wizard/LWLocPrj.h"
#include "wizard/SrcSettings.h"

namespace wizlet {

namespace {

constexpr const char16_t* DirSection = u"Directories";

// An unset variable and one set to nothing both give an empty text, so a caller cannot tell them
// apart.
UnicodeString EnvironmentValue(const UnicodeString& name) {
    const char* value = std::getenv(rtl::UnicodeToUtf8(name).c_str());
    return value ? rtl::Utf8ToUnicode(value) : UnicodeString();
}

// Looking at the first "$(" is enough, because a ")" behind a later one also lies behind the
// first.
bool HasReference(const UnicodeString& s) {
    const size_t open = s.find(u"$(");
    return open != UnicodeString::npos && s.find(u')', open + 2) != UnicodeString::npos;
}

// One left-to-right pass over S; false when an unclosed "$(" was met.
bool ExpandOnce(UnicodeString& s) {
    // Values go straight to out and are not scanned again in this pass. With A set to "x$(B)", the
    // text "$(A)\lib" becomes "x$(B)\lib" here, and the inner reference waits for the next round.
    UnicodeString out;
    size_t pos = 0;
    bool closed = true;
    while (pos < s.size()) {
        const size_t open = s.find(u"$(", pos);
        if (open == UnicodeString::npos)
            break;
        const size_t close = s.find(u')', open + 2);
        if (close == UnicodeString::npos) {
            // The append after the loop keeps the text from the unclosed "$(" on, so "$(A)$(B"
            // gives the value of A followed by "$(B".
            closed = false;
            break;
        }
        out.append(s, pos, open - pos);
        out += EnvironmentValue(s.substr(open + 2, close - open - 2));
        pos = close + 1;
    }
    out.append(s, pos, UnicodeString::npos);
    s = out;
    return closed;
}

} // namespace

void LoadDefaultExcludeRules(rtl::TStrings& Rules) {
    Rules.Clear();
    for (const UnicodeString& rule : DefaultExcludeRules)
        Rules.Add(rule);
}

UnicodeString IdiomatixRootDir;

namespace {

// Value is assigned only after the conversion succeeded, so a failed parse leaves it unchanged.
// Exceptions other than EConvertError pass through to the caller.
bool ParseInteger(const UnicodeString& Text, int& Value) {
    try {
        Value = vprocs::XStrToInt(rtl::Trim(Text));
        return true;
    } catch (const rtl::EConvertError&) {
        return false;
    }
}

UnicodeString ControlPosKey(const UnicodeString& Section) {
    return UnicodeString(LangWizardRegKey) + u"\\" + Section;
}

} // namespace

void LoadControlPosReg(vcl::TControl& Control, const UnicodeString& Section) {
    win::TRegistry reg;
    reg.SetRootKey(win::HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(ControlPosKey(Section)) || !reg.ValueExists(ControlPosValue))
        return;
    UnicodeString text = reg.ReadString(ControlPosValue);
    int bounds[4];
    // All four numbers are parsed into a local array first, so a bad third number cannot leave the
    // control half placed. The test for empty text catches short lists: "10,20,300" stops at the
    // fourth item.
    for (int& value : bounds)
        if (text.empty() || !ParseInteger(NextItem(text), value))
            return;
    // Text left after four items means the list is too long, and the value is ignored. One
    // trailing comma still passes, since NextItem takes it off with the fourth item.
    if (!text.empty())
        return;
    Control.SetBounds(bounds[0], bounds[1], bounds[2], bounds[3]);
}

void SaveControlPosReg(const vcl::TControl& Control, const UnicodeString& Section) {
    win::TRegistry reg;
    reg.SetRootKey(win::HKEY_CURRENT_USER);
    if (!reg.OpenKey(ControlPosKey(Section), true))
        return;
    // The order left, top, width, height must match the order in which LoadControlPosReg hands the
    // numbers to SetBounds.
    reg.WriteString(ControlPosValue,
                    rtl::IntToStr(Control.Left()) + u"," + rtl::IntToStr(Control.Top()) + u"," +
                        rtl::IntToStr(Control.Width()) + u"," + rtl::IntToStr(Control.Height()));
}

UnicodeString NextItem(UnicodeString& S) {
    const size_t comma = S.find(u',');
    // Without a comma the length is npos and substr yields all of S. The item is copied before S
    // is cut. "a,,b" yields "a", "" and "b" in turn, and an empty S keeps yielding empty items, so
    // a loop has to test S itself.
    UnicodeString item = S.substr(0, comma);
    S = comma == UnicodeString::npos ? UnicodeString() : S.substr(comma + 1);
    return item;
}

UnicodeString ProcessEnvironmentVariables(const UnicodeString& S) {
    UnicodeString s = S;
    // With X set to "a$(X)", the text "$(X)" ends after 32 rounds as 32 times "a" followed by
    // "$(X)". An unclosed "$(" stops the rounds at once, even if the values just inserted hold
    // further references.
    for (int round = 0; round < MaxEnvExpansionRounds && HasReference(s); ++round)
        if (!ExpandOnce(s))
            break;
    return s;
}

UnicodeString FixPathList(const UnicodeString& S) {
    rtl::TStringList items;
    vprocs::ComposeText(S, u';', u'"', items);
    UnicodeString out;
    for (int i = 0; i < items.Count(); ++i) {
        const UnicodeString item = vprocs::QuotedString(items[i], u'"');
        // The length tested is that of the whole text so far, not of the current line. With 990
        // characters in out and a quoted item of 12, 990 + 1 + 12 exceeds 1000 and a line break is
        // used; out only grows, so each later join is a line break too.
        if (i > 0)
            out += out.size() + 1 + item.size() > MaxPathListLine ? u"\r\n" : u";";
        out += item;
    }
    return out;
}

void LoadProjectOptions(const UnicodeString& ProjectFile, TVProjectOptions& Options) {
    rtl::TMemIniFile ini(rtl::ChangeFileExt(ProjectFile, u".dof"));
    const UnicodeString folder = rtl::ExtractFilePath(ProjectFile);
    const UnicodeString ext = rtl::LowerCase(rtl::ExtractFileExt(ProjectFile));
    Options.OutputDir = folder;
    // The key depends on the kind of project; with any other extension the project's own folder
    // stays.
    if (ext == u".dpr")
        Options.OutputDir = ini.ReadString(DirSection, u"OutputDir", folder);
    else if (ext == u".dpk")
        Options.OutputDir = ini.ReadString(DirSection, u"PackageDLLOutputDir", folder);
    Options.OutputDir = ProcessEnvironmentVariables(Options.OutputDir);
    Options.DCUDir = ini.ReadString(DirSection, u"UnitOutputDir", u"");
    Options.UsePackages = ini.ReadBool(DirSection, u"UsePackages", false);
    Options.Packages = ini.ReadString(DirSection, u"Packages", u"");
    Options.PrjSearchPath = FixPathList(ini.ReadString(DirSection, u"SearchPath", u""));
    Options.Defines = ini.ReadString(DirSection, u"Conditionals", u"");
    Options.ImageBase = ini.ReadString(u"Linker", u"ImageBase", u"4194304");
    rtl::TStringList switches;
    ini.ReadSectionValues(u"Compiler", switches);
    Options.CompilerOptions.clear();
    // "A=1" becomes " -$A+" and "B=0" becomes " -$B-". Any value other than "1" counts as off.
    for (int i = 0; i < switches.Count(); ++i)
        Options.CompilerOptions +=
            u" -$" + switches.Names(i) + (switches.ValueFromIndex(i) == u"1" ? u"+" : u"-");
}

std::vector<UnicodeString> FindFiles(const UnicodeString& Folder, const UnicodeString& Template,
                                     bool Folders) {
    std::vector<UnicodeString> names;
    std::error_code ec;
    const std::string dir = Folder.empty() ? std::string(".") : rtl::SysPath(Folder);
    // The error_code overloads keep a missing or unreadable folder from throwing; the result is
    // then an empty list.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const bool isFolder = it->is_directory(ec);
        if (isFolder != Folders || (!Folders && !it->is_regular_file(ec)))
            continue;
        const UnicodeString name = rtl::Utf8ToUnicode(it->path().filename().string());
        if (vprocs::FitToTemplate(name, Template, false))
            names.push_back(name);
    }
    // Directory iteration has no defined order, so the names are sorted to give callers a stable
    // one.
    std::sort(names.begin(), names.end(), [](const UnicodeString& a, const UnicodeString& b) {
        return rtl::CompareText(a, b) < 0;
    });
    return names;
}

// ---- Install folders, programs and messages of the wizard.

UnicodeString LXRootDir;

namespace {

// The value RootDir of Key under HKEY_LOCAL_MACHINE, else HKEY_CURRENT_USER, into Folder.
void ReadRootDir(const char16_t* Key, const UnicodeString& IDEDir, UnicodeString& Folder) {
    for (win::HKEY root : {win::HKEY_LOCAL_MACHINE, win::HKEY_CURRENT_USER}) {
        win::TRegistry reg;
        reg.SetRootKey(root);
        if (!reg.OpenKeyReadOnly(Key))
            continue;
        // The type is checked first, so a value that is not a plain string counts as missing.
        const UnicodeString dir =
            reg.GetDataType(RootDirValue) == win::rdString ? reg.ReadString(RootDirValue) : u"";
        // The first root whose key opens ends the search, even if it lacks the value. IDEDir is
        // taken as it stands and needs its own trailing delimiter, since program names are
        // appended directly.
        Folder = dir.empty() ? IDEDir : rtl::IncludeTrailingPathDelimiter(dir);
        return;
    }
}

bool EndsWithExe(const UnicodeString& Name) {
    return rtl::SameText(rtl::ExtractFileExt(Name), u".exe");
}

} // namespace

void LoadIdiomatixOptions(const UnicodeString& IDEDir) {
    try {
        // Both reads share one try block, so an exception from the first also skips the second.
        ReadRootDir(IdiomatixRegBaseKey, IDEDir, IdiomatixRootDir);
        ReadRootDir(LexibenchRegKey, IDEDir, LXRootDir);
    } catch (const win::ERegistryException&) {
        // No registry to read: the folders stay as they were.
    }
}

UnicodeString FindProgram(const UnicodeString& FileName) {
    if (FileName.empty())
        return {};
    UnicodeString found = ExistingFileName(FileName);
    // The second attempt drops the extension: "resweep.exe" is then looked for as "resweep".
    if (!rtl::FileExists(found) && EndsWithExe(FileName))
        found = ExistingFileName(rtl::ChangeFileExt(FileName, u""));
    return rtl::FileExists(found) ? found : UnicodeString();
}

bool RunProgram(const UnicodeString& FileName, const std::vector<UnicodeString>& Args,
                const UnicodeString& Dir, bool Wait, int* ExitCode) {
    if (!Wait)
        return win::SpawnProcess(FileName, Args, Dir, false);
    // The program runs on a thread of its own so that the IDE stays responsive meanwhile.
    std::atomic<bool> done{false};
    bool started = false;
    int code = -1;
    // The lambda works on locals of this function by reference, which holds because the thread is
    // joined before they go out of scope.
    std::thread runner([&] {
        started = win::SpawnProcess(FileName, Args, Dir, true, &code);
        done = true;
    });
    while (!done) {
        vcl::Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(RunProgramPollMs));
    }
    // Only after the join are started and code read, so the thread's writes to these plain
    // variables are complete.
    runner.join();
    if (ExitCode)
        *ExitCode = code;
    return started;
}

void ShowError(const UnicodeString& Msg) {
    vcl::TQuestion q;
    q.Caption = SErrorCaption;
    q.Text = Msg;
    q.DlgType = vcl::mtError;
    q.Buttons = vcl::TMsgDlgButtons{vcl::mbOK};
    q.DefaultButton = vcl::mbOK;
    vcl::Ask(q);
}

std::vector<UnicodeString> ExtraWords(const UnicodeString& Extra) {
    std::vector<UnicodeString> words;
    UnicodeString word;
    // The blank added at the end flushes the last word. Quotes are ordinary characters here, so a
    // quoted text with a blank in it becomes two words.
    for (char16_t c : Extra + u" ") {
        if (c != u' ' && c != u'\t') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

bool RunLexibench(const TVLocProject& Project, const UnicodeString& Extra) {
    const UnicodeString path = LXRootDir + LexibenchProgram;
    const UnicodeString program = FindProgram(path);
    if (program.empty() || rtl::DirectoryExists(program)) {
        vprocs::HideInfo();
        ShowError(SCantRunLexibench + path);
        return false;
    }
    std::vector<UnicodeString> args{Project.GetNativeLFName(),
                                    u"-pefile:" + Project.GetPEFileName()};
    for (const UnicodeString& word : ExtraWords(Extra))
        args.push_back(word);
    if (!RunProgram(program, args, u"", false)) {
        vprocs::HideInfo();
        ShowError(SCantRunLexibench + path);
        return false;
    }
    return true;
}

UnicodeString ResweepPathOf(const TVLocProject& Project) {
    return Project.ResweepPath().empty() ? IdiomatixRootDir + ResweepProgram
                                         : Project.ResweepPath();
}

bool ResweepAllowed(const UnicodeString& Program) {
    // The installed tool is looked up the same way as the candidate, so both names have the form
    // found on disk when they are compared.
    const UnicodeString installed = FindProgram(IdiomatixRootDir + ResweepProgram);
    if (!installed.empty() && rtl::SameFileName(installed, Program))
        return true;
    // The full path names the registry value, so a yes holds for this one path only.
    const UnicodeString valueName = rtl::ExpandFileName(Program);
    try {
        win::TRegistry reg;
        reg.SetRootKey(win::HKEY_CURRENT_USER);
        if (reg.OpenKeyReadOnly(TrustedResweepKey) &&
            reg.GetDataType(valueName) == win::rdInteger && reg.ReadInteger(valueName) == 1)
            return true;
    } catch (const win::ERegistryException&) {
    }
    vcl::TQuestion q;
    q.Caption = SWarningCaption;
    q.Text = rtl::Format(SForeignResweep, {valueName});
    q.DlgType = vcl::mtWarning;
    q.Buttons = vcl::mbYesNo;
    q.DefaultButton = vcl::mbNo;
    if (vcl::Ask(q) != vcl::mrYes)
        return false;
    win::TRegistry reg;
    reg.SetRootKey(win::HKEY_CURRENT_USER);
    // If the key cannot be opened, the yes still counts for this run and the question comes again
    // next time.
    if (reg.OpenKey(TrustedResweepKey, true))
        reg.WriteInteger(valueName, 1);
    return true;
}

bool RunResweep(const TVLocProject& Project, const UnicodeString& Extra) {
    const UnicodeString path = ResweepPathOf(Project);
    const UnicodeString program = FindProgram(path);
    if (program.empty() || rtl::DirectoryExists(program)) {
        vprocs::HideInfo();
        ShowError(SCannotFindResweep + path);
        return false;
    }
    // The permission has to come after FindProgram, because it is given for the file that will
    // really be started.
    if (!ResweepAllowed(program))
        return false;
    std::vector<UnicodeString> args{Project.ProjectFileName(),
                                    u"-pefile:" + Project.GetPEFileName(),
                                    u"-langdir:" + Project.FullLangDir()};
    for (const UnicodeString& word : ExtraWords(Extra))
        args.push_back(word);
    int exitCode = -1;
    if (!RunProgram(program, args, u"", true, &exitCode) || exitCode != 0) {
        vprocs::HideInfo();
        ShowError(rtl::Format(SResweepFailed, {exitCode}));
        return false;
    }
    return true;
}

} // namespace wizlet
