// The literals the table exchange writes, read by independent readers: fpc compiles the
// Pascal style as a string constant, python3's ast.literal_eval reads the C style.
#include "editor/core/DFNUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/rtl/UString.h"

using namespace lexibench;
using rtl::UnicodeString;

namespace {

// Texts with every kind of character the writers treat apart (no lone surrogates: neither
// reader takes them in a UTF-8 source).
std::vector<UnicodeString> HardTexts() {
    // Holds all 32 control characters in one text. It is built by appending because a plain
    // literal would end at the leading zero character.
    UnicodeString controls;
    for (char16_t c = 0; c < 32; ++c)
        controls += c;
    return {u"",
            u"plain",
            u"It's 'quoted' \"double\"",
            u"back\\slash \\x41 \\n",
            controls,
            u"line\r\nbreak\ttab",
            u"\u00c4\u00d6\u00dc \u20ac \U0001F600 \u007f",
            u"'",
            u"''"};
}

// Gives each UTF-16 unit in decimal followed by a space, so "AB" becomes "65 66 " and a character
// outside the basic plane gives two numbers. Both reader programs print in this same form, so
// their output can be compared as plain text.
std::string CodeUnits(const UnicodeString& s) {
    std::string r;
    for (char16_t c : s)
        r += std::to_string(unsigned(c)) + " ";
    return r;
}

TEST(DfnStrings, FpcCompilesTheDfnLiteralToTheSameCodeUnits) {
    if (!testsupport::HasTool("fpc"))
        GTEST_SKIP() << "fpc is not installed";
    testsupport::TTempDir dir;
    // The codepage directive makes the compiler decode the source as UTF-8; without it the
    // non-ASCII literals would give other code units. The bar ending each line makes even the
    // empty text visible.
    std::string program = "{$mode objfpc}{$H+}{$codepage utf8}\nprogram dfn;\n"
                          "procedure Dump(const S: UnicodeString);\nvar i: Integer;\nbegin\n"
                          "  for i := 1 to Length(S) do Write(Ord(S[i]), ' ');\n"
                          "  WriteLn('|');\nend;\nbegin\n";
    std::string expected;
    for (const auto& text : HardTexts()) {
        // Source and expectation grow in the same loop, so output line n belongs to text n.
        program += "  Dump(" + rtl::UnicodeToUtf8(StrToDFN(text)) + ");\n";
        expected += CodeUnits(text) + "|\n";
    }
    program += "end.\n";
    testsupport::WriteText(dir.Path("dfn.pas"), program);
    ASSERT_EQ(testsupport::RunProgram({"fpc", "-v0", "-FE" + dir.Dir(), dir.Path("dfn.pas")}, true),
              0)
        << program;
    const auto run = testsupport::RunTool(dir.Path("dfn"));
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.output, expected);
}

TEST(DfnStrings, PythonReadsTheCLiteralToTheSameCodeUnits) {
    testsupport::TTempDir dir;
    std::string literals;
    std::string expected;
    for (const auto& text : HardTexts()) {
        // One literal per line works only because StrToC escapes line breaks; a raw one would
        // split the literal in two.
        literals += rtl::UnicodeToUtf8(StrToC(text)) + "\n";
        expected += CodeUnits(text) + "|\n";
    }
    testsupport::WriteText(dir.Path("literals.txt"), literals);
    testsupport::WriteText(
        dir.Path("read.py"),
        "import ast, sys\n"
        "for line in open(sys.argv[1], encoding='utf-8').read().split('\\n')[:-1]:\n"
        "    s = ast.literal_eval(line).encode('utf-16-le')\n"
        "    units = [int.from_bytes(s[i:i+2], 'little') for i in range(0, len(s), 2)]\n"
        "    print(''.join('%d ' % u for u in units) + '|')\n");
    // The script drops the empty piece after the last line feed and encodes to UTF-16 to get code
    // units, since Python itself counts whole code points.
    const auto run = testsupport::RunTool("/usr/bin/python3 " + dir.Path("read.py") + " " +
                                          dir.Path("literals.txt"));
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.output, expected);
}

} // namespace
