/*
 * Exercises a resource set through its sources and outputs: PE images, resource files and loaded
 * modules are read into string and RCDATA blocks, then written out again or patched into a module.
 * Most tests build or load a set, write it to memory with DllImage, and read the bytes back
 * through ReadImage, TPEReader or the module look-ups. StringsOf and RCDataOf reduce a set to
 * plain values, so that sets from different sources can be compared with the same fixture lists.
 * The remaining tests feed damaged or extreme input to the readers and check the exception, its
 * message, or what is still loaded afterwards.
 */
#include "runtime/WinResProc.h"

#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/win/Module.h"
#include "runtime/PEBuilder_support.h"
#include "runtime/PEFixtures_support.h"
#include "runtime/PEReader.h"

using namespace idiomatix;
using rtl::TBytes;
using rtl::UnicodeString;

namespace {

// Written images carry a time stamp taken from the set's clock. A constant clock makes the bytes
// repeatable and lets the tests compute the expected stamp.
constexpr double FixedClock = 1700000000.0;

// Replaces the clock before anything is written; a set constructed directly would stamp its images
// with the current time.
std::unique_ptr<TResProcessor> NewSet() {
    auto set = std::make_unique<TResProcessor>();
    set->LocalNow = [] { return FixedClock; };
    return set;
}

TBytes DllImage(TResProcessor& set) {
    rtl::TMemoryStream stream;
    set.CreateDLLStream(stream);
    return stream.TakeBytes();
}

// Flattens the string groups into ID and text pairs. A set without a string block gives an empty
// map, so a test comparing with an empty map does not tell an absent block from an empty one.
std::map<int, std::u16string> StringsOf(TResProcessor& set) {
    std::map<int, std::u16string> out;
    if (auto* s = dynamic_cast<TResString*>(set.GetItemByType(rtString)))
        for (int i = 0; i < s->GetCount(); ++i)
            out[s->Items(i)->Id()] = s->Items(i)->Data();
    return out;
}

// Keeps the set's own order and repeated names, unlike the map for strings, because the order of
// RCDATA items is part of what the tests check.
std::vector<pefix::RCData> RCDataOf(TResProcessor& set) {
    std::vector<pefix::RCData> out;
    if (auto* d = dynamic_cast<TResRCData*>(set.GetItemByType(rtRCData)))
        for (int i = 0; i < d->GetCount(); ++i)
            out.push_back(
                {d->Items(i)->Name(), d->Items(i)->IsNumber(), d->Items(i)->Data().Bytes()});
    return out;
}

// The size check comes first because the loop indexes both lists by the length of the first. Its
// ASSERT ends this helper only; the calling test goes on.
void ExpectSameRCData(const std::vector<pefix::RCData>& a, const std::vector<pefix::RCData>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].name, b[i].name) << i;
        EXPECT_EQ(a[i].isNumber, b[i].isNumber) << i;
        EXPECT_EQ(a[i].data, b[i].data) << i;
    }
}

// Load exceptions pass through to the caller, which lets tests wrap this call directly in
// EXPECT_THROW.
std::unique_ptr<TResProcessor> ReadImage(const TBytes& image) {
    auto set = NewSet();
    rtl::TMemoryStream stream(image);
    set->LoadPEStream(stream);
    return set;
}

UnicodeString TempFile(const char* name) {
    return rtl::U(testsupport::ProgramDir().Path(name));
}

} // namespace

TEST(WinResProc, LoadsEveryFixtureImage) {
    for (const auto& fixture : pefix::Images()) {
        SCOPED_TRACE(fixture.file);
        auto set = NewSet();
        set->LoadPEFile(pefix::Path(fixture.file));
        EXPECT_EQ(set->Is64Bit(), fixture.is64);
        ASSERT_EQ(set->BlockCount(), 2);
        EXPECT_EQ(StringsOf(*set), pefix::Strings());
        ExpectSameRCData(RCDataOf(*set), pefix::RCDataItems());
        auto* strings = dynamic_cast<TResString*>(set->Items(0));
        ASSERT_NE(strings, nullptr);
        EXPECT_EQ(strings->GroupCount(), 5);
        EXPECT_EQ(strings->GroupById(1)->Count(), 3);
        // A block holds 16 strings and block numbers start at 1, so the last slot of block 4096 is
        // (4096 - 1) * 16 + 15 = 65535, the highest possible ID.
        EXPECT_EQ(strings->GroupById(4096)->Slot(15), 65535);
    }
}

TEST(WinResProc, LoadsTheResourceFile) {
    auto set = NewSet();
    set->LoadResFile(pefix::Path("strings.res"));
    EXPECT_EQ(StringsOf(*set), pefix::Strings());
    // The file holds every language of MULTI (windres orders them by language); ordinal names
    // stay numbers.
    const auto& items = pefix::RCDataItems();
    // Two more MULTI rows than in the image fixtures make seven items: entries of the same name
    // are kept side by side, not merged or replaced.
    std::vector<pefix::RCData> want = {items[0],
                                       {u"MULTI", false, pefix::B("english")},
                                       {u"MULTI", false, pefix::B("francais")},
                                       items[1],
                                       items[2],
                                       items[3],
                                       items[4]};
    ExpectSameRCData(RCDataOf(*set), want);
}

TEST(WinResProc, EmptySetImage) {
    auto set = NewSet();
    TBytes image = DllImage(*set);
    // 0x400 bytes of headers are followed by one section. Its 16 bytes of content, a bare root
    // directory, are padded to the 512-byte file alignment.
    ASSERT_EQ(image.size(), 0x400u + 512u);
    EXPECT_EQ(set->GetSectionSize(), 16u);
    EXPECT_EQ(pebuild::Get16(image, 0x400 + 12), 0); // no named entries
    EXPECT_EQ(pebuild::Get16(image, 0x400 + 14), 0); // no numbered entries
    // The directory has its own time stamp at offset 4, taken from the same clock as the one in
    // the file header.
    EXPECT_EQ(pebuild::Get32(image, 0x400 + 4), GetTimeDateStamp(FixedClock));
    auto reader = TPEReader::CreateByModule(image.data(), image.size());
    EXPECT_EQ(reader->Resources()->Count(), 0);
}

TEST(WinResProc, HeaderFields) {
    for (bool is64 : {false, true}) {
        SCOPED_TRACE(is64);
        auto set = NewSet();
        set->SetIs64Bit(is64);
        auto* strings = static_cast<TResString*>(set->AddBlock(std::make_unique<TResString>()));
        // The text alone takes 6000 bytes. With the tables the section lies between one and two
        // pages, so the image size must round up to 0x4000; a section under one page would not
        // show a mistake in counting pages.
        strings->Add(5, UnicodeString(3000, u'x')); // a section of more than one page
        TBytes image = DllImage(*set);
        uint32_t s = set->GetSectionSize();
        uint32_t stamp = GetTimeDateStamp(FixedClock);
        // The PE signature is at 0x100; its 4 bytes and the 20-byte file header put the optional
        // header at 0x118.
        uint32_t opt = 0x118;
        // The section table follows the optional header, whose size depends on the format: 0x118 +
        // 0xF0 = 0x208 for 64-bit and 0x118 + 0xE0 = 0x1F8 for 32-bit.
        uint32_t sec = is64 ? 0x208 : 0x1F8;
        // The data directories close the optional header, 8 bytes per entry. The resource entry
        // has index 2, hence dirs + 16 for its address and dirs + 20 for its size below.
        uint32_t dirs = opt + (is64 ? 112 : 96);
        struct Field {
            uint32_t at;
            int size;
            uint64_t value;
        };
        // Offset, width in bytes and expected value. Entries written relative to opt, dirs or sec
        // move with the format; the others hold for both. The machine field is 0x14C in both
        // rounds, so the header size and the magic number at opt are what tell the formats apart.
        std::vector<Field> fields = {
            {0x000, 2, 0x5A4D},
            {0x002, 2, 0x50},
            {0x004, 2, 2},
            {0x008, 2, 4},
            {0x00A, 2, 0xF},
            {0x00C, 2, 0xFFFF},
            {0x010, 2, 0xB8},
            {0x018, 2, 0x40},
            {0x01A, 2, 0x1A},
            {0x03C, 4, 0x100},
            {0x040, 4, 0x0E0010BA},
            {0x100, 4, 0x4550},
            {0x104, 2, 0x14C},
            {0x106, 2, 1},
            {0x108, 4, stamp},
            {0x114, 2, is64 ? 0xF0u : 0xE0u},
            {0x116, 2, 0xA18E},
            {opt, 2, is64 ? 0x20Bu : 0x10Bu},
            {opt + 2, 1, 1},
            {opt + 32, 4, 0x1000},
            {opt + 36, 4, 0x200},
            {opt + 40, 2, 1},
            {opt + 44, 2, 1},
            {opt + 48, 2, 4},
            // The image reaches to the end of the resource section at 0x2000.
            {opt + 56, 4, (0x2000 + s + 0xFFF) & ~0xFFFu},
            {opt + 60, 4, 0x400},
            {opt + 68, 2, 2},
            {opt + 70, 2, 1},
            {dirs - 4, 4, 16},
            {dirs + 16, 4, 0x2000},
            {dirs + 20, 4, (s + 0x1FF) & ~0x1FFu},
            {sec + 8, 4, s},
            {sec + 12, 4, 0x2000},
            {sec + 16, 4, (s + 0x1FF) & ~0x1FFu},
            {sec + 20, 4, 0x400},
            {sec + 36, 4, 0x40000000},
        };
        // The image base is 8 bytes wide at opt + 24 in the 64-bit header and 4 bytes at opt + 28
        // in the 32-bit one. Only the low half is compared for 64-bit.
        if (is64)
            fields.push_back({opt + 24, 4, 0x400000});
        else
            fields.push_back({opt + 28, 4, 0x400000});
        for (const auto& f : fields) {
            uint64_t have = f.size == 1   ? image[f.at]
                            : f.size == 2 ? pebuild::Get16(image, f.at)
                                          : pebuild::Get32(image, f.at);
            EXPECT_EQ(have, f.value) << std::hex << "at 0x" << f.at;
        }
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[0x50]), 36),
                  "This program must be run under Win32");
        // The section name fills a fixed 8-byte field. The explicit length keeps the padding zeros
        // in the expected string, which would otherwise stop at the first of them.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[sec]), 8),
                  std::string(".rsrc\0\0\0", 8));
        EXPECT_EQ(image.size(), 0x400u + ((s + 0x1FF) & ~0x1FFu));
        EXPECT_EQ(image, DllImage(*set)); // same set and clock: same bytes
    }
}

TEST(WinResProc, StringBlocks) {
    TResString strings;
    EXPECT_EQ(strings.Add(100, u"hundred"), 0);
    TResStringGroup* group = strings.GroupById(7);
    ASSERT_NE(group, nullptr);
    // ID 100 belongs to block 100 / 16 + 1 = 7 and slot 100 % 16 = 4.
    EXPECT_EQ(group->Slot(4), 100);
    EXPECT_EQ(group->Count(), 1);
    // The size counts every slot: 15 empty ones take a 2-byte length each, and the used one takes
    // 2 bytes plus 7 UTF-16 units, 46 bytes together.
    EXPECT_EQ(group->GetSize(), 15u * 2 + 2 + 2 * 7);
    // An ID already in use is refused with -1 and keeps its first text.
    EXPECT_EQ(strings.Add(100, u"other"), -1);
    EXPECT_EQ(strings.ItemById(100)->Data(), u"hundred");
    EXPECT_EQ(strings.Add(3, u"three"), 0);
    // Add returns the index in ID order, not in order of adding: with 3, 100 and 101 present the
    // new string is at index 2.
    EXPECT_EQ(strings.Add(101, u"hundred"), 2);
    EXPECT_EQ(strings.Add(65536, u"too high"), -1);
    EXPECT_EQ(strings.Add(-1, u"negative"), -1);
    // Both 100 and 101 hold this text; the search gives the lower index. Unlike names of RCDATA
    // items, text is compared with regard to case.
    EXPECT_EQ(strings.IndexOfData(u"hundred"), 1);
    EXPECT_EQ(strings.IndexOfData(u"HUNDRED"), -1);
    EXPECT_EQ(strings.IndexOfGroupID(1), 0);
    // Three strings are present, so index 3 is just past the end. Lists answer such an index with
    // null instead of raising.
    EXPECT_EQ(strings.Items(3), nullptr);
    EXPECT_EQ(strings.Groups(-1), nullptr);
    strings.DeleteByID(100);
    // Block 7 still holds 101 and stays. Deleting that one as well empties the block, and an empty
    // block is removed from the list.
    EXPECT_EQ(strings.GroupCount(), 2);
    strings.DeleteByID(101);
    EXPECT_EQ(strings.GroupCount(), 1);
    EXPECT_EQ(strings.GroupById(7), nullptr);
    strings.DeleteByID(4242); // absent: no change
    EXPECT_EQ(strings.GetCount(), 1);
}

TEST(WinResProc, TypesNamedByTextAreNotTheStandardOnes) {
    using namespace pebuild;
    // The reader reports numbered types 10 and 6 under the texts RCData and String, so a
    // comparison by text would mix the first two types with the standard ones. NOTANUMBER would
    // then also fail the conversion to a block number.
    TBytes image =
        ResourceImage(Dir(0, {
                                 Dir(u"RCData", {Dir(u"CUSTOM", {Leaf(0, Text("custom"))})}),
                                 Dir(u"String", {Dir(u"NOTANUMBER", {Leaf(0, Text("text"))})}),
                                 Dir(6, {Dir(1, {Leaf(0, StringBlock({u"", u"one"}))})}),
                                 Dir(10, {Dir(u"FORM", {Leaf(0, Text("form"))})}),
                             }));
    auto set = ReadImage(image);
    EXPECT_EQ(set->BlockCount(), 2);
    EXPECT_EQ(StringsOf(*set), (std::map<int, std::u16string>{{1, u"one"}}));
    ExpectSameRCData(RCDataOf(*set), {{u"FORM", false, pefix::B("form")}});
}

TEST(WinResProc, DeletedGroupLeavesTheImage) {
    auto set = NewSet();
    auto* strings = static_cast<TResString*>(set->AddBlock(std::make_unique<TResString>()));
    strings->Add(1, u"one");
    strings->Add(40, u"forty");
    strings->DeleteByID(40);
    auto reader = ReadImage(DllImage(*set));
    EXPECT_EQ(StringsOf(*reader), (std::map<int, std::u16string>{{1, u"one"}}));
    TBytes image = DllImage(*set);
    auto pe = TPEReader::CreateByModule(image.data(), image.size());
    // The entries below the string type are the blocks. ID 40 was alone in block 40 / 16 + 1 = 3,
    // so only block 1 may be left.
    EXPECT_EQ(pe->Resources()->GetResourceItem(0)->List()->Count(), 1);
}

TEST(WinResProc, RCDataEntriesAreSortedForLookUp) {
    auto set = NewSet();
    auto* data = static_cast<TResRCData*>(set->AddBlock(std::make_unique<TResRCData>()));
    data->Add(u"B", false)->Data().WriteBuffer("bee", 3);
    data->Add(u"7", true)->Data().WriteBuffer("seven", 5);
    data->Add(u"A", false)->Data().WriteBuffer("a", 1);
    // The set looks names up without regard to case, and the index is the position in order of
    // adding.
    EXPECT_EQ(data->IndexOfName(u"b"), 0);
    EXPECT_EQ(data->ItemByName(u"none"), nullptr);
    TBytes image = DllImage(*set);
    // The section starts at 0x400 with the root directory, a 16-byte header and one 8-byte entry.
    // The directory of the item names comes straight after it.
    uint32_t region = 0x400 + 16 + 8;
    EXPECT_EQ(pebuild::Get16(image, region + 12), 2); // named
    EXPECT_EQ(pebuild::Get16(image, region + 14), 1); // numbered
    auto pe = TPEReader::CreateByModule(image.data(), image.size());
    TPEResourceList* items = pe->Resources()->GetResourceItem(0)->List();
    ASSERT_EQ(items->Count(), 3);
    // The image puts named entries first, sorted by text, and numbered ones after them, as a
    // binary search in a resource directory requires. The items were added as B, 7, A.
    const char16_t* names[] = {u"A", u"B", u"7"};
    const char* bytes[] = {"a", "bee", "seven"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items->GetResourceItem(i)->Name(), names[i]);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(items->GetResourceItem(i)->RawData()),
                              items->GetResourceItem(i)->Size()),
                  bytes[i]);
    }
    // The set keeps the order of adding.
    auto back = ReadImage(image);
    // A set read from the image takes over the sorted order, so a round trip can reorder items
    // even though writing does not touch the source set.
    auto* read = dynamic_cast<TResRCData*>(back->Items(0));
    EXPECT_EQ(read->Items(0)->Name(), u"A");
    EXPECT_EQ(data->Items(0)->Name(), u"B");
    // Add accepts a numbered item whose name is not a number; the conversion happens, and raises,
    // only when the image is laid out.
    data->Add(u"seven", true);
    EXPECT_THROW(DllImage(*set), rtl::EConvertError);
}

// A name longer than its 16-bit length can count would give a directory that reads back
// wrong; the layout refuses it before anything is written.
TEST(WinResProc, ANameLongerThanADirectoryCanCountIsRefused) {
    auto set = NewSet();
    auto* data = static_cast<TResRCData*>(set->AddBlock(std::make_unique<TResRCData>()));
    // The length field holds at most 65535. Cut to 16 bits, 0x10001 would become 1 and the name
    // would read back as a single letter.
    data->Add(UnicodeString(0x10001, u'N'), false)->Data().WriteBuffer("x", 1);
    try {
        DllImage(*set);
        FAIL() << "the image was written";
    } catch (const EResError& e) {
        EXPECT_EQ(e.Message(), SResourceNameTooLong);
    }
}

TEST(WinResProc, ProgressSteps) {
    auto set = NewSet();
    set->AddBlock(std::make_unique<TResString>());
    set->AddBlock(std::make_unique<TResRCData>());
    std::vector<std::pair<int, int>> calls;
    rtl::TMemoryStream stream;
    set->CreateDLLStream(stream, [&](int step, int total) { calls.emplace_back(step, total); });
    // Two blocks give six steps even when both are empty. Steps count from 1 and the last equals
    // the total, so a progress display ends full.
    ASSERT_EQ(calls.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(calls[size_t(i)], std::make_pair(i + 1, 6));
}

TEST(WinResProc, ResourceFileRoundTrip) {
    auto set = NewSet();
    set->LoadPEFile(pefix::Path("app64.exe"));
    UnicodeString file = TempFile("roundtrip.res");
    set->CreateResFile(file);
    auto back = NewSet();
    back->LoadResFile(file);
    EXPECT_EQ(StringsOf(*back), pefix::Strings());
    ExpectSameRCData(RCDataOf(*back), pefix::RCDataItems());
    // The same bytes as the stream writer, and each entry on a 4-byte boundary.
    TBytes bytes = rtl::ReadFileBytes(file);
    // CreateResFile and SaveResStream have to agree byte for byte, so the file compared here also
    // vouches for the stream output.
    rtl::TMemoryStream again;
    set->SaveResStream(again);
    EXPECT_EQ(bytes, again.Bytes());
    EXPECT_EQ(bytes.size() % 4, 0u);
    rtl::DeleteFile(file);
}

// Each check of the resource file reader: its message, the offset and the check's name.
TEST(WinResProc, ResourceFileFaults) {
    TBytes res = rtl::ReadFileBytes(pefix::Path("strings.res"));
    // The file opens with a 32-byte empty entry. The first real entry therefore has its data size
    // at 32 and its header size at 36, the two fields the cases below overwrite.
    const uint32_t headerSize = pebuild::Get32(res, 36);
    struct Fault {
        std::string message;
        uint64_t offset = 0;
        std::string what;
    };
    // Turns the outcome into values that can be compared. Input that is accepted gives an empty
    // Fault, which is what the last case expects; an exception of another type fails the test.
    auto faultOf = [](const TBytes& bytes) -> Fault {
        try {
            TResReader::CreateFromBytes(bytes);
        } catch (const EResError& e) {
            return {e.what(), e.Offset(), e.What()};
        }
        return {};
    };
    struct Case {
        const char* what;
        std::function<void(TBytes&)> patch;
        const char* message;
        uint64_t offset;
        const char* check;
    };
    const char* invalid = "Invalid file format";
    const Case cases[] = {
        {"empty", [](TBytes& b) { b.clear(); }, "CreateFileMapping failed", 0, ""},
        {"short of the empty entry", [](TBytes& b) { b.resize(20); }, invalid, 0, "empty entry"},
        {"data size past the end", [](TBytes& b) { pebuild::Put32(b, 32, 0x7FFFFFFF); }, invalid,
         32 + headerSize, "entry data"},
        {"header size past the end", [](TBytes& b) { pebuild::Put32(b, 36, 0x7FFFFFFF); }, invalid,
         32, "entry header"},
        {"header size that does not advance",
         [](TBytes& b) {
             // With both sizes zero the entry would take no space and a reader stepping by them
             // would stay at the same offset for good. The header size is the field reported,
             // hence offset 36.
             pebuild::Put32(b, 32, 0);
             pebuild::Put32(b, 36, 0);
         },
         invalid, 36, "HeaderSize"},
        {"unterminated name",
         [](TBytes& b) {
             // A header of 12 bytes ends at 32 + 12 = 44. The type starts at 40, so A and B fill
             // the rest of the header with no room for a terminator, and the fault is reported at
             // its end.
             pebuild::Put32(b, 36, 12);
             pebuild::Put16(b, 40, 'A');
             pebuild::Put16(b, 42, 'B');
         },
         invalid, 44, "resource name"},
        {"as it is", [](TBytes&) {}, "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Patches work on a fresh copy, so one case's damage does not carry over into the next.
        TBytes bytes = res;
        c.patch(bytes);
        const Fault f = faultOf(bytes);
        EXPECT_EQ(f.message, c.message);
        EXPECT_EQ(f.offset, c.offset);
        EXPECT_EQ(f.what, c.check);
    }
    EXPECT_THROW(TResReader::CreateImage(u"/nonexistent/x.res"), EResError);
    try {
        // No failure is needed for a call that returns normally, because the line above has
        // already checked that it raises.
        TResReader::CreateImage(u"/nonexistent/x.res");
    } catch (const EResError& e) {
        EXPECT_STREQ(e.what(), "Couldn't open: /nonexistent/x.res");
    }
}

TEST(WinResProc, NamedTypesAreFollowedDirectlyByTheName) {
    // Laid out as windres writes entries: the name right after the type, padding only after
    // the name.
    struct Entry {
        TResId type, name;
        std::string data;
    };
    // Lengths are chosen to test alignment: XY with its terminator takes 6 bytes, so ABC starts
    // off a 4-byte boundary, while XYZ takes 8 and A starts on one. The last two mix ordinals and
    // text.
    const std::vector<Entry> entries = {
        {TResId::Of(u"XY"), TResId::Of(u"ABC"), "hi"},
        {TResId::Of(u"XYZ"), TResId::Of(u"A"), "odd"},
        {TResId::Of(10), TResId::Of(u"AB"), "rc"},
        {TResId::Of(u"T"), TResId::Of(7), "seven"},
    };
    rtl::TMemoryStream file;
    const uint8_t empty[32] = {0, 0, 0, 0, 0x20, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};
    file.WriteBuffer(empty, sizeof empty);
    // An ordinal is written as the marker 0xFFFF and the number, text as UTF-16 units with a zero
    // unit at the end. No padding is added here, since it belongs after the pair.
    auto id = [](rtl::TMemoryStream& s, const TResId& v) {
        if (v.IsOrdinal) {
            s.WriteU16(0xFFFF);
            s.WriteU16(v.Ordinal);
            return;
        }
        s.WriteBuffer(v.Name.data(), int64_t(v.Name.size() * 2));
        s.WriteU16(0);
    };
    for (const auto& e : entries) {
        // Type and name are collected apart because the header size, written before them, depends
        // on their padded length. For XY and ABC that is 6 + 8 = 14 bytes, padded to 16.
        rtl::TMemoryStream ids;
        id(ids, e.type);
        id(ids, e.name);
        while (ids.Size() % 4)
            ids.WriteU8(0);
        file.WriteU32(uint32_t(e.data.size()));
        // The header size covers the two size fields (8 bytes), the padded type and name, and the
        // fixed 16-byte tail: 8 + 16 + 16 = 40 for the first entry.
        file.WriteU32(uint32_t(8 + ids.Size() + 16));
        file.WriteBytes(ids.Bytes());
        const uint8_t tail[16] = {0, 0, 0, 0, 0x30, 0x10, 0x09, 0x04};
        file.WriteBuffer(tail, sizeof tail);
        file.WriteBuffer(e.data.data(), int64_t(e.data.size()));
        // Padding after the data is not part of its recorded size, so the comparison below must
        // get back exactly the original bytes.
        while (file.Size() % 4)
            file.WriteU8(0);
    }
    auto reader = TResReader::CreateFromBytes(file.Bytes());
    // The leading empty entry is not counted, so entry indexes match the list above.
    ASSERT_EQ(reader->EntryCount(), int(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        const TResEntry* got = reader->GetEntry(int(i));
        EXPECT_EQ(got->ResType.IsOrdinal, entries[i].type.IsOrdinal);
        EXPECT_EQ(got->ResType.Text(), entries[i].type.Text());
        EXPECT_EQ(got->ResName.IsOrdinal, entries[i].name.IsOrdinal);
        EXPECT_EQ(got->ResName.Text(), entries[i].name.Text());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(got->DataPointer), got->DataSize),
                  entries[i].data);
    }
}

TEST(WinResProc, EveryTruncationOfTheResourceFile) {
    // A cut at an entry boundary is a shorter valid file; any other cut raises.
    TBytes res = rtl::ReadFileBytes(pefix::Path("strings.res"));
    auto full = TResReader::CreateFromBytes(res);
    std::vector<size_t> ends;
    for (int i = 0; i < full->EntryCount(); ++i) {
        const TResEntry* e = full->GetEntry(i);
        // Gives the file offset just past an entry's data. The distance between data pointers is
        // added to where the first entry's data starts, which is 32 for the empty entry plus that
        // entry's header size.
        ends.push_back(size_t(e->DataPointer - full->GetEntry(0)->DataPointer) +
                       full->GetEntry(0)->HeaderSize + 32 + e->DataSize);
    }
    for (size_t n = 0; n < res.size(); ++n) {
        TBytes cut(res.begin(), res.begin() + ptrdiff_t(n));
        try {
            auto reader = TResReader::CreateFromBytes(cut);
            int whole = 0;
            while (whole < int(ends.size()) && ends[size_t(whole)] <= n)
                ++whole;
            // When a cut file opens, it must show exactly the entries whose data lies within the
            // first n bytes. A refusal is accepted too, but only as an EResError.
            EXPECT_EQ(reader->EntryCount(), whole) << n;
        } catch (const EResError&) {
        }
    }
}

// A block cut short (StringBlockCutShort) is read as the platform's look-up reads it: the slot
// that does not fit and every later slot are empty; the load goes on.
TEST(WinResProc, AStringBlockCutShortEndsAtTheSlotThatDoesNotFit) {
    using namespace pebuild;
    Bytes block = StringBlock({u"", u"ok"});
    Bytes overrun = block;
    overrun[0] = 0x40;                       // slot 0 claims 64 units
    Bytes shortBlock = {0, 0, 1, 0, 'k', 0}; // ends after slot 1
    Bytes cutSlot = {0, 0, 3, 0, 'a', 0};    // slot 1 claims 3 units, 1 is there
    // Wraps the data as block 1 of the string table type, so slot n becomes string ID n.
    auto load = [](const Bytes& data) {
        return ReadImage(ResourceImage(Dir(0, {Dir(6, {Dir(1, {Leaf(0, data)})})})));
    };
    using Strings = std::map<int, std::u16string>;
    EXPECT_EQ(StringsOf(*load(block)), (Strings{{1, u"ok"}}));
    EXPECT_EQ(StringsOf(*load(shortBlock)), (Strings{{1, u"k"}}));
    // Slot 1 still holds intact text here, but its start is known only from the length of slot 0,
    // so it is lost as well.
    EXPECT_EQ(StringsOf(*load(overrun)), Strings{});
    EXPECT_EQ(StringsOf(*load(cutSlot)), Strings{});
    // Block 0 would give negative IDs; a named block is not a number.
    EXPECT_THROW(ReadImage(ResourceImage(Dir(0, {Dir(6, {Dir(0u, {Leaf(0, block)})})}))),
                 EExeError);
    // The block name is converted to a number before its strings are used, so this raises a
    // conversion error, where block 0 is refused as a bad image.
    EXPECT_THROW(ReadImage(ResourceImage(Dir(0, {Dir(6, {Dir(u"ONE", {Leaf(0, block)})})}))),
                 rtl::EConvertError);

    // The same in a resource file: the first entry's slot 0 runs past its data, so that block
    // gives no strings and the others load as they are.
    TBytes res = rtl::ReadFileBytes(pefix::Path("strings.res"));
    // Both IDs are ordinals: after the 8 bytes of sizes comes a 0xFFFF marker with the type at
    // offset 10, then another marker with the name, here the block number, at offset 14.
    ASSERT_EQ(pebuild::Get16(res, 32 + 10), 6); // the first entry is a string table
    const int firstBlock = pebuild::Get16(res, 32 + 14);
    // Two ordinal IDs make a 32-byte header, so the data begins at 32 + 32 with the length of slot
    // 0.
    pebuild::Put16(res, 32 + 32, 0x7FFF);
    UnicodeString file = TempFile("overrun.res");
    rtl::WriteFileAtomic(file, res);
    auto set = NewSet();
    set->LoadResFile(file);
    rtl::DeleteFile(file);
    Strings expected;
    for (const auto& [id, text] : pefix::Strings())
        if (id / 16 + 1 != firstBlock)
            expected[id] = text;
    // Makes sure the filter above really removed strings; otherwise the comparison would pass
    // without showing any effect of the damage.
    ASSERT_LT(expected.size(), pefix::Strings().size());
    EXPECT_EQ(StringsOf(*set), expected);
}

TEST(WinResProc, FailedLoadKeepsTheSet) {
    auto set = NewSet();
    set->LoadPEFile(pefix::Path("app32.exe"));
    TBytes bad = rtl::ReadFileBytes(pefix::Path("app64.exe"));
    // Cutting off the end leaves the headers readable, so the load fails only after it has seen a
    // 64-bit image. The set must still report 32-bit afterwards, not just keep its strings.
    bad.resize(bad.size() - 100);
    rtl::TMemoryStream stream(bad);
    EXPECT_THROW(set->LoadPEStream(stream), EExeError);
    EXPECT_EQ(StringsOf(*set), pefix::Strings());
    EXPECT_FALSE(set->Is64Bit());
}

TEST(WinResProc, DllImageRoundTripAndModuleLookUps) {
    for (const auto& fixture : pefix::Images()) {
        SCOPED_TRACE(fixture.file);
        auto set = NewSet();
        set->LoadPEFile(pefix::Path(fixture.file));
        TBytes image = DllImage(*set);
        auto back = ReadImage(image);
        EXPECT_EQ(back->Is64Bit(), fixture.is64);
        EXPECT_EQ(StringsOf(*back), pefix::Strings());
        ExpectSameRCData(RCDataOf(*back), pefix::RCDataItems());

        win::HMODULE module = win::LoadModuleFromImage(u"lang.dll", image.data(), image.size());
        ASSERT_NE(module, nullptr);
        for (const auto& [id, text] : pefix::Strings())
            EXPECT_EQ(win::LoadStr(module, uint32_t(id)), text) << id;
        // ID 3 is not among the fixture strings; its empty slot gives empty text, not an error.
        EXPECT_EQ(win::LoadStr(module, 3), u"");
        for (const auto& item : pefix::RCDataItems()) {
            // The look-up takes a number written as text only with a leading #, so numbered items
            // get that prefix while named ones are passed as they are.
            win::HRSRC found = win::FindResource(
                module, win::TResId::Of(item.isNumber ? u"#" + item.name : item.name),
                win::TResId::Of(win::V_RT_RCDATA_ORDINAL));
            ASSERT_NE(found, nullptr);
            auto* bytes =
                static_cast<const uint8_t*>(win::LockResource(win::LoadResource(module, found)));
            EXPECT_EQ(TBytes(bytes, bytes + win::SizeofResource(module, found)), item.data);
        }
        auto fromModule = NewSet();
        fromModule->LoadFromModule(module);
        EXPECT_EQ(StringsOf(*fromModule), pefix::Strings());
        // Only RCDATA named by text is taken from a module.
        auto named = pefix::RCDataItems();
        // The first three fixture items are the ones named by text.
        named.resize(3);
        ExpectSameRCData(RCDataOf(*fromModule), named);
        // A module loaded in the process has the process's own width, so the set takes it from the
        // pointer size and not from the image, whichever fixture was loaded.
        EXPECT_EQ(fromModule->Is64Bit(), sizeof(void*) == 8);
        win::FreeLibrary(module);
    }
}

TEST(WinResProc, LoadFromModuleUsesItsResourceModule) {
    win::HMODULE app =
        win::LoadLibraryEx(pefix::Path("app64.exe"), nullptr, win::LOAD_LIBRARY_AS_DATAFILE);
    auto set = NewSet();
    auto* strings = static_cast<TResString*>(set->AddBlock(std::make_unique<TResString>()));
    strings->Add(1, u"translated");
    TBytes image = DllImage(*set);
    win::HMODULE lang = win::LoadModuleFromImage(u"app64.DEU", image.data(), image.size());
    // From here on, resources asked of app come from lang. The strings of app itself must not show
    // through, which is why exactly one string is expected.
    win::SetResourceModule(app, lang);
    auto read = NewSet();
    read->LoadFromModule(app);
    EXPECT_EQ(StringsOf(*read), (std::map<int, std::u16string>{{1, u"translated"}}));
    EXPECT_EQ(read->BlockCount(), 1); // the empty RCDATA block is dropped
    // Detaching comes before lang is freed, so that app does not refer to a module that is gone.
    win::SetResourceModule(app, nullptr);
    // Loading again into the same set replaces its contents: the translated text from the first
    // load has to disappear.
    read->LoadFromModule(app);
    EXPECT_EQ(StringsOf(*read), pefix::Strings());
    win::FreeLibrary(lang);
    win::FreeLibrary(app);
}

TEST(WinResProc, UpdateResourcesPatchesALoadedModule) {
    // Both a written DLL image (resources at 0x2000) and a linker's image (elsewhere).
    auto writtenSet = NewSet();
    writtenSet->LoadPEFile(pefix::Path("lib64.dll"));
    TBytes written = DllImage(*writtenSet);
    TBytes linked = rtl::ReadFileBytes(pefix::Path("lib32.dll"));
    // Pointers are used so that the body can tell by address which image it is working on.
    for (const TBytes* image : {&written, &linked}) {
        win::HMODULE module = win::LoadModuleFromImage(u"patch.dll", image->data(), image->size());
        ASSERT_NE(module, nullptr);
        auto set = NewSet();
        auto* strings = static_cast<TResString*>(set->AddBlock(std::make_unique<TResString>()));
        strings->Add(1, u"Erste");
        // ID 77 falls in block 77 / 16 + 1 = 5 and ID 1 in block 1, so the patched table needs
        // more than one block.
        strings->Add(77, u"Neu");
        auto* data = static_cast<TResRCData*>(set->AddBlock(std::make_unique<TResRCData>()));
        data->Add(u"TFORM1", false)->Data().WriteBuffer("patched", 7);
        set->UpdateResources(module);
        EXPECT_EQ(win::LoadStr(module, 1), u"Erste");
        EXPECT_EQ(win::LoadStr(module, 77), u"Neu");
        // ID 2 shares block 1 with ID 1, and the new block has nothing in that slot. Tables are
        // replaced as a whole, not merged string by string.
        EXPECT_EQ(win::LoadStr(module, 2), u""); // the old table is no longer reached
        win::HRSRC found =
            win::FindResource(module, win::TResId::Of(u"TFORM1"), win::TResId::Of(10));
        ASSERT_NE(found, nullptr);
        // The size has to change along with the data, or a caller would read 7 new bytes under the
        // old length.
        EXPECT_EQ(win::SizeofResource(module, found), 7u);
        EXPECT_EQ(std::string(static_cast<const char*>(win::LoadResource(module, found)), 7),
                  "patched");
        // Other types are left as they were.
        if (image == &linked) {
            // Checked for the linker's image only, because the written one was made from a set
            // with just strings and RCDATA and has no other type to keep.
            EXPECT_NE(win::FindResource(module, win::TResId::Of(1), win::TResId::Of(16)), nullptr);
        }
        win::FreeLibrary(module);
    }
    // A module without resources is left alone.
    TBytes none = rtl::ReadFileBytes(pefix::Path("nores64.exe"));
    win::HMODULE module = win::LoadModuleFromImage(u"none.exe", none.data(), none.size());
    auto set = NewSet();
    // An empty block gives the update something to write, so the call gets as far as looking for a
    // place in the module.
    set->AddBlock(std::make_unique<TResString>());
    EXPECT_NO_THROW(set->UpdateResources(module));
    win::FreeLibrary(module);
}

TEST(WinResProc, TimeStamps) {
    // The stamp is the clock value shifted by 8 hours: 8 * 3600 = 28800.
    EXPECT_EQ(GetTimeDateStamp(0), 28800u);
    // Fractions are rounded to the nearest second, not cut off: 1.6 becomes 2, giving 28802.
    EXPECT_EQ(GetTimeDateStamp(1.6), 28802u);
    EXPECT_EQ(RoundUpTo(0, 0x200), 0u);
    EXPECT_EQ(RoundUpTo(1, 0x200), 0x200u);
    // A value already on the boundary stays as it is; only a remainder moves it to the next
    // multiple.
    EXPECT_EQ(RoundUpTo(0x200, 0x200), 0x200u);
    EXPECT_TRUE(TestEnumProc(nullptr, "RCDATA", "X", 0));
}

// ---- inputs found by fuzzing, kept as regression cases ----

namespace {

// Gives the message of a refused image, or empty text when it loads and can be saved. Only
// EExeError from the load is caught, so a failing save ends the test with an exception instead of
// passing as a refusal.
std::string LoadImageError(const pebuild::Bytes& image) {
    TResProcessor set;
    rtl::TMemoryStream stream(rtl::TBytes(image.begin(), image.end()));
    try {
        set.LoadPEStream(stream);
    } catch (const EExeError& e) {
        return e.what();
    }
    rtl::TMemoryStream res;
    set.SaveResStream(res); // what was read can be written
    return "";
}

} // namespace

// A numbered RCDATA entry above 65535 used to load and then fail the next save with a
// conversion error; the image is refused when read.
TEST(WinResProc, RCDataNumbersAbove16BitsAreRefusedOnLoad) {
    using namespace pebuild;
    auto image = [](uint32_t id) {
        return ResourceImage(Dir(0, {Dir(10, {Dir(id, {Leaf(0x409, Text("data"))})})}));
    };
    EXPECT_EQ(LoadImageError(image(0x10000)), "Unrecognized file format");
    EXPECT_EQ(LoadImageError(image(0x7B000000)), "Unrecognized file format");
    // 0xFFFF is the largest number that fits in 16 bits, so it marks the accepted side of the
    // limit, and the save inside the helper proves it can be written too.
    EXPECT_EQ(LoadImageError(image(0xFFFF)), "");
}

namespace {

// Points the data entry of every leaf under Type at the data of the leaf named Target.
void ShareData(pebuild::Bytes& image, const UnicodeString& type, const UnicodeString& target) {
    auto reader = TPEReader::CreateByModule(image.data(), image.size());
    // Entry offsets count from the start of the resource directory, so its distance from the image
    // start is needed to turn them into indexes into the byte array.
    const size_t dirAt = size_t(reader->ResourceBase() - reader->Base());
    TPEResourceList* root = reader->Resources();
    for (int t = 0; t < root->Count(); ++t) {
        // The reader gives numbered types as text, so the string table is matched as String and
        // not as 6.
        if (root->GetResourceItem(t)->Name() != type)
            continue;
        TPEResourceList* names = root->GetResourceItem(t)->List();
        // The target must exist below the type; if it did not, these zeros would be written into
        // the entries.
        uint32_t rva = 0, size = 0;
        for (int i = 0; i < names->Count(); ++i)
            if (names->GetResourceItem(i)->Name() == target) {
                // The address is relative to the image, not to the entry, so it can be copied into
                // other entries unchanged.
                rva = names->GetResourceItem(i)->DataEntry().Entry.OffsetToData;
                size = names->GetResourceItem(i)->Size();
            }
        for (int i = 0; i < names->Count(); ++i) {
            // The data entry begins with the address and has the size 4 bytes further on. Both are
            // overwritten, since the address alone would leave the small entries with their small
            // sizes. The target itself is rewritten with its own values.
            const size_t at = dirAt + names->GetResourceItem(i)->DataEntry().EntryOffset;
            pebuild::Put32(image, at, rva);
            pebuild::Put32(image, at + 4, size);
        }
    }
}

} // namespace

// Data entries may point at the same bytes; a load copied them once per entry, so a small
// image could fill the memory. What one image's resources take is bounded by its size now.
TEST(WinResProc, ResourcesSharingTheirDataCannotOutgrowTheImage) {
    using namespace pebuild;
    const Bytes big(0x1000, 'b');
    std::vector<Node> items{Dir(u"BIG", {Leaf(0, big)})};
    // The long text of 0x7F0 = 2032 units brings this block to about 4 KB, close to the size of
    // the RCDATA item, so both types put the same strain on the limit.
    std::vector<Node> blocks{Dir(1, {Leaf(0, StringBlock({u"big", std::u16string(0x7F0, u's')}))})};
    // Five small entries join the big one in both types. Once shared, the six RCDATA entries claim
    // 6 * 4096 = 24576 bytes while the image stores those bytes once.
    for (uint32_t i = 2; i <= 6; ++i) {
        items.push_back(
            Dir(u"SMALL" + std::u16string(1, char16_t(u'0' + i)), {Leaf(0, Text("x"))}));
        blocks.push_back(Dir(i, {Leaf(0, StringBlock({u"x"}))}));
    }
    const Bytes fine = ResourceImage(Dir(0, {Dir(6, blocks), Dir(10, items)}));
    // The unchanged image must load first, so that a refusal below can come only from the sharing.
    EXPECT_EQ(LoadImageError(fine), "");

    for (const char16_t* type : {u"RCData", u"String"}) {
        SCOPED_TRACE(rtl::UnicodeToUtf8(type));
        // Starting from the unshared image again keeps the rounds apart: one type at a time has to
        // be enough to exceed the limit.
        Bytes shared = fine;
        // Blocks are numbered, and the reader gives their numbers as text, so the large string
        // block is found as 1.
        ShareData(shared, type, type == UnicodeString(u"RCData") ? u"BIG" : u"1");
        EXPECT_EQ(LoadImageError(shared), "Unrecognized file format");
    }
}
