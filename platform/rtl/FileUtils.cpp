#include "platform/rtl/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (n > 1 && IsPathDelimiter(fileName[n - 1]) && fileName[n - 2] != u':')
        --n;
    return UnicodeString(fileName.substr(0, n));
}

UnicodeString ExtractFileName(std::u16string_view fileName) {
    return UnicodeString(fileName.substr(LastDelimiter(fileName)));
}

UnicodeString ExtractFileExt(std::u16string_view fileName) {
    const size_t start = LastDelimiter(fileName);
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
    while (p.size() > 1 && IsPathDelimiter(p.back()))
        p.pop_back();
    return p;
}

UnicodeString ExpandFileName(std::u16string_view fileName) {
    if (fileName.empty())
        return {};
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(SysPath(fileName)), ec);
    if (ec)
        p = fs::path(SysPath(fileName));
    return Utf8ToUnicode(p.lexically_normal().string());
}

bool SameFileName(std::u16string_view a, std::u16string_view b) {
    return ExpandFileName(a) == ExpandFileName(b);
}

bool FileExists(std::u16string_view fileName) {
    struct stat st;
    return !fileName.empty() && ::stat(SysPath(fileName).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::u16string_view dir) {
    struct stat st;
    return !dir.empty() && ::stat(SysPath(dir).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(std::u16string_view dir) {
    if (dir.empty())
        return false;
    std::error_code ec;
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
    TBytes data;
    uint8_t buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int e = errno;
            ::close(fd);
            throw EReadError(Format(SFOpenErrorEx, {ExpandFileName(fileName), SysErrorMessage(e)}));
        }
        if (n == 0)
            break;
        data.insert(data.end(), buf, buf + n);
    }
    ::close(fd);
    return data;
}

void WriteFileAtomic(std::u16string_view fileName, const void* data, size_t size) {
    const std::string target = SysPath(fileName);
    std::random_device rd;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".tmp%08x", unsigned(rd()));
    const std::string temp = target + suffix;
    auto fail = [&](int error) -> void {
        ::unlink(temp.c_str());
        throw EFCreateError(
            Format(SFCreateErrorEx, {ExpandFileName(fileName), SysErrorMessage(error)}));
    };
    // Keep the mode of the file being replaced.
    mode_t mode = 0644;
    struct stat st;
    if (::stat(target.c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        fail(errno);
    const auto* p = static_cast<const uint8_t*>(data);
    size_t left = size;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int e = errno;
            ::close(fd);
            fail(e);
        }
        p += n;
        left -= size_t(n);
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        fail(e);
    }
    if (::close(fd) != 0)
        fail(errno);
    if (::rename(temp.c_str(), target.c_str()) != 0)
        fail(errno);
}

} // namespace rtl
