#pragma once
// The "LZV00" compressed stream: a small LZ coder with a 2048-byte window.
//
// Layout (little-endian):
//   offset 0, 5 bytes   "LZV00"
//   offset 5, 4 bytes   version (written as 0, kept by the reader, never checked)
//   offset 9 ...        tokens up to the end of the data (no end marker, no length)
// Tokens, told apart by bit 0 of their first byte:
//   literal run     byte L (bit 0 = 0), then L shr 1 bytes copied as they are (1..127)
//   back-reference  16-bit word W, low byte first (bit 0 = 1):
//                   distance (W and $0FFF) shr 1 (1..2047), length (W shr 12) + 3 (3..18);
//                   bytes are copied one at a time, so a length above the distance repeats.
#include <cstdint>
#include <functional>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Types.h"

namespace vprocs {

using rtl::Exception;
// Format faults carry where they were found (Offset() from the start of the compressed data).
using rtl::EFormatError;
RTL_DECLARE_EXCEPTION(EVCompressError, EFormatError);

inline constexpr const char16_t* SSrcStreamNotDefined = u"Source stream is not defined";
inline constexpr const char16_t* SDestStreamNotDefined = u"Destination stream is not defined";
inline constexpr const char16_t* SWrongStreamFormat = u"Wrong stream format";

using TProgressEvent = std::function<void(rtl::TObject* Sender, int Position, int MaxValue)>;

enum TProcType : uint8_t { ptCompress = 0, ptDecompress = 1 };

// Format constants.
inline constexpr char LZVMagic[5] = {'L', 'Z', 'V', '0', '0'};
inline constexpr int LZVHeaderSize = 9;
static_assert(sizeof LZVMagic + 4 == LZVHeaderSize, "magic and a 32-bit version");
inline constexpr int LZVWindowSize = 2048;   // history and look-ahead together
inline constexpr int LZVLookAheadSize = 127; // also the longest literal run
inline constexpr int LZVMinMatch = 3;
inline constexpr int LZVMaxMatch = 18;
inline constexpr int LZVGoodMatch = 8; // a match longer than this ends the search
inline constexpr int LZVMaxLiteralRun = 127;
inline constexpr int LZVPositionLists = 256; // one per byte value
inline constexpr int LZVPositionsPerList = 40;

class TVCompressor : public rtl::TObject {
  public:
    rtl::TStream* SrcStream() const { return FSrcStream; }
    void SetSrcStream(rtl::TStream* value) { FSrcStream = value; }
    rtl::TStream* DestStream() const { return FDestStream; }
    void SetDestStream(rtl::TStream* value) { FDestStream = value; }
    int Version() const { return FVersion; }

    // Header, then the data; each raises EVCompressError when a stream is missing. A failed
    // decompression takes back what it wrote: the destination gets back its size and position.
    void Compress();
    void Decompress();

    TProgressEvent OnProgress;

  protected:
    virtual void ReadHeader() = 0;
    virtual void WriteHeader() = 0;
    virtual void CompressData() = 0;
    virtual void DecompressData() = 0;
    virtual void DoProgress(int Position, int MaxValue);

    void CheckStreams() const;

    rtl::TStream* FSrcStream = nullptr;
    rtl::TStream* FDestStream = nullptr;
    int FVersion = 0;
};

class TLZVCompressor : public TVCompressor {
  public:
    // A stream cut off after its first bytes (a header peek) is decoded up to the last
    // complete token when Partial is set; otherwise a cut token is a format error.
    bool Partial() const { return FPartial; }
    void SetPartial(bool value) { FPartial = value; }

  protected:
    void ReadHeader() override;
    void WriteHeader() override;
    void CompressData() override;
    void DecompressData() override;

  private:
    bool FPartial = false;
    bool FHeaderComplete = false;
};

// Compresses Src from its position to its end; header and tokens go to Dest's position.
void LZVCompressStream(rtl::TStream* Src, rtl::TStream* Dest,
                       const TProgressEvent& OnProgress = {});
// The same from Src's start.
void LZVCompressFullStream(rtl::TStream* Src, rtl::TStream* Dest,
                           const TProgressEvent& OnProgress = {});
// Reads the header at Src's position and decodes every token up to Src's end into Dest.
// Raises "Wrong stream format" on a bad magic, a cut token or a distance before the data.
void LZVDecompressStream(rtl::TStream* Src, rtl::TStream* Dest,
                         const TProgressEvent& OnProgress = {});
// The same from Src's start.
void LZVDecompressFullStream(rtl::TStream* Src, rtl::TStream* Dest,
                             const TProgressEvent& OnProgress = {});
// For the first bytes of a compressed file: like the two above, but data that ends inside
// the header or a token ends the output quietly after the last complete token.
void LZVDecompressStreamPrefix(rtl::TStream* Src, rtl::TStream* Dest,
                               const TProgressEvent& OnProgress = {});
void LZVDecompressFullStreamPrefix(rtl::TStream* Src, rtl::TStream* Dest,
                                   const TProgressEvent& OnProgress = {});
// True when the magic stands at the stream's position; the position is restored.
bool IsLZVCompressedStream(rtl::TStream* Stream);

// Reference forms for callers that hold the streams themselves.
inline void LZVCompressStream(rtl::TStream& Src, rtl::TStream& Dest,
                              const TProgressEvent& OnProgress = {}) {
    LZVCompressStream(&Src, &Dest, OnProgress);
}
inline void LZVCompressFullStream(rtl::TStream& Src, rtl::TStream& Dest,
                                  const TProgressEvent& OnProgress = {}) {
    LZVCompressFullStream(&Src, &Dest, OnProgress);
}
inline void LZVDecompressStream(rtl::TStream& Src, rtl::TStream& Dest,
                                const TProgressEvent& OnProgress = {}) {
    LZVDecompressStream(&Src, &Dest, OnProgress);
}
inline void LZVDecompressFullStream(rtl::TStream& Src, rtl::TStream& Dest,
                                    const TProgressEvent& OnProgress = {}) {
    LZVDecompressFullStream(&Src, &Dest, OnProgress);
}
inline void LZVDecompressStreamPrefix(rtl::TStream& Src, rtl::TStream& Dest,
                                      const TProgressEvent& OnProgress = {}) {
    LZVDecompressStreamPrefix(&Src, &Dest, OnProgress);
}
inline void LZVDecompressFullStreamPrefix(rtl::TStream& Src, rtl::TStream& Dest,
                                          const TProgressEvent& OnProgress = {}) {
    LZVDecompressFullStreamPrefix(&Src, &Dest, OnProgress);
}
inline bool IsLZVCompressedStream(rtl::TStream& Stream) {
    return IsLZVCompressedStream(&Stream);
}

} // namespace vprocs
