/*
 * Builds resource sections in memory, walks them with TPEResourceWalker, and checks both the
 * look-ups and the faults. A test describes a tree of directories and leaves, TSection turns it
 * into bytes, and DataOf or FaultOf turns the outcome into plain values to compare. An entry that
 * is missing is an ordinary negative answer, while a structure that leaves the section throws
 * EPEImage with the failed check and its offset. String blocks are gentler: one cut short still
 * gives the slots before the cut.
 */
#include "platform/win/PEImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/UString.h"
#include "runtime/PEBuilder_support.h"

using namespace win;
using pebuild::Dir;
using pebuild::Leaf;
using pebuild::Text;

namespace {

// Data entries store RVAs and not section offsets, so the builder and the walker must be given the
// same base, or the leaves would point outside the section.
constexpr uint32_t SectionRva = 0x1000;

// A resource section built at SectionRva, walked as the loader walks a mapped one.
struct TSection {
    pebuild::Bytes bytes;
    explicit TSection(const pebuild::Node& root)
        : bytes(pebuild::BuildResources(root, SectionRva)) {}
    // The walker gets a pointer into bytes, so the section has to outlive it.
    TPEResourceWalker Walker() const {
        return TPEResourceWalker(TPEResourceSpace{bytes.data(), bytes.size(), 0, SectionRva});
    }
};

// "(none)" marks a look-up that found nothing. A fault is not caught here, which lets FaultOf see
// it.
std::string DataOf(const TPEResourceWalker& w, const TResId& type, const TResId& name,
                   uint16_t language) {
    TPEResData data;
    if (!w.Find(type, name, language, data))
        return "(none)";
    return std::string(reinterpret_cast<const char*>(data.Bytes), data.Entry.Size);
}

struct TFault {
    TPEFault Kind = pfUnrecognized;
    uint64_t Offset = 0;
    std::string What;
};

// Gives back the fault that walk threw. If walk ends normally the test is marked as failed and an
// empty TFault returned, so the caller's comparisons still run.
template <class F> TFault FaultOf(F&& walk) {
    try {
        walk();
    } catch (const EPEImage& e) {
        EXPECT_EQ(rtl::UnicodeToUtf8(e.Message()), e.What()) << "the message names the check";
        return {e.Fault(), e.Offset(), e.What()};
    }
    ADD_FAILURE() << "the walk did not fail";
    return {};
}

} // namespace

TEST(PEResourceWalker, LooksUpTypeNameAndLanguageAsTheLoaderDoes) {
    // Named entries first, sorted without case, then numbered ones ascending.
    const TSection s(
        Dir(0, {Dir(10, {Dir(u"ALPHA", {Leaf(0, Text("neutral")), Leaf(0x407, Text("de"))}),
                         Dir(u"BETA", {Leaf(0x409, Text("en")), Leaf(0x40C, Text("fr"))}),
                         Dir(7, {Leaf(0x409, Text("seven"))})})}));
    const TPEResourceWalker w = s.Walker();
    const TResId rcdata = TResId::Of(10);
    EXPECT_EQ(DataOf(w, rcdata, TResId::Of(u"alpha"), 0x407), "de");
    EXPECT_EQ(DataOf(w, rcdata, TResId::Of(u"alpha"), 0), "neutral") << "neutral first";
    EXPECT_EQ(DataOf(w, rcdata, TResId::Of(u"beta"), 0), "en") << "else the first language";
    EXPECT_EQ(DataOf(w, rcdata, TResId::Of(u"BETA"), 0x407), "(none)") << "an exact language";
    EXPECT_EQ(DataOf(w, rcdata, TResId::Of(u"#7"), 0), "seven");
    EXPECT_EQ(DataOf(w, TResId::Of(6), TResId::Of(1), 0), "(none)");

    std::vector<std::string> names;
    EXPECT_TRUE(w.EnumNames(rcdata, [&](const TResId& id) {
        names.push_back(rtl::UnicodeToUtf8(id.Text()));
        return true;
    }));
    EXPECT_EQ(names, (std::vector<std::string>{"ALPHA", "BETA", "7"}));
    EXPECT_FALSE(w.EnumNames(TResId::Of(6), [](const TResId&) { return true; }));
}

TEST(PEResourceWalker, FaultsNameTheCheckAndTheOffsetInTheSection) {
    // Layout of the builder: root at 0 (its entry at 16), type directory at 24 (entry at 40),
    // language directory at 48, the name at 72, the data entry at 84.
    const TSection good(Dir(0, {Dir(10, {Dir(u"NAME", {Leaf(0, Text("data"))})})}));
    ASSERT_EQ(DataOf(good.Walker(), TResId::Of(10), TResId::Of(u"NAME"), 0), "data");
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        // True patches 2 bytes at the offset, false patches 4.
        bool word;
        // Where the fault is reported, which need not be where the patch went.
        uint64_t offset;
        const char* check;
    };
    // A bad subdirectory or name pointer is reported as its target without the high bit:
    // 0x80FFFFF0 gives 0xFFFFF0. A bad entry count at 14 is reported at 16, where the entries
    // begin, and a bad name length at 72 at 74, where the characters begin. Both data faults give
    // the data entry at 84, even when the size at 88 is wrong. Data at RVA 0x10 is below the
    // section's 0x1000.
    const Case cases[] = {
        {"root entry count", 14, 0xFFFF, true, 16, "resource directory entries"},
        {"subdirectory beyond the section", 20, 0x80FFFFFF, false, 0xFFFFFF, "resource directory"},
        {"name beyond the section", 40, 0x80FFFFF0, false, 0xFFFFF0, "resource name"},
        {"name longer than the section", 72, 0xFFFF, true, 74, "resource name"},
        {"data below the section", 84, 0x10, false, 84, "resource data"},
        {"data longer than the section", 88, 0x7FFFFFFF, false, 84, "resource data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case patches a fresh copy, so no damage carries over to the next.
        TSection bad = good;
        if (c.word)
            pebuild::Put16(bad.bytes, c.at, uint16_t(c.value));
        else
            pebuild::Put32(bad.bytes, c.at, c.value);
        const TFault f =
            FaultOf([&] { DataOf(bad.Walker(), TResId::Of(10), TResId::Of(u"NAME"), 0); });
        EXPECT_EQ(f.Kind, pfUnrecognized);
        EXPECT_EQ(f.Offset, c.offset);
        EXPECT_EQ(f.What, c.check);
    }
}

// StringBlockCutShort: a slot that does not fit ends the block; nothing is refused.
TEST(PEResourceWalker, StringBlocksCutShortEndAtTheSlotThatDoesNotFit) {
    struct Case {
        const char* what;
        pebuild::Bytes block;
        std::vector<std::u16string> slots; // the first slots; the rest are empty
    };
    // A slot is a 2-byte length and that many 2-byte characters. In {1, 0, 'a', 0, 5, 0, 'b', 0}
    // slot 0 is "a", and slot 1 claims 5 characters where 2 bytes are left, so it and the slots
    // after it stay empty.
    const Case cases[] = {
        {"whole", pebuild::StringBlock({u"a", u"", u"bc"}), {u"a", u"", u"bc"}},
        {"ends at a slot boundary", {1, 0, 'a', 0, 0, 0}, {u"a", u""}},
        {"length beyond the block", {1, 0, 'a', 0, 5, 0, 'b', 0}, {u"a", u""}},
        {"half a length", {1, 0, 'a', 0, 1}, {u"a", u""}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<rtl::UnicodeString> slots =
            ReadStringBlockSlots(c.block.data(), c.block.size());
        // The count is the same however short the block, even for an empty one.
        ASSERT_EQ(slots.size(), StringBlockSlots);
        for (size_t i = 0; i < slots.size(); ++i)
            EXPECT_EQ(slots[i], i < c.slots.size() ? c.slots[i] : u"") << i;
    }

    // The look-up reads blocks the same way.
    const TSection s(Dir(0, {Dir(6, {Dir(1, {Leaf(0, {1, 0, 'a', 0, 5, 0, 'b', 0})})})}));
    rtl::UnicodeString text;
    EXPECT_TRUE(s.Walker().LoadString(0, text));
    EXPECT_EQ(text, u"a");
    // The slot that does not fit and the one after it answer false; neither throws.
    EXPECT_FALSE(s.Walker().LoadString(1, text));
    EXPECT_FALSE(s.Walker().LoadString(2, text));
}
