/*
 * Feeds small texts to TVScanner and compares the tokens it yields with expected ones. Feed hands
 * over the lines, FirstToken starts the scan, and NextToken advances until EOS, with the current
 * token in slot 0. ScanAll wraps that loop and Brief reduces its result to the fields that the
 * tables list. Style and word lists are set before the scan, as they decide how the text is split
 * and classed. The tests after the tables cover the token window, state that survives a new text,
 * index errors and the block comment setting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/UString.h"
#include "vprocs/VScanner.h"
#include "vprocs/VStrings.h"

using namespace vprocs;
using rtl::UnicodeString;

namespace {

// Columns count from 1 with an exclusive end, so end minus start is the length in the source, not
// that of the decoded text. Lines count from 0, and rows for the first line leave the field out.
struct Tok {
    TVTokenType type;
    UnicodeString real;
    int start;
    int end;
    int line = 0;
};

// EXPECT_EQ on two vectors of Tok needs this comparison.
bool operator==(const Tok& a, const Tok& b) {
    return a.type == b.type && a.real == b.real && a.start == b.start && a.end == b.end &&
           a.line == b.line;
}

// Used by the test library to print a mismatch. Anything outside printable ASCII appears as "#"
// and its decimal code, so a carriage return shows as #13.
std::ostream& operator<<(std::ostream& os, const Tok& t) {
    std::string real;
    for (char16_t c : t.real) {
        if (c >= 32 && c < 127)
            real += char(c);
        else
            real += "#" + std::to_string(unsigned(c));
    }
    return os << "{" << int(t.type) << " \"" << real << "\" " << t.start << ".." << t.end
              << " line " << t.line << "}";
}

// The string list is local and gone on return, while scanning starts later, so these tests also
// rely on the scanner not needing the caller's list by then.
void Feed(TVScanner& scanner, const std::vector<UnicodeString>& lines) {
    rtl::TStringList source;
    for (const UnicodeString& line : lines)
        source.Add(line);
    scanner.SetSource(source);
}

// Every token of the text, read through the current slot.
std::vector<TVToken> ScanAll(TVScanner& scanner, const std::vector<UnicodeString>& lines) {
    // The scanner is not reset here: style, word lists and the localize switch carry over from
    // earlier use, which some tests depend on.
    Feed(scanner, lines);
    std::vector<TVToken> tokens;
    for (scanner.FirstToken(); !scanner.EOS(); scanner.NextToken())
        tokens.push_back(scanner.GetToken(0));
    return tokens;
}

// Leaves out the lower-cased text, the offset and the localize mark; separate tests look at those.
std::vector<Tok> Brief(const std::vector<TVToken>& tokens) {
    std::vector<Tok> brief;
    for (const TVToken& t : tokens)
        brief.push_back({t.TokType, t.RealStr, t.StartPos, t.EndPos, t.Line});
    return brief;
}

struct ScanCase {
    const char* name;
    TSourceStyle style;
    std::vector<UnicodeString> lines;
    // Tokens in scan order; an empty list means that the text holds nothing but comments or
    // blanks.
    std::vector<Tok> expected;
};

// Built from a count and a character, because a string made from the literal u"\0" would stop at
// its first NUL and be empty.
const UnicodeString Nul(1, u'\0');

// Pascal quotes and codes that touch form one token: 'It''s'#13#10'ok' starts at column 6 and has
// 7 + 6 + 4 = 17 characters, so it ends at 23, while a blank splits 'a' #13 in two. A "#" without
// digits gives a NUL character. Literals that are not closed are ttUnknown but keep their decoded
// text; those with a code beyond 16 bits keep their source text. Delimiter pairs depend on the
// style: "<>" is one token in Pascal and two in C++, and "->" is joined only in C++.
const ScanCase ScanCases[] = {
    {"PascalRunOfPartsAndCodes",
     ssPascal,
     {u"x := 'It''s'#13#10'ok';"},
     {{ttIdentifier, u"x", 1, 2},
      {ttDelimiter, u":=", 3, 5},
      {ttString, u"It's\r\nok", 6, 23},
      {ttDelimiter, u";", 23, 24}}},
    {"PascalCommentsProduceNothing", ssPascal, {u"{ a }(* b *)// c"}, {}},
    {"PascalCommentSpanningLines",
     ssPascal,
     {u"a (* b", u"", u"c *) d { e", u"f } g"},
     {{ttIdentifier, u"a", 1, 2}, {ttIdentifier, u"d", 6, 7, 2}, {ttIdentifier, u"g", 5, 6, 3}}},
    {"PascalParenStarParenClosesItself", ssPascal, {u"(*) x"}, {{ttIdentifier, u"x", 5, 6}}},
    {"PascalUnclosedCommentEndsText", ssPascal, {u"a { b", u"c"}, {{ttIdentifier, u"a", 1, 2}}},
    {"PascalCodes",
     ssPascal,
     {u"#65 #$41#66 # #$ #$20ac'x' #0065"},
     {{ttChar, u"A", 1, 4},
      {ttString, u"AB", 5, 12},
      {ttChar, Nul, 13, 14},
      {ttChar, Nul, 15, 17},
      {ttString, u"\u20acx", 18, 27},
      {ttChar, u"A", 28, 33}}},
    {"PascalBlankEndsTheRun",
     ssPascal,
     {u"'a' #13"},
     {{ttString, u"a", 1, 4}, {ttChar, u"\r", 5, 8}}},
    {"PascalQuotesOnly",
     ssPascal,
     {u"'' '''' ''''''"},
     {{ttString, u"", 1, 3}, {ttString, u"'", 4, 8}, {ttString, u"''", 9, 15}}},
    {"PascalUnterminatedIsUnknown",
     ssPascal,
     {u"s := 'abc", u"#1'x"},
     {{ttIdentifier, u"s", 1, 2},
      {ttDelimiter, u":=", 3, 5},
      {ttUnknown, u"abc", 6, 10},
      {ttUnknown, u"\1x", 1, 5, 1}}},
    {"PascalDoubleQuoteIsADelimiter",
     ssPascal,
     {u"\"a\""},
     {{ttDelimiter, u"\"", 1, 2}, {ttIdentifier, u"a", 2, 3}, {ttDelimiter, u"\"", 3, 4}}},
    {"PascalWords",
     ssPascal,
     {u"123 1e5 0x1F $FF _name 1.5 1e \u00e9t\u00e9 p^.x [a]"},
     {{ttNumber, u"123", 1, 4},
      {ttNumber, u"1e5", 5, 8},
      {ttUnknown, u"0x1F", 9, 13},
      {ttUnknown, u"$FF", 14, 17},
      {ttIdentifier, u"_name", 18, 23},
      {ttNumber, u"1", 24, 25},
      {ttDelimiter, u".", 25, 26},
      {ttNumber, u"5", 26, 27},
      {ttUnknown, u"1e", 28, 30},
      {ttUnknown, u"\u00e9t\u00e9", 31, 34},
      {ttIdentifier, u"p^", 35, 37},
      {ttDelimiter, u".", 37, 38},
      {ttIdentifier, u"x", 38, 39},
      {ttDelimiter, u"[", 40, 41},
      {ttIdentifier, u"a", 41, 42},
      {ttDelimiter, u"]", 42, 43}}},
    {"PascalTwoCharacterDelimiters",
     ssPascal,
     {u"a<>b<=c>=d:=e..f!=g*)h<<i"},
     {{ttIdentifier, u"a", 1, 2},   {ttDelimiter, u"<>", 2, 4},   {ttIdentifier, u"b", 4, 5},
      {ttDelimiter, u"<=", 5, 7},   {ttIdentifier, u"c", 7, 8},   {ttDelimiter, u">=", 8, 10},
      {ttIdentifier, u"d", 10, 11}, {ttDelimiter, u":=", 11, 13}, {ttIdentifier, u"e", 13, 14},
      {ttDelimiter, u".", 14, 15},  {ttDelimiter, u".", 15, 16},  {ttIdentifier, u"f", 16, 17},
      {ttDelimiter, u"!", 17, 18},  {ttDelimiter, u"=", 18, 19},  {ttIdentifier, u"g", 19, 20},
      {ttDelimiter, u"*)", 20, 22}, {ttIdentifier, u"h", 22, 23}, {ttDelimiter, u"<", 23, 24},
      {ttDelimiter, u"<", 24, 25},  {ttIdentifier, u"i", 25, 26}}},
    {"PascalTabsAndWideLPrefix",
     ssPascal,
     {u"\tL'ab'\tL 'c'"},
     {{ttWideString, u"ab", 2, 7}, {ttIdentifier, u"L", 8, 9}, {ttString, u"c", 10, 13}}},
    // Codes beyond 16 bits make no character, so the literal comes back as its source text.
    {"PascalCodesBeyond16Bits",
     ssPascal,
     {u"s := 'a'#70000;", u"#$10000 #$100000041 #65535", u"bic r1, r1, #16711680"},
     {{ttIdentifier, u"s", 1, 2},
      {ttDelimiter, u":=", 3, 5},
      {ttUnknown, u"'a'#70000", 6, 15},
      {ttDelimiter, u";", 15, 16},
      {ttUnknown, u"#$10000", 1, 8, 1},
      {ttUnknown, u"#$100000041", 9, 20, 1},
      {ttChar, u"\uffff", 21, 27, 1},
      {ttIdentifier, u"bic", 1, 4, 2},
      {ttIdentifier, u"r1", 5, 7, 2},
      {ttDelimiter, u",", 7, 8, 2},
      {ttIdentifier, u"r1", 9, 11, 2},
      {ttDelimiter, u",", 11, 12, 2},
      {ttUnknown, u"#16711680", 13, 22, 2}}},
    {"CppEscapesBeyond16Bits",
     ssCpp,
     {u"\"\\x10000\" '\\x12345' L\"\\x1FFFF\""},
     {{ttUnknown, u"\"\\x10000\"", 1, 10},
      {ttUnknown, u"'\\x12345'", 11, 20},
      {ttIdentifier, u"L", 21, 22},
      {ttUnknown, u"\"\\x1FFFF\"", 22, 31}}},
    {"CppCommentsAndDelimiters",
     ssCpp,
     {u"a /* b */ c // d", u"p->q != r <> s # t (* u"},
     {{ttIdentifier, u"a", 1, 2},
      {ttIdentifier, u"c", 11, 12},
      {ttIdentifier, u"p", 1, 2, 1},
      {ttDelimiter, u"->", 2, 4, 1},
      {ttIdentifier, u"q", 4, 5, 1},
      {ttDelimiter, u"!=", 6, 8, 1},
      {ttIdentifier, u"r", 9, 10, 1},
      {ttDelimiter, u"<", 11, 12, 1},
      {ttDelimiter, u">", 12, 13, 1},
      {ttIdentifier, u"s", 14, 15, 1},
      {ttDelimiter, u"#", 16, 17, 1},
      {ttIdentifier, u"t", 18, 19, 1},
      {ttDelimiter, u"(", 20, 21, 1},
      {ttDelimiter, u"*", 21, 22, 1},
      {ttIdentifier, u"u", 23, 24, 1}}},
    {"CppWideAndCharLiterals",
     ssCpp,
     {u"L\"abc\" 'a' '\\n' 'ab'", u"' '"},
     {{ttWideString, u"abc", 1, 7},
      {ttChar, u"a", 8, 11},
      {ttChar, u"\n", 12, 16},
      {ttChar, Nul, 17, 19},
      {ttIdentifier, u"b", 19, 20},
      {ttChar, Nul, 20, 21},
      {ttChar, u" ", 1, 4, 1}}},
    {"CppWidePrefixNeedsAClosedLiteral",
     ssCpp,
     {u"L\"ab", u"LL\"a\" l\"b\""},
     {{ttIdentifier, u"L", 1, 2},
      {ttUnknown, u"ab", 2, 5},
      {ttIdentifier, u"LL", 1, 3, 1},
      {ttString, u"a", 3, 6, 1},
      {ttIdentifier, u"l", 7, 8, 1},
      {ttString, u"b", 8, 11, 1}}},
    {"CppEscapes",
     ssCpp,
     {u"\"a\\\\b\"", u"\"abc\\0def\"", u"\"\\101\\1012\\18\\x41g\\x0041\\q\\\"\"",
      u"\"\\a\\b\\f\\n\\r\\t\\v\"", u"\"\\x\" \"\\", u"\"it's\""},
     {{ttString, u"a\\b", 1, 7},
      {ttString, UnicodeString(u"abc\0def", 7), 1, 11, 1},
      {ttString,
       u"AA2\1"
       u"8AgAq\"",
       1, 30, 2},
      {ttString, u"\a\b\f\n\r\t\v", 1, 17, 3},
      {ttString, Nul, 1, 5, 4},
      {ttUnknown, u"", 6, 8, 4},
      {ttString, u"it's", 1, 7, 5}}},
    {"SingleQuotedDoubledQuoteAndEscapes",
     ssSingleQuoted,
     {u"'It''s\\t' \"x\" a<>b"},
     {{ttString, u"It's\t", 1, 10},
      {ttDelimiter, u"\"", 11, 12},
      {ttIdentifier, u"x", 12, 13},
      {ttDelimiter, u"\"", 13, 14},
      {ttIdentifier, u"a", 15, 16},
      {ttDelimiter, u"<>", 16, 18},
      {ttIdentifier, u"b", 18, 19}}},
    {"HashCommented",
     ssHashCommented,
     {u"a =~ \"b\\n\" # c", u"'x' ~ // y /* z"},
     {{ttIdentifier, u"a", 1, 2},
      {ttDelimiter, u"=~", 3, 5},
      {ttString, u"b\n", 6, 11},
      {ttDelimiter, u"'", 1, 2, 1},
      {ttIdentifier, u"x", 2, 3, 1},
      {ttDelimiter, u"'", 3, 4, 1},
      {ttDelimiter, u"~", 5, 6, 1},
      {ttDelimiter, u"/", 7, 8, 1},
      {ttDelimiter, u"/", 8, 9, 1},
      {ttIdentifier, u"y", 10, 11, 1},
      {ttDelimiter, u"/", 12, 13, 1},
      {ttDelimiter, u"*", 13, 14, 1},
      {ttIdentifier, u"z", 15, 16, 1}}},
};

// Holds no state, so each row becomes a test of its own with a new scanner.
class ScanTable : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanTable, Tokens) {
    const ScanCase& c = GetParam();
    TVScanner scanner;
    // The style comes before the text because it selects the comment, quote and escape rules used
    // to read it.
    scanner.SetSourceStyle(c.style);
    EXPECT_EQ(Brief(ScanAll(scanner, c.lines)), c.expected);
}

// Row names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Sources, ScanTable, ::testing::ValuesIn(ScanCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The lists are filled in mixed case and the text differs from them in case, yet the words still
// match.
TEST(TVScanner, WordListsDecideTheClassWithoutCase) {
    TVScanner scanner;
    scanner.Keywords()->Add(u"Begin");
    scanner.ExtraWords1()->Add(u"foo");
    scanner.ExtraWords2()->Add(u"BAR");
    // Also in the first extra list, which wins: Foo comes out as ttExtraWord1.
    scanner.ExtraWords2()->Add(u"foo");
    // As a listed word, L no longer acts as the prefix of a wide string, so L'x' splits into a
    // keyword and a plain string.
    scanner.Keywords()->Add(u"L");
    const auto tokens = ScanAll(scanner, {u"BEGIN Foo bar baz L'x'"});
    ASSERT_EQ(tokens.size(), 6u);
    const TVTokenType types[] = {ttKeyword,    ttExtraWord1, ttExtraWord2,
                                 ttIdentifier, ttKeyword,    ttString};
    for (size_t i = 0; i < tokens.size(); ++i)
        EXPECT_EQ(tokens[i].TokType, types[i]) << i;
    // TokStr is the lower-cased form, and RealStr keeps the spelling of the source.
    EXPECT_EQ(tokens[0].TokStr, u"begin");
    EXPECT_EQ(tokens[0].RealStr, u"BEGIN");
}

TEST(TVScanner, LowerCasingIsNotLimitedToAscii) {
    TVScanner scanner;
    // One literal and one word, since both kinds of token carry a lower-cased text.
    const auto tokens = ScanAll(scanner, {u"'\u00c9T\u00c9' Na\u00cfve"});
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].TokStr, u"\u00e9t\u00e9");
    EXPECT_EQ(tokens[0].RealStr, u"\u00c9T\u00c9");
    EXPECT_EQ(tokens[1].TokStr, u"na\u00efve");
}

TEST(TVScanner, OffsetsCountEveryLineAsItsLengthPlusTwo) {
    TVScanner scanner;
    const auto tokens = ScanAll(scanner, {u"ab", u"  cd { x", u"y } e", u"", u"'f'"});
    ASSERT_EQ(tokens.size(), 4u);
    // The lines have 2, 8, 5, 0 and 3 characters, so they start at 0, 4, 14, 21 and 23. To that
    // the zero-based column is added: cd is at 4 + 2 = 6 and e at 14 + 4 = 18. The empty line
    // still counts as two.
    const int offsets[] = {0, 4 + 2, 4 + 10 + 4, 4 + 10 + 7 + 2};
    for (size_t i = 0; i < tokens.size(); ++i)
        EXPECT_EQ(tokens[i].Offset, offsets[i]) << i;
    EXPECT_EQ(tokens[2].Line, 2);
    EXPECT_EQ(tokens[2].StartPos, 5);
}

struct LocalizeCase {
    const char* name;
    TSourceStyle style;
    std::vector<UnicodeString> lines;
    std::vector<bool> marks; // the Localize mark of each token in turn
};

// The switch is read from the 13 characters after the marker, the length of " LOCALIZE OFF".
// OFFICE therefore still switches off, as its first 13 characters are the same. "LOCALIZE ONE"
// fills all 13 and does not match, whereas in "LOCALIZE ON x" the thirteenth is a blank and it
// does. One blank after the marker is optional, and a second one pushes the word out of place.
// Case does not matter, and a switch affects just the tokens after it.
const LocalizeCase LocalizeCases[] = {
    {"OffAndOn",
     ssPascal,
     {u"a", u"// LOCALIZE OFF", u"b c", u"// LOCALIZE ON", u"d"},
     {true, false, false, true}},
    {"SecondBlankDefeatsIt", ssPascal, {u"//  LOCALIZE OFF", u"a"}, {true}},
    {"NoBlankAndLowerCaseWork",
     ssPascal,
     {u"//localize off", u"a", u"b // Localize On extra", u"c"},
     {false, false, true}},
    {"ThirteenCharactersAreExamined",
     ssPascal,
     {u"// LOCALIZE OFFICE", u"a", u"// LOCALIZE ONE", u"b", u"// LOCALIZE ON x", u"c"},
     {false, false, true}},
    {"SwitchAfterCodeOnTheLine", ssPascal, {u"a // LOCALIZE OFF", u"b"}, {true, false}},
    {"BlockCommentsDoNotSwitch",
     ssPascal,
     {u"{ LOCALIZE OFF } a (* LOCALIZE OFF *) b"},
     {true, true}},
    {"InsideAStringIsText", ssPascal, {u"'// LOCALIZE OFF' a"}, {true, true}},
    {"HashMarker",
     ssHashCommented,
     {u"# LOCALIZE OFF", u"a", u"#LOCALIZE ON", u"b"},
     {false, true}},
};

class LocalizeTable : public ::testing::TestWithParam<LocalizeCase> {};

TEST_P(LocalizeTable, Marks) {
    const LocalizeCase& c = GetParam();
    TVScanner scanner;
    scanner.SetSourceStyle(c.style);
    // One mark for each token in scan order; the switch comments give no token and so have no
    // entry.
    std::vector<bool> marks;
    for (const TVToken& t : ScanAll(scanner, c.lines))
        marks.push_back(t.Localize);
    EXPECT_EQ(marks, c.marks);
}

INSTANTIATE_TEST_SUITE_P(Switch, LocalizeTable, ::testing::ValuesIn(LocalizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TVScanner, LocalizeSwitchOutlivesTheText) {
    TVScanner scanner;
    // This text yields no token, so its result is dropped; what counts is the switch it leaves in
    // the scanner. A caller that reuses a scanner starts the next text in the state the last one
    // ended in.
    ScanAll(scanner, {u"// LOCALIZE OFF"});
    const auto tokens = ScanAll(scanner, {u"a"});
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_FALSE(tokens[0].Localize);
}

TEST(TVScanner, WindowFillsAndEnds) {
    TVScanner scanner;
    // A scanner without a text is already at its end, so a loop on EOS is harmless before
    // FirstToken.
    EXPECT_TRUE(scanner.EOS());
    Feed(scanner, {u"a b", u"c"});
    scanner.FirstToken();
    EXPECT_EQ(scanner.GetToken(0).RealStr, u"a");
    EXPECT_EQ(scanner.GetToken(1).RealStr, u"b");
    EXPECT_EQ(scanner.GetToken(2).RealStr, u"c");
    // A slot past the last token can be read and holds an empty record, so looking ahead near the
    // end needs no bounds check within the window.
    EXPECT_EQ(scanner.GetToken(3).TokType, ttUnknown);
    EXPECT_EQ(scanner.GetToken(3).RealStr, u"");
    // Three tokens take three steps: the scanner is not at its end while c is current, only once
    // it has moved past it.
    for (int step = 1; step <= 3; ++step) {
        EXPECT_FALSE(scanner.EOS()) << step;
        scanner.NextToken();
    }
    EXPECT_TRUE(scanner.EOS());
    scanner.NextToken(); // nothing happens at the end
    EXPECT_TRUE(scanner.EOS());
    // The last token sits just behind the current slot, and the extra NextToken at the end did not
    // push it further back.
    EXPECT_EQ(scanner.GetToken(-1).RealStr, u"c");
    // The texts are joined oldest first with nothing between them.
    EXPECT_EQ(scanner.GetPrevToksStr(), u"abc");

    // No lines at all, one empty line, and lines with only comments and blanks must end at once,
    // also on a scanner that has read a text before.
    for (const std::vector<UnicodeString>& empty :
         {std::vector<UnicodeString>{}, {u""}, {u"  { only } // comments", u"\t"}}) {
        Feed(scanner, empty);
        scanner.FirstToken();
        EXPECT_TRUE(scanner.EOS());
        EXPECT_EQ(scanner.GetToken(0).RealStr, u"");
    }
}

// Thirty numbered words; at every step each offset holds the word it should, and slots before
// the first and after the last word hold empty records.
TEST(TVScanner, WindowHoldsTenBehindAndTenAhead) {
    // More words than the 21 slots of ten behind, one current and ten ahead, so words have to
    // enter at one end and drop out at the other. At word 15 the window holds w5 to w25.
    const int count = 30;
    UnicodeString line;
    for (int i = 0; i < count; ++i)
        line += u"w" + rtl::Utf8ToUnicode(std::to_string(i)) + u" ";
    TVScanner scanner;
    Feed(scanner, {line});
    scanner.FirstToken();
    for (int current = 0; current < count; ++current) {
        ASSERT_FALSE(scanner.EOS());
        UnicodeString behind;
        for (int offset = -TokenReach; offset <= TokenReach; ++offset) {
            // The position of the word in the text. A value below 0 or from 30 up lies outside it:
            // at word 2, offset -3 gives -1 and expects an empty record.
            const int k = current + offset;
            const UnicodeString expected =
                k >= 0 && k < count ? u"w" + rtl::Utf8ToUnicode(std::to_string(k)) : u"";
            ASSERT_EQ(scanner.GetToken(offset).RealStr, expected) << current << " " << offset;
            // Offsets run upwards, so the words behind are joined oldest first, as GetPrevToksStr
            // does; at word 2 that is "w0w1". The words are in lower case already, so RealStr and
            // TokStr agree.
            if (offset < 0)
                behind += expected;
        }
        EXPECT_EQ(scanner.GetPrevToksStr(), behind);
        EXPECT_EQ(scanner.GetRealStr(), u"w" + rtl::Utf8ToUnicode(std::to_string(current)));
        scanner.NextToken();
    }
    EXPECT_TRUE(scanner.EOS());
}

// Starting a new text refills the current slot and those ahead, but leaves the ones behind.
TEST(TVScanner, NewTextKeepsThePreviousTokensBehind) {
    TVScanner scanner;
    // Reading to the end moves the three words to slots -3 to -1.
    ScanAll(scanner, {u"Alpha beta gamma"});
    Feed(scanner, {u"X"});
    scanner.FirstToken();
    EXPECT_EQ(scanner.GetTokStr(), u"x");
    // Joined from the lower-cased texts, whereas the record itself still has the spelling "Alpha".
    EXPECT_EQ(scanner.GetPrevToksStr(), u"alphabetagamma");
    EXPECT_EQ(scanner.GetToken(-3).RealStr, u"Alpha");
    // The new text has a single word, so nothing of the old one may show up ahead.
    EXPECT_EQ(scanner.GetToken(1).RealStr, u"");
}

TEST(TVScanner, CurrentTokenReaders) {
    TVScanner scanner;
    Feed(scanner, {u"", u"  Name := 'V'"});
    scanner.FirstToken();
    EXPECT_EQ(scanner.GetTokType(), ttIdentifier);
    EXPECT_EQ(scanner.GetTokLine(), 1);
    EXPECT_EQ(scanner.GetTokStart(), 3);
    EXPECT_EQ(scanner.GetTokEnd(), 7);
    EXPECT_EQ(scanner.GetRealStr(), u"Name");
    EXPECT_EQ(scanner.GetTokStr(), u"name");
}

TEST(TVScanner, TokenIndexOutsideTheWindowRaises) {
    TVScanner scanner;
    // The first index past each end of the window, and one far outside it.
    for (int index : {11, -11, 1000}) {
        const UnicodeString message =
            u"Token " + rtl::Utf8ToUnicode(std::to_string(index)) + u" is not available";
        try {
            scanner.GetToken(index);
            ADD_FAILURE() << index;
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message(), message);
        }
        try {
            // Writing is held to the same range and message as reading.
            scanner.SetToken(index, TVToken{});
            ADD_FAILURE() << index;
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
    TVToken token;
    token.TokType = ttNumber;
    token.RealStr = u"7";
    token.TokStr = u"7";
    // The outermost valid slots can be written and read even though no text has been set.
    for (int index : {-10, 10}) {
        scanner.SetToken(index, token);
        EXPECT_EQ(scanner.GetToken(index).RealStr, u"7");
    }
    // Only the write to slot -10 shows up here, since slot 10 lies ahead and the other slots
    // behind are empty.
    EXPECT_EQ(scanner.GetPrevToksStr(), u"7");
}

// An octal escape that starts with "8" or "9" is reported by the string routines.
TEST(TVScanner, OctalEscapeWithoutOctalDigitRaises) {
    // In the last line the bad escape is in the second token.
    for (const char16_t* line : {u"\"\\8\"", u"'\\9'", u"x \"a\\89\""}) {
        TVScanner scanner;
        scanner.SetSourceStyle(ssCpp);
        Feed(scanner, {line});
        try {
            // FirstToken also reads the tokens ahead, so a fault in a later literal is raised
            // here, before the caller has seen the x in front of it.
            scanner.FirstToken();
            ADD_FAILURE() << rtl::UnicodeToUtf8(UnicodeString(line));
        } catch (const EVStringsError& e) {
            EXPECT_NE(e.Message().find(u"is not an oct digit"), UnicodeString::npos);
        }
    }
}

TEST(TVScanner, BlockCommentsProperty) {
    TVScanner scanner;
    // A new scanner starts with the Pascal pairs. Pairs are separated by commas, and "-" stands
    // between the start and the end of each.
    EXPECT_EQ(scanner.BlockComments(), u"(*-*),{-}");
    scanner.SetSourceStyle(ssCpp);
    EXPECT_EQ(scanner.BlockComments(), u"/*-*/");
    scanner.SetSourceStyle(ssNone); // keeps the rules in force
    EXPECT_EQ(scanner.BlockComments(), u"/*-*/");
    scanner.SetSourceStyle(ssHashCommented);
    EXPECT_EQ(scanner.BlockComments(), u"");

    // An entry without "-" is dropped. The first "-" divides an entry, so "%-%-" starts at "%" and
    // ends at "%-", which makes %x%- a comment in the scan below. The entry "-}" has an empty
    // start and is kept in the list.
    scanner.SetBlockComments(u"<<->>,ignored,%-%-,-}");
    EXPECT_EQ(scanner.BlockComments(), u"<<->>,%-%-,-}");
    // A style sets its own pairs only when it differs from the one in force, so custom pairs
    // survive this call. The change to ssPascal at the end replaces them.
    scanner.SetSourceStyle(ssHashCommented); // the same style: nothing changes
    EXPECT_EQ(scanner.BlockComments(), u"<<->>,%-%-,-}");
    // The first pair that starts at a column wins; a pair without a start never matches.
    EXPECT_EQ(Brief(ScanAll(scanner, {u"a << b >> c %x%- d} e"})),
              (std::vector<Tok>{{ttIdentifier, u"a", 1, 2},
                                {ttIdentifier, u"c", 11, 12},
                                {ttIdentifier, u"d", 18, 19},
                                {ttDelimiter, u"}", 19, 20},
                                {ttIdentifier, u"e", 21, 22}}));
    scanner.SetSourceStyle(ssPascal);
    EXPECT_EQ(scanner.BlockComments(), u"(*-*),{-}");
}

TEST(TVScanner, NoStyleKeepsRulesButReadsNoPascalCodes) {
    TVScanner scanner;
    // Under ssPascal, #65 would be one character token with the text A. Here it splits into a
    // delimiter and a number, while #n inside the quotes reads as a line feed, so six source
    // characters give three decoded ones.
    scanner.SetSourceStyle(ssNone);
    // The Pascal rules stay, but the code prefix now works as an escape character.
    EXPECT_EQ(Brief(ScanAll(scanner, {u"#65 'a#nb' { c }"})),
              (std::vector<Tok>{
                  {ttDelimiter, u"#", 1, 2}, {ttNumber, u"65", 2, 4}, {ttString, u"a\nb", 5, 11}}));
}

} // namespace
