// Source files read in their encoding and written back in it.
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/UString.h"
#include "wizard/SrcFiles.h"

using namespace wizlet;
using rtl::UnicodeString;

namespace {

// Bytes is both what is loaded and what saving must reproduce, so a case fails if the byte order
// mark, the kind of line break or the absence of a final break gets lost on the way.
struct TEncodingCase {
    const char* Name;
    rtl::TBytes Bytes;
    TSourceEncoding Encoding;
    std::vector<UnicodeString> Lines;
};

} // namespace

TEST(SrcFiles, ReadsEachEncodingAndWritesTheSameBytesBack) {
    // The two UTF-16 cases differ in byte order: 0x14 0x04 is low byte first and reads as U+0414,
    // while the big-endian case stores 'h' as 0, 'h'.
    const std::vector<TEncodingCase> cases = {
        {"utf-8", {'a', 0xC3, 0xA9, '\r', '\n', 'b', '\r', '\n'}, seUTF8, {u"a\u00E9", u"b"}},
        {"utf-8 bom", {0xEF, 0xBB, 0xBF, 'x', '\n'}, seUTF8BOM, {u"x"}},
        {"utf-16le", {0xFF, 0xFE, 'h', 0, 0x14, 0x04, '\r', 0, '\n', 0}, seUTF16LE, {u"h\u0414"}},
        {"utf-16be", {0xFE, 0xFF, 0, 'h', 0, '\n', 0, 'i'}, seUTF16BE, {u"h", u"i"}},
        // 0xE9 alone is no UTF-8: the ANSI code page reads it.
        {"ansi", {'c', 'a', 'f', 0xE9, '\r', '\n'}, seAnsi, {u"caf\u00E9"}},
        {"lf, no final break", {'a', '\n', '\n', 'b'}, seUTF8, {u"a", u"", u"b"}},
        {"empty", {}, seUTF8, {}},
    };
    testsupport::TTempDir dir;
    for (const TEncodingCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = dir.Path("f.pas");
        testsupport::WriteBytes(path, c.Bytes);
        rtl::TStringList lines;
        TSourceFormat format;
        LoadSourceFile(rtl::U(path), lines, format);
        EXPECT_EQ(format.Encoding, c.Encoding);
        // The count is asserted because the loop below indexes c.Lines by the loaded count and
        // would read past its end if too many lines came back.
        ASSERT_EQ(lines.Count(), int(c.Lines.size()));
        for (int i = 0; i < lines.Count(); ++i)
            EXPECT_EQ(lines.Get(i), c.Lines[size_t(i)]);
        SaveSourceFile(rtl::U(path), lines, format);
        EXPECT_EQ(testsupport::ReadBytes(path), c.Bytes);
    }
}

TEST(SrcFiles, AnsiTextTheCodePageCannotHoldIsWrittenAsUtf8WithBom) {
    testsupport::TTempDir dir;
    const std::string path = dir.Path("a.pas");
    testsupport::WriteBytes(path, {'a', 0xE9, '\r', '\n'});
    rtl::TStringList lines;
    TSourceFormat format;
    LoadSourceFile(rtl::U(path), lines, format);
    ASSERT_EQ(format.Encoding, seAnsi);
    lines.Put(0, u"\u4E2D");
    // The format still says ANSI here, but U+4E2D has no place in that code page. Saving falls
    // back to the UTF-8 mark EF BB BF, then E4 B8 AD for the character, and keeps the CR LF.
    SaveSourceFile(rtl::U(path), lines, format);
    EXPECT_EQ(testsupport::ReadBytes(path),
              (rtl::TBytes{0xEF, 0xBB, 0xBF, 0xE4, 0xB8, 0xAD, '\r', '\n'}));
}
