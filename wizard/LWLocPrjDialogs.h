#pragma once
// The project model's dialogs: starting localization, the project settings and the extraction
// of hard-coded strings. The model fills plain values, a dialog shows and edits them, and the
// model stores what came back. The dialogs themselves are windows of the plug-in, which
// installs them (SetWizardDialogs); the model links no screen, so the command-line tool and
// the tests drive it with dialogs of their own.
#include <cstdint>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Dialogs.h"
#include "wizard/LWLocPrj.h"
#include "wizard/SrcProcs.h"

namespace wizlet {

class EWizardDialogsError : public rtl::Exception {
  public:
    using Exception::Exception;
};

inline constexpr const char16_t* SDialogsNotInstalled = u"The wizard's dialogs are not installed";

// The locale a new localization starts from (English).
inline constexpr uint16_t DefaultStartLocale = 9;

struct TLocStartValues {
    uint16_t BaseLocale = DefaultStartLocale;
    // Empty: the project's folder.
    UnicodeString LangFolder;
    bool AddAPI = true;
};

// Every setting the settings dialog shows, and the lists it offers.
struct TLocPrjSettingsValues {
    bool LocEnabled = false;
    TLocPrjEdition Edition = lePro;
    uint16_t BaseLocale = 0;
    UnicodeString BaseEngName;
    UnicodeString BaseLocName;
    int NativeVersion = 0;
    UnicodeString LangDir;
    TVLocProjectOptions Options;
    // The native language file's attributes 1 and 2.
    bool UnicodeProject = false;
    bool ProcessBiDiMode = false;
    bool ProcessFRComponents = false;
    bool ProcessFRFiles = false;
    UnicodeString FRFilesPath;
    bool ProcessRBFiles = false;
    UnicodeString RBFilesPath;
    UnicodeString ResUnitFileName;
    UnicodeString RSNamePrefix;
    int MaxConstLen = 0;
    TTransliterationMode TransliterationMode = tlmWestern;
    TRSNameExtractionMethod DRCConstProcessing = emFromEnd;
    rtl::TStringList PropRules, SubstProps, ExcludeRules;
    rtl::TStringList ExcludedForms, ExcludedUnits, AddUnits;
    // Offered for exclusion: every form and every unit of the project.
    rtl::TStringList PrjForms, PrjUnits;
    // The project's other languages, English name with the locale as object, and those of
    // them that are linked into the executable.
    rtl::TStringList Languages, LinkedLanguages;
    // The IDE project increments its build number on every build.
    bool AutoIncBuildNum = false;
    // Told back: refresh the language files after saving.
    bool RefreshOnSave = true;
};

struct TExtractValues {
    // A C++ project: the strings may go into a Pascal unit or into a resource script.
    bool CPPScanning = false;
    TLocResUnitType ResUnitType = rutPascal;
    UnicodeString ResUnitFileName;
    // Told back: at least one unit was rewritten to use the resource-string file.
    bool UnitsRewritten = false;
};

class IWizardDialogs {
  public:
    virtual ~IWizardDialogs() = default;
    // True on OK.
    virtual bool ShowLocStart(TLocStartValues& Values) = 0;
    virtual bool ShowPrjSettings(const UnicodeString& ProjectFileName,
                                 TLocPrjSettingsValues& Values) = 0;
    // mrOk after the last unit, mrAbort when stopped, mrCancel when closed.
    // UnitFiles: the sources to offer, in the order the project lists them.
    virtual vcl::TModalResult ShowExtractHardcoded(TVLocProject& Project,
                                                   const rtl::TStrings& UnitFiles,
                                                   TExtractValues& Values) = 0;
};

// The dialogs in use; nullptr takes them away again.
void SetWizardDialogs(IWizardDialogs* Dialogs);
// Raises EWizardDialogsError when none are installed.
IWizardDialogs& WizardDialogs();

// The locale's English language name cut before any "(", and its native language name.
UnicodeString BaseEnglishName(uint32_t Locale);
UnicodeString BaseLocalizedName(uint32_t Locale);

// Shows the start dialog; on OK switches localization on with the chosen settings.
bool StartLocalizationWizard(TVLocProject& Project);

void FillSettingsValues(TVLocProject& Project, const TIDEProjectOptions& IDEProjectOptions,
                        TLocPrjSettingsValues& Values);
// Writes every value back into the project (the language folder moves the files).
void StoreSettingsValues(TVLocProject& Project, const TLocPrjSettingsValues& Values);
// Shows the settings dialog; on OK stores and saves the settings (a project switched off loses
// its localization files). True on OK.
bool EditSettings(TVLocProject& Project, bool& RefreshOnSave,
                  const TIDEProjectOptions& IDEProjectOptions);

// Shows the extraction dialog for the project's units and additional units; once units were
// rewritten, the resource-string file's name and kind are stored.
vcl::TModalResult ExtractHardcodedStrings(TVLocProject& Project);

} // namespace wizlet
