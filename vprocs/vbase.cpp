/*
 * Turns the fixed records of a table and its memo file into bytes and back, converts and compares
 * field values, and keeps long values as chains of blocks. One layout per record lists fields and
 * offsets, and a writer or a bounds-checked reader walks it, so both directions share the same
 * numbers. Conversions pick a code page from the field's locale, and text comparison uses ICU
 * collators cached for the process. TVMemoFile works through TVFile, which shows a journal the
 * affected range before changing it. Open must come first, because block numbers and positions are
 * checked against the loaded header.
 */
#include "vprocs/vbase.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <type_traits>

#include "platform/rtl/ByteCursor.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "vprocs/VLocales.h"
#include "vprocs/vbase_internal.h"

namespace vprocs {

using namespace vbase_detail;
using rtl::TByteCursor;
using rtl::TBytes;

namespace {

// Largest block a memo file may declare: bigger sizes are taken as damage.
constexpr int32_t kMaxMemoBlockSize = 1 << 20;

// CursorFail receives nothing but the fault, so the message for the record being decoded travels
// through this variable. Being per thread, it lets two threads decode different records without
// mixing up their messages.
thread_local const char16_t* tCursorMessage = SVHeaderRead;
[[noreturn]] void CursorFail(const rtl::TReadFault& fault) {
    throw EVBaseError(UnicodeString(tCursorMessage), fault);
}

// Reads through a cursor whose overrun raises the given message.
struct TCursorScope {
    explicit TCursorScope(const char16_t* message) : saved(tCursorMessage) {
        tCursorMessage = message;
    }
    ~TCursorScope() { tCursorMessage = saved; }
    const char16_t* saved;
};

// A short string of a fixed capacity, as a field of a layout: length byte, then Capacity
// bytes. Text is an AnsiString, const when encoding.
template <typename Text> struct TShortString {
    Text& text;
    int capacity;
};
template <typename Text> TShortString<Text> Short(Text& text, int capacity) {
    return {text, capacity};
}
// Bytes a layout keeps zero.
struct TZeros {
    int size;
};

// Writes each field of a layout at its offset into a zeroed record.
class TLayoutWriter {
  public:
    explicit TLayoutWriter(uint8_t* out) : out_(out) {}
    template <typename Int>
    requires std::is_integral_v<Int>
    void operator()(int offset, const char*, Int v) const {
        // Fields may sit at odd offsets, such as Version at 3 in the table header, so the value is
        // copied bytewise instead of being stored through an integer pointer.
        std::memcpy(out_ + offset, &v, sizeof v);
    }
    void operator()(int offset, const char*, const char (&bytes)[3]) const {
        std::memcpy(out_ + offset, bytes, 3);
    }
    template <typename Text> void operator()(int offset, const char*, TShortString<Text> s) const {
        // A text longer than its field is cut to the capacity without an error, which keeps it
        // from running into the next field.
        const size_t len = std::min<size_t>(s.text.size(), size_t(s.capacity));
        out_[offset] = uint8_t(len);
        std::memcpy(out_ + offset + 1, s.text.data(), len);
    }
    void operator()(int, const char*, TZeros) const {}

  private:
    uint8_t* out_;
};

// Reads each field of a layout from its offset through the cursor.
class TLayoutReader {
  public:
    explicit TLayoutReader(TByteCursor& c) : c_(c) {}
    template <typename Int>
    requires std::is_integral_v<Int>
    void operator()(int offset, const char* what, Int& v) const {
        c_.Seek(size_t(offset), what);
        c_.Read(&v, sizeof v, what);
    }
    void operator()(int offset, const char* what, char (&bytes)[3]) const {
        c_.Seek(size_t(offset), what);
        c_.Read(bytes, 3, what);
    }
    // A length beyond the capacity is taken as the capacity (the bytes are there; only the
    // count is damaged).
    void operator()(int offset, const char* what, TShortString<AnsiString> s) const {
        c_.Seek(size_t(offset), what);
        const int len = std::min<int>(c_.U8(what), s.capacity);
        // Takes the whole capacity, not just len bytes, so a record that ends inside the field is
        // reported even when the text itself is short.
        const uint8_t* p = c_.Bytes(size_t(s.capacity), what);
        s.text.assign(reinterpret_cast<const char*>(p), size_t(len));
    }
    // The bytes must be present but their values are ignored, so nonzero content in a reserved
    // range does not make a record unreadable. Encoding the record again writes zeros there.
    void operator()(int offset, const char* what, TZeros z) const {
        c_.Seek(size_t(offset), what);
        c_.Skip(size_t(z.size), what);
    }

  private:
    TByteCursor& c_;
};

// The layouts of the fixed records, one per record: each field with its offset. Encoding
// and decoding both walk them.

struct TTableHeaderLayout {
    template <typename Header, typename Field> void operator()(Header& h, Field&& field) const {
        field(0, "Signature", h.Signature);
        field(3, "Version", h.Version);
        field(5, "Attribute", h.Attribute);
        field(9, "Title", Short(h.Title, kTitleCapacity));
        field(74, "RecCount", h.RecCount);
        field(78, "TotalRecCount", h.TotalRecCount);
        field(82, "RecSize", h.RecSize);
        field(84, "FieldCount", h.FieldCount);
        field(86, "FirstRec", h.FirstRec);
        field(90, "LastRec", h.LastRec);
        field(94, "FirstEmpty", h.FirstEmpty);
        field(98, "LastEmpty", h.LastEmpty);
        field(102, "DBVersion", h.DBVersion);
        field(106, "InfoBlock", h.InfoBlock);
        field(110, "LastID", h.LastID);
        field(114, "Reserved", TZeros{kReadLocksOffset - 114});
        field(kReadLocksOffset, "ReadLocks", h.ReadLocks);
        field(kWriteLocksOffset, "WriteLocks", h.WriteLocks);
    }
};

// The gaps bound the text capacities: 31 bytes before size allow a length byte and at most 30
// bytes of name, and the 65 bytes from 34 to 99 allow at most 64 bytes of description.
struct TFieldDescriptorLayout {
    template <typename Desc, typename Field> void operator()(Desc& d, Field&& field) const {
        field(0, "name", Short(d.Name, kFieldNameCapacity));
        field(31, "size", d.Size);
        field(33, "type", d.DataType);
        field(34, "description", Short(d.Description, kDescriptionCapacity));
        field(99, "locale", d.Locale);
        field(103, "memory index", d.MemoryIndex);
        field(kFieldDescReservedOffset, "reserved",
              TZeros{kFieldDescSize - kFieldDescReservedOffset});
    }
};

struct TRecHeaderLayout {
    template <typename Header, typename Field> void operator()(Header& h, Field&& field) const {
        field(0, "Attribute", h.Attribute);
        field(2, "Owner", h.Owner);
        field(6, "Reserved", h.Reserved);
        field(kRecPriorOffset, "Prior", h.Prior);
        field(kRecNextOffset, "Next", h.Next);
    }
};

// ReadHeader names some of these offsets again (8, 12, 16, 20, 24) when it reports a bad field, so
// the two must be changed together.
struct TMemoHeaderLayout {
    template <typename Header, typename Field> void operator()(Header& h, Field&& field) const {
        field(0, "Version", h.Version);
        field(4, "Attribute", h.Attribute);
        field(8, "TotalBlockCount", h.TotalBlockCount);
        field(12, "BlockSize", h.BlockSize);
        field(16, "FirstBlock", h.FirstBlock);
        field(20, "FirstEmpty", h.FirstEmpty);
        field(24, "LastEmpty", h.LastEmpty);
        field(kMemoReservedOffset, "Reserved", TZeros{kMemoHeaderSize - kMemoReservedOffset});
    }
};

// DataSize counts the bytes of the value from this block to the end of its chain, not just those
// held here. ReadChain repeats its offset 6 for error reports.
struct TBlockHeaderLayout {
    template <typename Header, typename Field> void operator()(Header& h, Field&& field) const {
        field(0, "Attribute", h.Attribute);
        field(2, "Reserved", h.Reserved);
        field(6, "DataSize", h.DataSize);
        field(kBlockNextOffset, "Next", h.Next);
    }
};

template <typename Layout, typename Record>
void EncodeRecord(const Record& r, uint8_t* out, size_t size) {
    // Clearing first makes reserved ranges and unused text bytes zero, so equal records always
    // give equal bytes.
    std::memset(out, 0, size);
    Layout()(r, TLayoutWriter(out));
}

// A record cut short raises Message.
template <typename Layout, typename Record>
Record DecodeRecord(const uint8_t* data, size_t size, const char16_t* message, uint64_t base = 0) {
    // The scope has to be in place before the layout runs, since the cursor's failure function
    // picks up the message at the moment of the overrun. The base is the position of data in its
    // file, passed on so that a fault can be located there.
    TCursorScope scope(message);
    TByteCursor c(data, size, CursorFail, base);
    Record r;
    Layout()(r, TLayoutReader(c));
    return r;
}

} // namespace

// ---------------------------------------------------------------- layouts

TBytes EncodeTableHeader(const TVTableHeader& h) {
    TBytes b(kTableHeaderSize);
    EncodeRecord<TTableHeaderLayout>(h, b.data(), b.size());
    return b;
}

TVTableHeader DecodeTableHeader(const uint8_t* data, size_t size) {
    return DecodeRecord<TTableHeaderLayout, TVTableHeader>(data, size, SVHeaderRead);
}

void EncodeFieldDescriptor(const TVFieldDescriptor& d, uint8_t* out) {
    EncodeRecord<TFieldDescriptorLayout>(d, out, kFieldDescSize);
}

TVFieldDescriptor DecodeFieldDescriptor(const uint8_t* data, size_t size, uint64_t base) {
    return DecodeRecord<TFieldDescriptorLayout, TVFieldDescriptor>(data, size, SVStructureRead,
                                                                   base);
}

void EncodeRecHeader(const TVRecHeader& h, uint8_t* out) {
    EncodeRecord<TRecHeaderLayout>(h, out, kRecHeaderSize);
}

// Takes the wrong-record-number message, so a record header cut short is reported as a bad record
// number and not as a read error of its own.
TVRecHeader DecodeRecHeader(const uint8_t* data, size_t size, uint64_t base) {
    return DecodeRecord<TRecHeaderLayout, TVRecHeader>(data, size, SVWrongRecordNumber, base);
}

TBytes EncodeMemoHeader(const TVMemoFileHeader& h) {
    TBytes b(kMemoHeaderSize);
    EncodeRecord<TMemoHeaderLayout>(h, b.data(), b.size());
    return b;
}

TVMemoFileHeader DecodeMemoHeader(const uint8_t* data, size_t size) {
    return DecodeRecord<TMemoHeaderLayout, TVMemoFileHeader>(data, size, SVMemoHeaderRead);
}

void EncodeBlockHeader(const TVMemoBlockHeader& h, uint8_t* out) {
    EncodeRecord<TBlockHeaderLayout>(h, out, kMemoBlockHeaderSize);
}

TVMemoBlockHeader DecodeBlockHeader(const uint8_t* data, size_t size, uint64_t base) {
    return DecodeRecord<TBlockHeaderLayout, TVMemoBlockHeader>(data, size, SVBlockHeaderRead, base);
}

// ---------------------------------------------------------------- text helpers

namespace vbase_detail {

// Each byte becomes the character of the same number. The step through uint8_t matters where char
// is signed: byte 0xE9 would otherwise widen to 0xFFE9 instead of 0x00E9.
UnicodeString Latin1ToWide(std::string_view s) {
    UnicodeString r(s.size(), u'\0');
    for (size_t i = 0; i < s.size(); ++i)
        r[i] = char16_t(uint8_t(s[i]));
    return r;
}

// Joins byte pairs with the low byte first and stops at the first zero character. An odd last byte
// is dropped, so 5 bytes give at most 2 characters.
UnicodeString WideFromBytes(const uint8_t* data, size_t size) {
    const size_t chars = size / 2;
    UnicodeString r;
    r.reserve(chars);
    for (size_t i = 0; i < chars; ++i) {
        const char16_t c = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
        if (c == 0)
            break;
        r.push_back(c);
    }
    return r;
}

// The text ends at the first zero byte, or at size when there is none; the data needs no
// terminator. An empty block skips the search, so data may be null then.
AnsiString AnsiFromBytes(const uint8_t* data, size_t size) {
    const void* nul = size ? std::memchr(data, 0, size) : nullptr;
    const size_t len = nul ? size_t(static_cast<const uint8_t*>(nul) - data) : size;
    return AnsiString(reinterpret_cast<const char*>(data), len);
}

} // namespace vbase_detail

namespace {

// The default ANSI code page of a locale; the locale table answers, and a locale whose
// information cannot be read is the field's error.
int CodePageOfLocale(uint32_t locale) {
    try {
        return GetCodePageByLocale(locale);
    } catch (const ELocalesError&) {
        Fail(SVNoLocaleInfo);
    }
}

bool IsAscii(const AnsiString& s) {
    for (char c : s)
        if (uint8_t(c) >= 0x80)
            return false;
    return true;
}

} // namespace

// Plain ASCII skips the locale lookup, so such text converts even when the locale's information
// cannot be read; other text raises SVNoLocaleInfo in that case.
UnicodeString AnsiToWideByLocale(const AnsiString& s, uint32_t locale) {
    if (IsAscii(s))
        return Latin1ToWide(s);
    return StrToWideByCodePage(s, CodePageOfLocale(locale));
}

// As in AnsiToWideByLocale, the code page is looked up only when a character at or above 0x80 is
// present.
AnsiString WideToAnsiByLocale(const UnicodeString& s, uint32_t locale) {
    bool ascii = true;
    for (char16_t ch : s)
        if (ch >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return AnsiString(s.begin(), s.end());
    return WideToStrByCodePage(s, CodePageOfLocale(locale));
}

// Text that is already ANSI is returned as it stands, without being converted to the given locale.
// A value that is neither text nor number, such as null, gives the empty text.
AnsiString VariantToAnsi(const TVariant& v, uint32_t locale) {
    if (v.IsAnsi())
        return v.Ansi();
    if (v.IsWide())
        return WideToAnsiByLocale(v.Wide(), locale);
    if (v.IsInteger())
        return rtl::UnicodeToUtf8(rtl::IntToStr(v.Int()));
    if (v.IsFloat())
        return rtl::UnicodeToUtf8(rtl::FloatToStr(v.Float()));
    return AnsiString();
}

UnicodeString VariantToWide(const TVariant& v, uint32_t locale) {
    if (v.IsWide())
        return v.Wide();
    if (v.IsAnsi())
        return AnsiToWideByLocale(v.Ansi(), locale);
    if (v.IsInteger())
        return rtl::IntToStr(v.Int());
    if (v.IsFloat())
        return rtl::FloatToStr(v.Float());
    return UnicodeString();
}

// A float is rounded, not cut, and in the default rounding mode halves go to the even neighbour:
// 2.5 gives 2 and 3.5 gives 4. A value that is neither number nor text counts as 0.
int64_t VariantToInt(const TVariant& v, uint32_t locale) {
    if (v.IsInteger())
        return v.Int();
    if (v.IsFloat())
        return int64_t(std::nearbyint(v.Float()));
    if (v.IsText())
        return rtl::StrToInt64(rtl::Trim(VariantToWide(v, locale)));
    return 0;
}

double VariantToFloat(const TVariant& v, uint32_t locale) {
    if (v.IsFloat())
        return v.Float();
    // Integers beyond 2^53 may lose their last digits here, since a double cannot hold them all
    // exactly.
    if (v.IsInteger())
        return double(v.Int());
    if (v.IsText())
        return rtl::StrToFloat(rtl::Trim(VariantToWide(v, locale)));
    return 0.0;
}

// ---------------------------------------------------------------- date-time texts

namespace {

constexpr int64_t kUnixDayOffset = 25569; // 1970-01-01 as a day number

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    // Division cuts towards zero, so negative years are shifted by 399 first to land in the era
    // below: year -1 gives -400 / 400 = -1, not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Counts months from March as 0 to February as 11. The factor 153 / 5 reproduces the
    // alternation of 31- and 30-day months: January is month 10, and (153 * 10 + 2) / 5 gives the
    // 306 days before it.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Undoes DaysFromCivil step by step. For 0 the shifted day is 719468, which splits into era 4 and
// day 135080; that yields year 369 of the era, day 306, month index 10, and so the 1st of January,
// with the year raised from 1969 to 1970.
void CivilFromDays(int64_t z, int64_t& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365; the last term keeps the final day of an era
    // in year 399 instead of opening a year 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y += m <= 2;
}

UnicodeString Two(int v) {
    UnicodeString r = rtl::IntToStr(v);
    if (r.size() < 2)
        r.insert(r.begin(), u'0');
    return r;
}

} // namespace

// Gives a date, a time or both, whichever the value carries. 1.5 becomes "1899-12-31 12:00:00",
// 0.5 becomes "12:00:00", and 0 becomes the date alone so that the text is never empty. Infinite,
// undefined or very large values are written as plain numbers.
UnicodeString DateTimeToStr(double value) {
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return rtl::FloatToStr(value);
    // The whole part is the day, also before 1899-12-30; the time of day is the fraction's
    // absolute value (as StrToDateTime reads it).
    double days = std::trunc(value);
    // Rounding to whole seconds may reach a full day: 0.999999 gives 86400 seconds, which are
    // carried into the next day and print as "1899-12-31". Without the carry the hour would read
    // 24. For a negative value the carry goes away from zero, as its time fraction does.
    int64_t secs = std::llround(std::fabs(value - days) * 86400.0);
    if (secs >= 86400) {
        days += value < 0 ? -1 : 1;
        secs -= 86400;
    }
    UnicodeString date, time;
    // Day 0 is shown only when there is no time either, so a pure time of day stays free of a
    // date.
    if (days != 0 || secs == 0) {
        int64_t y;
        int m, d;
        CivilFromDays(int64_t(days) - kUnixDayOffset, y, m, d);
        UnicodeString year = rtl::IntToStr(y);
        if (y >= 0 && year.size() < 4)
            year.insert(year.begin(), 4 - year.size(), u'0'); // "yyyy"
        date = year + u"-" + Two(m) + u"-" + Two(d);
    }
    if (secs != 0)
        time = Two(int(secs / 3600)) + u":" + Two(int(secs / 60 % 60)) + u":" + Two(int(secs % 60));
    if (date.empty())
        return time;
    return time.empty() ? date : date + u" " + time;
}

// Reads "y-m-d", "h:m[:s]" or both, in the form DateTimeToStr writes. A '-' anywhere in the text
// means that a date must come first. Text that does not fit raises EConvertError.
double StrToDateTime(std::u16string_view text) {
    const UnicodeString s = rtl::Trim(text);
    // Always throws; the return type merely lets it stand where a double is expected. The callers
    // below therefore need no exit of their own after bad().
    auto bad = [&]() -> double {
        throw rtl::EConvertError(rtl::Format(u"'%s' is not a valid date and time", {s}));
    };
    double result = 0;
    size_t pos = 0;
    // Reads at least one and at most maxDigits digits from pos and leaves pos behind them. The
    // limit also keeps v far from overflowing.
    auto number = [&](size_t maxDigits) {
        size_t start = pos;
        int64_t v = 0;
        while (pos < s.size() && pos - start < maxDigits && s[pos] >= u'0' && s[pos] <= u'9')
            v = v * 10 + (s[pos++] - u'0');
        if (pos == start)
            bad();
        return v;
    };
    if (s.find(u'-') != UnicodeString::npos) {
        // Five digits are allowed because the range DateTimeToStr accepts as a date runs past the
        // year 9999.
        const int64_t y = number(5);
        if (pos >= s.size() || s[pos++] != u'-')
            bad();
        const int m = int(number(2));
        if (pos >= s.size() || s[pos++] != u'-')
            bad();
        const int d = int(number(2));
        if (m < 1 || m > 12 || d < 1 || d > 31)
            bad();
        result = double(DaysFromCivil(y, m, d) + kUnixDayOffset);
        if (pos < s.size() && s[pos] == u' ')
            ++pos;
    }
    if (pos < s.size()) {
        const int64_t h = number(2);
        if (pos >= s.size() || s[pos++] != u':')
            bad();
        const int64_t mi = number(2);
        int64_t se = 0;
        if (pos < s.size() && s[pos] == u':') {
            ++pos;
            se = number(2);
        }
        // Comparing pos with the length rejects anything left over after the time.
        if (h > 23 || mi > 59 || se > 59 || pos != s.size())
            bad();
        const double frac = double(h * 3600 + mi * 60 + se) / 86400.0;
        // The time moves away from zero for days before 1899-12-30: "1899-12-29 06:00" is day -1
        // and a quarter, thus -1.25, which DateTimeToStr turns back into the same day and hour.
        result = result < 0 ? result - frac : result + frac;
    }
    if (s.empty())
        bad();
    return result;
}

// ---------------------------------------------------------------- comparison

namespace vbase_detail {

namespace {
// Owns the collators, one for each pair of locale and case setting, and closes them when the
// process ends. Pointers handed out stay valid until then and must not be closed by the caller.
struct TCollatorCache {
    std::mutex lock;
    std::map<std::pair<uint32_t, bool>, UCollator*> collators;
    ~TCollatorCache() {
        for (auto& [k, c] : collators)
            ucol_close(c);
    }
};
TCollatorCache& Collators() {
    static TCollatorCache cache;
    return cache;
}
} // namespace

const UCollator* CollatorFor(uint32_t locale, bool ignoreCase) {
    TCollatorCache& cache = Collators();
    // Held from the lookup to the insertion, so two threads asking for the same new key cannot
    // both open a collator and lose one of them.
    std::lock_guard<std::mutex> guard(cache.lock);
    auto key = std::make_pair(locale, ignoreCase);
    auto it = cache.collators.find(key);
    if (it != cache.collators.end())
        return it->second;
    UErrorCode st = U_ZERO_ERROR;
    char name[ULOC_FULLNAME_CAPACITY] = {0};
    // Without a locale, the user's default; the POSIX locale's collation orders by code unit,
    // so the root collation stands in for it.
    const char* def = uloc_getDefault();
    const bool posix =
        !def || !*def || std::strncmp(def, "en_US_POSIX", 11) == 0 || std::strcmp(def, "c") == 0;
    const char* localeName = posix ? "" : def;
    if (locale != 0) {
        // A locale number that ICU cannot name leaves the default chosen above in place instead of
        // failing.
        uloc_getLocaleForLCID(locale, name, sizeof name, &st);
        if (U_SUCCESS(st) && name[0])
            localeName = name;
    }
    // ICU functions return at once when they are given a status that already holds a failure, so
    // the status must be cleared before each new attempt.
    st = U_ZERO_ERROR;
    UCollator* c = ucol_open(localeName, &st);
    if (U_FAILURE(st)) {
        st = U_ZERO_ERROR;
        c = ucol_open("", &st);
    }
    // Secondary strength ignores upper and lower case but still tells accented letters apart;
    // tertiary strength distinguishes case too.
    ucol_setStrength(c, ignoreCase ? UCOL_SECONDARY : UCOL_TERTIARY);
    cache.collators[key] = c;
    return c;
}

// Returns -1, 0 or 1. A maxLength above 0 limits both texts to that many UTF-16 units; 0 or less
// sets no limit.
int CompareWideWith(std::u16string_view a, std::u16string_view b, const UCollator* collator,
                    TVLocateOptions options, int maxLength) {
    size_t la = a.size(), lb = b.size();
    if (maxLength > 0) {
        la = std::min(la, size_t(maxLength));
        lb = std::min(lb, size_t(maxLength));
    }
    // Both sides are cut to the shorter length, so "Mill" against "Miller" compares "Mill" with
    // "Mill" and gives 0. This comes after maxLength so that it works on the limited lengths.
    if (options.Contains(vloPartialKey))
        la = lb = std::min(la, lb);
    a = a.substr(0, la);
    b = b.substr(0, lb);
    // Identical texts need no collation. The lengths are passed on explicitly below because the
    // views need not end in a zero.
    if (a == b)
        return 0;
    const UCollationResult r =
        ucol_strcoll(collator, reinterpret_cast<const UChar*>(a.data()), int32_t(a.size()),
                     reinterpret_cast<const UChar*>(b.data()), int32_t(b.size()));
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

} // namespace vbase_detail

int CompareWideTexts(std::u16string_view a, std::u16string_view b, uint32_t locale,
                     TVLocateOptions options, int maxLength) {
    // Owns the stripped copy while the view a points into it, so it has to live until the
    // comparison is done.
    UnicodeString stripped;
    // Ampersands are removed from the first text alone; the second is compared as it is, so the
    // order of the arguments matters with this option.
    if (options.Contains(vloIgnoreAmpersand))
        a = stripped = StripAmpersands(a);
    return CompareWideWith(a, b, CollatorFor(locale, options.Contains(vloCaseInsensitive)), options,
                           maxLength);
}

namespace {
// Compares instead of subtracting, since the difference of two 64-bit integers can overflow.
template <typename T> int Sign(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}
} // namespace

// Converts both values to the kind that the field's type calls for and compares them there, so a
// number can be compared with the text of a number. The result is negative when value1 is the
// smaller. Length and options affect only the text types.
int CompareValues(TVDataType dataType, uint32_t locale, const TVariant& value1,
                  TVLocateOptions options, int maxLength, const TVariant& value2) {
    switch (dataType) {
    case dtString:
    case dtMemo: {
        // ANSI texts are prepared as bytes, then compared in the locale's collation.
        AnsiString a = VariantToAnsi(value1, locale), b = VariantToAnsi(value2, locale);
        if (options.Contains(vloIgnoreAmpersand))
            a = StripAmpersands(std::string_view(a));
        // For ANSI fields maxLength counts bytes, so the cuts are made before conversion, when one
        // character may still take several bytes.
        size_t la = a.size(), lb = b.size();
        if (maxLength > 0) {
            la = std::min(la, size_t(maxLength));
            lb = std::min(lb, size_t(maxLength));
        }
        if (options.Contains(vloPartialKey))
            la = lb = std::min(la, lb);
        a.resize(la);
        b.resize(lb);
        // Ampersands and partial length are already dealt with on the bytes. The options are taken
        // out and the length is passed as 0 so that the wide comparison does not apply them again.
        TVLocateOptions plain = options;
        plain.Exclude(vloIgnoreAmpersand).Exclude(vloPartialKey);
        return CompareWideTexts(AnsiToWideByLocale(a, locale), AnsiToWideByLocale(b, locale),
                                locale, plain, 0);
    }
    case dtWideString:
    case dtWideMemo:
        return CompareWideTexts(VariantToWide(value1, locale), VariantToWide(value2, locale),
                                locale, options, maxLength);
    case dtSmallint:
    case dtInteger:
    case dtWord:
    case dtAutoInc:
    case dtBoolean:
        return Sign(VariantToInt(value1, locale), VariantToInt(value2, locale));
    case dtFloat:
    case dtCurrency:
    case dtDate:
    case dtTime:
    case dtDateTime:
        return Sign(VariantToFloat(value1, locale), VariantToFloat(value2, locale));
    default:
        // Types with no comparison here give 1 in either order of the arguments, so two such
        // values never count as equal.
        return 1;
    }
}

// ---------------------------------------------------------------- file access

TVFile::TVFile(const UnicodeString& fileName, uint16_t mode)
    : stream_(std::make_unique<rtl::TFileStream>(fileName, mode)), fd_(stream_->Handle()) {}

// Succeeds only when all count bytes were read. pread may deliver less than asked, so the loop
// goes on from done; the end of the file gives false, with part of the buffer possibly filled. The
// file position is neither used nor moved.
bool TVFile::ReadAt(int64_t offset, void* buffer, size_t count) const {
    auto* p = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd_, p + done, count - done, off_t(offset + int64_t(done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool TVFile::WriteAt(int64_t offset, const void* buffer, size_t count) {
    // The journal must see the range before pwrite replaces it, as the old bytes are gone
    // afterwards.
    if (journal_)
        journal_->Protect(vbase_detail::TJournalFile(journalId_), *this, offset, int64_t(count));
    const auto* p = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(fd_, p + done, count - done, off_t(offset + int64_t(done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

int64_t TVFile::Size() const {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? int64_t(st.st_size) : 0;
}

bool TVFile::Truncate(int64_t size) {
    // Covers the bytes from the new end to the present end, which the cut is about to remove.
    if (journal_)
        journal_->Protect(vbase_detail::TJournalFile(journalId_), *this, size, Size() - size);
    return ::ftruncate(fd_, off_t(size)) == 0;
}

// Never waits: false comes back at once when another open handle holds the lock. The lock belongs
// to the open file and goes when its last descriptor is closed.
bool TVFile::LockExclusive() {
    return ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

// ---------------------------------------------------------------- memo file

TVMemoFile::~TVMemoFile() {
    Close();
}

// Ignored while a file is open, because there the size comes from the header and every block
// position depends on it.
void TVMemoFile::SetBlockSize(int size) {
    if (!Active())
        blockSize_ = size;
}

// Writes a header and nothing else, then closes the file again; Open has to follow before values
// can be stored. The block size limits are the ones ReadHeader enforces, so a size accepted here
// can be opened later.
void TVMemoFile::CreateMemoFile(const UnicodeString& AFileName) {
    if (Active())
        Fail(SVMemoAlreadyOpened);
    if (blockSize_ <= kMemoBlockHeaderSize || blockSize_ > kMaxMemoBlockSize)
        Fail(SVCantCreateMemo);
    TVMemoFileHeader h;
    h.BlockSize = blockSize_;
    try {
        const TBytes bytes = EncodeMemoHeader(h);
        TVFile f(AFileName, rtl::fmCreate);
        if (!f.WriteAt(0, bytes.data(), bytes.size()))
            Fail(SVCantCreateMemo);
    } catch (const rtl::EStreamError&) {
        Fail(SVCantCreateMemo);
    }
}

void TVMemoFile::Open(const UnicodeString& AFileName) {
    Close();
    try {
        file_ = std::make_unique<TVFile>(
            AFileName, readOnly_ ? uint16_t(rtl::fmOpenRead | rtl::fmShareDenyNone)
                                 : uint16_t(rtl::fmOpenReadWrite | rtl::fmShareDenyWrite));
    } catch (const rtl::EStreamError&) {
        Fail(SVCantOpenMemo, {AFileName});
    }
    fileName_ = AFileName;
    // A header that fails its checks must not leave the object looking open, so the file is let go
    // before the error goes on.
    try {
        ReadHeader();
    } catch (...) {
        file_.reset();
        throw;
    }
    // The sizes are taken over only after the header has been checked. Filling block_ comes last:
    // while it is empty, ReadHeader knows that this is a first reading and skips the comparison
    // with the earlier block size.
    blockSize_ = header_.BlockSize;
    blockDataSize_ = blockSize_ - kMemoBlockHeaderSize;
    block_.assign(size_t(blockSize_), 0);
}

void TVMemoFile::Close() {
    file_.reset();
    block_.clear();
}

void TVMemoFile::ReadHeader() {
    uint8_t raw[kMemoHeaderSize];
    if (!file_->ReadAt(0, raw, sizeof raw))
        FailAt(SVMemoHeaderRead, 0, "memo header");
    const TVMemoFileHeader h = DecodeMemoHeader(raw, sizeof raw);
    // The block size must allow data, and every block the header counts must be in the file;
    // chain ends must name existing blocks.
    auto check = [](bool ok, uint64_t offset, const char* field) {
        if (!ok)
            FailAt(SVMemoHeaderRead, offset, field);
    };
    // Zero is allowed because it stands for "no block"; real blocks are numbered from 1.
    auto inRange = [&](int32_t n) { return n >= 0 && n <= h.TotalBlockCount; };
    check(h.Version == kMemoVersion, 0, "Version");
    check(h.BlockSize > kMemoBlockHeaderSize && h.BlockSize <= kMaxMemoBlockSize, 12, "BlockSize");
    // Multiplies in 64 bits, since block size times count can exceed 32 bits. A file longer than
    // the header needs is accepted.
    check(h.TotalBlockCount >= 0 &&
              kMemoHeaderSize + int64_t(h.BlockSize) * h.TotalBlockCount <= file_->Size(),
          8, "blocks beyond the file");
    check(inRange(h.FirstBlock), 16, "FirstBlock");
    check(inRange(h.FirstEmpty), 20, "FirstEmpty");
    check(inRange(h.LastEmpty), 24, "LastEmpty");
    // On a reload the size has to stay the same, because block_ and blockDataSize_ were set up for
    // it.
    check(!Active() || block_.empty() || h.BlockSize == blockSize_, 12, "BlockSize changed");
    // Assigned after all checks, so a failed reload keeps the previous header.
    header_ = h;
}

void TVMemoFile::ReloadHeader() {
    if (Active())
        ReadHeader();
}

void TVMemoFile::WriteHeader() {
    const TBytes b = EncodeMemoHeader(header_);
    if (readOnly_ || !file_->WriteAt(0, b.data(), b.size()))
        Fail(SVMemoHeaderWrite);
}

// The header goes out before the file is cut. If the work stops in between, the file is merely
// longer than needed; the other order could leave a header counting blocks that are gone, which
// ReadHeader refuses.
void TVMemoFile::EmptyMemoFile() {
    if (!Active())
        Fail(SVMemoNotOpened);
    header_.TotalBlockCount = header_.FirstBlock = header_.FirstEmpty = header_.LastEmpty = 0;
    WriteHeader();
    file_->Truncate(kMemoHeaderSize);
}

// Keeps blocks 1 to LastBlockNum. Chain ends that point beyond them are reset to 0, as ReadHeader
// would otherwise reject the file. The header is written first, for the same reason as in
// EmptyMemoFile.
void TVMemoFile::Truncate(int LastBlockNum) {
    if (!Active())
        Fail(SVMemoNotOpened);
    if (LastBlockNum < 0)
        LastBlockNum = 0;
    if (header_.TotalBlockCount > LastBlockNum)
        header_.TotalBlockCount = LastBlockNum;
    if (header_.FirstEmpty > LastBlockNum)
        header_.FirstEmpty = 0;
    if (header_.LastEmpty > LastBlockNum)
        header_.LastEmpty = 0;
    if (header_.FirstBlock > LastBlockNum)
        header_.FirstBlock = 0;
    WriteHeader();
    // The start of the block after the last one kept is the new length of the file; with
    // LastBlockNum 0 only the header remains.
    file_->Truncate(BlockPos(LastBlockNum + 1));
}

// Block 1 starts right behind the header. The block size is widened first so that large files
// don't overflow an int.
int64_t TVMemoFile::BlockPos(int n) const {
    return kMemoHeaderSize + int64_t(blockSize_) * (n - 1);
}

void TVMemoFile::CheckBlockNumber(int n) const {
    if (!Active())
        Fail(SVMemoNotOpened);
    if (n < 1 || n > header_.TotalBlockCount)
        Fail(SVWrongMemoBlock, {n});
}

// Fills the shared block_ and so replaces what an earlier load left there.
void TVMemoFile::LoadBlock(int n) {
    CheckBlockNumber(n);
    if (!file_->ReadAt(BlockPos(n), block_.data(), block_.size()))
        FailAt(SVBlockRead, uint64_t(BlockPos(n)), "block");
}

void TVMemoFile::SaveBlock(int n) {
    CheckBlockNumber(n);
    if (readOnly_ || !file_->WriteAt(BlockPos(n), block_.data(), block_.size()))
        Fail(SVBlockWrite);
}

// Reads into a buffer of its own, so block_ keeps its contents while a chain is examined.
TVMemoBlockHeader TVMemoFile::LoadBlockHeader(int n) {
    CheckBlockNumber(n);
    uint8_t raw[kMemoBlockHeaderSize];
    if (!file_->ReadAt(BlockPos(n), raw, sizeof raw))
        FailAt(SVBlockHeaderRead, uint64_t(BlockPos(n)), "block header");
    return DecodeBlockHeader(raw, sizeof raw, uint64_t(BlockPos(n)));
}

void TVMemoFile::SaveBlockHeader(int n, const TVMemoBlockHeader& h) {
    CheckBlockNumber(n);
    uint8_t raw[kMemoBlockHeaderSize];
    EncodeBlockHeader(h, raw);
    if (readOnly_ || !file_->WriteAt(BlockPos(n), raw, sizeof raw))
        Fail(SVBlockHeaderWrite);
}

// Returns a block with no successor, taken from the head of the free chain or else added at the
// end of the file. A reused block keeps its old data and DataSize until the caller writes it,
// while a new one is all zero.
int TVMemoFile::AllocateBlock() {
    int n;
    if (header_.FirstEmpty != 0) {
        n = header_.FirstEmpty;
        TVMemoBlockHeader h = LoadBlockHeader(n);
        // A free chain that leads outside the file is cut here rather than followed.
        header_.FirstEmpty =
            (h.Next >= 1 && h.Next <= header_.TotalBlockCount && h.Next != n) ? h.Next : 0;
        h.Next = 0;
        SaveBlockHeader(n, h);
        // An emptied free chain must lose its tail as well, or AppendChainToFree would link freed
        // blocks behind a block that is now in use.
        if (header_.FirstEmpty == 0)
            header_.LastEmpty = 0;
    } else {
        if (header_.TotalBlockCount == std::numeric_limits<int32_t>::max())
            Fail(SVBlockWrite);
        n = ++header_.TotalBlockCount;
        // The block is written before the header that counts it, so the header on disk never names
        // a block beyond the end of the file. On failure the count is taken back.
        const TBytes zero(size_t(blockSize_), 0);
        if (readOnly_ || !file_->WriteAt(BlockPos(n), zero.data(), zero.size())) {
            --header_.TotalBlockCount;
            Fail(SVBlockWrite);
        }
    }
    if (header_.FirstBlock == 0)
        header_.FirstBlock = n;
    WriteHeader();
    return n;
}

// Stores a value in a new chain and returns its first block. With 100 data bytes per block, 250
// bytes make three blocks with DataSize 250, 150 and 50. A size of 0 or less still takes one
// block, with DataSize 0, so the result is always a usable number.
int TVMemoFile::AddMemo(const void* Buffer, int BufferSize) {
    if (!Active())
        Fail(SVMemoNotOpened);
    const auto* src = static_cast<const uint8_t*>(Buffer);
    const int first = AllocateBlock();
    int a = first, r = std::max(0, BufferSize);
    for (;;) {
        const int n = std::min(r, blockDataSize_);
        // The successor is allocated before the current block is saved, because the header of the
        // current block has to contain its number.
        const int next = r - n > 0 ? AllocateBlock() : 0;
        std::memset(block_.data(), 0, block_.size());
        EncodeBlockHeader({0, 0, r, next}, block_.data());
        if (n)
            std::memcpy(block_.data() + kMemoBlockHeaderSize, src, size_t(n));
        SaveBlock(a);
        src += n;
        r -= n;
        if (next == 0)
            break;
        a = next;
    }
    return first;
}

int TVMemoFile::GetMemoSize(int BlockNum) {
    return LoadBlockHeader(BlockNum).DataSize;
}

// Returns the full data area, including any zeros behind the end of the value. The header's
// DataSize may be larger than this, as it also counts the blocks that follow.
void TVMemoFile::GetBlockData(int BlockNum, TVMemoBlockHeader& header, TBytes& data) {
    LoadBlock(BlockNum);
    header = DecodeBlockHeader(block_.data(), block_.size());
    data.assign(block_.begin() + kMemoBlockHeaderSize, block_.end());
}

// Follows a value's chain; every block number is checked and the number of blocks is bounded
// by the file's block count, so a damaged chain can neither loop nor claim unbounded bytes.
template <typename Sink> void TVMemoFile::ReadChain(int BlockNum, Sink&& sink) {
    auto broken = [&](int block, int fieldOffset, const char* field) {
        FailAt(SVMemoChainBroken, {BlockNum}, uint64_t(BlockPos(block) + fieldOffset), field);
    };
    constexpr int kDataSizeOffset = 6;
    LoadBlock(BlockNum);
    TVMemoBlockHeader h = DecodeBlockHeader(block_.data(), block_.size());
    int64_t r = h.DataSize;
    // No value can be larger than all blocks together, so a damaged size is caught before any byte
    // is passed on.
    if (r < 0 || r > int64_t(header_.TotalBlockCount) * blockDataSize_)
        broken(BlockNum, kDataSizeOffset, "DataSize beyond the file");
    int steps = 1, block = BlockNum;
    for (;;) {
        const int64_t n = std::max<int64_t>(0, std::min<int64_t>({h.DataSize, blockDataSize_, r}));
        // The bytes lie in block_, which the next LoadBlock overwrites, so the sink must use or
        // copy them before it returns. It may already have received part of the value when a later
        // block turns out to be damaged.
        sink(block_.data() + kMemoBlockHeaderSize, size_t(n));
        r -= n;
        if (h.Next == 0 || r == 0)
            break;
        if (++steps > header_.TotalBlockCount)
            broken(block, kBlockNextOffset, "Next goes round");
        block = h.Next;
        LoadBlock(block);
        h = DecodeBlockHeader(block_.data(), block_.size());
        // Each later block holds what remains of the value; anything else is a damaged chain
        // (this also stops a chain that loops back on itself).
        if (h.DataSize != r)
            broken(block, kDataSizeOffset, "DataSize of a later block");
    }
}

TBytes TVMemoFile::LoadMemo(int BlockNum) {
    TBytes out;
    ReadChain(BlockNum, [&](const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); });
    return out;
}

// When the chain proves broken halfway, the stream keeps the bytes written up to then.
void TVMemoFile::LoadToStream(int BlockNum, rtl::TStream& stream) {
    ReadChain(BlockNum, [&](const uint8_t* p, size_t n) { stream.WriteBuffer(p, int64_t(n)); });
}

// Overwrites a value in place, so its first block number stays valid for whoever holds it. Old
// blocks are reused, new ones added when the value grows and spare ones freed when it shrinks.
// With 100 data bytes per block, 250 bytes replaced by 120 leave DataSize 120 and 20 in the first
// two blocks, and the third is freed. Returns the number of bytes written.
int TVMemoFile::SaveMemo(int BlockNum, const void* Buffer, int BufferSize) {
    const auto* src = static_cast<const uint8_t*>(Buffer);
    int a = BlockNum, r = std::max(0, BufferSize), written = 0, c = 0;
    int steps = 0;
    for (;;) {
        LoadBlock(a);
        TVMemoBlockHeader h = DecodeBlockHeader(block_.data(), block_.size());
        const int n = std::min(r, blockDataSize_);
        // The old link has to be picked up before the header is changed, and ContinuesValue needs
        // the old DataSize in h for the same reason.
        c = h.Next;
        // The old chain is followed only while it stays inside the file, does not loop and
        // goes on with this value (never into another value's blocks).
        const bool cUsable = c >= 1 && c <= header_.TotalBlockCount && c != a &&
                             ++steps < header_.TotalBlockCount && ContinuesValue(h, c);
        const bool last = r - n == 0;
        if (!last) {
            if (!cUsable)
                c = AllocateBlock();
            h.Next = c;
        } else {
            h.Next = 0;
            if (!cUsable)
                c = 0;
        }
        h.Attribute = 0;
        h.Reserved = 0;
        h.DataSize = r;
        // Clears what the old value left behind the new end.
        std::memset(block_.data() + kMemoBlockHeaderSize, 0, block_.size() - kMemoBlockHeaderSize);
        EncodeBlockHeader(h, block_.data());
        if (n)
            std::memcpy(block_.data() + kMemoBlockHeaderSize, src, size_t(n));
        SaveBlock(a);
        src += n;
        r -= n;
        written += n;
        if (last)
            break;
        a = c;
    }
    // After the last block c is the first old block no longer needed, or 0. It is freed only now,
    // when the saved chain no longer links to it.
    if (c != 0)
        AppendChainToFree(c);
    return written;
}

// A full block is followed by one whose DataSize is smaller by exactly one block's data: with 100
// bytes per block, 250 must lead to 150. A value that ends in this block has no continuation,
// whatever its Next says.
bool TVMemoFile::ContinuesValue(const TVMemoBlockHeader& h, int next) {
    return h.DataSize > blockDataSize_ &&
           LoadBlockHeader(next).DataSize == h.DataSize - blockDataSize_;
}

void TVMemoFile::AppendChainToFree(int first) {
    // Only the blocks that carry this value are freed: where a link leads outside the file,
    // loops, or runs into a block that does not go on with the value (another value's
    // blocks, after damage), the chain is cut and the rest left alone.
    TVMemoBlockHeader h = LoadBlockHeader(first);
    int last = first, steps = 0;
    while (h.Next != 0) {
        const int next = h.Next;
        TVMemoBlockHeader nh;
        // The order of the tests matters: the number is checked first because LoadBlockHeader
        // raises an error for one outside the file, and nh is filled only by the last test.
        const bool ours = next >= 1 && next <= header_.TotalBlockCount && next != last &&
                          ++steps < header_.TotalBlockCount && h.DataSize > blockDataSize_ &&
                          (nh = LoadBlockHeader(next)).DataSize == h.DataSize - blockDataSize_;
        if (!ours) {
            h.Next = 0;
            SaveBlockHeader(last, h);
            break;
        }
        last = next;
        h = nh;
    }
    // The freed blocks join the end of the free chain, while AllocateBlock takes from its head.
    // The last of them has Next 0 by now, either already or through the cut above, so the free
    // chain stays closed.
    if (header_.FirstEmpty == 0)
        header_.FirstEmpty = first;
    if (header_.LastEmpty != 0) {
        TVMemoBlockHeader e = LoadBlockHeader(header_.LastEmpty);
        e.Next = first;
        SaveBlockHeader(header_.LastEmpty, e);
    }
    header_.LastEmpty = last;
    WriteHeader();
}

void TVMemoFile::DeleteMemo(int BlockNum) {
    AppendChainToFree(BlockNum);
}

// Cuts the link before freeing, so only this block is released and its successors stay untouched;
// DeleteMemo frees the whole value.
void TVMemoFile::FreeBlock(int BlockNum) {
    TVMemoBlockHeader h = LoadBlockHeader(BlockNum);
    h.Next = 0;
    SaveBlockHeader(BlockNum, h);
    AppendChainToFree(BlockNum);
}

// Changes only the header in memory; the file follows with the next WriteHeader.
void TVMemoFile::ClearFreeChain() {
    header_.FirstEmpty = header_.LastEmpty = 0;
}

// Marks the blocks of one value in used and tells whether the value is damaged. The caller keeps
// the same used across values, so a block claimed by two of them shows up on the second. With
// repair, bad links are set to 0. Blocks are numbered from 1, hence the extra entry in used.
bool TVMemoFile::CheckChain(int BlockNum, std::vector<bool>& used, bool repair) {
    if (used.size() < size_t(header_.TotalBlockCount) + 1)
        used.resize(size_t(header_.TotalBlockCount) + 1);
    auto cutBehind = [&](int block) {
        if (!repair || block == 0)
            return;
        TVMemoBlockHeader h = LoadBlockHeader(block);
        h.Next = 0;
        SaveBlockHeader(block, h);
    };
    int a = BlockNum, prev = 0;
    int64_t expected = -1;
    // This condition decides only about the first block, since each later number is tested before
    // a moves on to it.
    while (a >= 1 && a <= header_.TotalBlockCount && !used[size_t(a)]) {
        TVMemoBlockHeader h;
        try {
            h = LoadBlockHeader(a);
        } catch (const EVBaseError&) {
            cutBehind(prev);
            return true;
        }
        // Every block after the first holds the size that remains of the value.
        if (expected >= 0 && h.DataSize != expected) {
            cutBehind(prev);
            return true;
        }
        used[size_t(a)] = true;
        if (expected < 0)
            expected = h.DataSize;
        const int next = h.Next;
        if (next == 0)
            return h.DataSize > blockDataSize_; // ends before the value does
        // A value that is complete here but still has a link is not reported as damaged, as none
        // of its bytes are missing; repair just removes the surplus link.
        const bool endsHere = h.DataSize <= blockDataSize_;
        if (next < 1 || next > header_.TotalBlockCount || used[size_t(next)] || endsHere) {
            if (repair) {
                h.Next = 0;
                SaveBlockHeader(a, h);
            }
            return !endsHere;
        }
        expected -= blockDataSize_;
        prev = a;
        a = next;
    }
    return false;
}

int TVMemoFile::AddMemoAsString(const AnsiString& s) {
    return AddMemo(s.data(), int(s.size()));
}

// Stores two bytes per character and no terminator; the length is kept by the chain's DataSize.
int TVMemoFile::AddMemoAsWideString(const UnicodeString& s) {
    return AddMemo(s.data(), int(s.size() * 2));
}

void TVMemoFile::SaveMemoAsString(int BlockNum, const AnsiString& s) {
    SaveMemo(BlockNum, s.data(), int(s.size()));
}

void TVMemoFile::SaveMemoAsWideString(int BlockNum, const UnicodeString& s) {
    SaveMemo(BlockNum, s.data(), int(s.size() * 2));
}

// Any length is read (the chain's length is bounded by the file); a value that cannot be read
// gives the empty text.
AnsiString TVMemoFile::LoadMemoAsString(int BlockNum) {
    try {
        const TBytes b = LoadMemo(BlockNum);
        return AnsiFromBytes(b.data(), b.size());
    } catch (const rtl::Exception&) {
        return AnsiString();
    }
}

// Unlike LoadMemoAsString, this lets a read error through to the caller. The text ends at the
// first zero character even when the value is longer.
UnicodeString TVMemoFile::LoadMemoAsWideString(int BlockNum) {
    const TBytes b = LoadMemo(BlockNum);
    return WideFromBytes(b.data(), b.size());
}

} // namespace vprocs
