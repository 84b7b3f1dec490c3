/*
 * Loads string tables and RCDATA from a PE image, a resource file or a loaded module into editable
 * blocks, and writes them as a resource file, a resource-only DLL or new regions inside a loaded
 * module. Loads build their blocks aside, then ReplaceBlocks installs them. For image output a
 * block lists its resources, PlanRegion gives each part an offset, and WriteRegion writes the
 * parts and checks them against the plan. Sizes come from the same plan, so headers can precede
 * the data. Blocks take their section RVA from the parent, which must set it before they write.
 */
#include "runtime/WinResProc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <numeric>

#include "platform/rtl/Classes.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/ComponentStream.h"

namespace idiomatix {

// One resource of a block's region: numbered (Ordinal) or named (Name, NameSize bytes in the
// names area), and its data size.
struct TResRegionEntry {
    // Borrowed from the resource item, which must stay alive and unchanged while the entry is in
    // use; null marks a numbered resource.
    const UnicodeString* Name = nullptr;
    uint32_t NameSize = 0;
    uint32_t Ordinal = 0;
    uint32_t DataSize = 0;
};

namespace {

// In a name field this bit says that the rest is the offset of a text, in an offset field that it
// leads to a subdirectory.
constexpr uint32_t HighBit = win::V_IMAGE_RESOURCE_HIGH_BIT;
constexpr uint32_t DirHeaderSize = sizeof(V_IMAGE_RESOURCE_DIRECTORY);
constexpr uint32_t DirEntrySize = sizeof(V_IMAGE_RESOURCE_DIRECTORY_ENTRY);
constexpr uint32_t DataEntrySize = sizeof(V_IMAGE_RESOURCE_DATA_ENTRY);
// A language directory: its header and one entry.
constexpr uint32_t LangDirSize = DirHeaderSize + DirEntrySize;
// One resource costs 8 bytes in the name directory, 24 for its language directory and 16 for its
// data entry.
constexpr uint32_t PerItemDirSize = DirEntrySize + LangDirSize + DataEntrySize; // 48
constexpr uint16_t ResMemoryFlags = 0x1000;

// Fixed fields of the resource-DLL image's headers. The machine is i386 in the 64-bit variant
// too, and the flags are those the image has always carried.
constexpr uint16_t DLLMachine = win::V_IMAGE_FILE_MACHINE_I386;
constexpr uint16_t DLLFileCharacteristics =
    win::V_IMAGE_FILE_EXECUTABLE_IMAGE | win::V_IMAGE_FILE_LINE_NUMS_STRIPPED |
    win::V_IMAGE_FILE_LOCAL_SYMS_STRIPPED | win::V_IMAGE_FILE_BYTES_REVERSED_LO |
    win::V_IMAGE_FILE_32BIT_MACHINE | win::V_IMAGE_FILE_DLL | win::V_IMAGE_FILE_BYTES_REVERSED_HI;
static_assert(DLLFileCharacteristics == 0xA18E);
// Bit 0 of DllCharacteristics, reserved in today's format.
constexpr uint16_t DLLDllCharacteristics = 0x0001;
constexpr uint16_t DLLSubsystem = win::V_IMAGE_SUBSYSTEM_WINDOWS_GUI;
constexpr uint32_t DLLSectionCharacteristics = win::V_IMAGE_SCN_MEM_READ;
constexpr uint8_t DLLLinkerVersion = 1;
constexpr uint16_t DLLSystemVersion = 1; // operating system and image version 1.0
constexpr uint16_t DLLSubsystemVersion = 4;
constexpr uint32_t DLLStackReserve = 0x1000, DLLStackCommit = 0x100;
constexpr uint32_t DLLHeapReserve = 0x1000, DLLHeapCommit = 0x100;
constexpr uint64_t DLLImageBase = 0x00400000;
// Ids are 16-bit and each block holds 16 of them: 65536 / 16 = 4096, with id 65535 in the last
// slot of block 4096.
constexpr uint32_t MaxStringBlock = 4096;

// Characteristics and version fields stay zero from the initializer.
void WriteDirHeader(rtl::TStream& s, uint32_t timeStamp, uint16_t named, uint16_t ids) {
    V_IMAGE_RESOURCE_DIRECTORY dir{};
    dir.TimeDateStamp = timeStamp;
    dir.NumberOfNamedEntries = named;
    dir.NumberOfIdEntries = ids;
    s.WriteBuffer(&dir, sizeof dir);
}

void WriteDirEntry(rtl::TStream& s, uint32_t name, uint32_t offsetToData) {
    s.WriteU32(name);
    s.WriteU32(offsetToData);
}

void WriteDataEntry(rtl::TStream& s, uint32_t rva, uint32_t size) {
    V_IMAGE_RESOURCE_DATA_ENTRY entry{};
    entry.OffsetToData = rva;
    entry.Size = size;
    s.WriteBuffer(&entry, sizeof entry);
}

// Writes in pieces of at most 512 bytes: 1300 zeros go out as 512, 512 and 276.
void WriteZeros(rtl::TStream& s, uint64_t count) {
    static const uint8_t zeros[512] = {};
    while (count > 0) {
        uint64_t n = std::min<uint64_t>(count, sizeof zeros);
        s.WriteBuffer(zeros, int64_t(n));
        count -= n;
    }
}

void PadToFour(rtl::TStream& s) {
    // The outer remainder avoids four needless zeros at an aligned position: 10 gets 2 bytes, 12
    // gets none. Alignment counts from the start of the stream, so the resource file must begin at
    // a multiple of four.
    WriteZeros(s, (4 - uint64_t(s.Position()) % 4) % 4);
}

// The header of a resource-file entry up to its type and name, which the caller writes.
void WriteResEntryStart(rtl::TStream& s, uint32_t dataSize, uint32_t headerSize) {
    s.WriteU32(dataSize);
    s.WriteU32(headerSize);
}

// These 16 bytes are part of the header size that the callers pass to WriteResEntryStart.
void WriteResEntryTail(rtl::TStream& s) {
    s.WriteU32(0);              // data version
    s.WriteU16(ResMemoryFlags); // memory flags
    s.WriteU16(0);              // language
    s.WriteU32(0);              // version
    s.WriteU32(0);              // characteristics
}

void WriteResOrdinal(rtl::TStream& s, uint16_t ordinal) {
    // 0xFFFF cannot start a name text; it tells a reader that a number follows.
    s.WriteU16(0xFFFF);
    s.WriteU16(ordinal);
}

// The count is in UTF-16 units and no terminator is written, so "Hi" takes 2 + 4 = 6 bytes. It has
// only 16 bits, which is why PlanRegion refuses longer names.
void WriteLengthCounted(rtl::TStream& s, const UnicodeString& text) {
    s.WriteU16(uint16_t(text.size()));
    s.WriteBuffer(text.data(), int64_t(text.size() * 2));
}

// The three-level layout of one block's region in the resource section, computed before a
// byte is written: the name directory (one entry per resource), one language directory of a
// single language-neutral entry per resource, the data entries, the names of the named
// resources and their data. Directory entries are sorted as the platform's look-up searches
// them (named ones by CompareResourceNames, then numbered ones ascending); language
// directories, data entries, names and data stay in entry order.
struct TRegionPlan {
    uint32_t Offset = 0; // of the region from the start of the section
    uint32_t Count = 0;
    uint16_t NamedCount = 0;
    std::vector<uint32_t> DirectoryOrder;
    std::vector<uint32_t> NameField; // the ordinal, or the high bit and the name's offset
    std::vector<uint32_t> DataAt;    // offsets of each resource's data in the section
    uint32_t Size = 0;

    // Everything before the names: two resources need 16 + 2 * 48 = 112 bytes.
    uint32_t DirSize() const { return DirHeaderSize + PerItemDirSize * Count; }
    // Skips the name directory. In a region of two resources at offset 0 the language directories
    // start at 32 and 56.
    uint32_t LanguageDirAt(uint32_t i) const {
        return Offset + DirHeaderSize + DirEntrySize * Count + LangDirSize * i;
    }
    // Skips the name directory and all language directories. In the same example the data entries
    // start at 80 and 96 and end at 112, which is DirSize.
    uint32_t DataEntryAt(uint32_t i) const {
        return Offset + DirHeaderSize + (DirEntrySize + LangDirSize) * Count + DataEntrySize * i;
    }
};

// Offsets are relative to the section and not to the region, since the directory format counts
// from the start of the resource directory. The region's size does not depend on where it is
// placed, so the size queries can plan at offset 0.
TRegionPlan PlanRegion(uint32_t offset, const std::vector<TResRegionEntry>& entries) {
    TRegionPlan plan;
    plan.Offset = offset;
    plan.Count = uint32_t(entries.size());
    uint32_t at = offset + plan.DirSize();
    for (const TResRegionEntry& e : entries) {
        if (e.Name && e.Name->size() > UINT16_MAX)
            throw EResError(SResourceNameTooLong);
        // The running offset is used before it is advanced, so it points at this name's length
        // count.
        plan.NameField.push_back(e.Name ? HighBit + at : e.Ordinal);
        at += e.NameSize;
        plan.NamedCount += e.Name ? 1 : 0;
    }
    // Data needs a second pass because the first data offset is known only after all names have
    // been counted.
    for (const TResRegionEntry& e : entries) {
        plan.DataAt.push_back(at);
        at += e.DataSize;
    }
    plan.Size = at - offset;
    plan.DirectoryOrder.resize(entries.size());
    std::iota(plan.DirectoryOrder.begin(), plan.DirectoryOrder.end(), 0u);
    // Sorts indexes only, so the offsets already planned stay valid. Named resources come first,
    // and equal keys keep their entry order.
    std::stable_sort(plan.DirectoryOrder.begin(), plan.DirectoryOrder.end(),
                     [&](uint32_t a, uint32_t b) {
                         const TResRegionEntry& x = entries[a];
                         const TResRegionEntry& y = entries[b];
                         if (bool(x.Name) != bool(y.Name))
                             return bool(x.Name);
                         if (!x.Name)
                             return x.Ordinal < y.Ordinal;
                         return win::CompareResourceNames(*x.Name, *y.Name) < 0;
                     });
    return plan;
}

// Writes a planned region; WriteData(i) writes the data of entry i. Every part must end where
// the plan put it, so a size reported before writing and the bytes written cannot part.
void WriteRegion(rtl::TStream& s, const TRegionPlan& plan,
                 const std::vector<TResRegionEntry>& entries, uint32_t timeStamp,
                 uint32_t sectionRva, const std::function<void(uint32_t)>& writeData) {
    // The stream position at which the section starts or would start. It is negative when a region
    // is written alone: with the stream at 0 and a plan offset of 0x5000 it is -0x5000, and
    // position 0x70 then checks as section offset 0x5070.
    const int64_t start = s.Position() - int64_t(plan.Offset);
    auto check = [&](uint32_t sectionOffset) {
        if (s.Position() - start != int64_t(sectionOffset))
            throw EResError(SRegionNotAsPlanned);
    };
    WriteDirHeader(s, timeStamp, plan.NamedCount, uint16_t(plan.Count - plan.NamedCount));
    // Only these entries are written in sorted order; each still points to the language directory
    // of its own index.
    for (uint32_t i : plan.DirectoryOrder)
        WriteDirEntry(s, plan.NameField[i], HighBit + plan.LanguageDirAt(i));
    for (uint32_t i = 0; i < plan.Count; ++i) {
        WriteDirHeader(s, timeStamp, 0, 1);
        // Name 0 is the neutral language. The offset goes without the high bit because it leads to
        // a data entry and not to another directory.
        WriteDirEntry(s, 0, plan.DataEntryAt(i));
    }
    // Data entries hold RVAs, unlike the directories, so the section's RVA is added to the section
    // offset.
    for (uint32_t i = 0; i < plan.Count; ++i)
        WriteDataEntry(s, sectionRva + plan.DataAt[i], entries[i].DataSize);
    check(plan.Offset + plan.DirSize());
    for (const TResRegionEntry& e : entries)
        if (e.Name)
            WriteLengthCounted(s, *e.Name);
    for (uint32_t i = 0; i < plan.Count; ++i) {
        // Catches a wrong name size before the first data and a wrong data size before the next
        // resource.
        check(plan.DataAt[i]);
        writeData(i);
    }
    check(plan.Offset + plan.Size);
}

// A string-table block number from a resource name; the text of a named one is converted,
// so a name that is not a number ends the load with the conversion error.
uint32_t StringBlockNumber(const UnicodeString& name, void (*fail)()) {
    // The range check comes before the narrowing cast. fail must throw, or an invalid number would
    // be returned; the callers pass the error that suits their source.
    int64_t n = rtl::StrToInt(name);
    if (n < 1 || n > int64_t(MaxStringBlock))
        fail();
    return uint32_t(n);
}

[[noreturn]] void FailImage() {
    throw EExeError(SUnrecognizedFileFormat);
}
[[noreturn]] void FailResFile() {
    throw EResError(SInvalidFileFormat);
}

// The resources of one image hold at most the image's bytes. Entries may share their data, so
// without this count a small image could make a load copy its data without end.
class TLoadBudget {
  public:
    TLoadBudget(uint64_t limit, void (*fail)()) : left_(limit), fail_(fail) {}
    void Take(uint64_t bytes) {
        // Compared before subtracting, so the unsigned remainder cannot wrap around. A take of
        // exactly the rest is allowed.
        if (bytes > left_)
            fail_();
        left_ -= bytes;
    }

  private:
    uint64_t left_;
    void (*fail_)();
};

} // namespace

// --- time stamps

uint32_t GetTimeDateStamp(double localSeconds) {
    // 1969-12-31 16:00:00 is eight hours before the start of 1970.
    return uint32_t(int64_t(std::llround(localSeconds + 8 * 3600.0)));
}

double LocalNowSeconds() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Gives the local wall clock as seconds since 1970: at UTC+1 a system time of 1000 becomes
    // 4600, and GetTimeDateStamp makes 33400 of it.
    return double(now) + double(local.tm_gmtoff);
}

// Each call asks the clock again. A LocalNow that returns a constant gives all headers of an image
// the same stamp and makes the output repeatable.
uint32_t TResProcessor::TimeStamp() const {
    return GetTimeDateStamp(LocalNow ? LocalNow() : LocalNowSeconds());
}

uint32_t TResBlock::TimeStamp() const {
    return parent_ ? parent_->TimeStamp() : GetTimeDateStamp(LocalNowSeconds());
}

uint32_t TResBlock::SectionRVA() const {
    // The parent's value changes while UpdateResources writes for a loaded module; a block without
    // a parent assumes the DLL layout.
    return parent_ ? parent_->SectionRVA() : DLLSectionRVA;
}

// --- string groups

TResStringGroup::TResStringGroup(TResString* parent, int32_t groupId)
    : parent_(parent), groupId_(groupId) {
    // -1 marks a free slot, because 0 is a valid string id.
    std::fill(std::begin(slots_), std::end(slots_), -1);
}

int TResStringGroup::Count() const {
    return int(
        std::count_if(std::begin(slots_), std::end(slots_), [](int32_t id) { return id >= 0; }));
}

// Each of the 16 slots costs its 2-byte count even when free: a group holding only "Hi" takes 32 +
// 4 = 36 bytes. This must match what WriteData writes, or WriteRegion raises.
uint32_t TResStringGroup::GetSize() const {
    uint32_t size = 0;
    for (int32_t id : slots_) {
        size += 2;
        if (id >= 0)
            size += uint32_t(2 * parent_->ItemById(id)->Data().size());
    }
    return size;
}

void TResStringGroup::WriteData(rtl::TStream& stream) const {
    // A string has no stored id in the format; its place among the 16 slots gives it. Free slots
    // must therefore be written as zero counts.
    for (int32_t id : slots_) {
        if (id < 0)
            stream.WriteU16(0);
        else
            WriteLengthCounted(stream, parent_->ItemById(id)->Data());
    }
}

// --- string block

std::vector<TResRegionEntry> TResString::RegionEntries() const {
    std::vector<TResRegionEntry> entries;
    // Groups are stored as numbered resources under their group id. Entry i belongs to groups_[i],
    // which SaveBufToStream relies on.
    for (const auto& g : groups_)
        entries.push_back(TResRegionEntry{nullptr, 0, uint32_t(g->GroupId()), g->GetSize()});
    return entries;
}

uint32_t TResString::GetDirSize() {
    return PlanRegion(0, RegionEntries()).DirSize();
}

uint32_t TResString::GetSize() {
    return PlanRegion(0, RegionEntries()).Size;
}

void TResString::SaveBufToStream(rtl::TStream& stream, uint32_t offset) {
    // The entries are built once and used for both planning and writing, so their indexes and
    // sizes agree.
    const std::vector<TResRegionEntry> entries = RegionEntries();
    WriteRegion(stream, PlanRegion(offset, entries), entries, TimeStamp(), SectionRVA(),
                [&](uint32_t i) { groups_[i]->WriteData(stream); });
}

void TResString::SaveToResStream(rtl::TStream& stream) {
    for (const auto& group : groups_) {
        // The header is 0x20 bytes: two sizes (8), type (4), name (4) and tail (16). Its size does
        // not count the padding after the data.
        WriteResEntryStart(stream, group->GetSize(), 0x20);
        WriteResOrdinal(stream, win::V_RT_STRING_ORDINAL);
        WriteResOrdinal(stream, uint16_t(group->GroupId()));
        WriteResEntryTail(stream);
        group->WriteData(stream);
        PadToFour(stream);
    }
}

// Reverses the grouping: block 7, slot 4 is id 6 * 16 + 4 = 100. Empty slots are skipped, since
// the format cannot tell an empty string from a missing one. Add ignores an id that is already
// present, so the first one stays.
void TResString::AddBlockSlots(uint32_t blockNumber, const std::vector<UnicodeString>& slots) {
    for (size_t i = 0; i < slots.size() && i < 16; ++i)
        if (!slots[i].empty())
            Add(int32_t((blockNumber - 1) * 16 + i), slots[i]);
}

void TResString::GetFromPEReader(TPEResourceList& list) {
    Clear();
    TLoadBudget budget(list.Reader().ImageSize(), FailImage);
    for (int i = 0; i < list.Count(); ++i) {
        TPEResourceItem* item = list.GetResourceItem(i);
        // Charged before the strings are read and copied, so that an excess ends the load first.
        budget.Take(item->Size());
        uint32_t block = StringBlockNumber(item->Name(), FailImage);
        AddBlockSlots(block, win::ReadStringBlockSlots(item->RawData(), item->Size()));
    }
}

void TResString::GetFromResReader(TResReader& reader) {
    Clear();
    for (int i = 0; i < reader.EntryCount(); ++i) {
        TResEntry* e = reader.GetEntry(i);
        if (!e->ResType.IsOrdinal || e->ResType.Ordinal != rtString)
            continue;
        // Conversion and range errors end the load, and this block is by then already cleared; the
        // set is protected by loading into a new block.
        uint32_t block = StringBlockNumber(e->ResName.Text(), FailResFile);
        AddBlockSlots(block, win::ReadStringBlockSlots(e->DataPointer, e->DataSize));
    }
}

void TResString::Clear() {
    groups_.clear();
    items_.clear();
}

// Keeps items_ sorted by id, as the binary searches require, and creates the group when its first
// string arrives. An id outside 0 to 65535 or already present changes nothing and gives -1.
int TResString::Add(int32_t id, const UnicodeString& data) {
    if (id < 0 || id > 0xFFFF)
        return -1;
    auto at = std::lower_bound(items_.begin(), items_.end(), id,
                               [](const auto& item, int32_t v) { return item->Id() < v; });
    if (at != items_.end() && (*at)->Id() == id)
        return -1;
    // Group ids start at 1: id 100 goes to group 7, slot 100 - 96 = 4.
    int32_t groupId = id / 16 + 1;
    auto g = std::lower_bound(groups_.begin(), groups_.end(), groupId,
                              [](const auto& group, int32_t v) { return group->GroupId() < v; });
    if (g == groups_.end() || (*g)->GroupId() != groupId)
        g = groups_.insert(g, std::make_unique<TResStringGroup>(this, groupId));
    (*g)->SetSlot(id - (groupId - 1) * 16, id);
    // The index is taken before the insertion, which invalidates the iterator.
    int index = int(at - items_.begin());
    items_.insert(at, std::make_unique<TResStringItem>(id, data));
    return index;
}

// Slots hold ids and not indexes, so removing an item does not disturb the slots of the others.
// The id is read first because both the group and the item depend on it.
void TResString::Delete(int index) {
    if (index < 0 || size_t(index) >= items_.size())
        rtl::RaiseListIndexError(index);
    int32_t id = items_[size_t(index)]->Id();
    int g = IndexOfGroupID(id / 16 + 1);
    if (g >= 0) {
        TResStringGroup* group = groups_[size_t(g)].get();
        group->SetSlot(id - (group->GroupId() - 1) * 16, -1);
        // An empty group is dropped at once, so no resource of 16 empty slots is written.
        if (group->Count() == 0)
            groups_.erase(groups_.begin() + g);
    }
    items_.erase(items_.begin() + index);
}

void TResString::DeleteByID(int32_t id) {
    int index = IndexOfID(id);
    if (index >= 0)
        Delete(index);
}

int TResString::IndexOfData(const UnicodeString& data) const {
    // items_ is sorted by id and not by text, so this is a linear, case-sensitive search; among
    // equal texts the lowest id wins.
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->Data() == data)
            return int(i);
    return -1;
}

int TResString::IndexOfID(int32_t id) const {
    auto at = std::lower_bound(items_.begin(), items_.end(), id,
                               [](const auto& item, int32_t v) { return item->Id() < v; });
    return at != items_.end() && (*at)->Id() == id ? int(at - items_.begin()) : -1;
}

int TResString::IndexOfGroupID(int32_t groupId) const {
    auto at = std::lower_bound(groups_.begin(), groups_.end(), groupId,
                               [](const auto& g, int32_t v) { return g->GroupId() < v; });
    return at != groups_.end() && (*at)->GroupId() == groupId ? int(at - groups_.begin()) : -1;
}

TResStringItem* TResString::Items(int index) const {
    // Out-of-range indexes give null and not an error, so the -1 of a failed search can be passed
    // straight in, as ItemById does.
    return index >= 0 && size_t(index) < items_.size() ? items_[size_t(index)].get() : nullptr;
}

TResStringGroup* TResString::Groups(int index) const {
    return index >= 0 && size_t(index) < groups_.size() ? groups_[size_t(index)].get() : nullptr;
}

TResStringItem* TResString::ItemById(int32_t id) const {
    return Items(IndexOfID(id));
}
TResStringGroup* TResString::GroupById(int32_t groupId) const {
    return Groups(IndexOfGroupID(groupId));
}

// --- RCDATA items

uint16_t TResRCDataItem::Ordinal() const {
    // The number is kept as text and converted on demand. Text that is not a number from 0 to
    // 65535 raises EConvertError, so such an item cannot be written as a numbered one.
    int32_t value;
    if (!rtl::TryStrToInt(name_, value) || value < 0 || value > 0xFFFF)
        throw rtl::EConvertError(rtl::Format(rtl::SInvalidInteger, {name_}));
    return uint16_t(value);
}

void TResRCDataItem::LoadFromStream(rtl::TStream& source) {
    data_.Clear();
    data_.CopyFrom(source, 0);
}

void TResRCDataItem::SaveToStream(rtl::TStream& dest) {
    // Writes the whole buffer from its start, wherever data_ is positioned.
    dest.WriteBuffer(data_.Memory(), data_.Size());
}

void TResRCDataItem::LoadFromFile(const UnicodeString& fileName) {
    data_.LoadFromFile(fileName);
}
void TResRCDataItem::SaveToFile(const UnicodeString& fileName) {
    data_.SaveToFile(fileName);
}

void TResRCDataItem::LoadComponent(vcl::TComponent* instance) {
    // The direction is seen from the item: loading writes the component into data_, and
    // SaveComponent reads data_ back into the component.
    vcl::WriteComponent(data_, instance);
}

void TResRCDataItem::SaveComponent(vcl::TComponent* instance) {
    vcl::ReadComponent(data_, instance);
}

// --- RCDATA block

std::vector<TResRegionEntry> TResRCData::RegionEntries() const {
    std::vector<TResRegionEntry> entries;
    for (const auto& item : items_) {
        TResRegionEntry e;
        if (item->IsNumber()) {
            e.Ordinal = item->Ordinal();
        } else {
            // The entry points at the item's own name, so items_ must not change until the region
            // is written.
            e.Name = &item->Name();
            e.NameSize = item->GetNameSize();
        }
        e.DataSize = item->GetSize();
        entries.push_back(e);
    }
    return entries;
}

uint32_t TResRCData::GetDirSize() {
    return PlanRegion(0, RegionEntries()).DirSize();
}

uint32_t TResRCData::GetSize() {
    return PlanRegion(0, RegionEntries()).Size;
}

void TResRCData::SaveBufToStream(rtl::TStream& stream, uint32_t offset) {
    // Entry i describes items_[i]; the plan sorts the directory only, so the callback can use the
    // same index.
    const std::vector<TResRegionEntry> entries = RegionEntries();
    WriteRegion(stream, PlanRegion(offset, entries), entries, TimeStamp(), SectionRVA(),
                [&](uint32_t i) { items_[i]->SaveBufToStream(stream); });
}

void TResRCData::SaveToResStream(rtl::TStream& stream) {
    for (const auto& item : items_) {
        // A numbered item keeps its ordinal name, so that it is found by number again.
        if (item->IsNumber()) {
            // Converted before anything is written, so an unusable number does not leave half an
            // entry in the stream.
            uint16_t ordinal = item->Ordinal();
            WriteResEntryStart(stream, item->GetSize(), 0x20);
            WriteResOrdinal(stream, win::V_RT_RCDATA_ORDINAL);
            WriteResOrdinal(stream, ordinal);
        } else {
            // Name and terminator rounded up to four bytes: "AB" needs 6 and gets 8. The other 28
            // bytes are the two sizes (8), the type (4) and the tail (16), so the header is 36
            // bytes.
            uint32_t nameBytes = RoundUpTo(uint32_t(2 * item->Name().size() + 2), 4);
            WriteResEntryStart(stream, item->GetSize(), nameBytes + 28);
            WriteResOrdinal(stream, win::V_RT_RCDATA_ORDINAL);
            stream.WriteBuffer(item->Name().data(), int64_t(item->Name().size() * 2));
            // Writes the terminator and the padding together; for "AB" that is 8 - 4 = 4 zero
            // bytes.
            WriteZeros(stream, nameBytes - 2 * item->Name().size());
        }
        WriteResEntryTail(stream);
        item->SaveToStream(stream);
        PadToFour(stream);
    }
}

void TResRCData::GetFromPEReader(TPEResourceList& list) {
    Clear();
    TLoadBudget budget(list.Reader().ImageSize(), FailImage);
    for (int i = 0; i < list.Count(); ++i) {
        TPEResourceItem* source = list.GetResourceItem(i);
        // Resource numbers are 16-bit; a larger one could not be written out again.
        if (source->NameIsNumber() && source->DirEntry().Name > 0xFFFF)
            FailImage();
        TResRCDataItem* item = Add(source->Name(), source->NameIsNumber());
        uint32_t size = source->Size();
        // The size is charged before the bytes are copied, since several entries may point to the
        // same data.
        budget.Take(size);
        item->Data().WriteBuffer(source->RawData(), size);
    }
}

void TResRCData::GetFromResReader(TResReader& reader) {
    Clear();
    for (int i = 0; i < reader.EntryCount(); ++i) {
        TResEntry* e = reader.GetEntry(i);
        if (!e->ResType.IsOrdinal || e->ResType.Ordinal != rtRCData)
            continue;
        // An ordinal name stays a number, so that writing the set again keeps it.
        TResRCDataItem* item = Add(e->ResName.Text(), e->ResName.IsOrdinal);
        item->Data().WriteBuffer(e->DataPointer, e->DataSize);
    }
}

// Appends without looking for duplicates, unlike the string block's Add. The returned item belongs
// to the block and is valid until it is deleted or the block is cleared.
TResRCDataItem* TResRCData::Add(const UnicodeString& name, bool isNumber) {
    items_.push_back(std::make_unique<TResRCDataItem>(name, isNumber));
    return items_.back().get();
}

void TResRCData::Delete(int index) {
    if (index < 0 || size_t(index) >= items_.size())
        rtl::RaiseListIndexError(index);
    items_.erase(items_.begin() + index);
}

void TResRCData::DeleteByName(const UnicodeString& name) {
    int index = IndexOfName(name);
    if (index >= 0)
        Delete(index);
}

// Ignores case and does not tell a numbered item from a named one with the same text; the first
// match wins.
int TResRCData::IndexOfName(const UnicodeString& name) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (rtl::SameText(items_[i]->Name(), name))
            return int(i);
    return -1;
}

TResRCDataItem* TResRCData::ItemByName(const UnicodeString& name) const {
    return Items(IndexOfName(name));
}

TResRCDataItem* TResRCData::Items(int index) const {
    return index >= 0 && size_t(index) < items_.size() ? items_[size_t(index)].get() : nullptr;
}

// --- the set

TResBlock* TResProcessor::Items(int index) const {
    return index >= 0 && size_t(index) < blocks_.size() ? blocks_[size_t(index)].get() : nullptr;
}

TResBlock* TResProcessor::GetItemByType(TVResourceType type) const {
    // With several blocks of one type only the first is found.
    for (const auto& block : blocks_)
        if (block->GetResourceType() == type)
            return block.get();
    return nullptr;
}

TResBlock* TResProcessor::AddBlock(std::unique_ptr<TResBlock> block) {
    // The parent supplies the time stamp and section RVA, so it is set on every block that enters
    // the set.
    block->SetParent(this);
    blocks_.push_back(std::move(block));
    return blocks_.back().get();
}

void TResProcessor::DeleteBlock(int index) {
    if (index < 0 || size_t(index) >= blocks_.size())
        rtl::RaiseListIndexError(index);
    blocks_.erase(blocks_.begin() + index);
}

uint32_t TResProcessor::GetSectionSize() {
    // The root directory has one 8-byte entry per block, so two blocks add 16 + 16 = 32 bytes to
    // their own sizes. CreateDLLStream places the regions by the same sum.
    uint32_t size = DirHeaderSize + DirEntrySize * uint32_t(blocks_.size());
    for (const auto& block : blocks_)
        size += block->GetSize();
    return size;
}

// Drops the old blocks, so pointers obtained from Items or GetItemByType are invalid afterwards.
void TResProcessor::ReplaceBlocks(std::vector<std::unique_ptr<TResBlock>> blocks) {
    blocks_.clear();
    for (auto& block : blocks)
        AddBlock(std::move(block));
}

void TResProcessor::LoadFromReader(TPEReader& reader) {
    // The blocks are built aside, so that a load that fails leaves the set as it was.
    std::vector<std::unique_ptr<TResBlock>> blocks;
    TPEResourceList* root = reader.Resources();
    for (int i = 0; i < root->Count(); ++i) {
        TPEResourceItem* item = root->GetResourceItem(i);
        // Only the numbered types stand for the standard ones: a type named "String" by text
        // is some other resource.
        if (!item->NameIsNumber())
            continue;
        // For a numbered root entry the name comes from the type table, so "String" means type 6
        // and "RCData" type 10. Other types are left out and will not be in an image written from
        // this set.
        UnicodeString name = item->Name();
        std::unique_ptr<TResBlock> block;
        if (name == u"String")
            block = std::make_unique<TResString>(this);
        else if (name == u"RCData")
            block = std::make_unique<TResRCData>(this);
        else
            continue;
        block->GetFromPEReader(*item->List());
        blocks.push_back(std::move(block));
    }
    // Taken over only after all blocks have loaded; it decides which header form SaveDLLHeaders
    // writes.
    is64Bit_ = reader.Is64Bit();
    ReplaceBlocks(std::move(blocks));
}

void TResProcessor::LoadPEFile(const UnicodeString& fileName) {
    auto reader = TPEReader::CreateImage(fileName);
    LoadFromReader(*reader);
}

void TResProcessor::LoadPEStream(rtl::TStream& stream) {
    auto reader = TPEReader::CreateFromStream(stream);
    LoadFromReader(*reader);
}

// A resource file says nothing about bitness, so is64Bit_ keeps its earlier value. Each type is
// gathered by its own pass over the entries.
void TResProcessor::LoadResFile(const UnicodeString& fileName) {
    auto reader = TResReader::CreateImage(fileName);
    std::vector<std::unique_ptr<TResBlock>> blocks;
    auto strings = std::make_unique<TResString>(this);
    strings->GetFromResReader(*reader);
    auto data = std::make_unique<TResRCData>(this);
    data->GetFromResReader(*reader);
    // An empty block is not kept, as it would add a type directory without resources.
    if (strings->GetCount() > 0)
        blocks.push_back(std::move(strings));
    if (data->GetCount() > 0)
        blocks.push_back(std::move(data));
    ReplaceBlocks(std::move(blocks));
}

// Adds one resource of a loaded module to the block. It returns true even when a resource is
// skipped, because false would end the enumeration and lose the rest.
bool EnumResourceNamesCallback(win::HMODULE module, const TResId& type, const TResId& name,
                               TResBlock* block) {
    win::HRSRC found = win::FindResource(module, name, type);
    if (!found)
        return true;
    win::HGLOBAL loaded = win::LoadResource(module, found);
    if (!loaded)
        return true;
    const auto* bytes = static_cast<const uint8_t*>(win::LockResource(loaded));
    if (!bytes)
        return true;
    uint32_t size = win::SizeofResource(module, found);
    if (auto* strings = dynamic_cast<TResString*>(block)) {
        // Checked here so that an odd name is skipped, whereas the image and file loads fail on
        // one.
        if (!name.IsOrdinal || name.Ordinal < 1 || name.Ordinal > MaxStringBlock)
            return true;
        strings->AddBlockSlots(name.Ordinal, win::ReadStringBlockSlots(bytes, size));
    } else if (auto* data = dynamic_cast<TResRCData*>(block)) {
        if (name.IsOrdinal)
            return true; // only resources named by text are taken
        data->Add(name.Name, false)->Data().WriteBuffer(bytes, size);
    }
    return true;
}

bool TestEnumProc(win::HMODULE, const char*, const char*, intptr_t) {
    return true;
}

void TResProcessor::LoadFromModule(win::HMODULE module) {
    // Resources are read from the module now serving as this module's resource source, which can
    // be an installed language DLL.
    win::HMODULE resources = win::FindResourceHInstance(module);
    std::vector<std::unique_ptr<TResBlock>> blocks;
    auto strings = std::make_unique<TResString>(this);
    auto data = std::make_unique<TResRCData>(this);
    // One budget covers both enumerations and is captured by reference, so it must live until both
    // are done.
    TLoadBudget budget(win::MaxModuleImage, FailImage);
    auto callback = [&budget](TResBlock* block) {
        return [block, &budget](win::HMODULE m, const TResId& type, const TResId& name) {
            // Charged before the shared callback copies anything.
            budget.Take(win::SizeofResource(m, win::FindResource(m, name, type)));
            return EnumResourceNamesCallback(m, type, name, block);
        };
    };
    win::EnumResourceNames(resources, TResId::Of(win::V_RT_STRING_ORDINAL),
                           callback(strings.get()));
    win::EnumResourceNames(resources, TResId::Of(win::V_RT_RCDATA_ORDINAL), callback(data.get()));
    if (strings->GetCount() > 0)
        blocks.push_back(std::move(strings));
    if (data->GetCount() > 0)
        blocks.push_back(std::move(data));
    // A loaded module has the bitness of the running process, so the pointer size answers the
    // question.
    is64Bit_ = sizeof(void*) == 8;
    ReplaceBlocks(std::move(blocks));
}

void TResProcessor::SaveResStream(rtl::TStream& stream) {
    // A 32-bit resource file opens with an empty entry: 8 bytes of sizes, two zero ordinals of 4
    // bytes each and 16 zero bytes, 32 in all.
    WriteResEntryStart(stream, 0, ResFileEmptyEntrySize);
    WriteResOrdinal(stream, 0);
    WriteResOrdinal(stream, 0);
    WriteZeros(stream, 16);
    for (const auto& block : blocks_)
        block->SaveToResStream(stream);
}

void TResProcessor::CreateResFile(const UnicodeString& fileName) {
    // The file is composed in memory first, so an error while composing leaves an existing file as
    // it was.
    rtl::TMemoryStream memory;
    SaveResStream(memory);
    rtl::WriteFileAtomic(fileName, memory.Bytes());
}

void TResProcessor::SaveDLLHeaders(rtl::TStream& stream) {
    // Needs the blocks in their final state, because the sizes in the headers are fixed here
    // before any resource is written.
    uint32_t sectionSize = GetSectionSize();
    uint32_t rawSize = RoundUpTo(sectionSize, DLLFileAlignment);
    uint32_t headersSize = RoundUpTo(GetHeaderSize(), DLLFileAlignment);
    // The image in memory reaches to the end of the resource section.
    uint32_t imageSize = RoundUpTo(DLLSectionRVA + sectionSize, DLLSectionAlignment);

    dosHeader_ = {};
    dosHeader_.e_magic = win::V_IMAGE_DOS_SIGNATURE;
    dosHeader_.e_cblp = 0x0050;
    dosHeader_.e_cp = 0x0002;
    dosHeader_.e_cparhdr = 0x0004;
    dosHeader_.e_minalloc = 0x000F;
    dosHeader_.e_maxalloc = 0xFFFF;
    dosHeader_.e_sp = 0x00B8;
    dosHeader_.e_lfarlc = 0x0040;
    dosHeader_.e_ovno = 0x001A;
    // The PE signature must start at this offset, so the 64-byte DOS header and the stub together
    // have to fill 0x100 bytes.
    dosHeader_.e_lfanew = 0x100;

    static const uint8_t stubCode[16] = {0xBA, 0x10, 0x00, 0x0E, 0x1F, 0xB4, 0x09, 0xCD,
                                         0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21, 0x90, 0x90};
    static const char stubText[] = "This program must be run under Win32";
    static const uint8_t stubEnd[4] = {0x0D, 0x0A, 0x24, 0x37};
    std::memset(dosStub_, 0, sizeof dosStub_);
    std::memcpy(dosStub_, stubCode, sizeof stubCode);
    // The text is copied without its terminator: 16 + 36 = 52 is where the ending bytes go.
    std::memcpy(dosStub_ + 16, stubText, 36);
    std::memcpy(dosStub_ + 52, stubEnd, sizeof stubEnd);

    V_IMAGE_FILE_HEADER file{};
    file.Machine = DLLMachine;
    file.NumberOfSections = 1;
    file.TimeDateStamp = TimeStamp();
    file.SizeOfOptionalHeader = uint16_t(is64Bit_ ? sizeof(win::V_IMAGE_OPTIONAL_HEADER64)
                                                  : sizeof(win::V_IMAGE_OPTIONAL_HEADER));
    file.Characteristics = DLLFileCharacteristics;

    // Generic because the 32-bit and 64-bit headers share these field names but differ in type and
    // layout. Fields not set here or below stay zero, among them the entry point, as the image
    // carries no code.
    auto fillCommon = [&](auto& h, uint16_t magic) {
        h.Magic = magic;
        h.MajorLinkerVersion = DLLLinkerVersion;
        h.MinorLinkerVersion = 0;
        h.SectionAlignment = DLLSectionAlignment;
        h.FileAlignment = DLLFileAlignment;
        h.MajorOperatingSystemVersion = DLLSystemVersion;
        h.MajorImageVersion = DLLSystemVersion;
        h.MajorSubsystemVersion = DLLSubsystemVersion;
        h.SizeOfImage = imageSize;
        h.SizeOfHeaders = headersSize;
        h.Subsystem = DLLSubsystem;
        h.DllCharacteristics = DLLDllCharacteristics;
        h.SizeOfStackReserve = DLLStackReserve;
        h.SizeOfStackCommit = DLLStackCommit;
        h.SizeOfHeapReserve = DLLHeapReserve;
        h.SizeOfHeapCommit = DLLHeapCommit;
        h.NumberOfRvaAndSizes = win::V_IMAGE_NUMBEROF_DIRECTORY_ENTRIES;
        h.DataDirectory[win::V_IMAGE_DIRECTORY_ENTRY_RESOURCE].VirtualAddress = DLLSectionRVA;
        h.DataDirectory[win::V_IMAGE_DIRECTORY_ENTRY_RESOURCE].Size = rawSize;
    };
    ntHeaders_ = {};
    ntHeaders_.Signature = win::V_IMAGE_NT_SIGNATURE;
    ntHeaders_.FileHeader = file;
    fillCommon(ntHeaders_.OptionalHeader, win::V_IMAGE_NT_OPTIONAL_HDR32_MAGIC);
    ntHeaders_.OptionalHeader.ImageBase = uint32_t(DLLImageBase);
    // Both variants are filled each time, but only the one chosen by is64Bit_ is written.
    ntHeaders64_ = {};
    ntHeaders64_.Signature = win::V_IMAGE_NT_SIGNATURE;
    ntHeaders64_.FileHeader = file;
    fillCommon(ntHeaders64_.OptionalHeader, win::V_IMAGE_NT_OPTIONAL_HDR64_MAGIC);
    ntHeaders64_.OptionalHeader.ImageBase = DLLImageBase;

    sectionHeader_ = {};
    // Five characters without a terminator; the rest of the 8-byte name is already zero. TPEReader
    // finds the section by this name.
    std::memcpy(sectionHeader_.Name, ".rsrc", 5);
    // The memory size is the exact one, while the size in the file includes the padding that
    // CreateDLLStream writes at the end.
    sectionHeader_.VirtualSize = sectionSize;
    sectionHeader_.VirtualAddress = DLLSectionRVA;
    sectionHeader_.SizeOfRawData = rawSize;
    sectionHeader_.PointerToRawData = headersSize;
    sectionHeader_.Characteristics = DLLSectionCharacteristics;

    stream.WriteBuffer(&dosHeader_, sizeof dosHeader_);
    stream.WriteBuffer(dosStub_, sizeof dosStub_);
    if (is64Bit_)
        stream.WriteBuffer(&ntHeaders64_, sizeof ntHeaders64_);
    else
        stream.WriteBuffer(&ntHeaders_, sizeof ntHeaders_);
    stream.WriteBuffer(&sectionHeader_, sizeof sectionHeader_);
    // Fills up to PointerToRawData, so the next byte written is the first of the resource section.
    WriteZeros(stream, headersSize - GetHeaderSize());
}

// Writes the headers, the root directory, the block regions and the final padding in one forward
// pass, without seeking back. This works because all sizes are computed beforehand.
void TResProcessor::CreateDLLStream(rtl::TStream& stream, const TProgressFunc& progress) {
    uint32_t n = uint32_t(blocks_.size());
    // One step for the headers, one per root entry, one per region and one for the padding: two
    // blocks make 6.
    int total = int(2 * n + 2);
    int step = 0;
    auto report = [&] {
        ++step;
        if (progress)
            progress(step, total);
    };
    uint32_t sectionSize = GetSectionSize();
    // Set before any block writes, since data entries are built from this RVA.
    sectionRVA_ = DLLSectionRVA;
    SaveDLLHeaders(stream);
    report();

    // Root entries in ascending type order, as look-ups expect; regions stay in block order.
    std::vector<uint32_t> offsets(n);
    // Regions start behind the root directory, at 32 for two blocks. The final value equals
    // sectionSize.
    uint32_t at = DirHeaderSize + DirEntrySize * n;
    for (uint32_t i = 0; i < n; ++i) {
        offsets[i] = at;
        at += blocks_[i]->GetSize();
    }
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return blocks_[a]->GetResourceType() < blocks_[b]->GetResourceType();
    });
    WriteDirHeader(stream, TimeStamp(), 0, uint16_t(n));
    for (uint32_t i : order) {
        // The high bit marks the offset as that of a subdirectory, here the block's name
        // directory.
        WriteDirEntry(stream, uint32_t(blocks_[i]->GetResourceType()) & 0x7F, HighBit + offsets[i]);
        report();
    }
    for (uint32_t i = 0; i < n; ++i) {
        // WriteRegion takes this offset as the current place in the section, so regions must
        // follow in exactly the order in which the offsets were given.
        blocks_[i]->SaveBufToStream(stream, offsets[i]);
        report();
    }
    // Brings the section to the SizeOfRawData given in the headers; an already aligned section
    // gets nothing.
    WriteZeros(stream, RoundUpTo(sectionSize, DLLFileAlignment) - sectionSize);
    report();
}

// Redirects the string and RCDATA types of a loaded module to new regions built from this set. The
// old directories stay in memory, and only the root entry's offset changes. A module without
// resources, or a type without a block, is left alone.
void TResProcessor::UpdateResources(win::HMODULE module) {
    uint32_t dirSize = 0;
    auto* dir = static_cast<uint8_t*>(win::ImageDirectoryEntryToData(
        module, true, win::V_IMAGE_DIRECTORY_ENTRY_RESOURCE, dirSize));
    if (!dir)
        return;
    // The space starts at the mapped directory itself, so the walker's offsets can be added to dir
    // directly.
    win::TPEResourceSpace space{dir, dirSize, 0, 0};
    win::TPEResourceWalker walker(space);
    win::TPEResDirectory root;
    try {
        root = walker.Root();
    } catch (const win::EPEImage& fault) {
        RaiseExeError(fault);
    }
    uint32_t dirRva = uint32_t(dir - reinterpret_cast<uint8_t*>(module));
    // Only the numbered root entries can be the string or RCDATA types.
    for (int i = root.NamedCount; i < root.Count(); ++i) {
        win::TPEResEntry entry = walker.Entry(root, i); // inside the checked directory
        if (entry.Name != rtString && entry.Name != rtRCData)
            continue;
        TResBlock* block = GetItemByType(TVResourceType(entry.Name));
        if (!block)
            continue;
        // The buffer is sized before writing; WriteRegion's last check ensures that the region
        // fills exactly this many bytes.
        uint32_t size = block->GetSize();
        auto* buffer = static_cast<uint8_t*>(win::ModuleAlloc(module, size));
        // A region that cannot be placed above the directory within 31 bits leaves the module
        // unchanged.
        if (!buffer || buffer < dir || uint64_t(buffer - dir) > 0x7FFFFFFFull)
            continue;
        // The region is planned as if the section reached up to the buffer. With dirRva 0x5000 and
        // delta 0x20000, data 0x70 bytes into the region has section offset 0x20070 and RVA
        // 0x25070, its true distance from the module's base.
        uint32_t delta = uint32_t(buffer - dir);
        rtl::TMemoryStream region;
        // Data RVAs are made for the module's own resource RVA.
        sectionRVA_ = dirRva;
        try {
            block->SaveBufToStream(region, delta);
        } catch (...) {
            // Restored on failure too, or a later write for a DLL would carry this module's RVA.
            sectionRVA_ = DLLSectionRVA;
            throw;
        }
        sectionRVA_ = DLLSectionRVA;
        // The region is complete in the module's memory before the root entry points to it, so a
        // look-up does not meet a half-written directory.
        std::memcpy(buffer, region.Memory(), size_t(region.Size()));
        uint8_t* slot = dir + entry.EntryOffset;
        uint32_t oldProtect = 0;
        // The 8 bytes are the whole root entry, whose page is normally read-only. On failure the
        // entry still points to the old resources.
        if (!win::VirtualProtect(slot, 8, win::PAGE_READWRITE, oldProtect))
            win::RaiseModuleError(win::ModuleLastError());
        uint32_t target = HighBit + delta;
        // Bytes 4 to 7 are the entry's offset field; the type number in the first four stays.
        std::memcpy(slot + 4, &target, 4);
        uint32_t ignored = 0;
        // Puts the page's earlier protection back; the previous value returned here is not needed.
        win::VirtualProtect(slot, 8, oldProtect, ignored);
    }
}

} // namespace idiomatix
