/*
 * Models one localization project: its settings file, its folder of language files, the native
 * language file and the lists of forms and units. Construction determines the main source, reads
 * the IDE options of a Delphi project, then the settings, and last the native file, because each
 * step uses results of the one before. FFullLangDir and FBaseLocale tie the parts together: the
 * language file names are built on the first, and the native file's locale follows the second.
 * Changes set FModified, and the destructor saves them while localization is enabled. The list
 * class at the end finds projects by file name.
 */
#include "wizard/LWLocPrj.h"

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Registry.h"
#include "runtime/LocCommon.h"
#include "runtime/WinResProc.h"
#include "vprocs/VLocales.h"
#include "vprocs/VScanner.h"
#include "vprocs/VStrings.h"
#include "wizard/LWDRCProc.h"

namespace wizlet {

using rtl::TStringList;

namespace {

constexpr const char16_t* MainSection = u"Main";
// This name and the locale below belong together: ReadMainSection uses them for empty language
// names and for a missing or zero locale.
constexpr const char16_t* DefaultLangName = u"English";
constexpr uint16_t DefaultBaseLocale = 9;

// The option keys of the settings file in the order they are written.
struct TOptionKey {
    const char16_t* Key;
    TVLocProjectOption Option;
    // With true the key's text goes to NStrToBool even when the key is absent; with false the
    // option stays off unless the key is present.
    bool SetWhenMissing;
};
// ReadMainSection and WriteSettings both walk this table, so an entry added here is read and
// written without further code.
constexpr TOptionKey OptionKeys[] = {
    {u"AddLocAPI", loAutoAddAPI, true},
    {u"ProcessOnlyProjectUnits", loProcessOnlyProjectUnits, true},
    {u"AutoRemoveProperties", loAutoRemoveProperties, true},
    {u"AutoRemoveResStrings", loAutoRemoveResStrings, true},
    {u"RebuildPrj", loRebuildPrj, true},
    {u"CompressLF", loCompressLangFiles, true},
    {u"CreateNTV", loCreateNTV, false},
    {u"AutoRefresh", loAutoRefresh, false},
    {u"MergeDupRS", loMergeRSDuplicates, true},
    {u"LinkLangs", loLinkLangs, true},
    {u"NoMapFile", loNoMapFile, false},
    {u"IgnoreAsync", loIgnoreAsync, false},
    {u"DumpDRC", loDumpDRC, false},
};

// The list sections after [Main], in the order they are written.
constexpr const char16_t* PropRulesSection = u"PropRules";
constexpr const char16_t* SubstPropsSection = u"SubstProps";
constexpr const char16_t* ExcludeFormsSection = u"ExcludeForms";
constexpr const char16_t* ExcludeRulesSection = u"ExcludeRules";
constexpr const char16_t* ExcludeUnitsSection = u"ExcludeUnits";
constexpr const char16_t* AddUnitsSection = u"AddUnits";

UnicodeString Flag(bool value) {
    return value ? u"1" : u"0";
}

// A drive form needs a third character after the colon; a leading path delimiter is enough by
// itself. Everything else, the empty text included, counts as relative.
bool IsAbsoluteFolder(const UnicodeString& folder) {
    return (folder.size() > 2 && folder[1] == u':') ||
           (!folder.empty() && rtl::IsPathDelimiter(folder[0]));
}

UnicodeString LowerExt(const UnicodeString& fileName) {
    return rtl::LowerCase(rtl::ExtractFileExt(fileName));
}

// False means that there is no such file, which callers can thus tell from an empty one.
bool ReadTextLines(const UnicodeString& fileName, rtl::TStrings& lines) {
    if (!rtl::FileExists(fileName))
        return false;
    idiomatix::LoadStringsFromFile(lines, fileName, true);
    return true;
}

// The text after Open up to the next Stop; empty when Open does not occur.
UnicodeString TextBetween(const UnicodeString& text, std::u16string_view open, char16_t stop) {
    const size_t at = text.find(open);
    if (at == UnicodeString::npos)
        return {};
    const size_t from = at + open.size();
    // If Stop does not follow, the rest of the text is returned. In
    // "<MainSource>App.dpr</MainSource>" with "<" as Stop the result is "App.dpr".
    const size_t to = text.find(stop, from);
    return text.substr(from, to == UnicodeString::npos ? UnicodeString::npos : to - from);
}

} // namespace

// ProjectDir has to end with a path delimiter, as GetProjectDir returns it, because Folder is
// simply appended. An empty Folder gives ProjectDir itself. It serves for file names as well, such
// as the main source.
UnicodeString ResolveProjectFolder(const UnicodeString& ProjectDir, const UnicodeString& Folder) {
    return IsAbsoluteFolder(Folder) ? Folder : ProjectDir + Folder;
}

// ---- construction

TVLocProject::TVLocProject(const UnicodeString& AFileName, TLocPrjLang APrjLang,
                           TVLocProjectHost AHost)
    : FFormProcessor(std::make_unique<TLocFormProcessor>()),
      FAllProjectForms(std::make_unique<TStringList>()),
      FAllProjectUnits(std::make_unique<TStringList>()), FPrjUnits(std::make_unique<TStringList>()),
      FAddUnits(std::make_unique<TStringList>()), FRSUnits(std::make_unique<TStringList>()),
      FExcludeRules(std::make_unique<TStringList>()),
      FExcludedForms(std::make_unique<TStringList>()),
      FExcludedUnits(std::make_unique<TStringList>()),
      FLinkedLanguages(std::make_unique<TStringList>()), FHost(AHost) {
    FProjectFileName = rtl::Trim(AFileName);
    FProjectLang = APrjLang;
    FIsDelphi = APrjLang == lplDelphi;
    // This must precede the test of FIsDelphi below, since with lplAuto the language is decided
    // from the main source's extension.
    CalcMainSourceFileName();
    // Without a settings file nothing else sets the language folder, and it stays the project
    // folder.
    FFullLangDir = GetProjectDir();
    FFormProcessor->SetLangIndex(0);
    // Both handlers capture this, so the project has to stay at its address as long as the form
    // processor may call them.
    FFormProcessor->BeforeFormProcessing = [this](TObject* Sender, const UnicodeString& Name,
                                                  bool& Accept) {
        DoBeforeFormProcessing(Sender, Name, Accept);
    };
    FFormProcessor->AfterFormProcessing = [this](TObject* Sender, const UnicodeString& Name) {
        DoAfterFormProcessing(Sender, Name);
    };
    if (FIsDelphi) {
        ReadDelphiOptions();
    } else {
        FProjectOptions.OutputDir.clear();
        FProjectOptions.DCUDir.clear();
    }
    // The settings come first because they supply the folder and the base language with which
    // LoadNativeLF looks for or creates the native file.
    LoadLocOptions();
    LoadNativeLF();
}

TVLocProject::~TVLocProject() {
    // FLocEnabled tells whether the native file exists, so a project that was never localized
    // leaves no settings file behind on destruction.
    if (FLocEnabled && FModified)
        SafeSaveLocOptions(false);
}

// The new name has to be stored first, as both calls below derive from it. The language folder
// goes back to the project folder, while neither the settings nor the native file is read again
// here.
void TVLocProject::SetProjectFileName(const UnicodeString& Value) {
    FProjectFileName = Value;
    AssignLangDir(GetProjectDir());
    CalcMainSourceFileName();
}

void TVLocProject::CalcMainSourceFileName() {
    FMainSourceFileName = MainSourceFromProjectFile();
    // With an explicit language the constructor's choice stands. With lplAuto, everything but the
    // listed C++ extensions counts as Delphi.
    if (FProjectLang == lplAuto) {
        const UnicodeString ext = LowerExt(FMainSourceFileName);
        FIsDelphi = !(ext == u".cpp" || ext == u".bpr" || ext == u".bpk" || ext == u".bpf" ||
                      ext == u".cbproj");
    }
}

// A name that is not one of the three XML project kinds is its own main source. For the others the
// result is the MainSource entry, else a source file of the same name, else the project file
// itself.
UnicodeString TVLocProject::MainSourceFromProjectFile() const {
    const UnicodeString ext = LowerExt(FProjectFileName);
    if (ext != u".bdsproj" && ext != u".dproj" && ext != u".cbproj")
        return FProjectFileName;
    // A ".bdsproj" is not searched for the MainSource element and goes straight to the file names
    // below.
    if (ext != u".bdsproj") {
        TStringList lines;
        if (ReadTextLines(FProjectFileName, lines)) {
            const UnicodeString main = rtl::Trim(TextBetween(lines.Text(), u"<MainSource>", u'<'));
            if (!main.empty())
                return ResolveProjectFolder(GetProjectDir(), main);
        }
    }
    // The order decides when several exist: with both App.dpr and App.cpp beside App.bdsproj,
    // App.dpr is taken.
    for (const char16_t* candidate : {u".dpr", u".cpp", u".dpk", u".bpk", u".bpf"}) {
        const UnicodeString name = rtl::ChangeFileExt(FProjectFileName, candidate);
        if (rtl::FileExists(name))
            return name;
    }
    return FProjectFileName;
}

// ---- names

UnicodeString TVLocProject::GetProjectDir() const {
    // The trailing delimiter stays on the folder, and callers append file names to it directly.
    return rtl::ExtractFilePath(FProjectFileName);
}

UnicodeString TVLocProject::GetProjectName() const {
    return rtl::ChangeFileExt(rtl::ExtractFileName(FProjectFileName), u"");
}

UnicodeString TVLocProject::GetSettingsFileName() const {
    return GetProjectDir() + GetProjectName() + u".plo";
}

UnicodeString TVLocProject::GetNativeLFName() const {
    return vprocs::ConcPath(FFullLangDir, GetProjectName() + u".ntv.lng");
}

// Only the last extension changes: "App.ntv.lng" becomes "App.ntv.ln_". The copy therefore no
// longer fits the "*.lng" patterns and is neither listed as a language nor moved with the language
// files.
UnicodeString TVLocProject::GetNativeBackupName() const {
    return rtl::ChangeFileExt(GetNativeLFName(), u".ln_");
}

UnicodeString TVLocProject::GetNTVFileName() const {
    return vprocs::ConcPath(FFullLangDir, GetProjectName() + NativeDLLExt);
}

UnicodeString TVLocProject::GetLFNameByLocale(uint32_t Locale) const {
    return ExistingFileName(vprocs::ConcPath(
        FFullLangDir, GetProjectName() + u"." + vprocs::AbbrByLocale(Locale) + u".lng"));
}

// The folder is returned whether or not it exists; GetPEFileName does check and falls back to the
// project folder.
UnicodeString TVLocProject::OutputDir() const {
    if (FProjectOptions.OutputDir.empty())
        return GetProjectDir();
    return ResolveProjectFolder(GetProjectDir(), FProjectOptions.OutputDir);
}

void TVLocProject::SetOutputDir(const UnicodeString& Value) {
    FProjectOptions.OutputDir = ProcessEnvironmentVariables(Value);
}

// The output folder is searched first, then the project folder. With Safe the second name is
// returned even if there is no such file, so the caller has to check; without Safe that case
// throws.
UnicodeString TVLocProject::GetDRCFileName(bool Safe) const {
    const UnicodeString inOutput = vprocs::ConcPath(OutputDir(), GetProjectName() + u".drc");
    if (rtl::FileExists(inOutput))
        return inOutput;
    const UnicodeString beside = GetProjectDir() + GetProjectName() + u".drc";
    if (!Safe && !rtl::FileExists(beside))
        throw ELocProjectError(rtl::Format(SCanNotFindFile, {beside}));
    return beside;
}

// The output folder moves along with the executable, so GetDRCFileName looks beside the new file
// first. An empty Value drops the override and the folder, and GetPEFileName then builds the name
// from the project folder.
void TVLocProject::SetPEFileName(const UnicodeString& Value) {
    FPEFileName = Value;
    SetOutputDir(rtl::ExtractFilePath(Value));
}

UnicodeString TVLocProject::GetPEFileName() const {
    // A name set explicitly wins and is returned without a check that the file exists.
    if (!FPEFileName.empty())
        return FPEFileName;
    UnicodeString folder = FProjectOptions.OutputDir;
    if (!folder.empty())
        folder = ResolveProjectFolder(GetProjectDir(), folder);
    if (folder.empty() || !rtl::DirectoryExists(folder))
        folder = GetProjectDir();
    return vprocs::ConcPath(folder, GetProjectName() + PEFileExtension());
}

// Works out the extension from the main source: packages by their own extension, Delphi sources by
// a directive or their first token, other sources by a PROJECT line. An unreadable source or one
// without a hint gives ".exe".
UnicodeString TVLocProject::PEFileExtension() const {
    const UnicodeString ext = LowerExt(FMainSourceFileName);
    if (ext == u".dpk" || ext == u".bpk")
        return u".bpl";
    TStringList lines;
    if (!ReadTextLines(FMainSourceFileName, lines))
        return u".exe";
    if (FIsDelphi) {
        const UnicodeString text = lines.Text();
        // The directive overrides the kind of program: "{$E scr}" gives ".scr", in a library too.
        if (text.find(u"{$E ") != UnicodeString::npos)
            return u"." + rtl::Trim(TextBetween(text, u"{$E ", u'}'));
        // The scanner is used instead of a plain text search because the decision rests on the
        // first token, whatever the word "library" does later in the text.
        vprocs::TVScanner scanner;
        scanner.SetSourceStyle(vprocs::ssPascal);
        scanner.SetSource(lines);
        scanner.FirstToken();
        return rtl::SameText(scanner.GetRealStr(), u"library") ? u".dll" : u".exe";
    }
    for (int i = 0; i < lines.Count(); ++i) {
        const UnicodeString line = lines[i];
        const size_t eq = line.find(u'=');
        // The line needs "PROJECT " with the blank as well as a "=". For example, PROJECT =
        // "Tool.dll" loses its quotes below and gives ".dll".
        if (line.find(u"PROJECT ") == UnicodeString::npos || eq == UnicodeString::npos)
            continue;
        UnicodeString value = rtl::Trim(line.substr(eq + 1));
        if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
            value = value.substr(1, value.size() - 2);
        const UnicodeString found = rtl::ExtractFileExt(value);
        // The first matching line decides, even if its value has no extension; later lines are not
        // looked at.
        return found.empty() ? u".exe" : found;
    }
    return u".exe";
}

bool TVLocProject::IsPackage() const {
    const UnicodeString ext = LowerExt(FMainSourceFileName);
    return ext == u".dpk" || ext == u".bpk";
}

// ---- settings

void TVLocProject::SetBaseLocale(uint16_t Value) {
    // The comparison needs the old FBaseLocale, so it must come before the assignment below. A
    // native file with a different locale of its own keeps it; one with locale 0 takes the new
    // value.
    if (FNativeLF && (FNativeLF->Locale() == FBaseLocale || FNativeLF->Locale() == 0))
        FNativeLF->SetLocale(Value);
    FBaseLocale = Value;
    FModified = true;
}

void TVLocProject::SetBaseLangEnglishName(const UnicodeString& Value) {
    // The name is passed on only while the native file is in the base language; otherwise it would
    // label another language with this name.
    if (FNativeLF && FNativeLF->Locale() == FBaseLocale)
        FNativeLF->SetLangEnglishName(Value);
    FBaseLangEnglishName = Value;
    FModified = true;
}

void TVLocProject::SetBaseLangLocalizedName(const UnicodeString& Value) {
    if (FNativeLF && FNativeLF->Locale() == FBaseLocale)
        FNativeLF->SetLangLocalizedName(Value);
    FBaseLangLocalizedName = Value;
    FModified = true;
}

// Before a native file object exists, the base locale stands in for it.
uint16_t TVLocProject::NativeLocale() const {
    return FNativeLF ? uint16_t(FNativeLF->Locale()) : FBaseLocale;
}

// Changes the language file object alone: the base locale stays, and FModified is not set because
// the settings file holds no native locale.
void TVLocProject::SetNativeLocale(uint16_t Value) {
    if (FNativeLF)
        FNativeLF->SetLocale(Value);
}

bool TVLocProject::UnicodeProject() const {
    return FNativeLF && FNativeLF->GetAttribute(idiomatix::LF_ATTR_UNICODE);
}

bool TVLocProject::RebuildOnRefresh() const {
    return HasOption(loRebuildPrj) || HasOption(loLinkLangs);
}

// Packing by hand is offered as soon as one of the two automatic removals is off.
bool TVLocProject::NeedPackMenu() const {
    return !(HasOption(loAutoRemoveProperties) && HasOption(loAutoRemoveResStrings));
}

// The result is a copy of the current values, so later changes to the project do not reach
// settings already handed out.
TSrcSettings TVLocProject::GetSrcSettings() const {
    TSrcSettings s;
    for (int i = 0; i < FExcludeRules->Count(); ++i)
        s.ExcludeRules.push_back((*FExcludeRules)[i]);
    s.MergeDuplicates = HasOption(loMergeRSDuplicates);
    s.ConstNamePrefix = FRSNamePrefix;
    s.AddUnitName = FRSPrefixWithUnitName;
    s.MaxConstLen = FMaxConstLen;
    s.TransliterationMode = FTransliterationMode;
    s.ResourceFileName = FResUnitFileName;
    s.PascalResourceUnit = FResUnitType == rutPascal;
    // The cast keeps the low 16 bits, so the ID base has to lie between 0 and 65535 to arrive
    // unchanged.
    s.IDBase = uint16_t(FRSIDBase);
    return s;
}

// Sets the written and the resolved folder together and does nothing else: no file moves, no
// reload, no FModified. SetLangDir adds those steps for a change by the user.
void TVLocProject::AssignLangDir(const UnicodeString& Value) {
    FLangDir = Value;
    FFullLangDir = ResolveProjectFolder(GetProjectDir(), Value);
}

void TVLocProject::SetLangDir(const UnicodeString& Value) {
    if (Value == FLangDir)
        return;
    const bool ide = FHost == phIDE;
    if (ide && FNativeLF && FLocEnabled) {
        // The header is written while the file is still in the old folder, so the file that moves
        // is up to date. The backup name also depends on FFullLangDir and has to be used before
        // AssignLangDir changes it.
        FNativeLF->SaveHeader(FNativeLF->FileName());
        rtl::DeleteFile(GetNativeBackupName());
    }
    const UnicodeString oldDir = FFullLangDir;
    AssignLangDir(Value);
    rtl::ForceDirectories(FFullLangDir);
    // The resolved folders are compared, not the texts: a relative and an absolute spelling of the
    // same folder differ in Value but need no move.
    if (ide && !rtl::SameFileName(oldDir, FFullLangDir))
        MoveLangFiles(oldDir, FFullLangDir);
    // The native file is looked for again in the new folder, which also sets FLocEnabled anew.
    LoadNativeLF();
    FModified = true;
}

void TVLocProject::MoveLangFiles(const UnicodeString& FromDir, const UnicodeString& ToDir) const {
    const UnicodeString name = GetProjectName();
    for (const UnicodeString& pattern : {name + u".*.lng", name + NativeDLLExt, name + u".leo"})
        for (const UnicodeString& file : FindFiles(FromDir, pattern)) {
            const UnicodeString target = vprocs::ConcPath(ToDir, file);
            // A file already in the target folder wins; the one of the same name then stays behind
            // in the old folder.
            if (!rtl::FileExists(target))
                rtl::RenameFile(vprocs::ConcPath(FromDir, file), target);
        }
}

void TVLocProject::DoBeforeFormProcessing(TObject* Sender, const UnicodeString& FormName,
                                          bool& Process) {
    // The project's own exclusions come first. An outside handler can refuse a further form, but
    // it is not asked about an excluded one and so cannot bring it back.
    Process = vprocs::IndexOfString(*FExcludedForms, FormName) < 0;
    if (Process && BeforeFormProcessing)
        BeforeFormProcessing(Sender, FormName, Process);
}

void TVLocProject::DoAfterFormProcessing(TObject* Sender, const UnicodeString& FormName) {
    if (AfterFormProcessing)
        AfterFormProcessing(Sender, FormName);
}

// ---- native language file

void TVLocProject::LoadNativeLF() {
    // Chooses between three sources: the native file itself, the backup that DeleteLocFiles left,
    // or a new object in memory. Whichever it is, FNativeLF is set afterwards, and only the first
    // case enables localization.
    const UnicodeString native = GetNativeLFName();
    const UnicodeString backup = GetNativeBackupName();
    FLocEnabled = rtl::FileExists(native);
    // The object read before still holds its file for writing: the new one could only read.
    if (FNativeLF)
        FNativeLF->Unlock();
    if (FLocEnabled) {
        FNativeLF = std::make_unique<TLangFile>(native, false);
    } else if (!rtl::FileExists(backup)) {
        // Nothing is written to disk here. The object only gets the name under which a native file
        // would be stored, and the base language from the settings.
        FNativeLF = TLangFile::CreateInMem();
        FNativeLF->SetFileName(native);
        FNativeLF->SetLocale(FBaseLocale);
        FNativeLF->SetLangEnglishName(FBaseLangEnglishName);
        FNativeLF->SetLangLocalizedName(FBaseLangLocalizedName);
    } else {
        FNativeLF = std::make_unique<TLangFile>(backup, false);
    }
    // Only gaps are filled from the file: a base locale or name that the settings supplied is
    // kept, even when the native file says otherwise.
    if (FBaseLocale == 0)
        FBaseLocale = uint16_t(FNativeLF->Locale());
    if (FBaseLangEnglishName.empty())
        FBaseLangEnglishName = FNativeLF->LangEnglishName();
    if (FBaseLangLocalizedName.empty())
        FBaseLangLocalizedName = FNativeLF->LangLocalizedName();
    // Set after each of the three ways of loading, so the attribute that UnicodeProject asks for
    // does not depend on what the file contained.
    FNativeLF->SetAttribute(idiomatix::LF_ATTR_UNICODE, true);
    FNativeLF->SetIsNative(true);
}

void TVLocProject::GetLangList(rtl::TStrings& Strings, TVLocLangListOptions Options) const {
    Strings.Clear();
    for (const UnicodeString& file : FindFiles(FFullLangDir, GetProjectName() + u".*.lng")) {
        // The native file also fits the pattern "*.lng", so it has to be left out by its ending
        // unless it is asked for.
        if (!Options.Contains(lloIncludeNative) && vprocs::EndsBy(u".ntv.lng", file))
            continue;
        const UnicodeString path = vprocs::ConcPath(FFullLangDir, file);
        try {
            TLangFile lf(path, true);
            // The locale travels as the entry's object, so a caller gets it back with ObjectToLCID
            // whether the text is a path or a language name.
            Strings.AddObject(Options.Contains(lloFileNames) ? path : lf.LangEnglishName(),
                              vprocs::LCIDToObject(lf.Locale()));
        } catch (const rtl::Exception&) {
            // A file that cannot be read is no language of the project.
        }
    }
}

void TVLocProject::DeleteLocFiles() {
    const UnicodeString native = GetNativeLFName();
    const UnicodeString backup = GetNativeBackupName();
    if (rtl::FileExists(native)) {
        // The native file goes only once its copy is safe.
        if (!rtl::CopyFileTo(native, backup))
            throw rtl::EFCreateError(rtl::Format(rtl::SFCreateErrorEx, {backup, u""}));
        rtl::DeleteFile(native);
    }
    rtl::DeleteFile(GetNTVFileName());
    // The object now refers to the copy, the same file LoadNativeLF would pick while there is no
    // native file.
    FNativeLF->SetFileName(backup);
    // With the flag off, the destructor no longer saves settings for this project.
    FLocEnabled = false;
}

// ---- IDE options

void TVLocProject::ReadDelphiOptions() {
    LoadProjectOptions(FProjectFileName, FProjectOptions);
    // A tool run needs only the ".dof" options, so it also works on a machine where the IDE is not
    // installed. In the other host a missing key throws, and since the constructor calls this, no
    // project object comes into being.
    if (FHost == phTool)
        return;
    win::TRegistry reg;
    reg.SetRootKey(win::HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(IDERegistryKey))
        throw ELocProjectError(SDelphiNotInstalled);
    FIDEOptions.RootDir = vprocs::ReadRegStr(reg, u"RootDir", u"");
    reg.SetRootKey(win::HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(UnicodeString(IDERegistryKey) + u"\\Library"))
        throw ELocProjectError(SDelphiNotInstalled);
    // The path is stored under one of two value names; the one without the blank is read only if
    // the other gives nothing.
    UnicodeString path = vprocs::ReadRegStr(reg, u"Search Path", u"");
    if (path.empty())
        path = vprocs::ReadRegStr(reg, u"SearchPath", u"");
    // The root folder was read before for this step. The replacement is done before FixPathList,
    // so that the final length and the quotes apply to the real paths.
    path = rtl::StringReplaceAll(path, u"$(DELPHI)", FIDEOptions.RootDir, true);
    FIDEOptions.LibSearchPath = FixPathList(path);
}

// ---- settings file

void TVLocProject::LoadDefaultSettings() {
    // Base language and language folder are not touched here; LoadNativeLF fills an empty base
    // language from the native file afterwards.
    FOptions = TVLocProjectOptions::FromMask(NewProjectOptionsMask);
    idiomatix::LoadDefaultPropRules(PropRules());
    idiomatix::LoadDefaultSubstProps(SubstProps());
    LoadDefaultExcludeRules(*FExcludeRules);
    FResUnitFileName = DefaultResUnitFileName;
}

// A missing key gives Default, but a key whose text is no number throws with file, key and text in
// the message. A damaged entry is thus reported instead of being replaced quietly by the default.
int TVLocProject::ReadNumber(const rtl::TStrings& Main, const char16_t* Key, int Default) const {
    if (Main.IndexOfName(Key) < 0)
        return Default;
    const UnicodeString value = Main.Values(Key);
    try {
        return vprocs::XStrToInt(value);
    } catch (const rtl::EConvertError&) {
        throw ELocProjectError(
            rtl::Format(SInvalidSettingsNumber, {GetSettingsFileName(), Key, value}));
    }
}

void TVLocProject::LoadLocOptions() {
    const UnicodeString fileName = GetSettingsFileName();
    if (!rtl::FileExists(fileName)) {
        LoadDefaultSettings();
        // The defaults alone are no change worth saving, so opening a project does not create a
        // settings file.
        FModified = false;
        return;
    }
    TStringList lines;
    idiomatix::LoadStringsFromFile(lines, fileName, true);
    TStringList main;
    vprocs::ReadSLSectionValues(lines, MainSection, main);
    ReadMainSection(main);
    ReadListSections(lines);
    FModified = false;
}

void TVLocProject::ReadMainSection(const rtl::TStrings& Main) {
    const auto text = [&](const char16_t* key) { return Main.Values(key); };
    const auto present = [&](const char16_t* key) { return Main.IndexOfName(key) >= 0; };
    const auto nonZero = [](int value, int def) { return value == 0 ? def : value; };

    // Zero is treated like a missing number: "BaseLocale=0" gives DefaultBaseLocale. RSIDBase and
    // MaxConstLen below follow the same rule.
    FBaseLocale = uint16_t(nonZero(ReadNumber(Main, u"BaseLocale", 0), DefaultBaseLocale));
    FBaseLangEnglishName = text(u"BaseEngName");
    if (FBaseLangEnglishName.empty())
        FBaseLangEnglishName = DefaultLangName;
    FBaseLangLocalizedName = text(u"BaseLocName");
    if (FBaseLangLocalizedName.empty())
        FBaseLangLocalizedName = DefaultLangName;
    // The comparison yields 0 or 1, so an unknown number such as 7 becomes the enumerator with
    // value 0 and never an edition that does not exist. The other enumerations below are read in
    // the same way.
    FEdition = TLocPrjEdition(ReadNumber(Main, u"Edition", leStandard) == lePro);
    // The loop over OptionKeys only adds options, so the set has to be emptied first or options
    // from an earlier load would stay on.
    FOptions = {};
    const UnicodeString oldFullDir = FFullLangDir;
    // A missing or empty LangDir makes the project folder the language folder.
    AssignLangDir(text(u"LangDir"));
    FResUnitType = TLocResUnitType(ReadNumber(Main, u"ResUnitType", rutPascal) == rutRC);
    FRSIDBase = nonZero(ReadNumber(Main, u"RSIDBase", 0), DefaultRSIDBase);
    FMaxConstLen = nonZero(ReadNumber(Main, u"MaxConstLen", 0), DefaultMaxConstLen);
    FTransliterationMode =
        TTransliterationMode(ReadNumber(Main, u"TranslitMode", tlmWestern) == tlmCyrillic);
    FDRCConstProcessing =
        TRSNameExtractionMethod(ReadNumber(Main, u"DRCConstProc", emFromEnd) == emFromEnd);
    for (const TOptionKey& k : OptionKeys) {
        const bool set = k.SetWhenMissing ? vprocs::NStrToBool(text(k.Key))
                                          : present(k.Key) && vprocs::XStrToBool(text(k.Key));
        if (set)
            FOptions.Include(k.Option);
    }
    FDRCEscapeEncoding = ReadNumber(Main, u"DrcEncoding", 0);
    const auto flag = [&](const char16_t* key) {
        return present(key) && vprocs::XStrToBool(text(key));
    };
    FProcessFRComponents = flag(u"ProcessFrc");
    FProcessFRFiles = flag(u"ProcessFrf");
    FProcessRBFiles = flag(u"ProcessRtm");
    FUseResweep = flag(u"UseResweep");
    FRSPrefixWithUnitName = flag(u"RSPrefixWithUnitName");
    FFRFilesPath = text(u"FrfPath");
    FRBFilesPath = text(u"RtmPath");
    FResweepPath = text(u"ResweepPath");

    TStringList linked;
    linked.SetCommaText(text(u"LinkedLangs"));
    FLinkedLanguages->Clear();
    for (int i = 0; i < linked.Count(); ++i) {
        // An entry has the form "locale:name". For "1031:" the name is empty and comes from
        // LocaleEngName(1031); a name that is given is kept as it is.
        UnicodeString number, name;
        vprocs::GetNameAndValueSep(u":", linked[i], number, name);
        const uint32_t locale = uint32_t(vprocs::ZStrToInt(number));
        if (name.empty() && locale != 0)
            name = vprocs::LocaleEngName(locale);
        FLinkedLanguages->AddObject(name, vprocs::LCIDToObject(locale));
    }

    FResUnitFileName = rtl::Trim(text(u"ResUnitFileName"));
    // ConstUnitName is a second key for the same setting and counts only if ResUnitFileName is
    // empty. A name without an extension gets one below: "Strs" becomes "Strs.pas".
    if (FResUnitFileName.empty())
        FResUnitFileName = rtl::Trim(text(u"ConstUnitName"));
    if (FResUnitFileName.empty())
        FResUnitFileName = DefaultResUnitFileName;
    if (rtl::ExtractFileExt(FResUnitFileName).empty())
        FResUnitFileName += u".pas";
    FRSNamePrefix = text(u"RSNamePrefix");
    if (FRSNamePrefix.empty())
        FRSNamePrefix = u"S";

    // A folder read from the settings is only noted; the native file follows it on reload.
    if (FNativeLF && !rtl::SameFileName(oldFullDir, FFullLangDir))
        LoadNativeLF();
}

void TVLocProject::ReadListSections(const rtl::TStrings& Lines) {
    vprocs::ReadSLSectionValues(Lines, PropRulesSection, PropRules());
    // "Rules" is a second name for this section, read only when the first one gave no rules.
    if (PropRules().Count() == 0)
        vprocs::ReadSLSectionValues(Lines, u"Rules", PropRules());
    // The section's presence decides, not its content: an empty SubstProps section stays empty,
    // and the defaults come only when the section is missing.
    if (vprocs::XGetSLSectionIndex(0, Lines, SubstPropsSection) >= 0)
        vprocs::XReadSLSectionValues(0, Lines, SubstPropsSection, SubstProps());
    else
        idiomatix::LoadDefaultSubstProps(SubstProps());
    vprocs::ReadSLSectionValues(Lines, ExcludeFormsSection, *FExcludedForms);
    // No defaults are filled in here, unlike in LoadDefaultSettings, so a settings file without
    // exclusion rules means that there are none.
    vprocs::ReadSLSectionValues(Lines, ExcludeRulesSection, *FExcludeRules);
    vprocs::ReadSLSectionValues(Lines, ExcludeUnitsSection, *FExcludedUnits);
    vprocs::ReadSLSectionValues(Lines, AddUnitsSection, *FAddUnits);
}

void TVLocProject::WriteSettings(rtl::TStrings& L) const {
    // The key names have to match those that ReadMainSection looks up; a name changed on one side
    // only would make the setting fall back to its default on the next load.
    const auto put = [&](const char16_t* key, const UnicodeString& value) {
        L.Add(UnicodeString(key) + u"=" + value);
    };
    const auto num = [](int64_t v) { return rtl::IntToStr(v); };
    L.Add(u"[Main]");
    put(u"PLOVersion", num(PLOVersion));
    put(u"BaseLocale", num(FBaseLocale));
    put(u"BaseEngName", FBaseLangEnglishName);
    put(u"BaseLocName", FBaseLangLocalizedName);
    put(u"Edition", num(FEdition));
    put(u"LangDir", FLangDir);
    put(u"ResUnitType", num(FResUnitType));
    put(u"RSIDBase", num(FRSIDBase));
    put(u"MaxConstLen", num(FMaxConstLen));
    put(u"TranslitMode", num(FTransliterationMode));
    put(u"DRCConstProc", num(FDRCConstProcessing));
    for (const TOptionKey& k : OptionKeys)
        put(k.Key, Flag(HasOption(k.Option)));
    put(u"ProcessFrc", Flag(FProcessFRComponents));
    put(u"ProcessFrf", Flag(FProcessFRFiles));
    put(u"FrfPath", FFRFilesPath);
    put(u"ProcessRtm", Flag(FProcessRBFiles));
    put(u"RtmPath", FRBFilesPath);
    put(u"UseResweep", Flag(FUseResweep));
    put(u"ResweepPath", FResweepPath);
    // Builds the "locale:name" entries that ReadMainSection takes apart. They are joined with
    // CommaText because the reader uses SetCommaText, so names with blanks or commas survive.
    TStringList linked;
    for (int i = 0; i < FLinkedLanguages->Count(); ++i)
        linked.Add(num(vprocs::ObjectToLCID(FLinkedLanguages->Objects(i))) + u":" +
                   (*FLinkedLanguages)[i]);
    put(u"LinkedLangs", linked.CommaText());
    put(u"ResUnitFileName", FResUnitFileName);
    put(u"RSNamePrefix", FRSNamePrefix);
    put(u"RSPrefixWithUnitName", Flag(FRSPrefixWithUnitName));
    const std::pair<const char16_t*, const rtl::TStrings*> sections[] = {
        {PropRulesSection, &PropRules()},
        {SubstPropsSection, &SubstProps()},
        {ExcludeFormsSection, FExcludedForms.get()},
        {ExcludeRulesSection, FExcludeRules.get()},
        {ExcludeUnitsSection, FExcludedUnits.get()},
        {AddUnitsSection, FAddUnits.get()}};
    // The blank line and the header in brackets separate the sections; a header is written for an
    // empty list too, which ReadListSections relies on for SubstProps.
    for (const auto& [name, list] : sections) {
        L.Add(u"");
        L.Add(u"[" + UnicodeString(name) + u"]");
        L.AddStrings(*list);
    }
}

void TVLocProject::SaveLocOptions() {
    const UnicodeString fileName = GetSettingsFileName();
    // A read-only file is reported before anything is built or written. A file that does not exist
    // yet passes and is created.
    if (rtl::FileExists(fileName) && rtl::IsFileReadOnly(fileName))
        throw ELocProjectError(rtl::Format(SCanNotSaveSettings, {fileName}));
    TStringList lines;
    WriteSettings(lines);
    idiomatix::SaveStringsToFile(lines, fileName, true);
    // Reached only when the write did not throw, so after a failure the project still counts as
    // modified.
    FModified = false;
}

// Wraps SaveLocOptions for callers that cannot handle an exception, above all the destructor. With
// ShowError a library exception is shown in a box; other standard exceptions are dropped silently
// in both cases.
void TVLocProject::SafeSaveLocOptions(bool ShowError) {
    try {
        SaveLocOptions();
    } catch (const rtl::Exception& e) {
        if (ShowError)
            vcl::MessageDlg(e.Message(), vcl::mtError, {vcl::mbOK});
    } catch (const std::exception&) {
        // Saving on the way out must never let an error escape.
    }
}

// ---- caches

rtl::TStrings& TVLocProject::GetAllProjectForms() {
    // The list is read once from the executable and then kept. While it is empty, each call tries
    // again, so an executable built later is still picked up.
    if (FAllProjectForms->Count() == 0 && rtl::FileExists(GetPEFileName())) {
        try {
            idiomatix::TResProcessor rp;
            rp.LoadPEFile(GetPEFileName());
            FFormProcessor->GetFormNamesByResource(rp, *FAllProjectForms);
        } catch (const rtl::Exception&) {
            // A read that broke off may have left some names, and a list with entries counts as
            // complete on the next call, so it has to be emptied.
            FAllProjectForms->Clear();
        }
    }
    // Without names from the executable the caller gets the project's own form list itself, not a
    // copy, so changes made through the reference reach that list.
    if (FAllProjectForms->Count() == 0)
        return PrjForms();
    return *FAllProjectForms;
}

rtl::TStrings& TVLocProject::GetAllProjectUnits() {
    if (FAllProjectUnits->Count() > 0)
        return *FAllProjectUnits;
    try {
        TStringList names;
        TDRCFileProcessor drc;
        // Without a ".drc" file GetDRCFileName(false) throws; the handler below turns that into an
        // empty list, and the next call tries again.
        drc.GetUnitNames(GetDRCFileName(false), names);
        // The units in FRSUnits take precedence; the project's unit list decides on membership
        // only while there are none.
        drc.SetPrjUnits(FRSUnits->Count() > 0 ? *FRSUnits : *FPrjUnits);
        for (int i = 0; i < names.Count(); ++i)
            if (drc.IsProjectMember(names[i]))
                FAllProjectUnits->Add(names[i]);
    } catch (const std::exception&) {
        FAllProjectUnits->Clear();
    }
    return *FAllProjectUnits;
}

// ---- list of projects

int TVLocProjectList::IndexOfProjectFileName(const UnicodeString& Name) const {
    // The whole path is compared without case, so two spellings of one file, such as a relative
    // and a full path, do not match. The first match wins, and -1 means there is none.
    for (int i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->ProjectFileName(), Name))
            return i;
    return -1;
}

} // namespace wizlet
