#pragma once
// What every unit of the run-time library shares: compact strings (the length-prefixed text of
// every binary format of the system), the default form-property and substitution rules, small
// text and file routines, the message of several differently-fonted pieces, and the version
// record of the system.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rtl/ByteCursor.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Module.h"

namespace idiomatix {

using rtl::AnsiString;
using rtl::TBytes;
using rtl::TStream;
using rtl::UnicodeString;

using rtl::Exception;
RTL_DECLARE_EXCEPTION(EIdiomatixError, Exception);

// Raised instead of writing a length prefix that the format version cannot hold.
inline constexpr const char16_t* SStringTooLong = u"String too long for the file format";
// Raised by PowerOf2 for a power that does not fit an Integer.
inline constexpr const char16_t* SRangeError = u"Range check error";

class TLocLangProps : public rtl::TObject {};

// Progress of a synchronisation: a file name at the start of a step (IsBegining), its result
// at the end ("Ok" for success).
using TSyncProc = std::function<void(const UnicodeString& Param, bool IsBegining)>;

enum TSortOrder : uint8_t { soNone = 0, soAsc = 1, soDsc = 2 };

// UTF-8 whose preamble is empty: text saved with it has no byte-order mark.
class TUTF8EncodingNoBOM {
  public:
    TBytes Preamble() const { return {}; }
    TBytes GetBytes(std::u16string_view text) const;
    UnicodeString GetString(const TBytes& bytes) const;
};

inline constexpr uint32_t EnglishLocale = 0x0409;
inline constexpr uint16_t EnglishLangID = 9;
// Read and written through the on-the-fly object.
extern bool AsciiDfmStrings;

// The system's version record, filled once at start-up by InitPlatformId.
extern int Win32Platform;
extern int Win32MajorVersion;
extern int Win32MinorVersion;
extern int Win32BuildNumber;
extern UnicodeString Win32CSDVersion;

// ---- Compact strings
// The prefix holds the length in characters. Version V up to 5: a 16-bit word. From 6 on:
// below 128 one byte; below 16384 two bytes (low 7 bits with bit 7 set, then the rest);
// otherwise two such bytes and a 16-bit word of bits 14 and up (at most 2^30 - 1).
// An 8-bit string is followed by its bytes, a UTF-16 string by its code units.
// A read checks the length against the bytes left before it allocates; a write raises when the
// version cannot hold the length. The prefix is decoded in one place, through the cursor: a
// cursor read raises the cursor's own error (the reading unit's), a stream read raises the
// stream's read error for a cut prefix and "Invalid file format" for text beyond the end.

// The longest length that version V can write.
constexpr uint32_t MaxMyStrLength(uint16_t V) {
    return V <= 5 ? 0xFFFFu : (1u << 30) - 1;
}

uint32_t ReadMyStrLength(rtl::TByteCursor& C, uint16_t V);
AnsiString ReadMyAnsiStr(rtl::TByteCursor& C, uint16_t V);
UnicodeString ReadMyWideStr(rtl::TByteCursor& C, uint16_t V);
uint32_t ReadMyStrLength(TStream& Stream, uint16_t V);
void WriteMyStrLength(TStream& Stream, uint32_t Len, uint16_t V);
void LoadMyAnsiStrFromStream(TStream& Stream, AnsiString& S, uint16_t V);
AnsiString ReadMyAnsiStrFromStream(TStream& Stream, uint16_t V);
void LoadMyWideStrFromStream(TStream& Stream, UnicodeString& S, uint16_t V);
UnicodeString ReadMyWideStrFromStream(TStream& Stream, uint16_t V);
void SaveMyAnsiStrToStream(TStream& Stream, const AnsiString& S, uint16_t V);
void SaveMyWideStrToStream(TStream& Stream, const UnicodeString& S, uint16_t V);
// S converted to the system's ANSI code page first.
void SaveMyAnsiStrToStream(TStream& Stream, const UnicodeString& S, uint16_t V);

// ---- Text and file routines

// The display name of a library folder: "Name" of section "Common" in the "lib.ini" of the
// folder of Path, else the folder's own name.
UnicodeString GetLibDisplayName(const UnicodeString& Path);
// S as one grid cell: unchanged without CR LF; otherwise its first 255 characters with every
// CR LF turned into "; ".
UnicodeString GetCellValue(const UnicodeString& S);
// 2 to the power N, exact; 0 for a negative N; raises ERangeError above 30.
int PowerOf2(int N);
inline int Min(int A, int B) {
    return A < B ? A : B;
}
inline int Max(int A, int B) {
    return A > B ? A : B;
}

// With UTF8 the file is read as UTF-8 (a UTF-8 byte-order mark is skipped); when it is not
// valid UTF-8 or gives an empty text it is read again in the system's ANSI code page.
// Without UTF8 it is read in the ANSI code page.
void LoadStringsFromFile(rtl::TStrings& Strings, const UnicodeString& FileName, bool UTF8);
// UTF-8 without byte-order mark, or the ANSI code page; the file is replaced atomically.
void SaveStringsToFile(const rtl::TStrings& Strings, const UnicodeString& FileName, bool UTF8);
// Sets Stream's size to the file's and reads the file from its start in chunks of at most
// LoadFileChunkSize bytes; a read that brings nothing raises EReadError with the system's text.
inline constexpr int64_t LoadFileChunkSize = 0x500000;
void LoadFileToMemoryStream(rtl::TMemoryStream& Stream, rtl::TFileStream& FileStream);

// Clear the list and add the rules a new project starts with.
void LoadDefaultPropRules(rtl::TStrings& Rules);
void LoadDefaultSubstProps(rtl::TStrings& Props);

// ---- System routines

void InitPlatformId();
// The running system's version is at least AMajor.AMinor.
bool CheckWin32Version(int AMajor, int AMinor);

// A run-time package of the platform: the module exports "@GetPackageInfoTable". Never raises:
// a module that is not one, or whose export table is damaged, is not a package.
bool IsPackage(win::HMODULE Module);

using THandle = uintptr_t;
// The module list of a process through the psapi library bound at run time. This platform has
// no such library, so the answer is the one for a missing library: false, nothing filled in.
bool PsAPIEnumProcessModules(THandle hProcess, win::HMODULE* lphModule, uint32_t cb,
                             uint32_t& cbNeeded);

// Shows one message made of Lines, each line a piece in its own font (Fonts[i]; nullptr or a
// missing entry keeps the dialog's font). The first piece takes the whole font, later pieces
// its name and character set. Asked through the question handler; the answer is dropped.
// Nothing is shown for an empty Lines.
void VShowMsgDlg(const rtl::TStringList& Lines, const std::vector<const vcl::TMsgFont*>& Fonts,
                 const rtl::TObject* Unused, vcl::TMsgDlgType DlgType, vcl::TMsgDlgButtons Buttons);
// The question VShowMsgDlg asks.
vcl::TQuestion BuildPiecesQuestion(const rtl::TStringList& Lines,
                                   const std::vector<const vcl::TMsgFont*>& Fonts,
                                   vcl::TMsgDlgType DlgType, vcl::TMsgDlgButtons Buttons);

} // namespace idiomatix
