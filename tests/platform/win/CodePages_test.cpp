/*
 * Checks the code-page conversions in both directions and the locale queries built around the same
 * tables. Bytes go to UTF-16 and back and must come out unchanged, while input that cannot be
 * converted must be reported by the result, a replacement character or the loss flag. The expected
 * values are fixed here, so no system converter or locale setting is consulted.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/UString.h"
#include "platform/win/CodePages.h"
#include "platform/win/Locale.h"
#include "platform/win/LocaleTable.h"

using namespace win;

TEST(CodePages, EveryDefinedByteOfTheLocalesCodePagesRoundTrips) {
    for (size_t i = 0; i < LocaleTableSize; ++i) {
        const uint32_t cp = uint32_t(std::stoul(rtl::UnicodeToUtf8(LocaleTable[i].AnsiCodePage)));
        ASSERT_TRUE(IsValidCodePage(cp)) << cp;
        for (int b = 0; b < 256; ++b) {
            // One byte at a time, so a lead byte of a double-byte page arrives without its trail
            // byte.
            const std::string byte(1, char(b));
            UnicodeString wide;
            ASSERT_TRUE(MultiByteToWideChar(cp, byte, wide));
            if (wide == u"\uFFFD")
                continue; // a hole or a lead byte
            std::string back;
            // Starts as true, so the check below passes only if the call itself clears it.
            bool lost = true;
            ASSERT_TRUE(WideCharToMultiByte(cp, wide, back, &lost));
            EXPECT_EQ(back, byte) << cp << " byte " << b;
            EXPECT_FALSE(lost);
        }
    }
}

TEST(CodePages, ControlCodesStayAsTheyAre) {
    for (uint32_t cp : {932u, 936u, 1252u, 1256u}) {
        for (char16_t c : {u'\x01', u'\x1A', u'\x1C', u'\x7F'}) {
            UnicodeString wide;
            std::string bytes;
            ASSERT_TRUE(MultiByteToWideChar(cp, std::string(1, char(c)), wide));
            ASSERT_TRUE(WideCharToMultiByte(cp, UnicodeString(1, c), bytes));
            EXPECT_EQ(wide, UnicodeString(1, c)) << cp;
            EXPECT_EQ(bytes, std::string(1, char(c))) << cp;
        }
    }
}

TEST(CodePages, UnsupportedPagesAndLossesAreReported) {
    // Both outputs start filled, to show that a failed call empties them.
    UnicodeString wide = u"x";
    std::string bytes = "x";
    EXPECT_FALSE(IsValidCodePage(12345));
    EXPECT_FALSE(MultiByteToWideChar(12345, "abc", wide));
    EXPECT_EQ(wide, u"");
    EXPECT_FALSE(WideCharToMultiByte(12345, u"abc", bytes));
    EXPECT_EQ(bytes, "");
    EXPECT_TRUE(IsValidCodePage(CP_ACP));
    EXPECT_EQ(GetACP(), 1252u);
    bool lost = false;
    // The first character and the emoji have no place in 1252 and become one question mark each,
    // the emoji although it takes two UTF-16 units. The last is the single byte E9.
    ASSERT_TRUE(WideCharToMultiByte(1252, u"\u0100 \U0001F600 \u00E9", bytes, &lost));
    EXPECT_EQ(bytes, "? ? \xE9"); // no near-equivalent for A with macron
    EXPECT_TRUE(lost);
    ASSERT_TRUE(MultiByteToWideChar(932, "\x82\xA0\x82", wide)); // a lead byte at the end
    // 82 A0 is one character; the 82 left over has no trail byte and becomes U+FFFD.
    EXPECT_EQ(wide, u"\u3042\uFFFD");
    ASSERT_TRUE(MultiByteToWideChar(CP_UTF8, "\xE2\x82\xAC", wide));
    EXPECT_EQ(wide, u"\u20AC");
}

TEST(Locale, ItemsLengthsAndEnumeration) {
    char16_t buf[64];
    // Without a buffer the call returns the size needed: three letters and the terminator make 4.
    // That is why a buffer of 3 fails next.
    EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SABBREVLANGNAME, nullptr, 0), 4);
    EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SABBREVLANGNAME, buf, 3), 0); // too small
    EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SABBREVLANGNAME, buf, 64), 4);
    EXPECT_EQ(UnicodeString(buf), u"ENU");
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, buf, 64), 3);
    EXPECT_EQ(UnicodeString(buf), u"en");
    EXPECT_EQ(GetLocaleInfoW(0x7777, LOCALE_SABBREVLANGNAME, buf, 64), 0);
    EXPECT_EQ(GetLocaleInfoW(0x0409, 0x7FFF, buf, 64), 0);
    std::vector<UnicodeString> texts;
    EnumSystemLocalesW(
        [&](const char16_t* t) {
            texts.emplace_back(t);
            // Returning false at the third locale stops the enumeration, so exactly three texts
            // arrive.
            return texts.size() < 3;
        },
        LCID_SUPPORTED);
    ASSERT_EQ(texts.size(), 3u);
    // A locale is passed as eight hexadecimal digits.
    EXPECT_EQ(texts[0].size(), 8u);
    TCharsetInfo info;
    EXPECT_TRUE(TranslateCharsetInfo(1253, info, TCI_SRCCODEPAGE));
    EXPECT_EQ(info.ciCharset, 161u);
    EXPECT_FALSE(TranslateCharsetInfo(437, info, TCI_SRCCODEPAGE));
    uint16_t types[3];
    // The literal is split because a hex escape takes every hex digit that follows; unsplit, the 1
    // would become part of it.
    EXPECT_TRUE(GetStringTypeExA(0x040D, CT_CTYPE2,
                                 "a\xE0"
                                 "1",
                                 3, types)); // Hebrew alef
    EXPECT_EQ(types[0], C2_LEFTTORIGHT);
    EXPECT_EQ(types[1], C2_RIGHTTOLEFT);
    EXPECT_EQ(types[2], C2_EUROPENUMBER);
    EXPECT_FALSE(GetStringTypeExA(0x040D, 1, "a", 1, types));
}
