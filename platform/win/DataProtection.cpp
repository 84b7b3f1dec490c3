/*
 * Seals and opens byte strings with AES-GCM under a key that is read from its file for each call
 * and wiped when the call ends. CryptProtectData lays out one blob and lets OpenSSL fill its parts
 * in place; CryptUnprotectData walks the same offsets and hands out the plain text once the tag
 * has been verified. Both get the key through LoadOrCreateKey, which reads the file, creates it
 * when it is absent and then reads it again. Failures detected here are thrown as
 * EDataProtectionError.
 */
#include "platform/win/DataProtection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"
#include "platform/win/Registry.h"

namespace win {

namespace {

// Key file: the magic, then the 32 key bytes.
constexpr std::string_view KeyFileName = "protect.key";
constexpr std::string_view KeyMagic = "VPDPKEY1";
constexpr size_t KeySize = 32;
// 8 magic bytes and 32 key bytes make 40; ReadKey refuses a file of another length.
constexpr size_t KeyFileSize = KeyMagic.size() + KeySize;

// Blob: the magic and format version (authenticated, not secret), the nonce, the GCM tag,
// then the cipher text, as long as the plain text.
constexpr std::string_view BlobMagic = "VPDP";
constexpr uint8_t BlobVersion = 1;
constexpr size_t BlobHeaderSize = BlobMagic.size() + 1;
constexpr size_t NonceSize = 12;
constexpr size_t TagSize = 16;
// 5 header bytes, 12 nonce bytes and 16 tag bytes make 33, so empty data seals to a 33-byte blob.
constexpr size_t BlobOverhead = BlobHeaderSize + NonceSize + TagSize;

// The key, wiped from memory when it goes.
class TKey {
  public:
    TKey() = default;
    // OPENSSL_cleanse is used because a plain memset before destruction may be optimised away.
    // Copying is deleted so that no second copy escapes the wipe.
    ~TKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }
    TKey(const TKey&) = delete;
    TKey& operator=(const TKey&) = delete;
    uint8_t* Data() { return bytes_.data(); }
    const uint8_t* Data() const { return bytes_.data(); }

  private:
    std::array<uint8_t, KeySize> bytes_{};
};

struct TCipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using TCipherCtx = std::unique_ptr<EVP_CIPHER_CTX, TCipherCtxFree>;

// Owns a descriptor and closes it on every way out, including the raising ones. A negative value,
// from a failed open, is held but not closed.
class TFd {
  public:
    explicit TFd(int fd) : fd_(fd) {}
    ~TFd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

std::string KeyFilePath() {
    return rtl::SysPath(DataProtectionKeyFile());
}

[[noreturn]] void RaiseKeyUnusable(const std::string& path, const UnicodeString& reason) {
    throw EDataProtectionError(
        rtl::Format(SProtectKeyUnusable, {rtl::Utf8ToUnicode(path), reason}));
}

// Call this straight after the failing system call, because a later call may overwrite errno.
[[noreturn]] void RaiseKeyErrno(const std::string& path) {
    RaiseKeyUnusable(path, rtl::SysErrorMessage(errno));
}

// Loops because read may deliver fewer bytes than asked. A signal (EINTR) is retried; end of file
// before size bytes counts as failure.
bool ReadAll(int fd, uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// The counterpart of ReadAll: a short write continues from where it stopped.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Reads the key; false when there is no key file yet. A file that is not the user's own, is
// open to others, or has the wrong layout raises: it is never used nor replaced.
bool ReadKey(const std::string& path, TKey& key) {
    // O_NOFOLLOW makes a symbolic link fail with ELOOP instead of ENOENT, so a link raises and is
    // not mistaken for a missing key.
    TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.Get() < 0) {
        if (errno == ENOENT)
            return false;
        RaiseKeyErrno(path);
    }
    // The checks use the open descriptor, not the path, so they concern the very file that is read
    // below even if the path is replaced meanwhile.
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        RaiseKeyErrno(path);
    // The mask 077 covers the group and other bits: mode 0600 passes, 0640 is refused.
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        RaiseKeyUnusable(path, SProtectKeyNotPrivate);
    std::array<uint8_t, KeyFileSize + 1> buffer{};
    // The order matters: the magic is compared only after the size matched and all 40 bytes were
    // read.
    const bool complete = st.st_size == off_t(KeyFileSize) &&
                          ReadAll(fd.Get(), buffer.data(), KeyFileSize) &&
                          std::memcmp(buffer.data(), KeyMagic.data(), KeyMagic.size()) == 0;
    if (complete)
        std::memcpy(key.Data(), buffer.data() + KeyMagic.size(), KeySize);
    // Wiped before the raise below, so the failing path leaves no key bytes on the stack either.
    OPENSSL_cleanse(buffer.data(), buffer.size());
    if (!complete)
        RaiseKeyUnusable(path, SProtectKeyDamaged);
    return true;
}

// Writes a fresh key to a private temporary file and links it into place, so a reader never
// sees half a key; when another process got there first, its key is the one used.
void CreateKey(const std::string& path) {
    PrivateRegistryFolder();
    std::string temp = path + ".XXXXXX";
    TFd fd(::mkstemp(temp.data())); // mode 0600
    if (fd.Get() < 0)
        RaiseKeyErrno(path);
    std::array<uint8_t, KeyFileSize> content{};
    std::memcpy(content.data(), KeyMagic.data(), KeyMagic.size());
    // A failed random source leaves the key part zero; made then stops it from being written or
    // linked.
    const bool made = RAND_bytes(content.data() + KeyMagic.size(), int(KeySize)) == 1;
    const bool written =
        made && WriteAll(fd.Get(), content.data(), content.size()) && ::fsync(fd.Get()) == 0;
    OPENSSL_cleanse(content.data(), content.size());
    // Unlike rename, link fails when the target exists, so an existing key is never overwritten.
    // The errno is saved before unlink can change it, and stays 0 when the write had already
    // failed.
    const int linkError = written && ::link(temp.c_str(), path.c_str()) != 0 ? errno : 0;
    ::unlink(temp.c_str());
    // EEXIST means that another process linked its key first, which is fine. A failed random
    // source or write has no link error and is reported as EIO.
    if (!written || (linkError != 0 && linkError != EEXIST))
        RaiseKeyUnusable(path, rtl::SysErrorMessage(linkError != 0 ? linkError : EIO));
}

void LoadOrCreateKey(TKey& key) {
    const std::string path = KeyFilePath();
    if (ReadKey(path, key))
        return;
    CreateKey(path);
    // Reading back, instead of keeping the bytes just generated, makes the processes that race
    // here agree on the one key that was linked.
    if (!ReadKey(path, key))
        RaiseKeyUnusable(path, rtl::SysErrorMessage(ENOENT));
}

[[noreturn]] void RaiseProtectFailed(const char16_t* step) {
    throw EDataProtectionError(rtl::Format(SProtectFailed, {step}));
}

// Returns a context ready for data, or null when a step fails. The cipher is chosen first, then
// the nonce length, and the key and nonce come last, since the length must be known before the
// nonce is taken.
TCipherCtx NewGcm(bool encrypt, const TKey& key, const uint8_t* nonce) {
    TCipherCtx ctx(EVP_CIPHER_CTX_new());
    const int enc = encrypt ? 1 : 0;
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, enc) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(NonceSize), nullptr) != 1 ||
        EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, key.Data(), nonce, enc) != 1)
        return nullptr;
    return ctx;
}

void WriteHeader(uint8_t* out) {
    std::memcpy(out, BlobMagic.data(), BlobMagic.size());
    out[BlobMagic.size()] = BlobVersion;
}

// The size test comes first: it keeps the comparisons in range and lets CryptUnprotectData
// subtract BlobOverhead without wrapping.
bool HeaderMatches(const TBytes& blob) {
    return blob.size() >= BlobOverhead &&
           std::memcmp(blob.data(), BlobMagic.data(), BlobMagic.size()) == 0 &&
           blob[BlobMagic.size()] == BlobVersion;
}

} // namespace

UnicodeString DataProtectionKeyFile() {
    return rtl::IncludeTrailingPathDelimiter(RegistryFolder()) + rtl::Utf8ToUnicode(KeyFileName);
}

TBytes CryptProtectData(const TBytes& data) {
    // OpenSSL takes lengths as int. Leaving room for the overhead also keeps the whole blob within
    // the limit that CryptUnprotectData accepts.
    if (data.size() > size_t(INT_MAX) - BlobOverhead)
        RaiseProtectFailed(u"too much data");
    TKey key;
    LoadOrCreateKey(key);
    TBytes blob(BlobOverhead + data.size());
    WriteHeader(blob.data());
    uint8_t* nonce = blob.data() + BlobHeaderSize;
    uint8_t* tag = nonce + NonceSize;
    uint8_t* cipher = tag + TagSize;
    // GCM must not use a nonce twice under one key, so each blob draws a new one.
    if (RAND_bytes(nonce, int(NonceSize)) != 1)
        RaiseProtectFailed(u"no random nonce");
    TCipherCtx ctx = NewGcm(true, key, nonce);
    int len = 0;
    // With a null output the header is fed as additional authenticated data: it stays readable,
    // but a change to it breaks the tag.
    if (!ctx || EVP_EncryptUpdate(ctx.get(), nullptr, &len, blob.data(), int(BlobHeaderSize)) != 1)
        RaiseProtectFailed(u"cipher set-up");
    if (!data.empty() &&
        EVP_EncryptUpdate(ctx.get(), cipher, &len, data.data(), int(data.size())) != 1)
        RaiseProtectFailed(u"encryption");
    // The tag exists only after the final step, so it is fetched last and stored in front of the
    // cipher text.
    if (EVP_EncryptFinal_ex(ctx.get(), cipher + data.size(), &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(TagSize), tag) != 1)
        RaiseProtectFailed(u"encryption");
    return blob;
}

TBytes CryptUnprotectData(const TBytes& blob) {
    if (!HeaderMatches(blob) || blob.size() > size_t(INT_MAX))
        throw EDataProtectionError(SProtectedDataUnreadable);
    TKey key;
    LoadOrCreateKey(key);
    const uint8_t* nonce = blob.data() + BlobHeaderSize;
    const uint8_t* tag = nonce + NonceSize;
    const uint8_t* cipher = tag + TagSize;
    const size_t size = blob.size() - BlobOverhead;
    TBytes plain(size);
    TCipherCtx ctx = NewGcm(false, key, nonce);
    uint8_t scratch[TagSize]; // GCM's final step writes nothing; the buffer only has to exist
    int len = 0;
    // Repeats the sealing order: header, cipher text, expected tag, final step. Until the final
    // step has compared the tags, plain holds unverified bytes.
    bool opened =
        ctx && EVP_DecryptUpdate(ctx.get(), nullptr, &len, blob.data(), int(BlobHeaderSize)) == 1 &&
        (size == 0 || EVP_DecryptUpdate(ctx.get(), plain.data(), &len, cipher, int(size)) == 1) &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(TagSize),
                            const_cast<uint8_t*>(tag)) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), scratch, &len) == 1;
    if (!opened) {
        // The unverified output is wiped before it is released.
        OPENSSL_cleanse(plain.data(), plain.size());
        throw EDataProtectionError(SProtectedDataUnreadable);
    }
    return plain;
}

} // namespace win
