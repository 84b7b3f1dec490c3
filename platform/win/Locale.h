#pragma once
// Locale information of the emulated system, answered from the compiled-in locale table:
// locale items by LCID, the enumeration of supported locales, the font charset of a code page
// and the character types of ANSI text.
#include <cstdint>
#include <functional>

#include "platform/win/LocaleTable.h"

namespace win {

using LCID = uint32_t;
using LCTYPE = uint32_t;

inline constexpr LCTYPE LOCALE_SLANGUAGE = 0x0002;
inline constexpr LCTYPE LOCALE_SABBREVLANGNAME = 0x0003;
inline constexpr LCTYPE LOCALE_SNATIVELANGNAME = 0x0004;
inline constexpr LCTYPE LOCALE_SNATIVECTRYNAME = 0x0008;
inline constexpr LCTYPE LOCALE_SISO639LANGNAME = 0x0059;
inline constexpr LCTYPE LOCALE_SISO3166CTRYNAME = 0x005A;
inline constexpr LCTYPE LOCALE_SENGLANGUAGE = 0x1001;
inline constexpr LCTYPE LOCALE_SENGCOUNTRY = 0x1002;
inline constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x1004;

inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr uint32_t LCID_INSTALLED = 1;
inline constexpr uint32_t LCID_SUPPORTED = 2;

// The emulated system runs in English (United States).
LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();

// The record of Lcid (the two default LCIDs resolve to the system's locale); nullptr when the
// system does not know it.
const TLocaleRecord* FindLocaleRecord(LCID lcid);

// The item Type of Lcid into Data (NUL included). CchData 0 asks for the length (NUL
// included). Returns 0 for an unknown LCID or item, or when Data is too small.
int GetLocaleInfoW(LCID lcid, LCTYPE type, char16_t* data, int cchData);

// Calls Proc with each supported locale as eight hexadecimal digits, in the system's order,
// until it returns false.
bool EnumSystemLocalesW(const std::function<bool(const char16_t* lcidText)>& proc, uint32_t flags);

inline constexpr uint32_t DEFAULT_CHARSET = 1;
inline constexpr uint32_t TCI_SRCCODEPAGE = 2;

struct TCharsetInfo {
    uint32_t ciCharset = 0;
    uint32_t ciACP = 0;
};

// Only TCI_SRCCODEPAGE is known: Source is a code page. False when the system does not know it.
bool TranslateCharsetInfo(uintptr_t source, TCharsetInfo& info, uint32_t flags);

inline constexpr uint32_t CT_CTYPE2 = 2;
inline constexpr uint16_t C2_NOTAPPLICABLE = 0;
inline constexpr uint16_t C2_LEFTTORIGHT = 1;
inline constexpr uint16_t C2_RIGHTTOLEFT = 2;
inline constexpr uint16_t C2_EUROPENUMBER = 3;
inline constexpr uint16_t C2_EUROPESEPARATOR = 4;
inline constexpr uint16_t C2_EUROPETERMINATOR = 5;
inline constexpr uint16_t C2_ARABICNUMBER = 6;
inline constexpr uint16_t C2_COMMONSEPARATOR = 7;
inline constexpr uint16_t C2_BLOCKSEPARATOR = 8;
inline constexpr uint16_t C2_SEGMENTSEPARATOR = 9;
inline constexpr uint16_t C2_WHITESPACE = 10;
inline constexpr uint16_t C2_OTHERNEUTRAL = 11;

// The layout types (CT_CTYPE2 only) of Count single bytes of Source, each read as a character
// of Lcid's ANSI code page (the system's when the locale has none). False for another
// InfoType, an unknown locale or a negative count.
bool GetStringTypeExA(LCID lcid, uint32_t infoType, const char* source, int count,
                      uint16_t* charTypes);

} // namespace win
