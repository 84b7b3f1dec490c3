/*
 * Converts text between UTF-16 and UTF-8 and trims, folds, compares, searches and replaces it. The
 * plain routines fold A..Z by arithmetic on single code units; the Ansi ones, except AnsiSameStr,
 * take case mapping from IcuCase and ordering from CollatorCompare, both built on ICU. The two
 * collators are the shared state: they are made once, at the first comparison that needs them,
 * from the default locale of that moment, so a later change of locale does not reach them.
 */
#include "platform/rtl/UString.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace rtl {

namespace {

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Needs cp at or below 0x10FFFF, which DecodeUtf8 ensures. Above 0xFFFF the value splits into a
// pair: 0x1F600 less 0x10000 is 0xF600, giving D83D and DE00.
void AppendUtf16(UnicodeString& out, uint32_t cp) {
    if (cp < 0x10000) {
        out += char16_t(cp);
    } else {
        cp -= 0x10000;
        out += char16_t(0xD800 + (cp >> 10));
        out += char16_t(0xDC00 + (cp & 0x3FF));
    }
}

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when it is malformed.
size_t DecodeUtf8(std::string_view s, size_t i, uint32_t& cp) {
    const auto b0 = uint8_t(s[i]);
    size_t len;
    // Smallest code point that needs this length; it exposes overlong forms such as C0 80, which
    // decodes to 0 where two bytes must give at least 0x80.
    uint32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() - i < len)
        return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = uint8_t(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Surrogates lie inside the accepted range, so ED A0 80 passes as 0xD800 and AppendUtf16
    // writes it as one unit.
    if (cp < min || cp > 0x10FFFF)
        return 0;
    return len;
}

bool IsSpaceOrControl(char16_t c) {
    return c <= 32;
}

const icu::Collator& LocaleCollator(bool ignoreCase) {
    static std::once_flag once;
    static std::unique_ptr<icu::Collator> caseSensitive, caseInsensitive;
    std::call_once(once, [] {
        UErrorCode status = U_ZERO_ERROR;
        // The POSIX locale collates by code point; the user's comparison is the root order then.
        const icu::Locale& user = icu::Locale::getDefault();
        const bool posix = std::string_view(user.getName()).find("POSIX") != std::string_view::npos;
        caseSensitive.reset(
            icu::Collator::createInstance(posix ? icu::Locale::getRoot() : user, status));
        if (U_FAILURE(status) || !caseSensitive) {
            status = U_ZERO_ERROR;
            caseSensitive.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        }
        // Cloned so both share one set of locale rules and differ in strength alone: tertiary
        // tells a from A, secondary ignores case but still tells accents apart.
        caseInsensitive.reset(caseSensitive->clone());
        caseSensitive->setStrength(icu::Collator::TERTIARY);
        caseInsensitive->setStrength(icu::Collator::SECONDARY);
    });
    return ignoreCase ? *caseInsensitive : *caseSensitive;
}

int CollatorCompare(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r =
        LocaleCollator(ignoreCase)
            .compare(a.data(), int32_t(a.size()), b.data(), int32_t(b.size()), status);
    if (r == UCOL_EQUAL && !ignoreCase)
        return CompareStr(a, b); // keep distinct texts distinct
    return r;
}

UnicodeString IcuCase(std::u16string_view s, bool upper) {
    icu::UnicodeString u(false, s.data(), int32_t(s.size()));
    icu::UnicodeString copy(u);
    if (upper)
        copy.toUpper(icu::Locale::getRoot());
    else
        copy.toLower(icu::Locale::getRoot());
    return UnicodeString(copy.getBuffer(), size_t(copy.length()));
}

} // namespace

UnicodeString Utf8ToUnicode(std::string_view utf8) {
    UnicodeString out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp;
        const size_t len = DecodeUtf8(utf8, i, cp);
        if (len == 0) {
            // Tolerate the three-byte form of a lone surrogate, which UnicodeToUtf8 writes.
            if (utf8.size() - i >= 3 && uint8_t(utf8[i]) == 0xED &&
                (uint8_t(utf8[i + 1]) & 0xE0) == 0xA0 && (uint8_t(utf8[i + 2]) & 0xC0) == 0x80) {
                out += char16_t(0xD000 | ((uint8_t(utf8[i + 1]) & 0x3F) << 6) |
                                (uint8_t(utf8[i + 2]) & 0x3F));
                i += 3;
                continue;
            }
            out += char16_t(0xFFFD);
            // Skips one byte only, so decoding resumes at the next possible start: E2 41 gives
            // U+FFFD and then A.
            ++i;
            continue;
        }
        AppendUtf16(out, cp);
        i += len;
    }
    return out;
}

std::string UnicodeToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i
            // consumes the low half; a surrogate without its partner keeps its own value.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

UnicodeString Trim(std::u16string_view s) {
    return TrimLeft(TrimRight(s));
}

UnicodeString TrimLeft(std::u16string_view s) {
    size_t b = 0;
    while (b < s.size() && IsSpaceOrControl(s[b]))
        ++b;
    return UnicodeString(s.substr(b));
}

UnicodeString TrimRight(std::u16string_view s) {
    size_t e = s.size();
    while (e > 0 && IsSpaceOrControl(s[e - 1]))
        --e;
    return UnicodeString(s.substr(0, e));
}

// Bytes are compared unsigned: as signed char, those from 0x80 up would be negative and be trimmed
// as blanks. The second loop stops at b, so blank text gives an empty string.
std::string TrimA(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && uint8_t(s[b]) <= 32)
        ++b;
    while (e > b && uint8_t(s[e - 1]) <= 32)
        --e;
    return std::string(s.substr(b, e - b));
}

static char16_t LowCaseAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

UnicodeString UpperCase(std::u16string_view s) {
    UnicodeString r(s);
    for (auto& c : r)
        c = UpCaseAscii(c);
    return r;
}

UnicodeString LowerCase(std::u16string_view s) {
    UnicodeString r(s);
    for (auto& c : r)
        c = LowCaseAscii(c);
    return r;
}

UnicodeString AnsiUpperCase(std::u16string_view s) {
    return IcuCase(s, true);
}
UnicodeString AnsiLowerCase(std::u16string_view s) {
    return IcuCase(s, false);
}

int CompareStr(std::u16string_view a, std::u16string_view b) {
    const int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Folding to upper case matters for signs between the two cases: _ (95) sorts after a, taken as A
// (65). When one text is the start of the other, the shorter comes first.
int CompareText(std::u16string_view a, std::u16string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = UpCaseAscii(a[i]), y = UpCaseAscii(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int AnsiCompareStr(std::u16string_view a, std::u16string_view b) {
    return CollatorCompare(a, b, false);
}
int AnsiCompareText(std::u16string_view a, std::u16string_view b) {
    return CollatorCompare(a, b, true);
}
bool AnsiSameText(std::u16string_view a, std::u16string_view b) {
    return AnsiCompareText(a, b) == 0;
}
// Needs no collator: AnsiCompareStr settles its ties by code units, so it too yields 0 only for
// identical texts.
bool AnsiSameStr(std::u16string_view a, std::u16string_view b) {
    return a == b;
}

int Pos(std::u16string_view sub, std::u16string_view s, int offset) {
    if (sub.empty() || offset < 1 || size_t(offset) > s.size())
        return 0;
    const size_t p = s.find(sub, size_t(offset - 1));
    return p == std::u16string_view::npos ? 0 : int(p) + 1;
}

// Raising index to 1 leaves count as it is, so index -1 with count 2 on abc gives ab. The range
// test must precede substr, which throws for a start past the end.
UnicodeString Copy(std::u16string_view s, int index, int count) {
    if (index < 1)
        index = 1;
    if (count <= 0 || size_t(index) > s.size())
        return {};
    return UnicodeString(s.substr(size_t(index - 1), size_t(count)));
}

UnicodeString StringOfChar(char16_t c, int count) {
    return count > 0 ? UnicodeString(size_t(count), c) : UnicodeString();
}

UnicodeString StringReplaceAll(std::u16string_view s, std::u16string_view from,
                               std::u16string_view to, bool ignoreCase) {
    // An empty from would match at i without moving it on, and the loop would not end.
    if (from.empty())
        return UnicodeString(s);
    // Matches are sought in folded copies but text is taken from s, so untouched parts keep their
    // case. This rests on UpperCase keeping the length, which makes positions in hay valid in s.
    UnicodeString hay(ignoreCase ? UpperCase(s) : UnicodeString(s));
    const UnicodeString needle(ignoreCase ? UpperCase(from) : UnicodeString(from));
    UnicodeString out;
    size_t i = 0;
    while (true) {
        const size_t p = hay.find(needle, i);
        if (p == UnicodeString::npos)
            break;
        out.append(s.substr(i, p - i));
        out.append(to);
        // Goes on after the match, so inserted text is not searched again and matches do not
        // overlap: aa to b in aaa gives ba.
        i = p + from.size();
    }
    out.append(s.substr(i));
    return out;
}

} // namespace rtl
