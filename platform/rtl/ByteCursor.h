#pragma once
// The one way format readers touch bytes: every read compares what it wants with what
// remains, counts are checked before anything is allocated, and nested structures are read
// through sub-cursors cut out of the range. All multi-byte values are little-endian.
//
// A cursor knows the absolute offset of its first byte (a sub-cursor carries the offset of
// its range in the whole data), so a fault always says where it happened.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/rtl/Types.h"

namespace rtl {

enum TReadFaultKind : uint8_t {
    rfShort = 0,    // fewer bytes are left than the read wanted
    rfMismatch = 1, // Expect found other bytes than the ones it wanted
    rfInvalid = 2,  // the reader refused a value it read (Reject)
};

// What a cursor reports to its unit's hook.
struct TReadFault {
    TReadFaultKind Kind = rfShort;
    const char* What = ""; // the structure or field being read
    uint64_t Offset = 0;   // absolute offset of the read in the whole data
    uint64_t Wanted = 0;   // bytes the read wanted
    uint64_t Left = 0;     // bytes that were left in the range
};

class TByteCursor {
  public:
    // The unit's hook: it must throw the unit's own exception. A cursor is never made
    // without one, so no reader falls back to a generic stream error.
    using FailFn = void (*)(const TReadFault& fault);

    TByteCursor(const uint8_t* data, size_t size, FailFn fail, uint64_t base = 0)
        : data_(data), size_(size), base_(base), fail_(fail) {}
    TByteCursor(const TBytes& bytes, FailFn fail) : TByteCursor(bytes.data(), bytes.size(), fail) {}
    TByteCursor(const uint8_t*, size_t, std::nullptr_t, uint64_t = 0) = delete;
    TByteCursor(const TBytes&, std::nullptr_t) = delete;
    // The bytes must outlive the cursor.
    TByteCursor(TBytes&&, FailFn) = delete;

    size_t Pos() const { return pos_; }
    size_t Size() const { return size_; }
    size_t Remaining() const { return size_ - pos_; }
    bool AtEnd() const { return pos_ == size_; }
    const uint8_t* Data() const { return data_; }
    FailFn Fail() const { return fail_; }
    // Absolute offset of the first byte of the range, and of the next byte to read.
    uint64_t Base() const { return base_; }
    uint64_t Offset() const { return base_ + pos_; }

    void Seek(size_t pos, const char* what = "offset") {
        if (pos > size_)
            RaiseShort(what, pos - pos_);
        pos_ = pos;
    }
    void Skip(size_t n, const char* what = "data") {
        Require(n, what);
        pos_ += n;
    }
    void Require(size_t n, const char* what = "data") const {
        if (n > Remaining())
            RaiseShort(what, n);
    }
    // Checks that Count elements of ElementSize bytes can still be there.
    void RequireCount(uint64_t count, size_t elementSize, const char* what = "count") const {
        if (elementSize != 0 && count > Remaining() / elementSize)
            RaiseShort(what, count * elementSize);
    }

    uint8_t U8(const char* what = "byte") { return Take<uint8_t>(what); }
    uint16_t U16(const char* what = "word") { return Take<uint16_t>(what); }
    uint32_t U32(const char* what = "dword") { return Take<uint32_t>(what); }
    uint64_t U64(const char* what = "qword") { return Take<uint64_t>(what); }
    int8_t I8(const char* what = "byte") { return int8_t(U8(what)); }
    int16_t I16(const char* what = "word") { return int16_t(U16(what)); }
    int32_t I32(const char* what = "dword") { return int32_t(U32(what)); }
    int64_t I64(const char* what = "qword") { return int64_t(U64(what)); }
    float F32(const char* what = "single") { return Take<float>(what); }
    double F64(const char* what = "double") { return Take<double>(what); }
    uint8_t PeekU8(const char* what = "byte") const { return Peek<uint8_t>(what); }
    uint16_t PeekU16(const char* what = "word") const { return Peek<uint16_t>(what); }

    // True, and moves past them, when the next N bytes are Bytes; false (not moving) when
    // they differ or fewer are left.
    bool Match(const void* bytes, size_t n) {
        if (n > Remaining() || std::memcmp(data_ + pos_, bytes, n) != 0)
            return false;
        pos_ += n;
        return true;
    }
    // Like Match, but a difference is a fault of kind rfMismatch (a short range is rfShort).
    void Expect(const void* bytes, size_t n, const char* what) {
        Require(n, what);
        if (!Match(bytes, n))
            Raise(TReadFault{rfMismatch, what, Offset(), n, Remaining()});
    }

    // Pointer to the next N bytes, then moves past them.
    const uint8_t* Bytes(size_t n, const char* what = "data") {
        Require(n, what);
        const uint8_t* p = data_ + pos_;
        pos_ += n;
        return p;
    }
    void Read(void* dst, size_t n, const char* what = "data") {
        if (n)
            std::memcpy(dst, Bytes(n, what), n);
    }
    TBytes ReadBytes(size_t n, const char* what = "data") {
        const uint8_t* p = Bytes(n, what);
        return TBytes(p, p + n);
    }
    // Chars UTF-16 code units.
    UnicodeString Utf16(size_t chars, const char* what = "text") {
        RequireCount(chars, 2, what);
        UnicodeString s(chars, u'\0');
        if (chars)
            std::memcpy(s.data(), Bytes(chars * 2, what), chars * 2);
        return s;
    }

    // The next N bytes as a cursor of their own; this cursor moves past them.
    TByteCursor Sub(size_t n, const char* what = "block") {
        const uint64_t at = Offset();
        const uint8_t* p = Bytes(n, what);
        return TByteCursor(p, n, fail_, at);
    }
    // The range [Offset, Offset + N) of this cursor's range, as a cursor; this one does not
    // move.
    TByteCursor SubAt(size_t offset, size_t n, const char* what = "block") const {
        if (offset > size_)
            RaiseShortAt(what, offset, n, 0);
        if (n > size_ - offset)
            RaiseShortAt(what, offset, n, size_ - offset);
        return TByteCursor(data_ + offset, n, fail_, base_ + offset);
    }
    // From Offset to the end of this cursor's range.
    TByteCursor SubFrom(size_t offset, const char* what = "block") const {
        if (offset > size_)
            RaiseShortAt(what, offset, 0, 0);
        return SubAt(offset, size_ - offset, what);
    }

    // The same range and position, reporting to another unit's hook (a reader that takes a
    // cursor from its caller raises its own error, whatever hook the caller chose).
    TByteCursor WithHook(FailFn fail) const {
        TByteCursor c(data_, size_, fail, base_);
        c.pos_ = pos_;
        return c;
    }

    // A value the reader refuses, reported at the next byte or at a position of the range.
    [[noreturn]] void Reject(const char* what) const { RejectAt(pos_, what); }
    [[noreturn]] void RejectAt(size_t pos, const char* what) const {
        Raise(TReadFault{rfInvalid, what, base_ + pos, 0, pos <= size_ ? size_ - pos : 0});
    }

  private:
    [[noreturn]] void RaiseShort(const char* what, uint64_t wanted) const {
        Raise(TReadFault{rfShort, what, Offset(), wanted, Remaining()});
    }
    [[noreturn]] void RaiseShortAt(const char* what, size_t at, uint64_t wanted,
                                   uint64_t left) const {
        Raise(TReadFault{rfShort, what, base_ + at, wanted, left});
    }
    [[noreturn]] void Raise(const TReadFault& fault) const;

    template <typename T> T Peek(const char* what) const {
        Require(sizeof(T), what);
        T v;
        std::memcpy(&v, data_ + pos_, sizeof(T));
        return v;
    }
    template <typename T> T Take(const char* what) {
        T v = Peek<T>(what);
        pos_ += sizeof(T);
        return v;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    uint64_t base_;
    FailFn fail_;
};

} // namespace rtl
