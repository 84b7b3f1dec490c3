/*
 * Gives the test programs their process, file and tool helpers. Programs start either through a
 * shell with popen, which captures output as text, or through posix_spawnp with an argument
 * vector, and both ways reduce the wait status to an exit code or -1. Fixture copies, the wine
 * prefix and the built helper programs live in one lazily made folder that lasts as long as the
 * test program. The loader lookup and the helper builds run once and their results are kept. The
 * race helper forks two children that keep in step through counters in shared memory and leave
 * their results there for the parent.
 */
#include "common/TestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "platform/rtl/UString.h"

extern char** environ;

namespace testsupport {

namespace {

// A process ended by a signal has no exit code and gives -1, which cannot clash with a real code
// (0-255).
int ExitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Spawns Argv; Output, when given, receives standard output (and standard error, if Both).
int Spawn(const std::vector<std::string>& args, const char* output, bool both) {
    if (args.empty())
        return -1;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they were added: descriptor 1 is opened on the file first, so
    // the later copy onto 2 sends standard error to the same file.
    if (output)
        posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (both)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0)
        return -1;
    return ExitCode(status);
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

} // namespace

// The braces make the redirection cover the whole command, even several joined by ";" or "|". The
// newline before the closing brace ends the command without needing a ";" at its end.
TToolOutput RunTool(const std::string& command) {
    TToolOutput out{-1, {}};
    FILE* pipe = popen(("{ " + command + "\n} 2>/dev/null").c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.output.append(buffer, n);
    out.status = ExitCode(pclose(pipe));
    return out;
}

int RunProgram(const std::vector<std::string>& argv, bool quiet) {
    return Spawn(argv, quiet ? "/dev/null" : nullptr, false);
}

int RunProgramTo(const std::vector<std::string>& argv, const std::string& outputFile) {
    return Spawn(argv, outputFile.c_str(), true);
}

// Empty PATH entries are skipped, and an unset PATH finds nothing.
bool HasTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
            return true;
    return false;
}

TTempDir::TTempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vptest-XXXXXX";
    // mkdtemp replaces the X's in place, so afterwards pattern holds the real folder name.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder under " + pattern);
    dir_ = pattern;
}

TTempDir::~TTempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ec);
}

rtl::UnicodeString TTempDir::UnicodePath(const std::string& name) const {
    return rtl::Utf8ToUnicode(Path(name));
}

const TTempDir& ProgramDir() {
    static const TTempDir dir;
    return dir;
}

rtl::TBytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    return rtl::TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path) {
    const rtl::TBytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void WriteBytes(const std::string& path, const rtl::TBytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, rtl::TBytes(text.begin(), text.end()));
}

std::string FixturePath(const std::string& relative) {
    return std::string(VP_FIXTURES) + "/" + relative;
}

std::string FixtureCopy(const std::string& relative) {
    // The copy keeps the fixture's name: units look modules up by it.
    const std::string copy = ProgramDir().Path("fixtures/" + relative);
    if (!std::filesystem::exists(copy)) {
        std::filesystem::create_directories(std::filesystem::path(copy).parent_path());
        // Written under another name and then renamed, so a write that fails midway leaves no file
        // that the exists check above would take for a finished copy.
        const std::string part = copy + ".part";
        WriteBytes(part, ReadBytes(FixturePath(relative)));
        std::filesystem::rename(part, copy);
    }
    return copy;
}

std::string SourcePath(const std::string& relative) {
    return std::string(VP_SOURCE_DIR) + "/" + relative;
}

const std::string& Wine() {
    static const std::string loader = [] {
        if (access("/usr/lib/wine/wine64", X_OK) == 0)
            return std::string("/usr/lib/wine/wine64");
        return HasTool("wine64") ? std::string("wine64") : std::string();
    }();
    return loader;
}

// With no loader the command ends in an empty quoted word, so callers need to check Wine() first.
std::string WineCommand() {
    return "WINEDEBUG=-all WINEPREFIX=" + Quoted(ProgramDir().Path("wineprefix")) + " " +
           Quoted(Wine());
}

const std::string& PeProbe() {
    // A failed build is remembered as well: the empty string stays and the compiler is not run
    // again.
    static const std::string probe = [] {
        const std::string exe = ProgramDir().Path("pe_probe.exe");
        const int status = RunProgram({"x86_64-w64-mingw32-gcc", "-municode", "-Os", "-o", exe,
                                       SourcePath("tools/pe_probe.c")},
                                      true);
        return status == 0 ? exe : std::string();
    }();
    return probe;
}

const std::string& FormConverter() {
    static const std::string conv = [] {
        const std::string dir = ProgramDir().Dir();
        // -FE and -FU send the program and its unit files to the temporary folder, keeping them
        // out of the source tree.
        const int status = RunProgram({"fpc", "-O1", "-v0", "-FE" + dir, "-FU" + dir,
                                       SourcePath("tools/form_fixture_conv.pas")},
                                      true);
        return status == 0 ? dir + "/form_fixture_conv" : std::string();
    }();
    return conv;
}

int ConvertForm(const std::string& mode, const rtl::TBytes& input, rtl::TBytes& output) {
    output.clear();
    if (FormConverter().empty())
        return -1;
    const TTempDir dir;
    const std::string in = dir.Path("in"), out = dir.Path("out");
    WriteBytes(in, input);
    const int status = RunProgram({FormConverter(), mode, in, out}, true);
    if (std::filesystem::exists(out))
        output = ReadBytes(out);
    return status;
}

namespace {

struct TRaceShared {
    std::atomic<int> arrived[2];
};

// Waits until the other process has come as far (Stage counts the steps begun).
void Meet(TRaceShared* shared, int who, int stage) {
    // Each process writes only its own counter. The test is "less than" because the other process
    // may see this arrival, finish its step and store stage + 1 before this loop looks; a test for
    // equality would then wait forever.
    shared->arrived[who].store(stage);
    while (shared->arrived[1 - who].load() < stage) {
    }
}

} // namespace

TRaceResults RaceTwoProcesses(int rounds, const std::vector<TRaceStep>& steps) {
    const size_t cells = size_t(rounds) * steps.size();
    const size_t bytes = sizeof(TRaceShared) + cells * 2 * sizeof(int);
    // Mapped shared before the forks, so that what the children store is visible to the parent;
    // ordinary memory would be copied for each child.
    void* memory =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::runtime_error("no shared memory for the race");
    auto* shared = new (memory) TRaceShared{};
    int* results = reinterpret_cast<int*>(static_cast<char*>(memory) + sizeof(TRaceShared));
    std::fill(results, results + cells * 2, -1);
    pid_t pids[2] = {-1, -1};
    for (int who = 0; who < 2; ++who) {
        pids[who] = ::fork();
        if (pids[who] != 0)
            continue;
        int stage = 0;
        for (int r = 0; r < rounds; ++r)
            for (size_t s = 0; s < steps.size(); ++s) {
                Meet(shared, who, ++stage);
                // Two neighbouring ints per step, one per process. With 2 steps, round 1, step 1,
                // process 0 lands at (1 * 2 + 1) * 2 + 0 = 6; the parent reads it back as cell 3,
                // which is out[3 / 2][3 % 2] = out[1][1].
                results[(size_t(r) * steps.size() + s) * 2 + size_t(who)] = steps[s](who, r);
            }
        // _exit flushes no stdio buffers, hence the explicit flush. It also skips static
        // destructors, so a child does not delete the ProgramDir() folder its parent still uses.
        std::fflush(nullptr);
        ::_exit(0);
    }
    TRaceResults out(size_t(rounds), std::vector<std::array<int, 2>>(steps.size()));
    for (int who = 0; who < 2; ++who) {
        int status = 0;
        // The wait comes before the results are read, so a child that ended normally has stored
        // all of them by then.
        const bool clean = pids[who] > 0 && ::waitpid(pids[who], &status, 0) == pids[who] &&
                           WIFEXITED(status) && WEXITSTATUS(status) == 0;
        for (size_t c = 0; c < cells; ++c)
            out[c / steps.size()][c % steps.size()][size_t(who)] =
                clean ? results[c * 2 + size_t(who)] : -1;
    }
    ::munmap(memory, bytes);
    return out;
}

} // namespace testsupport
