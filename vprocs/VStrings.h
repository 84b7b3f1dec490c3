#pragma once
// Free routines for text: character classes, searching, splitting and tokens, number texts,
// file names, Pascal-style and C-style quoting, sections of line lists and wildcard matching.
// Positions are 1-based; 0 means not found. Text is UTF-16 unless a routine says ANSI.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"

namespace rtl {
class TStrings;
}

namespace vprocs {

using rtl::AnsiString;
using rtl::UnicodeString;
using rtl::WideChar;

class EVStringsError : public rtl::Exception {
  public:
    using rtl::Exception::Exception;
};

inline constexpr const char16_t* SNotHexDigit = u"%s is not a hex digit";
inline constexpr const char16_t* SNotOctDigit = u"%s is not an oct digit";
inline constexpr const char16_t* SNumberOutOfRange = u"%s is out of range";
inline constexpr const char16_t* SNotACharacter = u"\"%s\" not a character";

// Character classes. A space is exactly tab, LF, CR or blank.
bool IsSpace(char C);
bool IsSpace(WideChar C);
bool IsDigit(char C);
bool IsDigit(WideChar C);
bool IsOctDigit(WideChar C);
bool IsHexDigit(char C);
bool IsHexDigit(WideChar C);
// Digits, A-Z, a-z, "_" and the grave accent.
bool IsAlpha(WideChar C);
// C occurs in the token delimiters set by SetTokenDelimiters.
bool IsDelimiter(WideChar C);

// Searching and comparing.
// An empty Sub is found at 1 in any non-empty S; nothing is found in an empty S.
int FirstPos(std::u16string_view Sub, std::u16string_view S);
// The N-th occurrence (overlapping ones count) starting at Start or later.
int XPos(std::u16string_view SubStr, std::u16string_view S, int Start, int N);
// The same backwards from Start (-1 or beyond the end: from the end).
int BXPos(std::u16string_view SubStr, std::u16string_view S, int Start, int N);
// FirstPos ignoring case (the system's lower-casing).
int CPos(std::u16string_view SubStr, std::u16string_view S);
bool StartsWith(std::u16string_view Start, std::u16string_view S);
bool XStartsWith(std::u16string_view Start, std::u16string_view S, bool CaseSensitive);
// The tail of S compared with End by the locale, ignoring case.
bool EndsBy(std::u16string_view End, std::u16string_view S);
// Every occurrence of OldPattern, left to right, without overlaps.
UnicodeString ReplaceStr(std::u16string_view S, std::u16string_view OldPattern,
                         std::u16string_view NewPattern);
// Index of the first line equal to S with A-Z folded; -1 when none.
int IndexOfString(const rtl::TStrings& List, std::u16string_view S);
// S equals an entry by the locale's comparison ignoring case; the bytes are taken as
// single-byte characters.
bool StrInListA(std::string_view S, std::span<const AnsiString> List);
bool StrInListA(std::string_view S, std::initializer_list<AnsiString> List);
// A byte A-Z, a-z or from 128 up.
bool AlphaExists(std::string_view S);
// A character outside 32-64, 91-96 and 123-126.
bool AlphaExists(std::u16string_view S);
// The first occurrence of Word is not joined to an IsAlpha character on either side.
bool WholeWordExists(std::u16string_view S, std::u16string_view Word);

// Number texts.
bool IsNumber(std::u16string_view S);
// StrToInt succeeds; only its conversion error counts as false.
bool IsInteger(std::u16string_view S);
bool IsFloat(std::u16string_view S);
// 0 for a blank text, else StrToInt of S as given (its conversion error passes).
int32_t XStrToInt(std::u16string_view S);
// StrToInt / StrToFloat of S trimmed; 0 for an empty text and on any error.
int32_t ZStrToInt(std::u16string_view S);
double ZStrToFloat(std::u16string_view S);
// Plain digits, no sign or prefix; "" gives 0. A value beyond 32 bits raises
// EVStringsError (SNumberOutOfRange); eight hexadecimal digits give the full bit pattern.
int32_t HexToInt(std::u16string_view S);
int32_t OctToInt(std::u16string_view S);

// Splitting and tokens.
// Text before / behind the first Sep, trimmed; S unchanged when Sep does not occur.
UnicodeString GetBeforeSep(std::u16string_view Sep, std::u16string_view S);
UnicodeString GetAfterSep(std::u16string_view Sep, std::u16string_view S);
// Name before the separator, Value from the character behind its first character.
void GetNameAndValueSep(std::u16string_view Sep, std::u16string_view S, UnicodeString& Name,
                        UnicodeString& Value);
// The delimiters are one text shared by the process (main thread only).
void SetTokenDelimiters(std::u16string_view Delimiters);
// Cuts the first token off S: a run of delimiters, or a word up to a space or delimiter.
UnicodeString GetToken(UnicodeString& S);
// Splits S at Sep outside Quote-quoted parts; each piece trimmed and read by UnquotedString.
void ComposeText(std::u16string_view S, WideChar Sep, WideChar Quote, rtl::TStrings& List);
// Every line through QuotedString, joined by Sep.
UnicodeString JoinText(const rtl::TStrings& List, WideChar Sep, WideChar Quote);
UnicodeString ConcatWChar(std::u16string_view S, WideChar C);
// Without tab, LF, CR and blank at both ends.
AnsiString AnsiTrim(std::string_view S);

// File names. "\" is the separator written; "\" and "/" are both recognised.
UnicodeString ConcPath(std::u16string_view Path, std::u16string_view Name);
UnicodeString AddBackslash(std::u16string_view Path);
UnicodeString ConcNames(std::u16string_view A, std::u16string_view B);
// Without everything from the first "." of the last component.
UnicodeString OnlyFileName(std::u16string_view FileName);
UnicodeString ChangeExt(std::u16string_view FileName, std::u16string_view NewExt);
// From the first "." anywhere (folders included) to the end.
UnicodeString GetExt(std::u16string_view FileName);

// Pascal-style literals: 'a'#10'b'.
UnicodeString QuotedString(std::u16string_view S, WideChar Quote);
// Reads a Pascal-style literal back; a text that is not one comes back unchanged. A character
// code that is not a character raises rtl::Exception (SNotACharacter).
UnicodeString UnquotedString(std::u16string_view S, WideChar Quote);
// C-style escaping. Control characters without a letter escape are written as three octal
// digits, so the reader never takes a following digit into the escape.
UnicodeString EscapeCString(std::u16string_view S, bool PlainSingleQuote, bool AddQuotes);
// The named C escape of C (\a \b \t \n \v \f \r and \\), nullptr for a character without one.
const char16_t* NamedCEscape(WideChar C);
// Reads one character of a C literal at Pos and moves Pos behind it. A Pos outside S gives
// character 0 and moves Pos by one.
WideChar UnescapeCString(std::u16string_view S, int& Pos);
// The unescaped content of a double-quoted C literal; S unchanged when it has no quote.
UnicodeString UnquotedCString(std::u16string_view S);

// Line lists and others.
// Lines of section "[Section]" that are not blank; the index of the last line examined
// (Count - 1 when the section is missing).
int ReadSLSectionValues(const rtl::TStrings& Strings, std::u16string_view Section,
                        rtl::TStrings& Values);
// "*" and "?" wildcards; a final "?" may stand for nothing; "*" directly followed by another
// wildcard never matches.
bool FitToTemplate(std::u16string_view S, std::u16string_view Template, bool CaseSensitive);
// Every lone CR or LF becomes CR LF.
UnicodeString NormalizeLineBreaks(std::u16string_view S);

// For the wizard.
// First character upper case, the rest lower case: "Vstrings".
UnicodeString CapitalizeFirst(std::u16string_view S);
// A double-quoted literal that both the C++ compiler and the resource compiler read back as
// S (the double quote as \042, other control characters as octal escapes).
UnicodeString QuotedCString(std::u16string_view S);
// ForResourceScript true: as QuotedCString; false: a C++ literal writing the double quote
// as \".
UnicodeString QuotedCStringEx(std::u16string_view S, bool ForResourceScript);
// C added on the left up to Len characters; a longer S stays as it is.
UnicodeString Padl(std::u16string_view S, int Len, WideChar C);
// S without any C.
UnicodeString EraseSymbol(std::u16string_view S, WideChar C);

// Tool-side routines.
// The N-th occurrence (overlapping ones count).
int PosNum(std::u16string_view SubStr, std::u16string_view S, int N);
// XPos ignoring case.
int CXPos(std::u16string_view SubStr, std::u16string_view S, int Start, int Occurrence);
UnicodeString XReplaceStr(std::u16string_view S, std::u16string_view OldPattern,
                          std::u16string_view NewPattern, bool CaseSensitive);
int CharCount(std::u16string_view S, WideChar C);
UnicodeString BoolToStr(bool B);
// False for "", "0" and "false" (any case).
bool XStrToBool(std::u16string_view S);
// False for "0" and "false" (any case); true for "".
bool NStrToBool(std::u16string_view S);
// Inserts S into line LineIndex before character Position (clipped to the line).
void InsertToStrings(rtl::TStrings& SL, int LineIndex, int Position, std::u16string_view S);
// Deletes from (StartLine, StartPos) up to, not including, (EndLine, EndPos). A reversed
// range does nothing.
void DeleteFromStrings(rtl::TStrings& SL, int StartLine, int StartPos, int EndLine, int EndPos);
// Header line of "[Section]" from line Start on, then once more from line 0; -1 when absent.
int XGetSLSectionIndex(int Start, const rtl::TStrings& SL, std::u16string_view Section);
// As ReadSLSectionValues, searching as XGetSLSectionIndex; Start when the section is absent.
int XReadSLSectionValues(int Start, const rtl::TStrings& SL, std::u16string_view Section,
                         rtl::TStrings& Values);

} // namespace vprocs
