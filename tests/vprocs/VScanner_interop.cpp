// The tokenizer's decoded literals against what fpc and g++ compile the same literals to, and
// a scan of the fpc source tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/UString.h"
#include "vprocs/VScanner.h"
#include "vprocs/VStrings.h"

using namespace vprocs;
using rtl::UnicodeString;
namespace fs = std::filesystem;

namespace {

// One line of code units per literal, as the probe programs print them.
std::vector<UnicodeString> ParseCodeLines(const std::string& text) {
    // A blank line yields an empty string and is kept, because the results are matched to the
    // literals by position. The line "97 0 98 " becomes three units with a NUL in the middle.
    std::vector<UnicodeString> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::stringstream numbers(line);
        UnicodeString units;
        // Extraction fails at the end of the line, which ends the loop. The trailing blank that
        // the probes print after each number does no harm.
        for (unsigned long n; numbers >> n;)
            units += char16_t(n);
        lines.push_back(units);
    }
    return lines;
}

// The one literal token a text holds; fails the test when it holds anything else.
TVToken ScanLiteral(TSourceStyle style, const UnicodeString& text) {
    TVScanner scanner;
    scanner.SetSourceStyle(style);
    rtl::TStringList source;
    source.Add(text);
    scanner.SetSource(source);
    scanner.FirstToken();
    // Copied before the scanner moves on, since slot 0 holds another token after NextToken.
    const TVToken token = scanner.GetToken(0);
    scanner.NextToken();
    EXPECT_TRUE(scanner.EOS()) << rtl::UnicodeToUtf8(text);
    // Columns count from 1 and the end is exclusive, so a token that fills the text ends at its
    // length plus one: '' has two characters and ends at 3.
    EXPECT_EQ(token.EndPos, int(text.size()) + 1) << rtl::UnicodeToUtf8(text);
    return token;
}

// Decimal codes keep NULs, control characters and lone surrogates readable in a failure message;
// "AB" becomes "65 66 ".
std::string Show(const UnicodeString& units) {
    std::string s;
    for (char16_t c : units)
        s += std::to_string(unsigned(c)) + " ";
    return s;
}

// Written to a Latin-1 source under {$codepage 8859-1}, where fpc gives every "#" code its
// character; codes above 255 and surrogates can only be written as codes.
const char16_t* const PascalLiterals[] = {
    u"'It''s'#13#10'ok'",
    u"''",
    u"''''",
    u"''''''",
    u"'a''''b'",
    u"#65",
    u"#$41#66",
    u"#$e9'x'",
    u"#0065",
    u"#0",
    u"'a'#0'b'",
    u"#$FFFF",
    u"#$20AC'a'#$E9",
    u"'x'#$d800",
    u"#$D83D#$DE00",
    u"'\u00e9\u00ff'#255",
    u"'#13'",
    u"'{ no comment }'",
    u"'(* nor this *)'",
    u"'// nor this'",
    u"#9'tab'#9",
    u"#13#10",
    u"#$0000FF",
    u"'x'#$80'y'#$9F",
    u"'\"'",
    u"#39#39'x'",
};

TEST(VScannerInterop, PascalLiteralsDecodeAsFpcCompilesThem) {
    if (!testsupport::HasTool("fpc"))
        GTEST_SKIP() << "fpc is not installed";
    testsupport::TTempDir dir;
    ASSERT_FALSE(dir.Dir().empty());
    // The procedure P prints the code of each UTF-16 unit and ends the line even for an empty
    // string, so each literal gives exactly one line.
    std::string program = "{$mode objfpc}{$H+}{$codepage 8859-1}\nprogram lits;\n"
                          "procedure P(const s: UnicodeString);\nvar i: Integer;\nbegin\n"
                          "  for i := 1 to Length(s) do Write(Ord(s[i]), ' ');\n  WriteLn;\n"
                          "end;\nbegin\n";
    for (const char16_t* literal : PascalLiterals) {
        program += "  P(";
        for (const char16_t* c = literal; *c; ++c) {
            // The file is written one byte per character to match the 8859-1 codepage directive. A
            // larger unit would be cut by the cast to char below and would test a different
            // literal.
            ASSERT_LE(unsigned(*c), 0xFFu);
            program += char(*c);
        }
        program += ");\n";
    }
    program += "end.\n";
    testsupport::WriteText(dir.Path("lits.pas"), program);
    const std::string log = dir.Path("build.log");
    // The output of the compiler goes to a file so that a failed build can show it.
    ASSERT_EQ(testsupport::RunProgramTo({"fpc", "-FE" + dir.Dir(), dir.Path("lits.pas")}, log), 0)
        << testsupport::ReadText(log);
    const std::string out = dir.Path("out.txt");
    ASSERT_EQ(testsupport::RunProgramTo({dir.Path("lits")}, out), 0);
    const auto expected = ParseCodeLines(testsupport::ReadText(out));
    // A missing or extra line would shift the later pairs, so the counts must agree before
    // anything is compared by index.
    ASSERT_EQ(expected.size(), std::size(PascalLiterals));
    for (size_t i = 0; i < expected.size(); ++i) {
        const UnicodeString text = PascalLiterals[i];
        const TVToken token = ScanLiteral(ssPascal, text);
        // A single code without quotes is a character, and the rest are strings: #65 gives ttChar,
        // while #$41#66 has two codes and '#13' has quotes, so both give ttString.
        const bool loneCode = text.find(u'\'') == UnicodeString::npos &&
                              std::count(text.begin(), text.end(), u'#') == 1;
        EXPECT_EQ(token.TokType, loneCode ? ttChar : ttString) << rtl::UnicodeToUtf8(text);
        // Both sides are turned into code lists, so a mismatch in an invisible character can be
        // read from the message.
        EXPECT_EQ(Show(token.RealStr), Show(expected[i])) << rtl::UnicodeToUtf8(text);
    }
}

// Two spellings are needed because the compiled one must always be char16_t to yield UTF-16 units:
// the scanner reads L"wide", while g++ is given u"wide".
struct CLiteral {
    const char* source;   // as the tokenizer reads it, UTF-8
    const char* compiled; // the same literal as g++ compiles it to UTF-16
    TVTokenType type;
};

// The rows cover where an escape stops. An octal escape takes at most three digits, so \1012 is A
// followed by 2, and \18 is code 1 followed by 8. A hex escape runs on to the first character that
// is no hex digit, which is why g and z follow the codes in one row. The row of raw bytes includes
// a character beyond 16 bits, which becomes two units.
const CLiteral CLiterals[] = {
    {R"("abc\0def")", R"(u"abc\0def")", ttString},
    {R"("a\\b")", R"(u"a\\b")", ttString},
    {R"("\101\1012")", R"(u"\101\1012")", ttString},
    {R"("\18\0123\377\7")", R"(u"\18\0123\377\7")", ttString},
    {R"("\x41g\x7fz")", R"(u"\x41g\x7fz")", ttString},
    {R"("\x0041\xFFFF\x20ac")", R"(u"\x0041\xFFFF\x20ac")", ttString},
    {R"("\a\b\f\n\r\t\v")", R"(u"\a\b\f\n\r\t\v")", ttString},
    {R"("\?\'\"\\")", R"(u"\?\'\"\\")", ttString},
    {R"("it's // no /* comment */")", R"(u"it's // no /* comment */")", ttString},
    {"\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"", "u\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"",
     ttString},
    {R"("")", R"(u"")", ttString},
    {R"(L"wide\x20AC\n")", R"(u"wide\x20AC\n")", ttWideString},
    {R"('a')", R"(u'a')", ttChar},
    {R"('\n')", R"(u'\n')", ttChar},
    {R"('\x41')", R"(u'\x41')", ttChar},
    {R"('\101')", R"(u'\101')", ttChar},
    {R"('\0')", R"(u'\0')", ttChar},
    {R"('\'')", R"(u'\'')", ttChar},
    {R"('"')", R"(u'"')", ttChar},
    {R"('\\')", R"(u'\\')", ttChar},
    {R"('\xffff')", R"(u'\xffff')", ttChar},
    {"'\xc3\xa9'", "u'\xc3\xa9'", ttChar},
};

TEST(VScannerInterop, CLiteralsDecodeAsGppCompilesThem) {
    if (!testsupport::HasTool("g++"))
        GTEST_SKIP() << "g++ is not installed";
    testsupport::TTempDir dir;
    ASSERT_FALSE(dir.Dir().empty());
    // P takes strings as array references, so the length comes from the type and an embedded NUL
    // does not end the output. The loop condition i + 1 < N leaves out the terminator: "abc\0def"
    // has N = 8 and prints seven codes, and "" has N = 1 and prints just a line end. The second
    // overload takes character literals.
    std::string program =
        "#include <cstdio>\n#include <cstddef>\n"
        "template <std::size_t N> void P(const char16_t (&s)[N]) {\n"
        "  for (std::size_t i = 0; i + 1 < N; ++i) std::printf(\"%u \", unsigned(s[i]));\n"
        "  std::printf(\"\\n\");\n}\n"
        "void P(char16_t c) { std::printf(\"%u \\n\", unsigned(c)); }\n"
        "int main() {\n";
    for (const CLiteral& literal : CLiterals)
        program += std::string("  P(") + literal.compiled + ");\n";
    program += "}\n";
    testsupport::WriteText(dir.Path("lits.cpp"), program);
    const std::string log = dir.Path("build.log");
    // The input charset is stated because the table holds raw UTF-8 bytes, which g++ has to decode
    // to the same characters as Utf8ToUnicode does for the scanner.
    ASSERT_EQ(testsupport::RunProgramTo({"g++", "-std=c++17", "-finput-charset=UTF-8", "-o",
                                         dir.Path("lits"), dir.Path("lits.cpp")},
                                        log),
              0)
        << testsupport::ReadText(log);
    const std::string out = dir.Path("out.txt");
    ASSERT_EQ(testsupport::RunProgramTo({dir.Path("lits")}, out), 0);
    const auto expected = ParseCodeLines(testsupport::ReadText(out));
    ASSERT_EQ(expected.size(), std::size(CLiterals));
    for (size_t i = 0; i < expected.size(); ++i) {
        const TVToken token = ScanLiteral(ssCpp, rtl::Utf8ToUnicode(CLiterals[i].source));
        // The compiled program prints codes only, so the token class has to come from the table.
        EXPECT_EQ(token.TokType, CLiterals[i].type) << CLiterals[i].source;
        EXPECT_EQ(Show(token.RealStr), Show(expected[i])) << CLiterals[i].source;
    }
}

// A fixed sample of the tree: every third Pascal source of up to 64 KiB in name order, some
// three thousand files of every kind (compiler, run-time library, packages, include files); the
// whole tree takes too long under the sanitizers.
std::vector<fs::path> PascalSources(const fs::path& root) {
    constexpr uintmax_t MaxSize = 64 * 1024;
    constexpr size_t Stride = 3;
    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code forms are used throughout, so an unreadable directory ends the walk instead
    // of throwing.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        // A failed file_size returns the largest uintmax_t, which exceeds MaxSize, so such an
        // entry is skipped as too big. The increment then sets ec anew, so this error does not
        // stop the loop.
        if (!it->is_regular_file(ec) || it->file_size(ec) > MaxSize)
            continue;
        std::string ext = it->path().extension().string();
        // The lambda takes unsigned char because std::tolower is undefined for negative values,
        // which a plain char can hold.
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (ext == ".pas" || ext == ".pp" || ext == ".inc")
            files.push_back(it->path());
    }
    // Directory order is unspecified, and the stride below picks by position, so without sorting
    // the sample could differ between machines.
    std::sort(files.begin(), files.end());
    std::vector<fs::path> sample;
    // Takes positions 0, 3, 6 and so on; seven files give a sample of three.
    for (size_t i = 0; i < files.size(); i += Stride)
        sample.push_back(files[i]);
    return sample;
}

// Checks the tokens of one text as they come; Problem holds the first fault found.
class TokenChecker {
  public:
    // Builds the offset of each line start, counting two characters for each line end: lines "ab"
    // and "c" give 0, 4 and 7. The list is kept by reference and must outlive the checker.
    explicit TokenChecker(const rtl::TStringList& lines) : lines_(lines) {
        lineOffsets_.assign(size_t(lines.Count()) + 1, 0);
        for (int i = 0; i < lines.Count(); ++i)
            lineOffsets_[size_t(i) + 1] =
                lineOffsets_[size_t(i)] + int64_t(lines.Ref(i).size()) + 2;
    }
    const std::string& Problem() const { return problem_; }
    size_t Literals() const { return literals_; }

    // Tokens must come in scan order, since each is compared with the one before. After the first
    // fault the rest are ignored, so the message names the cause and not what follows from it.
    void Check(const TVToken& t) {
        if (!problem_.empty())
            return;
        problem_ = Fault(t);
        if (!problem_.empty())
            problem_ = "line " + std::to_string(t.Line + 1) + " column " +
                       std::to_string(t.StartPos) + ": " + problem_;
    }

  private:
    // Returns an empty string for a good token. The range checks come first because the later
    // steps index the line and cut text out of it with these numbers.
    std::string Fault(const TVToken& t) {
        if (t.Line < 0 || t.Line >= lines_.Count())
            return "line out of range";
        const UnicodeString& line = lines_.Ref(t.Line);
        if (t.StartPos < 1 || t.EndPos <= t.StartPos || t.EndPos > int(line.size()) + 1)
            return "columns out of range";
        // Touching tokens are fine, as the end is exclusive: after one that ends at 5, the next
        // may start at 5 but not at 4.
        if (t.Line < lastLine_ || (t.Line == lastLine_ && t.StartPos < lastEnd_))
            return "overlaps the token before";
        lastLine_ = t.Line;
        lastEnd_ = t.EndPos;
        // StartPos counts from 1 and offsets from 0; a token at column 3 of a line that starts at
        // 4 has offset 6.
        if (t.Offset != lineOffsets_[size_t(t.Line)] + t.StartPos - 1)
            return "offset";
        if (t.TokStr != rtl::AnsiLowerCase(t.RealStr))
            return "lower-cased text";
        const UnicodeString text =
            line.substr(size_t(t.StartPos - 1), size_t(t.EndPos - t.StartPos));
        // The text has at least one character here, because EndPos was found to be greater than
        // StartPos.
        const bool literalStart = text[0] == u'\'' || text[0] == u'#';
        switch (t.TokType) {
        case ttString:
        case ttChar:
            ++literals_;
            if (!literalStart)
                return "literal without quote or code";
            // A "#" without digits is no code to the string routines; compare what they read.
            if (text.find(u"#'") != UnicodeString::npos ||
                text.find(u"##") != UnicodeString::npos || text.back() == u'#')
                return {};
            // Decodes the source text a second time through the string routines, so the scanner
            // and UnquotedString must agree on the same literal.
            if (UnquotedString(text, u'\'') != t.RealStr)
                return "decoded text differs: " + rtl::UnicodeToUtf8(text);
            return {};
        case ttUnknown:
            // An unterminated literal runs to the end of its line; one with a code beyond
            // 16 bits comes back as written.
            if (literalStart && t.EndPos == int(line.size()) + 1)
                return {};
            // An unknown token that is no literal, or that ends before the line does, must equal
            // its source text like an ordinary token.
            [[fallthrough]];
        default:
            return text == t.RealStr ? "" : "text differs: " + rtl::UnicodeToUtf8(text);
        }
    }

    const rtl::TStringList& lines_;
    std::vector<int64_t> lineOffsets_;
    // No real line is -1, so the first token passes the order check.
    int lastLine_ = -1;
    int lastEnd_ = 1;
    size_t literals_ = 0;
    std::string problem_;
};

TEST(VScannerInterop, FpcSourceTreeScansWithoutFaults) {
    const fs::path root = "/usr/share/fpcsrc";
    std::error_code ec;
    if (!fs::is_directory(root, ec))
        GTEST_SKIP() << "fpc sources are not installed";
    const std::vector<fs::path> files = PascalSources(root);
    ASSERT_FALSE(files.empty());
    // One scanner reads the whole sample, so the run also covers going from one text to the next
    // without a fresh object.
    TVScanner scanner;
    scanner.Keywords()->Add(u"begin");
    scanner.Keywords()->Add(u"end");
    size_t tokens = 0, literals = 0;
    for (const fs::path& file : files) {
        rtl::TStringList lines;
        lines.LoadFromFile(rtl::Utf8ToUnicode(file.string()));
        scanner.SetSource(lines);
        TokenChecker checker(lines);
        try {
            // The checker sees the current token before NextToken replaces it. An exception is
            // charged to this file and the loop goes on with the next one.
            for (scanner.FirstToken(); !scanner.EOS(); scanner.NextToken(), ++tokens)
                checker.Check(scanner.GetToken(0));
        } catch (const std::exception& e) {
            ADD_FAILURE() << file << ": " << e.what();
            continue;
        }
        EXPECT_TRUE(checker.Problem().empty()) << file << ": " << checker.Problem();
        literals += checker.Literals();
    }
    // Without a single literal the decoding comparison would never have run and the test would
    // pass for nothing.
    EXPECT_GT(literals, 0u);
    std::printf("%zu files, %zu tokens, %zu literals\n", files.size(), tokens, literals);
}

} // namespace
