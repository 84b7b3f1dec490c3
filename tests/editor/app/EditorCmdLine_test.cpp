/*
 * Parses editor command lines and creates new language files, checking the results in global
 * variables and on disk. The parser returns its findings through the Cmd variables and
 * EditorOptions, so the table resets the startup variables before each case and once more at the
 * end. Sibling names are checked on plain strings, without files. The creation tests work on a
 * copy of a sample native file in a temporary folder, then read the new files back directly or
 * open them as a project column.
 */
#include "editor/app/EditorCmdLine.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/TestSupport.h"
#include "editor/core/Global.h"
#include "editor/core/LEProject.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "runtime/LocLangFile.h"
#include "runtime/LocStorage.h"

namespace {

using namespace lexibench;
using rtl::UnicodeString;

// Expected paths go through the same expansion that the parser applies, so the comparisons hold
// whatever the current folder is.
UnicodeString Full(const UnicodeString& Name) {
    return ExpandLongFileName(Name);
}

// Check takes no arguments: it reads the global variables that ParseCommandLine has just set from
// Params.
struct TParseCase {
    const char* Name;
    std::vector<UnicodeString> Params;
    std::function<void()> Check;
};

TEST(EditorCmdLine, ParseTable) {
    const std::vector<TParseCase> cases = {
        {"no parameters",
         {},
         [] {
             EXPECT_TRUE(CmdNoParams);
             EXPECT_TRUE(CmdProjectFile.empty());
             EXPECT_FALSE(IsBatchRun());
         }},
        {"switches in capitals",
         {u"-LAST", u"-Lib", u"-DEBUG", u"-IDE", u"-NewLang", u"-DelAtom"},
         [] {
             EXPECT_FALSE(CmdNoParams);
             EXPECT_TRUE(CmdLast && CmdLibrary && CmdDebug && CmdFromIDE && CmdNewLang &&
                         CmdDelAtom);
             EXPECT_TRUE(CmdProjectFile.empty());
         }},
        {"option prefix in capitals",
         {u"-UILANG:deu", u"-GKEY:k1", u"-OPEN:Form1"},
         [] {
             // The prefix matches in any case, but the value behind the colon keeps its own: Form1
             // stays Form1.
             EXPECT_EQ(CmdUILang, u"deu");
             EXPECT_EQ(EditorOptions.GoogleKey, u"k1");
             EXPECT_TRUE(CmdOpen);
             EXPECT_EQ(CmdOpenItem, u"Form1");
         }},
        {"empty export value still exports",
         {u"p.ntv.lng", u"-export:"},
         [] {
             // The flag and the list are separate: an empty value still sets CmdExport, and that
             // alone makes the run a batch run.
             EXPECT_TRUE(CmdExport);
             EXPECT_TRUE(CmdExportLangs.empty());
             EXPECT_TRUE(IsBatchRun());
             EXPECT_EQ(CmdProjectFile, Full(u"p.ntv.lng"));
         }},
        {"-xml alone is no batch",
         {u"-xml"},
         [] {
             EXPECT_TRUE(CmdXML);
             EXPECT_FALSE(IsBatchRun());
         }},
        {"last value wins",
         {u"-create:deu", u"a.ntv.lng", u"-create:fra", u"b.ntv.lng"},
         [] {
             // Repeated options and repeated file names replace the earlier ones; the lists are
             // not joined, so deu is gone.
             EXPECT_EQ(CmdCreateLangs, u"fra");
             EXPECT_EQ(CmdProjectFile, Full(u"b.ntv.lng"));
         }},
        {"unknown switch is the project file",
         {u"-nosuch", u"-dlldir:/x"},
         [] {
             // A parameter that matches no switch is taken as a file name even with a leading
             // dash, and parsing goes on with the next one.
             EXPECT_EQ(CmdProjectFile, Full(u"-nosuch"));
             EXPECT_EQ(CmdDLLDir, u"/x");
             EXPECT_FALSE(IsBatchRun());
         }},
        {"a switch must match whole",
         {u"-lastx"},
         [] {
             EXPECT_FALSE(CmdLast);
             EXPECT_EQ(CmdProjectFile, Full(u"-lastx"));
         }},
        {"paths expanded, lists unchanged",
         {u"-outdir:out", u"-indir:in", u"-cfg:c.ini", u"-repository:r.lr", u"-import:deu,fra",
          u"-translate:ALL"},
         [] {
             // Options that name a file or folder are expanded to full paths. Language lists are
             // kept as typed, because deu,fra is not a path.
             EXPECT_EQ(CmdOutDir, Full(u"out"));
             EXPECT_EQ(CmdInDir, Full(u"in"));
             EXPECT_EQ(CmdConfigFile, Full(u"c.ini"));
             EXPECT_EQ(CmdRepository, Full(u"r.lr"));
             EXPECT_TRUE(CmdImport && CmdTranslate);
             EXPECT_EQ(CmdImportLangs, u"deu,fra");
             EXPECT_EQ(CmdTranslateLangs, u"ALL");
         }},
        {"default executable",
         {u"/p/App.ntv.lng", u"-syncdlls"},
         [] { EXPECT_EQ(CmdPEFile, u"/p/App.exe"); }},
        {"default executable from a language file",
         {u"-dll", u"/p/Project1.deu.lng"},
         [] { EXPECT_EQ(CmdPEFile, u"/p/Project1.exe"); }},
        {"-pefile: wins over the default",
         {u"/p/App.ntv.lng", u"-syncall", u"-PEFILE:/q/B.exe"},
         [] { EXPECT_EQ(CmdPEFile, u"/q/B.exe"); }},
        {"no default without a sync switch",
         {u"/p/App.ntv.lng", u"-export:deu"},
         [] { EXPECT_TRUE(CmdPEFile.empty()); }},
    };
    for (const TParseCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The variables are global, so without this a switch set by one case, such as CmdLast,
        // would still be set in the next.
        ResetStartupVariables();
        ParseCommandLine(c.Params);
        c.Check();
    }
    // Leaves the startup variables reset for tests that run later in the same program.
    ResetStartupVariables();
}

TEST(EditorCmdLine, SiblingFileName) {
    // The new ending replaces .lng and a .ntv before it, so the inner dot of My.App stays. In the
    // last row the only dot belongs to the folder p.d, so nothing is cut and .exe is just
    // appended.
    const struct {
        const char16_t* Name;
        const char16_t* Ext;
        const char16_t* Expected;
    } cases[] = {
        {u"/p/Project1.ntv.lng", u".exe", u"/p/Project1.exe"},
        {u"/p/My.App.ntv.lng", u".deu.lng", u"/p/My.App.deu.lng"},
        {u"/p/Project1.lng", u".deu.lng", u"/p/Project1.deu.lng"},
        {u"/p.d/Project1", u".exe", u"/p.d/Project1.exe"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SiblingFileName(c.Name, c.Ext), c.Expected) << rtl::UnicodeToUtf8(c.Name);
}

// The sample's native file, copied so that the new files land in a folder of the test's own.
class CreateLangFilesTest : public ::testing::Test {
  protected:
    testsupport::TTempDir dir_;
    // Copies the sample under the wanted name into the test's folder and returns the full path.
    // The new files are created beside the native file, so they land there as well.
    UnicodeString Native(const std::string& name) {
        testsupport::WriteBytes(dir_.Path(name), testsupport::ReadBytes(testsupport::SourcePath(
                                                     "examples/Greeter/Greeter.ntv.lng")));
        return dir_.UnicodePath(name);
    }
};

TEST_F(CreateLangFilesTest, NamesFollowTheNativeFileAndTakeItsHeader) {
    const UnicodeString native = Native("My.App.ntv.lng");
    // The list mixes a bare and a quoted entry with a space after the comma; both must yield a
    // file.
    CreateLangFiles(native, u"deu, \"fra\"");
    idiomatix::TLangFile nativeFile(native, true);
    const struct {
        const char* File;
        uint32_t Locale;
        const char16_t* English;
    } expected[] = {{"My.App.deu.lng", 1031, u"German (Germany)"},
                    {"My.App.fra.lng", 1036, u"French (France)"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.File);
        idiomatix::TLangFile file(dir_.UnicodePath(e.File), true);
        EXPECT_EQ(file.Locale(), e.Locale);
        EXPECT_EQ(file.LangEnglishName(), e.English);
        EXPECT_FALSE(file.LangLocalizedName().empty());
        EXPECT_EQ(file.Version(), nativeFile.Version());
        // The cast keeps the low 16 bits of the native locale, which is the width in which the
        // base language is compared here.
        EXPECT_EQ(file.BasedOnLangID(), uint16_t(nativeFile.Locale()));
        EXPECT_FALSE(file.IsNative());
    }
    // This name would appear if the stem were cut at its first dot instead of before .ntv.lng.
    EXPECT_FALSE(rtl::FileExists(dir_.UnicodePath("My.deu.lng")));
}

TEST_F(CreateLangFilesTest, NewFileOpensAsAnUntranslatedColumn) {
    const UnicodeString native = Native("App.ntv.lng");
    CreateLangFiles(native, u"deu");
    TLEProject project;
    project.Open(native, false, true);
    project.OpenLanguage(dir_.UnicodePath("App.deu.lng"), true);
    ASSERT_EQ(project.LangCount(), 2);
    // Items(0) below needs at least one property, so an empty list must stop the test here.
    ASSERT_GT(project.PropertyList().Count(), 0);
    const idiomatix::TLocProperty* item = project.PropertyList().Items(0);
    // An untranslated column shows the native text as its value, so the value alone does not tell
    // whether an item is translated; IsTranslated does.
    EXPECT_EQ(item->Values().Items(1)->Value(), item->MainValue()->Value());
    EXPECT_FALSE(item->IsTranslated(1));
}

TEST_F(CreateLangFilesTest, MissingNativeFileRaisesAndWritesNothing) {
    // The native file supplies the header of the new one, so without it the call has to fail
    // before App-style output such as None.deu.lng is created.
    EXPECT_ANY_THROW(CreateLangFiles(dir_.UnicodePath("None.ntv.lng"), u"deu"));
    EXPECT_FALSE(rtl::FileExists(dir_.UnicodePath("None.deu.lng")));
}

} // namespace
