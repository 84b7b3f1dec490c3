// The library dialogs on Qt's offscreen platform over a library folder in the emulated
// registry's "LibraryPath": "Open Library" with a library that has no native file, "Select
// Libraries" keeping only the ticked ones, and "Apply Libraries" showing its log on a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "editor/app/ApplyDlg.h"
#include "editor/app/ChLibDlg.h"
#include "editor/app/DialogParts.h"
#include "editor/app/OpenLibDlg.h"
#include "editor/core/EditorCore_support.h"
#include "editor/core/Global.h"
#include "platform/rtl/IniFiles.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ProgramForms.h"
#include "platform/vcl/qt/QtScreen.h"
#include "platform/win/Registry.h"
#include "wizard/ide/WizardDlgGui.h"

using namespace lexibench;
using wizdlgtest::ClickWidget;
using wizdlgtest::SaveScreenshot;
using wizdlgtest::WhenShown;

namespace {

// One string with the native text "OK" and the translation "Gut". SetUp writes it into both Rx
// files, and the apply test later expects "Gut" to turn up in a project that had no translation
// for it.
const std::vector<edtest::TItemSpec> Items = {
    {"form", "TfrmAbout.btnOK.Caption", u"OK", u"Gut"},
};

// Each test starts with two library folders: Alpha, which is empty, and Rx, which holds a native
// and a German file. The dialogs find them through the registry value "LibraryPath", so a test can
// point them at another folder by calling UseLibraryPath before it creates its dialog.
class LibraryDialogs : public testing::Test {
  protected:
    void SetUp() override {
        vcl::RegisterStandardClasses();
        vcl::RegisterProgramForms(u"editor_app_gui_tests");
        vcl::qt::InstallScreen();
        std::filesystem::create_directories(dir.Path("libs/Alpha"));
        std::filesystem::create_directories(dir.Path("libs/Rx"));
        edtest::WriteProject(dir.UnicodePath("libs/Rx/Rx.EN.lng"),
                             dir.UnicodePath("libs/Rx/Rx.DE.lng"), Items);
        UseLibraryPath(dir.UnicodePath("libs"));
    }
    void TearDown() override { vcl::qt::UninstallScreen(); }

    // Opens the editor's key, creating it if it is missing, and replaces the path. A failed
    // ASSERT_TRUE returns from this helper only: the failure is recorded, but the calling test
    // goes on.
    static void UseLibraryPath(const UnicodeString& Path) {
        win::TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(EditorRegKey, true));
        reg.WriteString(u"LibraryPath", Path);
    }
    // Gives -1 for a name that is not in the list, which is why the open test checks both indexes
    // before using them.
    static int IndexOf(const vcl::TCheckListBox& List, const UnicodeString& Name) {
        return List.Items()->IndexOf(Name);
    }

    // Built before SetUp runs, so the path written there already lands in the sealed registry.
    edtest::TSealedRegistry registry;
    testsupport::TTempDir dir;
};

TEST_F(LibraryDialogs, OpenLibraryTakesTheFirstWithANativeFileAndRecordsItsExtension) {
    std::unique_ptr<TdlgOpenLib> dialog(TdlgOpenLib::Create(nullptr));
    // The callback has to be set before Execute, because Execute is modal and returns only once
    // the dialog closes. The callback works on the open dialog and ends it with the click on OK.
    WhenShown(u"TdlgOpenLib", [&](vcl::TCustomForm& form) {
        auto& dlg = static_cast<TdlgOpenLib&>(form);
        const int alpha = IndexOf(*dlg.lbLib, u"Alpha"), rx = IndexOf(*dlg.lbLib, u"Rx");
        ASSERT_GE(alpha, 0);
        ASSERT_GE(rx, 0);
        EXPECT_FALSE(dlg.lbLib->ItemEnabled(alpha));
        EXPECT_TRUE(dlg.lbLib->Checked(rx));
        EXPECT_TRUE(dlg.btnOK->Enabled());
        SaveScreenshot(form, "TdlgOpenLib");
        // Rx starts ticked, so this click unticks it and leaves no library chosen, which disables
        // OK. The click on Alpha then changes nothing because its item is disabled, and ticking Rx
        // again enables OK for the final click.
        dlg.lbLib->ToggleClicked(rx);
        EXPECT_FALSE(dlg.btnOK->Enabled());
        dlg.lbLib->ToggleClicked(alpha);
        EXPECT_FALSE(dlg.lbLib->Checked(alpha));
        dlg.lbLib->ToggleClicked(rx);
        ClickWidget(*dlg.btnOK);
    });
    ASSERT_TRUE(dialog->Execute());
    EXPECT_EQ(dialog->LibName(), u"Rx");
    EXPECT_EQ(dialog->NativeFile(), dir.UnicodePath("libs/Rx/Rx.EN.lng"));
    rtl::TMemIniFile ini(dir.UnicodePath("libs/Rx/lib.ini"));
    EXPECT_EQ(ini.ReadString(u"Common", u"NativeExt", u"<none>"), u".EN");
}

TEST_F(LibraryDialogs, SelectLibrariesKeepsTheTickedOnesOnOK) {
    std::unique_ptr<TdlgChooseLib> dialog(TdlgChooseLib::Create(nullptr));
    WhenShown(u"TdlgChooseLib", [&](vcl::TCustomForm& form) {
        auto& dlg = static_cast<TdlgChooseLib&>(form);
        // Nothing is ticked at the start here, unlike in "Open Library", so OK stays disabled
        // until the first tick.
        EXPECT_FALSE(dlg.btnOK->Enabled());
        dlg.lbLib->ToggleClicked(IndexOf(*dlg.lbLib, u"Rx"));
        EXPECT_TRUE(dlg.btnOK->Enabled());
        SaveScreenshot(form, "TdlgChooseLib");
        ClickWidget(*dlg.btnOK);
    });
    rtl::TStringList folders, names, natives;
    // The three lists run in parallel: index 0 of each describes the same library. The folder is
    // given relative to the library path ("Rx"), the native file with its full path.
    ASSERT_TRUE(dialog->Execute(folders, names, natives));
    ASSERT_EQ(names.Count(), 1);
    EXPECT_EQ(names.Strings(0), u"Rx");
    EXPECT_EQ(folders.Strings(0), u"Rx");
    EXPECT_EQ(natives.Strings(0), dir.UnicodePath("libs/Rx/Rx.EN.lng"));
}

TEST_F(LibraryDialogs, NoLibrariesGiveTheInformationBox) {
    std::filesystem::create_directories(dir.Path("empty"));
    UseLibraryPath(dir.UnicodePath("empty"));
    // Answers the message boxes in place of a user and records them. No WhenShown is set, so both
    // Execute calls have to return false on their own. Each asks one question, which makes index 1
    // the one from "Select Libraries".
    vcl::TScriptedQuestionHandler answers;
    std::unique_ptr<TdlgOpenLib> open(TdlgOpenLib::Create(nullptr));
    EXPECT_FALSE(open->Execute());
    std::unique_ptr<TdlgChooseLib> choose(TdlgChooseLib::Create(nullptr));
    rtl::TStringList folders, names, natives;
    EXPECT_FALSE(choose->Execute(folders, names, natives));
    ASSERT_EQ(answers.Questions().size(), 2u);
    EXPECT_EQ(answers.Questions()[1].Text, u"There are no external libraries installed");
}

TEST_F(LibraryDialogs, ApplyLibrariesShowsTheLogWhenALibraryFails) {
    // The project has the same key as Items but an empty translation, so the "Gut" found at the
    // end can only have come from Rx.
    edtest::WriteProject(dir.UnicodePath("App.ntv.lng"), dir.UnicodePath("App.DEU.lng"),
                         {{"form", "TfrmAbout.btnOK.Caption", u"OK", u"", false}});
    TLEProject project;
    project.Open(dir.UnicodePath("App.ntv.lng"), false, false);
    project.OpenLanguage(dir.UnicodePath("App.DEU.lng"), false);

    // Both callbacks are set before the single ApplyLibrariesTo call, which opens the chooser
    // first and the log window after it. Alpha can be ticked here although it has no native file,
    // and this is what produces the failure in the log.
    WhenShown(u"TdlgChooseLib", [&](vcl::TCustomForm& form) {
        auto& dlg = static_cast<TdlgChooseLib&>(form);
        dlg.lbLib->ToggleClicked(0);
        dlg.lbLib->ToggleClicked(1);
        ClickWidget(*dlg.btnOK);
    });
    // Shows that the second callback ran at all. If the log window never opened, the checks inside
    // the callback would be skipped without a failure.
    bool logShown = false;
    WhenShown(u"TdlgApplyLib", [&](vcl::TCustomForm& form) {
        auto& dlg = static_cast<TdlgApplyLib&>(form);
        logShown = true;
        EXPECT_NE(dlg.mmLog->Lines()->IndexOf(u"  Alpha ..... Language file doesn't exist"), -1);
        EXPECT_NE(dlg.mmLog->Lines()->IndexOf(u"  Rx ..... Ok"), -1);
        SaveScreenshot(form, "TdlgApplyLib");
        ClickWidget(Part<vcl::TButton>(form, u"btnOK"));
    });
    // The result is true even though Alpha failed: one bad library does not stop Rx from being
    // applied.
    EXPECT_TRUE(ApplyLibrariesTo(project));
    EXPECT_TRUE(logShown);
    // Value 1 belongs to the German file opened with OpenLanguage.
    EXPECT_EQ(project.FindProperty(u"TfrmAbout", u"btnOK", u"Caption")->Values().Items(1)->Value(),
              u"Gut");
}

} // namespace
