#pragma once
// Reader of compiled resource files (".res"): a list of entries, each with its type, name and
// the address of its data inside the file's bytes.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"
#include "platform/win/PEImage.h"

namespace idiomatix {

using rtl::Exception;
using rtl::UnicodeString;
using win::TResId;

// Format faults carry the offset in the file and the check's name (Offset(), What()).
using rtl::EFormatError;
RTL_DECLARE_EXCEPTION(EResError, EFormatError);

inline constexpr const char16_t* SCouldntOpen = u"Couldn't open: %s";
inline constexpr const char16_t* SCreateFileMappingFailed = u"CreateFileMapping failed";
inline constexpr const char16_t* SResMapViewOfFileFailed = u"MapViewOfFile failed";
inline constexpr const char16_t* SInvalidFileFormat = u"Invalid file format";

// Bytes of the empty entry that begins every resource file.
inline constexpr uint32_t ResFileEmptyEntrySize = 32;

class TResEntry : public rtl::TObject {
  public:
    uint32_t DataSize = 0;
    uint32_t HeaderSize = 0;
    const uint8_t* DataPointer = nullptr; // DataSize bytes inside the reader's copy
    TResId ResType;
    TResId ResName;
};

class TResReader : public rtl::TObject {
  public:
    // Reads the file and its entries; raises EResError.
    static std::unique_ptr<TResReader> CreateImage(const UnicodeString& fileName);
    // Reads entries from bytes that stand for a file (copied).
    static std::unique_ptr<TResReader> CreateFromBytes(rtl::TBytes bytes);

    const UnicodeString& FileName() const { return fileName_; }
    int EntryCount() const { return int(entries_.size()); }
    // Null out of range.
    TResEntry* GetEntry(int index) const;

  private:
    TResReader() = default;
    void ReadEntries();

    UnicodeString fileName_;
    rtl::TBytes data_;
    std::vector<std::unique_ptr<TResEntry>> entries_;
};

// The smallest multiple of Alignment not below Value.
uint32_t RoundUpTo(uint32_t value, uint32_t alignment);

} // namespace idiomatix
