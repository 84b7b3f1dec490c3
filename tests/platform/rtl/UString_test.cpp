/*
 * The tests fix the behaviour of the string helpers on short literals: conversion to and from
 * UTF-8, comparison with and without case, and searching, copying and trimming. Positions count
 * from 1, and 0 means not found. The plain functions fold only A to Z, their Ansi counterparts
 * other letters too.
 */
#include <gtest/gtest.h>

#include "platform/rtl/UString.h"

using namespace rtl;

TEST(UString, Utf8RoundTripKeepsEveryCodeUnit) {
    // The last sample is half a surrogate pair, which strict UTF-8 cannot express, yet it has to
    // come back unchanged.
    const UnicodeString samples[] = {u"", u"plain", u"\u00e4\u00df\u4e2d", u"\U0001F600",
                                     UnicodeString(1, u'\xD800')};
    for (const auto& s : samples)
        EXPECT_EQ(Utf8ToUnicode(UnicodeToUtf8(s)), s);
    // An invalid byte becomes U+FFFD and the next character survives. The literals are split
    // because "a" would otherwise count as a hex digit of the escape.
    EXPECT_EQ(Utf8ToUnicode("\xff"
                            "a"),
              u"\xFFFD"
              u"a");
}

TEST(UString, CaseAndComparison) {
    EXPECT_EQ(UpperCase(u"ab\u00e4"), u"AB\u00e4"); // A..Z only
    EXPECT_EQ(AnsiUpperCase(u"ab\u00e4"), u"AB\u00c4");
    EXPECT_TRUE(SameText(u"Form1", u"FORM1"));
    EXPECT_FALSE(SameText(u"\u00e4", u"\u00c4"));
    EXPECT_TRUE(AnsiSameText(u"\u00e4", u"\u00c4"));
    // By code unit "a" sorts after "A"; the result is negative only because case is ignored and c
    // comes before d.
    EXPECT_LT(CompareText(u"abc", u"ABD"), 0);
    EXPECT_NE(AnsiCompareStr(u"a", u"A"), 0);
}

TEST(UString, PosCopyTrim) {
    EXPECT_EQ(Pos(u"lo", u"hello"), 4);
    EXPECT_EQ(Pos(u"", u"hello"), 0);
    // The search may start on the match itself: position 4 is the second l.
    EXPECT_EQ(Pos(u"l", u"hello", 4), 4);
    EXPECT_EQ(Copy(u"hello", 2, 3), u"ell");
    // A start of 0 acts like 1, and a count beyond the end is cut to what is there.
    EXPECT_EQ(Copy(u"hello", 0, 100), u"hello");
    EXPECT_EQ(Copy(u"hello", 9, 1), u"");
    EXPECT_EQ(Trim(u"\t x \r\n"), u"x");
    EXPECT_EQ(StringReplaceAll(u"aXbxc", u"x", u"--", true), u"a--b--c");
}
