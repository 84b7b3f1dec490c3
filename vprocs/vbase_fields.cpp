// Field descriptions and typed access to the values of a table's current record.
#include <cmath>
#include <cstring>

#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "vprocs/vbase.h"
#include "vprocs/vbase_internal.h"

namespace vprocs {

using namespace vbase_detail;
using rtl::TBytes;

namespace {

// Typed reading and writing of a field's value in a table's current record, plus the list that
// finds, creates and copies fields. Plain values sit in the record buffer at the field's offset;
// memo and blob fields keep only a block number there, and their new contents wait in buffer_ with
// modified_ set. Setters call CheckWritable before touching anything, then convert by data type,
// and getters convert the other way. A field must be bound to a table before its value can be
// reached.
template <typename T> T Load(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename T> void Store(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// Widens one byte to one code unit, which is enough for numbers and dates and needs no locale.
UnicodeString AnsiDigits(const AnsiString& s) {
    return Latin1ToWide(s);
}
// Narrows each code unit to one byte, so it suits only text that fits in single bytes, such as
// formatted numbers.
AnsiString DigitsAnsi(const UnicodeString& s) {
    return AnsiString(s.begin(), s.end());
}

bool IsFloatType(TVDataType t) {
    return t == dtFloat || t == dtCurrency;
}
bool IsDateType(TVDataType t) {
    return t == dtDate || t == dtTime || t == dtDateTime;
}

} // namespace

// Copies the description only: the table binding, the record offset and any pending memo value
// stay as they were. The data size is derived again from the copied type and size.
void TVField::Assign(const TVField& AField) {
    fieldName_ = AField.fieldName_;
    oldFieldName_ = AField.oldFieldName_;
    dataType_ = AField.dataType_;
    size_ = AField.size_;
    description_ = AField.description_;
    fieldNo_ = AField.fieldNo_;
    locale_ = AField.locale_;
    memoryIndex_ = AField.memoryIndex_;
    defValue_ = AField.defValue_;
    UpdateDataSize();
}

void TVField::SetDataType(TVDataType v) {
    if (internal_)
        Fail(SVInternalType);
    dataType_ = v;
    UpdateDataSize();
}

void TVField::SetSize(int v) {
    if (internal_)
        Fail(SVInternalSize);
    // Other types have a fixed width, so a size given for them is ignored. An unknown type keeps
    // it for the type that may be set later.
    if (dataType_ == dtUnknown || dataType_ == dtString || dataType_ == dtWideString)
        size_ = v;
    UpdateDataSize();
}

// Derives dataSize_, the bytes the field takes in the record, and must run after each change of
// type or size. An unknown type leaves the previous value standing.
void TVField::UpdateDataSize() {
    switch (dataType_) {
    case dtUnknown:
        break;
    case dtString:
        dataSize_ = size_;
        break;
    case dtWideString:
        // size_ counts UTF-16 units, including the one kept for the terminator: a size of 10 takes
        // 20 bytes.
        dataSize_ = size_ * 2;
        break;
    case dtSmallint:
    case dtWord:
        dataSize_ = 2;
        break;
    // Memo and blob fields take the same 4 bytes as an integer because the record holds just their
    // 32-bit block number.
    case dtInteger:
    case dtMemo:
    case dtWideMemo:
    case dtAutoInc:
    case dtBlob:
        dataSize_ = 4;
        break;
    case dtBoolean:
        dataSize_ = 1;
        break;
    // Floats, currency and the date types are all stored as an 8-byte double.
    default:
        dataSize_ = 8;
        break;
    }
    // A size that was taken for a string type does not outlive a change to another type.
    if (dataType_ != dtUnknown && dataType_ != dtString && dataType_ != dtWideString)
        size_ = 0;
}

// An equal value returns early, so setting the same default again does not mark the table's
// defaults as modified.
void TVField::SetDefValue(const TVariant& v) {
    if (v == defValue_)
        return;
    defValue_ = v;
    if (table_)
        table_->MarkDefaultsModified();
}

// Drops the pending memo value; later reads go back to the chain stored in the memo file.
void TVField::ResetModified() {
    modified_ = false;
    buffer_.clear();
}

// Gives the field's place in the record buffer, with offset_ counted from the end of the record
// header. The size check refuses a buffer too short for the whole field, which includes the case
// of no record being loaded. The const_cast lets getters and setters share this one check.
uint8_t* TVField::Data() const {
    if (!table_ || table_->RecBufferSize() < size_t(kRecHeaderSize + offset_ + dataSize_))
        Fail(SVTableNotOpen);
    return const_cast<uint8_t*>(table_->RecBuffer()) + kRecHeaderSize + offset_;
}

void TVField::CheckWritable() const {
    if (!table_)
        Fail(SVNotEditMode);
    const TVTableState s = table_->State();
    if (s != vtsInsert && s != vtsEdit && s != vtsEditDefaults)
        Fail(SVNotEditMode);
    // An auto-increment field needs the table's permission on top of an editing state.
    if (dataType_ == dtAutoInc && !table_->AllowChangeAutoInc())
        Fail(SVAutoIncChange);
}

// Zero means there is no memo chain, and is also the answer for fields that are not memo-like, so
// callers test for it before going to the memo file.
int TVField::BlockNumber() const {
    return IsMemoLike() ? Load<int32_t>(Data()) : 0;
}

// Writes 4 bytes with no check of type or table state; the caller must use it on memo-like fields
// only, or it overwrites ordinary data.
void TVField::SetBlockNumber(int block) {
    Store<int32_t>(Data(), block);
}

TBytes TVField::StoredMemo() const {
    const int block = BlockNumber();
    if (block == 0)
        return {};
    CheckStoredBlock(block);
    return table_->MemoFile().LoadMemo(block);
}

// A block number that the memo file does not hold is damage in the record: the error says
// where the number stands in the table file.
void TVField::CheckStoredBlock(int block) const {
    // Blocks are numbered from 1 and the last valid number equals the total count.
    if (block >= 1 && block <= table_->MemoFile().Header().TotalBlockCount)
        return;
    // The bookmark serves as a zero-based record index. With data starting at 1000, records of 50
    // bytes, bookmark 2 and offset 8, the position is 1000 + 100 + 8 plus the record header. The
    // 64-bit casts keep the product from overflowing in large tables.
    const uint64_t at = uint64_t(table_->DataPosStart()) +
                        uint64_t(table_->Header().RecSize) * uint64_t(table_->Bookmark()) +
                        kRecHeaderSize + uint64_t(offset_);
    FailAt(SVWrongMemoBlock, {block}, at, "memo block number");
}

TBytes TVField::MemoBytes() const {
    // The flag decides, not the buffer's length: a memo that was just cleared has an empty buffer
    // and must not fall back to the stored text.
    return modified_ ? buffer_ : StoredMemo();
}

void TVField::SetPending(TBytes bytes) {
    // An empty value for a field that has no memo chain changes nothing.
    if (bytes.empty() && !modified_ && BlockNumber() == 0)
        return;
    // An empty value does get here when a stored chain or an earlier pending value exists, since
    // it then has something to replace.
    buffer_ = std::move(bytes);
    modified_ = true;
}

bool TVField::Empty() const {
    switch (dataType_) {
    case dtString:
    case dtWideString:
        return AsString().empty();
    case dtMemo:
    case dtWideMemo:
    case dtBlob: {
        const int block = BlockNumber();
        if (block == 0)
            return true;
        CheckStoredBlock(block);
        // A chain can exist and hold no bytes, which counts as empty too.
        return table_->MemoFile().GetMemoSize(block) == 0;
    }
    // Numbers, dates and booleans have no empty state: a stored 0 is a value.
    default:
        return false;
    }
}

// ---------------------------------------------------------------- reading

AnsiString TVField::AsString() const {
    switch (dataType_) {
    case dtString:
        return AnsiFromBytes(Data(), size_t(dataSize_));
    case dtSmallint:
    case dtWord:
        return DigitsAnsi(rtl::IntToStr(Load<uint16_t>(Data())));
    case dtInteger:
    case dtAutoInc:
        return DigitsAnsi(rtl::IntToStr(Load<int32_t>(Data())));
    case dtBoolean:
        return DigitsAnsi(rtl::IntToStr(Data()[0]));
    case dtFloat:
    case dtCurrency:
        return DigitsAnsi(rtl::FloatToStr(Load<double>(Data())));
    case dtDate:
    case dtTime:
    case dtDateTime:
        return DigitsAnsi(DateTimeToStr(Load<double>(Data())));
    case dtMemo: {
        const TBytes b = MemoBytes();
        return AnsiFromBytes(b.data(), b.size());
    }
    case dtWideString:
    case dtWideMemo:
        // The two text getters hand over to each other: wide types are read by AsWideString and
        // converted here, the rest are read here and converted there. Each type is handled in just
        // one of them, so the calls cannot loop.
        return WideToAnsiByLocale(AsWideString(), locale_);
    default:
        return AnsiString();
    }
}

UnicodeString TVField::AsWideString() const {
    switch (dataType_) {
    case dtWideString:
        return WideFromBytes(Data(), size_t(dataSize_));
    case dtWideMemo: {
        const TBytes b = MemoBytes();
        return WideFromBytes(b.data(), b.size());
    }
    default:
        return AnsiToWideByLocale(AsString(), locale_);
    }
}

int64_t TVField::AsInteger() const {
    switch (dataType_) {
    case dtString:
        return rtl::StrToInt(rtl::Trim(AnsiDigits(AsString())));
    case dtSmallint:
    case dtWord:
        return Load<uint16_t>(Data());
    case dtInteger:
    case dtAutoInc:
        return Load<int32_t>(Data());
    case dtBoolean:
        return Data()[0];
    case dtFloat:
    case dtCurrency: {
        const double d = Load<double>(Data());
        // Converting a double outside the 64-bit range is undefined in C++. The limit lies just
        // below 2^63, about 9.22e18, and NaN and infinities are refused as well.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            Fail(SVWrongFieldType);
        // Rounds to nearest and, in the default rounding mode, takes halves to the even neighbour:
        // 2.5 gives 2 and 3.5 gives 4.
        return int64_t(std::nearbyint(d));
    }
    default:
        Fail(SVWrongFieldType);
    }
}

// Date and float fields give their stored double as it is; a string field is parsed, and other
// types raise the field type error.
double TVField::AsDateTime() const {
    if (dataType_ == dtString)
        return StrToDateTime(AnsiDigits(AsString()));
    if (IsFloatType(dataType_) || IsDateType(dataType_))
        return Load<double>(Data());
    Fail(SVWrongFieldType);
}

TVariant TVField::AsVariant() const {
    switch (dataType_) {
    case dtString:
    case dtMemo:
        return TVariant(AsString());
    case dtWideString:
    case dtWideMemo:
        return TVariant(AsWideString());
    case dtSmallint:
    case dtWord:
    case dtInteger:
    case dtAutoInc:
    case dtBoolean:
        return TVariant(AsInteger());
    case dtFloat:
    case dtCurrency:
    case dtDate:
    case dtTime:
    case dtDateTime:
        // Dates leave as plain doubles, so the variant does not tell them from floats.
        return TVariant(Load<double>(Data()));
    default:
        return TVariant();
    }
}

// ---------------------------------------------------------------- writing

void TVField::SetStringData(const AnsiString& v) {
    uint8_t* p = Data();
    // Clearing the whole field first removes the tail of a longer old value and supplies the
    // terminator.
    std::memset(p, 0, size_t(dataSize_));
    // The last byte is kept for the terminating zero: with a size of 5, "abcdef" is stored as
    // "abcd".
    if (size_ > 0)
        std::memcpy(p, v.data(), std::min<size_t>(v.size(), size_t(size_ - 1)));
}

void TVField::SetWideData(const UnicodeString& v) {
    uint8_t* p = Data();
    std::memset(p, 0, size_t(dataSize_));
    // The size counts code units, one of them for the terminator: a size of 4 holds three units in
    // 8 bytes.
    const size_t n = size_ > 0 ? std::min<size_t>(v.size(), size_t(size_ - 1)) : 0;
    for (size_t i = 0; i < n; ++i) {
        // The low byte goes first, whatever the host's byte order: 0x0416 is stored as 16 04.
        p[2 * i] = uint8_t(v[i] & 0xFF);
        p[2 * i + 1] = uint8_t(v[i] >> 8);
    }
}

void TVField::SetAsString(const AnsiString& v) {
    CheckWritable();
    switch (dataType_) {
    case dtString:
        SetStringData(v);
        break;
    case dtSmallint:
    case dtWord:
    case dtInteger:
    case dtAutoInc:
    case dtBoolean:
        // A number beyond the 32-bit range is the platform's conversion error, not its low bits.
        SetAsInteger(rtl::StrToInt(rtl::Trim(AnsiDigits(v))));
        break;
    case dtFloat:
    case dtCurrency:
        Store<double>(Data(), rtl::StrToFloat(rtl::Trim(AnsiDigits(v))));
        break;
    case dtDate:
    case dtTime:
    case dtDateTime:
        Store<double>(Data(), StrToDateTime(AnsiDigits(v)));
        break;
    case dtMemo: {
        // An empty text is stored as an empty value, so that the field reads as empty.
        TBytes b(v.begin(), v.end());
        if (!b.empty())
            b.push_back(0);
        // The terminator is part of the stored value: "ab" becomes the three bytes 61 62 00.
        SetPending(std::move(b));
        break;
    }
    case dtWideString:
    case dtWideMemo:
        SetAsWideString(AnsiToWideByLocale(v, locale_));
        break;
    default:
        break;
    }
}

void TVField::SetAsWideString(const UnicodeString& v) {
    CheckWritable();
    switch (dataType_) {
    case dtWideString:
        SetWideData(v);
        break;
    case dtWideMemo: {
        TBytes b;
        if (!v.empty()) {
            // One extra zero unit ends the text, so "ab" takes 6 bytes.
            b.resize((v.size() + 1) * 2, 0);
            for (size_t i = 0; i < v.size(); ++i) {
                b[2 * i] = uint8_t(v[i] & 0xFF);
                b[2 * i + 1] = uint8_t(v[i] >> 8);
            }
        }
        SetPending(std::move(b));
        break;
    }
    default:
        SetAsString(WideToAnsiByLocale(v, locale_));
        break;
    }
}

void TVField::SetAsInteger(int64_t v) {
    CheckWritable();
    switch (dataType_) {
    case dtString:
        SetStringData(DigitsAnsi(rtl::IntToStr(v)));
        break;
    case dtSmallint:
    case dtWord:
        // Keeps the low 16 bits: 70000 is stored as 4464. Going through uint64_t makes this well
        // defined for negative values too.
        Store<uint16_t>(Data(), uint16_t(uint64_t(v) & 0xFFFF));
        break;
    case dtInteger:
    case dtAutoInc:
        // Keeps the low 32 bits, so 4294967295 is stored as -1.
        Store<int32_t>(Data(), int32_t(uint32_t(uint64_t(v) & 0xFFFFFFFFu)));
        break;
    case dtBoolean:
        Data()[0] = uint8_t(uint64_t(v) & 0xFF);
        break;
    case dtFloat:
    case dtCurrency:
        Store<double>(Data(), double(v));
        break;
    default:
        Fail(SVWrongFieldType);
    }
}

void TVField::SetAsDateTime(double v) {
    CheckWritable();
    if (dataType_ == dtString)
        SetStringData(DigitsAnsi(DateTimeToStr(v)));
    else if (dataType_ == dtFloat || IsDateType(dataType_))
        Store<double>(Data(), v);
    else
        Fail(SVWrongFieldType);
}

void TVField::SetAsVariant(const TVariant& v) {
    CheckWritable();
    switch (dataType_) {
    case dtString:
    case dtMemo:
        SetAsString(VariantToAnsi(v, locale_));
        break;
    case dtWideString:
    case dtWideMemo:
        SetAsWideString(VariantToWide(v, locale_));
        break;
    case dtSmallint:
    case dtWord:
    case dtInteger:
    case dtAutoInc:
    case dtBoolean:
        // Text takes the string path so that it is parsed under the same rules, with the same
        // conversion errors, as a direct string assignment.
        if (v.IsText())
            SetAsString(VariantToAnsi(v, locale_));
        else
            SetAsInteger(VariantToInt(v, locale_));
        break;
    case dtFloat:
    case dtCurrency:
        Store<double>(Data(), VariantToFloat(v, locale_));
        break;
    case dtDate:
    case dtTime:
    case dtDateTime:
        // Text is parsed as a date; other values are taken as the date-time number itself.
        Store<double>(Data(), v.IsText() ? StrToDateTime(VariantToWide(v, locale_))
                                         : VariantToFloat(v, locale_));
        break;
    default:
        break;
    }
}

// Takes raw bytes with no conversion or added terminator. A negative size counts as zero, and even
// an empty value is marked as modified, unlike in SetPending.
void TVField::SetData(int ABufSize, const void* ABuffer) {
    CheckWritable();
    const auto* p = static_cast<const uint8_t*>(ABuffer);
    buffer_.assign(p, p + std::max(0, ABufSize));
    modified_ = true;
}

void TVField::SaveToStrings(rtl::TStrings& Strings) const {
    if (!IsMemoLike())
        Fail(SVBlobOnly);
    if (dataType_ == dtMemo) {
        // ANSI text must be widened by the field's locale, whereas the branch below reads the
        // bytes as UTF-16 directly.
        Strings.SetText(AsWideString());
        return;
    }
    const TBytes b = MemoBytes();
    if (b.empty())
        Strings.Clear();
    else
        Strings.SetText(WideFromBytes(b.data(), b.size()));
}

void TVField::LoadFromStrings(const rtl::TStrings& Strings) {
    CheckWritable();
    const UnicodeString text = Strings.Text();
    TBytes b;
    if (dataType_ == dtMemo) {
        // An ANSI memo holds ANSI text: UTF-16 bytes there would read back as their first
        // character.
        const AnsiString ansi = WideToAnsiByLocale(text, locale_);
        // The line count decides, not the text: a list with no lines gives a value with no bytes,
        // not even a terminator.
        if (Strings.Count() > 0) {
            b.assign(ansi.begin(), ansi.end());
            b.push_back(0);
        }
    } else if (Strings.Count() > 0) {
        b.resize((text.size() + 1) * 2, 0);
        std::memcpy(b.data(), text.data(), text.size() * 2);
    }
    buffer_ = std::move(b);
    modified_ = true;
}

void TVField::LoadFromStream(rtl::TStream& Stream) {
    if (!IsMemoLike())
        return;
    CheckWritable();
    // The whole stream is taken, wherever the caller left its position.
    Stream.SetPosition(0);
    const int64_t size = Stream.Size();
    // Refuses sizes beyond a signed 32-bit integer before any memory is allocated.
    if (size < 0 || size > int64_t(INT32_MAX))
        Fail(SVRecordWrite);
    TBytes b(static_cast<size_t>(size));
    Stream.ReadBuffer(b.data(), size);
    buffer_ = std::move(b);
    modified_ = true;
}

void TVField::SaveToStream(rtl::TStream& Stream) const {
    if (!IsMemoLike())
        Fail(SVBlobOnly);
    // A pending value is written ahead of the stored one. With neither, the stream gets nothing.
    if (modified_) {
        Stream.WriteBuffer(buffer_.data(), int64_t(buffer_.size()));
        return;
    }
    const int block = BlockNumber();
    if (block != 0)
        table_->MemoFile().LoadToStream(block, Stream);
}

void TVField::CopyValue(TVField& AField) const {
    if (dataType_ == dtBlob) {
        if (BlockNumber() == 0)
            return;
        const TBytes b = StoredMemo();
        // Blob bytes go over raw, since a variant from AsVariant would be empty for this type.
        AField.SetData(int(b.size()), b.data());
        return;
    }
    const bool ansiSource = dataType_ == dtString || dataType_ == dtMemo;
    const bool wideTarget = AField.dataType_ == dtWideString || AField.dataType_ == dtWideMemo;
    // The source's locale must decode ANSI text. Through a variant, the target would decode it
    // with its own locale, which may differ.
    if (ansiSource && wideTarget)
        AField.SetAsWideString(AsWideString());
    else
        AField.SetAsVariant(AsVariant());
}

// ---------------------------------------------------------------- field list

void TVFieldList::Assign(const TVFieldList& AList) {
    Clear();
    for (int i = 0; i < AList.Count(); ++i) {
        auto f = std::make_unique<TVField>();
        // The copies belong to this list's table, not to the source's. AList must be another list,
        // because this one is cleared first.
        f->Bind(table_);
        f->Assign(*AList.Items(i));
        TVObjectList::Add(f.release());
    }
}

// Returns the first match or -1. Identical bytes settle it at once; otherwise the platform's
// string comparison decides.
int TVFieldList::IndexByName(const AnsiString& FldName) const {
    const UnicodeString name = Latin1ToWide(FldName);
    for (int i = 0; i < Count(); ++i) {
        const AnsiString& n = Items(i)->FieldName();
        if (n == FldName || rtl::AnsiCompareStr(Latin1ToWide(n), name) == 0)
            return i;
    }
    return -1;
}

TVField* TVFieldList::FindByName(const AnsiString& FldName) const {
    const int i = IndexByName(FldName);
    return i < 0 ? nullptr : Items(i);
}

TVField* TVFieldList::FindByOldName(const AnsiString& FldName) const {
    const UnicodeString name = Latin1ToWide(FldName);
    for (int i = 0; i < Count(); ++i) {
        const AnsiString& n = Items(i)->OldFieldName();
        if (n == FldName || rtl::AnsiCompareStr(Latin1ToWide(n), name) == 0)
            return Items(i);
    }
    return nullptr;
}

TVField* TVFieldList::FindByLocale(uint32_t LocID, bool Exactly) const {
    for (int i = 0; i < Count(); ++i) {
        const uint32_t l = Items(i)->Locale();
        // Without Exactly, only the low byte of the field's locale is compared with the whole of
        // LocID, so LocID must itself fit in a byte: 0x19 finds both 0x0419 and 0x0819.
        if (Exactly ? l == LocID : (l & 0xFF) == LocID)
            return Items(i);
    }
    return nullptr;
}

int TVFieldList::Add(TVField* NewFld) {
    // Binding comes first because value access and change marking go through the field's table
    // pointer.
    NewFld->Bind(table_);
    return TVObjectList::Add(NewFld);
}

void TVFieldList::Insert(int Index, TVField* NewFld) {
    NewFld->Bind(table_);
    TVObjectList::Insert(Index, NewFld);
}

TVField* TVFieldList::NewField(const AnsiString& AName, TVDataType ADataType, int ASize) {
    auto f = std::make_unique<TVField>();
    f->Bind(table_);
    f->SetFieldName(AName);
    // The type must be set before the size: SetSize then keeps the size for strings and drops it
    // for fixed-width types. The unique_ptr frees the field if a step throws before the list
    // receives it.
    f->SetDataType(ADataType);
    f->SetSize(ASize);
    TVField* raw = f.release();
    TVObjectList::Add(raw);
    return raw;
}

// Discards the pending memo values of the whole record, so they must be stored beforehand if they
// are to be kept.
void TVFieldList::ResetModified() {
    for (int i = 0; i < Count(); ++i)
        Items(i)->ResetModified();
}

} // namespace vprocs
