/*
 * Text helpers over UTF-16 strings, with a few for ANSI text: searching, number parsing,
 * splitting, quoting for Pascal and C, wildcard matching and edits on line lists. Search positions
 * are 1-based and 0 means not found, while line indexes are 0-based with -1 for not found. The
 * searches that ignore case lower both texts with a mapping that keeps lengths, so a position
 * found in the copy is valid in the original. The one piece of shared state is the delimiter set,
 * which SetTokenDelimiters replaces and GetToken consults through IsDelimiter, so it must be set
 * before tokens are read.
 */
#include "vprocs/VStrings.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <limits>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/win/CodePages.h"

namespace vprocs {

namespace {

// A function-local static is built on first use, so it is ready even when a static initializer
// elsewhere sets the delimiters. Until then the set is empty and no character counts as a
// delimiter.
UnicodeString& TokenDelimiters() {
    static UnicodeString delimiters;
    return delimiters;
}

// The system's case mapping works per character, so positions in a lower-cased copy are the
// positions in the original (a full mapping could change lengths and context, e.g. a final
// sigma, and then a lower-cased Sub would not be found in a lower-cased S).
UnicodeString MapCase(std::u16string_view s, bool upper) {
    UnicodeString r(s);
    // U16_NEXT moves i by one or two units, which is why the loop header has no increment. An
    // unpaired surrogate comes back as itself and stays unchanged.
    for (size_t i = 0; i < r.size();) {
        const size_t start = i;
        UChar32 c;
        U16_NEXT(r.data(), i, r.size(), c);
        const UChar32 m = upper ? u_toupper(c) : u_tolower(c);
        // A mapping that needs a different number of UTF-16 units is dropped and the character
        // kept, since writing it would shift the positions behind it.
        if (m == c || size_t(U16_LENGTH(m)) != i - start)
            continue;
        if (U16_LENGTH(m) == 1) {
            r[start] = char16_t(m);
        } else {
            r[start] = char16_t(U16_LEAD(m));
            r[start + 1] = char16_t(U16_TRAIL(m));
        }
    }
    return r;
}

UnicodeString SystemLowerCase(std::u16string_view s) {
    return MapCase(s, false);
}

// ANSI text is read in the system's code page, whose bytes from 128 up are not the characters
// of the same code points (0x8A and 0x9A are a capital and a small S with caron).
UnicodeString SystemAnsiToWide(std::string_view a) {
    UnicodeString w;
    win::MultiByteToWideChar(win::CP_ACP, a, w);
    return w;
}

bool IsPathSeparator(WideChar c) {
    return c == u'\\' || c == u'/';
}

// The caller must have checked the character with IsHexDigit, because the last branch takes
// anything left over as "A" to "F": "C" gives 2 + 10 = 12.
int HexDigitValue(WideChar c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return c - u'A' + 10;
}

// Plain digits of the given base into 32 bits; the rightmost bad digit raises first, as the
// digits are weighed from the right.
uint32_t DigitsToUInt32(std::u16string_view s, unsigned base) {
    // The scan from the right decides which character the message names: in "1G2Z" it is "Z", not
    // "G".
    for (size_t i = s.size(); i-- > 0;) {
        const bool ok = base == 16 ? IsHexDigit(s[i]) : IsOctDigit(s[i]);
        if (!ok)
            throw EVStringsError(
                rtl::Format(base == 16 ? SNotHexDigit : SNotOctDigit, {UnicodeString(1, s[i])}));
    }
    // Empty text passes both loops and yields 0.
    uint64_t value = 0;
    for (const WideChar c : s) {
        value = value * base + unsigned(HexDigitValue(c));
        // Testing after each digit keeps the 64-bit sum from overflowing on long input. "FFFFFFFF"
        // still passes in base 16, while "100000000" raises.
        if (value > std::numeric_limits<uint32_t>::max())
            throw EVStringsError(rtl::Format(SNumberOutOfRange, {UnicodeString(s)}));
    }
    return uint32_t(value);
}

[[noreturn]] void RaiseNotACharacter(std::u16string_view written) {
    throw rtl::Exception(rtl::Format(SNotACharacter, {UnicodeString(written)}));
}

// A "#" code of a Pascal literal at s[i]; moves i behind it.
WideChar ReadCharCode(std::u16string_view s, size_t& i) {
    // start stays on the "#" so that an error message can show the whole code as written.
    const size_t start = i++;
    uint32_t value;
    if (i < s.size() && s[i] == u'$') {
        const size_t digits = ++i;
        while (i < s.size() && IsHexDigit(s[i]))
            ++i;
        // The digits were already checked by the loop above, so only a value beyond 32 bits can
        // raise here. It is turned into the same error as any other code that fits no character.
        try {
            value = DigitsToUInt32(s.substr(digits, i - digits), 16);
        } catch (const EVStringsError&) {
            RaiseNotACharacter(s.substr(start, i - start));
        }
    } else {
        const size_t digits = i;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
        value = uint32_t(rtl::StrToInt(s.substr(digits, i - digits)));
    }
    // A code has to fit one 16-bit unit: "#65535" is accepted and "#65536" raises.
    if (value > 0xFFFF)
        RaiseNotACharacter(s.substr(start, i - start));
    return WideChar(value);
}

// Writes exactly three octal digits, so a digit that follows in the text cannot be read as part of
// the escape. Character 27 becomes "\033": 27 >> 3 is 3 and 27 & 7 is 3.
void AppendOctalEscape(UnicodeString& out, WideChar c) {
    out += u'\\';
    out += WideChar(u'0' + ((c >> 6) & 7));
    out += WideChar(u'0' + ((c >> 3) & 7));
    out += WideChar(u'0' + (c & 7));
}

bool IsBlankLine(std::u16string_view line) {
    return rtl::Trim(line).empty();
}

bool IsSectionHeader(std::u16string_view line, std::u16string_view section) {
    const UnicodeString t = rtl::Trim(line);
    // The length test comes first and guarantees at least two characters, which front, back and
    // substr rely on for a blank line. Blanks around the brackets are ignored, but blanks inside
    // them count as part of the name.
    return t.size() == section.size() + 2 && t.front() == u'[' && t.back() == u']' &&
           rtl::SameText(std::u16string_view(t).substr(1, section.size()), section);
}

// Searches from the given index to the end without wrapping around; a negative index starts at the
// first line.
int FindSectionHeader(const rtl::TStrings& sl, std::u16string_view section, int from) {
    for (int i = std::max(from, 0); i < sl.Count(); ++i)
        if (IsSectionHeader(sl.Get(i), section))
            return i;
    return -1;
}

// Adds the non-blank lines behind the header up to the next header; returns the index of the
// last line before it.
int ReadSectionBody(const rtl::TStrings& sl, int header, rtl::TStrings& values) {
    int i = header + 1;
    for (; i < sl.Count(); ++i) {
        const UnicodeString line = sl.Get(i);
        // Any line whose first visible character is "[" ends the section, even if no "]" closes
        // it.
        if (StartsWith(u"[", rtl::Trim(line)))
            break;
        // Lines are added as written, with their indentation; the trimmed form serves only for the
        // tests.
        if (!IsBlankLine(line))
            values.Add(line);
    }
    // For a header at index 4 directly followed by another header, i stops at 5 and the result is
    // 4, the header itself.
    return i - 1;
}

} // namespace

// ---- character classes

bool IsSpace(char C) {
    return C == 9 || C == 10 || C == 13 || C == 32;
}
bool IsSpace(WideChar C) {
    return C == 9 || C == 10 || C == 13 || C == 32;
}
bool IsDigit(char C) {
    return C >= '0' && C <= '9';
}
bool IsDigit(WideChar C) {
    return C >= u'0' && C <= u'9';
}
bool IsOctDigit(WideChar C) {
    return C >= u'0' && C <= u'7';
}
bool IsHexDigit(char C) {
    return IsHexDigit(WideChar(uint8_t(C)));
}
bool IsHexDigit(WideChar C) {
    return (C >= u'0' && C <= u'9') || (C >= u'A' && C <= u'F') || (C >= u'a' && C <= u'f');
}
// Tests for a character that can be part of a word, so digits, the underscore and character 96
// count too. Letters outside ASCII do not, and WholeWordExists therefore takes them as word
// boundaries.
bool IsAlpha(WideChar C) {
    return (C >= u'0' && C <= u'9') || (C >= u'A' && C <= u'Z') || C == u'_' || C == 96 ||
           (C >= u'a' && C <= u'z');
}
bool IsDelimiter(WideChar C) {
    return TokenDelimiters().find(C) != UnicodeString::npos;
}

// ---- searching and comparing

int FirstPos(std::u16string_view Sub, std::u16string_view S) {
    // The order of the two tests matters when both texts are empty: the result is then 0, whereas
    // an empty Sub in a non-empty S is found at 1.
    if (S.empty())
        return 0;
    if (Sub.empty())
        return 1;
    const size_t p = S.find(Sub);
    return p == std::u16string_view::npos ? 0 : int(p) + 1;
}

// Finds the N-th occurrence at or after Start, where a Start below 1 means the beginning. BXPos is
// stricter and returns 0 for such values, except for -1.
int XPos(std::u16string_view SubStr, std::u16string_view S, int Start, int N) {
    if (SubStr.empty() || S.empty() || N < 1)
        return 0;
    if (Start < 1)
        Start = 1;
    if (size_t(Start) > S.size())
        return 0;
    size_t from = size_t(Start - 1);
    for (int found = 0;;) {
        const size_t p = S.find(SubStr, from);
        if (p == std::u16string_view::npos)
            return 0;
        if (++found == N)
            return int(p) + 1;
        // The search resumes one character further, not behind the match, so overlapping
        // occurrences count: the third "aa" in "aaaa" is at position 3.
        from = p + 1;
    }
}

// Searches backwards; Start is the last position where a match may begin, and -1 stands for the
// end of S. In "abcab" the first "ab" found from the end is at 4 and the second at 1.
int BXPos(std::u16string_view SubStr, std::u16string_view S, int Start, int N) {
    if (Start == 0 || Start < -1 || SubStr.empty() || S.empty() || N < 1)
        return 0;
    if (Start == -1 || size_t(Start) >= S.size())
        Start = int(S.size());
    size_t from = size_t(Start - 1);
    for (int found = 0;;) {
        const size_t p = S.rfind(SubStr, from);
        if (p == std::u16string_view::npos)
            return 0;
        if (++found == N)
            return int(p) + 1;
        // Without this exit p - 1 would wrap to the largest size_t and the search would begin
        // again at the end of S.
        if (p == 0)
            return 0;
        from = p - 1;
    }
}

int CPos(std::u16string_view SubStr, std::u16string_view S) {
    return FirstPos(SystemLowerCase(SubStr), SystemLowerCase(S));
}

bool StartsWith(std::u16string_view Start, std::u16string_view S) {
    return S.substr(0, Start.size()) == Start;
}

bool XStartsWith(std::u16string_view Start, std::u16string_view S, bool CaseSensitive) {
    if (S.size() < Start.size())
        return false;
    // Cutting the head to the length of Start first means only that part of a long S has to be
    // lower-cased.
    const std::u16string_view head = S.substr(0, Start.size());
    if (CaseSensitive)
        return head == Start;
    return SystemLowerCase(head) == SystemLowerCase(Start);
}

bool EndsBy(std::u16string_view End, std::u16string_view S) {
    if (End.empty())
        return true;
    // The sizes are unsigned, so the subtraction would wrap for an S shorter than End; such an S
    // is compared whole instead.
    const std::u16string_view tail = S.size() >= End.size() ? S.substr(S.size() - End.size()) : S;
    return rtl::AnsiSameText(tail, End);
}

UnicodeString ReplaceStr(std::u16string_view S, std::u16string_view OldPattern,
                         std::u16string_view NewPattern) {
    return rtl::StringReplaceAll(S, OldPattern, NewPattern);
}

int IndexOfString(const rtl::TStrings& List, std::u16string_view S) {
    for (int i = 0; i < List.Count(); ++i)
        if (rtl::SameText(List.Get(i), S))
            return i;
    return -1;
}

bool StrInListA(std::string_view S, std::span<const AnsiString> List) {
    const UnicodeString s = SystemAnsiToWide(S);
    for (const AnsiString& entry : List)
        if (rtl::AnsiSameText(s, SystemAnsiToWide(entry)))
            return true;
    return false;
}

bool StrInListA(std::string_view S, std::initializer_list<AnsiString> List) {
    return StrInListA(S, std::span<const AnsiString>(List.begin(), List.size()));
}

bool AlphaExists(std::string_view S) {
    for (const char ch : S) {
        const uint8_t c = uint8_t(ch);
        // Every byte from 128 up counts as a letter, whatever the code page makes of it.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128)
            return true;
    }
    return false;
}

bool AlphaExists(std::u16string_view S) {
    for (const WideChar c : S) {
        // Works by exclusion: whatever is not a printable ASCII digit, sign or space counts.
        // Control characters therefore give true here, while the narrow overload above ignores
        // them.
        const bool plain = (c >= 32 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
        if (!plain)
            return true;
    }
    return false;
}

bool WholeWordExists(std::u16string_view S, std::u16string_view Word) {
    const int p = FirstPos(Word, S);
    if (p == 0)
        return false;
    // before is the 0-based index of the match and behind the index just after it. A match at
    // either edge of S has no neighbour on that side, so the range tests must precede the IsAlpha
    // calls.
    const size_t before = size_t(p - 1), behind = before + Word.size();
    if (before > 0 && IsAlpha(S[before - 1]))
        return false;
    if (behind < S.size() && IsAlpha(S[behind]))
        return false;
    return true;
}

// ---- number texts

bool IsNumber(std::u16string_view S) {
    // Without this test empty text would pass the loop and count as a number. Signs and blanks are
    // refused as well.
    if (S.empty())
        return false;
    for (const WideChar c : S)
        if (!IsDigit(c))
            return false;
    return true;
}

bool IsInteger(std::u16string_view S) {
    // The answer is whether rtl::StrToInt accepts the text, so a conversion after a true result
    // cannot disagree with it.
    try {
        rtl::StrToInt(S);
        return true;
    } catch (const rtl::EConvertError&) {
        return false;
    }
}

bool IsFloat(std::u16string_view S) {
    double v;
    return rtl::TryStrToFloat(S, v);
}

// Only blank text is forgiven and gives 0; anything else that is malformed raises from
// rtl::StrToInt. Use ZStrToInt where no exception may leave the call.
int32_t XStrToInt(std::u16string_view S) {
    if (rtl::Trim(S).empty())
        return 0;
    return rtl::StrToInt(S);
}

// Any text that does not convert gives 0, so the caller cannot tell a failure from a written "0".
int32_t ZStrToInt(std::u16string_view S) {
    int32_t v;
    return rtl::TryStrToInt(rtl::Trim(S), v) ? v : 0;
}

double ZStrToFloat(std::u16string_view S) {
    double v;
    return rtl::TryStrToFloat(rtl::Trim(S), v) ? v : 0.0;
}

// The 32 bits are reinterpreted as signed, so values from 80000000 up come out negative:
// "FFFFFFFF" is -1. A prefix such as "$" or "0x" raises, because just digits are accepted.
int32_t HexToInt(std::u16string_view S) {
    return int32_t(DigitsToUInt32(S, 16));
}
// The largest text that fits is "37777777777", which gives -1; "40000000000" is 2 to the power of
// 32 and raises.
int32_t OctToInt(std::u16string_view S) {
    return int32_t(DigitsToUInt32(S, 8));
}

// ---- splitting and tokens

UnicodeString GetBeforeSep(std::u16string_view Sep, std::u16string_view S) {
    const int p = FirstPos(Sep, S);
    // The part is trimmed only when the separator was found; otherwise S comes back exactly as
    // passed.
    return p > 0 ? rtl::Trim(S.substr(0, size_t(p - 1))) : UnicodeString(S);
}

// Cuts behind the first separator, so later ones stay in the result: "a=b=c" gives "b=c". When the
// separator is missing, both this and GetBeforeSep return the whole of S.
UnicodeString GetAfterSep(std::u16string_view Sep, std::u16string_view S) {
    const int p = FirstPos(Sep, S);
    if (p == 0)
        return UnicodeString(S);
    const size_t from = size_t(p - 1) + Sep.size();
    return from < S.size() ? rtl::Trim(S.substr(from)) : UnicodeString();
}

// Splits at the first separator and trims neither part, unlike GetBeforeSep and GetAfterSep: "a =
// b" gives "a " and " b". Without a separator all of S is the name and Value is emptied.
void GetNameAndValueSep(std::u16string_view Sep, std::u16string_view S, UnicodeString& Name,
                        UnicodeString& Value) {
    const int p = FirstPos(Sep, S);
    if (p == 0) {
        Name = UnicodeString(S);
        Value.clear();
        return;
    }
    // S must not be a view of the string held in Name, because Name is overwritten before the
    // value is cut out of S.
    Name = UnicodeString(S.substr(0, size_t(p - 1)));
    Value = size_t(p) < S.size() ? UnicodeString(S.substr(size_t(p))) : UnicodeString();
}

void SetTokenDelimiters(std::u16string_view Delimiters) {
    TokenDelimiters() = UnicodeString(Delimiters);
}

// Cuts the next token off the front of S, so repeated calls walk through the text. An empty result
// means that nothing but blanks was left, and S is then empty too. Each other call removes at
// least one character, so a loop over it ends.
UnicodeString GetToken(UnicodeString& S) {
    if (S.empty())
        return {};
    size_t i = 0;
    while (i < S.size() && IsSpace(S[i]))
        ++i;
    if (i == S.size()) {
        S.clear();
        return {};
    }
    size_t end = i;
    if (IsDelimiter(S[i])) {
        // Neighbouring delimiters form one token: with "+" and "=" as delimiters, "a+=1" is read
        // as "a", "+=" and "1".
        while (end < S.size() && IsDelimiter(S[end]))
            ++end;
    } else {
        while (end < S.size() && !IsSpace(S[end]) && !IsDelimiter(S[end]))
            ++end;
    }
    UnicodeString token = S.substr(i, end - i);
    S.erase(0, end);
    return token;
}

void ComposeText(std::u16string_view S, WideChar Sep, WideChar Quote, rtl::TStrings& List) {
    List.Clear();
    // Blank text gives an empty list; without this test it would give a list with one empty piece.
    if (rtl::Trim(S).empty())
        return;
    const auto addPiece = [&](std::u16string_view piece) {
        const UnicodeString trimmed = rtl::Trim(piece);
        UnicodeString value;
        try {
            value = UnquotedString(trimmed, Quote);
        } catch (const rtl::Exception&) {
            // A piece with a malformed character code is kept as written: splitting never fails.
            value = trimmed;
        }
        List.Add(value);
    };
    bool inQuotes = false;
    size_t start = 0;
    for (size_t i = 0; i < S.size(); ++i) {
        // A doubled quote flips the flag twice and so leaves the state as it was. With "," and a
        // single quote, 'it''s, ok',b splits into two pieces, it's, ok and b.
        if (S[i] == Quote) {
            inQuotes = !inQuotes;
        } else if (S[i] == Sep && !inQuotes) {
            addPiece(S.substr(start, i - start));
            start = i + 1;
        }
    }
    // The rest behind the last separator is always added, so "a," yields "a" and an empty piece.
    addPiece(S.substr(start));
}

UnicodeString JoinText(const rtl::TStrings& List, WideChar Sep, WideChar Quote) {
    UnicodeString r;
    for (int i = 0; i < List.Count(); ++i) {
        if (i > 0)
            r += Sep;
        // Every item is quoted, so a separator inside an item does not split it when ComposeText
        // reads the result with the same characters. A list holding one empty item gives two
        // quotes and stays distinct from an empty list.
        r += QuotedString(List.Get(i), Quote);
    }
    return r;
}

UnicodeString ConcatWChar(std::u16string_view S, WideChar C) {
    UnicodeString r(S);
    r += C;
    return r;
}

AnsiString AnsiTrim(std::string_view S) {
    size_t b = 0, e = S.size();
    while (b < e && IsSpace(S[b]))
        ++b;
    while (e > b && IsSpace(S[e - 1]))
        --e;
    return AnsiString(S.substr(b, e - b));
}

// ---- file names

UnicodeString ConcPath(std::u16string_view Path, std::u16string_view Name) {
    UnicodeString r(Path);
    // No separator is added next to an empty part, so an empty Path leaves a relative name
    // relative. The emptiness tests also have to come before back and front.
    if (!Path.empty() && !Name.empty() && !IsPathSeparator(Path.back()) &&
        !IsPathSeparator(Name.front()))
        r += u'\\';
    r += Name;
    return r;
}

UnicodeString AddBackslash(std::u16string_view Path) {
    UnicodeString r(Path);
    // An empty path stays empty, as a lone backslash would mean the root directory.
    if (!Path.empty() && !IsPathSeparator(Path.back()))
        r += u'\\';
    return r;
}

UnicodeString ConcNames(std::u16string_view A, std::u16string_view B) {
    if (A.empty())
        return UnicodeString(B);
    if (B.empty())
        return UnicodeString(A);
    UnicodeString r(A);
    r += u'.';
    r += B;
    return r;
}

// Keeps the directory and drops everything from the first dot of the last path component:
// "C:\d.x\a.tar.gz" gives "C:\d.x\a". Starting the search at nameStart protects dots in directory
// names, and without a dot the whole text is returned.
UnicodeString OnlyFileName(std::u16string_view FileName) {
    size_t nameStart = 0;
    for (size_t i = FileName.size(); i-- > 0;)
        if (IsPathSeparator(FileName[i])) {
            nameStart = i + 1;
            break;
        }
    const size_t dot = FileName.find(u'.', nameStart);
    return UnicodeString(FileName.substr(0, dot));
}

// NewExt has to bring its own dot. All extensions are replaced at once: "a.tar.gz" with ".txt"
// becomes "a.txt".
UnicodeString ChangeExt(std::u16string_view FileName, std::u16string_view NewExt) {
    return OnlyFileName(FileName) + UnicodeString(NewExt);
}

UnicodeString GetExt(std::u16string_view FileName) {
    const size_t dot = FileName.find(u'.');
    return dot == std::u16string_view::npos ? UnicodeString() : UnicodeString(FileName.substr(dot));
}

// ---- quoting

UnicodeString QuotedString(std::u16string_view S, WideChar Quote) {
    // Builds a Pascal literal: quotes inside are doubled, and characters below 32 leave the quotes
    // as "#" codes. A text of a, CR, LF, b becomes 'a'#13#10'b'.
    UnicodeString r(1, Quote);
    for (size_t i = 0; i < S.size(); ++i) {
        const WideChar c = S[i];
        if (c >= 32) {
            r += c;
            if (c == Quote)
                r += c;
            continue;
        }
        r += Quote;
        for (; i < S.size() && S[i] < 32; ++i) {
            r += u'#';
            r += rtl::IntToStr(S[i]);
        }
        // When the text ends in control characters the quotes are already closed, so returning
        // here avoids an empty pair at the end.
        if (i == S.size())
            return r;
        r += Quote;
        // The inner loop stopped on the first ordinary character, and the outer loop's increment
        // would skip it without this step back.
        --i;
    }
    r += Quote;
    return r;
}

UnicodeString UnquotedString(std::u16string_view S, WideChar Quote) {
    if (S.empty())
        return {};
    UnicodeString r;
    size_t i = 0;
    // Quoted parts and "#" codes may follow each other in any order and are joined. The first
    // character that starts neither ends the reading, and what follows is dropped.
    while (i < S.size()) {
        if (S[i] == u'#') {
            r += ReadCharCode(S, i);
        } else if (S[i] == Quote) {
            // A doubled quote adds one quote and goes on, a single one closes the part. A part
            // left open runs to the end of S.
            for (++i; i < S.size(); ++i) {
                if (S[i] != Quote) {
                    r += S[i];
                } else if (i + 1 < S.size() && S[i + 1] == Quote) {
                    r += Quote;
                    ++i;
                } else {
                    break;
                }
            }
            ++i;
        } else {
            break;
        }
    }
    // An empty result normally means that S was no literal, and it is returned as written. Exactly
    // two quotes are the exception, being a genuine empty literal.
    const bool emptyLiteral = S.size() == 2 && S[0] == Quote && S[1] == Quote;
    if (r.empty() && !emptyLiteral)
        return UnicodeString(S);
    return r;
}

// Returns null for characters without a named escape. The two quote characters are left to the
// callers, whose options decide how these are written.
const char16_t* NamedCEscape(WideChar C) {
    switch (C) {
    case 7:
        return u"\\a";
    case 8:
        return u"\\b";
    case 9:
        return u"\\t";
    case 10:
        return u"\\n";
    case 11:
        return u"\\v";
    case 12:
        return u"\\f";
    case 13:
        return u"\\r";
    case u'\\':
        return u"\\\\";
    default:
        return nullptr;
    }
}

// Quotes within the text are escaped only when AddQuotes puts delimiters around it, as otherwise
// there is nothing they could end. PlainSingleQuote keeps single quotes unescaped even then.
UnicodeString EscapeCString(std::u16string_view S, bool PlainSingleQuote, bool AddQuotes) {
    UnicodeString r;
    if (AddQuotes)
        r += u'"';
    for (const WideChar c : S) {
        if (const char16_t* named = NamedCEscape(c)) {
            r += named;
            continue;
        }
        switch (c) {
        case u'"':
            r += AddQuotes ? u"\\\"" : u"\"";
            break;
        case u'\'':
            r += AddQuotes && !PlainSingleQuote ? u"\\'" : u"'";
            break;
        default:
            if (c < 32)
                AppendOctalEscape(r, c);
            else
                r += c;
        }
    }
    if (AddQuotes)
        r += u'"';
    return r;
}

// Decodes the character at the 1-based Pos and moves Pos behind it. Pos grows by at least one on
// every path, even when out of range, and UnquotedCString's loop depends on that.
WideChar UnescapeCString(std::u16string_view S, int& Pos) {
    if (Pos < 1 || size_t(Pos) > S.size()) {
        ++Pos;
        return 0;
    }
    const size_t i = size_t(Pos - 1);
    // A backslash that ends the text has nothing to escape and is returned as itself.
    if (S[i] != u'\\' || i + 1 >= S.size()) {
        ++Pos;
        return S[i];
    }
    const WideChar next = S[i + 1];
    switch (next) {
    case u'a':
        Pos += 2;
        return 7;
    case u'b':
        Pos += 2;
        return 8;
    case u'f':
        Pos += 2;
        return 12;
    case u'n':
        Pos += 2;
        return 10;
    case u'r':
        Pos += 2;
        return 13;
    case u't':
        Pos += 2;
        return 9;
    case u'v':
        Pos += 2;
        return 11;
    case u'x': {
        size_t j = i + 2;
        unsigned value = 0;
        // Takes as many hex digits as follow but keeps the low 8 bits: "\x141" runs through 1 and
        // 0x14 to 0x41. The mask also keeps the value from overflowing on long runs.
        for (; j < S.size() && IsHexDigit(S[j]); ++j)
            value = (value * 16 + unsigned(HexDigitValue(S[j]))) & 0xFF;
        Pos = int(j) + 1;
        return WideChar(value);
    }
    default:
        break;
    }
    // 8 and 9 are no octal digits: only the backslash is consumed, giving character 0, and the
    // next call reads the digit as ordinary text.
    if (next == u'8' || next == u'9') {
        Pos += 1;
        return 0;
    }
    if (IsOctDigit(next)) {
        // At most three digits, as in C: "\0011" is character 1 followed by "1".
        size_t j = i + 1;
        unsigned value = 0;
        for (; j < S.size() && j < i + 4 && IsOctDigit(S[j]); ++j)
            value = value * 8 + unsigned(S[j] - u'0');
        Pos = int(j) + 1;
        return WideChar(value);
    }
    // Any other escaped character stands for itself, which covers the backslash and both quotes.
    Pos += 2;
    return next;
}

UnicodeString UnquotedCString(std::u16string_view S) {
    if (S.empty() || S[0] != u'"')
        return UnicodeString(S);
    UnicodeString r;
    // Position 2 is the first character behind the opening quote.
    int pos = 2;
    // An escaped quote does not end the loop, because UnescapeCString consumes it together with
    // its backslash. Text behind the closing quote is ignored, and an open literal is read to its
    // end.
    while (size_t(pos) <= S.size() && S[size_t(pos - 1)] != u'"')
        r += UnescapeCString(S, pos);
    return r;
}

// ---- line lists and others

int ReadSLSectionValues(const rtl::TStrings& Strings, std::u16string_view Section,
                        rtl::TStrings& Values) {
    // Values is emptied before Strings is searched, so the two must not be the same list.
    Values.Clear();
    const int header = FindSectionHeader(Strings, Section, 0);
    // A missing section reports the last line, as if everything had been read; for an empty list
    // that is -1. Otherwise the result is the last line of the section.
    if (header < 0)
        return Strings.Count() - 1;
    return ReadSectionBody(Strings, header, Values);
}

namespace {

// Wildcard matching with the semantics of the recursive definition: a literal must match in
// place, "?" moves one position (also beyond the end of S), "*" followed by literal L tries each
// occurrence of L from left to right. Between two "*" the segment has a fixed length, and the
// set of texts the rest of the template matches can only shrink as its start moves right, so
// the earliest place where a segment fits is always the best one: no backtracking to an
// earlier "*" is needed and the time is polynomial.
class TTemplateMatcher {
  public:
    TTemplateMatcher(std::u16string_view s, std::u16string_view t) : s_(s), t_(t) {}

    // Places one segment after another. For "a*bc" and "abxbc", "a" fixes i at 1, the search finds
    // "bc" at 3, and i ends at 5, the length of the text, so it matches.
    bool Match() const {
        size_t i = 0, j = 0;
        if (!MatchFixed(i, j))
            return false;
        while (j < t_.size()) {
            // t_[j] is a "*".
            if (j + 1 == t_.size())
                return true;
            // A "*" needs a literal to search for, so "**" or "*?" with more template behind the
            // star gives no match.
            if (IsWildcard(t_[j + 1]))
                return false;
            const size_t segment = j + 1;
            const size_t segmentEnd = t_.find(u'*', segment);
            const bool last = segmentEnd == std::u16string_view::npos;
            const size_t literalLength = LiteralLength(segment);
            bool placed = false;
            // Going on from q + 1 also tries overlapping occurrences. The literal has at least one
            // character here, as the wildcard test above ensured.
            for (size_t q = s_.find(t_.substr(segment, literalLength), i);
                 q != std::u16string_view::npos;
                 q = s_.find(t_.substr(segment, literalLength), q + 1)) {
                size_t si = q, tj = segment;
                if (!MatchFixed(si, tj))
                    continue;
                // The last segment must reach the end of the text. For "*.pas" and "a.pas.pas" the
                // place at 1 leaves a rest, so the one at 5 is taken.
                if (last && si < s_.size())
                    continue;
                i = si, j = tj, placed = true;
                break;
            }
            if (!placed)
                return false;
        }
        // i can lie beyond the end, since "?" advances without looking at the text: "ab?" matches
        // "ab" with i at 3.
        return i >= s_.size();
    }

  private:
    static bool IsWildcard(WideChar c) { return c == u'*' || c == u'?'; }

    size_t LiteralLength(size_t j) const {
        size_t k = j;
        while (k < t_.size() && !IsWildcard(t_[k]))
            ++k;
        return k - j;
    }

    // Literals and "?" from t_[j] up to the next "*" or the end, aligned with s_ at i.
    bool MatchFixed(size_t& i, size_t& j) const {
        while (j < t_.size() && t_[j] != u'*') {
            if (t_[j] == u'?') {
                ++i, ++j;
                continue;
            }
            const size_t n = LiteralLength(j);
            // i is compared with the size first, because after such a "?" the unsigned subtraction
            // would wrap and substr would throw.
            if (i > s_.size() || s_.size() - i < n || s_.substr(i, n) != t_.substr(j, n))
                return false;
            i += n, j += n;
        }
        return true;
    }

    // These are views only, so the texts have to outlive the matcher.
    std::u16string_view s_, t_;
};

} // namespace

bool FitToTemplate(std::u16string_view S, std::u16string_view Template, bool CaseSensitive) {
    if (!CaseSensitive) {
        // The lowered copies are named variables because the matcher keeps views of them during
        // Match.
        const UnicodeString s = SystemLowerCase(S), t = SystemLowerCase(Template);
        return TTemplateMatcher(s, t).Match();
    }
    return TTemplateMatcher(S, Template).Match();
}

UnicodeString NormalizeLineBreaks(std::u16string_view S) {
    UnicodeString r;
    r.reserve(S.size());
    for (size_t i = 0; i < S.size(); ++i) {
        const WideChar c = S[i];
        // The pair has to be taken as a whole; handled one by one, its two characters would give
        // two line breaks. Text already normalized therefore passes unchanged.
        if (c == u'\r' && i + 1 < S.size() && S[i + 1] == u'\n') {
            r += u"\r\n";
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            r += u"\r\n";
        } else {
            r += c;
        }
    }
    return r;
}

// ---- for the wizard

UnicodeString CapitalizeFirst(std::u16string_view S) {
    if (S.empty())
        return {};
    UnicodeString r = SystemLowerCase(S);
    // A character outside the 16-bit range takes two units, and half of it could not be mapped to
    // upper case.
    const size_t firstLength = U16_IS_LEAD(S[0]) && S.size() > 1 ? 2 : 1;
    const UnicodeString first = MapCase(S.substr(0, firstLength), true);
    // MapCase keeps the length, so the replacement covers exactly the first character: "hELLO"
    // becomes "Hello".
    r.replace(0, first.size(), first);
    return r;
}

UnicodeString QuotedCStringEx(std::u16string_view S, bool ForResourceScript) {
    UnicodeString r(1, u'"');
    for (const WideChar c : S) {
        switch (c) {
        case u'\\':
            r += u"\\\\";
            break;
        case u'\n':
            r += u"\\n";
            break;
        case u'\r':
            r += u"\\r";
            break;
        case u'\t':
            r += u"\\t";
            break;
        case u'"':
            // The resource compiler takes no backslash before a double quote; an octal escape
            // reads the same in both compilers.
            r += ForResourceScript ? u"\\042" : u"\\\"";
            break;
        default:
            // Control characters without a case above are written in octal, so character 7 becomes
            // "\007" here, where EscapeCString writes "\a".
            if (c < 32)
                AppendOctalEscape(r, c);
            else
                r += c;
        }
    }
    r += u'"';
    return r;
}

UnicodeString QuotedCString(std::u16string_view S) {
    // The resource form is used for all callers since both compilers can read it.
    return QuotedCStringEx(S, true);
}

UnicodeString Padl(std::u16string_view S, int Len, WideChar C) {
    // A text that is long enough is returned uncut. Comparing as int also lets a negative Len end
    // here instead of turning into a huge count below.
    if (int(S.size()) >= Len)
        return UnicodeString(S);
    return UnicodeString(size_t(Len) - S.size(), C) + UnicodeString(S);
}

UnicodeString EraseSymbol(std::u16string_view S, WideChar C) {
    UnicodeString r;
    for (const WideChar c : S)
        if (c != C)
            r += c;
    return r;
}

// ---- tool-side routines

int PosNum(std::u16string_view SubStr, std::u16string_view S, int N) {
    return XPos(SubStr, S, 1, N);
}

int CXPos(std::u16string_view SubStr, std::u16string_view S, int Start, int Occurrence) {
    return XPos(SystemLowerCase(SubStr), SystemLowerCase(S), Start, Occurrence);
}

UnicodeString XReplaceStr(std::u16string_view S, std::u16string_view OldPattern,
                          std::u16string_view NewPattern, bool CaseSensitive) {
    // An empty pattern must not reach the loop below, where from would never advance.
    if (CaseSensitive || OldPattern.empty())
        return ReplaceStr(S, OldPattern, NewPattern);
    const UnicodeString hay = SystemLowerCase(S), needle = SystemLowerCase(OldPattern);
    UnicodeString r;
    size_t from = 0;
    // Matches are located in the lowered copy but text is copied from S, so the parts in between
    // keep their case: replacing "foo" by "x" in "FooBar" gives "xBar". Inserted text is not
    // searched again.
    for (size_t p; (p = hay.find(needle, from)) != UnicodeString::npos; from = p + needle.size()) {
        r.append(S.substr(from, p - from));
        r.append(NewPattern);
    }
    r.append(S.substr(from));
    return r;
}

int CharCount(std::u16string_view S, WideChar C) {
    int n = 0;
    for (const WideChar c : S)
        n += c == C;
    return n;
}

UnicodeString BoolToStr(bool B) {
    return B ? u"1" : u"0";
}

bool NStrToBool(std::u16string_view S) {
    // Everything except "0" and "false" in any case is true, including empty text; XStrToBool
    // differs just in taking empty text as false.
    return !(S == u"0" || rtl::SameText(S, u"false"));
}

bool XStrToBool(std::u16string_view S) {
    return !S.empty() && NStrToBool(S);
}

void InsertToStrings(rtl::TStrings& SL, int LineIndex, int Position, std::u16string_view S) {
    UnicodeString line = SL.Get(LineIndex);
    // A Position below 1 inserts at the start and one beyond the end appends. Position 3 in "abcd"
    // inserts before "c".
    const size_t at = Position < 1 ? 0 : std::min(size_t(Position - 1), line.size());
    line.insert(at, S);
    SL.Put(LineIndex, line);
}

void DeleteFromStrings(rtl::TStrings& SL, int StartLine, int StartPos, int EndLine, int EndPos) {
    if (EndLine < StartLine)
        return;
    // A reversed range within one line would repeat text instead of removing it.
    if (EndLine == StartLine && EndPos < StartPos)
        return;
    const UnicodeString first = SL.Get(StartLine), last = SL.Get(EndLine);
    UnicodeString joined = rtl::Copy(first, 1, StartPos - 1);
    joined += rtl::Copy(last, EndPos, std::numeric_limits<int>::max());
    SL.BeginUpdate();
    SL.Put(StartLine, joined);
    // The index stays at StartLine + 1 because the following lines move up after each deletion.
    for (int i = StartLine + 1; i <= EndLine; ++i)
        SL.Delete(StartLine + 1);
    SL.EndUpdate();
}

// Start is a hint where to look first. If the section is not found from there on, the list is
// searched again from the top; after a start at 0 that would repeat the same search.
int XGetSLSectionIndex(int Start, const rtl::TStrings& SL, std::u16string_view Section) {
    const int found = FindSectionHeader(SL, Section, Start);
    if (found >= 0 || Start == 0)
        return found;
    return FindSectionHeader(SL, Section, 0);
}

int XReadSLSectionValues(int Start, const rtl::TStrings& SL, std::u16string_view Section,
                         rtl::TStrings& Values) {
    Values.Clear();
    const int header = XGetSLSectionIndex(Start, SL, Section);
    // A missing section returns Start unchanged, so a caller that passes each result on as the
    // next Start keeps its place. Sections read in the order of the list are then found without
    // going back to the top.
    if (header < 0)
        return Start;
    return ReadSectionBody(SL, header, Values);
}

} // namespace vprocs
