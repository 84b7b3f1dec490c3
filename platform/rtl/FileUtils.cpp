/*
 * Parses path text, queries files and reads or writes them whole, taking UTF-16 names and turning
 * them into UTF-8 system paths where a call touches the disk. The queries and simple operations
 * report failure by their return value, while ReadFileBytes and WriteFileAtomic throw. A save
 * follows links to the real target, clears abandoned temporaries, and lets TAtomicSave write and
 * sync a new one before Replace renames it over the target. A lock held on one byte of the
 * temporary lets concurrent saves tell a running save from a dead one.
 */
#include "platform/rtl/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"

namespace rtl {

namespace fs = std::filesystem;

bool IsPathDelimiter(char16_t c) {
    return c == u'/' || c == u'\\';
}

std::string SysPath(std::u16string_view path) {
    UnicodeString p(path);
    for (auto& c : p)
        if (c == u'\\')
            c = u'/';
    return UnicodeToUtf8(p);
}

// Gives the index just past the last delimiter or drive colon, which is both the length of the
// folder part and the start of the name: "C:\a\b.txt" gives 5. With neither present it gives 0, so
// the whole text is the name.
static size_t LastDelimiter(std::u16string_view s) {
    for (size_t i = s.size(); i > 0; --i)
        if (IsPathDelimiter(s[i - 1]) || s[i - 1] == u':')
            return i;
    return 0;
}

UnicodeString ExtractFilePath(std::u16string_view fileName) {
    return UnicodeString(fileName.substr(0, LastDelimiter(fileName)));
}

UnicodeString ExtractFileDir(std::u16string_view fileName) {
    size_t n = LastDelimiter(fileName);
    // A root keeps its delimiter: "/a" has n = 1 and "C:\a" has a colon before the delimiter, so
    // they give "/" and "C:\", while "/usr/a" gives "/usr".
    if (n > 1 && IsPathDelimiter(fileName[n - 1]) && fileName[n - 2] != u':')
        --n;
    return UnicodeString(fileName.substr(0, n));
}

UnicodeString ExtractFileName(std::u16string_view fileName) {
    return UnicodeString(fileName.substr(LastDelimiter(fileName)));
}

UnicodeString ExtractFileExt(std::u16string_view fileName) {
    const size_t start = LastDelimiter(fileName);
    // Stopping at the start of the name keeps a folder's dot out of it: "a.b/c" has no extension.
    // A name such as ".profile" counts as all extension.
    for (size_t i = fileName.size(); i > start; --i)
        if (fileName[i - 1] == u'.')
            return UnicodeString(fileName.substr(i - 1));
    return {};
}

UnicodeString ChangeFileExt(std::u16string_view fileName, std::u16string_view ext) {
    const size_t start = LastDelimiter(fileName);
    size_t end = fileName.size();
    for (size_t i = fileName.size(); i > start; --i)
        if (fileName[i - 1] == u'.') {
            end = i - 1;
            break;
        }
    return UnicodeString(fileName.substr(0, end)) + UnicodeString(ext);
}

UnicodeString IncludeTrailingPathDelimiter(std::u16string_view path) {
    if (!path.empty() && IsPathDelimiter(path.back()))
        return UnicodeString(path);
    return UnicodeString(path) + PathDelim;
}

UnicodeString ExcludeTrailingPathDelimiter(std::u16string_view path) {
    UnicodeString p(path);
    // The size check keeps a lone root, so "///" ends as "/" and not as an empty path.
    while (p.size() > 1 && IsPathDelimiter(p.back()))
        p.pop_back();
    return p;
}

UnicodeString ExpandFileName(std::u16string_view fileName) {
    if (fileName.empty())
        return {};
    std::error_code ec;
    // The file need not exist for this. The normalising below works on text alone, so ".." after a
    // linked folder drops the link's name and not the folder it points to.
    fs::path p = fs::absolute(fs::path(SysPath(fileName)), ec);
    if (ec)
        p = fs::path(SysPath(fileName));
    return Utf8ToUnicode(p.lexically_normal().string());
}

// The comparison is of expanded text and respects case; two links to one file still count as
// different names.
bool SameFileName(std::u16string_view a, std::u16string_view b) {
    return ExpandFileName(a) == ExpandFileName(b);
}

bool FileExists(std::u16string_view fileName) {
    struct stat st;
    return !fileName.empty() && ::stat(SysPath(fileName).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

UnicodeString ExistingFileName(const UnicodeString& fileName) {
    if (FileExists(fileName))
        return fileName;
    const UnicodeString folder = ExtractFilePath(fileName);
    const UnicodeString name = ExtractFileName(fileName);
    std::error_code ec;
    const std::string dir = folder.empty() ? std::string(".") : SysPath(folder);
    // The error_code overloads make an unreadable or absent folder end the loop without an
    // exception. When several names differ only in case, the first in directory order wins, and
    // that order is unspecified.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        UnicodeString found = Utf8ToUnicode(it->path().filename().string());
        if (SameText(found, name))
            return folder + found;
    }
    return fileName;
}

bool DirectoryExists(std::u16string_view dir) {
    struct stat st;
    return !dir.empty() && ::stat(SysPath(dir).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(std::u16string_view dir) {
    if (dir.empty())
        return false;
    std::error_code ec;
    // The return value is also false when the folders already exist, so the answer comes from the
    // check that follows.
    fs::create_directories(fs::path(SysPath(dir)), ec);
    return DirectoryExists(dir);
}

bool DeleteFile(std::u16string_view fileName) {
    return ::unlink(SysPath(fileName).c_str()) == 0;
}

bool RenameFile(std::u16string_view oldName, std::u16string_view newName) {
    return ::rename(SysPath(oldName).c_str(), SysPath(newName).c_str()) == 0;
}

bool CopyFileTo(std::u16string_view source, std::u16string_view dest) {
    try {
        // The source is read completely before the save begins, so a failed read leaves the
        // destination as it was. The source's permission bits are not carried over.
        WriteFileAtomic(dest, ReadFileBytes(source));
        return true;
    } catch (const Exception&) {
        return false;
    }
}

int64_t FileAgeUnix(std::u16string_view fileName) {
    struct stat st;
    if (::stat(SysPath(fileName).c_str(), &st) != 0)
        return -1;
    return int64_t(st.st_mtime);
}

int64_t FileSizeOf(std::u16string_view fileName) {
    struct stat st;
    if (::stat(SysPath(fileName).c_str(), &st) != 0)
        return -1;
    return int64_t(st.st_size);
}

bool IsFileReadOnly(std::u16string_view fileName) {
    struct stat st;
    if (::stat(SysPath(fileName).c_str(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool SetFileReadOnly(std::u16string_view fileName, bool readOnly) {
    const std::string p = SysPath(fileName);
    struct stat st;
    if (::stat(p.c_str(), &st) != 0)
        return false;
    mode_t mode = st.st_mode & 07777;
    // Clearing takes write permission from everyone, but setting gives it back to the owner only:
    // 0664 becomes 0444 and then 0644.
    mode = readOnly ? (mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    return ::chmod(p.c_str(), mode) == 0;
}

UnicodeString GetTempDirectory() {
    const char* t = std::getenv("TMPDIR");
    return IncludeTrailingPathDelimiter(Utf8ToUnicode(t && *t ? t : "/tmp"));
}

UnicodeString SysErrorMessage(int error) {
    return Utf8ToUnicode(std::strerror(error));
}

TBytes ReadFileBytes(std::u16string_view fileName) {
    const std::string p = SysPath(fileName);
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EFOpenError(
            Format(SFOpenErrorEx, {ExpandFileName(fileName), SysErrorMessage(errno)}));
    // Read straight into a buffer of the file's size; a file that grows meanwhile (or reports
    // no size) is read on in steps until its end, and one that shrinks is cut to what came.
    struct stat st;
    const size_t expected =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 ? size_t(st.st_size) : 0;
    TBytes data(expected);
    size_t used = 0;
    uint8_t buf[65536];
    for (;;) {
        // Into the buffer while it has room, then in steps: a full buffer at the file's end
        // is never copied to find out that nothing follows.
        const bool direct = used < data.size();
        // Once the direct part is full, used equals data.size() and stays equal, as each later
        // block is appended. A 100-byte file takes one full direct read and then one read into buf
        // that returns 0.
        const ssize_t n = direct ? ::read(fd, data.data() + used, data.size() - used)
                                 : ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Kept before close, which may overwrite errno.
            const int e = errno;
            ::close(fd);
            throw EReadError(Format(SFOpenErrorEx, {ExpandFileName(fileName), SysErrorMessage(e)}));
        }
        if (n == 0)
            break;
        if (!direct)
            data.insert(data.end(), buf, buf + n);
        used += size_t(n);
    }
    ::close(fd);
    data.resize(used);
    return data;
}

namespace {

// Temporaries of a save are named after their target: "<name>.tmp" and eight hex digits.
constexpr const char* kTempInfix = ".tmp";
// Must match the "%08x" in NewTempName, or IsTemporaryOf would no longer recognise what a save
// leaves behind.
constexpr size_t kTempDigits = 8;
// A save in progress holds a read lock on this byte of its temporary; one nobody holds is
// left over from a save that was killed.
constexpr off_t kTempBusyByte = off_t(0x7FFFFFFF00000010LL);
constexpr int kMaxLinkDepth = 40;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a save of Path writes: symbolic links are followed to the file they point to,
// which need not exist yet.
std::string FollowLinks(std::string path) {
    // The bound ends a cycle of links; the path reached by then is returned.
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        // Some file systems report size 0 for a link, hence the fallback length. readlink adds no
        // terminator, so the string is cut to the returned count.
        std::string link(size_t(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0)
            return path;
        link.resize(size_t(n));
        // A relative link counts from the folder that holds it: "/etc/a" pointing to "b" becomes
        // "/etc/b".
        path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
    }
    return path;
}

// The exact length and the digit check protect unrelated files from removal: for "a.ini",
// "a.ini.tmp0012ab3f" matches but "a.ini.tmp1" does not.
bool IsTemporaryOf(const std::string& entry, const std::string& name) {
    const std::string stem = name + kTempInfix;
    if (entry.size() != stem.size() + kTempDigits || entry.compare(0, stem.size(), stem) != 0)
        return false;
    for (size_t i = stem.size(); i < entry.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(entry[i])))
            return false;
    return true;
}

// An open-file-description lock belongs to the open file and not to the process, so another save
// in the same process sees it too, and the kernel drops it when the process dies. A read lock
// needs a descriptor open for reading, which is why the temporaries are opened O_RDWR. The byte
// may lie beyond the end of the file.
bool MarkBusy(int fd) {
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kTempBusyByte;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Asks whether a write lock would be granted, without taking one; a holder's read lock conflicts
// with it. A failed query counts as busy, so the file is kept.
bool IsBusy(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kTempBusyByte;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type != F_UNLCK;
}

// Removes the temporaries of Name that a killed save left in Folder; those of saves still
// running are kept.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* e = ::readdir(dir)) {
        if (!IsTemporaryOf(e->d_name, name))
            continue;
        const std::string path = folder + "/" + e->d_name;
        // O_NOFOLLOW refuses a symbolic link under this name, and O_NONBLOCK keeps the open from
        // waiting on a FIFO.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat open {
        }, named{};
        // The lock was tested on the open file, while unlink goes by name. Equal device and inode
        // numbers show that the name still leads to that same file.
        if (!IsBusy(fd) && ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            open.st_dev == named.st_dev && open.st_ino == named.st_ino)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

// write may accept fewer bytes than asked, so the loop moves on by what was taken. A size of 0
// succeeds without a write, which allows empty files.
bool WriteAll(int fd, const uint8_t* p, size_t left) {
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= size_t(n);
    }
    return true;
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// One save: the temporary is made without a name and gets one only once it is complete and
// marked busy, so no other save can take it for a left-over.
class TAtomicSave {
  public:
    TAtomicSave(const std::string& target, bool ownerOnly)
        : target_(target), folder_(FolderOf(target)), ownerOnly_(ownerOnly) {}
    // A name still in temp_ means the rename did not happen, be it through a failed step or an
    // exception from BeforeReplace. The name goes before the descriptor closes, so the lock lasts
    // until it is gone.
    ~TAtomicSave() {
        if (!temp_.empty())
            ::unlink(temp_.c_str());
        if (fd_ >= 0)
            ::close(fd_);
    }
    TAtomicSave(const TAtomicSave&) = delete;
    TAtomicSave& operator=(const TAtomicSave&) = delete;

    // 0 or the error number of the failed step.
    int Write(const void* data, size_t size) {
        struct stat st;
        const bool replaces = ::stat(target_.c_str(), &st) == 0;
        // While data is being written, a replacement or an owner-only file is open to its owner
        // alone; the final bits are set afterwards.
        const mode_t created = ownerOnly_ || replaces ? 0600 : 0666;
        // Not every file system supports O_TMPFILE; OpenNamed is the fallback and marks its file
        // busy itself.
        fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, created);
        const bool unnamed = fd_ >= 0;
        if (!unnamed && !OpenNamed(created))
            return errno;
        if (unnamed && !MarkBusy(fd_))
            return errno;
        // The replaced file keeps its permission bits; a new one has the umask's.
        const bool keepBits = replaces && !ownerOnly_;
        // The fsync comes last so that contents and permission bits are on disk before the file
        // can take the target's name. WriteAll can fail on a zero-length write without setting
        // errno, hence EIO.
        if (!WriteAll(fd_, static_cast<const uint8_t*>(data), size) ||
            (keepBits && ::fchmod(fd_, st.st_mode & 07777) != 0) ||
            (ownerOnly_ && ::fchmod(fd_, 0600) != 0) || ::fsync(fd_) != 0)
            return errno != 0 ? errno : EIO;
        return unnamed ? LinkUnnamed() : 0;
    }

    const std::string& Temporary() const { return temp_; }

    // Needs a successful Write first, as temp_ must hold a name. Clearing it after the rename
    // tells the destructor that nothing is left to remove.
    int Replace() {
        if (::rename(temp_.c_str(), target_.c_str()) != 0)
            return errno;
        temp_.clear();
        SyncFolder(folder_);
        return 0;
    }

  private:
    std::string NewTempName() const {
        std::random_device rd;
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%s%08x", kTempInfix, unsigned(rd()));
        return target_ + suffix;
    }

    bool OpenNamed(mode_t mode) {
        const std::string temp = NewTempName();
        fd_ = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd_ < 0)
            return false;
        // Set only after O_EXCL has proved the file to be new, so the destructor cannot remove
        // another save's temporary.
        temp_ = temp;
        return MarkBusy(fd_);
    }

    int LinkUnnamed() {
        const std::string temp = NewTempName();
        // Following this /proc link gives the open, nameless file a directory entry. linkat fails
        // if the name is already taken.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return errno;
        temp_ = temp;
        return 0;
    }

    std::string target_, folder_, temp_;
    bool ownerOnly_;
    int fd_ = -1;
};

} // namespace

void WriteFileAtomic(std::u16string_view fileName, const void* data, size_t size,
                     const TSaveOptions& options) {
    // Resolved first, so the temporary lands in the real file's folder, where a rename can work,
    // and the link itself survives.
    const std::string target = FollowLinks(SysPath(fileName));
    auto fail = [&](int error) {
        throw EFCreateError(
            Format(SFCreateErrorEx, {ExpandFileName(fileName), SysErrorMessage(error)}));
    };
    RemoveStaleTemporaries(FolderOf(target), NameOf(target));
    TAtomicSave save(target, options.OwnerOnly);
    if (const int e = save.Write(data, size))
        fail(e);
    // If this throws, the target is untouched and the destructor of save removes the temporary.
    if (options.BeforeReplace)
        options.BeforeReplace(Utf8ToUnicode(save.Temporary()));
    if (const int e = save.Replace())
        fail(e);
}

} // namespace rtl
