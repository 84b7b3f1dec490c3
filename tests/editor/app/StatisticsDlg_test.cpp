// The language statistics without a window: the counters over a small project and the text
// each counter label shows.
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "editor/app/StatisticsDlg.h"
#include "editor/core/Exchange_support.h"

using namespace lexibench;
using edtest::TItemSpec;

namespace {

// Checks the label text and the counting behind it separately: StatisticsText gets bare numbers,
// while CountLanguage runs over a small opened project. Percentages round halves to the even
// neighbour, so 1 of 8 (12.5) shows 12% and 3 of 8 (37.5) shows 38%. With zero items the text is
// the count alone, as no share can be computed.
TEST(StatisticsText, SharesRoundToTheNearestAndHalvesToEven) {
    struct Case {
        int count, items;
        const char16_t* expected;
    };
    for (const Case& c : {Case{3, 4, u"3 (75%)"}, Case{1, 4, u"1 (25%)"}, Case{0, 4, u"0 (0%)"},
                          Case{1, 8, u"1 (12%)"}, Case{3, 8, u"3 (38%)"}, Case{1, 3, u"1 (33%)"},
                          Case{2, 3, u"2 (67%)"}, Case{1, 200, u"1 (0%)"}, Case{3, 200, u"3 (2%)"},
                          Case{0, 0, u"0"}}) {
        SCOPED_TRACE(testing::Message() << c.count << " of " << c.items);
        EXPECT_EQ(StatisticsText(c.count, c.items), c.expected);
    }
}

TEST(CountLanguage, CountsEachKindByTheTranslationAndTheUntranslatableMark) {
    testsupport::TTempDir dir;
    // The four captions give three translated and one untranslated property. Of the two strings,
    // SHi is translated, while SBye counts as untranslatable only and is not added to the
    // untranslated ones, although its translation is empty.
    const std::vector<TItemSpec> items = {
        {"form", "Form1.Label1.Caption", u"One", u"Eins", true},
        {"form", "Form1.Label2.Caption", u"Two", u"Zwei", true},
        {"form", "Form1.Label3.Caption", u"Three", u"Drei", true},
        {"form", "Form1.Label4.Caption", u"Four", u"", false},
        {"unit", "Strings.SBye", u"Bye", u"", false, 8},
        {"unit", "Strings.SHi", u"Hi", u"Hallo", true},
    };
    edtest::TOpenProject open(dir, items);
    const TLanguageCounts c = CountLanguage(*open.project, 1);
    EXPECT_EQ(std::vector<int>({c.trProp, c.uProp, c.utrProp, c.propCount}),
              std::vector<int>({3, 1, 0, 4}));
    EXPECT_EQ(std::vector<int>({c.trConst, c.uConst, c.utrConst, c.constCount}),
              std::vector<int>({1, 0, 1, 2}));
    EXPECT_EQ(std::vector<int>({c.trExt, c.uExt, c.utrExt, c.extCount}),
              std::vector<int>({0, 0, 0, 0}));
    // The totals are the sums over the three kinds: 3+1+0 translated, 1+0+0 untranslated, 0+1+0
    // untranslatable, and 4+2+0 items in all.
    EXPECT_EQ(std::vector<int>({c.trTotal, c.uTotal, c.utrTotal, c.allTotal}),
              std::vector<int>({4, 1, 1, 6}));
}

} // namespace
