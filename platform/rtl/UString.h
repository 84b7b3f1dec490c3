#pragma once
// UTF-16 text routines of the run-time library: conversions to and from UTF-8, trimming,
// case, comparison and the 1-based Pos/Copy pair.
#include <string>
#include <string_view>

#include "platform/rtl/Types.h"

namespace rtl {

// UTF-8 <-> UTF-16. Invalid UTF-8 bytes become U+FFFD; lone surrogates are written as
// three-byte sequences so no code unit is lost.
UnicodeString Utf8ToUnicode(std::string_view utf8);
std::string UnicodeToUtf8(std::u16string_view text);
// Shorthand for UTF-8 literals and std::string in code that builds UTF-16 text.
inline UnicodeString U(std::string_view utf8) {
    return Utf8ToUnicode(utf8);
}

// Trimming removes every character of code 32 or below.
UnicodeString Trim(std::u16string_view s);
UnicodeString TrimLeft(std::u16string_view s);
UnicodeString TrimRight(std::u16string_view s);
std::string TrimA(std::string_view s);

// Case: the plain versions fold only A..Z; the Ansi versions use full Unicode case mapping.
UnicodeString UpperCase(std::u16string_view s);
UnicodeString LowerCase(std::u16string_view s);
UnicodeString AnsiUpperCase(std::u16string_view s);
UnicodeString AnsiLowerCase(std::u16string_view s);
inline char16_t UpCaseAscii(char16_t c) {
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

// Ordinal comparisons; the Text versions fold A..Z only. Results <0, 0, >0.
int CompareStr(std::u16string_view a, std::u16string_view b);
int CompareText(std::u16string_view a, std::u16string_view b);
bool SameText(std::u16string_view a, std::u16string_view b);
// The user-default locale's comparison (collation); the Text versions ignore case.
int AnsiCompareStr(std::u16string_view a, std::u16string_view b);
int AnsiCompareText(std::u16string_view a, std::u16string_view b);
bool AnsiSameText(std::u16string_view a, std::u16string_view b);
bool AnsiSameStr(std::u16string_view a, std::u16string_view b);

// 1-based position of Sub in S (0: not found; an empty Sub is never found).
int Pos(std::u16string_view sub, std::u16string_view s, int offset = 1);
// 1-based substring: Index below 1 counts as 1; Count is clipped to what is there.
UnicodeString Copy(std::u16string_view s, int index, int count);

UnicodeString StringOfChar(char16_t c, int count);
// Replaces every occurrence of From (ASCII case folding when IgnoreCase).
UnicodeString StringReplaceAll(std::u16string_view s, std::u16string_view from,
                               std::u16string_view to, bool ignoreCase = false);

} // namespace rtl
