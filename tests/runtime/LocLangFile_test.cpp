/*
 * Checks language files from single bytes up to finished DLLs. Golden files are loaded into a
 * TLocStorage and compared item by item, damaged copies must raise ELangFileError, and saved files
 * are read back or compared byte for byte. Column 0 of a storage holds the native text and later
 * columns hold translations, while loading with column -1 makes a native load into an emptied
 * storage. Tests that write use copies in a TTempDir, so the fixtures stay as they are. The later
 * tests cover locks between openers, TLangFileProject with its files and columns kept in step, and
 * language DLLs built from such a project.
 */
#include "runtime/LocLangFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/UString.h"
#include "platform/win/Module.h"
#include "runtime/LocLangFile_support.h"
#include "runtime/WinResProc.h"
#include "vprocs/vcompress.h"

using namespace idiomatix;
using lftest::CopyLangFixture;
using lftest::LangFileErrorOf;
using lftest::ReadBytes;
using lftest::TTempDir;
using lftest::U8;
using lftest::WriteBytes;
using rtl::TBytes;
using rtl::UnicodeString;

namespace {

// Undoes the LZV stream without going through TLangFile, so the content of a saved compressed file
// can be compared with a plain golden file.
TBytes Decompressed(const TBytes& raw) {
    rtl::TPointerStream src(raw.data(), int64_t(raw.size()));
    rtl::TMemoryStream dest;
    vprocs::LZVDecompressFullStream(src, dest);
    return dest.TakeBytes();
}

// Makes compressed input from plain golden bytes in memory, so a test can run the same content in
// both forms.
TBytes Compressed(const TBytes& plain) {
    rtl::TPointerStream src(plain.data(), int64_t(plain.size()));
    rtl::TMemoryStream dest;
    vprocs::LZVCompressFullStream(src, dest);
    return dest.TakeBytes();
}

// Loads a native file into a fresh storage.
std::unique_ptr<TLocStorage> LoadNative(const UnicodeString& path, TLFLoadOptions options = {}) {
    auto storage = std::make_unique<TLocStorage>();
    // Opened read-only, so a fixture can be loaded in place. The storage is returned alone and
    // outlives the TLangFile that filled it.
    TLangFile file(path, true);
    file.Load(storage.get(), -1, options);
    return storage;
}

// One expected item with its value in one column. The text is a bare pointer, so what it points to
// has to outlive the table.
struct TValueCase {
    const char* path; // "Unit.Const", "Form.Comp.Prop", "Form..Prop", "Group:Item"
    TLocValueType type;
    int id;
    const char16_t* text;
    int version;
    int attributes;
    // Compared for exact equality, which works because the tables use numbers such as 45000.25
    // that a double holds without rounding.
    double modified;
};

// Resolves the path notation of TValueCase. A colon is looked for first and means a group item.
// Otherwise the path is cut at its dots and must have one or two of them: "MainUnit.SHello" gives
// two parts and a constant, while "Form1..Caption" gives "Form1", "" and "Caption", a property of
// the form itself.
TLocItem* FindItem(const TLocStorage& s, const std::string& path) {
    const size_t colon = path.find(':');
    if (colon != std::string::npos)
        return s.FindExtItem(rtl::U(path.substr(0, colon)), rtl::U(path.substr(colon + 1)));
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t dot; (dot = path.find('.', start)) != std::string::npos; start = dot + 1)
        parts.push_back(path.substr(start, dot - start));
    parts.push_back(path.substr(start));
    if (parts.size() == 2)
        return s.FindConstant(rtl::U(parts[0]), rtl::U(parts[1]));
    return s.FindProperty(rtl::U(parts[0]), rtl::U(parts[1]), rtl::U(parts[2]));
}

// An item that is not found ends this check at once, since ASSERT_NE returns from the function,
// but the calling test goes on with its next statement. Texts are compared as UTF-8 so that a
// mismatch prints readably.
void ExpectValues(const TLocStorage& s, int column, const std::vector<TValueCase>& cases) {
    for (const TValueCase& c : cases) {
        SCOPED_TRACE(c.path);
        TLocItem* item = FindItem(s, c.path);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->ValueType(), c.type);
        EXPECT_EQ(item->ID(), c.id);
        const TLocValue* v = item->Values().Items(column);
        EXPECT_EQ(U8(v->Value()), U8(c.text));
        EXPECT_EQ(v->ValueVersion(), c.version);
        EXPECT_EQ(v->Attributes(), c.attributes);
        EXPECT_EQ(v->Modified(), c.modified);
    }
}

// Twenty times ten characters make 200, more than the 127 that one 7-bit length byte can express,
// so compact lengths need a second byte here. It must be defined before kNative7, which keeps a
// pointer into it.
const std::u16string kLong = [] {
    std::u16string s;
    for (int i = 0; i < 20; ++i)
        s += u"Long text ";
    return s;
}();

const std::vector<TValueCase> kNative7 = {
    {"MainUnit.SHello", ptString, 1, u"Hello", 1, 0, 45000.25},
    {"MainUnit.SLong", ptString, 2, kLong.c_str(), 3, 8, 45001.5},
    {"Other.sLower", ptString, 3, u"lower case", 2, 0, 0.0},
    {"\u00dcmlaut.S\u00c4rger", ptString, 4, u"\u20ac and \u00e4", 1, 0, 0.0},
    {"Form1..Caption", ptString, 10, u"Main window", 3, 0, 45002.0},
    {"Form1.Button1.Caption", ptString, 11, u"&OK", 1, 32, 45003.0},
    {"Form1.Button1.Hint", ptStringList, 12, u"line one\r\nline two", 2, 0, 45004.0},
    {"Form1.Edit1.Tag", ptInteger, 13, u"42", 1, 0, 45005.0},
    {"Form1.Edit1.Width", ptFloat, 14, u"1.5", 1, 0, 45006.0},
    {"Reports:Title", ptString, 1, u"Sales", 1, 0x104, 45007.0},
    {"Reports:Total", ptString, 2, u"Sum", 3, 0, 45008.0},
};

// ---- golden files written from the layout by tests/runtime/langfile_golden.py ----

TEST(LangFileGolden, CommittedFixturesAreWhatTheScriptWrites) {
    // The files are generated anew and compared with the committed ones, so neither the script nor
    // a fixture can change alone. Without Python the comparison is skipped, not failed.
    if (!testsupport::HasTool("python3"))
        GTEST_SKIP() << "python3 missing";
    TTempDir dir;
    ASSERT_EQ(
        testsupport::RunProgram(
            {"python3", testsupport::SourcePath("tests/runtime/langfile_golden.py"), dir.Dir()}),
        0);
    // A fixture added to the script is compared once its name is listed here.
    for (const char* name :
         {"v7_native.lng", "v7_native_z.lng", "v5_german.lng", "v1_native.lng", "v2_native.lng",
          "v3_native.lng", "v4_native.lng", "v5_native.lng", "v6_native.lng"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadBytes(dir.UnicodePath(name)),
                  ReadBytes(lftest::FixturePath(std::string("langfile/") + name)));
    }
}

// No body is loaded, so the constructor alone has to supply these fields. Fields that an older
// format lacks read as 0, such as the build and the attributes of the version 1 file.
TEST(LangFileGolden, HeadersOfEveryFixture) {
    struct Case {
        const char* fixture;
        int format, version, build, locale, basedOn;
        const char16_t *english, *localized;
        bool native, compressed;
        // The highest IDs as the header stores them. They need not be in use: constMax is 5, while
        // the largest constant ID in kNative7 is 4.
        int attributes, constMax, propMax, extMax;
    };
    const Case cases[] = {
        {"v7_native.lng", 7, 3, 2, 0x0409, 0, u"English", u"English", true, false, 1, 5, 14, 2},
        {"v7_native_z.lng", 7, 3, 2, 0x0409, 0, u"English", u"English", true, true, 1, 5, 14, 2},
        {"v5_german.lng", 5, 3, 7, 0x0407, 0x0409, u"German", u"Deutsch", false, false, 1, 5, 14,
         0},
        {"v1_native.lng", 1, 1, 0, 0x0409, 0, u"English", u"English", true, false, 0, 2, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        TLangFile f(lftest::FixturePath(std::string("langfile/") + c.fixture), true);
        EXPECT_EQ(f.FormatVersion(), c.format);
        EXPECT_EQ(f.Version(), c.version);
        EXPECT_EQ(f.Build(), uint32_t(c.build));
        EXPECT_EQ(f.Locale(), uint32_t(c.locale));
        EXPECT_EQ(f.BasedOnLangID(), c.basedOn);
        EXPECT_EQ(U8(f.LangEnglishName()), U8(c.english));
        EXPECT_EQ(U8(f.LangLocalizedName()), U8(c.localized));
        EXPECT_EQ(f.IsNative(), c.native);
        EXPECT_EQ(f.Compressed(), c.compressed);
        EXPECT_EQ(f.Attributes(), c.attributes);
        EXPECT_EQ(f.ConstMaxID(), c.constMax);
        EXPECT_EQ(f.PropertyMaxID(), c.propMax);
        EXPECT_EQ(f.ExtItemMaxID(), c.extMax);
        EXPECT_TRUE(f.ReadOnly());
    }
}

// Units, forms, components and groups have attributes of their own that TValueCase cannot express,
// so they are checked one by one after the values, together with a string ID and the language of
// column 0.
TEST(LangFileGolden, NativeVersion7PlainAndCompressedLoadTheSameItems) {
    for (const char* fixture : {"v7_native.lng", "v7_native_z.lng"}) {
        SCOPED_TRACE(fixture);
        auto s = LoadNative(lftest::FixturePath(std::string("langfile/") + fixture));
        EXPECT_EQ(s->MainLangID(), 0x0409);
        ExpectValues(*s, 0, kNative7);
        EXPECT_EQ(s->Units().FindByName(u"MainUnit")->Attributes(), 1);
        EXPECT_EQ(s->Forms().FindByName(u"Form1")->Attributes(), 1);
        EXPECT_EQ(s->Forms().FindByName(u"Form1")->FindComponent(u"Edit1")->Attributes(), 4);
        EXPECT_EQ(s->ExtGroups().FindByName(u"Reports")->Attributes(), 2);
        EXPECT_EQ(s->FindConstant(u"MainUnit", u"SHello")->StringID(), 65000);
        EXPECT_EQ(s->FindConstant(u"MainUnit", u"SHello")->MainValue()->LangID(), 0x0409);
    }
}

// The load has to fill in what format 1 lacks: attributes and modification times come back as 0
// and the storage gets no groups. The header of this file has version 1, which is why STwo ends up
// with version 1 as well.
TEST(LangFileGolden, Version1HasNoAttributeWordsAndNoNumberBytes) {
    auto s = LoadNative(lftest::FixturePath("langfile/v1_native.lng"));
    ExpectValues(*s, 0,
                 {
                     {"Strings.SOne", ptString, 1, u"One", 1, 0, 0.0},
                     // A negative version in a native file becomes the file's version.
                     {"Strings.STwo", ptString, 2, u"Two", 1, 0, 0.0},
                     {"Form1..Caption", ptString, 1, u"Old form", 1, 0, 0.0},
                     // The integer took no bytes, so the next record still reads right.
                     {"Form1.Label1.Tag", ptInteger, 2, u"", 1, 0, 0.0},
                     {"Form1.Label1.Caption", ptString, 3, u"Label", 1, 0, 0.0},
                 });
    EXPECT_EQ(s->ExtGroups().Count(), 0);
}

// AddLanguage first fills column 1 with copies of the native values at version -1, and the load
// then overwrites those whose ID and type match. A version of -1 in the expected rows therefore
// marks an item that the German file did not supply.
TEST(LangFileGolden, Version5TranslationLoadsByIDIntoItsColumn) {
    auto s = LoadNative(lftest::FixturePath("langfile/v7_native.lng"));
    ASSERT_EQ(s->AddLanguage(0, 0x0407), 1);
    TLangFile german(lftest::FixturePath("langfile/v5_german.lng"), true);
    german.Load(s.get(), 1, {});
    // SHello and SLong show the version rule. SHello has version 1 against a native 1 and keeps
    // its mark 0x100, while SLong has 1 against a native 3 and loses it.
    ExpectValues(*s, 1,
                 {
                     {"MainUnit.SHello", ptString, 1, u"Hallo", 1, 0x100, 45100.0},
                     // Verified but older than the native value: the mark goes.
                     {"MainUnit.SLong", ptString, 2, u"Langer Text", 1, 0, 45101.0},
                     {"Other.sLower", ptString, 3, u"klein", 2, 0, 0.0},
                     // Stored as another type than native: dropped, the copy stays.
                     {"Form1..Caption", ptString, 10, u"Main window", -1, 0, 0.0},
                     {"Form1.Button1.Hint", ptStringList, 12, u"line one\r\nline two", -1, 0, 0.0},
                     {"Form1.Button1.Caption", ptString, 11, u"&Gut", 1, 0, 45103.0},
                     {"Form1.Edit1.Width", ptFloat, 14, u"2.75", 1, 0x100, 45106.0},
                     {"Form1.Edit1.Tag", ptInteger, 13, u"42", -1, 0, 0.0},
                 });
    EXPECT_EQ(s->FindConstant(u"MainUnit", u"SHello")->Values().Items(1)->LangID(), 0x0407);
    // The record with an unknown ID created nothing.
    EXPECT_EQ(s->FindConstant(u"MainUnit", u"SGone"), nullptr);
    EXPECT_EQ(s->Units().FindByName(u"MainUnit")->Constants().Count(), 2);
}

// The file object is not marked as modified, so saving leaves the build at 2. A raised build would
// be enough to break the byte comparison.
TEST(LangFileGolden, Version7LoadAndSaveIsByteIdentical) {
    TTempDir dir;
    const UnicodeString path = CopyLangFixture(dir, "v7_native.lng", "App.ntv.lng");
    const TBytes original = ReadBytes(path);
    TLocStorage s;
    TLangFile f(path, false);
    f.Load(&s, -1, {});
    f.Save(&s, 0, false);
    EXPECT_EQ(ReadBytes(path), original);

    // The compressed twin saves compressed; its content is the same file.
    const UnicodeString zpath = CopyLangFixture(dir, "v7_native_z.lng", "Z.ntv.lng");
    TLocStorage zs;
    TLangFile z(zpath, false);
    z.Load(&zs, -1, {});
    z.Save(&zs, 0, false);
    const TBytes saved = ReadBytes(zpath);
    ASSERT_GE(saved.size(), 5u);
    EXPECT_EQ(std::memcmp(saved.data(), "LZV00", 5), 0);
    // Compared after decompression, because the compressor may pack the same content differently
    // from the script that wrote the fixture.
    EXPECT_EQ(Decompressed(saved), original);
}

TEST(LangFileGolden, Formats2To6LoadAndFrom4OnSaveByteForByte) {
    // Format 2 has attribute words, 3 the based-on language, 4 stores numbers but no build, 5
    // keeps 16-bit string lengths, 6 has compact lengths but no groups.
    const std::vector<TValueCase> items(kNative7.begin(), kNative7.end() - 2);
    TTempDir dir;
    for (int format = 2; format <= 6; ++format) {
        const std::string fixture = "v" + std::to_string(format) + "_native.lng";
        SCOPED_TRACE(fixture);
        const UnicodeString path = CopyLangFixture(dir, fixture, "App.ntv.lng");
        const TBytes original = ReadBytes(path);
        TLocStorage s;
        TLangFile f(path, false);
        f.Load(&s, -1, {});
        std::vector<TValueCase> expected = items;
        // Up to format 3 a number takes no bytes, so it loads without a text.
        for (TValueCase& item : expected)
            if (format <= 3 && (item.type == ptInteger || item.type == ptFloat))
                item.text = u"";
        ExpectValues(s, 0, expected);
        EXPECT_EQ(s.ExtGroups().Count(), 0);
        EXPECT_EQ(f.FormatVersion(), format);
        EXPECT_EQ(f.Attributes(), 1);
        EXPECT_EQ(f.Build(), format <= 4 ? 0u : 2u);
        EXPECT_EQ(f.BasedOnLangID(), 0);
        // Formats 4 to 6 are kept on saving, since this storage has no groups that would force
        // format 7. The byte comparison then also shows that a format keeps its own length
        // encoding and does not gain fields of a later one.
        f.Save(&s, 0, false);
        if (format >= 4) {
            EXPECT_EQ(ReadBytes(path), original);
        } else {
            // Saving writes at least format 4.
            EXPECT_EQ(TLangFile(path, true).FormatVersion(), 4);
        }
    }
}

// ---- malformed files ----

TBytes Native7() {
    return ReadBytes(lftest::FixturePath("langfile/v7_native.lng"));
}

// Each check with its message, the offset in the (plain) file and the check's name.
TEST(LangFileMalformed, FaultsGiveTheirMessagesOffsetsAndChecks) {
    struct Case {
        const char* name;
        std::function<void(TBytes&)> edit;
        const char* message;
        // The position reached when the check failed. A bad unit count is reported at 59, after
        // the 57 header bytes and the two bytes of the count itself.
        uint64_t offset;
        const char* check;
    };
    const char* invalid = "Invalid file format";
    constexpr size_t headerSize = 57; // of v7_native.lng; the unit count follows
    // Two different edits end in the unit count check: a count of 65535 over the normal body, and
    // the true count over a body with just two bytes left. Both are refused at 59, before a unit
    // name is read.
    const Case cases[] = {
        {"signature", [](TBytes& b) { b[1] = 'G'; }, invalid, 0, "signature"},
        {"version 0", [](TBytes& b) { b[2] = 0; }, invalid, 2, "format version"},
        {"version 8", [](TBytes& b) { b[2] = 8; },
         "The language file can not be read. You need to download the latest Lexibench", 0, ""},
        {"empty", [](TBytes& b) { b.clear(); }, invalid, 0, "signature"},
        {"signature only", [](TBytes& b) { b.resize(2); }, invalid, 0, "signature"},
        {"unit count beyond the data", [](TBytes& b) { b[headerSize] = b[headerSize + 1] = 0xFF; },
         invalid, headerSize + 2, "unit count"},
        {"body cut before its units", [](TBytes& b) { b.resize(headerSize + 4); }, invalid,
         headerSize + 2, "unit count"},
        {"unit name longer than the file",
         [](TBytes& b) {
             // Seven bits count in each byte: 0xFF gives 127 and says that more follows, and 0x7F
             // adds 127 * 128, together 16383. The unit count is still right, so the string check
             // is the one that fails, at 61, after the two length bytes.
             b[headerSize + 2] = 0xFF; // compact length 16383
             b[headerSize + 3] = 0x7F;
         },
         invalid, headerSize + 4, "string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBytes bytes = Native7();
        c.edit(bytes);
        rtl::TMemoryStream stream(bytes);
        TLocStorage s;
        auto f = TLangFile::CreateInMem();
        try {
            // Header and body are read in this one call, so faults in either surface here. A load
            // that returns normally is a failure in itself, and an exception of another class
            // escapes the handler and fails the test.
            f->LoadFromStream(stream, &s, -1, {});
            ADD_FAILURE() << "the file loaded";
        } catch (const ELangFileError& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.Offset(), c.offset);
            EXPECT_EQ(e.What(), c.check);
        }
    }
}

// The cuts run from an empty stream to one byte short of the whole, in plain and in compressed
// form. Comparing the message makes sure that a short file is refused, instead of being accepted
// with the items read so far.
TEST(LangFileMalformed, EveryTruncationRaisesAndNothingCrashes) {
    const TBytes full = Native7();
    for (const bool compressed : {false, true}) {
        const TBytes source = compressed ? Compressed(full) : full;
        for (size_t n = 0; n < source.size(); ++n) {
            SCOPED_TRACE(n);
            rtl::TMemoryStream stream(TBytes(source.begin(), source.begin() + long(n)));
            TLocStorage s;
            auto f = TLangFile::CreateInMem();
            const std::string message =
                LangFileErrorOf([&] { f->LoadFromStream(stream, &s, -1, {}); });
            // A cut that ends exactly at the end of the last whole record of the body still
            // has to miss the groups section, so every cut is an error.
            EXPECT_EQ(message, "Invalid file format");
        }
    }
}

TEST(LangFileMalformed, OpeningACutHeaderRaises) {
    // The header is read by the constructor, from a file: a cut inside it is a format error.
    TTempDir dir;
    const TBytes full = Native7();
    for (const bool compressed : {false, true}) {
        const TBytes source = compressed ? Compressed(full) : full;
        // Upper bounds for the cuts. In the plain file 56 bytes still lack one byte of the last
        // header field, so n stops before 57, where the constructor would succeed.
        const size_t header = compressed ? 9 + 57 : 57;
        for (size_t n = 0; n < header; ++n) {
            SCOPED_TRACE(n);
            WriteBytes(dir.UnicodePath("cut.lng"),
                       TBytes(source.begin(), source.begin() + long(n)));
            // Declared outside the lambda, so that the last header fields can be inspected when a
            // cut compressed file opens without an error.
            std::unique_ptr<TLangFile> f;
            const std::string message = LangFileErrorOf(
                [&] { f = std::make_unique<TLangFile>(dir.UnicodePath("cut.lng"), false); });
            // Compressed, the whole header can come out of fewer bytes than it has.
            if (compressed && message.empty())
                EXPECT_EQ(U8(f->LangLocalizedName()) + "/" + std::to_string(f->ExtItemMaxID()),
                          "English/2");
            else
                EXPECT_EQ(message, "Invalid file format");
        }
    }
}

// One byte at a time is replaced by 0xFF, 0x00 and 0x80, which drives counts, lengths and types to
// extreme values. The load may succeed or raise ELangFileError, but an exception of another class
// is not caught and fails the test.
TEST(LangFileMalformed, CorruptBytesRaiseOrLoadButNeverCrash) {
    // Native loads of the plain and the compressed file, and a language load into column 1.
    const struct {
        const char* fixture;
        int column;
    } sources[] = {{"v7_native.lng", -1}, {"v7_native_z.lng", -1}, {"v5_german.lng", 1}};
    for (const auto& source : sources) {
        SCOPED_TRACE(source.fixture);
        const TBytes full =
            ReadBytes(lftest::FixturePath(std::string("langfile/") + source.fixture));
        for (size_t i = 0; i < full.size(); ++i) {
            for (const uint8_t value : {uint8_t(0xFF), uint8_t(0x00), uint8_t(0x80)}) {
                TBytes bytes = full;
                bytes[i] = value;
                rtl::TMemoryStream stream(bytes);
                // A new storage for each damaged copy, since a load that fails halfway may leave
                // items behind. The load into column 1 also needs native items to match its
                // records against, hence the native load first.
                std::unique_ptr<TLocStorage> s =
                    source.column < 0 ? std::make_unique<TLocStorage>()
                                      : LoadNative(lftest::FixturePath("langfile/v7_native.lng"));
                if (source.column > 0)
                    s->AddLanguage(0, 0x0407);
                auto f = TLangFile::CreateInMem();
                try {
                    f->LoadFromStream(stream, s.get(), source.column, {});
                } catch (const ELangFileError&) {
                }
            }
        }
    }
}

TEST(LangFileMalformed, UnknownValueTypeIsAFormatError) {
    TBytes bytes = Native7();
    // The value type of Form1's own Caption: find "Caption" followed by attrs, ID 10, type 2.
    const uint8_t pattern[] = {'C', 'a', 'p', 't', 'i', 'o', 'n', 0, 0, 10, 0, 0, 0, 2, 0, 0, 0};
    // ID 10 belongs to the pattern so that the search meets the form's own Caption and not that of
    // Button1, whose ID is 11. The type starts 13 bytes in: 7 for the name, 2 for the attributes
    // and 4 for the ID.
    auto it = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
    ASSERT_NE(it, bytes.end());
    for (const uint8_t type : {uint8_t(9), uint8_t(0x7F)}) {
        *(it + 13) = type;
        rtl::TMemoryStream stream(bytes);
        TLocStorage s;
        auto f = TLangFile::CreateInMem();
        EXPECT_EQ(LangFileErrorOf([&] { f->LoadFromStream(stream, &s, -1, {}); }),
                  "Invalid file format");
    }
    // Readers use the low byte only: a high bit pattern above it is ignored.
    *(it + 13) = 2;
    *(it + 15) = 0x55;
    // The low byte is back at 2 after the loop left it at 0x7F, and the third of the four type
    // bytes holds 0x55. Read as a full 32-bit number the type would be unknown, so the load
    // succeeds only if the upper bytes are left out.
    rtl::TMemoryStream stream(bytes);
    TLocStorage s;
    auto f = TLangFile::CreateInMem();
    f->LoadFromStream(stream, &s, -1, {});
    EXPECT_EQ(U8(s.FindProperty(u"Form1", u"", u"Caption")->MainValue()->Value()), "Main window");
}

// The constructor must read no further than the header needs. A compressed file damaged at its end
// still opens and gives its version, while Load needs the whole stream and raises.
TEST(LangFileMalformed, OpeningACompressedFileDecompressesOnlyItsHead) {
    TTempDir dir;
    TLocStorage s;
    for (int i = 0; i < 400; ++i)
        s.AddConstant(i + 1, u"U", u"S" + rtl::IntToStr(1000 + i), 100 + i)
            ->MainValue()
            ->SetValue(u"Text number " + rtl::IntToStr(i * 7919));
    const UnicodeString path = dir.UnicodePath("Big.ntv.lng");
    // Writing a file from nothing: CreateInMem, then the file name and header fields, then Save.
    // The compressed flag is set by hand, as there is no existing file to take it from.
    auto w = TLangFile::CreateInMem();
    w->SetFileName(path);
    w->SetIsNative(true);
    w->SetLocale(0x0409);
    w->SetVersion(9);
    w->SetCompressed(true);
    w->Save(&s, 0, false);
    TBytes bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 4000u);
    // A token cut at the very end: the whole stream is damaged, its head is not.
    bytes.push_back(0x01);
    WriteBytes(path, bytes);
    TLangFile f(path, true);
    EXPECT_TRUE(f.Compressed());
    EXPECT_EQ(f.Version(), 9);
    EXPECT_TRUE(f.IsNative());
    TLocStorage t;
    EXPECT_EQ(LangFileErrorOf([&] { f.Load(&t, -1, {}); }), "Invalid file format");

    // A header longer than the peek (a long name that does not compress) is still read.
    UnicodeString name;
    // A fixed sequence in unsigned 32-bit arithmetic, which wraps by definition, gives the same
    // 3000 varied characters on each run. At two bytes each they make 6000 bytes, and the size
    // check below confirms that compression did not shorten them.
    uint32_t x = 12345;
    for (int i = 0; i < 3000; ++i) {
        x = x * 1103515245u + 12345u;
        name += char16_t(0x4E00 + (x >> 16) % 2000);
    }
    w->SetLangLocalizedName(name);
    w->Save(&s, 0, false);
    ASSERT_GT(ReadBytes(path).size(), 6000u);
    TLangFile g(path, true);
    EXPECT_TRUE(g.LangLocalizedName() == name);
    EXPECT_EQ(g.Version(), 9);
}

// ---- saving ----

// A storage with one item of every kind and a translation column.
std::unique_ptr<TLocStorage> SampleStorage() {
    auto s = std::make_unique<TLocStorage>();
    s->SetMainLangID(0x0409);
    s->AddConstant(1, u"Unit1", u"SOk", 500)->MainValue()->SetValue(u"OK");
    s->AddProperty(1, u"Form1", u"Btn", u"Caption", ptString)->MainValue()->SetValue(u"Press");
    s->AddProperty(2, u"Form1", u"Btn", u"Align", ptEnumValue)->MainValue()->SetValue(u"alTop");
    s->AddProperty(3, u"Form1", u"", u"Anchors", ptSet)->MainValue()->SetValue(u"[akLeft]");
    s->AddProperty(4, u"Form1", u"", u"Caption", ptString)->MainValue()->SetValue(u"Window");
    for (TLocItem* item : std::initializer_list<TLocItem*>{
             s->FindConstant(u"Unit1", u"SOk"), s->FindProperty(u"Form1", u"Btn", u"Caption"),
             s->FindProperty(u"Form1", u"", u"Caption")})
        item->MainValue()->SetValueVersion(2);
    // This has to follow the native values. Tests rely on column 1 starting as a copy of them, for
    // example in the name matching test, where unmatched items still read "OK" and "Press".
    s->AddLanguage(0, 0x0407);
    return s;
}

TEST(LangFileSave, FormatVersionsAndSkippedTypes) {
    struct Case {
        int formatVersion;
        bool groups;
        int written;
    };
    // The format asked for and the format written can differ. Format 3 is raised to 4, the lowest
    // that saving writes, and 4 or 6 become 7 once the storage has a group. Without groups 6 stays
    // 6.
    const Case cases[] = {{3, false, 4}, {6, false, 6}, {6, true, 7}, {4, true, 7}, {7, false, 7}};
    TTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formatVersion);
        auto s = SampleStorage();
        if (c.groups)
            s->AddExternalItem(1, u"G", u"Item")->MainValue()->SetValue(u"Ext");
        const UnicodeString path = dir.UnicodePath("f.lng");
        auto f = TLangFile::CreateInMem();
        f->SetFileName(path);
        f->SetIsNative(true);
        f->SetFormatVersion(uint16_t(c.formatVersion));
        f->Save(s.get(), 0, false);
        EXPECT_EQ(f->FormatVersion(), c.written);
        // Byte 2 follows the two signature bytes and holds the low byte of the format version, so
        // the file on disk is checked along with the field of the object.
        EXPECT_EQ(ReadBytes(path)[2], c.written);
        auto t = LoadNative(path);
        // Enumeration and set values are never written; the counts leave them out.
        EXPECT_EQ(t->FindProperty(u"Form1", u"Btn", u"Align"), nullptr);
        EXPECT_EQ(t->FindProperty(u"Form1", u"", u"Anchors"), nullptr);
        EXPECT_EQ(U8(t->FindProperty(u"Form1", u"", u"Caption")->MainValue()->Value()), "Window");
        EXPECT_EQ(U8(t->FindProperty(u"Form1", u"Btn", u"Caption")->MainValue()->Value()), "Press");
        EXPECT_EQ(t->ExtGroups().Count(), c.groups ? 1 : 0);
    }
}

TEST(LangFileSave, UpdateItemVersionMakesTheColumnTranslated) {
    TTempDir dir;
    // The new column is a copy of the native one and does not count as translated. Saving with
    // update true stores versions that make the items translated when read back, while false
    // stores the state as it stands.
    for (const bool update : {false, true}) {
        auto s = SampleStorage();
        const UnicodeString path = dir.UnicodePath("de.lng");
        auto f = TLangFile::CreateInMem();
        f->SetFileName(path);
        f->SetLocale(0x0407);
        f->Save(s.get(), 1, update);
        // Loading into a second sample storage makes the result depend on the file alone, not on
        // what Save may have changed in the source.
        auto native = SampleStorage();
        TLangFile g(path, true);
        g.Load(native.get(), 1, {});
        EXPECT_EQ(native->FindConstant(u"Unit1", u"SOk")->IsTranslated(1), update);
        EXPECT_EQ(native->FindProperty(u"Form1", u"Btn", u"Caption")->IsTranslated(1), update);
    }
}

TEST(LangFileSave, ItemAttributesCombineNativeLowByteAndColumnHighByte) {
    TTempDir dir;
    auto s = SampleStorage();
    TLocConstant* c = s->FindConstant(u"Unit1", u"SOk");
    c->MainValue()->SetAttributes(0x0108); // untranslatable; its own verified bit is not saved
    // The column's 0x0104 gives its high byte 0x01 and the native 0x0108 gives its low byte 0x08,
    // so the record is saved as 0x0108. The 4 set here is lost.
    c->Values().Items(1)->SetAttributes(0x0104);
    // Version 5 lies above the native 2. With an older version the load would drop the verified
    // mark, and the result would no longer show what was saved.
    c->Values().Items(1)->SetValueVersion(5);
    const UnicodeString path = dir.UnicodePath("de.lng");
    auto f = TLangFile::CreateInMem();
    f->SetFileName(path);
    f->Save(s.get(), 1, false);
    auto t = SampleStorage();
    TLangFile g(path, true);
    g.Load(t.get(), 1, {});
    EXPECT_EQ(t->FindConstant(u"Unit1", u"SOk")->Values().Items(1)->Attributes(), 0x0108);
}

TEST(LangFileSave, FaultsRaiseAndLeaveTheOldFile) {
    TTempDir dir;
    const UnicodeString path = CopyLangFixture(dir, "v7_native.lng", "App.ntv.lng");
    const TBytes before = ReadBytes(path);
    // The cases share one file and rely on the rule under test: a refused save leaves its bytes
    // alone, so the next case starts from the same content.
    struct Case {
        const char* name;
        std::function<void(TLangFile&, TLocStorage&)> act;
        std::string message;
    };
    const Case cases[] = {
        {"read-only", [](TLangFile& f, TLocStorage& s) { f.Save(&s, 0, false); },
         "File \"" + U8(path) + "\" was opened as read-only"},
        {"no storage", [](TLangFile& f, TLocStorage&) { f.Save(nullptr, 0, false); },
         "Invalid LocStorage"},
        {"column", [](TLangFile& f, TLocStorage& s) { f.Save(&s, 1, false); }, "Invalid index"},
        {"count",
         [](TLangFile& f, TLocStorage& s) {
             // The 65536 constants are one more than a 16-bit count can hold. The save has to
             // notice this before it replaces the old file.
             TLocConstantList& list = s.Units().Add(u"Huge")->Constants();
             for (int i = 0; i < 65536; ++i)
                 list.Add(i + 10, u"C" + rtl::IntToStr(100000 + i), 1);
             f.Save(&s, 0, false);
         },
         "Too many entries for the language file format: unit \"Huge\" holds 65536"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool readOnly = std::string(c.name) == "read-only";
        TLocStorage s;
        TLangFile f(path, readOnly);
        f.Load(&s, -1, {});
        // A successful save of a modified file would raise the build, so a build that is still 2
        // afterwards shows that a refused save is not counted.
        f.SetModified(true);
        EXPECT_EQ(LangFileErrorOf([&] { c.act(f, s); }), c.message);
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_EQ(f.Build(), 2u);
    }
}

TEST(LangFileSave, LongStringInA16BitFormatRaises) {
    TTempDir dir;
    auto s = SampleStorage();
    // 70000 characters exceed 65535, the largest length that the 16-bit field of format 5 can
    // hold.
    s->FindConstant(u"Unit1", u"SOk")->MainValue()->SetValue(UnicodeString(70000, u'x'));
    auto f = TLangFile::CreateInMem();
    f->SetFileName(dir.UnicodePath("a.lng"));
    f->SetFormatVersion(5);
    EXPECT_EQ(LangFileErrorOf([&] { f->Save(s.get(), 0, false); }),
              "String too long for the file format");
    // The refusal must come before a file is made, so no partial one is left under the target
    // name.
    EXPECT_FALSE(rtl::FileExists(dir.UnicodePath("a.lng")));
    // Format 7 holds it.
    f->SetFormatVersion(7);
    f->Save(s.get(), 0, false);
    EXPECT_EQ(LoadNative(dir.UnicodePath("a.lng"))
                  ->FindConstant(u"Unit1", u"SOk")
                  ->MainValue()
                  ->Value()
                  .size(),
              70000u);
}

TEST(LangFileSave, BuildCountsModifiedSavesAndRestartsWithAVersion) {
    TTempDir dir;
    auto s = SampleStorage();
    auto f = TLangFile::CreateInMem();
    f->SetFileName(dir.UnicodePath("b.lng"));
    // An unmodified object is written with its build still at 0. After SetModified the next two
    // saves count to 1 and 2, because the flag stays set between them.
    f->Save(s.get(), 0, false);
    EXPECT_EQ(f->Build(), 0u);
    f->SetModified(true);
    f->Save(s.get(), 0, false);
    f->Save(s.get(), 0, false);
    EXPECT_EQ(f->Build(), 2u);
    EXPECT_TRUE(f->Modified()); // saving never clears it
    EXPECT_EQ(TLangFile(dir.UnicodePath("b.lng"), true).Build(), 2u);
    // Assigning the version that the file already has keeps the build, whereas a real change, here
    // through IncreaseVersion, restarts it at 0.
    f->SetVersion(f->Version());
    EXPECT_EQ(f->Build(), 2u);
    f->IncreaseVersion();
    EXPECT_EQ(f->Build(), 0u);
}

TEST(LangFileSave, SaveHeaderKeepsTheBodyInItsOwnFormat) {
    TTempDir dir;
    // SaveHeader carries the body over as it is, so a format 1 file stays format 1, where Save
    // would raise it to 4. The new name is longer than "English", so the body also has to move
    // within the file.
    for (const char* fixture : {"v7_native.lng", "v1_native.lng", "v7_native_z.lng"}) {
        SCOPED_TRACE(fixture);
        const UnicodeString path = CopyLangFixture(dir, fixture, "h.lng");
        auto before = LoadNative(path);
        TLangFile f(path, false);
        f.SetLangEnglishName(u"British English");
        f.SetVersion(11);
        f.SaveHeader(path);
        TLangFile g(path, true);
        EXPECT_EQ(U8(g.LangEnglishName()), "British English");
        EXPECT_EQ(g.Version(), 11);
        EXPECT_EQ(g.FormatVersion(),
                  TLangFile(lftest::FixturePath(std::string("langfile/") + fixture), true)
                      .FormatVersion());
        auto after = LoadNative(path);
        // The linear lists put the constants of the units into one sequence, so the texts before
        // and after can be compared position by position.
        TLinearConstantList a, b;
        before->Units().FillLinearList(&a, true);
        after->Units().FillLinearList(&b, true);
        ASSERT_EQ(a.Count(), b.Count());
        for (int i = 0; i < a.Count(); ++i)
            EXPECT_EQ(a.Items(i)->MainValue()->Value(), b.Items(i)->MainValue()->Value());
    }
    // A missing file gets an empty body.
    auto f = TLangFile::CreateInMem();
    f->SetIsNative(true);
    f->SaveHeader(dir.UnicodePath("new.lng"));
    // The path passed to SaveHeader also becomes the file name of the object, which had none
    // before.
    EXPECT_EQ(U8(f->FileName()), U8(dir.UnicodePath("new.lng")));
    auto s = LoadNative(dir.UnicodePath("new.lng"));
    EXPECT_EQ(s->Units().Count() + s->Forms().Count() + s->ExtGroups().Count(), 0);
}

// ---- loading options ----

TEST(LangFileLoad, RepairGivesADuplicateIDANewOne) {
    TTempDir dir;
    TLocStorage s;
    // SA and SB share ID 5, and SC has 0, which stands for no ID yet. The header stores 5 as the
    // highest ID, so new numbers start at 6.
    s.AddConstant(5, u"U", u"SA", 1)->MainValue()->SetValue(u"a");
    s.AddConstant(5, u"U", u"SB", 2)->MainValue()->SetValue(u"b");
    s.AddConstant(0, u"U", u"SC", 3)->MainValue()->SetValue(u"c");
    const UnicodeString path = dir.UnicodePath("r.lng");
    auto w = TLangFile::CreateInMem();
    w->SetFileName(path);
    w->SetConstMaxID(5);
    w->Save(&s, 0, false);
    struct Case {
        TLFLoadOptions options;
        int a, b, c, max;
    };
    // Without repair the duplicate stays and SC gets 6. With loRepair SB gets 6 first, as it is
    // read before SC, which then gets 7. ConstMaxID of the opened file follows the last number
    // given out.
    for (const Case& c : {Case{{}, 5, 5, 6, 6}, Case{{loRepair}, 5, 6, 7, 7}}) {
        TLocStorage t;
        TLangFile f(path, true);
        f.Load(&t, -1, c.options);
        EXPECT_EQ(t.FindConstant(u"U", u"SA")->ID(), c.a);
        EXPECT_EQ(t.FindConstant(u"U", u"SB")->ID(), c.b);
        EXPECT_EQ(t.FindConstant(u"U", u"SC")->ID(), c.c);
        EXPECT_EQ(f.ConstMaxID(), c.max);
    }
}

TEST(LangFileLoad, SyncByNameMatchesItemsWhoseIDsMoved) {
    TTempDir dir;
    auto s = SampleStorage();
    s->FindConstant(u"Unit1", u"SOk")->Values().Items(1)->SetValue(u"Gut");
    s->FindProperty(u"Form1", u"Btn", u"Caption")->Values().Items(1)->SetValue(u"Dr\u00fccken");
    s->FindProperty(u"Form1", u"", u"Caption")->Values().Items(1)->SetValue(u"Fenster");
    const UnicodeString path = dir.UnicodePath("de.lng");
    auto f = TLangFile::CreateInMem();
    f->SetFileName(path);
    f->Save(s.get(), 1, false);
    // The file holds the IDs 1, 1 and 4, while the items of the target now carry 77 to 79. By ID
    // the records find no partner and column 1 keeps its native copies; with loSyncByName the
    // names decide and the texts arrive.
    for (const bool byName : {false, true}) {
        auto t = SampleStorage();
        t->FindConstant(u"Unit1", u"SOk")->SetID(77);
        t->FindProperty(u"Form1", u"Btn", u"Caption")->SetID(78);
        t->FindProperty(u"Form1", u"", u"Caption")->SetID(79);
        TLangFile g(path, true);
        g.Load(t.get(), 1, byName ? TLFLoadOptions{loSyncByName} : TLFLoadOptions{});
        EXPECT_EQ(U8(t->FindConstant(u"Unit1", u"SOk")->Values().Items(1)->Value()),
                  byName ? "Gut" : "OK");
        EXPECT_EQ(U8(t->FindProperty(u"Form1", u"Btn", u"Caption")->Values().Items(1)->Value()),
                  byName ? "Dr\u00fccken" : "Press");
        EXPECT_EQ(U8(t->FindProperty(u"Form1", u"", u"Caption")->Values().Items(1)->Value()),
                  byName ? "Fenster" : "Window");
    }
}

TEST(LangFileLoad, StorageChecks) {
    TLocStorage s;
    auto f = TLangFile::CreateInMem();
    rtl::TMemoryStream m(Native7());
    // The stream itself is valid, so these errors come from the arguments: a null storage, and
    // column 1 of a storage that has just column 0.
    EXPECT_EQ(LangFileErrorOf([&] { f->LoadFromStream(m, nullptr, 0, {}); }), "Invalid LocStorage");
    EXPECT_EQ(LangFileErrorOf([&] { f->LoadFromStream(m, &s, 1, {}); }), "Invalid index");
    s.AddConstant(1, u"Stale", u"X", 1);
    // For a native load this check also empties the storage. Without that, stale items would mix
    // with the loaded ones.
    TLangFile::CheckLocStorage(&s, -1);
    EXPECT_EQ(s.Units().Count(), 0);
}

// ---- locking ----

TEST(LangFileLock, ASecondWriterGetsReadOnlyWhileTheFileIsLocked) {
    TTempDir dir;
    const UnicodeString path = CopyLangFixture(dir, "v7_native.lng", "App.ntv.lng");
    {
        TLangFile first(path, false);
        EXPECT_FALSE(first.ReadOnly());
        first.Lock();
        EXPECT_TRUE(first.Locked());
        // Write access is asked for, but the lock of the first object turns this one into a
        // read-only one instead of raising. A caller therefore has to look at ReadOnly before it
        // relies on saving.
        TLangFile second(path, false);
        EXPECT_TRUE(second.ReadOnly());
        TLocStorage s;
        second.Load(&s, -1, {});
        EXPECT_EQ(LangFileErrorOf([&] { second.Save(&s, 0, false); }),
                  "File \"" + U8(path) + "\" was opened as read-only");
        // The holder saves: unlocked for the write, locked again afterwards.
        first.SetModified(true);
        first.Save(&s, 0, false);
        EXPECT_TRUE(first.Locked());
        EXPECT_TRUE(TLangFile(path, false).ReadOnly());
        // The golden build 2 has become 3, so the holder's save did reach the disk.
        EXPECT_EQ(TLangFile(path, true).Build(), 3u);
    }
    // The end of the block destroyed the holder, and its lock went with it.
    EXPECT_FALSE(TLangFile(path, false).ReadOnly());
    // The read-only attribute is honoured even where the mode does not stop a write.
    ASSERT_TRUE(rtl::SetFileReadOnly(path, true));
    EXPECT_TRUE(TLangFile(path, false).ReadOnly());
}

TEST(LangFileLock, AReadOnlyOpenerNeverBlocksTheWritersSave) {
    TTempDir dir;
    const UnicodeString path = CopyLangFixture(dir, "v7_native.lng", "App.ntv.lng");
    // Opening a project locks its files without a separate call to Lock. The second project falls
    // back to read-only and still reports Locked, so what it holds must let the writer replace the
    // file.
    TLangFileProject writer;
    writer.Open(path, false, false);
    TLangFileProject reader;
    reader.Open(path, false, false);
    ASSERT_FALSE(writer.LangFiles().Items(0)->ReadOnly());
    ASSERT_TRUE(reader.LangFiles().Items(0)->ReadOnly());
    ASSERT_TRUE(reader.LangFiles().Items(0)->Locked());
    // Repeated because a save puts a new file in place of the old one. A lock left behind on the
    // replaced file, or a reader in the way, might show up only in a later save.
    for (int save = 0; save < 3; ++save)
        EXPECT_TRUE(writer.SaveLanguage(0));
    // The writer's lock moved to each new file: a third opener still finds it taken.
    EXPECT_TRUE(TLangFile(path, false).ReadOnly());
    // A read-only file makes the project return false, where TLangFile::Save itself raises.
    EXPECT_FALSE(reader.SaveLanguage(0));
}

// Each round both processes open the one file as a project (its load included) at the same
// moment; then, in every eighth round (a save flushes to disk), both save while both hold it.
TEST(LangFileLock, TwoProcessesOpeningAtOnceNeverBothWrite) {
    TTempDir dir;
    const UnicodeString path = CopyLangFixture(dir, "v7_native.lng", "App.ntv.lng");
    // Carried from step to step within a round: open creates the project, save uses it, and close
    // destroys it with its locks before the next round.
    std::unique_ptr<TLangFileProject> project;
    // Results that the steps report. In rounds without a save the middle step still answers kSaved
    // or kNoSave, judged by the read-only state, so the evaluation below can treat both kinds of
    // round alike.
    enum { kFailed = 0, kWritable = 1, kReadOnly = 2, kSaved = 3, kNoSave = 4 };
    const testsupport::TRaceStep open = [&](int, int) {
        project = std::make_unique<TLangFileProject>();
        try {
            project->Open(path, false, false);
        } catch (const std::exception&) {
            return int(kFailed);
        }
        return int(project->LangFiles().Items(0)->ReadOnly() ? kReadOnly : kWritable);
    };
    const testsupport::TRaceStep save = [&](int, int round) {
        if (round % 8 != 0)
            return int(project->LangFiles().Items(0)->ReadOnly() ? kNoSave : kSaved);
        try {
            return int(project->SaveLanguage(0) ? kSaved : kNoSave);
        } catch (const std::exception&) {
            return int(kFailed);
        }
    };
    const testsupport::TRaceStep close = [&](int, int) {
        project.reset();
        return 0;
    };
    // Indexed as results[round][step][process], where step 0 is the opening and step 1 the saving.
    const auto results = testsupport::RaceTwoProcesses(2000, {open, save, close});
    int bothWritable = 0, noWriter = 0, failedOpens = 0, refusedSaves = 0;
    for (const auto& round : results) {
        const auto& opened = round[0];
        // The comparisons add 0 or 1. A good round has exactly one writer: two could overwrite
        // each other's file, and none would mean that both gave way or failed to open.
        bothWritable += opened[0] == kWritable && opened[1] == kWritable;
        noWriter += opened[0] != kWritable && opened[1] != kWritable;
        for (int who = 0; who < 2; ++who) {
            failedOpens += opened[who] == kFailed;
            // The writer must have saved and the other process must have been turned down. A save
            // that raised gives kFailed, which matches neither expected value and is counted as
            // well.
            const int expected = opened[who] == kWritable ? kSaved : kNoSave;
            refusedSaves += round[1][who] != expected;
        }
    }
    EXPECT_EQ(bothWritable, 0);
    EXPECT_EQ(noWriter, 0);
    EXPECT_EQ(failedOpens, 0);
    EXPECT_EQ(refusedSaves, 0);
    // After the race the file must still load to its end; a mixed or cut write would raise here.
    TLocStorage s;
    TLangFile(path, true).Load(&s, -1, {});
}

TEST(LangFileLock, LockOfAMissingFileRaises) {
    TTempDir dir;
    auto f = TLangFile::CreateInMem();
    f->SetFileName(dir.UnicodePath("none.lng"));
    // The object must stay unlocked after the error, or its later saves would go by a lock that
    // does not exist.
    EXPECT_EQ(LangFileErrorOf([&] { f->Lock(); }), "Can not open language file exclusively");
    EXPECT_FALSE(f->Locked());
}

// ---- the file list ----

TEST(LangFileList, Lookups) {
    TLangFileList list;
    const struct {
        uint32_t locale;
        const char16_t *english, *localized;
        bool native;
    } files[] = {{0x0407, u"German", u"Deutsch", false},
                 {0x0409, u"English", u"English", true},
                 {0x040C, u"French", u"Fran\u00e7ais", false}};
    for (int i = 0; i < 3; ++i) {
        // Add takes a raw pointer, so the unique_ptr has to give up the object first; otherwise it
        // would delete a file that the list still refers to.
        TLangFile* f = TLangFile::CreateInMem().release();
        f->SetLocale(files[i].locale);
        f->SetLangEnglishName(files[i].english);
        f->SetLangLocalizedName(files[i].localized);
        f->SetIsNative(files[i].native);
        // The language indexes run against the list order, as 2, 1, 0, so a lookup that confused
        // the two would be found out: language index 2 sits at position 0.
        f->SetLangIndex(2 - i);
        list.Add(f);
    }
    EXPECT_EQ(list.GetNativeItem(), list.Items(1));
    EXPECT_EQ(list.IndexByLangID(0x040C), 2);
    EXPECT_EQ(list.IndexByLangID(0x0410), -1);
    EXPECT_EQ(list.IndexByLangIndex(2), 0);
    EXPECT_EQ(list.IndexByEnglishName(u"fRENCH"), 2);
    EXPECT_EQ(list.IndexByLocalizedName(u"DEUTSCH"), 0);
    // Only A..Z fold.
    EXPECT_EQ(list.IndexByLocalizedName(u"FRAN\u00c7AIS"), -1);
}

// ---- the project ----

class LangFileProjectTest : public ::testing::Test {
  protected:
    // A new pair of files for each test, so one test can save, lock or replace them without effect
    // on the next.
    void SetUp() override {
        native = CopyLangFixture(dir, "v7_native.lng", "App.ntv.lng");
        german = CopyLangFixture(dir, "v5_german.lng", "App.deu.lng");
    }
    // A language file with its own language and base, translating SHello only.
    UnicodeString WriteLanguage(const std::string& name, uint16_t locale, uint16_t basedOn,
                                const char16_t* hello) {
        auto f = TLangFile::CreateInMem();
        f->SetFileName(dir.UnicodePath(name));
        f->SetLocale(locale);
        f->SetBasedOnLangID(basedOn);
        TLocStorage only;
        // ID 1 and the names are those of SHello in the native file, so opening this language
        // matches the record by ID. Items that are not in the file keep the text copied from the
        // base column.
        only.AddConstant(1, u"MainUnit", u"SHello", 65000)->MainValue()->SetValue(hello);
        f->Save(&only, 0, false);
        return dir.UnicodePath(name);
    }

    TTempDir dir;
    UnicodeString native, german;
};

TEST_F(LangFileProjectTest, OpenFaultsLeaveTheProjectClosed) {
    const UnicodeString bad = dir.UnicodePath("Bad.ntv.lng");
    TBytes b = Native7();
    // Sixty bytes keep the 57-byte header, the 2-byte unit count and one byte more, so the file
    // can be opened and the fault appears while its body is loaded.
    b.resize(60);
    WriteBytes(bad, b);
    struct Case {
        UnicodeString file;
        std::string second;
    };
    const Case cases[] = {
        {dir.UnicodePath("none.lng"), "\r\nFile does not exist"},
        {german, "\r\nLanguage file is not native"},
        {bad, "\r\nInvalid file format"},
    };
    for (const Case& c : cases) {
        TLangFileProject p;
        // A good project is opened first, so the failing Open has to clear what was there before
        // and not merely refrain from adding to it.
        p.Open(native, false, false);
        EXPECT_EQ(LangFileErrorOf([&] { p.Open(c.file, false, false); }),
                  "Error opening project \"" + U8(c.file) + "\"" + c.second);
        EXPECT_EQ(p.LangFiles().Count(), 0);
        EXPECT_EQ(p.Units().Count() + p.Forms().Count() + p.ExtGroups().Count(), 0);
        EXPECT_EQ(U8(p.NativeFileName()), "");
        EXPECT_EQ(p.FormatVersion(), 0);
    }
}

TEST_F(LangFileProjectTest, OpenLockCloseAndReopen) {
    {
        TLangFileProject p;
        // The second argument marks the project as a library, and the third one asks for read-only
        // files.
        p.Open(native, true, false);
        EXPECT_TRUE(p.IsLibrary());
        EXPECT_EQ(p.FormatVersion(), 7);
        EXPECT_EQ(p.MainLangID(), 0x0409);
        EXPECT_TRUE(p.LangFiles().Items(0)->Locked());
        // Opening a second object for writing serves as a probe: it comes out read-only as long as
        // the project holds its lock.
        EXPECT_TRUE(TLangFile(native, false).ReadOnly());
        p.OpenLanguage(german, false);
        EXPECT_EQ(p.LangCount(), 2);
        EXPECT_EQ(U8(p.FindConstant(u"MainUnit", u"SHello")->Values().Items(1)->Value()), "Hallo");
        EXPECT_TRUE(TLangFile(german, false).ReadOnly());
        EXPECT_TRUE(p.Close(false));
        // Back to the native column alone.
        EXPECT_EQ(p.LangCount(), 1);
        EXPECT_FALSE(TLangFile(german, false).ReadOnly());
        // The same project object can be used again. One column and one value per item show that
        // the German column left nothing behind.
        p.Open(native, false, false);
        EXPECT_EQ(p.LangCount(), 1);
        EXPECT_EQ(p.FindConstant(u"MainUnit", u"SHello")->Values().Count(), 1);
    }
    EXPECT_FALSE(TLangFile(native, false).ReadOnly());
}

TEST_F(LangFileProjectTest, NewColumnStartsFromItsBase) {
    // The third argument is the base language. 0x0407 is the German file that is opened first,
    // while no open file has 0x0415.
    const UnicodeString swiss = WriteLanguage("App.dch.lng", 0x0807, 0x0407, u"Gr\u00fcezi");
    const UnicodeString orphan = WriteLanguage("App.ita.lng", 0x0410, 0x0415, u"Ciao");
    TLangFileProject p;
    p.Open(native, false, false);
    // The order matters, as a base has to be open before the language that copies it. The columns
    // follow the order of opening: native 0, German 1, swiss 2 and orphan 3.
    p.OpenLanguage(german, false);
    p.OpenLanguage(swiss, false);
    p.OpenLanguage(orphan, false);
    const TLocConstant* sl = p.FindConstant(u"MainUnit", u"SLong");
    // Not in either file: the swiss column copied the German column, the other column 0.
    EXPECT_EQ(U8(sl->Values().Items(2)->Value()), "Langer Text");
    EXPECT_EQ(U8(sl->Values().Items(3)->Value()), U8(kLong));
    EXPECT_EQ(U8(p.FindConstant(u"MainUnit", u"SHello")->Values().Items(2)->Value()),
              "Gr\u00fcezi");

    // Starts as false, so that true afterwards is known to come from the call.
    bool allow = false;
    EXPECT_TRUE(p.CloseLanguage(1, allow));
    EXPECT_TRUE(allow);
    // Closing column 1 moves the later ones down. List positions, language indexes, locales and
    // values have to shift together, or texts would appear under the wrong language.
    ASSERT_EQ(p.LangFiles().Count(), 3);
    EXPECT_EQ(p.LangFiles().Items(1)->FileName(), swiss);
    EXPECT_EQ(p.LangFiles().Items(1)->LangIndex(), 1);
    EXPECT_EQ(p.LangFiles().Items(2)->LangIndex(), 2);
    EXPECT_EQ(p.GetLocale(1), 0x0807);
    EXPECT_EQ(U8(p.FindConstant(u"MainUnit", u"SHello")->Values().Items(1)->Value()),
              "Gr\u00fcezi");
    // Column 0 holds the native text that the other columns are matched against, so closing it is
    // refused, with the storage's own error class.
    EXPECT_THROW(p.CloseLanguage(0, allow), ELocStorageError);
}

TEST_F(LangFileProjectTest, FailedLanguageOpenKeepsTheColumnsAndTheCause) {
    TLangFileProject p;
    p.Open(native, false, false);
    p.OpenLanguage(german, false);
    const UnicodeString bad = dir.UnicodePath("App.bad.lng");
    TBytes b = ReadBytes(german);
    // With three bytes cut off the end, the header and almost all of the body are still valid. The
    // load therefore fails late, when the column for the new language already exists, and both
    // that column and the file entry have to go again.
    b.resize(b.size() - 3);
    WriteBytes(bad, b);
    EXPECT_EQ(LangFileErrorOf([&] { p.OpenLanguage(bad, false); }),
              "Could not load language file\r\nInvalid file format");
    EXPECT_EQ(p.LangCount(), 2);
    EXPECT_EQ(p.LangFiles().Count(), 2);
    EXPECT_FALSE(TLangFile(bad, false).ReadOnly()); // not left locked
}

TEST_F(LangFileProjectTest, SaveLanguage) {
    TLangFileProject p;
    p.Open(native, false, false);
    p.OpenLanguage(german, false);
    p.FindConstant(u"MainUnit", u"SHello")->Values().Items(1)->SetValue(u"Servus");
    TLangFile* de = p.LangFiles().Items(1);
    de->SetModified(true);
    EXPECT_TRUE(p.SaveLanguage(1));
    // TLangFile::Save leaves this flag set, so it is the project that clears it after a successful
    // save.
    EXPECT_FALSE(de->Modified());
    TLangFile check(german, true);
    // The native file's format (it has groups, so 7) and version.
    EXPECT_EQ(check.FormatVersion(), 7);
    EXPECT_EQ(check.Version(), 3);
    // The version stayed 3, so the modified file counts one more build.
    EXPECT_EQ(check.Build(), 8u);
    // The native items and a German column have to exist before the saved file can be loaded,
    // since its records are matched against them.
    TLocStorage again;
    TLangFile n(native, true);
    n.Load(&again, -1, {});
    again.AddLanguage(0, 0x0407);
    check.Load(&again, 1, {});
    EXPECT_EQ(U8(again.FindConstant(u"MainUnit", u"SHello")->Values().Items(1)->Value()), "Servus");

    // A file opened read-only is skipped, and the caller is told so.
    TLangFileProject q;
    q.Open(native, false, true);
    const UnicodeString swiss = WriteLanguage("App.dch.lng", 0x0807, 0x0407, u"Hoi");
    const TBytes before = ReadBytes(swiss);
    q.OpenLanguage(swiss, true);
    TLangFile* ch = q.LangFiles().Items(1);
    // The skipped file has version 0 against the native 3, and build 5 is easy to recognise. A
    // header updated before the skip would show in either number.
    ch->SetBuild(5);
    ch->SetModified(true);
    EXPECT_FALSE(q.SaveLanguage(1));
    EXPECT_EQ(ReadBytes(swiss), before);
    // Nothing of the skipped file changed: not the native version, not its build, and it is
    // still to be saved.
    EXPECT_TRUE(ch->Modified());
    EXPECT_EQ(ch->Version(), 0);
    EXPECT_EQ(ch->Build(), 5u);
}

TEST_F(LangFileProjectTest, ExternalGroupsRaiseAnOldNativeFormat) {
    // A native file of format 6 over a storage that has groups: the language file becomes 7.
    TLangFileProject p;
    p.Open(native, false, false);
    // This lowers the format of the object and not of the file on disk. The storage still has the
    // Reports group that was loaded from it, and the group alone has to bring the German file to
    // 7.
    p.LangFiles().Items(0)->SetFormatVersion(6);
    p.OpenLanguage(german, false);
    EXPECT_TRUE(p.SaveLanguage(1));
    EXPECT_EQ(TLangFile(german, true).FormatVersion(), 7);
}

// A bare file name (as a folder search gives it) is taken from the native file's folder, not
// from the current one.
TEST_F(LangFileProjectTest, GetLangIndexComparesFullPathsAndFindsBareNamesBesideTheNativeFile) {
    TLangFileProject p;
    p.Open(native, false, false);
    p.OpenLanguage(german, false);
    EXPECT_EQ(p.GetLangIndex(german), 1);
    // Neither the "/./" step nor the capitals in DEU may matter, so the path has to be normalised
    // and compared without regard to case.
    EXPECT_EQ(p.GetLangIndex(rtl::U(dir.Dir()) + u"/./App.DEU.lng"), 1);
    // The next check depends on this. If the current folder were the temporary one, expanding the
    // bare name there would also give the right file, and the test could not tell the two rules
    // apart.
    ASSERT_NE(rtl::ExpandFileName(u"App.deu.lng"), german) << "the test runs elsewhere";
    EXPECT_EQ(p.GetLangIndex(u"App.deu.lng"), 1);
    EXPECT_EQ(p.GetLangIndex(u"App.fra.lng"), -1);
    EXPECT_TRUE(p.LangAlreadyOpen(native));
    // The same file name in another folder is a different file, so comparing bare names would be
    // wrong here.
    EXPECT_FALSE(p.LangAlreadyOpen(dir.UnicodePath("other/App.deu.lng")));
}

TEST_F(LangFileProjectTest, LocaleOfAFile) {
    EXPECT_EQ(GetLocaleByLangFile(german), 0x0407u);
    EXPECT_EQ(GetLocaleByLangFile(native), 0x0409u);
    // A file that does not exist gives 0 instead of an exception.
    EXPECT_EQ(GetLocaleByLangFile(dir.UnicodePath("missing.lng")), 0u);
}

} // namespace

// ---- own section and language DLLs ----

namespace {

// Builds the expected block field by field: 4 signature bytes, a 32-bit version, a 16-bit locale,
// the two names behind their 16-bit lengths, DVersion, a reserved word, a 32-bit build and a
// closing zero byte. Numbers are copied straight from memory and so have the byte order of the
// machine.
TBytes OwnBlock(const char* signature, int version, uint16_t locale, const std::string& english,
                const std::u16string& localized, uint16_t dversion, uint32_t build) {
    TBytes b(signature, signature + 4);
    auto put = [&](const void* p, size_t n) {
        b.insert(b.end(), (const uint8_t*)p, (const uint8_t*)p + n);
    };
    put(&version, 4);
    put(&locale, 2);
    // The localized length counts UTF-16 units and not bytes: "Deutsch" is stored with length 7
    // and takes 14 bytes.
    const uint16_t elen = uint16_t(english.size()), llen = uint16_t(localized.size());
    put(&elen, 2);
    put(english.data(), english.size());
    put(&llen, 2);
    put(localized.data(), localized.size() * 2);
    const uint16_t reserved = 0;
    put(&dversion, 2);
    put(&reserved, 2);
    put(&build, 4);
    b.push_back(0);
    return b;
}

// Gives null both when the image has no RCDATA block and when that block lacks the name, so one
// comparison covers either case.
TResRCDataItem* RCItem(TResProcessor& rp, const UnicodeString& name) {
    auto* data = dynamic_cast<TResRCData*>(rp.GetItemByType(rtRCData));
    return data ? data->ItemByName(name) : nullptr;
}

// Header fields without a file or a storage are enough, since SaveOwnSection takes the block's
// locale, names, version and build from the object.
std::unique_ptr<TLangFile> GermanHeader() {
    auto f = TLangFile::CreateInMem();
    f->SetVersion(4);
    f->SetBuild(9);
    f->SetLocale(0x0407);
    f->SetLangEnglishName(u"German");
    f->SetLangLocalizedName(u"Deutsch");
    return f;
}

} // namespace

TEST(LangFileOwnSection, WrittenBlocksAndTheKeptVersion) {
    TResProcessor rp;
    auto f = GermanHeader();
    // With true as the third argument both blocks are written, equal except for their signatures.
    // DVersion 6 comes from the call and not from the file object.
    f->SaveOwnSection(rp, 6, true, false);
    ASSERT_NE(RCItem(rp, LL_SECTIONNAME), nullptr);
    EXPECT_EQ(RCItem(rp, LL_SECTIONNAME)->Data().Bytes(),
              OwnBlock("LDLL", 4, 0x0407, "German", u"Deutsch", 6, 9));
    EXPECT_EQ(RCItem(rp, LE_SECTIONNAME)->Data().Bytes(),
              OwnBlock("VEXE", 4, 0x0407, "German", u"Deutsch", 6, 9));
    // An existing block keeps its version unless asked, and takes every other field.
    f->SetVersion(5);
    f->SetBuild(1);
    f->SetLangEnglishName(u"Swiss German");
    // The block still says version 4 although the object now has 5, while the name, DVersion and
    // build are replaced. The call after it passes true at the end and brings the version to 5.
    f->SaveOwnSection(rp, 7, false, false);
    EXPECT_EQ(RCItem(rp, LL_SECTIONNAME)->Data().Bytes(),
              OwnBlock("LDLL", 4, 0x0407, "Swiss German", u"Deutsch", 7, 1));
    f->SaveOwnSection(rp, 7, false, true);
    EXPECT_EQ(RCItem(rp, LL_SECTIONNAME)->Data().Bytes(),
              OwnBlock("LDLL", 5, 0x0407, "Swiss German", u"Deutsch", 7, 1));
}

TEST(LangFileOwnSection, ValidityAndStoredDVersion) {
    struct Case {
        const char* name;
        TBytes block; // empty: no item at all
        bool valid;
        // The value 99 is put into the output beforehand, so finding it again means that the call
        // stored nothing there.
        uint16_t dversion;
    };
    TBytes full = OwnBlock("LDLL", 1, 9, "E", u"E", 4, 0);
    // The last 9 bytes are 2 for DVersion, 2 reserved, 4 for the build and the closing zero. Such
    // a block still counts as valid but gives no DVersion.
    TBytes shortBlock(full.begin(), full.end() - 9); // ends after the names
    const Case cases[] = {
        {"none", {}, false, 99},
        {"other signature", OwnBlock("VEXE", 1, 9, "E", u"E", 4, 0), false, 99},
        {"full", full, true, 4},
        {"ends after the names", shortBlock, true, 99},
        {"signature only", TBytes(full.begin(), full.begin() + 4), true, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TResProcessor rp;
        // The RCDATA block is added even for the case "none", which therefore tests a block
        // without the item. The processor used after the loop has no block of that type.
        auto* data = static_cast<TResRCData*>(rp.AddBlock(std::make_unique<TResRCData>(&rp)));
        if (!c.block.empty())
            data->Add(LL_SECTIONNAME, false)->Data().WriteBytes(c.block);
        uint16_t dversion = 99;
        EXPECT_EQ(TLangFile::IsValidDll(rp, dversion), c.valid);
        EXPECT_EQ(dversion, c.dversion);
    }
    TResProcessor empty;
    uint16_t dversion = 1;
    EXPECT_FALSE(TLangFile::IsValidDll(empty, dversion));
}

class LangDllTest : public LangFileProjectTest {
  protected:
    // The native project and the German file, as a language DLL build finds them.
    void OpenGerman(TLangFileProject& p) {
        // Both files are opened read-only, which is enough because a build reads the translation
        // from the storage and writes just the DLL.
        p.Open(native, false, true);
        p.OpenLanguage(german, true);
    }
    UnicodeString exe = lftest::FixturePath("langfile/native64.exe");
};

TEST_F(LangDllTest, BuiltDllCarriesTheTranslationAndItsOwnBlock) {
    TLangFileProject p;
    OpenGerman(p);
    TLangFile* de = p.LangFiles().Items(1);
    const UnicodeString dll = dir.UnicodePath("App.deu");
    // Starts from the executable's resources, puts in the texts of the German column and writes
    // the result as a DLL. The last argument turns on the comparison between the native texts of
    // the storage and those of the executable, which agree here.
    de->CreateLDLL(0, dll, exe, &p, true);
    EXPECT_FALSE(de->NativeExeMismatch());
    TResProcessor rp;
    rp.LoadPEFile(dll);
    auto* strings = dynamic_cast<TResString*>(rp.GetItemByType(rtString));
    ASSERT_NE(strings, nullptr);
    // Keyed by string ID, which ties a constant of the language file to the string table; SHello
    // has 65000 there. String 100 belongs to no constant, so its text has to pass through
    // unchanged.
    const struct {
        int id;
        std::u16string text;
    } expected[] = {
        {65000, u"Hallo"},
        // Older than the native text: not translated, the native text goes in.
        {65001, kLong},
        {64999, u"klein"},
        // Not in the German file: the copy of the native column has version -1.
        {64998, u"\u20ac and \u00e4"},
        {100, u"Only in the executable"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        ASSERT_NE(strings->ItemById(e.id), nullptr);
        EXPECT_EQ(U8(strings->ItemById(e.id)->Data()), U8(e.text));
    }
    ASSERT_NE(RCItem(rp, LL_SECTIONNAME), nullptr);
    // The native block keeps its version (CreateLDLL does not update it) and its DVersion;
    // locale, names and build are the German file's.
    EXPECT_EQ(RCItem(rp, LL_SECTIONNAME)->Data().Bytes(),
              OwnBlock("LDLL", 3, 0x0407, "German", u"Deutsch", 6, 7));
    // The executable's own block and its linked languages belong to the program and are left out
    // of the language DLL.
    EXPECT_EQ(RCItem(rp, LE_SECTIONNAME), nullptr);
    EXPECT_EQ(RCItem(rp, u"VDR_LOC_LANGS_"), nullptr);
    ASSERT_NE(RCItem(rp, u"TFORM1"), nullptr);
    // Button1's caption is translated, the form's own caption is not (the German value was of
    // another type); in a Unicode project both are written as UTF-16 strings.
    TBytes form;
    // Takes a std::string so that literals containing zero bytes can come with an explicit length;
    // a plain literal would end at its first zero.
    auto text = [&](const std::string& s) { form.insert(form.end(), s.begin(), s.end()); };
    // In the binary form format 0x12 introduces a UTF-16 string. A 32-bit count of characters
    // follows, then two bytes for each character.
    auto wide = [&](const std::u16string& w) {
        form.push_back(0x12);
        const uint32_t n = uint32_t(w.size());
        form.insert(form.end(), (const uint8_t*)&n, (const uint8_t*)&n + 4);
        form.insert(form.end(), (const uint8_t*)w.data(), (const uint8_t*)(w.data() + w.size()));
    };
    // Names are preceded by their length byte. The literals are split after some escapes because a
    // letter from A to F right behind one, as in "Form1" or "Caption", would be read as a further
    // hex digit.
    text("TPF0\x06TForm1\x05"
         "Form1\x07"
         "Caption");
    wide(u"Main window");
    // The leading zero ends the form's own properties and Button1 follows as its first child. The
    // length is 1 + 8 + 8 + 8 = 25, each name counted with its length byte.
    text(std::string("\0\x07TButton\x07"
                     "Button1\x07"
                     "Caption",
                     25));
    wide(u"&Gut");
    // The first two zeros end Button1's properties and its empty child list. Tag is an 8-bit
    // integer, type 2 with the value 0x2a, which is 42. The last three zeros end Edit1's
    // properties, its children and the form's children, so the length is 2 + 6 + 6 + 4 + 2 + 3 =
    // 23.
    text(std::string("\0\0\x05TEdit\x05"
                     "Edit1\x03Tag\x02\x2a\0\0\0",
                     23));
    EXPECT_EQ(RCItem(rp, u"TFORM1")->Data().Bytes(), form);

    // Shown as they are: the untranslated column text goes in.
    de->SetAttribute(LF_ATTR_SHOW_UNTRANSLATED, true);
    p.FindConstant(u"MainUnit", u"SLong")->Values().Items(1)->SetValue(u"Alt");
    de->CreateLDLL(0, dll, exe, &p, true);
    TResProcessor again;
    again.LoadPEFile(dll);
    EXPECT_EQ(U8(dynamic_cast<TResString*>(again.GetItemByType(rtString))->ItemById(65001)->Data()),
              "Alt");
}

TEST_F(LangDllTest, SyncCheckNotesTheLastDifferingNativeText) {
    TLangFileProject p;
    OpenGerman(p);
    // The storage now says "lower-case", while the string in the executable still says "lower
    // case".
    p.FindConstant(u"Other", u"sLower")->MainValue()->SetValue(u"lower-case");
    TLangFile* de = p.LangFiles().Items(1);
    // With false as the last argument the texts are not compared, so the difference is not noted.
    de->CreateLDLL(0, dir.UnicodePath("App.deu"), exe, &p, false);
    EXPECT_FALSE(de->NativeExeMismatch());
    de->CreateLDLL(0, dir.UnicodePath("App.deu"), exe, &p, true);
    EXPECT_TRUE(de->NativeExeMismatch());
    // The executable's text comes first and the text of the storage second.
    EXPECT_EQ(U8(de->NativeExeMismatchText()), "lower case\r\nlower-case");
}

TEST_F(LangDllTest, InvalidNativeImageRaisesAndKeepsTheOldDll) {
    TLangFileProject p;
    OpenGerman(p);
    TLangFile* de = p.LangFiles().Items(1);
    const UnicodeString dll = dir.UnicodePath("App.deu");
    // Three bytes that are no DLL serve as a mark: if they are still there, the failed build did
    // not touch the target.
    WriteBytes(dll, TBytes{'o', 'l', 'd'});
    // This executable has no library block of its own, and the validity check insists on one.
    EXPECT_EQ(LangFileErrorOf(
                  [&] { de->CreateLDLL(0, dll, lftest::FixturePath("pe/app64.exe"), &p, false); }),
              "Can't create DLL. The native DLL is invalid");
    // The wording is left open. It matters that a native image that does not exist raises the
    // language-file error, which the caller can handle like the others.
    EXPECT_NE(
        LangFileErrorOf([&] { de->CreateLDLL(0, dll, dir.UnicodePath("missing.exe"), &p, false); }),
        "");
    EXPECT_EQ(ReadBytes(dll), (TBytes{'o', 'l', 'd'}));
    // Without the check the image needs no block, and gets one.
    de->SetCheckDllValidity(false);
    // A null storage is accepted here, so the build puts in no translated texts but still adds the
    // block. There was no earlier DVersion to keep, hence DefDVersion.
    de->CreateLDLL(0, dll, lftest::FixturePath("pe/app64.exe"), nullptr, false);
    TResProcessor rp;
    rp.LoadPEFile(dll);
    uint16_t dversion = 0;
    EXPECT_TRUE(TLangFile::IsValidDll(rp, dversion));
    EXPECT_EQ(dversion, DefDVersion);
}

TEST_F(LangDllTest, ReadOnlyTargetsAreNotReplaced) {
    // Each writer meets a target whose read-only attribute was set after the file was opened.
    struct Case {
        const char* name;
        std::function<void(TLangFileProject&, const UnicodeString&)> act;
    };
    const Case cases[] = {
        {"save", [](TLangFileProject& p,
                    const UnicodeString&) { p.LangFiles().Items(1)->Save(&p, 1, false); }},
        {"header", [](TLangFileProject& p,
                      const UnicodeString& target) { p.LangFiles().Items(1)->SaveHeader(target); }},
        {"stream",
         [](TLangFileProject& p, const UnicodeString& target) {
             // Two bytes will do, because the target has to be refused whatever the stream holds.
             rtl::TMemoryStream m(TBytes{'L', 'F'});
             p.LangFiles().Items(1)->SaveLFStreamToFile(m, target);
         }},
        {"dll",
         [this](TLangFileProject& p, const UnicodeString& target) {
             p.LangFiles().Items(1)->CreateLDLL(0, target, exe, &p, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLangFileProject p;
        p.Open(native, false, true);
        // Opened for writing, so that the refusal comes from the attribute of the target and not
        // from the check for files opened as read-only.
        p.OpenLanguage(german, false);
        // The language file itself, another language file, or an old DLL.
        const std::string name = c.name;
        const UnicodeString target = name == "save" ? german
                                     : name == "header"
                                         ? CopyLangFixture(dir, "v5_german.lng", "Other.deu.lng")
                                         : dir.UnicodePath("App.deu");
        // The save and header targets exist already. The stream case creates the old DLL, and the
        // dll case meets that same file again.
        if (!rtl::FileExists(target))
            WriteBytes(target, TBytes{'o', 'l', 'd'});
        const TBytes before = ReadBytes(target);
        ASSERT_TRUE(rtl::SetFileReadOnly(target, true));
        // Searching backwards from position 0 tests for a prefix, so the message is fixed up to
        // the full file name and the rest of it is left open.
        EXPECT_EQ(LangFileErrorOf([&] {
                      c.act(p, target);
                  }).rfind("Cannot create file \"" + U8(rtl::ExpandFileName(target)) + "\"", 0),
                  0u);
        EXPECT_EQ(ReadBytes(target), before);
        // Cleared again, so that the read-only state does not carry over into the next case, which
        // may use the same target.
        ASSERT_TRUE(rtl::SetFileReadOnly(target, false));
    }
}

TEST_F(LangDllTest, LoadedModuleTakesTheLanguageInMemory) {
    TLangFileProject p;
    OpenGerman(p);
    const TBytes image = ReadBytes(exe);
    // The module is made from bytes in memory, so the update below changes the loaded resources
    // and no file on disk.
    win::HMODULE module = win::LoadModuleFromImage(u"native64.exe", image.data(), image.size());
    ASSERT_NE(module, nullptr);
    p.LangFiles().Items(1)->UpdateResources(reinterpret_cast<uintptr_t>(module), &p, false);
    EXPECT_EQ(U8(win::LoadStr(module, 65000)), "Hallo");
    EXPECT_EQ(U8(win::LoadStr(module, 100)), "Only in the executable");
    // The executable's own block and its linked languages are gone; the library block stays.
    EXPECT_EQ(win::FindResource(module, win::TResId::Of(LE_SECTIONNAME), win::TResId::Of(10)),
              nullptr);
    EXPECT_EQ(win::FindResource(module, win::TResId::Of(u"VDR_LOC_LANGS_"), win::TResId::Of(10)),
              nullptr);
    EXPECT_NE(win::FindResource(module, win::TResId::Of(LL_SECTIONNAME), win::TResId::Of(10)),
              nullptr);
    win::FreeLibrary(module);

    // The validity rule holds for a loaded module as it does for a file: without the library block
    // the update is refused with the same message.
    const TBytes plain = ReadBytes(lftest::FixturePath("pe/app64.exe"));
    module = win::LoadModuleFromImage(u"app64.exe", plain.data(), plain.size());
    EXPECT_EQ(LangFileErrorOf([&] {
                  p.LangFiles().Items(1)->UpdateResources(reinterpret_cast<uintptr_t>(module), &p,
                                                          false);
              }),
              "Can't create DLL. The native DLL is invalid");
    win::FreeLibrary(module);
}

TEST(LangFileStreams, HeaderPositionAndWholeFileStreams) {
    TTempDir dir;
    const TBytes plain = Native7();
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        rtl::TMemoryStream stream(compressed ? Compressed(plain) : plain);
        auto f = TLangFile::CreateInMem();
        // 2+2+4+4+2+2 + (2+7) + (2+14) + 2+2+4+4+4: the header of the golden file.
        EXPECT_EQ(f->LoadHeaderFromStream(stream, true), 57);
        EXPECT_EQ(f->Version(), 0); // skipped: nothing stored
        // The test does not rewind the stream between the two calls, so the method has to start
        // from the beginning by itself. The result 57 in the compressed round also shows that
        // positions count uncompressed bytes.
        EXPECT_EQ(f->LoadHeaderFromStream(stream, false), 57);
        EXPECT_EQ(f->Version(), 3);

        // The flag of the object decides how the file is written, not the stream handed over,
        // which is plain in both rounds.
        f->SetCompressed(compressed);
        rtl::TMemoryStream source(plain);
        const UnicodeString path = dir.UnicodePath("s.lng");
        f->SaveLFStreamToFile(source, path);
        const TBytes onDisk = ReadBytes(path);
        EXPECT_EQ(onDisk.size() >= 5 && std::memcmp(onDisk.data(), "LZV00", 5) == 0, compressed);
        rtl::TMemoryStream back;
        // Loading gives plain bytes back in either form, so a caller does not need to know how the
        // file is stored.
        f->LoadLFStreamFromFile(back, path);
        EXPECT_EQ(back.Bytes(), plain);
    }
}
