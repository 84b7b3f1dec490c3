// Loading and saving language files: a native file and a translation of the same items, plain
// and compressed, at 20,000 and 200,000 items. Prints MB/s of each operation and the ratio of
// the time per item at 200,000 items to that at 20,000 (near 1 means the operation scales
// linearly; the goal for every operation is at most 1.5).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "runtime/LocLangFile.h"

using namespace idiomatix;
using rtl::UnicodeString;

namespace {

constexpr int kSizes[] = {20000, 200000};

std::string gDir;

UnicodeString FilePath(int items, bool compressed, bool native) {
    return rtl::Utf8ToUnicode(gDir + "/bench" + std::to_string(items) + (compressed ? "z" : "") +
                              (native ? ".ntv.lng" : ".deu.lng"));
}

// Half resource strings in units of 1,000, half properties on forms of 50 components with
// 10 properties each; the translation column holds a different text for every item.
std::unique_ptr<TLocStorage> BuildStorage(int items) {
    auto s = std::make_unique<TLocStorage>();
    s->SetMainLangID(0x0409);
    const int consts = items / 2;
    int id = 0;
    for (int i = 0; i < consts; ++i) {
        const UnicodeString unit = u"Unit" + rtl::IntToStr(100 + i / 1000);
        TLocConstant* c =
            s->AddConstant(++id, unit, u"SText" + rtl::IntToStr(100000 + i), 1000 + i % 60000);
        c->MainValue()->SetValue(u"Resource string number " + rtl::IntToStr(i));
    }
    static const char16_t* props[] = {u"Caption", u"Hint",   u"Text",  u"Title",  u"Items",
                                      u"Lines",   u"Header", u"Label", u"Prompt", u"Value"};
    id = 0;
    for (int i = 0; i < items - consts; ++i) {
        const UnicodeString form = u"Form" + rtl::IntToStr(1000 + i / 500);
        const UnicodeString comp = u"Control" + rtl::IntToStr(100 + (i / 10) % 50);
        TLocProperty* p = s->AddProperty(++id, form, comp, props[i % 10], ptString);
        p->MainValue()->SetValue(u"Property text " + rtl::IntToStr(i));
    }
    s->AddLanguage(0, 0x0407);
    TLinearConstantList cl;
    s->Units().FillLinearList(&cl, false);
    for (int i = 0; i < cl.Count(); ++i)
        cl.Items(i)->Values().Items(1)->SetValue(u"Zeichenkette " + rtl::IntToStr(i));
    TLinearPropertyList pl;
    s->Forms().FillLinearList(&pl, false);
    for (int i = 0; i < pl.Count(); ++i)
        pl.Items(i)->Values().Items(1)->SetValue(u"Eigenschaft " + rtl::IntToStr(i));
    return s;
}

std::map<int, std::unique_ptr<TLocStorage>>& Storages() {
    static std::map<int, std::unique_ptr<TLocStorage>> s;
    return s;
}

void SaveFile(TLocStorage& s, int items, bool compressed, bool native) {
    auto f = TLangFile::CreateInMem();
    f->SetFileName(FilePath(items, compressed, native));
    f->SetIsNative(native);
    f->SetLocale(native ? 0x0409 : 0x0407);
    f->SetCompressed(compressed);
    f->Save(&s, native ? 0 : 1, false);
}

void BM_Save(benchmark::State& state, int items, bool compressed, bool native) {
    TLocStorage& s = *Storages()[items];
    for (auto _ : state)
        SaveFile(s, items, compressed, native);
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            rtl::FileSizeOf(FilePath(items, compressed, native)));
    state.counters["items"] = items;
}

void BM_LoadNative(benchmark::State& state, int items, bool compressed) {
    const UnicodeString path = FilePath(items, compressed, true);
    for (auto _ : state) {
        auto s = std::make_unique<TLocStorage>();
        TLangFile f(path, true);
        f.Load(s.get(), -1, {});
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * rtl::FileSizeOf(path));
    state.counters["items"] = items;
}

void BM_LoadLanguage(benchmark::State& state, int items, bool compressed) {
    const UnicodeString path = FilePath(items, compressed, false);
    TLocStorage& s = *Storages()[items];
    for (auto _ : state) {
        TLangFile f(path, true);
        f.Load(&s, 1, {});
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * rtl::FileSizeOf(path));
    state.counters["items"] = items;
}

class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            Result& r = results[run.benchmark_name()];
            const auto bps = run.counters.find("bytes_per_second");
            if (bps != run.counters.end())
                r.mbs = double(bps->second) / 1e6;
            r.seconds = run.GetAdjustedRealTime(); // in the run's unit; only ratios are used
        }
        ConsoleReporter::ReportRuns(runs);
    }
    struct Result {
        double mbs = 0;
        double seconds = 0;
    };
    std::map<std::string, Result> results;
};

std::string Name(const char* op, bool compressed, int items) {
    return std::string(op) + (compressed ? "/lzv/" : "/plain/") + std::to_string(items);
}

} // namespace

int main(int argc, char** argv) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "langfile-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    gDir = pattern;
    for (int items : kSizes) {
        Storages()[items] = BuildStorage(items);
        for (bool compressed : {false, true}) {
            SaveFile(*Storages()[items], items, compressed, true);
            SaveFile(*Storages()[items], items, compressed, false);
        }
    }
    for (bool compressed : {false, true})
        for (int items : kSizes) {
            benchmark::RegisterBenchmark(Name("load-native", compressed, items).c_str(),
                                         BM_LoadNative, items, compressed)
                ->Unit(benchmark::kNanosecond);
            benchmark::RegisterBenchmark(Name("load-language", compressed, items).c_str(),
                                         BM_LoadLanguage, items, compressed)
                ->Unit(benchmark::kNanosecond);
            benchmark::RegisterBenchmark(Name("save-native", compressed, items).c_str(), BM_Save,
                                         items, compressed, true)
                ->Unit(benchmark::kNanosecond);
            benchmark::RegisterBenchmark(Name("save-language", compressed, items).c_str(), BM_Save,
                                         items, compressed, false)
                ->Unit(benchmark::kNanosecond);
        }
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-14s %-6s %12s %12s %14s\n", "operation", "file", "MB/s 20k", "MB/s 200k",
                "per-item 200k/20k");
    for (const char* op : {"load-native", "load-language", "save-native", "save-language"})
        for (bool compressed : {false, true}) {
            const auto& small = reporter.results[Name(op, compressed, kSizes[0])];
            const auto& large = reporter.results[Name(op, compressed, kSizes[1])];
            const double ratio =
                small.seconds > 0 ? (large.seconds / kSizes[1]) / (small.seconds / kSizes[0]) : 0.0;
            std::printf("%-14s %-6s %12.1f %12.1f %14.2f\n", op, compressed ? "lzv" : "plain",
                        small.mbs, large.mbs, ratio);
        }
    std::printf("\ngoal: per-item 200k/20k <= 1.50 for every operation\n");
    std::error_code ec;
    std::filesystem::remove_all(gDir, ec);
    return 0;
}
