// The whole road in the host: the fixture project's build links the project resource file
// into the executable with mingw-w64 and writes the map; localization is started, two languages
// are linked until the executable and the native file agree, and python3-pefile finds the
// linked languages in the executable. Through the real Resweep the same items come out.
#include <gtest/gtest.h>

#include <filesystem>

#include "WizletHost_support.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "runtime/LocLangFile.h"
#include "runtime/LocStorage.h"
#include "vprocs/VLocales.h"
#include "wizard/ide/LWMain.h"

using namespace wizlet;
using rtl::U;
using wizlettest::TWizletFixture;

namespace {

namespace fs = std::filesystem;

// SetUp saves this as App.plo before the plug-in is loaded. The two rules name the properties that
// ItemNames probes for.
constexpr const char* Settings =
    "[Main]\nEdition=1\nCreateNTV=1\nLinkLangs=1\nDumpDRC=1\nAddLocAPI=1\n[PropRules]\n"
    "+.Caption\n+.Hint\n";

// The build: the form and string table of the fixture and the project resource file, linked.
constexpr const char* BuildScript = R"(set -e
cat > main.c <<'C'
int entry(void) { return 0; }
C
cp built/res.rc all.rc
if [ -f App.vir ]; then
  x86_64-w64-mingw32-windres -J res -O rc -i App.vir -o vir.rc
  cat vir.rc >> all.rc
fi
x86_64-w64-mingw32-windres all.rc -O coff -o res.o
x86_64-w64-mingw32-gcc -Os -s -nostdlib -e entry main.c res.o -o App.exe
cp built/App.drc App.drc
)";

// BuildScript copies this text to the front of all.rc. The path of the form is relative, so
// windres must run in the project folder, where SetUp has put the converted form under built. The
// id 4000 is expected back as the constant RC.4000, while the other texts are looked up by
// constant names of the unit Main.
constexpr const char* StringTableScript = R"(LANGUAGE 0, 0
STRINGTABLE
BEGIN
  4000 "Table only"
  65530 "Hello"
  65531 "Good bye, friend"
  65532 "OK"
END
TMAINFORM RCDATA "built/mainform.bin"
)";

// Makes a language file with a single translated text. The native file is loaded into a storage, a
// column for the locale is added beside it, and just that column is saved. The native file must
// already exist and hold Main.SHello, because the found constant is used without a null test.
void WriteTranslation(const TVLocProject& p, uint16_t locale, const std::u16string& hello) {
    idiomatix::TLangFile native(p.GetNativeLFName(), true);
    idiomatix::TLocStorage s;
    native.Load(&s, -1, {});
    const int column = s.AddLanguage(0, locale);
    s.FindConstant(u"Main", u"SHello")->Values().Items(column)->SetValue(hello);
    auto lf = idiomatix::TLangFile::CreateInMem();
    lf->SetLocale(locale);
    lf->SetLangEnglishName(vprocs::LocaleEngName(locale));
    // The new file carries the native file's version, so both describe the same state of the
    // project.
    lf->SetVersion(native.Version());
    lf->SetFileName(p.GetLFNameByLocale(locale));
    lf->Save(&s, column, true);
}

// The names of the executable's RCDATA resources, as pefile reads them.
std::string RCDataNames(const std::string& exe) {
    // Type id 10 is RCDATA. The single quotes around the path keep a folder with a blank, such as
    // "Work App", in one shell argument.
    return testsupport::RunTool("/usr/bin/python3 -c \"import pefile,sys\n"
                                "pe=pefile.PE(sys.argv[1])\n"
                                "for t in pe.DIRECTORY_ENTRY_RESOURCE.entries:\n"
                                "  if t.id==10:\n"
                                "    for e in t.directory.entries:\n"
                                "      print(e.name)\" '" +
                                exe + "'")
        .output;
}

// Probes a fixed list of names in a fixed order instead of walking the storage, so two results can
// be compared directly. An item outside the list goes unnoticed. The empty component stands for
// the form itself: its caption comes out as ".Caption", that of the label as "GreetLabel.Caption".
std::vector<UnicodeString> ItemNames(const UnicodeString& nativeFile) {
    idiomatix::TLangFile lf(nativeFile, true);
    idiomatix::TLocStorage s;
    lf.Load(&s, -1, {});
    std::vector<UnicodeString> names;
    for (const char16_t* form : {u"MainForm"})
        for (const char16_t* comp : {u"", u"GreetLabel", u"OkButton"})
            for (const char16_t* prop : {u"Caption", u"Hint"})
                if (s.FindProperty(form, comp, prop))
                    names.push_back(UnicodeString(comp) + u"." + prop);
    for (const char16_t* c : {u"SHello", u"SGoodbye"})
        if (s.FindConstant(u"Main", c))
            names.push_back(c);
    if (s.FindConstant(u"RC", u"4000"))
        names.push_back(u"RC.4000");
    return names;
}

class WizardWorkflow : public testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the bodies can rely on the
        // cross compiler and the form converter.
        if (!testsupport::HasTool("x86_64-w64-mingw32-gcc") || testsupport::FormConverter().empty())
            GTEST_SKIP() << "mingw-w64 or fpc is missing";
        rtl::TBytes form;
        ASSERT_EQ(
            testsupport::ConvertForm("txt2bin", testsupport::ReadBytes(f.Path("Main.dfm")), form),
            0);
        testsupport::WriteBytes(f.Path("built/mainform.bin"), form);
        testsupport::WriteText(f.Path("built/res.rc"), StringTableScript);
        testsupport::WriteText(f.Path("build.sh"), BuildScript);
        testsupport::WriteText(f.Path("App.plo"), Settings);
        // Replaces the copying build that TWizletFixture set up, so each build now really links
        // App.exe, with App.vir in it once that file exists.
        f.Host().SetBuildCommand({u"/bin/sh", u"build.sh"});
        ASSERT_TRUE(f.Load());
    }
    // Localizes the project, then links German and French into it.
    TVLocProject* LocalizeAndLink() {
        // Null tells the caller that localization gave no project or no native file. The
        // translations are written before the languages are added to the list, so each linked
        // language has its file by the next refresh.
        TVLocProject* p = f.LocalizeApp();
        if (!p || !rtl::FileExists(p->GetNativeLFName()))
            return nullptr;
        WriteTranslation(*p, 1031, u"Hallo");
        WriteTranslation(*p, 1036, u"Bonjour");
        p->LinkedLanguages().AddObject(u"German", vprocs::LCIDToObject(1031));
        p->LinkedLanguages().AddObject(u"French", vprocs::LCIDToObject(1036));
        return p;
    }
    // The blank in the folder name takes the build, the tools and the Python call through a path
    // with a space.
    TWizletFixture f{"Work App"};
};

TEST_F(WizardWorkflow, LinkedLanguagesReachTheExecutableWithinFivePasses) {
    TVLocProject* p = LocalizeAndLink();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(
        ItemNames(p->GetNativeLFName()),
        (std::vector<UnicodeString>{u".Caption", u"GreetLabel.Caption", u"GreetLabel.Hint",
                                    u"OkButton.Caption", u"SHello", u"SGoodbye", u"RC.4000"}));
    // Builds made while localization started are already in the list, so only those after this
    // count belong to the refresh.
    const size_t buildsBefore = f.Host().BuildModes().size();
    vcl::TScriptedQuestionHandler answers;
    ASSERT_TRUE(f.Host().ClickMenuItem({u"Idiomatix", u"Refresh language files"}));
    // A refresh that goes well asks nothing; otherwise the text of the first question is printed
    // as the reason.
    EXPECT_TRUE(answers.Questions().empty())
        << rtl::UnicodeToUtf8(answers.Questions().empty() ? u"" : answers.Questions()[0].Text);
    const size_t builds = f.Host().BuildModes().size() - buildsBefore;
    // The range is one build plus at least one and at most MaxLinkPasses further ones.
    EXPECT_GE(builds, 2u);
    EXPECT_LE(builds, 1u + MaxLinkPasses);
    EXPECT_EQ(p->LinkedLanguages().Count(), 2);
    const std::string names = RCDataNames(f.Path("App.exe"));
    // The language resource shows that the linked data got in, and TMAINFORM that the form is
    // still there beside it.
    EXPECT_NE(names.find("VDR_LOC_LANGS_"), std::string::npos) << names;
    EXPECT_NE(names.find("TMAINFORM"), std::string::npos) << names;
    EXPECT_TRUE(fs::exists(f.Path("App.drc0")));
    EXPECT_TRUE(fs::exists(f.Path("App.NTV")));
}

TEST_F(WizardWorkflow, TheRealResweepGetsTheVectorsAndMakesTheSameItems) {
    // Goes up two levels from the library: build/lib/x.so leads to build/bin/Resweep.
    const std::string resweep =
        fs::path(wizlettest::WizletLibrary()).parent_path().parent_path() / "bin" / "Resweep";
    if (!fs::exists(resweep))
        GTEST_SKIP() << "Resweep is not built";
    TVLocProject* p = LocalizeAndLink();
    ASSERT_NE(p, nullptr);
    // Taken before the refresh with the tool, as the comparison value for the native file at the
    // end.
    const std::vector<UnicodeString> throughIDE = ItemNames(p->GetNativeLFName());
    // The installed tool: records its arguments, then runs the real one with them.
    const std::string record = f.ToolFolder() + "/runs.txt";
    // Overwrites the recorder that the fixture put here. The arguments are recorded before -nowait
    // is appended, so that switch doesn't show up in ToolRuns. Input comes from /dev/null, so a
    // prompt can't hang the test, and the output is kept in out.txt for the failure message.
    testsupport::WriteText(f.ToolFolder() + "/utils/resweep/resweep.exe",
                           "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                               record + "'\nprintf -- '--\\n' >> '" + record + "'\nexec '" +
                               resweep + "' \"$@\" -nowait < /dev/null >> '" + f.ToolFolder() +
                               "/out.txt' 2>&1\n");
    fs::permissions(f.ToolFolder() + "/utils/resweep/resweep.exe", fs::perms::owner_all);
    p->SetUseResweep(true);
    vcl::TScriptedQuestionHandler answers;
    ASSERT_TRUE(f.Host().ClickMenuItem({u"Idiomatix", u"Refresh language files"}));
    EXPECT_TRUE(answers.Questions().empty())
        << rtl::UnicodeToUtf8(answers.Questions().empty() ? u"" : answers.Questions()[0].Text)
        << testsupport::ReadText(f.ToolFolder() + "/out.txt");
    const std::string project = f.Path("App.dpr"), exe = "-pefile:" + f.Path("App.exe");
    const std::string langDir = "-langdir:" + rtl::UnicodeToUtf8(p->FullLangDir());
    // One refresh starts the tool twice, first with init and then with perform. Each run adds five
    // lines: three shared arguments, the action and the "--" separator.
    EXPECT_EQ(f.ToolRuns(),
              (std::vector<std::string>{project, exe, langDir, "-action:init", "--", project, exe,
                                        langDir, "-action:perform", "--"}));
    EXPECT_EQ(ItemNames(p->GetNativeLFName()), throughIDE);
    EXPECT_NE(RCDataNames(f.Path("App.exe")).find("VDR_LOC_LANGS_"), std::string::npos);
}

} // namespace
