// The repository window on the screen.
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "common/TestSupport.h"
#include "editor/app/RepDialogs.h"
#include "editor/app/repform.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/ProgramForms.h"
#include "platform/vcl/qt/QtScreen.h"
#include "wizard/ide/WizardDlgGui.h"

using namespace lexibench;

// Builds a small repository in a temporary directory, with one English word translated into German
// and French, and shows it in the repository window for a screenshot. The registry directory is
// redirected before the forms are registered and restored to unset at the end.
TEST(RepositoryWindowGui, ShowsTheVisibilityButtonsAndTheStatusLine) {
    testsupport::TTempDir registry, dir;
    setenv("VP_REGISTRY_DIR", registry.Dir().c_str(), 1);
    vcl::RegisterProgramForms(u"editor_app_gui_tests");
    RegisterRepositoryWindows();
    vcl::qt::InstallScreen();
    {
        // The window is given a pointer to this repository. Being declared later, it is destroyed
        // first, and the block ends before the screen is removed.
        TVLangRepository rep(rtl::Utf8ToUnicode(dir.Path("default.lr")));
        rep.CreateRepository();
        rep.Open();
        rep.AddLocales({1033, 1031, 1036});
        rep.AddEditWord(1033, 1031, u"Open", u"\u00d6ffnen", {});
        rep.AddEditWord(1033, 1036, u"Open", u"Ouvrir", {});
        auto form = CreateRepWindow<TRepositoryForm>();
        form->Init(&rep);
        form->Show();
        ASSERT_NE(vcl::qt::WidgetOf(*form->VisibilityButtons[2]), nullptr);
        // Lets the event loop run so that the window can be laid out and painted before the
        // picture is taken.
        QTest::qWait(50);
        wizdlgtest::SaveScreenshot(*form, "TRepositoryForm");
        form->Close();
    }
    vcl::qt::UninstallScreen();
    unsetenv("VP_REGISTRY_DIR");
}
