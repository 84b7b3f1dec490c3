// The table: header, descriptors and record slots, cursor, editing and structure changes.
#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

#include "platform/rtl/ByteCursor.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "vprocs/vbase.h"
#include "vprocs/vbase_internal.h"

namespace vprocs {

using namespace vbase_detail;
using rtl::TBytes;

namespace {

void EncodeDescriptor(const TVField& f, uint8_t* p) {
    TVFieldDescriptor d;
    d.Name = f.FieldName();
    d.Size = uint16_t(f.Size());
    d.DataType = f.DataType();
    d.Description = f.Description();
    d.Locale = f.Locale();
    d.MemoryIndex = f.MemoryIndex() ? 1 : 0;
    EncodeFieldDescriptor(d, p);
}

bool IsMemoType(TVDataType t) {
    return t == dtMemo || t == dtWideMemo || t == dtBlob;
}

} // namespace

TVTable::TVTable()
    : memoFile_(std::make_unique<TVMemoFile>()),
      journal_(std::make_unique<vbase_detail::TVJournal>()) {
    journal_->SetSync(syncToDisk_);
}

TVTable::~TVTable() {
    try {
        Close();
    } catch (...) {
        // A destructor cannot report; the files stay as the last successful write left them.
        StopMemoryIndex();
    }
}

// ---------------------------------------------------------------- operations and the journal

class TVTable::TOperation {
  public:
    explicit TOperation(TVTable& table)
        : table_(table), outer_(table.opDepth_ == 0), exceptions_(std::uncaught_exceptions()) {
        if (outer_)
            table_.BeginOperation();
        ++table_.opDepth_;
    }
    ~TOperation() {
        --table_.opDepth_;
        if (!outer_ || done_)
            return;
        if (std::uncaught_exceptions() > exceptions_) {
            table_.RollbackOperation();
            return;
        }
        try {
            table_.CommitOperation();
        } catch (...) {
            table_.RollbackOperation();
        }
    }
    TOperation(const TOperation&) = delete;
    TOperation& operator=(const TOperation&) = delete;

    // Completes the operation; when that fails, it is undone and the failure raised.
    void Done() {
        if (!outer_ || done_)
            return;
        done_ = true;
        try {
            table_.CommitOperation();
        } catch (...) {
            table_.RollbackOperation();
            throw;
        }
    }

  private:
    TVTable& table_;
    bool outer_;
    int exceptions_;
    bool done_ = false;
};

void TVTable::SetSyncToDisk(bool v) {
    syncToDisk_ = v;
    journal_->SetSync(v);
}

void TVTable::BeginOperation() {
    snapshot_ = {recBuffer_,        recNo_, bof_, eof_, state_, prevPos_, infoText_,
                 defaultsModified_, active_};
    if (journaling_ && !readOnly_)
        journal_->Begin(JournalFileName());
}

void TVTable::CommitOperation() {
    journal_->Commit();
}

// The files are put back first; the table then takes its state before the operation again,
// the header as it is in the file.
void TVTable::RollbackOperation() noexcept {
    // The build's reader sees the files before or after the putting back, never during it.
    auto gate = BuildGate();
    try {
        journal_->Rollback();
    } catch (...) {
        // The journal stays beside the table; the next open puts it back.
    }
    if (!active_ || !snapshot_.active)
        return;
    try {
        ReadHeader();
        memoFile_->ReloadHeader();
    } catch (...) {
    }
    if (snapshot_.recBuffer.size() == recBuffer_.size())
        recBuffer_ = snapshot_.recBuffer;
    recNo_ = snapshot_.recNo;
    bof_ = snapshot_.bof;
    eof_ = snapshot_.eof;
    state_ = snapshot_.state;
    prevPos_ = snapshot_.prevPos;
    infoText_ = snapshot_.infoText;
    defaultsModified_ = snapshot_.defaultsModified;
}

void TVTable::RecoverJournal() {
    if (!journaling_ || journal_->InOperation())
        return;
    using vbase_detail::TVJournal;
    if (TVJournal::Recover(JournalFileName(), syncToDisk_) == TVJournal::jrLive && !readOnly_)
        Fail(SVCantOpenFile, {fileName_});
}

void TVTable::DoProgress(int Position, int MaxValue, bool& Stop) {
    if (OnProgress)
        OnProgress(this, Position, MaxValue, Stop);
}

// ---------------------------------------------------------------- names

void TVTable::SetDatabaseName(const UnicodeString& v) {
    if (active_)
        Fail(SVCantSetDatabaseName);
    databaseName_ = v;
    UpdateFileName();
}

void TVTable::SetTableName(const UnicodeString& v) {
    if (active_)
        Fail(SVTableIsOpened);
    tableName_ = v;
    UpdateFileName();
}

void TVTable::SetReadOnly(bool v) {
    if (active_)
        Fail(SVReadOnlyChange);
    readOnly_ = v;
}

void TVTable::UpdateFileName() {
    // An empty folder means the current one (rather than the root).
    UnicodeString name =
        databaseName_.empty() ? UnicodeString() : rtl::IncludeTrailingPathDelimiter(databaseName_);
    name += tableName_;
    if (rtl::ExtractFileExt(tableName_).empty())
        name += u".vdb";
    fileName_ = name;
}

UnicodeString TVTable::MemoFileName() const {
    return rtl::ChangeFileExt(fileName_, u".mem");
}

void TVTable::CheckFileNames() const {
    if (rtl::SameFileName(fileName_, MemoFileName()))
        Fail(SVSameMemoFile, {tableName_});
}

bool TVTable::TableExists() const {
    return rtl::FileExists(fileName_);
}

// ---------------------------------------------------------------- header and slots

void TVTable::ReadHeader() {
    uint8_t raw[kTableHeaderSize];
    if (!handle_->ReadAt(0, raw, sizeof raw))
        FailAt(SVHeaderRead, 0, "header");
    TVTableHeader h = DecodeTableHeader(raw, sizeof raw);
    if (h.Version < 2)
        h.DBVersion = 1;
    if (h.Version < 3)
        h.InfoBlock = 0;
    if (h.Version < 5)
        h.ReadLocks = h.WriteLocks = 0;
    // What the header claims must be in the file, so that no later read runs past it and no
    // count allocates more than the file holds. Each check names the field it refuses.
    auto check = [](bool ok, uint64_t offset, const char* field) {
        if (!ok)
            FailAt(SVHeaderRead, offset, field);
    };
    const int64_t dataStart = kTableHeaderSize + int64_t(kFieldDescSize) * h.FieldCount;
    auto inRange = [&](int32_t n) { return n >= 0 && n <= h.TotalRecCount; };
    check(std::memcmp(h.Signature, "vtb", 3) == 0, 0, "Signature");
    check(h.Version <= kTableVersion, 3, "Version");
    check(h.RecSize >= kRecHeaderSize, 82, "RecSize");
    check(h.TotalRecCount >= 0, 78, "TotalRecCount");
    check(h.RecCount >= 0 && h.RecCount <= h.TotalRecCount, 74, "RecCount");
    check(dataStart + int64_t(h.RecSize) * (int64_t(h.TotalRecCount) + 1) <= handle_->Size(), 78,
          "slots beyond the file");
    check(inRange(h.FirstRec), 86, "FirstRec");
    check(inRange(h.LastRec), 90, "LastRec");
    check(inRange(h.FirstEmpty), 94, "FirstEmpty");
    check(inRange(h.LastEmpty), 98, "LastEmpty");
    check(h.InfoBlock >= 0, 106, "InfoBlock");
    // Numbers that are in range but disagree with each other (one chain end without the other,
    // a record count the chain ends contradict) are left to Repair: the walks stop at the
    // chain ends, and the writers never follow a link into a slot of the other kind.
    if (active_) {
        check(h.RecSize == header_.RecSize, 82, "RecSize changed");
        check(h.FieldCount == header_.FieldCount, 84, "FieldCount changed");
    }
    header_ = h;
    dataPosStart_ = int(dataStart);
}

void TVTable::WriteHeader() {
    // Files of version 5 or less hold the info text as ANSI; once the header says version 6
    // it is read as UTF-16, so it is stored in that form first.
    if (header_.Version <= 5 && header_.InfoBlock != 0 && active_ && !readOnly_)
        memoFile_->SaveMemo(header_.InfoBlock, infoText_.data(), int(infoText_.size() * 2));
    TVTableHeader h = header_;
    h.Version = kTableVersion;
    h.Signature[0] = 'v';
    h.Signature[1] = 't';
    h.Signature[2] = 'b';
    const TBytes b = EncodeTableHeader(h);
    if (!handle_ || readOnly_ || !handle_->WriteAt(0, b.data(), b.size()))
        Fail(SVHeaderWrite);
    header_.Version = kTableVersion;
}

void TVTable::ReadStructure() {
    const size_t size = size_t(kFieldDescSize) * header_.FieldCount;
    TBytes raw(size);
    if (size && !handle_->ReadAt(kTableHeaderSize, raw.data(), size))
        FailAt(SVStructureRead, kTableHeaderSize, "field descriptors");
    fields_.Clear();
    int64_t dataSize = 0;
    for (int i = 0; i < header_.FieldCount; ++i) {
        const uint64_t at = kTableHeaderSize + uint64_t(i) * kFieldDescSize;
        const TVFieldDescriptor d =
            DecodeFieldDescriptor(raw.data() + size_t(i) * kFieldDescSize, kFieldDescSize, at);
        if (d.DataType > kLastDataType)
            FailAt(SVStructureRead, at + 33, "type");
        auto f = std::make_unique<TVField>();
        f->SetFieldName(d.Name);
        f->SetOldFieldName(d.Name);
        f->SetDescription(d.Description);
        f->SetDataType(TVDataType(d.DataType));
        f->SetSize(d.Size);
        f->SetLocale(d.Locale);
        f->SetMemoryIndex(header_.Version >= 4 && d.MemoryIndex != 0);
        f->SetInternal(true);
        dataSize += f->DataSize();
        fields_.Add(f.release());
    }
    if (kRecHeaderSize + dataSize != header_.RecSize) {
        fields_.Clear();
        FailAt(SVStructureRead, 82, "RecSize of the fields");
    }
    ComputeOffsets();
}

void TVTable::ComputeOffsets() {
    int offset = 0;
    for (int i = 0; i < fields_.Count(); ++i) {
        fields_[i]->SetOffset(offset);
        offset += fields_[i]->DataSize();
    }
}

void TVTable::SaveStructure() {
    CheckOpen();
    int64_t dataSize = 0;
    for (int i = 0; i < fields_.Count(); ++i)
        dataSize += fields_[i]->DataSize();
    // The slots keep their layout: descriptors may change names and texts, not sizes.
    if (fields_.Count() != header_.FieldCount || kRecHeaderSize + dataSize != header_.RecSize)
        Fail(SVStructureWrite);
    TBytes raw(size_t(kFieldDescSize) * fields_.Count());
    for (int i = 0; i < fields_.Count(); ++i)
        EncodeDescriptor(*fields_[i], raw.data() + i * kFieldDescSize);
    TOperation op(*this);
    if (readOnly_ || (!raw.empty() && !handle_->WriteAt(kTableHeaderSize, raw.data(), raw.size())))
        Fail(SVStructureWrite);
    op.Done();
}

int64_t TVTable::SlotPos(int slot) const {
    return dataPosStart_ + int64_t(header_.RecSize) * slot;
}

void TVTable::ReadSlot(int slot, uint8_t* buffer) const {
    if (slot < 0 || slot > header_.TotalRecCount)
        Fail(SVWrongRecordNumber);
    if (!handle_->ReadAt(SlotPos(slot), buffer, header_.RecSize))
        FailAt(SVWrongRecordNumber, uint64_t(SlotPos(slot)), "record slot");
}

TVRecHeader TVTable::ReadSlotHeader(int slot) const {
    if (slot < 1 || slot > header_.TotalRecCount)
        Fail(SVWrongRecordNumber);
    uint8_t raw[kRecHeaderSize];
    if (!handle_->ReadAt(SlotPos(slot), raw, sizeof raw))
        FailAt(SVWrongRecordNumber, uint64_t(SlotPos(slot)), "record slot");
    return DecodeRecHeader(raw, sizeof raw, uint64_t(SlotPos(slot)));
}

void TVTable::WriteSlotHeader(int slot, const TVRecHeader& h) {
    uint8_t raw[kRecHeaderSize];
    EncodeRecHeader(h, raw);
    if (readOnly_ || !handle_->WriteAt(SlotPos(slot), raw, sizeof raw))
        Fail(SVRecordWrite);
}

TVRecHeader TVTable::CurrentHeader() const {
    return DecodeRecHeader(recBuffer_.data(), recBuffer_.size());
}

void TVTable::SetCurrentHeader(const TVRecHeader& h) {
    EncodeRecHeader(h, recBuffer_.data());
}

void TVTable::StoreMemoFields() {
    for (int i = 0; i < fields_.Count(); ++i) {
        TVField* f = fields_[i];
        if (!f->IsMemoLike() || !f->Modified())
            continue;
        const TBytes& value = f->PendingValue();
        const int block = f->BlockNumber();
        if (block == 0) {
            if (!value.empty())
                f->SetBlockNumber(memoFile_->AddMemo(value.data(), int(value.size())));
        } else {
            memoFile_->SaveMemo(block, value.data(), int(value.size()));
        }
    }
}

void TVTable::WriteRecord(int slot) {
    StoreMemoFields();
    if (readOnly_)
        Fail(SVRecordWrite);
    if (slot < 0)
        Fail(SVCantSeek);
    if (!handle_->WriteAt(SlotPos(slot), recBuffer_.data(), recBuffer_.size()))
        Fail(SVRecordWrite);
}

void TVTable::WriteDefaultsRecord() {
    const TVTableState savedState = state_;
    const int savedRecNo = recNo_;
    std::fill(recBuffer_.begin(), recBuffer_.end(), 0);
    // Memo chains of the old defaults are rewritten in place rather than left behind.
    if (header_.TotalRecCount >= 0 && handle_ && handle_->Size() >= SlotPos(1)) {
        TBytes old(recBuffer_.size());
        if (handle_->ReadAt(SlotPos(0), old.data(), old.size()))
            for (int i = 0; i < fields_.Count(); ++i) {
                TVField* f = fields_[i];
                if (!f->IsMemoLike())
                    continue;
                int32_t block;
                std::memcpy(&block, old.data() + kRecHeaderSize + f->Offset(), 4);
                if (block >= 1 && block <= memoFile_->Header().TotalBlockCount)
                    f->SetBlockNumber(block);
            }
    }
    state_ = vtsEditDefaults;
    recNo_ = 0;
    try {
        fields_.ResetModified();
        for (int i = 0; i < fields_.Count(); ++i) {
            TVField* f = fields_[i];
            if (f->DataType() == dtAutoInc)
                continue;
            if (f->DefValue().IsEmpty() && f->IsMemoLike()) {
                if (f->BlockNumber() != 0)
                    f->SetAsVariant(TVariant(AnsiString()));
                continue;
            }
            f->SetAsVariant(f->DefValue());
        }
        WriteRecord(0);
    } catch (...) {
        fields_.ResetModified();
        state_ = savedState;
        recNo_ = savedRecNo;
        throw;
    }
    fields_.ResetModified();
    state_ = savedState;
    recNo_ = savedRecNo;
    if (active_)
        ReadSlot(recNo_, recBuffer_.data());
    defaultsModified_ = false;
}

void TVTable::LoadDefaults() {
    // Slot 0 gives every field its default value; taking it over marks nothing as changed.
    for (int i = 0; i < fields_.Count(); ++i) {
        TVField* f = fields_[i];
        TVariant v = f->AsVariant();
        f->SetDefValue(v);
    }
    defaultsModified_ = false;
}

// ---------------------------------------------------------------- create, open, close

void TVTable::CreateTable(int ADBVersion) {
    if (active_)
        Fail(SVTableIsOpened);
    UpdateFileName();
    CheckFileNames();
    int64_t recSize = kRecHeaderSize;
    for (int i = 0; i < fields_.Count(); ++i) {
        // A size the descriptor's word cannot hold (a negative one included) has no layout.
        const TVField* f = fields_[i];
        if (f->Size() < 0 || f->Size() > 0xFFFF || f->DataSize() < 0)
            Fail(SVRecordTooLarge);
        recSize += f->DataSize();
    }
    if (recSize > 0xFFFF || fields_.Count() > 0xFFFF)
        Fail(SVRecordTooLarge);
    memoFile_->SetReadOnly(false);
    memoFile_->CreateMemoFile(MemoFileName());
    memoFile_->Open(MemoFileName());
    const bool savedReadOnly = readOnly_;
    readOnly_ = false;
    try {
        try {
            handle_ = std::make_unique<TVFile>(fileName_, rtl::fmCreate);
        } catch (const rtl::EStreamError&) {
            Fail(SVCantCreateTable);
        }
        header_ = TVTableHeader();
        header_.RecSize = uint16_t(recSize);
        header_.FieldCount = uint16_t(fields_.Count());
        header_.DBVersion = ADBVersion;
        dataPosStart_ = kTableHeaderSize + kFieldDescSize * fields_.Count();
        WriteHeader();
        TBytes raw(size_t(kFieldDescSize) * fields_.Count());
        for (int i = 0; i < fields_.Count(); ++i)
            EncodeDescriptor(*fields_[i], raw.data() + i * kFieldDescSize);
        if (!raw.empty() && !handle_->WriteAt(kTableHeaderSize, raw.data(), raw.size()))
            Fail(SVStructureWrite);
        ComputeOffsets();
        recBuffer_.assign(size_t(recSize), 0);
        recNo_ = 0;
        WriteDefaultsRecord();
    } catch (...) {
        readOnly_ = savedReadOnly;
        recBuffer_.clear();
        handle_.reset();
        memoFile_->Close();
        throw;
    }
    readOnly_ = savedReadOnly;
    recBuffer_.clear();
    handle_.reset();
    memoFile_->Close();
}

void TVTable::Open() {
    if (active_)
        return;
    UpdateFileName();
    CheckFileNames();
    RecoverJournal();
    if (!rtl::FileExists(fileName_))
        Fail(SVUnknownTable, {tableName_});
    try {
        handle_ = std::make_unique<TVFile>(
            fileName_, readOnly_ ? uint16_t(rtl::fmOpenRead | rtl::fmShareDenyNone)
                                 : uint16_t(rtl::fmOpenReadWrite | rtl::fmShareDenyWrite));
    } catch (const rtl::EStreamError&) {
        Fail(SVCantOpenFile, {fileName_});
    }
    // The share mode is checked and taken in two steps; the writer's lock is one.
    if (!readOnly_ && !handle_->LockExclusive()) {
        handle_.reset();
        Fail(SVCantOpenFile, {fileName_});
    }
    try {
        ReadHeader();
        ReadStructure();
        recBuffer_.assign(header_.RecSize, 0);
        bof_ = eof_ = true;
        state_ = vtsBrowsing;
        prevPos_ = 0;
        recNo_ = 0;
        memoFile_->SetReadOnly(readOnly_);
        memoFile_->Open(MemoFileName());
        if (journaling_ && !readOnly_) {
            handle_->AttachJournal(journal_.get(), vbase_detail::jfTable);
            memoFile_->AttachJournal(journal_.get(), vbase_detail::jfMemo);
        }
        active_ = true;
        LoadInfo();
        ReadSlot(0, recBuffer_.data());
        LoadDefaults();
        if (header_.RecCount > 0)
            First();
        if (useMemoryIndex_)
            StartMemoryIndex();
    } catch (...) {
        // A failed open leaves the table closed.
        active_ = false;
        memoFile_->Close();
        handle_.reset();
        recBuffer_.clear();
        fields_.Clear();
        infoText_.clear();
        throw;
    }
}

void TVTable::Close() {
    if (!active_)
        return;
    StopMemoryIndex();
    {
        TOperation op(*this);
        if (state_ != vtsBrowsing)
            Post();
        if (!readOnly_ && defaultsModified_)
            WriteDefaultsRecord();
        op.Done();
    }
    memoFile_->Close();
    recBuffer_.clear();
    handle_.reset();
    active_ = false;
    state_ = vtsBrowsing;
    bof_ = eof_ = true;
    recNo_ = 0;
}

void TVTable::DeleteTable() {
    if (active_)
        Fail(SVCantDeleteOpened);
    UpdateFileName();
    rtl::DeleteFile(fileName_);
    if (rtl::FileExists(MemoFileName()))
        rtl::DeleteFile(MemoFileName());
}

// Both files change their names as one step: the journal, written under the old and the new
// name so that an open under either finds it, undoes a rename that was cut short. Files of
// the new name are kept aside until the rename is complete.
void TVTable::RenameTable(const UnicodeString& NewName) {
    const bool wasActive = active_;
    TVTable target;
    target.SetDatabaseName(databaseName_);
    target.SetTableName(NewName);
    target.CheckFileNames();
    UpdateFileName();
    if (!active_)
        RecoverJournal();
    const UnicodeString newFile = target.FileName(), newMemo = target.MemoFileName();
    const UnicodeString oldMemo = MemoFileName();
    try {
        TOperation op(*this);
        journal_->Hold();
        if (!journal_->AddMirror(target.JournalFileName()))
            Fail(SVCantRenameTable, {tableName_});
        Close();
        auto moveAside = [&](const UnicodeString& file) {
            if (!rtl::FileExists(file))
                return true;
            const UnicodeString aside = file + u".old";
            rtl::DeleteFile(aside);
            journal_->Scratch(aside);
            return journal_->Rename(file, aside);
        };
        const bool renamed = moveAside(newFile) && moveAside(newMemo) &&
                             journal_->Rename(fileName_, newFile) &&
                             (!rtl::FileExists(oldMemo) || journal_->Rename(oldMemo, newMemo));
        if (!renamed)
            Fail(SVCantRenameTable, {tableName_});
        journal_->MarkCommitted();
        op.Done();
    } catch (const EVBaseError&) {
        // A failure leaves the table as it was, open again when it was open.
        if (wasActive && !active_) {
            try {
                Open();
            } catch (const EVBaseError&) {
            }
        }
        Fail(SVCantRenameTable, {tableName_});
    }
    tableName_ = NewName;
    UpdateFileName();
    if (wasActive)
        Open();
}

void TVTable::EmptyTable() {
    const bool wasActive = active_, wasIndex = useMemoryIndex_;
    SetUseMemoryIndex(false);
    try {
        if (!active_)
            Open();
        TOperation op(*this);
        if (state_ != vtsBrowsing)
            Cancel();
        header_.RecCount = header_.TotalRecCount = 0;
        header_.FirstRec = header_.LastRec = header_.FirstEmpty = header_.LastEmpty = 0;
        header_.InfoBlock = 0;
        WriteHeader();
        handle_->Truncate(SlotPos(1));
        memoFile_->EmptyMemoFile();
        infoText_.clear();
        // The defaults record loses its memo chains with the memo file: write it afresh.
        std::fill(recBuffer_.begin(), recBuffer_.end(), 0);
        recNo_ = 0;
        handle_->WriteAt(SlotPos(0), recBuffer_.data(), recBuffer_.size());
        WriteDefaultsRecord();
        ReadSlot(0, recBuffer_.data());
        bof_ = eof_ = true;
        op.Done();
    } catch (...) {
        useMemoryIndex_ = wasIndex;
        throw;
    }
    useMemoryIndex_ = wasIndex;
    if (!wasActive)
        Close();
    else if (wasIndex)
        StartMemoryIndex();
}

// ---------------------------------------------------------------- info, title, version

void TVTable::LoadInfo() {
    infoText_.clear();
    if (header_.InfoBlock == 0)
        return;
    if (header_.InfoBlock > memoFile_->Header().TotalBlockCount)
        FailAt(SVWrongMemoBlock, {header_.InfoBlock}, 106, "InfoBlock");
    const TBytes b = memoFile_->LoadMemo(header_.InfoBlock);
    if (header_.Version <= 5)
        infoText_ = AnsiToWideByLocale(AnsiFromBytes(b.data(), b.size()), oldInfoLocale_);
    else
        infoText_ = WideFromBytes(b.data(), b.size());
}

void TVTable::SaveInfo() {
    CheckOpen();
    TOperation op(*this);
    auto gate = BuildGate();
    const int bytes = int(infoText_.size() * 2);
    if (header_.InfoBlock != 0)
        memoFile_->SaveMemo(header_.InfoBlock, infoText_.data(), bytes);
    else
        header_.InfoBlock = memoFile_->AddMemo(infoText_.data(), bytes);
    // Always written: the header's version says how the info text is encoded.
    WriteHeader();
    op.Done();
}

const UnicodeString& TVTable::InfoText() const {
    if (!active_)
        Fail(SVCantReadInfo);
    return infoText_;
}

void TVTable::SetInfoText(const UnicodeString& v) {
    if (!active_)
        Fail(SVCantWriteInfo);
    infoText_ = v;
    SaveInfo();
}

void TVTable::SetTitle(const AnsiString& v) {
    header_.Title = v.substr(0, kTitleCapacity);
    if (!active_)
        Fail(SVTableNotOpen);
    TOperation op(*this);
    auto gate = BuildGate();
    WriteHeader();
    op.Done();
}

void TVTable::SetDBVersion(int v) {
    header_.DBVersion = v;
    if (!active_)
        Fail(SVTableNotOpen);
    TOperation op(*this);
    auto gate = BuildGate();
    WriteHeader();
    op.Done();
}

// ---------------------------------------------------------------- fields

TVField* TVTable::FieldByName(const AnsiString& FieldName) const {
    TVField* f = fields_.FindByName(FieldName);
    if (!f)
        Fail(SVCantFindField, {Latin1ToWide(FieldName)});
    return f;
}

TVField* TVTable::FieldByLocale(uint32_t FieldLocale) const {
    TVField* f = fields_.FindByLocale(FieldLocale, true);
    if (!f)
        Fail(SVCantFindFieldLocale, {FieldLocale});
    return f;
}

// ---------------------------------------------------------------- navigation

void TVTable::CheckOpen() const {
    if (!active_)
        Fail(SVTableNotOpened, {tableName_});
}

void TVTable::CheckLiveRecord() const {
    if (recNo_ < 1 || header_.RecCount == 0 || CurrentHeader().Attribute != 0)
        Fail(SVNoCurrentRecord);
}

void TVTable::MoveTo(int slot) {
    CheckOpen();
    if (state_ != vtsBrowsing)
        Fail(SVEditStatePosition);
    if (slot == recNo_)
        return;
    if (slot < 0 || slot > header_.TotalRecCount)
        Fail(SVWrongRecordNumber);
    ReadSlot(slot, recBuffer_.data());
    recNo_ = slot;
    walkSteps_ = 0;
}

// A header whose chain ends disagree with its count (it opens so that Repair can run) has no
// record to move to rather than the defaults slot.
void TVTable::First() {
    if (ChainIsEmpty())
        return;
    MoveTo(header_.FirstRec);
    walkSteps_ = 0;
    bof_ = eof_ = false;
}

void TVTable::Last() {
    if (header_.RecCount == 0 || header_.LastRec == 0)
        return;
    MoveTo(header_.LastRec);
    walkSteps_ = 0;
    bof_ = eof_ = false;
}

void TVTable::Next() {
    StepAlongChain(true);
}

void TVTable::Prior() {
    StepAlongChain(false);
}

void TVTable::StepAlongChain(bool forward) {
    if (header_.RecCount == 0)
        return;
    const int to = forward ? CurrentHeader().Next : CurrentHeader().Prior;
    if (to == 0) {
        (forward ? eof_ : bof_) = true;
        return;
    }
    // No walk along an intact chain takes more steps than there are slots; one that does goes
    // round. The links are not required to agree both ways: a stale Prior (as a repair may
    // leave) does not break a forward walk.
    const int steps = walkSteps_ + 1;
    if (steps > header_.TotalRecCount)
        FailAt(SVRecordChainBroken, {tableName_},
               uint64_t(SlotPos(recNo_)) + (forward ? kRecNextOffset : kRecPriorOffset),
               forward ? "Next" : "Prior");
    MoveTo(to);
    walkSteps_ = steps;
    bof_ = eof_ = false;
}

void TVTable::MoveBy(int Num) {
    for (; Num > 0; --Num)
        Next();
    for (; Num < 0; ++Num)
        Prior();
}

void TVTable::ReloadCurrent() {
    ReadHeader();
    memoFile_->ReloadHeader();
    if (recNo_ > header_.TotalRecCount)
        Fail(SVWrongRecordNumber);
    ReadSlot(recNo_, recBuffer_.data());
}

void TVTable::SafeNext() {
    CheckOpen();
    ReadHeader();
    memoFile_->ReloadHeader();
    // The writer may free and append records behind the reader, so that its walk meets more
    // records than there are slots; the reader bounds its own walk.
    walkSteps_ = 0;
    Next();
}

// ---------------------------------------------------------------- editing

void TVTable::Append() {
    CheckOpen();
    if (state_ != vtsBrowsing)
        Post();
    std::fill(recBuffer_.begin(), recBuffer_.end(), 0);
    TVRecHeader h;
    h.Prior = recNo_;
    SetCurrentHeader(h);
    fields_.ResetModified();
    state_ = vtsInsert;
    try {
        for (int i = 0; i < fields_.Count(); ++i) {
            TVField* f = fields_[i];
            if (f->DataType() == dtAutoInc)
                continue;
            if (f->DefValue().IsEmpty())
                continue;
            f->SetAsVariant(f->DefValue());
        }
    } catch (...) {
        Cancel();
        throw;
    }
}

void TVTable::Edit() {
    CheckOpen();
    if (state_ == vtsInsert || state_ == vtsEditDefaults)
        return;
    CheckLiveRecord();
    state_ = vtsEdit;
}

void TVTable::EditDefaults() {
    CheckOpen();
    if (state_ != vtsBrowsing)
        Fail(SVEditStatePosition);
    prevPos_ = recNo_;
    ReadSlot(0, recBuffer_.data());
    recNo_ = 0;
    state_ = vtsEditDefaults;
}

void TVTable::Cancel() {
    if (state_ == vtsBrowsing)
        return;
    state_ = vtsBrowsing;
    fields_.ResetModified();
    ReadSlot(recNo_, recBuffer_.data());
    if (prevPos_ != 0) {
        const int back = prevPos_;
        prevPos_ = 0;
        MoveTo(back);
    }
}

void TVTable::Post() {
    if (state_ == vtsBrowsing)
        return;
    CheckOpen();
    if (readOnly_)
        Fail(SVRecordWrite);
    TOperation op(*this);
    auto gate = BuildGate();
    switch (state_) {
    case vtsInsert: {
        // Numbers are never given twice: when they run out, the record is refused.
        if (fields_.Count() > 0 && fields_[0]->DataType() == dtAutoInc &&
            header_.LastID == std::numeric_limits<int32_t>::max())
            Fail(SVRecordWrite);
        // Memo values first: a failure there leaves both chains as they were.
        StoreMemoFields();
        int slot = 0, firstEmpty = header_.FirstEmpty, lastEmpty = header_.LastEmpty;
        int total = header_.TotalRecCount;
        if (firstEmpty != 0) {
            const TVRecHeader fh = ReadSlotHeader(firstEmpty);
            if (fh.Attribute == kFreeSlotAttribute) {
                slot = firstEmpty;
                firstEmpty = (fh.Next >= 1 && fh.Next <= total && fh.Next != slot) ? fh.Next : 0;
                if (firstEmpty == 0)
                    lastEmpty = 0;
            } else {
                // A free chain that names a live record is not followed: that would overwrite it.
                firstEmpty = lastEmpty = 0;
            }
        }
        if (slot == 0) {
            if (total == std::numeric_limits<int32_t>::max())
                Fail(SVRecordWrite);
            slot = ++total;
        }
        TVRecHeader h;
        h.Prior = header_.LastRec;
        SetCurrentHeader(h);
        int32_t lastId = header_.LastID;
        if (fields_.Count() > 0 && fields_[0]->DataType() == dtAutoInc) {
            lastId = header_.LastID + 1;
            std::memcpy(recBuffer_.data() + kRecHeaderSize + fields_[0]->Offset(), &lastId, 4);
        }
        const int64_t savedTotal = header_.TotalRecCount;
        header_.TotalRecCount = total; // the new slot must be addressable before it is written
        try {
            if (!handle_->WriteAt(SlotPos(slot), recBuffer_.data(), recBuffer_.size()))
                Fail(SVRecordWrite);
            if (header_.LastRec != 0) {
                TVRecHeader lh = ReadSlotHeader(header_.LastRec);
                lh.Next = slot;
                WriteSlotHeader(header_.LastRec, lh);
            }
        } catch (...) {
            header_.TotalRecCount = int32_t(savedTotal);
            throw;
        }
        header_.LastRec = slot;
        if (header_.FirstRec == 0)
            header_.FirstRec = slot;
        header_.RecCount++;
        header_.FirstEmpty = firstEmpty;
        header_.LastEmpty = lastEmpty;
        header_.LastID = lastId;
        WriteHeader();
        recNo_ = slot;
        if (useMemoryIndex_ && memoryIndex_)
            memoryIndex_->AddRecord(*this);
        bof_ = eof_ = false;
        break;
    }
    case vtsEdit:
        WriteRecord(recNo_);
        if (useMemoryIndex_ && memoryIndex_)
            memoryIndex_->UpdateRecord(*this);
        break;
    case vtsEditDefaults:
        WriteRecord(0);
        for (int i = 0; i < fields_.Count(); ++i) {
            TVField* f = fields_[i];
            f->ResetModified();
            f->SetDefValue(f->AsVariant());
        }
        defaultsModified_ = false;
        break;
    default:
        break;
    }
    state_ = vtsBrowsing;
    fields_.ResetModified();
    gate = {};
    op.Done();
    if (prevPos_ != 0) {
        const int back = prevPos_;
        prevPos_ = 0;
        MoveTo(back);
    }
}

void TVTable::Delete() {
    CheckOpen();
    if (state_ == vtsInsert) {
        Cancel();
        return;
    }
    CheckLiveRecord();
    if (readOnly_)
        Fail(SVRecordWrite);
    TOperation op(*this);
    // Waits while the build's reader stands on this slot; holding the gate keeps it still.
    std::unique_lock<std::mutex> gate;
    while (memIndexThread_ && !memIndexThread_->Finished()) {
        std::unique_lock<std::mutex> g(memIndexThread_->Gate());
        if (memIndexThread_->ReaderSlot() != recNo_ || memIndexThread_->Finished()) {
            gate = std::move(g);
            break;
        }
        g.unlock();
        std::this_thread::yield();
    }
    state_ = vtsBrowsing;
    fields_.ResetModified();
    const int slot = recNo_;
    TVRecHeader h = CurrentHeader();
    for (int i = 0; i < fields_.Count(); ++i) {
        TVField* f = fields_[i];
        if (!f->IsMemoLike() || f->BlockNumber() == 0)
            continue;
        const int block = f->BlockNumber();
        f->SetBlockNumber(0);
        if (block >= 1 && block <= memoFile_->Header().TotalBlockCount)
            memoFile_->DeleteMemo(block);
    }
    if (header_.LastEmpty != 0) {
        // A free chain whose end names a live record is not extended: that would lead the
        // record chain into freed slots. The freed slot starts the free chain anew instead.
        TVRecHeader eh = ReadSlotHeader(header_.LastEmpty);
        if (eh.Attribute == kFreeSlotAttribute) {
            eh.Next = slot;
            WriteSlotHeader(header_.LastEmpty, eh);
        } else {
            header_.FirstEmpty = header_.LastEmpty = 0;
        }
    }
    if (h.Prior != 0) {
        TVRecHeader ph = ReadSlotHeader(h.Prior);
        ph.Next = h.Next;
        WriteSlotHeader(h.Prior, ph);
    }
    if (h.Next != 0) {
        TVRecHeader nh = ReadSlotHeader(h.Next);
        nh.Prior = h.Prior;
        WriteSlotHeader(h.Next, nh);
    }
    int newPos = h.Next;
    if (newPos == 0) {
        eof_ = true;
        newPos = h.Prior;
        if (newPos == 0)
            bof_ = true;
    }
    TVRecHeader freed;
    freed.Attribute = kFreeSlotAttribute;
    freed.Prior = header_.LastEmpty;
    SetCurrentHeader(freed);
    if (!handle_->WriteAt(SlotPos(slot), recBuffer_.data(), recBuffer_.size()))
        Fail(SVRecordWrite);
    header_.LastEmpty = slot;
    if (header_.FirstEmpty == 0)
        header_.FirstEmpty = slot;
    if (header_.FirstRec == slot)
        header_.FirstRec = newPos;
    if (header_.LastRec == slot)
        header_.LastRec = newPos;
    header_.RecCount--;
    WriteHeader();
    // The index drops the record once the files no longer hold it.
    if (useMemoryIndex_ && memoryIndex_)
        memoryIndex_->DeleteRecord(*this);
    gate = {};
    op.Done();
    if (newPos != 0)
        MoveTo(newPos);
}

// ---------------------------------------------------------------- lookups

bool TVTable::CurrentEquals(TVField* field, const TVariant& value, TVLocateOptions options) const {
    return CompareValues(field->DataType(), field->Locale(), field->AsVariant(), options, 0,
                         value) == 0;
}

std::vector<int> TVTable::IndexCandidates(TVField* field, const TVariant& value,
                                          TVLocateOptions options) {
    std::vector<int> slots;
    TVIndexSearchParams sp;
    for (int slot = memoryIndex_->FindFirst(field->FieldName(), value, options, sp); slot != 0;
         slot = memoryIndex_->FindNext(sp))
        slots.push_back(slot);
    return slots;
}

bool TVTable::LocateByValue(const AnsiString& FieldName, const TVariant& Value,
                            TVLocateOptions Options) {
    TVField* field = fields_.FindByName(FieldName);
    if (!field)
        Fail(SVCanNotFindField, {Latin1ToWide(FieldName)});
    CheckOpen();
    DetachFinishedBuild();
    const int saved = recNo_;
    const bool savedBof = bof_, savedEof = eof_;
    if (MemIndexActive() && memoryIndex_ && memoryIndex_->Fields().FindByName(field->FieldName())) {
        for (int slot : IndexCandidates(field, Value, Options)) {
            if (slot < 1 || slot > header_.TotalRecCount)
                continue;
            MoveTo(slot);
            if (CurrentHeader().Attribute == 0 && CurrentEquals(field, Value, Options)) {
                bof_ = eof_ = false;
                return true;
            }
        }
    } else if (!ChainIsEmpty()) {
        for (First(); !eof_; Next())
            if (CurrentEquals(field, Value, Options))
                return true;
    }
    MoveTo(saved);
    bof_ = savedBof;
    eof_ = savedEof;
    return false;
}

void TVTable::GetValueLocations(const AnsiString& FieldName, const TVariant& Value,
                                TVLocateOptions Options, rtl::TStrings& Bookmarks) {
    TVField* field = fields_.FindByName(FieldName);
    if (!field)
        Fail(SVCanNotFindField, {Latin1ToWide(FieldName)});
    CheckOpen();
    DetachFinishedBuild();
    Bookmarks.Clear();
    const int saved = recNo_;
    const bool savedBof = bof_, savedEof = eof_;
    auto add = [&](int slot) {
        Bookmarks.AddObject(UnicodeString(), reinterpret_cast<rtl::TObject*>(intptr_t(slot)));
    };
    if (MemIndexActive() && memoryIndex_ && memoryIndex_->Fields().FindByName(field->FieldName())) {
        std::set<int> seen;
        for (int slot : IndexCandidates(field, Value, Options)) {
            if (slot < 1 || slot > header_.TotalRecCount || !seen.insert(slot).second)
                continue;
            MoveTo(slot);
            if (CurrentHeader().Attribute == 0 && CurrentEquals(field, Value, Options))
                add(slot);
        }
    } else if (!ChainIsEmpty()) {
        for (First(); !eof_; Next())
            if (CurrentEquals(field, Value, Options))
                add(recNo_);
    }
    MoveTo(saved);
    bof_ = savedBof;
    eof_ = savedEof;
}

// ---------------------------------------------------------------- copies and structure

void TVTable::CopyRecordTo(TVTable& Table, bool NewRec) {
    if (NewRec)
        Table.Append();
    else
        Table.Edit();
    try {
        for (int i = 0; i < fields_.Count(); ++i) {
            TVField* source = fields_[i];
            TVField* target = Table.Fields().FindByName(source->FieldName());
            if (!target)
                continue;
            // An autoincrement target takes its number from the target table.
            if (target->DataType() == dtAutoInc && !Table.AllowChangeAutoInc())
                continue;
            source->CopyValue(*target);
        }
        Table.Post();
    } catch (...) {
        Table.Cancel();
        throw;
    }
}

void TVTable::CopyTo(TVTable& ATable, TVTableCopyFlags Flags) {
    CheckOpen();
    ATable.CheckOpen();
    if (Flags.Contains(cfCopy))
        ATable.EmptyTable();
    ATable.SetTitle(Title());
    if (ChainIsEmpty())
        return;
    for (First(); !eof_; Next())
        CopyRecordTo(ATable, true);
}

// The new structure is built in a scratch table beside this one; its files then take the
// place of this table's files. The journal covers the whole: a restructure cut short leaves
// the old table and no scratch files, one that got through all its renames the new table.
void TVTable::Restructure(const TVFieldList& NewSchema, int NewDBVersion) {
    const bool wasActive = active_, wasIndex = useMemoryIndex_;
    TVTable temp;
    temp.SetDatabaseName(databaseName_);
    temp.SetTableName(u"__Temp");
    temp.journaling_ = false; // its files are scratch files of this operation
    // A table that carries the temporary table's file names would be overwritten by it.
    if (rtl::SameFileName(temp.FileName(), fileName_) ||
        rtl::SameFileName(temp.MemoFileName(), MemoFileName()))
        Fail(SVCantRenameTable, {tableName_});
    SetUseMemoryIndex(false);
    try {
        if (!active_)
            Open();
        TOperation op(*this);
        journal_->Hold();
        if (state_ != vtsBrowsing)
            Post();
        for (int i = 0; i < fields_.Count(); ++i) {
            TVField* f = fields_[i];
            if (TVField* s = NewSchema.FindByOldName(f->FieldName()))
                f->SetFieldName(s->FieldName());
        }
        journal_->Scratch(temp.FileName());
        journal_->Scratch(temp.MemoFileName());
        temp.Fields().Assign(NewSchema);
        temp.SetMemoBlockSize(MemoBlockSize());
        temp.CreateTable(NewDBVersion < 1 ? DBVersion() : NewDBVersion);
        temp.allowChangeAutoInc_ = true;
        temp.Open();
        temp.SetInfoText(infoText_);
        CopyTo(temp, {cfAppend, cfRestructure});
        temp.Close();
        Close();
        ReplaceFilesWith(temp);
        op.Done();
    } catch (...) {
        try {
            temp.Close();
        } catch (...) {
        }
        temp.DeleteTable();
        useMemoryIndex_ = wasIndex;
        try {
            if (active_)
                Close();
            if (wasActive)
                Open();
        } catch (...) {
        }
        throw;
    }
    useMemoryIndex_ = wasIndex;
    if (wasActive)
        Open();
}

// This table's files are kept aside until the scratch table's files have taken their names.
void TVTable::ReplaceFilesWith(const TVTable& temp) {
    if (syncToDisk_) {
        vbase_detail::SyncFileToDisk(temp.FileName());
        vbase_detail::SyncFileToDisk(temp.MemoFileName());
    }
    const UnicodeString memo = MemoFileName();
    const UnicodeString oldTable = fileName_ + u".old", oldMemo = memo + u".old";
    rtl::DeleteFile(oldTable);
    rtl::DeleteFile(oldMemo);
    journal_->Scratch(oldTable);
    journal_->Scratch(oldMemo);
    const bool replaced = journal_->Rename(fileName_, oldTable) &&
                          (!rtl::FileExists(memo) || journal_->Rename(memo, oldMemo)) &&
                          journal_->Rename(temp.FileName(), fileName_) &&
                          journal_->Rename(temp.MemoFileName(), memo);
    if (!replaced)
        Fail(SVCantRenameTable, {tableName_});
    journal_->MarkCommitted();
}

// ---------------------------------------------------------------- repair

// Repair runs in three steps: the slot chains, the memo chains of every value, and the memo
// file's free blocks with the values whose chains had to be cut.
void TVTable::Repair() {
    CheckOpen();
    if (state_ != vtsBrowsing)
        Cancel();
    StopMemoryIndex();
    TOperation op(*this);
    const std::vector<int> records = RepairChains();
    TMemoCheck check = CheckMemoChains(records);
    RepairMemos(check);
    WriteHeader();
    op.Done();
    LoadInfo();
    recNo_ = -1;
    state_ = vtsBrowsing;
    if (header_.RecCount > 0) {
        MoveTo(header_.FirstRec);
        bof_ = eof_ = false;
    } else {
        MoveTo(0);
        bof_ = eof_ = true;
    }
    if (useMemoryIndex_)
        StartMemoryIndex();
}

// Rebuilds both slot chains from the slots' attributes: the record order is the old chain as
// far as it runs through live, unvisited slots, then the other live slots by number; free
// slots likewise along the old free chain. Returns the records in their new order.
std::vector<int> TVTable::RepairChains() {
    const int total = header_.TotalRecCount;
    std::vector<TVRecHeader> slots(size_t(total) + 1);
    std::vector<bool> live(size_t(total) + 1, false);
    for (int s = 1; s <= total; ++s) {
        slots[size_t(s)] = ReadSlotHeader(s);
        live[size_t(s)] = slots[size_t(s)].Attribute == 0;
    }
    auto order = [&](int start, bool wantLive) {
        std::vector<int> out;
        std::vector<bool> seen(size_t(total) + 1, false);
        for (int s = start; s >= 1 && s <= total && !seen[size_t(s)] && live[size_t(s)] == wantLive;
             s = slots[size_t(s)].Next) {
            seen[size_t(s)] = true;
            out.push_back(s);
        }
        for (int s = 1; s <= total; ++s)
            if (!seen[size_t(s)] && live[size_t(s)] == wantLive)
                out.push_back(s);
        return out;
    };
    const std::vector<int> records = order(header_.FirstRec, true);
    const std::vector<int> frees = order(header_.FirstEmpty, false);
    auto relink = [&](const std::vector<int>& chain, uint16_t attribute) {
        for (size_t i = 0; i < chain.size(); ++i) {
            TVRecHeader h = slots[size_t(chain[i])];
            h.Attribute = attribute;
            h.Prior = i > 0 ? chain[i - 1] : 0;
            h.Next = i + 1 < chain.size() ? chain[i + 1] : 0;
            WriteSlotHeader(chain[i], h);
        }
    };
    relink(records, 0);
    relink(frees, kFreeSlotAttribute);
    header_.FirstRec = records.empty() ? 0 : records.front();
    header_.LastRec = records.empty() ? 0 : records.back();
    header_.FirstEmpty = frees.empty() ? 0 : frees.front();
    header_.LastEmpty = frees.empty() ? 0 : frees.back();
    header_.RecCount = int(records.size());
    WriteHeader();
    return records;
}

// Checks the info text's chain and every memo chain of the defaults and the records, cutting
// chains where they loop or run on, and notes the blocks in use. A chain whose first block is
// bad or already taken is to get the field's default; one that had to be cut is to be
// rewritten with what could be read, so that its sizes match it again.
TVTable::TMemoCheck TVTable::CheckMemoChains(const std::vector<int>& records) {
    const int blocks = memoFile_->Header().TotalBlockCount;
    TMemoCheck check;
    check.used.assign(size_t(blocks) + 1, false);
    auto checkStart = [&](int block) {
        return block >= 1 && block <= blocks && !check.used[size_t(block)];
    };
    if (header_.InfoBlock != 0) {
        if (checkStart(header_.InfoBlock))
            check.infoCut = memoFile_->CheckChain(header_.InfoBlock, check.used, true);
        else
            header_.InfoBlock = 0;
    }
    auto checkRecord = [&](int slot) {
        ReadSlot(slot, recBuffer_.data());
        recNo_ = slot;
        for (int i = 0; i < fields_.Count(); ++i) {
            const TVField* f = fields_[i];
            if (!IsMemoType(f->DataType()) || f->BlockNumber() == 0)
                continue;
            const int block = f->BlockNumber();
            if (!checkStart(block))
                check.resets.emplace_back(slot, i);
            else if (memoFile_->CheckChain(block, check.used, true))
                check.cuts.emplace_back(slot, i);
        }
    };
    checkRecord(0);
    for (size_t i = 0; i < records.size() && !check.stopped; ++i) {
        checkRecord(records[i]);
        DoProgress(int(i + 1), int(records.size()), check.stopped);
    }
    return check;
}

// Frees every block no value uses, rewrites the values whose chains were cut and gives the
// values without a usable chain their field's default.
void TVTable::RepairMemos(TMemoCheck& check) {
    // A repair stopped during the record pass keeps the memo file's free chain as it was,
    // rather than dropping it with blocks of records that were never looked at.
    if (!check.stopped) {
        const int blocks = memoFile_->Header().TotalBlockCount;
        memoFile_->ClearFreeChain();
        for (int b = 1; b <= blocks && !check.stopped; ++b) {
            if (!check.used[size_t(b)])
                memoFile_->FreeBlock(b);
            DoProgress(b, blocks, check.stopped);
        }
        memoFile_->WriteHeader();
    }
    auto rewrite = [&](int block) {
        try {
            const TBytes value = memoFile_->LoadMemo(block);
            memoFile_->SaveMemo(block, value.data(), int(value.size()));
            return true;
        } catch (const EVBaseError&) {
            memoFile_->DeleteMemo(block);
            return false;
        }
    };
    if (check.infoCut && !rewrite(header_.InfoBlock))
        header_.InfoBlock = 0;
    for (auto [slot, index] : check.cuts) {
        ReadSlot(slot, recBuffer_.data());
        if (!rewrite(fields_[index]->BlockNumber()))
            check.resets.emplace_back(slot, index);
    }
    for (auto [slot, index] : check.resets)
        ResetMemoToDefault(slot, fields_[index]);
}

void TVTable::ResetMemoToDefault(int slot, TVField* f) {
    ReadSlot(slot, recBuffer_.data());
    recNo_ = slot;
    f->SetBlockNumber(0);
    const TVariant def = f->DefValue();
    TBytes value;
    if (f->DataType() == dtWideMemo) {
        const UnicodeString w = VariantToWide(def, f->Locale());
        if (!w.empty()) {
            value.resize((w.size() + 1) * 2, 0);
            std::memcpy(value.data(), w.data(), w.size() * 2);
        }
    } else if (f->DataType() == dtMemo) {
        const AnsiString a = VariantToAnsi(def, f->Locale());
        if (!a.empty())
            value.assign(a.begin(), a.end()), value.push_back(0);
    }
    if (!value.empty())
        f->SetBlockNumber(memoFile_->AddMemo(value.data(), int(value.size())));
    if (!handle_->WriteAt(SlotPos(slot), recBuffer_.data(), recBuffer_.size()))
        Fail(SVRecordWrite);
}

// ---------------------------------------------------------------- lock counters

void TVTable::LockTable(TVLockTypes LocTypes) {
    ChangeLockCounters(LocTypes, +1);
}

void TVTable::UnlockTable(TVLockTypes LocTypes) {
    ChangeLockCounters(LocTypes, -1);
}

// The counters are read from the file and written back under the process-wide section, so
// that two table objects of one process do not lose a change.
void TVTable::ChangeLockCounters(TVLockTypes types, int delta) {
    CheckOpen();
    TOperation op(*this);
    std::lock_guard<std::mutex> lock(LockCounterSection());
    auto gate = BuildGate();
    if (header_.Version < 5)
        return; // such files keep no counters
    uint8_t raw[kLockCountersSize];
    if (!handle_->ReadAt(kReadLocksOffset, raw, sizeof raw))
        Fail(SVHeaderRead);
    uint16_t counters[2]; // ReadLocks, WriteLocks
    std::memcpy(counters, raw, sizeof raw);
    static_assert(kWriteLocksOffset == kReadLocksOffset + 2);
    // A counter at zero stays there rather than wrapping round.
    auto change = [delta](uint16_t& counter) {
        if (delta > 0 || counter > 0)
            counter = uint16_t(counter + delta);
    };
    if (types.Contains(ltRead))
        change(counters[0]);
    if (types.Contains(ltWrite))
        change(counters[1]);
    std::memcpy(raw, counters, sizeof raw);
    if (readOnly_ || !handle_->WriteAt(kReadLocksOffset, raw, sizeof raw))
        Fail(SVHeaderWrite);
    header_.ReadLocks = counters[0];
    header_.WriteLocks = counters[1];
    op.Done();
}

// ---------------------------------------------------------------- memory index control

void TVTable::SetUseMemoryIndex(bool v) {
    useMemoryIndex_ = v;
    if (!active_)
        return;
    if (v) {
        if (!memoryIndex_ && !memIndexThread_)
            StartMemoryIndex();
    } else {
        StopMemoryIndex();
    }
}

void TVTable::StartMemoryIndex() {
    if (memoryIndex_ || memIndexThread_)
        return;
    memIndexError_.clear();
    auto index = std::make_unique<TVMemoryIndex>(defaultLocateOptions_);
    try {
        for (int i = 0; i < fields_.Count(); ++i)
            if (fields_[i]->MemoryIndex())
                index->Fields().AddTableField(fields_[i])->SetCollecting(true);
    } catch (const EVBaseError& e) {
        // The build fails before it starts; the table works on without an index.
        memIndexError_ = e.Message();
        return;
    }
    memIndexActive_.store(false);
    memoryIndex_ = std::move(index);
    memIndexThread_ = std::make_unique<TVMemIndexThread>(this, memoryIndex_.get());
}

void TVTable::StopMemoryIndex() {
    if (memIndexThread_) {
        memIndexThread_->Terminate();
        memIndexThread_->WaitFor();
        memIndexThread_.reset();
    }
    memIndexActive_.store(false);
    memoryIndex_.reset();
}

void TVTable::DetachFinishedBuild() {
    if (!memIndexThread_ || !memIndexThread_->Finished())
        return;
    memIndexThread_->WaitFor();
    if (memIndexThread_->Succeeded()) {
        memIndexActive_.store(true, std::memory_order_release);
    } else {
        memIndexError_ = memIndexThread_->Error();
        memoryIndex_.reset();
        memIndexActive_.store(false);
    }
    memIndexThread_.reset();
}

bool TVTable::IsMemoryIndexBuilt() {
    DetachFinishedBuild();
    return !memIndexThread_;
}

std::unique_lock<std::mutex> TVTable::BuildGate() {
    if (memIndexThread_ && !memIndexThread_->Finished())
        return std::unique_lock<std::mutex>(memIndexThread_->Gate());
    return {};
}

} // namespace vprocs
