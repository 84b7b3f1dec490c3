/*
 * Expands a format string in one pass, copying plain text and turning each "%" specifier into
 * padded text. Format parses index, alignment, width and precision, picks the argument through a
 * running position, handles strings itself and passes numbers to FormatNumber; Pad then applies
 * the width. A fault on the way ends in RaiseInvalidFormat, so no partial result is returned.
 */
#include "platform/rtl/Format.h"

#include <cstdio>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"

namespace rtl {

namespace {

constexpr const char16_t* SInvalidFormat = u"Format '%s' invalid or incompatible with argument";

// Inserts the offending format by plain replacement and not through Format, so its own "%" signs
// are not interpreted again.
[[noreturn]] void RaiseInvalidFormat(std::u16string_view format) {
    UnicodeString msg(SInvalidFormat);
    const size_t p = msg.find(u"%s");
    msg.replace(p, 2, format);
    throw EConvertError(msg);
}

// A width of -1 or 0 means none, and longer text is never cut: "ab" at width 5 becomes "   ab", or
// "ab   " when left is set.
UnicodeString Pad(UnicodeString s, int width, bool left) {
    if (width > 0 && int(s.size()) < width) {
        const UnicodeString fill(size_t(width) - s.size(), u' ');
        s = left ? s + fill : fill + s;
    }
    return s;
}

UnicodeString FormatNumber(char16_t kind, const TFormatArg& arg, int precision,
                           std::u16string_view format) {
    const auto& v = arg.Value();
    switch (kind) {
    case u'd':
    case u'u':
    case u'x': {
        if (!std::holds_alternative<int64_t>(v))
            RaiseInvalidFormat(format);
        int64_t n = std::get<int64_t>(v);
        UnicodeString digits;
        bool negative = false;
        if (kind == u'x') {
            digits = IntToHex(n, 0);
        } else if (kind == u'u') {
            // A negative value is shown as its low 32 bits, so -1 gives 4294967295.
            digits = UIntToStr(uint64_t(n < 0 ? uint32_t(n) : uint64_t(n)));
        } else {
            negative = n < 0;
            // Negating in unsigned arithmetic also works for the lowest int64_t, whose magnitude
            // does not fit the signed type.
            digits = UIntToStr(negative ? uint64_t(0) - uint64_t(n) : uint64_t(n));
        }
        // For integers the precision is a minimum digit count, and the sign is added after it:
        // "%.5d" of -42 gives "-00042".
        if (precision >= 0 && int(digits.size()) < precision)
            digits.insert(0, size_t(precision) - digits.size(), u'0');
        return negative ? u"-" + digits : digits;
    }
    default: {
        double d;
        if (std::holds_alternative<double>(v))
            d = std::get<double>(v);
        else if (std::holds_alternative<int64_t>(v))
            d = double(std::get<int64_t>(v));
        else
            RaiseInvalidFormat(format);
        // Large enough for the longest "%f" text: a sign, 309 digits, the point and at most 30
        // decimals.
        char buf[512];
        const int prec =
            precision < 0 ? (kind == u'g' ? 15 : 2) : (precision > 30 ? 30 : precision);
        if (kind == u'g')
            return FloatToStr(d);
        if (kind == u'n') {
            std::snprintf(buf, sizeof buf, "%.*f", prec, d);
            // Thousands separated by ",".
            std::string s(buf);
            size_t dot = s.find('.');
            if (dot == std::string::npos)
                dot = s.size();
            size_t firstDigit = s[0] == '-' ? 1 : 0;
            // Working leftwards from the point keeps the positions still to visit valid.
            // "-1234567.89" becomes "-1234,567.89" and then "-1,234,567.89"; firstDigit prevents a
            // comma right after the sign.
            for (size_t i = dot; i > firstDigit + 3; i -= 3)
                s.insert(i - 3, ",");
            return Utf8ToUnicode(s);
        }
        std::snprintf(buf, sizeof buf, kind == u'e' ? "%.*E" : "%.*f", kind == u'e' ? prec : prec,
                      d);
        return Utf8ToUnicode(buf);
    }
    }
}

} // namespace

UnicodeString Format(std::u16string_view format, std::initializer_list<TFormatArg> argList) {
    const std::vector<TFormatArg> args(argList);
    UnicodeString out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const char16_t c = format[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (++i >= format.size())
            RaiseInvalidFormat(format);
        if (format[i] == u'%') {
            out += u'%';
            continue;
        }
        // Sets value to 0 even when no digit follows, so "%.s" has precision 0 and yields empty
        // text. Testing the limit after each digit stops value long before an int could overflow.
        auto readNumber = [&](int& value) {
            bool any = false;
            value = 0;
            while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
                value = value * 10 + (format[i++] - u'0');
                any = true;
                if (value > 100000)
                    RaiseInvalidFormat(format);
            }
            return any;
        };
        int number = 0;
        const size_t start = i;
        // Leading digits are an index only if ":" follows; otherwise they are read again as the
        // width. "%1:s" takes the second argument, and later specifiers continue from there.
        if (readNumber(number) && i < format.size() && format[i] == u':') {
            next = size_t(number);
            ++i;
        } else {
            i = start;
        }
        bool left = false;
        if (i < format.size() && format[i] == u'-')
            left = true, ++i;
        int width = -1, precision = -1;
        readNumber(width);
        if (i < format.size() && format[i] == u'.') {
            ++i;
            readNumber(precision);
        }
        if (i >= format.size())
            RaiseInvalidFormat(format);
        // Folds ASCII capitals, so "%D" works as "%d" and "%X" as "%x".
        const char16_t kind = char16_t(format[i] | 0x20);
        if (next >= args.size())
            RaiseInvalidFormat(format);
        const TFormatArg& arg = args[next++];
        UnicodeString text;
        if (kind == u's') {
            if (!std::holds_alternative<UnicodeString>(arg.Value()))
                RaiseInvalidFormat(format);
            text = std::get<UnicodeString>(arg.Value());
            // For strings the precision is a maximum, counted in UTF-16 units: "%.3s" of "abcdef"
            // gives "abc".
            if (precision >= 0 && int(text.size()) > precision)
                text.resize(size_t(precision));
        } else if (kind == u'd' || kind == u'u' || kind == u'x' || kind == u'f' || kind == u'e' ||
                   kind == u'g' || kind == u'n') {
            text = FormatNumber(kind, arg, precision, format);
        } else {
            RaiseInvalidFormat(format);
        }
        out += Pad(text, width, left);
    }
    return out;
}

} // namespace rtl
