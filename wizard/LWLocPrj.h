#pragma once
// The localization model of one project: the file names that localization derives from the
// project file, the project's localization settings with their settings file "<project>.plo",
// the native language file, the lists of units and forms to process, and the refresh steps
// that bring the native language file in step with the built executable.
#include <cstdint>
#include <memory>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Types.h"
#include "runtime/LocFormProc.h"
#include "runtime/LocLangFile.h"
#include "runtime/LocStorage.h"
#include "vprocs/VUtils.h"
#include "wizard/LWGlobal.h"
#include "wizard/SrcSettings.h"

namespace idiomatix {
class TResProcessor;
}

namespace wizlet {

using idiomatix::TLangFile;
using idiomatix::TLocFormProcessor;
using idiomatix::TLocStorage;
using rtl::TObject;
using rtl::UnicodeString;

class ELocProjectError : public rtl::Exception {
  public:
    using Exception::Exception;
};

inline constexpr const char16_t* SDelphiNotInstalled = u"Delphi is not installed";
inline constexpr const char16_t* SCanNotFindFile = u"Can not find file: \"%s\"";
inline constexpr const char16_t* SCanNotSaveSettings =
    u"Can not save project's localization settings.\r\nFile \"%s\" is read-only";
inline constexpr const char16_t* SInvalidSettingsNumber =
    u"Invalid number in project's localization settings \"%s\": %s=%s";
inline constexpr const char16_t* SRefreshNotInitialized =
    u"Refresh process was not initalized properly";
inline constexpr const char16_t* SExecutableNotCreated = u"Executable \"%s\" was not created";
inline constexpr const char16_t* SNothingToLocalize = u"There is nothing to localize";
inline constexpr const char16_t* SCanNotCreateRCData = u"Can not create RCDATA block";
inline constexpr const char16_t* SCanNotFindLangFile =
    u"Can not find language file for locale \"%d\"";
// Checks before the native language is switched: nothing has changed when one fails.
inline constexpr const char16_t* SLanguageHasNoAbbreviation =
    u"Locale \"%d\" has no language abbreviation";
inline constexpr const char16_t* SLangFileAlreadyExists =
    u"Can not switch the native language: file \"%s\" already exists";
inline constexpr const char16_t* SCanNotSyncLangFile =
    u"Can not switch the native language: file \"%s\" could not be synchronized";
inline constexpr const char16_t* SLangFileIsNativeAlready = u"Locale \"%d\" is the native language";
inline constexpr const char16_t* SWarningCaption = u"Warning";
inline constexpr const char16_t* SEmptyPropRules =
    u"The list of property rules is empty.\n\rIt may cause the deletion of all currently existed "
    u"items in native language file.\n\rDo you want to proceed with Refresh operation?";
inline constexpr const char16_t* SRestoreDefaultRules =
    u"If they were deleted by mistake you can restore the default list of rules in Idiomatix | "
    u"Project Settings dialog";
inline constexpr const char16_t* SReadOnlyDPR =
    u"File \"%s\" is read-only.\r\nYou shoud add {$R projectname.VIR} directive manually into "
    u"your DPR file";

// The linked-languages resource of the project resource file.
inline constexpr const char16_t* LinkedLangsResName = u"VDR_LOC_LANGS_";
inline constexpr char LinkedLangsSignature[3] = {'V', 'I', 'L'};
inline constexpr uint16_t LinkedLangsFormatVersion = 5;
// The compact strings of the block are written in this format version.
inline constexpr uint16_t LinkedLangsStrVersion = 6;
// The unit that holds the strings of the executable's string table.
inline constexpr const char16_t* RCUnitName = u"RC";
// Attributes of the forms read from Report Builder files.
inline constexpr uint16_t ReportFormAttributes = 2;
// A new resource-string ID base keeps this distance below the smallest ID in use.
inline constexpr int RSIDBaseMargin = 1000;
inline constexpr int MaxStringID = 0xFFFF;

enum TVLocProjectOption : uint8_t {
    loAutoAddAPI = 0,
    loProcessOnlyProjectUnits = 1,
    loAutoRemoveProperties = 2,
    loAutoRemoveResStrings = 3,
    loRebuildPrj = 4,
    loCompressLangFiles = 5,
    loCreateNTV = 6,
    loAutoRefresh = 7,
    loLinkLangs = 8,
    loMergeRSDuplicates = 9,
    loNoMapFile = 10,
    loIgnoreAsync = 11,
    loDumpDRC = 12
};
// Stored as a 16-bit word, bit n = member n.
using TVLocProjectOptions = rtl::TSet<TVLocProjectOption>;

enum TVLocLangListOption : uint8_t { lloIncludeNative = 0, lloFileNames = 1 };
using TVLocLangListOptions = rtl::TSet<TVLocLangListOption>;

// How the localized application switches languages: through resource DLLs, or on the fly
// from language files.
enum TLocPrjEdition : uint8_t { leStandard = 0, lePro = 1 };
enum TLocResUnitType : uint8_t { rutPascal = 0, rutRC = 1 };
enum TLocPrjLang : uint8_t { lplAuto = 0, lplDelphi = 1, lplCBuilder = 2 };
// Where an identifier of the resource-string map is split into unit and constant name when
// no known unit matches.
enum TRSNameExtractionMethod : uint8_t { emFromBegining = 0, emFromEnd = 1 };

// Who drives the model: the IDE, or the command-line tool, which has no IDE registry and whose
// change of the language folder only reloads the native file from the new folder.
enum TVLocProjectHost : uint8_t { phIDE = 0, phTool = 1 };

struct TIDEOptions {
    UnicodeString RootDir;
    UnicodeString LibSearchPath;
};

struct TIDEProjectOptions {
    bool AutoIncBuildNum = false;
};

inline constexpr uint16_t PLOVersion = 2;
inline constexpr const char16_t* NativeDLLExt = u".NTV";
inline constexpr const char16_t* DefaultResUnitFileName = u"PrjConst.pas";
// The registry key of the IDE whose projects the wizard serves.
inline constexpr const char16_t* IDERegistryKey = u"Software\\Embarcadero\\BDS\\23.0";
inline constexpr int DefaultRSIDBase = 50000;
inline constexpr int DefaultMaxConstLen = 32;
// Options of a new project object, and of a project without settings file.
inline constexpr uint64_t DefaultOptionsMask = 573;
inline constexpr uint64_t NewProjectOptionsMask = 63;

class TVLocProject : public TObject {
  public:
    TVLocProject(const UnicodeString& AFileName, TLocPrjLang APrjLang,
                 TVLocProjectHost AHost = phIDE);
    ~TVLocProject() override;
    TVLocProject(const TVLocProject&) = delete;
    TVLocProject& operator=(const TVLocProject&) = delete;

    // ---- names
    bool LocEnabled() const { return FLocEnabled; }
    void SetLocEnabled(bool Value) { FLocEnabled = Value; }
    const UnicodeString& ProjectFileName() const { return FProjectFileName; }
    void SetProjectFileName(const UnicodeString& Value);
    const UnicodeString& MainSourceFileName() const { return FMainSourceFileName; }
    UnicodeString GetProjectDir() const;
    UnicodeString GetProjectName() const;
    UnicodeString GetSettingsFileName() const;
    UnicodeString GetNativeLFName() const;
    UnicodeString GetNativeBackupName() const;
    UnicodeString GetNTVFileName() const;
    static UnicodeString GetNativeDLLExt() { return NativeDLLExt; }
    UnicodeString GetLFNameByLocale(uint32_t Locale) const;
    // Safe: the name beside the project when no map file exists, else ELocProjectError.
    UnicodeString GetDRCFileName(bool Safe) const;
    UnicodeString GetPEFileName() const;
    void SetPEFileName(const UnicodeString& Value);
    UnicodeString OutputDir() const;
    void SetOutputDir(const UnicodeString& Value);
    bool IsDelphi() const { return FIsDelphi; }
    bool IsPackage() const;

    // ---- settings
    TLocPrjEdition Edition() const { return FEdition; }
    void SetEdition(TLocPrjEdition Value) { SetModifiedField(FEdition, Value); }
    const UnicodeString& LangDir() const { return FLangDir; }
    const UnicodeString& FullLangDir() const { return FFullLangDir; }
    // Moves the language files of the project into the new folder.
    void SetLangDir(const UnicodeString& Value);
    TVLocProjectOptions Options() const { return FOptions; }
    void SetOptions(TVLocProjectOptions Value) { SetModifiedField(FOptions, Value); }
    bool HasOption(TVLocProjectOption Option) const { return FOptions.Contains(Option); }
    uint16_t BaseLocale() const { return FBaseLocale; }
    void SetBaseLocale(uint16_t Value);
    const UnicodeString& BaseLangEnglishName() const { return FBaseLangEnglishName; }
    void SetBaseLangEnglishName(const UnicodeString& Value);
    const UnicodeString& BaseLangLocalizedName() const { return FBaseLangLocalizedName; }
    void SetBaseLangLocalizedName(const UnicodeString& Value);
    uint16_t NativeLocale() const;
    void SetNativeLocale(uint16_t Value);
    bool UnicodeProject() const;
    bool RebuildOnRefresh() const;
    bool NeedPackMenu() const;

    const UnicodeString& ResUnitFileName() const { return FResUnitFileName; }
    void SetResUnitFileName(const UnicodeString& V) { SetModifiedField(FResUnitFileName, V); }
    TLocResUnitType ResUnitType() const { return FResUnitType; }
    void SetResUnitType(TLocResUnitType V) { SetModifiedField(FResUnitType, V); }
    const UnicodeString& RSNamePrefix() const { return FRSNamePrefix; }
    void SetRSNamePrefix(const UnicodeString& V) { SetModifiedField(FRSNamePrefix, V); }
    bool RSPrefixWithUnitName() const { return FRSPrefixWithUnitName; }
    void SetRSPrefixWithUnitName(bool V) { SetModifiedField(FRSPrefixWithUnitName, V); }
    TRSNameExtractionMethod DRCConstProcessing() const { return FDRCConstProcessing; }
    void SetDRCConstProcessing(TRSNameExtractionMethod V) {
        SetModifiedField(FDRCConstProcessing, V);
    }
    int RSIDBase() const { return FRSIDBase; }
    void SetRSIDBase(int V) { SetModifiedField(FRSIDBase, V); }
    int MaxConstLen() const { return FMaxConstLen; }
    void SetMaxConstLen(int V) { SetModifiedField(FMaxConstLen, V); }
    TTransliterationMode TransliterationMode() const { return FTransliterationMode; }
    void SetTransliterationMode(TTransliterationMode V) {
        SetModifiedField(FTransliterationMode, V);
    }
    int DRCEscapeEncoding() const { return FDRCEscapeEncoding; }
    bool ProcessFRComponents() const { return FProcessFRComponents; }
    void SetProcessFRComponents(bool V) { SetModifiedField(FProcessFRComponents, V); }
    bool ProcessFRFiles() const { return FProcessFRFiles; }
    void SetProcessFRFiles(bool V) { SetModifiedField(FProcessFRFiles, V); }
    const UnicodeString& FRFilesPath() const { return FFRFilesPath; }
    void SetFRFilesPath(const UnicodeString& V) { SetModifiedField(FFRFilesPath, V); }
    bool ProcessRBFiles() const { return FProcessRBFiles; }
    void SetProcessRBFiles(bool V) { SetModifiedField(FProcessRBFiles, V); }
    const UnicodeString& RBFilesPath() const { return FRBFilesPath; }
    void SetRBFilesPath(const UnicodeString& V) { SetModifiedField(FRBFilesPath, V); }
    bool UseResweep() const { return FUseResweep; }
    void SetUseResweep(bool V) { SetModifiedField(FUseResweep, V); }
    const UnicodeString& ResweepPath() const { return FResweepPath; }
    void SetResweepPath(const UnicodeString& V) { SetModifiedField(FResweepPath, V); }
    bool RemoveDRCBeforeRefresh() const { return FRemoveDRCBeforeRefresh; }
    void SetRemoveDRCBeforeRefresh(bool V) { FRemoveDRCBeforeRefresh = V; }
    bool Modified() const { return FModified; }
    void SetModified(bool V) { FModified = V; }

    // The settings the source processors take from the project.
    TSrcSettings GetSrcSettings() const;

    // ---- lists (Set* copy the given lines)
    rtl::TStringList& PrjUnits() const { return *FPrjUnits; }
    rtl::TStringList& AddUnits() const { return *FAddUnits; }
    rtl::TStringList& RSUnits() const { return *FRSUnits; }
    rtl::TStringList& ExcludeRules() const { return *FExcludeRules; }
    rtl::TStringList& ExcludedForms() const { return *FExcludedForms; }
    rtl::TStringList& ExcludedUnits() const { return *FExcludedUnits; }
    // Each line a language's English name, its locale number as the line's object.
    rtl::TStringList& LinkedLanguages() const { return *FLinkedLanguages; }
    rtl::TStringList& PropRules() const { return FFormProcessor->PropRules(); }
    rtl::TStringList& SubstProps() const { return FFormProcessor->SubstProps(); }
    rtl::TStringList& PrjForms() const { return FFormProcessor->PrjForms(); }
    void SetPrjUnits(const rtl::TStrings& V) { FPrjUnits->Assign(V); }
    void SetRSUnits(const rtl::TStrings& V) { FRSUnits->Assign(V); }
    void SetAddUnits(const rtl::TStrings& V) { FAddUnits->Assign(V); }
    void SetExcludeRules(const rtl::TStrings& V) { FExcludeRules->Assign(V); }
    void SetExcludedForms(const rtl::TStrings& V) { FExcludedForms->Assign(V); }
    void SetExcludedUnits(const rtl::TStrings& V) { FExcludedUnits->Assign(V); }
    void SetPropRules(const rtl::TStrings& V) { FFormProcessor->SetPropRules(V); }
    void SetSubstProps(const rtl::TStrings& V) { FFormProcessor->SetSubstProps(V); }
    void SetPrjForms(const rtl::TStrings& V) { FFormProcessor->SetPrjForms(V); }
    // The forms of the executable (cached), else PrjForms.
    rtl::TStrings& GetAllProjectForms();
    // The units of the resource-string map (cached), restricted to the project's units.
    rtl::TStrings& GetAllProjectUnits();

    // ---- objects
    TLangFile* NativeLF() const { return FNativeLF.get(); }
    TLocStorage* LangResource() const { return FLocStorage.get(); }
    TLocFormProcessor& FormProcessor() const { return *FFormProcessor; }
    const TVProjectOptions& ProjectOptions() const { return FProjectOptions; }
    TVProjectOptions& ProjectOptions() { return FProjectOptions; }
    const TIDEOptions& IDEOptions() const { return FIDEOptions; }
    bool Updating() const { return FUpdating; }

    idiomatix::TLocBeforeProcessingEvent BeforeFormProcessing;
    idiomatix::TLocAfterProcessingEvent AfterFormProcessing;
    void DoBeforeFormProcessing(TObject* Sender, const UnicodeString& FormName, bool& Process);
    void DoAfterFormProcessing(TObject* Sender, const UnicodeString& FormName);

    // ---- files
    void LoadLocOptions();
    void SaveLocOptions();
    // Never raises; with ShowError the message is shown.
    void SafeSaveLocOptions(bool ShowError);
    void LoadNativeLF();
    // The language files of the project, as paths or English names, locales as objects.
    void GetLangList(rtl::TStrings& Strings, TVLocLangListOptions Options) const;
    void DeleteLocFiles();
    void ReadDelphiOptions();

    // ---- refresh (in the order a refresh calls them)
    UnicodeString GetVIRFileName() const;
    void LoadVIR(idiomatix::TResProcessor& RP) const;
    void SaveVIR(idiomatix::TResProcessor& RP) const;
    void OpenLangResource();
    void CloseLangResource();
    void InitRefresh(bool SaveNativeLF);
    void BeginUpdate(bool Initialize);
    void RefreshConstants();
    void RefreshResources();
    void DeleteUnusedItems();
    void EndUpdate(bool ProjectBuilt);
    void FinalizeRefresh();
    bool SyncConstants();
    void CreateNTVFile();
    void CreateVIR();
    void LinkLanguages();
    void RemoveDRCFiles();
    bool ProcessDRCFile(const UnicodeString& FileName);
    bool ProcessDRCFileEx(const UnicodeString& FileName, bool CheckSync);
    void SaveNativeLangFile();
    void RefreshDFMs();
    void RefreshFormItems(const UnicodeString& FileName);
    void RenameObj(const UnicodeString& FormName, const UnicodeString& OldName,
                   const UnicodeString& NewName);
    void UpdateDPR();
    void SwitchNativeLangTo(uint16_t Locale);

  private:
    template <class T, class V> void SetModifiedField(T& field, const V& value) {
        if (field == value)
            return;
        field = value;
        FModified = true;
    }
    void CalcMainSourceFileName();
    UnicodeString MainSourceFromProjectFile() const;
    // Stores the folder and computes the full folder; touches no file.
    void AssignLangDir(const UnicodeString& Value);
    void MoveLangFiles(const UnicodeString& FromDir, const UnicodeString& ToDir) const;
    UnicodeString PEFileExtension() const;
    void ReadMainSection(const rtl::TStrings& Main);
    void ReadListSections(const rtl::TStrings& Lines);
    void LoadDefaultSettings();
    int ReadNumber(const rtl::TStrings& Main, const char16_t* Key, int Default) const;
    void WriteSettings(rtl::TStrings& Lines) const;
    // Runs one refresh step; a step that fails keeps the native file from being saved.
    template <class F> auto RunStep(F&& Step) {
        try {
            return Step();
        } catch (...) {
            FStepFailed = true;
            throw;
        }
    }
    bool AskForEmptyRules() const;
    void MarkUnitsUnused(bool RCUnit);
    void RefreshStringTable(idiomatix::TResProcessor& RP);
    void RefreshReportBuilderFiles();
    void PrepareFormProcessor();
    void StoreExtItemMaxID();
    void LowerRSIDBase();
    rtl::TBytes LinkedLanguagesBlock();
    bool EditMainSource(rtl::TStrings& Source) const;
    void RewriteSourcesInNativeLanguage(uint16_t Locale);

    bool FLocEnabled = false;
    UnicodeString FProjectFileName;
    UnicodeString FMainSourceFileName;
    TLocPrjEdition FEdition = lePro;
    std::unique_ptr<TLocStorage> FLocStorage;
    std::unique_ptr<TLangFile> FNativeLF;
    std::unique_ptr<TLocFormProcessor> FFormProcessor;
    UnicodeString FFullLangDir;
    UnicodeString FLangDir;
    bool FUpdating = false;
    bool FStepFailed = false;
    TVProjectOptions FProjectOptions;
    TIDEOptions FIDEOptions;
    UnicodeString FResUnitFileName;
    UnicodeString FRSNamePrefix = u"S";
    bool FRSPrefixWithUnitName = false;
    TLocResUnitType FResUnitType = rutPascal;
    TRSNameExtractionMethod FDRCConstProcessing = emFromEnd;
    int FRSIDBase = DefaultRSIDBase;
    TVLocProjectOptions FOptions = TVLocProjectOptions::FromMask(DefaultOptionsMask);
    bool FModified = false;
    bool FProcessFRComponents = false;
    bool FProcessFRFiles = false;
    UnicodeString FFRFilesPath;
    bool FProcessRBFiles = false;
    UnicodeString FRBFilesPath;
    bool FUseResweep = false;
    UnicodeString FResweepPath;
    std::unique_ptr<rtl::TStringList> FAllProjectForms, FAllProjectUnits, FPrjUnits, FAddUnits,
        FRSUnits, FExcludeRules, FExcludedForms, FExcludedUnits, FLinkedLanguages;
    uint16_t FBaseLocale = 0;
    TLocPrjLang FProjectLang = lplAuto;
    bool FIsDelphi = false;
    TVLocProjectHost FHost = phIDE;
    UnicodeString FPEFileName;
    UnicodeString FBaseLangEnglishName;
    UnicodeString FBaseLangLocalizedName;
    bool FRemoveDRCBeforeRefresh = true;
    int FMaxConstLen = DefaultMaxConstLen;
    TTransliterationMode FTransliterationMode = tlmWestern;
    int FDRCEscapeEncoding = 0;
};

// The open projects; owns them.
class TVLocProjectList : public vprocs::TVObjectList {
  public:
    TVLocProject* Items(int Index) const { return static_cast<TVLocProject*>(GetItem(Index)); }
    // The first project whose file name equals Name ignoring case; -1 when none.
    int IndexOfProjectFileName(const UnicodeString& Name) const;
};

// A folder given in the settings taken as it is when absolute, else below the project folder.
UnicodeString ResolveProjectFolder(const UnicodeString& ProjectDir, const UnicodeString& Folder);

} // namespace wizlet
