#pragma once
// String literals of the repository's table exchange: C style ("a\tb\x01") and Pascal style
// ('It'#39's'), written and read back.
#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"

namespace lexibench {

using rtl::UnicodeString;

// A Pascal-style literal that cannot be read.
class EDFNError : public rtl::Exception {
  public:
    using Exception::Exception;
};

inline constexpr const char16_t* SDfnStringExpected = u"Dfn-string expected!";
inline constexpr const char16_t* STrailingQuoteMissing = u"Trailing quote missing!";
inline constexpr const char16_t* SHashWithoutNumber = u"Hash without trailing number!";
inline constexpr const char16_t* SDfnSyntaxError = u"dfn-syntax error: ";

// Double-quoted; '"' and '\' escaped with '\', 7..13 as letter escapes, every other
// character below 32 as "\x" with two upper-case hexadecimal digits.
UnicodeString StrToC(std::u16string_view S);
// Reads StrToC's form from its second character on. A "\x" without two hexadecimal digits
// behind it raises rtl::EConvertError.
UnicodeString StrFromC(std::u16string_view S);
// Single-quoted runs with every single quote and every character below 32 as "#" and its
// decimal code between them; an empty text gives ''.
UnicodeString StrToDFN(std::u16string_view S);
// Joins quoted runs and "#"/"#$" codes; raises EDFNError. A doubled quote inside a run ends
// one run and starts the next, so 'It''s' reads as Its.
UnicodeString StrFromDFN(std::u16string_view S);
// An exchanged text: empty stays empty, one starting with '"' is read by StrFromC, any other
// by StrFromDFN.
UnicodeString StrFromExchange(std::u16string_view S);

} // namespace lexibench
