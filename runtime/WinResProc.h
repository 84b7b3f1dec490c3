#pragma once
// A resource set: the translatable resources of an application (string tables and RCDATA
// entries) held as one block per type, filled from a PE image, a compiled resource file or a
// loaded module, and written as a resource file, as the image of a resource-only DLL or as a
// patch of a loaded module's resource directory.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/Stream.h"
#include "platform/rtl/Types.h"
#include "platform/win/Module.h"
#include "runtime/PEReader.h"
#include "runtime/PETypes.h"
#include "runtime/WinResReader.h"

namespace vcl {
class TComponent;
}

namespace idiomatix {

class TResProcessor;

// Called with (current step, number of steps).
using TProgressFunc = std::function<void(int current, int total)>;

// Layout of the resource-only DLL image.
inline constexpr uint32_t DLLSectionRVA = 0x2000;
// A directory name carries a 16-bit length.
inline constexpr const char16_t* SResourceNameTooLong =
    u"Resource name too long for a resource directory";
// Raised when a block's region is not written as its layout was planned (an item whose size
// changed between the two, or a writer that wrote another number of bytes).
inline constexpr const char16_t* SRegionNotAsPlanned =
    u"Resource region written differs from its planned layout";
inline constexpr uint32_t DLLHeadersSize = 0x400;
inline constexpr uint32_t DLLFileAlignment = 0x200;
inline constexpr uint32_t DLLSectionAlignment = 0x1000;
inline constexpr int DLLDosStubSize = 192;

// Seconds, rounded, from 1969-12-31 16:00:00 to a local time given as seconds since
// 1970-01-01 00:00:00 of the same clock.
uint32_t GetTimeDateStamp(double localSeconds);
// The current local time as seconds since 1970-01-01 00:00:00 local.
double LocalNowSeconds();

struct TResRegionEntry;

class TResBlock : public rtl::TObject {
  public:
    virtual int GetCount() = 0;
    virtual uint32_t GetSize() = 0;
    virtual uint32_t GetDirSize() = 0;
    virtual TVResourceType GetResourceType() = 0;
    // Writes the block's region of a DLL image; Offset is the region's offset from the start
    // of the resource section.
    virtual void SaveBufToStream(rtl::TStream& stream, uint32_t offset) = 0;
    virtual void SaveToResStream(rtl::TStream& stream) = 0;
    virtual void GetFromPEReader(TPEResourceList& list) = 0;
    virtual void GetFromResReader(TResReader& reader) = 0;
    virtual void Clear() = 0;

    TResProcessor* Parent() const { return parent_; }
    void SetParent(TResProcessor* parent) { parent_ = parent; }

  protected:
    uint32_t TimeStamp() const;
    uint32_t SectionRVA() const;

  private:
    TResProcessor* parent_ = nullptr;
};

class TResStringItem : public rtl::TObject {
  public:
    TResStringItem(int32_t id, UnicodeString data) : id_(id), data_(std::move(data)) {}
    int32_t Id() const { return id_; }
    const UnicodeString& Data() const { return data_; }
    void SetData(const UnicodeString& data) { data_ = data; }

  private:
    int32_t id_;
    UnicodeString data_;
};

class TResString;

class TResStringGroup : public rtl::TObject {
  public:
    TResStringGroup(TResString* parent, int32_t groupId);
    TResString* Parent() const { return parent_; }
    int32_t GroupId() const { return groupId_; }
    // The string ID in slot Index (0-15), or -1 for an empty slot.
    int32_t Slot(int index) const { return slots_[size_t(index)]; }
    void SetSlot(int index, int32_t id) { slots_[size_t(index)] = id; }
    int Count() const;
    // Bytes of the group's data: per slot a 16-bit length and the units.
    uint32_t GetSize() const;
    void WriteData(rtl::TStream& stream) const;

  private:
    TResString* parent_;
    int32_t groupId_;
    int32_t slots_[16];
};

class TResString : public TResBlock {
  public:
    TResString() = default;
    explicit TResString(TResProcessor* parent) { SetParent(parent); }

    int GetCount() override { return int(items_.size()); }
    uint32_t GetSize() override;
    uint32_t GetDirSize() override;
    TVResourceType GetResourceType() override { return rtString; }
    void SaveBufToStream(rtl::TStream& stream, uint32_t offset) override;
    void SaveToResStream(rtl::TStream& stream) override;
    void GetFromPEReader(TPEResourceList& list) override;
    void GetFromResReader(TResReader& reader) override;
    void Clear() override;

    // The position of the new string, or -1 and no change when the ID is present already or
    // lies outside 0-65535.
    int Add(int32_t id, const UnicodeString& data);
    void Delete(int index);
    void DeleteByID(int32_t id);
    int IndexOfData(const UnicodeString& data) const;
    int IndexOfID(int32_t id) const;
    int IndexOfGroupID(int32_t groupId) const;
    TResStringItem* Items(int index) const;
    TResStringGroup* Groups(int index) const;
    TResStringItem* ItemById(int32_t id) const;
    TResStringGroup* GroupById(int32_t groupId) const;
    int GroupCount() const { return int(groups_.size()); }
    // Adds the filled slots of a block numbered BlockNumber (1-4096).
    void AddBlockSlots(uint32_t blockNumber, const std::vector<UnicodeString>& slots);

  private:
    // The groups as resources of the block's region.
    std::vector<TResRegionEntry> RegionEntries() const;

    std::vector<std::unique_ptr<TResStringItem>> items_;
    std::vector<std::unique_ptr<TResStringGroup>> groups_;
};

class TResRCDataItem : public rtl::TObject {
  public:
    TResRCDataItem(UnicodeString name, bool isNumber)
        : name_(std::move(name)), isNumber_(isNumber) {}
    const UnicodeString& Name() const { return name_; }
    void SetName(const UnicodeString& name) { name_ = name; }
    bool IsNumber() const { return isNumber_; }
    void SetIsNumber(bool isNumber) { isNumber_ = isNumber; }
    rtl::TMemoryStream& Data() { return data_; }

    uint32_t GetSize() { return uint32_t(data_.Size()); }
    uint32_t GetNameSize() const { return isNumber_ ? 0 : uint32_t(2 * name_.size() + 2); }
    // The ordinal of a numbered item; EConvertError when the name is not one (0-65535).
    uint16_t Ordinal() const;
    void LoadFromStream(rtl::TStream& source);
    void SaveToStream(rtl::TStream& dest);
    void SaveBufToStream(rtl::TStream& dest) { SaveToStream(dest); }
    void LoadFromFile(const UnicodeString& fileName);
    void SaveToFile(const UnicodeString& fileName);
    // Streams Instance, as component streaming writes it, into the buffer at its position.
    void LoadComponent(vcl::TComponent* instance);
    // Reads the component at the buffer's position into the existing Instance.
    void SaveComponent(vcl::TComponent* instance);

  private:
    UnicodeString name_;
    bool isNumber_;
    rtl::TMemoryStream data_;
};

class TResRCData : public TResBlock {
  public:
    TResRCData() = default;
    explicit TResRCData(TResProcessor* parent) { SetParent(parent); }

    int GetCount() override { return int(items_.size()); }
    uint32_t GetSize() override;
    uint32_t GetDirSize() override;
    TVResourceType GetResourceType() override { return rtRCData; }
    void SaveBufToStream(rtl::TStream& stream, uint32_t offset) override;
    void SaveToResStream(rtl::TStream& stream) override;
    void GetFromPEReader(TPEResourceList& list) override;
    void GetFromResReader(TResReader& reader) override;
    void Clear() override { items_.clear(); }

    TResRCDataItem* Add(const UnicodeString& name, bool isNumber);
    void Delete(int index);
    void DeleteByName(const UnicodeString& name);
    int IndexOfName(const UnicodeString& name) const;
    TResRCDataItem* ItemByName(const UnicodeString& name) const;
    TResRCDataItem* Items(int index) const;

  private:
    // The items as resources of the block's region.
    std::vector<TResRegionEntry> RegionEntries() const;

    std::vector<std::unique_ptr<TResRCDataItem>> items_;
};

class TResProcessor : public rtl::TObject {
  public:
    TResProcessor() = default;

    int BlockCount() const { return int(blocks_.size()); }
    TResBlock* Items(int index) const;
    TResBlock* ItemByType(TVResourceType type) const { return GetItemByType(type); }
    TResBlock* GetItemByType(TVResourceType type) const;
    uint32_t BufSize() { return GetSectionSize(); }
    bool Is64Bit() const { return is64Bit_; }
    void SetIs64Bit(bool value) { is64Bit_ = value; }

    TResBlock* AddBlock(std::unique_ptr<TResBlock> block);
    void DeleteBlock(int index);
    void Clear() { blocks_.clear(); }
    uint32_t GetSectionSize();
    uint32_t GetHeaderSize() const { return is64Bit_ ? 560 : 544; }

    void LoadPEFile(const UnicodeString& fileName);
    // The same from an image in a stream (from its position to its end).
    void LoadPEStream(rtl::TStream& stream);
    void LoadResFile(const UnicodeString& fileName);
    void LoadFromModule(win::HMODULE module);
    void CreateResFile(const UnicodeString& fileName);
    void SaveResStream(rtl::TStream& stream);
    void SaveDLLHeaders(rtl::TStream& stream);
    void CreateDLLStream(rtl::TStream& stream, const TProgressFunc& progress = nullptr);
    void UpdateResources(win::HMODULE module);

    // The clock of the time stamps: local time as seconds since 1970 (LocalNowSeconds unless
    // set), read anew for each stamp.
    std::function<double()> LocalNow;
    uint32_t TimeStamp() const;
    // RVA of the resource section that region offsets are relative to.
    uint32_t SectionRVA() const { return sectionRVA_; }

    // The header records of the last SaveDLLHeaders.
    const V_IMAGE_DOS_HEADER& DosHeader() const { return dosHeader_; }
    const V_IMAGE_NT_HEADERS& NTHeaders() const { return ntHeaders_; }
    const V_IMAGE_NT_HEADERS64& NTHeaders64() const { return ntHeaders64_; }
    const V_IMAGE_SECTION_HEADER& SectionHeader() const { return sectionHeader_; }

  private:
    void LoadFromReader(TPEReader& reader);
    void ReplaceBlocks(std::vector<std::unique_ptr<TResBlock>> blocks);

    std::vector<std::unique_ptr<TResBlock>> blocks_;
    bool is64Bit_ = false;
    uint32_t sectionRVA_ = DLLSectionRVA;
    V_IMAGE_DOS_HEADER dosHeader_{};
    uint8_t dosStub_[DLLDosStubSize]{};
    V_IMAGE_NT_HEADERS ntHeaders_{};
    V_IMAGE_NT_HEADERS64 ntHeaders64_{};
    V_IMAGE_SECTION_HEADER sectionHeader_{};
};

// The callback of LoadFromModule: adds the named resource to the block (a TResString or a
// TResRCData); always answers true so that the enumeration goes on.
bool EnumResourceNamesCallback(win::HMODULE module, const TResId& type, const TResId& name,
                               TResBlock* block);
// A resource enumeration callback that takes the type and name as text; always true.
bool TestEnumProc(win::HMODULE module, const char* type, const char* name, intptr_t param);

} // namespace idiomatix
