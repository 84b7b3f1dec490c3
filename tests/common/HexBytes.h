#pragma once
// Bytes written in a test as hex pairs ("54 50 46 30"; spaces and line breaks are ignored),
// and images given as a size and hex patches at offsets over zero bytes.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "platform/rtl/Types.h"

namespace testhex {

inline rtl::TBytes Hex(std::string_view text) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    rtl::TBytes out;
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == '\n')
            continue;
        const int d = digit(c);
        if (d < 0)
            throw std::invalid_argument("not a hex digit");
        if (high < 0) {
            high = d;
        } else {
            out.push_back(uint8_t(high * 16 + d));
            high = -1;
        }
    }
    if (high >= 0)
        throw std::invalid_argument("odd number of hex digits");
    return out;
}

inline rtl::TBytes Patched(size_t size,
                           std::initializer_list<std::pair<size_t, std::string_view>> patches) {
    rtl::TBytes out(size, 0);
    for (const auto& [at, hex] : patches) {
        const rtl::TBytes bytes = Hex(hex);
        if (at + bytes.size() > size)
            throw std::out_of_range("patch beyond the image");
        std::copy(bytes.begin(), bytes.end(), out.begin() + std::ptrdiff_t(at));
    }
    return out;
}

} // namespace testhex
