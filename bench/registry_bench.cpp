// Reading a registry file whose values all sit in one key, against the same number of values
// spread one per key, in the same run. Goal: the crowded key reads within twice the time of
// the spread one at every size (the reading stays linear in the number of values of a key).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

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

class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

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
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nvalues  one key / key per value (goal <= 2)\n");
    for (int n : sizes) {
        const std::string suffix = "/" + std::to_string(n);
        const auto one = reporter.seconds.find("read/one_key" + suffix);
        const auto spread = reporter.seconds.find("read/key_per_value" + suffix);
        if (one != reporter.seconds.end() && spread != reporter.seconds.end() && spread->second > 0)
            std::printf("%6d  %.2f\n", n, one->second / spread->second);
    }
    fs::remove_all(Folder());
    return 0;
}
