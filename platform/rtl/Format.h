#pragma once
// The framework's Format: %s, %d, %u, %x, %f, %e, %g, %n and %% with optional
// "index:", "-", width and ".precision", e.g. Format(u"%s (%d)", {name, 3}).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>

#include "platform/rtl/Types.h"

namespace rtl {

class TFormatArg {
  public:
    TFormatArg(int v) : value_(int64_t(v)) {}
    TFormatArg(long v) : value_(int64_t(v)) {}
    TFormatArg(long long v) : value_(int64_t(v)) {}
    TFormatArg(unsigned v) : value_(int64_t(v)) {}
    TFormatArg(unsigned long v) : value_(int64_t(v)) {}
    TFormatArg(unsigned long long v) : value_(int64_t(v)) {}
    TFormatArg(double v) : value_(v) {}
    TFormatArg(const UnicodeString& v) : value_(v) {}
    TFormatArg(const char16_t* v) : value_(UnicodeString(v)) {}
    TFormatArg(std::u16string_view v) : value_(UnicodeString(v)) {}

    const std::variant<int64_t, double, UnicodeString>& Value() const { return value_; }

  private:
    std::variant<int64_t, double, UnicodeString> value_;
};

// Raises EConvertError ("Format '%s' invalid or incompatible with argument") on a bad
// specifier, a missing argument or an argument of the wrong kind.
UnicodeString Format(std::u16string_view format, std::initializer_list<TFormatArg> args);

} // namespace rtl
