#pragma once
// The framework's form streams: the binary component stream that begins with "TPF0" (also
// behind a 16-bit resource header) and its text form, with conversion both ways.
//
// Two layers share one implementation:
// - TFormReader / TFormWriter walk a binary stream item by item (object headers, property
//   names, values). A copier can note reader positions, copy the source bytes it does not
//   touch and write replacements for the values it changes.
// - TFormObject / TFormValue hold a whole form as a tree. Every value keeps its value type and
//   its exact payload (the width of an integer, the bytes of a float, the bytes of an 8-bit
//   string), so reading a stream and writing the tree back gives the same bytes.
// The binary codec lives in FormStream.cpp, the text form in FormStream_text.cpp.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/ByteCursor.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Types.h"

namespace vcl {

using rtl::AnsiString;
using rtl::TBytes;
using rtl::UnicodeString;

// Value type codes of the binary stream.
enum TValueType : uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21,
};
inline constexpr uint8_t MaxValueType = vaDouble;

// Flags of an object header (stored in the low bits of a prefix byte 0xF0 | flags).
enum TFilerFlag : uint8_t { ffInherited = 0, ffChildPos = 1, ffInline = 2 };
using TFilerFlags = rtl::TSet<TFilerFlag>;

inline constexpr char FormSignature[4] = {'T', 'P', 'F', '0'};
// Telling a binary form from a text form needs only the first three bytes of the signature.
inline constexpr size_t FormSignaturePrefixSize = 3;
inline constexpr uint8_t ObjectPrefixMask = 0xF0;
// Objects, lists and collections together may not nest deeper than this.
inline constexpr int MaxFormNesting = 128;
// Names, class names, identifiers and set elements carry a one-byte length.
inline constexpr size_t MaxShortStringLength = 255;
// Four-byte lengths are signed in the stream; larger values mark a corrupt stream.
inline constexpr uint32_t MaxLongValueLength = 0x7FFFFFFF;
inline constexpr size_t ExtendedSize = 10;
// The 16-bit resource header of resource-headed forms: 0xFF, the RCDATA type 10 as a word.
inline constexpr uint8_t ResourceHeaderStart[3] = {0xFF, 0x0A, 0x00};
inline constexpr uint16_t ResourceDefaultMemoryFlags = 0x1030;
// Binary property text is written in lines of this many bytes.
inline constexpr size_t TextBinaryBytesPerLine = 32;

inline constexpr const char16_t* SFormTruncated = u"Form stream ends inside %s";
inline constexpr const char16_t* SFormSignature =
    u"Invalid form stream: \"TPF0\" signature expected";
inline constexpr const char16_t* SFormValueType =
    u"Invalid form stream: unknown value type %d at offset %d";
inline constexpr const char16_t* SFormUnexpectedValue =
    u"Invalid form stream: %s expected at offset %d";
inline constexpr const char16_t* SFormObjectFlags =
    u"Invalid form stream: unknown object flags %d at offset %d";
inline constexpr const char16_t* SFormLength =
    u"Invalid form stream: length %u of %s at offset %d is out of range";
inline constexpr const char16_t* SFormNesting = u"Form stream nested deeper than %d levels";
inline constexpr const char16_t* SFormResourceHeader = u"Invalid form resource header: %s";
inline constexpr const char16_t* SFormNameTooLong =
    u"%s longer than 255 bytes cannot be written to a form stream";
inline constexpr const char16_t* SFormValueTooLong = u"%s too long for a form stream";
inline constexpr const char16_t* SFormTextName = u"%s %s cannot be written as text";
inline constexpr const char16_t* SFormFloatText =
    u"A float value that is not a finite number cannot be written as text";
inline constexpr const char16_t* SFormWrongValue = u"Form value is not %s";
inline constexpr const char16_t* SFormNullInList = u"A Null value cannot be written as a list item";
inline constexpr const char16_t* SFormEmptyPropName =
    u"A property name cannot be empty in a form stream";
inline constexpr const char16_t* SFormText = u"Text form error at line %d: %s";

// Reader faults carry the offset and the check (Offset(), What()); writer faults carry none.
class EFormStreamError : public rtl::EFormatError {
  public:
    using rtl::EFormatError::EFormatError;
};

struct TFormProperty;
struct TFormCollectionItem;

// One value of a form stream, with the exact payload of its value type.
class TFormValue {
  public:
    TFormValue() = default;
    explicit TFormValue(TValueType type);

    // Values in the form the text converter gives them.
    static TFormValue Integer(int64_t v);                    // smallest of Int8/16/32/64
    static TFormValue IntegerOf(TValueType type, int64_t v); // given width; checks the range
    static TFormValue Extended(long double v);
    static TFormValue Single(float v);
    static TFormValue Double(double v);
    static TFormValue Date(double v);
    static TFormValue Currency(int64_t scaledBy10000);
    static TFormValue String(std::u16string_view text);   // String/LString when ASCII, else WString
    static TFormValue AnsiText(std::string_view bytes);   // String or LString with these bytes
    static TFormValue WideText(std::u16string_view text); // WString
    static TFormValue Utf8Text(std::u16string_view text); // UTF8String
    static TFormValue Ident(std::string_view name);
    static TFormValue Boolean(bool v);
    static TFormValue Set(std::vector<AnsiString> elements);
    static TFormValue Binary(TBytes data);
    static TFormValue List(std::vector<TFormValue> items);

    bool IsInteger() const;
    bool IsFloat() const;
    bool IsString() const; // String, LString, WString, UTF8String
    // A list whose items are all strings (what string-list properties store).
    bool IsStringList() const;

    int64_t AsInteger() const;   // integer types
    long double AsFloat() const; // float types (currency as value / 10000)
    // String types as UTF-16: WString as is, UTF8String decoded, 8-bit bytes as their
    // codes (the stream does not say their code page).
    UnicodeString AsText() const;

    TValueType Type = vaNull;
    int64_t Int = 0;                         // Int8/16/32/64
    std::array<uint8_t, ExtendedSize> Raw{}; // float payloads, little-endian as stored
    AnsiString Bytes;                        // String, LString, Ident, UTF8String
    UnicodeString Wide;                      // WString
    TBytes Data;                             // Binary
    std::vector<AnsiString> Elements;        // Set
    std::vector<TFormValue> Items;           // List
    std::vector<TFormCollectionItem> Collection;

    bool operator==(const TFormValue& o) const;
};

struct TFormProperty {
    AnsiString Name;
    TFormValue Value;
    bool operator==(const TFormProperty&) const = default;
};

struct TFormCollectionItem {
    bool HasIndex = false;
    TFormValue Index; // an integer value when HasIndex
    std::vector<TFormProperty> Properties;
    bool operator==(const TFormCollectionItem&) const = default;
};

// Defined once the collection item is complete, as they destroy TFormValue members.
inline TFormValue::TFormValue(TValueType type) : Type(type) {}
inline TFormValue TFormValue::Boolean(bool v) {
    return TFormValue(v ? vaTrue : vaFalse);
}

struct TFormObjectHeader {
    TFilerFlags Flags;
    TFormValue ChildPos; // an integer value when Flags has ffChildPos
    AnsiString ClassName;
    AnsiString ObjectName;
    bool operator==(const TFormObjectHeader&) const = default;
};

// One object of a form with its properties in stream order and its child objects.
class TFormObject {
  public:
    TFormObjectHeader Header;
    std::vector<TFormProperty> Properties;
    std::vector<TFormObject> Children;

    const TFormValue* FindProperty(std::string_view name) const;
    bool operator==(const TFormObject&) const = default;
};

// The 16-bit resource header in front of a resource-headed form.
struct TFormResourceHeader {
    bool NameIsOrdinal = false;
    uint16_t NameOrdinal = 0;
    AnsiString Name;
    uint16_t MemoryFlags = ResourceDefaultMemoryFlags;
    bool operator==(const TFormResourceHeader&) const = default;
};

// A whole form file or resource: the root object and what surrounds it.
struct TFormDocument {
    bool HasResourceHeader = false;
    TFormResourceHeader ResourceHeader;
    TFormObject Root;
    // Bytes after the root object (padding of resources); kept so a rewrite loses nothing.
    TBytes Trailing;
};

// Reads a binary form stream item by item. All reads go through the cursor; a malformed
// stream raises EFormStreamError.
class TFormReader {
  public:
    // Reads the cursor's range from its position; faults raise the form unit's error, whatever
    // hook the cursor was made with, at offsets of the cursor's whole data.
    explicit TFormReader(rtl::TByteCursor cursor);
    explicit TFormReader(const TBytes& stream);

    size_t Position() const { return cursor_.Pos(); }
    void SetPosition(size_t pos) { cursor_.Seek(pos, "form stream"); }
    size_t Size() const { return cursor_.Size(); }
    const uint8_t* Data() const { return cursor_.Data(); }
    // The bytes from the position to the end.
    TBytes ReadRest() { return cursor_.ReadBytes(cursor_.Remaining(), "rest"); }

    void ReadSignature();
    TFormObjectHeader ReadObjectHeader();
    // True when the next byte ends a property, child, list or collection list.
    bool EndOfList();
    void ReadListEnd();
    AnsiString ReadPropName();

    TValueType NextValue();
    TValueType ReadValueType();
    // Reads the rest of a value after its type code (whole lists and collections included).
    TFormValue ReadValueBody(TValueType type);
    TFormValue ReadValue() { return ReadValueBody(ReadValueType()); }
    void SkipValue() { (void)ReadValue(); }
    // Scalar bodies, for callers that walk lists and collections themselves.
    int64_t ReadIntegerBody(TValueType type);
    AnsiString ReadShortString(const char* what);

    // Nesting of objects, lists and collections; raises past MaxFormNesting.
    void EnterNesting();
    void LeaveNesting() { --depth_; }

    // Reads properties up to and including the end of the property list.
    std::vector<TFormProperty> ReadProperties();
    // Reads the object at the position (header, properties, children).
    TFormObject ReadObject();

  private:
    [[noreturn]] void RaiseAt(const char16_t* fmt, const char* what);
    uint32_t ReadLength(const char* what, size_t unitSize);
    TFormValue ReadCollectionBody();

    rtl::TByteCursor cursor_;
    int depth_ = 0;
};

// Keeps a reader's nesting count right when a read raises.
class TFormNestingGuard {
  public:
    explicit TFormNestingGuard(TFormReader& r) : r_(r) { r_.EnterNesting(); }
    ~TFormNestingGuard() { r_.LeaveNesting(); }
    TFormNestingGuard(const TFormNestingGuard&) = delete;
    TFormNestingGuard& operator=(const TFormNestingGuard&) = delete;

  private:
    TFormReader& r_;
};

// Raises EFormStreamError when a writer has gone deeper than MaxFormNesting.
void CheckFormNesting(int depth);
// The cursor hook of every form reader: a form that ends inside WHAT.
[[noreturn]] void RaiseFormTruncated(const rtl::TReadFault& fault);

// What the first bytes of a stream begin with: the 16-bit resource header, or the binary
// form's signature ("TPF" is enough to tell it from a text form).
bool StartsWithResourceHeader(const uint8_t* head, size_t size);
bool StartsLikeBinaryForm(const uint8_t* head, size_t size);

// Writes a binary form stream item by item into a stream.
class TFormWriter {
  public:
    explicit TFormWriter(rtl::TStream& dest) : dest_(dest) {}

    void WriteSignature();
    void WriteObjectHeader(const TFormObjectHeader& header);
    void WritePropName(std::string_view name);
    void WriteListEnd() { WriteU8(vaNull); }
    void WriteValue(const TFormValue& value);
    void WriteProperty(const TFormProperty& prop);
    void WriteObject(const TFormObject& object);
    // Convenience writers that pick the stream's own encoding.
    void WriteInteger(int64_t v) { WriteValue(TFormValue::Integer(v)); }
    void WriteIdent(std::string_view name) { WriteValue(TFormValue::Ident(name)); }
    void WriteString(std::u16string_view text) { WriteValue(TFormValue::String(text)); }
    void WriteWideString(std::u16string_view text) { WriteValue(TFormValue::WideText(text)); }
    void WriteRaw(const void* data, size_t size);
    void WriteU8(uint8_t v) { WriteRaw(&v, 1); }

  private:
    void WriteShortString(std::string_view s, const char16_t* what);
    void WriteLength(size_t n, const char16_t* what);
    void WriteValueAt(const TFormValue& value, int depth);
    void WritePropertiesAt(const std::vector<TFormProperty>& props, int depth);
    void WriteObjectAt(const TFormObject& object, int depth);

    rtl::TStream& dest_;
};

// Tree level.
TFormObject ReadBinaryForm(const TBytes& stream);     // signature, root; nothing after
TBytes WriteBinaryForm(const TFormObject& root);      // signature, root
TFormDocument ReadFormDocument(const TBytes& stream); // binary or resource-headed
TBytes WriteFormDocument(const TFormDocument& document);
// The resource header at the cursor; leaves the cursor at the form data and returns its size.
TFormResourceHeader ReadFormResourceHeader(rtl::TByteCursor& cursor, uint32_t& dataSize);
// The form data behind the resource header of a whole resource-headed stream.
TBytes FormResourceData(const TBytes& stream);
TBytes FormResourceHeaderBytes(const TFormResourceHeader& header, uint32_t dataSize);

// Text form. The text is written as ASCII with CR LF line ends; characters outside
// 0x20..0x7F are written as #codes. Reading accepts UTF-8 text and LF or CR LF.
std::string FormObjectToText(const TFormObject& root);
TFormObject FormObjectFromText(std::string_view text);
// The text-form quoting of a string: runs of 0x20..0x7F except the apostrophe between
// apostrophes, every other character as "#" and its decimal code; '' for the empty string.
std::string QuoteFormString(std::u16string_view text);
// The text of a float as the converter writes it (shortest text that reads back exactly).
std::string FormFloatText(long double v);

// The platform's converters over streams: they read from the input's position to its end
// and write at the output's position.
void ObjectBinaryToText(rtl::TStream& input, rtl::TStream& output);
void ObjectTextToBinary(rtl::TStream& input, rtl::TStream& output);
void ObjectResourceToText(rtl::TStream& input, rtl::TStream& output);
void ObjectTextToResource(rtl::TStream& input, rtl::TStream& output);

} // namespace vcl
