// Inputs found by fuzzing the run-time library's readers, kept as regression cases.
#include <gtest/gtest.h>

#include "runtime/PEBuilder_support.h"
#include "runtime/WinResProc.h"

using namespace idiomatix;

namespace {

std::string LoadImageError(const pebuild::Bytes& image) {
    TResProcessor set;
    rtl::TMemoryStream stream(rtl::TBytes(image.begin(), image.end()));
    try {
        set.LoadPEStream(stream);
    } catch (const EExeError& e) {
        return e.what();
    }
    rtl::TMemoryStream res;
    set.SaveResStream(res); // what was read can be written
    return "";
}

} // namespace

// A numbered RCDATA entry above 65535 used to load and then fail the next save with a
// conversion error; the image is refused when read.
TEST(ReaderRobustness, RCDataNumbersAbove16BitsAreRefusedOnLoad) {
    using namespace pebuild;
    auto image = [](uint32_t id) {
        return ResourceImage(Dir(0, {Dir(10, {Dir(id, {Leaf(0x409, Text("data"))})})}));
    };
    EXPECT_EQ(LoadImageError(image(0x10000)), "Unrecognized file format");
    EXPECT_EQ(LoadImageError(image(0x7B000000)), "Unrecognized file format");
    EXPECT_EQ(LoadImageError(image(0xFFFF)), "");
}
