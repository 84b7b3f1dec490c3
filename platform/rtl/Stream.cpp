#include "platform/rtl/Stream.h"

#include <fcntl.h>
#include <sys/file.h>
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

// A file replaced by a rename while it was being opened is opened again by its name; past
// this many replacements in a row the open keeps the file it got.
constexpr int kMaxReopens = 64;

struct TShareRequest {
    bool read = false, write = false, denyRead = false, denyWrite = false;
};

TShareRequest RequestOf(bool read, bool write, uint16_t share) {
    TShareRequest r{read, write, false, false};
    switch (share & 0xF0) {
    case fmShareDenyWrite:
        r.denyWrite = true;
        break;
    case fmShareDenyRead:
        r.denyRead = true;
        break;
    case fmShareDenyNone:
        break;
    default: // exclusive and compat
        r.denyRead = r.denyWrite = true;
        break;
    }
    return r;
}

TShareRequest RequestOf(uint16_t mode) {
    const unsigned access = (mode & 0xFF00) == fmCreate ? fmOpenReadWrite : (mode & 3u);
    return RequestOf(access != fmOpenWrite, access != fmOpenRead, uint16_t(mode & 0xF0));
}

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

bool HoldByte(int fd, ShareByte b, short type = F_RDLCK) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kShareLockBase + b;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// The framework's rule, both ways: the access wanted must not be one another opener denies,
// and the access denied must not be one another opener holds. Locks of Fd itself never count.
bool ConflictsWithOthers(int fd, const TShareRequest& r) {
    return (r.read && ByteIsLockedByOthers(fd, kDeniesRead)) ||
           (r.write && ByteIsLockedByOthers(fd, kDeniesWrite)) ||
           (r.denyRead && ByteIsLockedByOthers(fd, kHoldsRead)) ||
           (r.denyWrite && ByteIsLockedByOthers(fd, kHoldsWrite));
}

bool TakeShareLocks(int fd, const TShareRequest& r) {
    return (!r.read || HoldByte(fd, kHoldsRead)) && (!r.write || HoldByte(fd, kHoldsWrite)) &&
           (!r.denyRead || HoldByte(fd, kDeniesRead)) &&
           (!r.denyWrite || HoldByte(fd, kDeniesWrite));
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Opens of files in one folder pass this gate one at a time while they check and take their
// share locks, so two opens never both pass the check before either holds its locks. It is
// the folder's flock: the files themselves may carry flocks of their own users.
class TShareGate {
  public:
    explicit TShareGate(const std::string& path) {
        fd_ = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~TShareGate() {
        if (fd_ >= 0)
            ::close(fd_); // closing opens the gate
    }
    TShareGate(const TShareGate&) = delete;
    TShareGate& operator=(const TShareGate&) = delete;

  private:
    int fd_ = -1;
};

// False when the name now stands for another file than the one open on Fd (it was replaced).
bool NameStillLeadsTo(int fd, const std::string& path) {
    struct stat open {
    }, named{};
    if (::fstat(fd, &open) != 0 || ::stat(path.c_str(), &named) != 0)
        return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace

TFileStream::TFileStream(const UnicodeString& fileName, uint16_t mode) : fileName_(fileName) {
    const bool create = (mode & 0xFF00) == fmCreate;
    const std::string path = SysPath(fileName);
    const unsigned access = create ? fmOpenReadWrite : (mode & 3u);
    // The share locks are read locks, which need read access: a file opened for writing only
    // is opened for both where the system allows it, and reads nothing.
    int flags = O_CLOEXEC | (access == fmOpenRead ? O_RDONLY : O_RDWR);
    readable_ = access != fmOpenWrite;
    if (create)
        flags |= O_CREAT;
    auto raise = [&](const UnicodeString& reason) {
        const UnicodeString full = ExpandFileName(fileName);
        if (create)
            throw EFCreateError(Format(SFCreateErrorEx, {full, reason}));
        throw EFOpenError(Format(SFOpenErrorEx, {full, reason}));
    };
    const TShareRequest request = RequestOf(mode);
    for (int reopen = 0;; ++reopen) {
        fd_ = ::open(path.c_str(), flags, 0666); // a new file follows the umask
        if (fd_ < 0 && errno == EACCES && access == fmOpenWrite)
            fd_ = ::open(path.c_str(), (flags & ~O_RDWR) | O_WRONLY, 0666);
        if (fd_ < 0)
            raise(SysErrorMessage(errno));
        bool shared = false, current = false;
        {
            TShareGate gate(path);
            shared = !ConflictsWithOthers(fd_, request) && TakeShareLocks(fd_, request);
            current = shared && NameStillLeadsTo(fd_, path);
        }
        if (!shared) {
            ::close(fd_);
            fd_ = -1;
            raise(SSharingViolation);
        }
        // A save that replaced the file meanwhile took its locks over to the new file first,
        // so the old one may look free: the check is made again on the file the name holds.
        if (current || reopen == kMaxReopens)
            break;
        ::close(fd_);
        fd_ = -1;
    }
    if (create && ::ftruncate(fd_, 0) != 0) {
        const int e = errno;
        ::close(fd_);
        fd_ = -1;
        raise(SysErrorMessage(e));
    }
}

bool TFileStream::OthersAllow(uint16_t mode) const {
    TShareGate gate(SysPath(fileName_));
    return !ConflictsWithOthers(fd_, RequestOf(mode));
}

void TFileStream::ReleaseWriteAccess() {
    HoldByte(fd_, kHoldsWrite, F_UNLCK);
    writable_ = false;
}

TFileStream::~TFileStream() {
    if (fd_ >= 0)
        ::close(fd_);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
    if (!readable_)
        return 0;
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
    if (!writable_)
        return 0;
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
