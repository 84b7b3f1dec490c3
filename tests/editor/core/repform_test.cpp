/*
 * Exercises the repository window's logic on data alone, creating no window. The
 * RepositoryWindowCore tests run free functions against a real repository in a temporary folder,
 * filling it with locales and words and then checking the columns, rows, cells and deletions that
 * come back. The RepositoryWindowRules tests need no repository: they pass plain values, or a path
 * for a small ini file, and check visibility, command states, sorting and text shortening.
 */
#include "editor/core/repform.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/TestSupport.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "vprocs/VLocales.h"

using namespace lexibench;
using rtl::UnicodeString;

namespace {

// Each test gets its own folder and an empty, open repository. rep is declared after dir, so it is
// destroyed first, while dir still exists.
class RepositoryWindowCore : public ::testing::Test {
  protected:
    void SetUp() override {
        rep = std::make_unique<TVLangRepository>(rtl::Utf8ToUnicode(dir.Path("rep.lr")));
        rep->CreateRepository();
        rep->Open();
    }
    testsupport::TTempDir dir;
    std::unique_ptr<TVLangRepository> rep;
};

TEST_F(RepositoryWindowCore, ColumnsAreNamedByLocaleAndRowsFollowTheRecords) {
    // The number column is there before any locale is added.
    EXPECT_EQ(RepositoryColumns(*rep).size(), 1u);
    rep->Append();
    rep->Post();
    EXPECT_TRUE(RepositoryRows(*rep).empty()); // no language field: no rows
    // The record posted above already took WordID 1, so the word added next becomes record 2 and
    // shows up in rows[1].
    rep->AddLocales({1033, 1031});
    rep->AddEditWord(1033, 1031, u"Open", u"\u00d6ffnen", {});
    const auto columns = RepositoryColumns(*rep);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].Name, u"0");
    EXPECT_EQ(columns[0].Caption, u"#");
    EXPECT_EQ(columns[2].Name, u"1031");
    EXPECT_EQ(columns[2].Caption, vprocs::LocaleLangName(1031));
    const auto rows = RepositoryRows(*rep);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (std::vector<UnicodeString>{u"2", u"Open", u"\u00d6ffnen"}));
}

TEST_F(RepositoryWindowCore, CellsAreStoredByWordIDAndColumnsChangeLocale) {
    rep->AddLocales({1033, 1031});
    const int id = AppendEmptyRecord(*rep);
    EXPECT_EQ(id, 1);
    EXPECT_TRUE(StoreRepositoryCell(*rep, id, 1031, u"Neu"));
    EXPECT_EQ(StoredRepositoryCell(*rep, id, 1031), u"Neu");
    // An unknown id is refused, not created: the store returns false and a later read gives an
    // empty text.
    EXPECT_FALSE(StoreRepositoryCell(*rep, 99, 1031, u"Lost"));
    EXPECT_EQ(StoredRepositoryCell(*rep, 99, 1031), u"");

    // Reopening makes the checks below use what was stored. The changed field keeps position 2 and
    // its text "Neu".
    ChangeColumnLocale(*rep, 1031, 2055);
    rep->Close();
    rep->Open();
    EXPECT_EQ(rep->Fields()[2]->FieldName(), "2055");
    EXPECT_EQ(StoredRepositoryCell(*rep, id, 2055), u"Neu");

    const int second = AppendEmptyRecord(*rep);
    vcl::TScriptedQuestionHandler questions;
    // The result is 3 although two records exist, because id 42, which has no record, is counted
    // too.
    EXPECT_EQ(DeleteRepositoryRecords(*rep, {id, 42, second}), 3);
    EXPECT_EQ(rep->RecordCount(), 0);
    EXPECT_TRUE(questions.Questions().empty());
}

TEST_F(RepositoryWindowCore, LocaleCandidatesShareTheirPrimaryLanguage) {
    rep->AddLocales({1031, 2055, 1036});
    EXPECT_EQ(RepLocaleCandidates(*rep, 1031), (std::vector<uint32_t>{1031}));
    // A locale without a column comes first, followed by the columns with the same low 10 bits:
    // 3079, 1031 and 2055 are 0xC07, 0x407 and 0x807, while 1036 is 0x40C and stays out.
    EXPECT_EQ(RepLocaleCandidates(*rep, 3079), (std::vector<uint32_t>{3079, 1031, 2055}));
    EXPECT_FALSE(RepLangPropAllowed(*rep, 1036));
    EXPECT_TRUE(RepLangPropAllowed(*rep, 1033));
}

TEST(RepositoryWindowRules, HiddenColumnsFile) {
    testsupport::TTempDir dir;
    const UnicodeString ini = RepositorySettingsFile(rtl::Utf8ToUnicode(dir.Path("default.lr")));
    EXPECT_EQ(ini, rtl::Utf8ToUnicode(dir.Path("default.ini")));
    SaveHiddenColumns(ini, {u"1031", u"1036"});
    // A hidden column is a key with an empty value, so the names are carried by the keys alone.
    EXPECT_EQ(testsupport::ReadText(dir.Path("default.ini")), "[Invisible]\r\n1031=\r\n1036=\r\n");
    EXPECT_EQ(ReadHiddenColumns(ini), (std::vector<UnicodeString>{u"1031", u"1036"}));
    // Saving an empty list removes the file, and reading the absent file then gives an empty list.
    SaveHiddenColumns(ini, {});
    EXPECT_FALSE(rtl::FileExists(ini));
    EXPECT_TRUE(ReadHiddenColumns(ini).empty());
}

TEST(RepositoryWindowRules, TheLastVisibleLanguageStays) {
    TRepColumnVisibility v(3);
    EXPECT_TRUE(v.AllDown());
    EXPECT_TRUE(v.SetVisible(0, false));
    EXPECT_FALSE(v.AllDown());
    EXPECT_TRUE(v.SetVisible(1, false));
    // Columns 0 and 1 are hidden by now, so hiding column 2 would leave none: the call returns
    // false and changes nothing.
    EXPECT_FALSE(v.SetVisible(2, false));
    EXPECT_TRUE(v.Visible(2));
    EXPECT_EQ(v.VisibleCount(), 1);
    v.ShowAll();
    EXPECT_TRUE(v.AllDown());
}

TEST(RepositoryWindowRules, StatesSortingAndShortTexts) {
    const auto none = RepCommandStates(0, 0, false, 0, 0);
    EXPECT_FALSE(none.AddRecord);
    EXPECT_FALSE(none.DeleteRecords);
    EXPECT_FALSE(none.SelectAll);
    const auto several = RepCommandStates(4, 2, true, 2, 3);
    EXPECT_TRUE(several.DeleteLanguages);
    EXPECT_FALSE(several.Properties);
    EXPECT_EQ(several.DeleteLanguagesCaption, u"Delete Languages");
    EXPECT_EQ(several.DeleteRecordsCaption, u"Delete records");
    const auto one = RepCommandStates(4, 2, true, 1, 1);
    EXPECT_TRUE(one.Properties);
    EXPECT_EQ(one.DeleteLanguagesCaption, u"Delete Language");
    EXPECT_EQ(one.DeleteRecordsCaption, u"Delete record");
    // The zero-based position 0 is shown as 1.
    EXPECT_EQ(RepStatusText(0, 5), u"  1 / 5");

    const std::vector<UnicodeString> a{u"10", u"open"}, b{u"9", u"Open"}, c{u"2", u"Zoo"};
    EXPECT_GT(RepGridCompareRows(a, b, {{0, false}}), 0); // numbers, not texts
    EXPECT_GT(RepGridCompareRows(a, b, {{1, false}}), 0); // equal without case: by WordID
    EXPECT_LT(RepGridCompareRows(a, c, {{1, false}}), 0);
    // The flag in the sort key reverses the order: "open" sorts before "Zoo" ascending and after
    // it here.
    EXPECT_GT(RepGridCompareRows(a, c, {{1, true}}), 0);
    EXPECT_EQ(RepGridCompareRows(a, a, {{1, false}, {0, true}}), 0);

    const UnicodeString sixty(60, u'x');
    // The dots count towards the limit: 47 characters and 3 dots make 50.
    EXPECT_EQ(RepShortText(sixty, RepLabelTextLimit), UnicodeString(47, u'x') + u"...");
    // "\r\n" is one line break and gives one comma, as do a lone "\n" and a lone "\r".
    EXPECT_EQ(RepShortText(u"a\r\nb\nc\rd", RepLabelTextLimit), u"a,b,c,d");
    // A limit of 0 turns cutting off, so all 60 characters and the comma remain.
    EXPECT_EQ(RepShortText(sixty + u"\n", 0), sixty + u",");
    EXPECT_EQ(RepLocaleLabel(1033), u"( " + vprocs::LocaleEngName(1033) + u" )");
}

} // namespace
