// Reading a registry file whose values all sit in one key, against the same number of values
// spread one per key, in the same run. Goals: the crowded key reads within twice the time of
// the spread one at every size, and its cost per value stays flat: at 10,000 and 50,000 values
// at most 1.5 times that at 1,000.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include "Verdict.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/win/Registry.h"

namespace {

std::string& Folder() {
    static std::string folder;
    return folder;
}

std::string RegistryText(int values, bool oneKey) {
    std::string text = "VPREG 1\n";
    if (oneKey)
        text += "[\"Crowded\"]\n";
    for (int i = 0; i < values; ++i) {
        if (!oneKey)
            text += "[\"Key" + std::to_string(i) + "\"]\n";
        text += "\"Value" + std::to_string(i) + "\"=s:\"text " + std::to_string(i) + "\"\n";
    }
    return text;
}

// Each round writes the file anew, so the registry reads it again instead of answering from
// what it read last time.
void BM_ReadRegistryFile(benchmark::State& state, bool oneKey) {
    const std::string text = RegistryText(int(state.range(0)), oneKey);
    const rtl::UnicodeString file = rtl::Utf8ToUnicode(Folder() + "/HKEY_CURRENT_USER.reg");
    win::TRegistry registry;
    for (auto _ : state) {
        state.PauseTiming();
        rtl::WriteFileAtomic(file, text.data(), text.size());
        state.ResumeTiming();
        benchmark::DoNotOptimize(registry.KeyExists(oneKey ? u"\\Crowded" : u"\\Key0"));
    }
}

} // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    Folder() =
        (fs::temp_directory_path() / ("registry_bench." + std::to_string(::getpid()))).string();
    fs::create_directories(Folder());
    ::setenv("VP_REGISTRY_DIR", Folder().c_str(), 1);

    const int sizes[] = {1000, 10000, 50000};
    for (int n : sizes) {
        benchmark::RegisterBenchmark("read/one_key", BM_ReadRegistryFile, true)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("read/key_per_value", BM_ReadRegistryFile, false)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchverdict::TVerdictReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto seconds = [&](const char* family, int n) {
        return reporter.Seconds(std::string(family) + "/" + std::to_string(n));
    };
    std::vector<benchverdict::TGoal> goals;
    for (int n : sizes)
        goals.push_back({"one key / key per value at " + std::to_string(n),
                         seconds("read/one_key", n), seconds("read/key_per_value", n), "s", 2.0,
                         true});
    const double perValueSmall = seconds("read/one_key", sizes[0]) * 1e9 / sizes[0];
    for (int n : {sizes[1], sizes[2]})
        goals.push_back({"one key per value at " + std::to_string(n) + " / at 1000",
                         seconds("read/one_key", n) * 1e9 / n, perValueSmall, "ns", 1.5, true});
    benchverdict::PrintVerdicts("registry", goals);
    fs::remove_all(Folder());
    return 0;
}
