// Listing the resources of an image costs the same whatever else the image holds: the reader
// follows the directory and never scans the rest. Compares a small image with a 100 MB image
// that carries the same resources after a section of padding, and prints the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "Verdict.h"
#include "platform/rtl/UString.h"
#include "runtime/PEReader.h"
#include "runtime/WinResProc.h"
#include "tests/runtime/PEBuilder_support.h"

using namespace idiomatix;

namespace {

// 104,857,600 bytes, or 0x6400000.
constexpr uint64_t PaddingBytes = 100ull << 20;

// The resource tree of the fixture application, as builder nodes.
pebuild::Node FixtureTree() {
    TResProcessor set;
    set.LoadPEFile(rtl::U(std::string(VP_FIXTURES "/pe/app64.exe")));
    std::vector<pebuild::Node> blocks, data;
    // The cast result is used without a check, so the fixture has to contain a string table, and
    // likewise RCDATA below.
    auto* strings = static_cast<TResString*>(set.GetItemByType(rtString));
    for (int g = 0; g < strings->GroupCount(); ++g) {
        TResStringGroup* group = strings->Groups(g);
        // A string table block in a Windows image has 16 positions, and a string's ID follows from
        // its position. A negative Slot leaves an empty string there, so the later strings keep
        // their places.
        std::vector<std::u16string> slots(16);
        for (int i = 0; i < 16; ++i)
            if (group->Slot(i) >= 0)
                slots[size_t(i)] = strings->ItemById(group->Slot(i))->Data();
        blocks.push_back(pebuild::Dir(uint32_t(group->GroupId()),
                                      {pebuild::Leaf(0, pebuild::StringBlock(slots))}));
    }
    auto* rcdata = static_cast<TResRCData*>(set.GetItemByType(rtRCData));
    for (int i = 0; i < rcdata->GetCount(); ++i) {
        TResRCDataItem* item = rcdata->Items(i);
        pebuild::Node leaf = pebuild::Leaf(0, item->Data().Bytes());
        // Numbered and named entries keep their kind of key, so the rebuilt directory has both
        // sorts where the fixture does.
        data.push_back(item->IsNumber() ? pebuild::Dir(uint32_t(item->Ordinal()), {leaf})
                                        : pebuild::Dir(item->Name(), {leaf}));
    }
    // 6 and 10 are the Windows resource types for string tables and RCDATA.
    return pebuild::Dir(0, {pebuild::Dir(6, blocks), pebuild::Dir(10, data)});
}

const pebuild::Bytes& SmallImage() {
    // Built on the first call and kept. The section address is passed twice, to the section and to
    // BuildResources, and both have to agree because resource data entries hold image-relative
    // addresses.
    static const pebuild::Bytes image = pebuild::BuildImage(
        true, {pebuild::Section{".rsrc", 0x1000, pebuild::BuildResources(FixtureTree(), 0x1000)}});
    return image;
}

const pebuild::Bytes& LargeImage() {
    static const pebuild::Bytes image = [] {
        // 0x1000 + 0x6400000 = 0x6401000, directly behind the padding. The tree is built again for
        // this address instead of being copied from the small image.
        uint32_t rsrcRva = uint32_t(0x1000 + PaddingBytes);
        pebuild::Section padding{".pad", 0x1000, {}, PaddingBytes};
        pebuild::Section rsrc{".rsrc", rsrcRva, pebuild::BuildResources(FixtureTree(), rsrcRva)};
        return pebuild::BuildImage(true, {padding, rsrc});
    }();
    return image;
}

// Creates a reader and walks two levels, types and then names, adding up the sizes. The sum gives
// the benchmarks a result to keep alive and lets the two images be compared.
size_t ListResources(const pebuild::Bytes& image) {
    auto reader = TPEReader::CreateByModule(image.data(), image.size());
    size_t bytes = 0;
    TPEResourceList* root = reader->Resources();
    for (int t = 0; t < root->Count(); ++t) {
        TPEResourceList* names = root->GetResourceItem(t)->List();
        for (int n = 0; n < names->Count(); ++n)
            bytes += names->GetResourceItem(n)->Size();
    }
    return bytes;
}

void BM_ListSmallImage(benchmark::State& state) {
    const auto& image = SmallImage();
    for (auto _ : state)
        benchmark::DoNotOptimize(ListResources(image));
}
BENCHMARK(BM_ListSmallImage);

void BM_ListLargeImage(benchmark::State& state) {
    const auto& image = LargeImage();
    // Compares the total sizes before the loop, which also gets both images built outside the
    // timing. If they differ, the run is marked as failed and its goal is not measured.
    if (ListResources(image) != ListResources(SmallImage()))
        state.SkipWithError("different resources");
    for (auto _ : state)
        benchmark::DoNotOptimize(ListResources(image));
}
BENCHMARK(BM_ListLargeImage);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchverdict::TVerdictReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // "About the same" is read as at most 1.5 times the small image's time.
    benchverdict::PrintVerdicts(
        "peres",
        {{"listing a 100 MB image / a small image", reporter.Seconds("BM_ListLargeImage") * 1e9,
          reporter.Seconds("BM_ListSmallImage") * 1e9, "ns", 1.5, true}});
    return 0;
}
