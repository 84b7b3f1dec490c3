/*
 * Answers locale questions from compiled-in tables, with a fixed system locale behind the default
 * LCIDs. FindLocaleRecord is the common entry: GetLocaleInfoW picks a text item from the record it
 * returns, and GetStringTypeExA takes the code page from it, decodes through CodePages and
 * classifies the result by ICU's text direction. The enumeration and the charset look-up scan
 * their tables directly.
 */
#include "platform/win/Locale.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

#include <unicode/uchar.h>

#include "platform/win/CodePages.h"

namespace win {

namespace {

constexpr LCID SystemLocale = 0x0409;

// Indexes the table once, on first use; the map points into the table and copies no records. If an
// LCID occurred twice, emplace would keep the first record.
const std::unordered_map<LCID, const TLocaleRecord*>& RecordsByLcid() {
    static const auto records = [] {
        std::unordered_map<LCID, const TLocaleRecord*> map;
        for (size_t i = 0; i < LocaleTableSize; ++i)
            map.emplace(LocaleTable[i].Lcid, &LocaleTable[i]);
        return map;
    }();
    return records;
}

const char16_t* ItemOf(const TLocaleRecord& r, LCTYPE type) {
    switch (type) {
    case LOCALE_SLANGUAGE:
        return r.Language;
    case LOCALE_SABBREVLANGNAME:
        return r.Abbr;
    case LOCALE_SNATIVELANGNAME:
        return r.NativeLanguage;
    case LOCALE_SNATIVECTRYNAME:
        return r.NativeCountry;
    case LOCALE_SISO639LANGNAME:
        return r.Iso639;
    case LOCALE_SISO3166CTRYNAME:
        return r.Iso3166;
    case LOCALE_SENGLANGUAGE:
        return r.EngLanguage;
    case LOCALE_SENGCOUNTRY:
        return r.EngCountry;
    case LOCALE_IDEFAULTANSICODEPAGE:
        return r.AnsiCodePage;
    default:
        return nullptr;
    }
}

// Maps ICU's direction class to a C2 value. U+FFFD is tested first because it stands for a byte
// that the code page leaves undefined, not for a character of the text.
uint16_t LayoutType(char16_t c) {
    if (c == 0xFFFD)
        return C2_NOTAPPLICABLE;
    switch (u_charDirection(c)) {
    case U_LEFT_TO_RIGHT:
        return C2_LEFTTORIGHT;
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
        return C2_RIGHTTOLEFT;
    case U_EUROPEAN_NUMBER:
        return C2_EUROPENUMBER;
    case U_EUROPEAN_NUMBER_SEPARATOR:
        return C2_EUROPESEPARATOR;
    case U_EUROPEAN_NUMBER_TERMINATOR:
        return C2_EUROPETERMINATOR;
    case U_ARABIC_NUMBER:
        return C2_ARABICNUMBER;
    case U_COMMON_NUMBER_SEPARATOR:
        return C2_COMMONSEPARATOR;
    case U_BLOCK_SEPARATOR:
        return C2_BLOCKSEPARATOR;
    case U_SEGMENT_SEPARATOR:
        return C2_SEGMENTSEPARATOR;
    case U_WHITE_SPACE_NEUTRAL:
        return C2_WHITESPACE;
    case U_OTHER_NEUTRAL:
        return C2_OTHERNEUTRAL;
    // Classes without a C2 counterpart, such as non-spacing marks and embedding controls, end
    // here.
    default:
        return C2_NOTAPPLICABLE;
    }
}

} // namespace

LCID GetUserDefaultLCID() {
    return SystemLocale;
}
LCID GetSystemDefaultLCID() {
    return SystemLocale;
}

// The default LCIDs are aliases, replaced before the look-up: 0x0400 and 0x0800 both find the
// record of 0x0409.
const TLocaleRecord* FindLocaleRecord(LCID lcid) {
    if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT)
        lcid = SystemLocale;
    const auto& map = RecordsByLcid();
    const auto it = map.find(lcid);
    return it == map.end() ? nullptr : it->second;
}

int GetLocaleInfoW(LCID lcid, LCTYPE type, char16_t* data, int cchData) {
    const TLocaleRecord* record = FindLocaleRecord(lcid);
    if (!record || cchData < 0)
        return 0;
    const char16_t* item = ItemOf(*record, type);
    if (!item)
        return 0;
    // The count includes the NUL: an item of four characters needs 5.
    const int needed = int(std::u16string_view(item).size()) + 1;
    if (cchData == 0)
        return needed;
    // A buffer that is too small gets nothing, not a shortened text.
    if (!data || cchData < needed)
        return 0;
    // Copying needed characters takes the terminating NUL along.
    std::memcpy(data, item, size_t(needed) * sizeof(char16_t));
    return needed;
}

bool EnumSystemLocalesW(const std::function<bool(const char16_t* lcidText)>& proc, uint32_t flags) {
    if (!proc)
        return false;
    static const char16_t digits[] = u"0123456789ABCDEF";
    for (size_t i = 0; i < LocaleTableSize; ++i) {
        if (!LocaleTable[i].Enumerated)
            continue;
        char16_t text[9];
        for (int d = 0; d < 8; ++d)
            text[d] = digits[(LocaleTable[i].Lcid >> (28 - 4 * d)) & 15];
        text[8] = 0;
        // Stopping early is the callback's choice and not a failure, so the result is still true.
        if (!proc(text))
            break;
    }
    return true;
}

bool TranslateCharsetInfo(uintptr_t source, TCharsetInfo& info, uint32_t flags) {
    if (flags != TCI_SRCCODEPAGE)
        return false;
    for (size_t i = 0; i < CodePageCharsetTableSize; ++i) {
        const TCodePageCharset& entry = CodePageCharsetTable[i];
        if (entry.CodePage != source)
            continue;
        // A negative charset marks a code page that is listed but has no charset; info is left
        // untouched.
        if (entry.Charset < 0)
            return false;
        info.ciCharset = uint32_t(entry.Charset);
        info.ciACP = entry.CodePage;
        return true;
    }
    return false;
}

bool GetStringTypeExA(LCID lcid, uint32_t infoType, const char* source, int count,
                      uint16_t* charTypes) {
    const TLocaleRecord* record = FindLocaleRecord(lcid);
    if (infoType != CT_CTYPE2 || !record || count < 0 || (count > 0 && (!source || !charTypes)))
        return false;
    uint32_t codePage = 0;
    // Reads the leading decimal digits, so "1252" grows through 1, 12 and 125 to 1252. Text
    // without leading digits leaves 0, which selects the system's code page below.
    for (const char16_t* p = record->AnsiCodePage; *p >= u'0' && *p <= u'9'; ++p)
        codePage = codePage * 10 + uint32_t(*p - u'0');
    if (codePage == 0)
        codePage = GetACP();
    for (int i = 0; i < count; ++i) {
        UnicodeString decoded;
        // Each byte is decoded alone, which keeps charTypes[i] in step with source[i]. A lead byte
        // of a double-byte page is therefore not joined with its trail byte.
        if (!MultiByteToWideChar(codePage, std::string_view(source + i, 1), decoded))
            return false;
        charTypes[i] = decoded.size() == 1 ? LayoutType(decoded[0]) : C2_NOTAPPLICABLE;
    }
    return true;
}

} // namespace win
