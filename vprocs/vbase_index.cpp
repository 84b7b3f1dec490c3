// The memory index: per indexed column a sorted list of short keys with slot numbers, and
// the thread that builds it from a read-only table of its own.
#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>

#include "platform/rtl/UString.h"
#include "vprocs/vbase.h"
#include "vprocs/vbase_internal.h"

namespace vprocs {

using namespace vbase_detail;

// Keeps, for each indexed column, a list of keys in collation or number order, and fills it in the
// background. A column stores slot number and short key as items in one pool; order_ lists item
// numbers in key order, and prefixes_, when used, runs parallel to it with the leading bytes of
// collation sort keys, so that many comparisons need no collator call. While a column is
// collecting, values are appended unsorted and searches find nothing; FinishCollecting then drops
// repeated slots, sorts and builds the prefixes. The thread walks its own read-only table, feeds
// live records to the index and finishes the build unless it was terminated. Record changes and
// the finishing step take one mutex shared by all indexes.
std::mutex& LockCounterSection() {
    static std::mutex section;
    return section;
}

// A function-local static is constructed on the first call, so code running during static
// initialization can use it too. The mutex is not recursive: a caller already holding it must not
// call AddRecord, DeleteRecord, UpdateRecord or FinishBuild, which lock it themselves.
std::mutex& IndexSection() {
    static std::mutex section;
    return section;
}

// ---------------------------------------------------------------- one column

TVMemoryIndexField::TVMemoryIndexField(TVField* AField, TVMemoryIndex* AMemoryIndex)
    : fieldName_(AField->FieldName()), field_(AField), memoryIndex_(AMemoryIndex),
      locale_(AField->Locale()) {
    // Without an index the key limit is 20 units. A string column of size 50 then gets size_ 20,
    // dataSize_ 40 and itemSize_ 46.
    const int maxLen = AMemoryIndex ? AMemoryIndex->MaxStrLength() : 20;
    switch (AField->DataType()) {
    case dtString:
        dataType_ = dtString;
        size_ = std::min(maxLen, AField->Size());
        break;
    case dtWideString:
        dataType_ = dtWideString;
        size_ = std::min(maxLen, AField->Size());
        break;
    // A memo is keyed by its beginning only, so its key size is the limit itself and not a field
    // size.
    case dtMemo:
        dataType_ = dtString;
        size_ = maxLen;
        break;
    case dtWideMemo:
        dataType_ = dtWideString;
        size_ = maxLen;
        break;
    case dtSmallint:
    case dtInteger:
    case dtAutoInc:
        dataType_ = dtInteger;
        size_ = 0;
        break;
    default:
        Fail(SVIndexType, {int(AField->DataType())});
    }
    // Later code casts size_ to size_t, where a negative value would become a huge length.
    if (size_ < 0)
        size_ = 0;
    dataSize_ = dataType_ == dtInteger ? 4 : size_ * 2;
    // An integer item is 4 bytes of slot and 4 of number. A text item is 4 bytes of slot, two
    // bytes per unit of text, and 2 bytes more.
    itemSize_ = dataType_ == dtInteger ? 8 : dataSize_ + 6;
    // Both collators are fetched now because each search chooses case handling through its own
    // options.
    collatorCase_ = CollatorFor(locale_, false);
    collatorNoCase_ = CollatorFor(locale_, true);
    // Prefixes come from one collator only, the one matching the index's default options, since
    // the list is sorted under those.
    prefixCaseInsensitive_ =
        AMemoryIndex && AMemoryIndex->DefaultOptions().Contains(vloCaseInsensitive);
    prefixCollator_ = prefixCaseInsensitive_ ? collatorNoCase_ : collatorCase_;
}

// Builds the key for a value, either to be stored or to be searched for. Only a stored key is cut
// to size_ here; a search text keeps its full length, and fromRecord decides later whether the
// ampersand rule touches it.
TVMemoryIndexField::TKey TVMemoryIndexField::MakeKey(const TVariant& value, bool forStorage) const {
    TKey k;
    k.fromRecord = forStorage;
    if (dataType_ == dtInteger) {
        k.number = VariantToInt(value, locale_);
    } else {
        k.text = VariantToWide(value, locale_);
        // Stored text ends at its first NUL when TextAt reads it back, so a key must end there too
        // or it would not compare equal to its own stored form.
        const size_t nul = k.text.find(u'\0');
        if (nul != UnicodeString::npos)
            k.text.resize(nul);
        if (forStorage && k.text.size() > size_t(size_))
            k.text.resize(size_t(size_));
    }
    return k;
}

// ---- sort prefixes

bool TVMemoryIndexField::PrefixOf(std::u16string_view text, TSortPrefix& prefix) const {
    // Unused bytes stay zero. Sort keys end in a zero byte, so a short key remains comparable with
    // longer ones over the whole fixed width.
    prefix = TSortPrefix{};
    if (!prefixCollator_)
        return false;
    uint8_t buffer[128];
    const auto* chars = reinterpret_cast<const UChar*>(text.data());
    // The return value is the full length including the terminator, even when the buffer is too
    // small. Up to 128 bytes the stack buffer has the complete key; above that the call is
    // repeated with a buffer of the exact size.
    const int32_t needed = ucol_getSortKey(prefixCollator_, chars, int32_t(text.size()), buffer,
                                           int32_t(sizeof buffer));
    if (needed <= 0)
        return false;
    if (size_t(needed) <= sizeof buffer) {
        std::memcpy(prefix.bytes, buffer, std::min(sizeof prefix.bytes, size_t(needed)));
        return true;
    }
    std::vector<uint8_t> whole(static_cast<size_t>(needed));
    if (ucol_getSortKey(prefixCollator_, chars, int32_t(text.size()), whole.data(), needed) !=
        needed)
        return false;
    std::memcpy(prefix.bytes, whole.data(), sizeof prefix.bytes);
    return true;
}

// The searched text is compared cut to the key size, as the stored keys are.
void TVMemoryIndexField::GivePrefix(TKey& key) const {
    // Leaving hasPrefix unset is harmless to the result: CompareKeyAt then compares the texts
    // themselves.
    if (!HasPrefixes())
        return;
    std::u16string_view text = key.text;
    if (size_ > 0 && text.size() > size_t(size_))
        text = text.substr(0, size_t(size_));
    key.hasPrefix = PrefixOf(text, key.prefix);
}

namespace {
// Turns eight bytes into a number whose order is their byte order, given a little-endian machine.
// The bytes 01 00 ... become 0x0100000000000000 and 00 02 ... become 0x0002000000000000, so the
// first is greater, as a byte-by-byte comparison would say.
uint64_t BigEndian64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_bswap64(v);
}
} // namespace

// The prefixes order texts as the comparison does only for a plain comparison with the
// collator they were made with.
bool TVMemoryIndexField::PrefixesServe(TVLocateOptions options) const {
    // The size check keeps a list that is out of step with order_ from being consulted. One failed
    // prefix switches the shortcut off for the whole column, because its zeroed entry would sort
    // wrongly.
    return HasPrefixes() && !prefixesFailed_ && !collecting_ && prefixes_.size() == order_.size() &&
           !options.Contains(vloPartialKey) && !options.Contains(vloIgnoreAmpersand) &&
           options.Contains(vloCaseInsensitive) == prefixCaseInsensitive_;
}

// Compares a key with the item at a position, negative when the key sorts before it. Differing
// prefixes decide at once; equal prefixes without a terminator only show that the beginnings
// agree, so the full comparison has to follow.
int TVMemoryIndexField::CompareKeyAt(const TKey& key, size_t pos, TVLocateOptions options) const {
    if (key.hasPrefix && PrefixesServe(options)) {
        const uint8_t* theirs = prefixes_[pos].bytes;
        for (size_t half = 0; half < sizeof key.prefix.bytes; half += 8) {
            const uint64_t a = BigEndian64(key.prefix.bytes + half), b = BigEndian64(theirs + half);
            if (a != b)
                return a < b ? -1 : 1;
        }
        // Equal prefixes holding the terminator are equal sort keys.
        if (std::memchr(theirs, 0, sizeof key.prefix.bytes))
            return 0;
    }
    return CompareKeyItem(key, order_[pos], options);
}

// Key is the item's own, stored key, with its prefix when it has one.
void TVMemoryIndexField::InsertAt(size_t pos, uint32_t item, const TKey& key) {
    // order_ grows first, which is why the check below expects prefixes_ to be exactly one
    // shorter. TextAt needs the item's key to be in the pool already.
    order_.insert(order_.begin() + long(pos), item);
    if (HasPrefixes() && !collecting_ && prefixes_.size() + 1 == order_.size()) {
        TSortPrefix prefix = key.prefix;
        if (!key.hasPrefix && !PrefixOf(TextAt(item), prefix))
            prefixesFailed_ = true;
        prefixes_.insert(prefixes_.begin() + long(pos), prefix);
    }
}

void TVMemoryIndexField::EraseAt(size_t pos) {
    order_.erase(order_.begin() + long(pos));
    // Only a prefix list that matched order_ before the erase is shortened with it; an unused,
    // empty list is left alone.
    if (prefixes_.size() == order_.size() + 1)
        prefixes_.erase(prefixes_.begin() + long(pos));
}

// The view points into pool_, so it is invalid once NewItem enlarges the pool. Text starts two
// units in, behind the slot number, and the scan stops at size_ even when a full-length key has no
// NUL within it.
std::u16string_view TVMemoryIndexField::TextAt(uint32_t item) const {
    const char16_t* p = pool_.data() + size_t(item) * Units() + 2;
    size_t n = 0;
    while (n < size_t(size_) && p[n] != 0)
        ++n;
    return std::u16string_view(p, n);
}

int64_t TVMemoryIndexField::NumberAt(uint32_t item) const {
    int32_t v;
    // The pool is made of 16-bit units, so the 32-bit value is copied out rather than read through
    // a cast pointer, which alignment and aliasing rules would forbid.
    std::memcpy(&v, pool_.data() + size_t(item) * Units() + 2, 4);
    return v;
}

int TVMemoryIndexField::SlotOf(uint32_t item) const {
    int32_t v;
    std::memcpy(&v, pool_.data() + size_t(item) * Units(), 4);
    return v;
}

// A and B are record values when their flags say so; the ampersand rule applies to those.
int TVMemoryIndexField::CompareTexts(std::u16string_view a, bool aIsRecord, std::u16string_view b,
                                     bool bIsRecord, TVLocateOptions options) const {
    // Declared outside the branches because a and b become views of these strings and must stay
    // valid until the comparison below.
    UnicodeString strippedA, strippedB;
    if (options.Contains(vloIgnoreAmpersand)) {
        if (aIsRecord)
            a = strippedA = StripAmpersands(a);
        if (bIsRecord)
            b = strippedB = StripAmpersands(b);
    }
    const bool ci = options.Contains(vloCaseInsensitive);
    return CompareWideWith(a, b, ci ? collatorNoCase_ : collatorCase_, options, size_);
}

int TVMemoryIndexField::CompareKeyItem(const TKey& key, uint32_t item,
                                       TVLocateOptions options) const {
    if (dataType_ == dtInteger) {
        const int64_t v = NumberAt(item);
        return key.number < v ? -1 : (key.number > v ? 1 : 0);
    }
    return CompareTexts(key.text, key.fromRecord, TextAt(item), true, options);
}

int TVMemoryIndexField::CompareItems(uint32_t a, uint32_t b, TVLocateOptions options) const {
    if (dataType_ == dtInteger) {
        const int64_t x = NumberAt(a), y = NumberAt(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return CompareTexts(TextAt(a), true, TextAt(b), true, options);
}

int TVMemoryIndexField::CompareAt(const TVariant& value, int index, TVLocateOptions options) const {
    // The check comes first because CompareKeyAt indexes order_ and prefixes_ without one.
    order_.at(size_t(index)); // raises for a position off the list
    TKey key = MakeKey(value, false);
    GivePrefix(key);
    return CompareKeyAt(key, size_t(index), options);
}

// Overwrites an item's key and leaves its slot number. The old key is zeroed first, otherwise the
// tail of a longer text would remain behind a shorter one: "AB" over "WXYZ" would read back as
// "ABYZ".
void TVMemoryIndexField::StoreKey(uint32_t item, const TKey& key) {
    char16_t* p = pool_.data() + size_t(item) * Units() + 2;
    std::fill(p, p + (Units() - 2), char16_t(0));
    if (dataType_ == dtInteger) {
        const int32_t v = int32_t(uint32_t(uint64_t(key.number) & 0xFFFFFFFFu));
        std::memcpy(p, &v, 4);
    } else {
        std::copy(key.text.begin(), key.text.begin() + std::min(key.text.size(), size_t(size_)), p);
    }
    // Each keying gets a higher number, which FinishCollecting uses to tell the latest key of a
    // slot and to order equal keys.
    seq_[item] = ++nextSeq_;
}

// Takes a freed item if there is one, otherwise extends pool_ and seq_ together, so that
// seq_.size() is also the number of items in the pool. The item is not yet listed; the caller puts
// it into order_.
uint32_t TVMemoryIndexField::NewItem(const TKey& key, int bookmark) {
    uint32_t item;
    if (!freeItems_.empty()) {
        item = freeItems_.back();
        freeItems_.pop_back();
    } else {
        item = uint32_t(seq_.size());
        pool_.resize(pool_.size() + Units(), 0);
        seq_.push_back(0);
    }
    const int32_t slot = bookmark;
    std::memcpy(pool_.data() + size_t(item) * Units(), &slot, 4);
    StoreKey(item, key);
    return item;
}

// Only marks the item for reuse; its pool bytes stay until NewItem overwrites them. The caller
// must also take it out of order_, or a reused item would be listed under two positions.
void TVMemoryIndexField::FreeItem(uint32_t item) {
    freeItems_.push_back(item);
}

// Finds the first position whose key is not less than the given one, or the list's size when there
// is none. In 10, 20, 20, 30 a search for 20 gives 1 with found set, and a search for 25 gives 3
// without it. A new key therefore goes in front of its equals.
int TVMemoryIndexField::BinaryPosition(const TKey& key, TVLocateOptions options,
                                       bool& found) const {
    found = false;
    if (order_.empty())
        return 0;
    int i = 0, j = int(order_.size()) - 1;
    for (;;) {
        if (j - i <= 1) {
            const int c = CompareKeyAt(key, size_t(i), options);
            if (c == 0)
                found = true;
            if (c <= 0)
                return i;
            if (j > i) {
                const int c2 = CompareKeyAt(key, size_t(j), options);
                if (c2 == 0)
                    found = true;
                return c2 <= 0 ? j : j + 1;
            }
            return i + 1;
        }
        // With at least three positions left, m lies strictly between i and j, so each of the
        // branches narrows the range and the loop ends. On a match j stays on m, since an earlier
        // equal key may exist.
        const int m = (i + j) / 2;
        const int c = CompareKeyAt(key, size_t(m), options);
        if (c > 0)
            i = m + 1;
        else if (c < 0)
            j = m - 1;
        else
            j = m;
    }
}

int TVMemoryIndexField::IndexByValue(const TVariant& Value, TVLocateOptions Options) const {
    // While collecting, the list is in arrival order and a binary search over it would mean
    // nothing.
    if (collecting_ || order_.empty())
        return -1;
    TKey key = MakeKey(Value, false);
    GivePrefix(key);
    bool found;
    const int pos = BinaryPosition(key, Options, found);
    return found ? pos : -1;
}

// Adds one key for a slot and returns its position. It does not look for an item the slot already
// has. The column must belong to an index, whose default options define the sort order.
int TVMemoryIndexField::AddValue(const TVariant& Value, int ABookmark) {
    TKey key = MakeKey(Value, true);
    const uint32_t item = NewItem(key, ABookmark);
    // Appending without a search keeps the build cheap; the order and the prefixes are made once
    // in FinishCollecting.
    if (collecting_) {
        order_.push_back(item);
        return int(order_.size()) - 1;
    }
    GivePrefix(key);
    bool found;
    const int pos = BinaryPosition(key, memoryIndex_->DefaultOptions(), found);
    InsertAt(size_t(pos), item, key);
    return pos;
}

void TVMemoryIndexField::UpdateValue(int ABookmark, const TVariant& NewValue) {
    TKey key = MakeKey(NewValue, true);
    if (!collecting_)
        GivePrefix(key);
    const TVLocateOptions options = memoryIndex_->DefaultOptions();
    // Every item of the slot is re-keyed (a build can have listed a slot twice).
    for (size_t pos = 0; pos < order_.size(); ++pos) {
        const uint32_t item = order_[pos];
        // A key that is equal under the default options leaves the item's stored text, sequence
        // number and place untouched.
        if (SlotOf(item) != ABookmark || CompareKeyItem(key, item, options) == 0)
            continue;
        StoreKey(item, key);
        if (collecting_)
            continue;
        // The item has to leave the list before the search: it already holds its new key at its
        // old place, and the binary search relies on a sorted list.
        EraseAt(pos);
        bool found;
        const int to = BinaryPosition(key, options, found);
        InsertAt(size_t(to), item, key);
        if (size_t(to) <= pos)
            ++pos; // the item moved before; the next one is one further on
        else
            --pos; // the item moved behind; look at this position again
    }
}

// Removes the items of a slot in one pass, moving the remaining ones down without changing their
// order. For slots 5, 7, 5, 9 and bookmark 5 the list becomes 7, 9 and two items go to the free
// list. The slot is not searchable, so the whole list is read.
void TVMemoryIndexField::DeleteValue(int ABookmark) {
    // Decided before the pass, while both lists still have their old sizes; during the pass each
    // prefix moves along with its item.
    const bool withPrefixes = prefixes_.size() == order_.size();
    size_t out = 0;
    for (size_t pos = 0; pos < order_.size(); ++pos) {
        if (SlotOf(order_[pos]) == ABookmark) {
            FreeItem(order_[pos]);
            continue;
        }
        order_[out] = order_[pos];
        if (withPrefixes)
            prefixes_[out] = prefixes_[pos];
        ++out;
    }
    order_.resize(out);
    if (withPrefixes)
        prefixes_.resize(out);
}

void TVMemoryIndexField::Delete(int Index) {
    if (Index < 0 || size_t(Index) >= order_.size())
        rtl::RaiseListIndexError(Index);
    // The item number is read from order_ before EraseAt shifts the later entries into its place.
    FreeItem(order_[size_t(Index)]);
    EraseAt(size_t(Index));
}

int TVMemoryIndexField::BookmarkAt(int Index) const {
    return SlotOf(order_.at(size_t(Index)));
}

TVariant TVMemoryIndexField::KeyAt(int Index) const {
    const uint32_t item = order_.at(size_t(Index));
    if (dataType_ == dtInteger)
        return TVariant(NumberAt(item));
    return TVariant(UnicodeString(TextAt(item)));
}

// Ends the collecting phase: one item per slot is kept, the rest is sorted by key, and only then
// is the column opened to searches. A second call does nothing.
void TVMemoryIndexField::FinishCollecting() {
    if (!collecting_)
        return;
    // A record the owner appended while the reader passed it is listed once, keyed last.
    std::vector<uint32_t> bySlot = order_;
    // Groups items by slot with the latest keyed last, so the loop below keeps the final item of
    // each group. If slot 7 was keyed with sequence numbers 3 and 9, the item with 3 is freed and
    // the one with 9 stays.
    std::sort(bySlot.begin(), bySlot.end(), [&](uint32_t a, uint32_t b) {
        const int sa = SlotOf(a), sb = SlotOf(b);
        return sa != sb ? sa < sb : seq_[a] < seq_[b];
    });
    std::vector<uint32_t> kept;
    kept.reserve(bySlot.size());
    for (size_t i = 0; i < bySlot.size(); ++i) {
        if (i + 1 < bySlot.size() && SlotOf(bySlot[i]) == SlotOf(bySlot[i + 1]))
            FreeItem(bySlot[i]);
        else
            kept.push_back(bySlot[i]);
    }
    // Key order; among equal keys the most recently keyed first, as inserting one by one
    // would give. A merge sort stays within bounds whatever the comparison does.
    const TVLocateOptions options = memoryIndex_->DefaultOptions();
    // seq_ breaks ties, matching AddValue, where BinaryPosition puts a new key in front of its
    // equals.
    auto before = [&](uint32_t a, uint32_t b) {
        const int c = CompareItems(a, b, options);
        return c != 0 ? c < 0 : seq_[a] > seq_[b];
    };
    std::vector<uint32_t> tmp(kept.size());
    // Merges sorted runs of 1, 2, 4 and so on. Five items take the widths 1, 2 and 4; a last run
    // without a partner has mid equal to hi and is simply copied to tmp.
    for (size_t width = 1; width < kept.size(); width *= 2) {
        for (size_t lo = 0; lo < kept.size(); lo += 2 * width) {
            const size_t mid = std::min(lo + width, kept.size()),
                         hi = std::min(lo + 2 * width, kept.size());
            size_t a = lo, b = mid, o = lo;
            while (a < mid && b < hi)
                tmp[o++] = before(kept[b], kept[a]) ? kept[b++] : kept[a++];
            while (a < mid)
                tmp[o++] = kept[a++];
            while (b < hi)
                tmp[o++] = kept[b++];
        }
        // After the swap kept holds the merged pass and tmp is scratch for the next one, so kept
        // is the result whenever the loop ends.
        kept.swap(tmp);
    }
    order_.swap(kept);
    // Cleared before the prefixes are rebuilt and after the sorted list is in place; PrefixesServe
    // and IndexByValue both depend on this flag.
    collecting_ = false;
    RebuildPrefixes();
}

void TVMemoryIndexField::RebuildPrefixes() {
    prefixes_.clear();
    if (!HasPrefixes())
        return;
    prefixes_.resize(order_.size());
    // Entry by entry in list order, so that prefixes_[pos] belongs to order_[pos].
    for (size_t pos = 0; pos < order_.size(); ++pos)
        if (!PrefixOf(TextAt(order_[pos]), prefixes_[pos]))
            prefixesFailed_ = true;
}

// ---------------------------------------------------------------- column list and index

TVMemoryIndexField* TVMemoryIndexFieldList::FindByName(const AnsiString& FieldName) const {
    const UnicodeString name = Latin1ToWide(FieldName);
    for (int i = 0; i < Count(); ++i) {
        const AnsiString& n = Items(i)->FieldName();
        // The exact bytes are tried first, which spares the wider comparison for the usual case.
        if (n == FieldName || rtl::AnsiCompareStr(Latin1ToWide(n), name) == 0)
            return Items(i);
    }
    return nullptr;
}

TVMemoryIndexField* TVMemoryIndexFieldList::AddTableField(TVField* AField) {
    auto f = std::make_unique<TVMemoryIndexField>(AField, memoryIndex_);
    TVMemoryIndexField* raw = f.release();
    Add(raw);
    return raw;
}

TVMemoryIndex::TVMemoryIndex(TVLocateOptions ADefaultOptions) : defaultOptions_(ADefaultOptions) {}

// Adds the table's current record to each column. Fields are looked up by name in the given table,
// since this may be the build thread's reader and not the table the columns were made from.
// Columns without a matching field are skipped.
void TVMemoryIndex::AddRecord(TVTable& ATable) {
    std::lock_guard<std::mutex> lock(IndexSection());
    for (int i = 0; i < fields_.Count(); ++i) {
        TVMemoryIndexField* column = fields_.Items(i);
        if (TVField* f = ATable.Fields().FindByName(column->FieldName()))
            column->AddValue(f->AsVariant(), ATable.Bookmark());
    }
}

// Slot numbers alone identify the items, so no field values are read; the table must still stand
// on the record being removed.
void TVMemoryIndex::DeleteRecord(TVTable& ATable) {
    std::lock_guard<std::mutex> lock(IndexSection());
    for (int i = 0; i < fields_.Count(); ++i)
        fields_.Items(i)->DeleteValue(ATable.Bookmark());
}

void TVMemoryIndex::UpdateRecord(TVTable& ATable) {
    std::lock_guard<std::mutex> lock(IndexSection());
    for (int i = 0; i < fields_.Count(); ++i) {
        TVMemoryIndexField* column = fields_.Items(i);
        if (TVField* f = ATable.Fields().FindByName(column->FieldName()))
            column->UpdateValue(ATable.Bookmark(), f->AsVariant());
    }
}

void TVMemoryIndex::FinishBuild() {
    std::lock_guard<std::mutex> lock(IndexSection());
    for (int i = 0; i < fields_.Count(); ++i)
        fields_.Items(i)->FinishCollecting();
}

// Starts a search and stores in SP what FindNext needs to go on. Returns the slot of the first
// match, or 0 for none; an unknown column raises an error instead.
int TVMemoryIndex::FindFirst(const AnsiString& FieldName, const TVariant& SearchValue,
                             TVLocateOptions Options, TVIndexSearchParams& SP) {
    SP.SearchValue = SearchValue;
    SP.Options = Options;
    SP.Field = fields_.FindByName(FieldName);
    if (!SP.Field)
        Fail(SVCanNotFindField, {Latin1ToWide(FieldName)});
    SP.LastIndex = SP.Field->IndexByValue(SearchValue, Options);
    return SP.LastIndex >= 0 ? SP.Field->BookmarkAt(SP.LastIndex) : 0;
}

// Matches lie next to each other, so the first position that no longer compares equal ends the
// search. SP remembers a position and not an item: an insert or delete between two calls shifts
// what the next one sees.
int TVMemoryIndex::FindNext(TVIndexSearchParams& SP) {
    if (!SP.Field || SP.LastIndex < 0)
        return 0;
    const int next = SP.LastIndex + 1;
    if (next >= SP.Field->Count() || SP.Field->CompareAt(SP.SearchValue, next, SP.Options) != 0)
        return 0;
    SP.LastIndex = next;
    return SP.Field->BookmarkAt(next);
}

// ---------------------------------------------------------------- build thread

TVMemIndexThread::TVMemIndexThread(TVTable* ATable, TVMemoryIndex* AMemIndex)
    : databaseName_(ATable->DatabaseName()), tableName_(ATable->TableName()), memIndex_(AMemIndex) {
    // Started in the body, when the members that Run uses are already initialized. The names were
    // copied, so the thread does not touch ATable.
    thread_ = std::thread([this] { Run(); });
}

TVMemIndexThread::~TVMemIndexThread() {
    // The flag has to be set before the join, or the destructor would wait for the whole table to
    // be read.
    Terminate();
    WaitFor();
}

void TVMemIndexThread::WaitFor() {
    if (thread_.joinable())
        thread_.join();
}

// An exception leaving a thread function would end the process, so errors become text in error_.
void TVMemIndexThread::Run() {
    try {
        Execute();
    } catch (const rtl::Exception& e) {
        error_ = e.Message();
    } catch (const std::exception& e) {
        error_ = rtl::Utf8ToUnicode(e.what());
    }
    readerSlot_.store(0, std::memory_order_release);
    // Stored last with release order: whoever reads finished_ as true with acquire order also sees
    // error_ and the cleared reader slot.
    finished_.store(true, std::memory_order_release);
}

void TVMemIndexThread::Execute() {
    TVTable reader;
    reader.SetDatabaseName(databaseName_);
    reader.SetTableName(tableName_);
    reader.SetReadOnly(true);
    {
        // Opening and publishing the first slot happen under one lock, so a holder of gate_ never
        // finds the reader placed but its slot not yet announced.
        std::lock_guard<std::mutex> gate(gate_);
        if (reader.TableExists())
            reader.Open();
        readerSlot_.store(reader.Bookmark(), std::memory_order_release);
    }
    position_.store(0);
    int64_t steps = 0;
    while (reader.Active() && !reader.IsEOF() && !terminated_.load()) {
        // Held for one record and released between records, which lets other users of gate_ in.
        // AddRecord locks the index mutex inside it, so code needing both must take gate_ first.
        std::lock_guard<std::mutex> gate(gate_);
        // A record chain that loops would keep the reader going for ever; records the owner
        // frees and appends again meanwhile are met twice at most, so this bound is generous.
        if (++steps > 4 * int64_t(reader.TotalRecCount()) + 16)
            Fail(SVRecordChainBroken, {tableName_});
        // Read afresh: the owner may have changed this record or its neighbours meanwhile.
        reader.ReloadCurrent();
        if (reader.CurrentIsLive())
            memIndex_->AddRecord(reader);
        // Moving on and publishing the new slot stay within the same lock as the read, so
        // readerSlot_ matches the reader's place whenever gate_ is free.
        reader.SafeNext();
        readerSlot_.store(reader.Bookmark(), std::memory_order_release);
        // Counts the records passed, live or not. Relaxed order is enough because no other data is
        // published through this counter.
        position_.fetch_add(1, std::memory_order_relaxed);
    }
    reader.Close();
    // A terminated build has seen only part of the table. Returning here leaves its columns
    // collecting, so searches find nothing rather than an incomplete result, and succeeded_ stays
    // unset.
    if (terminated_.load())
        return;
    memIndex_->FinishBuild();
    // Set only after FinishBuild, so a true value means the lists are sorted and searchable.
    succeeded_.store(true, std::memory_order_release);
}

} // namespace vprocs
