// The module layer over an image in memory: loading either fails (null) or gives a module
// whose resources, strings, version texts and exports can be asked for without leaving it.
#include <string>

#include "platform/win/Module.h"
#include "runtime/LocCommon.h"
#include "runtime/WinResProc.h"
#include "tests/fuzz/FuzzSupport.h"
#include "vprocs/VUtils.h"

using namespace win;

namespace {

// Being volatile, it keeps the compiler from dropping the reads whose result goes nowhere else.
volatile uint8_t sink;

// Reading the first and last byte is enough to expose a size that reaches past the image. An empty
// resource is skipped, since size - 1 would wrap around.
void Read(HMODULE module, HRSRC found) {
    if (!found)
        return;
    HGLOBAL loaded = LoadResource(module, found);
    const auto* bytes = static_cast<const uint8_t*>(LockResource(loaded));
    const uint32_t size = SizeofResource(module, found);
    if (bytes && size)
        sink = uint8_t(bytes[0] ^ bytes[size - 1]);
}

void AskResources(HMODULE module) {
    for (uint16_t type : {3, 6, 10, 14, 16, 24})
        Read(module, FindResource(module, TResId::Of(1), TResId::Of(type)));
    Read(module, FindResourceEx(module, TResId::Of(10), TResId::Of(u"MAINFORM"), 0x409));
    Read(module, FindResource(module, TResId::Of(u"#1"), TResId::Of(u"#16")));
    // The callback returns true to keep the enumeration going, so each name reported is looked up
    // and read as well.
    for (uint16_t type : {6, 10})
        EnumResourceNames(module, TResId::Of(type),
                          [](HMODULE m, const TResId& t, const TResId& n) {
                              Read(m, FindResource(m, n, t));
                              return true;
                          });
    char16_t buffer[64];
    // String tables hold 16 strings a block: ids 0 and 1 share the first block, 16 opens the
    // second, and 65535 is the last string of block 4096.
    for (uint32_t id : {0u, 1u, 16u, 65535u}) {
        (void)LoadStr(module, id);
        LoadString(module, id, buffer, 64);
    }
}

void AskExports(HMODULE module) {
    uint32_t size = 0;
    for (int index = 0; index < 16; ++index)
        (void)ImageDirectoryEntryToData(module, true, index, size);
    for (const char* name : {"@GetPackageInfoTable", "DllMain", "", "a"})
        (void)GetProcAddress(module, name);
}

// Swallows the three exception types a damaged module may raise; anything else escapes and stops
// the run.
template <typename Fn> void Quietly(Fn fn) {
    try {
        fn();
    } catch (const idiomatix::EExeError&) {
    } catch (const rtl::EConvertError&) {
    } catch (const EModuleError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HMODULE module = LoadModuleFromImage(u"fuzz.dll", data, size);
    if (!module)
        return 0;
    AskResources(module);
    AskExports(module);
    (void)idiomatix::IsPackage(module);
    vprocs::TVVersionInfoRec info;
    vprocs::GetModuleVersionInfo(module, info);
    idiomatix::TResProcessor rp;
    // A fixed clock keeps the result for an input the same from run to run.
    rp.LocalNow = [] { return 0.0; };
    // Loading and updating are wrapped separately, so the update is tried even after a failed
    // load.
    Quietly([&] { rp.LoadFromModule(module); });
    Quietly([&] { rp.UpdateResources(module); });
    // Asks again after UpdateResources, as the module must still answer then. Freeing comes last
    // because the handle is used up to here.
    AskResources(module);
    FUZZ_CHECK(FreeLibrary(module));
    return 0;
}
