// Lookups in the translation storage by name path and by ID through a sorted linear list.
// Builds storages of 20,000 and 200,000 properties (100 per form, 5 language columns), looks
// every property up once per iteration and prints the ratio of the per-lookup cost at 200,000
// to that at 20,000. Logarithmic lookups keep the ratio under 1.5.
//
// Goals, on the medians of the repetitions: the per-lookup ratio at most 1.5 in storage order,
// as the language-file reader and the refresh walk the items, and in shuffled order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Verdict.h"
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

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchverdict::TVerdictReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::vector<benchverdict::TGoal> goals;
    for (const char* family :
         {"BM_LookupByName", "BM_LookupByID", "BM_ShuffledLookupByName", "BM_ShuffledLookupByID"}) {
        auto perLookupNs = [&](int count) {
            const std::string name = std::string(family) + "/" + std::to_string(count);
            return reporter.Seconds(name + "/repeats:5") * 1e9 / count;
        };
        goals.push_back({std::string(family) + " per lookup 200k / 20k", perLookupNs(200000),
                         perLookupNs(20000), "ns", 1.5, true});
    }
    benchverdict::PrintVerdicts("locstorage", goals);
    return 0;
}
