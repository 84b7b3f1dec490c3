/*
 * Converts integers and doubles to text and back. The integer readers share one parser, which
 * takes the bounds of the target type; the raising and default forms are built on the Try forms. A
 * double is written by rounding it to 15 significant digits and placing the decimal point by hand.
 * Reading one checks the whole syntax first, converts it, and falls back to a wider type when the
 * result is out of range. No state is kept between calls.
 */
#include "platform/rtl/NumText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"

namespace rtl {

namespace {

// Gives -1 for a character that is no hexadecimal digit, which ParseInteger tests for.
int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Parses the framework's integer syntax into a value within [minValue, maxValue].
bool ParseInteger(std::u16string_view s, int64_t minValue, int64_t maxValue, int64_t& out) {
    // Blanks are skipped only in front: a trailing one reaches the digit loop and makes the text
    // invalid. The result is stored only after the whole text has passed.
    size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        negative = s[i++] == u'-';
    unsigned base = 10;
    if (i < s.size() && s[i] == u'$') {
        base = 16, ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        base = 16, i += 2;
    } else if (i < s.size() && (s[i] == u'x' || s[i] == u'X')) {
        base = 16, ++i;
    }
    // Refuses an empty text and a sign or prefix without digits, such as "-" or "$".
    if (i >= s.size())
        return false;
    // Hexadecimal texts may give the full unsigned bit pattern of the type ("$FFFFFFFF" = -1).
    const uint64_t bitPatternMax = maxValue == INT32_MAX ? 0xFFFFFFFFull : ~0ull;
    // A minus allows a magnitude one higher, 2147483648 for 32 bits, and takes precedence over the
    // bit pattern rule, so "-$FFFFFFFF" is refused there.
    const uint64_t limit =
        negative ? uint64_t(maxValue) + 1 : (base == 16 ? bitPatternMax : uint64_t(maxValue));
    uint64_t value = 0;
    for (; i < s.size(); ++i) {
        const int d =
            base == 16 ? HexValue(s[i]) : (s[i] >= u'0' && s[i] <= u'9' ? s[i] - u'0' : -1);
        // Tested before multiplying, so that value cannot wrap. With limit 2147483647 and value
        // 214748364, digit 7 passes, as (2147483647 - 7) / 10 is 214748364; digit 8 gives
        // 214748363 and is refused.
        if (d < 0 || value > (limit - unsigned(d)) / base)
            return false;
        value = value * base + unsigned(d);
    }
    // The lowest value is taken from minValue because its magnitude, 2^63 for 64 bits, does not
    // fit a positive int64_t to negate.
    if (negative)
        out = value == uint64_t(maxValue) + 1 ? minValue : -int64_t(value);
    else if (value > uint64_t(maxValue))
        out = maxValue == INT32_MAX ? int64_t(int32_t(uint32_t(value))) : int64_t(value);
    else
        out = int64_t(value);
    return true;
}

[[noreturn]] void RaiseInvalidInteger(std::u16string_view s) {
    throw EConvertError(Format(SInvalidInteger, {UnicodeString(s)}));
}

} // namespace

bool TryStrToInt64(std::u16string_view s, int64_t& value) {
    return ParseInteger(s, INT64_MIN, INT64_MAX, value);
}

bool TryStrToInt(std::u16string_view s, int32_t& value) {
    int64_t v;
    if (!ParseInteger(s, INT32_MIN, INT32_MAX, v))
        return false;
    value = int32_t(v);
    return true;
}

int32_t StrToInt(std::u16string_view s) {
    int32_t v;
    if (!TryStrToInt(s, v))
        RaiseInvalidInteger(s);
    return v;
}

int64_t StrToInt64(std::u16string_view s) {
    int64_t v;
    if (!TryStrToInt64(s, v))
        RaiseInvalidInteger(s);
    return v;
}

int32_t StrToIntDef(std::u16string_view s, int32_t def) {
    int32_t v;
    return TryStrToInt(s, v) ? v : def;
}

UnicodeString IntToStr(int64_t value) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return UnicodeString(buf, r.ptr);
}

UnicodeString UIntToStr(uint64_t value) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return UnicodeString(buf, r.ptr);
}

UnicodeString IntToHex(int64_t value, int digits) {
    uint64_t u = uint64_t(value);
    // A negative value that fits 32 bits gets the short pattern unless more than 8 digits are
    // asked for: -1 gives "FFFFFFFF" with 8 and sixteen F with 16.
    if (value < 0 && value >= INT32_MIN && digits <= 8)
        u = uint32_t(int32_t(value));
    static const char16_t* hex = u"0123456789ABCDEF";
    UnicodeString r;
    // Runs at least once, so that 0 still yields a digit.
    do {
        r.insert(r.begin(), hex[u & 15]);
        u >>= 4;
    } while (u != 0);
    while (int(r.size()) < digits)
        r.insert(r.begin(), u'0');
    return r;
}

UnicodeString FloatToStr(double value) {
    if (std::isnan(value))
        return u"NAN";
    if (std::isinf(value))
        return value > 0 ? u"INF" : u"-INF";
    // Negative zero also compares equal to 0 and loses its sign here.
    if (value == 0)
        return u"0";
    char buf[64];
    // 15 significant digits, then decide between fixed and exponent form.
    std::snprintf(buf, sizeof buf, "%.14e", value);
    std::string s(buf);
    const size_t e = s.find('e');
    // The exponent is read after rounding, which can raise it: 999999999999999.9 rounds to
    // 1.00000000000000e+15 and is written as "1E15".
    int exponent = std::atoi(s.c_str() + e + 1);
    std::string mantissa = s.substr(0, e);
    bool negative = mantissa[0] == '-';
    if (negative)
        mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = negative ? "-" : "";
    if (exponent < -5 || exponent >= 15) {
        out += digits[0];
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += "E" + std::to_string(exponent);
    } else if (exponent < 0) {
        // For 0.00012 the exponent is -4 and the digits are "12", so three zeros go between the
        // point and the digits.
        out += "0." + std::string(size_t(-exponent - 1), '0') + digits;
    } else {
        // The integer part needs exponent + 1 digits. 1500 has digits "15" and exponent 3, so two
        // zeros are added; 123.456 has exponent 2 and is split after "123".
        if (digits.size() <= size_t(exponent) + 1) {
            out += digits + std::string(size_t(exponent) + 1 - digits.size(), '0');
        } else {
            out +=
                digits.substr(0, size_t(exponent) + 1) + "." + digits.substr(size_t(exponent) + 1);
        }
    }
    return Utf8ToUnicode(out);
}

UnicodeString FloatToStrF(double value, int decimals) {
    // Large enough for the longest result: a sign, 309 integer digits, the point and the 18
    // decimals allowed below.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals < 0 ? 0 : (decimals > 18 ? 18 : decimals),
                  value);
    return Utf8ToUnicode(buf);
}

// A text beyond the double range by rounding alone (FloatToStr's 15 digits of the largest
// double read back above it) or below the normal range is taken as the nearest double; a text
// really out of range is refused.
static bool NearestDouble(const char* text, double& value) {
    const long double wide = std::strtold(text, nullptr);
    const long double limit = static_cast<long double>(std::numeric_limits<double>::max());
    // The tolerance admits 1.79769313486232E308, FloatToStr's text for the largest double, which
    // is then clamped to that double.
    if (!std::isfinite(wide) || std::fabs(wide) > limit * (1 + 1e-14L))
        return false;
    value = std::fabs(wide) > limit
                ? std::copysign(std::numeric_limits<double>::max(), double(wide))
                : double(wide);
    return true;
}

bool TryStrToFloat(std::u16string_view s, double& value) {
    const std::string t = UnicodeToUtf8(Trim(s));
    if (t.empty())
        return false;
    // The texts FloatToStr writes for values that have no digits.
    if (t == "NAN" || t == "INF" || t == "-INF") {
        value = t == "NAN" ? std::numeric_limits<double>::quiet_NaN()
                           : (t[0] == '-' ? -1 : 1) * std::numeric_limits<double>::infinity();
        return true;
    }
    // The syntax is scanned by hand because from_chars would also accept spellings such as "inf"
    // or "nan" in lower case.
    size_t i = 0;
    if (t[i] == '+' || t[i] == '-')
        ++i;
    bool anyDigit = false;
    while (i < t.size() && std::isdigit(uint8_t(t[i])))
        ++i, anyDigit = true;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && std::isdigit(uint8_t(t[i])))
            ++i, anyDigit = true;
    }
    // "5." and ".5" pass, a lone "." does not.
    if (!anyDigit)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        const size_t start = i;
        while (i < t.size() && std::isdigit(uint8_t(t[i])))
            ++i;
        if (i == start)
            return false;
    }
    if (i != t.size())
        return false;
    // from_chars does not accept a leading plus.
    const char* first = t.c_str() + (t[0] == '+' ? 1 : 0);
    auto r = std::from_chars(first, t.c_str() + t.size(), value);
    if (r.ec == std::errc::result_out_of_range && r.ptr == t.c_str() + t.size())
        return NearestDouble(first, value);
    return r.ec == std::errc() && r.ptr == t.c_str() + t.size() && std::isfinite(value);
}

double StrToFloat(std::u16string_view s) {
    double v;
    if (!TryStrToFloat(s, v))
        throw EConvertError(Format(SInvalidFloat, {UnicodeString(s)}));
    return v;
}

} // namespace rtl
