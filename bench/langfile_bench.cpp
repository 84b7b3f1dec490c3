// Loading and saving language files: a native file and a translation of the same items, plain
// and compressed, at 20,000 and 200,000 items, with a plain read of each file's bytes from the
// page cache as the reference. MB/s are always on the uncompressed file's size.
// Freeing a loaded storage is measured on its own, and the heap is given back after it, so no
// load pays for the storage freed before it.
// Goals: the time per item at 200,000 items at most 1.5 times that at 20,000 for every
// operation; loading a plain native file at least 10 % of the speed of reading its bytes.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LangFileFixture.h"
#include "Verdict.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "runtime/LocLangFile.h"

using namespace idiomatix;
using rtl::UnicodeString;

namespace {

// The order matters: main takes the first size as the base of each per-item ratio and the second
// as the large one. The goal labels spell out 200k and 20k as fixed text, so they have to change
// together with these numbers.
constexpr int kSizes[] = {20000, 200000};

std::string gDir;

// Each combination gets its own file, so four files exist per size. FilePath(20000, true, false)
// ends in bench20000z.deu.lng.
UnicodeString FilePath(int items, bool compressed, bool native) {
    return rtl::Utf8ToUnicode(gDir + "/bench" + std::to_string(items) + (compressed ? "z" : "") +
                              (native ? ".ntv.lng" : ".deu.lng"));
}

// BM_Save and BM_LoadLanguage dereference the entry for their size without a check. main therefore
// has to fill every size in kSizes before the benchmarks run, since operator[] would otherwise add
// a null pointer.
std::map<int, std::unique_ptr<TLocStorage>>& Storages() {
    static std::map<int, std::unique_ptr<TLocStorage>> s;
    return s;
}

void SaveFile(TLocStorage& s, int items, bool compressed, bool native) {
    benchfixture::SaveLangFile(s, FilePath(items, compressed, native), compressed, native);
}

// Bytes processed by an operation on a file: the size of its uncompressed twin.
int64_t PlainSize(int items, bool native) {
    // The plain file has to exist even when only compressed ones are measured, and it is still
    // needed after the runs, when main works out MB/s.
    return rtl::FileSizeOf(FilePath(items, false, native));
}

// Frees a storage and gives the freed heap back, as a process that ends would.
void FreeStorage(std::unique_ptr<TLocStorage>& s) {
    s.reset();
    // Without the trim the allocator could keep the freed pages, and the next load would reuse
    // them instead of getting fresh ones from the system.
    malloc_trim(0);
}

void BM_ReadBytes(benchmark::State& state, int items, bool native) {
    const std::string path = rtl::UnicodeToUtf8(FilePath(items, false, native));
    // Allocated once, ahead of the loop, so an iteration holds just open, read and close.
    std::vector<char> buffer(size_t(PlainSize(items, native)));
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        // A short read counts as a failure too. The reporter drops runs with an error, so the goal
        // built on this one then shows as not measured.
        if (!f || std::fread(buffer.data(), 1, buffer.size(), f) != buffer.size())
            state.SkipWithError("read failed");
        if (f)
            std::fclose(f);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * PlainSize(items, native));
}

// Writes over the file main made, from the storage it shares with BM_LoadLanguage. For native the
// source is column 0, otherwise column 1.
void BM_Save(benchmark::State& state, int items, bool compressed, bool native) {
    TLocStorage& s = *Storages()[items];
    for (auto _ : state)
        SaveFile(s, items, compressed, native);
    state.SetBytesProcessed(int64_t(state.iterations()) * PlainSize(items, native));
    state.counters["items"] = items;
}

void BM_LoadNative(benchmark::State& state, int items, bool compressed) {
    const UnicodeString path = FilePath(items, compressed, true);
    for (auto _ : state) {
        // A new storage per iteration makes the load create every item again instead of meeting
        // those of the previous round.
        auto s = std::make_unique<TLocStorage>();
        TLangFile f(path, true);
        f.Load(s.get(), -1, {});
        state.PauseTiming();
        // Freed while the clock is stopped. The language file object lives on to the end of the
        // loop body, so its destructor runs after ResumeTiming and is part of the measured time.
        FreeStorage(s);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * PlainSize(items, true));
    state.counters["items"] = items;
}

// The mirror image of BM_LoadNative: the load runs with the clock stopped and the release is
// timed, including the heap trim inside FreeStorage.
void BM_FreeNative(benchmark::State& state, int items, bool compressed) {
    const UnicodeString path = FilePath(items, compressed, true);
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<TLocStorage>();
        TLangFile f(path, true);
        f.Load(s.get(), -1, {});
        state.ResumeTiming();
        FreeStorage(s);
    }
    state.counters["items"] = items;
}

void BM_LoadLanguage(benchmark::State& state, int items, bool compressed) {
    const UnicodeString path = FilePath(items, compressed, false);
    TLocStorage& s = *Storages()[items];
    for (auto _ : state) {
        TLangFile f(path, true);
        // Loads into column 1 of the shared storage, where BuildStorage has already made the items
        // and the language. Nothing has to be freed between iterations, so there is no pause here.
        f.Load(&s, 1, {});
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * PlainSize(items, false));
    state.counters["items"] = items;
}

// Used both to register a benchmark and to find its result, so the two spellings cannot drift
// apart. Name("load-native", true, 200000) gives load-native/lzv/200000. A registration option
// that extends the name, such as a fixed iteration count, would make the lookup return 0.
std::string Name(const char* op, bool compressed, int items) {
    return std::string(op) + (compressed ? "/lzv/" : "/plain/") + std::to_string(items);
}

} // namespace

int main(int argc, char** argv) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "langfile-bench-XXXXXX").string();
    // mkdtemp replaces the X characters in place, which is why it gets the string's own buffer;
    // afterwards pattern holds the real folder name.
    if (!mkdtemp(pattern.data()))
        return 1;
    gDir = pattern;
    for (int items : kSizes) {
        Storages()[items] = benchfixture::BuildStorage(items);
        for (bool compressed : {false, true}) {
            SaveFile(*Storages()[items], items, compressed, true);
            SaveFile(*Storages()[items], items, compressed, false);
        }
    }
    for (bool compressed : {false, true})
        for (int items : kSizes) {
            if (!compressed)
                benchmark::RegisterBenchmark(Name("read-bytes", false, items).c_str(), BM_ReadBytes,
                                             items, true)
                    ->Unit(benchmark::kNanosecond);
            benchmark::RegisterBenchmark(Name("free-native", compressed, items).c_str(),
                                         BM_FreeNative, items, compressed)
                ->Unit(benchmark::kNanosecond);
            benchmark::RegisterBenchmark(Name("load-native", compressed, items).c_str(),
                                         BM_LoadNative, items, compressed)
                ->Unit(benchmark::kNanosecond);
            benchmark::RegisterBenchmark(Name("load-language", compressed, items).c_str(),
                                         BM_LoadLanguage, items, compressed)
                ->Unit(benchmark::kNanosecond);
            // Benchmarks run in the order of registration by default, so the loads above read the
            // files written by main before a save replaces them.
            benchmark::RegisterBenchmark(Name("save-native", compressed, items).c_str(), BM_Save,
                                         items, compressed, true)
                ->Unit(benchmark::kNanosecond);
            benchmark::RegisterBenchmark(Name("save-language", compressed, items).c_str(), BM_Save,
                                         items, compressed, false)
                ->Unit(benchmark::kNanosecond);
        }
    benchmark::Initialize(&argc, argv);
    benchverdict::TVerdictReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::vector<benchverdict::TGoal> goals;
    auto mbs = [&](const std::string& name, int items, bool native) {
        const double s = reporter.Seconds(name);
        // 20,000,000 bytes in 0.1 s give 200 MB/s. A benchmark left out by a filter has 0 seconds
        // and yields 0, which the verdict table shows as not measured.
        return s > 0 ? double(PlainSize(items, native)) / s / 1e6 : 0.0;
    };
    const int large = kSizes[1];
    // Both speeds use the same file size, so the ratio is read time over load time: a 2 ms read
    // against a 10 ms load gives 0.20 and meets 0.10.
    goals.push_back({"load-native plain 200k / read bytes",
                     mbs(Name("load-native", false, large), large, true),
                     mbs(Name("read-bytes", false, large), large, true), "MB/s", 0.10});
    for (const char* op :
         {"load-native", "free-native", "load-language", "save-native", "save-language"})
        for (bool compressed : {false, true}) {
            // For example, 10 ms for 20,000 items is 500 ns each and 120 ms for 200,000 is 600 ns
            // each, a ratio of 1.2 that passes the limit of 1.5.
            const double perItemSmall =
                reporter.Seconds(Name(op, compressed, kSizes[0])) * 1e9 / kSizes[0];
            const double perItemLarge = reporter.Seconds(Name(op, compressed, large)) * 1e9 / large;
            goals.push_back(
                {std::string(op) + (compressed ? " lzv" : " plain") + " per item 200k / 20k",
                 perItemLarge, perItemSmall, "ns/item", 1.5, true});
        }
    benchverdict::PrintVerdicts("langfile", goals);
    std::error_code ec;
    // Comes last because the MB/s figures read file sizes from this folder. The error_code form
    // keeps a failed cleanup from throwing.
    std::filesystem::remove_all(gDir, ec);
    return 0;
}
