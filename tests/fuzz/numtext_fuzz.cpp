// Number and format texts: the conversions never crash, a float they read writes to a text
// (15 digits) that reads back to a float written the same way, and Format takes any format text
// with a fixed set of arguments (an unusable format raises the conversion error).
#include <cmath>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const rtl::UnicodeString text =
        rtl::Utf8ToUnicode(std::string_view(reinterpret_cast<const char*>(data), size));
    int32_t i32 = 0;
    int64_t i64 = 0;
    // A hexadecimal text may give the type's full unsigned bit pattern ("$FFFFFFFF" is -1 as
    // a 32-bit number and 4294967295 as a 64-bit one), so the two agree in their low 32 bits.
    if (rtl::TryStrToInt(text, i32))
        FUZZ_CHECK(rtl::TryStrToInt64(text, i64) && uint32_t(i64) == uint32_t(i32) &&
                   (i64 == i32 || text.find_first_of(u"$xX") != rtl::UnicodeString::npos));
    double d = 0;
    if (rtl::TryStrToFloat(text, d) && std::isfinite(d)) {
        double back = 0;
        const rtl::UnicodeString written = rtl::FloatToStr(d);
        FUZZ_CHECK(rtl::TryStrToFloat(written, back) && rtl::FloatToStr(back) == written);
        rtl::FloatToStrF(d, int(size % 20));
    }
    try {
        rtl::Format(text, {u"text", 42, -7.25, 3u});
    } catch (const rtl::Exception&) {
    }
    return 0;
}
