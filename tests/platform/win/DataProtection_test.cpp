/*
 * Checks that data protected with the key file can be read back with that key alone, and that
 * neither errors nor the registry reveal it. Each test has its own registry folder, where the
 * first use makes the key file. From then on the tests damage the blob, swap the folder or alter
 * the key file, and expect EDataProtectionError instead of wrong bytes. Where a test goes on to
 * use the original key, it first restores the folder, mode or owner it changed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/TestSupport.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/win/DataProtection.h"
#include "platform/win/Registry.h"

using namespace win;

namespace {

const std::string SecretKey = "dp-secret-7f3a9c0e-4b2d-key";

TBytes Bytes(const std::string& s) {
    return TBytes(s.begin(), s.end());
}

bool Contains(const TBytes& haystack, const std::string& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

// Every test gets its own registry folder, and so its own key file.
class DataProtection : public ::testing::Test {
  protected:
    void SetUp() override { Use(dir_); }
    void TearDown() override { unsetenv("VP_REGISTRY_DIR"); }
    // The folder is found through the environment, so a test can switch to another key in
    // mid-course by calling this again.
    static void Use(const std::string& dir) { setenv("VP_REGISTRY_DIR", dir.c_str(), 1); }
    std::string KeyFile() const { return rtl::SysPath(DataProtectionKeyFile()); }

    // Runs F, which must raise EDataProtectionError; returns the message.
    template <typename F> std::string Raised(F&& f) {
        try {
            f();
        } catch (const EDataProtectionError& e) {
            // Every message caught here is also checked for the secret, so each failing case
            // covers that as well.
            EXPECT_EQ(std::string(e.what()).find(SecretKey), std::string::npos);
            return e.what();
        }
        ADD_FAILURE() << "no EDataProtectionError";
        return {};
    }

    testsupport::TTempDir folder_;
    // Must stay below folder_: members are initialized in the order of declaration, and this one
    // reads the other.
    const std::string dir_ = folder_.Dir();
};

} // namespace

TEST_F(DataProtection, RoundTripsAndMakesAPrivateKeyFileOnFirstUse) {
    ASSERT_FALSE(std::filesystem::exists(KeyFile()));
    // The length is given because the text begins with a zero byte, which would otherwise end it
    // at once.
    const std::string binary("\0\x01\xff key \r\n", 10);
    for (const std::string& plain : {SecretKey, std::string(), binary}) {
        const TBytes blob = CryptProtectData(Bytes(plain));
        // An empty text is found in any data, so the search would prove nothing for it.
        if (!plain.empty()) {
            EXPECT_FALSE(Contains(blob, plain));
        }
        EXPECT_EQ(CryptUnprotectData(blob), Bytes(plain));
    }
    EXPECT_EQ(KeyFile(), dir_ + "/protect.key");
    struct stat st {};
    ASSERT_EQ(::stat(KeyFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    // A fresh nonce per call: the same key never gives the same blob twice.
    EXPECT_NE(CryptProtectData(Bytes(SecretKey)), CryptProtectData(Bytes(SecretKey)));
}

TEST_F(DataProtection, TheRegistryFileHoldingAProtectedKeyDoesNotContainIt) {
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(u"Software\\Vadro\\Lexibench", true));
        const TBytes blob = CryptProtectData(Bytes(SecretKey));
        reg.WriteBinaryData(u"DeeplAPIKey", blob.data(), int(blob.size()));
    }
    const TBytes file = testsupport::ReadBytes(dir_ + "/HKEY_CURRENT_USER.reg");
    EXPECT_FALSE(Contains(file, SecretKey));
    // A piece of the secret is sought too, in case the whole is broken up in the file.
    EXPECT_FALSE(Contains(file, "7f3a9c0e"));

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(u"Software\\Vadro\\Lexibench"));
    // The buffer takes its size from the registry, as the blob is longer than the secret it
    // protects.
    TBytes stored(size_t(reg.GetDataSize(u"DeeplAPIKey")));
    reg.ReadBinaryData(u"DeeplAPIKey", stored.data(), int(stored.size()));
    EXPECT_EQ(CryptUnprotectData(stored), Bytes(SecretKey));
}

TEST_F(DataProtection, ADamagedBlobRaisesInsteadOfGivingWrongBytes) {
    const TBytes blob = CryptProtectData(Bytes(SecretKey));
    // Header, format version, nonce, tag and cipher text: one flipped bit in each.
    for (size_t at :
         {size_t(0), size_t(4), size_t(5), size_t(17), size_t(21), size_t(33), blob.size() - 1}) {
        TBytes damaged = blob;
        // XOR with 0x10 flips exactly one bit and leaves the length alone, so the length cannot
        // give the damage away.
        damaged[at] ^= 0x10;
        EXPECT_EQ(Raised([&] { CryptUnprotectData(damaged); }),
                  rtl::UnicodeToUtf8(SProtectedDataUnreadable))
            << "byte " << at;
    }
    // Empty, cut within the leading fields, and short of just the last byte.
    for (size_t size : {size_t(0), size_t(32), blob.size() - 1}) {
        const TBytes cut(blob.begin(), blob.begin() + long(size));
        EXPECT_FALSE(Raised([&] { CryptUnprotectData(cut); }).empty()) << "size " << size;
    }
    TBytes longer = blob;
    // Extra data at the end is refused as well, not ignored.
    longer.push_back(0);
    EXPECT_FALSE(Raised([&] { CryptUnprotectData(longer); }).empty());
}

TEST_F(DataProtection, ABlobOfAnotherUsersKeyDoesNotOpen) {
    const TBytes blob = CryptProtectData(Bytes(SecretKey));
    testsupport::TTempDir other;
    // Another folder stands for another user: the same blob meets a different key file.
    Use(other.Dir());
    EXPECT_EQ(Raised([&] { CryptUnprotectData(blob); }),
              rtl::UnicodeToUtf8(SProtectedDataUnreadable));
    Use(dir_);
    // Back in the first folder the blob opens, so the failed attempt has harmed neither it nor the
    // key.
    EXPECT_EQ(CryptUnprotectData(blob), Bytes(SecretKey));
}

TEST_F(DataProtection, AKeyFileOpenToOthersOrOwnedByAnotherUserIsNotUsedNorReplaced) {
    const TBytes blob = CryptProtectData(Bytes(SecretKey));
    const TBytes keyBytes = testsupport::ReadBytes(KeyFile());
    const std::string notPrivate = rtl::UnicodeToUtf8(SProtectKeyNotPrivate);

    // 0644 lets group and others read the key, which is enough for it to be refused.
    ASSERT_EQ(::chmod(KeyFile().c_str(), 0644), 0);
    EXPECT_NE(Raised([&] { CryptUnprotectData(blob); }).find(notPrivate), std::string::npos);
    // Protecting must fail too. Making a new key instead would leave every older blob unreadable,
    // so the file's bytes are compared next.
    EXPECT_NE(Raised([&] { CryptProtectData(Bytes("x")); }).find(notPrivate), std::string::npos);
    EXPECT_EQ(testsupport::ReadBytes(KeyFile()), keyBytes);
    ASSERT_EQ(::chmod(KeyFile().c_str(), 0600), 0);

    if (::geteuid() == 0) { // only root can hand the file to someone else
        ASSERT_EQ(::chown(KeyFile().c_str(), 4242, 4242), 0);
        EXPECT_NE(Raised([&] { CryptUnprotectData(blob); }).find(notPrivate), std::string::npos);
        ASSERT_EQ(::chown(KeyFile().c_str(), 0, 0), 0);
    }
    EXPECT_EQ(CryptUnprotectData(blob), Bytes(SecretKey));
}

TEST_F(DataProtection, ADamagedKeyFileRaises) {
    const TBytes blob = CryptProtectData(Bytes(SecretKey));
    TBytes keyBytes = testsupport::ReadBytes(KeyFile());
    const std::string damaged = rtl::UnicodeToUtf8(SProtectKeyDamaged);
    // One byte short, and empty. An empty key file counts as damaged, not as missing, so no new
    // key is made over it.
    for (const TBytes& bad : {TBytes(keyBytes.begin(), keyBytes.end() - 1), TBytes{}}) {
        testsupport::WriteBytes(KeyFile(), bad);
        // The mode is set again so that the file is refused for its content and not for its
        // permissions.
        ASSERT_EQ(::chmod(KeyFile().c_str(), 0600), 0);
        EXPECT_NE(Raised([&] { CryptUnprotectData(blob); }).find(damaged), std::string::npos);
    }
    // The loop wrote only altered copies, so this is still the full key with one bit changed, and
    // its length is right.
    keyBytes[0] ^= 1; // the magic
    testsupport::WriteBytes(KeyFile(), keyBytes);
    EXPECT_NE(Raised([&] { CryptUnprotectData(blob); }).find(damaged), std::string::npos);
}
