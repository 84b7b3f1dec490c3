// The LZ decoder, whole and prefix: no input may break it; a stream the whole decoder takes
// decodes the same in prefix mode, any cut of it decodes to a prefix of its output, and the
// coder gives back any bytes it packed.
#include <algorithm>

#include "tests/fuzz/FuzzSupport.h"
#include "vprocs/vcompress.h"

namespace {

bool Decode(const rtl::TBytes& packed, bool prefix, rtl::TBytes& out) {
    rtl::TMemoryStream src(packed), dest;
    try {
        if (prefix)
            vprocs::LZVDecompressFullStreamPrefix(src, dest);
        else
            vprocs::LZVDecompressFullStream(src, dest);
    } catch (const vprocs::EVCompressError&) {
        return false;
    }
    out = dest.TakeBytes();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const rtl::TBytes input(data, data + size);
    rtl::TBytes whole, prefix;
    const bool wholeOk = Decode(input, false, whole);
    const bool prefixOk = Decode(input, true, prefix);
    if (wholeOk) {
        FUZZ_CHECK(prefixOk && prefix == whole);
        const size_t cut = size / 2 + (size ? data[0] % (size - size / 2) : 0);
        rtl::TBytes part;
        FUZZ_CHECK(Decode(rtl::TBytes(data, data + cut), true, part));
        FUZZ_CHECK(part.size() <= whole.size() &&
                   std::equal(part.begin(), part.end(), whole.begin()));
    }

    rtl::TMemoryStream src(input), packed;
    vprocs::LZVCompressStream(src, packed);
    rtl::TBytes back;
    FUZZ_CHECK(Decode(packed.Bytes(), false, back) && back == input);
    return 0;
}
