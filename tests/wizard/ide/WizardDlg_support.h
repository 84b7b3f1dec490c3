#pragma once
// The wizard's dialogs in tests: a sealed registry, the refresh fixture project copied into a
// fresh folder, the dialogs installed, and (in gui programs) a modal dialog driven by a script
// that runs once the dialog is on the screen.
#include <functional>
#include <memory>
#include <string>

#include "common/TestSupport.h"
#include "platform/vcl/Forms.h"
#include "wizard/LWLocPrj.h"
#include "wizard/LWLocPrjDialogs.h"

namespace wizdlgtest {

// Points the emulated registry at a folder of this test program, writes the IDE's keys there
// and installs the dialogs.
void InstallDialogs();

// The refresh fixture (App.dpr with its unit, form, map and executable) in a folder of its own.
class TFixtureProject {
  public:
    TFixtureProject();
    std::string Path(const std::string& name) const { return dir_.Path(name); }
    rtl::UnicodeString UPath(const std::string& name) const { return dir_.UnicodePath(name); }
    std::unique_ptr<wizlet::TVLocProject> Open() const;

  private:
    testsupport::TTempDir dir_;
};

// Dialogs that answer through the functions set (nothing set: Cancel); installed while they
// live, the plug-in's dialogs again afterwards.
class TScriptedDialogs : public wizlet::IWizardDialogs {
  public:
    TScriptedDialogs() { wizlet::SetWizardDialogs(this); }
    ~TScriptedDialogs() override { InstallDialogs(); }
    std::function<bool(wizlet::TLocStartValues&)> OnLocStart;
    std::function<bool(const rtl::UnicodeString&, wizlet::TLocPrjSettingsValues&)> OnPrjSettings;
    std::function<vcl::TModalResult(wizlet::TVLocProject&, const rtl::TStrings&,
                                    wizlet::TExtractValues&)>
        OnExtract;
    bool ShowLocStart(wizlet::TLocStartValues& v) override { return OnLocStart && OnLocStart(v); }
    bool ShowPrjSettings(const rtl::UnicodeString& name,
                         wizlet::TLocPrjSettingsValues& v) override {
        return OnPrjSettings && OnPrjSettings(name, v);
    }
    vcl::TModalResult ShowExtractHardcoded(wizlet::TVLocProject& p, const rtl::TStrings& u,
                                           wizlet::TExtractValues& v) override {
        return OnExtract ? OnExtract(p, u, v) : vcl::mrCancel;
    }
};

// The form of class T among the screen's forms, else nullptr.
template <class T> T* FindScreenForm() {
    for (int i = 0; i < vcl::Screen->CustomFormCount(); ++i)
        if (auto* form = dynamic_cast<T*>(vcl::Screen->CustomForms(i)))
            if (form->Visible())
                return form;
    return nullptr;
}

} // namespace wizdlgtest
