#include <gtest/gtest.h>

#include <map>
#include <set>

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
        EXPECT_EQ(Utf8(LocaleToISOTag(c.lcid)), c.isoTag);
        EXPECT_EQ(Utf8(LocaleToISOPair(c.lcid)), c.isoPair);
        EXPECT_EQ(Utf8(LocaleLangName(c.lcid)), c.langName);
    }
    EXPECT_EQ(LocaleInfo(0x0409, 0x7FFF), u""); // an item the system does not know
    EXPECT_EQ(GetPrimaryLangID(0x0C0A), 0x0Au);
}

TEST(VLocales, LookupsByAbbreviationAndIsoCode) {
    EXPECT_EQ(LocaleByAbbr(u"enu"), 0x0409u);
    EXPECT_EQ(LocaleByAbbr(u"EN"), 0x0009u); // English has several locales: a language line exists
    EXPECT_EQ(LocaleByAbbr(u"AF"), 0u);      // Afrikaans has one: no language line
    EXPECT_EQ(LocaleByAbbr(u"AFK"), 0x0436u);
    EXPECT_EQ(LocaleByAbbr(u"QQQ"), 0u);
    EXPECT_EQ(LocaleByAbbrEx(u"en", llByLanguage), 0x0009u);
    EXPECT_EQ(LocaleByAbbrEx(u"AF", llByLanguage), 0x0436u);
    EXPECT_EQ(LocaleByAbbrEx(u"ENU", llAll), 0x0409u);
    EXPECT_EQ(LocaleByAbbrEx(u"EN", llAll), 0u);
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
    EXPECT_EQ(GetCharSetByLocale(0x0439), 1);
}

TEST(VLocales, RightToLeftLocales) {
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
    GetLocaleList(again, llAll);
    EXPECT_TRUE(all.Equals(again));
    EXPECT_EQ(Lcids(all), Lcids(again));
    std::vector<uint32_t> enumerated;
    for (size_t i = 0; i < win::LocaleTableSize; ++i)
        if (win::LocaleTable[i].Enumerated)
            enumerated.push_back(win::LocaleTable[i].Lcid);
    EXPECT_EQ(Lcids(all), enumerated);
    ASSERT_GT(all.Count(), 0);
    EXPECT_EQ(all[0], LocaleLangName(ObjectToLCID(all.Objects(0))));
}

TEST(VLocales, TheLanguageListHoldsOneLinePerLanguage) {
    TStringList all, byLanguage;
    GetLocaleList(all, llAll);
    GetLocaleList(byLanguage, llByLanguage);
    std::map<uint32_t, int> localesPerLanguage;
    for (uint32_t lcid : Lcids(all))
        ++localesPerLanguage[GetPrimaryLangID(lcid)];
    std::set<uint32_t> seen;
    ASSERT_EQ(size_t(byLanguage.Count()), localesPerLanguage.size());
    for (int i = 0; i < byLanguage.Count(); ++i) {
        const uint32_t lcid = ObjectToLCID(byLanguage.Objects(i));
        const uint32_t primary = GetPrimaryLangID(lcid);
        EXPECT_TRUE(seen.insert(primary).second);
        if (localesPerLanguage[primary] > 1) {
            EXPECT_EQ(lcid, primary);
            EXPECT_EQ(byLanguage[i].find(u'('), UnicodeString::npos);
        } else {
            EXPECT_EQ(byLanguage[i], all[all.IndexOfObject(LCIDToObject(lcid))]);
        }
    }
    const int english = byLanguage.IndexOfObject(LCIDToObject(9));
    ASSERT_GE(english, 0);
    EXPECT_EQ(byLanguage[english], u"English");
}

TEST(VLocales, TheGroupedListPutsALanguageLineBeforeItsFirstLocale) {
    TStringList all, grouped;
    GetLocaleList(all, llAll);
    GetLocaleList(grouped, llGrouped);
    std::map<uint32_t, int> localesPerLanguage;
    for (uint32_t lcid : Lcids(all))
        ++localesPerLanguage[GetPrimaryLangID(lcid)];
    std::vector<uint32_t> withoutHeads;
    std::set<uint32_t> heads;
    for (int i = 0; i < grouped.Count(); ++i) {
        const uint32_t lcid = ObjectToLCID(grouped.Objects(i));
        if (lcid != GetPrimaryLangID(lcid)) {
            withoutHeads.push_back(lcid);
            continue;
        }
        EXPECT_TRUE(heads.insert(lcid).second);
        EXPECT_GT(localesPerLanguage[lcid], 1);
        ASSERT_LT(i + 1, grouped.Count());
        const uint32_t next = ObjectToLCID(grouped.Objects(i + 1));
        EXPECT_EQ(GetPrimaryLangID(next), lcid);
        for (int j = 0; j < i; ++j)
            EXPECT_NE(GetPrimaryLangID(ObjectToLCID(grouped.Objects(j))), lcid);
        EXPECT_EQ(grouped[i], rtl::Trim(grouped[i + 1].substr(0, grouped[i + 1].find(u'('))));
    }
    EXPECT_EQ(withoutHeads, Lcids(all));
    size_t multi = 0;
    for (const auto& [primary, count] : localesPerLanguage)
        multi += count > 1;
    EXPECT_EQ(heads.size(), multi);
}

TEST(VLocales, TheTreeGroupsLanguagesAndFoldsSingleLocales) {
    class Recorder : public TVLocaleTreeView {
      public:
        void Clear() override { lines.clear(); }
        void* AddNode(void* parent, const UnicodeString& caption, uint32_t data) override {
            lines.push_back((parent ? u"  " : u"") + caption);
            datas.push_back(data);
            return this;
        }
        std::vector<UnicodeString> lines;
        std::vector<uint32_t> datas;
    } view;
    view.lines.push_back(u"stale");
    FillLocaleTree(view);
    const std::vector<TVLocaleTreeNode> tree = BuildLocaleTree();
    std::multiset<uint32_t> leaves;
    // Sorted by the language captions, before single locales took their language's place.
    const auto languageOf = [](const TVLocaleTreeNode& n) {
        return n.Children.empty() ? rtl::Trim(n.Caption.substr(0, n.Caption.find(u'(')))
                                  : n.Caption;
    };
    for (size_t i = 0; i + 1 < tree.size(); ++i)
        EXPECT_LE(rtl::AnsiCompareStr(languageOf(tree[i]), languageOf(tree[i + 1])), 0)
            << Utf8(tree[i].Caption);
    for (const TVLocaleTreeNode& node : tree) {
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
    EXPECT_EQ(leaves, std::multiset<uint32_t>(lcids.begin(), lcids.end()));
    EXPECT_EQ(view.lines.size(),
              leaves.size() + std::count_if(tree.begin(), tree.end(),
                                            [](auto& n) { return !n.Children.empty(); }));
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
    EXPECT_EQ(StrToWideByLocale("\x82\xA0", 0x0411), u"\u3042");
    EXPECT_EQ(StrToWideByLocale("\xE9", 0x0439), u"\u00E9"); // a locale without a code page

    bool lost = true;
    EXPECT_EQ(WideToStrByCodePage(u"\u041F\u0440", 1251, &lost), "\xCF\xF0");
    EXPECT_FALSE(lost);
    EXPECT_EQ(WideToStrByCodePage(u"a\u65E5b", 1252, &lost), "a?b");
    EXPECT_TRUE(lost);
    EXPECT_EQ(WideToStrByCodePage(u"\xD800", 1252, &lost), "?"); // a lone surrogate
    EXPECT_TRUE(lost);
    EXPECT_EQ(WideToStrByLocale(u"\u05D0", 1037, &lost), "\xE0");
    EXPECT_FALSE(lost);
    EXPECT_EQ(WideToStrByLocale(u"\u00E9", 0x0439, &lost), "\xE9");
    EXPECT_EQ(WideToStrByCodePage(u"\u00E9", 12345), "\xE9");

    // Russian bytes that were read as Western text come back as Russian.
    const UnicodeString misread = StrToWideByCodePage("\xCF\xF0\xE8", 1252);
    EXPECT_EQ(ConvertWideStrByLocale(misread, 0x0409, 0x0419, &lost), u"\u041F\u0440\u0438");
    EXPECT_FALSE(lost);
    EXPECT_EQ(ConvertWideStrByCodePage(misread, 1252, 1251), u"\u041F\u0440\u0438");
    EXPECT_EQ(ConvertWideStrByCodePage(u"\u65E5", 1252, 1251, &lost), u"?");
    EXPECT_TRUE(lost);
}

TEST(VLocales, ResourceStringsComeFromTheModule) {
    const HMODULE app = win::LoadLibraryEx(rtl::U(VP_FIXTURES "/pe/app64.exe"), nullptr,
                                           win::LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(app, nullptr);
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(Win9x_LoadStringW(app, 2, buffer, 8), 7); // "Second string" cut to 7 + NUL
    EXPECT_EQ(UnicodeString(buffer), u"Second ");
    EXPECT_EQ(Win9x_LoadStringW(app, 1, buffer, 8), 5);
    EXPECT_EQ(UnicodeString(buffer), u"First");
    buffer[0] = u'#';
    EXPECT_EQ(Win9x_LoadStringW(app, 3, buffer, 8), 0); // empty slot
    EXPECT_EQ(buffer[0], u'\0');
    buffer[0] = u'#';
    EXPECT_EQ(Win9x_LoadStringW(app, 1, buffer, 0), 0);
    EXPECT_EQ(buffer[0], u'#');
    win::FreeLibrary(app);
}
