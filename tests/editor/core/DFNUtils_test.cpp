/*
 * Checks the conversion between plain text and two kinds of quoted literal, the C style and the
 * Pascal-like DFN style. One table drives both directions: each text is written in both styles,
 * then read back by the matching reader and by StrFromExchange, which picks the style itself. The
 * other tests cover input the writers do not produce, such as unknown escapes, hexadecimal codes
 * and broken literals, and the errors these raise.
 */
#include "editor/core/DFNUtils.h"

#include <gtest/gtest.h>

#include "platform/rtl/UString.h"

using namespace lexibench;
using rtl::UnicodeString;

namespace {

struct TLiteralCase {
    UnicodeString text;
    UnicodeString c;
    UnicodeString dfn;
};

// In the DFN style, characters that cannot stand inside quotes leave them and become a decimal
// code: a, tab, b gives 'a'#9'b'. An apostrophe becomes #39 and is not doubled. The text that
// starts with a zero character needs its length given.
const TLiteralCase kLiterals[] = {
    {u"", u"\"\"", u"''"},
    {u"Open", u"\"Open\"", u"'Open'"},
    {u"a\tb\"c\x01", u"\"a\\tb\\\"c\\x01\"", u"'a'#9'b\"c'#1"},
    {u"It's", u"\"It's\"", u"'It'#39's'"},
    {u"'quoted'", u"\"'quoted'\"", u"#39'quoted'#39"},
    {u"back\\slash", u"\"back\\\\slash\"", u"'back\\slash'"},
    {u"\a\b\t\n\v\f\r", u"\"\\a\\b\\t\\n\\v\\f\\r\"", u"#7#8#9#10#11#12#13"},
    {UnicodeString(u"\0\x1f\x0e", 3), u"\"\\x00\\x1F\\x0E\"", u"#0#31#14"},
    {u"line\r\nnext", u"\"line\\r\\nnext\"", u"'line'#13#10'next'"},
    {u"\u00d6ffnen \U0001F600", u"\"\u00d6ffnen \U0001F600\"", u"'\u00d6ffnen \U0001F600'"},
};

TEST(DfnStrings, WritesBothStylesAndReadsThemBack) {
    for (const auto& c : kLiterals) {
        SCOPED_TRACE(rtl::UnicodeToUtf8(c.c));
        EXPECT_EQ(StrToC(c.text), c.c);
        EXPECT_EQ(StrToDFN(c.text), c.dfn);
        EXPECT_EQ(StrFromC(c.c), c.text);
        EXPECT_EQ(StrFromDFN(c.dfn), c.text);
        EXPECT_EQ(StrFromExchange(c.c), c.text);
        EXPECT_EQ(StrFromExchange(c.dfn), c.text);
    }
}

TEST(DfnStrings, ReadsCEscapesAsWritten) {
    // An unknown escape keeps both characters; a quote inside is kept, the last one dropped.
    EXPECT_EQ(StrFromC(u"\"a\\qb\""), u"a\\qb");
    EXPECT_EQ(StrFromC(u"\"say \"hi\"\""), u"say \"hi\"");
    EXPECT_EQ(StrFromC(u"\"\\x4a\\x4B\""), u"JK");
    // Without a closing quote nothing is dropped, and a lone backslash at the end is kept.
    EXPECT_EQ(StrFromC(u"\"end\\"), u"end\\");
}

TEST(DfnStrings, HexEscapeWithoutTwoDigitsIsAConversionError) {
    for (const char16_t* bad : {u"\"\\x", u"\"\\x4", u"\"\\x4\"", u"\"\\xG1\""}) {
        SCOPED_TRACE(rtl::UnicodeToUtf8(bad));
        EXPECT_THROW(StrFromC(bad), rtl::EConvertError);
    }
}

TEST(DfnStrings, ReadsDfnRunsAndCodes) {
    // A doubled apostrophe is no escape here: it ends one run and starts the next, so the
    // apostrophe is lost.
    EXPECT_EQ(StrFromDFN(u"'It''s'"), u"Its");
    EXPECT_EQ(StrFromDFN(u"#$41#$6a'b'#66"), u"AjbB");
    EXPECT_EQ(StrFromDFN(u"''"), u"");
    EXPECT_EQ(StrFromDFN(u"#65601"), u"A"); // low 16 bits of 0x10041
}

TEST(DfnStrings, DfnErrorsCarryTheirTexts) {
    struct TBad {
        const char16_t* text;
        UnicodeString message;
    };
    const TBad cases[] = {
        {u"abc", SDfnStringExpected},
        {u"", SDfnStringExpected},
        {u"'abc", STrailingQuoteMissing},
        {u"'a'#", SHashWithoutNumber},
        {u"#$", SHashWithoutNumber},
        {u"'a'#10x'b'", UnicodeString(SDfnSyntaxError) + u"x'b'"},
        {u"'a' + 'b'", UnicodeString(SDfnSyntaxError) + u" + 'b'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(rtl::UnicodeToUtf8(c.text));
        try {
            StrFromDFN(c.text);
            // Reached only when nothing was thrown. A syntax error's text ends with the unread
            // rest of the input, from the first character that does not fit.
            ADD_FAILURE() << "no error";
        } catch (const EDFNError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(DfnStrings, ExchangeKeepsEmptyAndChoosesByFirstCharacter) {
    EXPECT_EQ(StrFromExchange(u""), u"");
    EXPECT_THROW(StrFromExchange(u"plain"), EDFNError);
}

} // namespace
