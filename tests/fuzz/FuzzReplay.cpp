// Runs a harness once over every file of the folders (or files) it is given, so the test build
// replays the committed corpora: a finding once fixed stays fixed. tools/fuzz.sh runs the same
// harnesses under libFuzzer for long.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

namespace {

void Replay(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg(argv[i]);
        if (fs::is_directory(arg)) {
            for (const auto& e : fs::recursive_directory_iterator(arg))
                if (e.is_regular_file()) {
                    Replay(e.path());
                    ++inputs;
                }
        } else if (fs::is_regular_file(arg)) {
            Replay(arg);
            ++inputs;
        }
    }
    std::printf("%d inputs replayed\n", inputs);
    // A harness with nothing to replay is a corpus that went missing.
    return inputs > 0 ? 0 : 1;
}
