// Compact strings: read one after another until the stream ends. A read either raises one of
// the project's exceptions or gives a string that writes and reads back unchanged.
// Setting byte: format version (low 3 bits), 8-bit or UTF-16 strings (bit 3).
#include "runtime/LocCommon.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace idiomatix;

namespace {

template <typename S, typename Load, typename Save>
void ReadAll(const rtl::TBytes& bytes, uint16_t v, Load load, Save save) {
    rtl::TMemoryStream stream(bytes);
    try {
        while (stream.Position() < stream.Size()) {
            S s;
            load(stream, s, v);
            rtl::TMemoryStream copy;
            save(copy, s, v);
            copy.SetPosition(0);
            S again;
            load(copy, again, v);
            FUZZ_CHECK(again == s && copy.Position() == copy.Size());
        }
    } catch (const rtl::Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TInput in(data, size);
    const uint8_t setting = in.Setting();
    const uint16_t version = uint16_t(setting & 7);
    if (setting & 8)
        ReadAll<UnicodeString>(
            in.Rest(), version, LoadMyWideStrFromStream,
            [](TStream& s, const UnicodeString& t, uint16_t v) { SaveMyWideStrToStream(s, t, v); });
    else
        ReadAll<AnsiString>(
            in.Rest(), version, LoadMyAnsiStrFromStream,
            [](TStream& s, const AnsiString& t, uint16_t v) { SaveMyAnsiStrToStream(s, t, v); });
    return 0;
}
