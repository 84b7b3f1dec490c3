// The text form reader: a text either raises EFormStreamError or reads into a tree that goes
// through the binary form unchanged and whose own text reads back to the same tree; the
// stream converters take the same texts.
#include <string_view>

#include "platform/vcl/FormStream.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace vcl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TFormObject root;
    try {
        root = FormObjectFromText(text);
    } catch (const EFormStreamError&) {
        return 0;
    }
    rtl::TBytes binary;
    try {
        binary = WriteBinaryForm(root);
    } catch (const EFormStreamError&) {
        return 0; // a name or value the binary form cannot hold
    }
    FUZZ_CHECK(ReadBinaryForm(binary) == root);
    const std::string again = FormObjectToText(root);
    FUZZ_CHECK(FormObjectFromText(again) == root);

    rtl::TMemoryStream src(rtl::TBytes(data, data + size)), out, back;
    ObjectTextToBinary(src, out);
    FUZZ_CHECK(out.Bytes() == binary);
    src.SetPosition(0);
    out.Clear();
    ObjectTextToResource(src, out);
    out.SetPosition(0);
    ObjectResourceToText(out, back);
    return 0;
}
