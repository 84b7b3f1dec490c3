#pragma once
// Read access to the resources of a PE image (an executable, a package, a resource DLL or a
// compressed native image) without loading it as a module: the whole file is brought into
// memory, its headers are checked and the three-level resource directory is shown as a tree
// of lists and items built on first use.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Types.h"
#include "platform/win/PEImage.h"
#include "runtime/PETypes.h"

namespace idiomatix {

using rtl::UnicodeString;

using rtl::Exception;
// Faults of the image carry the walker's detail: Offset() and the check's name in What().
using rtl::EFormatError;
RTL_DECLARE_EXCEPTION(EExeError, EFormatError);

inline constexpr const char16_t* SCouldntOpenFile = u"Couldn't open file: %s";
inline constexpr const char16_t* SMapViewOfFileFailed = u"MapViewOfFile failed";
inline constexpr const char16_t* SUnrecognizedFileFormat = u"Unrecognized file format";
inline constexpr const char16_t* SNotAPEFile = u"Not a PE (WIN32 Executable) file";
inline constexpr const char16_t* SNoResourcesInFile = u"No resources in this file.";
inline constexpr const char16_t* SResourceItemNotAList = u"ResourceItem is not a list";

class TPEReader;
class TPEResourceList;
class TPEResourceItem;

// The class of the items a list creates: a factory, given the list and the item's entry.
using TPEResourceClass = std::unique_ptr<TPEResourceItem> (*)(TPEResourceList& list,
                                                              const win::TPEResEntry& entry);

class TPEResourceList : public rtl::TObject {
  public:
    // Owner is the reader for the root list, else the item whose subdirectory it shows.
    TPEResourceList(TPEReader& reader, rtl::TObject* owner, uint32_t directoryOffset,
                    uint32_t resourceType, int depth);

    int Count();
    // Raises EListError ("List index out of bounds (%d)") for an index out of range.
    TPEResourceItem* GetResourceItem(int index);
    const std::vector<std::unique_ptr<TPEResourceItem>>& List();
    virtual TPEResourceClass GetResourceClass(uint32_t resourceType);

    TPEReader& Reader() const { return reader_; }
    rtl::TObject* Owner() const { return owner_; }
    // Offset of the list's directory from the start of the resource directory.
    uint32_t DirectoryOffset() const { return directory_.Offset; }
    // 0 for the root; the type's raw Name field below it.
    uint32_t ResourceType() const { return resourceType_; }
    int Depth() const { return depth_; }

  private:
    TPEReader& reader_;
    rtl::TObject* owner_;
    win::TPEResDirectory directory_;
    uint32_t resourceType_;
    int depth_;
    bool built_ = false;
    std::vector<std::unique_ptr<TPEResourceItem>> items_;
};

class TPEResourceItem : public rtl::TObject {
  public:
    TPEResourceItem(TPEResourceList& owner, const win::TPEResEntry& entry);

    virtual UnicodeString GetName();
    virtual TPEResourceList* GetResourceList();
    virtual bool IsList();

    UnicodeString Name() { return GetName(); }
    bool NameIsNumber() const { return !entry_.NameIsString(); }
    // The owning list's type; rtUnknown0 for a type beyond the table.
    TVResourceType ResType() const;
    // The type's member name without "rt"; the number for a type beyond the table, the text
    // for a named type.
    UnicodeString ResTypeStr() const;
    TPEResourceList* List() { return GetResourceList(); }
    TPEResourceItem* GetResourceItem(int index) { return List()->GetResourceItem(index); }
    // A list's subdirectory offset, or a leaf's data RVA.
    uint32_t Offset();
    // 0 for a list, else the bytes of the first language's data.
    uint32_t Size();
    // The first language's bytes (Size of them), checked to lie inside the image.
    const uint8_t* RawData();

    TPEReader& FPEReader() const { return owner_.Reader(); }
    TPEResourceList& OwnerList() const { return owner_; }
    const win::TPEResEntry& DirEntry() const { return entry_; }
    // The first entry of the item's subdirectory; false when the item has none.
    bool FirstChildDirEntry(win::TPEResEntry& child);
    // The data entry of a leaf: the first language's.
    win::TPEResData DataEntry();

  private:
    TPEResourceList& owner_;
    win::TPEResEntry entry_;
    std::unique_ptr<TPEResourceList> list_;
};

class TPEReader : public rtl::TObject {
  public:
    // Reads the file (decompressing a compressed native image) and checks its headers.
    static std::unique_ptr<TPEReader> CreateImage(const UnicodeString& fileName);
    // Reads an image from a stream, from its position to its end, the same way.
    static std::unique_ptr<TPEReader> CreateFromStream(rtl::TStream& stream);
    // An image already in memory, laid out as its file; no copy is made, so it must outlive
    // the reader.
    static std::unique_ptr<TPEReader> CreateByModule(const void* image, size_t size);
    ~TPEReader() override;

    const UnicodeString& FileName() const { return fileName_; }
    const uint8_t* Base() const { return base_; }
    size_t ImageSize() const { return size_; }
    bool Is64Bit() const { return image_->Is64Bit(); }
    const win::TPEImage& Image() const { return *image_; }
    // Finds a section header by name (ignoring the case of A-Z, at most 8 characters).
    bool GetSectionHdr(std::string_view sectionName, V_IMAGE_SECTION_HEADER& header) const;

    TPEResourceList* GetResourceList();
    TPEResourceList* Resources() { return GetResourceList(); }
    const uint8_t* ResourceBase();
    uint32_t ResourceRVA();
    const win::TPEResourceWalker& Walker();

  private:
    TPEReader() = default;
    void Open(const uint8_t* base, size_t size);

    UnicodeString fileName_;
    std::unique_ptr<rtl::TMemoryStream> memory_;
    const uint8_t* base_ = nullptr;
    size_t size_ = 0;
    std::unique_ptr<win::TPEImage> image_;
    std::unique_ptr<win::TPEResourceWalker> walker_;
    V_IMAGE_SECTION_HEADER resourceSection_{};
    std::unique_ptr<TPEResourceList> resources_;
};

// The text of Length UTF-16 units at Data, or up to the first zero unit when Length is 0 or
// less (never past Size bytes).
UnicodeString WideCharToWideStr(const uint8_t* data, size_t size, int length);
inline bool HighBitSet(uint32_t value) {
    return (value & 0x80000000u) != 0;
}
inline uint32_t StripHighBit(uint32_t value) {
    return value & 0x7FFFFFFFu;
}
[[noreturn]] void ExeError(const UnicodeString& message);
// Raises the EExeError that stands for a fault of the image walker.
[[noreturn]] void RaiseExeError(const win::EPEImage& fault);

} // namespace idiomatix
