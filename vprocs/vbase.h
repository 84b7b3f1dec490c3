#pragma once
// The table engine: one table kept in a table file (header, field descriptors, fixed-size
// record slots) and a memo file (variable-length values in chains of blocks), typed field
// access, value comparison and an in-memory index built in the background.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Types.h"
#include "vprocs/VUtils.h"

struct UCollator;

namespace vprocs {

namespace vbase_detail {
class TVJournal;
}

using rtl::AnsiString;
using rtl::UnicodeString;

// Damaged table and memo files raise it with the offset and the name of the check that
// refused them; other failures carry offset 0 and no name.
class EVBaseError : public rtl::EFormatError {
  public:
    using EFormatError::EFormatError;
};

// ---------------------------------------------------------------- enumerations

enum TVDataType : uint8_t {
    dtUnknown = 0,
    dtString = 1,
    dtSmallint = 2,
    dtInteger = 3,
    dtWord = 4,
    dtBoolean = 5,
    dtFloat = 6,
    dtCurrency = 7,
    dtDate = 8,
    dtTime = 9,
    dtDateTime = 10,
    dtMemo = 11,
    dtWideString = 12,
    dtWideMemo = 13,
    dtAutoInc = 14,
    dtBlob = 15
};
inline constexpr int kLastDataType = dtBlob;

enum TVTableState : uint8_t { vtsBrowsing = 0, vtsInsert = 1, vtsEdit = 2, vtsEditDefaults = 3 };
enum TVLockType : uint8_t { ltRead = 0, ltWrite = 1 };
using TVLockTypes = rtl::TSet<TVLockType>;
enum TVTableCopyFlag : uint8_t { cfCopy = 0, cfAppend = 1, cfRestructure = 2 };
using TVTableCopyFlags = rtl::TSet<TVTableCopyFlag>;
enum TVLocateOption : uint8_t { vloCaseInsensitive = 0, vloPartialKey = 1, vloIgnoreAmpersand = 2 };
using TVLocateOptions = rtl::TSet<TVLocateOption>;

using TVProgressEvent =
    std::function<void(rtl::TObject* Sender, int Position, int MaxValue, bool& Stop)>;

// ---------------------------------------------------------------- file layouts

inline constexpr int kTableHeaderSize = 135;
inline constexpr int kFieldDescSize = 109;
inline constexpr int kRecHeaderSize = 18;
inline constexpr int kMemoHeaderSize = 61;
inline constexpr int kMemoBlockHeaderSize = 14;
inline constexpr uint16_t kTableVersion = 6;
inline constexpr int32_t kMemoVersion = 1;
inline constexpr uint16_t kFreeSlotAttribute = 0xFFFF;
inline constexpr int kFieldNameCapacity = 30;
inline constexpr int kTitleCapacity = 64;
inline constexpr int kDescriptionCapacity = 64;
inline constexpr int kDefaultMemoBlockSize = 256;
// Operations are safe against a killed process; syncing each to disk (against power loss)
// is a setting of the table, off unless asked for.
inline constexpr bool kDefaultSyncToDisk = false;
// Offsets of the fields that are read or written on their own, and of the last field of each
// record (whose end is the record's size).
inline constexpr int kReadLocksOffset = 131;
inline constexpr int kWriteLocksOffset = 133;
inline constexpr int kLockCountersSize = 4; // both counters, read and written together
static_assert(kWriteLocksOffset + 2 == kTableHeaderSize);
static_assert(kReadLocksOffset + kLockCountersSize == kTableHeaderSize);
inline constexpr int kFieldDescReservedOffset = 104;
static_assert(kFieldDescReservedOffset + 5 == kFieldDescSize);
inline constexpr int kRecPriorOffset = 10;
inline constexpr int kRecNextOffset = 14;
static_assert(kRecNextOffset + 4 == kRecHeaderSize);
inline constexpr int kMemoReservedOffset = 28;
static_assert(kMemoReservedOffset + 33 == kMemoHeaderSize);
inline constexpr int kBlockNextOffset = 10;
static_assert(kBlockNextOffset + 4 == kMemoBlockHeaderSize);

// Table header as in the file (parsed and written field by field, never as raw memory).
struct TVTableHeader {
    char Signature[3] = {'v', 't', 'b'};
    uint16_t Version = kTableVersion;
    int32_t Attribute = 0;
    AnsiString Title;
    int32_t RecCount = 0;
    int32_t TotalRecCount = 0;
    uint16_t RecSize = 0;
    uint16_t FieldCount = 0;
    int32_t FirstRec = 0;
    int32_t LastRec = 0;
    int32_t FirstEmpty = 0;
    int32_t LastEmpty = 0;
    int32_t DBVersion = 1;
    int32_t InfoBlock = 0;
    int32_t LastID = 0;
    uint16_t ReadLocks = 0;
    uint16_t WriteLocks = 0;
};

// A field descriptor as in the file.
struct TVFieldDescriptor {
    AnsiString Name;
    uint16_t Size = 0;
    uint8_t DataType = dtUnknown;
    AnsiString Description;
    uint32_t Locale = 0;
    uint8_t MemoryIndex = 0;
};

// The 18-byte header of a record slot.
struct TVRecHeader {
    uint16_t Attribute = 0;
    int32_t Owner = 0;
    int32_t Reserved = 0;
    int32_t Prior = 0;
    int32_t Next = 0;
};

struct TVMemoFileHeader {
    int32_t Version = kMemoVersion;
    int32_t Attribute = 0;
    int32_t TotalBlockCount = 0;
    int32_t BlockSize = kDefaultMemoBlockSize;
    int32_t FirstBlock = 0;
    int32_t FirstEmpty = 0;
    int32_t LastEmpty = 0;
};

struct TVMemoBlockHeader {
    uint16_t Attribute = 0;
    int32_t Reserved = 0;
    int32_t DataSize = 0;
    int32_t Next = 0;
};

// Encoders and decoders of the fixed records, each driven by its record's one layout table
// (decoders read through a bounds-checked cursor and raise EVBaseError).
rtl::TBytes EncodeTableHeader(const TVTableHeader& h);
TVTableHeader DecodeTableHeader(const uint8_t* data, size_t size);
void EncodeFieldDescriptor(const TVFieldDescriptor& d, uint8_t* out);
// Base: the file offset of the record, for the errors.
TVFieldDescriptor DecodeFieldDescriptor(const uint8_t* data, size_t size, uint64_t base = 0);
void EncodeRecHeader(const TVRecHeader& h, uint8_t* out);
TVRecHeader DecodeRecHeader(const uint8_t* data, size_t size, uint64_t base = 0);
rtl::TBytes EncodeMemoHeader(const TVMemoFileHeader& h);
TVMemoFileHeader DecodeMemoHeader(const uint8_t* data, size_t size);
void EncodeBlockHeader(const TVMemoBlockHeader& h, uint8_t* out);
TVMemoBlockHeader DecodeBlockHeader(const uint8_t* data, size_t size, uint64_t base = 0);

// ---------------------------------------------------------------- values

// A value of a field: empty, an integer, a float, ANSI text or UTF-16 text.
class TVariant {
  public:
    TVariant() = default;
    TVariant(int v) : v_(int64_t(v)) {}
    TVariant(int64_t v) : v_(v) {}
    TVariant(unsigned v) : v_(int64_t(v)) {}
    TVariant(bool v) : v_(int64_t(v ? 1 : 0)) {}
    TVariant(double v) : v_(v) {}
    TVariant(const AnsiString& v) : v_(v) {}
    TVariant(const char* v) : v_(AnsiString(v)) {}
    TVariant(const UnicodeString& v) : v_(v) {}
    TVariant(const char16_t* v) : v_(UnicodeString(v)) {}

    bool IsEmpty() const { return v_.index() == 0; }
    bool IsInteger() const { return v_.index() == 1; }
    bool IsFloat() const { return v_.index() == 2; }
    bool IsAnsi() const { return v_.index() == 3; }
    bool IsWide() const { return v_.index() == 4; }
    bool IsText() const { return IsAnsi() || IsWide(); }

    int64_t Int() const { return std::get<1>(v_); }
    double Float() const { return std::get<2>(v_); }
    const AnsiString& Ansi() const { return std::get<3>(v_); }
    const UnicodeString& Wide() const { return std::get<4>(v_); }

    bool operator==(const TVariant& o) const { return v_ == o.v_; }

  private:
    std::variant<std::monostate, int64_t, double, AnsiString, UnicodeString> v_;
};

// Conversions through the default ANSI code page of a Windows locale (0: the system's).
UnicodeString AnsiToWideByLocale(const AnsiString& s, uint32_t locale);
AnsiString WideToAnsiByLocale(const UnicodeString& s, uint32_t locale);
// A variant as text or number; texts convert through the locale's code page.
AnsiString VariantToAnsi(const TVariant& v, uint32_t locale);
UnicodeString VariantToWide(const TVariant& v, uint32_t locale);
int64_t VariantToInt(const TVariant& v, uint32_t locale);
double VariantToFloat(const TVariant& v, uint32_t locale);

// Date-time texts (days since 30 December 1899): "yyyy-mm-dd", "hh:nn:ss" or both.
UnicodeString DateTimeToStr(double value);
double StrToDateTime(std::u16string_view s);

// Compares a record's value (Value1) with a value searched for (Value2) in a column type:
// negative, zero or positive. Texts follow the locale's collation; MaxLength above 0 limits
// the characters compared; vloIgnoreAmpersand prepares the record's value only.
int CompareValues(TVDataType dataType, uint32_t locale, const TVariant& value1,
                  TVLocateOptions options, int maxLength, const TVariant& value2);
// The UTF-16 form of the text comparison above; as there, A is the record's value (the side
// the ampersand rule applies to) and B the value searched for.
int CompareWideTexts(std::u16string_view a, std::u16string_view b, uint32_t locale,
                     TVLocateOptions options, int maxLength);

// ---------------------------------------------------------------- file access

// A file opened with a share mode, read and written at explicit offsets. With a journal
// attached, what a write or a cut changes is kept in the journal first.
class TVFile {
  public:
    TVFile(const UnicodeString& fileName, uint16_t mode); // raises rtl::EFOpenError
    bool ReadAt(int64_t offset, void* buffer, size_t count) const;
    bool WriteAt(int64_t offset, const void* buffer, size_t count);
    int64_t Size() const;
    bool Truncate(int64_t size);
    // The one writer of a table: an exclusive lock held until the file is closed; false when
    // another opener holds it.
    bool LockExclusive();
    void AttachJournal(vbase_detail::TVJournal* journal, uint8_t id) {
        journal_ = journal;
        journalId_ = id;
    }
    const UnicodeString& FileName() const { return stream_->FileName(); }

  private:
    std::unique_ptr<rtl::TFileStream> stream_;
    int fd_;
    vbase_detail::TVJournal* journal_ = nullptr;
    uint8_t journalId_ = 0;
};

// ---------------------------------------------------------------- memo file

class TVMemoFile : public rtl::TObject {
  public:
    TVMemoFile() = default;
    ~TVMemoFile() override;

    void CreateMemoFile(const UnicodeString& AFileName);
    void Open(const UnicodeString& AFileName);
    void Close();
    void EmptyMemoFile();
    void Truncate(int LastBlockNum);

    int GetMemoSize(int BlockNum);
    void GetBlockData(int BlockNum, TVMemoBlockHeader& header, rtl::TBytes& data);
    int AddMemo(const void* Buffer, int BufferSize);
    // Reads the whole value (GetMemoSize bytes, fewer when the chain ends early).
    rtl::TBytes LoadMemo(int BlockNum);
    int SaveMemo(int BlockNum, const void* Buffer, int BufferSize);
    int AddMemoAsString(const AnsiString& s);
    int AddMemoAsWideString(const UnicodeString& s);
    void SaveMemoAsString(int BlockNum, const AnsiString& s);
    void SaveMemoAsWideString(int BlockNum, const UnicodeString& s);
    AnsiString LoadMemoAsString(int BlockNum);
    UnicodeString LoadMemoAsWideString(int BlockNum);
    void DeleteMemo(int BlockNum);

    // For readers sharing the file with a writer, and for the table's repair.
    void ReloadHeader();
    void LoadToStream(int BlockNum, rtl::TStream& stream);
    // Follows a chain noting its blocks in Used; with Repair, cuts it where it loops, runs
    // into a block already used, runs on past the value's end or a block's size does not
    // fit. True when the value's sizes no longer match its chain (it needs rewriting).
    bool CheckChain(int BlockNum, std::vector<bool>& used, bool repair);
    void FreeBlock(int BlockNum);
    void ClearFreeChain();
    void WriteHeader();

    bool Active() const { return file_ != nullptr; }
    int BlockDataSize() const { return blockDataSize_; }
    const TVMemoFileHeader& Header() const { return header_; }
    int BlockSize() const { return blockSize_; }
    void SetBlockSize(int size);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    const UnicodeString& FileName() const { return fileName_; }
    void AttachJournal(vbase_detail::TVJournal* journal, uint8_t id) {
        if (file_)
            file_->AttachJournal(journal, id);
    }

  private:
    void ReadHeader();
    int64_t BlockPos(int n) const;
    void CheckBlockNumber(int n) const;
    void LoadBlock(int n);
    void SaveBlock(int n);
    TVMemoBlockHeader LoadBlockHeader(int n);
    void SaveBlockHeader(int n, const TVMemoBlockHeader& h);
    int AllocateBlock();
    void AppendChainToFree(int first);
    // The block Next holds the rest of the value whose block header is H.
    bool ContinuesValue(const TVMemoBlockHeader& h, int next);
    template <typename Sink> void ReadChain(int BlockNum, Sink&& sink);

    UnicodeString fileName_;
    bool readOnly_ = false;
    std::unique_ptr<TVFile> file_;
    int blockDataSize_ = 0;
    TVMemoFileHeader header_;
    rtl::TBytes block_; // one whole block
    int blockSize_ = kDefaultMemoBlockSize;
};

// ---------------------------------------------------------------- fields

class TVTable;

class TVField : public rtl::TObject {
  public:
    TVField() = default;
    ~TVField() override = default;

    void Assign(const TVField& AField);

    const AnsiString& FieldName() const { return fieldName_; }
    void SetFieldName(const AnsiString& v) { fieldName_ = v; }
    const AnsiString& OldFieldName() const { return oldFieldName_; }
    void SetOldFieldName(const AnsiString& v) { oldFieldName_ = v; }
    int Size() const { return size_; }
    void SetSize(int v);
    int DataSize() const { return dataSize_; }
    const AnsiString& Description() const { return description_; }
    void SetDescription(const AnsiString& v) { description_ = v; }
    TVDataType DataType() const { return dataType_; }
    void SetDataType(TVDataType v);
    int FieldNo() const { return fieldNo_; }
    uint32_t Locale() const { return locale_; }
    void SetLocale(uint32_t v) { locale_ = v; }
    TVTable* Table() const { return table_; }
    bool MemoryIndex() const { return memoryIndex_; }
    void SetMemoryIndex(bool v) { memoryIndex_ = v; }
    const TVariant& DefValue() const { return defValue_; }
    void SetDefValue(const TVariant& v);
    bool Modified() const { return modified_; }
    bool Empty() const;
    bool Internal() const { return internal_; }
    int Offset() const { return offset_; }
    bool IsMemoLike() const {
        return dataType_ == dtMemo || dataType_ == dtWideMemo || dataType_ == dtBlob;
    }

    AnsiString AsString() const;
    void SetAsString(const AnsiString& v);
    UnicodeString AsWideString() const;
    void SetAsWideString(const UnicodeString& v);
    int64_t AsInteger() const;
    void SetAsInteger(int64_t v);
    double AsDateTime() const;
    void SetAsDateTime(double v);
    TVariant AsVariant() const;
    void SetAsVariant(const TVariant& v);

    void SetData(int ABufSize, const void* ABuffer);
    void SaveToStrings(rtl::TStrings& Strings) const;
    void LoadFromStrings(const rtl::TStrings& Strings);
    void LoadFromStream(rtl::TStream& Stream);
    void SaveToStream(rtl::TStream& Stream) const;
    void CopyValue(TVField& AField) const;

    virtual void UpdateDataSize();

    // Engine side: binding to a table and the pending memo value.
    void Bind(TVTable* table) { table_ = table; }
    void SetInternal(bool v) { internal_ = v; }
    void SetFieldNo(int v) { fieldNo_ = v; }
    void SetOffset(int v) { offset_ = v; }
    void ResetModified();
    const rtl::TBytes& PendingValue() const { return buffer_; }
    int BlockNumber() const;
    void SetBlockNumber(int block);

  private:
    void CheckWritable() const;
    uint8_t* Data() const;
    rtl::TBytes StoredMemo() const;
    void CheckStoredBlock(int block) const;
    rtl::TBytes MemoBytes() const; // pending or stored
    void SetPending(rtl::TBytes bytes);
    void SetStringData(const AnsiString& v);
    void SetWideData(const UnicodeString& v);

    bool internal_ = false;
    AnsiString fieldName_;
    AnsiString oldFieldName_;
    AnsiString description_;
    TVTable* table_ = nullptr;
    TVDataType dataType_ = dtUnknown;
    int dataSize_ = 0;
    int size_ = 0;
    int fieldNo_ = -1;
    int offset_ = 0;
    rtl::TBytes buffer_;
    bool modified_ = false;
    TVariant defValue_;
    uint32_t locale_ = 0;
    bool memoryIndex_ = false;
};

class TVFieldList : public TVObjectList {
  public:
    explicit TVFieldList(TVTable* ATable = nullptr) : table_(ATable) {}

    void Assign(const TVFieldList& AList);
    int IndexByName(const AnsiString& FldName) const;
    TVField* FindByName(const AnsiString& FldName) const;
    TVField* FindByOldName(const AnsiString& FldName) const;
    TVField* FindByLocale(uint32_t LocID, bool Exactly) const;
    int Add(TVField* NewFld);
    void Insert(int Index, TVField* NewFld);
    TVField* NewField(const AnsiString& AName, TVDataType ADataType, int ASize);
    void ResetModified();
    TVField* Items(int Index) const { return static_cast<TVField*>(GetItem(Index)); }
    TVField* operator[](int Index) const { return Items(Index); }
    TVTable* Table() const { return table_; }

  private:
    TVTable* table_;
};

// ---------------------------------------------------------------- memory index

class TVMemoryIndex;

class TVMemoryIndexField : public rtl::TObject {
  public:
    TVMemoryIndexField(TVField* AField, TVMemoryIndex* AMemoryIndex);

    int Count() const { return int(order_.size()); }
    const AnsiString& FieldName() const { return fieldName_; }
    TVField* SrcField() const { return field_; }
    uint32_t Locale() const { return locale_; }
    TVDataType DataType() const { return dataType_; }
    int KeySize() const { return size_; }
    int ItemSize() const { return itemSize_; }

    int IndexByValue(const TVariant& Value, TVLocateOptions Options) const;
    int AddValue(const TVariant& Value, int ABookmark);
    void UpdateValue(int ABookmark, const TVariant& NewValue);
    void DeleteValue(int ABookmark);
    void Delete(int Index);

    int BookmarkAt(int Index) const;
    // The key at a position, as a variant of the key kind.
    TVariant KeyAt(int Index) const;
    // Compares a value with the key at a position.
    int CompareAt(const TVariant& value, int index, TVLocateOptions options) const;
    // While a build runs, keys are collected unsorted; the end of the build sorts them.
    void SetCollecting(bool v) { collecting_ = v; }
    bool Collecting() const { return collecting_; }
    void FinishCollecting();

  private:
    // The first bytes of a text's collation sort key, zero-filled: two prefixes in byte order
    // order their texts as the collator does; equal ones decide only when they hold the sort
    // key's terminating zero.
    struct TSortPrefix {
        uint8_t bytes[16] = {};
    };
    struct TKey {
        UnicodeString text;
        int64_t number = 0;
        bool fromRecord = false; // a record's value (stored or to be stored), not a searched one
        TSortPrefix prefix;      // of text cut to the key size, when hasPrefix
        bool hasPrefix = false;
    };
    size_t Units() const { return size_t(itemSize_ / 2); }
    TKey MakeKey(const TVariant& value, bool forStorage) const;
    std::u16string_view TextAt(uint32_t item) const;
    int64_t NumberAt(uint32_t item) const;
    int SlotOf(uint32_t item) const;
    int CompareTexts(std::u16string_view a, bool aIsRecord, std::u16string_view b, bool bIsRecord,
                     TVLocateOptions options) const;
    int CompareKeyItem(const TKey& key, uint32_t item, TVLocateOptions options) const;
    // The same for the item at a list position, through the sort prefixes where they decide.
    int CompareKeyAt(const TKey& key, size_t pos, TVLocateOptions options) const;
    bool HasPrefixes() const { return dataType_ != dtInteger; }
    bool PrefixesServe(TVLocateOptions options) const;
    bool PrefixOf(std::u16string_view text, TSortPrefix& prefix) const;
    void GivePrefix(TKey& key) const;
    void InsertAt(size_t pos, uint32_t item, const TKey& key);
    void EraseAt(size_t pos);
    void RebuildPrefixes();
    int CompareItems(uint32_t a, uint32_t b, TVLocateOptions options) const;
    uint32_t NewItem(const TKey& key, int bookmark);
    void FreeItem(uint32_t item);
    void StoreKey(uint32_t item, const TKey& key);
    int BinaryPosition(const TKey& key, TVLocateOptions options, bool& found) const;

    AnsiString fieldName_;
    TVField* field_;
    TVMemoryIndex* memoryIndex_;
    TVDataType dataType_ = dtString;
    uint32_t locale_ = 0;
    int size_ = 0;
    int dataSize_ = 0;
    int itemSize_ = 0;
    const UCollator* collatorCase_ = nullptr;
    const UCollator* collatorNoCase_ = nullptr;
    std::vector<char16_t> pool_; // items of ItemSize bytes: slot, key, terminating zeros
    std::vector<uint32_t> freeItems_;
    std::vector<uint32_t> seq_;   // per item: when it was last keyed
    std::vector<uint32_t> order_; // the list: item numbers in key order
    // Beside the list, per position, the sort prefix of its key under prefixCollator_, kept
    // in step with order_ once a build has finished (empty for integer keys).
    std::vector<TSortPrefix> prefixes_;
    const UCollator* prefixCollator_ = nullptr;
    bool prefixCaseInsensitive_ = false;
    bool prefixesFailed_ = false; // the collator gave no sort key for some text
    uint32_t nextSeq_ = 0;
    bool collecting_ = false;
};

class TVMemoryIndexFieldList : public TVObjectList {
  public:
    explicit TVMemoryIndexFieldList(TVMemoryIndex* owner) : memoryIndex_(owner) {}
    TVMemoryIndexField* FindByName(const AnsiString& FieldName) const;
    TVMemoryIndexField* AddTableField(TVField* AField);
    TVMemoryIndexField* Items(int i) const { return static_cast<TVMemoryIndexField*>(GetItem(i)); }

  private:
    TVMemoryIndex* memoryIndex_;
};

struct TVIndexSearchParams {
    TVMemoryIndexField* Field = nullptr;
    TVariant SearchValue;
    TVLocateOptions Options;
    int LastIndex = -1;
};

class TVMemoryIndex : public rtl::TObject {
  public:
    explicit TVMemoryIndex(TVLocateOptions ADefaultOptions);

    void AddRecord(TVTable& ATable);
    void DeleteRecord(TVTable& ATable);
    void UpdateRecord(TVTable& ATable);
    int FindFirst(const AnsiString& FieldName, const TVariant& SearchValue, TVLocateOptions Options,
                  TVIndexSearchParams& SP);
    int FindNext(TVIndexSearchParams& SP);

    TVMemoryIndexFieldList& Fields() { return fields_; }
    int MaxStrLength() const { return maxStrLength_; }
    // Sorts the lists collected during a build (under the index section).
    void FinishBuild();
    TVLocateOptions DefaultOptions() const { return defaultOptions_; }

  private:
    TVMemoryIndexFieldList fields_{this};
    int maxStrLength_ = 20;
    TVLocateOptions defaultOptions_;
};

// The process-wide locks: lock counters, and the lists of every memory index.
std::mutex& LockCounterSection();
std::mutex& IndexSection();

// Builds a table's memory index from a read-only table of its own. The owner polls it and
// joins it; the owner's file changes pass through its gate, so the reader sees each record
// either before or after a change, never during one.
class TVMemIndexThread {
  public:
    TVMemIndexThread(TVTable* ATable, TVMemoryIndex* AMemIndex);
    ~TVMemIndexThread();
    TVMemIndexThread(const TVMemIndexThread&) = delete;
    TVMemIndexThread& operator=(const TVMemIndexThread&) = delete;

    void Terminate() { terminated_.store(true); }
    void WaitFor();
    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    bool Succeeded() const { return succeeded_.load(std::memory_order_acquire); }
    int Position() const { return position_.load(std::memory_order_relaxed); }
    int ReaderSlot() const { return readerSlot_.load(std::memory_order_acquire); }
    const UnicodeString& Error() const { return error_; } // valid once Finished
    std::mutex& Gate() { return gate_; }

  protected:
    virtual void Execute();

  private:
    void Run();
    UnicodeString databaseName_;
    UnicodeString tableName_;
    TVMemoryIndex* memIndex_;
    std::mutex gate_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> succeeded_{false};
    std::atomic<int> position_{0};
    std::atomic<int> readerSlot_{0};
    UnicodeString error_;
    std::thread thread_;
};

// ---------------------------------------------------------------- table

class TVTable : public rtl::TObject {
  public:
    TVTable();
    ~TVTable() override;
    TVTable(const TVTable&) = delete;
    TVTable& operator=(const TVTable&) = delete;

    virtual void DoProgress(int Position, int MaxValue, bool& Stop);
    virtual void Open();
    virtual void Close();

    bool TableExists() const;
    bool IsMemoryIndexBuilt();
    void CreateTable(int ADBVersion);
    void DeleteTable();
    void EmptyTable();
    void RenameTable(const UnicodeString& NewName);
    void Repair();
    void SaveStructure();
    void Restructure(const TVFieldList& NewSchema, int NewDBVersion);
    void CopyTo(TVTable& ATable, TVTableCopyFlags Flags);
    void CopyRecordTo(TVTable& Table, bool NewRec);
    void LoadInfo();
    void SaveInfo();
    TVField* FieldByName(const AnsiString& FieldName) const;
    TVField* FieldByLocale(uint32_t FieldLocale) const;
    bool LocateByValue(const AnsiString& FieldName, const TVariant& Value, TVLocateOptions Options);
    void GetValueLocations(const AnsiString& FieldName, const TVariant& Value,
                           TVLocateOptions Options, rtl::TStrings& Bookmarks);
    void First();
    void Next();
    void SafeNext();
    void Prior();
    void Last();
    void MoveBy(int Num);
    void Append();
    void Edit();
    void EditDefaults();
    void Post();
    void Cancel();
    void Delete();
    void LockTable(TVLockTypes LocTypes);
    void UnlockTable(TVLockTypes LocTypes);

    bool Active() const { return active_; }
    void SetActive(bool v) { v ? Open() : Close(); }
    const UnicodeString& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const UnicodeString& v);
    const UnicodeString& TableName() const { return tableName_; }
    void SetTableName(const UnicodeString& v);
    const UnicodeString& FileName() const { return fileName_; }
    UnicodeString MemoFileName() const;
    // EOF is a macro of the C library, so the two cursor flags carry an "Is".
    bool IsEOF() const { return eof_; }
    bool IsBOF() const { return bof_; }
    TVTableState State() const { return state_; }
    TVFieldList& Fields() { return fields_; }
    const TVFieldList& Fields() const { return fields_; }
    int RecordCount() const { return header_.RecCount; }
    int TotalRecCount() const { return header_.TotalRecCount; }
    int Bookmark() const { return recNo_; }
    void SetBookmark(int v) { MoveTo(v); }
    AnsiString Title() const { return header_.Title; }
    void SetTitle(const AnsiString& v);
    int DBVersion() const { return header_.DBVersion; }
    void SetDBVersion(int v);
    const UnicodeString& InfoText() const;
    void SetInfoText(const UnicodeString& v);
    bool Editing() const { return state_ == vtsInsert || state_ == vtsEdit; }
    int MemoBlockSize() const { return memoFile_->BlockSize(); }
    void SetMemoBlockSize(int v) { memoFile_->SetBlockSize(v); }
    bool UseMemoryIndex() const { return useMemoryIndex_; }
    void SetUseMemoryIndex(bool v);
    TVMemoryIndex* MemoryIndex() const { return memoryIndex_.get(); }
    bool MemIndexActive() const { return memIndexActive_.load(std::memory_order_acquire); }
    // The message of the last build that failed (empty when none failed).
    const UnicodeString& MemoryIndexError() const { return memIndexError_; }
    TVLocateOptions DefaultLocateOptions() const { return defaultLocateOptions_; }
    void SetDefaultLocateOptions(TVLocateOptions v) { defaultLocateOptions_ = v; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    int IndexBuildPosition() const { return memIndexThread_ ? memIndexThread_->Position() : 0; }
    uint16_t OldInfoLocale() const { return oldInfoLocale_; }
    void SetOldInfoLocale(uint16_t v) { oldInfoLocale_ = v; }
    const TVTableHeader& Header() const { return header_; }
    int DataPosStart() const { return dataPosStart_; }
    TVMemoFile& MemoFile() { return *memoFile_; }
    bool AllowChangeAutoInc() const { return allowChangeAutoInc_; }
    uint8_t* RecBuffer() { return recBuffer_.data(); }
    const uint8_t* RecBuffer() const { return recBuffer_.data(); }
    size_t RecBufferSize() const { return recBuffer_.size(); }
    bool CurrentIsLive() const { return recNo_ > 0 && CurrentHeader().Attribute == 0; }
    void MarkDefaultsModified() { defaultsModified_ = true; }

    // The rollback journal beside the table file, which exists while an operation runs.
    UnicodeString JournalFileName() const { return fileName_ + u".jnl"; }
    // Whether each operation reaches the disk (journal, files and folder synced) before it
    // counts as done, so that it survives a power loss and not only a killed process.
    bool SyncToDisk() const { return syncToDisk_; }
    void SetSyncToDisk(bool v);

    TVProgressEvent OnProgress;
    rtl::TNotifyEvent OnIdle;

  private:
    friend class TVMemIndexThread;
    // Brackets every operation that changes the files: it reaches them whole or not at all.
    class TOperation;
    struct TSnapshot {
        rtl::TBytes recBuffer;
        int recNo = 0;
        bool bof = true, eof = true;
        TVTableState state = vtsBrowsing;
        int prevPos = 0;
        UnicodeString infoText;
        bool defaultsModified = false;
        bool active = false;
    };
    void BeginOperation();
    void CommitOperation();
    void RollbackOperation() noexcept;
    // Puts back the journal of an operation a killed process left; a writable table whose
    // journal is held by a running operation is not opened.
    void RecoverJournal();
    void ReplaceFilesWith(const TVTable& temp);
    void CheckFileNames() const;
    void UpdateFileName();
    void ReadHeader();
    void WriteHeader();
    void ReadStructure();
    void ComputeOffsets();
    int64_t SlotPos(int slot) const;
    void ReadSlot(int slot, uint8_t* buffer) const;
    TVRecHeader ReadSlotHeader(int slot) const;
    void WriteSlotHeader(int slot, const TVRecHeader& h);
    void WriteRecord(int slot);
    void StoreMemoFields();
    void WriteDefaultsRecord();
    void LoadDefaults();
    TVRecHeader CurrentHeader() const;
    // One step along the record chain (Next or Prior), refusing a walk that goes round.
    void StepAlongChain(bool forward);
    bool ChainIsEmpty() const { return header_.RecCount == 0 || header_.FirstRec == 0; }
    void SetCurrentHeader(const TVRecHeader& h);
    void MoveTo(int slot);
    void ReloadCurrent();
    void CheckOpen() const;
    void CheckLiveRecord() const;
    void ChangeLockCounters(TVLockTypes types, int delta);
    // The steps of Repair.
    struct TMemoCheck {
        std::vector<bool> used;                  // memo blocks that hold a value
        std::vector<std::pair<int, int>> cuts;   // slot, field index: chain cut, to be rewritten
        std::vector<std::pair<int, int>> resets; // slot, field index: to get its default
        bool infoCut = false;
        bool stopped = false; // the progress handler asked to stop
    };
    std::vector<int> RepairChains();
    TMemoCheck CheckMemoChains(const std::vector<int>& records);
    void RepairMemos(TMemoCheck& check);
    void ResetMemoToDefault(int slot, TVField* f);
    void StartMemoryIndex();
    void StopMemoryIndex();
    void DetachFinishedBuild();
    std::unique_lock<std::mutex> BuildGate();
    std::vector<int> IndexCandidates(TVField* field, const TVariant& value,
                                     TVLocateOptions options);
    bool CurrentEquals(TVField* field, const TVariant& value, TVLocateOptions options) const;

    bool active_ = false;
    UnicodeString databaseName_;
    bool bof_ = true;
    bool eof_ = true;
    UnicodeString fileName_;
    UnicodeString tableName_;
    std::unique_ptr<TVFile> handle_;
    bool readOnly_ = false;
    rtl::TBytes recBuffer_;
    std::unique_ptr<TVMemoFile> memoFile_;
    std::unique_ptr<TVMemoryIndex> memoryIndex_;
    TVFieldList fields_{this};
    int recNo_ = 0;
    int walkSteps_ = 0; // steps of the current walk along the chain, since the last jump
    UnicodeString infoText_;
    TVTableHeader header_;
    int headerSize_ = kTableHeaderSize;
    int dataPosStart_ = kTableHeaderSize;
    TVTableState state_ = vtsBrowsing;
    int prevPos_ = 0;
    bool allowChangeAutoInc_ = false;
    TVLocateOptions defaultLocateOptions_;
    bool useMemoryIndex_ = false;
    std::atomic<bool> memIndexActive_{false};
    std::unique_ptr<TVMemIndexThread> memIndexThread_;
    UnicodeString memIndexError_;
    bool defaultsModified_ = false;
    uint16_t oldInfoLocale_ = 0;
    std::unique_ptr<vbase_detail::TVJournal> journal_;
    int opDepth_ = 0;
    TSnapshot snapshot_;
    bool journaling_ = true; // off for the scratch table of a restructure
    bool syncToDisk_ = kDefaultSyncToDisk;
};

// Messages.
inline constexpr const char16_t* SVUnknownTable = u"Unknown table name \"%s\"";
inline constexpr const char16_t* SVCantOpenFile = u"Can not open file \"%s\"";
inline constexpr const char16_t* SVHeaderRead = u"Error during header reading";
inline constexpr const char16_t* SVHeaderWrite = u"Error during header writing";
inline constexpr const char16_t* SVStructureRead = u"Error during structure reading";
inline constexpr const char16_t* SVStructureWrite = u"Error during structure writing";
inline constexpr const char16_t* SVCantSeek = u"Can't seek file pointer";
inline constexpr const char16_t* SVRecordWrite = u"Error during record writing";
inline constexpr const char16_t* SVCantCreateTable = u"Can't create table";
inline constexpr const char16_t* SVTableIsOpened = u"Table is opened";
inline constexpr const char16_t* SVCantSetDatabaseName =
    u"Can't set database name while table is open";
inline constexpr const char16_t* SVCantDeleteOpened = u"Can't delete opened table";
inline constexpr const char16_t* SVTableNotOpen = u"Table is not open";
inline constexpr const char16_t* SVTableNotOpened = u"Table \"%s\" is not opened";
inline constexpr const char16_t* SVEditStatePosition = u"Can't change position in edit state";
inline constexpr const char16_t* SVWrongRecordNumber = u"Wrong record number";
inline constexpr const char16_t* SVCantFindField = u"Can't find field \"%s\"";
inline constexpr const char16_t* SVCantFindFieldLocale = u"Can't find field with locale \"%d\"";
inline constexpr const char16_t* SVCanNotFindField = u"Can not find field \"%s\"";
inline constexpr const char16_t* SVCantReadInfo = u"Can't read info from closed table";
inline constexpr const char16_t* SVCantWriteInfo = u"Can't write info into closed table";
inline constexpr const char16_t* SVReadOnlyChange =
    u"Can not change ReadOnly state while table is opened";
inline constexpr const char16_t* SVMemoAlreadyOpened = u"Memo file is already opened";
inline constexpr const char16_t* SVCantCreateMemo = u"Can't create memo file";
inline constexpr const char16_t* SVCantOpenMemo = u"Can't open file: %s";
inline constexpr const char16_t* SVMemoNotOpened = u"Memo file is not opened";
inline constexpr const char16_t* SVMemoHeaderRead = u"Error during memo header reading";
inline constexpr const char16_t* SVMemoHeaderWrite = u"Error during memo header writing";
inline constexpr const char16_t* SVWrongMemoBlock = u"Wrong memo block number: \"%d\"";
inline constexpr const char16_t* SVLoadBlockSeek = u"Error in LoadBlock seeking %d";
inline constexpr const char16_t* SVBlockRead = u"Error in block reading";
inline constexpr const char16_t* SVSaveBlockSeek = u"Error in SaveBlock seeking";
inline constexpr const char16_t* SVBlockWrite = u"Error in block writing";
inline constexpr const char16_t* SVLoadBlockHeaderSeek = u"Error in LoadBlockHeader seeking";
inline constexpr const char16_t* SVBlockHeaderRead = u"Error in block header reading";
inline constexpr const char16_t* SVBlockHeaderWrite = u"Error in block header writing";
inline constexpr const char16_t* SVNotEditMode = u"Tables is not in edit or insert mode";
inline constexpr const char16_t* SVAutoIncChange = u"Can not change field with AutoInc type";
inline constexpr const char16_t* SVWrongFieldType = u"Wrong field type";
inline constexpr const char16_t* SVInternalType = u"Can't set type for internal field";
inline constexpr const char16_t* SVInternalSize = u"Can't set size for internal field";
inline constexpr const char16_t* SVBlobOnly = u"Operation is allowed only for Blob & Memo fields";
inline constexpr const char16_t* SVNoLocaleInfo = u"Can not get locale info";
inline constexpr const char16_t* SVIndexType = u"Type %d is not allowed for index field";
// Messages of checks the engine adds for damaged files and misuse.
inline constexpr const char16_t* SVNoCurrentRecord = u"There is no current record";
inline constexpr const char16_t* SVRecordChainBroken = u"Record chain of table \"%s\" is broken";
inline constexpr const char16_t* SVMemoChainBroken = u"Memo chain starting at block %d is broken";
inline constexpr const char16_t* SVSameMemoFile =
    u"Table file and memo file of \"%s\" would be the same file";
inline constexpr const char16_t* SVCantRenameTable = u"Can't rename table \"%s\"";
inline constexpr const char16_t* SVRecordTooLarge = u"Record size exceeds the file format's limit";
inline constexpr const char16_t* SVJournalWrite = u"Error during journal writing";
inline constexpr const char16_t* SVJournalReplay = u"Error during journal recovery";

} // namespace vprocs
