#pragma once
// The editor's program-wide state and the small routines that several parts of the editor
// share: the translatable core of a text, format-specifier signatures and text files whose
// encoding comes from their byte-order mark.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Types.h"

namespace lexibench {

using rtl::UnicodeString;

// ---- The translatable core of a text and format signatures.

// The one-character tokens that may surround a translatable core, in the order they are tried.
inline constexpr int TokenCount = 23;
using TTokenTable = std::array<UnicodeString, TokenCount>;
const TTokenTable& Tokens();

// The 1-based bounds of Text without the punctuation, blanks, digits and format specifiers at
// its two ends. Tokens never shorten the core below two characters; a format specifier can
// empty it (Last below First).
void GetTranslatableBounds(std::u16string_view Text, int& First, int& Last);
// The characters First to Last of GetTranslatableBounds; empty when Last is below First.
UnicodeString ExtractTranslatablePart(std::u16string_view Text);
// Equal for two texts exactly when they use the same format specifiers (flags, widths and
// precisions included) in the same order.
UnicodeString GetFormatSignature(std::u16string_view Text);

// ---- Text files.

// The codes of the encodings a text file is read in; the export's "Save as" choices use them.
inline constexpr int EncodingAnsi = 0;
inline constexpr int EncodingUnicode = 1;
inline constexpr int EncodingUtf8 = 2;

// Loads a text file into List by its byte-order mark: FF FE is UTF-16 (little-endian, every
// character 0 read as a blank), EF BB BF is UTF-8, anything else is ANSI text in CodePage
// (0: the system's). Encoding receives the code. False only when the file does not exist;
// read errors of an existing file are raised.
bool LoadTextFileDetectEncoding(const UnicodeString& FileName, rtl::TStrings& List, int CodePage,
                                int& Encoding);

} // namespace lexibench
