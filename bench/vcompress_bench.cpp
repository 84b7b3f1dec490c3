// Throughput of the LZV00 coder against zlib (levels 1 and 6) on the same data in the same run.
// Goals: decompression at least 1.5 times zlib's inflate; compression at least as fast as
// zlib level 6.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/Stream.h"
#include "vprocs/vcompress.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Lines of a language file: section headers, component paths and translated texts.
Bytes LanguageFileText(size_t size) {
    static const char* components[] = {"TfrmMain", "TdlgOptions", "TfrmAbout", "TdlgFind",
                                       "TfrmEditor"};
    static const char* props[] = {"Caption", "Hint", "Items.Strings", "Lines.Strings",
                                  "Title.Caption"};
    static const char* words[] = {
        "Open",    "file",        "Save",    "changes",   "the",        "project", "language",
        "Cancel",  "Datei",       "öffnen",  "Speichern", "Änderungen", "Projekt", "Sprache",
        "fichier", "enregistrer", "annuler", "langue",    "Ok",         "Help",    "value"};
    std::mt19937 rng(42);
    std::string text;
    int section = 0;
    while (text.size() < size) {
        if (rng() % 40 == 0) {
            text += "\r\n[Form";
            text += std::to_string(++section);
            text += "]\r\n";
        }
        text += components[rng() % 5];
        text += ".Control";
        text += std::to_string(rng() % 60);
        text += ".";
        text += props[rng() % 5];
        text += "=";
        for (unsigned n = 1 + rng() % 6; n; --n) {
            text += words[rng() % 21];
            if (n > 1)
                text += ' ';
        }
        text += ';';
        text += std::to_string(rng() % 3);
        text += "\r\n";
    }
    text.resize(size);
    return Bytes(text.begin(), text.end());
}

// A PE image of the cross tool chain: the largest DLL under 8 MB, cut to 8 MB at most.
Bytes PeImage() {
    namespace fs = std::filesystem;
    fs::path best;
    uintmax_t bestSize = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it("/usr/lib/gcc/x86_64-w64-mingw32", ec), end; it != end;
         it.increment(ec)) {
        if (ec)
            break;
        if (!it->is_regular_file(ec) || it->path().extension() != ".dll")
            continue;
        const uintmax_t size = it->file_size(ec);
        if (size > bestSize && size <= (8u << 20)) {
            best = it->path();
            bestSize = size;
        }
    }
    Bytes data;
    if (FILE* f = best.empty() ? nullptr : std::fopen(best.c_str(), "rb")) {
        data.resize(bestSize);
        data.resize(std::fread(data.data(), 1, data.size(), f));
        std::fclose(f);
        std::printf("PE image: %s (%zu bytes)\n", best.c_str(), data.size());
    }
    return data;
}

Bytes RandomBytes(size_t size) {
    std::mt19937 rng(7);
    Bytes data(size);
    for (auto& b : data)
        b = uint8_t(rng());
    return data;
}

struct Input {
    std::string name;
    Bytes data;
    Bytes lzv;     // compressed once, for the decompression runs
    Bytes zlib[2]; // levels 1 and 6
};

std::vector<Input>& Inputs() {
    static std::vector<Input> inputs;
    return inputs;
}

Bytes LzvCompress(const Bytes& data) {
    rtl::TPointerStream src(data.data(), int64_t(data.size()));
    rtl::TMemoryStream dest;
    vprocs::LZVCompressStream(src, dest);
    return dest.Bytes();
}

Bytes ZlibCompress(const Bytes& data, int level) {
    uLongf len = compressBound(uLong(data.size()));
    Bytes out(len);
    compress2(out.data(), &len, data.data(), uLong(data.size()), level);
    out.resize(len);
    return out;
}

void BM_LzvCompress(benchmark::State& state, const Input* in) {
    rtl::TMemoryStream dest;
    for (auto _ : state) {
        rtl::TPointerStream src(in->data.data(), int64_t(in->data.size()));
        dest.SetPosition(0);
        vprocs::LZVCompressStream(src, dest);
        benchmark::DoNotOptimize(dest.Memory());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * in->data.size()));
}

void BM_LzvDecompress(benchmark::State& state, const Input* in) {
    rtl::TMemoryStream dest;
    dest.SetSize(int64_t(in->data.size()));
    for (auto _ : state) {
        rtl::TPointerStream src(in->lzv.data(), int64_t(in->lzv.size()));
        dest.SetPosition(0);
        vprocs::LZVDecompressStream(src, dest);
        benchmark::DoNotOptimize(dest.Memory());
    }
    if (dest.Bytes() != in->data)
        state.SkipWithError("round trip differs");
    state.SetBytesProcessed(int64_t(state.iterations() * in->data.size()));
}

void BM_ZlibCompress(benchmark::State& state, const Input* in, int level) {
    Bytes out(compressBound(uLong(in->data.size())));
    for (auto _ : state) {
        uLongf len = uLongf(out.size());
        compress2(out.data(), &len, in->data.data(), uLong(in->data.size()), level);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * in->data.size()));
}

void BM_ZlibDecompress(benchmark::State& state, const Input* in, int levelIndex) {
    Bytes out(in->data.size());
    const Bytes& packed = in->zlib[levelIndex];
    for (auto _ : state) {
        uLongf len = uLongf(out.size());
        uncompress(out.data(), &len, packed.data(), uLong(packed.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * in->data.size()));
}

// Keeps the throughput of every run, by name, for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end())
                speed[run.benchmark_name()] = double(it->second) / 1e6;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> speed; // MB/s
};

} // namespace

int main(int argc, char** argv) {
    Inputs().push_back({"langfile", LanguageFileText(6u << 20), {}, {}});
    Bytes pe = PeImage();
    if (!pe.empty())
        Inputs().push_back({"pe", std::move(pe), {}, {}});
    Inputs().push_back({"random", RandomBytes(4u << 20), {}, {}});
    for (Input& in : Inputs()) {
        in.lzv = LzvCompress(in.data);
        in.zlib[0] = ZlibCompress(in.data, 1);
        in.zlib[1] = ZlibCompress(in.data, 6);
    }

    for (const Input& in : Inputs()) {
        const std::string n = in.name;
        benchmark::RegisterBenchmark(("compress/lzv/" + n).c_str(), BM_LzvCompress, &in)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("compress/zlib1/" + n).c_str(), BM_ZlibCompress, &in, 1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("compress/zlib6/" + n).c_str(), BM_ZlibCompress, &in, 6)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("decompress/lzv/" + n).c_str(), BM_LzvDecompress, &in)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("decompress/zlib1/" + n).c_str(), BM_ZlibDecompress, &in, 0)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("decompress/zlib6/" + n).c_str(), BM_ZlibDecompress, &in, 1)
            ->Unit(benchmark::kMillisecond);
    }

    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-10s %-10s %-6s %10s %8s %10s\n", "input", "operation", "coder", "MB/s",
                "ratio", "lzv/this");
    for (const Input& in : Inputs()) {
        const double size = double(in.data.size());
        const double ratio[3] = {double(in.lzv.size()) / size, double(in.zlib[0].size()) / size,
                                 double(in.zlib[1].size()) / size};
        const char* coders[3] = {"lzv", "zlib1", "zlib6"};
        for (const char* op : {"compress", "decompress"}) {
            const double ours = reporter.speed[std::string(op) + "/lzv/" + in.name];
            for (int c = 0; c < 3; ++c) {
                const double mbs =
                    reporter.speed[std::string(op) + "/" + coders[c] + "/" + in.name];
                std::printf("%-10s %-10s %-6s %10.1f %8.3f %10.2f\n", in.name.c_str(), op,
                            coders[c], mbs, ratio[c], mbs > 0 ? ours / mbs : 0.0);
            }
        }
    }
    std::printf("\ngoals: decompress lzv/zlib6 >= 1.50, compress lzv/zlib6 >= 1.00\n");
    return 0;
}
