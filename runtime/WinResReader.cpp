#include "runtime/WinResReader.h"

#include "platform/rtl/ByteCursor.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"

namespace idiomatix {

namespace {

[[noreturn]] void FailInvalid(const rtl::TReadFault& fault) {
    throw EResError(SInvalidFileFormat, fault);
}

// A type or name of an entry header: 0xFFFF and an ordinal, or a zero-terminated UTF-16 text.
// The name follows the type directly; only after the name is the header padded to a multiple
// of 4 bytes, so a named type of an odd number of units is not padded.
TResId ReadId(rtl::TByteCursor& header) {
    const uint16_t ordinalMark = 0xFFFF;
    if (header.Match(&ordinalMark, sizeof ordinalMark))
        return TResId::Of(header.U16("resource id"));
    TResId id{false, 0, {}};
    for (char16_t unit; (unit = char16_t(header.U16("resource name"))) != 0;)
        id.Name += unit;
    return id;
}

} // namespace

uint32_t RoundUpTo(uint32_t value, uint32_t alignment) {
    if (alignment == 0)
        return value;
    return (value + alignment - 1) / alignment * alignment;
}

std::unique_ptr<TResReader> TResReader::CreateImage(const UnicodeString& fileName) {
    std::unique_ptr<TResReader> reader(new TResReader());
    reader->fileName_ = fileName;
    try {
        rtl::TFileStream file(fileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
        int64_t size = file.Size();
        if (size < 0)
            throw EResError(rtl::Format(SCouldntOpen, {fileName}));
        // An empty file cannot be mapped.
        if (size == 0)
            throw EResError(SCreateFileMappingFailed);
        reader->data_ = file.ReadRest();
    } catch (const EResError&) {
        throw;
    } catch (const rtl::Exception&) {
        throw EResError(rtl::Format(SCouldntOpen, {fileName}));
    }
    reader->ReadEntries();
    return reader;
}

std::unique_ptr<TResReader> TResReader::CreateFromBytes(rtl::TBytes bytes) {
    std::unique_ptr<TResReader> reader(new TResReader());
    if (bytes.empty())
        throw EResError(SCreateFileMappingFailed);
    reader->data_ = std::move(bytes);
    reader->ReadEntries();
    return reader;
}

void TResReader::ReadEntries() {
    rtl::TByteCursor file(data_, FailInvalid);
    file.Skip(ResFileEmptyEntrySize, "empty entry");
    while (!file.AtEnd()) {
        size_t start = file.Pos();
        auto entry = std::make_unique<TResEntry>();
        entry->DataSize = file.U32("DataSize");
        entry->HeaderSize = file.U32("HeaderSize");
        if (entry->HeaderSize < 8)
            file.RejectAt(start + 4, "HeaderSize");
        file.Seek(start);
        rtl::TByteCursor header = file.Sub(entry->HeaderSize, "entry header");
        header.Skip(8);
        entry->ResType = ReadId(header);
        entry->ResName = ReadId(header);
        entry->DataPointer = file.Bytes(entry->DataSize, "entry data");
        // The next entry starts at the next multiple of 4. The padding of the last entry may
        // be missing: its data is all there, so the file still reads.
        uint64_t next = start + uint64_t(entry->HeaderSize) + entry->DataSize;
        next = (next + 3) / 4 * 4;
        entries_.push_back(std::move(entry));
        if (next >= file.Size())
            break;
        file.Seek(size_t(next), "entry");
    }
}

TResEntry* TResReader::GetEntry(int index) const {
    if (index < 0 || size_t(index) >= entries_.size())
        return nullptr;
    return entries_[size_t(index)].get();
}

} // namespace idiomatix
