/*
 * Exercises TPEReader on compiled fixture images, on small images that pebuild assembles in
 * memory, and on copies of both with patched or missing bytes. FromBytes turns a byte vector into
 * a reader, whose Resources() gives the root list; a list holds items, and an item is either a
 * further list or a leaf with data. Header faults must surface while the reader is created,
 * resource faults at the latest while WalkAll visits the tree. ExeFault and ExeMessage turn a
 * raised EExeError into plain values that a test can compare.
 */
#include "runtime/PEReader.h"

#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "runtime/PEBuilder_support.h"
#include "runtime/PEFixtures_support.h"
#include "vprocs/vcompress.h"

using namespace idiomatix;
using rtl::TBytes;
using rtl::UnicodeString;

namespace {

// The stream is destroyed on return, so callers rely on the reader staying usable without it.
std::unique_ptr<TPEReader> FromBytes(const TBytes& bytes) {
    rtl::TMemoryStream stream(bytes);
    return TPEReader::CreateFromStream(stream);
}

// The defaults equal the result of a run without a fault. Offset 0 is also a real fault position,
// as in the DOS signature case, so the message is what tells the two apart.
struct TExeFault {
    std::string Message;
    uint64_t Offset = 0;
    std::string What;
};

// What the EExeError that Fn raises carries (an empty message when it raises none).
template <typename Fn> TExeFault ExeFault(Fn fn) {
    // Exceptions of other types pass through and fail the calling test, so they cannot be taken
    // for "no fault".
    try {
        fn();
    } catch (const EExeError& e) {
        return {e.what(), e.Offset(), e.What()};
    }
    return {};
}

// The message of the EExeError that Fn raises ("" when it raises none).
template <typename Fn> std::string ExeMessage(Fn fn) {
    try {
        fn();
    } catch (const EExeError& e) {
        return e.what();
    }
    return "";
}

// Returns the first match in list order, or null when no name is equal, so callers check the
// pointer before using it.
TPEResourceItem* Child(TPEResourceList* list, std::u16string_view name) {
    for (int i = 0; i < list->Count(); ++i)
        if (list->GetResourceItem(i)->Name() == name)
            return list->GetResourceItem(i);
    return nullptr;
}

// Reads every node of the tree, as a client walking it would.
void WalkAll(TPEResourceList* list) {
    // Subdirectories are entered by recursion, so a directory that points to itself ends only when
    // the reader raises its depth fault.
    for (int i = 0; i < list->Count(); ++i) {
        TPEResourceItem* item = list->GetResourceItem(i);
        // The results are dropped; the calls are made for the exceptions they may raise.
        item->Name();
        item->ResTypeStr();
        // A leaf of size zero has no byte to read, hence the size test before RawData is
        // dereferenced. Reading one byte also shows that the pointer leads to readable memory.
        if (item->IsList())
            WalkAll(item->List());
        else if (item->Size())
            (void)*item->RawData();
    }
}

} // namespace

TEST(PEReader, ReadsTheTreeOfEveryFixture) {
    for (const auto& fixture : pefix::Images()) {
        SCOPED_TRACE(fixture.file);
        auto reader = TPEReader::CreateImage(pefix::Path(fixture.file));
        EXPECT_EQ(reader->Is64Bit(), fixture.is64);
        TPEResourceList* root = reader->Resources();
        // An assertion that stops the test, because the fixed indexes below need three entries.
        ASSERT_EQ(root->Count(), 3);
        EXPECT_EQ(root->GetResourceItem(0)->Name(), u"String");
        EXPECT_EQ(root->GetResourceItem(1)->Name(), u"RCData");
        EXPECT_EQ(root->GetResourceItem(2)->Name(), u"Version");
        TPEResourceItem* rcdata = root->GetResourceItem(1);
        EXPECT_TRUE(rcdata->IsList());
        TPEResourceList* items = rcdata->List();
        ASSERT_EQ(items->Count(), int(pefix::RCDataItems().size()));
        for (int i = 0; i < items->Count(); ++i) {
            const auto& want = pefix::RCDataItems()[size_t(i)];
            TPEResourceItem* item = items->GetResourceItem(i);
            EXPECT_EQ(item->Name(), want.name);
            EXPECT_EQ(item->NameIsNumber(), want.isNumber);
            // The language level does not show up as a list: MULTI has three languages and is
            // still a leaf, with the seven bytes "german!" as its data.
            EXPECT_FALSE(item->IsList());
            EXPECT_EQ(item->ResType(), rtRCData);
            EXPECT_EQ(item->ResTypeStr(), u"RCData");
            ASSERT_EQ(item->Size(), want.data.size());
            EXPECT_EQ(TBytes(item->RawData(), item->RawData() + item->Size()), want.data);
            // Offset() is the value stored in the data entry, which in a PE image is an RVA and
            // not a position in the file.
            EXPECT_EQ(item->Offset(), item->DataEntry().Entry.OffsetToData);
        }
        EXPECT_EQ(ExeMessage([&] { items->GetResourceItem(0)->List(); }),
                  "ResourceItem is not a list");
        // Count() is one past the last valid index. The list raises its own exception type here,
        // which ExeMessage would not catch.
        EXPECT_THROW(items->GetResourceItem(items->Count()), rtl::EListError);
        // String tables are stored in blocks of 16 IDs, named ID / 16 + 1, so strings 1, 2 and 15
        // all live in block 1.
        EXPECT_EQ(root->GetResourceItem(0)->List()->GetResourceItem(0)->Name(), u"1");
    }
}

// Each header check with its message, the offset in the file and the check's name.
TEST(PEReader, HeaderAndFileFaults) {
    TBytes app = rtl::ReadFileBytes(pefix::Path("app64.exe"));
    const uint32_t nt = pebuild::Get32(app, 0x3C);
    // The PE signature takes 4 bytes and SizeOfOptionalHeader is at 16 in the file header after
    // it, which gives nt + 20.
    const uint32_t optionalSize = pebuild::Get16(app, nt + 20);
    const win::TPEImage image(app.data(), app.size());
    uint32_t lastRawData = 0;
    // Looks for the section whose raw data ends exactly at the end of the file. Cutting one byte
    // then damages that section, and its PointerToRawData is the offset the last case expects.
    for (const auto& section : image.Sections())
        if (section.PointerToRawData + section.SizeOfRawData == app.size())
            lastRawData = section.PointerToRawData;
    ASSERT_NE(lastRawData, 0u);
    struct Case {
        const char* what;
        std::function<void(TBytes&)> patch;
        const char* message;
        uint64_t offset;
        const char* check;
    };
    const char* unrecognized = "Unrecognized file format";
    const char* notPE = "Not a PE (WIN32 Executable) file";
    // Expected offsets name the field or structure refused. The section table starts at nt + 24 +
    // optionalSize, and 0xFFFF headers of 40 bytes need 2,621,400 bytes, far more than the file
    // has. The cut at nt + 200 falls inside the 64-bit NT headers, which take 4 + 20 + 240 = 264
    // bytes.
    const Case cases[] = {
        {"no MZ", [](TBytes& b) { b[0] = 'X'; }, unrecognized, 0, "DOS signature"},
        {"shorter than a DOS header", [](TBytes& b) { b.resize(40); }, unrecognized, 0,
         "DOS header"},
        {"e_lfanew past the end", [](TBytes& b) { pebuild::Put32(b, 0x3C, 0x7FFFFFF0); },
         unrecognized, 0x3C, "e_lfanew"},
        {"e_lfanew negative", [](TBytes& b) { pebuild::Put32(b, 0x3C, 0x80000000); }, unrecognized,
         0x3C, "e_lfanew"},
        {"no PE signature", [&](TBytes& b) { b[nt + 1] = 'X'; }, notPE, nt, "signature"},
        {"NT headers cut", [&](TBytes& b) { b.resize(nt + 200); }, notPE, nt, "NT headers"},
        {"unknown magic", [&](TBytes& b) { pebuild::Put16(b, nt + 24, 0x107); }, notPE, nt + 24,
         "magic"},
        {"SizeOfOptionalHeader past the end",
         [&](TBytes& b) { pebuild::Put16(b, nt + 20, 0xFFF0); }, unrecognized, nt + 24,
         "optional header"},
        {"SizeOfOptionalHeader too small", [&](TBytes& b) { pebuild::Put16(b, nt + 20, 16); },
         unrecognized, nt + 20, "SizeOfOptionalHeader"},
        {"NumberOfSections past the table", [&](TBytes& b) { pebuild::Put16(b, nt + 6, 0xFFFF); },
         unrecognized, nt + 24 + optionalSize, "NumberOfSections"},
        {"section data past the end", [&](TBytes& b) { b.resize(b.size() - 1); }, unrecognized,
         lastRawData, "section data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that patches do not add up and hide one another.
        TBytes bytes = app;
        c.patch(bytes);
        // Resources() is not called: these faults have to be raised by creating the reader.
        const TExeFault f = ExeFault([&] { FromBytes(bytes); });
        EXPECT_EQ(f.Message, c.message);
        EXPECT_EQ(f.Offset, c.offset);
        EXPECT_EQ(f.What, c.check);
    }
    EXPECT_EQ(ExeMessage([] { FromBytes({}); }), "MapViewOfFile failed");
    EXPECT_EQ(ExeMessage([] { TPEReader::CreateImage(u"/nonexistent/x.exe"); }),
              "Couldn't open file: /nonexistent/x.exe");
}

TEST(PEReader, SectionTableFollowsSizeOfOptionalHeader) {
    // A larger optional header moves the section table; the reader must find it there.
    TBytes small = pebuild::ResourceImage(pebuild::Dir(
        0, {pebuild::Dir(10, {pebuild::Dir(1, {pebuild::Leaf(0, pebuild::Text("x"))})})}));
    uint32_t nt = pebuild::Get32(small, 0x3C);
    // 4 bytes of signature, 20 of file header and the 240 bytes of a 64-bit optional header with
    // 16 data directories come before the section table.
    uint32_t table = nt + 24 + 240;
    TBytes moved = small;
    // Everything from the table on moves, while e_lfanew and the NT headers stay where they were.
    // A reader that assumed 240 bytes would take the 16 zero bytes for the start of a section
    // header.
    moved.insert(moved.begin() + table, 16, 0); // 16 more optional-header bytes
    pebuild::Put16(moved, nt + 20, 240 + 16);
    // The section data moved by 16 bytes: shift PointerToRawData.
    pebuild::Put32(moved, table + 16 + 20, pebuild::Get32(moved, table + 16 + 20) + 16);
    auto reader = FromBytes(moved);
    EXPECT_EQ(reader->Resources()->GetResourceItem(0)->Name(), u"RCData");
}

TEST(PEReader, NoResourcesAndCapitalSectionName) {
    auto none = TPEReader::CreateImage(pefix::Path("nores64.exe"));
    // Creating the reader succeeds without resources; the error comes only when the tree is asked
    // for.
    EXPECT_EQ(ExeMessage([&] { none->Resources(); }), "No resources in this file.");
    V_IMAGE_SECTION_HEADER header;
    EXPECT_FALSE(none->GetSectionHdr(".rsrc", header));
    // Section names are matched without regard to case.
    EXPECT_TRUE(none->GetSectionHdr(".TEXT", header));

    TBytes app = rtl::ReadFileBytes(pefix::Path("app64.exe"));
    auto plain = FromBytes(app);
    ASSERT_TRUE(plain->GetSectionHdr(".rsrc", header));
    // The search range stops before the literal's terminating NUL, so just the five characters
    // have to match.
    size_t at = std::search(app.begin(), app.end(), std::begin(".rsrc"), std::end(".rsrc") - 1) -
                app.begin();
    std::memcpy(app.data() + at, ".RSRC", 5);
    auto capital = FromBytes(app);
    V_IMAGE_SECTION_HEADER found;
    ASSERT_TRUE(capital->GetSectionHdr(".rsrc", found));
    EXPECT_EQ(found.VirtualAddress, header.VirtualAddress);
    EXPECT_EQ(capital->Resources()->GetResourceItem(0)->Name(), u"String");
    EXPECT_EQ(capital->ResourceRVA(), header.VirtualAddress);
    // ResourceBase points into the bytes as laid out in the file, so it is found with
    // PointerToRawData, while ResourceRVA above is the address in the loaded image.
    EXPECT_EQ(capital->ResourceBase(), capital->Base() + header.PointerToRawData);
}

TEST(PEReader, NamesOfTypesAndItems) {
    using namespace pebuild;
    // The types 6, 23 and 10 are deliberately not ascending: the indexes checked below show that
    // the reader keeps the stored order.
    TBytes image = ResourceImage(
        Dir(0, {
                   Dir(u"MYTYPE", {Dir(1, {Leaf(0, Text("m"))})}),
                   Dir(6, {Dir(1, {Leaf(0, Text("s"))})}),
                   Dir(23, {Dir(u"HTML", {Leaf(0, Text("h"))}), Dir(5, {Leaf(0, Text("five"))})}),
                   Dir(10, {Dir(u"TRIPLE", {Leaf(1031, Text("de")), Leaf(1033, Text("en!")),
                                            Leaf(1036, Text("fr"))})}),
               }));
    auto reader = FromBytes(image);
    TPEResourceList* root = reader->Resources();
    ASSERT_EQ(root->Count(), 4);
    EXPECT_EQ(root->GetResourceItem(0)->Name(), u"MYTYPE");
    EXPECT_FALSE(root->GetResourceItem(0)->NameIsNumber());
    EXPECT_EQ(root->GetResourceItem(0)->List()->GetResourceItem(0)->ResTypeStr(), u"MYTYPE");
    EXPECT_EQ(root->GetResourceItem(1)->Name(), u"String");
    TPEResourceItem* t23 = root->GetResourceItem(2);
    EXPECT_EQ(t23->Name(), u"23");
    TPEResourceItem* html = t23->List()->GetResourceItem(0);
    EXPECT_EQ(html->Name(), u"HTML");
    EXPECT_EQ(html->ResTypeStr(), u"23"); // beyond the table: the number
    EXPECT_EQ(html->ResType(), rtUnknown0);
    EXPECT_EQ(t23->List()->GetResourceItem(1)->Name(), u"5"); // below the top level: a number
    TPEResourceItem* triple = Child(root->GetResourceItem(3)->List(), u"TRIPLE");
    ASSERT_NE(triple, nullptr);
    EXPECT_FALSE(triple->IsList());
    // The first language wins. The size rules out "en!" with its 3 bytes, and the text comparison
    // rules out "fr", which is as long as "de".
    EXPECT_EQ(triple->Size(), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(triple->RawData()), 2), "de");
    EXPECT_EQ(ExeMessage([&] { triple->List(); }), "ResourceItem is not a list");
}

TEST(PEReader, MalformedDirectoriesRaise) {
    using namespace pebuild;
    // A directory is a 16-byte header plus 8 bytes per entry, so three directories of one entry
    // start at 0, 24 and 48 and end at 72. The name takes a 2-byte length and four 2-byte
    // characters, up to 82, which is rounded up to 84 for the data entry.
    TBytes good = ResourceImage(Dir(0, {Dir(10, {Dir(u"NAME", {Leaf(0, Text("data"))})})}));
    auto reader = FromBytes(good);
    V_IMAGE_SECTION_HEADER rsrc;
    ASSERT_TRUE(reader->GetSectionHdr(".rsrc", rsrc));
    size_t base = rsrc.PointerToRawData;
    // Layout of the builder: root at 0, type directory at 24 (its entry for NAME at 40), the
    // language directory at 48, the name string at 72, the data entry at 84.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        uint64_t offset; // where the walker refused it
        const char* check;
    };
    // The high bit of an offset marks a subdirectory or a string name, and the rest counts from
    // the section start: 0x80000018 leads to 0x18 = 24, the type directory itself. The size case
    // patches the field at 88 but expects the fault at 84, where the data entry begins.
    const Case cases[] = {
        {"root entry count", base + 14, 0xFFFF, base + 16, "resource directory entries"},
        {"subdirectory offset", base + 16 + 4, 0x80FFFFFF, base + 0xFFFFFF, "resource directory"},
        {"name offset", base + 40, 0x80FFFFF0, base + 0xFFFFF0, "resource name"},
        {"name length", base + 72, 0xFFFF, base + 74, "resource name"},
        {"data RVA below the section", base + 84, 0x10, base + 84, "resource data"},
        {"data size", base + 84 + 4, 0x7FFFFFFF, base + 84, "resource data"},
        {"directory pointing to itself", base + 24 + 16 + 4, 0x80000018, base + 0x18,
         "resource directory depth"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TBytes bad = good;
        // These two fields are 16 bits wide. A 32-bit write would also overwrite the start of the
        // first entry or the first character of the name.
        if (c.at == base + 72 || c.at == base + 14)
            Put16(bad, c.at, uint16_t(c.value));
        else
            Put32(bad, c.at, c.value);
        const TExeFault f = ExeFault([&] { WalkAll(FromBytes(bad)->Resources()); });
        EXPECT_EQ(f.Message, "Unrecognized file format");
        EXPECT_EQ(f.Offset, c.offset);
        EXPECT_EQ(f.What, c.check);
    }
    // The unpatched image walks without a fault, so the faults above come from the patches alone.
    EXPECT_EQ(ExeMessage([&] { WalkAll(FromBytes(good)->Resources()); }), "");
}

TEST(PEReader, EveryTruncationRaises) {
    for (const auto& fixture : pefix::Images()) {
        SCOPED_TRACE(fixture.file);
        TBytes image = rtl::ReadFileBytes(pefix::Path(fixture.file));
        // Covers each length from 0 to one byte short of the file; the full length is left out
        // because it is valid.
        for (size_t n = 0; n < image.size(); ++n) {
            TBytes cut(image.begin(), image.begin() + ptrdiff_t(n));
            EXPECT_THROW(WalkAll(FromBytes(cut)->Resources()), EExeError) << n;
        }
    }
}

// Names, sizes and bytes of every leaf, in tree order.
std::vector<std::string> Leaves(TPEResourceList* list) {
    // A nested leaf gets its parents' names as a prefix, for example "RCData/7:seven", so equal
    // vectors mean equal structure, order and content.
    std::vector<std::string> out;
    for (int i = 0; i < list->Count(); ++i) {
        TPEResourceItem* item = list->GetResourceItem(i);
        if (item->IsList()) {
            for (auto& leaf : Leaves(item->List()))
                out.push_back(rtl::UnicodeToUtf8(item->Name()) + "/" + leaf);
        } else {
            // The length is passed explicitly because data such as TFORM1 contains zero bytes.
            out.push_back(
                rtl::UnicodeToUtf8(item->Name()) + ":" +
                std::string(reinterpret_cast<const char*>(item->RawData()), item->Size()));
        }
    }
    return out;
}

TEST(PEReader, CompressedNativeImageGivesTheSameTree) {
    rtl::TMemoryStream plain(rtl::ReadFileBytes(pefix::Path("lib64.dll")));
    rtl::TMemoryStream packed;
    vprocs::LZVCompressFullStream(plain, packed);
    UnicodeString ntv = rtl::U(testsupport::ProgramDir().Path("pe_reader_test.NTV"));
    rtl::WriteFileAtomic(ntv, packed.Bytes());
    auto compressed = TPEReader::CreateImage(ntv);
    auto uncompressed = TPEReader::CreateImage(pefix::Path("lib64.dll"));
    EXPECT_TRUE(compressed->Is64Bit());
    EXPECT_EQ(Leaves(compressed->Resources()), Leaves(uncompressed->Resources()));
    EXPECT_EQ(Leaves(compressed->Resources()).size(), 11u); // 5 string blocks, 5 RCDATA, a version
    // A compressed image cut short is not an image.
    TBytes cut = packed.Bytes();
    cut.resize(cut.size() / 2);
    rtl::WriteFileAtomic(ntv, cut);
    // Both calls are inside the check, so the fault may come from opening the image or from
    // reading its resources.
    EXPECT_THROW(TPEReader::CreateImage(ntv)->Resources(), EExeError);
    rtl::DeleteFile(ntv);
}

TEST(PEReader, UnitRoutines) {
    const uint8_t text[] = {'a', 0, 'b', 0, 0, 0, 'c', 0};
    // The buffer holds four units: a, b, NUL and c. Counts 0 and -1 both stop at the NUL.
    EXPECT_EQ(WideCharToWideStr(text, sizeof text, 0), u"ab");
    EXPECT_EQ(WideCharToWideStr(text, sizeof text, -1), u"ab");
    // A positive count takes that many units, embedded NUL included.
    EXPECT_EQ(WideCharToWideStr(text, sizeof text, 4), (UnicodeString{u'a', u'b', 0, u'c'}));
    // Three bytes hold one whole unit; the odd byte is dropped and no terminator is needed.
    EXPECT_EQ(WideCharToWideStr(text, 3, 0), u"a");
    // Five units need 10 bytes and the buffer has 8, so the call raises instead of returning less.
    EXPECT_THROW(WideCharToWideStr(text, sizeof text, 5), EExeError);
    EXPECT_TRUE(HighBitSet(0x80000000u));
    EXPECT_FALSE(HighBitSet(0x7FFFFFFFu));
    EXPECT_EQ(StripHighBit(0x80000123u), 0x123u);
    EXPECT_EQ(ExeMessage([] { ExeError(u"boom"); }), "boom");
}

TEST(PEReader, ByModuleReadsMemoryInPlace) {
    TBytes image = rtl::ReadFileBytes(pefix::Path("lib32.dll"));
    auto reader = TPEReader::CreateByModule(image.data(), image.size());
    // The reader works on the caller's memory without a copy, so the buffer has to outlive it.
    // Here it does, being declared first.
    EXPECT_EQ(reader->Base(), image.data());
    EXPECT_FALSE(reader->Is64Bit());
    EXPECT_EQ(reader->Resources()->Count(), 3);
}
