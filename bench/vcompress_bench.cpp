// Throughput of the LZV00 coder against zlib (levels 1 and 6) on the same data in the same run,
// on the inputs of a real user: a table of UI strings in eight languages, a language file of
// 200,000 items saved by our writer and the PE images of the fixtures.
// Goals: compression at least 1.2 times zlib level 1 on the UI strings and the language file;
// decompression at least 2.5 times zlib's inflate on every input.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "LangFileFixture.h"
#include "Verdict.h"
#include "platform/rtl/Stream.h"
#include "vprocs/vcompress.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Gives an empty result when the file cannot be opened. The second resize cuts the buffer to what
// was really read.
Bytes ReadFile(const std::string& path) {
    Bytes data;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        data.resize(size_t(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        data.resize(std::fread(data.data(), 1, data.size(), f));
        std::fclose(f);
    }
    return data;
}

// A string table as the resources of an application hold it: UTF-16LE strings with a 16-bit
// length in front, the same UI texts in eight languages.
Bytes UiStringTable(size_t size) {
    // The same column means the same word in each row: column 1 is "file", "Datei", "fichier" and
    // so on. One list of column numbers can therefore be written out in all eight languages.
    static const std::u16string vocab[8][12] = {
        {u"Open", u"file", u"Save", u"changes", u"project", u"language", u"Cancel", u"Help",
         u"settings", u"window", u"delete", u"the"},
        {u"Öffnen", u"Datei", u"Speichern", u"Änderungen", u"Projekt", u"Sprache", u"Abbrechen",
         u"Hilfe", u"Einstellungen", u"Fenster", u"löschen", u"die"},
        {u"Ouvrir", u"fichier", u"Enregistrer", u"modifications", u"projet", u"langue", u"Annuler",
         u"Aide", u"paramètres", u"fenêtre", u"supprimer", u"le"},
        {u"Abrir", u"archivo", u"Guardar", u"cambios", u"proyecto", u"idioma", u"Cancelar",
         u"Ayuda", u"configuración", u"ventana", u"eliminar", u"el"},
        {u"Apri", u"file", u"Salva", u"modifiche", u"progetto", u"lingua", u"Annulla", u"Aiuto",
         u"impostazioni", u"finestra", u"elimina", u"il"},
        {u"Открыть", u"файл", u"Сохранить", u"изменения", u"проект", u"язык", u"Отмена", u"Справка",
         u"параметры", u"окно", u"удалить", u"все"},
        {u"Otwórz", u"plik", u"Zapisz", u"zmiany", u"projekt", u"język", u"Anuluj", u"Pomoc",
         u"ustawienia", u"okno", u"usuń", u"wszystko"},
        {u"開く", u"ファイル", u"保存", u"変更", u"プロジェクト", u"言語", u"キャンセル", u"ヘルプ",
         u"設定", u"ウィンドウ", u"削除", u"の"},
    };
    // The fixed seed makes the table identical from run to run, so figures can be compared.
    std::mt19937 rng(42);
    Bytes out;
    // Low byte first, as UTF-16LE asks: 'O' (0x004F) becomes 4F 00.
    auto put16 = [&](char16_t c) {
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
    };
    while (out.size() < size) {
        // One UI text: a few words chosen once, then written in every language.
        unsigned words[6];
        // One to six words, which the array of six just holds.
        const unsigned count = 1 + rng() % 6;
        for (unsigned w = 0; w < count; ++w)
            words[w] = rng() % 12;
        const bool ellipsis = rng() % 4 == 0;
        for (const auto& lang : vocab) {
            std::u16string text;
            for (unsigned w = 0; w < count; ++w) {
                if (w)
                    text += u' ';
                // Words {0, 1} give "Open file" in the first language and "Öffnen Datei" in the
                // second.
                text += lang[words[w]];
            }
            if (ellipsis)
                text += u"...";
            // The length counts 16-bit units, not bytes, and no terminator follows the text. "Open
            // file..." has 12 units and starts with 0C 00.
            put16(char16_t(text.size()));
            for (char16_t c : text)
                put16(c);
        }
    }
    // The last group of texts usually runs past the requested size. The cut makes the size exact
    // and may fall in the middle of a string.
    out.resize(size);
    return out;
}

// The plain file our writer saves for 200,000 items.
Bytes LanguageFile() {
    // mkdtemp writes the real name over the X's in place, so the string has to be modifiable. If
    // no folder can be made, the input stays empty.
    std::string dir = (std::filesystem::temp_directory_path() / "vcompress-bench-XXXXXX").string();
    if (!mkdtemp(dir.data()))
        return {};
    const std::string path = dir + "/bench.lng";
    benchfixture::SaveLangFile(*benchfixture::BuildStorage(200000), rtl::Utf8ToUnicode(path), false,
                               true);
    // The file is read into memory before its folder is removed, so the benchmarks themselves do
    // not touch the disk for it.
    Bytes data = ReadFile(path);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return data;
}

// The PE images of the test fixtures, one after the other.
Bytes FixtureImages() {
    Bytes data;
    for (const char* name :
         {"app32.exe", "app64.exe", "lib32.dll", "lib64.dll", "nores64.exe", "package64.dll"}) {
        // VP_FIXTURES has to be a string literal, since it is joined to "/pe/" at compile time. An
        // image that cannot be opened adds no bytes.
        const Bytes image = ReadFile(std::string(VP_FIXTURES "/pe/") + name);
        data.insert(data.end(), image.begin(), image.end());
    }
    return data;
}

// One input with its packed forms. The benchmarks hold pointers to these objects, so the list must
// not grow or move once they are registered.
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
    // compressBound gives the largest size the result can need. len carries that room into
    // compress2 and comes back as the size really used, to which the buffer is then cut.
    uLongf len = compressBound(uLong(data.size()));
    Bytes out(len);
    compress2(out.data(), &len, data.data(), uLong(data.size()), level);
    out.resize(len);
    return out;
}

void BM_LzvCompress(benchmark::State& state, const Input* in) {
    // The destination outlives the rounds, so its memory can be reused, and going back to position
    // 0 makes each round write over the last result. The source is made anew because a round reads
    // it to its end.
    rtl::TMemoryStream dest;
    for (auto _ : state) {
        rtl::TPointerStream src(in->data.data(), int64_t(in->data.size()));
        dest.SetPosition(0);
        vprocs::LZVCompressStream(src, dest);
        benchmark::DoNotOptimize(dest.Memory());
    }
    // Counts the original bytes, not the packed ones. The decompression runs do the same, so the
    // throughputs of all coders share one scale.
    state.SetBytesProcessed(int64_t(state.iterations() * in->data.size()));
}

void BM_LzvDecompress(benchmark::State& state, const Input* in) {
    rtl::TMemoryStream dest;
    // Sized to the original beforehand, so that growing the stream does not weigh on the first
    // round. The zlib run likewise gets its full output buffer before the loop.
    dest.SetSize(int64_t(in->data.size()));
    for (auto _ : state) {
        rtl::TPointerStream src(in->lzv.data(), int64_t(in->lzv.size()));
        dest.SetPosition(0);
        vprocs::LZVDecompressStream(src, dest);
        benchmark::DoNotOptimize(dest.Memory());
    }
    // Checks the result of the last round against the original, after the loop and so outside the
    // measured time.
    if (dest.Bytes() != in->data)
        state.SkipWithError("round trip differs");
    state.SetBytesProcessed(int64_t(state.iterations() * in->data.size()));
}

void BM_ZlibCompress(benchmark::State& state, const Input* in, int level) {
    Bytes out(compressBound(uLong(in->data.size())));
    for (auto _ : state) {
        // compress2 overwrites len with the packed size, so the full room must be stated again in
        // each round.
        uLongf len = uLongf(out.size());
        compress2(out.data(), &len, in->data.data(), uLong(in->data.size()), level);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * in->data.size()));
}

// levelIndex is a place in the array, not a zlib level: 0 is the data packed at level 1, 1 that
// packed at level 6.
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

} // namespace

int main(int argc, char** argv) {
    // 4u << 20 is 4,194,304 bytes. The three inputs are added before any pointer to them is handed
    // out below.
    Inputs().push_back({"ui-strings", UiStringTable(4u << 20), {}, {}});
    Inputs().push_back({"langfile", LanguageFile(), {}, {}});
    Inputs().push_back({"pe", FixtureImages(), {}, {}});
    // Packing happens here once, outside the benchmarks, and gives both the data to decompress and
    // the sizes for the ratio table.
    for (Input& in : Inputs()) {
        in.lzv = LzvCompress(in.data);
        in.zlib[0] = ZlibCompress(in.data, 1);
        in.zlib[1] = ZlibCompress(in.data, 6);
    }

    for (const Input& in : Inputs()) {
        const std::string n = in.name;
        // The names follow operation/coder/input. mbs below puts the same three parts together to
        // find the times, so a change here must be made there too.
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
    benchverdict::TVerdictReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Sizes and original/compressed ratios, for information.
    std::printf("\n%-12s %10s %14s %14s %14s\n", "input", "bytes", "lzv orig/comp",
                "zlib1 orig/comp", "zlib6 orig/comp");
    for (const Input& in : Inputs()) {
        const double size = double(in.data.size());
        // Original size over packed size, so higher is better: 4,194,304 bytes packed into
        // 1,048,576 show as 4.000.
        std::printf("%-12s %10zu %14.3f %14.3f %14.3f\n", in.name.c_str(), in.data.size(),
                    size / double(in.lzv.size()), size / double(in.zlib[0].size()),
                    size / double(in.zlib[1].size()));
    }

    // Decimal megabytes of original data per second: 4,194,304 bytes in 0.01 s give about 419.4. A
    // time of zero gives 0 instead of a division by zero.
    auto mbs = [&](const std::string& op, const char* coder, const Input& in) {
        const double s = reporter.Seconds(op + "/" + coder + "/" + in.name);
        return s > 0 ? double(in.data.size()) / s / 1e6 : 0.0;
    };
    std::vector<benchverdict::TGoal> goals;
    for (const Input& in : Inputs()) {
        // The PE images have no goal for compression, only one for decompression, which makes five
        // goals for the three inputs.
        if (in.name != "pe")
            goals.push_back({"compress " + in.name + " lzv / zlib level 1",
                             mbs("compress", "lzv", in), mbs("compress", "zlib1", in), "MB/s",
                             1.2});
        // Measured against inflating the level 6 data; the level 1 runs are reported by the
        // library but enter no decompression goal.
        goals.push_back({"decompress " + in.name + " lzv / inflate (level 6)",
                         mbs("decompress", "lzv", in), mbs("decompress", "zlib6", in), "MB/s",
                         2.5});
    }
    benchverdict::PrintVerdicts("vcompress", goals);
    return 0;
}
