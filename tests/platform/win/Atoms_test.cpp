/*
 * Checks that global atoms are kept in the registry folder, outside any one process, and are
 * counted by reference. Each test points VP_REGISTRY_DIR at its own temporary folder before the
 * first call, so it starts with no atoms and leaves none to others.
 */
#include "platform/win/Atoms.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "common/TestSupport.h"

namespace {

// Atoms of a registry folder of the test's own.
class AtomsTest : public ::testing::Test {
  protected:
    void SetUp() override { ::setenv("VP_REGISTRY_DIR", dir_.Dir().c_str(), 1); }
    void TearDown() override { ::unsetenv("VP_REGISTRY_DIR"); }
    testsupport::TTempDir dir_;
};

TEST_F(AtomsTest, AddFindAndDeleteCountReferences) {
    EXPECT_EQ(win::GlobalFindAtom(u"Lexibench Atom"), 0);
    const win::ATOM atom = win::GlobalAddAtom(u"Lexibench Atom");
    // String atoms start at 0xC000; smaller values are integer atoms.
    ASSERT_GE(atom, 0xC000);
    EXPECT_EQ(win::GlobalFindAtom(u"LEXIBENCH atom"), atom);
    // The second add returns the same atom and raises its count to two, so the first delete below
    // leaves it findable and the second removes it.
    EXPECT_EQ(win::GlobalAddAtom(u"Lexibench Atom"), atom);
    EXPECT_EQ(win::GlobalDeleteAtom(atom), 0);
    EXPECT_EQ(win::GlobalFindAtom(u"Lexibench Atom"), atom);
    EXPECT_EQ(win::GlobalDeleteAtom(atom), 0);
    EXPECT_EQ(win::GlobalFindAtom(u"Lexibench Atom"), 0);
    // Success is 0; a delete that fails returns the atom passed in.
    EXPECT_EQ(win::GlobalDeleteAtom(atom), atom);
    EXPECT_EQ(win::GlobalAddAtom(u""), 0);
}

TEST_F(AtomsTest, NamesCannotLeaveTheFolder) {
    const win::ATOM atom = win::GlobalAddAtom(u"../../escape");
    ASSERT_NE(atom, 0);
    EXPECT_EQ(win::GlobalFindAtom(u"../../escape"), atom);
    // The name must not appear in any path, even inside the folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.Dir()))
        EXPECT_EQ(entry.path().string().find("escape"), std::string::npos) << entry.path();
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::path(dir_.Dir()).parent_path() / "escape"));
}

TEST_F(AtomsTest, AnAtomOutlivesTheProcessThatAddedIt) {
    const pid_t child = ::fork();
    if (child == 0) {
        win::GlobalAddAtom(u"Left Behind");
        ::_exit(0); // ends without deleting it, as a crashed program does
    }
    int status = 0;
    // Waits for the child to end, so its atom is looked up only after that process is gone.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const win::ATOM atom = win::GlobalFindAtom(u"Left Behind");
    ASSERT_NE(atom, 0);
    EXPECT_EQ(win::GlobalDeleteAtom(atom), 0);
    EXPECT_EQ(win::GlobalFindAtom(u"Left Behind"), 0);
}

} // namespace
