// The batch translation of language files from the repository ("-translate:").
#include <gtest/gtest.h>

#include <string>

#include "editor/core/EditorCore_support.h"
#include "editor/core/Global.h"
#include "editor/core/langrep.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "runtime/LocLangFile.h"

using namespace lexibench;
using edtest::TItemSpec;
using rtl::U;

namespace {

// The repository holds plain Open, so these menu texts match only when the ampersand and the dots
// are set aside for the lookup and put back around the translation.
const UnicodeString kOpenMenu = u"&Open...";
const UnicodeString kOeffnenMenu = u"&\u00d6ffnen...";

// Native, then the German and the French text before the run.
const std::vector<TItemSpec> Items = {
    {"form", "Form1.Button1.Caption", kOpenMenu, u"", false},
    {"form", "Form1.Label1.Caption", u"Save", u"Save", false, idiomatix::LOC_ATTR_UNTRANSLATABLE},
    {"unit", "U.Close", u"Close", u"Zu", true},
    {"unit", "U.Exit", u"Exit", u"Raus", true},
    {"unit", "U.Empty", u"", u"", false},
    {"group", "G.Open", u"Open", u"", false},
};

// The start-up variables of one run, cleared again afterwards.
struct TTranslateVariables {
    // CmdConfigFile is not set here because just one test needs it, but the destructor clears it
    // with the others. These are globals, so a value left behind would reach the next test.
    TTranslateVariables(const std::string& project, const std::string& langs,
                        const std::string& repository) {
        CmdProjectFile = U(project);
        CmdTranslateLangs = U(langs);
        CmdRepository = U(repository);
    }
    ~TTranslateVariables() {
        CmdProjectFile = CmdTranslateLangs = CmdRepository = CmdConfigFile = u"";
    }
};

// Sets up one native file with German, French and Italian translations beside it, plus a
// repository with a few words. A test sets the variables, runs TranslateLanguageFiles and reads
// the language files back.
class BatchTranslate : public ::testing::Test {
  protected:
    void SetUp() override {
        edtest::WriteProject(U(native), U(german), Items);
        // The native texts of the French and Italian projects go to separate files, so the shared
        // Proj.ntv.lng written above is not replaced. 0x40C is 1036 and 0x410 is 1040.
        edtest::WriteProject(U(dir.Path("French.EN.lng")), U(french), Items, 0x40C, u"French");
        edtest::WriteProject(U(dir.Path("Italian.EN.lng")), U(italian), Items, 0x410, u"Italian");
        MarkVerified(german, u"U", u"Close");
        // English only as its primary language, French only as its primary language.
        TVLangRepository rep(U(repository));
        rep.CreateRepository();
        rep.Open();
        // 12 is the primary language of French, as 1036 & 0x3FF = 12. German has its full locale,
        // so one run covers both the exact match and the fallback. Italian has no field at all.
        rep.AddLocales({9, 1031, 12});
        rep.AddEditWord(9, 1031, u"Open", u"\u00d6ffnen", {});
        rep.AddEditWord(9, 12, u"Open", u"Ouvrir", {});
        for (const auto& [en, de] :
             {std::pair{u"Close", u"Schlie\u00dfen"}, std::pair{u"Save", u"Speichern"},
              std::pair{u"Exit", u"Beenden"}})
            rep.AddEditWord(9, 1031, en, de, {});
        rep.AddEditWord(9, 12, u"Exit", u"Quitter", {});
        // A record without an English text must not be taken for the empty native text.
        rep.Append();
        rep.SetWord(1031, u"Leer");
        rep.Post();
    }

    void MarkVerified(const std::string& file, const UnicodeString& unit,
                      const UnicodeString& name) {
        // Uses a project of its own and closes it, so the mark is on disk before the batch run
        // opens the file.
        TLEProject project;
        project.Open(U(native), false, true);
        project.OpenLanguage(U(file), false);
        project.FindConstant(unit, name)
            ->Values()
            .Items(1)
            ->SetAttribute(idiomatix::LOC_ATTR_VERIFIED, true);
        // The mark has to be saved, or the later check of a verified text would prove nothing.
        ASSERT_TRUE(project.SaveLanguage(1));
        project.Close(false);
    }

    // The value of an item in a language file, read back from disk.
    UnicodeString Value(const std::string& file, const char* section, const UnicodeString& owner,
                        const UnicodeString& name) {
        TLEProject project;
        project.Open(U(native), false, true);
        project.OpenLanguage(U(file), true);
        const std::string kind = section;
        // The casts give the branches a common pointer type. For a form, owner is the component
        // within Form1; otherwise it is the unit or the group.
        TLocItem* item =
            kind == "form"   ? static_cast<TLocItem*>(project.FindProperty(u"Form1", owner, name))
            : kind == "unit" ? static_cast<TLocItem*>(project.FindConstant(owner, name))
                             : project.FindExtItem(owner, name);
        // The text is copied before Close, because the item belongs to the project.
        const UnicodeString value = item->Values().Items(1)->Value();
        project.Close(false);
        return value;
    }

    edtest::TSealedRegistry registry;
    testsupport::TTempDir dir;
    std::string native = dir.Path("Proj.ntv.lng");
    std::string german = dir.Path("Proj.de.lng");
    std::string french = dir.Path("Proj.fr.lng");
    std::string italian = dir.Path("Proj.it.lng");
    std::string repository = dir.Path("rep.lr");
};

TEST_F(BatchTranslate, TranslatesTheNamedFilesThroughLocaleFallbacksAndTheCore) {
    // Taken before the run, to show that a file not named in the list stays the same byte for
    // byte.
    const rtl::TBytes italianBefore = testsupport::ReadBytes(italian);
    {
        // No file matches xx, and that is neither an error nor a question to the user.
        TTranslateVariables vars(native, "de,fr,xx", repository);
        vcl::TScriptedQuestionHandler questions;
        EXPECT_TRUE(TranslateLanguageFiles());
        EXPECT_TRUE(questions.Questions().empty());
        EXPECT_EQ(ActiveProject, nullptr);
    }
    // The lookup for &Open... finds Open, and the result &Öffnen... carries the original ampersand
    // and dots.
    EXPECT_EQ(Value(german, "form", u"Button1", u"Caption"), kOeffnenMenu);
    EXPECT_EQ(Value(french, "form", u"Button1", u"Caption"), u"&Ouvrir...");
    EXPECT_EQ(Value(german, "form", u"Label1", u"Caption"), u"Save"); // untranslatable
    EXPECT_EQ(Value(german, "unit", u"U", u"Close"), u"Zu");          // verified
    EXPECT_EQ(Value(french, "unit", u"U", u"Close"), u"Zu");          // no French text
    EXPECT_EQ(Value(german, "unit", u"U", u"Exit"), u"Beenden");      // TranslateAll
    EXPECT_EQ(Value(french, "unit", u"U", u"Exit"), u"Quitter");
    EXPECT_EQ(Value(german, "unit", u"U", u"Empty"), u"");
    EXPECT_EQ(Value(german, "group", u"G", u"Open"), u""); // external: not translated
    EXPECT_EQ(testsupport::ReadBytes(italian), italianBefore);
}

TEST_F(BatchTranslate, ConfigurationTurnsOffTranslatedValuesAndTheCore) {
    // With TranslateAll off, Raus stays although the repository offers Beenden. With Smart off,
    // &Open... has no exact match, so the caption stays empty.
    testsupport::WriteText(dir.Path("batch.ini"), "[Translate]\nTranslateAll=0\nSmart=0\n");
    // The keyword for all files is accepted in upper case here and in lower case in the next test.
    TTranslateVariables vars(native, "ALL", repository);
    CmdConfigFile = U(dir.Path("batch.ini"));
    EXPECT_TRUE(TranslateLanguageFiles());
    EXPECT_EQ(Value(german, "form", u"Button1", u"Caption"), u"");
    EXPECT_EQ(Value(german, "unit", u"U", u"Exit"), u"Raus");
    EXPECT_EQ(Value(italian, "unit", u"U", u"Exit"), u"Raus");
}

TEST_F(BatchTranslate, FileSelectionLeavesOutTheNativeFiles) {
    testsupport::WriteText(dir.Path("Proj.old.ntv.lng"), "x");
    const auto files = TranslationFiles(U(native), u"all");
    // The folder also holds French.EN.lng and Italian.EN.lng, which do not share the project's
    // name, and a second native file. That leaves de, fr and it.
    ASSERT_EQ(files.size(), 3u);
    for (const auto& f : files)
        EXPECT_EQ(rtl::Pos(u".ntv.", f), 0) << rtl::UnicodeToUtf8(f);
    // Naming ntv explicitly does not bring the native files in either.
    EXPECT_EQ(TranslationFiles(U(native), u"ntv,de").size(), 1u);
}

TEST_F(BatchTranslate, AMissingRepositoryIsCreatedAndAnUnopenableOneReported) {
    {
        // Neither folder exists yet, so the run has to create them together with the table.
        TTranslateVariables vars(native, "de", dir.Path("new/sub/rep.lr"));
        EXPECT_TRUE(TranslateLanguageFiles());
        EXPECT_TRUE(rtl::FileExists(U(dir.Path("new/sub/rep.lr"))));
    }
    // The new repository is empty, so nothing was translated; the prepared one would have given
    // Beenden.
    EXPECT_EQ(Value(german, "unit", u"U", u"Exit"), u"Raus");
    // A regular file stands where a folder is needed, so the repository cannot be created below
    // it.
    testsupport::WriteText(dir.Path("plain"), "x");
    TTranslateVariables vars(native, "de", dir.Path("plain/rep.lr"));
    vcl::TScriptedQuestionHandler questions;
    EXPECT_FALSE(TranslateLanguageFiles());
    ASSERT_EQ(questions.Questions().size(), 1u);
    EXPECT_EQ(questions.Questions()[0].DlgType, vcl::mtError);
}

TEST_F(BatchTranslate, AnErrorWhileTranslatingIsReported) {
    // The native file does not exist. The run reports this once, returns false and leaves no
    // active project behind.
    TTranslateVariables vars(dir.Path("Missing.ntv.lng"), "de", repository);
    vcl::TScriptedQuestionHandler questions;
    EXPECT_FALSE(TranslateLanguageFiles());
    EXPECT_EQ(questions.Questions().size(), 1u);
    EXPECT_EQ(ActiveProject, nullptr);
}

// Close has two translations, and the current text wins when it is one of them. Without a match
// the result is empty, not the current text, so the caller can tell that nothing was found.
TEST(RepositoryTranslator, KeepsTheCurrentTextWhenTheRepositoryHoldsIt) {
    testsupport::TTempDir dir;
    TVLangRepository rep(U(dir.Path("r.lr")));
    rep.CreateRepository();
    rep.Open();
    rep.AddLocales({1033, 1031});
    rep.AddEditWord(1033, 1031, u"Open", u"\u00d6ffnen", {});
    rep.AddEditWord(1033, 1031, u"Close", u"Schlie\u00dfen", {});
    rep.AddEditWord(1033, 1031, u"Close", u"Zumachen", {});
    TRepositoryTranslator translator(rep, 1033, 1031, true);
    EXPECT_EQ(translator.Translate(u"Close", u"Zumachen"), u"Zumachen");
    EXPECT_EQ(translator.Translate(u"open", u""), u"\u00d6ffnen"); // case-insensitive
    // Leading blanks and the colon are kept around the translated word.
    EXPECT_EQ(translator.Translate(u"  Open:", u"x"), u"  \u00d6ffnen:");
    EXPECT_EQ(translator.Translate(u"Exit", u"x"), u"");
    EXPECT_EQ(translator.NativeLocale(), 1033u);
    // Without core matching, Open: is looked up as it stands and the record for Open does not
    // count.
    TRepositoryTranslator strict(rep, 1033, 1031, false);
    EXPECT_EQ(strict.Translate(u"Open:", u""), u"");
    // A native locale without a field gives an empty result here, where GetWord would throw.
    TRepositoryTranslator noField(rep, 1049, 1031, true);
    EXPECT_EQ(noField.Translate(u"Open", u""), u"");
}

} // namespace
