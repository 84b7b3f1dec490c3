// The resource set filled from a PE image in a stream and from a ".res" file: either the
// reader's exception or a set that writes as a ".res" file and a DLL image that read back.
// Setting byte: bit 0 reads the data as a ".res" file, else as an image.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "runtime/WinResProc.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace idiomatix;

namespace {

const UnicodeString& ResFile() {
    static const UnicodeString path = [] {
        char folder[] = "/tmp/winres-fuzz-XXXXXX";
        FUZZ_CHECK(mkdtemp(folder) != nullptr);
        return rtl::Utf8ToUnicode(std::string(folder) + "/input.res");
    }();
    return path;
}

void WriteFile(const rtl::TBytes& bytes) {
    rtl::TMemoryStream stream(bytes);
    stream.SaveToFile(ResFile());
}

// Strings and RCDATA items of the set (an empty block counts as no block).
std::pair<int, int> Counts(const TResProcessor& rp) {
    TResBlock* strings = rp.GetItemByType(rtString);
    TResBlock* data = rp.GetItemByType(rtRCData);
    return {strings ? strings->GetCount() : 0, data ? data->GetCount() : 0};
}

template <typename Fn> bool Loads(Fn fn) {
    try {
        fn();
        return true;
    } catch (const EExeError&) {
    } catch (const EResError&) {
    } catch (const rtl::EConvertError&) {
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TInput in(data, size);
    const bool resFile = in.Setting() & 1;
    TResProcessor rp;
    rp.LocalNow = [] { return 0.0; };
    const bool loaded = Loads([&] {
        if (resFile) {
            WriteFile(in.Rest());
            rp.LoadResFile(ResFile());
        } else {
            rtl::TMemoryStream stream(in.Rest());
            rp.LoadPEStream(stream);
        }
    });
    if (!loaded)
        return 0;

    rtl::TMemoryStream res;
    rp.SaveResStream(res);
    WriteFile(res.Bytes());
    TResProcessor fromRes;
    fromRes.LoadResFile(ResFile());
    FUZZ_CHECK(Counts(fromRes) == Counts(rp));

    rtl::TMemoryStream dll;
    rp.CreateDLLStream(dll);
    dll.SetPosition(0);
    TResProcessor fromDll;
    fromDll.LoadPEStream(dll);
    FUZZ_CHECK(Counts(fromDll) == Counts(rp));
    return 0;
}
