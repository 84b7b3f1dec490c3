// Table engine: file layouts, memo chains, field values, the table's operations, damaged files.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/UString.h"
#include "vbase_support.h"
#include "vprocs/vbase.h"

using namespace vprocs;
using namespace vbase_test;
using rtl::U;

namespace {

// One field for MakeTable. The size counts for the string types; the other types are given 0 here
// and take their width from the type, as DescriptionsFollowTheirType shows for a wide memo, whose
// given size of 20 becomes 0.
struct TFieldSpec {
    const char* name;
    TVDataType type;
    int size;
};

// Creates a table with the given fields in a scratch folder and opens it.
std::unique_ptr<TVTable> MakeTable(const TScratch& dir, const char* name,
                                   std::initializer_list<TFieldSpec> fields, int blockSize = 256,
                                   bool open = true) {
    // The fields and the memo block size have to be set before CreateTable, which fixes both in
    // the files. With open set to false the table stays closed, so a test can look at or patch the
    // bare files before the first Open. A block size of 40 leaves 26 bytes of data per block after
    // the 14-byte block header, which makes even short texts span several blocks.
    auto t = std::make_unique<TVTable>();
    t->SetDatabaseName(dir.Dir());
    t->SetTableName(U(name));
    t->SetMemoBlockSize(blockSize);
    for (const TFieldSpec& f : fields)
        t->Fields().NewField(f.name, f.type, f.size);
    t->CreateTable(1);
    if (open)
        t->Open();
    return t;
}

std::unique_ptr<TVTable> NewTable(const TScratch& dir, const char16_t* name,
                                  std::initializer_list<std::pair<const char*, TVDataType>> fields,
                                  int size = 0) {
    // Unlike MakeTable, this only describes the table: no file exists until the caller runs
    // CreateTable, so locales, further fields or a memo block size can still be added. The one
    // size goes to each field in the list.
    auto t = std::make_unique<TVTable>();
    t->SetDatabaseName(dir.Dir());
    t->SetTableName(name);
    for (const auto& [fieldName, type] : fields)
        t->Fields().NewField(fieldName, type, size);
    return t;
}

void AppendText(TVTable& t, const char* field, const AnsiString& value) {
    // Fields other than the named one keep what Append gives a new record, which is the table's
    // defaults. After Post the new record is the current one, so callers can read its ID straight
    // away.
    t.Append();
    t.FieldByName(field)->SetAsString(value);
    t.Post();
}

} // namespace

// ---------------------------------------------------------------- layouts

TEST(VBaseFormat, NewRepositoryTableHasTheDocumentedSizes) {
    // A new table holds its 135-byte header, one 109-byte descriptor and slot 0 with the defaults.
    // With one autoincrement field a slot takes 18 + 4 = 22 bytes, so the data starts at 135 + 109
    // = 244 and the file ends at 244 + 22 = 266. The memo file is a 61-byte header with no block
    // yet. The table keeps its extension .lr, while the memo file takes the same base name with
    // .mem.
    TScratch dir;
    auto t = MakeTable(dir, "default.lr", {{"WordID", dtAutoInc, 0}}, 40, false);
    const TBytes table = ReadAll(dir.File("default.lr"));
    const TBytes memo = ReadAll(dir.File("default.mem"));
    EXPECT_EQ(table.size(), 266u);
    EXPECT_EQ(memo.size(), 61u);
    EXPECT_EQ(std::string(table.begin(), table.begin() + 3), "vtb");
    EXPECT_EQ(GetU16(table, 3), 6);
    EXPECT_EQ(GetU16(table, 82), 22); // RecSize
    EXPECT_EQ(GetU16(table, 84), 1);  // FieldCount
    EXPECT_EQ(GetI32(table, 102), 1); // DBVersion
    // The memo header has its version at offset 0 and the block size at 12. Storing the block size
    // matters because later tests open a table through an object that was never told it.
    EXPECT_EQ(GetI32(memo, 0), 1);
    EXPECT_EQ(GetI32(memo, 12), 40);
    const auto report = Checked(dir.File("default.lr"));
    EXPECT_EQ(report["dataStart"], 244);
}

TEST(VBaseFormat, SlotOffsetsFollowTheDescriptors) {
    // Two descriptors put the data at 135 + 2 * 109 = 353. A slot takes 18 bytes of header, 4 for
    // the number and 4 for the memo's block number, 26 in all, so slot 1 starts at 353 + 26 = 379
    // and its ID sits at 379 + 18 = 397. The defaults in slot 0 are why the file holds two slots
    // after a single Append.
    TScratch dir;
    auto t = MakeTable(dir, "pair", {{"ID", dtAutoInc, 0}, {"Text", dtWideMemo, 0}});
    EXPECT_EQ(t->Header().RecSize, 26);
    EXPECT_EQ(t->DataPosStart(), 353);
    t->Append();
    t->FieldByName("Text")->SetAsWideString(u"\u00e9t\u00e9");
    t->Post();
    t->Close();
    const TBytes table = ReadAll(dir.File("pair.vdb"));
    ASSERT_EQ(table.size(), 353u + 2 * 26);
    EXPECT_EQ(GetI32(table, 379 + 18), 1); // ID of record 1 at offset 379
    const auto report = Checked(dir.File("pair.vdb"));
    EXPECT_EQ(report["records"][0]["values"]["Text"], "\u00e9t\u00e9");
}

TEST(VBaseFormat, LongFieldNamesAreCutAndVersionThreeFilesOpen) {
    TScratch dir;
    // A descriptor has room for 30 name bytes behind a length byte, so of these 35 letters 30 come
    // back.
    const std::string longName(35, 'n');
    auto t =
        MakeTable(dir, "old", {{longName.c_str(), dtInteger, 0}, {"K", dtString, 10}}, 256, false);
    // This changes only the object in memory, since the files were created before it. Open reads
    // the descriptors anew, so the flag that counts is the byte patched in below.
    t->Fields()[1]->SetMemoryIndex(true);
    // Rewrite as a version-3 file: memory-index flag set, lock counters present in the bytes.
    TBytes raw = ReadAll(dir.File("old.vdb"));
    // The version is at offset 3. The flag lies 103 bytes into the second descriptor, hence 135 +
    // 109 + 103 = 347, and the lock counters are at 131 and 133. A version-3 file has to be read
    // without regard to these three, so each gets a value that would show if it were used.
    PutU16(raw, 3, 3);
    raw[135 + 109 + 103] = 1;
    PutU16(raw, 131, 7);
    PutU16(raw, 133, 9);
    WriteAll(dir.File("old.vdb"), raw);
    t->Open();
    EXPECT_EQ(t->Fields()[0]->FieldName(), std::string(30, 'n'));
    EXPECT_FALSE(t->Fields()[1]->MemoryIndex());
    EXPECT_EQ(t->Header().ReadLocks, 0);
    t->LockTable({ltRead}); // such files keep no counters
    // Still the patched 7: neither 8, nor the 1 that counting up from the 0 in memory would give.
    EXPECT_EQ(GetU16(ReadAll(dir.File("old.vdb")), 131), 7);
    AppendText(*t, "K", "x"); // the first header write stores version 6
    t->Close();
    EXPECT_EQ(GetU16(ReadAll(dir.File("old.vdb")), 3), 6);
}

// Every fixed record decodes to what its encoder wrote, with the fields at the offsets of the
// format (read back here by offset, not through the layout).
TEST(VBaseFormat, EachRecordDecodesWhatItsEncoderWrote) {
    // Each number gets a value of its own, so two fields written in each other's place show up.
    // The title has its length byte at 9 and its text from 10 on, and the lock counters take the
    // last four bytes, 131 to 134.
    TVTableHeader th;
    th.Title = "title";
    th.RecCount = 11, th.TotalRecCount = 12, th.RecSize = 13, th.FieldCount = 14;
    th.FirstRec = 15, th.LastRec = 16, th.FirstEmpty = 17, th.LastEmpty = 18;
    th.DBVersion = 19, th.InfoBlock = 20, th.LastID = 21, th.ReadLocks = 22, th.WriteLocks = 23;
    const TBytes t = EncodeTableHeader(th);
    ASSERT_EQ(t.size(), 135u);
    EXPECT_EQ(std::string(t.begin(), t.begin() + 3), "vtb");
    EXPECT_EQ(t[9], 5);
    EXPECT_EQ(std::string(t.begin() + 10, t.begin() + 15), "title");
    const std::pair<size_t, int> fields[] = {{74, 11}, {78, 12},  {86, 15},  {90, 16}, {94, 17},
                                             {98, 18}, {102, 19}, {106, 20}, {110, 21}};
    for (const auto& [offset, value] : fields)
        EXPECT_EQ(GetI32(t, offset), value) << offset;
    EXPECT_EQ(GetU16(t, 82), 13);
    EXPECT_EQ(GetU16(t, 84), 14);
    EXPECT_EQ(GetU16(t, 131), 22);
    EXPECT_EQ(GetU16(t, 133), 23);
    const TVTableHeader back = DecodeTableHeader(t.data(), t.size());
    EXPECT_EQ(back.Title, "title");
    EXPECT_EQ(back.LastID, 21);
    EXPECT_EQ(back.WriteLocks, 23);
    // One byte less than 135 is an error, not a partly filled header. The descriptor below is held
    // to its 109 bytes in the same way.
    EXPECT_EQ(ExpectVBaseError([&] { DecodeTableHeader(t.data(), 134); }),
              "Error during header reading");

    // Within a descriptor the name's length byte is at 0, the size at 31, the type at 33, the
    // description's length byte at 34, the locale at 99 and the memory-index flag at 103. The size
    // 300 is 0x012C and needs both of its bytes, so a size written as one byte would be caught.
    TVFieldDescriptor d{std::string(40, 'n'), 300, dtWideString, "desc", 0x0419, 1};
    TBytes desc(109);
    EncodeFieldDescriptor(d, desc.data());
    EXPECT_EQ(desc[0], 30);
    EXPECT_EQ(GetU16(desc, 31), 300);
    EXPECT_EQ(desc[33], dtWideString);
    EXPECT_EQ(desc[34], 4);
    EXPECT_EQ(GetI32(desc, 99), 0x0419);
    EXPECT_EQ(desc[103], 1);
    const TVFieldDescriptor dback = DecodeFieldDescriptor(desc.data(), desc.size());
    EXPECT_EQ(dback.Name, std::string(30, 'n'));
    EXPECT_EQ(dback.Description, "desc");
    EXPECT_EQ(dback.Locale, 0x0419u);
    EXPECT_EQ(ExpectVBaseError([&] { DecodeFieldDescriptor(desc.data(), 108); }),
              "Error during structure reading");

    // A slot header is 18 bytes long, with the links Prior at 10 and Next at 14. The damage tests
    // further down patch records at these two places.
    TBytes rec(18);
    EncodeRecHeader({0xFFFF, 2, 3, 4, 5}, rec.data());
    EXPECT_EQ(GetU16(rec, 0), 0xFFFF);
    EXPECT_EQ(GetI32(rec, 10), 4);
    EXPECT_EQ(GetI32(rec, 14), 5);
    EXPECT_EQ(DecodeRecHeader(rec.data(), rec.size()).Prior, 4);

    // Of the 61 bytes, the block count is at 8 and the end of the free chain at 24. The memo rows
    // of the damage test count on these offsets.
    TVMemoFileHeader mh;
    mh.TotalBlockCount = 7, mh.BlockSize = 40, mh.FirstBlock = 1, mh.FirstEmpty = 2;
    mh.LastEmpty = 3;
    const TBytes m = EncodeMemoHeader(mh);
    ASSERT_EQ(m.size(), 61u);
    EXPECT_EQ(GetI32(m, 8), 7);
    EXPECT_EQ(GetI32(m, 24), 3);
    EXPECT_EQ(DecodeMemoHeader(m.data(), m.size()).BlockSize, 40);

    // A block header is 14 bytes long, with DataSize at 6 and Next at 10. In a file, block n
    // begins at 61 + BlockSize * (n - 1), because numbering starts at 1 right behind the file
    // header.
    TBytes block(14);
    EncodeBlockHeader({0, 0, 60, 9}, block.data());
    EXPECT_EQ(GetI32(block, 6), 60);
    EXPECT_EQ(GetI32(block, 10), 9);
    EXPECT_EQ(DecodeBlockHeader(block.data(), block.size()).Next, 9);
}

// ---------------------------------------------------------------- memo file

TEST(VBaseMemo, ChainsAllocateFreeAndReuseBlocks) {
    // Blocks of 40 carry 26 data bytes each after their header, so 60 bytes need three blocks: 26
    // + 26 + 8. AddMemo returns the number of the first one, and that number stands for the whole
    // value from then on.
    TScratch dir;
    TVMemoFile m;
    m.SetBlockSize(40);
    m.CreateMemoFile(dir.Dir() + u"/m.mem");
    m.Open(dir.Dir() + u"/m.mem");
    std::vector<uint8_t> sixty(60);
    for (size_t i = 0; i < sixty.size(); ++i)
        sixty[i] = uint8_t(i + 1);
    EXPECT_EQ(m.AddMemo(sixty.data(), 60), 1);
    EXPECT_EQ(m.Header().FirstBlock, 1);
    EXPECT_EQ(m.Header().TotalBlockCount, 3);
    // DataSize is what remains of the value from this block to its end, not the number of bytes in
    // the block: 60, then 60 - 26 = 34, then 34 - 26 = 8. The last block has Next 0, which can be
    // no block since numbers start at 1.
    const int expectedSizes[] = {60, 34, 8};
    for (int b = 1; b <= 3; ++b) {
        TVMemoBlockHeader h;
        TBytes data;
        m.GetBlockData(b, h, data);
        EXPECT_EQ(h.DataSize, expectedSizes[b - 1]);
        EXPECT_EQ(h.Next, b < 3 ? b + 1 : 0);
    }
    EXPECT_EQ(m.LoadMemo(1), TBytes(sixty.begin(), sixty.end()));
    // Ten bytes fit into block 1, so the value keeps its number and blocks 2 and 3 go to the free
    // chain. A block number stored in a record therefore stays good when the value shrinks.
    EXPECT_EQ(m.SaveMemo(1, sixty.data(), 10), 10);
    EXPECT_EQ(m.Header().FirstEmpty, 2);
    EXPECT_EQ(m.Header().LastEmpty, 3);
    EXPECT_EQ(m.AddMemo(sixty.data(), 30), 2); // reuses 2 and 3, in that order
    TVMemoBlockHeader h;
    TBytes data;
    m.GetBlockData(2, h, data);
    EXPECT_EQ(h.Next, 3);
    EXPECT_EQ(m.Header().FirstEmpty, 0);
    // A hundred bytes need 26 * 3 + 22, which is four blocks. Block 1 is kept and the free chain
    // is empty by now, so three blocks are added at the end of the file and the count goes from 3
    // to 6.
    std::vector<uint8_t> hundred(100, 7);
    m.SaveMemo(1, hundred.data(), 100); // one block grows to four
    EXPECT_EQ(m.LoadMemo(1), TBytes(hundred.begin(), hundred.end()));
    EXPECT_EQ(m.Header().TotalBlockCount, 6);
    // The value that starts at block 2 also owns block 3, so both are freed in chain order.
    // Closing and opening again shows that the ends of the free chain were written to the file and
    // are not just kept in memory.
    m.DeleteMemo(2);
    m.Close();
    m.Open(dir.Dir() + u"/m.mem");
    EXPECT_EQ(m.Header().FirstEmpty, 2);
    EXPECT_EQ(m.Header().LastEmpty, 3);
    // Valid block numbers run from 1 to TotalBlockCount, which is 6 here. The two calls test the
    // numbers just outside this range at either end.
    EXPECT_NE(ExpectVBaseError([&] { m.GetMemoSize(0); }).find("Wrong memo block number"),
              std::string::npos);
    EXPECT_NE(ExpectVBaseError([&] { m.GetMemoSize(7); }).find("Wrong memo block number: \"7\""),
              std::string::npos);
}

TEST(VBaseMemo, TextsOfAnyLengthAreRead) {
    TScratch dir;
    TVMemoFile m;
    m.CreateMemoFile(dir.Dir() + u"/t.mem");
    m.Open(dir.Dir() + u"/t.mem");
    // Length 0 belongs in the list: an empty wide text still gets a block number that can be read,
    // whereas reading number 0 as wide text raises, as the end of this test shows. The longest
    // wide text takes 12000 * 2 = 24000 bytes of data.
    for (size_t len : {size_t(0), size_t(5000), size_t(12000)}) {
        const AnsiString text(len, 'q');
        const int block = m.AddMemoAsString(text);
        EXPECT_EQ(m.LoadMemoAsString(block), text) << len;
        const UnicodeString wide(len, u'\u0416');
        EXPECT_EQ(m.LoadMemoAsWideString(m.AddMemoAsWideString(wide)), wide) << len;
    }
    // The object still has t.mem open, so creating another file through it is refused instead of
    // letting go of the open one.
    EXPECT_EQ(ExpectVBaseError([&] { m.CreateMemoFile(dir.Dir() + u"/u.mem"); }),
              "Memo file is already opened");
    // A value that cannot be read is the empty text, where the wide form raises.
    EXPECT_EQ(m.LoadMemoAsString(0), "");
    EXPECT_EQ(m.LoadMemoAsString(m.Header().TotalBlockCount + 1), "");
    EXPECT_NE(ExpectVBaseError([&] { m.LoadMemoAsWideString(0); }).find("Wrong memo block"),
              std::string::npos);
}

// ---------------------------------------------------------------- field values

TEST(VBaseFields, ValuesByTypeReadAndWriteAsDocumented) {
    // Twelve field types share one record. The values are read after Close and Open, so the
    // answers come from the file and not from the edited record in memory.
    TScratch dir;
    auto t = MakeTable(dir, "values",
                       {{"S", dtString, 10},
                        {"SI", dtSmallint, 0},
                        {"I", dtInteger, 0},
                        {"W", dtWord, 0},
                        {"B", dtBoolean, 0},
                        {"F", dtFloat, 0},
                        {"C", dtCurrency, 0},
                        {"D", dtDate, 0},
                        {"M", dtMemo, 0},
                        {"WS", dtWideString, 10},
                        {"WM", dtWideMemo, 0},
                        {"BL", dtBlob, 0}});
    t->Append();
    // Pairs the text given to SetAsString with the text expected from AsString. A string field of
    // size 10 keeps 9 characters, ANSI or wide. Blanks around a number are ignored, and a number
    // is cut to the field's width: 65537 is 65536 + 1, so 1 remains in 16 bits, and 257 likewise
    // reads 1 from a boolean. A blob takes no text this way and reads as empty.
    struct TCase {
        const char* field;
        AnsiString written, read;
    } cases[] = {
        {"S", "twelve chars", "twelve ch"},
        {"SI", " 65537 ", "1"},
        {"I", "-42", "-42"},
        {"W", "65535", "65535"},
        {"B", "257", "1"},
        {"F", "2.5", "2.5"},
        {"C", "1E20", "1E20"},
        {"D", "2024-02-29", "2024-02-29"},
        {"M", "memo text", "memo text"},
        {"WS", "ten chars!", "ten chars"},
        {"WM", "wide memo", "wide memo"},
        {"BL", "ignored", ""},
    };
    for (const TCase& c : cases)
        t->FieldByName(c.field)->SetAsString(c.written);
    t->Post();
    t->Close();
    t->Open();
    for (const TCase& c : cases)
        EXPECT_EQ(t->FieldByName(c.field)->AsString(), c.read) << c.field;
    EXPECT_EQ(t->FieldByName("F")->AsInteger(), 2); // rounding half to even
    EXPECT_EQ(t->FieldByName("SI")->AsInteger(), 1);
    // Dates and memos have no integer form, and asking for one raises instead of giving 0, which
    // would look like a real value.
    EXPECT_EQ(ExpectVBaseError([&] { t->FieldByName("D")->AsInteger(); }), "Wrong field type");
    EXPECT_EQ(ExpectVBaseError([&] { t->FieldByName("M")->AsInteger(); }), "Wrong field type");
    // Open leaves the table outside edit mode. Values can be set only after Edit, Append or
    // EditDefaults and before the Post or Cancel that ends it.
    EXPECT_EQ(ExpectVBaseError([&] { t->FieldByName("I")->SetAsString("1"); }),
              "Tables is not in edit or insert mode");
    // The mode is right from here on, so the errors that come now are about the type: neither an
    // integer nor a currency field accepts a date.
    t->Edit();
    EXPECT_EQ(ExpectVBaseError([&] { t->FieldByName("I")->SetAsDateTime(1.0); }),
              "Wrong field type");
    EXPECT_EQ(ExpectVBaseError([&] { t->FieldByName("C")->SetAsDateTime(1.0); }),
              "Wrong field type");
    t->Cancel();
    const auto report = Checked(dir.File("values.vdb"));
    const auto& v = report["records"][0]["values"];
    EXPECT_EQ(v["S"], "twelve ch");
    EXPECT_EQ(v["SI"], 1);
    EXPECT_EQ(v["WS"], "ten chars");
    EXPECT_EQ(v["M"], "memo text");
    // A date is stored as a number of days counted from 1899-12-30, and 2024-02-29 is day 45351.
    EXPECT_DOUBLE_EQ(v["D"].get<double>(), 45351.0);
}

TEST(VBaseFields, AnsiFieldsUseTheirLocalesCodePage) {
    TScratch dir;
    TVTable t;
    t.SetDatabaseName(dir.Dir());
    t.SetTableName(u"ansi");
    // The locale chooses the code page of an ANSI field and is set before CreateTable, so that the
    // descriptor in the file carries it. Each of the six Cyrillic letters written to Ru becomes
    // one byte, which stays within the 9 characters that a size of 10 allows.
    t.Fields().NewField("Ru", dtString, 10)->SetLocale(0x0419);
    t.Fields().NewField("Memo", dtMemo, 0)->SetLocale(0x0419);
    t.CreateTable(1);
    t.Open();
    t.Append();
    t.FieldByName("Ru")->SetAsWideString(u"\u041f\u0440\u0438\u0432\u0435\u0442");
    t.FieldByName("Memo")->SetAsWideString(u"\u0434\u0430");
    t.Post();
    EXPECT_EQ(t.FieldByName("Ru")->AsWideString(), u"\u041f\u0440\u0438\u0432\u0435\u0442");
    EXPECT_EQ(t.FieldByName("Ru")->AsString(), "\xcf\xf0\xe8\xe2\xe5\xf2"); // code page 1251
    // The value searched for is wide and the stored memo is ANSI, so a match is found only if the
    // comparison converts by the field's locale.
    EXPECT_TRUE(t.LocateByValue("Memo", TVariant(u"\u0434\u0430"), {}));
    t.Close();
    const auto report = Checked(dir.File("ansi.vdb"));
    EXPECT_EQ(report["records"][0]["values"]["Memo"],
              "\u00e4\u00e0"); // the 1251 bytes, read as Latin-1
}

TEST(VBaseFields, DescriptionsFollowTheirType) {
    TVFieldList list;
    // A wide memo drops the given size of 20, because its slot holds just the 4-byte number of a
    // memo block. A wide string of size 10 takes 10 * 2 = 20 bytes in the slot.
    TVField* wm = list.NewField("WM", dtWideMemo, 20);
    EXPECT_EQ(wm->Size(), 0);
    EXPECT_EQ(wm->DataSize(), 4);
    TVField* ws = list.NewField("WS", dtWideString, 10);
    EXPECT_EQ(ws->DataSize(), 20);
    list.NewField("Fr", dtString, 5)->SetLocale(0x040C);
    // The low bits of 0x040C hold the primary language 0x0C, so the loose search finds the field.
    // With the last argument true the whole locale is compared, and 0x0C alone matches nothing.
    EXPECT_EQ(list.FindByLocale(0x0C, false)->FieldName(), "Fr");
    EXPECT_EQ(list.FindByLocale(0x0C, true), nullptr);
    EXPECT_EQ(list.IndexByName("WS"), 1);
    EXPECT_EQ(list.IndexByName("ws"), -1); // case-sensitive
    TVFieldList copy;
    copy.Assign(list);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy[2]->Locale(), 0x040Cu);
    // Once a field is internal its shape is fixed: both the size and the type setter raise instead
    // of changing it.
    ws->SetInternal(true);
    EXPECT_EQ(ExpectVBaseError([&] { ws->SetSize(3); }), "Can't set size for internal field");
    EXPECT_EQ(ExpectVBaseError([&] { ws->SetDataType(dtString); }),
              "Can't set type for internal field");
}

TEST(VBaseFields, MemoValuesArePendingUntilPost) {
    TScratch dir;
    auto t =
        MakeTable(dir, "memo", {{"K", dtInteger, 0}, {"WM", dtWideMemo, 0}, {"BL", dtBlob, 0}}, 40);
    t->Append();
    t->FieldByName("WM")->SetAsWideString(u""); // empty text, no block: nothing to store
    t->Post();
    EXPECT_EQ(t->FieldByName("WM")->BlockNumber(), 0);
    EXPECT_TRUE(t->FieldByName("WM")->Empty());
    // Setting the text only marks the field as modified. The blocks are allocated by Post, which
    // is why BlockNumber is still 0 before it and above 0 after it.
    t->Edit();
    t->FieldByName("WM")->SetAsWideString(u"a text that spans several blocks of forty bytes");
    EXPECT_TRUE(t->FieldByName("WM")->Modified());
    EXPECT_EQ(t->FieldByName("WM")->BlockNumber(), 0);
    t->Post();
    const int block = t->FieldByName("WM")->BlockNumber();
    EXPECT_GT(block, 0);
    // Emptying a value that already has a block keeps that block's number, unlike the first case,
    // in which an empty text never got one. Code that asks whether a memo is empty must therefore
    // call Empty and not compare the block number with 0.
    t->Edit();
    t->FieldByName("WM")->SetAsWideString(u""); // keeps its first block with size 0
    t->Post();
    EXPECT_EQ(t->FieldByName("WM")->BlockNumber(), block);
    EXPECT_TRUE(t->FieldByName("WM")->Empty());
    t->Edit();
    // The zero byte in the middle shows that a blob goes by its length and not by a terminator.
    // The checker reports blobs as hex digits, hence the 0102030005 further down.
    rtl::TMemoryStream in(TBytes{1, 2, 3, 0, 5});
    t->FieldByName("BL")->LoadFromStream(in);
    t->Post();
    rtl::TMemoryStream out;
    t->FieldByName("BL")->SaveToStream(out);
    EXPECT_EQ(out.Bytes(), (TBytes{1, 2, 3, 0, 5}));
    rtl::TStringList lines;
    EXPECT_EQ(ExpectVBaseError([&] { t->FieldByName("K")->SaveToStrings(lines); }),
              "Operation is allowed only for Blob & Memo fields");
    t->Close();
    const auto report = Checked(dir.File("memo.vdb"));
    EXPECT_EQ(report["records"][0]["values"]["WM"], "");
    EXPECT_EQ(report["records"][0]["values"]["BL"], "0102030005");
}

TEST(VBaseCompare, OptionsAndTypes) {
    const TVLocateOptions none, amp{vloIgnoreAmpersand}, partial{vloPartialKey},
        ci{vloCaseInsensitive};
    // One call of CompareValues with the sign it has to give. Under vloIgnoreAmpersand a single &
    // is dropped, && stands for one & and an & at the very end stays, so Save& is longer than Save
    // and compares greater. The maximum length is applied after that: &Save &As becomes Save As
    // and is then cut to Save. With vloPartialKey the first value need only begin the second, as
    // Open does Open file.
    struct TCase {
        TVDataType type;
        TVariant a;
        TVLocateOptions options;
        int maxLength;
        TVariant b;
        int sign;
    } cases[] = {
        {dtString, "&File", amp, 0, "File", 0},
        {dtString, "A&&B", amp, 0, "A&B", 0},
        {dtString, "Save&", amp, 0, "Save", 1},
        {dtString, "&File", none, 0, "File", -1},
        {dtString, "A&&B", none, 0, "A&B", -1}, // "&" sorts before letters
        {dtWideString, u"&File", amp, 0, u"File", 0},
        {dtWideString, u"A&&B", amp, 0, u"A&B", 0},
        {dtWideString, u"Save&", amp, 0, u"Save", 1},
        {dtWideString, u"&Save &As", amp, 4, u"Save", 0}, // the cut follows the rule
        {dtString, "Open", partial, 0, "Open file", 0},
        {dtString, "Open", none, 0, "Open file", -1},
        {dtWideMemo, u"abc", none, 0, u"ABC", -1},
        {dtWideMemo, u"abc", ci, 0, u"ABC", 0},
        {dtWideString, u"\u00c4rger", ci, 0, u"\u00e4RGER", 0},
        {dtWideString, u"12345678901234567890X", none, 20, u"12345678901234567890Y", 0},
        {dtInteger, int64_t(INT32_MIN), none, 0, int64_t(INT32_MAX), -1},
        {dtInteger, int64_t(INT32_MAX), none, 0, int64_t(INT32_MIN), 1},
        {dtFloat, 0.5, none, 0, 0.25, 1},
        {dtBoolean, 1, none, 0, 1, 0},
        {dtBlob, "x", none, 0, "x", 1},
    };
    // Only the sign of the result counts, so it is reduced to -1, 0 or 1. The INT32_MIN and
    // INT32_MAX rows catch a comparison done by subtraction: in 32 bits the difference wraps to 1
    // and has the wrong sign. The row with 21 characters and a limit of 20 differs in its last
    // character only and so counts as equal. Two equal blobs give 1, so they do not match each
    // other.
    for (const TCase& c : cases) {
        const int r = CompareValues(c.type, 0, c.a, c.options, c.maxLength, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << int(c.type) << " " << VariantToAnsi(c.a, 0);
    }
    // Wide texts are compared in UTF-16: characters outside any ANSI code page stay distinct.
    EXPECT_NE(CompareValues(dtWideString, 0, u"\u4e00", none, 0, u"\u4e8c"), 0);
    // A locale's own collation: Swedish sorts \u00e4 after z, German does not.
    EXPECT_GT(CompareValues(dtWideString, 0x041D, u"\u00e4", none, 0, u"z"), 0);
    EXPECT_LT(CompareValues(dtWideString, 0x0407, u"\u00e4", none, 0, u"z"), 0);
}

// ---------------------------------------------------------------- table

TEST(VBaseTable, FreedSlotsAreReusedInTheOrderTheyWereFreed) {
    TScratch dir;
    auto t = MakeTable(dir, "reuse",
                       {{"ID", dtAutoInc, 0}, {"Name", dtString, 20}, {"Note", dtMemo, 0}}, 40);
    // The five records take slots 1 to 5 and the IDs 1 to 5. Each note is 36 characters long and
    // needs two blocks of 26 data bytes, so every Delete below also has a chain of memo blocks to
    // free.
    for (const char* n : {"a", "b", "c", "d", "e"}) {
        t->Append();
        t->FieldByName("Name")->SetAsString(n);
        t->FieldByName("Note")->SetAsString(std::string("note of ") + n +
                                            " long enough for two blocks");
        t->Post();
    }
    for (int slot : {2, 4, 1}) {
        t->SetBookmark(slot);
        t->Delete();
    }
    // The free chain works as a queue: slot 2 was freed first and heads it, slot 1 was freed last
    // and ends it. A new record takes the slot at the head but joins the record chain at its end,
    // so after f, g and h the records run 3, 5, 2, 4, 1.
    EXPECT_EQ(t->Header().FirstEmpty, 2);
    EXPECT_EQ(t->Header().LastEmpty, 1);
    auto report = Checked(dir.File("reuse.vdb"));
    EXPECT_EQ(report["free"], (std::vector<int>{2, 4, 1}));
    EXPECT_EQ(RecordSlots(report), (std::vector<int>{3, 5}));
    for (const char* n : {"f", "g", "h"})
        AppendText(*t, "Name", n);
    report = Checked(dir.File("reuse.vdb"));
    EXPECT_EQ(RecordSlots(report), (std::vector<int>{3, 5, 2, 4, 1}));
    EXPECT_TRUE(report["free"].empty());
    // Autoincrement values never repeat: 1..5 were taken, the three new records get 6, 7, 8.
    std::vector<int> ids;
    for (const auto& r : report["records"])
        ids.push_back(r["values"]["ID"].get<int>());
    EXPECT_EQ(ids, (std::vector<int>{3, 5, 6, 7, 8}));
    EXPECT_EQ(report["lastId"], 8);
    // When the numbers run out the record is refused rather than given a used number.
    t->Close();
    TBytes raw = ReadAll(dir.File("reuse.vdb"));
    // Offset 110 holds LastID. With INT32_MAX there, the next number would no longer fit into 32
    // bits.
    PutI32(raw, 110, INT32_MAX);
    WriteAll(dir.File("reuse.vdb"), raw);
    t->Open();
    t->Append();
    EXPECT_EQ(ExpectVBaseError([&] { t->Post(); }), "Error during record writing");
    // Close posts a pending record, so the refused one is dropped first. The checker must then
    // find the same five records as before.
    t->Cancel();
    t->Close();
    EXPECT_EQ(Checked(dir.File("reuse.vdb"))["recCount"], 5);
}

TEST(VBaseTable, CursorAndEditStateRules) {
    TScratch dir;
    auto t = MakeTable(dir, "cursor", {{"N", dtInteger, 0}});
    // An empty table stands at both ends at once. Its bookmark is 0, which as a slot number would
    // be the defaults record.
    EXPECT_TRUE(t->IsBOF());
    EXPECT_TRUE(t->IsEOF());
    EXPECT_EQ(t->Bookmark(), 0);
    t->First();
    EXPECT_EQ(t->Bookmark(), 0);
    // Nothing live to edit or delete: the defaults slot stays untouched.
    EXPECT_EQ(ExpectVBaseError([&] { t->Edit(); }), "There is no current record");
    EXPECT_EQ(ExpectVBaseError([&] { t->Delete(); }), "There is no current record");
    for (int n : {10, 20, 30}) {
        t->Append();
        t->FieldByName("N")->SetAsInteger(n);
        t->Post();
    }
    t->SetBookmark(2);
    // Append leaves the current record behind, and Cancel has to return to it, here to slot 2, and
    // not to the end of the chain where the new record would have gone.
    t->Append();
    t->Cancel();
    EXPECT_EQ(t->Bookmark(), 2);
    t->Edit();
    EXPECT_EQ(ExpectVBaseError([&] { t->SetBookmark(1); }), "Can't change position in edit state");
    // Even a jump to the very record being edited is refused, so callers have to post or cancel
    // before they set a bookmark, whatever its value.
    EXPECT_EQ(ExpectVBaseError([&] { t->SetBookmark(2); }), "Can't change position in edit state");
    t->FieldByName("N")->SetAsInteger(21);
    t->Close(); // posts the edit
    t->Open();
    // Three records use slots 1 to 3, so 4 is the first number past the end.
    EXPECT_EQ(ExpectVBaseError([&] { t->SetBookmark(4); }), "Wrong record number");
    t->Last();
    EXPECT_EQ(t->FieldByName("N")->AsInteger(), 30);
    t->MoveBy(-1);
    EXPECT_EQ(t->FieldByName("N")->AsInteger(), 21);
    // From record 2 there is just one step to the start. The steps left over set BOF and leave the
    // cursor on slot 1, so a move that is too long is no error.
    t->MoveBy(-5);
    EXPECT_TRUE(t->IsBOF());
    EXPECT_EQ(t->Bookmark(), 1);
    // Deleting every record leaves no current record and no second free of the last slot.
    for (int i = 0; i < 3; ++i)
        t->Delete();
    EXPECT_TRUE(t->IsBOF());
    EXPECT_TRUE(t->IsEOF());
    EXPECT_EQ(t->Header().FirstRec, 0);
    EXPECT_EQ(t->Header().LastRec, 0);
    EXPECT_EQ(ExpectVBaseError([&] { t->Delete(); }), "There is no current record");
    EXPECT_EQ(ExpectVBaseError([&] { t->Edit(); }), "There is no current record");
    auto report = Checked(dir.File("cursor.vdb"));
    EXPECT_EQ(report["free"].size(), 3u);
    // The cursor stood on slot 1 when the three deletions began, so slot 1 was freed first and is
    // the one given out now.
    t->Append();
    t->Post();
    EXPECT_EQ(t->Bookmark(), 1); // head of the free chain
    Checked(dir.File("cursor.vdb"));
}

TEST(VBaseTable, DefaultsLiveInSlotZero) {
    TScratch dir;
    auto t = MakeTable(dir, "defaults",
                       {{"ID", dtAutoInc, 0}, {"Lang", dtString, 8}, {"Memo", dtWideMemo, 0}});
    // EditDefaults puts slot 0 into edit state, and the Post that follows writes that slot instead
    // of adding a record. Append starts from these values, which is why Lang and Memo can be read
    // below before anything was set in the new record.
    t->EditDefaults();
    t->FieldByName("Lang")->SetAsString("en");
    t->FieldByName("Memo")->SetAsWideString(u"default memo");
    t->Post();
    t->Append();
    EXPECT_EQ(t->FieldByName("Lang")->AsString(), "en");
    EXPECT_EQ(t->FieldByName("Memo")->AsWideString(), u"default memo");
    t->Post();
    // SetDefValue needs no edit state. The memo default has to come through the rewriting of slot
    // 0 unharmed while Lang changes, so the report is checked for both.
    t->FieldByName("Lang")->SetDefValue(TVariant("de"));
    t->Close(); // rewrites the defaults record
    const auto report = Checked(dir.File("defaults.vdb"));
    EXPECT_EQ(report["defaults"]["Lang"], "de");
    EXPECT_EQ(report["defaults"]["Memo"], "default memo");
    EXPECT_EQ(report["records"][0]["values"]["Memo"], "default memo");
}

TEST(VBaseTable, LockCountersAreKeptInTheHeader) {
    TScratch dir;
    auto t = MakeTable(dir, "locks", {{"N", dtInteger, 0}});
    // The read counter is at offset 131 and the write counter at 133, and locks of the same kind
    // add up. Two calls that take both kinds and one that gives back the write lock leave 2 and 1.
    // The file is read while the table is still open, so the counters must have been written at
    // once and not on Close.
    t->LockTable({ltRead, ltWrite});
    TVTable other;
    other.SetDatabaseName(dir.Dir());
    other.SetTableName(u"locks");
    other.SetReadOnly(true);
    other.Open(); // a locked table opens as any other
    t->LockTable({ltRead, ltWrite});
    t->UnlockTable({ltWrite});
    const TBytes raw = ReadAll(dir.File("locks.vdb"));
    EXPECT_EQ(GetU16(raw, 131), 2);
    EXPECT_EQ(GetU16(raw, 133), 1);
    const auto report = Checked(dir.File("locks.vdb"));
    EXPECT_EQ(report["readLocks"], 2);
    EXPECT_EQ(report["writeLocks"], 1);
}

TEST(VBaseTable, RestructureKeepsEveryValue) {
    TScratch dir;
    auto t = MakeTable(dir, "words",
                       {{"ID", dtAutoInc, 0}, {"Old", dtString, 20}, {"Text", dtWideMemo, 0}}, 40);
    // Row i gets v and the digit i in Old, and the same digit in its text, so a value that ends up
    // in another row can be noticed later. Deleting slot 2 leaves a free slot, which must not come
    // back as a record in the new structure.
    for (int i = 0; i < 6; ++i) {
        t->Append();
        t->FieldByName("Old")->SetAsString("v" + std::to_string(i));
        t->FieldByName("Text")->SetAsWideString(u"\u0442\u0435\u043a\u0441\u0442 " +
                                                rtl::IntToStr(i) +
                                                u" long enough to need several blocks");
        t->Post();
    }
    t->SetBookmark(2);
    t->Delete();
    t->SetInfoText(u"info \u2603");
    t->Close(); // a closed table is opened before its fields are renamed
    TVFieldList schema;
    schema.NewField("ID", dtAutoInc, 0);
    TVField* renamed = schema.NewField("New", dtString, 30);
    // The old field name is how the values of Old find their way into New, whose size also grows
    // from 20 to 30. Added has no field to take values from, so the existing records get its
    // default of 7.
    renamed->SetOldFieldName("Old");
    schema.NewField("Text", dtWideMemo, 0);
    schema.NewField("Added", dtInteger, 0)->SetDefValue(TVariant(7));
    // Restructure leaves the table closed. It builds the result in a temporary table named __Temp,
    // and the end of this test checks that neither of its files is left over.
    t->Restructure(schema, 2);
    EXPECT_FALSE(t->Active());
    const auto report = Checked(dir.File("words.vdb"));
    EXPECT_EQ(report["dbVersion"], 2);
    EXPECT_EQ(report["infoText"], "info \u2603");
    ASSERT_EQ(report["records"].size(), 5u);
    // After the deletion the five records had the IDs 1, 3, 4, 5 and 6, yet 1 to 5 are expected
    // without a gap: the autoincrement field is numbered anew. Code that keeps such IDs elsewhere
    // cannot rely on them across a restructure.
    int expectedId = 1;
    for (const auto& r : report["records"]) {
        const auto& v = r["values"];
        EXPECT_EQ(v["ID"], expectedId++);
        // The second character is the row's digit, as in v0 or v2. Finding it again in Text shows
        // that both values still belong to the same record.
        const std::string old = v["New"];
        ASSERT_EQ(old.size(), 2u);
        EXPECT_EQ(v["Text"], std::string("\u0442\u0435\u043a\u0441\u0442 ") + old[1] +
                                 " long enough to need several blocks");
        EXPECT_EQ(v["Added"], 7);
    }
    EXPECT_FALSE(rtl::FileExists(dir.Dir() + u"/__Temp.vdb"));
    EXPECT_FALSE(rtl::FileExists(dir.Dir() + u"/__Temp.mem"));
}

TEST(VBaseTable, FileOperations) {
    TScratch dir;
    auto t = MakeTable(dir, "ops", {{"ID", dtAutoInc, 0}, {"M", dtMemo, 0}});
    AppendText(*t, "M", "one");
    AppendText(*t, "M", "two");
    t->SetTitle("title");
    // EmptyTable gives up the slots as well as the records, so one more Append makes totalRecCount
    // 1. LastID is kept, so the next record gets ID 3 and no number is given out twice.
    t->EmptyTable();
    EXPECT_EQ(t->RecordCount(), 0);
    EXPECT_EQ(t->Header().LastID, 2);
    AppendText(*t, "M", "three");
    EXPECT_EQ(t->FieldByName("ID")->AsInteger(), 3);
    auto report = Checked(dir.File("ops.vdb"));
    EXPECT_EQ(report["title"], "title");
    EXPECT_EQ(report["totalRecCount"], 1);
    // These setters and DeleteTable would change names, mode or files under an open table, so they
    // are refused until it is closed. CreateTable below is refused for the same reason.
    EXPECT_EQ(ExpectVBaseError([&] { t->DeleteTable(); }), "Can't delete opened table");
    EXPECT_EQ(ExpectVBaseError([&] { t->SetTableName(u"x"); }), "Table is opened");
    EXPECT_EQ(ExpectVBaseError([&] { t->SetDatabaseName(u"x"); }),
              "Can't set database name while table is open");
    EXPECT_EQ(ExpectVBaseError([&] { t->SetReadOnly(true); }),
              "Can not change ReadOnly state while table is opened");
    EXPECT_EQ(ExpectVBaseError([&] { t->FieldByName("nope"); }), "Can't find field \"nope\"");
    EXPECT_EQ(ExpectVBaseError([&] { t->FieldByLocale(1033); }),
              "Can't find field with locale \"1033\"");
    EXPECT_EQ(ExpectVBaseError([&] { t->CreateTable(1); }), "Table is opened");
    // RenameTable works on an open table. The target folder does not exist, so the first call
    // fails and has to leave the table open under its old name with its record. The second
    // succeeds and leaves it open under the new name.
    EXPECT_EQ(ExpectVBaseError([&] { t->RenameTable(u"no-such-folder/x"); }),
              "Can't rename table \"ops\"");
    EXPECT_TRUE(t->Active());
    EXPECT_EQ(t->RecordCount(), 1);
    t->RenameTable(u"renamed");
    EXPECT_TRUE(t->Active());
    EXPECT_FALSE(rtl::FileExists(dir.Dir() + u"/ops.vdb"));
    Checked(dir.File("renamed.vdb"));
    auto copy =
        MakeTable(dir, "copy", {{"ID", dtAutoInc, 0}, {"M", dtMemo, 0}, {"X", dtInteger, 0}});
    // This record is there to be replaced: after CopyTo the target holds just the one record of
    // the source. The target also has a field X that the source lacks, which must not stop the
    // copy.
    AppendText(*copy, "M", "gone");
    t->CopyTo(*copy, {cfCopy});
    copy->Close();
    report = Checked(dir.File("copy.vdb"));
    ASSERT_EQ(report["records"].size(), 1u);
    EXPECT_EQ(report["records"][0]["values"]["M"], "three");
    t->Close();
    t->DeleteTable();
    EXPECT_FALSE(rtl::FileExists(dir.Dir() + u"/renamed.vdb"));
    EXPECT_FALSE(rtl::FileExists(dir.Dir() + u"/renamed.mem"));
    // DeleteTable removed the files, but the object keeps its table name, which is why the last
    // message can still quote it.
    EXPECT_EQ(ExpectVBaseError([&] { t->SetTitle("x"); }), "Table is not open");
    EXPECT_EQ(ExpectVBaseError([&] { t->InfoText(); }), "Can't read info from closed table");
    EXPECT_EQ(ExpectVBaseError([&] { t->Append(); }), "Table \"renamed\" is not opened");
}

TEST(VBaseTable, NamesThatMakeOneFileOfBothAreRefused) {
    TScratch dir;
    TVTable t;
    t.SetDatabaseName(dir.Dir());
    // A table name with an extension is used as it stands, and the memo file takes its base name
    // with .mem, so clash.mem would be both files. CreateTable must notice this before it writes,
    // hence the check that no file has appeared.
    t.SetTableName(u"clash.mem");
    t.Fields().NewField("N", dtInteger, 0);
    EXPECT_NE(ExpectVBaseError([&] { t.CreateTable(1); }).find("would be the same file"),
              std::string::npos);
    EXPECT_FALSE(rtl::FileExists(dir.Dir() + u"/clash.mem"));
    EXPECT_EQ(ExpectVBaseError([&] { t.Open(); }).find("would be the same file") !=
                  std::string::npos,
              true);
    t.SetTableName(u"missing");
    EXPECT_EQ(ExpectVBaseError([&] { t.Open(); }), "Unknown table name \"missing\"");
    EXPECT_FALSE(t.Active());
}

TEST(VBaseTable, InfoTextOfOldFilesIsAnsi) {
    TScratch dir;
    auto t = MakeTable(dir, "info", {{"N", dtInteger, 0}});
    t->SetInfoText(u"x");
    // The info text lives in a memo block whose number is in the table header. Putting ANSI bytes
    // into that block and setting the version at offset 3 to 5 gives a file in which the text must
    // be read as ANSI.
    const int block = t->Header().InfoBlock;
    t->MemoFile().SaveMemoAsString(block, "caf\xe9");
    t->Close();
    TBytes raw = ReadAll(dir.File("info.vdb"));
    PutU16(raw, 3, 5);
    WriteAll(dir.File("info.vdb"), raw);
    // The ANSI bytes are decoded by this locale. Under 0x0409 the byte 0xE9 is an e with an acute
    // accent; another locale could give another letter.
    t->SetOldInfoLocale(0x0409);
    t->Open();
    EXPECT_EQ(t->InfoText(), u"caf\u00e9");
    // Setting the text stores it in the wide form, so the checker can read the accent afterwards
    // without being given a locale.
    t->SetInfoText(t->InfoText() + u"!");
    t->Close();
    EXPECT_EQ(Checked(dir.File("info.vdb"))["infoText"], "caf\u00e9!");
}

// ---------------------------------------------------------------- repair and damage

TEST(VBaseRepair, RebuildsChainsFromSlotAttributes) {
    TScratch dir;
    auto t = MakeTable(dir, "broken",
                       {{"ID", dtAutoInc, 0}, {"Name", dtString, 12}, {"Note", dtMemo, 0}}, 40);
    for (int i = 1; i <= 6; ++i) {
        t->Append();
        t->FieldByName("Name")->SetAsString("r" + std::to_string(i));
        t->FieldByName("Note")->SetAsString("note " + std::to_string(i) +
                                            " that fills more than one block");
        t->Post();
    }
    t->SetBookmark(3);
    t->Delete();
    t->Close();
    // Scripted damage: record 2 points back to 1 (a loop that skips 4..6), RecCount is off,
    // the free chain is lost, and the memo chain of record 5 loops on its first block.
    TBytes raw = ReadAll(dir.File("broken.vdb"));
    // Three descriptors put the slots at 135 + 3 * 109 = 462, and a slot takes 18 + 4 + 12 + 4 =
    // 38 bytes. Offset 14 within a slot is Next. In the header, 74 is RecCount, and 94 and 98 are
    // the two ends of the free chain.
    const size_t start = 135 + 3 * 109, recSize = 18 + 4 + 12 + 4;
    PutI32(raw, start + 2 * recSize + 14, 1);
    PutI32(raw, 74, 2);
    PutI32(raw, 94, 0);
    PutI32(raw, 98, 0);
    WriteAll(dir.File("broken.vdb"), raw);
    // The note's block number comes after the ID of 4 bytes and the name of 12, hence 18 + 16.
    // Block n starts at 61 + 40 * (n - 1) with its Next 10 bytes in, so the patch below makes the
    // block its own successor.
    const int noteBlock = GetI32(raw, start + 5 * recSize + 18 + 16);
    TBytes memo = ReadAll(dir.File("broken.mem"));
    PutI32(memo, 61 + 40 * (noteBlock - 1) + 10, noteBlock);
    WriteAll(dir.File("broken.mem"), memo);
    // The checker has to reject the damaged pair, or its approval after the repair would prove
    // nothing.
    EXPECT_NE(RunChecker(dir.File("broken.vdb")).exitCode, 0);

    t->Open();
    int progressCalls = 0;
    t->OnProgress = [&](rtl::TObject*, int, int, bool&) { ++progressCalls; };
    // The links and the header cannot be used here, so Repair has to go by what each slot says
    // about itself: 1, 2, 4, 5 and 6 hold records and 3 is free. The rebuilt chain runs in slot
    // order.
    t->Repair();
    t->Close();
    EXPECT_GT(progressCalls, 0);
    const auto report = Checked(dir.File("broken.vdb"));
    EXPECT_EQ(report["recCount"], 5);
    EXPECT_EQ(RecordSlots(report), (std::vector<int>{1, 2, 4, 5, 6}));
    EXPECT_EQ(report["free"], (std::vector<int>{3}));
    for (const auto& r : report["records"]) {
        const std::string name = r["values"]["Name"];
        EXPECT_EQ(name, "r" + std::to_string(r["slot"].get<int>()));
        // The memo chain of record 5 was broken, so nothing is asked of its note. The notes of the
        // other records must come through unchanged.
        if (r["slot"] != 5) {
            EXPECT_EQ(r["values"]["Note"],
                      "note " + name.substr(1) + " that fills more than one block");
        }
    }
}

// Header numbers that are in range but disagree with each other open (walks stop at the
// chain ends and never take the defaults slot for a record), and Repair puts them right.
TEST(VBaseRepair, HeadersWhoseNumbersDisagreeOpenAndAreRepaired) {
    // The offsets are those of RecCount (74), FirstRec (86), LastRec (90), FirstEmpty (94) and
    // LastEmpty (98). The live slots are 1, 3 and 5. A forward walk starts at FirstRec and follows
    // the links, so it still finds 3 records without LastRec or with a count of 2. Without
    // FirstRec, or with a count of zero, the table reads as empty.
    const struct {
        const char* what;
        std::vector<std::pair<size_t, int32_t>> header; // offset, value
        int walkedBefore;
    } cases[] = {
        {"last record missing", {{90, 0}}, 3},
        {"first record missing", {{86, 0}}, 0},
        {"both record chain ends missing", {{86, 0}, {90, 0}}, 0},
        {"free chain end missing", {{98, 0}}, 3},
        {"free chain start missing", {{94, 0}}, 3},
        {"record count zero", {{74, 0}}, 0},
        {"record count one short", {{74, 2}}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TScratch dir;
        {
            // The enclosing block destroys this object before the files are read and patched, so
            // nothing that is still open can write over the damage.
            auto t = MakeTable(dir, "h", {{"Name", dtString, 8}, {"Note", dtMemo, 0}}, 40);
            for (int i = 1; i <= 5; ++i) {
                t->Append();
                t->FieldByName("Name")->SetAsString("r" + std::to_string(i));
                t->FieldByName("Note")->SetAsString("note " + std::to_string(i) +
                                                    " over more than one block");
                t->Post();
            }
            for (int slot : {2, 4}) {
                t->SetBookmark(slot);
                t->Delete();
            }
        }
        TBytes raw = ReadAll(dir.File("h.vdb"));
        for (const auto& [offset, value] : c.header)
            PutI32(raw, offset, value);
        WriteAll(dir.File("h.vdb"), raw);

        TVTable t;
        t.SetDatabaseName(dir.Dir());
        t.SetTableName(u"h");
        t.Open();
        int walked = 0;
        for (t.First(); !t.IsEOF(); t.Next())
            ++walked;
        EXPECT_EQ(walked, c.walkedBefore);
        // Slot 0 has an empty name and would match this search if it were looked at.
        EXPECT_FALSE(t.LocateByValue("Name", TVariant(""), {})); // the defaults slot is no record
        t.Repair();
        t.Close();
        const auto report = Checked(dir.File("h.vdb"));
        // Each row has to end in the same table, because Repair takes the count and the chain ends
        // from the slots and not from the header that was changed.
        EXPECT_EQ(report["recCount"], 3);
        EXPECT_EQ(RecordSlots(report), (std::vector<int>{1, 3, 5}));
        EXPECT_EQ(report["free"], (std::vector<int>{2, 4}));
        for (const auto& r : report["records"]) {
            const std::string n = std::to_string(r["slot"].get<int>());
            EXPECT_EQ(r["values"]["Name"], "r" + n);
            EXPECT_EQ(r["values"]["Note"], "note " + n + " over more than one block");
        }
    }
}

namespace {

// One damage per row: what is changed in a fresh, valid pair of files.
struct TDamage {
    const char* name;
    std::function<void(TBytes& table, TBytes& memo)> apply;
};

} // namespace

// Each damage raises its message with the offset and the name of the check that refused it.
TEST(VBaseDamage, DamagedFilesRaiseAndLeaveTheTableClosed) {
    // The fields ID and M give slots of 18 + 4 + 4 = 26 bytes, starting at 353. With the defaults
    // and two records the table file is 353 + 3 * 26 = 431 bytes long.
    const size_t start = 135 + 2 * 109, recSize = 18 + 4 + 4;
    const std::string header = "Error during header reading",
                      memoHeader = "Error during memo header reading";
    // Both chain rows patch block 1, which starts at 61 and so has DataSize at 67 and Next at 71.
    // When Next leads back to block 1, the second step finds the full size there, although only
    // what is left after the first 26 bytes may stand in a later block. That is how the loop is
    // noticed.
    const std::string chain = "Memo chain starting at block 1 is broken";
    // Besides the message, each row names the offset that the error has to report. It is not
    // always the offset that was changed: a RecSize of 30 asks for 353 + 3 * 30 = 443 bytes in a
    // file of 431, so the error points to the slot count at 78 and not to RecSize at 82.
    const struct {
        TDamage damage;
        std::string message;
        uint64_t offset;
        // Tells apart the checks that share one message. Turning field M into a float changes the
        // sum of the field widths, so the stored RecSize of 26 no longer agrees with the fields
        // and the error points to 82. A memo block size of 14 is refused because the block header
        // alone would fill the block.
        const char* check;
    } cases[] = {
        {{"truncated header", [](TBytes& t, TBytes&) { t.resize(100); }}, header, 0, "header"},
        {{"signature", [](TBytes& t, TBytes&) { t[0] = 'x'; }}, header, 0, "Signature"},
        {{"future version", [](TBytes& t, TBytes&) { PutU16(t, 3, 7); }}, header, 3, "Version"},
        {{"record size", [](TBytes& t, TBytes&) { PutU16(t, 82, 30); }},
         header,
         78,
         "slots beyond the file"},
        {{"record size below its header", [](TBytes& t, TBytes&) { PutU16(t, 82, 17); }},
         header,
         82,
         "RecSize"},
        {{"field count", [](TBytes& t, TBytes&) { PutU16(t, 84, 400); }},
         header,
         78,
         "slots beyond the file"},
        {{"slot count beyond the file", [](TBytes& t, TBytes&) { PutI32(t, 78, 1000000); }},
         header,
         78,
         "slots beyond the file"},
        {{"chain end beyond the slots", [](TBytes& t, TBytes&) { PutI32(t, 90, 99); }},
         header,
         90,
         "LastRec"},
        {{"record count above slot count", [](TBytes& t, TBytes&) { PutI32(t, 74, 5); }},
         header,
         74,
         "RecCount"},
        {{"field type", [](TBytes& t, TBytes&) { t[135 + 33] = 99; }},
         "Error during structure reading",
         135 + 33,
         "type"},
        {{"field size", [](TBytes& t, TBytes&) { t[135 + 109 + 33] = dtFloat; }},
         "Error during structure reading",
         82,
         "RecSize of the fields"},
        {{"truncated slots", [](TBytes& t, TBytes&) { t.resize(t.size() - 3); }},
         header,
         78,
         "slots beyond the file"},
        {{"memo version", [](TBytes&, TBytes& m) { PutI32(m, 0, 2); }}, memoHeader, 0, "Version"},
        {{"memo block size", [](TBytes&, TBytes& m) { PutI32(m, 12, 14); }},
         memoHeader,
         12,
         "BlockSize"},
        {{"memo block count", [](TBytes&, TBytes& m) { PutI32(m, 8, 1 << 30); }},
         memoHeader,
         8,
         "blocks beyond the file"},
        {{"memo truncated", [](TBytes&, TBytes& m) { m.resize(m.size() - 1); }},
         memoHeader,
         8,
         "blocks beyond the file"},
        {{"memo free chain end", [](TBytes&, TBytes& m) { PutI32(m, 24, 9); }},
         memoHeader,
         24,
         "LastEmpty"},
        {{"memo block number of the first record",
          [=](TBytes& t, TBytes&) { PutI32(t, start + recSize + 18 + 4, 1 << 20); }},
         "Wrong memo block number: \"1048576\"",
         start + recSize + 18 + 4,
         "memo block number"},
        {{"memo chain loop", [](TBytes&, TBytes& m) { PutI32(m, 61 + 10, 1); }},
         chain,
         61 + 6,
         "DataSize of a later block"},
        {{"memo size beyond the file", [](TBytes&, TBytes& m) { PutI32(m, 61 + 6, INT32_MAX); }},
         chain,
         61 + 6,
         "DataSize beyond the file"},
        {{"info block", [](TBytes& t, TBytes&) { PutI32(t, 106, 77); }},
         "Wrong memo block number: \"77\"",
         106,
         "InfoBlock"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage.name);
        TScratch dir;
        {
            auto t = MakeTable(dir, "d", {{"ID", dtAutoInc, 0}, {"M", dtMemo, 0}}, 40);
            AppendText(*t, "M", "a memo of the first record, over several blocks");
            AppendText(*t, "M", "second");
        }
        TBytes table = ReadAll(dir.File("d.vdb")), memo = ReadAll(dir.File("d.mem"));
        c.damage.apply(table, memo);
        WriteAll(dir.File("d.vdb"), table);
        WriteAll(dir.File("d.mem"), memo);
        TVTable t;
        t.SetDatabaseName(dir.Dir());
        t.SetTableName(u"d");
        bool raised = false;
        try {
            t.Open();
            // Opened: the damage is in a value, so reading every value must raise.
            for (t.First(); !t.IsEOF(); t.Next())
                (void)t.FieldByName("M")->AsString();
        } catch (const EVBaseError& e) {
            raised = true;
            EXPECT_EQ(e.what(), c.message);
            EXPECT_EQ(e.Offset(), c.offset);
            EXPECT_EQ(e.What(), c.check);
        }
        EXPECT_TRUE(raised);
        // When Open fails, the fields it may have read must be gone again, so nobody works with
        // half a structure. Damage inside a value lets the table open and shows on reading, and
        // then there is nothing more to check here.
        if (!t.Active()) {
            EXPECT_EQ(t.Fields().Count(), 0);
        }
    }
}

TEST(VBaseDamage, AnyTruncationOrChangedByteRaisesOrReads) {
    TScratch dir;
    {
        // Blocks of 20 bytes leave 6 for data, so each memo becomes a long chain with many links
        // to hit. The deleted record adds a free slot and free blocks, so damage can strike the
        // free chains too.
        auto t = MakeTable(dir, "f",
                           {{"ID", dtAutoInc, 0}, {"S", dtString, 6}, {"M", dtWideMemo, 0}}, 20);
        for (int i = 0; i < 4; ++i) {
            t->Append();
            t->FieldByName("S")->SetAsString("s" + std::to_string(i));
            t->FieldByName("M")->SetAsWideString(u"memo over a few small blocks " +
                                                 rtl::IntToStr(i));
            t->Post();
        }
        t->SetBookmark(2);
        t->Delete();
    }
    // These copies stay as they are. Each round starts from them, because the round before wrote
    // damaged bytes to the files and may have repaired them.
    const TBytes table = ReadAll(dir.File("f.vdb")), memo = ReadAll(dir.File("f.mem"));
    // Opening, reading every value and repairing either works or raises the engine's error.
    auto exercise = [&](const TBytes& tb, const TBytes& mb) {
        WriteAll(dir.File("f.vdb"), tb);
        WriteAll(dir.File("f.mem"), mb);
        TVTable t;
        t.SetDatabaseName(dir.Dir());
        t.SetTableName(u"f");
        try {
            t.Open();
            // The limit of 50 steps is far above the four records written, so it does not cut
            // short a good walk, and it keeps a damaged chain from holding up the test.
            int steps = 0;
            for (t.First(); !t.IsEOF() && steps < 50; t.Next(), ++steps) {
                (void)t.FieldByName("S")->AsString();
                (void)t.FieldByName("M")->AsWideString();
            }
            (void)t.LocateByValue("S", TVariant("zz"), {});
        } catch (const EVBaseError&) {
        }
        // Repair has a try block of its own, so that a table which opened is repaired even when
        // reading its values raised.
        try {
            if (t.Active())
                t.Repair();
        } catch (const EVBaseError&) {
        }
    };
    // Steps of 7 and 5 cut the files at many places, inside the headers and behind them, without
    // trying each length. The first length is 0, an empty file.
    for (size_t len = 0; len < table.size(); len += 7)
        exercise(TBytes(table.begin(), table.begin() + long(len)), memo);
    for (size_t len = 0; len < memo.size(); len += 5)
        exercise(table, TBytes(memo.begin(), memo.begin() + long(len)));
    // The fixed seed gives the same damage on each run, so a round that fails can be repeated. The
    // generator relies on unsigned numbers wrapping at 32 bits.
    uint32_t seed = 99;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 300; ++round) {
        TBytes tb = table, mb = memo;
        // Odd rounds damage the table and even rounds the memo file. The new byte is taken from
        // bits 16 to 23, because the low bits of such a generator repeat after a short cycle.
        TBytes& target = round % 2 ? tb : mb;
        for (int k = 0; k < 3; ++k)
            target[next() % target.size()] = uint8_t(next() >> 16);
        // No result is compared. What fails the test is an exception of another type, which the
        // two catch blocks let through, or a crash.
        exercise(tb, mb);
    }
}

// ---------------------------------------------------------------- behaviours kept from fixes

// A file of version 5 keeps its info text as ANSI; whatever first writes its header (which
// then says version 6) must leave the text readable.
TEST(VBaseTable, OldInfoTextSurvivesTheFirstHeaderWrite) {
    // Four calls that cause a header write in a file set back to version 5. The delete row needs a
    // record to delete, which is why each table gets one before the file is patched.
    const struct {
        const char* name;
        std::function<void(TVTable&)> write;
    } writes[] = {
        {"post",
         [](TVTable& t) {
             t.Append();
             t.Post();
         }},
        {"title", [](TVTable& t) { t.SetTitle("t"); }},
        {"structure version", [](TVTable& t) { t.SetDBVersion(3); }},
        {"delete", [](TVTable& t) { t.Delete(); }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        TScratch dir;
        auto t = NewTable(dir, u"old", {{"N", dtInteger}});
        t->CreateTable(1);
        t->Open();
        t->Append();
        t->Post();
        // Setting a text first makes the header name an info block. The next line then replaces
        // the wide text in that block with ANSI bytes.
        t->SetInfoText(u"x");
        t->MemoFile().SaveMemoAsString(t->Header().InfoBlock, "caf\xe9");
        t->Close();
        TBytes raw = ReadAll(dir.File("old.vdb"));
        PutU16(raw, 3, 5);
        WriteAll(dir.File("old.vdb"), raw);
        t->SetOldInfoLocale(0x0409);
        t->Open();
        // After this call the header says version 6, and the next Open takes the info text for
        // wide. If the version alone were raised, the ANSI bytes would be read as UTF-16, so the
        // text has to be converted along with the first write.
        w.write(*t);
        t->Close();
        t->Open();
        EXPECT_EQ(t->InfoText(), u"caf\u00e9");
        t->Close();
        const auto report = Checked(dir.File("old.vdb"));
        EXPECT_EQ(report["version"], 6);
        EXPECT_EQ(report["infoText"], "caf\u00e9");
    }
}

// Next sets EOF from the record it leaves, Prior sets BOF, whatever the flags said before a
// jump by bookmark.
TEST(VBaseTable, MovesSetTheCursorFlagsAfterAJump) {
    TScratch dir;
    auto t = NewTable(dir, u"nav", {{"N", dtInteger}});
    t->CreateTable(1);
    t->Open();
    for (int i = 0; i < 3; ++i) {
        t->Append();
        t->Post();
    }
    // In each row, before brings the cursor to a slot and move is the step under test. MoveBy(2)
    // from slot 2 shows both outcomes: its first step reaches slot 3, its second finds no
    // successor, stays there and sets EOF. MoveBy(-2) does the same towards slot 1 and BOF.
    const struct {
        const char* name;
        std::function<void(TVTable&)> before, move;
        int slot;
        bool bof, eof;
    } cases[] = {
        {"next after EOF and a jump",
         [](TVTable& x) {
             x.Last();
             x.Next();
             // Last and Next have set EOF by now. A Next that went by the old flag would not move
             // on from slot 1.
             x.SetBookmark(1);
         },
         [](TVTable& x) { x.Next(); }, 2, false, false},
        {"prior after BOF and a jump",
         [](TVTable& x) {
             x.First();
             x.Prior();
             x.SetBookmark(3);
         },
         [](TVTable& x) { x.Prior(); }, 2, false, false},
        {"next at the end", [](TVTable& x) { x.SetBookmark(2); }, [](TVTable& x) { x.MoveBy(2); },
         3, false, true},
        {"prior at the start", [](TVTable& x) { x.SetBookmark(2); },
         [](TVTable& x) { x.MoveBy(-2); }, 1, true, false},
    };
    // The rows share one open table, so a row cannot count on where the last one stopped; each
    // before ends with a jump to a fixed slot.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before(*t);
        c.move(*t);
        EXPECT_EQ(t->Bookmark(), c.slot);
        EXPECT_EQ(t->IsBOF(), c.bof);
        EXPECT_EQ(t->IsEOF(), c.eof);
    }
}

// A number text beyond 32 bits is a conversion error rather than its low bits in the record;
// narrower fields keep their low bits of a 32-bit number.
TEST(VBaseFields, NumberTextsBeyondThirtyTwoBitsRaise) {
    TScratch dir;
    auto t = NewTable(dir, u"num", {{"I", dtInteger}, {"W", dtWord}, {"B", dtBoolean}});
    t->CreateTable(1);
    t->Open();
    t->Append();
    // 4294967297 is 2^32 + 1, so keeping its low bits would store 1, and 2147483648 is one above
    // INT32_MAX. The limit is 32 bits whatever the field's width: 65537 is within it and leaves 1
    // in a word, while 4294967296 raises for a word as well. Blanks around the digits are allowed.
    const struct {
        const char* field;
        TVariant value;
        bool raises;
        int64_t stored;
    } cases[] = {
        {"I", TVariant("4294967297"), true, 0},
        {"I", TVariant(u" -2147483648 "), false, INT32_MIN},
        {"I", TVariant("2147483648"), true, 0},
        {"W", TVariant("65537"), false, 1},
        {"W", TVariant(u"4294967296"), true, 0},
        {"B", TVariant("257"), false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + VariantToAnsi(c.value, 0));
        TVField* f = t->FieldByName(c.field);
        // Starting from 0 shows that a field keeps its value when the conversion raises, and a
        // result left by the row before cannot pass for this one's.
        f->SetAsInteger(0);
        bool raised = false;
        try {
            // ANSI texts go through SetAsString and wide ones through SetAsVariant, so both ways
            // in are covered. The error expected is the conversion error of rtl and not the
            // engine's own, so it is caught here and not through ExpectVBaseError.
            if (c.value.IsAnsi())
                f->SetAsString(c.value.Ansi());
            else
                f->SetAsVariant(c.value);
        } catch (const rtl::EConvertError&) {
            raised = true;
        }
        EXPECT_EQ(raised, c.raises);
        EXPECT_EQ(f->AsInteger(), c.stored);
    }
    t->Cancel();
}

// A declared size that the descriptor cannot hold is refused before anything is written.
TEST(VBaseTable, FieldSizesWithoutALayoutAreRefused) {
    // A descriptor stores the size in 16 bits, so 0x10000 is the first size that is too large; its
    // low 16 bits are 0. A negative size could hide in the sum: with the second field of 20, 18 -
    // 5 + 20 gives 33 bytes, which looks like a proper record. Each size must therefore be checked
    // by itself.
    for (int size : {-5, -1, 0x10000}) {
        SCOPED_TRACE(size);
        TScratch dir;
        auto t = NewTable(dir, u"size", {{"S", dtString}}, size);
        t->Fields().NewField("T", dtString, 20);
        EXPECT_EQ(ExpectVBaseError([&] { t->CreateTable(1); }),
                  "Record size exceeds the file format's limit");
        EXPECT_FALSE(rtl::FileExists(t->FileName()));
        EXPECT_FALSE(rtl::FileExists(t->MemoFileName()));
    }
}

// Lines given to a memo-like field come back as they went in, in the field's own text form.
TEST(VBaseFields, LinesRoundTripThroughMemoFields) {
    TScratch dir;
    auto t = NewTable(dir, u"lines", {{"M", dtMemo}, {"WM", dtWideMemo}, {"BL", dtBlob}});
    // The ANSI memo needs code page 1251 to hold the Cyrillic line, so its locale is set before
    // the descriptor is written.
    t->Fields()[0]->SetLocale(0x0419);
    t->CreateTable(1);
    t->Open();
    rtl::TStringList lines;
    lines.Add(u"\u043f\u0435\u0440\u0432\u0430\u044f");
    lines.Add(u"second");
    for (const char* field : {"M", "WM", "BL"}) {
        SCOPED_TRACE(field);
        // Each field gets a record of its own, so records[0] in the report below is the one that
        // holds M.
        t->Append();
        t->FieldByName(field)->LoadFromStrings(lines);
        t->Post();
        rtl::TStringList back;
        t->FieldByName(field)->SaveToStrings(back);
        // Text puts a carriage return and line feed behind each line, the last one included, and
        // the checker finds the same two ends in M.
        EXPECT_EQ(back.Text(), lines.Text());
    }
    t->Close();
    // The ANSI memo holds code page 1251 bytes with their terminating NUL.
    const auto report = Checked(dir.File("lines.vdb"));
    EXPECT_EQ(report["records"][0]["values"]["M"],
              "\u00ef\u00e5\u00f0\u00e2\u00e0\u00ff\r\nsecond\r\n"); // the bytes read as Latin-1
}

// Date-time texts: the whole part counts days from 1899-12-30 (negative before it), the
// fraction's absolute value is the time of day; text and number convert both ways.
TEST(VBaseFields, DateTimeTextsConvertBothWays) {
    // In -1.25 the two parts are read apart: -1 gives 1899-12-29 and 0.25 gives 06:00 on that day.
    // A whole number prints no time. A value whose whole part is 0 prints the time alone, so
    // 06:00:00 converts back to 0.25, while 0.0 itself prints its date.
    const struct {
        double value;
        const char16_t* text;
    } cases[] = {
        {0.0, u"1899-12-30"},          {0.25, u"06:00:00"},
        {1.5, u"1899-12-31 12:00:00"}, {-1.25, u"1899-12-29 06:00:00"},
        {-2.0, u"1899-12-28"},         {45351.75, u"2024-02-29 18:00:00"},
        {-693593.0, u"0001-01-01"},    {-657434.0, u"0100-01-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DateTimeToStr(c.value), c.text);
        EXPECT_DOUBLE_EQ(StrToDateTime(c.text), c.value);
    }
    // A time that rounds up to midnight belongs to the next day away from the epoch.
    EXPECT_EQ(DateTimeToStr(-1.9999999), u"1899-12-28");
    // 0.9999999 of a day is about 86399.99 seconds, which rounds to 86400, a full day. So 1
    // becomes 2, which is 1900-01-01, and on the other side of the epoch -1 becomes -2, which is
    // 1899-12-28.
    EXPECT_EQ(DateTimeToStr(1.9999999), u"1900-01-01");
}

// A table whose files share the names of the restructure's temporary table is refused rather
// than overwritten by it.
TEST(VBaseTable, RestructureKeepsATableNamedLikeItsTemporaryTable) {
    // The first name shares both files with the temporary table. The second shares only the memo
    // file __Temp.mem, and that alone must be enough for a refusal.
    for (const char16_t* name : {u"__Temp", u"__Temp.lr"}) {
        SCOPED_TRACE(rtl::UnicodeToUtf8(name));
        TScratch dir;
        auto t = NewTable(dir, name, {{"M", dtMemo}});
        t->CreateTable(1);
        t->Open();
        t->Append();
        t->FieldByName("M")->SetAsString("kept");
        t->Post();
        TVFieldList schema;
        schema.NewField("M", dtMemo, 0);
        schema.NewField("N", dtInteger, 0);
        EXPECT_EQ(ExpectVBaseError([&] { t->Restructure(schema, 1); }),
                  "Can't rename table \"" + rtl::UnicodeToUtf8(name) + "\"");
        EXPECT_TRUE(t->Active());
        t->Close();
        // The table's own FileName gives the path, because only one of the two names carries its
        // extension.
        const auto report = Checked(rtl::UnicodeToUtf8(t->FileName()));
        ASSERT_EQ(report["records"].size(), 1u);
        EXPECT_EQ(report["records"][0]["values"]["M"], "kept");
    }
}

// A memo chain whose link was damaged to run into another record's value: writing or
// deleting the damaged value leaves the other value as it was.
TEST(VBaseDamage, ADamagedChainNeverHandsOverAnotherValuesBlocks) {
    // Once block 1 leads into block 3, the first value's chain runs on through the blocks of the
    // second. Each of these acts lets go of or reuses blocks of the first value. If it followed
    // the links blindly, blocks 3 and 4 would be freed or overwritten although another record
    // still uses them.
    const struct {
        const char* name;
        std::function<void(TVTable&)> act;
    } acts[] = {
        {"rewrite longer",
         [](TVTable& t) {
             t.SetBookmark(1);
             t.Edit();
             t.FieldByName("M")->SetAsString(AnsiString(100, 'n'));
             t.Post();
         }},
        {"rewrite shorter",
         [](TVTable& t) {
             t.SetBookmark(1);
             t.Edit();
             t.FieldByName("M")->SetAsString("n");
             t.Post();
         }},
        {"delete",
         [](TVTable& t) {
             t.SetBookmark(1);
             t.Delete();
         }},
    };
    const AnsiString other(50, 'b');
    for (const auto& a : acts) {
        SCOPED_TRACE(a.name);
        TScratch dir;
        auto t = NewTable(dir, u"cross", {{"M", dtMemo}});
        t->SetMemoBlockSize(40);
        t->CreateTable(1);
        t->Open();
        for (const AnsiString& text : {AnsiString(50, 'a'), other}) {
            t->Append();
            t->FieldByName("M")->SetAsString(text);
            t->Post();
        }
        t->Close();
        // Blocks 1-2 hold the first value, 3-4 the second; block 1 now leads into block 3.
        TBytes memo = ReadAll(dir.File("cross.mem"));
        // Block 1 starts at 61 and has its Next 10 bytes in; the 2 found there becomes 3.
        PutI32(memo, 61 + 10, 3);
        WriteAll(dir.File("cross.mem"), memo);
        t->Open();
        // The act may raise or go through, and either will do as long as the second value
        // survives. After an error, Cancel ends the edit state, without which the appends below
        // would not start from a clean state.
        try {
            a.act(*t);
        } catch (const EVBaseError&) {
            t->Cancel();
        }
        // New values take blocks from the free chain: none of them may be the other value's.
        for (int i = 0; i < 3; ++i) {
            // Sixty characters need three blocks of 26, so the loop asks for nine blocks while the
            // file has four. Any block that was wrongly freed would be handed out and overwritten
            // here.
            t->Append();
            t->FieldByName("M")->SetAsString(AnsiString(60, char('x' + i)));
            t->Post();
        }
        // The second value is still in slot 2: the appends take slot 1 if the act freed it, and
        // new slots otherwise.
        t->SetBookmark(2);
        EXPECT_EQ(t->FieldByName("M")->AsString(), other);
    }
}

// A header whose free-chain end names a live record: deleting another record keeps the
// record chain whole.
TEST(VBaseDamage, DeleteNeverLinksALiveRecordIntoTheFreeChain) {
    TScratch dir;
    auto t = NewTable(dir, u"free", {{"N", dtInteger}});
    t->CreateTable(1);
    t->Open();
    for (int n = 1; n <= 4; ++n) {
        t->Append();
        t->FieldByName("N")->SetAsInteger(n);
        t->Post();
    }
    // With slot 4 deleted, the records run 1, 2, 3 and the free chain consists of slot 4 alone, so
    // FirstEmpty and LastEmpty both name it until the patch below.
    t->SetBookmark(4);
    t->Delete();
    t->Close();
    TBytes raw = ReadAll(dir.File("free.vdb"));
    PutI32(raw, 98, 1); // LastEmpty: record 1
    WriteAll(dir.File("free.vdb"), raw);
    t->Open();
    // A freed slot is normally linked behind the one that LastEmpty names. Done here, this would
    // overwrite Next of record 1, which leads on to record 3 after the deletion, and the walk
    // below would lose record 3.
    t->SetBookmark(2);
    t->Delete();
    std::vector<int64_t> values;
    for (t->First(); !t->IsEOF(); t->Next())
        values.push_back(t->FieldByName("N")->AsInteger());
    EXPECT_EQ(values, (std::vector<int64_t>{1, 3}));
    t->Append();
    t->FieldByName("N")->SetAsInteger(5);
    t->Post();
    EXPECT_EQ(t->Bookmark(), 2); // the slot freed last starts the free chain
    t->Close();
    // Slot 4 is left out of both chains until a repair; nothing else is amiss.
    const TCheck check = RunChecker(dir.File("free.vdb"));
    EXPECT_EQ(check.errors, "vbase_check: slot 4 belongs to no chain\n");
    // The reused slot 2 stands last because a new record joins the end of the chain whatever its
    // slot number.
    EXPECT_EQ(RecordSlots(check.report), (std::vector<int>{1, 3, 2}));
}

namespace {

constexpr size_t PriorOffset = 10; // within a record slot's header
constexpr size_t NextOffset = 14;

// Walks the record chain from its head to its end and returns the number of records.
int WalkToEnd(TVTable& t) {
    // Next on the last record sets EOF without moving, so each record is counted once. An empty
    // table gives 0, because EOF is still set after First. If the links go round, the error of
    // Next passes through to the caller.
    int count = 0;
    for (t.First(); !t.IsEOF(); t.Next())
        ++count;
    return count;
}

// The same from the last record back to the first.
int WalkToStart(TVTable& t) {
    // This walk depends on the Prior links and WalkToEnd on the Next links, which lets the test
    // below damage one direction and walk the other.
    int count = 0;
    for (t.Last(); !t.IsBOF(); t.Prior())
        ++count;
    return count;
}

} // namespace

// A walk stops when it has taken more steps than there are slots; links need not agree both
// ways, so a stale Prior or Next (as a repair may leave) does not stop a walk the other way.
TEST(VBaseDamage, AChainThatGoesRoundRaisesAndOneStaleLinkDoesNot) {
    // The three records are linked 1, 2, 3. Setting Next of slot 2 to 1 gives 1, 2, 1, 2 without
    // end, and setting Prior of slot 2 to 3 does the same backwards. In the last two rows the
    // changed link belongs to the direction that is not walked, so all 3 records are still
    // counted.
    struct {
        const char* what;
        int slot;
        size_t offset;
        int32_t value;
        int (*walk)(TVTable&);
        int walked; // 0: the walk raises
    } cases[] = {
        {"next link back to the head", 2, NextOffset, 1, WalkToEnd, 0},
        {"next link to itself", 2, NextOffset, 2, WalkToEnd, 0},
        {"prior link back to the last record", 2, PriorOffset, 3, WalkToStart, 0},
        {"prior link to itself", 2, PriorOffset, 2, WalkToStart, 0},
        {"stale prior, forward walk", 3, PriorOffset, 1, WalkToEnd, 3},
        {"stale next, backward walk", 1, NextOffset, 3, WalkToStart, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TScratch dir;
        int dataStart = 0, recSize = 0;
        {
            auto t = MakeTable(dir, "t.lr", {{"Name", dtString, 10}});
            for (const char* name : {"a", "b", "c"})
                AppendText(*t, "Name", name);
            // The undamaged chain gives 3 in this row's direction, so a different outcome later
            // can only come from the patched link.
            EXPECT_EQ(c.walk(*t), 3);
            dataStart = t->DataPosStart();
            recSize = t->Header().RecSize;
        }
        TBytes bytes = ReadAll(dir.File("t.lr"));
        // Slot n starts at the data start plus n slot sizes. Slot 0 holds the defaults, so record
        // slots count from 1 without any correction.
        PutI32(bytes, size_t(dataStart + recSize * c.slot) + c.offset, c.value);
        WriteAll(dir.File("t.lr"), bytes);

        TVTable t;
        t.SetDatabaseName(dir.Dir());
        t.SetTableName(u"t.lr");
        t.Open();
        if (c.walked == 0) {
            try {
                c.walk(t);
                ADD_FAILURE() << "no error";
            } catch (const EVBaseError& e) {
                EXPECT_STREQ(e.what(), "Record chain of table \"t.lr\" is broken");
                const bool forward = c.walk == WalkToEnd;
                EXPECT_EQ(e.What(), forward ? "Next" : "Prior");
                // Which slot the walk stands on when it gives up depends on the number of steps
                // taken. Only the place within a slot is compared, by the remainder after division
                // by the slot size: it has to be that of Next or of Prior.
                EXPECT_EQ(e.Offset() % size_t(recSize),
                          (size_t(dataStart) + (forward ? NextOffset : PriorOffset)) %
                              size_t(recSize));
            }
        } else {
            EXPECT_EQ(c.walk(t), c.walked);
        }
    }
}

// ---------------------------------------------------------------- rollback journal

namespace {

// A table of a few records with memo values, closed; the bytes of both files.
struct TJournalFixture {
    TScratch dir;
    // The bytes of both files after the damage has been done. This is the state that an undone
    // operation has to bring back, broken chain included.
    TBytes table, memo;
    TJournalFixture() {
        auto t = MakeTable(dir, "j.lr", {{"ID", dtAutoInc, 0}, {"Note", dtWideMemo, 0}}, 40);
        for (int i = 0; i < 6; ++i) {
            t->Append();
            t->FieldByName("Note")->SetAsWideString(u"note " + rtl::IntToStr(i) +
                                                    u" that runs over several blocks");
            t->Post();
        }
        t->SetBookmark(3);
        t->Delete();
        t->Close();
        // Damage for Repair to mend: the record chain loses its links.
        TBytes raw = ReadAll(dir.File("j.lr"));
        // Next of slot 2 is at 353 + 2 * 26 + 14 = 419. With 0 there the chain ends after record
        // 2, and records 4, 5 and 6 can no longer be reached going forward, which gives Repair
        // something to write.
        PutI32(raw, 135 + 2 * 109 + 26 * 2 + 14, 0);
        WriteAll(dir.File("j.lr"), raw);
        table = ReadAll(dir.File("j.lr"));
        memo = ReadAll(dir.File("j.mem"));
    }
    std::unique_ptr<TVTable> Open() const {
        auto t = std::make_unique<TVTable>();
        t->SetDatabaseName(dir.Dir());
        t->SetTableName(u"j.lr");
        t->Open();
        return t;
    }
    // Compares the whole of both files, so a single byte left over from an undone operation counts
    // as a change.
    bool Unchanged() const {
        return ReadAll(dir.File("j.lr")) == table && ReadAll(dir.File("j.mem")) == memo;
    }
    // The journal lies beside the table and is named by the full file name with .jnl added, so
    // j.lr gives j.lr.jnl and not j.jnl.
    bool JournalExists() const { return rtl::FileExists(dir.Dir() + u"/j.lr.jnl"); }
};

uint32_t JournalCheck(const TBytes& b) {
    // Each byte is mixed in by XOR before the multiplication, and the order matters for the
    // result. The product wraps at 32 bits, which is well defined for an unsigned type. The
    // journals built below count on the engine computing the same value.
    uint32_t h = 2166136261u;
    for (uint8_t c : b)
        h = (h ^ c) * 16777619u;
    return h;
}

// One journal record: kind, payload size, payload, check.
void PutJournalRecord(TBytes& journal, uint8_t kind, const TBytes& payload) {
    // The size and the check are written low byte first. The check covers the kind and the size as
    // well as the payload, so it has to be computed before it is added itself. For the name j.mem
    // the payload is 2 + 5 = 7 bytes and the record 1 + 4 + 7 + 4 = 16.
    TBytes r{kind};
    for (int i = 0; i < 4; ++i)
        r.push_back(uint8_t(payload.size() >> (8 * i)));
    r.insert(r.end(), payload.begin(), payload.end());
    const uint32_t check = JournalCheck(r);
    for (int i = 0; i < 4; ++i)
        r.push_back(uint8_t(check >> (8 * i)));
    journal.insert(journal.end(), r.begin(), r.end());
}

TBytes JournalName(const std::string& name) {
    // The length is stored in two bytes, low byte first, and the high one is fixed at 0. Names
    // passed in must therefore be shorter than 256 bytes.
    TBytes b{uint8_t(name.size()), 0};
    b.insert(b.end(), name.begin(), name.end());
    return b;
}

} // namespace

// An operation that fails half-way puts back every byte it wrote, and leaves no journal.
TEST(VBaseJournal, AFailedOperationLeavesTheFilesAsTheyWere) {
    TJournalFixture f;
    auto t = f.Open();
    int calls = 0;
    t->OnProgress = [&](rtl::TObject*, int, int, bool&) {
        // By the third call the journal exists, so the exception strikes while Repair is at work.
        // It passes through Repair after the files have been put back, and its message arrives
        // unchanged.
        if (++calls == 3) {
            EXPECT_TRUE(f.JournalExists());
            throw EVBaseError(UnicodeString(u"stopped"));
        }
    };
    EXPECT_EQ(ExpectVBaseError([&] { t->Repair(); }), "stopped");
    EXPECT_TRUE(f.Unchanged());
    EXPECT_FALSE(f.JournalExists());
    // The table goes on from its state before the operation.
    t->OnProgress = nullptr;
    t->Append();
    t->Post();
    // The fixture left five records, so one more makes 6. The count shows that the header in
    // memory went back along with the files.
    EXPECT_EQ(t->RecordCount(), 6);
    t->Close();
    EXPECT_FALSE(f.JournalExists());
}

// A process killed inside an operation leaves its journal; the next open puts the old bytes
// back before it reads anything, and removes the journal.
TEST(VBaseJournal, TheNextOpenPutsBackWhatAKilledOperationWrote) {
    TJournalFixture f;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // SIGKILL runs no handler and no destructor, so the child cannot tidy up after itself. If
    // progress never came to a fourth call, the child would leave by _exit, and WIFSIGNALED in the
    // parent would report it. The _exit also keeps the child from running the rest of the tests.
    if (pid == 0) {
        auto t = f.Open();
        int calls = 0;
        t->OnProgress = [&](rtl::TObject*, int, int, bool&) {
            if (++calls == 4)
                ::raise(SIGKILL);
        };
        t->Repair();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(f.JournalExists());
    // The files must differ at this point, or the recovery below would have nothing to put back.
    EXPECT_FALSE(f.Unchanged());
    // A reader does the same as a writer would.
    {
        TVTable reader;
        reader.SetDatabaseName(f.dir.Dir());
        reader.SetTableName(u"j.lr");
        reader.SetReadOnly(true);
        reader.Open();
    }
    EXPECT_TRUE(f.Unchanged());
    EXPECT_FALSE(f.JournalExists());
}

// While an operation runs, its journal is held: a second writer is refused with the open
// error, a reader opens and leaves the journal alone.
TEST(VBaseJournal, AJournalInUseIsLeftAlone) {
    TJournalFixture f;
    auto t = f.Open();
    t->Close();
    t->Open();
    bool checked = false;
    t->OnProgress = [&](rtl::TObject*, int, int, bool&) {
        // The inner tables are tried on the first call only. The flag also proves at the end that
        // the callback ran at all, without which the test would pass having checked nothing.
        if (checked)
            return;
        checked = true;
        // A failed ASSERT returns from this callback alone, so the repair around it still runs to
        // its end.
        ASSERT_TRUE(f.JournalExists());
        TVTable writer;
        writer.SetDatabaseName(f.dir.Dir());
        writer.SetTableName(u"j.lr");
        EXPECT_EQ(ExpectVBaseError([&] { writer.Open(); }),
                  "Can not open file \"" + f.dir.Path() + "/j.lr\"");
        TVTable reader;
        reader.SetDatabaseName(f.dir.Dir());
        reader.SetTableName(u"j.lr");
        reader.SetReadOnly(true);
        reader.Open();
        EXPECT_TRUE(f.JournalExists());
    };
    t->Repair();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(f.JournalExists());
    t->Close();
    Checked(f.dir.File("j.lr"));
}

TBytes JournalFile(uint8_t id, int64_t originalSize, const std::string& name) {
    // Payload of a record of kind 2: a file id, the size the file had before the operation in
    // eight bytes, low byte first, and the name. The cast makes the shifts work on unsigned bits.
    // For j.lr this comes to 1 + 8 + 2 + 4 = 15 bytes.
    TBytes b{id};
    for (int i = 0; i < 8; ++i)
        b.push_back(uint8_t(uint64_t(originalSize) >> (8 * i)));
    const TBytes n = JournalName(name);
    b.insert(b.end(), n.begin(), n.end());
    return b;
}

// A journal is outside data: its names are taken only as names in the table's own folder, and
// a record that names anything else ends it.
TEST(VBaseJournal, NamesOutsideTheFolderAreNotFollowed) {
    TJournalFixture f;
    const std::string victim = f.dir.File("sub");
    ::mkdir(victim.c_str(), 0700);
    WriteAll(victim + "/victim", TBytes{1, 2, 3});
    // Four signature bytes come first, then the records. The opening record names the journal
    // itself. Kind 5 names a scratch file, so both victim and j.mem would be at stake if these
    // records were acted on, and their presence at the end shows that they were not.
    TBytes journal{'V', 'T', 'J', '1'};
    PutJournalRecord(journal, 1, JournalName("j.lr.jnl"));
    PutJournalRecord(journal, 5, JournalName("sub/victim"));
    PutJournalRecord(journal, 5, JournalName("j.mem")); // behind the bad record: never read
    WriteAll(f.dir.File("j.lr.jnl"), journal);
    // Open succeeds here, because a name with a folder in it counts as the end of the journal:
    // recovery finishes with nothing to undo and removes the journal. In the next test the names
    // are well formed but belong to other files, and there Open is refused.
    auto t = f.Open();
    EXPECT_FALSE(f.JournalExists());
    EXPECT_EQ(ReadAll(victim + "/victim"), (TBytes{1, 2, 3}));
    EXPECT_TRUE(rtl::FileExists(f.dir.Dir() + u"/j.mem"));
}

// Inside the folder, a journal may name only the files of its table; one that names another
// file, or a size its bytes cannot account for, is refused whole and the table stays closed.
TEST(VBaseJournal, AJournalThatNamesOtherFilesIsRefused) {
    // Kind 5 carries the name of a scratch file, kind 4 the old and new name of a rename, and kind
    // 2 a file with its earlier size. The records have correct checks and names without a folder,
    // so it is what they ask for that gets them refused.
    const struct {
        const char* what;
        uint8_t kind;
        TBytes payload;
    } cases[] = {
        {"scratch file of another name", 5, JournalName("victim.txt")},
        {"rename of another file", 4,
         [] {
             TBytes b = JournalName("victim.txt");
             const TBytes to = JournalName("j.lr");
             b.insert(b.end(), to.begin(), to.end());
             return b;
         }()},
        {"bytes of another file", 2, JournalFile(0, 3, "victim.txt")},
        {"a size beyond the file", 2, JournalFile(0, int64_t(1) << 40, "j.lr")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TJournalFixture f;
        WriteAll(f.dir.File("victim.txt"), TBytes{1, 2, 3});
        TBytes journal{'V', 'T', 'J', '1'};
        PutJournalRecord(journal, 1, JournalName("j.lr.jnl"));
        PutJournalRecord(journal, c.kind, c.payload);
        WriteAll(f.dir.File("j.lr.jnl"), journal);
        TVTable t;
        t.SetDatabaseName(f.dir.Dir());
        t.SetTableName(u"j.lr");
        EXPECT_EQ(ExpectVBaseError([&] { t.Open(); }), "Error during journal recovery");
        EXPECT_FALSE(t.Active());
        EXPECT_EQ(ReadAll(f.dir.File("victim.txt")), (TBytes{1, 2, 3}));
        // A refusal changes nothing on disk: the table, its memo file and the other file keep
        // their bytes, and the journal stays where it was.
        EXPECT_TRUE(f.Unchanged());
        EXPECT_TRUE(f.JournalExists());
    }
}

// A rename onto the name of another table replaces that table whole and leaves nothing of it.
TEST(VBaseJournal, ARenameOntoAnotherTableReplacesIt) {
    TScratch dir;
    auto other = MakeTable(dir, "b.lr", {{"M", dtMemo, 0}}, 40);
    AppendText(*other, "M", "the other table");
    // The other table is closed before its files are replaced, so no open object is left pointing
    // to them.
    other->Close();
    auto t = MakeTable(dir, "a.lr", {{"M", dtMemo, 0}}, 40);
    AppendText(*t, "M", "ours");
    t->RenameTable(u"b.lr");
    EXPECT_TRUE(t->Active());
    EXPECT_EQ(t->FieldByName("M")->AsString(), "ours");
    t->Close();
    // Comparing the exact set of names shows that the files a.lr and a.mem are gone and that no
    // journal or temporary file has stayed behind.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"b.lr", "b.mem"}));
    EXPECT_EQ(Checked(dir.File("b.lr"))["records"][0]["values"]["M"], "ours");
}

// With the table synced to disk every operation still completes and leaves no journal.
TEST(VBaseJournal, SyncingToDiskChangesNoResult) {
    TScratch dir;
    auto t = MakeTable(dir, "s.lr", {{"ID", dtAutoInc, 0}, {"M", dtMemo, 0}}, 40);
    EXPECT_FALSE(t->SyncToDisk());
    // Syncing is off unless asked for. With it on, the test runs appends, a delete, a restructure
    // and a rename.
    t->SetSyncToDisk(true);
    AppendText(*t, "M", "one value over more than one block");
    AppendText(*t, "M", "two");
    // First moves to the record that was added first, so the one left for the final check is two.
    t->First();
    t->Delete();
    TVFieldList schema;
    schema.NewField("ID", dtAutoInc, 0);
    schema.NewField("M", dtMemo, 0);
    schema.NewField("N", dtInteger, 0);
    // Restructure leaves the table closed, so the rename that follows works on a closed table,
    // unlike the one in the test before.
    t->Restructure(schema, 2);
    t->RenameTable(u"r.lr");
    t->Close();
    const auto report = Checked(dir.File("r.lr"));
    ASSERT_EQ(report["records"].size(), 1u);
    EXPECT_EQ(report["records"][0]["values"]["M"], "two");
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"r.lr", "r.mem"}));
}
