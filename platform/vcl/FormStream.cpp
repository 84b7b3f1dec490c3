/*
 * Converts between the bytes of a binary form stream and a tree of objects, properties and typed
 * values. Reading checks a signature, then descends from object to properties to values over one
 * shared cursor, with a depth counter limiting the recursion; a zero byte ends a list at each
 * level. Writing walks the tree in the same order and passes the depth down as an argument.
 * Payloads are kept as stored, so numbers and strings are not normalised on the way through. The
 * document functions at the end add or strip the resource header and keep bytes that follow the
 * root object.
 */
#include "platform/vcl/FormStream.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"

namespace vcl {

using rtl::Format;
using rtl::TByteCursor;
using rtl::U;

// Extended values are copied as raw bytes to and from long double. With a 53-bit or 113-bit
// significand the ten copied bytes would not form the same number.
static_assert(std::numeric_limits<long double>::digits == 64,
              "extended values need the 80-bit long double");
static_assert(sizeof(float) == 4 && sizeof(double) == 8);

namespace {

// The result 0 doubles as "not a float type": IsFloat is defined by it, so a float type added to
// the stream must get its size here.
size_t FloatPayloadSize(TValueType type) {
    switch (type) {
    case vaExtended:
        return ExtendedSize;
    case vaSingle:
        return 4;
    case vaCurrency:
    case vaDate:
    case vaDouble:
        return 8;
    default:
        return 0;
    }
}

// Int64 is left out on purpose: child positions and collection indexes are accepted in these three
// widths alone.
bool IsSmallInteger(TValueType t) {
    return t == vaInt8 || t == vaInt16 || t == vaInt32;
}

// A type that is no integer fits nothing, so IntegerOf also rejects a wrong type code through this
// check.
bool FitsIntegerType(TValueType t, int64_t v) {
    switch (t) {
    case vaInt8:
        return v >= INT8_MIN && v <= INT8_MAX;
    case vaInt16:
        return v >= INT16_MIN && v <= INT16_MAX;
    case vaInt32:
        return v >= INT32_MIN && v <= INT32_MAX;
    case vaInt64:
        return true;
    default:
        return false;
    }
}

} // namespace

void RaiseFormTruncated(const rtl::TReadFault& fault) {
    throw EFormStreamError(Format(SFormTruncated, {U(fault.What)}), fault);
}

// Depth counts from 1, so 128 passes and 129 raises, the same limit EnterNesting applies when
// reading. A tree the writer accepts is therefore not too deep for the reader.
void CheckFormNesting(int depth) {
    if (depth > MaxFormNesting)
        throw EFormStreamError(Format(SFormNesting, {MaxFormNesting}));
}

bool StartsWithResourceHeader(const uint8_t* head, size_t size) {
    // The size test comes first so that memcmp does not run past a head shorter than the marker.
    return size >= sizeof ResourceHeaderStart &&
           std::memcmp(head, ResourceHeaderStart, sizeof ResourceHeaderStart) == 0;
}

bool StartsLikeBinaryForm(const uint8_t* head, size_t size) {
    // Three bytes settle the kind of stream, not its validity: "TPF1" passes here and is rejected
    // later by ReadSignature, which compares all four.
    return size >= FormSignaturePrefixSize &&
           std::memcmp(head, FormSignature, FormSignaturePrefixSize) == 0;
}

// ---------------------------------------------------------------------------------------------
// TFormValue

TFormValue TFormValue::Integer(int64_t v) {
    // Tried from narrow to wide, so the first fit is the smallest: 127 becomes Int8, 128 Int16,
    // 40000 Int32 and 3000000000 falls through to Int64.
    for (TValueType t : {vaInt8, vaInt16, vaInt32})
        if (FitsIntegerType(t, v))
            return IntegerOf(t, v);
    return IntegerOf(vaInt64, v);
}

TFormValue TFormValue::IntegerOf(TValueType type, int64_t v) {
    // The value is held in 64 bits whatever its type, so the range has to be checked against the
    // type here; 200 as Int8 raises.
    if (!FitsIntegerType(type, v))
        throw EFormStreamError(Format(SFormWrongValue, {u"an integer of its width"}));
    TFormValue r(type);
    r.Int = v;
    return r;
}

TFormValue TFormValue::Extended(long double v) {
    TFormValue r(vaExtended);
    // Copies the ten value bytes and not sizeof(long double), which may include padding. Padding
    // would overrun Raw and could make equal numbers compare unequal.
    std::memcpy(r.Raw.data(), &v, ExtendedSize);
    return r;
}

TFormValue TFormValue::Single(float v) {
    TFormValue r(vaSingle);
    // The rest of Raw keeps its zero initialisation, which lets operator== compare the whole array
    // for shorter floats too.
    std::memcpy(r.Raw.data(), &v, 4);
    return r;
}

TFormValue TFormValue::Double(double v) {
    TFormValue r(vaDouble);
    std::memcpy(r.Raw.data(), &v, 8);
    return r;
}

TFormValue TFormValue::Date(double v) {
    TFormValue r(vaDate);
    std::memcpy(r.Raw.data(), &v, 8);
    return r;
}

// Takes the integer that the stream stores: 1.25 is passed as 12500.
TFormValue TFormValue::Currency(int64_t scaledBy10000) {
    TFormValue r(vaCurrency);
    std::memcpy(r.Raw.data(), &scaledBy10000, 8);
    return r;
}

// A single character above 0x7F turns the whole text into a WString. Pure ASCII text has the same
// bytes in UTF-8, so the conversion below loses nothing.
TFormValue TFormValue::String(std::u16string_view text) {
    for (char16_t c : text)
        if (c > 0x7F)
            return WideText(text);
    return AnsiText(rtl::UnicodeToUtf8(text));
}

TFormValue TFormValue::AnsiText(std::string_view bytes) {
    // The short form has a one-byte length: 255 bytes still fit in a String, 256 need an LString.
    TFormValue r(bytes.size() > MaxShortStringLength ? vaLString : vaString);
    r.Bytes.assign(bytes);
    return r;
}

TFormValue TFormValue::WideText(std::u16string_view text) {
    TFormValue r(vaWString);
    r.Wide.assign(text);
    return r;
}

TFormValue TFormValue::Utf8Text(std::u16string_view text) {
    TFormValue r(vaUTF8String);
    r.Bytes = rtl::UnicodeToUtf8(text);
    return r;
}

TFormValue TFormValue::Ident(std::string_view name) {
    TFormValue r(vaIdent);
    r.Bytes.assign(name);
    return r;
}

TFormValue TFormValue::Set(std::vector<AnsiString> elements) {
    TFormValue r(vaSet);
    r.Elements = std::move(elements);
    return r;
}

TFormValue TFormValue::Binary(TBytes data) {
    TFormValue r(vaBinary);
    r.Data = std::move(data);
    return r;
}

TFormValue TFormValue::List(std::vector<TFormValue> items) {
    TFormValue r(vaList);
    r.Items = std::move(items);
    return r;
}

bool TFormValue::IsInteger() const {
    return IsSmallInteger(Type) || Type == vaInt64;
}
bool TFormValue::IsFloat() const {
    return FloatPayloadSize(Type) != 0;
}
bool TFormValue::IsString() const {
    return Type == vaString || Type == vaLString || Type == vaWString || Type == vaUTF8String;
}

// An empty list counts as a string list, since no item contradicts it.
bool TFormValue::IsStringList() const {
    if (Type != vaList)
        return false;
    for (const TFormValue& item : Items)
        if (!item.IsString())
            return false;
    return true;
}

int64_t TFormValue::AsInteger() const {
    if (!IsInteger())
        throw EFormStreamError(Format(SFormWrongValue, {u"an integer"}));
    return Int;
}

long double TFormValue::AsFloat() const {
    switch (Type) {
    case vaExtended: {
        long double v = 0;
        // The ten bytes hold the complete number; whatever long double stores beyond them does not
        // affect its value.
        std::memcpy(&v, Raw.data(), ExtendedSize);
        return v;
    }
    case vaSingle: {
        float v;
        std::memcpy(&v, Raw.data(), 4);
        return v;
    }
    case vaDate:
    case vaDouble: {
        double v;
        std::memcpy(&v, Raw.data(), 8);
        return v;
    }
    case vaCurrency: {
        int64_t v;
        std::memcpy(&v, Raw.data(), 8);
        // The conversion comes before the division to keep the fraction: 12500 gives 1.25, where
        // integer division would give 1. The 64-bit significand holds any int64_t exactly.
        return static_cast<long double>(v) / 10000;
    }
    default:
        throw EFormStreamError(Format(SFormWrongValue, {u"a float"}));
    }
}

UnicodeString TFormValue::AsText() const {
    switch (Type) {
    case vaWString:
        return Wide;
    case vaUTF8String:
        return rtl::Utf8ToUnicode(Bytes);
    case vaString:
    case vaLString: {
        UnicodeString s;
        s.reserve(Bytes.size());
        // Going through uint8_t prevents sign extension where char is signed: byte 0xE9 becomes
        // U+00E9 and not U+FFE9.
        for (char c : Bytes)
            s.push_back(char16_t(uint8_t(c)));
        return s;
    }
    default:
        throw EFormStreamError(Format(SFormWrongValue, {u"a string"}));
    }
}

// This is equality of stored form, not of meaning. Int8 5 differs from Int16 5, and floats compare
// by their bytes, so 0.0 differs from -0.0 while a NaN equals an identical NaN.
bool TFormValue::operator==(const TFormValue& o) const {
    return Type == o.Type && Int == o.Int && Raw == o.Raw && Bytes == o.Bytes && Wide == o.Wide &&
           Data == o.Data && Elements == o.Elements && Items == o.Items &&
           Collection == o.Collection;
}

// Returns the first match in stream order, or null. The pointer leads into Properties and becomes
// invalid when that vector reallocates or the property is removed.
const TFormValue* TFormObject::FindProperty(std::string_view name) const {
    for (const TFormProperty& p : Properties)
        if (p.Name == name)
            return &p.Value;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TFormReader

TFormReader::TFormReader(TByteCursor cursor) : cursor_(cursor.WithHook(RaiseFormTruncated)) {}

TFormReader::TFormReader(const TBytes& stream) : cursor_(stream, RaiseFormTruncated) {}

// Reports the cursor's current offset, so a caller that wants the error to point at the offending
// item must raise before consuming it or move back first. The format has to take the text first
// and the offset second.
void TFormReader::RaiseAt(const char16_t* fmt, const char* what) {
    throw EFormStreamError(Format(fmt, {U(what), int64_t(cursor_.Offset())}), cursor_.Offset(),
                           what);
}

void TFormReader::EnterNesting() {
    if (++depth_ > MaxFormNesting) {
        // The count is undone before raising because this runs in the constructor of
        // TFormNestingGuard: when a constructor throws, its destructor does not run and
        // LeaveNesting would not be called.
        --depth_;
        throw EFormStreamError(Format(SFormNesting, {MaxFormNesting}), cursor_.Offset(), "nesting");
    }
}

void TFormReader::ReadSignature() {
    // Asking for the bytes first makes a stream of two bytes report a truncated signature instead
    // of a wrong one.
    cursor_.Require(sizeof(FormSignature), "signature");
    if (!cursor_.Match(FormSignature, sizeof(FormSignature)))
        throw EFormStreamError(SFormSignature, cursor_.Offset(), "signature");
}

// A length byte of 0 gives an empty string, which the set reader uses as its end mark.
AnsiString TFormReader::ReadShortString(const char* what) {
    uint8_t n = cursor_.U8(what);
    const uint8_t* p = cursor_.Bytes(n, what);
    return AnsiString(reinterpret_cast<const char*>(p), n);
}

TFormObjectHeader TFormReader::ReadObjectHeader() {
    TFormObjectHeader h;
    uint8_t b = cursor_.PeekU8("object header");
    // A high nibble of 0xF marks a prefix byte with flags in the low nibble; 0xF2, for instance,
    // has the ffChildPos bit set. Any other byte is the length of the class name and stays unread
    // for ReadShortString.
    if ((b & ObjectPrefixMask) == ObjectPrefixMask) {
        uint8_t flags = b & 0x0F;
        // Three flags are known, so bit 0x08 raises. The prefix is still unread here, which makes
        // the reported offset its own.
        if (flags & ~0x07)
            throw EFormStreamError(
                Format(SFormObjectFlags, {int(flags), int64_t(cursor_.Offset())}), cursor_.Offset(),
                "object flags");
        cursor_.Skip(1);
        h.Flags = TFilerFlags::FromMask(flags);
        if (h.Flags.Contains(ffChildPos)) {
            // Remembered so that the error for a wrong type points at the type code and not behind
            // it.
            size_t at = Position();
            TValueType t = ReadValueType();
            if (!IsSmallInteger(t)) {
                SetPosition(at);
                RaiseAt(SFormUnexpectedValue, "child position integer");
            }
            h.ChildPos = TFormValue::IntegerOf(t, ReadIntegerBody(t));
        }
    }
    h.ClassName = ReadShortString("class name");
    h.ObjectName = ReadShortString("object name");
    return h;
}

// Looks without consuming, so a loop can test it before each item and then call ReadListEnd. The
// zero byte is unambiguous because it cannot start a list item, a property name or a child object.
// At the end of the data it raises.
bool TFormReader::EndOfList() {
    return cursor_.PeekU8("list") == vaNull;
}

void TFormReader::ReadListEnd() {
    if (!EndOfList())
        RaiseAt(SFormUnexpectedValue, "end of list");
    cursor_.Skip(1);
}

AnsiString TFormReader::ReadPropName() {
    return ReadShortString("property name");
}

TValueType TFormReader::NextValue() {
    uint8_t t = cursor_.PeekU8("value");
    // Codes above 21 raise before the cast, so the switches on the returned type meet named values
    // alone.
    if (t > MaxValueType)
        throw EFormStreamError(Format(SFormValueType, {int(t), int64_t(cursor_.Offset())}),
                               cursor_.Offset(), "value type");
    return TValueType(t);
}

TValueType TFormReader::ReadValueType() {
    TValueType t = NextValue();
    cursor_.Skip(1);
    return t;
}

// Expects the type code to be consumed already. The reads are signed and widen to 64 bits: the
// Int8 byte 0xFF gives -1.
int64_t TFormReader::ReadIntegerBody(TValueType type) {
    switch (type) {
    case vaInt8:
        return cursor_.I8("integer");
    case vaInt16:
        return cursor_.I16("integer");
    case vaInt32:
        return cursor_.I32("integer");
    case vaInt64:
        return cursor_.I64("integer");
    default:
        RaiseAt(SFormUnexpectedValue, "integer");
    }
}

uint32_t TFormReader::ReadLength(const char* what, size_t unitSize) {
    // Taken before the read so that the error names the offset of the length field.
    uint64_t at = cursor_.Offset();
    uint32_t n = cursor_.U32(what);
    if (n > MaxLongValueLength)
        throw EFormStreamError(Format(SFormLength, {n, U(what), int64_t(at)}), at, what);
    // Checks that n units of this size remain before the caller allocates for them, so a huge
    // length in a short stream raises early. Ten wide characters need 20 bytes.
    cursor_.RequireCount(n, unitSize, what);
    return n;
}

TFormValue TFormReader::ReadValueBody(TValueType type) {
    // The payload goes into the field that belongs to the type; the others keep their defaults,
    // which operator== relies on.
    TFormValue v(type);
    switch (type) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
        break;
    case vaList: {
        // ReadValue comes back here for an inner list, so counting the levels also bounds the call
        // stack.
        TFormNestingGuard guard(*this);
        while (!EndOfList())
            v.Items.push_back(ReadValue());
        ReadListEnd();
        break;
    }
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64:
        v.Int = ReadIntegerBody(type);
        break;
    case vaExtended:
    case vaSingle:
    case vaCurrency:
    case vaDate:
    case vaDouble:
        // The bytes are not interpreted, so NaNs and negative zero survive a rewrite unchanged.
        cursor_.Read(v.Raw.data(), FloatPayloadSize(type), "float");
        break;
    case vaString:
        v.Bytes = ReadShortString("string");
        break;
    case vaIdent:
        v.Bytes = ReadShortString("identifier");
        break;
    case vaLString:
    // Both types share one layout, a four-byte length and bytes; they differ in how AsText decodes
    // them.
    case vaUTF8String: {
        uint32_t n = ReadLength("string", 1);
        const uint8_t* p = cursor_.Bytes(n, "string");
        v.Bytes.assign(reinterpret_cast<const char*>(p), n);
        break;
    }
    case vaWString:
        // The length counts UTF-16 units, not bytes: 3 means six bytes follow.
        v.Wide = cursor_.Utf16(ReadLength("wide string", 2), "wide string");
        break;
    case vaBinary:
        v.Data = cursor_.ReadBytes(ReadLength("binary data", 1), "binary data");
        break;
    case vaSet:
        // A set has no count and no type codes for its elements; names follow one another until an
        // empty one.
        for (;;) {
            AnsiString e = ReadShortString("set");
            if (e.empty())
                break;
            v.Elements.push_back(std::move(e));
        }
        break;
    case vaCollection:
        return ReadCollectionBody();
    }
    return v;
}

// An item is an optional integer index, a vaList code and a property list. The bytes 02 05 01 00
// 00 read as index 5, the item's start, the end of its empty property list and the end of the
// collection.
TFormValue TFormReader::ReadCollectionBody() {
    TFormNestingGuard guard(*this);
    TFormValue v(vaCollection);
    while (!EndOfList()) {
        TFormCollectionItem item;
        TValueType t = NextValue();
        if (IsSmallInteger(t)) {
            cursor_.Skip(1);
            item.HasIndex = true;
            item.Index = TFormValue::IntegerOf(t, ReadIntegerBody(t));
        }
        // An Int64 index is not taken as an index above and ends up raising here, with the cursor
        // still on its type code.
        if (NextValue() != vaList)
            RaiseAt(SFormUnexpectedValue, "collection item");
        cursor_.Skip(1);
        item.Properties = ReadProperties();
        v.Collection.push_back(std::move(item));
    }
    ReadListEnd();
    return v;
}

// Serves objects and collection items alike. The list itself adds no nesting level; values inside
// it that are lists or collections do.
std::vector<TFormProperty> TFormReader::ReadProperties() {
    std::vector<TFormProperty> props;
    while (!EndOfList()) {
        TFormProperty p;
        p.Name = ReadPropName();
        p.Value = ReadValue();
        props.push_back(std::move(p));
    }
    ReadListEnd();
    return props;
}

// The parts have a fixed order and no counts: properties run to their own zero byte, then children
// to a second one. Skipping either end mark would shift everything after it.
TFormObject TFormReader::ReadObject() {
    TFormNestingGuard guard(*this);
    TFormObject o;
    o.Header = ReadObjectHeader();
    o.Properties = ReadProperties();
    while (!EndOfList())
        o.Children.push_back(ReadObject());
    ReadListEnd();
    return o;
}

// ---------------------------------------------------------------------------------------------
// TFormWriter

void TFormWriter::WriteRaw(const void* data, size_t size) {
    // An empty vector may return a null data pointer, so nothing is passed on for size 0.
    if (size)
        dest_.WriteBuffer(data, int64_t(size));
}

void TFormWriter::WriteSignature() {
    WriteRaw(FormSignature, sizeof(FormSignature));
}

// The text in what becomes the subject of the error message, so it is a phrase such as "A class
// name".
void TFormWriter::WriteShortString(std::string_view s, const char16_t* what) {
    if (s.size() > MaxShortStringLength)
        throw EFormStreamError(Format(SFormNameTooLong, {what}));
    WriteU8(uint8_t(s.size()));
    WriteRaw(s.data(), s.size());
}

void TFormWriter::WriteLength(size_t n, const char16_t* what) {
    // The limit is the one ReadLength enforces, so a length written here is never rejected as out
    // of range on reading.
    if (n > MaxLongValueLength)
        throw EFormStreamError(Format(SFormValueTooLong, {what}));
    uint32_t v = uint32_t(n);
    WriteRaw(&v, 4);
}

void TFormWriter::WriteObjectHeader(const TFormObjectHeader& header) {
    uint64_t mask = header.Flags.Mask();
    // These are the three flag bits ReadObjectHeader accepts; another bit would produce a header
    // it refuses.
    if (mask & ~uint64_t(0x07))
        throw EFormStreamError(Format(SFormWrongValue, {u"a set of object flags"}));
    // A class name's length byte of 0xF0 or more would read as a prefix, and one of 0 as the
    // end of a child list, so such a header gets a prefix.
    if (mask || header.ClassName.empty() || header.ClassName.size() >= ObjectPrefixMask) {
        // A class name of 240 bytes without flags is written as 0xF0 for the prefix and 0xF0 again
        // for the length, and the reader takes them apart in that order.
        WriteU8(uint8_t(ObjectPrefixMask | mask));
        if (header.Flags.Contains(ffChildPos)) {
            // The position is written exactly when its flag is set, because the flag is what tells
            // the reader to expect it.
            if (!IsSmallInteger(header.ChildPos.Type))
                throw EFormStreamError(Format(SFormWrongValue, {u"a child position integer"}));
            WriteValue(header.ChildPos);
        }
    }
    WriteShortString(header.ClassName, u"A class name");
    WriteShortString(header.ObjectName, u"An object name");
}

void TFormWriter::WritePropName(std::string_view name) {
    // Its zero length byte would read as the end of the property list.
    if (name.empty())
        throw EFormStreamError(SFormEmptyPropName);
    WriteShortString(name, u"A property name");
}

void TFormWriter::WriteValue(const TFormValue& value) {
    // Counting starts at 1 on each call, so levels that a caller opens itself around the value are
    // not included in the limit.
    WriteValueAt(value, 1);
}

void TFormWriter::WriteValueAt(const TFormValue& v, int depth) {
    WriteU8(v.Type);
    switch (v.Type) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
        break;
    case vaList:
        CheckFormNesting(depth);
        for (const TFormValue& item : v.Items) {
            // Its code would read back as the end of the list.
            if (item.Type == vaNull)
                throw EFormStreamError(SFormNullInList);
            WriteValueAt(item, depth + 1);
        }
        WriteListEnd();
        break;
    case vaInt8:
    case vaInt16:
    case vaInt32:
    case vaInt64: {
        // Type and Int are public and may have changed since IntegerOf checked them. Without this
        // test 300 as Int8 would be cut to its low byte, 44.
        if (!FitsIntegerType(v.Type, v.Int))
            throw EFormStreamError(Format(SFormWrongValue, {u"an integer of its width"}));
        int64_t n = v.Int; // little-endian: the low bytes come first
        // The low bytes of a two's complement number are the same in each width that holds it: -2
        // as Int16 goes out as FE FF.
        WriteRaw(&n, v.Type == vaInt8 ? 1 : v.Type == vaInt16 ? 2 : v.Type == vaInt32 ? 4 : 8);
        break;
    }
    case vaExtended:
    case vaSingle:
    case vaCurrency:
    case vaDate:
    case vaDouble:
        WriteRaw(v.Raw.data(), FloatPayloadSize(v.Type));
        break;
    case vaString:
        WriteShortString(v.Bytes, u"A short string");
        break;
    case vaIdent:
        WriteShortString(v.Bytes, u"An identifier");
        break;
    case vaLString:
    case vaUTF8String:
        WriteLength(v.Bytes.size(), u"A string");
        WriteRaw(v.Bytes.data(), v.Bytes.size());
        break;
    case vaWString:
        WriteLength(v.Wide.size(), u"A wide string");
        // The length above counts UTF-16 units, hence twice as many bytes here.
        WriteRaw(v.Wide.data(), v.Wide.size() * 2);
        break;
    case vaBinary:
        WriteLength(v.Data.size(), u"Binary data");
        WriteRaw(v.Data.data(), v.Data.size());
        break;
    case vaSet:
        for (const AnsiString& e : v.Elements) {
            // An empty name is the end mark of a set, so the elements after it would be read as
            // something else.
            if (e.empty())
                throw EFormStreamError(Format(SFormWrongValue, {u"a set without empty names"}));
            WriteShortString(e, u"A set element");
        }
        WriteU8(0);
        break;
    case vaCollection:
        CheckFormNesting(depth);
        for (const TFormCollectionItem& item : v.Collection) {
            if (item.HasIndex) {
                // ReadCollectionBody recognises an index by these integer types; another type in
                // this place would make the item unreadable.
                if (!IsSmallInteger(item.Index.Type))
                    throw EFormStreamError(
                        Format(SFormWrongValue, {u"a collection index integer"}));
                WriteValueAt(item.Index, depth + 1);
            }
            // Written without WriteValue because an item's body is a property list of names and
            // values, not a list of plain values.
            WriteU8(vaList);
            WritePropertiesAt(item.Properties, depth + 1);
        }
        WriteListEnd();
        break;
    // Type is a plain field and can hold a code outside the enumeration.
    default:
        throw EFormStreamError(Format(SFormWrongValue, {u"of a known value type"}));
    }
}

// The depth is that of a list or collection standing directly as a property value, so callers pass
// their own depth plus one.
void TFormWriter::WritePropertiesAt(const std::vector<TFormProperty>& props, int depth) {
    for (const TFormProperty& p : props) {
        WritePropName(p.Name);
        WriteValueAt(p.Value, depth);
    }
    WriteListEnd();
}

// Writes no end mark; a caller that writes properties one by one has to finish with WriteListEnd.
void TFormWriter::WriteProperty(const TFormProperty& prop) {
    WritePropName(prop.Name);
    WriteValue(prop.Value);
}

void TFormWriter::WriteObject(const TFormObject& object) {
    WriteObjectAt(object, 1);
}

// Mirrors ReadObject, including where levels are counted: a list in a property of the root is at
// depth 2 in both. An object without children ends in two zero bytes, one for the properties and
// one for the children.
void TFormWriter::WriteObjectAt(const TFormObject& object, int depth) {
    CheckFormNesting(depth);
    WriteObjectHeader(object.Header);
    WritePropertiesAt(object.Properties, depth + 1);
    for (const TFormObject& child : object.Children)
        WriteObjectAt(child, depth + 1);
    WriteListEnd();
}

// ---------------------------------------------------------------------------------------------
// Whole streams

TFormObject ReadBinaryForm(const TBytes& stream) {
    TFormReader r(stream);
    r.ReadSignature();
    TFormObject root = r.ReadObject();
    // Bytes after the root raise here, whereas ReadFormDocument keeps them in Trailing.
    if (r.Position() != r.Size())
        throw EFormStreamError(
            Format(SFormUnexpectedValue, {u"end of stream", int64_t(r.Position())}), r.Position(),
            "end of stream");
    return root;
}

// Builds the stream in memory, so when a value is refused midway the exception leaves the caller
// with no partial form.
TBytes WriteBinaryForm(const TFormObject& root) {
    rtl::TMemoryStream out;
    TFormWriter w(out);
    w.WriteSignature();
    w.WriteObject(root);
    return out.TakeBytes();
}

TFormResourceHeader ReadFormResourceHeader(TByteCursor& cursor, uint32_t& dataSize) {
    // Parsing runs on a copy with the form error hook. The caller's cursor moves at the very end,
    // so after an error it still stands at the header.
    TByteCursor c = cursor.WithHook(RaiseFormTruncated);
    auto bad = [&c](const char16_t* why, const char* what) {
        throw EFormStreamError(Format(SFormResourceHeader, {why}), c.Offset(), what);
    };
    TFormResourceHeader h;
    if (!c.Match(ResourceHeaderStart, sizeof(ResourceHeaderStart)))
        bad(u"not an RCDATA resource", "resource type");
    if (c.AtEnd())
        bad(u"name missing", "resource name");
    // A first byte of 0xFF announces a numeric name in the next word; otherwise the name is text
    // up to a zero byte.
    if (c.PeekU8("resource name") == 0xFF) {
        c.Skip(1);
        h.NameIsOrdinal = true;
        h.NameOrdinal = c.U16("resource name");
    } else {
        for (;;) {
            uint8_t ch = c.U8("resource name");
            if (ch == 0)
                break;
            // Tested before the append: 255 characters are accepted, and a 256th byte that is not
            // the terminator raises.
            if (h.Name.size() == MaxShortStringLength)
                bad(u"name too long", "resource name");
            h.Name.push_back(char(ch));
        }
    }
    h.MemoryFlags = c.U16("resource header");
    dataSize = c.U32("resource header");
    // A size equal to the remaining bytes is fine, and a smaller one is left for the caller to
    // judge.
    if (dataSize > c.Remaining())
        bad(u"data size beyond the end of the stream", "resource data size");
    cursor.Seek(c.Pos());
    return h;
}

// Returns just the declared number of bytes; anything behind them is not examined, unlike in
// ReadFormDocument.
TBytes FormResourceData(const TBytes& stream) {
    TByteCursor c(stream, RaiseFormTruncated);
    uint32_t size = 0;
    ReadFormResourceHeader(c, size);
    return c.ReadBytes(size, "resource data");
}

TBytes FormResourceHeaderBytes(const TFormResourceHeader& h, uint32_t dataSize) {
    rtl::TMemoryStream out;
    out.WriteBuffer(ResourceHeaderStart, sizeof(ResourceHeaderStart));
    if (h.NameIsOrdinal) {
        out.WriteU8(0xFF);
        out.WriteU16(h.NameOrdinal);
    } else {
        // Each refused name would read back differently: one over 255 bytes raises, an embedded
        // zero ends the name early, and a leading 0xFF looks like an ordinal. An empty name is
        // allowed and becomes a lone zero byte.
        if (h.Name.size() > MaxShortStringLength || h.Name.find('\0') != AnsiString::npos ||
            (!h.Name.empty() && uint8_t(h.Name[0]) == 0xFF))
            throw EFormStreamError(Format(SFormResourceHeader, {u"name cannot be written"}));
        out.WriteBuffer(h.Name.data(), int64_t(h.Name.size()));
        out.WriteU8(0);
    }
    out.WriteU16(h.MemoryFlags);
    out.WriteU32(dataSize);
    return out.TakeBytes();
}

TFormDocument ReadFormDocument(const TBytes& stream) {
    TFormDocument doc;
    TByteCursor whole(stream, RaiseFormTruncated);
    TByteCursor data = whole;
    if (StartsWithResourceHeader(stream.data(), stream.size())) {
        uint32_t size = 0;
        doc.HasResourceHeader = true;
        doc.ResourceHeader = ReadFormResourceHeader(whole, size);
        // Confines the form reader to the declared resource size, so a form that runs past it
        // counts as truncated even if the stream has more bytes.
        data = whole.Sub(size, "resource data");
        // Padding inside the declared size is kept in Trailing, but TFormDocument has no place for
        // bytes behind the resource, so they raise instead of being lost.
        if (!whole.AtEnd())
            throw EFormStreamError(Format(SFormResourceHeader, {u"data after the form resource"}),
                                   whole.Offset(), "resource data size");
    }
    TFormReader r(data);
    r.ReadSignature();
    doc.Root = r.ReadObject();
    doc.Trailing = r.ReadRest();
    return doc;
}

TBytes WriteFormDocument(const TFormDocument& doc) {
    TBytes form = WriteBinaryForm(doc.Root);
    // Trailing bytes are joined before the size is taken, because the header counts them as data:
    // a form of 100 bytes with 4 trailing ones gets the size 104.
    form.insert(form.end(), doc.Trailing.begin(), doc.Trailing.end());
    if (!doc.HasResourceHeader)
        return form;
    // The header's size field has 32 bits; the cast below would silently wrap a larger form.
    if (form.size() > UINT32_MAX)
        throw EFormStreamError(Format(SFormValueTooLong, {u"A form resource"}));
    TBytes out = FormResourceHeaderBytes(doc.ResourceHeader, uint32_t(form.size()));
    out.insert(out.end(), form.begin(), form.end());
    return out;
}

} // namespace vcl
