/*
 * Supplies the fixture list and the conversions between bytes, text and hex that the form stream
 * tests compare with; Hex reads back what ToHex writes.
 */
#include "FormStream_support.h"

#include <stdexcept>

namespace formtest {

const std::vector<std::string>& FixtureNames() {
    static const std::vector<std::string> names = {"nested",     "inherited", "frame",
                                                   "collection", "binary",    "values"};
    return names;
}

std::string FixturePath(const std::string& fileName) {
    return std::string(VP_FIXTURES) + "/forms/" + fileName;
}

std::string AsText(const rtl::TBytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}
rtl::TBytes AsBytes(std::string_view text) {
    return rtl::TBytes(text.begin(), text.end());
}

rtl::TBytes Hex(std::string_view hex) {
    rtl::TBytes out;
    // Holds the first digit of a pair, or -1 between pairs: "54" gives 5 * 16 + 4 = 0x54.
    int high = -1;
    for (char c : hex) {
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        // Any character that is not a hex digit is passed over, even inside a pair, so "5 4" is
        // one byte.
        if (d < 0)
            continue;
        if (high < 0) {
            high = d;
        } else {
            out.push_back(uint8_t(high * 16 + d));
            high = -1;
        }
    }
    // A digit without a partner raises instead of being dropped.
    if (high >= 0)
        throw std::invalid_argument("odd hex text");
    return out;
}

std::string ToHex(const rtl::TBytes& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : bytes) {
        if (!out.empty())
            out.push_back(' ');
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

} // namespace formtest
