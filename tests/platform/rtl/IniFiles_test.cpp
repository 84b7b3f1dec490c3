/*
 * These tests write known bytes to a file, let TMemIniFile or TIniFile read or edit it, and
 * compare the file or the values read with exact expectations. TMemIniFile works on a copy in
 * memory that reaches the disk on UpdateFile, while TIniFile passes each change on at once. An
 * edit may alter only the lines it concerns, so comments, spacing and mixed line breaks have to
 * come through byte for byte. Two shared texts, Layout and Twice, supply the awkward input, and
 * many expected results are cut or replaced out of them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "common/TestSupport.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/UString.h"

using namespace rtl;

namespace {

// The files lie in one folder for the whole program, and loops reuse a name, so a test must set
// the content, or delete the file, before it opens it.
UnicodeString TempFile(const std::string& name) {
    return Utf8ToUnicode(testsupport::ProgramDir().Path(name));
}

// The size is passed separately, so zero bytes in the text reach the file as well.
void WriteBytes(const UnicodeString& file, const std::string& bytes) {
    WriteFileAtomic(file, bytes.data(), bytes.size());
}

std::string ReadBytes(const UnicodeString& file) {
    const TBytes b = ReadFileBytes(file);
    return std::string(b.begin(), b.end());
}

// Changes the first match only. A text that is not found fails the test and comes back unchanged,
// so a typing slip in an expectation cannot pass unnoticed.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Comments, blank lines, odd spacing, a line that is no entry, a value holding "=", a header
// with blanks and a trailing comment, a duplicate key, mixed line breaks, no final line break.
const std::string Layout = "\xEF\xBB\xBF; settings\r\n"
                           "\r\n"
                           "[Common]\r\n"
                           "Name = Office Library \r\n"
                           "  NativeExt=.EN\r\n"
                           "just a line\r\n"
                           "Path=a=b\r\n"
                           "\r\n"
                           "; about the next one\r\n"
                           "  [ Other ]  ; trailing\n"
                           "name=first\n"
                           "NAME=second\n"
                           "\tCount\t=\t$1F\r"
                           "Ratio=2.5";

// Section A comes in two parts whose headers differ in case, with B between them. The key x is in
// both parts and z only in the second, which shows whether a lookup goes on past the first part.
const std::string Twice = "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n[a]\r\nx=9\r\nz=3\r\n";

} // namespace

TEST(TMemIniFile, LoadAndSaveKeepTheBytes) {
    // Besides the two shared texts, these are Layout without its three-byte mark, an empty file,
    // line breaks alone, an entry with no key next to an unclosed header, and a header with no
    // line break.
    const std::string cases[] = {Layout,     Layout.substr(3),        Twice, "",
                                 "\r\n\n\r", "no section\r\n=x\r\n[", "[A]"};
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        const UnicodeString file = TempFile("same.ini");
        WriteBytes(file, text);
        TMemIniFile ini(file);
        // Nothing was changed, so the bytes must stay the same whether or not this call writes the
        // file.
        ini.UpdateFile();
        EXPECT_EQ(ReadBytes(file), text);
    }
}

// An edit keeps the text up to "=" and replaces all that follows on the line: "Name = Office
// Library " becomes "Name =New", losing the old blanks around the value. A new key goes behind the
// last entry of its section, ahead of the blank line and the comment that lead to the next one.
// Added lines take the file's line break, CRLF in Layout and LF in the LF case. If the last line
// had no break, one is put before the new line and none after it.
TEST(TMemIniFile, ChangesTouchOnlyTheirLines) {
    using Edit = std::function<void(TMemIniFile&)>;
    // The edit runs on a file holding the original text, and expected is the whole file
    // afterwards, so an unwanted change anywhere shows up.
    const struct Case {
        const char* what;
        std::string original;
        Edit edit;
        std::string expected;
    } cases[] = {
        {"value changed", Layout, [](TMemIniFile& i) { i.WriteString(u"common", u"NAME", u"New"); },
         Replaced(Layout, "Name = Office Library \r\n", "Name =New\r\n")},
        {"same value", Layout,
         [](TMemIniFile& i) { i.WriteString(u"Common", u"NativeExt", u".EN"); }, Layout},
        {"value after a CR", Layout, [](TMemIniFile& i) { i.WriteInteger(u"Other", u"count", 7); },
         Replaced(Layout, "\tCount\t=\t$1F\r", "\tCount\t=7\r")},
        {"key added after the last entry", Layout,
         [](TMemIniFile& i) { i.WriteBool(u"COMMON", u"Added", true); },
         Replaced(Layout, "Path=a=b\r\n", "Path=a=b\r\nAdded=1\r\n")},
        {"key added at the end", Layout,
         [](TMemIniFile& i) { i.WriteString(u"other", u"Added", u""); }, Layout + "\r\nAdded="},
        {"section added", Layout, [](TMemIniFile& i) { i.WriteString(u"New", u"k", u" v "); },
         Layout + "\r\n[New]\r\nk= v "},
        {"first of duplicate keys", Layout,
         [](TMemIniFile& i) { i.WriteString(u"Other", u"Name", u"x"); },
         Replaced(Layout, "name=first\n", "name=x\n")},
        {"duplicate keys deleted", Layout, [](TMemIniFile& i) { i.DeleteKey(u"other", u"name"); },
         Replaced(Layout, "name=first\nNAME=second\n", "")},
        {"last line deleted", Layout, [](TMemIniFile& i) { i.DeleteKey(u"Other", u"Ratio"); },
         Layout.substr(0, Layout.size() - 9)},
        {"section erased up to its last entry", Layout,
         [](TMemIniFile& i) { i.EraseSection(u"common"); },
         Replaced(
             Layout,
             "[Common]\r\nName = Office Library \r\n  NativeExt=.EN\r\njust a line\r\nPath=a=b\r\n",
             "")},
        {"last section erased", Layout, [](TMemIniFile& i) { i.EraseSection(u"Other"); },
         Layout.substr(0, Layout.find("  [ Other ]"))},
        {"missing names", Layout,
         [](TMemIniFile& i) {
             // Deleting a key or section that is not there is no error and leaves the text alone,
             // whether the key or the section is the missing part.
             i.DeleteKey(u"Common", u"Nope");
             i.DeleteKey(u"Nope", u"Name");
             i.EraseSection(u"Nope");
         },
         Layout},
        {"duplicate section: key added to its last part", Twice,
         [](TMemIniFile& i) { i.WriteString(u"A", u"w", u"4"); },
         Replaced(Twice, "z=3\r\n", "z=3\r\nw=4\r\n")},
        {"duplicate section: key deleted in every part", Twice,
         [](TMemIniFile& i) { i.DeleteKey(u"a", u"X"); },
         "[A]\r\n\r\n[B]\r\ny=2\r\n[a]\r\nz=3\r\n"},
        {"duplicate section: every part erased", Twice,
         [](TMemIniFile& i) { i.EraseSection(u"A"); }, "\r\n[B]\r\ny=2\r\n"},
        {"new file", "", [](TMemIniFile& i) { i.WriteFloat(u"S", u"f", 0.1); }, "[S]\r\nf=0.1\r\n"},
        {"LF file keeps LF", "[S]\nk=1\n", [](TMemIniFile& i) { i.WriteString(u"T", u"k", u"2"); },
         "[S]\nk=1\n[T]\nk=2\n"},
    };
    // The file is written anew for each case, so the edits do not build on one another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const UnicodeString file = TempFile("edit.ini");
        WriteBytes(file, c.original);
        TMemIniFile ini(file);
        c.edit(ini);
        // The edit has so far changed only the memory copy; without this call the comparison would
        // see the original bytes.
        ini.UpdateFile();
        EXPECT_EQ(ReadBytes(file), c.expected);
    }
}

// Names match with their outer blanks ignored and A to Z folded, but a value is everything behind
// the first "=", blanks included. So " common " finds [Common], "Path=a=b" yields "a=b", and "Name
// = Office Library " keeps a blank on both sides. Of two equal keys the first one counts.
TEST(TMemIniFile, ReadsNamesWithoutCaseAndValuesAsWritten) {
    const UnicodeString file = TempFile("read.ini");
    // Layout ends without a line break, so the added text starts with one; otherwise the header
    // would become part of the Ratio value.
    WriteBytes(file, Layout + "\r\n[\xC3\x84rger]\r\nk=1\r\n");
    TMemIniFile ini(file);
    // An expected "?" stands for a missing entry. The same text is the default passed to
    // ReadString, so one column serves both checks.
    const struct Case {
        const char16_t *section, *key, *expected;
    } cases[] = {
        {u"Common", u"Name", u" Office Library "},
        {u"COMMON", u"nativeext", u".EN"},
        {u" common ", u" name ", u" Office Library "},
        {u"Common", u"Path", u"a=b"},
        {u"Common", u"just a line", u"?"},
        {u"other", u"NAME", u"first"},
        {u"Other", u"count", u"\t$1F"},
        {u"Other", u"Ratio", u"2.5"},
        {u"Common", u"Ratio", u"?"},
        {u"Missing", u"Name", u"?"},
        {u"\u00C4rger", u"K", u"1"},
        {u"\u00E4rger", u"k", u"?"}, // only A..Z fold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(UnicodeToUtf8(UnicodeString(c.section) + u"/" + c.key));
        EXPECT_EQ(ini.ReadString(c.section, c.key, u"?"), c.expected);
        // ValueExists has to agree with ReadString: a line without "=" is no entry for either of
        // them.
        EXPECT_EQ(ini.ValueExists(c.section, c.key), UnicodeString(c.expected) != u"?");
    }
    EXPECT_TRUE(ini.SectionExists(u"OTHER"));
    EXPECT_FALSE(ini.SectionExists(u"Missing"));
    // A comment line is not taken for a section, even though it is the first line of the file.
    EXPECT_FALSE(ini.SectionExists(u"; settings"));

    TStringList list;
    // The stale item shows that ReadSections empties the list before filling it; otherwise it
    // would lead the text compared below.
    list.Add(u"left over");
    ini.ReadSections(list);
    EXPECT_EQ(list.CommaText(), u"Common,Other,\u00C4rger");
    // The duplicate NAME is left out and the first spelling kept. Count is listed without the tabs
    // around it.
    ini.ReadSection(u"other", list);
    EXPECT_EQ(list.CommaText(), u"name,Count,Ratio");
    // Key names lose their outer blanks here while values keep theirs, and "just a line" is
    // skipped. Text ends each item with CRLF, the last one too.
    ini.ReadSectionValues(u"Common", list);
    EXPECT_EQ(list.Text(), u"Name= Office Library \r\nNativeExt=.EN\r\nPath=a=b\r\n");
    // A section that does not exist empties the list too, so no names from the call before are
    // left in it.
    ini.ReadSection(u"Missing", list);
    EXPECT_EQ(list.Count(), 0);
}

// The two parts of section A act as one: it is listed once, under its first spelling, and its keys
// are merged. The value of x is 1 from the first part, not 9 from the second, while z is found
// although only the second part has it.
TEST(TMemIniFile, DuplicateSectionsReadAsOne) {
    const UnicodeString file = TempFile("twice.ini");
    WriteBytes(file, Twice);
    TMemIniFile ini(file);
    TStringList list;
    ini.ReadSections(list);
    EXPECT_EQ(list.CommaText(), u"A,B");
    ini.ReadSection(u"a", list);
    EXPECT_EQ(list.CommaText(), u"x,z");
    EXPECT_EQ(ini.ReadString(u"A", u"x", u""), u"1");
    EXPECT_EQ(ini.ReadString(u"A", u"z", u""), u"3");
}

// A value that cannot be converted gives the default, just as a missing key does, and no
// exception. The default is -1 here because no valid number in the section has that value, which
// makes the two outcomes easy to tell apart.
TEST(TMemIniFile, TypedReadersFallBackToTheirDefaults) {
    const UnicodeString file = TempFile("typed.ini");
    WriteBytes(file,
               "[T]\r\nint=42\r\nhex=$1F\r\nhex0x=0x10\r\nneg= -7 \r\nbad=12abc\r\nempty=\r\n"
               "big=99999999999\r\nfloat=2.5\r\ncomma=2,5\r\nexp= 1E-3 \r\none=1\r\nzero=0\r\n"
               "two=2\r\nword=true\r\n");
    TMemIniFile ini(file);
    // Hex is read with either prefix, $1F as 31 and 0x10 as 16, and blanks around -7 do no harm.
    // 99999999999 does not fit in 32 bits and gives the default instead of a cut-off number; 2.5
    // is not rounded.
    const struct IntCase {
        const char16_t* key;
        int32_t expected;
    } ints[] = {{u"int", 42},   {u"hex", 31}, {u"hex0x", 16}, {u"neg", -7},  {u"bad", -1},
                {u"empty", -1}, {u"big", -1}, {u"float", -1}, {u"none", -1}, {u"word", -1}};
    for (const auto& c : ints)
        EXPECT_EQ(ini.ReadInteger(u"T", c.key, -1), c.expected) << UnicodeToUtf8(c.key);

    // Each key is read with both defaults. Equal columns mean the file decided, as for 0, 1 and 2,
    // where 2 counts as true; differing columns mean the default came through, so the word "true"
    // is not understood.
    const struct BoolCase {
        const char16_t* key;
        bool whenTrue, whenFalse; // results for the defaults true and false
    } bools[] = {{u"one", true, true},   {u"zero", false, false}, {u"two", true, true},
                 {u"word", true, false}, {u"empty", true, false}, {u"none", true, false}};
    for (const auto& c : bools) {
        EXPECT_EQ(ini.ReadBool(u"T", c.key, true), c.whenTrue) << UnicodeToUtf8(c.key);
        EXPECT_EQ(ini.ReadBool(u"T", c.key, false), c.whenFalse) << UnicodeToUtf8(c.key);
    }

    // The decimal separator is a point, so 2,5 gives the default. Blanks around 1E-3 are accepted,
    // and a whole number such as 42 reads as a float.
    const struct FloatCase {
        const char16_t* key;
        double expected;
    } floats[] = {{u"float", 2.5}, {u"exp", 0.001}, {u"int", 42}, {u"comma", -1},
                  {u"bad", -1},    {u"empty", -1},  {u"none", -1}};
    for (const auto& c : floats)
        EXPECT_EQ(ini.ReadFloat(u"T", c.key, -1), c.expected) << UnicodeToUtf8(c.key);

    // Section W is not in the file. The writes create it in memory, and the readers below see it
    // without UpdateFile.
    ini.WriteInteger(u"W", u"i", -5);
    ini.WriteBool(u"W", u"b", false);
    ini.WriteFloat(u"W", u"f", -1.5e-10);
    EXPECT_EQ(ini.ReadString(u"W", u"i", u""), u"-5");
    EXPECT_EQ(ini.ReadString(u"W", u"b", u""), u"0");
    // The comparison is exact, so the text written for a float must give back the same double.
    EXPECT_EQ(ini.ReadFloat(u"W", u"f", 0), -1.5e-10);
}

// A value with a line break would start a new line, and "1\r\n[Evil]" would even start a new
// section. A section name with "]" or a line break, and a key that is blank, holds "=" or a line
// break, or begins with ";" or "[", would not read back as the same name. Leading blanks do not
// hide the bracket, since names are trimmed when read.
TEST(TMemIniFile, WritesThatWouldChangeTheStructureAreRefused) {
    const UnicodeString file = TempFile("refused.ini");
    WriteBytes(file, Twice);
    TMemIniFile ini(file);
    const struct Case {
        const char16_t *section, *key, *value;
    } cases[] = {
        {u"A", u"x", u"1\r\n[Evil]"}, {u"A", u"x", u"1\n"},    {u"A", u"x", u"\r"},
        {u"A]", u"k", u"v"},          {u"A\r\nB", u"k", u"v"}, {u"A", u"k=v", u"v"},
        {u"A", u";k", u"v"},          {u"A", u" [k", u"v"},    {u"A", u"", u"v"},
        {u"A", u"  ", u"v"},          {u"A", u"k\nl", u"v"},
    };
    for (const auto& c : cases)
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), EIniFileException)
            << UnicodeToUtf8(UnicodeString(c.section) + u"/" + c.key + u"=" + c.value);
    // Writing the file afterwards shows that the refused calls left nothing half done in memory.
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(file), Twice);
}

// The mark at the start decides how the bytes are read; without one, bytes that are not valid
// UTF-8 are read as Latin-1. Saving after a change writes UTF-8, with a mark if the file had one
// of any kind. A UTF-16 file therefore comes back as UTF-8 with a mark, and a Latin-1 file as
// UTF-8 without one.
TEST(TMemIniFile, EncodingsFollowTheByteOrderMark) {
    const struct Case {
        const char* what;
        // The UTF-16 texts hold zero bytes, so they are built with an explicit length: two bytes
        // of mark and eight characters of two bytes make 18.
        std::string bytes;
        std::string saved; // after writing k=2 in [S]
    } cases[] = {
        {"UTF-16 LE", std::string("\xFF\xFE[\0S\0]\0\n\0k\0=\0\xFC\0\n\0", 18),
         "\xEF\xBB\xBF[S]\nk=2\n"},
        {"UTF-16 BE", std::string("\xFE\xFF\0[\0S\0]\0\n\0k\0=\0\xFC\0\n", 18),
         "\xEF\xBB\xBF[S]\nk=2\n"},
        {"UTF-8 with mark", "\xEF\xBB\xBF[S]\nk=\xC3\xBC\n", "\xEF\xBB\xBF[S]\nk=2\n"},
        {"UTF-8", "[S]\nk=\xC3\xBC\nl=\xC3\xBC\n", "[S]\nk=2\nl=\xC3\xBC\n"},
        {"Latin-1", "[S]\nk=\xFC\nl=\xFC\n", "[S]\nk=2\nl=\xC3\xBC\n"},
    };
    // In the Latin-1 case the untouched line l changes from one byte to two, because the whole
    // file is encoded again and not just the edited line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const UnicodeString file = TempFile("enc.ini");
        WriteBytes(file, c.bytes);
        TMemIniFile ini(file);
        // All five encodings must give the same character here, before the edit replaces it.
        EXPECT_EQ(ini.ReadString(u"S", u"k", u""), u"\u00FC");
        ini.WriteString(u"S", u"k", u"2");
        ini.UpdateFile();
        EXPECT_EQ(ReadBytes(file), c.saved);
    }
}

// Opening a file that does not exist is no error; it reads as empty, and the defaults come back.
// The file appears with the first UpdateFile, not with WriteString, and uses CRLF as there is no
// older line break to follow.
TEST(TMemIniFile, AMissingFileIsEmptyAndWrittenOnlyOnUpdate) {
    const UnicodeString file = TempFile("missing.ini");
    DeleteFile(file);
    TMemIniFile ini(file);
    TStringList list;
    ini.ReadSections(list);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(ini.SectionExists(u"S"));
    EXPECT_EQ(ini.ReadString(u"S", u"k", u"def"), u"def");
    ini.WriteString(u"S", u"k", u"v");
    EXPECT_FALSE(FileExists(file));
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(file), "[S]\r\nk=v\r\n");

    // A missing folder does not disturb the constructor or the write in memory. The exception
    // comes from UpdateFile, which does not create folders.
    TMemIniFile nowhere(TempFile("no/such/folder/x.ini"));
    nowhere.WriteString(u"S", u"k", u"v");
    EXPECT_THROW(nowhere.UpdateFile(), EFCreateError);
}

// The parser gets random bytes, broken encodings and unfinished headers. It has to read through
// them without an exception, take a new entry, and find that entry again after a save.
TEST(TMemIniFile, DamagedFilesAreReadWithoutHarm) {
    std::string junk(4096, '\0');
    // A fixed seed makes the bytes the same on each run, so a failure can be repeated. The
    // unsigned arithmetic wraps at 32 bits by definition.
    uint32_t seed = 12345;
    for (auto& ch : junk) {
        seed = seed * 1103515245u + 12345u;
        // The top byte is used because the low bits of such a generator repeat after very few
        // steps.
        ch = char(seed >> 24);
    }
    // 777 is odd, so the UTF-16 text ends in the middle of a code unit. The third text ends in the
    // middle of a UTF-8 sequence.
    const std::string cases[] = {junk,
                                 "\xFF\xFE" + junk.substr(0, 777),
                                 "\xEF\xBB\xBF\xC3\x28\xFF[S]\r\nk=\xE2\x82",
                                 std::string("[[[[]]]]==\0\0\r\r\n[\0]\0=\0", 20),
                                 "[",
                                 "=",
                                 "]\r\n[S\r\n"};
    for (const auto& bytes : cases) {
        // The size names the case, since the bytes themselves would not print well.
        SCOPED_TRACE(bytes.size());
        const UnicodeString file = TempFile("junk.ini");
        WriteBytes(file, bytes);
        TMemIniFile ini(file);
        TStringList list;
        ini.ReadSections(list);
        // The names come from the parser itself, so sections with odd names are looked up again
        // and their entries read.
        for (int i = 0; i < list.Count(); ++i) {
            TStringList values;
            ini.ReadSectionValues(list[i], values);
        }
        ini.WriteString(u"Fresh", u"k", u"v");
        ini.UpdateFile();
        // A second object reads the file from disk, so the value cannot come from the memory of
        // the first.
        TMemIniFile again(file);
        EXPECT_EQ(again.ReadString(u"Fresh", u"k", u""), u"v");
    }
}

// Two objects hold the same file open for editing in turn. Each must see what the other wrote and
// keep it in its own next write: if first worked from an old copy, its DeleteKey would drop the
// section T that second has just added.
TEST(TIniFile, EveryChangeReachesTheFileAtOnce) {
    const UnicodeString file = TempFile("direct.ini");
    WriteBytes(file, "; kept\r\n[S]\r\na=1\r\n");
    TIniFile first(file);
    TIniFile second(file);
    first.WriteString(u"S", u"b", u"2");
    EXPECT_EQ(ReadBytes(file), "; kept\r\n[S]\r\na=1\r\nb=2\r\n");
    // The object second was created before b was written, so its reads cannot rest on what the
    // file held at that time.
    EXPECT_EQ(second.ReadString(u"S", u"b", u""), u"2");
    second.WriteString(u"T", u"c", u"3");
    first.DeleteKey(u"S", u"a");
    EXPECT_EQ(ReadBytes(file), "; kept\r\n[S]\r\nb=2\r\n[T]\r\nc=3\r\n");
    second.EraseSection(u"T");
    EXPECT_EQ(ReadBytes(file), "; kept\r\n[S]\r\nb=2\r\n");

    // The contrast: the same write through TMemIniFile leaves the file alone as long as UpdateFile
    // is not called.
    TMemIniFile memory(file);
    memory.WriteString(u"S", u"b", u"changed");
    EXPECT_EQ(ReadBytes(file), "; kept\r\n[S]\r\nb=2\r\n");
}
