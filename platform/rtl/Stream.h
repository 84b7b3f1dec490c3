#pragma once
// Streams: the abstract stream, memory streams and file streams with the framework's
// open and share modes (sharing is enforced between processes and within one by OFD locks).
#include <cstdint>
#include <string>

#include "platform/rtl/Types.h"

namespace rtl {

enum TSeekOrigin : uint8_t { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream : public TObject {
  public:
    // Read and Write return the number of bytes moved (fewer at the end of a stream).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t Size();
    virtual void SetSize(int64_t size) = 0;

    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t pos) { Seek(pos, soBeginning); }

    // All or nothing: EReadError ("Stream read error") / EWriteError ("Stream write error").
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    // Copies Count bytes from Source's position; Count 0 copies the whole of Source from 0.
    int64_t CopyFrom(TStream& source, int64_t count);

    // Little-endian values.
    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    int32_t ReadI32() { return int32_t(ReadU32()); }
    void WriteU8(uint8_t v) { WriteBuffer(&v, 1); }
    void WriteU16(uint16_t v) { WriteBuffer(&v, 2); }
    void WriteU32(uint32_t v) { WriteBuffer(&v, 4); }
    void WriteI32(int32_t v) { WriteBuffer(&v, 4); }
    void WriteBytes(const TBytes& b) { WriteBuffer(b.data(), int64_t(b.size())); }
    // The bytes from the position to the end.
    TBytes ReadRest();
};

// A stream over memory it owns; grows on write.
class TMemoryStream : public TStream {
  public:
    TMemoryStream() = default;
    explicit TMemoryStream(TBytes bytes) : data_(std::move(bytes)) {}

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return int64_t(data_.size()); }
    void SetSize(int64_t size) override;

    void Clear();
    uint8_t* Memory() { return data_.data(); }
    const TBytes& Bytes() const { return data_; }
    TBytes TakeBytes();
    void LoadFromStream(TStream& source);
    void SaveToStream(TStream& dest);
    void LoadFromFile(const UnicodeString& fileName);
    // Replaces the file atomically.
    void SaveToFile(const UnicodeString& fileName);

  private:
    TBytes data_;
    int64_t pos_ = 0;
};

// A read-only stream over memory owned by someone else.
class TPointerStream : public TStream {
  public:
    TPointerStream(const void* data, int64_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return size_; }
    void SetSize(int64_t size) override;
    const uint8_t* Memory() const { return data_; }

  private:
    const uint8_t* data_;
    int64_t size_;
    int64_t pos_ = 0;
};

// Open modes: one access mode or'ed with one share mode.
inline constexpr uint16_t fmCreate = 0xFF00;
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareCompat = 0x0000;
inline constexpr uint16_t fmShareExclusive = 0x0010;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;
inline constexpr uint16_t fmShareDenyRead = 0x0030;
inline constexpr uint16_t fmShareDenyNone = 0x0040;

// A file opened with a mode. A sharing conflict or a missing file raises EFOpenError
// ("Cannot open file "%s". %s"); fmCreate failures raise EFCreateError. The share check and
// the taking of the share locks are one step for every opener in the system.
// fmCreate truncates in place; writers that need atomic replacement use a memory stream
// and WriteFileAtomic.
class TFileStream : public TStream {
  public:
    TFileStream(const UnicodeString& fileName, uint16_t mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t size) override;

    const UnicodeString& FileName() const { return fileName_; }
    int Handle() const { return fd_; }
    // True when no other opener of the file (this stream not counted) refuses an open with
    // Mode: what a holder asks before it replaces the file it keeps open.
    bool OthersAllow(uint16_t mode) const;
    // Gives up the write access in the eyes of other openers (its share mode stays): a file
    // opened for writing only to learn that nobody else holds or denies writing is then kept
    // as a reader keeps it. The stream writes nothing afterwards.
    void ReleaseWriteAccess();

  private:
    UnicodeString fileName_;
    int fd_ = -1;
    bool readable_ = true;
    bool writable_ = true;
};

inline constexpr const char16_t* SSharingViolation =
    u"The process cannot access the file because it is being used by another process";

} // namespace rtl
