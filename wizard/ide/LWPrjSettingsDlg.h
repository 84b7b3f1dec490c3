#pragma once
// The project settings dialog: every localization setting of a project on five pages below
// "Localization Enabled", with the rules that tie the controls together, and the check-list
// dialog that picks forms and units to exclude.
#include <cstdint>
#include <memory>

#include "platform/rtl/Classes.h"
#include "platform/vcl/CheckLst.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "wizard/LWLocPrjDialogs.h"

namespace wizlet {

inline constexpr const char16_t* SRebuildHint =
    u"Rebuild project completely during Refresh Language Files operation";
inline constexpr const char16_t* SRebuildLinkHint =
    u"It is better to rebuild project completely if \"Link Languages to EXE option is turned on";
inline constexpr const char16_t* SRebuildAutoIncHint =
    u"It is not possible to rebuild project completely if \"Auto-increment build number\" option "
    u"is turned on";
inline constexpr const char16_t* SNativeLanguageItem = u"Native (%s)";
inline constexpr const char16_t* SSourceFilesFilter = u"Source files|*.PAS;*.DPR;*.CPP";
inline constexpr const char16_t* SMaxConstLenNotNumber =
    u"\"Max constant length\" must be a number: \"%s\"";

// The rules given to the exclusion and substitution memos by "Defaults".
void LoadDefaultRules(rtl::TStrings& PropRules, rtl::TStrings& SubstProps,
                      rtl::TStrings& ExcludeRules);

class TSelectionDlg : public vcl::TForm {
    VCL_DECLARE_CLASS(TSelectionDlg)
  public:
    // Made in code: a tool window with a check list above a panel with OK and Cancel.
    explicit TSelectionDlg(vcl::TComponent* Owner);
    // Lists AllItems, checks those in SelectedItems (ignoring case) and, on OK, appends every
    // checked item that SelectedItems does not hold yet; it never removes lines.
    bool ShowDlg(const rtl::TStrings& AllItems, rtl::TStrings& SelectedItems);

    vcl::TCheckListBox* SelectionLB = nullptr;
    vcl::TPanel* BottomPanel = nullptr;
    vcl::TButton* OKBtn = nullptr;
    vcl::TButton* CancelBtn = nullptr;
};

class TdlgLocPrjSettings : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgLocPrjSettings)
  public:
    explicit TdlgLocPrjSettings(vcl::TComponent* Owner);
    void AfterConstruction() override;
    void Init();

    uint16_t BaseLangID() const;
    void SetBaseLangID(uint16_t Value);
    bool RebuildProject() const { return FRebuildProject; }
    void SetRebuildProject(bool Value);
    bool AutoIncBuildNum() const { return FAutoIncBuildNum; }
    void SetAutoIncBuildNum(bool Value);
    // All forms and units of the project, offered for exclusion (owned by the caller).
    void SetPrjForms(const rtl::TStrings* Value) { FPrjForms = Value; }
    void SetPrjUnits(const rtl::TStrings* Value) { FPrjUnits = Value; }
    // The project's languages (English names, locales as objects) for the linked-language list.
    void SetLanguages(const rtl::TStrings& Value) { FLanguages.Assign(Value); }

    void GetAdditionalUnits(rtl::TStrings& Strings) const;
    void SetAdditionalUnits(const rtl::TStrings& Strings);
    // "Native (<English name>)" first and checked, then the project's languages, checked when
    // linked.
    void LoadLinkedLanguages(const rtl::TStrings& Strings);
    // The checked languages after the native one, with their locales.
    void SaveLinkedLanguages(rtl::TStrings& Strings) const;

    void LoadValues(const UnicodeString& ProjectFileName, const TLocPrjSettingsValues& Values);
    // False (with the message shown) when a value does not convert; nothing is stored then.
    bool StoreValues(TLocPrjSettingsValues& Values) const;
    // The dialog as "Manage external units.." shows it: only the additional units.
    void ShowOnlyAdditionalUnits();

    // Handlers bound by the form file.
    void cbLocEnabledClick(rtl::TObject* Sender);
    void cbLocaleChange(rtl::TObject* Sender);
    void rgEditionClick(rtl::TObject* Sender);
    void cbLinkLangsClick(rtl::TObject* Sender);
    void clbLinkedLanguagesClickCheck(rtl::TObject* Sender);
    void cbRebuildProjectClick(rtl::TObject* Sender);
    void cbProcessFRFilesClick(rtl::TObject* Sender);
    void cbProcessRtmClick(rtl::TObject* Sender);
    void btnDefaultsClick(rtl::TObject* Sender);
    void btnSelectFormsClick(rtl::TObject* Sender);
    void btnSelectUnitsClick(rtl::TObject* Sender);
    void btnAddUnitsClick(rtl::TObject* Sender);
    void btnDeleteUnitsClick(rtl::TObject* Sender);
    void btnOKClick(rtl::TObject* Sender);
    void btnHelpClick(rtl::TObject* Sender);

    vcl::TCheckBox* cbLocEnabled = nullptr;
    vcl::TPanel* pnlSettings = nullptr;
    vcl::TPageControl* pcSettings = nullptr;
    vcl::TTabSheet *tsGeneral = nullptr, *tsRules = nullptr, *tsResStrings = nullptr,
                   *tsAddUnits = nullptr, *tsOther = nullptr;
    // General
    vcl::TEdit *edLocVersion = nullptr, *edLangDir = nullptr, *edEngName = nullptr,
               *edLocalName = nullptr;
    vcl::TComboBox* cbLocale = nullptr;
    vcl::TRadioGroup* rgEdition = nullptr;
    vcl::TCheckBox *cbAutoRemoveProperties = nullptr, *cbAutoRemoveResStrings = nullptr,
                   *cbAddAPI = nullptr, *cbCompressLangFiles = nullptr, *cbCreateNTV = nullptr,
                   *cbRebuildProject = nullptr, *cbProcessBiDiMode = nullptr,
                   *cbUnicodeProject = nullptr, *cbProcessOnlyProject = nullptr,
                   *cbAutoRefresh = nullptr;
    // Processing Rules
    vcl::TMemo *memPropRules = nullptr, *memSubstProps = nullptr, *memExcludedForms = nullptr;
    vcl::TButton* btnSelectForms = nullptr;
    // Resource Strings
    vcl::TEdit *edResUnitFileName = nullptr, *edRSPrefix = nullptr, *edMaxConstLen = nullptr;
    vcl::TComboBox* cbTransliterationMode = nullptr;
    vcl::TCheckBox* cbMergeRSDuplicates = nullptr;
    vcl::TRadioGroup* rgDRCConstProcessing = nullptr;
    vcl::TMemo *memExcludeRules = nullptr, *memExcludedUnits = nullptr;
    vcl::TButton* btnSelectUnits = nullptr;
    // Additional Units
    vcl::TListBox* lvAddUnits = nullptr;
    vcl::TButton *btnAddUnits = nullptr, *btnDeleteUnits = nullptr;
    // Other Options
    vcl::TCheckBox* cbLinkLangs = nullptr;
    vcl::TCheckListBox* clbLinkedLanguages = nullptr;
    vcl::TCheckBox *cbNoMapFile = nullptr, *cbIgnoreAsync = nullptr, *cbDumpDRC = nullptr,
                   *cbProcessFRComponents = nullptr, *cbProcessFRFiles = nullptr,
                   *cbProcessRtm = nullptr;
    vcl::TLabel *lblFrfPath = nullptr, *lblRtmPath = nullptr;
    vcl::TEdit *edFrfPath = nullptr, *edRtmPath = nullptr;
    // Bottom
    vcl::TCheckBox* cbRefreshOnSave = nullptr;
    vcl::TButton *btnDefaults = nullptr, *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

  private:
    void BindControls();
    void UpdateRebuildState();
    void UpdateLinkState();
    void UpdateReportPaths();
    // The localized name is shown in the locale's character set.
    void ShowLocalNameCharset(uint16_t Locale);
    TVLocProjectOptions CheckedOptions() const;
    void CheckOptions(TVLocProjectOptions Options);

    bool FRebuildProject = false;
    bool FAutoIncBuildNum = false;
    const rtl::TStrings* FPrjForms = nullptr;
    const rtl::TStrings* FPrjUnits = nullptr;
    rtl::TStringList FLanguages;
};

} // namespace wizlet
