// One running editor per user: the program run as processes, sealed, on the offscreen platform.
// A start that goes on opens (and makes) the repository its command line names; each start here
// names one of its own, so that file tells whether the start went on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "editor/app/Lexibench_support.h"
#include "platform/win/Atoms.h"
#include "platform/win/WindowLookup.h"

namespace {

namespace fs = std::filesystem;

constexpr const char16_t* Atom = u"Lexibench Atom";

class SingleInstance : public ::testing::Test {
  protected:
    void SetUp() override { ::setenv("VP_REGISTRY_DIR", run_.Path("reg").c_str(), 1); }
    void TearDown() override {
        for (int pid : started_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ::unsetenv("VP_REGISTRY_DIR");
    }

    // Starts the editor with a repository of its own.
    int Start(const std::string& Name, std::vector<std::string> Args) {
        Args.push_back("-repository:" + run_.Path(Name + ".lr"));
        const int pid = run_.Start(Args, run_.Path(Name + ".log"));
        if (pid > 0)
            started_.push_back(pid);
        return pid;
    }
    bool WentOn(const std::string& Name) const { return fs::exists(run_.Path(Name + ".lr")); }
    // Waits (without a time limit of its own) until Ready holds or the process ended.
    template <class F> bool WaitFor(int Pid, F&& Ready) {
        for (int i = 0; i < 2000; ++i) {
            if (Ready())
                return true;
            if (::waitpid(Pid, nullptr, WNOHANG) == Pid) {
                started_.erase(std::remove(started_.begin(), started_.end(), Pid), started_.end());
                return Ready();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Runs a start to its end; its exit code, -1 when it did not end normally.
    int EndOf(int Pid) {
        int status = 0;
        const bool ended = ::waitpid(Pid, &status, 0) == Pid && WIFEXITED(status);
        started_.erase(std::remove(started_.begin(), started_.end(), Pid), started_.end());
        return ended ? WEXITSTATUS(status) : -1;
    }
    bool Alive(int Pid) const { return ::waitpid(Pid, nullptr, WNOHANG) == 0; }
    int StartFirst() {
        const int pid = Start("first", {});
        EXPECT_TRUE(WaitFor(pid, [] { return win::FindWindowByClass(u"TvdrLXMainForm"); }));
        return pid;
    }

    lbtest::TSealedRun run_;
    std::vector<int> started_;
};

TEST_F(SingleInstance, ASecondStartEndsAndTheFirstRunsOn) {
    const int first = StartFirst();
    EXPECT_NE(win::GlobalFindAtom(Atom), 0);
    EXPECT_EQ(EndOf(Start("second", {})), 0);
    EXPECT_FALSE(WentOn("second"));
    EXPECT_TRUE(Alive(first));
}

TEST_F(SingleInstance, AStartFromTheIdeGoesOnOnlyWithoutTheAtom) {
    StartFirst();
    EXPECT_EQ(EndOf(Start("ide1", {"-ide"})), 0);
    EXPECT_FALSE(WentOn("ide1"));
    win::GlobalDeleteAtom(win::GlobalFindAtom(Atom));
    const int second = Start("ide2", {"-ide"});
    EXPECT_TRUE(WaitFor(second, [&] { return WentOn("ide2"); }));
    EXPECT_TRUE(Alive(second));
}

TEST_F(SingleInstance, DelAtomWithIdeGoesOnBesideARunningEditor) {
    StartFirst();
    const int second = Start("second", {"-delatom", "-ide"});
    EXPECT_TRUE(WaitFor(second, [&] { return WentOn("second"); }));
    EXPECT_TRUE(Alive(second));
}

TEST_F(SingleInstance, AKilledEditorsAtomIsClearedByTheNextStart) {
    const int first = StartFirst();
    ::kill(first, SIGKILL);
    EndOf(first);
    ASSERT_NE(win::GlobalFindAtom(Atom), 0); // left behind
    const int next = Start("next", {});
    ASSERT_TRUE(WaitFor(next, [] { return win::FindWindowByClass(u"TvdrLXMainForm"); }));
    // One reference, the new editor's: the one left behind was deleted first.
    EXPECT_EQ(win::GlobalDeleteAtom(win::GlobalFindAtom(Atom)), 0);
    EXPECT_EQ(win::GlobalFindAtom(Atom), 0);
}

} // namespace
