#pragma once
// Headers, section table and resource directory of a PE image, read through the bounds-checked
// cursor. This is the one resource walker of the project: the module layer looks resources up
// with it and the run-time library's image reader builds its tree on it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/rtl/ByteCursor.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"
#include "platform/win/PEFormat.h"

namespace win {

using rtl::UnicodeString;

// What went wrong; callers map it to their own exception and message.
enum TPEFault : uint8_t {
    pfUnrecognized = 0, // not an image, or an offset, size or count that leaves the data
    pfNotPE = 1,        // the NT headers are missing or lack their signature
    pfNoResources = 2,  // the image has no resource directory
};

// The message names the check that failed; Offset() says where in the data it failed.
class EPEImage : public rtl::EFormatError {
  public:
    EPEImage(TPEFault fault, const rtl::TReadFault& where);
    EPEImage(TPEFault fault, uint64_t offset, const char* what);
    TPEFault Fault() const { return fault_; }

  private:
    TPEFault fault_;
};

// The headers of an image laid out as its file. Construction checks the DOS header, the NT
// headers, the section table (found through SizeOfOptionalHeader) and that every section's raw
// data lies inside the bytes given; it raises EPEImage otherwise.
class TPEImage {
  public:
    TPEImage(const uint8_t* data, size_t size);

    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }
    bool Is64Bit() const { return is64Bit_; }
    uint32_t NtHeadersOffset() const { return ntOffset_; }
    const V_IMAGE_FILE_HEADER& FileHeader() const { return fileHeader_; }
    uint32_t SizeOfImage() const { return sizeOfImage_; }
    uint32_t SizeOfHeaders() const { return sizeOfHeaders_; }
    // The data directory at Index, or a zero one beyond NumberOfRvaAndSizes.
    V_IMAGE_DATA_DIRECTORY DataDirectory(int index) const;
    const std::vector<V_IMAGE_SECTION_HEADER>& Sections() const { return sections_; }
    // The first section whose name equals Name over at most 8 characters, ignoring the case
    // of A-Z; -1 when there is none.
    int FindSection(std::string_view name) const;
    // The section whose virtual range holds the RVA; -1 when none does.
    int SectionOfRva(uint32_t rva) const;

  private:
    const uint8_t* data_;
    size_t size_;
    bool is64Bit_ = false;
    uint32_t ntOffset_ = 0;
    V_IMAGE_FILE_HEADER fileHeader_{};
    uint32_t sizeOfImage_ = 0;
    uint32_t sizeOfHeaders_ = 0;
    std::vector<V_IMAGE_DATA_DIRECTORY> dataDirectories_;
    std::vector<V_IMAGE_SECTION_HEADER> sections_;
};

// A resource identifier: an ordinal (16-bit) or a name. "#123" names the ordinal 123, as the
// platform's look-ups take it.
struct TResId {
    bool IsOrdinal = true;
    uint16_t Ordinal = 0;
    UnicodeString Name;

    static TResId Of(uint16_t ordinal) { return TResId{true, ordinal, {}}; }
    static TResId Of(std::u16string_view name);
    UnicodeString Text() const; // the name, or the ordinal in decimal
};

// Orders resource names as the directory holds them: by UTF-16 unit after upper-casing each
// unit, then by length. Writers sort named entries with it and look-ups search with it.
int CompareResourceNames(std::u16string_view a, std::u16string_view b);

// Where a resource directory lies in a byte range and how the RVAs of its data entries map
// into that range (range offset = RVA - RvaBias).
struct TPEResourceSpace {
    const uint8_t* Data = nullptr;
    size_t Size = 0;
    size_t DirOffset = 0;
    int64_t RvaBias = 0;
};

struct TPEResDirectory {
    uint32_t Offset = 0; // from the root directory
    uint32_t TimeDateStamp = 0;
    uint16_t NamedCount = 0;
    uint16_t IdCount = 0;
    int Count() const { return int(NamedCount) + int(IdCount); }
};

struct TPEResEntry {
    uint32_t Name = 0;
    uint32_t OffsetToData = 0;
    uint32_t EntryOffset = 0; // of the 8-byte entry, from the root directory
    bool NameIsString() const { return (Name & V_IMAGE_RESOURCE_HIGH_BIT) != 0; }
    bool IsDirectory() const { return (OffsetToData & V_IMAGE_RESOURCE_HIGH_BIT) != 0; }
    uint32_t Target() const { return OffsetToData & ~V_IMAGE_RESOURCE_HIGH_BIT; }
};

struct TPEResData {
    V_IMAGE_RESOURCE_DATA_ENTRY Entry{};
    uint32_t EntryOffset = 0;       // of the data entry, from the root directory
    const uint8_t* Bytes = nullptr; // Entry.Size bytes, checked to lie inside the range
};

// Nesting that look-ups and tree walks accept; the format has three levels.
inline constexpr int MaxResourceDepth = 3;

class TPEResourceWalker {
  public:
    explicit TPEResourceWalker(const TPEResourceSpace& space);

    const TPEResourceSpace& Space() const { return space_; }
    // The directory at Offset (from the root), with every entry checked to be inside the range.
    TPEResDirectory Directory(uint32_t offset) const;
    TPEResDirectory Root() const { return Directory(0); }
    TPEResEntry Entry(const TPEResDirectory& dir, int index) const;
    // The length-counted name at Offset (from the root).
    UnicodeString NameAt(uint32_t offset) const;
    TResId EntryId(const TPEResEntry& entry) const;
    // The data entry at Offset (from the root) and its bytes.
    TPEResData DataAt(uint32_t offset) const;

    // Look-ups as the platform's loader makes them: a binary search over the named entries
    // (sorted by CompareResourceNames) or over the numbered ones (sorted ascending).
    bool FindEntry(const TPEResDirectory& dir, const TResId& id, TPEResEntry& found) const;
    // Type, then name, then language: the exact language when one is given (non-zero), else
    // the neutral language, else the first language present.
    bool Find(const TResId& type, const TResId& name, uint16_t language, TPEResData& data) const;
    // Calls Fn with each name under Type, in directory order, until it answers false.
    // Returns false when the type is absent.
    bool EnumNames(const TResId& type, const std::function<bool(const TResId&)>& fn) const;
    // The string with the ID from the string tables; false when its block is absent or the
    // slot is empty (a block cut short reads as ReadStringBlockSlots reads it).
    bool LoadString(uint32_t id, UnicodeString& text) const;

  private:
    rtl::TByteCursor At(uint32_t offset, size_t size, const char* what) const;
    TPEResDirectory SubDirectory(const TPEResEntry& entry) const;

    TPEResourceSpace space_;
};

// A string-table block holds 16 slots, each a 16-bit length in UTF-16 units and the units.
inline constexpr size_t StringBlockSlots = 16;
// The one string-table codec: every reader of string tables (PE files, resource files,
// loaded modules, the string look-up) takes a block's slots from here.
//
// Tolerance StringBlockCutShort: a block that ends before its 16th slot, or whose slot
// length runs past the block's end, is not refused. The slot that does not fit and all slots
// after it are empty, as the platform's string look-up reads such a block, so a block a
// loaded module holds and the same block in its file give the same strings.
std::vector<UnicodeString> ReadStringBlockSlots(const uint8_t* data, size_t size);

} // namespace win
