// The host that runs plug-ins in tests: notifications in order, builds that run their command
// between the compile notifications, form editors for units with form files, renames, menu
// clicks, and exceptions of a plug-in shown as error boxes while the host goes on.
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "platform/ota/OtaHost.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"

using namespace ota;
using rtl::U;
using rtl::UnicodeString;

namespace {

// Writes down what it is told, as short lines.
class TRecorder : public TNotifierObject, public IOTAIDENotifier80, public IOTAFormNotifier {
  public:
    std::vector<std::string> Log;
    // When set, FileNotification throws after it has logged, so the log still shows that the call
    // arrived.
    bool RaiseOnFile = false;
    // Runs inside the BeforeCompile overload that takes a project and the insight flag, which lets
    // a test look at the disk at that moment. An empty function is skipped.
    std::function<void()> OnBefore;

    // Logs the code and the bare file name, without the folder, because the temporary folder
    // differs from run to run.
    void FileNotification(TOTAFileNotification code, const UnicodeString& fileName,
                          bool& cancel) override {
        Log.push_back("file " + std::to_string(code) + " " +
                      rtl::UnicodeToUtf8(rtl::ExtractFileName(fileName)));
        if (RaiseOnFile)
            throw rtl::Exception(u"Plug-in fault");
    }
    // The older overloads log lines of their own. A host that called them as well as the newest
    // one would add "before old", "after old" or "after 50" and break the exact log the build test
    // expects.
    void BeforeCompile(IOTAProject*, bool&) override { Log.push_back("before old"); }
    void BeforeCompile(IOTAProject* p, bool insight, bool&) override {
        Log.push_back("before " + rtl::UnicodeToUtf8(rtl::ExtractFileName(p->FileName())));
        if (OnBefore)
            OnBefore();
    }
    void AfterCompile(bool) override { Log.push_back("after old"); }
    void AfterCompile(bool, bool) override { Log.push_back("after 50"); }
    void AfterCompile(IOTAProject* p, bool ok, bool insight) override {
        Log.push_back(std::string("after ") + (ok ? "ok" : "failed"));
    }
    void FormActivated() override {}
    void FormSaving() override {}
    void ComponentRenamed(void*, const UnicodeString& o, const UnicodeString& n) override {
        Log.push_back("renamed " + rtl::UnicodeToUtf8(o) + " " + rtl::UnicodeToUtf8(n));
    }
};

class OtaHostTest : public testing::Test {
  protected:
    // Returns the full path of the file it wrote, so a call can stand directly as the argument of
    // an Open method.
    UnicodeString Write(const std::string& name, const std::string& text) {
        testsupport::WriteText(dir.Path(name), text);
        return dir.UnicodePath(name);
    }
    // Members are destroyed in reverse order: the host first, then the recorder, and the folder
    // last, when nobody uses its files any more.
    testsupport::TTempDir dir;
    TRecorder rec; // outlives the host, which tells it about the files it closes
    TOTAHost host;
};

TEST_F(OtaHostTest, BuildsRunTheCommandBetweenTheCompileNotifications) {
    host.AddNotifier(&rec);
    IOTAProject* p = host.OpenProject(Write("App.dpr", "program App;"), {});
    // The command sees the project's folder as its working folder.
    host.SetBuildCommand({u"/bin/sh", u"-c", u"echo built > out.txt"});
    // This check runs during the before notification, so a missing out.txt shows that the command
    // has not run yet.
    rec.OnBefore = [&] { EXPECT_FALSE(rtl::FileExists(dir.UnicodePath("out.txt"))); };
    EXPECT_TRUE(p->ProjectBuilder()->BuildProject(cmOTABuild, true, false));
    EXPECT_TRUE(rtl::FileExists(dir.UnicodePath("out.txt")));
    // The file exists from now on, so the check would fail in the next builds if it stayed in
    // place.
    rec.OnBefore = nullptr;
    // The command exits with a non-zero status, which must turn into a failed build.
    host.SetBuildCommand({u"/bin/false"});
    EXPECT_FALSE(p->ProjectBuilder()->BuildProject(cmOTAMake, true, false));
    // Having no command counts as a failed build too, and the log below shows that both
    // notifications are still sent.
    host.SetBuildCommand({});
    EXPECT_FALSE(p->ProjectBuilder()->BuildProject(cmOTAMake, true, false));
    EXPECT_EQ(rec.Log, (std::vector<std::string>{"file 1 App.dpr", "before App.dpr", "after ok",
                                                 "before App.dpr", "after failed", "before App.dpr",
                                                 "after failed"}));
    // Failed builds are recorded as well: one cmOTABuild, then two cmOTAMake.
    EXPECT_EQ(host.BuildModes(), (std::vector<TOTACompileMode>{cmOTABuild, cmOTAMake, cmOTAMake}));
}

TEST_F(OtaHostTest, AUnitWithAFormFileGetsAFormEditorWhoseNotifiersHearRenames) {
    // The form file has to be on disk before Main.pas is opened, since its presence beside the
    // unit gives the module a second editor at index 1. Tools.pas has no such file and keeps one
    // editor.
    Write("Main.dfm", "object MainForm: TMainForm\n  Caption = 'x'\nend\n");
    IOTAModule* withForm = host.OpenUnit(Write("Main.pas", "unit Main;"));
    IOTAModule* plain = host.OpenUnit(Write("Tools.pas", "unit Tools;"));
    EXPECT_EQ(plain->GetModuleFileCount(), 1);
    ASSERT_EQ(withForm->GetModuleFileCount(), 2);
    auto* form = dynamic_cast<IOTAFormEditor*>(withForm->GetModuleFileEditor(1));
    ASSERT_NE(form, nullptr);
    Variant name;
    ASSERT_TRUE(form->GetRootComponent()->GetPropValueByName(u"Name", name));
    EXPECT_EQ(VariantAsText(name), u"MainForm");

    const int index = form->AddNotifier(&rec);
    // Button1 is not in the form file, yet the notifier hears of its rename.
    host.RenameComponent(dir.UnicodePath("Main.pas"), u"Button1", u"OkButton");
    // Renaming the form itself must also change the Name that its root component reports.
    host.RenameComponent(dir.UnicodePath("Main.pas"), u"MainForm", u"StartForm");
    ASSERT_TRUE(form->GetRootComponent()->GetPropValueByName(u"Name", name));
    EXPECT_EQ(VariantAsText(name), u"StartForm");
    form->RemoveNotifier(index);
    // The notifier has been removed by its index, so this rename must leave no line in the log.
    host.RenameComponent(dir.UnicodePath("Main.pas"), u"OkButton", u"Button2");
    EXPECT_EQ(rec.Log,
              (std::vector<std::string>{"renamed Button1 OkButton", "renamed MainForm StartForm"}));
}

TEST_F(OtaHostTest, APluginsExceptionIsShownAndTheHostGoesOn) {
    // Stands in for the user, so the error box is recorded as a question and can be checked below.
    vcl::TScriptedQuestionHandler answers;
    TRecorder second;
    rec.RaiseOnFile = true;
    // The faulty recorder is registered before the second one. The second one's log therefore
    // shows that the host went on to the next notifier after the exception.
    host.AddNotifier(&rec);
    const int index = host.AddNotifier(&second);
    EXPECT_NO_THROW(host.OpenProject(Write("App.dpr", "program App;"), {}));
    ASSERT_EQ(answers.Questions().size(), 1u);
    EXPECT_EQ(answers.Questions()[0].DlgType, vcl::mtError);
    // The exception's message has no full stop; the box adds one.
    EXPECT_EQ(answers.Questions()[0].Text, u"Plug-in fault.");
    EXPECT_EQ(second.Log, std::vector<std::string>{"file 1 App.dpr"});
    // The second recorder is a local and dies before the fixture's host, so it must be taken out
    // here. Its log then stays at one line while the module closes.
    host.RemoveNotifier(index);
    host.CloseModule(dir.UnicodePath("App.dpr"));
    EXPECT_EQ(second.Log.size(), 1u);
    EXPECT_EQ(host.ModuleCount(), 0);
}

TEST_F(OtaHostTest, MenuClicksReachOnlyVisibleEnabledItems) {
    EXPECT_EQ(host.MainMenu()->Items()->Count(), 10);
    vcl::TMenuItem* tools = host.FindMenuItem({u"Tools"});
    ASSERT_NE(tools, nullptr);
    int clicks = 0;
    auto* item = new vcl::TMenuItem(nullptr);
    item->SetCaption(u"&Do it");
    item->OnClick = [&](rtl::TObject*) { ++clicks; };
    tools->Add(item);
    // Captions match with or without the ampersand on either side: "&Tools" and "Tools" find the
    // same menu, and "Do it" finds "&Do it".
    EXPECT_TRUE(host.ClickMenuItem({u"&Tools", u"Do it"}));
    item->SetEnabled(false);
    EXPECT_FALSE(host.ClickMenuItem({u"Tools", u"Do it"}));
    item->SetEnabled(true);
    // The item itself is enabled again, so it is the hidden parent that blocks the click. The
    // final count of 1 comes from the first click alone.
    tools->SetVisible(false);
    EXPECT_FALSE(host.ClickMenuItem({u"Tools", u"Do it"}));
    EXPECT_FALSE(host.ClickMenuItem({u"Tools", u"Missing"}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(OtaHostTest, GroupsGiveTheirActiveProjectAndForgetClosedOnes) {
    // The second argument lists the project's units with their form names. Main.pas is never
    // written, so the form name comes from this list and not from a file.
    IOTAProject* a = host.OpenProject(Write("A.dpr", "program A;"), {{u"Main.pas", u"MainForm"}});
    IOTAProject* b = host.OpenProject(Write("B.dpr", "program B;"), {});
    IOTAProjectGroup* group = host.OpenProjectGroup(Write("All.groupproj", ""), {a, b});
    // The group takes index 0 although both projects were opened before it.
    EXPECT_EQ(host.Modules(0), static_cast<IOTAModule*>(group));
    // Before a project is chosen, the first one in the group is the active one.
    EXPECT_EQ(group->ActiveProject(), a);
    host.SetActiveProject(b);
    EXPECT_EQ(group->ActiveProject(), b);
    // Closing the active project takes it out of the group, and the active project falls back to
    // A.
    host.CloseModule(dir.UnicodePath("B.dpr"));
    EXPECT_EQ(group->ProjectCount(), 1);
    EXPECT_EQ(group->ActiveProject(), a);
    EXPECT_EQ(a->GetModule(0)->FormName(), u"MainForm");
}

TEST_F(OtaHostTest, APackageThatIsNoLibraryIsNotLoaded) {
    // A text file with a library's extension must give false and an error text, not an exception.
    EXPECT_FALSE(host.LoadPackage(Write("wizlet.so", "not a library")));
    EXPECT_FALSE(host.PackageLoaded());
    EXPECT_FALSE(host.LastPackageError().empty());
}

TEST(OtaVariant, OptionValuesReadAsBooleansAndText) {
    EXPECT_FALSE(VariantAsBool(Variant{}));
    EXPECT_TRUE(VariantAsBool(Variant{true}));
    EXPECT_TRUE(VariantAsBool(Variant{2}));
    // Text counts as true with a space in front of it, while "yes" does not. A number is true when
    // it is 2, and an empty variant is false.
    EXPECT_TRUE(VariantAsBool(Variant{UnicodeString(u" true")}));
    EXPECT_FALSE(VariantAsBool(Variant{UnicodeString(u"yes")}));
    EXPECT_EQ(VariantAsText(Variant{3}), u"3");
    EXPECT_EQ(VariantAsText(Variant{}), u"");
}

} // namespace
