#pragma once
// The one way format readers touch bytes: every read compares what it wants with what
// remains, counts are checked before anything is allocated, and nested structures are read
// through sub-cursors cut out of the range. All multi-byte values are little-endian.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/rtl/Types.h"

namespace rtl {

class TByteCursor {
  public:
    // Called when a read would leave the range; it must throw (the reader's own exception).
    // `what` names the structure being read, for the message of readers that use it.
    using FailFn = void (*)(const char* what);

    TByteCursor(const uint8_t* data, size_t size, FailFn fail = nullptr)
        : data_(data), size_(size), fail_(fail) {}
    TByteCursor(const TBytes& bytes, FailFn fail = nullptr)
        : TByteCursor(bytes.data(), bytes.size(), fail) {}

    size_t Pos() const { return pos_; }
    size_t Size() const { return size_; }
    size_t Remaining() const { return size_ - pos_; }
    bool AtEnd() const { return pos_ == size_; }
    const uint8_t* Data() const { return data_; }
    FailFn Fail() const { return fail_; }

    void Seek(size_t pos, const char* what = "offset") {
        if (pos > size_)
            Raise(what);
        pos_ = pos;
    }
    void Skip(size_t n, const char* what = "data") {
        Require(n, what);
        pos_ += n;
    }
    void Require(size_t n, const char* what = "data") const {
        if (n > Remaining())
            Raise(what);
    }
    // Checks that Count elements of ElementSize bytes can still be there.
    void RequireCount(uint64_t count, size_t elementSize, const char* what = "count") const {
        if (elementSize != 0 && count > Remaining() / elementSize)
            Raise(what);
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
    uint16_t PeekU16(const char* what = "word") const {
        Require(2, what);
        uint16_t v;
        std::memcpy(&v, data_ + pos_, 2);
        return v;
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
        const uint8_t* p = Bytes(n, what);
        return TByteCursor(p, n, fail_);
    }
    // The range [Offset, Offset + N) of the whole data, as a cursor; this one does not move.
    TByteCursor SubAt(size_t offset, size_t n, const char* what = "block") const {
        if (offset > size_ || n > size_ - offset)
            Raise(what);
        return TByteCursor(data_ + offset, n, fail_);
    }

    [[noreturn]] void Raise(const char* what) const;

  private:
    template <typename T> T Take(const char* what) {
        Require(sizeof(T), what);
        T v;
        std::memcpy(&v, data_ + pos_, sizeof(T));
        pos_ += sizeof(T);
        return v;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    FailFn fail_;
};

} // namespace rtl
