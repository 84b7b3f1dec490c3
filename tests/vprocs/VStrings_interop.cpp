// The literals written by the quoting routines, compiled by the independent compilers, give back
// the code units they were made from: Pascal literals through fpc, C literals through g++ (as
// u"..." literals), resource-script literals through windres.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/rtl/ByteCursor.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "vprocs/VStrings.h"

using namespace vprocs;
using rtl::U;

namespace {

using CodeUnits = std::vector<unsigned>;

// The tests match compiler output to samples by position or by an ID derived from it, so the order
// must be the same on each call.
std::vector<UnicodeString> Samples() {
    UnicodeString controls;
    // Each control character is followed by one that a numeric escape could swallow: code 1 gets
    // '1', so a careless Pascal #1 would read as #11, and even codes get the hex digit 'a'.
    for (char16_t c = 0; c < 32; ++c) {
        controls += c;
        controls += c % 2 ? u'1' : u'a';
    }
    UnicodeString longText;
    // One round adds 15 code units, the emoji counting as two, so the text reaches 600, past the
    // 255 characters of a Pascal short string.
    for (int i = 0; i < 40; ++i)
        longText += U("Zeile ä\t'\"\\ 😀 ");
    // The sample that begins with a zero unit passes its length, 6, because otherwise it would end
    // at that zero. It is split into pieces so that \x01 does not take the 7 as a further hex
    // digit.
    return {u"",
            u"plain",
            u"it's \"quoted\"",
            controls,
            UnicodeString(u"\0"
                          u"0\x01"
                          u"7\x1F"
                          u"F",
                          6),
            u"\r\nline\r\n",
            u"\tlead",
            u"trail\x1F",
            U("äöü ß 中文 😀 \u00A0"),
            u"back\\slash \\n not an escape \\",
            u"#10#$41 $ %s",
            u"?\?= ?\?/ ?\?' ?\?(",
            u"\x7F",
            u"''",
            u"\"\"",
            u"\x01",
            u"x\x01",
            longText};
}

// An empty line gives an empty entry, which is how the empty sample is printed, so lines and
// samples stay in step.
std::vector<CodeUnits> ParseLines(const std::string& output) {
    std::vector<CodeUnits> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        CodeUnits units;
        std::istringstream numbers(line);
        for (unsigned u; numbers >> u;)
            units.push_back(u);
        lines.push_back(units);
    }
    return lines;
}

CodeUnits UnitsOf(const UnicodeString& s) {
    return CodeUnits(s.begin(), s.end());
}

std::string Show(const UnicodeString& s) {
    return rtl::UnicodeToUtf8(EscapeCString(s, true, true));
}

class VStringsInterop : public ::testing::Test {
  protected:
    // Runs a compile step in the temporary folder; fails the test with the tool's output.
    bool Compile(const std::string& command) {
        const testsupport::TToolOutput out =
            testsupport::RunTool("cd '" + dir_.Dir() + "' && " + command + " 2>&1");
        // ADD_FAILURE does not leave the calling test, so callers wrap the result in ASSERT_TRUE
        // to stop before they use output that was not built.
        if (out.status != 0)
            ADD_FAILURE() << command << " failed:\n" << out.output;
        return out.status == 0;
    }

    void WriteUtf8(const std::string& name, const UnicodeString& text) {
        testsupport::WriteText(dir_.Path(name), rtl::UnicodeToUtf8(text));
    }

    testsupport::TTempDir dir_;
};

} // namespace

TEST_F(VStringsInterop, PascalLiteralsCompileToTheSameCodeUnits) {
    const auto samples = Samples();
    // D prints the ord of each element of a unicodestring, so a surrogate pair comes out as two
    // numbers, as in UnitsOf.
    UnicodeString program = u"program dump;\n{$mode objfpc}{$H+}\n{$codepage utf8}\n"
                            u"procedure D(const s: unicodestring);\nvar i: integer;\n"
                            u"begin\n  for i := 1 to length(s) do write(ord(s[i]), ' ');\n"
                            u"  writeln;\nend;\nbegin\n";
    for (const auto& s : samples)
        program += u"  D(" + QuotedString(s, u'\'') + u");\n";
    program += u"end.\n";
    WriteUtf8("dump.pas", program);
    ASSERT_TRUE(Compile("fpc -v0 -FE. dump.pas"));

    const testsupport::TToolOutput dump = testsupport::RunTool("'" + dir_.Path("dump") + "'");
    ASSERT_EQ(dump.status, 0);
    const auto lines = ParseLines(dump.output);
    ASSERT_EQ(lines.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(lines[i], UnitsOf(samples[i]))
            << Show(samples[i]) << " as " << rtl::UnicodeToUtf8(QuotedString(samples[i], u'\''));
}

TEST_F(VStringsInterop, CLiteralsCompileToTheSameCodeUnits) {
    const auto samples = Samples();
    struct Writer {
        const char* name;
        UnicodeString (*write)(const UnicodeString&);
    } writers[] = {
        {"QuotedCString", [](const UnicodeString& s) { return QuotedCString(s); }},
        {"QuotedCStringEx(false)",
         [](const UnicodeString& s) { return QuotedCStringEx(s, false); }},
        {"EscapeCString", [](const UnicodeString& s) { return EscapeCString(s, false, true); }},
        {"EscapeCString(plain ')",
         [](const UnicodeString& s) { return EscapeCString(s, true, true); }},
    };
    // N includes the closing zero of the literal, so i + 1 < N leaves that one out but still
    // prints zeros inside the text.
    UnicodeString program =
        u"#include <cstdio>\n"
        u"template <unsigned N> void D(const char16_t (&s)[N]) {\n"
        u"  for (unsigned i = 0; i + 1 < N; ++i) std::printf(\"%u \", unsigned(s[i]));\n"
        u"  std::printf(\"\\n\");\n}\nint main() {\n";
    for (const auto& w : writers)
        for (const auto& s : samples)
            program += u"  D(u" + w.write(s) + u");\n";
    program += u"}\n";
    WriteUtf8("dump.cpp", program);
    ASSERT_TRUE(Compile("g++ -std=c++20 -w -o dump dump.cpp"));

    const testsupport::TToolOutput dump = testsupport::RunTool("'" + dir_.Path("dump") + "'");
    ASSERT_EQ(dump.status, 0);
    const auto lines = ParseLines(dump.output);
    ASSERT_EQ(lines.size(), samples.size() * std::size(writers));
    // Runs on through both loops, which must nest in the same order as those that wrote the calls:
    // all samples for one writer, then the next.
    size_t line = 0;
    for (const auto& w : writers)
        for (const auto& s : samples)
            EXPECT_EQ(lines[line++], UnitsOf(s))
                << w.name << " of " << Show(s) << " as " << rtl::UnicodeToUtf8(w.write(s));
}

namespace {

[[noreturn]] void ResFailure(const rtl::TReadFault& fault) {
    throw std::runtime_error(std::string("bad .res file: ") + fault.What);
}

// The strings of every string-table block of a ".res" file, by string ID.
std::map<unsigned, UnicodeString> ReadStringTables(const rtl::TBytes& bytes) {
    std::map<unsigned, UnicodeString> strings;
    rtl::TByteCursor res(bytes, ResFailure);
    while (!res.AtEnd()) {
        const size_t start = res.Pos();
        const uint32_t dataSize = res.U32("data size"), headerSize = res.U32("header size");
        // Reads a type or name field: 0xFFFF announces a 16-bit number, while anything else starts
        // a zero-terminated name, which is skipped and reported as -1.
        const auto ordinal = [&]() -> int {
            if (res.PeekU16() != 0xFFFF) {
                while (res.U16("name") != 0) {
                }
                return -1;
            }
            res.U16();
            return res.U16("ordinal");
        };
        const int type = ordinal(), name = ordinal();
        rtl::TByteCursor data = res.SubAt(start + headerSize, dataSize, "resource data");
        // Entries start on multiples of 4: start 32, header 32 and data 34 give 98, rounded up to
        // 100. The limit to the file size covers a last entry without padding.
        res.Seek(std::min(bytes.size(), (start + headerSize + dataSize + 3) & ~size_t(3)));
        // Type 6 is a string table. The name test drops text names, which give -1, and 0, which
        // has no valid block.
        if (type != 6 || name < 1)
            continue;
        // A block holds 16 strings, each behind its length, with length 0 for an unused ID. Slot 2
        // of block 2 is (2 - 1) * 16 + 2 = 18, the ID of the last sample.
        for (unsigned i = 0; i < 16; ++i) {
            const uint16_t length = data.U16("string length");
            strings[unsigned(name - 1) * 16 + i] = data.Utf16(length, "string");
        }
    }
    return strings;
}

} // namespace

TEST_F(VStringsInterop, ResourceScriptLiteralsCompileToTheSameCodeUnits) {
    const auto samples = Samples();
    UnicodeString script = u"#pragma code_page(65001)\nSTRINGTABLE\nBEGIN\n";
    for (size_t i = 0; i < samples.size(); ++i)
        script += u"  " + rtl::IntToStr(int64_t(i + 1)) + u"  " +
                  QuotedCStringEx(samples[i], true) + u"\n";
    script += u"END\n";
    WriteUtf8("strings.rc", script);
    ASSERT_TRUE(Compile("x86_64-w64-mingw32-windres -O res strings.rc strings.res"));

    const auto strings = ReadStringTables(testsupport::ReadBytes(dir_.Path("strings.res")));
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto found = strings.find(unsigned(i + 1));
        // A string table does not tell an absent string from an empty one, so a missing ID counts
        // as empty; a lost sample with text still fails.
        const UnicodeString got = found == strings.end() ? UnicodeString() : found->second;
        EXPECT_EQ(UnitsOf(got), UnitsOf(samples[i]))
            << Show(samples[i]) << " as " << rtl::UnicodeToUtf8(QuotedCStringEx(samples[i], true));
    }
}
