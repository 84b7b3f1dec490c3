/*
 * Turns the program's parameters into the start-up variables and carries out the batch work they
 * ask for. ParseCommandLine passes each parameter through a table of switches, and whatever
 * matches none becomes the project file. IsBatchRun then reads those variables, and RunBatch calls
 * the given actions one after another and boils the outcome down to an exit code. Parsing adds to
 * what the variables already hold, so ResetStartupVariables has to come first when a process
 * parses more than once.
 */
#include "EditorCmdLine.h"

#include <cstdio>
#include <memory>

#include "editor/core/ExportDlg.h"
#include "editor/core/Global.h"
#include "editor/core/ImportDlg.h"
#include "editor/core/LEProject.h"
#include "editor/core/langrep.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"
#include "platform/win/Locale.h"
#include "runtime/LocLangFile.h"
#include "runtime/LocResProc.h"
#include "vprocs/VLocales.h"
#include "vprocs/VUtils.h"

namespace lexibench {

namespace {

// Whether the parse met "-pefile:"; otherwise the executable is derived from the project file.
bool PEFileGiven = false;

// How a parameter is matched: the whole parameter, or its beginning (the rest is the value).
enum class TMatch { Exact, Prefix };

struct TCmdEntry {
    const char16_t* Text;
    TMatch Match;
    std::function<void(const UnicodeString& Value)> Apply;
};

// The setters below capture their variable by reference and live in a static table, so they may
// only be given variables that last as long as the program.
std::function<void(const UnicodeString&)> SetFlag(bool& Flag) {
    return [&Flag](const UnicodeString&) { Flag = true; };
}
std::function<void(const UnicodeString&)> SetText(UnicodeString& Text) {
    return [&Text](const UnicodeString& Value) { Text = Value; };
}
std::function<void(const UnicodeString&)> SetPath(UnicodeString& Path) {
    return [&Path](const UnicodeString& Value) { Path = ExpandLongFileName(Value); };
}
// The flag records that the option was given even when nothing follows the colon: "-export:" sets
// CmdExport and leaves CmdExportLangs empty.
std::function<void(const UnicodeString&)> SetFlagAndText(bool& Flag, UnicodeString& Text) {
    return [&Flag, &Text](const UnicodeString& Value) {
        Flag = true;
        Text = Value;
    };
}

// The order of this table is the order the parameters are tested in: the first entry that
// matches decides, so "-xml" is tried after "-export:" and before "-outdir:".
const std::vector<TCmdEntry>& CmdEntries() {
    static const std::vector<TCmdEntry> entries = {
        {u"-last", TMatch::Exact, SetFlag(CmdLast)},
        {u"-syncall", TMatch::Exact, SetFlag(CmdSyncAll)},
        {u"-syncdlls", TMatch::Exact, SetFlag(CmdSyncDLLs)},
        {u"-synclangfiles", TMatch::Exact, SetFlag(CmdSyncLangFiles)},
        {u"-lib", TMatch::Exact, SetFlag(CmdLibrary)},
        {u"-dll", TMatch::Exact, SetFlag(CmdMakeDLL)},
        {u"-delatom", TMatch::Exact, SetFlag(CmdDelAtom)},
        {u"-debug", TMatch::Exact, SetFlag(CmdDebug)},
        {u"-ide", TMatch::Exact, SetFlag(CmdFromIDE)},
        {u"-newlang", TMatch::Exact, SetFlag(CmdNewLang)},
        {u"-pefile:", TMatch::Prefix,
         [](const UnicodeString& Value) {
             CmdPEFile = ExpandLongFileName(Value);
             PEFileGiven = true;
         }},
        {u"-dlldir:", TMatch::Prefix, SetPath(CmdDLLDir)},
        {u"-export:", TMatch::Prefix, SetFlagAndText(CmdExport, CmdExportLangs)},
        {u"-xml", TMatch::Exact, SetFlag(CmdXML)},
        {u"-outdir:", TMatch::Prefix, SetPath(CmdOutDir)},
        {u"-import:", TMatch::Prefix, SetFlagAndText(CmdImport, CmdImportLangs)},
        {u"-indir:", TMatch::Prefix, SetPath(CmdInDir)},
        {u"-create:", TMatch::Prefix, SetText(CmdCreateLangs)},
        {u"-cfg:", TMatch::Prefix, SetPath(CmdConfigFile)},
        {u"-translate:", TMatch::Prefix, SetFlagAndText(CmdTranslate, CmdTranslateLangs)},
        {u"-repository:", TMatch::Prefix, SetPath(CmdRepository)},
        {u"-gkey:", TMatch::Prefix, SetText(EditorOptions.GoogleKey)},
        {u"-open:", TMatch::Prefix, SetFlagAndText(CmdOpen, CmdOpenItem)},
        {u"-uilang:", TMatch::Prefix, SetText(CmdUILang)},
    };
    return entries;
}

bool Matches(const TCmdEntry& Entry, const UnicodeString& Param) {
    const std::u16string_view text = Entry.Text;
    if (Entry.Match == TMatch::Exact)
        return rtl::SameText(Param, text);
    // The length test comes first so that a parameter shorter than the option is not taken for it;
    // both sides are upper-cased, so "-OutDir:x" matches "-outdir:".
    return Param.size() >= text.size() &&
           rtl::UpperCase(std::u16string_view(Param).substr(0, text.size())) ==
               rtl::UpperCase(text);
}

void ApplyParam(const UnicodeString& Param) {
    for (const TCmdEntry& entry : CmdEntries())
        if (Matches(entry, Param)) {
            // For "-cfg:a.ini" the value starts at 5 and is "a.ini"; for an exact switch it starts
            // at the parameter's end, giving an empty value.
            const size_t valueStart = entry.Match == TMatch::Prefix
                                          ? std::u16string_view(entry.Text).size()
                                          : Param.size();
            entry.Apply(Param.substr(valueStart));
            return;
        }
    // No row matched, so the parameter is taken as a file name. A misspelled switch lands here
    // too, and of several such parameters the last one stays.
    CmdProjectFile = ExpandLongFileName(Param);
}

// Flushing after each line keeps the lines of standard output and standard error in the order they
// were written when both go to one place.
void WriteLine(FILE* Stream, const UnicodeString& Text) {
    std::fputs((rtl::UnicodeToUtf8(Text) + "\n").c_str(), Stream);
    std::fflush(Stream);
}

// The information window of a batch run: each text it shows becomes a line on standard output.
class TConsoleInfoWindow : public vprocs::TVInfoWindow {
  public:
    void SetText(const UnicodeString& Text) override { WriteLine(stdout, Text); }
};

// Keeps the console information window installed for the length of a batch run. Questions
// keep the default handler, which takes each question's default answer; the batch routines
// write their errors to standard error themselves.
class TConsoleSession {
  public:
    TConsoleSession() {
        vprocs::SetInfoWindowFactory([] { return std::make_unique<TConsoleInfoWindow>(); });
    }
    ~TConsoleSession() {
        // The window is hidden while the console factory is still installed; only then is the
        // factory cleared.
        vprocs::HideInfo();
        vprocs::SetInfoWindowFactory(nullptr);
    }
    TConsoleSession(const TConsoleSession&) = delete;
    TConsoleSession& operator=(const TConsoleSession&) = delete;
};

// Hides the information window however the block it guards ends.
struct THideInfoGuard {
    ~THideInfoGuard() { vprocs::HideInfo(); }
};

UnicodeString NativeLanguageName(uint32_t Lcid) {
    return vprocs::LocaleInfo(Lcid, win::LOCALE_SNATIVELANGNAME);
}

} // namespace

// A start-up variable added to the switch table must be listed here as well, or its value survives
// into the next parse.
void ResetStartupVariables() {
    for (bool* flag : {&CmdNoParams, &CmdLast, &CmdSyncAll, &CmdSyncDLLs, &CmdSyncLangFiles,
                       &CmdLibrary, &CmdMakeDLL, &CmdDelAtom, &CmdDebug, &CmdFromIDE, &CmdNewLang,
                       &CmdExport, &CmdXML, &CmdImport, &CmdTranslate, &CmdOpen})
        *flag = false;
    for (UnicodeString* text :
         {&CmdProjectFile, &CmdPEFile, &CmdDLLDir, &CmdExportLangs, &CmdOutDir, &CmdImportLangs,
          &CmdInDir, &CmdCreateLangs, &CmdConfigFile, &CmdTranslateLangs, &CmdRepository,
          &CmdOpenItem, &CmdUILang, &EditorOptions.GoogleKey})
        text->clear();
}

void ParseCommandLine(const std::vector<UnicodeString>& Params) {
    CmdNoParams = Params.empty();
    // This flag is local to the file and not covered by ResetStartupVariables, so each parse
    // clears it itself.
    PEFileGiven = false;
    for (const UnicodeString& param : Params)
        ApplyParam(param);
    // Derived only after the loop, because the project file may follow the switch on the command
    // line.
    if (!PEFileGiven && (CmdSyncAll || CmdSyncDLLs || CmdSyncLangFiles || CmdMakeDLL))
        CmdPEFile = SiblingFileName(CmdProjectFile, u".exe");
}

UnicodeString SiblingFileName(std::u16string_view FileName, std::u16string_view NewExt) {
    // The inner call drops the last extension and the outer one replaces what is then the last:
    // Project1.lng becomes Project1, then Project1.exe. In My.App.lng the .App counts as the
    // extension, giving My.exe.
    return rtl::ChangeFileExt(rtl::ChangeFileExt(FileName, u""), NewExt);
}

void CreateLangFiles(const UnicodeString& NativeFileName, const UnicodeString& Langs) {
    // Declared first, so it is destroyed last and the window goes away after the project is
    // destroyed, also when a step throws.
    THideInfoGuard hideInfo;
    auto project = std::make_unique<TLEProject>();
    project->Open(NativeFileName, false, true);
    idiomatix::TLangFile& native = *project->LangFiles().Items(0);
    rtl::TStringList abbreviations;
    abbreviations.SetCommaText(Langs);
    for (int i = 0; i < abbreviations.Count(); ++i) {
        const UnicodeString abbr = abbreviations.Strings(i);
        const UnicodeString fileName = SiblingFileName(NativeFileName, u"." + abbr + u".lng");
        vprocs::ShowInfo(rtl::Format(SCreatingLangFile, {rtl::ExtractFileName(fileName)}));
        std::unique_ptr<idiomatix::TLangFile> file = idiomatix::TLangFile::CreateInMem();
        file->SetFileName(fileName);
        const uint32_t locale = vprocs::LocaleByAbbr(abbr);
        file->SetLocale(locale);
        file->SetKeyboardLayout(locale);
        file->SetLangEnglishName(vprocs::LocaleEngName(locale));
        file->SetLangLocalizedName(NativeLanguageName(locale));
        file->SetVersion(native.Version());
        file->SetFormatVersion(native.FormatVersion());
        // The unique_ptr lets go before Add, so the list's pointer is the one that stays in use.
        // The index from AddLanguage must be set before Save, which is told to write that
        // language.
        idiomatix::TLangFile* added = file.release();
        project->LangFiles().Add(added);
        added->SetLangIndex(project->AddLanguage(0, uint16_t(added->Locale())));
        added->SetBasedOnLangID(uint16_t(native.Locale()));
        added->SetCompressed(native.Compressed());
        added->Save(project.get(), added->LangIndex(), false);
    }
}

// This must name the same variables that RunBatch acts on. An empty "-create:" does not count, as
// the list itself is tested.
bool IsBatchRun() {
    return !CmdCreateLangs.empty() || CmdSyncAll || CmdSyncDLLs || CmdSyncLangFiles || CmdMakeDLL ||
           CmdExport || CmdImport || CmdTranslate;
}

TBatchActions DefaultBatchActions() {
    TBatchActions actions;
    actions.CreateLangs = CreateLangFiles;
    actions.Sync = idiomatix::SyncAllDLLs;
    actions.MakeDLL = idiomatix::CreateResDLL;
    actions.Export = ExportLanguageFiles;
    actions.Import = ImportLanguageFiles;
    actions.Translate = TranslateLanguageFiles;
    return actions;
}

// A report sets the exit code and nothing sets it back, so one failure among several actions is
// enough for BatchExitReport. Language files are created first, so a synchronisation in the same
// run comes after them.
int RunBatch(const TBatchActions& Actions) {
    TConsoleSession console;
    int exitCode = BatchExitOk;
    const auto sync = [&](bool SyncLF, bool SyncDll) {
        const UnicodeString report = Actions.Sync(CmdPEFile, CmdProjectFile, SyncLF, SyncDll);
        if (!report.empty()) {
            WriteLine(stderr, report);
            exitCode = BatchExitReport;
        }
    };
    const auto run = [&](const std::function<bool()>& Action, const char16_t* Name) {
        // An action left empty counts as a failed one here. CreateLangs, Sync and MakeDLL are
        // called without this test; when empty they throw std::bad_function_call, which ends the
        // run with BatchExitError.
        if (!Action) {
            WriteLine(stderr, rtl::Format(SBatchActionFailed, {UnicodeString(Name)}));
            exitCode = BatchExitReport;
        } else if (!Action())
            exitCode = BatchExitReport;
    };
    try {
        if (!CmdCreateLangs.empty())
            Actions.CreateLangs(CmdProjectFile, CmdCreateLangs);
        if (CmdSyncAll)
            sync(true, true);
        if (CmdSyncDLLs)
            sync(false, true);
        if (CmdSyncLangFiles)
            sync(true, false);
        if (CmdMakeDLL)
            Actions.MakeDLL(CmdPEFile, CmdProjectFile);
        if (CmdExport)
            run(Actions.Export, u"-export:");
        if (CmdImport)
            run(Actions.Import, u"-import:");
        if (CmdTranslate)
            run(Actions.Translate, u"-translate:");
    } catch (const rtl::Exception& e) {
        WriteLine(stderr, e.Message());
        return BatchExitError;
    } catch (const std::exception& e) {
        WriteLine(stderr, rtl::Utf8ToUnicode(e.what()));
        return BatchExitError;
    }
    return exitCode;
}

} // namespace lexibench
