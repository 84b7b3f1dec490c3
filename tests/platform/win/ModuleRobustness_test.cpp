// Inputs found by fuzzing the module layer, kept as regression cases.
#include <gtest/gtest.h>

#include "common/HexBytes.h"
#include "platform/win/Module.h"

using namespace win;

namespace {

// A 32-bit image of headers only (SizeOfImage 0x1000) whose resource directory at RVA 0x140
// claims 0xFFFFFFFF bytes and 4096 entries.
rtl::TBytes OversizedResourceDirectory() {
    return testhex::Patched(
        0x200,
        {
            {0x00, "4D5A"},
            {0x3C, "40000000"},
            {0x40,
             "50450000 4C01 0000 00000000 00000000 00000000 E000 0221"}, // signature, file header
            {0x58, "0B01"},                                              // optional header magic
            {0x90, "00100000 00020000"}, // SizeOfImage, SizeOfHeaders
            {0xB4, "10000000"},          // NumberOfRvaAndSizes
            {0xC8, "40010000 FFFFFFFF"}, // resource directory RVA and size
            {0x14E, "0010"},             // its NumberOfIdEntries
        });
}

} // namespace

// The directory's size came from the header unchecked, so a caller reading that many bytes
// ran off the mapped image. It is cut to the image now.
TEST(ModuleRobustness, ResourceDirectorySizeStaysInsideTheImage) {
    const rtl::TBytes image = OversizedResourceDirectory();
    HMODULE module = LoadModuleFromImage(u"oversized.dll", image.data(), image.size());
    ASSERT_NE(module, nullptr);
    uint32_t size = 0;
    const auto* dir = static_cast<const uint8_t*>(
        ImageDirectoryEntryToData(module, true, V_IMAGE_DIRECTORY_ENTRY_RESOURCE, size));
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(dir - reinterpret_cast<const uint8_t*>(module), 0x140);
    EXPECT_EQ(size, 0x1000u - 0x140u);
    // Look-ups over the directory whose entries run past the image fail quietly.
    EXPECT_EQ(FindResource(module, TResId::Of(1), TResId::Of(10)), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
}
