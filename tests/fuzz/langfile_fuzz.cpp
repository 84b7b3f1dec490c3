// The language-file reader: any input loads as a native file and as a language column of a
// native project, or raises the unit's error; its header reads or raises the same; and what
// loads saves to a file that loads again.
#include <stdlib.h>

#include <memory>
#include <string>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/UString.h"
#include "runtime/LocLangFile.h"
#include "runtime/LocStorage.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace idiomatix;

namespace {

std::string& Folder() {
    static std::string folder;
    return folder;
}

rtl::TBytes& NativeFixture() {
    static rtl::TBytes bytes;
    return bytes;
}

// Loads Bytes into column Index of Storage; false when the unit rejects them.
bool Load(const rtl::TBytes& bytes, TLocStorage& storage, int index) {
    rtl::TMemoryStream stream(bytes);
    auto file = TLangFile::CreateInMem();
    try {
        file->LoadFromStream(stream, &storage, index, {});
        return true;
    } catch (const ELangFileError&) {
        return false;
    }
}

// Saves column Index (the native file saves column 0) and loads the saved file into a fresh
// copy of the same setup.
void SaveAndReload(TLocStorage& storage, int index) {
    const rtl::UnicodeString path = rtl::Utf8ToUnicode(Folder() + "/out.lng");
    auto file = TLangFile::CreateInMem();
    file->SetFileName(path);
    file->SetIsNative(index < 0);
    file->Save(&storage, index < 0 ? 0 : index, false);
    const rtl::TBytes saved = rtl::ReadFileBytes(path);
    TLocStorage again;
    if (index >= 0) {
        FUZZ_CHECK(Load(NativeFixture(), again, -1));
        again.AddLanguage(0, 0x0407);
    }
    FUZZ_CHECK(Load(saved, again, index));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/langfile-fuzz-XXXXXX";
    FUZZ_CHECK(mkdtemp(folder) != nullptr);
    Folder() = folder;
    NativeFixture() = rtl::ReadFileBytes(
        rtl::Utf8ToUnicode(std::string(VP_SOURCE_DIR) + "/tests/fixtures/langfile/v7_native.lng"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const rtl::TBytes bytes(data, data + size);
    {
        rtl::TMemoryStream stream(bytes);
        auto file = TLangFile::CreateInMem();
        try {
            const int body = file->LoadHeaderFromStream(stream, false);
            FUZZ_CHECK(body >= 0);
        } catch (const ELangFileError&) {
        }
    }
    {
        TLocStorage native;
        if (Load(bytes, native, -1))
            SaveAndReload(native, -1);
    }
    {
        TLocStorage project;
        FUZZ_CHECK(Load(NativeFixture(), project, -1));
        project.AddLanguage(0, 0x0407);
        if (Load(bytes, project, 1))
            SaveAndReload(project, 1);
    }
    return 0;
}
