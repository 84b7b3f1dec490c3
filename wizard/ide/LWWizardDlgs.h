#pragma once
// The wizard's dialogs as the project model calls them: the plug-in installs them when it
// loads (InstallWizardDialogs) and takes them away when it unloads.
#include "wizard/LWLocPrjDialogs.h"

namespace wizlet {

class TWizardDialogs : public IWizardDialogs {
  public:
    bool ShowLocStart(TLocStartValues& Values) override;
    bool ShowPrjSettings(const UnicodeString& ProjectFileName,
                         TLocPrjSettingsValues& Values) override;
    vcl::TModalResult ShowExtractHardcoded(TVLocProject& Project, const rtl::TStrings& UnitFiles,
                                           TExtractValues& Values) override;
};

// Registers the dialogs' classes with their form resources and installs them for the model.
void InstallWizardDialogs();
void UninstallWizardDialogs();

} // namespace wizlet
