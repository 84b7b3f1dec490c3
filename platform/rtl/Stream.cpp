#include "platform/rtl/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/rtl/Exception.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"

namespace rtl {

int64_t TStream::Size() {
    const int64_t pos = Seek(0, soCurrent);
    const int64_t size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
    if (count < 0 || (count != 0 && Read(buffer, count) != count))
        throw EReadError(SReadError);
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count < 0 || (count != 0 && Write(buffer, count) != count))
        throw EWriteError(SWriteError);
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    const int64_t total = count;
    uint8_t buf[65536];
    while (count > 0) {
        const int64_t n = std::min<int64_t>(count, sizeof buf);
        source.ReadBuffer(buf, n);
        WriteBuffer(buf, n);
        count -= n;
    }
    return total;
}

uint8_t TStream::ReadU8() {
    uint8_t v;
    ReadBuffer(&v, 1);
    return v;
}
uint16_t TStream::ReadU16() {
    uint16_t v;
    ReadBuffer(&v, 2);
    return v;
}
uint32_t TStream::ReadU32() {
    uint32_t v;
    ReadBuffer(&v, 4);
    return v;
}

TBytes TStream::ReadRest() {
    const int64_t left = Size() - Position();
    TBytes b(size_t(left > 0 ? left : 0));
    ReadBuffer(b.data(), int64_t(b.size()));
    return b;
}

// --- TMemoryStream

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    if (count <= 0 || pos_ >= int64_t(data_.size()))
        return 0;
    const int64_t n = std::min<int64_t>(count, int64_t(data_.size()) - pos_);
    std::memcpy(buffer, data_.data() + pos_, size_t(n));
    pos_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0)
        return 0;
    const int64_t end = pos_ + count;
    if (end > int64_t(data_.size())) {
        if (end > int64_t(data_.capacity()))
            data_.reserve(std::max<size_t>(size_t(end), data_.capacity() * 2));
        data_.resize(size_t(end));
    }
    std::memcpy(data_.data() + pos_, buffer, size_t(count));
    pos_ = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? pos_ : int64_t(data_.size());
    pos_ = std::max<int64_t>(0, base + offset);
    return pos_;
}

void TMemoryStream::SetSize(int64_t size) {
    data_.resize(size_t(std::max<int64_t>(0, size)));
    if (pos_ > size)
        pos_ = size;
}

void TMemoryStream::Clear() {
    data_.clear();
    pos_ = 0;
}

TBytes TMemoryStream::TakeBytes() {
    pos_ = 0;
    return std::move(data_);
}

void TMemoryStream::LoadFromStream(TStream& source) {
    source.SetPosition(0);
    const int64_t size = source.Size();
    data_.resize(size_t(size));
    source.ReadBuffer(data_.data(), size);
    pos_ = 0;
}

void TMemoryStream::SaveToStream(TStream& dest) {
    dest.WriteBuffer(data_.data(), int64_t(data_.size()));
}

void TMemoryStream::LoadFromFile(const UnicodeString& fileName) {
    data_ = ReadFileBytes(fileName);
    pos_ = 0;
}

void TMemoryStream::SaveToFile(const UnicodeString& fileName) {
    WriteFileAtomic(fileName, data_);
}

// --- TPointerStream

int64_t TPointerStream::Read(void* buffer, int64_t count) {
    if (count <= 0 || pos_ >= size_)
        return 0;
    const int64_t n = std::min(count, size_ - pos_);
    std::memcpy(buffer, data_ + pos_, size_t(n));
    pos_ += n;
    return n;
}

int64_t TPointerStream::Write(const void*, int64_t) {
    return 0;
}

int64_t TPointerStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? pos_ : size_;
    pos_ = std::max<int64_t>(0, base + offset);
    return pos_;
}

void TPointerStream::SetSize(int64_t) {
    throw EStreamError(SWriteError);
}

// --- TFileStream

namespace {

// Share modes are kept as read locks on four bytes far beyond any real data: one byte for
// each kind of access held and one for each kind of access denied.
constexpr off_t kShareLockBase = off_t(0x7FFFFFFF00000000LL);
enum ShareByte { kHoldsRead = 0, kHoldsWrite = 1, kDeniesRead = 2, kDeniesWrite = 3 };

bool ByteIsLockedByOthers(int fd, ShareByte b) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kShareLockBase + b;
    fl.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0)
        return false;
    return fl.l_type != F_UNLCK;
}

bool HoldByte(int fd, ShareByte b) {
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kShareLockBase + b;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Applies the framework's sharing rules; false on a conflict with another open.
bool ApplyShareMode(int fd, bool read, bool write, uint16_t share) {
    bool denyRead = false, denyWrite = false;
    switch (share & 0xF0) {
    case fmShareDenyWrite:
        denyWrite = true;
        break;
    case fmShareDenyRead:
        denyRead = true;
        break;
    case fmShareDenyNone:
        break;
    default:
        denyRead = denyWrite = true;
        break; // exclusive and compat
    }
    if ((read && ByteIsLockedByOthers(fd, kDeniesRead)) ||
        (write && ByteIsLockedByOthers(fd, kDeniesWrite)) ||
        (denyRead && ByteIsLockedByOthers(fd, kHoldsRead)) ||
        (denyWrite && ByteIsLockedByOthers(fd, kHoldsWrite)))
        return false;
    return (!read || HoldByte(fd, kHoldsRead)) && (!write || HoldByte(fd, kHoldsWrite)) &&
           (!denyRead || HoldByte(fd, kDeniesRead)) && (!denyWrite || HoldByte(fd, kDeniesWrite));
}

} // namespace

TFileStream::TFileStream(const UnicodeString& fileName, uint16_t mode) : fileName_(fileName) {
    const bool create = (mode & 0xFF00) == fmCreate;
    const std::string path = SysPath(fileName);
    const unsigned access = create ? fmOpenReadWrite : (mode & 3u);
    const bool read = access != fmOpenWrite, write = access != fmOpenRead;
    int flags = O_CLOEXEC | (access == fmOpenRead    ? O_RDONLY
                             : access == fmOpenWrite ? O_WRONLY
                                                     : O_RDWR);
    if (create)
        flags |= O_CREAT;
    fd_ = ::open(path.c_str(), flags, 0644);
    auto raise = [&](const UnicodeString& reason) {
        const UnicodeString full = ExpandFileName(fileName);
        if (create)
            throw EFCreateError(Format(SFCreateErrorEx, {full, reason}));
        throw EFOpenError(Format(SFOpenErrorEx, {full, reason}));
    };
    if (fd_ < 0)
        raise(SysErrorMessage(errno));
    if (!ApplyShareMode(fd_, read, write, uint16_t(mode & 0xF0))) {
        ::close(fd_);
        fd_ = -1;
        raise(SSharingViolation);
    }
    if (create && ::ftruncate(fd_, 0) != 0) {
        const int e = errno;
        ::close(fd_);
        fd_ = -1;
        raise(SysErrorMessage(e));
    }
}

TFileStream::~TFileStream() {
    if (fd_ >= 0)
        ::close(fd_);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
    auto* p = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd_, p + done, size_t(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    const auto* p = static_cast<const uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, p + done, size_t(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    const off_t r = ::lseek(fd_, off_t(offset), whence);
    return r < 0 ? Seek(0, soCurrent) : int64_t(r);
}

void TFileStream::SetSize(int64_t size) {
    if (::ftruncate(fd_, off_t(size)) != 0)
        throw EWriteError(SWriteError);
    if (Position() > size)
        Seek(size, soBeginning);
}

} // namespace rtl
