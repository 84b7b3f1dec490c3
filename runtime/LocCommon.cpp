/*
 * Implements the length-prefixed strings and the small text, file, version and message helpers
 * that the library shares. The string routines go through ReadMyStrLength and WriteMyStrLength, so
 * the prefix layout has one decoder and one encoder, and a string must be read with a V from the
 * same side of the 5/6 boundary as it was written with. A static object near the end fills the
 * Win32 variables at start-up, and CheckWin32Version compares against them.
 */
#include "runtime/LocCommon.h"

#include <algorithm>
#include <cerrno>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "runtime/LocConst.h"
#include "vprocs/VLocales.h"
#include "vprocs/VStrings.h"

namespace idiomatix {

bool AsciiDfmStrings = false;

// These stay zero until InitPlatformId runs, so an initialiser that runs earlier would see version
// 0.0.
int Win32Platform = 0;
int Win32MajorVersion = 0;
int Win32MinorVersion = 0;
int Win32BuildNumber = 0;
UnicodeString Win32CSDVersion;

// ---- TUTF8EncodingNoBOM

TBytes TUTF8EncodingNoBOM::GetBytes(std::u16string_view text) const {
    const std::string utf8 = rtl::UnicodeToUtf8(text);
    return TBytes(utf8.begin(), utf8.end());
}

UnicodeString TUTF8EncodingNoBOM::GetString(const TBytes& bytes) const {
    return rtl::Utf8ToUnicode(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// ---- Compact strings

namespace {

[[noreturn]] void RaiseInvalidFormat() {
    throw EIdiomatixError(ErrInvalidFileFormat);
}

// Raises unless Count units of UnitSize bytes are still in the stream.
void CheckBytesLeft(TStream& stream, uint64_t count, uint64_t unitSize) {
    // A position beyond the end makes this negative, which has to be caught before the cast to
    // unsigned. Dividing the bytes left, instead of multiplying count, cannot overflow: with 7
    // bytes left and units of 2, three units fit and a count of 4 raises.
    const int64_t left = stream.Size() - stream.Position();
    if (left < 0 || count > uint64_t(left) / unitSize)
        RaiseInvalidFormat();
}

// Handed to the cursor in the stream form of ReadMyStrLength, so that a prefix cut by the end of
// the stream surfaces as a stream read error.
[[noreturn]] void RaiseStreamRead(const rtl::TReadFault&) {
    throw rtl::EReadError(rtl::SReadError);
}

// The longest prefix: two bytes and a word.
constexpr size_t MaxMyStrPrefix = 4;

} // namespace

uint32_t ReadMyStrLength(rtl::TByteCursor& C, uint16_t V) {
    if (V <= 5)
        return C.U16("string length");
    const uint8_t b1 = C.U8("string length");
    // A clear top bit ends the prefix. Length 300 is stored as AC 02: AC gives 44 and has its top
    // bit set, 02 adds 2 * 128.
    if (!(b1 & 0x80))
        return b1;
    const uint8_t b2 = C.U8("string length");
    if (!(b2 & 0x80))
        return uint32_t(b1 & 0x7F) + (uint32_t(b2) << 7);
    const uint16_t w = C.U16("string length");
    // The three parts hold 7, 7 and 16 bits, so the sum stays within 30 bits. Length 100000 is A0
    // 8D and the word 6: 32 + 13 * 128 + 6 * 16384.
    return uint32_t(b1 & 0x7F) + (uint32_t(b2 & 0x7F) << 7) + (uint32_t(w) << 14);
}

AnsiString ReadMyAnsiStr(rtl::TByteCursor& C, uint16_t V) {
    const uint32_t n = ReadMyStrLength(C, V);
    const uint8_t* p = C.Bytes(n, "string");
    return AnsiString(reinterpret_cast<const char*>(p), n);
}

UnicodeString ReadMyWideStr(rtl::TByteCursor& C, uint16_t V) {
    return C.Utf16(ReadMyStrLength(C, V), "string");
}

uint32_t ReadMyStrLength(TStream& Stream, uint16_t V) {
    uint8_t prefix[MaxMyStrPrefix];
    const int64_t start = Stream.Position();
    // The size of the prefix is unknown until its first bytes are seen, so the longest one is read
    // ahead and the surplus given back below. Fewer than four bytes are fine near the end of the
    // stream, as long as the prefix itself is complete.
    const int64_t got = Stream.Read(prefix, sizeof prefix);
    // A negative read result becomes an empty cursor, which then raises on its first access.
    rtl::TByteCursor c(prefix, size_t(std::max<int64_t>(got, 0)), RaiseStreamRead);
    uint32_t n = 0;
    try {
        n = ReadMyStrLength(c, V);
    } catch (...) {
        // A failed decode leaves the stream after the bytes that were read, not at the start of
        // the prefix.
        Stream.SetPosition(start + std::max<int64_t>(got, 0));
        throw;
    }
    // Steps back to the first byte of the text. A one-byte prefix at position 10 may have moved
    // the stream to 14, and this sets it to 11.
    Stream.SetPosition(start + int64_t(c.Pos()));
    return n;
}

void WriteMyStrLength(TStream& Stream, uint32_t Len, uint16_t V) {
    // Tested before anything is written, so a refused length leaves the stream as it was.
    if (Len > MaxMyStrLength(V))
        throw EIdiomatixError(SStringTooLong);
    if (V <= 5) {
        Stream.WriteU16(uint16_t(Len));
    } else if (Len < 0x80) {
        Stream.WriteU8(uint8_t(Len));
    } else if (Len < 0x4000) {
        const uint8_t b[2] = {uint8_t((Len & 0x7F) | 0x80), uint8_t(Len >> 7)};
        Stream.WriteBuffer(b, 2);
    } else {
        // Len is below 2^30 here, so the shifted value fits the word without loss.
        const uint16_t w = uint16_t((Len >> 14) & 0xFFFF);
        // The word goes out low byte first, after two bytes whose top bits tell the reader to go
        // on.
        const uint8_t b[4] = {uint8_t((Len & 0x7F) | 0x80), uint8_t(((Len >> 7) & 0x7F) | 0x80),
                              uint8_t(w & 0xFF), uint8_t(w >> 8)};
        Stream.WriteBuffer(b, 4);
    }
}

void LoadMyAnsiStrFromStream(TStream& Stream, AnsiString& S, uint16_t V) {
    const uint32_t n = ReadMyStrLength(Stream, V);
    CheckBytesLeft(Stream, n, 1);
    AnsiString s(n, '\0');
    Stream.ReadBuffer(s.data(), n);
    // S is replaced only after the whole text has been read, so an exception leaves the caller's
    // string unchanged.
    S = std::move(s);
}

AnsiString ReadMyAnsiStrFromStream(TStream& Stream, uint16_t V) {
    AnsiString s;
    LoadMyAnsiStrFromStream(Stream, s, V);
    return s;
}

void LoadMyWideStrFromStream(TStream& Stream, UnicodeString& S, uint16_t V) {
    const uint32_t n = ReadMyStrLength(Stream, V);
    CheckBytesLeft(Stream, n, 2);
    UnicodeString s(n, u'\0');
    // The prefix counts UTF-16 code units, hence two bytes for each.
    Stream.ReadBuffer(s.data(), int64_t(n) * 2);
    S = std::move(s);
}

UnicodeString ReadMyWideStrFromStream(TStream& Stream, uint16_t V) {
    UnicodeString s;
    LoadMyWideStrFromStream(Stream, s, V);
    return s;
}

void SaveMyAnsiStrToStream(TStream& Stream, const AnsiString& S, uint16_t V) {
    // The full size is tested before it is narrowed to 32 bits. Otherwise a size of 2^32 + 5 would
    // pass the check in WriteMyStrLength as 5.
    if (S.size() > MaxMyStrLength(V))
        throw EIdiomatixError(SStringTooLong);
    WriteMyStrLength(Stream, uint32_t(S.size()), V);
    Stream.WriteBuffer(S.data(), int64_t(S.size()));
}

void SaveMyWideStrToStream(TStream& Stream, const UnicodeString& S, uint16_t V) {
    // The limit applies to code units, so version 5 can hold 65535 of them, which is 131070 bytes
    // of text.
    if (S.size() > MaxMyStrLength(V))
        throw EIdiomatixError(SStringTooLong);
    WriteMyStrLength(Stream, uint32_t(S.size()), V);
    Stream.WriteBuffer(S.data(), int64_t(S.size()) * 2);
}

// ---- Text in the system's ANSI code page

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence.
bool IsValidUtf8(const uint8_t* p, size_t n) {
    size_t i = 0;
    while (i < n) {
        const uint8_t b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        uint32_t cp;
        // The lead byte tells how many continuation bytes follow and supplies the top bits of the
        // code point.
        if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07;
        } else {
            // A continuation byte without a lead, or a byte from F8 up, cannot start a sequence.
            return false;
        }
        // Since i is below n, the subtraction cannot wrap, and the loop below stays inside the
        // buffer.
        if (extra > n - i - 1)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (p[i + k] & 0x3F);
        }
        // Indexed by the number of continuation bytes: the smallest code point that needs that
        // many. C0 AF decodes to 2F, which is below 80, so it is rejected as overlong.
        static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

} // namespace

void SaveMyAnsiStrToStream(TStream& Stream, const UnicodeString& S, uint16_t V) {
    // The prefix written counts the converted bytes, which can differ from the number of
    // characters in S.
    SaveMyAnsiStrToStream(Stream, vprocs::WideToStrByCodePage(S, 0), V);
}

void LoadStringsFromFile(rtl::TStrings& Strings, const UnicodeString& FileName, bool UTF8) {
    const TBytes bytes = rtl::ReadFileBytes(FileName);
    if (UTF8) {
        const size_t bom =
            bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
        // The strict check chooses the encoding. An E9 followed by a space, as a single-byte code
        // page may hold, announces two continuation bytes that are not there, so the file goes to
        // the ANSI branch.
        if (IsValidUtf8(bytes.data() + bom, bytes.size() - bom)) {
            const UnicodeString text = rtl::Utf8ToUnicode(std::string_view(
                reinterpret_cast<const char*>(bytes.data()) + bom, bytes.size() - bom));
            if (!text.empty()) {
                Strings.SetText(text);
                return;
            }
        }
    }
    Strings.SetText(vprocs::StrToWideByCodePage(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0));
}

void SaveStringsToFile(const rtl::TStrings& Strings, const UnicodeString& FileName, bool UTF8) {
    if (UTF8) {
        const TUTF8EncodingNoBOM encoding;
        TBytes bytes = encoding.Preamble();
        // The text is converted completely before the file is touched, here and in the ANSI
        // branch, so a failed conversion leaves the old file in place.
        const TBytes text = encoding.GetBytes(Strings.Text());
        bytes.insert(bytes.end(), text.begin(), text.end());
        rtl::WriteFileAtomic(FileName, bytes);
        return;
    }
    const AnsiString bytes = vprocs::WideToStrByCodePage(Strings.Text(), 0);
    rtl::WriteFileAtomic(FileName, bytes.data(), bytes.size());
}

// ---- Text and file routines

UnicodeString GetLibDisplayName(const UnicodeString& Path) {
    UnicodeString dir = rtl::ExtractFilePath(Path);
    UnicodeString name;
    // With an empty dir this would name a file in the current directory, which is why dir is
    // tested before the file is looked up.
    const UnicodeString iniName = dir + u"lib.ini";
    // INI values keep their blanks; a display name does not.
    if (!dir.empty() && rtl::FileExists(iniName))
        name = rtl::Trim(rtl::TMemIniFile(iniName).ReadString(u"Common", u"Name", {}));
    if (!name.empty())
        return name;
    // Without dropping the closing delimiter the scan below would stop at once and return an empty
    // name. "Libs\Foo\" becomes "Libs\Foo", and the scan then stops before "Foo".
    if (!dir.empty() && rtl::IsPathDelimiter(dir.back()))
        dir.pop_back();
    size_t last = dir.size();
    while (last > 0 && !rtl::IsPathDelimiter(dir[last - 1]))
        --last;
    return dir.substr(last);
}

UnicodeString GetCellValue(const UnicodeString& S) {
    // Only the pair counts as a line break, so a text with lone CR or LF characters comes back
    // whole, whatever its length.
    if (S.find(u"\r\n") == UnicodeString::npos)
        return S;
    // The cut comes first, and the replacement is as long as the pair it replaces, so the result
    // stays within 255 characters.
    return vprocs::ReplaceStr(rtl::Copy(S, 1, 255), u"\r\n", u"; ");
}

int PowerOf2(int N) {
    if (N < 0)
        return 0;
    // 1 << 30 is 1073741824, the largest power of two that a 32-bit int can hold.
    if (N > 30)
        throw rtl::ERangeError(SRangeError);
    return 1 << N;
}

void LoadFileToMemoryStream(rtl::TMemoryStream& Stream, rtl::TFileStream& FileStream) {
    const int64_t size = FileStream.Size();
    // The buffer must have its full size before the loop writes into it at an offset.
    Stream.SetSize(size);
    FileStream.SetPosition(0);
    int64_t done = 0;
    // A read may bring less than was asked for, so progress follows the returned count. With full
    // reads, 12000000 bytes arrive as 5242880, 5242880 and 1514240; an empty file skips the loop.
    while (done < size) {
        // Cleared so that a non-zero value afterwards belongs to this read. Zero means the file
        // ended early, and the general read error is raised.
        errno = 0;
        const int64_t n =
            FileStream.Read(Stream.Memory() + done, std::min(size - done, LoadFileChunkSize));
        if (n <= 0) {
            const int error = errno;
            throw rtl::EReadError(error ? rtl::SysErrorMessage(error)
                                        : UnicodeString(rtl::SReadError));
        }
        done += n;
    }
    Stream.SetPosition(0);
}

void LoadDefaultPropRules(rtl::TStrings& Rules) {
    Rules.Clear();
    for (const char16_t* rule :
         {u"+.Caption", u"+.Hint", u"+.Header", u"+.DisplayLabel", u"+.ReportTitle", u"+.Text",
          u"+.Title.Caption", u"+.Items.Strings", u"+.Lines.Strings", u"+.Hints.Strings",
          u"+.EditLabel.Caption", u"+.Values"})
        Rules.Add(rule);
}

void LoadDefaultSubstProps(rtl::TStrings& Props) {
    Props.Clear();
    Props.Add(u"T*Field:FieldName-DisplayLabel");
    Props.Add(u"TDBGrid.Columns[*]:FieldName-Title.Caption");
}

// ---- System routines

namespace {

struct TOSVersionRecord {
    int Platform, Major, Minor, Build;
    const char16_t* CSDVersion;
};

// The system this library runs on presents itself as Windows NT 10.0 without a service pack.
constexpr TOSVersionRecord kOSVersion = {2, 10, 0, 19045, u""};

// Runs InitPlatformId once per process and clears the service-pack text at the end.
struct TUnitLifetime {
    TUnitLifetime() {
        if (initCount++ == 0)
            InitPlatformId();
    }
    ~TUnitLifetime() {
        if (--initCount == 0)
            Win32CSDVersion.clear();
    }
    static int initCount;
};
int TUnitLifetime::initCount = 0;
// Must stay below Win32CSDVersion in this file: objects are constructed in order of definition and
// destroyed in reverse, so the string exists whenever the constructor or destructor here uses it.
TUnitLifetime unitLifetime;

} // namespace

void InitPlatformId() {
    Win32Platform = kOSVersion.Platform;
    Win32MajorVersion = kOSVersion.Major;
    Win32MinorVersion = kOSVersion.Minor;
    Win32BuildNumber = kOSVersion.Build;
    Win32CSDVersion = kOSVersion.CSDVersion;
}

bool CheckWin32Version(int AMajor, int AMinor) {
    // The minor number matters only when the major ones are equal: 10.0 satisfies 6.1 but not
    // 10.1.
    return Win32MajorVersion > AMajor ||
           (Win32MajorVersion == AMajor && Win32MinorVersion >= AMinor);
}

bool IsPackage(win::HMODULE Module) {
    return win::GetProcAddress(Module, "@GetPackageInfoTable") != nullptr;
}

bool PsAPIEnumProcessModules(THandle /*hProcess*/, win::HMODULE* /*lphModule*/, uint32_t /*cb*/,
                             uint32_t& /*cbNeeded*/) {
    return false;
}

vcl::TQuestion BuildPiecesQuestion(const rtl::TStringList& Lines,
                                   const std::vector<const vcl::TMsgFont*>& Fonts,
                                   vcl::TMsgDlgType DlgType, vcl::TMsgDlgButtons Buttons) {
    vcl::TQuestion q;
    q.DlgType = DlgType;
    q.Buttons = Buttons;
    q.DefaultButton = vcl::DefaultButtonOf(Buttons);
    for (int i = 0; i < Lines.Count(); ++i) {
        // The lines are joined without a separator, so "a" and "b" give "ab".
        q.Text += Lines.Ref(i);
        vcl::TMsgPiece piece;
        // The pieces are named "Message", "Message1", "Message2" and so on.
        piece.Name = i == 0 ? UnicodeString(u"Message") : u"Message" + rtl::IntToStr(i);
        piece.Text = Lines.Ref(i);
        // Fonts may be shorter than Lines; an index beyond its end counts as no font.
        const vcl::TMsgFont* font = size_t(i) < Fonts.size() ? Fonts[size_t(i)] : nullptr;
        piece.HasFont = font != nullptr;
        if (font && i == 0) {
            piece.Font = *font;
        } else if (font) {
            // A later piece is in the dialog's font with the name and character set of its own.
            piece.Font.Name = font->Name;
            piece.Font.Charset = font->Charset;
        }
        q.Pieces.push_back(std::move(piece));
    }
    return q;
}

void VShowMsgDlg(const rtl::TStringList& Lines, const std::vector<const vcl::TMsgFont*>& Fonts,
                 const rtl::TObject* /*Unused*/, vcl::TMsgDlgType DlgType,
                 vcl::TMsgDlgButtons Buttons) {
    if (Lines.Count() == 0)
        return;
    vcl::Ask(BuildPiecesQuestion(Lines, Fonts, DlgType, Buttons));
}

} // namespace idiomatix
