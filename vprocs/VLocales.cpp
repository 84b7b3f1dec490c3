/*
 * Answers questions about Windows locales by asking the system for single items through
 * LocaleInfo, on which the name, abbreviation, ISO code and code page functions are built. The
 * reverse lookups walk a list of supported locales, compute each entry's own text and compare it
 * with the wanted one, giving 0 when nothing matches. Three variants of that list are built on
 * first use and shared behind one mutex; the tree is made from the plain variant. The conversions
 * by locale first find the locale's ANSI code page and then use the conversions by code page.
 */
#include "vprocs/VLocales.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/win/CodePages.h"
#include "platform/win/Locale.h"
#include "vprocs/VStrings.h"

namespace vprocs {

namespace {

struct TEngName {
    uint32_t Lcid;
    const char16_t* Name;
};

// English names that stay as they were first published, whatever the system says today.
const TEngName BuiltInEngNames[] = {{0x0401, u"Arabic (Saudi Arabia)"},
                                    {0x0402, u"Bulgarian"},
                                    {0x0403, u"Catalan"},
                                    {0x0404, u"Chinese (Taiwan)"},
                                    {0x0405, u"Czech"},
                                    {0x0406, u"Danish"},
                                    {0x0407, u"German (Germany)"},
                                    {0x0408, u"Greek"},
                                    {0x0409, u"English (United States)"},
                                    {0x040A, u"Spanish (Traditional Sort)"},
                                    {0x040B, u"Finnish"},
                                    {0x040C, u"French (France)"},
                                    {0x040D, u"Hebrew"},
                                    {0x040E, u"Hungarian"},
                                    {0x040F, u"Icelandic"},
                                    {0x0410, u"Italian (Italy)"},
                                    {0x0411, u"Japanese"},
                                    {0x0412, u"Korean"},
                                    {0x0413, u"Dutch (Netherlands)"},
                                    {0x0414, u"Norwegian (Bokmal)"},
                                    {0x0415, u"Polish"},
                                    {0x0416, u"Portuguese (Brazil)"},
                                    {0x0418, u"Romanian"},
                                    {0x0419, u"Russian"},
                                    {0x041A, u"Croatian"},
                                    {0x041B, u"Slovak"},
                                    {0x041C, u"Albanian"},
                                    {0x041D, u"Swedish"},
                                    {0x041E, u"Thai"},
                                    {0x041F, u"Turkish"},
                                    {0x0420, u"Urdu"},
                                    {0x0421, u"Indonesian"},
                                    {0x0422, u"Ukrainian"},
                                    {0x0423, u"Belarusian"},
                                    {0x0424, u"Slovenian"},
                                    {0x0425, u"Estonian"},
                                    {0x0426, u"Latvian"},
                                    {0x0427, u"Lithuanian"},
                                    {0x0429, u"Farsi"},
                                    {0x042A, u"Vietnamese"},
                                    {0x042B, u"Armenian"},
                                    {0x042C, u"Azeri (Latin)"},
                                    {0x042D, u"Basque"},
                                    {0x042F, u"Macedonian (FYROM)"},
                                    {0x0436, u"Afrikaans"},
                                    {0x0437, u"Georgian"},
                                    {0x0438, u"Faeroese"},
                                    {0x0439, u"Hindi"},
                                    {0x043E, u"Malay (Malaysia)"},
                                    {0x043F, u"Kazakh"},
                                    {0x0440, u"Kyrgyz (Cyrillic)"},
                                    {0x0441, u"Swahili"},
                                    {0x0443, u"Uzbek (Latin)"},
                                    {0x0444, u"Tatar"},
                                    {0x0446, u"Punjabi"},
                                    {0x0447, u"Gujarati"},
                                    {0x0449, u"Tamil"},
                                    {0x044A, u"Telugu"},
                                    {0x044B, u"Kannada"},
                                    {0x044E, u"Marathi"},
                                    {0x044F, u"Sanskrit"},
                                    {0x0450, u"Mongolian (Cyrillic)"},
                                    {0x0456, u"Galician"},
                                    {0x0457, u"Konkani"},
                                    {0x045A, u"Syriac"},
                                    {0x0465, u"Divehi"},
                                    {0x0801, u"Arabic (Iraq)"},
                                    {0x0804, u"Chinese (PRC)"},
                                    {0x0807, u"German (Switzerland)"},
                                    {0x0809, u"English (United Kingdom)"},
                                    {0x080A, u"Spanish (Mexico)"},
                                    {0x080C, u"French (Belgium)"},
                                    {0x0810, u"Italian (Switzerland)"},
                                    {0x0813, u"Dutch (Belgium)"},
                                    {0x0814, u"Norwegian (Nynorsk)"},
                                    {0x0816, u"Portuguese (Portugal)"},
                                    {0x081A, u"Serbian (Latin)"},
                                    {0x081D, u"Swedish (Finland)"},
                                    {0x082C, u"Azeri (Cyrillic)"},
                                    {0x083E, u"Malay (Brunei Darussalam)"},
                                    {0x0843, u"Uzbek (Cyrillic)"},
                                    {0x0C01, u"Arabic (Egypt)"},
                                    {0x0C04, u"Chinese (Hong Kong)"},
                                    {0x0C07, u"German (Austria)"},
                                    {0x0C09, u"English (Australia)"},
                                    {0x0C0A, u"Spanish (International Sort)"},
                                    {0x0C0C, u"French (Canada)"},
                                    {0x0C1A, u"Serbian (Cyrillic)"},
                                    {0x1001, u"Arabic (Libya)"},
                                    {0x1004, u"Chinese (Singapore)"},
                                    {0x1007, u"German (Luxembourg)"},
                                    {0x1009, u"English (Canada)"},
                                    {0x100A, u"Spanish (Guatemala)"},
                                    {0x100C, u"French (Switzerland)"},
                                    {0x1401, u"Arabic (Algeria)"},
                                    {0x1404, u"Chinese (Macau)"},
                                    {0x1407, u"German (Liechtenstein)"},
                                    {0x1409, u"English (New Zealand)"},
                                    {0x140A, u"Spanish (Costa Rica)"},
                                    {0x140C, u"French (Luxembourg)"},
                                    {0x1801, u"Arabic (Morocco)"},
                                    {0x1809, u"English (Ireland)"},
                                    {0x180A, u"Spanish (Panama)"},
                                    {0x180C, u"French (Monaco)"},
                                    {0x1C01, u"Arabic (Tunisia)"},
                                    {0x1C09, u"English (South Africa)"},
                                    {0x1C0A, u"Spanish (Dominican Republic)"},
                                    {0x2001, u"Arabic (Oman)"},
                                    {0x2009, u"English (Jamaica)"},
                                    {0x200A, u"Spanish (Venezuela)"},
                                    {0x2401, u"Arabic (Yemen)"},
                                    {0x2409, u"English (Caribbean)"},
                                    {0x240A, u"Spanish (Colombia)"},
                                    {0x2801, u"Arabic (Syria)"},
                                    {0x2809, u"English (Belize)"},
                                    {0x280A, u"Spanish (Peru)"},
                                    {0x2C01, u"Arabic (Jordan)"},
                                    {0x2C09, u"English (Trinidad)"},
                                    {0x2C0A, u"Spanish (Argentina)"},
                                    {0x3001, u"Arabic (Lebanon)"},
                                    {0x3009, u"English (Zimbabwe)"},
                                    {0x300A, u"Spanish (Ecuador)"},
                                    {0x3401, u"Arabic (Kuwait)"},
                                    {0x3409, u"English (Philippines)"},
                                    {0x340A, u"Spanish (Chile)"},
                                    {0x3801, u"Arabic (U.A.E.)"},
                                    {0x380A, u"Spanish (Uruguay)"},
                                    {0x3C01, u"Arabic (Bahrain)"},
                                    {0x3C0A, u"Spanish (Paraguay)"},
                                    {0x4001, u"Arabic (Qatar)"},
                                    {0x400A, u"Spanish (Bolivia)"},
                                    {0x440A, u"Spanish (El Salvador)"},
                                    {0x480A, u"Spanish (Honduras)"},
                                    {0x4C0A, u"Spanish (Nicaragua)"},
                                    {0x500A, u"Spanish (Puerto Rico)"}};

// True when nothing is set above the low ten bits, so the value names a language without a
// country: 0x0009 passes, 0x0409 does not. The naming functions use this to choose between the
// short and the full form.
bool IsPrimaryLangID(uint32_t lcid) {
    return lcid == GetPrimaryLangID(lcid);
}

// The trimmed text before the first "(" (the whole text when there is none).
UnicodeString NameBeforeParen(std::u16string_view name) {
    const size_t paren = name.find(u'(');
    return rtl::Trim(paren == std::u16string_view::npos ? name : name.substr(0, paren));
}

// ---- The cached lists.

std::mutex& ListMutex() {
    // Guards CachedLists. It is not recursive, so code that runs under it, such as CachedList and
    // the builders, must not call LocalesOf or GetLocaleList.
    static std::mutex m;
    return m;
}

// Indexed by TLocaleListOpt. A filled slot is never reset, so references into it stay valid and
// locales installed later do not appear until the program is restarted.
std::unique_ptr<rtl::TStringList> CachedLists[3];

std::unique_ptr<rtl::TStringList> BuildAllLocales() {
    auto list = std::make_unique<rtl::TStringList>();
    win::EnumSystemLocalesW(
        [&](const char16_t* text) {
            // The try block sits inside the callback so that one failing locale neither ends the
            // enumeration nor sends an exception through it.
            try {
                // The system passes the LCID as hexadecimal text, for example "00000409" for
                // 0x0409.
                const uint32_t lcid = uint32_t(HexToInt(text));
                const UnicodeString name = LocaleInfo(lcid, win::LOCALE_SLANGUAGE);
                if (!name.empty())
                    list->AddObject(name, LCIDToObject(lcid));
            } catch (const rtl::Exception&) {
                // a locale the system cannot name is left out
            }
            return true;
        },
        win::LCID_SUPPORTED);
    return list;
}

uint32_t PrimaryOfLine(const rtl::TStringList& list, int i) {
    return GetPrimaryLangID(ObjectToLCID(list.Objects(i)));
}

// Reduces the list to one line per language. The first line of a language survives and, if others
// were deleted, becomes the language itself: "English (United States)" 0x0409 and "English (United
// Kingdom)" 0x0809 leave "English" with 0x0009. A language with a single locale keeps its full
// name and LCID.
void GroupByLanguage(rtl::TStringList& list) {
    for (int i = 0; i < list.Count(); ++i) {
        const uint32_t primary = PrimaryOfLine(list, i);
        bool removed = false;
        // Runs backwards because Delete moves the later lines up; going forwards would skip the
        // line after each deleted one.
        for (int j = list.Count() - 1; j > i; --j) {
            if (PrimaryOfLine(list, j) != primary)
                continue;
            list.Delete(j);
            removed = true;
        }
        if (!removed)
            continue;
        list.Put(i, NameBeforeParen(list.Get(i)));
        list.PutObject(i, LCIDToObject(primary));
    }
}

// Puts a language line before the first locale of every language that has several. The LCIDs
// 0x0409, 0x0407, 0x0809 become 0x0009, 0x0409, 0x0407, 0x0809. Later locales stay where they are
// and are not gathered below their head. The last line needs no visit, since nothing after it
// could share its language.
void InsertLanguageHeads(rtl::TStringList& list) {
    int i = 0;
    while (i < list.Count() - 1) {
        const uint32_t primary = PrimaryOfLine(list, i);
        bool laterSibling = false;
        for (int j = i + 1; j < list.Count() && !laterSibling; ++j)
            laterSibling = PrimaryOfLine(list, j) == primary;
        // A line whose object is the bare language ID means the head is already there, so the
        // second and later locales of a language do not add another one.
        if (list.IndexOfObject(LCIDToObject(primary)) >= 0 || !laterSibling) {
            ++i;
            continue;
        }
        // The name is read from line i before the insertion pushes that line to i + 1; the step of
        // 2 then passes both the new head and the locale it was made from.
        list.InsertObject(i, NameBeforeParen(list.Get(i)), LCIDToObject(primary));
        i += 2;
    }
}

// The caller must hold ListMutex, both for the building and for as long as it reads the returned
// list.
const rtl::TStringList& CachedList(TLocaleListOpt opt) {
    // An option beyond llGrouped shares the slot of llAll; neither regrouping step below applies
    // to it, so it yields the plain list.
    std::unique_ptr<rtl::TStringList>& slot = CachedLists[opt <= llGrouped ? opt : llAll];
    if (!slot) {
        slot = BuildAllLocales();
        if (opt == llByLanguage)
            GroupByLanguage(*slot);
        if (opt == llGrouped)
            InsertLanguageHeads(*slot);
    }
    return *slot;
}

// The LCIDs of the list of kind Opt, in order.
std::vector<uint32_t> LocalesOf(TLocaleListOpt opt) {
    // The LCIDs are copied out under the lock, so the matching done by FirstLocale, which asks the
    // system about each locale, does not hold up other threads.
    std::lock_guard<std::mutex> guard(ListMutex());
    const rtl::TStringList& list = CachedList(opt);
    std::vector<uint32_t> lcids;
    lcids.reserve(size_t(list.Count()));
    for (int i = 0; i < list.Count(); ++i)
        lcids.push_back(ObjectToLCID(list.Objects(i)));
    return lcids;
}

// The first match in list order wins, so in the grouped list a language head is tried before the
// locales of its language. A result of 0 means that nothing matched.
template <typename F> uint32_t FirstLocale(TLocaleListOpt opt, F&& matches) {
    for (uint32_t lcid : LocalesOf(opt))
        if (matches(lcid))
            return lcid;
    return 0;
}

uint32_t EffectiveCodePage(int codePage) {
    return codePage == 0 || !win::IsValidCodePage(uint32_t(codePage)) ? win::GetACP()
                                                                      : uint32_t(codePage);
}

} // namespace

UnicodeString LocaleInfo(uint32_t lcid, uint32_t lcType) {
    // With no buffer the system returns the needed length including the closing NUL, so "ENU"
    // gives 4. The second call fills a buffer of that size, and the last resize drops the NUL to
    // leave 3 characters.
    const int length = win::GetLocaleInfoW(lcid, lcType, nullptr, 0);
    if (length <= 0)
        return UnicodeString();
    UnicodeString text(size_t(length), u'\0');
    if (win::GetLocaleInfoW(lcid, lcType, text.data(), length) != length)
        throw ELocalesError(SCanNotGetLocaleInfo);
    text.resize(size_t(length - 1));
    return text;
}

// The fixed table takes precedence over the system. For an LCID outside it, the country in the
// system's name is replaced by the locale's abbreviation: "X (Y)" with the abbreviation "XYZ"
// becomes "X (XYZ)". A bare language ID gets the system's name unchanged.
UnicodeString LocaleEngName(uint32_t lcid) {
    for (const TEngName& entry : BuiltInEngNames)
        if (entry.Lcid == lcid)
            return entry.Name;
    const UnicodeString name = LocaleInfo(lcid, win::LOCALE_SENGLANGUAGE);
    if (IsPrimaryLangID(lcid))
        return name;
    const size_t paren = name.find(u" (");
    return rtl::Trim(paren == UnicodeString::npos ? name : name.substr(0, paren)) + u" (" +
           LocaleInfo(lcid, win::LOCALE_SABBREVLANGNAME) + u")";
}

// For a bare language ID the part in parentheses is cut off, so a country that the system adds to
// the name does not show.
UnicodeString LocaleLangName(uint32_t lcid) {
    const UnicodeString name = LocaleInfo(lcid, win::LOCALE_SLANGUAGE);
    return IsPrimaryLangID(lcid) ? NameBeforeParen(name) : name;
}

// The first two letters of the system's abbreviation stand for the language and the third for the
// variant. So 0x0409 gives "ENU", while 0x0009 is cut to "EN".
UnicodeString AbbrByLocale(uint32_t lcid) {
    const UnicodeString abbr = LocaleInfo(lcid, win::LOCALE_SABBREVLANGNAME);
    return IsPrimaryLangID(lcid) ? abbr.substr(0, 2) : abbr;
}

uint32_t LocaleByAbbr(std::u16string_view abbr) {
    // The grouped list holds both language heads and full locales, so "EN" can find 0x0009 and
    // "ENU" can find 0x0409 in the same search.
    return LocaleByAbbrEx(abbr, llGrouped);
}

uint32_t LocaleByAbbrEx(std::u16string_view abbr, TLocaleListOpt opt) {
    // In the list by language both sides are cut to two letters. "ENU" then finds the line for
    // English, and a language that kept its single full locale, with a three-letter abbreviation,
    // is found as well.
    const std::u16string_view wanted = opt == llByLanguage ? abbr.substr(0, 2) : abbr;
    return FirstLocale(opt, [&](uint32_t lcid) {
        // Held in a variable because the comparison may look at it through a view, which needs the
        // text to stay alive.
        const UnicodeString own = AbbrByLocale(lcid);
        return rtl::SameText(opt == llByLanguage ? std::u16string_view(own).substr(0, 2) : own,
                             wanted);
    });
}

uint32_t GetPrimaryLangID(uint32_t lcid) {
    // The low ten bits of an LCID hold the primary language and the bits above them the variant:
    // 0x0809 and 0x0409 both give 0x0009.
    return lcid & 0x3FF;
}

void GetLocaleList(rtl::TStrings& strings, TLocaleListOpt opt) {
    // Held during Assign too, because CachedList returns a reference to the shared list.
    std::lock_guard<std::mutex> guard(ListMutex());
    strings.Assign(CachedList(opt));
}

// Works in two passes. The first gives each language a parent node, in the order the languages are
// met, and hangs every locale below its parent. The second sorts both levels and replaces a parent
// that has just one child by that child.
std::vector<TVLocaleTreeNode> BuildLocaleTree() {
    rtl::TStringList all;
    GetLocaleList(all, llAll);
    std::vector<TVLocaleTreeNode> top;
    std::unordered_map<uint32_t, size_t> parentOf; // primary language -> index in Top
    for (int i = 0; i < all.Count(); ++i) {
        const uint32_t lcid = ObjectToLCID(all.Objects(i));
        const uint32_t primary = GetPrimaryLangID(lcid);
        auto it = parentOf.find(primary);
        if (it == parentOf.end()) {
            // An index is stored, not a pointer, because top may move its nodes when it grows. The
            // indexes hold only until top is sorted, after which the map is no longer used.
            it = parentOf.emplace(primary, top.size()).first;
            top.push_back(TVLocaleTreeNode{NameBeforeParen(all.Get(i)), lcid & 0xFF, {}});
        }
        top[it->second].Children.push_back(TVLocaleTreeNode{all.Get(i), lcid, {}});
    }
    const auto byCaption = [](const TVLocaleTreeNode& a, const TVLocaleTreeNode& b) {
        return rtl::AnsiCompareStr(a.Caption, b.Caption) < 0;
    };
    // Top nodes are sorted while they all still carry the bare language name, so a single-locale
    // language takes its place by that name and not by the full caption it receives below. Equal
    // captions keep the order of the list.
    std::stable_sort(top.begin(), top.end(), byCaption);
    for (TVLocaleTreeNode& parent : top) {
        std::stable_sort(parent.Children.begin(), parent.Children.end(), byCaption);
        if (parent.Children.size() == 1) {
            // The child is moved into a local first because it lives inside parent.Children;
            // assigning it straight to parent would replace the vector that holds the source in
            // the middle of the assignment.
            TVLocaleTreeNode only = std::move(parent.Children.front());
            parent = std::move(only);
        }
    }
    return top;
}

void FillLocaleTree(TVLocaleTreeView& treeView) {
    treeView.Clear();
    for (const TVLocaleTreeNode& parent : BuildLocaleTree()) {
        // The parent goes in first because its handle is needed for the children. A language
        // reduced to a single node has no children and adds only this one.
        void* node = treeView.AddNode(nullptr, parent.Caption, parent.Data);
        for (const TVLocaleTreeNode& child : parent.Children)
            treeView.AddNode(node, child.Caption, child.Data);
    }
}

// Joins the language and country codes with a hyphen: 0x0409 gives "en-US". A bare language ID
// such as 0x0009 gives just "en", without asking for a country.
UnicodeString LocaleToISOTag(uint32_t lcid) {
    const UnicodeString language = LocaleInfo(lcid, win::LOCALE_SISO639LANGNAME);
    if (IsPrimaryLangID(lcid))
        return language;
    return language + u"-" + LocaleInfo(lcid, win::LOCALE_SISO3166CTRYNAME);
}

// The country comes first here, separated by a blank: 0x0409 gives "US en", and 0x0009 gives "en".
UnicodeString LocaleToISOPair(uint32_t lcid) {
    const UnicodeString language = LocaleInfo(lcid, win::LOCALE_SISO639LANGNAME);
    if (IsPrimaryLangID(lcid))
        return language;
    return LocaleInfo(lcid, win::LOCALE_SISO3166CTRYNAME) + u" " + language;
}

uint32_t ISOTagToLocale(std::u16string_view s) {
    // Compares with the tag of every line until one fits, so only supported locales can be found.
    // A bare code such as "en" matches a language head, and heads exist only for languages with
    // several locales in the list.
    return FirstLocale(llGrouped,
                       [&](uint32_t lcid) { return rtl::SameText(LocaleToISOTag(lcid), s); });
}

uint32_t ISOPairToLocale(std::u16string_view s) {
    return FirstLocale(llGrouped,
                       [&](uint32_t lcid) { return rtl::SameText(LocaleToISOPair(lcid), s); });
}

int GetCodePageByLocale(uint32_t lcid) {
    // The system returns the code page as decimal text. An empty answer, for an unknown locale,
    // falls back to the system's ANSI code page. Locales that have only Unicode report 0, which is
    // passed on as 0 and which the conversions below again take as the system's ANSI code page.
    const UnicodeString text = LocaleInfo(lcid, win::LOCALE_IDEFAULTANSICODEPAGE);
    if (text.empty())
        return int(win::GetACP());
    return rtl::StrToIntDef(text, 0);
}

int GetCharSetByCodePage(int codePage) {
    win::TCharsetInfo info;
    // With TCI_SRCCODEPAGE the first argument carries the code page number itself in a
    // pointer-sized value, not an address. A code page the system cannot translate gives
    // DEFAULT_CHARSET.
    if (!win::TranslateCharsetInfo(uintptr_t(uint32_t(codePage)), info, win::TCI_SRCCODEPAGE))
        return int(win::DEFAULT_CHARSET);
    return int(info.ciCharset);
}

int GetCharSetByLocale(uint32_t lcid) {
    // For example, Russian 0x0419 has code page 1251, which translates to charset 204.
    return GetCharSetByCodePage(GetCodePageByLocale(lcid));
}

UnicodeString StrToWideByCodePage(std::string_view s, int codePage) {
    UnicodeString wide;
    win::MultiByteToWideChar(EffectiveCodePage(codePage), s, wide);
    return wide;
}

AnsiString WideToStrByCodePage(std::u16string_view w, int codePage, bool* lost) {
    AnsiString bytes;
    bool usedDefault = false;
    win::WideCharToMultiByte(EffectiveCodePage(codePage), w, bytes, &usedDefault);
    // Written on every call that passes a pointer, so the caller need not clear the flag first and
    // a true from an earlier call does not linger.
    if (lost)
        *lost = usedDefault;
    return bytes;
}

UnicodeString StrToWideByLocale(std::string_view s, uint32_t lcid) {
    return StrToWideByCodePage(s, GetCodePageByLocale(lcid));
}

AnsiString WideToStrByLocale(std::u16string_view w, uint32_t lcid, bool* lost) {
    return WideToStrByCodePage(w, GetCodePageByLocale(lcid), lost);
}

UnicodeString ConvertWideStrByLocale(std::u16string_view w, uint32_t fromLcid, uint32_t toLcid,
                                     bool* lost) {
    return ConvertWideStrByCodePage(w, GetCodePageByLocale(fromLcid), GetCodePageByLocale(toLcid),
                                    lost);
}

UnicodeString ConvertWideStrByCodePage(std::u16string_view w, int fromCodePage, int toCodePage,
                                       bool* lost) {
    // The first code page is the one the text was wrongly read with, the second the one it was
    // really written in. With 1252 and 1251, U+00CF is encoded as byte 0xCF and decoded as the
    // Cyrillic letter U+041F. The flag lost covers only the encoding step.
    return StrToWideByCodePage(WideToStrByCodePage(w, fromCodePage, lost), toCodePage);
}

// Classifies the bytes 0x80 to 0xFF, the half in which ANSI code pages differ, and looks for one
// that the locale's code page maps to a right-to-left character. If the system cannot classify
// them, the answer is false.
bool IsMiddleEast(uint32_t lcid) {
    char bytes[128];
    uint16_t types[128];
    for (int i = 0; i < 128; ++i)
        bytes[i] = char(0x80 + i);
    if (!win::GetStringTypeExA(lcid, win::CT_CTYPE2, bytes, 128, types))
        return false;
    // CT_CTYPE2 gives each character exactly one direction class, not a set of flags, so testing
    // for equality is enough.
    return std::find(std::begin(types), std::end(types), win::C2_RIGHTTOLEFT) != std::end(types);
}

int Win9x_LoadStringW(HMODULE instance, uint32_t id, char16_t* buffer, int bufferMax) {
    // This test must come before the subtraction below: with a bufferMax of 0, the size would wrap
    // round to a huge value and the NUL would be written to a buffer with no room.
    if (!buffer || bufferMax <= 0)
        return 0;
    const UnicodeString text = win::LoadStr(instance, id);
    // One place is kept for the NUL: with a bufferMax of 5, a text of 9 characters is cut to 4 and
    // the function returns 4. A bufferMax of 1 stores only the NUL and returns 0.
    const size_t count = std::min(text.size(), size_t(bufferMax - 1));
    std::copy_n(text.data(), count, buffer);
    buffer[count] = u'\0';
    return int(count);
}

} // namespace vprocs
