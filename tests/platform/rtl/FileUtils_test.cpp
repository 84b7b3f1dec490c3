/*
 * These tests save small files through WriteFileAtomic into a fresh temporary folder and then look
 * at what is left on disk: text, permission bits, symbolic links and stray temporaries. Save goes
 * through the function under test, while the stale files of the clean-up test are planted with
 * WriteText so that they do not depend on it. The permission test also changes the umask, which
 * belongs to the whole process, so a scoped object puts it back.
 */
#include "platform/rtl/FileUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/TestSupport.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/UString.h"

using namespace rtl;
using testsupport::TTempDir;

namespace {

// The mask 07777 drops the file type and keeps the permission, set-id and sticky bits, so the
// result compares directly with a mode such as 0640. A failed stat is reported with the path but
// does not stop the test.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

void Save(const std::string& path, const std::string& text) {
    WriteFileAtomic(Utf8ToUnicode(path), text.data(), text.size());
}

// Sets the umask for one scope.
class TUmask {
  public:
    // umask() returns the mask it replaces, and the destructor needs that value to restore it.
    explicit TUmask(mode_t mask) : old_(::umask(mask)) {}
    ~TUmask() { ::umask(old_); }

  private:
    mode_t old_;
};

} // namespace

TEST(WriteFileAtomic, TheReplacedFileKeepsItsBitsAndANewOneFollowsTheUmask) {
    TTempDir dir;
    // A new file asks for 0666, and 0666 without the bits of 027 gives the 0640 expected below.
    TUmask mask(027);
    Save(dir.Path("new.bin"), "a");
    EXPECT_EQ(ModeOf(dir.Path("new.bin")), mode_t(0640));
    // 0664 and 0755 hold bits that the mask 027 would strip, so they survive only if the mode is
    // taken from the old file and not worked out anew.
    for (mode_t bits : {mode_t(0600), mode_t(0664), mode_t(0755)}) {
        ASSERT_EQ(::chmod(dir.Path("new.bin").c_str(), bits), 0);
        Save(dir.Path("new.bin"), "b");
        EXPECT_EQ(ModeOf(dir.Path("new.bin")), bits);
    }
    EXPECT_EQ(testsupport::ReadText(dir.Path("new.bin")), "b");
}

TEST(WriteFileAtomic, SavingOverALinkReplacesTheFileItPointsTo) {
    TTempDir dir;
    std::filesystem::create_directory(dir.Path("real"));
    Save(dir.Path("real/file.txt"), "old");
    // A relative link target counts from the link's own folder, not from the working directory, so
    // the save has to resolve it that way.
    ASSERT_EQ(::symlink("real/file.txt", dir.Path("link.txt").c_str()), 0);
    // The second link points to the first, so a save that followed just one link would replace
    // link.txt with a plain file.
    ASSERT_EQ(::symlink("link.txt", dir.Path("link2.txt").c_str()), 0);
    Save(dir.Path("link2.txt"), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link.txt")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link2.txt")));
    EXPECT_EQ(testsupport::ReadText(dir.Path("real/file.txt")), "new");
    // A link to a file that does not exist yet creates that file.
    ASSERT_EQ(::symlink("real/later.txt", dir.Path("dangling.txt").c_str()), 0);
    Save(dir.Path("dangling.txt"), "made");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("dangling.txt")));
    EXPECT_EQ(testsupport::ReadText(dir.Path("real/later.txt")), "made");
}

TEST(WriteFileAtomic, TemporariesLeftByAKilledSaveOfTheTargetGo) {
    TTempDir dir;
    // A temporary is the target's name, ".tmp" and eight hex digits. The names kept below miss
    // that by one digit too few, one character too many, letters that are not hex, or another
    // target.
    const char* stale[] = {"App.deu.tmp0000abcd", "App.deu.tmpFFFFFFFF"};
    // Names a save of App.deu never makes, and another target's temporary.
    const char* kept[] = {"App.deu.tmp0000abc", "App.deu.tmp0000abcdx", "App.deu.tmpxyzxyzxy",
                          "App.fra.tmp0000abcd"};
    for (const char* name : stale)
        testsupport::WriteText(dir.Path(name), "half a file");
    for (const char* name : kept)
        testsupport::WriteText(dir.Path(name), "someone else's");
    Save(dir.Path("App.deu"), "whole");
    for (const char* name : stale)
        EXPECT_FALSE(std::filesystem::exists(dir.Path(name))) << name;
    for (const char* name : kept)
        EXPECT_TRUE(std::filesystem::exists(dir.Path(name))) << name;
    EXPECT_EQ(testsupport::ReadText(dir.Path("App.deu")), "whole");
}

TEST(WriteFileAtomic, AFailedSaveLeavesTheOldFileAndNoTemporary) {
    TTempDir dir;
    Save(dir.Path("a.txt"), "old");
    std::filesystem::create_directory(dir.Path("a.txt.dir"));
    // A folder in the target's place cannot be replaced by a file.
    EXPECT_THROW(Save(dir.Path("a.txt.dir"), "new"), EFCreateError);
    // The folder a.txt.dir and the file a.txt make two; a temporary left by the failed save would
    // be a third.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Dir()))
        entries += e.exists();
    EXPECT_EQ(entries, 2);
    EXPECT_EQ(testsupport::ReadText(dir.Path("a.txt")), "old");
}
