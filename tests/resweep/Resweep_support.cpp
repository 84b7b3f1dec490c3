#include "resweep/Resweep_support.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace resweeptest {

namespace fs = std::filesystem;

const std::string& ResweepPath() {
    static const std::string path = fs::read_symlink("/proc/self/exe").parent_path() / "Resweep";
    return path;
}

TRun RunResweep(const std::vector<std::string>& Args) {
    static int runs = 0;
    const std::string log =
        testsupport::ProgramDir().Path("resweep" + std::to_string(++runs) + ".log");
    std::vector<std::string> argv{ResweepPath()};
    argv.insert(argv.end(), Args.begin(), Args.end());
    TRun run{testsupport::RunProgramTo(argv, log), {}};
    std::istringstream text(testsupport::ReadText(log));
    for (std::string line; std::getline(text, line);)
        run.Lines.push_back(line);
    return run;
}

TSample::TSample() {
    fs::copy(testsupport::SourcePath("examples/Greeter"), dir_.Dir(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::vector<std::string> FileNames(const std::string& Dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace resweeptest
