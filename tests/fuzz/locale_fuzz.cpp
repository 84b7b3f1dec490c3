// Locale look-ups with any identifier, abbreviation or text: answers or the unit's error,
// never a crash, and an abbreviation found names a locale that gives it back.
#include "platform/rtl/Exception.h"
#include "platform/rtl/UString.h"
#include "tests/fuzz/FuzzSupport.h"
#include "vprocs/VLocales.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TInput input(data, size);
    uint32_t lcid = 0;
    for (int i = 0; i < 4; ++i)
        lcid = (lcid << 8) | input.Setting();
    const uint32_t lcType = uint32_t(input.Setting()) | uint32_t(input.Setting()) << 8;
    const rtl::TBytes rest = input.Rest();
    const std::string_view bytes(reinterpret_cast<const char*>(rest.data()), rest.size());
    try {
        vprocs::LocaleInfo(lcid, lcType);
        vprocs::LocaleEngName(lcid);
        vprocs::LocaleLangName(lcid);
        vprocs::LocaleToISOTag(lcid);
        vprocs::StrToWideByLocale(bytes, lcid);
    } catch (const rtl::Exception&) {
    }
    const rtl::UnicodeString abbr = rtl::Utf8ToUnicode(bytes);
    if (const uint32_t found = vprocs::LocaleByAbbr(abbr); found != 0) {
        try {
            FUZZ_CHECK(rtl::SameText(vprocs::AbbrByLocale(found), abbr));
        } catch (const rtl::Exception&) {
        }
    }
    return 0;
}
