/*
 * Runs the editor as a real child process inside a temporary folder and hands back its exit code
 * and output. The constructor makes the folders that Environment later names in the child's
 * variables, and Run and Start both pass that list to Spawn. Run waits and then reads the two
 * output files, while Start leaves the waiting to its caller. Output goes to files and not to
 * pipes, so a child that writes a lot cannot block for want of a reader.
 */
#include "editor/app/Lexibench_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>

extern char** environ;

namespace lbtest {

namespace fs = std::filesystem;

const std::string& LexibenchPath() {
    // The link leads to the running test program itself, so the result does not depend on the
    // current folder.
    static const std::string path = fs::read_symlink("/proc/self/exe").parent_path() / "Lexibench";
    return path;
}

TSealedRun::TSealedRun() {
    fs::create_directories(Path("home/Documents"));
    fs::create_directories(Path("reg"));
    fs::create_directories(Path("app"));
}

std::vector<std::string> TSealedRun::Environment(const std::vector<std::string>& Extra) const {
    std::vector<std::string> sealed = {"HOME=" + Path("home"), "VP_REGISTRY_DIR=" + Path("reg"),
                                       "VP_EDITOR_DIR=" + Path("app"), "QT_QPA_PLATFORM=offscreen"};
    for (const std::string& extra : Extra) {
        // The name keeps its "=", so "HOME=" does not also match "HOMEPAGE=x". An entry must hold
        // a "=": without one the name is empty, and an empty prefix matches every sealed entry.
        const std::string name = extra.substr(0, extra.find('=') + 1);
        std::erase_if(sealed, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        sealed.push_back(extra);
    }
    // An inherited entry is left out when a sealed one has its name, as two entries of one name
    // would leave it to the child which counts. Extra entries are not tested here, so a caller can
    // still pass "DISPLAY=".
    const auto dropped = [&](const std::string& entry) {
        for (const char* name : {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_CONFIG_HOME="})
            if (entry.rfind(name, 0) == 0)
                return true;
        for (const std::string& s : sealed)
            if (entry.rfind(s.substr(0, s.find('=') + 1), 0) == 0)
                return true;
        return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!dropped(*e))
            env.push_back(*e);
    env.insert(env.end(), sealed.begin(), sealed.end());
    return env;
}

namespace {

int Spawn(const std::vector<std::string>& Args, const std::vector<std::string>& Env,
          const std::string& OutFile, const std::string& ErrFile) {
    // argv and envp hold pointers into these strings, so each vector is complete before its first
    // pointer is taken and lives until the spawn is done.
    std::vector<std::string> all{LexibenchPath()};
    all.insert(all.end(), Args.begin(), Args.end());
    std::vector<char*> argv, envp;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = Env;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, OutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    // A failure comes back as an error number and not through errno. The path is used as given,
    // without a search in PATH.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

} // namespace

TRun TSealedRun::Run(const std::vector<std::string>& Args) const {
    // Shared by all sealed places of the process: the first run writes run1.out and run1.err, the
    // next run2.out and run2.err.
    static int runs = 0;
    const std::string base = Path("run" + std::to_string(++runs));
    const int pid = Spawn(Args, Environment(), base + ".out", base + ".err");
    int status = 0;
    // The test for pid > 0 comes first because waitpid with -1 would wait for just any child, such
    // as one from Start. A child ended by a signal fails WIFEXITED and so yields -1.
    const bool ended = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status);
    return {ended ? WEXITSTATUS(status) : -1, testsupport::ReadText(base + ".out"),
            testsupport::ReadText(base + ".err")};
}

int TSealedRun::Start(const std::vector<std::string>& Args, const std::string& LogFile,
                      const std::vector<std::string>& Extra) const {
    // LogFile receives standard output alone; standard error goes beside it with ".err" added.
    return Spawn(Args, Environment(Extra), LogFile, LogFile + ".err");
}

} // namespace lbtest
