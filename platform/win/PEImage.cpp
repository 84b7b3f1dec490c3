/*
 * Parses a PE image held in memory and walks its resource tree. TPEImage checks the headers and
 * the sections' file ranges once, in its constructor, and answers later look-ups from its copies
 * of them. TPEResourceWalker instead reads directories, entries, names and data entries on demand
 * and checks their bounds at that moment; Find, EnumNames and LoadString are built on those
 * readers. Damaged data raises EPEImage, while an absent type, name, language or string answers
 * false.
 */
#include "platform/win/PEImage.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstring>

#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"

namespace win {

namespace {

// Offsets inside the NT headers (from the signature).
constexpr uint32_t FileHeaderAt = 4;
constexpr uint32_t OptionalHeaderAt = FileHeaderAt + sizeof(V_IMAGE_FILE_HEADER);
// Bytes of the optional header before its data directories.
constexpr uint32_t OptionalFixed32 = offsetof(V_IMAGE_OPTIONAL_HEADER, DataDirectory);
constexpr uint32_t OptionalFixed64 = offsetof(V_IMAGE_OPTIONAL_HEADER64, DataDirectory);

// Given to cursors as their failure hook. It must not return, because the code after a cursor's
// check takes the check as passed.
[[noreturn]] void FailUnrecognized(const rtl::TReadFault& fault) {
    throw EPEImage(pfUnrecognized, fault);
}
[[noreturn]] void FailNotPE(const rtl::TReadFault& fault) {
    throw EPEImage(pfNotPE, fault);
}

// Folds one unit to upper case for comparing names. A result that doesn't fit in one unit is
// dropped in favour of the original, so folding keeps a name's length.
char16_t UpperUnit(char16_t c) {
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF)
        return c; // a surrogate stays as it is
    UChar32 u = u_toupper(UChar32(c));
    return u <= 0xFFFF ? char16_t(u) : c;
}

} // namespace

EPEImage::EPEImage(TPEFault fault, const rtl::TReadFault& where)
    : rtl::EFormatError(rtl::Utf8ToUnicode(where.What), where), fault_(fault) {}

EPEImage::EPEImage(TPEFault fault, uint64_t offset, const char* what)
    : rtl::EFormatError(rtl::Utf8ToUnicode(what), offset, what), fault_(fault) {}

TPEImage::TPEImage(const uint8_t* data, size_t size) : data_(data), size_(size) {
    rtl::TByteCursor file(data, size, FailUnrecognized);
    V_IMAGE_DOS_HEADER dos;
    file.Read(&dos, sizeof dos, "DOS header");
    if (dos.e_magic != V_IMAGE_DOS_SIGNATURE)
        file.RejectAt(offsetof(V_IMAGE_DOS_HEADER, e_magic), "DOS signature");
    // The DOS header was read, so size is at least 64 and size - 4 can't wrap. The 4 bytes leave
    // room for the signature: a file of 100 bytes allows e_lfanew up to 96.
    if (dos.e_lfanew < 0 || size_t(dos.e_lfanew) > size - 4)
        file.RejectAt(offsetof(V_IMAGE_DOS_HEADER, e_lfanew), "e_lfanew");
    ntOffset_ = uint32_t(dos.e_lfanew);

    // The NT headers of the standard size must be there and carry the signature.
    rtl::TByteCursor nt = file.SubFrom(ntOffset_, "NT headers");
    // A second cursor over the same bytes, whose failures are reported as pfNotPE, while nt goes
    // on reporting pfUnrecognized for bad sizes and counts.
    rtl::TByteCursor ntHeaders = nt.WithHook(FailNotPE);
    const uint32_t signature = V_IMAGE_NT_SIGNATURE;
    ntHeaders.Expect(&signature, sizeof signature, "signature");
    ntHeaders.Read(&fileHeader_, sizeof fileHeader_, "file header");
    uint16_t magic = ntHeaders.PeekU16("magic");
    if (magic != V_IMAGE_NT_OPTIONAL_HDR32_MAGIC && magic != V_IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        ntHeaders.Reject("magic");
    ntHeaders.Skip(2);
    is64Bit_ = magic == V_IMAGE_NT_OPTIONAL_HDR64_MAGIC;
    ntHeaders.Seek(0);
    ntHeaders.Require(is64Bit_ ? sizeof(V_IMAGE_NT_HEADERS64) : sizeof(V_IMAGE_NT_HEADERS),
                      "NT headers");

    // From here on every fault is an offset, size or count that leaves the data.
    uint32_t optionalSize = fileHeader_.SizeOfOptionalHeader;
    uint32_t fixed = is64Bit_ ? OptionalFixed64 : OptionalFixed32;
    if (optionalSize < fixed)
        nt.RejectAt(FileHeaderAt + offsetof(V_IMAGE_FILE_HEADER, SizeOfOptionalHeader),
                    "SizeOfOptionalHeader");
    rtl::TByteCursor optional = nt.SubAt(OptionalHeaderAt, optionalSize, "optional header");
    uint32_t rvaCount;
    if (is64Bit_) {
        V_IMAGE_OPTIONAL_HEADER64 h{};
        optional.Read(&h, fixed, "optional header");
        sizeOfImage_ = h.SizeOfImage;
        sizeOfHeaders_ = h.SizeOfHeaders;
        rvaCount = h.NumberOfRvaAndSizes;
    } else {
        V_IMAGE_OPTIONAL_HEADER h{};
        optional.Read(&h, fixed, "optional header");
        sizeOfImage_ = h.SizeOfImage;
        sizeOfHeaders_ = h.SizeOfHeaders;
        rvaCount = h.NumberOfRvaAndSizes;
    }
    // The declared count must fit in the optional header before it is cut to 16. A 32-bit header
    // of 224 bytes has 128 after the fixed part, room for 16 directories, so a count of 17 is
    // rejected there.
    optional.RequireCount(rvaCount, sizeof(V_IMAGE_DATA_DIRECTORY), "NumberOfRvaAndSizes");
    rvaCount = std::min<uint32_t>(rvaCount, V_IMAGE_NUMBEROF_DIRECTORY_ENTRIES);
    dataDirectories_.resize(rvaCount);
    optional.Read(dataDirectories_.data(), rvaCount * sizeof(V_IMAGE_DATA_DIRECTORY),
                  "data directories");

    // Uses the declared size, which may exceed the standard one. With e_lfanew 128 and a size of
    // 224, the table starts at 128 + 24 + 224 = 376.
    uint32_t tableAt = ntOffset_ + OptionalHeaderAt + optionalSize;
    rtl::TByteCursor table = file.SubFrom(tableAt, "section table");
    table.RequireCount(fileHeader_.NumberOfSections, sizeof(V_IMAGE_SECTION_HEADER),
                       "NumberOfSections");
    sections_.resize(fileHeader_.NumberOfSections);
    for (auto& section : sections_) {
        table.Read(&section, sizeof section, "section header");
        if (section.SizeOfRawData != 0)
            file.SubAt(section.PointerToRawData, section.SizeOfRawData, "section data");
    }
}

V_IMAGE_DATA_DIRECTORY TPEImage::DataDirectory(int index) const {
    if (index < 0 || size_t(index) >= dataDirectories_.size())
        return {};
    return dataDirectories_[size_t(index)];
}

// Ignores ASCII case and compares at most 8 bytes, so a longer name matches on its first 8. A
// shorter one must be followed by a zero in the header: ".rsrc" doesn't match ".rsrc1".
int TPEImage::FindSection(std::string_view name) const {
    auto fold = [](uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 32) : c; };
    size_t wanted = std::min<size_t>(name.size(), V_IMAGE_SIZEOF_SHORT_NAME);
    for (size_t i = 0; i < sections_.size(); ++i) {
        const uint8_t* have = sections_[i].Name;
        bool same = true;
        for (size_t k = 0; k < V_IMAGE_SIZEOF_SHORT_NAME && same; ++k) {
            uint8_t w = k < wanted ? uint8_t(name[k]) : 0;
            same = fold(have[k]) == fold(w);
            if (w == 0)
                break;
        }
        if (same)
            return int(i);
    }
    return -1;
}

int TPEImage::SectionOfRva(uint32_t rva) const {
    for (size_t i = 0; i < sections_.size(); ++i) {
        const auto& s = sections_[i];
        // The larger size counts: with VirtualAddress 0x1000, VirtualSize 0x200 and SizeOfRawData
        // 0x400, the address 0x1300 is inside. The test below subtracts the start, since start +
        // extent could overflow 32 bits.
        uint32_t extent = std::max(s.VirtualSize, s.SizeOfRawData);
        if (rva >= s.VirtualAddress && rva - s.VirtualAddress < extent)
            return int(i);
    }
    return -1;
}

// "#123" becomes ordinal 123. A number above 65535, such as "#70000", or a lone "#" stays a name.
TResId TResId::Of(std::u16string_view name) {
    if (name.size() > 1 && name[0] == u'#') {
        int32_t value;
        if (rtl::TryStrToInt(name.substr(1), value) && value >= 0 && value <= 0xFFFF)
            return Of(uint16_t(value));
    }
    return TResId{false, 0, UnicodeString(name)};
}

UnicodeString TResId::Text() const {
    return IsOrdinal ? rtl::IntToStr(Ordinal) : Name;
}

// Must order names as the directory is sorted, or the binary search in FindEntry would miss
// entries. A prefix comes first: "icon" against "ICONS" gives -1.
int CompareResourceNames(std::u16string_view a, std::u16string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = UpperUnit(a[i]), y = UpperUnit(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

TPEResourceWalker::TPEResourceWalker(const TPEResourceSpace& space) : space_(space) {
    if (space_.DirOffset > space_.Size)
        throw EPEImage(pfUnrecognized, space_.DirOffset, "resource directory");
}

rtl::TByteCursor TPEResourceWalker::At(uint32_t offset, size_t size, const char* what) const {
    const rtl::TByteCursor all(space_.Data, space_.Size, FailUnrecognized);
    return all.SubAt(space_.DirOffset + size_t(offset), size, what);
}

TPEResDirectory TPEResourceWalker::Directory(uint32_t offset) const {
    rtl::TByteCursor c = At(offset, sizeof(V_IMAGE_RESOURCE_DIRECTORY), "resource directory");
    V_IMAGE_RESOURCE_DIRECTORY header;
    c.Read(&header, sizeof header, "resource directory");
    TPEResDirectory dir;
    dir.Offset = offset;
    dir.TimeDateStamp = header.TimeDateStamp;
    dir.NamedCount = header.NumberOfNamedEntries;
    dir.IdCount = header.NumberOfIdEntries;
    // Called only for its check: a count too large for the data fails here and not halfway through
    // a search.
    At(offset + uint32_t(sizeof header), size_t(dir.Count()) * 8, "resource directory entries");
    return dir;
}

TPEResEntry TPEResourceWalker::Entry(const TPEResDirectory& dir, int index) const {
    if (index < 0 || index >= dir.Count())
        throw EPEImage(pfUnrecognized, space_.DirOffset + dir.Offset, "resource entry index");
    uint32_t at = dir.Offset + uint32_t(sizeof(V_IMAGE_RESOURCE_DIRECTORY)) + uint32_t(index) * 8;
    rtl::TByteCursor c = At(at, 8, "resource directory entry");
    TPEResEntry e;
    e.Name = c.U32();
    e.OffsetToData = c.U32();
    e.EntryOffset = at;
    return e;
}

UnicodeString TPEResourceWalker::NameAt(uint32_t offset) const {
    rtl::TByteCursor c = At(offset, 2, "resource name");
    uint16_t length = c.U16();
    rtl::TByteCursor text = At(offset + 2, size_t(length) * 2, "resource name");
    return text.Utf16(length);
}

TResId TPEResourceWalker::EntryId(const TPEResEntry& entry) const {
    // Built directly, because TResId::Of would turn a stored name such as "#12" into an ordinal.
    if (entry.NameIsString())
        return TResId{false, 0, NameAt(entry.Name & ~V_IMAGE_RESOURCE_HIGH_BIT)};
    return TResId::Of(uint16_t(entry.Name));
}

TPEResData TPEResourceWalker::DataAt(uint32_t offset) const {
    TPEResData data;
    rtl::TByteCursor c = At(offset, sizeof(V_IMAGE_RESOURCE_DATA_ENTRY), "resource data entry");
    c.Read(&data.Entry, sizeof data.Entry);
    data.EntryOffset = offset;
    // Turns the entry's address into an offset in the space: 0x5010 with a bias of 0x5000 gives
    // 0x10. The signed 64-bit result leaves an address below the bias negative for the next check
    // to catch.
    int64_t at = int64_t(data.Entry.OffsetToData) - space_.RvaBias;
    if (at < 0 || uint64_t(at) > space_.Size || data.Entry.Size > space_.Size - size_t(at))
        throw EPEImage(pfUnrecognized, space_.DirOffset + offset, "resource data");
    // Points into the space without a copy, so the bytes last only as long as the space's memory.
    data.Bytes = space_.Data + at;
    return data;
}

TPEResDirectory TPEResourceWalker::SubDirectory(const TPEResEntry& entry) const {
    return Directory(entry.Target());
}

bool TPEResourceWalker::FindEntry(const TPEResDirectory& dir, const TResId& id,
                                  TPEResEntry& found) const {
    // Named entries come first: with 3 names and 4 IDs, a name is sought in 0 to 2 and an ordinal
    // in 3 to 6. For an empty group lo exceeds hi, and the loop doesn't run.
    int lo = id.IsOrdinal ? dir.NamedCount : 0;
    int hi = id.IsOrdinal ? dir.Count() - 1 : dir.NamedCount - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        TPEResEntry e = Entry(dir, mid);
        int cmp;
        if (id.IsOrdinal) {
            uint32_t have = e.Name;
            cmp = id.Ordinal < have ? -1 : (id.Ordinal > have ? 1 : 0);
        } else {
            cmp = CompareResourceNames(id.Name, NameAt(e.Name & ~V_IMAGE_RESOURCE_HIGH_BIT));
        }
        if (cmp == 0) {
            found = e;
            return true;
        }
        if (cmp < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return false;
}

bool TPEResourceWalker::Find(const TResId& type, const TResId& name, uint16_t language,
                             TPEResData& data) const {
    TPEResEntry typeEntry, nameEntry, langEntry;
    if (!FindEntry(Root(), type, typeEntry) || !typeEntry.IsDirectory())
        return false;
    TPEResDirectory names = SubDirectory(typeEntry);
    if (!FindEntry(names, name, nameEntry) || !nameEntry.IsDirectory())
        return false;
    TPEResDirectory languages = SubDirectory(nameEntry);
    // A language other than 0 must match exactly. 0 takes the entry with ID 0 and, without one,
    // the first entry of the directory.
    if (language != 0) {
        if (!FindEntry(languages, TResId::Of(language), langEntry))
            return false;
    } else if (!FindEntry(languages, TResId::Of(0), langEntry)) {
        if (languages.Count() == 0)
            return false;
        langEntry = Entry(languages, 0);
    }
    if (langEntry.IsDirectory())
        return false;
    data = DataAt(langEntry.Target());
    return true;
}

// True means that the type exists, even when fn stops the walk early or there are no names.
bool TPEResourceWalker::EnumNames(const TResId& type,
                                  const std::function<bool(const TResId&)>& fn) const {
    TPEResEntry typeEntry;
    if (!FindEntry(Root(), type, typeEntry) || !typeEntry.IsDirectory())
        return false;
    TPEResDirectory names = SubDirectory(typeEntry);
    for (int i = 0; i < names.Count(); ++i)
        if (!fn(EntryId(Entry(names, i))))
            break;
    return true;
}

bool TPEResourceWalker::LoadString(uint32_t id, UnicodeString& text) const {
    if (id > 0xFFFF)
        return false;
    TPEResData data;
    // Blocks are numbered from 1 and hold 16 strings each: ID 100 is in block 100 / 16 + 1 = 7, at
    // slot 4.
    if (!Find(TResId::Of(V_RT_STRING_ORDINAL), TResId::Of(uint16_t(id / 16 + 1)), 0, data))
        return false;
    std::vector<UnicodeString> slots = ReadStringBlockSlots(data.Bytes, data.Entry.Size);
    UnicodeString& slot = slots[id % StringBlockSlots];
    // An unused ID is stored as a slot of length 0, so an empty string counts as absent.
    if (slot.empty())
        return false;
    text = std::move(slot);
    return true;
}

// Each slot is a 16-bit length followed by that many units. The result has StringBlockSlots
// entries even for an empty block, which lets LoadString index it without a check.
std::vector<UnicodeString> ReadStringBlockSlots(const uint8_t* data, size_t size) {
    rtl::TByteCursor c(data, size, FailUnrecognized);
    std::vector<UnicodeString> slots(StringBlockSlots);
    for (auto& slot : slots) {
        // StringBlockCutShort: the slot that runs past the block and the ones after it stay
        // empty.
        if (c.Remaining() < 2)
            break;
        const uint16_t length = c.U16("string slot");
        // Tested before the read, since running past the end would raise an exception and lose the
        // slots already read.
        if (size_t(length) * 2 > c.Remaining())
            break;
        slot = c.Utf16(length, "string slot");
    }
    return slots;
}

} // namespace win
