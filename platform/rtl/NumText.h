#pragma once
// Number texts that do not depend on the C locale: the decimal separator is always ".".
#include <cstdint>
#include <string_view>

#include "platform/rtl/Types.h"

namespace rtl {

// Integer texts: optional leading blanks, a sign, then decimal digits or hexadecimal digits
// after "$", "0x" or "x". Anything else, or a value out of range, raises EConvertError
// ("'%s' is not a valid integer value").
int32_t StrToInt(std::u16string_view s);
int64_t StrToInt64(std::u16string_view s);
bool TryStrToInt(std::u16string_view s, int32_t& value);
bool TryStrToInt64(std::u16string_view s, int64_t& value);
int32_t StrToIntDef(std::u16string_view s, int32_t def);

UnicodeString IntToStr(int64_t value);
// Upper-case hexadecimal, at least Digits digits (negative values as their 32/64-bit pattern).
UnicodeString IntToHex(int64_t value, int digits);
UnicodeString UIntToStr(uint64_t value);

// Floats: "general" format with 15 significant digits, "E" exponent when the decimal exponent
// is below -5 or at least 15 ("1E20", "1.5E-10", "0.1", "123.456"); NaN and infinities as
// "NAN", "INF", "-INF".
UnicodeString FloatToStr(double value);
// Leading and trailing blanks allowed; "." separator; optional exponent; "NAN", "INF" and
// "-INF" as FloatToStr writes them. Raises EConvertError
// ("'%s' is not a valid floating point value").
double StrToFloat(std::u16string_view s);
bool TryStrToFloat(std::u16string_view s, double& value);
// Fixed notation with Decimals digits after the point.
UnicodeString FloatToStrF(double value, int decimals);

} // namespace rtl
