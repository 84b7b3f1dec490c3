/*
 * Runs TRepImport over TMX and TTABLE files and compares what lands in a repository. The fixture
 * starts with an empty target; Tmx, Tu and Table build the file text, Import writes and reads it,
 * and Pairs collects the stored texts of two locales. Questions and file choices are answered by
 * scripted handlers that also record what was asked. A stopped import returns false and keeps the
 * pairs stored so far, while a file of neither format throws EImportError.
 */
#include "editor/core/RepImport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "common/TestSupport.h"
#include "editor/core/ImportDlg.h"
#include "editor/core/RepExportDlg.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "vprocs/VLocales.h"
#include "vprocs/VStrings.h"

using namespace lexibench;
using rtl::UnicodeString;

namespace {

using TPairs = std::multimap<UnicodeString, UnicodeString>;

class RepImportTest : public ::testing::Test {
  protected:
    void SetUp() override { rep = NewRepository("target.lr"); }

    std::unique_ptr<TVLangRepository> NewRepository(const std::string& name) {
        auto r = std::make_unique<TVLangRepository>(rtl::Utf8ToUnicode(dir.Path(name)));
        r->CreateRepository();
        r->Open();
        return r;
    }
    // Every record's pair of two locales (both texts non-empty).
    static TPairs Pairs(TVLangRepository& r, uint32_t l1, uint32_t l2) {
        TPairs pairs;
        // A new target has no locale fields until an import adds them, so a missing one means no
        // pairs rather than an error.
        if (!r.Fields().FindByLocale(l1, true) || !r.Fields().FindByLocale(l2, true))
            return pairs;
        for (r.First(); !r.IsEOF(); r.Next())
            if (!r.GetWord(int(l1)).empty() && !r.GetWord(int(l2)).empty())
                pairs.emplace(r.GetWord(int(l1)), r.GetWord(int(l2)));
        return pairs;
    }
    bool Import(const std::string& text) {
        // TMX and TTABLE texts both go into in.xml, so the importer has to tell them apart by
        // content, not by extension.
        testsupport::WriteText(dir.Path("in.xml"), text);
        TRepImport import(*rep, nullptr);
        return import.ImportFile(rtl::Utf8ToUnicode(dir.Path("in.xml")));
    }

    testsupport::TTempDir dir;
    std::unique_ptr<TVLangRepository> rep;
};

std::string Tmx(const std::string& units) {
    return "<?xml version=\"1.0\"?><tmx version=\"1.4\"><header/><body>" + units + "</body></tmx>";
}

// The first entry of a unit serves as the native text, the others as its translations. Texts go in
// unescaped, which the entity test needs to place its references.
std::string Tu(const std::vector<std::pair<std::string, std::string>>& tuvs) {
    std::string tu = "<tu>";
    for (const auto& [lang, seg] : tuvs)
        tu += "<tuv xml:lang=\"" + lang + "\"><seg>" + seg + "</seg></tuv>";
    return tu + "</tu>";
}

TEST_F(RepImportTest, HardTextsComeBackFromBothExportFormats) {
    auto source = NewRepository("source.lr");
    source->AddLocales({1033, 1031});
    UnicodeString controls;
    for (char16_t c = 1; c < 32; ++c)
        controls += c;
    const std::vector<UnicodeString> texts = {u"It's \"quoted\"",
                                              u"back\\slash \\n",
                                              u"line\r\nbreak",
                                              u"lone\nfeed",
                                              controls,
                                              u"\U0001F600 \u00e9 <&>",
                                              u"'"};
    for (const auto& text : texts) {
        source->Append();
        source->SetWord(1033, text);
        source->SetWord(1031, text + u"!");
        source->Post();
    }
    // The import stores line breaks as CRLF, so the lone line feed above comes back as a pair. The
    // control text holds a line feed and a carriage return that do not stand together, so its key
    // changes too and has to be normalised again for the erase below.
    TPairs expected;
    for (const auto& text : texts)
        expected.emplace(vprocs::NormalizeLineBreaks(text),
                         vprocs::NormalizeLineBreaks(text + u"!"));
    TRepExportOptions options;
    options.BaseLocale = 1033;
    options.Languages = {1031};
    vcl::TScriptedQuestionHandler questions;
    struct TCase {
        const char* file;
        bool tmx;
        TRepStrFormat style;
    };
    for (const TCase& c : {TCase{"r.tmx", true, rsfC}, TCase{"c.xml", false, rsfC},
                           TCase{"dfn.xml", false, rsfDFN}}) {
        SCOPED_TRACE(c.file);
        options.FileName = rtl::Utf8ToUnicode(dir.Path(c.file));
        options.StrFormat = c.style;
        const auto result =
            c.tmx ? ExportToTMX(*source, options) : ExportToXML(*source, options, 46382);
        // Each case gets a new target; otherwise pairs from the case before could hide a loss.
        rep = NewRepository(c.file + std::string(".lr"));
        TRepImport import(*rep, nullptr);
        EXPECT_TRUE(import.ImportFile(options.FileName));
        TPairs want = expected;
        if (c.tmx) {
            EXPECT_EQ(result.LeftOut, 1); // the control characters
            want.erase(vprocs::NormalizeLineBreaks(controls));
        }
        EXPECT_EQ(Pairs(*rep, 1033, 1031), want);
    }
}

TEST_F(RepImportTest, ImportsATmxOfTheTranslateToolkit) {
    TRepImport import(*rep, nullptr);
    vcl::TScriptedQuestionHandler questions;
    EXPECT_TRUE(
        import.ImportFile(rtl::Utf8ToUnicode(testsupport::FixturePath("tmx/po2tmx_de.tmx"))));
    EXPECT_TRUE(questions.Questions().empty());
    // The tags en and de name no region, so their ids are looked up instead of assumed to be 1033
    // and 1031.
    const uint32_t en = vprocs::ISOTagToLocale(u"en"), de = vprocs::ISOTagToLocale(u"de");
    ASSERT_NE(en, 0u);
    const TPairs pairs = Pairs(*rep, en, de);
    EXPECT_EQ(pairs.size(), 6u);
    EXPECT_EQ(pairs.find(u"Open\r\nfile")->second, u"Datei\r\n\u00f6ffnen");
    // Two records share this original; the multimap keeps both, where a map would drop one.
    EXPECT_EQ(pairs.count(u"Hello"), 2u);
}

TEST_F(RepImportTest, UnsupportedTmxCodes) {
    vcl::TScriptedQuestionHandler questions{vcl::mrOk};
    // A later unsupported code asks once and is then passed over; "zz" first stops the import.
    EXPECT_FALSE(Import(Tmx(Tu({{"en-US", "One"}, {"xx-YY", "Ein"}, {"de-DE", "Eins"}}) +
                            Tu({{"en-US", "Two"}, {"xx-YY", "Zwo"}, {"de-DE", "Zwei"}}) +
                            Tu({{"zz", "Three"}, {"de-DE", "Drei"}}) +
                            Tu({{"en-US", "Four"}, {"de-DE", "Vier"}}))));
    ASSERT_EQ(questions.Questions().size(), 2u);
    EXPECT_EQ(questions.Questions()[0].Text,
              u"Error during import. Locale <xx-YY> is not suported by your system.\r\nClick OK "
              u"to ignore the locale or Cancel to stop importing");
    EXPECT_EQ(questions.Questions()[0].Caption, u"Confirmation");
    EXPECT_EQ(questions.Questions()[0].DlgType, vcl::mtWarning);
    // A code in the first place of a unit is the native one. Without it the translations have
    // nothing to attach to, so this message offers no choice to go on.
    EXPECT_EQ(questions.Questions()[1].Text,
              u"Error during import. The native locale <zz> is not suported by your system.");
    // The stop at zz keeps what was stored before it; Four comes later and is not imported.
    EXPECT_EQ(Pairs(*rep, 1033, 1031), (TPairs{{u"One", u"Eins"}, {u"Two", u"Zwei"}}));

    rep = NewRepository("second.lr");
    // The newer handler takes the questions, though the first one still exists. Cancel at xx-YY
    // ends the import before the second unit, so Two is not stored either.
    vcl::TScriptedQuestionHandler cancel{vcl::mrCancel};
    EXPECT_FALSE(Import(
        Tmx(Tu({{"en-US", "One"}, {"xx-YY", "Ein"}}) + Tu({{"en-US", "Two"}, {"de-DE", "Zwei"}}))));
    EXPECT_EQ(cancel.Questions().size(), 1u);
    EXPECT_TRUE(Pairs(*rep, 1033, 1031).empty());
}

// Answers through the hook: records what it was asked, cancels at the pair named.
class TScriptedAddWord : public IRepositoryAddWord {
  public:
    // Each pair is expected with Plural set and no options. MR says yes even for the pair to be
    // cancelled, so only the return value false tells the importer to stop.
    bool RepositoryAddWord(uint32_t, uint32_t CurLocale, const UnicodeString& NativeText,
                           const UnicodeString& TranslatedText, vprocs::TVLocateOptions Options,
                           bool Plural, int& MR) override {
        EXPECT_TRUE(Plural);
        EXPECT_TRUE(Options.Empty());
        calls.push_back(NativeText + u"=" + TranslatedText + u"@" + rtl::IntToStr(CurLocale));
        MR = vcl::mrYes;
        return NativeText != cancelAt;
    }
    std::vector<UnicodeString> calls;
    UnicodeString cancelAt;
};

TEST_F(RepImportTest, ACancelledPairStopsTheImportAtTheNextPair) {
    TScriptedAddWord hook;
    hook.cancelAt = u"Two";
    testsupport::WriteText(dir.Path("in.tmx"),
                           Tmx(Tu({{"en-US", "One"}, {"de-DE", "Eins"}}) +
                               Tu({{"en-US", "Two"}, {"de-DE", "Zwei"}, {"fr-FR", "Deux"}}) +
                               Tu({{"en-US", "Three"}, {"de-DE", "Drei"}})));
    TRepImport import(*rep, &hook);
    EXPECT_FALSE(import.ImportFile(rtl::Utf8ToUnicode(dir.Path("in.tmx"))));
    EXPECT_EQ(import.MR(), RepImportStopped);
    // Two and Zwei still reach the hook, as that call is the one that cancels. Deux in the same
    // unit and the whole third unit do not follow. The number after @ is the locale of the
    // translation.
    EXPECT_EQ(hook.calls, (std::vector<UnicodeString>{u"One=Eins@1031", u"Two=Zwei@1031"}));
}

std::string Table(const std::string& head, const std::string& packages) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><TTABLE><HEAD>" + head +
           "<REVISION>1.0</REVISION></HEAD>" + packages + "</TTABLE>";
}

TEST_F(RepImportTest, TableImportByItsHeadLocales) {
    // The order of the TARGET-LOCALE entries gives each TRANSLATION its locale: the first is
    // German, the second French.
    const std::string head = "<BASE-LOCALE>US en</BASE-LOCALE><TARGET-LOCALE>DE de</TARGET-LOCALE>"
                             "<TARGET-LOCALE>FR fr</TARGET-LOCALE>";
    vcl::TScriptedQuestionHandler questions;
    // Both literal styles may stand in one file, even in one record. The #10 is a lone line feed
    // and comes out as CRLF. Save has an empty German text, so it shows up only in the French
    // pairs. A package without STRING is passed over without a question.
    EXPECT_TRUE(Import(
        Table(head, "<PACKAGE><STRING><ORIGINAL>\"Open\\r\\nnow\"</ORIGINAL>"
                    "<TRANSLATION>'\u00d6ffnen'#10'jetzt'</TRANSLATION></STRING></PACKAGE>"
                    "<PACKAGE><STRING><ORIGINAL>'Save'</ORIGINAL><TRANSLATION>''</TRANSLATION>"
                    "<TRANSLATION>\"Enregistrer\"</TRANSLATION></STRING></PACKAGE>"
                    "<PACKAGE><NOTSTRING><ORIGINAL>'x'</ORIGINAL></NOTSTRING></PACKAGE>")));
    EXPECT_TRUE(questions.Questions().empty());
    EXPECT_EQ(Pairs(*rep, 1033, 1031), (TPairs{{u"Open\r\nnow", u"\u00d6ffnen\r\njetzt"}}));
    EXPECT_EQ(Pairs(*rep, 1033, 1036), (TPairs{{u"Save", u"Enregistrer"}}));
}

TEST_F(RepImportTest, TableErrors) {
    struct TCase {
        std::string file;
        std::vector<vcl::TModalResult> answers;
        UnicodeString message; // the last question asked
    };
    const std::string two = "<BASE-LOCALE>US en</BASE-LOCALE><TARGET-LOCALE>DE de</TARGET-LOCALE>";
    // The third file has a literal that does not end, and the message quotes it raw. The fourth
    // has two translations for one target locale, so c, quoted already decoded, has no locale to
    // go to.
    const TCase cases[] = {
        {Table("", ""), {}, u"There are no locales to import."},
        {Table("<BASE-LOCALE>XX xx</BASE-LOCALE>", ""),
         {vcl::mrCancel},
         u"Error during import. Locale <XX xx> is not suported by your system.\r\nClick OK to "
         u"ignore the locale or Cancel to stop importing"},
        {Table(two, "<PACKAGE><STRING><ORIGINAL>'a</ORIGINAL></STRING></PACKAGE>"),
         {},
         u"Error during import. The line\r\n< 'a >\r\ncould not be imported. Process aborted."},
        {Table(two, "<PACKAGE><STRING><ORIGINAL>'a'</ORIGINAL><TRANSLATION>'b'</TRANSLATION>"
                    "<TRANSLATION>'c'</TRANSLATION></STRING></PACKAGE>"),
         {},
         u"Error during import. The line\r\n< c >\r\ncould not be imported. Process aborted."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.file);
        vcl::TScriptedQuestionHandler questions;
        for (auto a : c.answers)
            questions.AddAnswer(a);
        EXPECT_FALSE(Import(c.file));
        ASSERT_FALSE(questions.Questions().empty());
        EXPECT_EQ(questions.Questions().back().Text, c.message);
    }
    // The cases share one repository. The only pair comes from the fourth file: b was stored
    // before c stopped the import.
    EXPECT_EQ(Pairs(*rep, 1033, 1031), (TPairs{{u"a", u"b"}}));
}

// Another root, a tmx without a body, text that is no XML and a file cut off in the middle all
// give the same error. It is thrown, not shown as a question.
TEST_F(RepImportTest, FilesOfNeitherFormatAreTheWrongFormatError) {
    for (const std::string text :
         {std::string("<root><x/></root>"), std::string("<tmx><header/></tmx>"),
          std::string("not xml"), std::string("<tmx><body>")}) {
        SCOPED_TRACE(text);
        try {
            Import(text);
            ADD_FAILURE() << "no error";
        } catch (const EImportError& e) {
            EXPECT_EQ(e.Message(), SImportWrongFormat);
        }
    }
}

TEST_F(RepImportTest, HostileXmlBringsNoFileContent) {
    testsupport::WriteText(dir.Path("secret.txt"), "TOPSECRET");
    // The entity xxe stands for the contents of this file, and big uses it twice, so both direct
    // and nested use are tried. The result of Import is left open; only the stored texts count.
    const std::string file = dir.Path("secret.txt");
    Import("<?xml version=\"1.0\"?><!DOCTYPE tmx [<!ENTITY xxe SYSTEM \"file://" + file +
           "\"><!ENTITY big \"&xxe;&xxe;\">]><tmx><body>" +
           Tu({{"en-US", "&xxe;"}, {"de-DE", "a&big;"}}) + "</body></tmx>");
    // Pos counts from 1, so 0 means not found. The field check is needed because the import may
    // have added no locales.
    for (rep->First(); !rep->IsEOF(); rep->Next())
        for (uint32_t l : {1033u, 1031u})
            if (rep->Fields().FindByLocale(l, true))
                EXPECT_EQ(rtl::Pos(u"TOPSECRET", rep->GetWord(int(l))), 0);
}

TEST_F(RepImportTest, ExecuteConfirmsTheChosenFile) {
    testsupport::WriteText(dir.Path("in.tmx"), Tmx(Tu({{"en-US", "One"}, {"de-DE", "Eins"}})));
    const UnicodeString file = rtl::Utf8ToUnicode(dir.Path("in.tmx"));
    vcl::TScriptedChooserHandler chooser;
    // The file is offered twice, once for each Execute that gets as far as the question.
    chooser.AddFiles({file});
    chooser.AddFiles({file});
    TRepImport import(*rep, nullptr);
    vcl::TScriptedQuestionHandler questions{vcl::mrCancel, vcl::mrOk};
    import.Execute();
    EXPECT_TRUE(Pairs(*rep, 1033, 1031).empty());
    import.Execute();
    EXPECT_EQ(Pairs(*rep, 1033, 1031).size(), 1u);
    ASSERT_EQ(questions.Questions().size(), 2u);
    EXPECT_EQ(questions.Questions()[0].Text, u"You are about to import the file\r\n\r\n\"" + file +
                                                 u"\"\r\n\r\ninto the Repository. Continue?");
    ASSERT_EQ(chooser.Shown().size(), 2u);
    EXPECT_EQ(chooser.Shown()[0].Title, SRepImportTitle);
    EXPECT_EQ(chooser.Shown()[0].Filter, SRepImportFilter);
    // The second chooser opens in the folder of the first choice, although that import was
    // declined.
    EXPECT_EQ(chooser.Shown()[1].InitialDir, rtl::Utf8ToUnicode(dir.Dir()));
    import.Execute(); // the chooser cancels: nothing asked
    EXPECT_EQ(questions.Questions().size(), 2u);
}

} // namespace
