/*
 * Writes text as a C-style or Pascal-style literal and reads both forms back. The reader for an
 * exchanged text is picked by its first character. The C reader is lenient and keeps what it
 * doesn't know, raising only for a bad hexadecimal escape; the Pascal reader raises on the first
 * thing that breaks its form. No function keeps anything between calls.
 */
#include "editor/core/DFNUtils.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"

namespace lexibench {

namespace {

// The position is the character code minus 7, and both directions rely on that order: tab (9) is
// index 2, the letter t.
constexpr const char16_t* kCLetterEscapes = u"abtnvfr"; // the characters 7 to 13

bool IsHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

int HexValue(char16_t c) {
    if (c <= u'9')
        return c - u'0';
    // Setting bit 0x20 folds upper case to lower, so B gives 1 + 10 = 11. The argument must
    // already have passed IsHexDigit.
    return (c | 0x20) - u'a' + 10;
}

const char16_t* HexDigits = u"0123456789ABCDEF";

// The character of the two hexadecimal digits at S[I] and S[I+1]; anything else is the
// platform's error for a bad integer text.
char16_t HexCharAt(std::u16string_view S, size_t I) {
    if (I + 1 >= S.size() || !IsHexDigit(S[I]) || !IsHexDigit(S[I + 1])) {
        const UnicodeString text = u"$" + UnicodeString(S.substr(I, 2));
        throw rtl::EConvertError(rtl::Format(rtl::SInvalidInteger, {text}));
    }
    return char16_t(HexValue(S[I]) * 16 + HexValue(S[I + 1]));
}

} // namespace

UnicodeString StrToC(std::u16string_view S) {
    UnicodeString r = u"\"";
    for (char16_t c : S) {
        if (c == u'"' || c == u'\\') {
            r += u'\\';
            r += c;
        } else if (c > 31) {
            r += c;
        } else if (c >= 7 && c <= 13) {
            r += u'\\';
            r += kCLetterEscapes[c - 7];
        } else {
            r += u"\\x";
            // The character is below 32 here, so two digits are enough: 27 becomes \x1B.
            r += HexDigits[c >> 4];
            r += HexDigits[c & 15];
        }
    }
    r += u'"';
    return r;
}

UnicodeString StrFromC(std::u16string_view S) {
    UnicodeString r;
    // The opening quote is skipped unchecked; an empty text never enters the loop.
    size_t i = 1;
    while (i < S.size()) {
        const char16_t c = S[i];
        // A bare quote is dropped as the closing one only at the very end; elsewhere it stays in
        // the text.
        if (c == u'"') {
            if (i + 1 < S.size())
                r += c;
            ++i;
            continue;
        }
        if (c != u'\\' || i + 1 >= S.size()) {
            r += c;
            ++i;
            continue;
        }
        const char16_t next = S[i + 1];
        const UnicodeString letters = kCLetterEscapes;
        const size_t letter = letters.find(next);
        if (letter != UnicodeString::npos) {
            r += char16_t(7 + letter);
            i += 2;
        } else if (next == u'"' || next == u'\\') {
            r += next;
            i += 2;
        } else if (next == u'x') {
            r += HexCharAt(S, i + 2);
            i += 4;
        } else {
            // An unknown escape keeps its backslash, so \q is read as the two characters \q.
            r += c;
            r += next;
            i += 2;
        }
    }
    return r;
}

UnicodeString StrToDFN(std::u16string_view S) {
    UnicodeString quoted = u"'";
    for (char16_t c : S) {
        if (c == u'\'' || c < 32)
            quoted += u"'#" + rtl::IntToStr(c) + u"'";
        else
            quoted += c;
    }
    quoted += u'\'';
    // Adjacent quotes only ever come from a code next to a run boundary: drop the empty runs.
    UnicodeString r;
    // Tab and line feed are first built as ''#9''#10'', and dropping the quote pairs leaves #9#10.
    for (size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == u'\'' && i + 1 < quoted.size() && quoted[i + 1] == u'\'') {
            ++i;
            continue;
        }
        r += quoted[i];
    }
    return r.empty() ? UnicodeString(u"''") : r;
}

namespace {

// One "#" code at S[I] (which is '#'); moves I behind it.
char16_t ReadDfnCode(std::u16string_view S, size_t& I) {
    ++I;
    const bool hex = I < S.size() && S[I] == u'$';
    if (hex)
        ++I;
    const size_t start = I;
    uint32_t code = 0;
    while (I < S.size() && (hex ? IsHexDigit(S[I]) : (S[I] >= u'0' && S[I] <= u'9'))) {
        const uint32_t digit = hex ? uint32_t(HexValue(S[I])) : uint32_t(S[I] - u'0');
        // Masking at each step keeps long digit strings from overflowing: 65601 becomes 65.
        code = (code * (hex ? 16 : 10) + digit) & 0xFFFF;
        ++I;
    }
    if (I == start)
        throw EDFNError(SHashWithoutNumber);
    // A code beyond the character range keeps its low 16 bits, as a character cast does.
    return char16_t(code);
}

} // namespace

UnicodeString StrFromDFN(std::u16string_view S) {
    if (S.empty() || (S[0] != u'\'' && S[0] != u'#'))
        throw EDFNError(SDfnStringExpected);
    UnicodeString r;
    size_t i = 0;
    while (i < S.size()) {
        if (S[i] == u'\'') {
            const size_t close = S.find(u'\'', i + 1);
            if (close == std::u16string_view::npos)
                throw EDFNError(STrailingQuoteMissing);
            r += S.substr(i + 1, close - i - 1);
            i = close + 1;
        }
        while (i < S.size() && S[i] == u'#')
            r += ReadDfnCode(S, i);
        // Past this check the next character is a quote or the end, so each pass of the loop
        // consumes something.
        if (i < S.size() && S[i] != u'\'')
            throw EDFNError(SDfnSyntaxError + UnicodeString(S.substr(i)));
    }
    return r;
}

UnicodeString StrFromExchange(std::u16string_view S) {
    if (S.empty())
        return UnicodeString();
    if (S[0] == u'"')
        return StrFromC(S);
    return StrFromDFN(S);
}

} // namespace lexibench
