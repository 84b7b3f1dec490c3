// The version-resource parser: any bytes give true or false, and never a read outside them.
#include "tests/fuzz/FuzzSupport.h"
#include "vprocs/VUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vprocs::TVVersionInfoRec info;
    if (!vprocs::ParseVersionInfo(rtl::TBytes(data, data + size), info)) {
        FUZZ_CHECK(info.FileVersion.empty() && info.CompanyName.empty() &&
                   info.FixedFileVersion.empty());
    }
    return 0;
}
