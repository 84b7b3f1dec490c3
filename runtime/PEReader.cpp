/*
 * Opens a PE image in file layout and shows its resource directory as a tree that grows on demand.
 * Each factory hands its bytes to Open, which checks the headers. The first request for resources
 * makes Walker, which finds the .rsrc section and does the bounded reading for lists and items.
 * Lists create items, and items create deeper lists down to the data. The lists, items and RawData
 * pointers refer to the reader's image, so they must not be used after the reader is gone.
 */
#include "runtime/PEReader.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "vprocs/vcompress.h"

namespace idiomatix {

namespace {

// Runs a call into the image walker and turns its EPEImage into EExeError, so that callers of this
// unit have one exception type to handle. Other exceptions pass through unchanged.
template <typename Fn> auto Guarded(Fn fn) -> decltype(fn()) {
    try {
        return fn();
    } catch (const win::EPEImage& fault) {
        RaiseExeError(fault);
    }
}

// The default factory that GetResourceClass returns; a derived list can return another one to
// create its own item class.
std::unique_ptr<TPEResourceItem> CreatePlainItem(TPEResourceList& list,
                                                 const win::TPEResEntry& entry) {
    return std::make_unique<TPEResourceItem>(list, entry);
}

// Brings an image into memory: a compressed native image is decompressed, anything else is
// copied as it is.
void LoadImageStream(rtl::TStream& source, rtl::TMemoryStream& memory) {
    // Both branches append to memory; the copy takes only what lies between the source's current
    // position and its end.
    if (vprocs::IsLZVCompressedStream(&source))
        vprocs::LZVDecompressStream(&source, &memory);
    else
        memory.CopyFrom(source, source.Size() - source.Position());
}

} // namespace

void ExeError(const UnicodeString& message) {
    throw EExeError(message);
}

// A fault without a case of its own keeps the general message; the offset and the check's name
// travel along in every case.
void RaiseExeError(const win::EPEImage& fault) {
    const char16_t* message = SUnrecognizedFileFormat;
    switch (fault.Fault()) {
    case win::pfNotPE:
        message = SNotAPEFile;
        break;
    case win::pfNoResources:
        message = SNoResourcesInFile;
        break;
    case win::pfUnrecognized:
        break;
    }
    throw EExeError(message, fault.Offset(), fault.What().c_str());
}

// With a positive length exactly that many units are read, and too few bytes raise EExeError.
// Otherwise the loop stops at a zero unit or when fewer than two bytes remain: 41 00 42 00 00 00
// with length 0 gives "AB", with length 1 "A".
UnicodeString WideCharToWideStr(const uint8_t* data, size_t size, int length) {
    rtl::TByteCursor c(data, size, [](const rtl::TReadFault& fault) {
        throw EExeError(SUnrecognizedFileFormat, fault);
    });
    if (length > 0)
        return c.Utf16(size_t(length));
    UnicodeString text;
    while (c.Remaining() >= 2) {
        char16_t unit = char16_t(c.U16());
        if (unit == 0)
            break;
        text += unit;
    }
    return text;
}

// --- reader

std::unique_ptr<TPEReader> TPEReader::CreateImage(const UnicodeString& fileName) {
    std::unique_ptr<TPEReader> reader(new TPEReader());
    reader->fileName_ = fileName;
    reader->memory_ = std::make_unique<rtl::TMemoryStream>();
    try {
        rtl::TFileStream file(fileName, rtl::fmOpenRead);
        LoadImageStream(file, *reader->memory_);
    } catch (const rtl::Exception&) {
        ExeError(rtl::Format(SCouldntOpenFile, {fileName}));
    }
    // Open stands outside the try block, so a format fault keeps its own message instead of being
    // reported as a file that could not be opened.
    reader->Open(reader->memory_->Memory(), size_t(reader->memory_->Size()));
    return reader;
}

std::unique_ptr<TPEReader> TPEReader::CreateFromStream(rtl::TStream& stream) {
    std::unique_ptr<TPEReader> reader(new TPEReader());
    reader->memory_ = std::make_unique<rtl::TMemoryStream>();
    try {
        LoadImageStream(stream, *reader->memory_);
    } catch (const rtl::Exception&) {
        ExeError(rtl::Format(SCouldntOpenFile, {UnicodeString()}));
    }
    reader->Open(reader->memory_->Memory(), size_t(reader->memory_->Size()));
    return reader;
}

// fileName_ and memory_ stay empty here. The layout must be the file's because Walker locates
// resources by PointerToRawData, not by their address in a loaded module.
std::unique_ptr<TPEReader> TPEReader::CreateByModule(const void* image, size_t size) {
    std::unique_ptr<TPEReader> reader(new TPEReader());
    reader->Open(static_cast<const uint8_t*>(image), size);
    return reader;
}

TPEReader::~TPEReader() {
    // The tree points into the image: free it before the memory copy.
    resources_.reset();
}

// base_ and size_ are kept because Walker later builds its resource space from them.
void TPEReader::Open(const uint8_t* base, size_t size) {
    if (size == 0)
        ExeError(SMapViewOfFileFailed);
    base_ = base;
    size_ = size;
    image_ = Guarded([&] { return std::make_unique<win::TPEImage>(base, size); });
}

// header is written only on success; a missing section leaves it untouched.
bool TPEReader::GetSectionHdr(std::string_view sectionName, V_IMAGE_SECTION_HEADER& header) const {
    int index = image_->FindSection(sectionName);
    if (index < 0)
        return false;
    header = image_->Sections()[size_t(index)];
    return true;
}

// Built once and then shared by all lists and items. It also fills resourceSection_, on which
// ResourceBase and ResourceRVA depend.
const win::TPEResourceWalker& TPEReader::Walker() {
    if (!walker_) {
        if (!GetSectionHdr(".rsrc", resourceSection_))
            ExeError(SNoResourcesInFile);
        win::TPEResourceSpace space;
        space.Data = base_;
        space.Size = size_;
        space.DirOffset = resourceSection_.PointerToRawData;
        // The bias turns a data RVA into a file offset: with the section at RVA 0x5000 and file
        // offset 0x1400 it is 0x3C00, so RVA 0x5200 lies at 0x1600. It is signed because the file
        // offset may be the larger one.
        space.RvaBias =
            int64_t(resourceSection_.VirtualAddress) - int64_t(resourceSection_.PointerToRawData);
        walker_ = Guarded([&] { return std::make_unique<win::TPEResourceWalker>(space); });
    }
    return *walker_;
}

TPEResourceList* TPEReader::GetResourceList() {
    if (!resources_) {
        const win::TPEResourceWalker& walker = Walker();
        (void)walker;
        // The reader itself as owner marks the root list; items compare their list's owner with it
        // to learn whether they are resource types.
        resources_ = std::make_unique<TPEResourceList>(*this, this, 0, 0, 0);
    }
    return resources_.get();
}

const uint8_t* TPEReader::ResourceBase() {
    // Called for its effect: it loads resourceSection_ or raises when the image has no resources.
    Walker();
    return base_ + resourceSection_.PointerToRawData;
}

uint32_t TPEReader::ResourceRVA() {
    Walker();
    return resourceSection_.VirtualAddress;
}

// --- lists

TPEResourceList::TPEResourceList(TPEReader& reader, rtl::TObject* owner, uint32_t directoryOffset,
                                 uint32_t resourceType, int depth)
    : reader_(reader), owner_(owner), resourceType_(resourceType), depth_(depth) {
    // The format has three levels; a deeper list can only come from a directory that points
    // back into itself.
    if (depth >= win::MaxResourceDepth)
        throw EExeError(SUnrecognizedFileFormat,
                        reader.Walker().Space().DirOffset + directoryOffset,
                        "resource directory depth");
    directory_ = Guarded([&] { return reader.Walker().Directory(directoryOffset); });
}

TPEResourceClass TPEResourceList::GetResourceClass(uint32_t) {
    return CreatePlainItem;
}

// Items are made here and not in the constructor because GetResourceClass is virtual. They are
// collected aside, so a fault halfway leaves the list unbuilt and the next call starts again.
const std::vector<std::unique_ptr<TPEResourceItem>>& TPEResourceList::List() {
    if (!built_) {
        std::vector<std::unique_ptr<TPEResourceItem>> items;
        TPEResourceClass create = GetResourceClass(resourceType_);
        for (int i = 0; i < directory_.Count(); ++i) {
            win::TPEResEntry entry = Guarded([&] { return reader_.Walker().Entry(directory_, i); });
            items.push_back(create(*this, entry));
        }
        items_ = std::move(items);
        built_ = true;
    }
    return items_;
}

int TPEResourceList::Count() {
    return int(List().size());
}

TPEResourceItem* TPEResourceList::GetResourceItem(int index) {
    const auto& items = List();
    if (index < 0 || size_t(index) >= items.size())
        rtl::RaiseListIndexError(index);
    return items[size_t(index)].get();
}

// --- items

TPEResourceItem::TPEResourceItem(TPEResourceList& owner, const win::TPEResEntry& entry)
    : owner_(owner), entry_(entry) {}

// child is set only when true is returned.
bool TPEResourceItem::FirstChildDirEntry(win::TPEResEntry& child) {
    if (!entry_.IsDirectory())
        return false;
    return Guarded([&] {
        const auto& walker = FPEReader().Walker();
        win::TPEResDirectory sub = walker.Directory(entry_.Target());
        if (sub.Count() == 0)
            return false;
        child = walker.Entry(sub, 0);
        return true;
    });
}

bool TPEResourceItem::IsList() {
    // A type item's children are name directories; a name item's children are languages,
    // which point to data. An empty subdirectory counts as an empty list.
    if (!entry_.IsDirectory())
        return false;
    win::TPEResEntry child;
    if (!FirstChildDirEntry(child))
        return true;
    return child.IsDirectory();
}

TPEResourceList* TPEResourceItem::GetResourceList() {
    if (!IsList())
        ExeError(SResourceItemNotAList);
    if (!list_) {
        // A type item passes its own number down, deeper items pass on what they inherited: below
        // root entry 6 the lists have type 6.
        uint32_t type = owner_.Owner() == &FPEReader() ? entry_.Name : owner_.ResourceType();
        list_ = std::make_unique<TPEResourceList>(FPEReader(), this, entry_.Target(), type,
                                                  owner_.Depth() + 1);
    }
    return list_.get();
}

win::TPEResData TPEResourceItem::DataEntry() {
    if (IsList())
        ExeError(SResourceItemNotAList);
    // A leaf names its languages' directory; it yields the first language's data. An entry
    // that points straight to data yields that.
    uint32_t dataOffset = entry_.Target();
    if (entry_.IsDirectory()) {
        win::TPEResEntry child;
        if (!FirstChildDirEntry(child))
            throw EExeError(SUnrecognizedFileFormat,
                            FPEReader().Walker().Space().DirOffset + entry_.Target(),
                            "language directory");
        dataOffset = child.Target();
    }
    return Guarded([&] { return FPEReader().Walker().DataAt(dataOffset); });
}

// The two cases have different bases: a list's offset counts from the resource directory, a leaf's
// is an RVA.
uint32_t TPEResourceItem::Offset() {
    if (IsList())
        return entry_.Target();
    return DataEntry().Entry.OffsetToData;
}

uint32_t TPEResourceItem::Size() {
    if (IsList())
        return 0;
    return DataEntry().Entry.Size;
}

const uint8_t* TPEResourceItem::RawData() {
    return DataEntry().Bytes;
}

// Only root entries get type names: number 6 is "String" at the root but "6" as a resource name
// below it. A named entry holds its text's offset under the high bit.
UnicodeString TPEResourceItem::GetName() {
    bool topLevel = owner_.Owner() == &FPEReader();
    if (topLevel && !entry_.NameIsString() && entry_.Name <= HighestResourceType)
        return ResourceTypeName(TVResourceType(entry_.Name));
    if (entry_.NameIsString())
        return Guarded([&] { return FPEReader().Walker().NameAt(StripHighBit(entry_.Name)); });
    return rtl::Format(u"%d", {int64_t(entry_.Name)});
}

// A named type has its high bit set, so it exceeds the table too and gives rtUnknown0.
TVResourceType TPEResourceItem::ResType() const {
    uint32_t type = owner_.ResourceType();
    return type <= HighestResourceType ? TVResourceType(type) : rtUnknown0;
}

UnicodeString TPEResourceItem::ResTypeStr() const {
    uint32_t type = owner_.ResourceType();
    if (type <= HighestResourceType)
        return ResourceTypeName(TVResourceType(type));
    if (HighBitSet(type))
        return Guarded([&] { return FPEReader().Walker().NameAt(StripHighBit(type)); });
    return rtl::UIntToStr(type);
}

} // namespace idiomatix
