/*
 * Checks locale names, lookups, lists, the language tree and text conversion against fixed answers
 * and against the built-in locale table. The lists carry each LCID in the object slot beside its
 * caption, and the helpers here unpack both for comparison. The full list is the base: the
 * language, grouped and tree forms are checked as rearrangements of the same locales. The last
 * test reads strings from a fixture module and needs that file on disk.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/UString.h"
#include "platform/win/Locale.h"
#include "platform/win/LocaleTable.h"
#include "vprocs/VLocales.h"

using namespace vprocs;
using rtl::TStringList;

namespace {

std::string Utf8(const UnicodeString& s) {
    return rtl::UnicodeToUtf8(s);
}

// Keeps list order, so comparing two results also compares how the lists are arranged.
std::vector<uint32_t> Lcids(const TStringList& list) {
    std::vector<uint32_t> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(ObjectToLCID(list.Objects(i)));
    return out;
}

} // namespace

TEST(VLocales, NamesAbbreviationsAndIsoCodes) {
    struct Case {
        uint32_t lcid;
        const char* engName;
        const char* abbr;
        const char* isoTag;
        const char* isoPair;
        const char* langName;
    };
    const Case cases[] = {
        {0x0409, "English (United States)", "ENU", "en-US", "US en", "English (United States)"},
        {0x0009, "English", "EN", "en", "en", "English"},                 // primary language
        {0x0419, "Russian", "RUS", "ru-RU", "RU ru", "Russian (Russia)"}, // built-in English name
        {0x0481, "M\u0101ori (MRI)", "MRI", "mi-NZ", "NZ mi",
         "M\u0101ori (New Zealand)"}, // not built in
        {0x0417, "Romansh (RMC)", "RMC", "rm-CH", "CH rm",
         "Romansh (Switzerland)"}, // a gap of the built-in names
        {0x082C, "Azeri (Cyrillic)", "AZC", "az-AZ", "AZ az", "Azerbaijani (Cyrillic, Azerbaijan)"},
        {0x7777, " ()", "", "-", " ", ""}, // unknown to the system: no name, no abbreviation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lcid);
        EXPECT_EQ(Utf8(LocaleEngName(c.lcid)), c.engName);
        EXPECT_EQ(Utf8(AbbrByLocale(c.lcid)), c.abbr);
        // The tag puts the language first with a hyphen, the pair the country first with a blank.
        // A primary language has no country and no separator, but for an unknown locale the
        // separators stay around empty parts, which gives "-", " " and " ()".
        EXPECT_EQ(Utf8(LocaleToISOTag(c.lcid)), c.isoTag);
        EXPECT_EQ(Utf8(LocaleToISOPair(c.lcid)), c.isoPair);
        EXPECT_EQ(Utf8(LocaleLangName(c.lcid)), c.langName);
    }
    EXPECT_EQ(LocaleInfo(0x0409, 0x7FFF), u""); // an item the system does not know
    // The primary language is the low ten bits of the ID: 0x0C0A & 0x3FF = 0x0A.
    EXPECT_EQ(GetPrimaryLangID(0x0C0A), 0x0Au);
}

TEST(VLocales, LookupsByAbbreviationAndIsoCode) {
    EXPECT_EQ(LocaleByAbbr(u"enu"), 0x0409u);
    EXPECT_EQ(LocaleByAbbr(u"EN"), 0x0009u); // English has several locales: a language line exists
    EXPECT_EQ(LocaleByAbbr(u"AF"), 0u);      // Afrikaans has one: no language line
    EXPECT_EQ(LocaleByAbbr(u"AFK"), 0x0436u);
    EXPECT_EQ(LocaleByAbbr(u"QQQ"), 0u);
    // The list kind decides what can be found. By language, "AF" gives Afrikaans' only locale, as
    // no separate language line exists; in the full list "EN" gives 0, as that list holds no
    // language lines at all.
    EXPECT_EQ(LocaleByAbbrEx(u"en", llByLanguage), 0x0009u);
    EXPECT_EQ(LocaleByAbbrEx(u"AF", llByLanguage), 0x0436u);
    EXPECT_EQ(LocaleByAbbrEx(u"ENU", llAll), 0x0409u);
    EXPECT_EQ(LocaleByAbbrEx(u"EN", llAll), 0u);
    // Both ISO lookups ignore case and also accept a language alone, which gives the primary
    // language ID; an unknown tag gives 0.
    EXPECT_EQ(ISOTagToLocale(u"EN-us"), 0x0409u);
    EXPECT_EQ(ISOTagToLocale(u"en"), 0x0009u);
    EXPECT_EQ(ISOTagToLocale(u"xx-YY"), 0u);
    EXPECT_EQ(ISOPairToLocale(u"us EN"), 0x0409u);
    EXPECT_EQ(ISOPairToLocale(u"ru"), 0x0019u);
}

TEST(VLocales, CodePagesAndCharsets) {
    EXPECT_EQ(GetCodePageByLocale(1049), 1251);
    EXPECT_EQ(GetCodePageByLocale(0x0439), 0);    // Hindi has no ANSI code page
    EXPECT_EQ(GetCodePageByLocale(0x7777), 1252); // unknown: the system's ANSI code page
    EXPECT_EQ(GetCharSetByCodePage(1251), 204);
    EXPECT_EQ(GetCharSetByCodePage(932), 128);
    EXPECT_EQ(GetCharSetByCodePage(12345), 1);
    EXPECT_EQ(GetCharSetByLocale(0x0401), 178);
    // Hindi's code page 0 has no charset of its own and gets 1, the same answer as the unsupported
    // page 12345 above.
    EXPECT_EQ(GetCharSetByLocale(0x0439), 1);
}

TEST(VLocales, RightToLeftLocales) {
    // 1025 is Arabic, 1037 Hebrew and 1033 English (United States).
    EXPECT_TRUE(IsMiddleEast(1025));
    EXPECT_TRUE(IsMiddleEast(1037));
    EXPECT_FALSE(IsMiddleEast(1033));
    EXPECT_FALSE(IsMiddleEast(0x0439));
    EXPECT_FALSE(IsMiddleEast(0x7777));
    // Our character classification agrees with what the locale database recorded.
    for (size_t i = 0; i < win::LocaleTableSize; ++i)
        EXPECT_EQ(IsMiddleEast(win::LocaleTable[i].Lcid), win::LocaleTable[i].RightToLeft)
            << std::hex << win::LocaleTable[i].Lcid;
}

TEST(VLocales, TheFullListFollowsTheEnumeration) {
    TStringList all, again;
    GetLocaleList(all, llAll);
    // Built twice to show that the result does not depend on an earlier call; captions and LCIDs
    // are compared separately.
    GetLocaleList(again, llAll);
    EXPECT_TRUE(all.Equals(again));
    EXPECT_EQ(Lcids(all), Lcids(again));
    std::vector<uint32_t> enumerated;
    for (size_t i = 0; i < win::LocaleTableSize; ++i)
        if (win::LocaleTable[i].Enumerated)
            enumerated.push_back(win::LocaleTable[i].Lcid);
    EXPECT_EQ(Lcids(all), enumerated);
    // Stops the test on an empty list, since the next line reads its first entry.
    ASSERT_GT(all.Count(), 0);
    EXPECT_EQ(all[0], LocaleLangName(ObjectToLCID(all.Objects(0))));
}

using TLines = std::vector<std::pair<uint32_t, std::string>>;

// Stops at the end of the list, so a list that is too short fails the comparison instead of being
// read out of range.
TLines Lines(const TStringList& list, int from, int count) {
    TLines out;
    for (int i = from; i < from + count && i < list.Count(); ++i)
        out.emplace_back(ObjectToLCID(list.Objects(i)), Utf8(list[i]));
    return out;
}

// Known answers from the locale table: a language with several locales becomes one line
// (its name before "(", the primary-language ID) where its first locale stood; a language
// with one locale keeps that locale's line.
TEST(VLocales, TheLanguageListHoldsOneLinePerLanguage) {
    TStringList byLanguage;
    GetLocaleList(byLanguage, llByLanguage);
    EXPECT_EQ(byLanguage.Count(), 134);
    // Both kinds of line appear: 0x0436 is a full locale ID, while 0x002C is what 0x082C and
    // 0x042C share in their low ten bits. Mapuche between Arabic and Assamese shows that
    // enumeration order is kept, not sorted by name.
    const TLines head = {
        {0x0436, "Afrikaans (South Africa)"},
        {0x045E, "Amharic (Ethiopia)"},
        {0x0001, "Arabic"},
        {0x047A, "Mapuche (Chile)"},
        {0x044D, "Assamese (India)"},
        {0x002C, "Azerbaijani"},
        {0x046D, "Bashkir (Russia)"},
        {0x0423, "Belarusian (Belarus)"},
    };
    EXPECT_EQ(Lines(byLanguage, 0, 8), head);
    EXPECT_EQ(Lines(byLanguage, 24, 1), (TLines{{0x0009, "English"}}));
}

// Known answers: each language with two or more locales gets a line of its own right before
// the first of its locales, which all stay.
TEST(VLocales, TheGroupedListPutsALanguageLineBeforeItsFirstLocale) {
    TStringList grouped;
    GetLocaleList(grouped, llGrouped);
    EXPECT_EQ(grouped.Count(), 288);
    // Arabic's 16 locales stay behind their language line, so Assamese moves from index 4 in the
    // language list to 4 + 16 = 20 here.
    const TLines head = {
        {0x0436, "Afrikaans (South Africa)"},
        {0x045E, "Amharic (Ethiopia)"},
        {0x0001, "Arabic"},
        {0x3801, "Arabic (United Arab Emirates)"},
        {0x3C01, "Arabic (Bahrain)"},
        {0x1401, "Arabic (Algeria)"},
        {0x0C01, "Arabic (Egypt)"},
        {0x0801, "Arabic (Iraq)"},
        {0x2C01, "Arabic (Jordan)"},
        {0x3401, "Arabic (Kuwait)"},
        {0x3001, "Arabic (Lebanon)"},
        {0x1001, "Arabic (Libya)"},
        {0x1801, "Arabic (Morocco)"},
        {0x2001, "Arabic (Oman)"},
        {0x4001, "Arabic (Qatar)"},
        {0x0401, "Arabic (Saudi Arabia)"},
        {0x2801, "Arabic (Syria)"},
        {0x1C01, "Arabic (Tunisia)"},
        {0x2401, "Arabic (Yemen)"},
        {0x047A, "Mapuche (Chile)"},
        {0x044D, "Assamese (India)"},
        {0x002C, "Azerbaijani"},
        {0x082C, "Azerbaijani (Cyrillic, Azerbaijan)"},
        {0x042C, "Azerbaijani (Latin, Azerbaijan)"},
    };
    EXPECT_EQ(Lines(grouped, 0, 24), head);
    EXPECT_EQ(Lines(grouped, 56, 2),
              (TLines{{0x0009, "English"}, {0x2409, "English (Caribbean)"}}));
}

TEST(VLocales, TheTreeGroupsLanguagesAndFoldsSingleLocales) {
    // Stands in for a tree control and notes each added node as a line of text, with children
    // indented by two blanks.
    class Recorder : public TVLocaleTreeView {
      public:
        void Clear() override { lines.clear(); }
        void* AddNode(void* parent, const UnicodeString& caption, uint32_t data) override {
            lines.push_back((parent ? u"  " : u"") + caption);
            datas.push_back(data);
            // Any non-null handle will do: it is only passed back as the parent, where AddNode
            // tests it against null to tell a child from a top node.
            return this;
        }
        std::vector<UnicodeString> lines;
        std::vector<uint32_t> datas;
    } view;
    // Left in place beforehand to prove that filling clears the view first.
    view.lines.push_back(u"stale");
    FillLocaleTree(view);
    const std::vector<TVLocaleTreeNode> tree = BuildLocaleTree();
    // A multiset, so a locale placed twice in the tree would show up in the comparison.
    std::multiset<uint32_t> leaves;
    // Sorted by the language captions, before single locales took their language's place.
    const auto languageOf = [](const TVLocaleTreeNode& n) {
        // A single locale carries its full name, so "Afrikaans (South Africa)" is cut back to
        // "Afrikaans"; a node with children already has the bare language name.
        return n.Children.empty() ? rtl::Trim(n.Caption.substr(0, n.Caption.find(u'(')))
                                  : n.Caption;
    };
    // Written as i + 1 < size because size() - 1 would wrap around for an empty tree.
    for (size_t i = 0; i + 1 < tree.size(); ++i)
        EXPECT_LE(rtl::AnsiCompareStr(languageOf(tree[i]), languageOf(tree[i + 1])), 0)
            << Utf8(tree[i].Caption);
    for (const TVLocaleTreeNode& node : tree) {
        // A language with one locale is folded into a top node, so a node has either no children
        // or at least two.
        EXPECT_NE(node.Children.size(), 1u);
        if (node.Children.empty())
            leaves.insert(node.Data);
        for (const TVLocaleTreeNode& child : node.Children) {
            leaves.insert(child.Data);
            EXPECT_EQ(GetPrimaryLangID(child.Data), node.Data);
        }
    }
    TStringList all;
    GetLocaleList(all, llAll);
    const std::vector<uint32_t> lcids = Lcids(all);
    // Each enumerated locale must be a leaf exactly as often as the full list holds it; language
    // nodes are not counted as leaves.
    EXPECT_EQ(leaves, std::multiset<uint32_t>(lcids.begin(), lcids.end()));
    // The view gets one line per leaf plus one for each language node with children, so nothing is
    // added twice or left out.
    EXPECT_EQ(view.lines.size(),
              leaves.size() + std::count_if(tree.begin(), tree.end(),
                                            [](auto& n) { return !n.Children.empty(); }));
    // The indent proves that this locale hangs below its language, while the folded Afrikaans must
    // stand at the top level without one.
    EXPECT_NE(std::find(view.lines.begin(), view.lines.end(), u"  English (United States)"),
              view.lines.end());
    EXPECT_NE(std::find(view.lines.begin(), view.lines.end(), u"Afrikaans (South Africa)"),
              view.lines.end());
    EXPECT_EQ(std::find(view.lines.begin(), view.lines.end(), u"stale"), view.lines.end());
}

TEST(VLocales, ConversionsByCodePageAndLocale) {
    EXPECT_EQ(StrToWideByCodePage("\xC0\xFF", 1251), u"\u0410\u044F");
    EXPECT_EQ(StrToWideByCodePage("\xC0", 0), u"\u00C0");     // 0: the system's code page
    EXPECT_EQ(StrToWideByCodePage("\xC0", 12345), u"\u00C0"); // unsupported: the same
    EXPECT_EQ(StrToWideByCodePage("", 1251), u"");
    // Japanese uses code page 932, where these two bytes form a single character.
    EXPECT_EQ(StrToWideByLocale("\x82\xA0", 0x0411), u"\u3042");
    EXPECT_EQ(StrToWideByLocale("\xE9", 0x0439), u"\u00E9"); // a locale without a code page

    // Starts as true so that the first conversion has to write false; a function that only ever
    // set the flag would fail here.
    bool lost = true;
    EXPECT_EQ(WideToStrByCodePage(u"\u041F\u0440", 1251, &lost), "\xCF\xF0");
    EXPECT_FALSE(lost);
    // A character the code page lacks becomes "?" and sets the flag, while its neighbours are
    // kept.
    EXPECT_EQ(WideToStrByCodePage(u"a\u65E5b", 1252, &lost), "a?b");
    EXPECT_TRUE(lost);
    EXPECT_EQ(WideToStrByCodePage(u"\xD800", 1252, &lost), "?"); // a lone surrogate
    EXPECT_TRUE(lost);
    EXPECT_EQ(WideToStrByLocale(u"\u05D0", 1037, &lost), "\xE0");
    EXPECT_FALSE(lost);
    EXPECT_EQ(WideToStrByLocale(u"\u00E9", 0x0439, &lost), "\xE9");
    // The flag pointer may be left out when the caller does not need to know about losses.
    EXPECT_EQ(WideToStrByCodePage(u"\u00E9", 12345), "\xE9");

    // Russian bytes that were read as Western text come back as Russian.
    const UnicodeString misread = StrToWideByCodePage("\xCF\xF0\xE8", 1252);
    // The text goes back to bytes by the first locale's code page and is read again by the
    // second's: CF F0 E8 are the same bytes in 1252 and 1251, only their letters differ.
    EXPECT_EQ(ConvertWideStrByLocale(misread, 0x0409, 0x0419, &lost), u"\u041F\u0440\u0438");
    EXPECT_FALSE(lost);
    EXPECT_EQ(ConvertWideStrByCodePage(misread, 1252, 1251), u"\u041F\u0440\u0438");
    // The loss happens in the first step, as 1252 lacks this character; the "?" then passes
    // through 1251 unchanged.
    EXPECT_EQ(ConvertWideStrByCodePage(u"\u65E5", 1252, 1251, &lost), u"?");
    EXPECT_TRUE(lost);
}

TEST(VLocales, ResourceStringsComeFromTheModule) {
    const HMODULE app = win::LoadLibraryEx(rtl::U(VP_FIXTURES "/pe/app64.exe"), nullptr,
                                           win::LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(app, nullptr);
    char16_t buffer[8];
    // The filler leaves no zero in the buffer, so the strings read below end properly only if the
    // call writes the terminator itself.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(Win9x_LoadStringW(app, 2, buffer, 8), 7); // "Second string" cut to 7 + NUL
    EXPECT_EQ(UnicodeString(buffer), u"Second ");
    // The result counts characters without the terminator: "First" gives 5.
    EXPECT_EQ(Win9x_LoadStringW(app, 1, buffer, 8), 5);
    EXPECT_EQ(UnicodeString(buffer), u"First");
    buffer[0] = u'#';
    // An empty string returns 0 but still writes a terminator, whereas a buffer size of 0 also
    // returns 0 and must leave the buffer untouched.
    EXPECT_EQ(Win9x_LoadStringW(app, 3, buffer, 8), 0); // empty slot
    EXPECT_EQ(buffer[0], u'\0');
    buffer[0] = u'#';
    EXPECT_EQ(Win9x_LoadStringW(app, 1, buffer, 0), 0);
    EXPECT_EQ(buffer[0], u'#');
    // The checks after the load are all EXPECT, which do not end the test, so the module is
    // released even when one of them fails.
    win::FreeLibrary(app);
}
