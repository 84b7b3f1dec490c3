/*
 * Checks how window classes are found across listeners and processes, with the registry folder
 * pointed at a temporary directory for each test. A living listener holds its class name, which is
 * matched without regard to case, and a request for the front stays with it until taken. The name
 * becomes free when the listener is destroyed or its process ends.
 */
#include "platform/win/WindowLookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "common/TestSupport.h"

namespace {

class WindowLookupTest : public ::testing::Test {
  protected:
    void SetUp() override { ::setenv("VP_REGISTRY_DIR", dir_.Dir().c_str(), 1); }
    void TearDown() override { ::unsetenv("VP_REGISTRY_DIR"); }
    testsupport::TTempDir dir_;
};

TEST_F(WindowLookupTest, ARegisteredClassIsFoundAndAskedToTheFront) {
    EXPECT_FALSE(win::FindWindowByClass(u"TvdrLXMainForm"));
    win::TWindowClassListener listener(u"TvdrLXMainForm");
    ASSERT_TRUE(listener.Listening());
    EXPECT_TRUE(win::FindWindowByClass(u"tvdrlxmainform"));
    EXPECT_FALSE(listener.TakeActivationRequests()); // finding is no request for the front
    EXPECT_TRUE(win::SetForegroundWindowByClass(u"TvdrLXMainForm"));
    EXPECT_TRUE(listener.TakeActivationRequests());
    EXPECT_FALSE(listener.TakeActivationRequests());
    EXPECT_FALSE(win::FindWindowByClass(u"TOtherForm"));
}

TEST_F(WindowLookupTest, ALiveClassIsNotTakenTwiceAndADeadOneIsReplaced) {
    {
        win::TWindowClassListener first(u"TMain");
        win::TWindowClassListener second(u"TMain");
        EXPECT_TRUE(first.Listening());
        EXPECT_FALSE(second.Listening());
    }
    EXPECT_FALSE(win::FindWindowByClass(u"TMain"));
    // A process that ends without cleaning up leaves its socket behind.
    const pid_t child = ::fork();
    if (child == 0) {
        // The listener is never deleted and _exit runs no destructors, so the socket stays behind
        // as after a crash.
        new win::TWindowClassListener(u"TMain");
        ::_exit(0);
    }
    int status = 0;
    // Once the child is reaped, its process is certainly gone before the lookup.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(win::FindWindowByClass(u"TMain"));
    win::TWindowClassListener next(u"TMain");
    EXPECT_TRUE(next.Listening());
    EXPECT_TRUE(win::FindWindowByClass(u"TMain"));
}

TEST_F(WindowLookupTest, TheSocketFolderIsTheOwnersAlone) {
    win::TWindowClassListener listener(u"TMain");
    ASSERT_TRUE(listener.Listening());
    struct stat st;
    ASSERT_EQ(::stat((dir_.Dir() + "/windows").c_str(), &st), 0);
    // The mask keeps the group and other bits: mode 0700 gives 0, mode 0750 gives 050 and fails.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

} // namespace
