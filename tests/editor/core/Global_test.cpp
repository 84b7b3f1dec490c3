#include "editor/core/Global.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/UString.h"

using namespace lexibench;
using rtl::U;

namespace {

std::vector<UnicodeString> Lines(const rtl::TStrings& list) {
    std::vector<UnicodeString> lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list.Get(i));
    return lines;
}

struct TBoundsCase {
    const char16_t* text;
    int first;
    int last;
    const char16_t* core;
};

} // namespace

TEST(TranslatableCore, BoundsAndCoreOfTypicalTexts) {
    const TBoundsCase cases[] = {
        {u"&Open...", 2, 5, u"Open"},
        {u"Save as: %s", 1, 7, u"Save as"},
        {u"10 files", 4, 8, u"files"},
        {u"%d files", 4, 8, u"files"},
        // Only the first dot goes: a token never leaves fewer than two characters.
        {u"...", 2, 3, u".."},
        // "s" is a type letter, but no "%" stands before it.
        {u"Files", 1, 5, u"Files"},
        {u"%d", 1, 0, u""},
        {u"", 1, 0, u""},
        {u"x", 1, 1, u"x"},
        // A "%" without a type letter is passed alone; the digits after it are tokens.
        {u"%5 apples", 4, 9, u"apples"},
        {u"Total: %-5.2f", 1, 5, u"Total"},
        {u"(%d) items!", 1, 10, u"(%d) items"},
        {u"Hello, %s!", 1, 5, u"Hello"},
        {u"#1 - Name", 6, 9, u"Name"},
    };
    for (const TBoundsCase& c : cases) {
        int first = -1;
        int last = -1;
        GetTranslatableBounds(c.text, first, last);
        EXPECT_EQ(first, c.first) << rtl::UnicodeToUtf8(c.text);
        EXPECT_EQ(last, c.last) << rtl::UnicodeToUtf8(c.text);
        EXPECT_EQ(ExtractTranslatablePart(c.text), c.core) << rtl::UnicodeToUtf8(c.text);
    }
}

TEST(TranslatableCore, TokenTableHoldsTheTwentyThreeTokensInOrder) {
    const UnicodeString expected = u".,-+:; ?!%>&#0123456789";
    ASSERT_EQ(Tokens().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Tokens()[i], UnicodeString(1, expected[i]));
}

TEST(FormatSignature, SignaturesOfTheSpecifierForms) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"Copied %d of %s", u"###%d###%s###"},
        {u"100%% done", u"###"},
        {u"50% off", u"###"},
        {u"%-5.2f", u"###%-5.2f###"},
        {u"", u"###"},
        {u"no specifiers", u"###"},
        {u"it's 100%'", u"###"},
        // Type letters are case-sensitive: "%D" runs on to the next lower-case type letter.
        {u"%D items", u"###%D ite###"},
        // A "%" at the very end has nothing after it.
        {u"rate %", u"###%###"},
        {u"%0:s and %1:d", u"###%0:s###%1:d###"},
    };
    for (const auto& [text, signature] : cases)
        EXPECT_EQ(GetFormatSignature(text), signature) << rtl::UnicodeToUtf8(text);
}

TEST(FormatSignature, SameSpecifiersInTheSameOrderShareTheSignature) {
    EXPECT_EQ(GetFormatSignature(u"Copied %d of %s"), GetFormatSignature(u"%d von %s kopiert"));
    EXPECT_NE(GetFormatSignature(u"Copied %d of %s"), GetFormatSignature(u"%s: %d"));
    EXPECT_NE(GetFormatSignature(u"%5.2f"), GetFormatSignature(u"%5.3f"));
    EXPECT_NE(GetFormatSignature(u"%s"), GetFormatSignature(u""));
}

// ---- Text files, made by iconv

class TextFileEncoding : public ::testing::Test {
  protected:
    // Writes the UTF-8 text Printf (a printf format) converted by iconv to Charset, with Prefix
    // (printf escapes) in front.
    UnicodeString Make(const std::string& name, const std::string& prefix,
                       const std::string& printfText, const std::string& charset) {
        const std::string path = dir.Path(name);
        const std::string command = "{ printf '" + prefix + "'; printf '" + printfText +
                                    "' | iconv -f UTF-8 -t " + charset + "; } > '" + path + "'";
        EXPECT_EQ(testsupport::RunTool(command).status, 0) << command;
        return U(path);
    }

    testsupport::TTempDir dir;
    rtl::TStringList list;
    int encoding = -1;
};

TEST_F(TextFileEncoding, Utf16WithByteOrderMarkReadsNulAsBlank) {
    const UnicodeString file = Make("u16.txt", "\\377\\376", "one\\000two\\r\\nЖ", "UTF-16LE");
    ASSERT_TRUE(LoadTextFileDetectEncoding(file, list, 0, encoding));
    EXPECT_EQ(encoding, EncodingUnicode);
    EXPECT_EQ(Lines(list), (std::vector<UnicodeString>{u"one two", u"Ж"}));
}

TEST_F(TextFileEncoding, Utf8WithByteOrderMarkIsReadAsUtf8WhateverTheCodePage) {
    const UnicodeString file = Make("u8.txt", "\\357\\273\\277", "Grüße\\nЖ", "UTF-8");
    ASSERT_TRUE(LoadTextFileDetectEncoding(file, list, 1251, encoding));
    EXPECT_EQ(encoding, EncodingUtf8);
    EXPECT_EQ(Lines(list), (std::vector<UnicodeString>{u"Grüße", u"Ж"}));
}

TEST_F(TextFileEncoding, WithoutByteOrderMarkTheGivenCodePageDecides) {
    const UnicodeString file = Make("cp1251.txt", "", "Привет\\nмир", "CP1251");
    ASSERT_TRUE(LoadTextFileDetectEncoding(file, list, 1251, encoding));
    EXPECT_EQ(encoding, EncodingAnsi);
    EXPECT_EQ(Lines(list), (std::vector<UnicodeString>{u"Привет", u"мир"}));
    // The same bytes in the Western code page are other letters.
    ASSERT_TRUE(LoadTextFileDetectEncoding(file, list, 1252, encoding));
    EXPECT_EQ(list.Get(0), u"Ïðèâåò");
}

TEST_F(TextFileEncoding, ShortFilesWithoutByteOrderMarkAreAnsi) {
    const std::pair<std::string, std::vector<UnicodeString>> cases[] = {
        {"", {}}, {"a", {u"a"}}, {"ab", {u"ab"}}, {"\\357\\273", {u"ï»"}}};
    int n = 0;
    for (const auto& [bytes, lines] : cases) {
        const UnicodeString file = Make("short" + std::to_string(n++), bytes, "", "CP1252");
        ASSERT_TRUE(LoadTextFileDetectEncoding(file, list, 1252, encoding));
        EXPECT_EQ(encoding, EncodingAnsi) << bytes;
        EXPECT_EQ(Lines(list), lines) << bytes;
    }
}

TEST_F(TextFileEncoding, ByteOrderMarkAloneGivesAnEmptyUnicodeList) {
    list.Add(u"old");
    const UnicodeString file = Make("bom", "\\377\\376", "", "UTF-16LE");
    ASSERT_TRUE(LoadTextFileDetectEncoding(file, list, 0, encoding));
    EXPECT_EQ(encoding, EncodingUnicode);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(TextFileEncoding, MissingFileAnswersFalseAndTouchesNothing) {
    list.Add(u"kept");
    encoding = 7;
    EXPECT_FALSE(LoadTextFileDetectEncoding(U(dir.Path("none.txt")), list, 0, encoding));
    EXPECT_EQ(encoding, 7);
    EXPECT_EQ(list.Count(), 1);
}
