// The plug-in loaded by the test host: its menu in the IDE's main menu and its states, the
// project list it keeps, the start of localization and the refresh through the IDE's build,
// renames from the form designer, the refresh after a build, packing, the tool and the editor
// started with their argument vectors, and bad input that leaves the files as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "WizletHost_support.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "runtime/LocLangFile.h"
#include "runtime/LocStorage.h"
#include "vprocs/VHtmlHlp.h"
#include "wizard/LWGlobal.h"
#include "wizard/ide/LWMain.h"

using namespace wizlet;
using rtl::U;
using wizlettest::TWizletFixture;

namespace {

namespace fs = std::filesystem;

// The result is null while the plug-in is not loaded. Captions and Shown read through the pointer
// without a check, so a test calls them while the package is in.
vcl::TMenuItem* TopOf(ota::TOTAHost& host) {
    return host.FindMenuItem({u"Idiomatix"});
}

// Captions come back as stored, with "&" marks, and a separator reads "-". The paths given to
// FindMenuItem and ClickMenuItem leave the "&" out, so "&Help" here is "Help" there.
std::vector<UnicodeString> Captions(vcl::TMenuItem* item) {
    std::vector<UnicodeString> captions;
    for (int i = 0; i < item->Count(); ++i)
        captions.push_back(item->Items(i)->Caption());
    return captions;
}

// What a state of the menu shows: per item "-" hidden, "d" visible disabled, "e" enabled.
std::string Shown(vcl::TMenuItem* top) {
    // One character per item, in menu order, so a position in the string is an index in the menu.
    // Hidden is tested first: an item both hidden and disabled gives "-". "-d-----e--" thus means
    // that item 1 is greyed, item 7 can be clicked and the other eight are not shown.
    std::string s;
    for (int i = 0; i < top->Count(); ++i) {
        vcl::TMenuItem* item = top->Items(i);
        s += !item->Visible() ? '-' : item->Enabled() ? 'e' : 'd';
    }
    return s;
}

// Reads App.ntv.lng from disk into a new storage on each call, so a test sees what the plug-in has
// written and not what it holds in memory. A storage got before a rename does not follow it; load
// again.
std::unique_ptr<idiomatix::TLocStorage> LoadNative(const TWizletFixture& f) {
    idiomatix::TLangFile lf(f.UPath("App.ntv.lng"), true);
    auto s = std::make_unique<idiomatix::TLocStorage>();
    lf.Load(s.get(), -1, {});
    return s;
}

// GoogleTest makes a new fixture object for each test, so every test starts with its own f. A
// failed ASSERT in SetUp keeps the test body from running on a host without the plug-in.
class WizletPlugin : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(f.Load()) << f.Host().LastPackageError(); }
    TWizletFixture f;
};

// The host's own menu has ten items with Help last, at index 9. The insertion pushes Help to 10
// and makes the count 11; unloading has to bring it back to ten.
TEST_F(WizletPlugin, TheMenuGoesInAtIndexNineAndLeavesWithThePackage) {
    vcl::TMenuItem* items = f.Host().MainMenu()->Items();
    ASSERT_EQ(items->Count(), 11);
    EXPECT_EQ(items->Items(9)->Caption(), u"&Idiomatix");
    EXPECT_EQ(items->Items(10)->Caption(), u"&Help");
    EXPECT_EQ(
        Captions(items->Items(9)),
        (std::vector<UnicodeString>{u"Project &settings...", u"Start project &localization...",
                                    u"&Refresh language files", u"&Pack language files",
                                    u"Extract hardcoded strings...", u"Switch &native language to:",
                                    u"-", u"&Help", u"-", u"Run &Lexibench"}));
    EXPECT_EQ(
        Captions(items->Items(9)->Items(7)),
        (std::vector<UnicodeString>{u"&Contents", u"Idiomatix &home page", u"-", u"&About..."}));
    f.Unload();
    EXPECT_EQ(items->Count(), 10);
    EXPECT_EQ(TopOf(f.Host()), nullptr);

    // A shorter menu gets it last.
    while (items->Count() > 4)
        delete items->Items(items->Count() - 1);
    // Four items are left, so index 9 is past the end and the plug-in's item has to land at index
    // 4, behind the last one.
    ASSERT_TRUE(f.Load());
    EXPECT_EQ(items->Items(4)->Caption(), u"&Idiomatix");
}

// The menu is opened before each reading because the item states are brought up to date on
// opening; without that, Shown would give the state of the previous step.
TEST_F(WizletPlugin, UpdateMenusShowsTheItemsOfEachProjectState) {
    // Settings, Start, Refresh, Pack, Extract, Switch, -, Help, -, Run editor.
    f.Host().OpenMenu(u"Idiomatix");
    EXPECT_EQ(Shown(TopOf(f.Host())), "-d-----e--");
    f.OpenApp();
    f.Host().OpenMenu(u"Idiomatix");
    EXPECT_EQ(Shown(TopOf(f.Host())), "-e-----e--");
    TVLocProject* p = f.LocalizeApp();
    ASSERT_NE(p, nullptr);
    f.Host().OpenMenu(u"Idiomatix");
    EXPECT_EQ(Shown(TopOf(f.Host())), "e-e-eeeeee");
    // The change is made on a local copy of the options and reaches the project through
    // SetOptions. With this auto-remove option off, Pack at index 3 goes from "-" to "e"; the
    // other nine positions stay the same.
    TVLocProjectOptions o = p->Options();
    p->SetOptions(o.Exclude(loAutoRemoveResStrings));
    f.Host().OpenMenu(u"Idiomatix");
    EXPECT_EQ(Shown(TopOf(f.Host())), "e-eeeeeeee");
    // The native language's radio item, ticked, its tag the locale.
    vcl::TMenuItem* languages =
        f.Host().FindMenuItem({u"Idiomatix", u"Switch native language to:"});
    ASSERT_EQ(languages->Count(), 1);
    EXPECT_EQ(languages->Items(0)->Caption(), u"English");
    // 1033 is the Windows locale identifier of US English, 0x0409.
    EXPECT_EQ(languages->Items(0)->Tag(), 1033);
    EXPECT_TRUE(languages->Items(0)->Checked());
    EXPECT_TRUE(languages->Items(0)->RadioItem());
}

TEST_F(WizletPlugin, HelpOpensTheInstalledHelpFile) {
    // The recorder is reached through a free function and is not part of the fixture, so calls
    // left by an earlier test in the same process would spoil the count of one below.
    vprocs::HtmlHelpRecorder().Clear();
    ASSERT_TRUE(f.Host().ClickMenuItem({u"Idiomatix", u"Help", u"Contents"}));
    ASSERT_EQ(vprocs::HtmlHelpRecorder().Calls().size(), 1u);
    EXPECT_EQ(vprocs::HtmlHelpRecorder().Calls()[0].FileName,
              U(f.ToolFolder()) + u"/help\\idiomatix.chm");
}

TEST_F(WizletPlugin, StartingLocalizationRefreshesThroughTheBuildAndOffersTheEditor) {
    f.OpenApp();
    // The dialog's answers have to be in place before the click, since the click runs the whole
    // start of localization and returns when it is over.
    f.ScriptStartDialog();
    // Answers are used up in the order given, and the questions are kept for checking. The one Yes
    // here is for the closing question, and it is what starts the editor whose arguments are
    // compared below.
    vcl::TScriptedQuestionHandler answers{vcl::mrYes};
    ASSERT_TRUE(f.Host().ClickMenuItem({u"Idiomatix", u"Start project localization..."}));
    ASSERT_EQ(answers.Questions().size(), 1u);
    EXPECT_EQ(answers.Questions()[0].Text, SYepDone);
    // The build ran in the IDE as a full build (the project rebuilds on refresh).
    EXPECT_EQ(f.Host().BuildModes(),
              (std::vector<ota::TOTACompileMode>{ota::cmOTABuild, ota::cmOTABuild}));
    auto s = LoadNative(f);
    ASSERT_NE(s->FindProperty(u"MainForm", u"", u"Caption"), nullptr);
    EXPECT_EQ(s->FindProperty(u"MainForm", u"", u"Caption")->MainValue()->Value(), u"Main window");
    EXPECT_NE(s->Units().FindByName(u"RC"), nullptr);
    EXPECT_NE(s->FindConstant(u"Main", u"SHello"), nullptr);
    // Localizing also edits the program's source: the resource directive, the unit and the start
    // call each have to be found in it. The text is streamed so that a failure shows the file.
    const std::string dpr = testsupport::ReadText(f.Path("App.dpr"));
    EXPECT_NE(dpr.find("{$R App.VIR}"), std::string::npos) << dpr;
    EXPECT_NE(dpr.find("LocOnFly"), std::string::npos) << dpr;
    EXPECT_NE(dpr.find("IdiomatixOnFly.InitReg;"), std::string::npos) << dpr;
    // The whole vector is compared, so order counts too: the native file, the executable to read,
    // then the switch for a new language.
    EXPECT_EQ(f.EditorArgs(),
              (std::vector<std::string>{f.Path("App.ntv.lng"), "-pefile:" + f.Path("App.exe"),
                                        "-newlang"}));
    // The IDE's project options were set for the map file and the code page.
    ota::IOTAProjectOptions* options =
        f.Host().ModuleOf(f.UPath("App.dpr"))
            ? dynamic_cast<ota::IOTAProject*>(f.Host().ModuleOf(f.UPath("App.dpr")))
                  ->ProjectOptions()
            : nullptr;
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->GetOptionValue(u"MapFile"), ota::Variant(3));
    // 65001 is the Windows code page number of UTF-8.
    EXPECT_EQ(options->GetOptionValue(u"CodePage"), ota::Variant(65001));
}

TEST_F(WizletPlugin, AFailedBuildStopsTheRefreshWithoutTheClosingQuestion) {
    f.OpenApp();
    f.ScriptStartDialog();
    f.SetBuildsFail(true);
    // A Yes is ready although no question is expected. If the closing question did appear, it
    // would be recorded and the editor would start, so both checks below would catch it.
    vcl::TScriptedQuestionHandler answers{vcl::mrYes};
    f.Host().ClickMenuItem({u"Idiomatix", u"Start project localization..."});
    EXPECT_TRUE(answers.Questions().empty());
    EXPECT_FALSE(fs::exists(f.Path("App.ntv.lng")));
    EXPECT_FALSE(fs::exists(f.EditorFolder() + "/args.txt"));
}

TEST_F(WizletPlugin, SettingsAreSavedOnUnloadAndAReinstallRebuildsTheProjectList) {
    TVLocProject* p = f.LocalizeApp();
    ASSERT_NE(p, nullptr);
    // The new base is set in memory; the file is read after Unload, which is the step that has to
    // write it. 41000 then travels through App.plo and is read back by the second Load.
    p->SetRSIDBase(41000);
    f.Unload();
    EXPECT_NE(testsupport::ReadText(f.Path("App.plo")).find("RSIDBase=41000"), std::string::npos);
    // The project stayed open in the host while the package was out and no open event follows, so
    // the plug-in has to find it among the modules already open.
    ASSERT_TRUE(f.Load());
    ASSERT_NE(f.ActiveProject(), nullptr);
    EXPECT_EQ(f.ActiveProject()->RSIDBase(), 41000);
    EXPECT_TRUE(f.ActiveProject()->LocEnabled());
    f.Host().CloseModule(f.UPath("App.dpr"));
    EXPECT_EQ(LanguageWizard()->IDENotifier().Projects().Count(), 0);
}

TEST_F(WizletPlugin, ADamagedSettingsFileIsNamedAndItsProjectLeftOut) {
    // The file has to be there before OpenApp, because opening the project is what reads it.
    // "many" cannot be read as a number, which makes the value bad while the section and key are
    // well formed.
    testsupport::WriteText(f.Path("App.plo"), "[Main]\nRSIDBase=many\n");
    vcl::TScriptedQuestionHandler answers;
    f.OpenApp();
    ASSERT_EQ(answers.Questions().size(), 1u);
    EXPECT_EQ(answers.Questions()[0].Caption, u"Idiomatix Error");
    EXPECT_NE(answers.Questions()[0].Text.find(f.UPath("App.dpr")), UnicodeString::npos);
    EXPECT_EQ(f.ActiveProject(), nullptr);
    // The damaged text has to survive unchanged, so the user can still repair it; writing defaults
    // over it would lose the other settings.
    EXPECT_EQ(testsupport::ReadText(f.Path("App.plo")), "[Main]\nRSIDBase=many\n");
}

// ---- renames

class WizletRenames : public WizletPlugin {
  protected:
    // The base SetUp goes first, as LocalizeApp needs the loaded plug-in. It leaves a localized
    // project with a native file and at least one build behind, so the tests below compare build
    // counts with a starting value and not with zero.
    void SetUp() override {
        WizletPlugin::SetUp();
        ASSERT_NE(f.LocalizeApp(), nullptr);
    }
    // Looks in the file on disk through LoadNative, so a rename counts once it is saved. A
    // component without a Caption property gives false even if it is in the file.
    bool Has(const char16_t* form, const char16_t* component) {
        auto s = LoadNative(f);
        return s->FindProperty(form, component, u"Caption") != nullptr;
    }
};

TEST_F(WizletRenames, AComponentAndThenItsFormAreRenamedInTheNativeFile) {
    ASSERT_TRUE(Has(u"MainForm", u"GreetLabel"));
    f.Host().RenameComponent(f.UPath("Main.pas"), u"GreetLabel", u"HelloLabel");
    EXPECT_TRUE(Has(u"MainForm", u"HelloLabel"));
    EXPECT_FALSE(Has(u"MainForm", u"GreetLabel"));
    // The form is renamed between two renames of the same component. The last one has to be filed
    // under StartForm; a plug-in still using the form's old name would miss the entry.
    f.Host().RenameComponent(f.UPath("Main.pas"), u"MainForm", u"StartForm");
    f.Host().RenameComponent(f.UPath("Main.pas"), u"HelloLabel", u"WelcomeLabel");
    EXPECT_TRUE(Has(u"StartForm", u"WelcomeLabel"));
    EXPECT_FALSE(Has(u"MainForm", u"HelloLabel"));
}

TEST_F(WizletRenames, ASameNamedFormOfAnotherProjectIsLeftAlone) {
    // A second localized project with a form of the same name, active, not holding the unit.
    const std::string other = f.Root() + "/Other";
    // The copy brings the same MainForm and GreetLabel entries along, but Main.pas is not copied
    // and the project is opened with an empty unit list. Choosing the project by form name or by
    // being active would therefore change the wrong file.
    fs::create_directories(other);
    fs::copy_file(f.Path("App.dpr"), other + "/App.dpr");
    fs::copy_file(f.Path("App.ntv.lng"), other + "/App.ntv.lng");
    ota::IOTAProject* second = f.Host().OpenProject(U(other + "/App.dpr"), {});
    f.Host().SetActiveProject(second);
    ASSERT_NE(f.ActiveProject(), nullptr);
    // Makes sure the second project is one the plug-in works on; if it were ignored, its unchanged
    // file would prove nothing.
    ASSERT_TRUE(f.ActiveProject()->LocEnabled());
    const auto before = testsupport::ReadBytes(other + "/App.ntv.lng");
    f.Host().RenameComponent(f.UPath("Main.pas"), u"GreetLabel", u"HelloLabel");
    EXPECT_TRUE(Has(u"MainForm", u"HelloLabel"));
    EXPECT_EQ(testsupport::ReadBytes(other + "/App.ntv.lng"), before);
}

TEST_F(WizletRenames, TheNativeFileReadAgainStaysWritable) {
    // As Resweep reads it again when it is given the language folder.
    f.Unload();
    // A project object of the test's own, made after the plug-in is gone. SaveHeader then writes
    // to the same file that LoadNativeLF has just read, so it throws if reading left the file
    // unfit for writing.
    TVLocProject p(f.UPath("App.dpr"), lplAuto, phTool);
    p.LoadNativeLF();
    EXPECT_NO_THROW(p.NativeLF()->SaveHeader(p.GetNativeLFName()));
}

TEST_F(WizletRenames, SettingsAndExtractionRunWhatFollowsAnOk) {
    const size_t builds = f.Host().BuildModes().size();
    // One handler spans all three clicks and collects their questions, which is why the end of the
    // test looks at the last one and not at the first.
    vcl::TScriptedQuestionHandler answers;
    f.Host().ClickMenuItem({u"Idiomatix", u"Project settings..."});
    EXPECT_EQ(f.Host().BuildModes().size(), builds); // Cancel: no refresh
    f.Dialogs().SettingsOk = true;
    f.Host().ClickMenuItem({u"Idiomatix", u"Project settings..."});
    EXPECT_GT(f.Host().BuildModes().size(), builds); // "Refresh after save" preset ticked

    // Localizing may have saved the project already, so the count is taken here and has to grow
    // after the extraction.
    const int saves = f.Host().SaveCount(f.UPath("App.dpr"));
    f.Dialogs().ExtractResult = vcl::mrOk;
    f.Host().ClickMenuItem({u"Idiomatix", u"Extract hardcoded strings..."});
    EXPECT_GT(f.Host().SaveCount(f.UPath("App.dpr")), saves);
    EXPECT_NE(std::find(f.Dialogs().OfferedUnits.begin(), f.Dialogs().OfferedUnits.end(),
                        f.UPath("Main.pas")),
              f.Dialogs().OfferedUnits.end());
    ASSERT_FALSE(answers.Questions().empty());
    EXPECT_EQ(answers.Questions().back().Caption, u"Language Wizard");
    EXPECT_EQ(answers.Questions().back().Text, SScanningComplete);
}

TEST_F(WizletRenames, SwitchingTheNativeLanguageAsksFirst) {
    TVLocProject* p = f.ActiveProject();
    idiomatix::TLangFile native(p->GetNativeLFName(), true);
    idiomatix::TLocStorage s;
    native.Load(&s, -1, {});
    // AddLanguage gives the column of the new language, and Save below writes that column to the
    // German file. 1031 is the Windows locale identifier of German, 0x0407.
    const int column = s.AddLanguage(0, 1031);
    auto german = idiomatix::TLangFile::CreateInMem();
    german->SetLocale(1031);
    german->SetLangEnglishName(u"German");
    german->SetVersion(native.Version());
    german->SetFileName(p->GetLFNameByLocale(1031));
    german->Save(&s, column, true);

    // Opening the menu after the German file is saved lets the list of languages pick it up.
    f.Host().OpenMenu(u"Idiomatix");
    vcl::TMenuItem* languages =
        f.Host().FindMenuItem({u"Idiomatix", u"Switch native language to:"});
    ASSERT_EQ(Captions(languages), (std::vector<UnicodeString>{u"English", u"German"}));
    EXPECT_FALSE(languages->Items(1)->Checked());
    // Taken once the German file exists, so any difference after Cancel comes from the click.
    const auto before = wizlettest::FolderState(f.ProjectDir());
    vcl::TScriptedQuestionHandler answers{vcl::mrCancel};
    f.Host().ClickMenuItem({u"Idiomatix", u"Switch native language to:", u"German"});
    ASSERT_EQ(answers.Questions().size(), 1u);
    EXPECT_NE(answers.Questions()[0].Text.find(u"Native language now will be \"German\""),
              UnicodeString::npos);
    EXPECT_EQ(wizlettest::FolderState(f.ProjectDir()), before);
    // The Cancel has been used up, so this answer meets the second click. The locale is then read
    // from the file on disk: 1031 in place of 1033.
    answers.AddAnswer(vcl::mrOk);
    f.Host().ClickMenuItem({u"Idiomatix", u"Switch native language to:", u"German"});
    EXPECT_EQ(idiomatix::TLangFile(p->GetNativeLFName(), true).Locale(), 1031u);
}

// ---- builds and commands

TEST_F(WizletRenames, AGoodBuildIsFollowedByARefreshOnTheTimerAndAFailedOneIsNot) {
    TVLocProject* p = f.ActiveProject();
    TVLocProjectOptions o = p->Options();
    p->SetOptions(o.Include(loAutoRefresh));
    auto* app = dynamic_cast<ota::IOTAProject*>(f.Host().ModuleOf(f.UPath("App.dpr")));
    vcl::TTimer& timer = LanguageWizard()->AutoRefreshTimer();
    EXPECT_EQ(timer.Interval(), 50u);

    // The failed build comes first, while the timer is still off. After a good build an enabled
    // timer would not tell which of the two had started it.
    f.SetBuildsFail(true);
    app->ProjectBuilder()->BuildProject(ota::cmOTAMake, true, false);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_FALSE(p->Updating());

    f.SetBuildsFail(false);
    // With the native file gone, finding it at the end proves that the refresh wrote it.
    fs::remove(f.Path("App.ntv.lng"));
    app->ProjectBuilder()->BuildProject(ota::cmOTAMake, true, false);
    EXPECT_TRUE(p->Updating());
    ASSERT_TRUE(timer.Enabled());
    const size_t builds = f.Host().BuildModes().size();
    // The test fires the timer by hand and does not wait the 50 ms. Until then the project is
    // marked as updating; the tick has to stop the timer, clear the mark and leave the build count
    // as it was.
    timer.Tick();
    EXPECT_FALSE(timer.Enabled());
    EXPECT_FALSE(p->Updating());
    // The refresh read what the build made, without building again.
    EXPECT_EQ(f.Host().BuildModes().size(), builds);
    EXPECT_TRUE(fs::exists(f.Path("App.ntv.lng")));
}

TEST_F(WizletRenames, PackingOnAFailingBuildRestoresOnlyTheTwoAutoRemoveBits) {
    TVLocProject* p = f.ActiveProject();
    TVLocProjectOptions o = p->Options();
    // Exclude changes o in place. Both options start switched off, so either one found on at the
    // end was left behind by packing.
    o.Exclude(loAutoRemoveProperties);
    o.Exclude(loAutoRemoveResStrings);
    p->SetOptions(o);
    f.SetBuildsFail(true);
    // The build changes another option on its way; that change stays.
    f.Host().DuringBuild = [&](ota::IOTAProject&) {
        TVLocProjectOptions now = p->Options();
        p->SetOptions(now.Include(loDumpDRC));
    };
    vcl::TScriptedQuestionHandler answers{vcl::mrOk};
    ASSERT_TRUE(f.Host().ClickMenuItem({u"Idiomatix", u"Pack language files"}));
    ASSERT_EQ(answers.Questions().size(), 1u);
    EXPECT_EQ(answers.Questions()[0].Text, u"All unused items will be deleted. Continue?");
    EXPECT_FALSE(p->HasOption(loAutoRemoveProperties));
    EXPECT_FALSE(p->HasOption(loAutoRemoveResStrings));
    EXPECT_TRUE(p->HasOption(loDumpDRC));
}

TEST_F(WizletRenames, AClickDuringABuildDoesNothing) {
    int clicksDuringBuild = 0;
    // The callback clicks the same command again from inside its own build. If that click started
    // a refresh, its build would call back here and the counter would pass 1.
    f.Host().DuringBuild = [&](ota::IOTAProject&) {
        ++clicksDuringBuild;
        f.Host().ClickMenuItem({u"Idiomatix", u"Refresh language files"});
    };
    vcl::TScriptedQuestionHandler answers;
    f.Host().ClickMenuItem({u"Idiomatix", u"Refresh language files"});
    // One refresh, one build: the click inside it started nothing.
    EXPECT_EQ(clicksDuringBuild, 1);
    EXPECT_TRUE(answers.Questions().empty());
}

TEST_F(WizletRenames, ALockedExecutableIsNamedAndNothingChanges) {
    // The open stream denies writing to others, as Windows does for a program that is running. It
    // has to live until the end of the test, past the click.
    rtl::TFileStream running(f.UPath("App.exe"), rtl::fmOpenRead | rtl::fmShareDenyWrite);
    const auto before = wizlettest::FolderState(f.ProjectDir());
    vcl::TScriptedQuestionHandler answers;
    f.Host().ClickMenuItem({u"Idiomatix", u"Refresh language files"});
    ASSERT_EQ(answers.Questions().size(), 1u);
    EXPECT_EQ(answers.Questions()[0].Caption, u"Idiomatix Error");
    EXPECT_NE(answers.Questions()[0].Text.find(f.UPath("App.exe")), UnicodeString::npos);
    EXPECT_EQ(wizlettest::FolderState(f.ProjectDir()), before);
}

TEST_F(WizletRenames, AMissingEditorOrToolIsReported) {
    // The folders go after SetUp has localized the project, so the commands are enabled and fail
    // when they look for their programs.
    fs::remove_all(f.EditorFolder());
    fs::remove_all(f.ToolFolder());
    TVLocProject* p = f.ActiveProject();
    // Sends the refresh through the external tool; the missing tool then has to be reported before
    // any file of the project is touched.
    p->SetUseResweep(true);
    const auto before = wizlettest::FolderState(f.ProjectDir());
    vcl::TScriptedQuestionHandler answers;
    f.Host().ClickMenuItem({u"Idiomatix", u"Run Lexibench"});
    f.Host().ClickMenuItem({u"Idiomatix", u"Refresh language files"});
    ASSERT_EQ(answers.Questions().size(), 2u);
    // The questions stand in the order of the clicks: the editor first, then the tool.
    EXPECT_EQ(answers.Questions()[0].Text,
              u"Cant run Lexibench at path: " + U(f.EditorFolder()) + u"/lexibench.exe");
    EXPECT_EQ(answers.Questions()[1].Text,
              u"Cannot find Resweep at " + U(f.ToolFolder()) + u"/utils\\resweep\\resweep.exe");
    EXPECT_EQ(wizlettest::FolderState(f.ProjectDir()), before);
}

// ---- the refresh through the tool

class WizletResweep : public testing::Test {
  protected:
    // A project folder with a blank and a language folder ending in "\".
    TWizletFixture f{"My App"};
};

TEST_F(WizletResweep, TheToolGetsItsArgumentVectorsIntact) {
    ASSERT_TRUE(f.Load());
    TVLocProject* p = f.LocalizeApp();
    ASSERT_NE(p, nullptr);
    p->SetUseResweep(true);
    // The blank forces quotes around the argument, and a backslash right before the closing quote
    // would escape that quote under the Windows rules. It has to be doubled on the command line so
    // that the tool receives a single one and the next argument stays separate.
    p->SetLangDir(u"lang dir\\");
    // Drops what earlier runs recorded, so the list compared below belongs to this refresh alone.
    fs::remove(f.ToolFolder() + "/runs.txt");
    vcl::TScriptedQuestionHandler answers;
    f.Host().ClickMenuItem({u"Idiomatix", u"Refresh language files"});
    EXPECT_TRUE(answers.Questions().empty());
    const std::string project = f.Path("App.dpr"), exe = "-pefile:" + f.Path("App.exe");
    const std::string langDir = "-langdir:" + f.Path("lang dir\\");
    // Three runs of five entries, 15 in all: the project, the executable, the language folder and
    // the action, then the "--" that the recorder puts after each run.
    EXPECT_EQ(f.ToolRuns(),
              (std::vector<std::string>{project, exe, langDir, "-action:init", "--",    //
                                        project, exe, langDir, "-action:perform", "--", //
                                        project, exe, langDir, "-action:finalize", "--"}));
}

TEST_F(WizletResweep, AForeignToolRunsOnlyAfterAYesThatIsRemembered) {
    ASSERT_TRUE(f.Load());
    TVLocProject* p = f.LocalizeApp();
    ASSERT_NE(p, nullptr);
    const std::string foreign = f.Root() + "/elsewhere/resweep";
    TWizletFixture::WriteRecorder(foreign, f.Root() + "/foreign.txt");
    p->SetUseResweep(true);
    p->SetResweepPath(U(foreign));
    const auto before = wizlettest::FolderState(f.ProjectDir());
    {
        vcl::TScriptedQuestionHandler answers; // the default answer, No
        f.Host().ClickMenuItem({u"Idiomatix", u"Refresh language files"});
        ASSERT_EQ(answers.Questions().size(), 1u);
        // The default button is No, so pressing Enter without reading does not start the program.
        EXPECT_EQ(answers.Questions()[0].DefaultButton, vcl::mbNo);
        EXPECT_NE(answers.Questions()[0].Text.find(U(foreign)), UnicodeString::npos);
    }
    EXPECT_FALSE(fs::exists(f.Root() + "/foreign.txt"));
    EXPECT_EQ(wizlettest::FolderState(f.ProjectDir()), before);
    {
        // A fresh handler for each click keeps the counts apart: one question for the refused
        // refresh, one for the accepted one, none for the third.
        vcl::TScriptedQuestionHandler answers{vcl::mrYes};
        f.Host().ClickMenuItem({u"Idiomatix", u"Refresh language files"});
        EXPECT_EQ(answers.Questions().size(), 1u);
    }
    {
        vcl::TScriptedQuestionHandler answers; // remembered: not asked again
        f.Host().ClickMenuItem({u"Idiomatix", u"Refresh language files"});
        EXPECT_TRUE(answers.Questions().empty());
    }
    EXPECT_TRUE(fs::exists(f.Root() + "/foreign.txt"));
    // The yes is the user's, not the project's.
    f.Unload();
    const std::string settings = testsupport::ReadText(f.Path("App.plo"));
    // Finding UseResweep=1 shows that the settings were really written, which gives the missing
    // entry on the next line its meaning: the consent does not travel with the project file.
    EXPECT_NE(settings.find("UseResweep=1"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("Trusted"), std::string::npos) << settings;
}

TEST_F(WizletResweep, AFailingToolIsShownAndStopsTheRefresh) {
    ASSERT_TRUE(f.Load());
    TVLocProject* p = f.LocalizeApp();
    ASSERT_NE(p, nullptr);
    // Replaces the tool by one that records its arguments and then ends with code 100. This
    // follows LocalizeApp, so the project is prepared before the tool starts failing.
    TWizletFixture::WriteRecorder(f.ToolFolder() + "/utils/resweep/resweep.exe",
                                  f.ToolFolder() + "/runs.txt", 100);
    fs::remove(f.ToolFolder() + "/runs.txt");
    p->SetUseResweep(true);
    vcl::TScriptedQuestionHandler answers;
    f.Host().ClickMenuItem({u"Idiomatix", u"Refresh language files"});
    ASSERT_EQ(answers.Questions().size(), 1u);
    EXPECT_EQ(answers.Questions()[0].Text, u"Resweep ended with exit code 100");
    // A complete refresh would leave 15 entries, as in the test of the argument vectors; five mean
    // that the perform and finalize runs did not follow.
    EXPECT_EQ(f.ToolRuns().size(), 5u); // one run, "-action:init", then the refresh stopped
}

} // namespace
