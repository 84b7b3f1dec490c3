/*
 * Checks text, number, list and file-name routines against tables of inputs and expected results,
 * and checks where help calls end up. Where a table would leave gaps it sweeps instead: literal
 * writers are read back over all 16-bit code units, and the wildcard match is compared with a slow
 * recursive definition over short words. Positions in text count from 1 with 0 for no match, while
 * list lines count from 0. The token delimiters and the help viewer are shared between calls, so
 * the tests that change them set them back at the end.
 */
#include "vprocs/VHtmlHlp.h"
#include "vprocs/VStrings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/UString.h"

using namespace vprocs;
using rtl::U;

namespace {

std::vector<UnicodeString> Lines(const rtl::TStrings& list) {
    std::vector<UnicodeString> r;
    for (int i = 0; i < list.Count(); ++i)
        r.push_back(list.Get(i));
    return r;
}

// The list takes raw pointers, so a call can mix literals with U("...").c_str(); such a temporary
// lives until the calling statement ends, which covers the whole loop.
void SetLines(rtl::TStringList& list, std::initializer_list<const char16_t*> lines) {
    list.Clear();
    for (const char16_t* l : lines)
        list.Add(l);
}

// An exception of another type passes through and fails the test. When nothing is thrown, the
// marker text comes back, which matches none of the expected messages.
template <class E> UnicodeString MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const E& e) {
        return e.Message();
    }
    return u"<no exception>";
}

} // namespace

TEST(VStrings, CharacterClasses) {
    // The rows sit at the edges of each class: code 11, the vertical tab, is not a space, '8' is a
    // digit but not octal, and 'g' is just past the hex letters. IsAlpha also takes digits, '_'
    // and code 96, but not 0xE4.
    struct Case {
        char16_t c;
        bool space, digit, oct, hex, alpha;
    } cases[] = {
        {u' ', true, false, false, false, false},  {u'\t', true, false, false, false, false},
        {u'\n', true, false, false, false, false}, {u'\r', true, false, false, false, false},
        {11, false, false, false, false, false},   {u'0', false, true, true, true, true},
        {u'7', false, true, true, true, true},     {u'8', false, true, false, true, true},
        {u'f', false, false, false, true, true},   {u'F', false, false, false, true, true},
        {u'g', false, false, false, false, true},  {u'_', false, false, false, false, true},
        {96, false, false, false, false, true},    {u'@', false, false, false, false, false},
        {u'[', false, false, false, false, false}, {0xE4, false, false, false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.c));
        EXPECT_EQ(IsSpace(k.c), k.space);
        EXPECT_EQ(IsDigit(k.c), k.digit);
        EXPECT_EQ(IsOctDigit(k.c), k.oct);
        EXPECT_EQ(IsHexDigit(k.c), k.hex);
        EXPECT_EQ(IsAlpha(k.c), k.alpha);
        // The byte overloads get ASCII values only, since 0xE4 squeezed into a char would be a
        // negative number where char is signed.
        if (k.c < 128) {
            EXPECT_EQ(IsSpace(char(k.c)), k.space);
            EXPECT_EQ(IsDigit(char(k.c)), k.digit);
            EXPECT_EQ(IsHexDigit(char(k.c)), k.hex);
        }
    }
    EXPECT_FALSE(IsHexDigit(char(0xC1))); // 'A' + 128 in a byte
}

TEST(VStrings, Searching) {
    // An empty search text is found at 1 in a text with content but gives 0 in an empty one. XPos
    // differs: it gives 0 for an empty search text.
    EXPECT_EQ(FirstPos(u"", u"abc"), 1);
    EXPECT_EQ(FirstPos(u"", u""), 0);
    EXPECT_EQ(FirstPos(u"bc", u"abcbc"), 2);
    EXPECT_EQ(FirstPos(u"x", u"abc"), 0);

    // x is the n-th match at or after start, bx the n-th at or before it, counted backwards.
    // Matches may overlap, so "aa" occurs in "aaaa" at 1, 2 and 3. Forwards, a start below 1 acts
    // as 1. Backwards, -1 means from the end, so n = 3 gives 1, while 0 and -5 find nothing.
    struct Case {
        const char16_t *sub, *s;
        int start, n, x, bx;
    } cases[] = {
        {u"aa", u"aaaa", 1, 1, 1, 1},  {u"aa", u"aaaa", 1, 2, 2, 0},  {u"aa", u"aaaa", 1, 3, 3, 0},
        {u"aa", u"aaaa", 1, 4, 0, 0},  {u"aa", u"aaaa", -5, 1, 1, 0}, {u"aa", u"aaaa", 5, 1, 0, 3},
        {u"aa", u"aaaa", -1, 1, 1, 3}, {u"aa", u"aaaa", -1, 3, 3, 1}, {u"aa", u"aaaa", 0, 1, 1, 0},
        {u"ab", u"abab", 3, 1, 3, 3},  {u"ab", u"abab", 2, 1, 3, 1},  {u"", u"abc", 1, 1, 0, 0},
        {u"a", u"", 1, 1, 0, 0},       {u"a", u"aaa", 1, 0, 0, 0},    {u"b", u"abc", 4, 1, 0, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(rtl::UnicodeToUtf8(k.sub) + " in " + rtl::UnicodeToUtf8(k.s) + " from " +
                     std::to_string(k.start) + " #" + std::to_string(k.n));
        EXPECT_EQ(XPos(k.sub, k.s, k.start, k.n), k.x);
        EXPECT_EQ(BXPos(k.sub, k.s, k.start, k.n), k.bx);
    }

    // Counts overlapping matches from the beginning of the text; an n of 0 gives 0 and not the
    // first match.
    EXPECT_EQ(PosNum(u"aa", u"aaaa", 2), 2);
    EXPECT_EQ(PosNum(u"aa", u"aaaa", 3), 3);
    EXPECT_EQ(PosNum(u"x", u"abc", 1), 0);
    EXPECT_EQ(PosNum(u"a", u"abc", 0), 0);

    // Case folding keeps positions, also where a full mapping would change the length.
    EXPECT_EQ(CPos(u"WORLD", u"Hello world"), 7);
    EXPECT_EQ(CPos(U("Σ"), U("ΟΔΟΣ")), 4);
    // The two bytes are the UTF-8 form of one code unit whose full lower-case form has two.
    // Folding that way would move the x from position 2 to 3.
    EXPECT_EQ(CPos(u"x", U("\xC4\xB0x")), 2); // capital I with dot above first
    // Ignoring case, "AB" occurs at 1, 3 and 5. From 2 the first match is therefore 3, from 1 the
    // third is 5, and a fourth gives 0.
    EXPECT_EQ(CXPos(u"AB", u"abAbaB", 2, 1), 3);
    EXPECT_EQ(CXPos(u"AB", u"abAbaB", 1, 3), 5);
    EXPECT_EQ(CXPos(u"AB", u"abAbaB", 1, 4), 0);
}

TEST(VStrings, StartsAndEnds) {
    EXPECT_TRUE(StartsWith(u"", u"abc"));
    EXPECT_TRUE(StartsWith(u"ab", u"abc"));
    EXPECT_FALSE(StartsWith(u"abcd", u"abc"));
    EXPECT_FALSE(StartsWith(u"AB", u"abc"));
    // The last argument turns case sensitivity on. StartsWith has no such switch and respects
    // case, whereas EndsBy ignores it, as the .LNG row shows.
    EXPECT_TRUE(XStartsWith(u"AB", u"abc", false));
    EXPECT_FALSE(XStartsWith(u"AB", u"abc", true));
    EXPECT_TRUE(XStartsWith(U("ÄB"), U("äbc"), false));
    EXPECT_FALSE(XStartsWith(u"abcd", u"abc", false));
    EXPECT_TRUE(XStartsWith(u"", u"", true));
    EXPECT_TRUE(EndsBy(u"", u"abc"));
    EXPECT_TRUE(EndsBy(u".LNG", u"file.lng"));
    EXPECT_FALSE(EndsBy(u".lng", u"file.lnk"));
    EXPECT_FALSE(EndsBy(u"abc", u"bc"));
}

TEST(VStrings, Replacing) {
    // The search runs from the left and goes on behind each replaced piece: the first two letters
    // of "aaa" become b and the third stays, giving "ba" and not "ab".
    EXPECT_EQ(ReplaceStr(u"aaa", u"aa", u"b"), u"ba");
    EXPECT_EQ(ReplaceStr(u"abc", u"b", u"bb"), u"abbc"); // inserted text is not searched again
    EXPECT_EQ(ReplaceStr(u"abc", u"", u"x"), u"abc");
    EXPECT_EQ(XReplaceStr(u"A-a-A", u"a", u"b", false), u"b-b-b");
    EXPECT_EQ(XReplaceStr(u"A-a-A", u"a", u"b", true), u"A-b-A");
    // The replacement is longer than the text found, so this also checks that later matches are
    // still located in the source text after the result has grown.
    EXPECT_EQ(XReplaceStr(U("Äpfel äpfel"), U("ä"), u"ae", false), u"aepfel aepfel");
    EXPECT_EQ(XReplaceStr(u"abc", u"", u"x", false), u"abc");
    EXPECT_EQ(XReplaceStr(u"AAA", u"aa", u"a", false), u"aA"); // unmatched parts come from S
}

TEST(VStrings, ListsAndLetters) {
    rtl::TStringList list;
    SetLines(list, {u"One", U("Zwei").c_str(), u"three"});
    EXPECT_EQ(IndexOfString(list, u"THREE"), 2);
    EXPECT_EQ(IndexOfString(list, u"four"), -1);
    rtl::TStringList umlauts;
    SetLines(umlauts, {U("ä").c_str()});
    // The umlaut pair fails here although CPos and XStartsWith fold such letters, so the list
    // search cannot stand in for them on non-English text.
    EXPECT_EQ(IndexOfString(umlauts, U("Ä")), -1); // only A-Z fold

    EXPECT_TRUE(StrInListA("Pascal", {"cpp", "PASCAL"}));
    EXPECT_FALSE(StrInListA("Pasca", {"cpp", "PASCAL"}));
    EXPECT_FALSE(StrInListA("x", std::span<const AnsiString>()));
    // The bytes are letters of the system's code page: S with caron, OE, Z with caron, Y with
    // diaeresis, A with diaeresis, each capital against its small letter.
    EXPECT_TRUE(StrInListA("\x8A\x8C\x8E\x9F\xC4", {"\x9A\x9C\x9E\xFF\xE4"}));
    EXPECT_FALSE(StrInListA("\x8A", {"\x8E"}));

    // The wide overload counts any of these codes as a letter except blanks, digits, punctuation
    // and '_', so even codes 1 and 127 give true.
    struct Case {
        UnicodeString s;
        bool alpha;
    } wide[] = {{u"", false},    {u" 12,5 ", false}, {u"[]{}~", false}, {u"a", true},
                {u"\x01", true}, {U("ä"), true},     {u"\x7F", true},   {u"1_2", false}};
    for (const Case& k : wide)
        EXPECT_EQ(AlphaExists(std::u16string_view(k.s)), k.alpha);
    EXPECT_TRUE(AlphaExists(std::string_view("1\xE4")));
    // Unlike the wide overload, the byte overload does not count code 1 as a letter.
    EXPECT_FALSE(AlphaExists(std::string_view("12 _\x01")));
    EXPECT_TRUE(AlphaExists(std::string_view("z")));

    // Brackets and the ends of the text bound a word, while a letter or '_' next to it does not.
    EXPECT_TRUE(WholeWordExists(u"a word here", u"word"));
    EXPECT_TRUE(WholeWordExists(u"word", u"word"));
    EXPECT_TRUE(WholeWordExists(u"(word)", u"word"));
    EXPECT_FALSE(WholeWordExists(u"words word", u"word")); // only the first occurrence counts
    EXPECT_FALSE(WholeWordExists(u"_word", u"word"));
    EXPECT_FALSE(WholeWordExists(u"text", u"word"));
}

TEST(VStrings, NumberTexts) {
    // IsNumber takes digits only, so a minus sign fails it. IsInteger also takes a sign and $ hex
    // but needs a value that fits 32 bits, which 99999999999 does not. IsFloat wants a point, not
    // a comma.
    EXPECT_TRUE(IsNumber(u"0123"));
    EXPECT_FALSE(IsNumber(u""));
    EXPECT_FALSE(IsNumber(u"-1"));
    EXPECT_TRUE(IsInteger(u"-12"));
    EXPECT_TRUE(IsInteger(u"$1F"));
    EXPECT_FALSE(IsInteger(u"1.5"));
    EXPECT_FALSE(IsInteger(u"99999999999"));
    EXPECT_TRUE(IsFloat(u"1.5e3"));
    EXPECT_FALSE(IsFloat(u"1,5"));

    // Blank text is 0 for XStrToInt, but blanks around digits make it throw. The Z variants trim
    // first and turn text they cannot read into 0, so a caller cannot tell a bad number from a
    // real zero.
    EXPECT_EQ(XStrToInt(u"  "), 0);
    EXPECT_EQ(XStrToInt(u"42"), 42);
    EXPECT_THROW(XStrToInt(u" 5 "), rtl::EConvertError);
    EXPECT_EQ(ZStrToInt(u" 5 "), 5);
    EXPECT_EQ(ZStrToInt(u"x"), 0);
    EXPECT_EQ(ZStrToInt(u""), 0);
    EXPECT_DOUBLE_EQ(ZStrToFloat(u" 2.5 "), 2.5);
    EXPECT_DOUBLE_EQ(ZStrToFloat(u"abc"), 0.0);

    // Eight hex digits fill all 32 bits, so FFFFFFFF comes back as the signed value -1. Leading
    // zeros do not count towards the limit: the row with eleven digits is still 16.
    struct Case {
        const char16_t* s;
        int32_t hex;
    } hex[] = {{u"ff", 255},      {u"", 0},
               {u"1A", 26},       {u"7FFFFFFF", INT32_MAX},
               {u"FFFFFFFF", -1}, {u"00000000010", 16}};
    for (const Case& k : hex)
        EXPECT_EQ(HexToInt(k.s), k.hex) << rtl::UnicodeToUtf8(k.s);
    // Octal 17 is 1 * 8 + 7 = 15. Octal 37777777777 is 2^32 - 1, all bits set and so -1; the next
    // value, 40000000000, is 2^32 and is rejected further down.
    EXPECT_EQ(OctToInt(u"17"), 15);
    EXPECT_EQ(OctToInt(u"37777777777"), -1);

    const auto hexError = [](const char16_t* s) {
        return MessageOf<EVStringsError>([&] { HexToInt(s); });
    };
    EXPECT_EQ(hexError(u"1g"), u"g is not a hex digit");
    EXPECT_EQ(hexError(u"x1y"), u"y is not a hex digit"); // weighed from the right
    EXPECT_EQ(hexError(u"-1"), u"- is not a hex digit");
    // Beyond 32 bits the value does not fit: an error instead of a wrapped number.
    EXPECT_EQ(hexError(u"100000000"), u"100000000 is out of range");
    EXPECT_EQ(MessageOf<EVStringsError>([] { OctToInt(u"18"); }), u"8 is not an oct digit");
    EXPECT_EQ(MessageOf<EVStringsError>([] { OctToInt(u"40000000000"); }),
              u"40000000000 is out of range");
}

TEST(VStrings, Separators) {
    // Both routines trim the part they return, but only when the separator is found. Without it
    // each gives back the whole text, blanks included.
    EXPECT_EQ(GetBeforeSep(u"=", u" a = b "), u"a");
    EXPECT_EQ(GetAfterSep(u"=", u" a = b "), u"b");
    EXPECT_EQ(GetAfterSep(u"::", u"a:: b"), u"b");
    EXPECT_EQ(GetBeforeSep(u";", u" a "), u" a ");
    EXPECT_EQ(GetAfterSep(u";", u" a "), u" a ");
    // With an empty separator, the part before it is empty rather than the whole text.
    EXPECT_EQ(GetBeforeSep(u"", u" a "), u"");
    EXPECT_EQ(GetAfterSep(u"=", u"a="), u"");

    // Both variables start with old content to show that they are overwritten. Unlike the two
    // routines above, this one keeps the blanks, and without a separator the whole text becomes
    // the name and the value is emptied.
    UnicodeString name = u"old", value = u"old";
    GetNameAndValueSep(u"=", u" a = b", name, value);
    EXPECT_EQ(name, u" a ");
    EXPECT_EQ(value, u" b");
    GetNameAndValueSep(u"=", u"plain", name, value);
    EXPECT_EQ(name, u"plain");
    EXPECT_EQ(value, u"");
    GetNameAndValueSep(u"=", u"a=", name, value);
    EXPECT_EQ(name, u"a");
    EXPECT_EQ(value, u"");
}

TEST(VStrings, Tokens) {
    // GetToken cuts the token off the front of its argument, so the lambda works on its own copy.
    // An empty token ends the loop, and by then blanks at the end must have been consumed too.
    const auto split = [](UnicodeString s) {
        std::vector<UnicodeString> tokens;
        for (UnicodeString t = GetToken(s); !t.empty(); t = GetToken(s))
            tokens.push_back(t);
        EXPECT_TRUE(s.empty());
        return tokens;
    };
    SetTokenDelimiters(u"");
    EXPECT_EQ(split(u" one\ttwo,three\r\n"), (std::vector<UnicodeString>{u"one", u"two,three"}));
    // Delimiters become tokens themselves, and a run such as ;; stays together as one token.
    // Blanks still separate but are dropped, so "c ,d" gives c, a comma and d.
    SetTokenDelimiters(u",;");
    EXPECT_TRUE(IsDelimiter(u';'));
    EXPECT_FALSE(IsDelimiter(u' '));
    EXPECT_EQ(split(u"a,b;;c ,d"),
              (std::vector<UnicodeString>{u"a", u",", u"b", u";;", u"c", u",", u"d"}));

    UnicodeString s = u"  first  rest ";
    EXPECT_EQ(GetToken(s), u"first");
    EXPECT_EQ(s, u"  rest "); // the spaces behind the token stay
    s = u" \t ";
    EXPECT_EQ(GetToken(s), u"");
    EXPECT_EQ(s, u"");
    // The delimiters stay set between calls, so the empty set is put back for later tests.
    SetTokenDelimiters(u"");
}

TEST(VStrings, ComposeAndJoin) {
    rtl::TStringList list;
    // Blanks around a piece are dropped and a comma inside quotes does not split. Empty pieces
    // count, including the one behind the last comma, which makes five lines. Text of blanks alone
    // gives no line at all.
    ComposeText(u" a , 'b,c' ,, 'it''s'#10'x' ,", u',', u'\'', list);
    EXPECT_EQ(Lines(list), (std::vector<UnicodeString>{u"a", u"b,c", u"", u"it's\nx", u""}));
    ComposeText(u"   ", u',', u'\'', list);
    EXPECT_EQ(list.Count(), 0);
    // A piece that only looks like a character code is kept as written.
    ComposeText(u"#x, #99999", u',', u'\'', list);
    EXPECT_EQ(Lines(list), (std::vector<UnicodeString>{u"#x", u"#99999"}));

    // Each sample must survive JoinText followed by ComposeText. The single empty line is the
    // delicate one: it has to be written as a quoted empty text, because blank input would read
    // back as no lines.
    const std::vector<std::vector<UnicodeString>> samples = {
        {u""}, {u"plain"}, {u" lead", u"trail ", u"a;b", u"q'uote"}, {u"\r\nx", u"y\t", u"\x01"}};
    for (const auto& sample : samples) {
        rtl::TStringList in, out;
        for (const auto& l : sample)
            in.Add(l);
        const UnicodeString joined = JoinText(in, u';', u'\'');
        ComposeText(joined, u';', u'\'', out);
        EXPECT_EQ(Lines(out), sample) << rtl::UnicodeToUtf8(joined);
    }
    rtl::TStringList two;
    // JoinText quotes each line even when nothing in it needs quoting.
    SetLines(two, {u"a", u"b"});
    EXPECT_EQ(JoinText(two, u',', u'"'), u"\"a\",\"b\"");
}

TEST(VStrings, SmallTextRoutines) {
    EXPECT_EQ(ConcatWChar(u"ab", u'c'), u"abc");
    // Only blanks, tabs and line breaks are trimmed; the control character 1 ends the trimming on
    // either side.
    EXPECT_EQ(AnsiTrim(" \t\x01x\x01\r\n "), "\x01x\x01");
    EXPECT_EQ(AnsiTrim(" \t\r\n"), "");
    // The rest of the word is lowered as well, so "vSTRINGS" loses its other capitals.
    EXPECT_EQ(CapitalizeFirst(u"vSTRINGS"), u"Vstrings");
    EXPECT_EQ(CapitalizeFirst(U("ärger")), U("Ärger"));
    EXPECT_EQ(CapitalizeFirst(u""), u"");
    // Fills up on the left to the given width; a text that is already longer comes back uncut.
    EXPECT_EQ(Padl(u"7", 6, u' '), u"     7");
    EXPECT_EQ(Padl(u"1234567", 6, u' '), u"1234567");
    EXPECT_EQ(EraseSymbol(u"&File && more", u'&'), u"File  more");
    EXPECT_EQ(CharCount(u"a&b&&", u'&'), 3);
    EXPECT_EQ(BoolToStr(true), u"1");
    EXPECT_EQ(BoolToStr(false), u"0");
    // The two routines differ on the empty text alone: x takes it as false, n as true. "0" and any
    // casing of "false" are false, and other text counts as true, even "no".
    struct Case {
        const char16_t* s;
        bool x, n;
    } bools[] = {{u"", false, true},       {u"0", false, false}, {u"FALSE", false, false},
                 {u"False", false, false}, {u"1", true, true},   {u"no", true, true}};
    for (const Case& k : bools) {
        EXPECT_EQ(XStrToBool(k.s), k.x) << rtl::UnicodeToUtf8(k.s);
        EXPECT_EQ(NStrToBool(k.s), k.n) << rtl::UnicodeToUtf8(k.s);
    }
    // A lone CR or LF becomes a CR LF pair, and an existing pair is kept. "\n\r" is in the wrong
    // order to be a pair, so it counts as two breaks.
    EXPECT_EQ(NormalizeLineBreaks(u"a\nb\rc\r\n"), u"a\r\nb\r\nc\r\n");
    EXPECT_EQ(NormalizeLineBreaks(u"\n\r"), u"\r\n\r\n");
    EXPECT_EQ(NormalizeLineBreaks(u"x\r\ny"), u"x\r\ny");
}

TEST(VStrings, FileNames) {
    // A separator is added only when the left part does not end in one, and '/' counts as one too.
    // A leading backslash on the right part is kept, so the second row ends up with two. An empty
    // side gives the other side unchanged.
    struct Case {
        const char16_t *a, *b, *conc;
    } conc[] = {{u"C:\\a", u"b", u"C:\\a\\b"},
                {u"C:\\a\\", u"\\b", u"C:\\a\\\\b"},
                {u"", u"b", u"b"},
                {u"a", u"", u"a"},
                {u"a\\", u"b", u"a\\b"},
                {u"/home/a/", u"b", u"/home/a/b"}};
    for (const Case& k : conc)
        EXPECT_EQ(ConcPath(k.a, k.b), k.conc);
    EXPECT_EQ(AddBackslash(u"C:\\a"), u"C:\\a\\");
    EXPECT_EQ(AddBackslash(u"C:\\a\\"), u"C:\\a\\");
    EXPECT_EQ(AddBackslash(u""), u"");
    EXPECT_EQ(ConcNames(u"Form1", u"Caption"), u"Form1.Caption");
    EXPECT_EQ(ConcNames(u"", u"Caption"), u"Caption");
    EXPECT_EQ(ConcNames(u"Form1", u""), u"Form1");
    EXPECT_EQ(ConcNames(u"", u""), u"");

    // OnlyFileName cuts at the first dot behind the last folder separator, so "name.ntv.lng" loses
    // both endings and the dot in x.y is left alone. GetExt starts at the first dot of the whole
    // path, folders included.
    struct NameCase {
        const char16_t *file, *only, *ext;
    } names[] = {{u"C:\\x.y\\name.ntv.lng", u"C:\\x.y\\name", u".y\\name.ntv.lng"},
                 {u"C:\\x.y\\name", u"C:\\x.y\\name", u".y\\name"},
                 {u"/p.d/app.exe", u"/p.d/app", u".d/app.exe"},
                 {u"plain", u"plain", u""}};
    for (const NameCase& k : names) {
        EXPECT_EQ(OnlyFileName(k.file), k.only);
        EXPECT_EQ(GetExt(k.file), k.ext);
    }
    // The new extension replaces the double ending as a whole, not just the part behind the last
    // dot.
    EXPECT_EQ(ChangeExt(u"C:\\d\\app.ntv.lng", u".exe"), u"C:\\d\\app.exe");
}

TEST(VStrings, PascalLiterals) {
    // Control characters become decimal # codes outside the quotes. A text that starts with one
    // still opens with an empty quoted part, as in ''#13'x'. Each row is checked in both
    // directions.
    struct Case {
        UnicodeString text, literal;
    } cases[] = {
        {u"a\nb", u"'a'#10'b'"}, {u"\rx", u"''#13'x'"},
        {u"x\r", u"'x'#13"},     {u"", u"''"},
        {u"it's", u"'it''s'"},   {u"\x01\x1F", u"''#1#31"},
        {u"#$", u"'#$'"},        {U("ä😀"), U("'ä😀'")},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(QuotedString(k.text, u'\''), k.literal);
        EXPECT_EQ(UnquotedString(k.literal, u'\''), k.text) << rtl::UnicodeToUtf8(k.literal);
    }
    EXPECT_EQ(QuotedString(u"say \"hi\"", u'"'), u"\"say \"\"hi\"\"\"");

    // These are forms QuotedString does not write. Reading stops at the first character that
    // continues no literal, so 'a'+'b' gives a and #65x gives A. A missing closing quote is
    // accepted, #$ without digits is code 0, and text without a literal at its start is returned
    // as it is.
    struct ReadCase {
        UnicodeString literal, text;
    } reads[] = {
        {u"plain text", u"plain text"}, {u"''", u""},       {u"#65#66", u"AB"},
        {u"#$41#$0042", u"AB"},         {u"'a'+'b'", u"a"}, {u"'open", u"open"},
        {u"#$", UnicodeString(1, 0)},   {u"'''", u"'"},     {u"#65x", u"A"},
        {u"#65535", u"\xFFFF"},
    };
    for (const ReadCase& k : reads)
        EXPECT_EQ(UnquotedString(k.literal, u'\''), k.text) << rtl::UnicodeToUtf8(k.literal);

    const auto readError = [](const char16_t* s) {
        return MessageOf<rtl::Exception>([&] { UnquotedString(s, u'\''); });
    };
    // The limit is 65535, one code unit. The message names only the bad code, not the quoted part
    // in front of it.
    EXPECT_EQ(readError(u"#70000"), u"\"#70000\" not a character");
    EXPECT_EQ(readError(u"'a'#$10000"), u"\"#$10000\" not a character");
    // A code that does not fit is rejected, not wrapped into a character.
    EXPECT_EQ(readError(u"#$FFFFFFFF"), u"\"#$FFFFFFFF\" not a character");
    // Cut to 32 bits, this code would be hex 41 and pass as the letter A.
    EXPECT_EQ(readError(u"#$100000041"), u"\"#$100000041\" not a character");
    // ComposeText keeps the same #x as text, whereas a direct call throws.
    EXPECT_THROW(UnquotedString(u"#x", u'\''), rtl::EConvertError);

    // One text with all 65536 code units, including zero and unpaired surrogates, must come back
    // unchanged for either quote character.
    UnicodeString all;
    for (unsigned c = 0; c < 0x10000; ++c)
        all += char16_t(c);
    for (const char16_t quote : {u'\'', u'"'})
        EXPECT_EQ(UnquotedString(QuotedString(all, quote), quote), all);
}

TEST(VStrings, CLiterals) {
    // The first flag leaves the single quote unescaped; the second adds the outer quotes. A double
    // quote is escaped only when those outer quotes are written.
    EXPECT_EQ(EscapeCString(u"a\tb\"c'", true, false), u"a\\tb\"c'");
    EXPECT_EQ(EscapeCString(u"a\"'", false, true), u"\"a\\\"\\'\"");
    EXPECT_EQ(EscapeCString(u"a\"'", true, true), u"\"a\\\"'\"");
    EXPECT_EQ(EscapeCString(u"\a\b\t\n\v\f\r\\", true, false), u"\\a\\b\\t\\n\\v\\f\\r\\\\");
    // The length 4 keeps the leading zero in the text. Octal escapes are written with three
    // digits, the most C reads, so the 1 behind code 1 stays separate: \0011.
    EXPECT_EQ(EscapeCString(UnicodeString(u"\0\x01"
                                          u"1\x1F",
                                          4),
                            true, false),
              u"\\000\\0011\\037");
    EXPECT_EQ(EscapeCString(U("ä\x7F"), true, true), U("\"ä\x7F\""));

    // pos goes in as the position to read and comes out behind what was consumed. \x takes all hex
    // digits that follow but keeps the low 8 bits, so 1FF gives FF, while octal 777 stays 1FF. \8
    // gives 0 and consumes only the backslash. A position outside the text gives 0 and still moves
    // on by one.
    struct ReadCase {
        UnicodeString s;
        int pos;
        char16_t c;
        int next;
    } reads[] = {
        {u"\\x41", 1, u'A', 5},  {u"\\101", 1, u'A', 5},  {u"\\0011", 1, 1, 5},
        {u"\\x1FF", 1, 0xFF, 6}, {u"\\x", 1, 0, 3},       {u"\\xg", 1, 0, 3},
        {u"\\8", 1, 0, 2},       {u"\\q", 1, u'q', 3},    {u"\\\\", 1, u'\\', 3},
        {u"\\\"", 1, u'"', 3},   {u"a\\", 2, u'\\', 3},   {u"\\n", 1, 10, 3},
        {u"\\a\\v", 3, 11, 5},   {u"\\777", 1, 0x1FF, 5}, {u"ab", 3, 0, 4},
        {u"ab", 0, 0, 1},
    };
    for (const ReadCase& k : reads) {
        int pos = k.pos;
        EXPECT_EQ(UnescapeCString(k.s, pos), k.c) << rtl::UnicodeToUtf8(k.s);
        EXPECT_EQ(pos, k.next) << rtl::UnicodeToUtf8(k.s);
    }

    // Reading ends at the first unescaped quote, and what follows is ignored. Without an opening
    // quote the text is returned as it is, its escapes unread.
    EXPECT_EQ(UnquotedCString(u"\"\\x41\\101\""), u"AA");
    EXPECT_EQ(UnquotedCString(u"\"open \\\"end"), u"open \"end");
    EXPECT_EQ(UnquotedCString(u"\"a\" tail"), u"a");
    EXPECT_EQ(UnquotedCString(u"no quote \\n"), u"no quote \\n");
    EXPECT_EQ(UnquotedCString(u"\""), u"");
}

// Every code unit, written next to digits that a numeric escape could swallow, reads back
// unchanged through each writer/reader pair.
TEST(VStrings, CEscapesRoundTripEveryCodeUnit) {
    // Reads the form without outer quotes, which UnquotedCString would return unread. The loop has
    // no step of its own because UnescapeCString moves pos.
    const auto readAll = [](const UnicodeString& s) {
        UnicodeString r;
        for (int pos = 1; size_t(pos) <= s.size();)
            r += UnescapeCString(s, pos);
        return r;
    };
    std::vector<unsigned> failures;
    for (unsigned c = 0; c < 0x10000; ++c) {
        UnicodeString text;
        // 0 and 7 could extend an octal escape, 8 cannot, a and F could extend a hex escape, and x
        // could be taken for a hex prefix.
        for (const char16_t next : {u'0', u'7', u'8', u'a', u'F', u'x'}) {
            text += char16_t(c);
            text += next;
        }
        const bool ok = UnquotedCString(EscapeCString(text, false, true)) == text &&
                        UnquotedCString(EscapeCString(text, true, true)) == text &&
                        readAll(EscapeCString(text, true, false)) == text &&
                        UnquotedCString(QuotedCString(text)) == text &&
                        UnquotedCString(QuotedCStringEx(text, false)) == text;
        // Keeps the first ten so that a broken writer does not fill the list with thousands of
        // entries. The message below calls front() only when the check fails, and then the list
        // has an entry.
        if (!ok && failures.size() < 10)
            failures.push_back(c);
    }
    EXPECT_TRUE(failures.empty()) << "first failing code unit " << failures.front();
}

TEST(VStrings, CQuotingForScripts) {
    // This writer puts a double quote as octal 042, whereas QuotedCStringEx without the script
    // flag uses a backslash and the quote.
    EXPECT_EQ(QuotedCString(u"say \"hi\"\\\r\n\t\x01"), u"\"say \\042hi\\042\\\\\\r\\n\\t\\001\"");
    EXPECT_EQ(QuotedCStringEx(u"\"", false), u"\"\\\"\"");
    EXPECT_EQ(QuotedCStringEx(u"\a", true), u"\"\\007\""); // "\a" means something else to rc
    EXPECT_EQ(QuotedCString(U("ä")), U("\"ä\""));
}

TEST(VStrings, Sections) {
    rtl::TStringList sl, values;
    SetLines(sl, {u"x=0", u" [MAIN] ", u"a=1", u"", u"  b=2", u" [Next]", u"c=3"});
    // The result is the index of the last line belonging to the section: 4, just before [Next].
    // The heading matches without its blanks and in any case; empty lines are dropped, but the
    // indent of a value stays.
    EXPECT_EQ(ReadSLSectionValues(sl, u"main", values), 4);
    EXPECT_EQ(Lines(values), (std::vector<UnicodeString>{u"a=1", u"  b=2"}));
    EXPECT_EQ(ReadSLSectionValues(sl, u"next", values), 6);
    EXPECT_EQ(Lines(values), (std::vector<UnicodeString>{u"c=3"}));
    values.Add(u"stale");
    // For a missing section the old values are still cleared, and the result is the last index of
    // the list, 6.
    EXPECT_EQ(ReadSLSectionValues(sl, u"missing", values), 6);
    EXPECT_EQ(values.Count(), 0);
    EXPECT_EQ(ReadSLSectionValues(sl, U("ma\u0131n"), values), 6); // only A-Z fold

    SetLines(sl, {u"[main]", u"a=1", u"[Other]", u"[Main]", u"b=2", u"[x]"});
    // The first argument is where the search begins. From 1 it finds the second heading at 3; from
    // 5 or from beyond the end it goes round to 0. Starting on the heading itself finds that one.
    EXPECT_EQ(XGetSLSectionIndex(0, sl, u"Main"), 0);
    EXPECT_EQ(XGetSLSectionIndex(1, sl, u"Main"), 3);
    EXPECT_EQ(XGetSLSectionIndex(5, sl, u"Main"), 0);
    EXPECT_EQ(XGetSLSectionIndex(9, sl, u"Main"), 0);
    EXPECT_EQ(XGetSLSectionIndex(2, sl, u"none"), -1);

    SetLines(sl, {u"[Main]", u"a=1", u"", u"  b=2", u"[Next]"});
    EXPECT_EQ(XReadSLSectionValues(0, sl, u"Main", values), 3);
    EXPECT_EQ(Lines(values), (std::vector<UnicodeString>{u"a=1", u"  b=2"}));
    // A heading without lines returns its own index, 4. A section that does not exist gives back
    // the starting index, 2, and not the last line as ReadSLSectionValues does.
    EXPECT_EQ(XReadSLSectionValues(2, sl, u"Next", values), 4);
    EXPECT_EQ(values.Count(), 0);
    EXPECT_EQ(XReadSLSectionValues(2, sl, u"absent", values), 2);
}

TEST(VStrings, EditingLines) {
    rtl::TStringList sl;
    SetLines(sl, {u"abcd", u"efgh", u"ijkl"});
    // Lines count from 0 and columns from 1, and the end column is not deleted: "ab" from the
    // first line joins "jkl" from the third, and the line between disappears.
    DeleteFromStrings(sl, 0, 3, 2, 2);
    EXPECT_EQ(Lines(sl), (std::vector<UnicodeString>{u"abjkl"}));

    // Deleting from column 5 of the first line to column 1 of the next removes just the line
    // break. Clearing a whole line leaves it empty in the list. An end before the start changes
    // nothing.
    struct Case {
        int sl, sp, el, ep;
        std::vector<UnicodeString> result;
    } cases[] = {
        {0, 2, 0, 4, {u"ad", u"efgh"}},   {1, 1, 1, 5, {u"abcd", u""}},
        {0, 5, 1, 1, {u"abcdefgh"}},      {1, 1, 0, 1, {u"abcd", u"efgh"}},
        {0, 3, 0, 2, {u"abcd", u"efgh"}}, // reversed within a line: nothing is repeated
    };
    for (const Case& k : cases) {
        SetLines(sl, {u"abcd", u"efgh"});
        DeleteFromStrings(sl, k.sl, k.sp, k.el, k.ep);
        EXPECT_EQ(Lines(sl), k.result) << k.sl << "," << k.sp << "-" << k.el << "," << k.ep;
    }
    SetLines(sl, {u"abcd"});
    // The bad end line must be noticed before anything is removed, so the list is checked again
    // afterwards.
    EXPECT_THROW(DeleteFromStrings(sl, 0, 1, 3, 1), rtl::EListError);
    EXPECT_EQ(Lines(sl), (std::vector<UnicodeString>{u"abcd"}));

    InsertToStrings(sl, 0, 3, u"XY");
    EXPECT_EQ(sl.Get(0), u"abXYcd");
    // A column past the end appends to the line, while a line index past the end throws.
    InsertToStrings(sl, 0, 99, u"!");
    EXPECT_EQ(sl.Get(0), u"abXYcd!");
    InsertToStrings(sl, 0, 1, u"<");
    EXPECT_EQ(sl.Get(0), u"<abXYcd!");
    EXPECT_THROW(InsertToStrings(sl, 1, 1, u"x"), rtl::EListError);
}

namespace {

// The wildcard match exactly as defined: literal in place, "?" one position, "*" tries each
// occurrence of the literal behind it and recurses.
bool ReferenceMatch(const UnicodeString& s, const UnicodeString& t) {
    if (s.empty() && t.empty())
        return true;
    if (t == u"*")
        return true;
    // Gives the index of the next wildcard at or after j, or the template's length when there is
    // none.
    const auto literalEnd = [&](size_t j) {
        while (j < t.size() && t[j] != u'*' && t[j] != u'?')
            ++j;
        return j;
    };
    size_t p = 0, j = 0;
    for (;;) {
        const size_t k = literalEnd(j);
        const UnicodeString literal = t.substr(j, k - j);
        // Near the end of s the copied piece is shorter than the literal, so the comparison fails
        // without a separate length check.
        if (rtl::Copy(s, int(p) + 1, int(literal.size())) != literal)
            return false;
        p += literal.size(), j = k;
        // p may exceed the length because "?" advances without looking for a character. That is
        // how "ab" fits "ab?": p ends at 3 with a length of 2.
        if (j == t.size())
            return p >= s.size();
        if (t[j] == u'?') {
            ++p, ++j;
            continue;
        }
        if (j + 1 == t.size())
            return true;
        // The literal behind the star is what gets searched for. After "**" or "*?" it is empty,
        // XPos gives 0 for it, and the match fails.
        const size_t m = literalEnd(j + 1);
        const UnicodeString anchor = t.substr(j + 1, m - j - 1);
        // For "abc" and "a*c*", p is 1 and the anchor "c" is found at 3; the recursion then
        // matches an empty rest against "*". The loop ends when XPos runs out of occurrences.
        for (int n = 1;; ++n) {
            const int q = XPos(anchor, s, int(p) + 1, n);
            if (q == 0)
                return false;
            if (ReferenceMatch(s.substr(size_t(q) - 1 + anchor.size()), t.substr(m)))
                return true;
        }
    }
}

// Appends to the list while walking it, so it must use an index: push_back may move the elements
// and break an iterator. Words come out shortest first, starting with the empty one.
void AllWords(const UnicodeString& alphabet, size_t maxLength, std::vector<UnicodeString>& out) {
    out = {u""};
    for (size_t from = 0; from < out.size(); ++from)
        if (out[from].size() < maxLength)
            for (const char16_t c : alphabet)
                out.push_back(out[from] + c);
}

} // namespace

TEST(VStrings, FitToTemplate) {
    struct Case {
        UnicodeString s, t;
        bool caseSensitive, match;
    } cases[] = {
        {u"Form1.Caption", u"*.caption", false, true},
        {u"Form1.Caption", u"*.caption", true, false},
        {u"Form1.Caption", u"Form?.Caption", true, true},
        {u"abc", u"a*c*", true, true},
        {u"ab", u"ab?", true, true},
        {u"", u"", true, true},
        {u"", u"*", true, true},
        {u"", u"?", true, true},
        {u"abc", u"a?c", true, true},
        {u"abc", u"a??c", true, false},
        {u"abcbc", u"*c", true, true},
        {u"abcbd", u"*c", true, false},
        {u"abc", u"a**", true, false}, // "*" followed by a wildcard has nothing to anchor on
        {u"abc", u"*?c", true, false},
        {u"ABC", u"abc", false, true},
        {U("ÄRGER"), U("ä*"), false, true},
    };
    for (const Case& k : cases)
        EXPECT_EQ(FitToTemplate(k.s, k.t, k.caseSensitive), k.match)
            << rtl::UnicodeToUtf8(k.s) << " ~ " << rtl::UnicodeToUtf8(k.t);

    // Up to length 5 there are 63 texts and 1365 templates, 85995 pairs in all. Only the first
    // five mismatches are reported.
    std::vector<UnicodeString> texts, templates;
    AllWords(u"ab", 5, texts);
    AllWords(u"ab*?", 5, templates);
    int mismatches = 0;
    for (const auto& t : templates)
        for (const auto& s : texts)
            if (FitToTemplate(s, t, true) != ReferenceMatch(s, t) && ++mismatches <= 5)
                ADD_FAILURE() << rtl::UnicodeToUtf8(s) << " ~ " << rtl::UnicodeToUtf8(t);

    // Many stars on a text that almost fits: the defining recursion needs exponential time here.
    UnicodeString text(200, u'a'), pattern;
    // The 60 stars find 60 of the 200 letters and the pattern fits. With "*b" added there is no
    // match at all, so a matcher that backtracks would try the combinations of star positions
    // before giving up.
    for (int i = 0; i < 60; ++i)
        pattern += u"*a";
    EXPECT_TRUE(FitToTemplate(text, pattern, true));
    pattern += u"*b";
    EXPECT_FALSE(FitToTemplate(text, pattern, true));
}

namespace {

// Writes into a vector owned by the test, because the viewer itself is given away through a
// unique_ptr. The vector must outlive the time the viewer is installed.
class TCollectingViewer : public THtmlHelpViewer {
  public:
    explicit TCollectingViewer(std::vector<THtmlHelpCall>& calls) : calls_(calls) {}
    void Show(const UnicodeString& FileName, uint32_t Command, uint32_t Data) override {
        calls_.push_back({FileName, Command, Data});
    }

  private:
    std::vector<THtmlHelpCall>& calls_;
};

} // namespace

TEST(VHtmlHlp, RecordsWithoutViewerAndHandsToAnInstalledOne) {
    // The recorder is shared and keeps earlier calls, so it is emptied before counting.
    HtmlHelpRecorder().Clear();
    OpenHtmlHelp(u"C:\\Tool\\Help\\idiomatix.chm", HelpShowContext, 7);
    EXPECT_EQ(HtmlHelpRecorder().Calls(),
              (std::vector<THtmlHelpCall>{{u"C:\\Tool\\Help\\idiomatix.chm", 15, 7}}));

    std::vector<THtmlHelpCall> shown;
    SetHtmlHelpViewer(std::make_unique<TCollectingViewer>(shown));
    OpenHtmlHelp(u"help.chm", HelpShowContext, 11);
    // Passing null removes the viewer, and the next call goes to the recorder again.
    SetHtmlHelpViewer(nullptr);
    OpenHtmlHelp(u"after.chm", 1, 2);
    EXPECT_EQ(shown, (std::vector<THtmlHelpCall>{{u"help.chm", 15, 11}}));
    // The recorder holds the first and last calls only, which shows that help.chm went to the
    // viewer and was not recorded as well.
    EXPECT_EQ(HtmlHelpRecorder().Calls().size(), 2u);
    EXPECT_EQ(HtmlHelpRecorder().Calls().back(), (THtmlHelpCall{u"after.chm", 1, 2}));
}
