/*
 * Runs the wizard's modal dialogs for the model: each call obtains a form, copies the caller's
 * values into it, shows it and copies results back. Installing ties the form classes to the module
 * with their resources, then hands the model a pointer to one static dialogs object. Uninstalling
 * goes in reverse, withdrawing that pointer before the resources are released.
 */
#include "wizard/ide/LWWizardDlgs.h"

#include "platform/vcl/ProgramForms.h"
#include "platform/win/Module.h"
#include "wizard/LWGlobal.h"
#include "wizard/ide/LWDlgSupport.h"
#include "wizard/ide/LWExtrHardcodedDlg.h"
#include "wizard/ide/LWLocStartDlg.h"
#include "wizard/ide/LWPrjSettingsDlg.h"

namespace wizlet {

namespace {

// The module that holds the plug-in's form resources.
constexpr const char16_t* FormsModuleName = u"wizlet_forms";

// Where the windows keep their positions.
constexpr const char16_t* SettingsPosSection = u"ProjectSettingDialog";
constexpr const char16_t* ExtractPosSection = u"LWExtrHardcodedDlg";
constexpr const char16_t* SourcePanelPosSection = u"SourceCodePanel";

// Install and uninstall both walk this table, so a class added here gets its resource module both
// set and cleared.
const vcl::TClassInfo* const DialogClasses[] = {&TdlgLocStart::StaticClass(),
                                                &TdlgLocPrjSettings::StaticClass(),
                                                &TdlgExtractHardcoded::StaticClass()};

win::HMODULE FormsModule = nullptr;
TWizardDialogs Dialogs;

} // namespace

bool TWizardDialogs::ShowLocStart(TLocStartValues& Values) {
    auto dlg = CreateDialog<TdlgLocStart>();
    dlg->SetBaseLangID(Values.BaseLocale);
    dlg->edLangFolder->SetText(Values.LangFolder);
    dlg->cbAddAPI->SetChecked(Values.AddAPI);
    // Nothing has been written to Values yet, so leaving the dialog without OK keeps the caller's
    // settings as they were.
    if (dlg->ShowModal() != vcl::mrOk)
        return false;
    Values.BaseLocale = dlg->BaseLangID();
    Values.LangFolder = dlg->edLangFolder->Text();
    Values.AddAPI = dlg->cbAddAPI->Checked();
    return true;
}

bool TWizardDialogs::ShowPrjSettings(const UnicodeString& ProjectFileName,
                                     TLocPrjSettingsValues& Values) {
    auto dlg = CreateDialog<TdlgLocPrjSettings>();
    dlg->LoadValues(ProjectFileName, Values);
    LoadControlPosReg(*dlg, SettingsPosSection);
    // StoreValues runs only after OK, and its false result reaches the caller exactly as a cancel
    // does. The result is held in ok so that the position is saved in either case.
    const bool ok = dlg->ShowModal() == vcl::mrOk && dlg->StoreValues(Values);
    SaveControlPosReg(*dlg, SettingsPosSection);
    return ok;
}

vcl::TModalResult TWizardDialogs::ShowExtractHardcoded(TVLocProject& Project,
                                                       const rtl::TStrings& UnitFiles,
                                                       TExtractValues& Values) {
    auto dlg = TdlgExtractHardcoded::CreateByProject(&Project);
    dlg->UnitList().AddFromStrings(UnitFiles, false);
    dlg->SetCPPScanning(Values.CPPScanning);
    dlg->SetResUnitType(Values.ResUnitType);
    // An empty name shows the default instead, and that text goes back to the caller below if it
    // is not edited.
    dlg->edFileName->SetText(Values.ResUnitFileName.empty() ? UnicodeString(DefaultResUnitFileName)
                                                            : Values.ResUnitFileName);
    dlg->FillUnitsView();
    LoadControlPosReg(*dlg, ExtractPosSection);
    LoadControlPosReg(*dlg->SourceCodePanel, SourcePanelPosSection);
    const vcl::TModalResult result = dlg->ShowModal();
    SaveControlPosReg(*dlg, ExtractPosSection);
    SaveControlPosReg(*dlg->SourceCodePanel, SourcePanelPosSection);
    // These are copied back whatever the modal result, unlike in the other two dialogs, so a
    // caller must check the result before relying on them.
    Values.ResUnitType = dlg->ResUnitType();
    Values.ResUnitFileName = dlg->edFileName->Text();
    Values.UnitsRewritten = dlg->UnitsRewritten();
    return result;
}

void InstallWizardDialogs() {
    vcl::RegisterStandardClasses();
    vcl::RegisterClass(TLiteralGrid::StaticClass());
    // A second install without an uninstall reuses the loaded module, so one FreeLibrary balances
    // it.
    if (!FormsModule)
        FormsModule = win::LoadModuleFromImage(FormsModuleName, vcl::ProgramFormsImage,
                                               vcl::ProgramFormsImageSize);
    for (const vcl::TClassInfo* cls : DialogClasses) {
        vcl::RegisterClass(*cls);
        vcl::RegisterClassHInstance(*cls, FormsModule);
    }
    SetWizardDialogs(&Dialogs);
}

void UninstallWizardDialogs() {
    SetWizardDialogs(nullptr);
    for (const vcl::TClassInfo* cls : DialogClasses)
        vcl::UnRegisterClassHInstance(*cls);
    // The classes have let go of this handle by now. Clearing it afterwards lets a later install
    // load the module again.
    if (FormsModule)
        win::FreeLibrary(FormsModule);
    FormsModule = nullptr;
}

} // namespace wizlet
