/*
 * Runs TRegistry against real files in a temporary folder named by VP_REGISTRY_DIR, with one .reg
 * file for each root key used. The fixture sets the variable before each of its tests and unsets
 * it afterwards, which keeps them away from the user's own registry. Several tests copy the files,
 * write them by hand or fork writers, to prove what was stored and not what an object remembered.
 * Missing text and bytes read as empty, while wrong types and failed writes raise
 * ERegistryException.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/TestSupport.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/win/DataProtection.h"
#include "platform/win/Registry.h"

using namespace win;
namespace fs = std::filesystem;

namespace {

// Every test gets its own registry folder.
class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override { UseFolder(dir_); }
    void TearDown() override { unsetenv("VP_REGISTRY_DIR"); }
    static void UseFolder(const std::string& dir) { setenv("VP_REGISTRY_DIR", dir.c_str(), 1); }
    std::string File(const char* name) const { return dir_ + "/" + name; }

    // Has to stand before dir_, whose initializer reads it: members are built in the order of
    // their declaration.
    testsupport::TTempDir folder_;
    const std::string dir_ = folder_.Dir();
};

// The mask drops the file type and keeps the permission bits along with the set-id and sticky
// bits, so a stray one of those would fail a comparison too.
unsigned ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Mixes what the file's own syntax uses with what is hard to keep on one line: quotes,
// backslashes, line ends, brackets, a control character, and a character that takes two UTF-16
// units. It serves as a value and as a name.
const UnicodeString Awkward =
    u"a \"quoted\" \\path\\\r\n\ttab \u00e9\u4e2d \U0001F600 \u0001 [x]=s:\"y\"";

} // namespace

TEST_F(RegistryTest, EveryValueTypeSurvivesARestart) {
    uint8_t all[256];
    for (int i = 0; i < 256; ++i)
        all[i] = uint8_t(i);
    {
        // The inner scope ends this object before its files are copied.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(u"Software\\Vadro\\Lexibench\\Deep\\Er", true));
        reg.WriteString(u"Text", Awkward);
        reg.WriteString(u"Empty", u"");
        // The empty name is the key's default value, a value of its own beside the one called
        // Empty.
        reg.WriteString(u"", u"default value");
        reg.WriteExpandString(u"Expand", u"%HOME%\\x");
        reg.WriteInteger(u"Min", INT32_MIN);
        reg.WriteInteger(u"Max", INT32_MAX);
        reg.WriteBool(u"Flag", true);
        reg.WriteBinaryData(u"Bytes", all, 256);
        // Null is accepted with a length of 0. The value then exists, with a binary type and no
        // bytes.
        reg.WriteBinaryData(u"NoBytes", nullptr, 0);
        reg.WriteString(Awkward, u"awkward name");
        // Each root has its own file, so the Min written here does not touch the one above.
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(u"\\Software\\Machine", true));
        reg.WriteInteger(u"Min", -7);
    }
    // A fresh folder holding only the saved files: nothing can come from memory.
    const std::string copy = dir_ + "/restarted";
    fs::create_directory(copy);
    for (const char* name : {"HKEY_CURRENT_USER.reg", "HKEY_LOCAL_MACHINE.reg"})
        fs::copy_file(File(name), copy + "/" + name);
    UseFolder(copy);

    TRegistry reg;
    // Opened without leave to create and in another case, so success means that the file brought
    // the key back.
    ASSERT_TRUE(reg.OpenKey(u"software\\VADRO\\lexibench\\deep\\er", false));
    EXPECT_EQ(reg.ReadString(u"Text"), Awkward);
    EXPECT_EQ(reg.ReadString(u"Empty"), u"");
    EXPECT_TRUE(reg.ValueExists(u"Empty"));
    EXPECT_EQ(reg.ReadString(u""), u"default value");
    // The text comes back as written; %HOME% is not expanded on reading.
    EXPECT_EQ(reg.ReadString(u"Expand"), u"%HOME%\\x");
    EXPECT_EQ(reg.GetDataType(u"Expand"), rdExpandString);
    EXPECT_EQ(reg.ReadInteger(u"Min"), INT32_MIN);
    EXPECT_EQ(reg.ReadInteger(u"max"), INT32_MAX);
    EXPECT_TRUE(reg.ReadBool(u"Flag"));
    // Larger than the value, to show that the answer is the 256 bytes stored and not the buffer's
    // size.
    uint8_t back[300] = {};
    EXPECT_EQ(reg.ReadBinaryData(u"Bytes", back, sizeof back), 256);
    EXPECT_EQ(0, memcmp(back, all, 256));
    EXPECT_EQ(reg.GetDataType(u"NoBytes"), rdBinary);
    EXPECT_EQ(reg.ReadBinaryData(u"NoBytes", back, sizeof back), 0);
    EXPECT_EQ(reg.ReadString(Awkward), u"awkward name");
    rtl::TStringList names;
    reg.GetValueNames(names);
    // Names keep the order in which they were written, through the reload as well. The empty line
    // is the empty name of the default value.
    EXPECT_EQ(names.Text(),
              u"Text\r\nEmpty\r\n\r\nExpand\r\nMin\r\nMax\r\nFlag\r\nBytes\r\nNoBytes\r\n" +
                  Awkward + u"\r\n");
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(u"Software\\Machine", false));
    EXPECT_EQ(reg.ReadInteger(u"Min"), -7);
}

TEST_F(RegistryTest, MissingKeysAndValuesGiveDefaultsAndCreateNothing) {
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey(u"Software\\Nowhere", false));
    // The failed open must not leave even the first part of its path behind.
    EXPECT_FALSE(reg.KeyExists(u"Software"));
    EXPECT_FALSE(reg.HasCurrentKey());
    EXPECT_FALSE(fs::exists(File("HKEY_CURRENT_USER.reg")));
    ASSERT_TRUE(reg.OpenKey(u"Software\\Here", true));
    EXPECT_FALSE(reg.ValueExists(u"Missing"));
    EXPECT_EQ(reg.ReadString(u"Missing"), u"");
    uint8_t buf[4];
    EXPECT_EQ(reg.ReadBinaryData(u"Missing", buf, 4), 0);
    // ReadBinaryData answers 0 for a missing value and also for one without bytes, so the size -1
    // and the type rdUnknown are what tell the two apart.
    EXPECT_EQ(reg.GetDataSize(u"Missing"), -1);
    EXPECT_EQ(reg.GetDataType(u"Missing"), rdUnknown);
    try {
        // A missing integer raises, unlike missing text or bytes, and with the same message as a
        // wrong type.
        reg.ReadInteger(u"Missing");
        FAIL() << "no exception";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), u"Invalid data type for 'Missing'");
    }
}

TEST_F(RegistryTest, ReadingTheWrongTypeRaises) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"K", true));
    reg.WriteString(u"S", u"12");
    reg.WriteInteger(u"I", 12);
    uint8_t big[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    reg.WriteBinaryData(u"B", big, 8);
    uint8_t small[4];
    EXPECT_THROW(reg.ReadInteger(u"S"), ERegistryException);
    EXPECT_THROW(reg.ReadString(u"I"), ERegistryException);
    EXPECT_THROW(reg.ReadBinaryData(u"S", small, 4), ERegistryException);
    // 8 bytes do not fit into 4: the read raises instead of handing over the first half.
    EXPECT_THROW(reg.ReadBinaryData(u"B", small, 4), ERegistryException);
    reg.WriteInteger(u"s", 5); // replaces the value whatever the case of its name
    EXPECT_EQ(reg.ReadInteger(u"S"), 5);
    // The integer took the place of the text together with its type and size.
    EXPECT_EQ(reg.GetDataSize(u"S"), 4);
}

TEST_F(RegistryTest, KeysCompareWithoutCaseAndEnumerateWithTheirOwnCase) {
    TRegistry reg;
    // A leading backslash starts at the root. Without it the next path would be taken as lying
    // below the Beta key just opened.
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Vadro\\Beta", true));
    ASSERT_TRUE(reg.OpenKey(u"\\SOFTWARE\\vadro\\alpha", true));
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\VADRO\\Alpha\\Child", true));
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Vadro\\", false));
    EXPECT_EQ(reg.CurrentPath(), u"Software\\Vadro");
    rtl::TStringList names;
    reg.GetKeyNames(names);
    // alpha keeps the case it was created with, although a later path spelt it Alpha. It comes
    // before Beta, which was created first: keys are sorted without case, where values keep the
    // order of writing.
    EXPECT_EQ(names.CommaText(), u"alpha,Beta");
    EXPECT_TRUE(reg.HasSubKeys());
    // A relative name continues from the open key.
    EXPECT_TRUE(reg.KeyExists(u"ALPHA\\child"));
    ASSERT_TRUE(reg.OpenKey(u"Alpha", false));
    EXPECT_EQ(reg.CurrentPath(), u"Software\\Vadro\\Alpha"); // as the caller spelt it
}

TEST_F(RegistryTest, DeleteKeyTakesTheSubtreeButNeverTheRoot) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"\\A\\B\\C", true));
    reg.WriteString(u"v", u"x");
    ASSERT_TRUE(reg.OpenKey(u"\\A\\Keep", true));
    EXPECT_TRUE(reg.DeleteKey(u"\\a\\b"));
    EXPECT_FALSE(reg.KeyExists(u"\\A\\B\\C"));
    EXPECT_FALSE(reg.KeyExists(u"\\A\\B"));
    EXPECT_TRUE(reg.KeyExists(u"\\A\\Keep"));
    EXPECT_FALSE(reg.DeleteKey(u"\\A\\B"));
    // The root is refused by its own name and, once no key is open, by an empty relative name as
    // well.
    EXPECT_FALSE(reg.DeleteKey(u"\\"));
    reg.CloseKey();
    EXPECT_FALSE(reg.DeleteKey(u""));
    EXPECT_TRUE(reg.KeyExists(u"\\A"));
    ASSERT_TRUE(reg.OpenKey(u"\\A\\Keep", false));
    reg.WriteString(u"v", u"1");
    EXPECT_TRUE(reg.DeleteValue(u"V"));
    EXPECT_FALSE(reg.DeleteValue(u"V"));
    EXPECT_FALSE(reg.ValueExists(u"v"));
}

TEST_F(RegistryTest, WritesToAReadOnlyOrVanishedKeyRaise) {
    TRegistry writer, other;
    ASSERT_TRUE(writer.OpenKey(u"\\K", true));
    ASSERT_TRUE(other.OpenKeyReadOnly(u"\\K"));
    try {
        other.WriteString(u"v", u"x");
        FAIL() << "no exception";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), u"Failed to set data for 'v'");
    }
    EXPECT_FALSE(other.DeleteValue(u"v"));
    // Opening a key read-only does not stop the same object from deleting it by its full path.
    EXPECT_TRUE(other.DeleteKey(u"\\K"));
    EXPECT_FALSE(writer.KeyExists(u"\\K"));
    // writer still has the deleted key as its current one. The write has to raise, so that the
    // caller learns that nothing was stored.
    EXPECT_THROW(writer.WriteInteger(u"v", 1), ERegistryException);
    EXPECT_THROW(writer.SetRootKey(0x80000003u), ERegistryException);
}

TEST_F(RegistryTest, TwoObjectsSeeEachOthersChanges) {
    TRegistry a, b;
    ASSERT_TRUE(a.OpenKey(u"\\Shared", true));
    ASSERT_TRUE(b.OpenKey(u"\\Shared", false));
    a.WriteInteger(u"n", 1);
    b.WriteInteger(u"m", 2);
    // Both keys were open before either value was written, so neither object may answer from what
    // it read at opening.
    EXPECT_EQ(b.ReadInteger(u"n"), 1);
    EXPECT_EQ(a.ReadInteger(u"m"), 2);
}

TEST_F(RegistryTest, DamagedLinesAreSkippedAndKeptAsideOnTheNextSave) {
    // Good appears twice, and the second heading continues the same key, so h joins a. The last
    // line repeats a in another case and is dropped: the first value stays.
    const std::string damaged =
        "VPREG 1\n"
        "[\"Good\"]\n"
        "\"a\"=s:\"kept\"\n"
        "\"b\"=i:12x\n"         // not a number
        "\"c\"=i:99999999999\n" // out of range
        "\"d\"=b:0g\n"          // not hex
        "\"e\"=s:\"unterminated\n"
        "\"f\"=q:1\n"      // unknown type
        "[\"Bad\\u00\"]\n" // broken escape: the key and its values are dropped
        "\"g\"=s:\"lost\"\n"
        "[\"Good\"]\n"
        "\"h\"=i:-4\n"
        "\"A\"=s:\"again\"\n"; // a name met before, in another case
    rtl::WriteFileAtomic(rtl::Utf8ToUnicode(File("HKEY_CURRENT_USER.reg")), damaged.data(),
                         damaged.size());
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"Good", false));
    EXPECT_EQ(reg.ReadString(u"a"), u"kept");
    EXPECT_EQ(reg.ReadInteger(u"h"), -4);
    for (const char16_t* name : {u"b", u"c", u"d", u"e", u"f"})
        EXPECT_FALSE(reg.ValueExists(name)) << rtl::UnicodeToUtf8(name);
    rtl::TStringList keys;
    reg.GetValueNames(keys);
    EXPECT_EQ(keys.CommaText(), u"a,h");
    reg.CloseKey();
    reg.GetKeyNames(keys);
    EXPECT_EQ(keys.CommaText(), u"Good");
    // Reading leaves the folder as it was. The copy is made by the first save, which rewrites the
    // file without the lines it could not read.
    EXPECT_FALSE(fs::exists(File("HKEY_CURRENT_USER.reg.damaged")));
    ASSERT_TRUE(reg.OpenKey(u"Good", false));
    reg.WriteInteger(u"new", 1);
    const rtl::TBytes aside =
        rtl::ReadFileBytes(rtl::Utf8ToUnicode(File("HKEY_CURRENT_USER.reg.damaged")));
    EXPECT_EQ(std::string(aside.begin(), aside.end()), damaged);
    EXPECT_EQ(ModeOf(File("HKEY_CURRENT_USER.reg.damaged")), 0600u);
}

// Repeated names are found however many values the key already holds.
TEST_F(RegistryTest, ARepeatedNameInACrowdedKeyIsDropped) {
    std::string text = "VPREG 1\n[\"Crowded\"]\n";
    for (int i = 0; i < 300; ++i)
        text += "\"Value" + std::to_string(i) + "\"=i:" + std::to_string(i) + "\n";
    // The first, last and middle of the 300 names come again in another case, so a search that
    // covers only part of the key would let one through.
    for (const char* again : {"VALUE0", "value299", "Value150"})
        text += std::string("\"") + again + "\"=i:-1\n";
    text += "\"Value300\"=i:300\n";
    rtl::WriteFileAtomic(rtl::Utf8ToUnicode(File("HKEY_CURRENT_USER.reg")), text.data(),
                         text.size());
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"Crowded", false));
    rtl::TStringList names;
    reg.GetValueNames(names);
    // 300 names and Value300 make 301; the three repeats add nothing.
    EXPECT_EQ(names.Count(), 301);
    // The repeats carried -1, so reading i back shows that the first value was kept.
    for (int i : {0, 150, 299, 300})
        EXPECT_EQ(reg.ReadInteger(u"Value" + rtl::IntToStr(i)), i);
}

TEST_F(RegistryTest, TheFolderAndItsFilesAreTheOwnersAlone) {
    const std::string folder = dir_ + "/reg";
    // This folder does not exist yet, so the modes checked below are those the registry gives it.
    UseFolder(folder);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(u"Software\\Vadro", true));
        reg.WriteString(u"DeeplAPIKey", u"secret");
    }
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(folder + "/HKEY_CURRENT_USER.reg"), 0600u);
    EXPECT_EQ(ModeOf(folder + "/.lock"), 0600u);
    // A folder and a file made open to others by an earlier version are closed again.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chmod((folder + "/HKEY_CURRENT_USER.reg").c_str(), 0644), 0);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(u"Software\\Vadro", true));
        reg.WriteString(u"GoogleAPIKey", u"secret too");
    }
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(folder + "/HKEY_CURRENT_USER.reg"), 0600u);
    // The data protection key lives beside the files and keeps working.
    EXPECT_EQ(CryptUnprotectData(CryptProtectData(rtl::TBytes{1, 2, 3})), (rtl::TBytes{1, 2, 3}));
    // Only the file's name is taken from DataProtectionKeyFile and looked up in this folder, so a
    // key kept elsewhere would fail here.
    EXPECT_EQ(
        ModeOf(folder + "/" + rtl::UnicodeToUtf8(rtl::ExtractFileName(DataProtectionKeyFile()))),
        0600u);
}

TEST_F(RegistryTest, ALinkInThePlaceOfTheLockFileIsNotFollowed) {
    testsupport::WriteText(dir_ + "/elsewhere", "not a lock");
    ASSERT_EQ(::symlink((dir_ + "/elsewhere").c_str(), File(".lock").c_str()), 0);
    TRegistry reg;
    try {
        reg.OpenKey(u"Software", true);
        ADD_FAILURE() << "the registry used a linked lock file";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(rtl::UnicodeToUtf8(e.Message()),
                  "The registry's lock file in " + dir_ + " is a link; the registry is not used");
    }
    // The link's target must be untouched: opening the lock through the link could have changed a
    // file that is not the registry's.
    EXPECT_EQ(testsupport::ReadText(dir_ + "/elsewhere"), "not a lock");
}

TEST_F(RegistryTest, AFileWithoutTheHeaderReadsAsEmpty) {
    // The literal is split because E is a hex digit and would be read as part of the \x7f escape.
    // The key line itself is well formed, so K is missing for want of the header alone.
    const std::string junk = "\x7f"
                             "ELF garbage\n[\"K\"]\n";
    rtl::WriteFileAtomic(rtl::Utf8ToUnicode(File("HKEY_CURRENT_USER.reg")), junk.data(),
                         junk.size());
    TRegistry reg;
    EXPECT_FALSE(reg.KeyExists(u"\\K"));
}

TEST(RegistryFolder, ComesFromTheEnvironmentOrTheConfigFolder) {
    // Kept so that HOME can be put back at the end: the environment belongs to the whole test
    // program.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("VP_REGISTRY_DIR", "/some/where", 1);
    // The sources are taken away one by one to let the next answer. VP_REGISTRY_DIR is used as it
    // stands, with a slash added, while the other two get a folder of their own below them.
    EXPECT_EQ(RegistryFolder(), u"/some/where/");
    unsetenv("VP_REGISTRY_DIR");
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(RegistryFolder(), u"/cfg/vadro-registry/");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(RegistryFolder(), u"/home/u/.config/vadro-registry/");
    // No shared folder in the temporary directory stands in for a missing home.
    unsetenv("HOME");
    try {
        RegistryFolder();
        ADD_FAILURE() << "a registry folder without HOME";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(rtl::UnicodeToUtf8(e.Message()),
                  "The registry has no folder: neither HOME nor XDG_CONFIG_HOME is set "
                  "(VP_REGISTRY_DIR may name one)");
    }
    // Using the registry raises the same kind of error, where a plain false would look like a
    // missing key.
    EXPECT_THROW(TRegistry().KeyExists(u"\\Software"), ERegistryException);
    setenv("HOME", home.c_str(), 1);
}

TEST_F(RegistryTest, WritersInSeveralProcessesLoseNothing) {
    constexpr int Writers = 4, ValuesEach = 25;
    std::vector<pid_t> children;
    for (int w = 0; w < Writers; ++w) {
        // This process has made no TRegistry in this test yet, so the children inherit no open
        // object from it.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            TRegistry reg;
            bool ok = reg.OpenKey(u"\\Shared", true);
            // The numbers tell the writers apart: value 3 of writer 2 is 2003, and with 25 values
            // each no two ranges meet.
            for (int i = 0; ok && i < ValuesEach; ++i)
                reg.WriteInteger(
                    rtl::Utf8ToUnicode("w" + std::to_string(w) + "_" + std::to_string(i)),
                    w * 1000 + i);
            // _exit ends the child on the spot. Returning would let it carry on as a second test
            // program, and exit would flush output buffers copied from the parent.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"\\Shared", false));
    rtl::TStringList names;
    reg.GetValueNames(names);
    // A writer that saved from an outdated copy would wipe out values of the others, leaving fewer
    // than 4 * 25 = 100 names.
    EXPECT_EQ(names.Count(), Writers * ValuesEach);
    for (int w = 0; w < Writers; ++w)
        for (int i = 0; i < ValuesEach; ++i)
            EXPECT_EQ(reg.ReadInteger(
                          rtl::Utf8ToUnicode("w" + std::to_string(w) + "_" + std::to_string(i))),
                      w * 1000 + i);
}
