// Writes the seed inputs that the fixtures do not hold as they stand, made by the project's own
// writers: LZ streams of the fixtures, compact strings, storage values, a registry file and
// tables with their memo files.
// Usage: seeds FIXTURES_DIR CORPUS_DIR (one folder per harness below CORPUS_DIR).
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/win/Registry.h"
#include "runtime/LocCommon.h"
#include "runtime/LocStorage.h"
#include "vprocs/vbase.h"
#include "vprocs/vcompress.h"

namespace fs = std::filesystem;
using namespace idiomatix;

namespace {

fs::path corpus;

// The file lands in corpus/harness/name, with the folders made on demand. A later seed of the same
// name in the same harness folder replaces the earlier one.
void Save(const std::string& harness, const std::string& name, const rtl::TBytes& bytes) {
    fs::create_directories(corpus / harness);
    std::ofstream(corpus / harness / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Puts the setting bytes in front of the payload, in the order in which the harness takes them off
// again.
rtl::TBytes Prefixed(std::initializer_list<uint8_t> settings, const rtl::TBytes& rest) {
    rtl::TBytes out(settings);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

void LzvSeeds(const fs::path& fixtures) {
    for (const auto& entry : fs::recursive_directory_iterator(fixtures)) {
        if (!entry.is_regular_file())
            continue;
        rtl::TMemoryStream src(rtl::ReadFileBytes(rtl::Utf8ToUnicode(entry.path().string()))),
            packed;
        vprocs::LZVCompressStream(src, packed);
        const std::string name = entry.path().filename().string() + ".lzv";
        Save("lzv", name, packed.Bytes());
        // The check looks at the direct parent folder alone: pe/a.dll seeds both harnesses, while
        // pe/sub/a.dll seeds just the first.
        if (entry.path().parent_path().filename() == "pe")
            Save("pe_image", name, packed.Bytes());
    }
}

void StringSeeds() {
    // The texts cover the empty string, a short one, one of 200 characters, and two characters
    // outside ASCII that become four bytes in UTF-8.
    const UnicodeString texts[] = {u"", u"Caption", UnicodeString(200, u'x'), u"\u0416\u00e9"};
    // The number v goes to the writers as their version and into the setting byte as its low three
    // bits. Bit 3 marks the wide form, so v = 5 gives setting 5 for the narrow stream and 13 for
    // the wide one.
    for (uint16_t v = 0; v < 8; ++v) {
        rtl::TMemoryStream ansi, wide;
        for (const UnicodeString& t : texts) {
            SaveMyAnsiStrToStream(ansi, rtl::UnicodeToUtf8(t), v);
            SaveMyWideStrToStream(wide, t, v);
        }
        Save("compact_string", "ansi" + std::to_string(v), Prefixed({uint8_t(v)}, ansi.Bytes()));
        Save("compact_string", "wide" + std::to_string(v),
             Prefixed({uint8_t(v | 8)}, wide.Bytes()));
    }
}

void ValueSeeds() {
    const std::pair<TLocValueType, const char16_t*> values[] = {
        {ptString, u"Hello"}, {ptInteger, u"-42"}, {ptFloat, u"1.5"}, {ptStringList, u"a\r\nb"}};
    for (const auto& [type, text] : values)
        for (int ver : {3, 5, 7}) {
            // The list is made for one value type and has its first item from the start, so
            // Items(0) can be used without adding anything.
            TLocValueList list(type);
            list.Items(0)->SetValue(text);
            rtl::TMemoryStream s;
            // The value is saved twice so that the harness, which reads values until the stream
            // ends, goes round its loop more than once.
            list.Items(0)->SaveValueToStream(s, ver);
            list.Items(0)->SaveValueToStream(s, ver);
            // The harness takes the version modulo 16, so 3, 5 and 7 reach the reader unchanged.
            Save("value_stream", std::to_string(int(type)) + "_" + std::to_string(ver),
                 Prefixed({uint8_t(type), uint8_t(ver)}, s.Bytes()));
        }
}

void RegistrySeed() {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/registry-seed-XXXXXX";
    if (!mkdtemp(folder))
        return;
    // Points the registry at the temporary folder before reg exists, so the sample keys go there.
    setenv("VP_REGISTRY_DIR", folder, 1);
    win::TRegistry reg;
    reg.OpenKey(u"\\Software\\Fuzz\\Settings", true);
    // Quotes, a backslash and a control character give the reader text that cannot stand in a
    // quoted string without escapes.
    reg.WriteString(u"Name", u"with \"quotes\" and \\ and \u0001");
    reg.WriteExpandString(u"Path", u"%HOME%\\x");
    reg.WriteInteger(u"Count", -7);
    const uint8_t bytes[] = {0, 1, 0xFE, 0xFF};
    reg.WriteBinaryData(u"Data", bytes, sizeof bytes);
    reg.OpenKey(u"\\Software\\Fuzz\\Other Key", true);
    reg.WriteBool(u"Flag", true);
    const std::string file = std::string(folder) + "/HKEY_CURRENT_USER.reg";
    // The file is read while reg is still alive, so this relies on each write having reached the
    // disk by then.
    Save("registry", "sample.reg", rtl::ReadFileBytes(rtl::Utf8ToUnicode(file)));
    fs::remove_all(folder);
}

// A table of every field type with a few records, its file and memo file as one input
// (settings byte, table length, table, memo) of the table harness.
void TableSeed(const char* name, int version, int blockSize, int records) {
    char folder[] = "/tmp/vbase-seed-XXXXXX";
    if (!mkdtemp(folder))
        return;
    {
        // The inner block ends the table's life before its two files are read back and the folder
        // is removed.
        vprocs::TVTable t;
        t.SetDatabaseName(rtl::Utf8ToUnicode(folder));
        t.SetTableName(u"t.lr");
        // The block size is set before CreateTable so that it applies to the memo file made there.
        t.SetMemoBlockSize(blockSize);
        t.Fields().NewField("ID", vprocs::dtAutoInc, 0);
        t.Fields().NewField("Name", vprocs::dtString, 20);
        t.Fields().NewField("Wide", vprocs::dtWideString, 10);
        t.Fields().NewField("Small", vprocs::dtSmallint, 0);
        t.Fields().NewField("Int", vprocs::dtInteger, 0);
        t.Fields().NewField("Flag", vprocs::dtBoolean, 0);
        t.Fields().NewField("Real", vprocs::dtFloat, 0);
        t.Fields().NewField("When", vprocs::dtDateTime, 0);
        t.Fields().NewField("Text", vprocs::dtMemo, 0);
        t.Fields().NewField("WText", vprocs::dtWideMemo, 0);
        t.Fields().NewField("Data", vprocs::dtBlob, 0);
        t.CreateTable(version);
        t.Open();
        t.SetInfoText(u"info");
        // Small, Flag, Real, When and Data are left unset, so the records also hold fields without
        // a value. Text grows by 90 characters a record, from an empty memo at i = 0 to 270 at i =
        // 3, which no longer fits a block of 40 bytes.
        for (int i = 0; i < records; ++i) {
            t.Append();
            t.FieldByName("Name")->SetAsString("name " + std::to_string(i));
            t.FieldByName("Wide")->SetAsWideString(u"\u0416x");
            t.FieldByName("Int")->SetAsInteger(i * 1000);
            t.FieldByName("Text")->SetAsString(std::string(size_t(i * 90), 'm'));
            t.FieldByName("WText")->SetAsWideString(u"wide memo");
            t.Post();
        }
        // Deleting the second record leaves a record chain with a removed entry in the middle.
        // Smaller tables stay as they were appended.
        if (records > 2) {
            t.First();
            t.Next();
            t.Delete();
        }
        t.Close();
    }
    const rtl::TBytes table = rtl::ReadFileBytes(rtl::Utf8ToUnicode(std::string(folder) + "/t.lr"));
    const rtl::TBytes memo = rtl::ReadFileBytes(rtl::Utf8ToUnicode(std::string(folder) + "/t.mem"));
    // The length goes low byte first, so a table of 0x1234 bytes gives 0x34, 0x12. Two bytes carry
    // lengths up to 65535; the harness splits table from memo by this number.
    rtl::TBytes input = Prefixed({0, uint8_t(table.size()), uint8_t(table.size() >> 8)}, table);
    input.insert(input.end(), memo.begin(), memo.end());
    Save("vbase", name, input);
    fs::remove_all(folder);
}

void TableSeeds() {
    // The three cases are a table without records, one whose memos spill over small blocks, and
    // one of format version 3. The last two have more than two records, so both also go through
    // the delete.
    TableSeed("empty", 1, 64, 0);
    TableSeed("records", 1, 40, 4);
    TableSeed("records3", 3, 256, 3);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    // Save builds its paths from corpus, so it must be set before the first seed is written.
    corpus = argv[2];
    LzvSeeds(argv[1]);
    StringSeeds();
    ValueSeeds();
    RegistrySeed();
    TableSeeds();
    return 0;
}
