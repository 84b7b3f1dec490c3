// Lookups in the translation storage by name path and by ID through a sorted linear list.
// Builds storages of 20,000 and 200,000 properties (100 per form, 5 language columns), looks
// every property up once per iteration and prints the ratio of the per-lookup cost at 200,000
// to that at 20,000. Logarithmic lookups keep the ratio under 1.5.
//
// The gated figures walk the items in storage order, as the language-file reader and the
// refresh do, so what they measure is the search itself. The "Shuffled" figures look the
// same items up in random order; over a tree of a few hundred megabytes they mostly measure
// memory latency, and are printed for information only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/NumText.h"
#include "runtime/LocStorage.h"

using namespace idiomatix;
using rtl::UnicodeString;

namespace {

constexpr int kPropsPerForm = 100;
constexpr int kComponentsPerForm = 9; // plus the form's own properties
constexpr int kLanguages = 5;

struct Key {
    UnicodeString form, comp, prop;
    int id;
};

struct Fixture {
    std::unique_ptr<TLocStorage> storage;
    std::vector<Key> keys;     // in storage order
    std::vector<Key> shuffled; // the same keys in random order
    TLinearPropertyList byID;
};

std::unique_ptr<Fixture> Build(int count) {
    auto f = std::make_unique<Fixture>();
    f->storage = std::make_unique<TLocStorage>();
    const int forms = count / kPropsPerForm;
    const int perOwner = kPropsPerForm / (kComponentsPerForm + 1);
    for (int i = 0; i < forms; ++i) {
        const UnicodeString form = u"Form" + rtl::IntToStr(i);
        for (int c = 0; c <= kComponentsPerForm; ++c) {
            const UnicodeString comp = c == 0 ? UnicodeString() : u"Component" + rtl::IntToStr(c);
            for (int p = 0; p < perOwner; ++p) {
                const UnicodeString prop = u"Property" + rtl::IntToStr(p) + u".Caption";
                TLocProperty* added = f->storage->AddProperty(-1, form, comp, prop, ptString);
                added->MainValue()->SetValue(u"Text of " + prop);
                f->keys.push_back({form, comp, prop, added->ID()});
            }
        }
    }
    for (int l = 1; l < kLanguages; ++l)
        f->storage->AddLanguage(0, uint16_t(0x0400 + l));
    f->storage->Forms().FillLinearList(&f->byID, true);
    f->shuffled = f->keys;
    std::mt19937 rng(12345);
    std::shuffle(f->shuffled.begin(), f->shuffled.end(), rng);
    return f;
}

Fixture& FixtureOf(int count) {
    static std::map<int, std::unique_ptr<Fixture>> cache;
    auto& slot = cache[count];
    if (!slot)
        slot = Build(count);
    return *slot;
}

const std::vector<Key>& KeysOf(Fixture& f, bool shuffled) {
    return shuffled ? f.shuffled : f.keys;
}

void LookupByName(benchmark::State& state, bool shuffled) {
    Fixture& f = FixtureOf(int(state.range(0)));
    const std::vector<Key>& keys = KeysOf(f, shuffled);
    for (auto _ : state) {
        for (const Key& k : keys) {
            TLocProperty* p = f.storage->FindProperty(k.form, k.comp, k.prop);
            if (!p || p->ID() != k.id)
                state.SkipWithError("lookup by name failed");
            benchmark::DoNotOptimize(p);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(keys.size()));
}

void LookupByID(benchmark::State& state, bool shuffled) {
    Fixture& f = FixtureOf(int(state.range(0)));
    const std::vector<Key>& keys = KeysOf(f, shuffled);
    for (auto _ : state) {
        for (const Key& k : keys) {
            const int i = f.byID.IndexByID(k.id);
            if (i < 0)
                state.SkipWithError("lookup by ID failed");
            benchmark::DoNotOptimize(i);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(keys.size()));
}

void BM_LookupByName(benchmark::State& state) {
    LookupByName(state, false);
}
void BM_LookupByID(benchmark::State& state) {
    LookupByID(state, false);
}
void BM_ShuffledLookupByName(benchmark::State& state) {
    LookupByName(state, true);
}
void BM_ShuffledLookupByID(benchmark::State& state) {
    LookupByID(state, true);
}

// Every ID lookup must land on the item with that ID; checked once, outside the timing.
void BM_CheckIDLookups(benchmark::State& state) {
    Fixture& f = FixtureOf(int(state.range(0)));
    for (auto _ : state)
        for (const Key& k : f.keys) {
            const int i = f.byID.IndexByID(k.id);
            if (i < 0 || f.byID.Items(i)->ID() != k.id)
                state.SkipWithError("wrong item by ID");
        }
}

BENCHMARK(BM_CheckIDLookups)->Arg(20000)->Arg(200000)->Iterations(1);
BENCHMARK(BM_LookupByName)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_LookupByID)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ShuffledLookupByName)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
BENCHMARK(BM_ShuffledLookupByID)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

// Collects the time per lookup of every run so the ratio can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            const std::string name = r.benchmark_name();
            const auto slash = name.find('/');
            const std::string family = name.substr(0, slash);
            const int count = std::stoi(name.substr(slash + 1));
            const double perLookupNs = r.GetAdjustedRealTime() /
                                       benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9 / count;
            // The best of the repetitions: the machine may be shared, and noise only adds.
            auto [slot, fresh] = perLookup[family].try_emplace(count, perLookupNs);
            if (!fresh)
                slot->second = std::min(slot->second, perLookupNs);
        }
    }
    std::map<std::string, std::map<int, double>> perLookup;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int failures = 0;
    for (const auto& [family, byCount] : reporter.perLookup) {
        const auto small = byCount.find(20000), large = byCount.find(200000);
        if (small == byCount.end() || large == byCount.end())
            continue;
        if (family == "BM_CheckIDLookups")
            continue;
        const double ratio = large->second / small->second;
        const bool gated = family.find("Shuffled") == std::string::npos;
        std::printf("%s: %.1f ns per lookup at 20,000, %.1f ns at 200,000; ratio %.2f%s\n",
                    family.c_str(), small->second, large->second, ratio,
                    !gated        ? " (information)"
                    : ratio < 1.5 ? " (under 1.5)"
                                  : " (NOT under 1.5)");
        if (gated && ratio >= 1.5)
            ++failures;
    }
    benchmark::Shutdown();
    return failures ? 1 : 0;
}
