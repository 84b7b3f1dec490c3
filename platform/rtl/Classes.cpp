/*
 * Implements line lists in two layers: TStrings builds searching, name=value access, text
 * conversion and file access on a few virtual storage calls, and TStringList supplies that storage
 * as a vector of text and object pairs. Loading clears the list and then adds items one by one
 * through Add, so the concrete list's sorting and duplicate rules apply to loaded text too. In
 * TStringList, changes to the items run between Changing and Changed, which stay silent while
 * updateCount_ is above zero. A sorted list refuses Put and Insert, because Find relies on the
 * order; new lines get in through Add, which picks the position itself.
 */
#include "platform/rtl/Classes.h"

#include <algorithm>

#include "platform/rtl/Exception.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"

namespace rtl {

void RaiseListIndexError(int index) {
    throw EListError(Format(SListIndexError, {index}));
}

// --- TStrings

int TStrings::Add(const UnicodeString& s) {
    const int index = Count();
    Insert(index, s);
    return index;
}

// The object goes to the index Add returns, not to the last line: a sorted list chooses its own
// position, and with dupIgnore it can be that of a line already there.
int TStrings::AddObject(const UnicodeString& s, TObject* object) {
    const int index = Add(s);
    PutObject(index, object);
    return index;
}

void TStrings::InsertObject(int index, const UnicodeString& s, TObject* object) {
    Insert(index, s);
    PutObject(index, object);
}

// Only the object pointers are copied, so both lists then refer to the same objects and at most
// one of them may own them.
void TStrings::AddStrings(const TStrings& other) {
    BeginUpdate();
    for (int i = 0; i < other.Count(); ++i)
        AddObject(other.Get(i), other.GetObject(i));
    EndUpdate();
}

void TStrings::Assign(const TStrings& other) {
    // Without this check Clear would empty the source before it is copied.
    if (&other == this)
        return;
    BeginUpdate();
    Clear();
    // Separator, delimiter and quote settings travel with the lines. The sorted, duplicates and
    // case settings of a TStringList do not; the target's own apply as the lines are added.
    nameValueSeparator_ = other.nameValueSeparator_;
    delimiter_ = other.delimiter_;
    quoteChar_ = other.quoteChar_;
    strictDelimiter_ = other.strictDelimiter_;
    AddStrings(other);
    EndUpdate();
}

int TStrings::CompareStrings(std::u16string_view a, std::u16string_view b) const {
    return AnsiCompareText(a, b);
}

int TStrings::IndexOf(std::u16string_view s) const {
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Get(i), s) == 0)
            return i;
    return -1;
}

// Splits at the first separator and compares by the list's own CompareStrings. Lines without a
// separator are passed over, so an empty name finds "=x" but not "x".
int TStrings::IndexOfName(std::u16string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        const UnicodeString line = Get(i);
        const size_t p = line.find(nameValueSeparator_);
        if (p != UnicodeString::npos &&
            CompareStrings(std::u16string_view(line).substr(0, p), name) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == object)
            return i;
    return -1;
}

// Line a is saved first because the first Put overwrites it. PutObject frees nothing, so swapping
// the pointers is fine in a list that owns its objects.
void TStrings::Exchange(int a, int b) {
    const UnicodeString sa = Get(a);
    TObject* oa = GetObject(a);
    Put(a, Get(b));
    PutObject(a, GetObject(b));
    Put(b, sa);
    PutObject(b, oa);
}

// The target index counts in the list after the removal: moving 0 to 2 in A B C D leaves B C D,
// then gives B C A D.
void TStrings::Move(int from, int to) {
    if (from == to)
        return;
    const UnicodeString s = Get(from);
    TObject* o = GetObject(from);
    BeginUpdate();
    // Clears the slot first, since Delete in an owning list would free the object that is about to
    // be inserted again.
    PutObject(from, nullptr);
    Delete(from);
    InsertObject(to, s, o);
    EndUpdate();
}

// Compares the text exactly, whatever the list's case rule, and ignores the objects.
bool TStrings::Equals(const TStrings& other) const {
    if (Count() != other.Count())
        return false;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != other.Get(i))
            return false;
    return true;
}

UnicodeString TStrings::Names(int index) const {
    const UnicodeString line = Get(index);
    const size_t p = line.find(nameValueSeparator_);
    return p == UnicodeString::npos ? UnicodeString() : line.substr(0, p);
}

// Only the first separator counts: "k=a=b" gives "a=b". An empty result can mean either an empty
// value or no separator.
UnicodeString TStrings::ValueFromIndex(int index) const {
    const UnicodeString line = Get(index);
    const size_t p = line.find(nameValueSeparator_);
    return p == UnicodeString::npos ? UnicodeString() : line.substr(p + 1);
}

// Unlike SetValues, an empty value keeps the line, as "name=".
void TStrings::SetValueFromIndex(int index, const UnicodeString& value) {
    Put(index, Names(index) + nameValueSeparator_ + value);
}

UnicodeString TStrings::Values(std::u16string_view name) const {
    const int i = IndexOfName(name);
    return i < 0 ? UnicodeString() : ValueFromIndex(i);
}

void TStrings::SetValues(std::u16string_view name, const UnicodeString& value) {
    const int i = IndexOfName(name);
    if (value.empty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    const UnicodeString line = UnicodeString(name) + nameValueSeparator_ + value;
    if (i < 0)
        Add(line);
    else
        Put(i, line);
}

UnicodeString TStrings::Text() const {
    UnicodeString out;
    for (int i = 0; i < Count(); ++i) {
        out += Get(i);
        out += u"\r\n";
    }
    return out;
}

// CR followed by LF is consumed as one break, so "a\r\n\r\nb" gives "a", "" and "b". A break at
// the very end adds no empty line, which matches the closing CR LF that Text writes.
void TStrings::SetText(std::u16string_view text) {
    BeginUpdate();
    Clear();
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        while (i < text.size() && text[i] != u'\r' && text[i] != u'\n')
            ++i;
        Add(UnicodeString(text.substr(start, i - start)));
        if (i < text.size() && text[i] == u'\r')
            ++i;
        if (i < text.size() && text[i] == u'\n')
            ++i;
    }
    EndUpdate();
}

UnicodeString TStrings::GetDelimitedText(char16_t delimiter, char16_t quote, bool strict) const {
    // A single empty line is written as two quotes; plain empty output would read back as a list
    // with no lines.
    if (Count() == 1 && Get(0).empty())
        return UnicodeString(2, quote);
    UnicodeString out;
    for (int i = 0; i < Count(); ++i) {
        const UnicodeString s = Get(i);
        bool needsQuotes = false;
        for (char16_t c : s)
            if ((!strict && c <= u' ') || c == delimiter || c == quote)
                needsQuotes = true;
        if (i > 0)
            out += delimiter;
        if (!needsQuotes) {
            out += s;
            continue;
        }
        out += quote;
        for (char16_t c : s) {
            out += c;
            if (c == quote)
                out += quote;
        }
        out += quote;
    }
    return out;
}

// Outside strict mode blanks separate items just as the delimiter does, so "a b" gives two items.
// The text a, "b c", gives a, then b c, then an empty item for the closing delimiter.
void TStrings::SetDelimitedTextWith(std::u16string_view text, char16_t delimiter, char16_t quote,
                                    bool strict) {
    // The text ends at a NUL character, as the framework's character-pointer text does; past
    // it nothing is skipped as blank and nothing ends an item, so no item could be taken.
    text = text.substr(0, text.find(u'\0'));
    BeginUpdate();
    Clear();
    size_t i = 0;
    auto skipBlanks = [&] {
        if (!strict)
            while (i < text.size() && text[i] >= 1 && text[i] <= u' ')
                ++i;
    };
    skipBlanks();
    while (i < text.size()) {
        UnicodeString item;
        if (text[i] == quote) {
            ++i;
            while (i < text.size()) {
                if (text[i] == quote) {
                    // A doubled quote stands for one quote character; a single one ends the item.
                    // If the text runs out first, the item keeps what was collected.
                    if (i + 1 < text.size() && text[i + 1] == quote) {
                        item += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            const size_t start = i;
            while (i < text.size() && (strict || text[i] > u' ') && text[i] != delimiter)
                ++i;
            item = UnicodeString(text.substr(start, i - start));
        }
        Add(item);
        skipBlanks();
        if (i < text.size() && text[i] == delimiter) {
            // Nothing follows a closing delimiter, so the loop would end without the empty item it
            // announces.
            if (i + 1 == text.size())
                Add(UnicodeString());
            ++i;
            skipBlanks();
        }
    }
    EndUpdate();
}

UnicodeString TStrings::CommaText() const {
    return GetDelimitedText(u',', u'"', false);
}
void TStrings::SetCommaText(std::u16string_view text) {
    SetDelimitedTextWith(text, u',', u'"', false);
}
UnicodeString TStrings::DelimitedText() const {
    return GetDelimitedText(delimiter_, quoteChar_, strictDelimiter_);
}
void TStrings::SetDelimitedText(std::u16string_view text) {
    SetDelimitedTextWith(text, delimiter_, quoteChar_, strictDelimiter_);
}

// Checks the pattern of lead and continuation bytes, not the code points they form. Latin-1 bytes
// E9 74 E9 fail: E9 announces three bytes, but 74 is no continuation byte.
static bool IsValidUtf8(const TBytes& b, size_t from) {
    for (size_t i = from; i < b.size();) {
        const uint8_t c = b[i];
        size_t len = c < 0x80             ? 1
                     : (c & 0xE0) == 0xC0 ? 2
                     : (c & 0xF0) == 0xE0 ? 3
                     : (c & 0xF8) == 0xF0 ? 4
                                          : 0;
        // Must come before the continuation check, which reads up to len bytes from i.
        if (len == 0 || b.size() - i < len)
            return false;
        for (size_t k = 1; k < len; ++k)
            if ((b[i + k] & 0xC0) != 0x80)
                return false;
        i += len;
    }
    return true;
}

UnicodeString DecodeTextFileBytes(const TBytes& b, bool* hasBom) {
    UnicodeString text;
    bool bom = false;
    if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        bom = true;
        text = Utf8ToUnicode(
            std::string_view(reinterpret_cast<const char*>(b.data()) + 3, b.size() - 3));
    } else if (b.size() >= 2 &&
               ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        bom = true;
        const bool big = b[0] == 0xFE;
        // Joins byte pairs by the mark's order: 41 00 after FF FE gives 0x0041. An odd last byte
        // is dropped.
        for (size_t i = 2; i + 1 < b.size(); i += 2)
            text += big ? char16_t((b[i] << 8) | b[i + 1]) : char16_t(b[i] | (b[i + 1] << 8));
    } else if (IsValidUtf8(b, 0)) {
        text = Utf8ToUnicode(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
    } else {
        // Latin-1 values equal their code points, so widening each byte is the whole conversion.
        for (uint8_t c : b)
            text += char16_t(c);
    }
    if (hasBom)
        *hasBom = bom;
    return text;
}

// The file is read and decoded before SetText clears the old lines.
void TStrings::LoadFromFile(const UnicodeString& fileName) {
    SetText(DecodeTextFileBytes(ReadFileBytes(fileName)));
}

void TStrings::SaveToFile(const UnicodeString& fileName, bool writeBom) const {
    std::string bytes = writeBom ? "\xEF\xBB\xBF" : "";
    bytes += UnicodeToUtf8(Text());
    WriteFileAtomic(fileName, bytes.data(), bytes.size());
}

// --- TStringList

TStringList::~TStringList() {
    // Frees the objects directly instead of through Clear, so no change handler is called during
    // destruction.
    if (ownsObjects_)
        for (auto& item : items_)
            FreeObject(item.object);
}

void TStringList::FreeObject(TObject* object) const {
    if (ownsObjects_)
        delete object;
}

// The limit is exclusive. Insert passes Count() + 1 so that the position just past the last line
// is allowed.
void TStringList::CheckIndex(int index, int limit) const {
    if (index < 0 || index >= limit)
        RaiseListIndexError(index);
}

void TStringList::Changing() {
    if (updateCount_ == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::Changed() {
    if (updateCount_ == 0 && OnChange)
        OnChange(this);
}

// Only the outermost call notifies, once for the batch and even if nothing changed. A call without
// a matching BeginUpdate does nothing.
void TStringList::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0)
        Changed();
}

UnicodeString TStringList::Get(int index) const {
    CheckIndex(index, Count());
    return items_[size_t(index)].text;
}

const UnicodeString& TStringList::Ref(int index) const {
    CheckIndex(index, Count());
    return items_[size_t(index)].text;
}

void TStringList::Put(int index, const UnicodeString& s) {
    if (sorted_)
        throw EListError(SSortedListError);
    CheckIndex(index, Count());
    Changing();
    items_[size_t(index)].text = s;
    Changed();
}

TObject* TStringList::GetObject(int index) const {
    CheckIndex(index, Count());
    return items_[size_t(index)].object;
}

// Replaces the pointer without freeing the old object, even in an owning list; Move and Exchange
// depend on this.
void TStringList::PutObject(int index, TObject* object) {
    CheckIndex(index, Count());
    Changing();
    items_[size_t(index)].object = object;
    Changed();
}

// Checks neither the index nor the sorted flag; callers must pass a position from 0 to Count()
// that keeps a sorted list in order.
void TStringList::InsertItem(int index, const UnicodeString& s, TObject* object) {
    Changing();
    items_.insert(items_.begin() + index, Item{s, object});
    Changed();
}

void TStringList::Insert(int index, const UnicodeString& s) {
    if (sorted_)
        throw EListError(SSortedListError);
    CheckIndex(index, Count() + 1);
    InsertItem(index, s, nullptr);
}

int TStringList::Add(const UnicodeString& s) {
    if (!sorted_) {
        InsertItem(Count(), s, nullptr);
        return Count() - 1;
    }
    int index;
    // Find sets index whether or not it succeeds. With dupAccept it is the first equal line, so
    // adding b to a b b c inserts at 1, ahead of the others.
    if (Find(s, index)) {
        if (duplicates_ == dupIgnore)
            return index;
        if (duplicates_ == dupError)
            throw EListError(SDuplicateString);
    }
    InsertItem(index, s, nullptr);
    return index;
}

void TStringList::Delete(int index) {
    CheckIndex(index, Count());
    Changing();
    TObject* object = items_[size_t(index)].object;
    // The line leaves the list before its object is freed, so the list never holds a pointer to a
    // deleted object.
    items_.erase(items_.begin() + index);
    FreeObject(object);
    Changed();
}

void TStringList::Clear() {
    if (items_.empty())
        return;
    Changing();
    std::vector<Item> old;
    // Empties the list before freeing, so an object's destructor that looks at the list finds no
    // lines.
    old.swap(items_);
    for (auto& item : old)
        FreeObject(item.object);
    Changed();
}

int TStringList::CompareStrings(std::u16string_view a, std::u16string_view b) const {
    return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

// An unsorted list is searched line by line, and a missing text gives Count() as its place. In a
// sorted list b d f, searching e moves lo to 2, compares f, and ends with index 2, where e
// belongs.
bool TStringList::Find(std::u16string_view s, int& index) const {
    if (!sorted_) {
        index = IndexOf(s);
        if (index >= 0)
            return true;
        index = Count();
        return false;
    }
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = CompareStrings(items_[size_t(mid)].text, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // Without accepted duplicates any match will do: lo = mid passes hi and ends the
                // loop. With dupAccept the search goes on to the left, to the first equal line.
                if (duplicates_ != dupAccept)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

int TStringList::IndexOf(std::u16string_view s) const {
    if (!sorted_)
        return TStrings::IndexOf(s);
    int index;
    return Find(s, index) ? index : -1;
}

void TStringList::Sort() {
    CustomSort([](TStringList& list, int a, int b) {
        return list.CompareStrings(list.items_[size_t(a)].text, list.items_[size_t(b)].text);
    });
}

// Equal lines keep their relative order.
void TStringList::CustomSort(const std::function<int(TStringList&, int, int)>& compare) {
    if (items_.size() < 2)
        return;
    Changing();
    // Sort an index permutation so the comparer sees the list as it is.
    std::vector<int> order(items_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    // order holds old positions in their new sequence: c a b gives 1 2 0. Items are moved only
    // now, once comparing is over.
    for (int i : order)
        sorted.push_back(std::move(items_[size_t(i)]));
    items_ = std::move(sorted);
    Changed();
}

void TStringList::SetSorted(bool sorted) {
    // Sorts before the flag is set, so Find never searches unsorted lines. Duplicates already
    // present stay; the duplicates rule acts only in Add.
    if (sorted && !sorted_)
        Sort();
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool v) {
    if (v == caseSensitive_)
        return;
    caseSensitive_ = v;
    // The order depends on the case rule, so a binary search under the new rule needs the lines
    // sorted again.
    if (sorted_)
        Sort();
}

} // namespace rtl
