#include "wizard/ide/LWWizardDlgs.h"

#include "platform/vcl/ProgramForms.h"
#include "platform/win/Module.h"
#include "wizard/ide/LWDlgSupport.h"
#include "wizard/ide/LWLocStartDlg.h"

namespace wizlet {

namespace {

// The module that holds the plug-in's form resources.
constexpr const char16_t* FormsModuleName = u"wizlet_forms";

const vcl::TClassInfo* const DialogClasses[] = {&TdlgLocStart::StaticClass()};

win::HMODULE FormsModule = nullptr;
TWizardDialogs Dialogs;

} // namespace

bool TWizardDialogs::ShowLocStart(TLocStartValues& Values) {
    auto dlg = CreateDialog<TdlgLocStart>();
    dlg->SetBaseLangID(Values.BaseLocale);
    dlg->edLangFolder->SetText(Values.LangFolder);
    dlg->cbAddAPI->SetChecked(Values.AddAPI);
    if (dlg->ShowModal() != vcl::mrOk)
        return false;
    Values.BaseLocale = dlg->BaseLangID();
    Values.LangFolder = dlg->edLangFolder->Text();
    Values.AddAPI = dlg->cbAddAPI->Checked();
    return true;
}

bool TWizardDialogs::ShowPrjSettings(const UnicodeString&, TLocPrjSettingsValues&) {
    return false;
}

vcl::TModalResult TWizardDialogs::ShowExtractHardcoded(TVLocProject&, TUnitList&, TExtractValues&) {
    return vcl::mrCancel;
}

void InstallWizardDialogs() {
    vcl::RegisterStandardClasses();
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
    if (FormsModule)
        win::FreeLibrary(FormsModule);
    FormsModule = nullptr;
}

} // namespace wizlet
