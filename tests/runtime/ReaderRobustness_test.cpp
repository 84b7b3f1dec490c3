// Inputs found by fuzzing the run-time library's readers, kept as regression cases.
#include <gtest/gtest.h>

#include "platform/rtl/UString.h"

#include "runtime/PEBuilder_support.h"
#include "runtime/PEReader.h"
#include "runtime/WinResProc.h"

using namespace idiomatix;

namespace {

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
TEST(ReaderRobustness, RCDataNumbersAbove16BitsAreRefusedOnLoad) {
    using namespace pebuild;
    auto image = [](uint32_t id) {
        return ResourceImage(Dir(0, {Dir(10, {Dir(id, {Leaf(0x409, Text("data"))})})}));
    };
    EXPECT_EQ(LoadImageError(image(0x10000)), "Unrecognized file format");
    EXPECT_EQ(LoadImageError(image(0x7B000000)), "Unrecognized file format");
    EXPECT_EQ(LoadImageError(image(0xFFFF)), "");
}

namespace {

// Points the data entry of every leaf under Type at the data of the leaf named Target.
void ShareData(pebuild::Bytes& image, const UnicodeString& type, const UnicodeString& target) {
    auto reader = TPEReader::CreateByModule(image.data(), image.size());
    const size_t dirAt = size_t(reader->ResourceBase() - reader->Base());
    TPEResourceList* root = reader->Resources();
    for (int t = 0; t < root->Count(); ++t) {
        if (root->GetResourceItem(t)->Name() != type)
            continue;
        TPEResourceList* names = root->GetResourceItem(t)->List();
        uint32_t rva = 0, size = 0;
        for (int i = 0; i < names->Count(); ++i)
            if (names->GetResourceItem(i)->Name() == target) {
                rva = names->GetResourceItem(i)->DataEntry().Entry.OffsetToData;
                size = names->GetResourceItem(i)->Size();
            }
        for (int i = 0; i < names->Count(); ++i) {
            const size_t at = dirAt + names->GetResourceItem(i)->DataEntry().EntryOffset;
            pebuild::Put32(image, at, rva);
            pebuild::Put32(image, at + 4, size);
        }
    }
}

} // namespace

// Data entries may point at the same bytes; a load copied them once per entry, so a small
// image could fill the memory. What one image's resources take is bounded by its size now.
TEST(ReaderRobustness, ResourcesSharingTheirDataCannotOutgrowTheImage) {
    using namespace pebuild;
    const Bytes big(0x1000, 'b');
    std::vector<Node> items{Dir(u"BIG", {Leaf(0, big)})};
    std::vector<Node> blocks{Dir(1, {Leaf(0, StringBlock({u"big", std::u16string(0x7F0, u's')}))})};
    for (uint32_t i = 2; i <= 6; ++i) {
        items.push_back(
            Dir(u"SMALL" + std::u16string(1, char16_t(u'0' + i)), {Leaf(0, Text("x"))}));
        blocks.push_back(Dir(i, {Leaf(0, StringBlock({u"x"}))}));
    }
    const Bytes fine = ResourceImage(Dir(0, {Dir(6, blocks), Dir(10, items)}));
    EXPECT_EQ(LoadImageError(fine), "");

    for (const char16_t* type : {u"RCData", u"String"}) {
        SCOPED_TRACE(rtl::UnicodeToUtf8(type));
        Bytes shared = fine;
        ShareData(shared, type, type == UnicodeString(u"RCData") ? u"BIG" : u"1");
        EXPECT_EQ(LoadImageError(shared), "Unrecognized file format");
    }
}
