/*
 * Tables of texts and values pin down how numbers are read and written: integers in decimal and
 * hex, floats with a decimal point, and the specifiers of Format. Conversions are checked in both
 * directions where a value should survive the round trip. Bad input is tried with the Try
 * functions, which return false, and with the plain ones, which throw EConvertError.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"

using namespace rtl;

// A sign may stand before the hex prefix, so -$10 is -16, and leading blanks are skipped. Hex
// fills all 32 bits: $FFFFFFFF is taken as a bit pattern and gives -1, although the same number in
// decimal would be out of range.
TEST(NumText, StrToIntAcceptsTheFrameworkSyntax) {
    struct Case {
        const char16_t* text;
        int32_t value;
    } cases[] = {
        {u"0", 0},
        {u"-17", -17},
        {u"+5", 5},
        {u"  42", 42},
        {u"$ff", 255},
        {u"-$10", -16},
        {u"0x1A", 26},
        {u"$FFFFFFFF", -1},
        {u"2147483647", INT32_MAX},
        {u"-2147483648", INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToInt(c.text), c.value) << std::string(c.text, c.text + 3);
}

TEST(NumText, StrToIntRejectsWithTheFrameworkMessage) {
    // Trailing blanks are refused though leading ones are not. The two long decimals lie one
    // beyond each end of the 32-bit range, and $100000000 needs a 33rd bit.
    for (const char16_t* bad :
         {u"", u" 5 ", u"12a", u"2147483648", u"-2147483649", u"$", u"$100000000", u"--1"}) {
        int32_t v;
        EXPECT_FALSE(TryStrToInt(bad, v));
    }
    try {
        StrToInt(u"x1y");
        // Reached only if StrToInt did not throw; without it, a silent success would pass the
        // test.
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"'x1y' is not a valid integer value");
    }
}

// The second argument is a minimum number of digits: 255 with 4 gives 00FF, and zero with 0 still
// gives one digit. The last value needs more than 32 bits.
TEST(NumText, IntToHexPadsAndUsesUpperCase) {
    EXPECT_EQ(IntToHex(255, 4), u"00FF");
    EXPECT_EQ(IntToHex(0, 0), u"0");
    EXPECT_EQ(IntToHex(-1, 8), u"FFFFFFFF");
    EXPECT_EQ(IntToStr(-9000000000LL), u"-9000000000");
}

TEST(NumText, FloatTextsIgnoreTheCLocale) {
    struct Case {
        double value;
        const char16_t* text;
    } cases[] = {
        {0.1, u"0.1"},         {123.456, u"123.456"}, {-2.5, u"-2.5"},     {1e20, u"1E20"},
        {1.5e-10, u"1.5E-10"}, {100, u"100"},         {0.0001, u"0.0001"}, {1e15, u"1E15"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatToStr(c.value), c.text);
        EXPECT_DOUBLE_EQ(StrToFloat(c.text), c.value);
    }
    double v;
    EXPECT_TRUE(TryStrToFloat(u"  3.25  ", v));
    EXPECT_DOUBLE_EQ(v, 3.25);
    // A number needs digits before and after the E, a comma is no decimal separator, and 1e999 is
    // too large for a double and is refused instead of becoming infinity.
    for (const char16_t* bad : {u"", u"1,5", u"e5", u"1e", u"abc", u".", u"nan", u"1e999"})
        EXPECT_FALSE(TryStrToFloat(bad, v));
    // Values without digits come back from the texts FloatToStr gives them.
    EXPECT_TRUE(std::isnan(StrToFloat(FloatToStr(std::numeric_limits<double>::quiet_NaN()))));
    EXPECT_EQ(StrToFloat(FloatToStr(-std::numeric_limits<double>::infinity())),
              -std::numeric_limits<double>::infinity());
    // The largest and smallest doubles come back from their 15-digit texts.
    EXPECT_EQ(StrToFloat(FloatToStr(std::numeric_limits<double>::max())),
              std::numeric_limits<double>::max());
    // Rounded to 15 digits, the largest double becomes 1.79769313486232E308, slightly more than a
    // double can hold. Reading it has to give the limit and not an overflow, for both signs.
    EXPECT_EQ(StrToFloat(FloatToStr(-std::numeric_limits<double>::max())),
              -std::numeric_limits<double>::max());
    // Fifteen digits need not give the smallest value back exactly, so the check is only that it
    // does not turn into zero.
    EXPECT_GT(StrToFloat(FloatToStr(std::numeric_limits<double>::denorm_min())), 0.0);
}

TEST(Format, FormatsTheCommonSpecifiers) {
    EXPECT_EQ(Format(u"%s has %d items (%x)", {u"list", 12, 255}), u"list has 12 items (FF)");
    // Width pads with blanks, on the left unless a minus sign is given, while a precision on %d
    // pads with zeros: 7 becomes 007.
    EXPECT_EQ(Format(u"[%5d][%-4s][%.3d]", {42, u"ab", 7}), u"[   42][ab  ][007]");
    // The number before the colon picks the argument, counted from 0, so the order in the text is
    // free.
    EXPECT_EQ(Format(u"%1:s %0:s", {u"a", u"b"}), u"b a");
    EXPECT_EQ(Format(u"%.2f%%", {12.345}), u"12.35%");
    // An argument of the wrong type and a missing argument both throw; neither is printed as
    // something else.
    EXPECT_THROW(Format(u"%d", {u"text"}), EConvertError);
    EXPECT_THROW(Format(u"%s %s", {u"one"}), EConvertError);
}
