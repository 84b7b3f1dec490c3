/*
 * Checks the runtime's shared helpers by feeding them small tables of inputs and comparing
 * results: length-prefixed strings, text files, library names, message texts and the message
 * dialog. The string tests run the same bytes through a stream and through a cursor, because the
 * two report short data differently. Cases that need a file write it into a temporary folder first
 * and then call the helper on that path. Expected ANSI results are computed with the system code
 * page at run time instead of being written out. One test changes the global Windows version
 * variables and must put them back, since later tests in the process see the same ones.
 */
#include "runtime/LocCommon.h"

#include <gtest/gtest.h>

#include <sstream>

#include <map>

#include <string>

#include "common/TestSupport.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "runtime/LocConst.h"
#include "vprocs/VLocales.h"

using namespace idiomatix;
using rtl::TMemoryStream;

namespace {

// Turns an expected failure into its message, so that a test can compare texts. An empty result
// means nothing was thrown. Exceptions not derived from rtl::Exception pass through and fail the
// calling test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rtl::Exception& e) {
        return e.what();
    }
    return "";
}

// A reading unit's own error, as its cursor hook raises it.
struct EOwnFormat : rtl::EFormatError {
    using rtl::EFormatError::EFormatError;
};
// Ends by throwing, so a cursor read that fails never continues with missing data. The fault goes
// into the exception, from which the tests read the offset and the name of the part.
[[noreturn]] void FailAsOwn(const rtl::TReadFault& fault) {
    throw EOwnFormat(u"own", fault);
}

// Gives only the length bytes, without any text behind them. The round-trip test uses its size to
// work out how long a whole saved string must be.
TBytes Prefix(uint32_t len, uint16_t v) {
    TMemoryStream s;
    WriteMyStrLength(s, len, v);
    return s.Bytes();
}

// Writes the bytes exactly as given, so line breaks, byte-order marks, zeros and invalid UTF-8
// reach the file unchanged.
void WriteText(const UnicodeString& fileName, const std::string& bytes) {
    rtl::WriteFileAtomic(fileName, bytes.data(), bytes.size());
}

TEST(CompactStrings, PrefixBytesAtTheBoundaryLengths) {
    // From version 6 on, lengths below 128 take one byte and lengths below 16384 two, low seven
    // bits first with the high bit set as a continuation mark: 300 = 2 * 128 + 44 gives AC 02.
    // Longer ones take four bytes, two groups of seven bits and then a 16-bit word: 20000 = 1 *
    // 16384 + 28 * 128 + 32 gives A0 9C 01 00. That makes 30 bits in all. Versions up to 5 store a
    // plain little-endian 16-bit word.
    struct Case {
        uint32_t len;
        uint16_t version;
        TBytes bytes;
    } cases[] = {
        {0, 7, {0x00}},
        {127, 7, {0x7F}},
        {128, 7, {0x80, 0x01}},
        {300, 7, {0xAC, 0x02}},
        {16383, 7, {0xFF, 0x7F}},
        {16384, 7, {0x80, 0x80, 0x01, 0x00}},
        {20000, 7, {0xA0, 0x9C, 0x01, 0x00}},
        {65536, 7, {0x80, 0x80, 0x04, 0x00}},
        {(1u << 30) - 1, 7, {0xFF, 0xFF, 0xFF, 0xFF}},
        {100, 6, {0x64}},
        {0, 5, {0x00, 0x00}},
        {127, 5, {0x7F, 0x00}},
        {128, 5, {0x80, 0x00}},
        {300, 5, {0x2C, 0x01}},
        {16384, 5, {0x00, 0x40}},
        {65535, 5, {0xFF, 0xFF}},
        {300, 0, {0x2C, 0x01}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.len << " version " << c.version);
        EXPECT_EQ(Prefix(c.len, c.version), c.bytes);
        TMemoryStream s(c.bytes);
        EXPECT_EQ(ReadMyStrLength(s, c.version), c.len);
        // The stream must stop right behind the prefix, because the text is read from there.
        EXPECT_EQ(s.Position(), int64_t(c.bytes.size()));
        // The cursor reads the same prefix and stops behind it.
        rtl::TByteCursor cursor(c.bytes, FailAsOwn);
        EXPECT_EQ(ReadMyStrLength(cursor, c.version), c.len);
        EXPECT_TRUE(cursor.AtEnd());
    }
}

TEST(CompactStrings, StringsRoundTripWithTheirPrefix) {
    for (uint16_t v : {5, 7}) {
        // The lengths sit on both sides of each change in prefix size; 65535 is the longest that
        // version 5 can hold.
        for (size_t n : {0, 1, 127, 128, 16383, 16384, 65535}) {
            SCOPED_TRACE(testing::Message() << "version " << v << " length " << n);
            const size_t prefix = Prefix(uint32_t(n), v).size();
            AnsiString ansi(n, 'x');
            // The step of 31 runs through all byte values in the longer strings and starts with a
            // zero, so code that stops at a terminator or drops high bytes fails here.
            for (size_t i = 0; i < n; ++i)
                ansi[i] = char(i * 31);
            UnicodeString wide(n, u'x');
            // In the longer strings the values wrap past 0xFFFF and include unpaired surrogates.
            // They must come back unchanged, so the format stores raw code units and does not
            // validate them.
            for (size_t i = 0; i < n; ++i)
                wide[i] = char16_t(0x400 + i * 7);

            TMemoryStream s;
            SaveMyAnsiStrToStream(s, ansi, v);
            EXPECT_EQ(s.Size(), int64_t(prefix + n));
            SaveMyWideStrToStream(s, wide, v);
            // Both strings have the same prefix because it counts characters, not bytes: n bytes
            // for the ANSI text plus 2n for the wide one. With version 7 and n = 128 that is 130
            // bytes after the first save and 388 after the second.
            EXPECT_EQ(s.Size(), int64_t(2 * prefix + 3 * n));
            s.SetPosition(0);
            EXPECT_EQ(ReadMyAnsiStrFromStream(s, v), ansi);
            // The old content shows that loading replaces the string, also when the stored one is
            // empty.
            UnicodeString back = u"stale";
            LoadMyWideStrFromStream(s, back, v);
            EXPECT_EQ(back, wide);
            EXPECT_EQ(s.Position(), s.Size());
        }
    }
    // A UTF-16 string of 200 characters takes 2 + 400 bytes with version 7.
    TMemoryStream s;
    SaveMyWideStrToStream(s, UnicodeString(200, u'\u0416'), 7);
    EXPECT_EQ(s.Size(), 402);
    // 200 = 1 * 128 + 72, and 72 with the continuation bit is 0xC8, followed by 0x01.
    EXPECT_EQ(s.Bytes()[0], 0xC8);
    EXPECT_EQ(s.Bytes()[1], 0x01);
}

// Read through a cursor, a compact string that runs past the data raises the cursor's own
// error, naming the place and the part that did not fit.
TEST(CompactStrings, ACursorReadRaisesItsOwnErrorAtThePartThatDoesNotFit) {
    // Offsets count from the start of the data and name the first byte of the part that did not
    // fit. In "cut word prefix" the two seven-bit groups at 1 and 2 are read, but the 16-bit word
    // at 3 has only one byte. In "text beyond the data" three characters need six bytes from
    // offset 2 and four are there.
    struct Case {
        const char* what;
        TBytes bytes;
        uint16_t version;
        uint64_t offset;
        const char* check;
    } cases[] = {
        {"cut prefix", {0x41, 0x80}, 7, 2, "string length"},
        {"cut word prefix", {0x41, 0x80, 0x80, 0x01}, 7, 3, "string length"},
        {"text beyond the data", {0x41, 0x03, 'a', 0, 'b', 0}, 7, 2, "string"},
        {"16-bit length beyond the data", {0x41, 0x02, 0x00, 'a', 0}, 5, 3, "string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rtl::TByteCursor cursor(c.bytes, FailAsOwn);
        // Skipping a byte first keeps offsets relative to the data distinct from offsets relative
        // to the string.
        cursor.Skip(1);
        try {
            ReadMyWideStr(cursor, c.version);
            ADD_FAILURE() << "no error";
        } catch (const EOwnFormat& e) {
            EXPECT_EQ(e.Offset(), c.offset);
            EXPECT_EQ(e.What(), c.check);
        }
    }
    // The version is chosen per call, not per cursor: the first string has a compact prefix, the
    // second a 16-bit one, and the second read starts where the first stopped.
    const TBytes twoStrings{0x02, 'h', 'i', 0x01, 0x00, 'x'};
    rtl::TByteCursor ansi(twoStrings, FailAsOwn);
    EXPECT_EQ(ReadMyAnsiStr(ansi, 7), "hi");
    EXPECT_EQ(ReadMyAnsiStr(ansi, 5), "x");
}

TEST(CompactStrings, LengthBeyondTheStreamRaisesBeforeAllocating) {
    // Here the prefix is complete but promises more text than is left, which is a format error.
    // "wide counts code units" would fit if its length 2 meant bytes; it needs four and has two.
    // The huge cases claim 2^30 - 1 characters, so the length has to be checked against the
    // remaining data before a buffer of that size is requested.
    struct Case {
        const char* name;
        TBytes bytes;
        uint16_t version;
        bool wide;
    } cases[] = {
        {"ansi one byte short", {0x03, 'a', 'b'}, 7, false},
        {"wide odd byte short", {0x02, 'a', 0, 'b'}, 7, true},
        {"wide counts code units", {0x02, 'a', 'b'}, 7, true},
        {"huge length, nothing behind", {0xFF, 0xFF, 0xFF, 0xFF}, 7, false},
        {"huge wide length", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}, 7, true},
        {"old version", {0xFF, 0xFF, 'a'}, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryStream s(c.bytes);
        if (c.wide)
            EXPECT_EQ(ErrorOf([&] { ReadMyWideStrFromStream(s, c.version); }),
                      "Invalid file format");
        else
            EXPECT_EQ(ErrorOf([&] { ReadMyAnsiStrFromStream(s, c.version); }),
                      "Invalid file format");
    }
    // A prefix cut short is the stream's own read error.
    for (const TBytes& cut : {TBytes{}, TBytes{0x80}, TBytes{0x80, 0x80, 0x01}}) {
        // The three cuts end before the first byte, before the second, and inside the 16-bit word
        // of the four-byte form.
        TMemoryStream s(cut);
        EXPECT_THROW(ReadMyStrLength(s, 7), rtl::EReadError);
    }
}

TEST(CompactStrings, LengthsTheVersionCannotHoldAreNotWritten) {
    TMemoryStream s;
    EXPECT_EQ(ErrorOf([&] { SaveMyWideStrToStream(s, UnicodeString(65536, u'a'), 5); }),
              "String too long for the file format");
    EXPECT_EQ(ErrorOf([&] { SaveMyAnsiStrToStream(s, AnsiString(65536, 'a'), 5); }),
              "String too long for the file format");
    // One more than the largest length that 30 bits can hold.
    EXPECT_EQ(ErrorOf([&] { WriteMyStrLength(s, 1u << 30, 7); }),
              "String too long for the file format");
    // A refused string leaves nothing behind, not even a prefix, so the length must be checked
    // before the first write.
    EXPECT_EQ(s.Size(), 0);
    // The length refused for version 5 fits the compact form and takes its four-byte prefix.
    SaveMyAnsiStrToStream(s, AnsiString(65536, 'a'), 6);
    EXPECT_EQ(s.Size(), 4 + 65536);
}

TEST(LocCommon, GetCellValue) {
    // A text without CR LF comes back whole even at 300 characters; the shortening shows only in
    // the text with many lines.
    const UnicodeString longLine(300, u'w');
    UnicodeString longLines;
    for (int i = 0; i < 100; ++i)
        longLines += u"line\r\n";
    // 255 characters are 42 whole lines and "lin".
    UnicodeString cut;
    for (int i = 0; i < 42; ++i)
        cut += u"line; ";
    // 42 * 6 + 3 = 255. A line has six characters both with "\r\n" and with "; ", so this case
    // does not tell whether the limit applies before or after the replacement.
    cut += u"lin";
    struct Case {
        UnicodeString in, out;
    } cases[] = {
        {u"", u""},
        {u"plain", u"plain"},
        {longLine, longLine},
        {u"a\r\nb\r\n", u"a; b; "},
        {u"lone\nline\rbreaks", u"lone\nline\rbreaks"},
        {longLines, cut},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetCellValue(c.in), c.out) << rtl::UnicodeToUtf8(c.in);
}

TEST(LocCommon, TextFilesInUtf8WithAnsiFallback) {
    testsupport::TTempDir tmp;
    const UnicodeString name = rtl::U(tmp.Path("unit.pas"));
    // What the system's ANSI code page makes of the bytes, for the fallback cases.
    const auto ansi = [](const std::string& b) { return vprocs::StrToWideByCodePage(b, 0); };
    // The choice between UTF-8 and ANSI holds for the whole file: one bad sequence sends all of it
    // to the code page. A byte-order mark is dropped only when text follows it. Text() ends each
    // line with CR LF, which is why the cases without a final line break expect one.
    struct Case {
        const char* name;
        std::string bytes;
        bool utf8;
        UnicodeString text;
    } cases[] = {
        {"utf-8", "caf\xC3\xA9\r\nz\xC3\xBC\r\n", true, u"caf\u00E9\r\nz\u00FC\r\n"},
        {"utf-8 with byte-order mark", "\xEF\xBB\xBFline\r\n", true, u"line\r\n"},
        {"invalid utf-8 falls back", "caf\xE9\r\n", true, ansi("caf\xE9\r\n")},
        {"overlong form is not utf-8", "\xC0\xAFx\r\n", true, ansi("\xC0\xAFx\r\n")},
        {"encoded surrogate is not utf-8", "\xED\xA0\x80\r\n", true, ansi("\xED\xA0\x80\r\n")},
        {"cut sequence is not utf-8", "ab\xE2\x82", true, ansi("ab\xE2\x82") + u"\r\n"},
        {"byte-order mark alone falls back", "\xEF\xBB\xBF", true, ansi("\xEF\xBB\xBF") + u"\r\n"},
        {"empty file", "", true, u""},
        {"ansi asked", "caf\xC3\xA9\r\n", false, ansi("caf\xC3\xA9\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(name, c.bytes);
        rtl::TStringList lines;
        // Loading must replace the list; for the empty file this line would otherwise remain.
        lines.Add(u"stale");
        LoadStringsFromFile(lines, name, c.utf8);
        EXPECT_EQ(lines.Text(), c.text);
    }
    // The ANSI code page is a single-byte one here, so the fallback keeps every byte.
    EXPECT_EQ(ansi("caf\xE9").size(), 4u);
    EXPECT_NE(ansi("caf\xE9")[3], u'\uFFFD');
}

TEST(LocCommon, SaveStringsToFileWithoutByteOrderMark) {
    testsupport::TTempDir tmp;
    const UnicodeString name = rtl::U(tmp.Path("out.txt"));
    rtl::TStringList lines;
    lines.Add(u"caf\u00E9");
    lines.Add(u"x");
    SaveStringsToFile(lines, name, true);
    EXPECT_EQ(rtl::ReadFileBytes(name),
              (TBytes{'c', 'a', 'f', 0xC3, 0xA9, '\r', '\n', 'x', '\r', '\n'}));
    SaveStringsToFile(lines, name, false);
    const AnsiString expected = vprocs::WideToStrByCodePage(u"caf\u00E9\r\nx\r\n", 0);
    EXPECT_EQ(rtl::ReadFileBytes(name), TBytes(expected.begin(), expected.end()));
    // With one byte for the accented letter this is 4 + 2 + 1 + 2 = 9, against 10 bytes in UTF-8.
    EXPECT_EQ(expected.size(), 9u);
    rtl::TStringList back;
    LoadStringsFromFile(back, name, false);
    EXPECT_TRUE(back.Equals(lines));
}

TEST(CompactStrings, WideTextSavedAsAnsi) {
    TMemoryStream s;
    // The wide text is converted first and the prefix counts the converted bytes: one prefix byte
    // plus five characters gives the six bytes checked below.
    SaveMyAnsiStrToStream(s, UnicodeString(u"Gr\u00FC\u00DFe"), 7);
    const AnsiString expected = vprocs::WideToStrByCodePage(u"Gr\u00FC\u00DFe", 0);
    EXPECT_EQ(expected.size(), 5u);
    s.SetPosition(0);
    EXPECT_EQ(ReadMyAnsiStrFromStream(s, 7), expected);
    EXPECT_EQ(s.Size(), 6);
}

TEST(LocCommon, PowerOf2IsExact) {
    // Negative exponents give 0, as a fraction cut to an integer would. 30 is the last exponent
    // whose power fits a signed 32-bit int, so 31 raises an error instead of overflowing.
    const std::pair<int, int> table[] = {{0, 1},        {1, 2},        {10, 1024}, {23, 8388608},
                                         {29, 1 << 29}, {30, 1 << 30}, {-1, 0},    {-31, 0}};
    for (const auto& [n, p] : table)
        EXPECT_EQ(PowerOf2(n), p) << n;
    EXPECT_THROW(PowerOf2(31), rtl::ERangeError);
    EXPECT_EQ(Min(3, -2), -2);
    EXPECT_EQ(Max(3, -2), 3);
}

TEST(LocCommon, GetLibDisplayName) {
    testsupport::TTempDir tmp;
    const UnicodeString named = rtl::U(tmp.Path("Named"));
    const UnicodeString plain = rtl::U(tmp.Path("Plain Lib"));
    const UnicodeString noName = rtl::U(tmp.Path("NoName"));
    for (const auto& d : {named, plain, noName})
        rtl::ForceDirectories(d);
    // The name must come from the common section whatever its letter case, with the blanks around
    // key and value removed. The entry in the other section comes first, so a search that ignores
    // sections would find the wrong one.
    WriteText(named + u"/lib.ini",
              "[Other]\r\nName=Wrong\r\n[common]\r\nname = Office Library \r\n");
    WriteText(noName + u"/lib.ini", "[Common]\r\nVersion=1\r\n");

    // Without a lib.ini, or without a name in it, the last folder of the path is the result. That
    // part needs no existing folder and accepts backslashes; a path with no folder gives an empty
    // name.
    struct Case {
        UnicodeString path, expected;
    } cases[] = {
        {named + u"/project.lng", u"Office Library"},
        {plain + u"/project.lng", u"Plain Lib"},
        {noName + u"/x.lng", u"NoName"},
        {u"C:\\Libs\\Mine\\file.lng", u"Mine"},
        {u"Mine\\", u"Mine"},
        {u"file.lng", u""},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetLibDisplayName(c.path), c.expected) << rtl::UnicodeToUtf8(c.path);
}

TEST(LocCommon, LoadFileToMemoryStreamReadsTheWholeFileInChunks) {
    testsupport::TTempDir tmp;
    // An empty file, one smaller than a chunk, and one that needs a full chunk plus a rest of
    // seven bytes.
    for (size_t size : {size_t(0), size_t(5), size_t(LoadFileChunkSize) + 7}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        // i * 13 alone repeats every 256 bytes; adding i / 4096 makes neighbouring blocks differ,
        // so a chunk read twice or out of order is noticed.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = char(i * 13 + i / 4096);
        const UnicodeString name = rtl::U(tmp.Path("data.bin"));
        WriteText(name, bytes);
        rtl::TFileStream file(name, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        // Starting in the middle shows that the helper goes back to the beginning of the file
        // itself.
        file.SetPosition(file.Size() / 2);
        // The old bytes must be gone afterwards, also when the file is empty, and the stream must
        // be left at 0, ready for reading.
        TMemoryStream mem(TBytes(3, 'x'));
        LoadFileToMemoryStream(mem, file);
        EXPECT_EQ(mem.Bytes(), TBytes(bytes.begin(), bytes.end()));
        EXPECT_EQ(mem.Position(), 0);
    }
}

TEST(LocCommon, DefaultRulesReplaceTheList) {
    // Both loaders have to drop what the list held. Comparing the whole text also fixes the order
    // of the entries.
    rtl::TStringList rules;
    rules.Add(u"old");
    LoadDefaultPropRules(rules);
    EXPECT_EQ(rules.Text(),
              u"+.Caption\r\n+.Hint\r\n+.Header\r\n+.DisplayLabel\r\n+.ReportTitle\r\n+.Text\r\n"
              u"+.Title.Caption\r\n+.Items.Strings\r\n+.Lines.Strings\r\n+.Hints.Strings\r\n"
              u"+.EditLabel.Caption\r\n+.Values\r\n");
    rtl::TStringList props;
    props.Add(u"old");
    LoadDefaultSubstProps(props);
    EXPECT_EQ(props.Text(),
              u"T*Field:FieldName-DisplayLabel\r\nTDBGrid.Columns[*]:FieldName-Title.Caption\r\n");
}

TEST(LocCommon, VersionRecordAndCheckWin32Version) {
    // Filled once at load.
    EXPECT_EQ(Win32Platform, 2);
    EXPECT_TRUE(CheckWin32Version(5, 0));
    // Saved before the change and restored at the end. The checks between use EXPECT, which
    // carries on after a failure, so the restoring lines are still reached.
    const int major = Win32MajorVersion, minor = Win32MinorVersion;
    Win32MajorVersion = 6;
    Win32MinorVersion = 1;
    // The check means "at least this version", and the minor number counts only when the major
    // ones are equal: against 6.1, version 5.9 passes and 6.2 does not.
    struct Case {
        int major, minor;
        bool expected;
    } cases[] = {{5, 0, true}, {5, 9, true},  {6, 0, true},
                 {6, 1, true}, {6, 2, false}, {7, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(CheckWin32Version(c.major, c.minor), c.expected) << c.major << "." << c.minor;
    Win32MajorVersion = major;
    Win32MinorVersion = minor;
}

TEST(LocCommon, IsPackageAsksForThePackageTableExport) {
    auto load = [](const char* name) {
        return win::LoadLibraryEx(rtl::U(std::string(VP_FIXTURES "/pe/") + name), nullptr,
                                  win::LOAD_LIBRARY_AS_DATAFILE);
    };
    const win::HMODULE package = load("package64.dll"), library = load("lib64.dll"),
                       app = load("nores64.exe");
    // A module that failed to load would be null, and IsPackage(nullptr) is false, so the negative
    // checks below would pass without testing anything.
    ASSERT_TRUE(package && library && app);
    EXPECT_TRUE(IsPackage(package));
    EXPECT_FALSE(IsPackage(library)); // exports, but not the package table
    EXPECT_FALSE(IsPackage(app));     // exports nothing
    EXPECT_FALSE(IsPackage(nullptr));
    EXPECT_NE(win::GetProcAddress(library, "entry"), nullptr);
    // Export names must match in full; a mere beginning of one is not found.
    EXPECT_EQ(win::GetProcAddress(library, "entr"), nullptr);
    for (win::HMODULE m : {package, library, app})
        win::FreeLibrary(m);
}

TEST(LocCommon, VShowMsgDlgAsksWithOnePiecePerLine) {
    rtl::TStringList lines;
    lines.Add(u"Search string \"");
    lines.Add(u"\u0436\u0443\u043A");
    lines.Add(u"\" not found");
    const vcl::TMsgFont first{u"Tahoma", 0, 10};
    // The size differs from the first font's, so the table below can show that only the first font
    // passes its size on.
    const vcl::TMsgFont cyrillic{u"Arial", 204, 14};
    vcl::TScriptedQuestionHandler script{vcl::mrCancel};
    VShowMsgDlg(lines, {&first, &cyrillic}, nullptr, vcl::mtInformation, {vcl::mbOK});
    ASSERT_EQ(script.Questions().size(), 1u);
    const vcl::TQuestion& q = script.Questions()[0];
    // The lines are joined with nothing between them, so blanks and quotes have to be part of the
    // lines themselves.
    EXPECT_EQ(q.Text, u"Search string \"\u0436\u0443\u043A\" not found");
    EXPECT_EQ(q.DlgType, vcl::mtInformation);
    EXPECT_EQ(q.DefaultButton, vcl::mbOK);
    // Must stop the test on failure, because the loop below indexes three pieces.
    ASSERT_EQ(q.Pieces.size(), 3u);
    struct Expected {
        const char16_t* name;
        bool hasFont;
        const char16_t* font;
        int charset, size;
    } expected[] = {
        {u"Message", true, u"Tahoma", 0, 10},
        {u"Message1", true, u"Arial", 204, 0}, // name and charset only, the dialog's size
        {u"Message2", false, u"", 1, 0},       // the dialog's font (the list is shorter)
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(q.Pieces[i].Name, expected[i].name);
        EXPECT_EQ(q.Pieces[i].Text, lines.Ref(int(i)));
        EXPECT_EQ(q.Pieces[i].HasFont, expected[i].hasFont);
        EXPECT_EQ(q.Pieces[i].Font.Name, expected[i].font);
        EXPECT_EQ(q.Pieces[i].Font.Charset, expected[i].charset);
        EXPECT_EQ(q.Pieces[i].Font.Size, expected[i].size);
    }
    // Nothing to show, nothing asked.
    rtl::TStringList none;
    VShowMsgDlg(none, {}, nullptr, vcl::mtError, {vcl::mbOK});
    EXPECT_EQ(script.Questions().size(), 1u);
}

// Every message against the committed table of IDs, identifiers and texts.
TEST(LocConst, MessagesAndTheirIDs) {
    std::istringstream table(
        testsupport::ReadText(testsupport::FixturePath("locconst/messages.txt")));
    // Only \r and \n are translated; any other backslash, including one at the end, stays as it
    // is. The index moves past the letter, so it is not copied a second time.
    auto unescape = [](const std::string& s) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'r' || s[i + 1] == 'n')) {
                out += s[++i] == 'r' ? '\r' : '\n';
                continue;
            }
            out += s[i];
        }
        return out;
    };
    std::map<uint16_t, std::pair<std::string, std::string>> expected;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string id, identifier, text;
        std::getline(fields, id, '\t');
        std::getline(fields, identifier, '\t');
        // Reads to the end of the line, so the text itself may contain tabs.
        std::getline(fields, text);
        expected[uint16_t(std::stoi(id))] = {identifier, unescape(text)};
    }
    // A repeated ID in the table would overwrite the earlier entry and lower this count.
    ASSERT_EQ(expected.size(), 48u);
    const auto all = LocConstStrings();
    ASSERT_EQ(all.size(), expected.size());
    for (const TLocConstString& c : all) {
        SCOPED_TRACE(c.Identifier);
        ASSERT_EQ(expected.count(c.ID), 1u) << c.ID;
        EXPECT_EQ(c.Identifier, expected[c.ID].first);
        EXPECT_EQ(rtl::UnicodeToUtf8(c.Text), expected[c.ID].second);
    }
    // Goes the other way, from the table to the lookup by ID, so every listed ID must be found
    // there with its text.
    for (const auto& [id, entry] : expected)
        EXPECT_EQ(rtl::UnicodeToUtf8(LocConstText(id)), entry.second) << id;
    // An ID without a message gives null, not an empty text, so callers have to tell the two
    // apart.
    EXPECT_EQ(LocConstText(65487), nullptr);
}

} // namespace
