#include "vprocs/vcompress.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/rtl/ByteCursor.h"

namespace vprocs {

namespace {

constexpr size_t kChunkSize = size_t(1) << 16; // bytes read from or written to a stream at once
constexpr size_t kSlack = 32;                  // room for word-wide reads and copies past the end

int ClampToInt(int64_t v) {
    return v > INT_MAX ? INT_MAX : v < 0 ? 0 : int(v);
}

[[noreturn]] void RaiseWrongFormat(uint64_t offset, const char* what) {
    throw EVCompressError(SWrongStreamFormat, offset, what);
}
[[noreturn]] void RaiseWrongFormatAt(const rtl::TReadFault& fault) {
    throw EVCompressError(SWrongStreamFormat, fault);
}

// Reads until Count bytes are in or the stream ends; returns the number read.
size_t ReadUpTo(rtl::TStream& stream, uint8_t* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        const int64_t n = stream.Read(buffer + done, int64_t(count - done));
        if (n <= 0)
            break;
        done += size_t(n);
    }
    return done;
}

uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

uint32_t Load24(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

// Number of equal leading bytes of A and B, at most Limit (at most LZVMaxMatch); both may be
// read 24 bytes beyond their start.
size_t CommonLength(const uint8_t* a, const uint8_t* b, size_t limit) {
    size_t len = 0;
    while (len < limit) {
        const uint64_t diff = Load64(a + len) ^ Load64(b + len);
        if (diff != 0) {
            len += size_t(__builtin_ctzll(diff)) >> 3;
            break;
        }
        len += 8;
    }
    return std::min(len, limit);
}

// Buffered output to the destination stream.
class TOutput {
  public:
    explicit TOutput(rtl::TStream& dest) : dest_(dest), data_(kChunkSize + 2 * LZVMaxLiteralRun) {}
    void Byte(uint8_t b) { data_[len_++] = b; }
    void Word(unsigned w) {
        data_[len_] = uint8_t(w & 0xFF);
        data_[len_ + 1] = uint8_t(w >> 8);
        len_ += 2;
    }
    void Bytes(const uint8_t* p, size_t n) {
        std::memcpy(data_.data() + len_, p, n);
        len_ += n;
    }
    void FlushIfFull() {
        if (len_ >= kChunkSize)
            Flush();
    }
    void Flush() {
        if (len_)
            dest_.WriteBuffer(data_.data(), int64_t(len_));
        len_ = 0;
    }

  private:
    rtl::TStream& dest_;
    std::vector<uint8_t> data_;
    size_t len_ = 0;
};

// The encoder. Positions are absolute: counted from the first byte read in this run.
//
// The candidates for a match at the look-ahead's start are, newest first, the last
// LZVPositionsPerList positions moved into the history whose byte equals the look-ahead's
// first byte, as far as they are still inside the window. Only a candidate whose first three
// bytes match can become the best, so the candidates are reached through chains of positions
// with the same three-byte hash, in the same newest-first order; whether a position is still
// among the newest of its byte value is read off a per-byte-value counter. The choice (longest,
// newest of equals, stop above LZVGoodMatch) is therefore the one a walk of the whole position
// list makes, at a fraction of the comparisons.
//
// The chains hold 32-bit positions counted from epoch_, which moves forward (by a multiple of
// the ring size) before they could overflow; the counters and ordinals are 32-bit and only
// ever compared by their difference, which stays small for positions inside the window.
class TLZEncoder {
  public:
    TLZEncoder(rtl::TStream& src, TOutput& out)
        : src_(src), out_(out), data_(LZVWindowSize + kChunkSize + kSlack), head_(kHashSize, kNone),
          links_(kRing) {}

    // Runs one step: refill, search, emit. False when the input is used up.
    bool Step(int64_t& readEnd) {
        Refill();
        const size_t ahead = size_t(filled_ - cur_);
        if (ahead == 0)
            return false;
        readEnd = filled_ < cur_ + LZVLookAheadSize ? filled_ : cur_ + LZVLookAheadSize;
        const size_t lookAhead = size_t(readEnd - cur_);
        int64_t distance = 0;
        const size_t length = FindMatch(lookAhead, distance);
        if (length) {
            FlushLiterals();
            out_.Word(unsigned(distance << 1) | 1u | unsigned(length - LZVMinMatch) << 12);
            MoveIntoHistory(length);
        } else {
            if (literals_ == LZVMaxLiteralRun)
                FlushLiterals();
            ++literals_;
            MoveIntoHistory(1);
        }
        out_.FlushIfFull();
        return true;
    }

    void Finish() { FlushLiterals(); }

  private:
    static constexpr int kHashBits = 14;
    static constexpr size_t kHashSize = size_t(1) << kHashBits;
    static constexpr int64_t kRing = 4096; // at least the window, a power of two
    static_assert(kRing >= LZVWindowSize && (kRing & (kRing - 1)) == 0);
    static constexpr int32_t kNone = -1;                    // below every window start
    static constexpr int64_t kEpochSpan = int64_t(1) << 30; // how far epoch_ lags at most

    struct TLink {
        int32_t prev;     // the previous position with the same hash
        uint32_t ordinal; // the position's number among those of its byte value
    };

    static size_t Hash(const uint8_t* p) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return size_t(((v & 0xFFFFFF) * 2654435761u) >> (32 - kHashBits));
    }
    const uint8_t* At(int64_t pos) const { return data_.data() + (pos - base_); }

    // Brings the look-ahead up to LZVLookAheadSize bytes while the source has any.
    void Refill() {
        if (eof_ || filled_ - cur_ >= LZVLookAheadSize)
            return;
        const size_t capacity = data_.size() - kSlack;
        if (size_t(filled_ - base_) + LZVLookAheadSize > capacity) {
            // Keep a full window of history before the look-ahead.
            const int64_t keep = std::max(base_, cur_ - int64_t(LZVWindowSize));
            std::memmove(data_.data(), At(keep), size_t(filled_ - keep));
            base_ = keep;
            if (cur_ - epoch_ > kEpochSpan)
                MoveEpoch();
        }
        while (!eof_ && filled_ - cur_ < LZVLookAheadSize) {
            const size_t room = capacity - size_t(filled_ - base_);
            const int64_t n = src_.Read(data_.data() + (filled_ - base_), int64_t(room));
            if (n <= 0)
                eof_ = true;
            else
                filled_ += n;
        }
    }

    // Moves epoch_ up to a ring multiple below the window; positions before it are out of
    // every window and become kNone.
    void MoveEpoch() {
        const int64_t next = (cur_ - 2 * kRing) & ~(kRing - 1);
        const int64_t delta = next - epoch_;
        auto shift = [delta](int32_t& rel) { rel = rel < delta ? kNone : int32_t(rel - delta); };
        for (int32_t& h : head_)
            shift(h);
        for (TLink& l : links_)
            shift(l.prev);
        epoch_ = next;
    }

    size_t FindMatch(size_t lookAhead, int64_t& distance) const {
        if (lookAhead < size_t(LZVMinMatch))
            return 0;
        // The window holds the look-ahead and at most LZVWindowSize bytes in all.
        const int64_t windowStart = std::max<int64_t>(0, cur_ + int64_t(lookAhead) - LZVWindowSize);
        const int32_t windowStartRel = int32_t(std::max(windowStart - epoch_, int64_t(0)));
        const uint8_t* q = At(cur_);
        const uint8_t* const data = data_.data();
        const int64_t relToData = epoch_ - base_; // a chain position's offset in data_ less rel
        const uint8_t first = q[0];
        const uint32_t triple = Load24(q);
        const uint32_t newest = count_[first];
        const size_t limit = std::min<size_t>(LZVMaxMatch, lookAhead);
        const TLink* links = links_.data();
        size_t best = 0;
        int32_t bestRel = 0;
        for (int32_t rel = head_[Hash(q)]; rel >= windowStartRel;
             rel = links[size_t(rel) & (kRing - 1)].prev) {
            const uint8_t* p = data + (relToData + rel);
            if (p[0] != first)
                continue; // another byte value sharing the hash
            if (newest - links[size_t(rel) & (kRing - 1)].ordinal > uint32_t(LZVPositionsPerList))
                break;
            if (Load24(p) != triple)
                continue;
            if (best && p[best] != q[best])
                continue;
            const size_t len = CommonLength(p, q, limit);
            if (len > best) {
                best = len;
                bestRel = rel;
                if (best > size_t(LZVGoodMatch) || best == limit)
                    break;
            }
        }
        if (best)
            distance = cur_ - (epoch_ + bestRel);
        return best;
    }

    void MoveIntoHistory(size_t n) {
        const int64_t end = cur_ + int64_t(n);
        // A position without two bytes after it can never start a match.
        const int64_t hashedEnd = std::min(end, filled_ - 2);
        const uint8_t* p = At(cur_);
        TLink* links = links_.data();
        int32_t* head = head_.data();
        int32_t rel = int32_t(cur_ - epoch_);
        for (; cur_ < hashedEnd; ++cur_, ++p, ++rel) {
            TLink& link = links[size_t(rel) & (kRing - 1)];
            link.ordinal = count_[p[0]]++;
            int32_t& h = head[Hash(p)];
            link.prev = h;
            h = rel;
        }
        for (; cur_ < end; ++cur_, ++p, ++rel)
            links[size_t(rel) & (kRing - 1)].ordinal = count_[p[0]]++;
    }

    // The pending literals are the bytes just before the look-ahead.
    void FlushLiterals() {
        if (!literals_)
            return;
        out_.Byte(uint8_t(literals_ << 1));
        out_.Bytes(At(cur_ - literals_), size_t(literals_));
        literals_ = 0;
    }

    rtl::TStream& src_;
    TOutput& out_;
    std::vector<uint8_t> data_; // holds positions base_ .. filled_
    int64_t base_ = 0;
    int64_t cur_ = 0; // start of the look-ahead; everything before it is history
    int64_t filled_ = 0;
    int64_t epoch_ = 0; // the position the chains count from
    bool eof_ = false;
    int literals_ = 0;
    std::vector<int32_t> head_;
    std::vector<TLink> links_;
    uint32_t count_[256] = {};
};

// Copies a back-reference of Length bytes from Distance bytes back; may write up to 24 bytes.
inline void CopyMatch(uint8_t* o, size_t distance, size_t length) {
    const uint8_t* s = o - distance;
    // Eight bytes at a time even for far sources: a load inside one earlier store is forwarded
    // from it, one spanning two of the 16-byte literal stores waits for both.
    if (distance >= 8) {
        std::memcpy(o, s, 8);
        std::memcpy(o + 8, s + 8, 8);
        std::memcpy(o + 16, s + 16, 8);
    } else {
        // The first eight bytes one at a time; from there the bytes repeat with a period that
        // is a multiple of the distance and at least eight, so the rest goes eight at a time.
        for (size_t i = 0; i < 8; ++i)
            o[i] = s[i];
        const size_t period = distance * ((8 + distance - 1) / distance);
        std::memcpy(o + 8, o + 8 - period, 8);
        std::memcpy(o + 16, o + 16 - period, 8);
    }
}

// Decodes the tokens that start in the first Span bytes of In, all of them complete (the caller
// keeps more than a token's worth of input after Span), while the output stays below FlushAt;
// returns the input bytes used. Stops in front of a back-reference that reaches before the
// output's start, for the checked decoder to report. Literal runs are copied 16 bytes at a
// time: the input has a token's worth of bytes behind Span and the output room behind FlushAt.
size_t DecodeCompleteTokens(const uint8_t* in, size_t span, uint8_t* out, size_t& outLen,
                            size_t flushAt, int64_t& produced) {
    const uint8_t* ip = in;
    const uint8_t* const ipEnd = in + span;
    uint8_t* o = out + outLen;
    uint8_t* const oStart = o;
    uint8_t* const oEnd = out + flushAt;
    const size_t producedBefore = size_t(produced);
    while (ip < ipEnd && o < oEnd) {
        const uint8_t b = *ip;
        if (b & 1) {
            const unsigned w = unsigned(b) | unsigned(ip[1]) << 8;
            const size_t distance = (w & 0x0FFF) >> 1;
            const size_t length = (w >> 12) + LZVMinMatch;
            if (distance == 0 || distance > producedBefore + size_t(o - oStart))
                break;
            CopyMatch(o, distance, length);
            o += length;
            ip += 2;
        } else {
            const size_t count = b >> 1;
            for (size_t i = 0; i < count; i += 16)
                std::memcpy(o + i, ip + 1 + i, 16);
            o += count;
            ip += 1 + count;
        }
    }
    produced += int64_t(o - oStart);
    outLen += size_t(o - oStart);
    return size_t(ip - in);
}

} // namespace

// --- TVCompressor

void TVCompressor::CheckStreams() const {
    if (!FSrcStream)
        throw EVCompressError(SSrcStreamNotDefined);
    if (!FDestStream)
        throw EVCompressError(SDestStreamNotDefined);
}

void TVCompressor::Compress() {
    CheckStreams();
    WriteHeader();
    CompressData();
}

void TVCompressor::Decompress() {
    CheckStreams();
    rtl::TStream& dest = *FDestStream;
    const int64_t startPos = dest.Position(), startSize = dest.Size();
    try {
        ReadHeader();
        DecompressData();
    } catch (...) {
        // Every caller decompresses onto the end of its destination, so cutting it back
        // removes all of the partial output. The first error is the one reported.
        try {
            if (dest.Size() != startSize)
                dest.SetSize(startSize);
            dest.SetPosition(startPos);
        } catch (...) {
        }
        throw;
    }
}

void TVCompressor::DoProgress(int Position, int MaxValue) {
    if (OnProgress)
        OnProgress(this, Position, MaxValue);
}

// --- TLZVCompressor

void TLZVCompressor::WriteHeader() {
    uint8_t header[LZVHeaderSize];
    std::memcpy(header, LZVMagic, sizeof LZVMagic);
    const uint32_t version = uint32_t(FVersion);
    std::memcpy(header + sizeof LZVMagic, &version, 4);
    FDestStream->WriteBuffer(header, sizeof header);
}

void TLZVCompressor::ReadHeader() {
    uint8_t header[LZVHeaderSize];
    const size_t got = ReadUpTo(*FSrcStream, header, sizeof header);
    const size_t magicBytes = std::min(got, sizeof LZVMagic);
    if (std::memcmp(header, LZVMagic, magicBytes) != 0)
        RaiseWrongFormat(0, "magic");
    FHeaderComplete = got == sizeof header;
    if (!FHeaderComplete) {
        if (!FPartial)
            RaiseWrongFormat(got, "header");
        return;
    }
    rtl::TByteCursor cursor(header, sizeof header, RaiseWrongFormatAt);
    cursor.Skip(sizeof LZVMagic);
    FVersion = cursor.I32();
}

void TLZVCompressor::CompressData() {
    rtl::TStream& src = *FSrcStream;
    const bool progress = bool(OnProgress);
    const int64_t srcStart = progress ? src.Position() : 0;
    const int maxValue = progress ? ClampToInt(src.Size()) : 0;
    TOutput out(*FDestStream);
    auto encoder = std::make_unique<TLZEncoder>(src, out);
    int64_t readEnd = 0;
    while (encoder->Step(readEnd))
        if (progress)
            DoProgress(ClampToInt(srcStart + readEnd), maxValue);
    encoder->Finish();
    out.Flush();
}

void TLZVCompressor::DecompressData() {
    if (!FHeaderComplete)
        return; // a partial read of a stream cut inside its header
    rtl::TStream& src = *FSrcStream;
    const bool progress = bool(OnProgress);
    const int64_t srcStart = progress ? src.Position() : 0;
    const int maxValue = progress ? ClampToInt(src.Size()) : 0;

    // The input is read in chunks; a token never needs more than 1 + LZVMaxLiteralRun bytes,
    // so a refill below kRefillAt bytes left keeps every complete token inside the buffer.
    constexpr size_t kRefillAt = 256;
    std::vector<uint8_t> in(kChunkSize + kRefillAt);
    size_t inLen = 0;
    int64_t inBase = 0; // input bytes consumed before in[0]
    bool eof = false;
    rtl::TByteCursor cursor(in.data(), 0, RaiseWrongFormatAt, LZVHeaderSize);

    // The output keeps the last window of decoded bytes in front of what is not yet written.
    constexpr size_t kHistory = LZVWindowSize;
    std::vector<uint8_t> outBuf(kHistory + kChunkSize + 2 * kSlack + LZVMaxLiteralRun);
    uint8_t* const out = outBuf.data();
    const size_t flushAt = kHistory + kChunkSize;
    size_t outLen = 0, written = 0;
    int64_t produced = 0;

    auto flush = [&] {
        if (outLen > written)
            FDestStream->WriteBuffer(out + written, int64_t(outLen - written));
        const size_t keep = std::min(outLen, kHistory);
        std::memmove(out, out + outLen - keep, keep);
        outLen = written = keep;
    };
    auto fail = [](uint64_t offset, const char* what) { RaiseWrongFormat(offset, what); };

    for (;;) {
        if (!eof && cursor.Remaining() < kRefillAt) {
            const size_t pos = cursor.Pos();
            const size_t rest = inLen - pos;
            std::memmove(in.data(), in.data() + pos, rest);
            inBase += int64_t(pos);
            inLen = rest;
            const size_t got = ReadUpTo(src, in.data() + inLen, in.size() - inLen);
            if (got < in.size() - inLen)
                eof = true;
            inLen += got;
            cursor = rtl::TByteCursor(in.data(), inLen, RaiseWrongFormatAt,
                                      LZVHeaderSize + uint64_t(inBase));
        }
        if (cursor.AtEnd())
            break;

        if (!progress && cursor.Remaining() > kRefillAt) {
            const size_t done =
                DecodeCompleteTokens(cursor.Data() + cursor.Pos(), cursor.Remaining() - kRefillAt,
                                     out, outLen, flushAt, produced);
            if (done) {
                cursor.Skip(done);
                if (outLen >= flushAt)
                    flush();
                continue;
            }
            // The token in front is malformed: the checked decoder below reports it.
        }

        const uint8_t b = cursor.U8();
        uint8_t* o = out + outLen;
        if (b & 1) {
            if (cursor.AtEnd()) {
                if (FPartial)
                    break;
                fail(cursor.Offset() - 1, "back-reference");
            }
            const unsigned w = unsigned(b) | unsigned(cursor.U8()) << 8;
            const size_t distance = (w & 0x0FFF) >> 1;
            const size_t length = (w >> 12) + LZVMinMatch;
            if (distance == 0 || int64_t(distance) > produced)
                fail(cursor.Offset() - 2, "back-reference distance");
            CopyMatch(o, distance, length);
            outLen += length;
            produced += int64_t(length);
        } else {
            // A run of length 0 is a token without bytes: the writer never makes one, the
            // format allows it, and it cannot make the decoder run or allocate.
            const size_t count = b >> 1;
            if (cursor.Remaining() < count) {
                if (FPartial)
                    break;
                fail(cursor.Offset() - 1, "literal run");
            }
            std::memcpy(o, cursor.Bytes(count), count);
            outLen += count;
            produced += int64_t(count);
        }
        if (outLen >= flushAt)
            flush();
        if (progress)
            DoProgress(ClampToInt(srcStart + inBase + int64_t(cursor.Pos())), maxValue);
    }
    flush();
}

// --- entry points

namespace {

void RunCompress(rtl::TStream* src, rtl::TStream* dest, const TProgressEvent& onProgress) {
    TLZVCompressor compressor;
    compressor.SetSrcStream(src);
    compressor.SetDestStream(dest);
    compressor.OnProgress = onProgress;
    compressor.Compress();
}

void RunDecompress(rtl::TStream* src, rtl::TStream* dest, const TProgressEvent& onProgress,
                   bool partial) {
    TLZVCompressor compressor;
    compressor.SetSrcStream(src);
    compressor.SetDestStream(dest);
    compressor.OnProgress = onProgress;
    compressor.SetPartial(partial);
    compressor.Decompress();
}

void Rewind(rtl::TStream* stream) {
    if (stream)
        stream->SetPosition(0);
}

} // namespace

void LZVCompressStream(rtl::TStream* Src, rtl::TStream* Dest, const TProgressEvent& OnProgress) {
    RunCompress(Src, Dest, OnProgress);
}

void LZVCompressFullStream(rtl::TStream* Src, rtl::TStream* Dest,
                           const TProgressEvent& OnProgress) {
    Rewind(Src);
    RunCompress(Src, Dest, OnProgress);
}

void LZVDecompressStream(rtl::TStream* Src, rtl::TStream* Dest, const TProgressEvent& OnProgress) {
    RunDecompress(Src, Dest, OnProgress, false);
}

void LZVDecompressFullStream(rtl::TStream* Src, rtl::TStream* Dest,
                             const TProgressEvent& OnProgress) {
    Rewind(Src);
    RunDecompress(Src, Dest, OnProgress, false);
}

void LZVDecompressStreamPrefix(rtl::TStream* Src, rtl::TStream* Dest,
                               const TProgressEvent& OnProgress) {
    RunDecompress(Src, Dest, OnProgress, true);
}

void LZVDecompressFullStreamPrefix(rtl::TStream* Src, rtl::TStream* Dest,
                                   const TProgressEvent& OnProgress) {
    Rewind(Src);
    RunDecompress(Src, Dest, OnProgress, true);
}

bool IsLZVCompressedStream(rtl::TStream* Stream) {
    if (!Stream)
        return false;
    const int64_t start = Stream->Position();
    uint8_t header[LZVHeaderSize];
    const size_t got = ReadUpTo(*Stream, header, sizeof LZVMagic);
    const bool isLZV =
        got == sizeof LZVMagic && std::memcmp(header, LZVMagic, sizeof LZVMagic) == 0;
    if (isLZV)
        ReadUpTo(*Stream, header + sizeof LZVMagic, 4);
    Stream->SetPosition(start);
    return isLZV;
}

} // namespace vprocs
