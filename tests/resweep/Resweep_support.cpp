/*
 * Starts the Resweep program that lies beside the test program and collects its exit code and
 * output by way of a log file. RunResweep waits for the process that StartResweep returns, while a
 * caller of StartResweep has to reap it itself. TSample gives a run a copy of the project that it
 * may change.
 */
#include "resweep/Resweep_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

extern char** environ;

namespace resweeptest {

namespace fs = std::filesystem;

const std::string& ResweepPath() {
    static const std::string path = fs::read_symlink("/proc/self/exe").parent_path() / "Resweep";
    return path;
}

int StartResweep(const std::vector<std::string>& Args, const std::string& OutputFile) {
    std::vector<std::string> all{ResweepPath()};
    all.insert(all.end(), Args.begin(), Args.end());
    // These pointers lead into the strings of all, which must not change before the spawn.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, OutputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Standard error follows descriptor 1 into the log, so this action has to come after the one
    // that opens it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

TRun RunResweep(const std::vector<std::string>& Args) {
    // The counter gives each run its own log: resweep1.log, then resweep2.log.
    static int runs = 0;
    const std::string log =
        testsupport::ProgramDir().Path("resweep" + std::to_string(++runs) + ".log");
    const pid_t pid = StartResweep(Args, log);
    int status = 0;
    // A failed start and an end by a signal both give exit code -1.
    const bool ended = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status);
    TRun run{ended ? WEXITSTATUS(status) : -1, {}};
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
