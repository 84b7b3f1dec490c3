/*
 * Checks how a project object reads its settings, finds its files and writes both back, mostly by
 * writing small text files and opening a project on them. The constructor does the reading, so the
 * settings file, the native language file and the registry entries must be in place before Open is
 * called. The destructor matters as well: it saves changed settings of a localized project, and
 * several tests rely on a temporary object being destroyed at the end of its statement. The
 * remaining tests cover file names derived from the main source, moving and deleting the language
 * files, form hooks and the lookup in a project list.
 */
#include "wizard/LWLocPrj.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "runtime/LocCommon.h"
#include "vprocs/VLocales.h"
#include "wizard/WizardProject_support.h"

using namespace wizlet;
using testsupport::ReadText;
using wizardtest::TProjectFolder;
using wizardtest::WriteLangFile;

namespace {

// Turns names into plain strings, so they can be compared with the folder's paths and printed when
// a check fails.
std::string Utf8(const rtl::UnicodeString& s) {
    return rtl::UnicodeToUtf8(s);
}

// Starts with a bare main source and no settings file. Tests add what they need before they open
// the project.
class LocProjectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Delphi projects read the IDE options when they are opened and throw if the entries are
        // missing.
        wizardtest::InstallIDERegistry();
        folder.Write("App.dpr", "program App;\nbegin\nend.\n");
    }
    // The caller owns the project. In an expression such as Open()->SetMaxConstLen(7) it is
    // destroyed at the semicolon, and with it go any changes that are not saved by then.
    std::unique_ptr<TVLocProject> Open(const std::string& file = "App.dpr",
                                       TLocPrjLang lang = lplAuto) {
        return std::make_unique<TVLocProject>(folder.UPath(file), lang);
    }
    void WritePlo(const std::string& text) { folder.Write("App.plo", text); }

    TProjectFolder folder;
};

TEST_F(LocProjectTest, WithoutSettingsFileTheNewProjectDefaultsApply) {
    // The presence of this file is what makes the project count as localized, and it also supplies
    // the base language checked below.
    WriteLangFile(folder.UPath("App.ntv.lng"), 1031, u"German", true);
    auto p = Open();
    EXPECT_TRUE(p->LocEnabled());
    // 63 is 1 + 2 + 4 + 8 + 16 + 32, so exactly the six lowest options are set.
    EXPECT_EQ(p->Options().Mask(), 63u);
    EXPECT_EQ(p->Edition(), lePro);
    EXPECT_EQ(p->ResUnitFileName(), u"PrjConst.pas");
    EXPECT_EQ(p->BaseLocale(), 1031);
    EXPECT_EQ(p->BaseLangEnglishName(), u"German");
    EXPECT_EQ(p->BaseLangLocalizedName(), u"German (own)");
    rtl::TStringList rules;
    idiomatix::LoadDefaultPropRules(rules);
    EXPECT_TRUE(p->PropRules().Equals(rules));
    ASSERT_EQ(p->ExcludeRules().Count(), 3);
    EXPECT_EQ(p->ExcludeRules()[1], u"FieldByName(");
    EXPECT_GT(p->SubstProps().Count(), 0);
}

// A settings file that is present but empty gives other values than no file at all. The edition,
// for example, is leStandard here and lePro without the file.
TEST_F(LocProjectTest, AMainSectionWithoutKeysGivesTheReaderDefaults) {
    WritePlo("[Main]\n");
    auto p = Open();
    for (TVLocProjectOption o :
         {loAutoAddAPI, loProcessOnlyProjectUnits, loAutoRemoveProperties, loAutoRemoveResStrings,
          loRebuildPrj, loCompressLangFiles, loMergeRSDuplicates, loLinkLangs})
        EXPECT_TRUE(p->HasOption(o)) << int(o);
    for (TVLocProjectOption o : {loCreateNTV, loAutoRefresh, loNoMapFile, loIgnoreAsync, loDumpDRC})
        EXPECT_FALSE(p->HasOption(o)) << int(o);
    EXPECT_EQ(p->Edition(), leStandard);
    // With neither a key nor a native language file to tell the language, English is assumed.
    EXPECT_EQ(p->BaseLocale(), 9);
    EXPECT_EQ(p->BaseLangEnglishName(), u"English");
    EXPECT_EQ(p->BaseLangLocalizedName(), u"English");
    EXPECT_EQ(p->RSIDBase(), 50000);
    EXPECT_EQ(p->MaxConstLen(), 32);
    EXPECT_EQ(p->RSNamePrefix(), u"S");
    EXPECT_EQ(p->DRCConstProcessing(), emFromEnd);
    // Filling in defaults does not count as a change, so opening a project gives the destructor
    // nothing to save.
    EXPECT_FALSE(p->Modified());
    // Without a [SubstProps] section the defaults are loaded.
    EXPECT_GT(p->SubstProps().Count(), 0);
}

// One settings text together with the unit name it must lead to.
struct TKeyCase {
    const char* lines;
    const char* expected; // ResUnitFileName
};

TEST_F(LocProjectTest, ResourceUnitNameTakesLegacyKeyAndExtension) {
    // A name without extension gets ".pas", while "Strings.rc" keeps its own. An empty
    // ResUnitFileName falls back to ConstUnitName, whose surrounding spaces are trimmed. With
    // neither key the default name applies.
    const TKeyCase cases[] = {
        {"ResUnitFileName=MyConsts\n", "MyConsts.pas"},
        {"ResUnitFileName=\nConstUnitName= Old.pas \n", "Old.pas"},
        {"ResUnitFileName=Strings.rc\n", "Strings.rc"},
        {"", "PrjConst.pas"},
    };
    for (const TKeyCase& c : cases) {
        WritePlo(std::string("[Main]\n") + c.lines);
        // The project is destroyed at the end of this statement, before the next case overwrites
        // the settings file.
        EXPECT_EQ(Utf8(Open()->ResUnitFileName()), c.expected) << c.lines;
    }
}

TEST_F(LocProjectTest, OptionFlagsReadZeroFalseAndAbsence) {
    // "0" and "False" in any letter case switch an option off, and other text such as "yes" or "1"
    // switches it on. AddLocAPI and RebuildPrj are on by default and CreateNTV is off, so these
    // three show that the written value wins.
    WritePlo("[Main]\nAddLocAPI=False\nRebuildPrj=0\nCompressLF=yes\nCreateNTV=1\n"
             "AutoRefresh=FALSE\nDumpDRC=\nProcessFrf=1\nUseResweep=0\nEdition=1\n");
    auto p = Open();
    EXPECT_FALSE(p->HasOption(loAutoAddAPI));
    EXPECT_FALSE(p->HasOption(loRebuildPrj));
    EXPECT_TRUE(p->HasOption(loCompressLangFiles));
    EXPECT_TRUE(p->HasOption(loCreateNTV));
    EXPECT_FALSE(p->HasOption(loAutoRefresh));
    // The key is there but has no value, and the result is the same as for a missing key.
    EXPECT_FALSE(p->HasOption(loDumpDRC));
    EXPECT_TRUE(p->ProcessFRFiles());
    EXPECT_FALSE(p->UseResweep());
    EXPECT_EQ(p->Edition(), lePro);
}

TEST_F(LocProjectTest, LinkedLanguageGivenByNumberTakesTheLocaleName) {
    // An entry is a bare locale number or a number, a colon and a name. The quotes keep the second
    // entry together, as its name contains a space.
    WritePlo("[Main]\nLinkedLangs=1031,\"1036:French (France)\"\n");
    auto p = Open();
    ASSERT_EQ(p->LinkedLanguages().Count(), 2);
    EXPECT_EQ(p->LinkedLanguages()[0], vprocs::LocaleEngName(1031));
    // The locale number is stored as the object of the list entry, beside the name shown as its
    // text.
    EXPECT_EQ(vprocs::ObjectToLCID(p->LinkedLanguages().Objects(0)), 1031u);
    EXPECT_EQ(p->LinkedLanguages()[1], u"French (France)");
    EXPECT_EQ(vprocs::ObjectToLCID(p->LinkedLanguages().Objects(1)), 1036u);
}

TEST_F(LocProjectTest, NonNumericNumberNamesTheKey) {
    // The second character is the letter O and not a zero, so the value is not a number. The
    // constructor throws, and the message must quote key and value so that the user can find the
    // line.
    WritePlo("[Main]\nRSIDBase=5O000\n");
    try {
        Open();
        FAIL() << "no error";
    } catch (const ELocProjectError& e) {
        EXPECT_NE(Utf8(e.Message()).find("RSIDBase=5O000"), std::string::npos) << e.what();
    }
}

TEST_F(LocProjectTest, LegacyRulesSectionFillsEmptyPropertyRules) {
    // The new section holds nothing but a blank line and counts as empty, so the rules come from
    // the old one. Leading spaces belong to a rule and are kept.
    WritePlo("[Main]\n[PropRules]\n\n[Rules]\n+*.Caption\n  -TLabel.Hint\n[SubstProps]\n");
    auto p = Open();
    ASSERT_EQ(p->PropRules().Count(), 2);
    EXPECT_EQ(p->PropRules()[1], u"  -TLabel.Hint");
    // The section exists without lines, so the list stays empty. The defaults are loaded only when
    // the section is missing altogether.
    EXPECT_EQ(p->SubstProps().Count(), 0);
}

TEST_F(LocProjectTest, SavedSettingsReadBackAndParseAsIni) {
    // Placed in the folder that LangDir names, so that the project is localized when opened.
    WriteLangFile(folder.UPath("Lang/App.ntv.lng"), 1049, u"Russian", true);
    WritePlo("[Main]\nLangDir=Lang\n");
    {
        auto p = Open();
        ASSERT_TRUE(p->LocEnabled());
        p->SetOptions(TVLocProjectOptions{loCreateNTV, loDumpDRC, loLinkLangs});
        p->SetEdition(leStandard);
        p->SetResUnitType(rutRC);
        p->SetRSIDBase(40000);
        p->SetMaxConstLen(12);
        p->SetTransliterationMode(tlmCyrillic);
        p->SetDRCConstProcessing(emFromBegining);
        p->SetProcessFRComponents(true);
        p->SetProcessFRFiles(true);
        p->SetFRFilesPath(u"Reports");
        p->SetProcessRBFiles(true);
        p->SetRBFilesPath(u"C:\\Rtm");
        p->SetUseResweep(true);
        p->SetResweepPath(u"C:\\Tools\\Resweep.exe");
        p->SetResUnitFileName(u"Texts.rc");
        p->SetRSNamePrefix(u"rs");
        p->SetRSPrefixWithUnitName(true);
        // The comma inside the name checks the quoting: unquoted, the entry would be read back as
        // two languages.
        p->LinkedLanguages().AddObject(u"German, Swiss", vprocs::LCIDToObject(2055));
        p->ExcludedForms().Add(u"AboutBox");
        p->ExcludedUnits().Add(u"RC");
        p->AddUnits().Add(u"Extra.pas");
        p->ExcludeRules().Clear();
        p->ExcludeRules().Add(u"Format(*");
        p->PropRules().Clear();
        p->PropRules().Add(u"+TButton.Caption");
        p->SubstProps().Clear();
        p->SubstProps().Add(u"Items=Strings");
        p->SetBaseLocale(1049);
        p->SetBaseLangEnglishName(u"Russian");
        EXPECT_TRUE(p->Modified());
        p->SaveLocOptions();
        // After an explicit save the object is unchanged again, so its destructor at the end of
        // this block has no reason to write the file a second time.
        EXPECT_FALSE(p->Modified());
    }
    const std::string text = ReadText(folder.Path("App.plo"));
    ASSERT_FALSE(text.empty());
    // 0xEF is the first byte of the UTF-8 byte-order mark.
    EXPECT_NE(uint8_t(text[0]), 0xEF) << "no byte-order mark";
    // A backward search from position 0 can match only at the start, so this fixes the first lines
    // of the file and their order.
    EXPECT_EQ(text.rfind("[Main]\r\nPLOVersion=2\r\nBaseLocale=1049\r\nBaseEngName=Russian\r\n", 0),
              0u);
    EXPECT_NE(text.find("AutoRefresh=0\r\nMergeDupRS=0\r\nLinkLangs=1\r\n"), std::string::npos);
    // Rules are written as bare lines without keys, and a blank line separates the sections.
    EXPECT_NE(text.find("\r\n\r\n[PropRules]\r\n+TButton.Caption\r\n\r\n[SubstProps]\r\n"),
              std::string::npos);

    // A second object has to get everything from the file, as the first one has been destroyed.
    auto p = Open();
    EXPECT_EQ(p->Options(), (TVLocProjectOptions{loCreateNTV, loDumpDRC, loLinkLangs}));
    EXPECT_EQ(p->Edition(), leStandard);
    EXPECT_EQ(p->LangDir(), u"Lang");
    EXPECT_EQ(p->ResUnitType(), rutRC);
    EXPECT_EQ(p->RSIDBase(), 40000);
    EXPECT_EQ(p->MaxConstLen(), 12);
    EXPECT_EQ(p->TransliterationMode(), tlmCyrillic);
    EXPECT_EQ(p->DRCConstProcessing(), emFromBegining);
    EXPECT_TRUE(p->ProcessFRComponents());
    EXPECT_TRUE(p->ProcessFRFiles());
    EXPECT_EQ(p->FRFilesPath(), u"Reports");
    EXPECT_TRUE(p->ProcessRBFiles());
    EXPECT_EQ(p->RBFilesPath(), u"C:\\Rtm");
    EXPECT_TRUE(p->UseResweep());
    EXPECT_EQ(p->ResweepPath(), u"C:\\Tools\\Resweep.exe");
    EXPECT_EQ(p->ResUnitFileName(), u"Texts.rc");
    EXPECT_EQ(p->RSNamePrefix(), u"rs");
    EXPECT_TRUE(p->RSPrefixWithUnitName());
    EXPECT_EQ(p->BaseLocale(), 1049);
    ASSERT_EQ(p->LinkedLanguages().Count(), 1);
    EXPECT_EQ(p->LinkedLanguages()[0], u"German, Swiss");
    EXPECT_EQ(vprocs::ObjectToLCID(p->LinkedLanguages().Objects(0)), 2055u);
    EXPECT_EQ(p->ExcludedForms().Text(), u"AboutBox\r\n");
    EXPECT_EQ(p->ExcludedUnits().Text(), u"RC\r\n");
    EXPECT_EQ(p->AddUnits().Text(), u"Extra.pas\r\n");
    EXPECT_EQ(p->ExcludeRules().Text(), u"Format(*\r\n");
    EXPECT_EQ(p->PropRules().Text(), u"+TButton.Caption\r\n");
    EXPECT_EQ(p->SubstProps().Text(), u"Items=Strings\r\n");

    // The skip comes after the checks that need no tool, so those have run even where Python is
    // missing.
    if (!testsupport::HasTool("python3"))
        GTEST_SKIP() << "python3 missing";
    // Reads the file with an independent parser. Rule lines have no equals sign, hence
    // allow_no_value. Replacing optionxform keeps the letter case of the keys, which are lowered
    // by default, and switching interpolation off leaves percent signs alone.
    const auto parsed = testsupport::RunTool(
        "/usr/bin/python3 -c \"import configparser,sys; c=configparser.ConfigParser("
        "interpolation=None, allow_no_value=True, strict=False); c.optionxform=str; "
        "c.read(sys.argv[1], encoding='utf-8'); print(c['Main']['LinkedLangs'], "
        "c['Main']['TranslitMode'], c['Main']['RtmPath'], list(c.sections()))\" " +
        folder.Path("App.plo"));
    ASSERT_EQ(parsed.status, 0);
    // The quotes around the language are still there because this parser does not strip them. The
    // mode tlmCyrillic is stored as 1.
    EXPECT_EQ(parsed.output, "\"2055:German, Swiss\" 1 C:\\Rtm ['Main', 'PropRules', "
                             "'SubstProps', 'ExcludeForms', 'ExcludeRules', 'ExcludeUnits', "
                             "'AddUnits']\n");
}

TEST_F(LocProjectTest, ReadOnlySettingsFileIsRefused) {
    WritePlo("[Main]\n");
    rtl::SetFileReadOnly(folder.UPath("App.plo"), true);
    auto p = Open();
    try {
        p->SaveLocOptions();
        FAIL() << "saved";
    } catch (const ELocProjectError& e) {
        EXPECT_EQ(e.Message(), u"Can not save project's localization settings.\r\nFile \"" +
                                   folder.UPath("App.plo") + u"\" is read-only");
    }
    // Marks the settings as changed, so that there is something to save. SaveLocOptions throws for
    // the same file, while the variant called next must swallow the failure.
    p->SetModified(true);
    EXPECT_NO_THROW(p->SafeSaveLocOptions(false));
    rtl::SetFileReadOnly(folder.UPath("App.plo"), false);
}

TEST_F(LocProjectTest, DestructorSavesChangedSettingsOfLocalizedProject) {
    WriteLangFile(folder.UPath("App.ntv.lng"), 9, u"English", true);
    // The temporary project is destroyed at the end of this statement, and its destructor writes
    // the file that the next line reads.
    Open()->SetMaxConstLen(7);
    EXPECT_NE(ReadText(folder.Path("App.plo")).find("MaxConstLen=7\r\n"), std::string::npos);
    // Not localized: nothing is written.
    folder.Write("Other.dpr", "program Other;\n");
    // The same change, but this project has no native language file and so is not localized.
    Open("Other.dpr")->SetMaxConstLen(7);
    EXPECT_FALSE(folder.Exists("Other.plo"));
}

TEST_F(LocProjectTest, SettingsLoadTouchesNoFile) {
    WritePlo("[Main]\nLangDir=Lang\n");
    auto p = Open();
    EXPECT_FALSE(folder.Exists("Lang"));
    EXPECT_FALSE(p->LocEnabled());
    // The folder is part of the name even though it does not exist yet, so asking for the name
    // creates nothing.
    EXPECT_EQ(Utf8(p->GetNativeLFName()), folder.Path("Lang") + "\\App.ntv.lng");
}

TEST_F(LocProjectTest, ExecutableNamesFollowTheMainSource) {
    struct TCase {
        const char* file;
        const char* text;
        const char* expected;
    } cases[] = {
        {"App.dpr", "program App;\n{$E cpl}\nbegin end.\n", "App.cpl"},
        {"App.dpr", "{ comment }\nLibrary App;\nbegin end.\n", "App.dll"},
        {"App.dpr", "program App;\nbegin end.\n", "App.exe"},
        {"App.dpk", "package App;\nend.\n", "App.bpl"},
        {"App.cpp", "// PROJECT = \"Tool.ocx\"\n", "App.ocx"},
        {"App.cpp", "int main() {}\n", "App.exe"},
    };
    for (const TCase& c : cases) {
        // Most cases share the name App.dpr, so the text is written anew before each project is
        // opened.
        folder.Write(c.file, c.text);
        auto p = Open(c.file);
        EXPECT_EQ(Utf8(p->GetPEFileName()), folder.Path(c.expected)) << c.text;
    }
}

TEST_F(LocProjectTest, ProjectFileNamesGiveTheMainSource) {
    folder.Write("App.dproj", "<Project><PropertyGroup></PropertyGroup></Project>\n");
    // Without a MainSource element the main source has the project file's name with the extension
    // dpr.
    EXPECT_EQ(Utf8(Open("App.dproj")->MainSourceFileName()), folder.Path("App.dpr"));
    folder.Write("Sub/Prog.dpr", "program Prog;\n");
    // The path in MainSource is relative to the folder of the project file.
    folder.Write("Two.dproj", "<Project><MainSource>Sub/Prog.dpr</MainSource></Project>\n");
    auto two = Open("Two.dproj");
    EXPECT_EQ(Utf8(two->MainSourceFileName()), folder.Path("Sub/Prog.dpr"));
    EXPECT_TRUE(two->IsDelphi());
    folder.Write("Cb.cbproj", "<Project><MainSource>Cb.cpp</MainSource></Project>\n");
    EXPECT_FALSE(Open("Cb.cbproj")->IsDelphi());
}

TEST_F(LocProjectTest, OutputFolderAndMapName) {
    // A relative output folder is resolved against the project's folder.
    folder.Write("App.dof", "[Directories]\nOutputDir=bin\n");
    folder.Write("App.drc", "");
    auto p = Open();
    EXPECT_EQ(Utf8(p->OutputDir()), folder.Dir() + "/bin");
    EXPECT_EQ(Utf8(p->GetDRCFileName(false)), folder.Path("App.drc"));
    // Once the output folder has a map, it is preferred over the one beside the project. The
    // lookup goes to disk on each call, since the same object now gives another answer.
    folder.Write("bin/App.drc", "");
    EXPECT_EQ(Utf8(p->GetDRCFileName(false)), folder.Dir() + "/bin\\App.drc");
    auto other = Open("App.dpr");
    other->SetOutputDir(u"C:\\Out");
    EXPECT_EQ(other->OutputDir(), u"C:\\Out");
    rtl::DeleteFile(folder.UPath("App.drc"));
    rtl::DeleteFile(folder.UPath("bin/App.drc"));
    // With no map in either place, false means the file must exist and the call throws. With true
    // it returns the name beside the project instead.
    EXPECT_THROW(p->GetDRCFileName(false), ELocProjectError);
    EXPECT_EQ(Utf8(p->GetDRCFileName(true)), folder.Path("App.drc"));
}

TEST_F(LocProjectTest, LanguageFolderRelativeOrAbsolute) {
    // A path with a drive letter is taken as it stands, while a plain name is placed below the
    // project's folder.
    WritePlo("[Main]\nLangDir=C:\\Lang\n");
    EXPECT_EQ(Open()->FullLangDir(), u"C:\\Lang");
    WritePlo("[Main]\nLangDir=Lang\n");
    EXPECT_EQ(Utf8(Open()->FullLangDir()), folder.Path("Lang"));
}

TEST_F(LocProjectTest, ChangingTheLanguageFolderMovesTheProjectsFiles) {
    WriteLangFile(folder.UPath("App.ntv.lng"), 9, u"English", true);
    WriteLangFile(folder.UPath("App.deu.lng"), 1031, u"German", false);
    folder.Write("App.NTV", "image");
    folder.Write("App.leo", "view");
    folder.Write("App.ntv.ln_", "old backup");
    // Belongs to another project in the same folder. Files are picked by the project's name, so
    // this one must stay behind.
    folder.Write("Other.deu.lng", "not ours");
    auto p = Open();
    p->SetLangDir(u"Lang");
    for (const char* moved : {"App.ntv.lng", "App.deu.lng", "App.NTV", "App.leo"}) {
        EXPECT_TRUE(folder.Exists(std::string("Lang/") + moved)) << moved;
        EXPECT_FALSE(folder.Exists(moved)) << moved;
    }
    EXPECT_TRUE(folder.Exists("Other.deu.lng"));
    EXPECT_FALSE(folder.Exists("App.ntv.ln_")) << "backup removed after the header was saved";
    EXPECT_TRUE(p->LocEnabled());
    // The native file object has to follow the move, or later saves would go to the old folder.
    EXPECT_EQ(Utf8(p->NativeLF()->FileName()), folder.Path("Lang") + "\\App.ntv.lng");
    EXPECT_TRUE(p->Modified());

    rtl::TStringList langs;
    // Without flags the list leaves out the native language and holds language names. With the two
    // flags below it holds file names, and the native file comes last.
    p->GetLangList(langs, {});
    ASSERT_EQ(langs.Count(), 1);
    EXPECT_EQ(langs[0], u"German");
    EXPECT_EQ(vprocs::ObjectToLCID(langs.Objects(0)), 1031u);
    p->GetLangList(langs, {lloIncludeNative, lloFileNames});
    ASSERT_EQ(langs.Count(), 2);
    EXPECT_EQ(Utf8(langs[1]), folder.Path("Lang") + "\\App.ntv.lng");
}

TEST_F(LocProjectTest, TheToolOnlyReloadsTheNativeFileFromANewFolder) {
    WriteLangFile(folder.UPath("App.ntv.lng"), 9, u"English", true);
    WriteLangFile(folder.UPath("Lang/App.ntv.lng"), 1031, u"German", true);
    folder.Write("App.ntv.ln_", "backup");
    // Built directly because Open does not pass a host. Under phTool a new folder makes the
    // project load the native file found there and leaves the old files in place.
    TVLocProject p(folder.UPath("App.dpr"), lplAuto, phTool);
    p.SetLangDir(u"Lang");
    EXPECT_TRUE(folder.Exists("App.ntv.lng"));
    EXPECT_TRUE(folder.Exists("App.ntv.ln_"));
    // The locale changes from 9 to 1031, which shows that the file in the new folder was read.
    EXPECT_EQ(p.NativeLocale(), 1031);
    EXPECT_TRUE(p.Modified());
    p.SetLangDir(u"New");
    EXPECT_TRUE(folder.Exists("New")) << "a missing folder is created";
    // The new folder is empty, so the project no longer has a native file and stops being
    // localized.
    EXPECT_FALSE(p.LocEnabled());
}

TEST_F(LocProjectTest, DeletingLocalizationKeepsABackup) {
    WriteLangFile(folder.UPath("Lang/App.ntv.lng"), 9, u"English", true);
    folder.Write("Lang/App.NTV", "image");
    WritePlo("[Main]\nLangDir=Lang\n");
    auto p = Open();
    p->DeleteLocFiles();
    EXPECT_FALSE(folder.Exists("Lang/App.ntv.lng"));
    EXPECT_FALSE(folder.Exists("Lang/App.NTV"));
    // The native file is renamed to its backup name, not erased, whereas the image is deleted
    // outright.
    EXPECT_TRUE(folder.Exists("Lang/App.ntv.ln_"));
    EXPECT_FALSE(p->LocEnabled());
    EXPECT_EQ(Utf8(p->NativeLF()->FileName()), folder.Path("Lang") + "\\App.ntv.ln_");
    // A new object takes the backup as its native file object.
    auto again = Open();
    EXPECT_FALSE(again->LocEnabled());
    EXPECT_EQ(again->NativeLF()->Locale(), 9u);
    EXPECT_EQ(Utf8(again->NativeLF()->FileName()), folder.Path("Lang") + "\\App.ntv.ln_");
}

TEST_F(LocProjectTest, BaseLocaleFollowsIntoTheNativeFile) {
    WritePlo("[Main]\nBaseLocale=1033\n");
    auto p = Open();
    EXPECT_EQ(p->NativeLocale(), 1033);
    // As long as the native locale equals the base locale, a change of the base is passed on to
    // the native file.
    p->SetBaseLocale(1031);
    EXPECT_EQ(p->NativeLocale(), 1031);
    p->SetBaseLangEnglishName(u"German");
    EXPECT_EQ(p->NativeLF()->LangEnglishName(), u"German");
    // From here on the two differ, and the next change of the base must not overwrite the native
    // one.
    p->SetNativeLocale(1036);
    p->SetBaseLocale(1049);
    EXPECT_EQ(p->NativeLocale(), 1036) << "a native locale of its own stays";
}

TEST_F(LocProjectTest, IDEOptionsComeFromTheRegistry) {
    auto p = Open();
    EXPECT_EQ(p->IDEOptions().RootDir, u"C:\\IDE");
    EXPECT_EQ(p->IDEOptions().LibSearchPath, u"\"C:\\IDE\\lib\";\"C:\\My Libs\"");
    // The options were read when p was opened, so removing the entries shows its effect on a newly
    // opened project. The next test's SetUp installs them again.
    wizardtest::RemoveIDERegistry();
    try {
        Open();
        FAIL() << "opened";
    } catch (const ELocProjectError& e) {
        EXPECT_EQ(e.Message(), u"Delphi is not installed");
    }
    // The command-line tool reads no registry.
    EXPECT_NO_THROW(TVLocProject(folder.UPath("App.dpr"), lplAuto, phTool));
    // C++ projects neither.
    folder.Write("App.cpp", "int main() {}\n");
    EXPECT_NO_THROW(Open("App.cpp"));
}

TEST_F(LocProjectTest, FormHooksSkipExcludedForms) {
    auto p = Open();
    // The comparison ignores letter case: the entry "AboutBox" also excludes "ABOUTBOX" below.
    p->ExcludedForms().Add(u"AboutBox");
    std::vector<rtl::UnicodeString> seen;
    p->BeforeFormProcessing = [&](rtl::TObject*, const rtl::UnicodeString& name, bool&) {
        seen.push_back(name);
    };
    // Starts as false, so the true expected for MainForm must be set by the call itself, as the
    // hook leaves the flag alone.
    bool process = false;
    p->DoBeforeFormProcessing(nullptr, u"ABOUTBOX", process);
    EXPECT_FALSE(process);
    p->DoBeforeFormProcessing(nullptr, u"MainForm", process);
    EXPECT_TRUE(process);
    // The hook ran once. For an excluded form it is not called at all.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], u"MainForm");
}

TEST(LocProjectListTest, FindsProjectsIgnoringCase) {
    // This test has no fixture class, so it installs the registry entries itself.
    wizardtest::InstallIDERegistry();
    TProjectFolder folder;
    folder.Write("A.cpp", "");
    folder.Write("B.cpp", "");
    TVLocProjectList list;
    list.Add(new TVLocProject(folder.UPath("A.cpp"), lplCBuilder));
    list.Add(new TVLocProject(folder.UPath("B.cpp"), lplCBuilder));
    // The whole path is changed to upper case, folder included, and must still match. The result
    // is the position in the list, or -1 if the project is not there.
    EXPECT_EQ(list.IndexOfProjectFileName(rtl::UpperCase(folder.UPath("B.cpp"))), 1);
    EXPECT_EQ(list.IndexOfProjectFileName(u"C.cpp"), -1);
}

} // namespace
