/*
 * Implements two modal dialogs: a check list built in code, and the project settings form, whose
 * controls come from a form file. The settings form binds its control pointers once constructed;
 * LoadValues then copies a values record into the controls and StoreValues copies them back. In
 * between, click handlers edit only the controls and a few fields, so the caller's record is
 * untouched until it calls StoreValues. The edition, language linking, rebuild and auto-increment
 * settings depend on each other and are brought into line by UpdateLinkState and
 * UpdateRebuildState, which must run after any of them changes.
 */
#include "wizard/ide/LWPrjSettingsDlg.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "runtime/LocCommon.h"
#include "vprocs/VLocales.h"
#include "vprocs/VStrings.h"
#include "wizard/LWGlobal.h"
#include "wizard/ide/LWDlgSupport.h"

namespace wizlet {

namespace {

// The constructor applies width and height to the client area too, so the panel, the buttons and
// the list can be placed from these numbers without allowing for the border or title bar.
constexpr int SelectionDlgWidth = 400;
constexpr int SelectionDlgHeight = 200;
constexpr int BottomPanelHeight = 34;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int ButtonGap = 8;

// The check boxes that show an option bit one to one (loRebuildPrj goes through
// RebuildProject).
struct TOptionBox {
    // A pointer to member rather than to a control, so that one constant table serves every dialog
    // instance; it is resolved with this->*Box after BindControls has filled the members.
    vcl::TCheckBox* TdlgLocPrjSettings::*Box;
    TVLocProjectOption Option;
};
// CheckOptions and CheckedOptions both walk this table, so one row is enough to have an option
// loaded and stored. An option bit without a row is dropped on storing, because CheckedOptions
// starts from an empty set; loRebuildPrj is added there by hand.
constexpr TOptionBox OptionBoxes[] = {
    {&TdlgLocPrjSettings::cbAutoRemoveProperties, loAutoRemoveProperties},
    {&TdlgLocPrjSettings::cbAutoRemoveResStrings, loAutoRemoveResStrings},
    {&TdlgLocPrjSettings::cbAddAPI, loAutoAddAPI},
    {&TdlgLocPrjSettings::cbCompressLangFiles, loCompressLangFiles},
    {&TdlgLocPrjSettings::cbCreateNTV, loCreateNTV},
    {&TdlgLocPrjSettings::cbProcessOnlyProject, loProcessOnlyProjectUnits},
    {&TdlgLocPrjSettings::cbAutoRefresh, loAutoRefresh},
    {&TdlgLocPrjSettings::cbMergeRSDuplicates, loMergeRSDuplicates},
    {&TdlgLocPrjSettings::cbLinkLangs, loLinkLangs},
    {&TdlgLocPrjSettings::cbNoMapFile, loNoMapFile},
    {&TdlgLocPrjSettings::cbIgnoreAsync, loIgnoreAsync},
    {&TdlgLocPrjSettings::cbDumpDRC, loDumpDRC},
};

// Switches the background together with the enabled state, so that a field that can't be edited
// takes the colour of the dialog around it.
void EnableField(vcl::TLabel& Label, vcl::TEdit& Edit, bool Enabled) {
    Label.SetEnabled(Enabled);
    Edit.SetEnabled(Enabled);
    Edit.SetColor(Enabled ? vcl::clWindow : vcl::clBtnFace);
}

} // namespace

void LoadDefaultRules(rtl::TStrings& PropRules, rtl::TStrings& SubstProps,
                      rtl::TStrings& ExcludeRules) {
    idiomatix::LoadDefaultPropRules(PropRules);
    idiomatix::LoadDefaultSubstProps(SubstProps);
    LoadDefaultExcludeRules(ExcludeRules);
}

// ---- TSelectionDlg

const vcl::TClassInfo& TSelectionDlg::StaticClass() {
    // Built on the first call and shared by all instances afterwards.
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TSelectionDlg>(u"TSelectionDlg", &vcl::TForm::StaticClass());
    return info;
}

// Each control is created with this form as its owner, which frees it, so the class needs no
// destructor for them. The parent is a separate matter: it decides where the control is drawn, and
// the buttons sit on the panel rather than on the form.
TSelectionDlg::TSelectionDlg(vcl::TComponent* Owner) : vcl::TForm(Owner) {
    SetBorderStyle(vcl::bsToolWindow);
    SetPosition(vcl::poScreenCenter);
    SetWidth(SelectionDlgWidth);
    SetHeight(SelectionDlgHeight);
    // Set after the outer size, so the inside of the window ends up 400 by 200 and the window
    // itself grows by its border and title bar.
    SetClientWidth(SelectionDlgWidth);
    SetClientHeight(SelectionDlgHeight);

    BottomPanel = new vcl::TPanel(this);
    BottomPanel->SetName(u"BottomPanel");
    BottomPanel->SetParent(this);
    BottomPanel->SetBevelOuter(vcl::bvNone);
    BottomPanel->SetCaption(u"");
    // Top edge at 200 - 34 = 166, directly below the area given to the list.
    BottomPanel->SetBounds(0, SelectionDlgHeight - BottomPanelHeight, SelectionDlgWidth,
                           BottomPanelHeight);
    BottomPanel->SetAlign(vcl::alBottom);

    // Centres the buttons in the panel; with integer division (34 - 25) / 2 gives 4.
    const int buttonTop = (BottomPanelHeight - ButtonHeight) / 2;
    CancelBtn = new vcl::TButton(this);
    CancelBtn->SetName(u"CancelBtn");
    CancelBtn->SetParent(BottomPanel);
    CancelBtn->SetCaption(u"Cancel");
    CancelBtn->SetCancel(true);
    CancelBtn->SetModalResult(vcl::mrCancel);
    // Left edge at 400 - 8 - 75 = 317. OK is placed from this button's left edge, so Cancel has to
    // get its bounds first: 317 - 8 - 75 = 234.
    CancelBtn->SetBounds(SelectionDlgWidth - ButtonGap - ButtonWidth, buttonTop, ButtonWidth,
                         ButtonHeight);
    // Anchored to the right and not to the left, so the button keeps its distance from the right
    // edge when the panel changes width.
    CancelBtn->SetAnchors({vcl::akRight, vcl::akTop});

    OKBtn = new vcl::TButton(this);
    OKBtn->SetName(u"OKBtn");
    OKBtn->SetParent(BottomPanel);
    OKBtn->SetCaption(u"OK");
    OKBtn->SetDefault(true);
    OKBtn->SetModalResult(vcl::mrOk);
    OKBtn->SetBounds(CancelBtn->Left() - ButtonGap - ButtonWidth, buttonTop, ButtonWidth,
                     ButtonHeight);
    OKBtn->SetAnchors({vcl::akRight, vcl::akTop});

    SelectionLB = new vcl::TCheckListBox(this);
    SelectionLB->SetName(u"SelectionLB");
    SelectionLB->SetParent(this);
    SelectionLB->SetBounds(0, 0, SelectionDlgWidth, SelectionDlgHeight - BottomPanelHeight);
    // Takes whatever the bottom-aligned panel leaves free.
    SelectionLB->SetAlign(vcl::alClient);
}

// SelectedItems is both the initial selection and the result, and it is written only after OK.
// With AllItems A, B, C and SelectedItems B, unchecking B and checking C gives B, C: the unchecked
// B stays, because the loop only adds.
bool TSelectionDlg::ShowDlg(const rtl::TStrings& AllItems, rtl::TStrings& SelectedItems) {
    SelectionLB->Items()->Assign(AllItems);
    // Index i means the same item in AllItems and in the list box, since the box has just been
    // filled from AllItems in order.
    for (int i = 0; i < AllItems.Count(); ++i)
        SelectionLB->SetChecked(i, vprocs::IndexOfString(SelectedItems, AllItems[i]) >= 0);
    if (ShowModal() != vcl::mrOk)
        return false;
    for (int i = 0; i < SelectionLB->Items()->Count(); ++i) {
        const UnicodeString item = SelectionLB->Items()->Get(i);
        // The look-up runs against the growing list, so an item that occurs twice in AllItems is
        // still added once.
        if (SelectionLB->Checked(i) && vprocs::IndexOfString(SelectedItems, item) < 0)
            SelectedItems.Add(item);
    }
    return true;
}

// ---- TdlgLocPrjSettings

const vcl::TClassInfo& TdlgLocPrjSettings::StaticClass() {
    using D = TdlgLocPrjSettings;
    // Ties the handler names used in the form file to the member functions. A handler that is
    // renamed or added has to be changed here and in the form file together, as the names are
    // plain strings the compiler can't check.
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<D>(u"TdlgLocPrjSettings", &vcl::TForm::StaticClass())
            .Method(u"cbLocEnabledClick", &D::cbLocEnabledClick)
            .Method(u"cbLocaleChange", &D::cbLocaleChange)
            .Method(u"rgEditionClick", &D::rgEditionClick)
            .Method(u"cbLinkLangsClick", &D::cbLinkLangsClick)
            .Method(u"clbLinkedLanguagesClickCheck", &D::clbLinkedLanguagesClickCheck)
            .Method(u"cbRebuildProjectClick", &D::cbRebuildProjectClick)
            .Method(u"cbProcessFRFilesClick", &D::cbProcessFRFilesClick)
            .Method(u"cbProcessRtmClick", &D::cbProcessRtmClick)
            .Method(u"btnDefaultsClick", &D::btnDefaultsClick)
            .Method(u"btnSelectFormsClick", &D::btnSelectFormsClick)
            .Method(u"btnSelectUnitsClick", &D::btnSelectUnitsClick)
            .Method(u"btnAddUnitsClick", &D::btnAddUnitsClick)
            .Method(u"btnDeleteUnitsClick", &D::btnDeleteUnitsClick)
            .Method(u"btnOKClick", &D::btnOKClick)
            .Method(u"btnHelpClick", &D::btnHelpClick);
    return info;
}

// The control pointers are still null here; they are filled in AfterConstruction, so nothing that
// touches a control may run before that.
TdlgLocPrjSettings::TdlgLocPrjSettings(vcl::TComponent* Owner) : vcl::TForm(Owner) {}

void TdlgLocPrjSettings::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    // Has to come before Init, which dereferences the locale combo, the page control and several
    // of the boxes.
    BindControls();
    Init();
}

// Each name must match the component's name in the form file, and the template argument its class.
// A new control needs a member in the class and a line here before other methods can use it.
void TdlgLocPrjSettings::BindControls() {
    auto& f = *this;
    cbLocEnabled = Bind<vcl::TCheckBox>(f, u"cbLocEnabled");
    pnlSettings = Bind<vcl::TPanel>(f, u"pnlSettings");
    pcSettings = Bind<vcl::TPageControl>(f, u"pcSettings");
    tsGeneral = Bind<vcl::TTabSheet>(f, u"tsGeneral");
    tsRules = Bind<vcl::TTabSheet>(f, u"tsRules");
    tsResStrings = Bind<vcl::TTabSheet>(f, u"tsResStrings");
    tsAddUnits = Bind<vcl::TTabSheet>(f, u"tsAddUnits");
    tsOther = Bind<vcl::TTabSheet>(f, u"tsOther");
    edLocVersion = Bind<vcl::TEdit>(f, u"edLocVersion");
    edLangDir = Bind<vcl::TEdit>(f, u"edLangDir");
    cbLocale = Bind<vcl::TComboBox>(f, u"cbLocale");
    edEngName = Bind<vcl::TEdit>(f, u"edEngName");
    edLocalName = Bind<vcl::TEdit>(f, u"edLocalName");
    rgEdition = Bind<vcl::TRadioGroup>(f, u"rgEdition");
    cbAutoRemoveProperties = Bind<vcl::TCheckBox>(f, u"cbAutoRemoveProperties");
    cbAutoRemoveResStrings = Bind<vcl::TCheckBox>(f, u"cbAutoRemoveResStrings");
    cbAddAPI = Bind<vcl::TCheckBox>(f, u"cbAddAPI");
    cbCompressLangFiles = Bind<vcl::TCheckBox>(f, u"cbCompressLangFiles");
    cbCreateNTV = Bind<vcl::TCheckBox>(f, u"cbCreateNTV");
    cbRebuildProject = Bind<vcl::TCheckBox>(f, u"cbRebuildProject");
    cbProcessBiDiMode = Bind<vcl::TCheckBox>(f, u"cbProcessBiDiMode");
    cbUnicodeProject = Bind<vcl::TCheckBox>(f, u"cbUnicodeProject");
    cbProcessOnlyProject = Bind<vcl::TCheckBox>(f, u"cbProcessOnlyProject");
    cbAutoRefresh = Bind<vcl::TCheckBox>(f, u"cbAutoRefresh");
    memPropRules = Bind<vcl::TMemo>(f, u"memPropRules");
    memSubstProps = Bind<vcl::TMemo>(f, u"memSubstProps");
    memExcludedForms = Bind<vcl::TMemo>(f, u"memExcludedForms");
    btnSelectForms = Bind<vcl::TButton>(f, u"btnSelectForms");
    edResUnitFileName = Bind<vcl::TEdit>(f, u"edResUnitFileName");
    edRSPrefix = Bind<vcl::TEdit>(f, u"edRSPrefix");
    edMaxConstLen = Bind<vcl::TEdit>(f, u"edMaxConstLen");
    cbTransliterationMode = Bind<vcl::TComboBox>(f, u"cbTransliterationMode");
    cbMergeRSDuplicates = Bind<vcl::TCheckBox>(f, u"cbMergeRSDuplicates");
    rgDRCConstProcessing = Bind<vcl::TRadioGroup>(f, u"rgDRCConstProcessing");
    memExcludeRules = Bind<vcl::TMemo>(f, u"memExcludeRules");
    memExcludedUnits = Bind<vcl::TMemo>(f, u"memExcludedUnits");
    btnSelectUnits = Bind<vcl::TButton>(f, u"btnSelectUnits");
    lvAddUnits = Bind<vcl::TListBox>(f, u"lvAddUnits");
    btnAddUnits = Bind<vcl::TButton>(f, u"btnAddUnits");
    btnDeleteUnits = Bind<vcl::TButton>(f, u"btnDeleteUnits");
    cbLinkLangs = Bind<vcl::TCheckBox>(f, u"cbLinkLangs");
    clbLinkedLanguages = Bind<vcl::TCheckListBox>(f, u"clbLinkedLanguages");
    cbNoMapFile = Bind<vcl::TCheckBox>(f, u"cbNoMapFile");
    cbIgnoreAsync = Bind<vcl::TCheckBox>(f, u"cbIgnoreAsync");
    cbDumpDRC = Bind<vcl::TCheckBox>(f, u"cbDumpDRC");
    cbProcessFRComponents = Bind<vcl::TCheckBox>(f, u"cbProcessFRComponents");
    cbProcessFRFiles = Bind<vcl::TCheckBox>(f, u"cbProcessFRFiles");
    lblFrfPath = Bind<vcl::TLabel>(f, u"lblFrfPath");
    edFrfPath = Bind<vcl::TEdit>(f, u"edFrfPath");
    cbProcessRtm = Bind<vcl::TCheckBox>(f, u"cbProcessRtm");
    lblRtmPath = Bind<vcl::TLabel>(f, u"lblRtmPath");
    edRtmPath = Bind<vcl::TEdit>(f, u"edRtmPath");
    cbRefreshOnSave = Bind<vcl::TCheckBox>(f, u"cbRefreshOnSave");
    btnDefaults = Bind<vcl::TButton>(f, u"btnDefaults");
    btnOK = Bind<vcl::TButton>(f, u"btnOK");
    btnCancel = Bind<vcl::TButton>(f, u"btnCancel");
    btnHelp = Bind<vcl::TButton>(f, u"btnHelp");
}

// Fills the locale combo before anything selects a locale in it, then brings the dependent
// controls in line with the states the form starts with.
void TdlgLocPrjSettings::Init() {
    FillBaseLangCombo(*cbLocale);
    pcSettings->SetActivePage(tsGeneral);
    UpdateLinkState();
    UpdateReportPaths();
}

uint16_t TdlgLocPrjSettings::BaseLangID() const {
    return GetBaseLangID(*cbLocale);
}

void TdlgLocPrjSettings::SetBaseLangID(uint16_t Value) {
    // The qualification is needed: inside the class the plain name finds this member, which hides
    // the free function that works on the combo.
    wizlet::SetBaseLangID(*cbLocale, Value);
}

void TdlgLocPrjSettings::SetRebuildProject(bool Value) {
    FRebuildProject = Value;
    UpdateRebuildState();
}

void TdlgLocPrjSettings::SetAutoIncBuildNum(bool Value) {
    FAutoIncBuildNum = Value;
    UpdateRebuildState();
}

// The box shows RebuildProject unless linking forces it on or auto-increment rules it out.
void TdlgLocPrjSettings::UpdateRebuildState() {
    // Tested before linking, so auto-increment wins when both are on: the box is cleared and
    // disabled, and the hint gives the reason.
    if (FAutoIncBuildNum) {
        cbRebuildProject->SetChecked(false);
        cbRebuildProject->SetEnabled(false);
        cbRebuildProject->SetHint(SRebuildAutoIncHint);
        return;
    }
    // Undoes the disabling above once auto-increment is turned off again through
    // SetAutoIncBuildNum.
    cbRebuildProject->SetEnabled(true);
    if (cbLinkLangs->Checked()) {
        cbRebuildProject->SetChecked(true);
        cbRebuildProject->SetHint(SRebuildLinkHint);
    } else {
        cbRebuildProject->SetChecked(FRebuildProject);
        cbRebuildProject->SetHint(SRebuildHint);
    }
}

// Linking is available in the lePro edition only. For any other edition the box is cleared as well
// as disabled, since CheckedOptions looks at the check mark alone and would otherwise still store
// loLinkLangs.
void TdlgLocPrjSettings::UpdateLinkState() {
    const bool pro = rgEdition->ItemIndex() == lePro;
    if (!pro)
        cbLinkLangs->SetChecked(false);
    cbLinkLangs->SetEnabled(pro);
    clbLinkedLanguages->SetEnabled(pro && cbLinkLangs->Checked());
    // Comes last because it reads cbLinkLangs, which may just have been cleared.
    UpdateRebuildState();
}

void TdlgLocPrjSettings::UpdateReportPaths() {
    EnableField(*lblFrfPath, *edFrfPath, cbProcessFRFiles->Checked());
    EnableField(*lblRtmPath, *edRtmPath, cbProcessRtm->Checked());
}

void TdlgLocPrjSettings::GetAdditionalUnits(rtl::TStrings& Strings) const {
    Strings.Assign(*lvAddUnits->Items());
}

void TdlgLocPrjSettings::SetAdditionalUnits(const rtl::TStrings& Strings) {
    lvAddUnits->Items()->Assign(Strings);
}

// Reads the English name, the base locale and FLanguages, so these must be set first. Entries are
// matched by their locale objects, not by their text: with languages 1031 and 1036 and only 1036
// in Strings, item 0 is the native entry, item 1 stays unchecked and item 2 is checked.
void TdlgLocPrjSettings::LoadLinkedLanguages(const rtl::TStrings& Strings) {
    rtl::TStrings& items = *clbLinkedLanguages->Items();
    items.Clear();
    items.AddObject(rtl::Format(SNativeLanguageItem, {edEngName->Text()}),
                    vprocs::LCIDToObject(BaseLangID()));
    clbLinkedLanguages->SetChecked(0, true);
    for (int i = 0; i < FLanguages.Count(); ++i) {
        const int index = items.AddObject(FLanguages[i], FLanguages.Objects(i));
        clbLinkedLanguages->SetChecked(index, Strings.IndexOfObject(FLanguages.Objects(i)) >= 0);
    }
}

void TdlgLocPrjSettings::SaveLinkedLanguages(rtl::TStrings& Strings) const {
    Strings.Clear();
    const rtl::TStrings& items = *clbLinkedLanguages->Items();
    // Starts at 1 to skip the native entry that LoadLinkedLanguages puts at index 0; that entry is
    // for display and is not a linked language.
    for (int i = 1; i < items.Count(); ++i)
        if (clbLinkedLanguages->Checked(i))
            Strings.AddObject(items[i], items.Objects(i));
}

TVLocProjectOptions TdlgLocPrjSettings::CheckedOptions() const {
    TVLocProjectOptions options;
    for (const TOptionBox& b : OptionBoxes)
        if ((this->*b.Box)->Checked())
            options.Include(b.Option);
    // Taken from the field and not from the check box, because the box can show a state forced by
    // linking or by auto-increment.
    if (FRebuildProject)
        options.Include(loRebuildPrj);
    return options;
}

// Sets every box in the table, clearing those whose bit is absent. The rebuild box itself is not
// refreshed here; the caller has to run UpdateLinkState or UpdateRebuildState afterwards, as
// LoadValues does.
void TdlgLocPrjSettings::CheckOptions(TVLocProjectOptions Options) {
    for (const TOptionBox& b : OptionBoxes)
        (this->*b.Box)->SetChecked(Options.Contains(b.Option));
    FRebuildProject = Options.Contains(loRebuildPrj);
}

// V must outlive the dialog's use of its form and unit lists, because SetPrjForms and SetPrjUnits
// keep pointers into it. The project name is appended to the current caption, so this is meant to
// be called once per dialog.
void TdlgLocPrjSettings::LoadValues(const UnicodeString& ProjectFileName,
                                    const TLocPrjSettingsValues& V) {
    SetCaption(Caption() + u" [" + ProjectFileName + u"]");
    cbLocEnabled->SetChecked(V.LocEnabled);
    pnlSettings->SetEnabled(V.LocEnabled);
    edLocVersion->SetText(rtl::IntToStr(V.NativeVersion));
    edLangDir->SetText(V.LangDir);
    SetBaseLangID(V.BaseLocale);
    // The names come from the stored values and not from the locale's defaults, so names the user
    // has changed earlier are kept.
    edEngName->SetText(V.BaseEngName);
    edLocalName->SetText(V.BaseLocName);
    // With no base locale there is no character set to derive, and the font stays as it is.
    if (V.BaseLocale != 0)
        ShowLocalNameCharset(V.BaseLocale);
    rgEdition->SetItemIndex(V.Edition);
    CheckOptions(V.Options);
    cbProcessBiDiMode->SetChecked(V.ProcessBiDiMode);
    cbUnicodeProject->SetChecked(V.UnicodeProject);
    memPropRules->Lines()->Assign(V.PropRules);
    memSubstProps->Lines()->Assign(V.SubstProps);
    memExcludedForms->Lines()->Assign(V.ExcludedForms);
    edResUnitFileName->SetText(V.ResUnitFileName);
    edRSPrefix->SetText(V.RSNamePrefix);
    edMaxConstLen->SetText(rtl::IntToStr(V.MaxConstLen));
    cbTransliterationMode->SetItemIndex(V.TransliterationMode);
    rgDRCConstProcessing->SetItemIndex(V.DRCConstProcessing);
    memExcludeRules->Lines()->Assign(V.ExcludeRules);
    memExcludedUnits->Lines()->Assign(V.ExcludedUnits);
    SetAdditionalUnits(V.AddUnits);
    // Must precede LoadLinkedLanguages, which lists FLanguages; the native entry likewise relies
    // on the locale and English name set above.
    SetLanguages(V.Languages);
    LoadLinkedLanguages(V.LinkedLanguages);
    cbProcessFRComponents->SetChecked(V.ProcessFRComponents);
    cbProcessFRFiles->SetChecked(V.ProcessFRFiles);
    edFrfPath->SetText(V.FRFilesPath);
    cbProcessRtm->SetChecked(V.ProcessRBFiles);
    edRtmPath->SetText(V.RBFilesPath);
    SetPrjForms(&V.PrjForms);
    SetPrjUnits(&V.PrjUnits);
    // Written straight to the field, without SetAutoIncBuildNum, since the UpdateLinkState call
    // below refreshes the rebuild box once edition, options and this flag are all in place.
    FAutoIncBuildNum = V.AutoIncBuildNum;
    cbRefreshOnSave->SetChecked(V.RefreshOnSave);
    UpdateLinkState();
    UpdateReportPaths();
}

// Languages, PrjForms, PrjUnits and AutoIncBuildNum only feed the dialog and are not written back,
// so V keeps what it held for them.
bool TdlgLocPrjSettings::StoreValues(TLocPrjSettingsValues& V) const {
    int maxConstLen = 0;
    try {
        // Converted into a local before the first write to V, so that a text that is not a number
        // leaves V entirely unchanged.
        maxConstLen = vprocs::XStrToInt(edMaxConstLen->Text());
    } catch (const rtl::EConvertError&) {
        vcl::MessageDlg(rtl::Format(SMaxConstLenNotNumber, {edMaxConstLen->Text()}), vcl::mtError,
                        {vcl::mbOK});
        return false;
    }
    V.MaxConstLen = maxConstLen;
    V.LocEnabled = cbLocEnabled->Checked();
    V.NativeVersion = vprocs::ZStrToInt(edLocVersion->Text());
    V.LangDir = edLangDir->Text();
    V.BaseLocale = BaseLangID();
    V.BaseEngName = edEngName->Text();
    V.BaseLocName = edLocalName->Text();
    // Compares with one value and falls back to the other, so an item index of -1, when nothing is
    // selected, still gives a valid edition. The transliteration mode and the constant processing
    // below are handled the same way.
    V.Edition = rgEdition->ItemIndex() == lePro ? lePro : leStandard;
    V.Options = CheckedOptions();
    V.ProcessBiDiMode = cbProcessBiDiMode->Checked();
    V.UnicodeProject = cbUnicodeProject->Checked();
    V.PropRules.Assign(*memPropRules->Lines());
    V.SubstProps.Assign(*memSubstProps->Lines());
    V.ExcludedForms.Assign(*memExcludedForms->Lines());
    V.ResUnitFileName = edResUnitFileName->Text();
    V.RSNamePrefix = edRSPrefix->Text();
    V.TransliterationMode =
        cbTransliterationMode->ItemIndex() == tlmCyrillic ? tlmCyrillic : tlmWestern;
    V.DRCConstProcessing =
        rgDRCConstProcessing->ItemIndex() == emFromBegining ? emFromBegining : emFromEnd;
    V.ExcludeRules.Assign(*memExcludeRules->Lines());
    V.ExcludedUnits.Assign(*memExcludedUnits->Lines());
    GetAdditionalUnits(V.AddUnits);
    SaveLinkedLanguages(V.LinkedLanguages);
    V.ProcessFRComponents = cbProcessFRComponents->Checked();
    V.ProcessFRFiles = cbProcessFRFiles->Checked();
    V.FRFilesPath = edFrfPath->Text();
    V.ProcessRBFiles = cbProcessRtm->Checked();
    V.RBFilesPath = edRtmPath->Text();
    V.RefreshOnSave = cbRefreshOnSave->Checked();
    return true;
}

// Call it after LoadValues, which would otherwise set the enabled box and the panel from the
// stored values again. The box is checked and then locked, so StoreValues reports the project as
// localized.
void TdlgLocPrjSettings::ShowOnlyAdditionalUnits() {
    for (int i = 0; i < pcSettings->PageCount(); ++i)
        pcSettings->Pages(i)->SetTabVisible(pcSettings->Pages(i) == tsAddUnits);
    pcSettings->SetActivePage(tsAddUnits);
    cbLocEnabled->SetChecked(true);
    cbLocEnabled->SetEnabled(false);
    pnlSettings->SetEnabled(true);
    btnDefaults->SetVisible(false);
}

void TdlgLocPrjSettings::cbLocEnabledClick(rtl::TObject*) {
    pnlSettings->SetEnabled(cbLocEnabled->Checked());
    // Turning localization on for a project without a base locale picks a starting one. The change
    // handler is called directly to fill in both language names; a locale already chosen is left
    // alone.
    if (cbLocEnabled->Checked() && BaseLangID() == 0) {
        SetBaseLangID(DefaultStartLocale);
        cbLocaleChange(cbLocale);
    }
}

// Replaces both names with those of the new locale, including any text typed there before. Locale
// 0 means none is chosen, and both names are emptied.
void TdlgLocPrjSettings::cbLocaleChange(rtl::TObject*) {
    const uint16_t locale = BaseLangID();
    if (locale == 0) {
        edEngName->SetText(u"");
        edLocalName->SetText(u"");
        return;
    }
    edEngName->SetText(BaseEnglishName(locale));
    ShowLocalNameCharset(locale);
    edLocalName->SetText(BaseLocalizedName(locale));
}

void TdlgLocPrjSettings::ShowLocalNameCharset(uint16_t Locale) {
    edLocalName->Font()->SetCharset(vcl::TFontCharset(vprocs::GetCharSetByLocale(Locale)));
}

void TdlgLocPrjSettings::rgEditionClick(rtl::TObject*) {
    UpdateLinkState();
}

void TdlgLocPrjSettings::cbLinkLangsClick(rtl::TObject*) {
    UpdateLinkState();
}

void TdlgLocPrjSettings::clbLinkedLanguagesClickCheck(rtl::TObject*) {
    // The native language can't be left out, so its check mark is put straight back. The count is
    // tested first because item 0 doesn't exist until LoadLinkedLanguages has run.
    if (clbLinkedLanguages->Items()->Count() > 0 && !clbLinkedLanguages->Checked(0))
        clbLinkedLanguages->SetChecked(0, true);
}

void TdlgLocPrjSettings::cbRebuildProjectClick(rtl::TObject*) {
    // A disabled box shows the effect of auto-increment and not a choice, so it is not read back.
    // The update that follows checks the box again if languages are linked.
    if (cbRebuildProject->Enabled())
        FRebuildProject = cbRebuildProject->Checked();
    UpdateRebuildState();
}

void TdlgLocPrjSettings::cbProcessFRFilesClick(rtl::TObject*) {
    UpdateReportPaths();
}

void TdlgLocPrjSettings::cbProcessRtmClick(rtl::TObject*) {
    UpdateReportPaths();
}

void TdlgLocPrjSettings::btnDefaultsClick(rtl::TObject*) {
    // Works on the memo lines directly, so the defaults show at once but reach the project's
    // values only through StoreValues. The memos of excluded forms and units are not touched.
    LoadDefaultRules(*memPropRules->Lines(), *memSubstProps->Lines(), *memExcludeRules->Lines());
}

void TdlgLocPrjSettings::btnSelectFormsClick(rtl::TObject*) {
    if (!FPrjForms)
        return;
    TSelectionDlg dlg(nullptr);
    // The result can be ignored: on Cancel ShowDlg returns before it changes the memo, and on OK
    // the memo already holds the additions.
    dlg.ShowDlg(*FPrjForms, *memExcludedForms->Lines());
}

void TdlgLocPrjSettings::btnSelectUnitsClick(rtl::TObject*) {
    if (!FPrjUnits)
        return;
    TSelectionDlg dlg(nullptr);
    dlg.ShowDlg(*FPrjUnits, *memExcludedUnits->Lines());
}

void TdlgLocPrjSettings::btnAddUnitsClick(rtl::TObject*) {
    vcl::TOpenDialog dlg(nullptr);
    dlg.SetFilter(SSourceFilesFilter);
    // The current options are read, extended and set back, so the dialog's other options survive.
    vcl::TOpenOptions options = dlg.Options();
    options.Include(vcl::ofAllowMultiSelect);
    dlg.SetOptions(options);
    if (!dlg.Execute())
        return;
    rtl::TStrings& units = *lvAddUnits->Items();
    for (int i = 0; i < dlg.Files()->Count(); ++i) {
        const UnicodeString path = dlg.Files()->Get(i);
        // Skips files already in the list, so choosing the same unit again doesn't list it twice.
        if (vprocs::IndexOfString(units, path) < 0)
            units.Add(path);
    }
}

void TdlgLocPrjSettings::btnDeleteUnitsClick(rtl::TObject*) {
    const int index = lvAddUnits->ItemIndex();
    if (index < 0 || index >= lvAddUnits->Items()->Count())
        return;
    lvAddUnits->Items()->Delete(index);
    // Keeps the selection at the same place so that repeated clicks delete one unit after another.
    // Deleting index 2 of 3 leaves 2 units and selects min(2, 1) = 1; deleting the last remaining
    // one gives -1, no selection.
    lvAddUnits->SetItemIndex(std::min(index, lvAddUnits->Items()->Count() - 1));
}

void TdlgLocPrjSettings::btnOKClick(rtl::TObject*) {
    // Filled only to find out whether the values convert, then thrown away; after mrOk the caller
    // has to call StoreValues on its own record.
    TLocPrjSettingsValues probe;
    // A value that does not convert keeps the dialog open with every edit.
    if (StoreValues(probe))
        SetModalResult(vcl::mrOk);
}

void TdlgLocPrjSettings::btnHelpClick(rtl::TObject*) {
    ShowWizardHelp(SettingsHelpContext);
}

} // namespace wizlet
