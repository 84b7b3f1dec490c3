#pragma once
// Source files as the compiler reads them: the text's encoding (UTF-8 with or without
// byte-order mark, UTF-16, or the system's ANSI code page when the bytes are no UTF-8) and its
// line breaks are remembered on reading, so that writing the lines back gives the compiler the
// same kind of file, byte for byte where nothing changed.
#include <cstdint>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Types.h"

namespace wizlet {

using rtl::UnicodeString;

enum TSourceEncoding : uint8_t {
    seUTF8 = 0,
    seUTF8BOM = 1,
    seUTF16LE = 2,
    seUTF16BE = 3,
    seAnsi = 4
};

struct TSourceFormat {
    TSourceEncoding Encoding = seUTF8;
    UnicodeString LineBreak = u"\r\n";
    // The last line ends with a line break (an empty file counts as ending with one).
    bool FinalLineBreak = true;
};

// Raises the platform's file error when the file cannot be read.
void LoadSourceFile(const UnicodeString& FileName, rtl::TStrings& Lines, TSourceFormat& Format);
// Replaces the file atomically. Text that the ANSI code page cannot hold is written as UTF-8
// with a byte-order mark instead, which the compilers read as the same text.
void SaveSourceFile(const UnicodeString& FileName, const rtl::TStrings& Lines,
                    const TSourceFormat& Format);

// The lines of Text split at CR LF, LF or CR, with the format of its line breaks.
void SplitSourceText(const UnicodeString& Text, rtl::TStrings& Lines, TSourceFormat& Format);
UnicodeString JoinSourceText(const rtl::TStrings& Lines, const TSourceFormat& Format);

} // namespace wizlet
