#pragma once
// Code-page conversions between ANSI bytes and UTF-16, over ICU's converters for the Windows
// code pages. The emulated system's ANSI code page is that of its default locale (1252).
#include <cstdint>
#include <string_view>

#include "platform/rtl/Types.h"

namespace win {

using rtl::AnsiString;
using rtl::UnicodeString;

inline constexpr uint32_t CP_ACP = 0;
inline constexpr uint32_t CP_UTF8 = 65001;

uint32_t GetACP();
// True when the conversions below support CodePage (CP_ACP included).
bool IsValidCodePage(uint32_t codePage);

// Decodes Bytes. A byte or sequence that the code page leaves undefined becomes U+FFFD.
// Returns false, leaving Wide empty, when the code page is not supported.
bool MultiByteToWideChar(uint32_t codePage, std::string_view bytes, UnicodeString& wide);

// Encodes Wide. A character the code page cannot hold becomes "?" and sets UsedDefaultChar
// (no near-equivalent is substituted, so the flag reports every loss). Returns false, leaving
// Bytes empty, when the code page is not supported.
bool WideCharToMultiByte(uint32_t codePage, std::u16string_view wide, AnsiString& bytes,
                         bool* usedDefaultChar = nullptr);

} // namespace win
