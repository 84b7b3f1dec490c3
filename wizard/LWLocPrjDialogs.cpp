/*
 * Carries settings between the project model and the dialogs that edit them, and stores nothing
 * until a dialog reports OK. Each entry point fills a plain value struct, passes it to the dialog
 * set held in the shared InstalledDialogs pointer, and writes the answer back to the project.
 * SetWizardDialogs must therefore run before any of the dialog functions, or WizardDialogs throws.
 * The settings path splits its work into FillSettingsValues and StoreSettingsValues, so a field
 * added to one usually needs its counterpart in the other.
 */
#include "wizard/LWLocPrjDialogs.h"

#include "platform/rtl/UString.h"
#include "platform/win/Locale.h"
#include "vprocs/VLocales.h"

namespace wizlet {

namespace {

// Not owned: nothing here deletes it, so whoever installs the dialogs must keep them alive until
// another pointer or nullptr is set.
IWizardDialogs* InstalledDialogs = nullptr;

// Attributes of the native language file that the settings show.
constexpr int UnicodeProjectAttribute = 1;
constexpr int BiDiModeAttribute = 2;

} // namespace

void SetWizardDialogs(IWizardDialogs* Dialogs) {
    InstalledDialogs = Dialogs;
}

IWizardDialogs& WizardDialogs() {
    if (!InstalledDialogs)
        throw EWizardDialogsError(SDialogsNotInstalled);
    return *InstalledDialogs;
}

UnicodeString BaseEnglishName(uint32_t Locale) {
    const UnicodeString name = vprocs::LocaleInfo(Locale, win::LOCALE_SENGLANGUAGE);
    // "Chinese (Simplified)" has its parenthesis at index 8, so the cut leaves "Chinese " and Trim
    // removes the trailing blank. A name without a parenthesis is only trimmed.
    const size_t paren = name.find(u'(');
    return rtl::Trim(paren == UnicodeString::npos ? name : name.substr(0, paren));
}

UnicodeString BaseLocalizedName(uint32_t Locale) {
    return vprocs::LocaleInfo(Locale, win::LOCALE_SNATIVELANGNAME);
}

bool StartLocalizationWizard(TVLocProject& Project) {
    TLocStartValues values;
    if (!WizardDialogs().ShowLocStart(values))
        return false;
    Project.SetLocEnabled(true);
    Project.SetEdition(lePro);
    Project.SetBaseLocale(values.BaseLocale);
    Project.SetBaseLangEnglishName(BaseEnglishName(values.BaseLocale));
    Project.SetBaseLangLocalizedName(BaseLocalizedName(values.BaseLocale));
    // The option set is read, changed in one member and set back, so the project's other options
    // survive.
    TVLocProjectOptions options = Project.Options();
    if (values.AddAPI)
        options.Include(loAutoAddAPI);
    else
        options.Exclude(loAutoAddAPI);
    Project.SetOptions(options);
    Project.SetLangDir(values.LangFolder);
    return true;
}

void FillSettingsValues(TVLocProject& Project, const TIDEProjectOptions& IDEProjectOptions,
                        TLocPrjSettingsValues& V) {
    V.LocEnabled = Project.LocEnabled();
    V.Edition = Project.Edition();
    V.BaseLocale = Project.BaseLocale();
    V.BaseEngName = Project.BaseLangEnglishName();
    V.BaseLocName = Project.BaseLangLocalizedName();
    // Without a native language file the three values keep their struct defaults of 0 and false,
    // and StoreSettingsValues skips them under the same test.
    if (TLangFile* native = Project.NativeLF()) {
        V.NativeVersion = native->Version();
        V.UnicodeProject = native->GetAttribute(UnicodeProjectAttribute);
        V.ProcessBiDiMode = native->GetAttribute(BiDiModeAttribute);
    }
    V.LangDir = Project.LangDir();
    V.Options = Project.Options();
    V.ProcessFRComponents = Project.ProcessFRComponents();
    V.ProcessFRFiles = Project.ProcessFRFiles();
    V.FRFilesPath = Project.FRFilesPath();
    V.ProcessRBFiles = Project.ProcessRBFiles();
    V.RBFilesPath = Project.RBFilesPath();
    V.ResUnitFileName = Project.ResUnitFileName();
    V.RSNamePrefix = Project.RSNamePrefix();
    V.MaxConstLen = Project.MaxConstLen();
    V.TransliterationMode = Project.TransliterationMode();
    V.DRCConstProcessing = Project.DRCConstProcessing();
    V.PropRules.Assign(Project.PropRules());
    V.SubstProps.Assign(Project.SubstProps());
    V.ExcludeRules.Assign(Project.ExcludeRules());
    V.ExcludedForms.Assign(Project.ExcludedForms());
    V.ExcludedUnits.Assign(Project.ExcludedUnits());
    V.AddUnits.Assign(Project.AddUnits());
    // The form, unit and language lists and AutoIncBuildNum only inform the dialog;
    // StoreSettingsValues does not write them back.
    V.PrjForms.Assign(Project.GetAllProjectForms());
    V.PrjUnits.Assign(Project.GetAllProjectUnits());
    Project.GetLangList(V.Languages, {});
    V.LinkedLanguages.Assign(Project.LinkedLanguages());
    V.AutoIncBuildNum = IDEProjectOptions.AutoIncBuildNum;
}

void StoreSettingsValues(TVLocProject& Project, const TLocPrjSettingsValues& V) {
    Project.SetLocEnabled(V.LocEnabled);
    Project.SetEdition(V.Edition);
    Project.SetBaseLocale(V.BaseLocale);
    Project.SetBaseLangEnglishName(V.BaseEngName);
    Project.SetBaseLangLocalizedName(V.BaseLocName);
    if (TLangFile* native = Project.NativeLF()) {
        native->SetVersion(V.NativeVersion);
        native->SetAttribute(UnicodeProjectAttribute, V.UnicodeProject);
        native->SetAttribute(BiDiModeAttribute, V.ProcessBiDiMode);
    }
    Project.SetOptions(V.Options);
    Project.SetProcessFRComponents(V.ProcessFRComponents);
    Project.SetProcessFRFiles(V.ProcessFRFiles);
    Project.SetFRFilesPath(V.FRFilesPath);
    Project.SetProcessRBFiles(V.ProcessRBFiles);
    Project.SetRBFilesPath(V.RBFilesPath);
    Project.SetResUnitFileName(V.ResUnitFileName);
    Project.SetRSNamePrefix(V.RSNamePrefix);
    Project.SetMaxConstLen(V.MaxConstLen);
    Project.SetTransliterationMode(V.TransliterationMode);
    Project.SetDRCConstProcessing(V.DRCConstProcessing);
    Project.SetPropRules(V.PropRules);
    Project.SetSubstProps(V.SubstProps);
    Project.SetExcludeRules(V.ExcludeRules);
    Project.SetExcludedForms(V.ExcludedForms);
    Project.SetExcludedUnits(V.ExcludedUnits);
    Project.SetAddUnits(V.AddUnits);
    Project.LinkedLanguages().Assign(V.LinkedLanguages);
    // The list setters copy without marking the settings changed.
    Project.SetModified(true);
    Project.SetLangDir(V.LangDir);
}

bool EditSettings(TVLocProject& Project, bool& RefreshOnSave,
                  const TIDEProjectOptions& IDEProjectOptions) {
    TLocPrjSettingsValues values;
    FillSettingsValues(Project, IDEProjectOptions, values);
    // Taken from the project rather than from the values, which the dialog may change. It tells
    // switching off apart from having been off all along.
    const bool wasEnabled = Project.LocEnabled();
    if (!WizardDialogs().ShowPrjSettings(Project.ProjectFileName(), values))
        return false;
    // Three outcomes follow an OK: enabled stores and saves everything, switched off deletes the
    // files, and off before and after changes nothing but still returns true. RefreshOnSave is
    // written in the first case only, so the caller has to initialize it.
    if (values.LocEnabled) {
        StoreSettingsValues(Project, values);
        Project.SafeSaveLocOptions(true);
        RefreshOnSave = values.RefreshOnSave;
    } else if (wasEnabled) {
        // Other edits made in the dialog are dropped on this path; only the enabled flag changes.
        Project.DeleteLocFiles();
        Project.SetLocEnabled(false);
    }
    return true;
}

vcl::TModalResult ExtractHardcodedStrings(TVLocProject& Project) {
    rtl::TStringList units;
    // Assign replaces and AddStrings appends, so the dialog offers the project's own units first
    // and the additional ones after them.
    units.Assign(Project.PrjUnits());
    units.AddStrings(Project.AddUnits());
    TExtractValues values;
    values.CPPScanning = !Project.IsDelphi();
    values.ResUnitType = Project.ResUnitType();
    values.ResUnitFileName = Project.ResUnitFileName();
    const vcl::TModalResult result = WizardDialogs().ShowExtractHardcoded(Project, units, values);
    // Units that were rewritten refer to the file, also when the run was stopped afterwards.
    if (result == vcl::mrOk || values.UnitsRewritten) {
        Project.SetResUnitFileName(rtl::Trim(values.ResUnitFileName));
        Project.SetResUnitType(values.ResUnitType);
        Project.SetModified(true);
    }
    return result;
}

} // namespace wizlet
