/*
 * Holds the localizable texts of a project in memory as three trees: forms with components and
 * properties, units with constants, and groups with external items. Each item carries one value
 * per language, and a value's index is the language's index in the storage's locale list, with
 * index 0 as the native language, so both lists must grow and shrink together. Name lists stay
 * sorted as items are added, and find names by binary search or a hash table built on demand. Work
 * on a whole language first flattens the trees into linear lists of plain pointers and then visits
 * each item once.
 */
#include "runtime/LocStorage.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/win/Locale.h"
#include "runtime/LocCommon.h"
#include "runtime/LocConst.h"
#include "vprocs/VLocales.h"
#include "vprocs/VStrings.h"

namespace idiomatix {

namespace {

constexpr int CP_UTF8 = 65001;
// The conversions read code page 0 as the system's ANSI code page.
constexpr int CP_ACP = 0;

// A language identifier is the low word of a locale identifier.
uint16_t UserDefaultLangID() {
    return uint16_t(win::GetUserDefaultLCID() & 0xFFFF);
}

} // namespace

using vprocs::ConvertWideStrByCodePage;
using vprocs::ConvertWideStrByLocale;
using vprocs::StrToWideByCodePage;
using vprocs::StrToWideByLocale;
using vprocs::WideToStrByCodePage;
using vprocs::WideToStrByLocale;

// ---- TLocVariant ----

TLocVariant TLocVariant::FromAnsi(const AnsiString& text) {
    TLocVariant v;
    v.vtype_ = varString;
    v.ansi_ = text;
    return v;
}

// Booleans share the integer field with the two integer types, so their case has to come apart
// from theirs to give a word instead of a digit. Types not listed fall through to the wide text
// field.
UnicodeString TLocVariant::AsWideText() const {
    switch (vtype_) {
    case varString:
        return StrToWideByCodePage(ansi_, CP_ACP);
    case varInteger:
    case varInt64:
        return rtl::IntToStr(int_);
    case varDouble:
        return rtl::FloatToStr(float_);
    case varBoolean:
        return int_ ? u"True" : u"False";
    default:
        return text_;
    }
}

// ANSI text comes back byte for byte. Any other type takes the route over wide text to the system
// code page, where characters outside that page cannot survive.
AnsiString TLocVariant::AsAnsiText() const {
    if (vtype_ == varString)
        return ansi_;
    return WideToStrByCodePage(AsWideText(), CP_ACP);
}

// ---- TLocValue ----

TLocValue::TLocValue(TLocValueList* AValueList)
    : FValueList(AValueList), FLangID(UserDefaultLangID()) {}

TLocValueType TLocValue::ValueType() const {
    return FValueList->ValueType();
}

// Value 0 of the same list is the yardstick, so the native value is translated by definition. With
// a native version of 5, a value at version 5 or 6 counts as translated and one at 4 does not.
bool TLocValue::IsTranslated() const {
    return FValueVersion >= FValueList->Items(0)->ValueVersion();
}

// Index is a bit mask, not a position, and all its bits must be set: attributes 1 tested with mask
// 3 give false. A mask of 0 gives true.
bool TLocValue::GetAttribute(int Index) const {
    return (FAttributes & Index) == Index;
}

void TLocValue::SetAttribute(int Index, bool Value) {
    if (Value)
        FAttributes = uint16_t(FAttributes | Index);
    else
        FAttributes = uint16_t(FAttributes & ~Index);
}

// Compares by meaning, not spelling: for ptInteger "07" equals "7", while for the string types it
// is different. Both empty cases are settled first, so the number conversions below are not given
// an empty text. Types outside the four listed are equal only when both texts are empty.
bool TLocValue::IsEqualTo(const UnicodeString& AValue) const {
    if (FValue.empty())
        return AValue.empty();
    if (AValue.empty())
        return false;
    switch (ValueType()) {
    case ptFloat:
        return rtl::StrToFloat(FValue) == rtl::StrToFloat(AValue);
    case ptInteger:
        return rtl::StrToInt(FValue) == rtl::StrToInt(AValue);
    case ptString:
    case ptStringList:
        return FValue == AValue;
    default:
        return false;
    }
}

// An equal value returns before anything is written, so the version also stays as it was. Only a
// real change of content can move the version, which is what lets IsTranslated notice that the
// native text has moved on.
void TLocValue::Refresh(const TLocVariant& AValue, int AVersion) {
    if (IsEqualTo(AValue.AsWideText()))
        return;
    if (AValue.VType() & 0x10A)
        FValue = AValue.AsWideText();
    else
        SetAsAnsiString(AValue.AsAnsiText());
    // -1 asks for the new text without a new version.
    if (AVersion != -1)
        FValueVersion = AVersion;
}

namespace {

// Numbers, then the types that have no order of their own, then texts.
int CompareClass(TLocValueType t) {
    switch (t) {
    case ptFloat:
    case ptInteger:
        return 0;
    case ptString:
    case ptStringList:
        return 2;
    default:
        return 1;
    }
}

// NaN sorts before every number and equal to itself, so the order stays total.
int CompareNumbers(double a, double b) {
    const bool nanA = std::isnan(a), nanB = std::isnan(b);
    if (nanA || nanB)
        return nanA == nanB ? 0 : (nanA ? -1 : 1);
    // Two infinities of the same sign also end here as equal, since the test is == and not a
    // difference.
    return a == b ? 0 : (a < b ? -1 : 1);
}

// Drops each '&', doubled ones included, so "&File" and "File" sort as the same text. The result
// serves comparison only and is not stored.
UnicodeString WithoutHotKeys(const UnicodeString& s) {
    UnicodeString r;
    r.reserve(s.size());
    for (char16_t c : s)
        if (c != u'&')
            r += c;
    return r;
}

} // namespace

// The class decides first, so values of different kinds have a fixed order and are not converted
// into each other. Floats and integers share a class and meet as doubles: "10" sorts after "9"
// here, although it would sort before it as text.
int TLocValue::CompareWith(const TLocValue* aValue) const {
    const int mine = CompareClass(ValueType()), theirs = CompareClass(aValue->ValueType());
    if (mine != theirs)
        return mine < theirs ? -1 : 1;
    if (mine == 0)
        return CompareNumbers(AsFloat(), aValue->AsFloat());
    // The types of the middle class have no order among themselves, so each pair of them ties.
    if (mine == 1)
        return 0;
    const int c = rtl::CompareStr(WithoutHotKeys(FValue), WithoutHotKeys(aValue->FValue));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---- the value record

bool IsValueRecordStored(TLocValueType T, int FormatVer) {
    // Writer and readers all ask this one function, which keeps them agreed on which values take
    // up bytes. Strings are stored in each format, numbers from format 4 on, and other types leave
    // no trace in the stream.
    if (T == ptString || T == ptStringList)
        return true;
    return FormatVer > 3 && (T == ptFloat || T == ptInteger);
}

// For numbers the record is the bare value, with neither type nor format in front. The reader must
// therefore come with the same type and format, or it takes the wrong number of bytes and all that
// follows is shifted.
void WriteValueRecord(TStream& Stream, TLocValueType T, const TLocValue& Value, int FormatVer) {
    if (!IsValueRecordStored(T, FormatVer))
        return;
    if (T == ptFloat) {
        // The value is held as text and turned into a number only here; the double goes out as its
        // raw bytes in memory.
        const double d = Value.AsFloat();
        Stream.WriteBuffer(&d, sizeof d);
    } else if (T == ptInteger) {
        Stream.WriteI32(Value.AsInteger());
    } else {
        SaveMyWideStrToStream(Stream, Value.Value(), uint16_t(FormatVer));
    }
}

namespace {

// The two places a record is read from, with the same three reads.
struct TCursorRecordSource {
    // Held by reference, so reading through a copy of this struct still advances the caller's
    // cursor.
    rtl::TByteCursor& C;
    double Float() { return C.F64("float value"); }
    int32_t Integer() { return C.I32("integer value"); }
    UnicodeString Text(uint16_t v) { return ReadMyWideStr(C, v); }
};

struct TStreamRecordSource {
    TStream& S;
    double Float() {
        double d;
        S.ReadBuffer(&d, sizeof d);
        return d;
    }
    int32_t Integer() { return S.ReadI32(); }
    UnicodeString Text(uint16_t v) { return ReadMyWideStrFromStream(S, v); }
};

// The source is passed by value but refers to the caller's cursor or stream. An empty optional
// means that nothing was stored and nothing was consumed, which differs from a stored empty text.
// Numbers return as freshly formatted text, so their spelling may differ from what was held before
// saving.
template <class Source>
std::optional<UnicodeString> ReadRecord(Source in, TLocValueType t, int formatVer) {
    if (!IsValueRecordStored(t, formatVer))
        return std::nullopt;
    if (t == ptFloat)
        return rtl::FloatToStr(in.Float());
    if (t == ptInteger)
        return rtl::IntToStr(in.Integer());
    return in.Text(uint16_t(formatVer));
}

} // namespace

std::optional<UnicodeString> ReadValueRecord(rtl::TByteCursor& C, TLocValueType T, int FormatVer) {
    return ReadRecord(TCursorRecordSource{C}, T, FormatVer);
}

std::optional<UnicodeString> ReadValueRecord(TStream& Stream, TLocValueType T, int FormatVer) {
    return ReadRecord(TStreamRecordSource{Stream}, T, FormatVer);
}

void TLocValue::SaveValueToStream(TStream& Stream, int FormatVer) const {
    WriteValueRecord(Stream, ValueType(), *this, FormatVer);
}

// When the type is not stored in this format the optional is empty and the present text stays,
// instead of being wiped.
void TLocValue::ReadValueFromStream(TStream& Stream, int FormatVer) {
    if (std::optional<UnicodeString> text = ReadValueRecord(Stream, ValueType(), FormatVer))
        FValue = std::move(*text);
}

// The code page follows from this value's own language, so changing FLangID changes the bytes
// returned here although the Unicode text is the same.
AnsiString TLocValue::AsAnsiString() const {
    return WideToStrByLocale(FValue, FLangID);
}
// Decodes with the language set at the moment of the call, so the language has to be set before
// the bytes; setting it afterwards does not decode them again.
void TLocValue::SetAsAnsiString(const AnsiString& S) {
    FValue = StrToWideByLocale(S, FLangID);
}
AnsiString TLocValue::AsUtf8() const {
    return WideToStrByCodePage(FValue, CP_UTF8);
}
void TLocValue::SetAsUtf8(const AnsiString& S) {
    FValue = StrToWideByCodePage(S, CP_UTF8);
}
int32_t TLocValue::AsInteger() const {
    return vprocs::ZStrToInt(FValue);
}
void TLocValue::SetAsInteger(int32_t V) {
    FValue = rtl::IntToStr(V);
}
double TLocValue::AsFloat() const {
    return vprocs::ZStrToFloat(FValue);
}
void TLocValue::SetAsFloat(double V) {
    FValue = rtl::FloatToStr(V);
}
int64_t TLocValue::AsBigInt() const {
    return rtl::StrToInt64(FValue);
}
void TLocValue::SetAsBigInt(int64_t V) {
    FValue = rtl::IntToStr(V);
}

// Each call splits the current text again into the same list. Lines changed through an earlier
// reference are overwritten, and this method does not carry them back into the value.
TStrings& TLocValue::AsStrings() {
    // Made on first use: most values are never split, and a storage holds millions of them.
    if (!FStrings)
        FStrings = std::make_unique<rtl::TStringList>();
    FStrings->SetText(FValue);
    return *FStrings;
}

// ---- TLocValueList ----

TLocValueList::TLocValueList(TLocValueType AValueType) : FValueType(AValueType) {
    // Value 0, the native one, exists from the start, which is why other code may read Items(0)
    // without asking for the count.
    Add(new TLocValue(this));
}

// ---- TNamedItemList ----

int TNamedItemList::CompareNames(const UnicodeString& A, const UnicodeString& B) const {
    // The one definition of order and equality for the list. Sorting, searching and hashing all
    // rest on it, so the case flag must not change once names are in the list.
    return FCaseSensative ? rtl::CompareStr(A, B) : rtl::CompareText(A, B);
}

// On a miss, Index is the place where the name has to be inserted to keep the order. With A, C, E
// and a search for D, the middle C sends lo to 2, E sends hi to 1, and Index becomes 2, between C
// and E.
bool TNamedItemList::BinarySearch(const UnicodeString& AName, int& Index) const {
    int lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = CompareNames(AName, static_cast<TNamedItem*>(Slots()[size_t(mid)])->Name());
        if (c < 0)
            hi = mid - 1;
        else if (c > 0)
            lo = mid + 1;
        else {
            Index = mid;
            return true;
        }
    }
    Index = lo;
    return false;
}

namespace {
// Shorter lists are searched as fast without the table.
constexpr int kNameTableMinCount = 8;
// Lookups an unchanged list must see before a table pays for the cost of building it.
constexpr int kNameTableMinLookups = 16;
} // namespace

// The count is tested first, so short lists neither build a table nor count lookups. While a
// longer list is still waiting for its table, the binary search answers; both ways give the same
// index.
int TNamedItemList::IndexByName(const UnicodeString& AName) const {
    if (Count() >= kNameTableMinCount && NameTableReady())
        return IndexByNameTable(AName);
    int index;
    return BinarySearch(AName, index) ? index : -1;
}

// The name table counts as current only while its stamp equals this counter. A change of slots or
// names that did not pass through here would leave the table answering with old positions.
void TNamedItemList::Changed() {
    ++FChanges;
    TVObjectList::Changed();
}

// FNV-1a over the characters as the list compares them: folded to upper case when it ignores
// case, so that names equal to CompareNames share their hash.
uint32_t TNamedItemList::NameHash(const UnicodeString& AName) const {
    uint32_t h = 2166136261u;
    for (char16_t c : AName) {
        // Only a to z are folded, which has to cover what CompareText treats as equal. If that
        // comparison folded more letters than this line, equal names could get different hashes
        // and be missed.
        if (!FCaseSensative && c >= u'a' && c <= u'z')
            c = char16_t(c - (u'a' - u'A'));
        h = (h ^ uint32_t(c)) * 16777619u;
    }
    return h;
}

// Counts the lookups since the last change and builds the table once there are enough, so that a
// list being filled and searched in turns is not hashed again after each add. For 1000 items the
// limit is 125 lookups, for 100 items it is 16. The const lookups write these counters and the
// table, so threads sharing a list need a lock even for searching.
bool TNamedItemList::NameTableReady() const {
    if (FNameTableChanges == FChanges)
        return true;
    // The first lookup after a change starts the count again.
    if (FStaleChanges != FChanges) {
        FStaleChanges = FChanges;
        FStaleLookups = 0;
    }
    if (++FStaleLookups < std::max(kNameTableMinLookups, Count() / 8))
        return false;
    BuildNameTable();
    return true;
}

// The size is a power of two, so a mask can replace the division, and at least twice the item
// count: 100 items get 256 slots. The empty slots this guarantees are what end the probing loops
// here and in IndexByNameTable.
void TNamedItemList::BuildNameTable() const {
    size_t size = 16;
    while (size < size_t(Count()) * 2)
        size *= 2;
    FNameTable.assign(size, TNameSlot{});
    const size_t mask = size - 1;
    for (int i = 0; i < Count(); ++i) {
        const uint32_t h = NameHash(Items(i)->Name());
        size_t k = h & mask;
        while (FNameTable[k].slot != 0)
            k = (k + 1) & mask;
        // The index is stored plus one, because slot 0 marks an empty entry.
        FNameTable[k] = TNameSlot{h, uint32_t(i) + 1};
    }
    // Stamped last, so a build that fails on the way is not taken for a current table.
    FNameTableChanges = FChanges;
}

// Starts at the slot the hash points to and walks on until an empty one, which proves that the
// name is absent. Equal hashes are only a hint; CompareNames decides, since different names can
// share a hash.
int TNamedItemList::IndexByNameTable(const UnicodeString& AName) const {
    const uint32_t h = NameHash(AName);
    const size_t mask = FNameTable.size() - 1;
    for (size_t k = h & mask; FNameTable[k].slot != 0; k = (k + 1) & mask) {
        const TNameSlot& entry = FNameTable[k];
        if (entry.hash != h)
            continue;
        const int index = int(entry.slot) - 1;
        if (CompareNames(AName, static_cast<TNamedItem*>(Slots()[size_t(index)])->Name()) == 0)
            return index;
    }
    return -1;
}

// Returns the item of that name, creating it only when there is none, so names stay unique. It
// tries the cheap cases first: the same name as last time, as when many properties are added to
// one form, then a name beyond the last one, as when input arrives sorted. Only then does it
// search. FCurIndex ends at the item found or inserted.
template <class Name> TNamedItem* TNamedItemList::AddNamed(Name&& AName) {
    if (FCurIndex >= 0 && FCurIndex < Count() && CompareNames(AName, Items(FCurIndex)->Name()) == 0)
        return Items(FCurIndex);
    // On a miss BinarySearch leaves the insertion point in FCurIndex, so all paths that reach the
    // creation below have a valid position.
    if (Count() == 0 || CompareNames(AName, Items(Count() - 1)->Name()) > 0)
        FCurIndex = Count();
    else if (BinarySearch(AName, FCurIndex))
        return Items(FCurIndex);
    // The name is forwarded only here, after the last comparison; moving it earlier would leave
    // the searches with an emptied text.
    std::unique_ptr<TNamedItem> item(CreateNewItem(UnicodeString(std::forward<Name>(AName))));
    // The pointer stays owned here until Insert has returned, so an exception does not leak the
    // item. After that the list owns it.
    Insert(FCurIndex, item.get());
    return item.release();
}

TNamedItem* TNamedItemList::Add(const UnicodeString& AName) {
    return AddNamed(AName);
}

TNamedItem* TNamedItemList::Add(UnicodeString&& AName) {
    return AddNamed(std::move(AName));
}

void TNamedItemList::MarkAll(bool AUsed) {
    for (int i = 0; i < Count(); ++i)
        Items(i)->Mark(AUsed);
}

// The remembered position would point past the end of the emptied list. The table's memory is
// given back too; with no items left, IndexByName does not look at it.
void TNamedItemList::Clear() {
    FCurIndex = -1;
    FNameTable.clear();
    FNameTable.shrink_to_fit();
    TVObjectList::Clear();
}

// ---- TLocItem ----

TLocItem::TLocItem(TLocStorage* ALocStorage, int AID, UnicodeString AName, TLocValueType AValueType)
    : TNamedItem(std::move(AName)), FID(AID), FLocStorage(ALocStorage), FValues(AValueType) {
    // The value list has made value 0 by now, so only the other languages are missing.
    AddValues();
}

// Adds one empty value for each further language, starting at 1, so that value indexes match
// language indexes. With three languages the item ends up with values 0, 1 and 2. An item without
// a storage keeps just the native value.
void TLocItem::AddValues() {
    if (!FLocStorage)
        return;
    for (int i = 1; i < FLocStorage->LangCount(); ++i)
        AddValue(UnicodeString(), FLocStorage->Locales().Items(i));
}

namespace {
// One counter for all items in the program: linear lists hold plain pointers and are not told when
// an item's ID changes, so they compare this number instead.
std::atomic<uint64_t> gIDGeneration{0};
} // namespace

void TLocItem::SetID(int AID) {
    FID = AID;
    // Relaxed order is enough for a mere counter; it does not publish the ID itself to other
    // threads.
    gIDGeneration.fetch_add(1, std::memory_order_relaxed);
}

uint64_t TLocItem::IDGeneration() {
    return gIDGeneration.load(std::memory_order_relaxed);
}

// Returns the index of the new value. It does not consult the storage's locale list, so a caller
// adding a language must extend that list as well.
int TLocItem::AddValue(const UnicodeString& AValue, uint16_t ALangID) {
    auto value = std::make_unique<TLocValue>(&FValues);
    value->SetValue(AValue);
    value->SetLangID(ALangID);
    const int index = FValues.Add(value.get());
    value.release();
    return index;
}

// The item is marked used even when the text was equal and Refresh changed nothing. Being met
// again is what counts, otherwise unchanged items would be dropped by DeleteUnusedItems.
void TLocItem::RefreshValue(int ValueIndex, const TLocVariant& AValue, int AVersion) {
    FValues.Items(ValueIndex)->Refresh(AValue, AVersion);
    SetUsed(true);
}

void TLocItem::RefreshMainValue(const TLocVariant& AValue, int AVersion) {
    RefreshValue(0, AValue, AVersion);
}

bool TLocItem::IsTranslated(int Index) const {
    return FValues.Items(Index)->ValueVersion() >= MainValue()->ValueVersion();
}

// ---- TLocItemList ----

int TLocItemList::IndexByID(int AID) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->ID() == AID)
            return i;
    return -1;
}

// Compares the native text exactly, case included; with equal texts the item first by name wins.
int TLocItemList::IndexByValue(const UnicodeString& AValue) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->MainValue()->Value() == AValue)
            return i;
    return -1;
}

TLocItem* TLocItemList::FindByName(const UnicodeString& AName) const {
    const int i = IndexByName(AName);
    return i < 0 ? nullptr : Items(i);
}

// Appends pointers without clearing the list, so several sources can be gathered in one. The items
// still belong to this list, and the linear list must not be used once they are deleted.
void TLocItemList::FillLinearList(TLinearList* AList) const {
    if (!AList)
        return;
    for (int i = 0; i < Count(); ++i)
        AList->AddLocItem(Items(i));
}

// Second half of a mark and sweep: MarkAll(false) clears the marks, refreshing sets them again,
// and what is still unmarked goes here. Returns the number of items removed.
int TLocItemList::DeleteUnusedItems() {
    int deleted = 0;
    for (int i = 0; i < Count();) {
        if (!Items(i)->Used()) {
            // The next item moves into this index, so i stays; advancing would skip it.
            Erase(i);
            ++deleted;
        } else {
            ++i;
        }
    }
    // The erased items have shifted the others, so the position AddNamed remembered is dropped.
    if (deleted)
        FCurIndex = -1;
    return deleted;
}

// ---- linear lists ----

TLocItem* TLinearList::GetLocItem(int Index) const {
    if (Index < 0 || Index >= Count())
        rtl::RaiseListIndexError(Index);
    return FItems[size_t(Index)];
}

void TLinearList::SetLocItem(int Index, TLocItem* AItem) {
    if (Index < 0 || Index >= Count())
        rtl::RaiseListIndexError(Index);
    FItems[size_t(Index)] = AItem;
    ++FChanges;
}

// The sorted flag is left alone. On a list flagged as sorted, the caller must add in ascending ID
// order or sort again, or the binary search will miss items.
void TLinearList::AddLocItem(TLocItem* AItem) {
    FItems.push_back(AItem);
    ++FChanges;
}

// Takes over the pointers but not the sorted flag, which has to fit the new order before IndexByID
// is used.
void TLinearList::AssignItems(const TLinearList& AList) {
    FItems = AList.FItems;
    ++FChanges;
}

void TLinearList::Clear() {
    FItems.clear();
    ++FChanges;
}

// Only declares the order and moves nothing; true is a promise that the IDs already ascend.
// SortByID is the call that sorts.
void TLinearList::SetSorted(bool ASorted) {
    FSorted = ASorted;
    ++FChanges;
}

namespace {
// The search of a list sorted by ascending ID, over any way of reading the ID at an index.
template <class IDAt> int SearchSortedIDs(IDAt idAt, int count, int AID, int Lo, int Hi) {
    // Clamping lets callers pass any bounds. For an empty list Hi becomes -1, the loop does not
    // run and the answer is -1.
    Lo = std::max(Lo, 0);
    Hi = std::min(Hi, count - 1);
    while (Lo <= Hi) {
        const int mid = Lo + (Hi - Lo) / 2;
        // The middle meets an end only when one or two entries are left, so testing both ends
        // finishes the search. For 12 in the IDs 3, 7, 9, 12, the first middle is 7, Lo moves to
        // 2, and the ends 9 and 12 give index 3.
        if (mid == Lo || mid == Hi) {
            if (idAt(Lo) == AID)
                return Lo;
            if (idAt(Hi) == AID)
                return Hi;
            return -1;
        }
        const int id = idAt(mid);
        if (id == AID)
            return mid;
        if (id >= AID)
            Hi = mid - 1;
        else
            Lo = mid + 1;
    }
    return -1;
}
} // namespace

// An unsorted list is scanned. A sorted one is searched through the item pointers at first, and
// after enough lookups through a compact copy of the IDs, which spares a jump to an item at each
// step. The copy is only a cache, and both searches follow the same steps.
int TLinearList::IndexByID(int AID) const {
    if (!FSorted) {
        for (int i = 0; i < Count(); ++i)
            if (FItems[size_t(i)]->ID() == AID)
                return i;
        return -1;
    }
    // The key joins the list's own changes with the global ID counter, so the copy is dropped both
    // when items are swapped and when any item gets a new ID.
    const TIDsKey key{FChanges, TLocItem::IDGeneration()};
    if (!(key == FSortedIDsKey)) {
        if (!(key == FStaleKey)) {
            FStaleKey = key;
            FStaleLookups = 0;
        }
        // Same idea as for the name table: a list of 4000 items must see 500 lookups in one state
        // before the IDs are copied. Until then the answer comes from BinSearch, so only speed
        // differs.
        if (++FStaleLookups < std::max(16, Count() / 8))
            return BinSearch(*this, AID, 0, Count() - 1);
        FSortedIDs.resize(FItems.size());
        for (size_t i = 0; i < FItems.size(); ++i)
            FSortedIDs[i] = FItems[i]->ID();
        // Set after the copy is complete, so a half-filled copy is not used.
        FSortedIDsKey = key;
    }
    return SearchSortedIDs([&](int k) { return FSortedIDs[size_t(k)]; }, Count(), AID, 0,
                           Count() - 1);
}

int ResItemCompareIDFunc(const TLocItem* Item1, const TLocItem* Item2) {
    return Item1->ID() < Item2->ID() ? -1 : (Item1->ID() > Item2->ID() ? 1 : 0);
}

// Items with equal IDs may end up in either order, as std::sort does not keep their sequence.
void TLinearList::SortByID() {
    std::sort(FItems.begin(), FItems.end(),
              [](const TLocItem* a, const TLocItem* b) { return ResItemCompareIDFunc(a, b) < 0; });
    FSorted = true;
    ++FChanges;
}

// Lo and Hi are inclusive. The list must already ascend by ID; the sorted flag is not checked
// here.
int BinSearch(const TLinearList& AList, int AID, int Lo, int Hi) {
    return SearchSortedIDs([&](int k) { return AList.FItems[size_t(k)]->ID(); }, AList.Count(), AID,
                           Lo, Hi);
}

namespace {
// A property of the form itself has no component and compares as an empty component name, so an
// empty compName asks for the form's own properties. Each property must belong to a form, since
// Form() is used without a test.
bool SameFormAndComponent(const TLocProperty* p, const UnicodeString& formName,
                          const UnicodeString& compName) {
    const TLocComponent* comp = p->Component();
    // The conditional makes a temporary copy, and binding it to the const reference keeps it alive
    // to the end of the function.
    const UnicodeString& ownName = comp ? comp->Name() : UnicodeString();
    return rtl::SameText(p->Form()->Name(), formName) && rtl::SameText(ownName, compName);
}
} // namespace

// A linear list is not ordered by name, so this is a full scan that ignores case. The property's
// own name is tested first, which spares the walk to component and form for entries that cannot
// match.
int TLinearPropertyList::IndexByName(const UnicodeString& FormName, const UnicodeString& CompName,
                                     const UnicodeString& PropName) const {
    for (int i = 0; i < Count(); ++i) {
        const TLocProperty* p = Items(i);
        if (rtl::SameText(p->Name(), PropName) && SameFormAndComponent(p, FormName, CompName))
            return i;
    }
    return -1;
}

// Ignores case, unlike the lookup inside a unit, so of two constants that differ only in case the
// first in the list is returned.
int TLinearConstantList::IndexByName(const UnicodeString& UnitName,
                                     const UnicodeString& ConstName) const {
    for (int i = 0; i < Count(); ++i) {
        const TLocConstant* c = Items(i);
        if (rtl::SameText(c->Name(), ConstName) && rtl::SameText(c->ResUnit()->Name(), UnitName))
            return i;
    }
    return -1;
}

// ---- properties, components and forms ----

TLocProperty* TLocPropertyList::Items(int Index) const {
    return static_cast<TLocProperty*>(GetItem(Index));
}

TLocProperty* TLocPropertyList::FindByName(const UnicodeString& AName) const {
    return static_cast<TLocProperty*>(TLocItemList::FindByName(AName));
}

// Parks the ID and type in fields, because the shared add code knows only names and calls
// CreateNewItem with nothing else. The ID is checked before the name is looked up; if the name
// exists already, the item keeps its own ID and type and the parked ones are not used.
void TLocPropertyList::PrepareNew(int AID, TLocValueType AValueType) {
    TLocStorage* storage = FParent ? FParent->LocStorage() : nullptr;
    FNewID = storage ? storage->CheckPropID(AID) : AID;
    FNewType = AValueType;
}

TLocProperty* TLocPropertyList::Add(int AID, const UnicodeString& AName, TLocValueType AValueType) {
    PrepareNew(AID, AValueType);
    return static_cast<TLocProperty*>(TNamedItemList::Add(AName));
}

TLocProperty* TLocPropertyList::Add(int AID, UnicodeString&& AName, TLocValueType AValueType) {
    PrepareNew(AID, AValueType);
    return static_cast<TLocProperty*>(TNamedItemList::Add(std::move(AName)));
}

// Relies on PrepareNew having run just before; otherwise the new property would take the ID and
// type of an earlier add.
TNamedItem* TLocPropertyList::CreateNewItem(UnicodeString AName) {
    return new TLocProperty(FNewID, std::move(AName), FNewType, FParent);
}

namespace {
TLocStorage* StorageOf(const TLocComponent* c) {
    return c ? c->LocStorage() : nullptr;
}
} // namespace

TLocProperty::TLocProperty(int AID, UnicodeString AName, TLocValueType AValueType,
                           TLocComponent* AParent)
    : TLocItem(StorageOf(AParent), AID, std::move(AName), AValueType), FParent(AParent) {
    // Value 0 was created with the user's default language; here it gets the storage's main
    // language. The further values got theirs in AddValues.
    if (LocStorage())
        MainValue()->SetLangID(LocStorage()->MainLangID());
}

// A form is a component without a parent form, so for a form's own property this gives null, and
// Form() is the way to the owner.
TLocComponent* TLocProperty::Component() const {
    return FParent && FParent->ParentForm() ? FParent : nullptr;
}

TLocForm* TLocProperty::Form() const {
    return FParent ? FParent->OwnerForm() : nullptr;
}

int TLocProperty::GetCurLangIndex() const {
    return LocStorage() ? LocStorage()->CurLangIndex() : 0;
}

// Joins from the outside in. With '.' a component's property reads like Form1.Button1.Caption, and
// one of the form itself like Form1.Caption.
UnicodeString TLocProperty::GetFullName(char16_t Delimiter) const {
    if (!FParent)
        return Name();
    return FParent->GetFullName(Delimiter) + Delimiter + Name();
}

TLocComponent::TLocComponent(UnicodeString AName, TLocForm* AParentForm)
    : TNamedItem(std::move(AName)), FParentForm(AParentForm),
      FProperties(std::make_unique<TLocPropertyList>(this)) {}

// Components keep no pointer to the storage and reach it through their form; one without a form
// has none, and its properties then get only a native value.
TLocStorage* TLocComponent::LocStorage() const {
    const TLocForm* form = OwnerForm();
    return form ? form->FormStorage() : nullptr;
}

void TLocComponent::Mark(bool AUsed) {
    TNamedItem::Mark(AUsed);
    FProperties->MarkAll(AUsed);
}

UnicodeString TLocComponent::GetFullName(char16_t Delimiter) const {
    if (!FParentForm)
        return Name();
    return FParentForm->GetFullName(Delimiter) + Delimiter + Name();
}

// Compares the ANSI forms, each encoded with its own value's language, rather than the Unicode
// texts. It covers this component's own properties only; called on a form, it does not look into
// the form's components.
bool TLocComponent::AllValuesAreNative(int LangIndex) const {
    if (LangIndex == 0)
        return true;
    for (int i = 0; i < FProperties->Count(); ++i) {
        const TLocValueList& values = FProperties->Items(i)->Values();
        if (values.Items(LangIndex)->AsAnsiString() != values.Items(0)->AsAnsiString())
            return false;
    }
    return true;
}

TLocComponent* TLocComponentList::Add(const UnicodeString& AName) {
    return static_cast<TLocComponent*>(TNamedItemList::Add(AName));
}

TLocComponent* TLocComponentList::FindByName(const UnicodeString& AName) const {
    const int i = IndexByName(AName);
    return i < 0 ? nullptr : Items(i);
}

TNamedItem* TLocComponentList::CreateNewItem(UnicodeString AName) {
    return new TLocComponent(std::move(AName), FParent);
}

// Removes properties only. A component left empty stays in the list, unlike empty forms, units and
// groups, which are erased by their lists.
int TLocComponentList::DeleteUnusedItems() {
    int deleted = 0;
    for (int i = 0; i < Count(); ++i)
        deleted += Items(i)->Properties().DeleteUnusedItems();
    return deleted;
}

int TLocComponentList::TotalPropCount() const {
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        n += Items(i)->Properties().Count();
    return n;
}

// A form is itself a component with a null parent form. That lets its own properties use the same
// code as those of the components on it.
TLocForm::TLocForm(UnicodeString AName, TLocStorage* ALocStorage)
    : TLocComponent(std::move(AName), nullptr), FLocStorage(ALocStorage),
      FComponents(std::make_unique<TLocComponentList>(this)) {}

void TLocForm::Mark(bool AUsed) {
    TLocComponent::Mark(AUsed);
    FComponents->MarkAll(AUsed);
}

// An empty component name means the form itself. A component not yet known is created on the way.
TLocProperty* TLocForm::AddProperty(int AID, const UnicodeString& ACompName,
                                    const UnicodeString& APropName, TLocValueType APropType) {
    TLocPropertyList& target =
        ACompName.empty() ? Properties() : FComponents->Add(ACompName)->Properties();
    return target.Add(AID, APropName, APropType);
}

// The empty name gives the form itself, matching AddProperty, so a property can be found under the
// same names it was added with.
TLocComponent* TLocForm::FindComponent(const UnicodeString& ACompName) const {
    if (ACompName.empty())
        return const_cast<TLocForm*>(this);
    return FComponents->FindByName(ACompName);
}

TLocProperty* TLocForm::FindProperty(const UnicodeString& ACompName,
                                     const UnicodeString& APropName) const {
    const TLocComponent* comp = FindComponent(ACompName);
    return comp ? comp->Properties().FindByName(APropName) : nullptr;
}

// Leaves order and flag alone, so that a caller gathering many forms can sort once at the end.
void TLocForm::AppendProperties(TLinearPropertyList* AList) const {
    Properties().FillLinearList(AList);
    for (int i = 0; i < FComponents->Count(); ++i)
        FComponents->Items(i)->Properties().FillLinearList(AList);
}

namespace {
// Without sorting the flag must be cleared explicitly: the list may have been sorted before the
// new items were appended, and a stale flag would send IndexByID into a binary search over
// unordered IDs.
void FinishLinearList(TLinearList* AList, bool Sorted) {
    if (Sorted)
        AList->SortByID();
    else
        AList->SetSorted(false);
}
} // namespace

void TLocForm::FillLinearList(TLinearPropertyList* AList, bool Sorted) const {
    if (!AList)
        return;
    AppendProperties(AList);
    FinishLinearList(AList, Sorted);
}

int TLocForm::TotalPropCount() const {
    return Properties().Count() + FComponents->TotalPropCount();
}

TLocForm* TLocFormList::Add(const UnicodeString& AName) {
    return static_cast<TLocForm*>(TNamedItemList::Add(AName));
}

TLocForm* TLocFormList::FindByName(const UnicodeString& AName) const {
    const int i = IndexByName(AName);
    return i < 0 ? nullptr : Items(i);
}

TNamedItem* TLocFormList::CreateNewItem(UnicodeString AName) {
    return new TLocForm(std::move(AName), FLocStorage);
}

// Sweeps the properties first and then erases a form that has none left, itself and its components
// counted together. The result counts properties, not forms, and the form's own used mark plays no
// part.
int TLocFormList::DeleteUnusedItems() {
    int deleted = 0;
    for (int i = 0; i < Count();) {
        TLocForm* form = Items(i);
        deleted += form->Components().DeleteUnusedItems();
        deleted += form->Properties().DeleteUnusedItems();
        if (form->TotalPropCount() == 0) {
            Erase(i);
            FCurIndex = -1;
        } else {
            ++i;
        }
    }
    return deleted;
}

void TLocFormList::FillLinearList(TLinearPropertyList* AList, bool Sorted) const {
    if (!AList)
        return;
    for (int i = 0; i < Count(); ++i)
        Items(i)->AppendProperties(AList);
    FinishLinearList(AList, Sorted);
}

// ---- constants and units ----

TLocConstantList::TLocConstantList(TLocUnit* AParent) : FParent(AParent) {
    // Constant names differ by case, so "SOk" and "sOK" are two entries. It is set before the
    // first name goes in, because the sort order depends on it.
    FCaseSensative = true;
}

TLocConstant* TLocConstantList::Items(int Index) const {
    return static_cast<TLocConstant*>(GetItem(Index));
}

TLocConstant* TLocConstantList::FindByName(const UnicodeString& AName) const {
    return static_cast<TLocConstant*>(TLocItemList::FindByName(AName));
}

// Works as for properties: the values wait in fields until CreateNewItem, and a constant that
// exists already keeps its ID and string ID.
void TLocConstantList::PrepareNew(int AID, int AStringID) {
    TLocStorage* storage = FParent ? FParent->LocStorage() : nullptr;
    FNewID = storage ? storage->CheckConstID(AID) : AID;
    FNewStringID = AStringID;
}

TLocConstant* TLocConstantList::Add(int AID, const UnicodeString& AName, int AStringID) {
    PrepareNew(AID, AStringID);
    return static_cast<TLocConstant*>(TNamedItemList::Add(AName));
}

TLocConstant* TLocConstantList::Add(int AID, UnicodeString&& AName, int AStringID) {
    PrepareNew(AID, AStringID);
    return static_cast<TLocConstant*>(TNamedItemList::Add(std::move(AName)));
}

TNamedItem* TLocConstantList::CreateNewItem(UnicodeString AName) {
    return new TLocConstant(FNewID, std::move(AName), FNewStringID, FParent);
}

// String IDs are held as int, so one that is negative or above 65535 cannot match this 16-bit
// argument.
int TLocConstantList::IndexByStringID(uint16_t AStringID) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->StringID() == int(AStringID))
            return i;
    return -1;
}

// An empty list gives the largest int, which has no effect when the unit list takes the minimum
// over all units. A caller must read that number as "no constants".
int TLocConstantList::MinRSID() const {
    int m = 2147483647;
    for (int i = 0; i < Count(); ++i)
        m = std::min(m, Items(i)->StringID());
    return m;
}

TLocConstant::TLocConstant(int AID, UnicodeString AName, int AStringID, TLocUnit* AParent)
    : TLocItem(AParent ? AParent->LocStorage() : nullptr, AID, std::move(AName), ptString),
      FResUnit(AParent), FStringID(AStringID) {
    if (LocStorage())
        MainValue()->SetLangID(LocStorage()->MainLangID());
}

UnicodeString TLocConstant::GetFullName(char16_t Delimiter) const {
    return FResUnit ? FResUnit->Name() + Delimiter + Name() : Name();
}

TLocUnit::TLocUnit(UnicodeString AName, TLocStorage* ALocStorage)
    : TNamedItem(std::move(AName)), FConstants(std::make_unique<TLocConstantList>(this)),
      FLocStorage(ALocStorage) {}

void TLocUnit::Mark(bool AUsed) {
    TNamedItem::Mark(AUsed);
    FConstants->MarkAll(AUsed);
}

TLocUnit* TLocUnitList::Add(const UnicodeString& AName) {
    return static_cast<TLocUnit*>(TNamedItemList::Add(AName));
}

TLocUnit* TLocUnitList::FindByName(const UnicodeString& AName) const {
    const int i = IndexByName(AName);
    return i < 0 ? nullptr : Items(i);
}

TNamedItem* TLocUnitList::CreateNewItem(UnicodeString AName) {
    return new TLocUnit(std::move(AName), FLocStorage);
}

// Unlike a form, a unit has a single list to sweep; once that is empty the unit goes too, and i
// stays because the next unit moves into its place.
int TLocUnitList::DeleteUnusedItems() {
    int deleted = 0;
    for (int i = 0; i < Count();) {
        deleted += Items(i)->Constants().DeleteUnusedItems();
        if (Items(i)->Constants().Count() == 0) {
            Erase(i);
            FCurIndex = -1;
        } else {
            ++i;
        }
    }
    return deleted;
}

// Each unit appends its part, and the sort runs once over the whole.
void TLocUnitList::FillLinearList(TLinearConstantList* AList, bool Sorted) const {
    if (!AList)
        return;
    for (int i = 0; i < Count(); ++i)
        Items(i)->Constants().FillLinearList(AList);
    FinishLinearList(AList, Sorted);
}

int TLocUnitList::MinRSID() const {
    int m = 2147483647;
    for (int i = 0; i < Count(); ++i)
        m = std::min(m, Items(i)->Constants().MinRSID());
    return m;
}

// ---- external groups and items ----

TLocExtItem* TLocExtItemList::Items(int Index) const {
    return static_cast<TLocExtItem*>(GetItem(Index));
}

TLocExtItem* TLocExtItemList::FindByName(const UnicodeString& AName) const {
    return static_cast<TLocExtItem*>(TLocItemList::FindByName(AName));
}

TLocExtItem* TLocExtItemList::Add(int AID, const UnicodeString& AName) {
    return AddEx(AID, AName, ptString);
}

// Checks the ID like every other add, so IDs given here are never handed out again.
TLocExtItem* TLocExtItemList::AddEx(int AID, const UnicodeString& AName, TLocValueType AValueType) {
    // A negative ID asks for a fresh one. If the item exists already, its ID and type stay as they
    // are.
    TLocStorage* storage = FParent ? FParent->LocStorage() : nullptr;
    FNewID = storage ? storage->CheckExtItemID(AID) : AID;
    FNewType = AValueType;
    return static_cast<TLocExtItem*>(TNamedItemList::Add(AName));
}

TNamedItem* TLocExtItemList::CreateNewItem(UnicodeString AName) {
    return new TLocExtItem(FNewID, std::move(AName), FParent, FNewType);
}

TLocExtItem::TLocExtItem(int AID, UnicodeString AName, TLocExtGroup* AParent,
                         TLocValueType AItemType)
    : TLocItem(AParent ? AParent->LocStorage() : nullptr, AID, std::move(AName), AItemType),
      FGroup(AParent) {
    if (LocStorage())
        MainValue()->SetLangID(LocStorage()->MainLangID());
}

UnicodeString TLocExtItem::GetFullName(char16_t Delimiter) const {
    return FGroup ? FGroup->Name() + Delimiter + Name() : Name();
}

TLocExtGroup::TLocExtGroup(UnicodeString AName, TLocStorage* ALocStorage)
    : TNamedItem(std::move(AName)), FExtItems(std::make_unique<TLocExtItemList>(this)),
      FLocStorage(ALocStorage) {}

void TLocExtGroup::Mark(bool AUsed) {
    TNamedItem::Mark(AUsed);
    FExtItems->MarkAll(AUsed);
}

TLocExtItem* TLocExtGroup::AddItem(int AID, const UnicodeString& AItemName,
                                   TLocValueType AValueType) {
    return FExtItems->AddEx(AID, AItemName, AValueType);
}

TLocExtGroup* TLocExtGroupList::Add(const UnicodeString& AName) {
    return static_cast<TLocExtGroup*>(TNamedItemList::Add(AName));
}

TLocExtGroup* TLocExtGroupList::FindByName(const UnicodeString& AName) const {
    const int i = IndexByName(AName);
    return i < 0 ? nullptr : Items(i);
}

TNamedItem* TLocExtGroupList::CreateNewItem(UnicodeString AName) {
    return new TLocExtGroup(std::move(AName), FLocStorage);
}

// Groups follow the same rule as units: erased once no item is left, with the result counting
// items only.
int TLocExtGroupList::DeleteUnusedItems() {
    int deleted = 0;
    for (int i = 0; i < Count();) {
        deleted += Items(i)->ExtItems().DeleteUnusedItems();
        if (Items(i)->ExtItems().Count() == 0) {
            Erase(i);
            FCurIndex = -1;
        } else {
            ++i;
        }
    }
    return deleted;
}

void TLocExtGroupList::FillLinearList(TLinearExternalList* AList, bool Sorted) const {
    if (!AList)
        return;
    for (int i = 0; i < Count(); ++i)
        Items(i)->ExtItems().FillLinearList(AList);
    FinishLinearList(AList, Sorted);
}

// ---- TLocaleList ----

int TLocaleList::Add(uint16_t Value) {
    FItems.push_back(Value);
    return Count() - 1;
}

uint16_t TLocaleList::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        rtl::RaiseListIndexError(Index);
    return FItems[size_t(Index)];
}

void TLocaleList::SetItem(int Index, uint16_t Value) {
    if (Index < 0 || Index >= Count())
        rtl::RaiseListIndexError(Index);
    FItems[size_t(Index)] = Value;
}

void TLocaleList::Delete(int Index) {
    if (Index < 0 || Index >= Count())
        rtl::RaiseListIndexError(Index);
    FItems.erase(FItems.begin() + Index);
}

// ---- TLocStorage ----

TLocStorage::TLocStorage()
    : FForms(std::make_unique<TLocFormList>(this)), FUnits(std::make_unique<TLocUnitList>(this)),
      FExtGroups(std::make_unique<TLocExtGroupList>(this)),
      FLocales(std::make_unique<TLocaleList>()), FMainLangID(UserDefaultLangID()) {
    // The main language takes index 0 before any item exists, so items created later find one
    // locale for their native value.
    FLocales->Add(FMainLangID);
}

TLocStorage::~TLocStorage() {
    // The explicit resets fix the order of destruction whatever order the members are declared in.
    FLocales.reset();
    FExtGroups.reset();
    FUnits.reset();
    FForms.reset();
}

// Keeps the highest ID seen and hands out the next one for a negative AID. With a maximum of 10,
// AID 25 returns 25 and raises the maximum to 25; -1 then returns 26. An ID from 0 up to the
// maximum is returned as given, without a test for duplicates.
int TLocStorage::CheckID(int& AMax, int AID) {
    if (AID > AMax)
        AMax = AID;
    if (AID < 0) {
        // Tested before adding one, which would overflow the int.
        if (AMax == INT_MAX)
            throw ELocStorageError(SNoFreeItemID);
        AID = AMax + 1;
        AMax = AID;
    }
    return AID;
}

// The field serves items created from now on; the second step brings the locale list and the
// native values of existing items into line with it.
void TLocStorage::SetMainLangID(uint16_t ALangID) {
    FMainLangID = ALangID;
    if (LangCount() > 0)
        SetLanguageLangID(0, ALangID);
}

// The lists stay unsorted, as the callers only visit each item once.
void TLocStorage::CollectItems(TLinearConstantList& AConsts, TLinearPropertyList& AProps,
                               TLinearExternalList& AExts) const {
    FUnits->FillLinearList(&AConsts, false);
    FForms->FillLinearList(&AProps, false);
    FExtGroups->FillLinearList(&AExts, false);
}

namespace {
template <class F>
void ForEachItem(const TLinearConstantList& consts, const TLinearPropertyList& props,
                 const TLinearExternalList& exts, F f) {
    for (int i = 0; i < consts.Count(); ++i)
        f(*consts.Items(i));
    for (int i = 0; i < props.Count(); ++i)
        f(*props.Items(i));
    for (int i = 0; i < exts.Count(); ++i)
        f(*exts.Items(i));
}
} // namespace

// Adds a column to all items, filled with the texts of the base language, and returns its index.
// Both checks come before the first change, so a refused call leaves the storage as it was.
int TLocStorage::AddLanguage(int ABaseIndex, uint16_t ALangID) {
    TLinearConstantList consts;
    TLinearPropertyList props;
    TLinearExternalList exts;
    CollectItems(consts, props, exts);
    if (LangCount() == 0)
        throw ELocStorageError(ErrEmptyDictionary);
    if (ABaseIndex < 0 || ABaseIndex >= LangCount())
        throw ELocStorageError(ErrAddLanguage);
    FLocales->Add(ALangID);
    ForEachItem(consts, props, exts, [&](TLocItem& item) {
        const UnicodeString base = item.Values().Items(ABaseIndex)->Value();
        const int index = item.AddValue(base, ALangID);
        // -1 lies below any native version from 0 up, so the copied text counts as untranslated
        // until it is given a version of its own.
        item.Values().Items(index)->SetValueVersion(-1);
    });
    return LangCount() - 1;
}

// The native language at index 0 cannot be removed, as versions are compared with it. Later
// languages move down by one in the locale list and in each item alike, so indexes remembered by a
// caller have to be adjusted.
void TLocStorage::RemoveLanguage(int Index) {
    TLinearConstantList consts;
    TLinearPropertyList props;
    TLinearExternalList exts;
    CollectItems(consts, props, exts);
    if (LangCount() <= 1 || Index < 1 || Index >= LangCount())
        throw ELocStorageError(ErrRemoveLanguage);
    FLocales->Delete(Index);
    ForEachItem(consts, props, exts, [&](TLocItem& item) { item.Values().Erase(Index); });
}

// Changes the language label, not the texts; conversions to and from ANSI then use the new locale.
// An index out of range is ignored without an error.
void TLocStorage::SetLanguageLangID(int Index, uint16_t ALangID) {
    if (Index < 0 || Index >= LangCount())
        return;
    FLocales->SetItem(Index, ALangID);
    TLinearConstantList consts;
    TLinearPropertyList props;
    TLinearExternalList exts;
    CollectItems(consts, props, exts);
    ForEachItem(consts, props, exts,
                [&](TLocItem& item) { item.Values().Items(Index)->SetLangID(ALangID); });
}

// Missing forms and components are created on the way; an existing property is returned unchanged.
TLocProperty* TLocStorage::AddProperty(int AID, const UnicodeString& AFormName,
                                       const UnicodeString& ACompName,
                                       const UnicodeString& APropName, TLocValueType APropType) {
    return FForms->Add(AFormName)->AddProperty(AID, ACompName, APropName, APropType);
}

TLocConstant* TLocStorage::AddConstant(int AID, const UnicodeString& AUnitName,
                                       const UnicodeString& AConstName, int AStringID) {
    return FUnits->Add(AUnitName)->Constants().Add(AID, AConstName, AStringID);
}

TLocExtItem* TLocStorage::AddExternalItem(int AID, const UnicodeString& AGroupName,
                                          const UnicodeString& AItemName) {
    return FExtGroups->Add(AGroupName)->ExtItems().Add(AID, AItemName);
}

TLocProperty* TLocStorage::FindProperty(const UnicodeString& AFormName,
                                        const UnicodeString& ACompName,
                                        const UnicodeString& APropName) const {
    const TLocForm* form = FForms->FindByName(AFormName);
    return form ? form->FindProperty(ACompName, APropName) : nullptr;
}

TLocConstant* TLocStorage::FindConstant(const UnicodeString& AUnitName,
                                        const UnicodeString& AConstName) const {
    const TLocUnit* unit = FUnits->FindByName(AUnitName);
    return unit ? unit->Constants().FindByName(AConstName) : nullptr;
}

TLocExtItem* TLocStorage::FindExtItem(const UnicodeString& AGroupName,
                                      const UnicodeString& AItemName) const {
    const TLocExtGroup* group = FExtGroups->FindByName(AGroupName);
    return group ? group->ExtItems().FindByName(AItemName) : nullptr;
}

// Tries the units in name order, so when several units have a constant of this name, the first
// unit wins.
TLocConstant* TLocStorage::FindConstantOnlyByName(const UnicodeString& AConstName) const {
    for (int i = 0; i < FUnits->Count(); ++i)
        if (TLocConstant* c = FUnits->Items(i)->Constants().FindByName(AConstName))
            return c;
    return nullptr;
}

TLocExtItem* TLocStorage::FindExtItemOnlyByName(const UnicodeString& AItemName) const {
    for (int i = 0; i < FExtGroups->Count(); ++i)
        if (TLocExtItem* e = FExtGroups->Items(i)->ExtItems().FindByName(AItemName))
            return e;
    return nullptr;
}

// Looks through each form's own properties before those of its components, with a linear scan in
// each list. A miss costs a pass over all properties, so many lookups are better served by a
// linear list sorted by ID.
TLocProperty* TLocStorage::FindPropByIntID(int AID) const {
    for (int f = 0; f < FForms->Count(); ++f) {
        const TLocForm* form = FForms->Items(f);
        int i = form->Properties().IndexByID(AID);
        if (i >= 0)
            return form->Properties().Items(i);
        for (int c = 0; c < form->Components().Count(); ++c) {
            const TLocPropertyList& props = form->Components().Items(c)->Properties();
            i = props.IndexByID(AID);
            if (i >= 0)
                return props.Items(i);
        }
    }
    return nullptr;
}

TLocConstant* TLocStorage::FindConstByIntID(int AID) const {
    for (int u = 0; u < FUnits->Count(); ++u) {
        const TLocConstantList& consts = FUnits->Items(u)->Constants();
        const int i = consts.IndexByID(AID);
        if (i >= 0)
            return consts.Items(i);
    }
    return nullptr;
}

TLocExtItem* TLocStorage::FindExtItemByID(int AID) const {
    for (int g = 0; g < FExtGroups->Count(); ++g) {
        const TLocExtItemList& items = FExtGroups->Items(g)->ExtItems();
        const int i = items.IndexByID(AID);
        if (i >= 0)
            return items.Items(i);
    }
    return nullptr;
}

namespace {
// Resource strings of the unit "RC" come from resource scripts, not from source units.
bool SkipUnit(const TLocUnit* unit, bool useRCUnit) {
    return !useRCUnit && unit->Name() == u"RC";
}
} // namespace

// String IDs are not checked for uniqueness here: the first unit in name order that has the ID
// answers.
TLocConstant* TLocStorage::FindConstByIDEx(uint16_t StringID, bool UseRCUnit) const {
    for (int u = 0; u < FUnits->Count(); ++u) {
        const TLocUnit* unit = FUnits->Items(u);
        if (SkipUnit(unit, UseRCUnit))
            continue;
        const int i = unit->Constants().IndexByStringID(StringID);
        if (i >= 0)
            return unit->Constants().Items(i);
    }
    return nullptr;
}

// Matches the native text only, exactly and with case; translations are not searched.
TLocConstant* TLocStorage::FindConstByValueEx(const UnicodeString& Value, bool UseRCUnit) const {
    for (int u = 0; u < FUnits->Count(); ++u) {
        const TLocUnit* unit = FUnits->Items(u);
        if (SkipUnit(unit, UseRCUnit))
            continue;
        const int i = unit->Constants().IndexByValue(Value);
        if (i >= 0)
            return unit->Constants().Items(i);
    }
    return nullptr;
}

TLocExtItem* TLocStorage::FindExtItemByValue(const UnicodeString& Value) const {
    for (int g = 0; g < FExtGroups->Count(); ++g) {
        const TLocExtItemList& items = FExtGroups->Items(g)->ExtItems();
        const int i = items.IndexByValue(Value);
        if (i >= 0)
            return items.Items(i);
    }
    return nullptr;
}

int TLocStorage::IndexOfLocale(uint16_t Locale) const {
    for (int i = 0; i < LangCount(); ++i)
        if (FLocales->Items(i) == Locale)
            return i;
    return -1;
}

namespace {
// The low ten bits of a Windows language identifier are the primary language, the bits above them
// the regional variant.
constexpr uint16_t kPrimaryLangMask = 0x3FF;
} // namespace

// A value with variant bits must match exactly, while a bare primary language matches any variant.
// 0x0407 finds only 0x0407; 0x07 finds 0x0407 or 0x0807, whichever comes first.
int TLocStorage::IndexOfLanguage(uint16_t Locale) const {
    if (Locale > kPrimaryLangMask)
        return IndexOfLocale(Locale);
    for (int i = 0; i < LangCount(); ++i)
        if ((FLocales->Items(i) & kPrimaryLangMask) == Locale)
            return i;
    return -1;
}

// Answers 0 for an index out of range, where the locale list itself would raise an error.
uint16_t TLocStorage::GetLocale(int Index) const {
    return Index >= 0 && Index < LangCount() ? FLocales->Items(Index) : 0;
}

// Called with false before a refresh, it makes the later DeleteUnusedItems calls remove what the
// refresh did not meet.
void TLocStorage::MarkAll(bool AUsed) {
    FForms->MarkAll(AUsed);
    FUnits->MarkAll(AUsed);
    FExtGroups->MarkAll(AUsed);
}

void TLocStorage::GetFormNames(TStrings& Strings) const {
    Strings.Clear();
    for (int i = 0; i < FForms->Count(); ++i)
        Strings.Add(FForms->Items(i)->Name());
}

// ---- code-page conversion of one column ----

namespace {
// Rewrites the texts of one language in all three trees and does nothing without a storage. The
// index is not checked here, so it must be a valid language index.
template <class Convert> void ConvertColumn(TLocStorage* storage, int langIndex, Convert convert) {
    if (!storage)
        return;
    TLinearConstantList consts;
    TLinearPropertyList props;
    TLinearExternalList exts;
    storage->Forms().FillLinearList(&props, false);
    storage->Units().FillLinearList(&consts, false);
    storage->ExtGroups().FillLinearList(&exts, false);
    auto apply = [&](TLocItem& item) {
        TLocValue* value = item.Values().Items(langIndex);
        // Only the text is replaced; this code leaves the language and version of the value alone,
        // so its translation state does not change.
        value->SetValue(convert(value->Value()));
    };
    for (int i = 0; i < props.Count(); ++i)
        apply(*props.Items(i));
    for (int i = 0; i < consts.Count(); ++i)
        apply(*consts.Items(i));
    for (int i = 0; i < exts.Count(); ++i)
        apply(*exts.Items(i));
}
} // namespace

// Works on the texts as they stand, so a second call converts the converted text once more.
void ConvertLangResByCodePage(TLocStorage* ALocStorage, int LangIndex, int FromCodePage,
                              int ToCodePage) {
    ConvertColumn(ALocStorage, LangIndex, [&](const UnicodeString& text) {
        return ConvertWideStrByCodePage(text, FromCodePage, ToCodePage);
    });
}

// Takes locales where the function above takes code pages. The language recorded for the column is
// not changed with it; SetLanguageLangID does that.
void ConvertLangResByLocale(TLocStorage* ALocStorage, int LangIndex, uint32_t FromLocale,
                            uint32_t ToLocale) {
    ConvertColumn(ALocStorage, LangIndex, [&](const UnicodeString& text) {
        return ConvertWideStrByLocale(text, FromLocale, ToLocale);
    });
}

} // namespace idiomatix
