/*
 * Prepares a test process for the wizard's dialogs by seeding an emulated registry and installing
 * the dialogs, and opens projects from a private copy of the fixture files.
 */
#include "WizardDlg_support.h"

#include <cstdlib>
#include <filesystem>

#include "platform/win/Registry.h"
#include "wizard/ide/LWWizardDlgs.h"

namespace wizdlgtest {

void InstallDialogs() {
    // Being static, the folder is worked out once, so a repeated call, such as the one from
    // ~TScriptedDialogs, writes the same keys to the same place again.
    static const std::string dir = testsupport::ProgramDir().Path("registry");
    setenv("VP_REGISTRY_DIR", dir.c_str(), 1);
    // The IDE's keys that a Delphi project reads.
    win::TRegistry reg;
    reg.SetRootKey(win::HKEY_LOCAL_MACHINE);
    reg.OpenKey(wizlet::IDERegistryKey, true);
    reg.WriteString(u"RootDir", u"C:\\IDE");
    reg.SetRootKey(win::HKEY_CURRENT_USER);
    reg.OpenKey(rtl::UnicodeString(wizlet::IDERegistryKey) + u"\\Library", true);
    reg.WriteString(u"Search Path", u"C:\\IDE\\lib");
    wizlet::InstallWizardDialogs();
}

TFixtureProject::TFixtureProject() {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(testsupport::FixturePath("refresh")))
        fs::copy_file(entry.path(), dir_.Path(entry.path().filename().string()));
}

std::unique_ptr<wizlet::TVLocProject> TFixtureProject::Open() const {
    auto p = std::make_unique<wizlet::TVLocProject>(UPath("App.dpr"), wizlet::lplAuto);
    p->SetRemoveDRCBeforeRefresh(false);
    return p;
}

} // namespace wizdlgtest
