/*
 * Exercises a translation repository: a table with one record per word pairing and one text field
 * per locale. The fixture creates it in a temporary folder, and its tests run twice, once after
 * waiting for the memory index and once without waiting, so both ways of looking up must give the
 * same results. Contents are checked through an external script that reads the closed files, which
 * is why Records closes and reopens the repository around it. Separate tests cover the file name,
 * the splitting of glossary lines and a missing glossary.
 */
#include "editor/core/langrep.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "common/TestSupport.h"
#include "platform/rtl/UString.h"

using namespace lexibench;
using rtl::UnicodeString;
using vprocs::TVLocateOptions;

namespace {

const UnicodeString kOpen = u"Open";
const UnicodeString kOeffnen = u"\u00d6ffnen";

// Runs the table checker over a repository's files and returns its report; a failure when
// the checker refuses them.
nlohmann::json Checked(const std::string& tablePath) {
    const std::string script = std::string(VP_SOURCE_DIR) + "/tests/vprocs/vbase_check.py";
    // Error output is merged into the captured text so that it shows up in the failure message
    // below.
    const auto run = testsupport::RunTool("python3 " + script + " " + tablePath + " 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    // With exceptions turned off, text that is not JSON gives a discarded value instead of a
    // throw. The failed status has then already been recorded by the expectation above.
    return nlohmann::json::parse(run.output, nullptr, false);
}

// The index is built in the background, so this polls every 2 ms and gives up after 30 seconds.
// The assertion leaves just this helper; the calling test goes on.
void WaitForIndex(TVLangRepository& rep) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!rep.IsMemoryIndexBuilt() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(rep.IsMemoryIndexBuilt());
}

// A new repository with the locales given, open, its index built when asked for.
class Repository : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { Make({1033, 1031, 1036}); }

    void Make(const std::vector<uint32_t>& locales) {
        // A test may call Make again for other locales. The assignment destroys the previous
        // repository object before the new one creates its table at the same path.
        rep = std::make_unique<TVLangRepository>(rtl::Utf8ToUnicode(path));
        rep->CreateRepository();
        rep->Open();
        rep->AddLocales(locales);
        Reindex();
    }
    // Lookups go through the built index, or scan while the build has not been waited for.
    void Reindex() {
        if (GetParam())
            WaitForIndex(*rep);
    }
    // Returns one row per record with the texts in field order, here 1033, 1031, 1036. Field 0 is
    // WordID and is skipped, and a null text becomes an empty string, so rows can be compared with
    // plain literals.
    std::vector<std::vector<std::string>> Records() {
        rep->Close();
        const auto report = Checked(path);
        std::vector<std::vector<std::string>> rows;
        for (const auto& r : report["records"]) {
            std::vector<std::string> row;
            for (size_t i = 1; i < report["fields"].size(); ++i) {
                const auto& v = r["values"][report["fields"][i]["name"].get<std::string>()];
                row.push_back(v.is_null() ? std::string() : v.get<std::string>());
            }
            rows.push_back(row);
        }
        rep->Open();
        Reindex();
        return rows;
    }
    void Add(uint32_t l1, uint32_t l2, const UnicodeString& w1, const UnicodeString& w2) {
        rep->AddEditWord(l1, l2, w1, w2, {});
        Reindex();
    }

    // The declaration order matters: path is derived from dir, and rep is destroyed before the
    // folder that holds its files.
    testsupport::TTempDir dir;
    std::string path = dir.Path("default.lr");
    std::unique_ptr<TVLangRepository> rep;
};

TEST_P(Repository, AddLocalesAppendsMissingMemoFieldsOnly) {
    // 1031 and 1036 already have fields and 0 is no locale, so the table must keep its four
    // fields.
    rep->AddLocales({1031, 0, 1036});
    rep->Close();
    const auto report = Checked(path);
    ASSERT_EQ(report["fields"].size(), 4u);
    const char* names[] = {"WordID", "1033", "1031", "1036"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(report["fields"][i]["name"], names[i]);
    EXPECT_EQ(report["fields"][0]["type"], "autoinc");
    EXPECT_EQ(report["fields"][1]["type"], "widememo");
    EXPECT_EQ(report["fields"][2]["locale"], 1031);
    EXPECT_EQ(report["fields"][2]["memoryIndex"], 1);
    EXPECT_EQ(report["memoBlockSize"], 40);
    EXPECT_EQ(report["dbVersion"], 1);
}

// Adding the same pair twice leaves one record, and another translation of the same word makes a
// second. A text for a locale that is still empty goes into an existing record instead.
TEST_P(Repository, AddEditWordKeepsOnePairAndFillsMissingTexts) {
    Add(1033, 1031, kOpen, kOeffnen);
    Add(1033, 1031, kOpen, kOeffnen);
    EXPECT_EQ(Records(), (std::vector<std::vector<std::string>>{{"Open", "Öffnen", ""}}));
    Add(1033, 1031, kOpen, u"Aufmachen");
    EXPECT_EQ(Records().size(), 2u);
    Add(1033, 1036, kOpen, u"Ouvrir");
    const auto rows = Records();
    ASSERT_EQ(rows.size(), 2u);
    // Both records for Open lack a French text, so either may receive it, but not both.
    EXPECT_EQ(int(rows[0][2] == "Ouvrir") + int(rows[1][2] == "Ouvrir"), 1);
    // A pair with an empty text on either side is not stored.
    Add(1033, 1036, u"", u"Ouvrir");
    Add(1033, 1036, kOpen, u"");
    EXPECT_EQ(Records().size(), 2u);
}

TEST_P(Repository, LooksUpWordsAndPairs) {
    Add(1033, 1031, kOpen, kOeffnen);
    Add(1033, 1031, kOpen, u"Aufmachen");
    Add(1033, 1036, u"Close", u"Fermer");
    UnicodeString word;
    EXPECT_TRUE(rep->ExtractWord(1033, u"Close", 1036, word, {}));
    EXPECT_EQ(word, u"Fermer");
    EXPECT_FALSE(rep->ExtractWord(1033, u"Close", 1031, word, {})); // no German text
    EXPECT_FALSE(rep->ExtractWord(1033, u"close", 1036, word, {})); // case-sensitive
    EXPECT_TRUE(rep->ExtractWord(1033, u"close", 1036, word, {vprocs::vloCaseInsensitive}));
    EXPECT_FALSE(rep->ExtractWord(1049, u"Close", 1036, word, {})); // no such field
    EXPECT_FALSE(rep->LocateByWord(1049, u"Close", {}));

    rtl::TStringList pairs;
    // The result is 0 when pairs were found. When the word exists but has no text in the second
    // locale, it is the slot of that record, as for Close below, and an unknown second locale
    // gives 0 again. The list is emptied on each call.
    EXPECT_EQ(rep->GetPairsByWord(1033, 1031, kOpen, {}, pairs), 0);
    ASSERT_EQ(pairs.Count(), 2);
    EXPECT_NE(pairs.IndexOf(kOeffnen), -1);
    EXPECT_NE(pairs.IndexOf(u"Aufmachen"), -1);
    ASSERT_TRUE(rep->LocateByWord(1033, u"Close", {}));
    const int closeSlot = rep->Bookmark();
    EXPECT_EQ(rep->GetPairsByWord(1033, 1031, u"Close", {}, pairs), closeSlot);
    EXPECT_EQ(pairs.Count(), 0);
    EXPECT_EQ(rep->Bookmark(), closeSlot); // the cursor comes back
    EXPECT_EQ(rep->GetPairsByWord(1033, 1049, kOpen, {}, pairs), 0);
    EXPECT_EQ(pairs.Count(), 0);
}

// Lookups answer false for an unknown locale, but reading or writing a word there throws.
TEST_P(Repository, WordsOfALocaleWithoutFieldAreTheTablesError) {
    Add(1033, 1031, kOpen, kOeffnen);
    rep->First();
    EXPECT_EQ(rep->GetWord(1033), kOpen);
    try {
        rep->GetWord(1049);
        ADD_FAILURE() << "no error";
    } catch (const vprocs::EVBaseError& e) {
        EXPECT_EQ(e.Message(), u"Can't find field with locale \"1049\"");
    }
    EXPECT_THROW(rep->AddEditWord(1033, 1049, u"Save", u"x", {}), vprocs::EVBaseError);
    // The failed call must not leave the table in edit mode or a half-filled record behind, so the
    // count stays at 1.
    EXPECT_FALSE(rep->Editing());
    EXPECT_EQ(Records().size(), 1u);
}

// 9 is the primary language of 1033, since 1033 & 0x3FF = 9. The repository itself does not fall
// back from one to the other; a caller has to ask for 9.
TEST_P(Repository, FindsARecordByItsPrimaryLocaleOnly) {
    Make({9, 1031});
    Add(9, 1031, kOpen, kOeffnen);
    UnicodeString word;
    EXPECT_TRUE(rep->ExtractWord(9, kOpen, 1031, word, {}));
    EXPECT_EQ(word, kOeffnen);
    EXPECT_FALSE(rep->ExtractWord(1033, kOpen, 1031, word, {})); // fields match exactly
}

TEST_P(Repository, DeleteLocalesDropsFieldsAndTexts) {
    // The second call fills the French field of the first record, so one record holds all three
    // texts and survives the loss of the German one. 1049 has no field and is passed over.
    Add(1033, 1031, kOpen, kOeffnen);
    Add(1033, 1036, kOpen, u"Ouvrir");
    rep->DeleteLocales({1031, 1049});
    rep->Close();
    const auto report = Checked(path);
    ASSERT_EQ(report["fields"].size(), 3u);
    EXPECT_EQ(report["fields"][2]["name"], "1036");
    ASSERT_EQ(report["records"].size(), 1u);
    EXPECT_EQ(report["records"][0]["values"]["1033"], "Open");
    EXPECT_EQ(report["records"][0]["values"]["1036"], "Ouvrir");
}

// Appends raw records (one text per locale field, in field order).
void AppendRecords(TVLangRepository& rep, const std::vector<std::vector<UnicodeString>>& rows) {
    // Writing the fields directly allows duplicates and lone texts, which AddEditWord would merge
    // or refuse.
    for (const auto& row : rows) {
        rep.Append();
        // The field index is shifted by one because WordID comes first.
        for (size_t i = 0; i < row.size(); ++i)
            rep.Fields()[int(i) + 1]->SetAsWideString(row[i]);
        rep.Post();
    }
}

TEST_P(Repository, PackRemovesLoneTextsAndLaterDuplicates) {
    // Rows 1 and 6 go because they hold fewer than two texts. Rows 4 and 7 repeat row 2 and go as
    // well, while row 5 stays because its French text makes it different. The survivors keep their
    // order.
    AppendRecords(*rep, {{u"Only English", u"", u""},
                         {kOpen, kOeffnen, u""},
                         {u"Save", u"Speichern", u"Enregistrer"},
                         {kOpen, kOeffnen, u""},
                         {kOpen, kOeffnen, u"Ouvrir"},
                         {u"", u"", u""},
                         {kOpen, kOeffnen, u""}});
    Reindex();
    int calls = 0;
    rep->OnProgress = [&](rtl::TObject*, int, int, bool&) { ++calls; };
    EXPECT_TRUE(rep->Pack());
    EXPECT_GT(calls, 0);
    EXPECT_EQ(Records(),
              (std::vector<std::vector<std::string>>{{"Open", "Öffnen", ""},
                                                     {"Save", "Speichern", "Enregistrer"},
                                                     {"Open", "Öffnen", "Ouvrir"}}));
}

TEST_P(Repository, PackKeepsARecordWithoutDuplicates) {
    // A record alone with its first text must not be taken for its own duplicate.
    AppendRecords(*rep, {{kOpen, kOeffnen, u""}});
    Reindex();
    EXPECT_TRUE(rep->Pack());
    EXPECT_EQ(Records().size(), 1u);
}

TEST_P(Repository, PackStopsWhenTheHandlerSaysSo) {
    AppendRecords(*rep, {{u"a", u"", u""}, {u"b", u"", u""}, {u"c", u"", u""}});
    Reindex();
    // All three records hold a lone text. The handler asks to stop once the first has been removed
    // and the count is 2; that removal is kept and Pack returns false.
    rep->OnProgress = [&](rtl::TObject*, int, int, bool& stop) { stop = rep->RecordCount() < 3; };
    EXPECT_FALSE(rep->Pack());
    EXPECT_EQ(Records().size(), 2u);
}

// The suffix Scanning or Built in the test name tells which lookup path failed.
INSTANTIATE_TEST_SUITE_P(Index, Repository, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Built" : "Scanning"; });

TEST(LangRepository, CreateSplitsTheFileName) {
    TVLangRepository rep(u"/some/folder/default.lr");
    EXPECT_EQ(rep.TableName(), u"default.lr");
    // The first 12 characters are exactly /some/folder, so a trailing separator is accepted too.
    EXPECT_EQ(rep.DatabaseName().substr(0, 12), u"/some/folder");
    EXPECT_TRUE(rep.UseMemoryIndex());
    EXPECT_FALSE(rep.Active());
}

// Commas and tabs both separate fields, even within one line, and blanks around a field are
// dropped. Inside quotes separators are text and a doubled quote stands for one. Text after the
// closing quote is discarded, so "x" tail gives x, while quotes in the middle of an unquoted field
// are kept. A blank line has no fields at all.
TEST(LangRepository, SplitsGlossaryLines) {
    struct TCase {
        const char16_t* line;
        std::vector<UnicodeString> fields;
    };
    const TCase cases[] = {
        {u"", {}},
        {u"  \t ", {}},
        {u"Open,n,Offnen", {u"Open", u"n", u"Offnen"}},
        {u"\"Open, file\" , x \t\"Datei, offnen\"", {u"Open, file", u"x", u"Datei, offnen"}},
        {u"a\tb\tc", {u"a", u"b", u"c"}},
        {u"\"say \"\"hi\"\"\",,\"x\" tail", {u"say \"hi\"", u"", u"x"}},
        {u"line\\nbreak,,tab\\there", {u"line\nbreak", u"", u"tab\there"}},
        {u"\"q\",,5 \"in\" quotes", {u"q", u"", u"5 \"in\" quotes"}},
        {u"two,fields", {u"two", u"fields"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rtl::UnicodeToUtf8(c.line));
        EXPECT_EQ(SplitGlossaryLine(c.line), c.fields);
    }
}

TEST(LangRepository, ImportOfAMissingGlossaryIsFalse) {
    testsupport::TTempDir dir;
    TVLangRepository rep(rtl::Utf8ToUnicode(dir.Path("r.lr")));
    rep.CreateRepository();
    rep.Open();
    rep.AddLocales({1033, 1031});
    EXPECT_FALSE(rep.ImportMSGlossary(rtl::Utf8ToUnicode(dir.Path("none.csv")), 1033, 1031, {}));
    EXPECT_EQ(rep.RecordCount(), 0);
}

} // namespace
