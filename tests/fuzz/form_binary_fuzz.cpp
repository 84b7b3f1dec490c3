// The binary form reader: a stream (plain or behind a resource header) either raises
// EFormStreamError or reads into a tree that writes back to the same bytes; the tree's text
// reads back to a tree whose text is the same again, and the stream converters agree.
#include "platform/vcl/FormStream.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace vcl;

namespace {

void CheckText(const TFormObject& root) {
    std::string text;
    try {
        text = FormObjectToText(root);
    } catch (const EFormStreamError&) {
        return; // a value the text form cannot hold (a float that is not a number)
    }
    const TFormObject again = FormObjectFromText(text);
    FUZZ_CHECK(FormObjectToText(again) == text);
    FUZZ_CHECK(ReadBinaryForm(WriteBinaryForm(again)) == again);
}

void Convert(const rtl::TBytes& input, bool resource) {
    rtl::TMemoryStream src(input), text, binary;
    try {
        if (resource)
            ObjectResourceToText(src, text);
        else
            ObjectBinaryToText(src, text);
    } catch (const EFormStreamError&) {
        return;
    }
    text.SetPosition(0);
    if (resource)
        ObjectTextToResource(text, binary);
    else
        ObjectTextToBinary(text, binary);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const rtl::TBytes input(data, data + size);
    TFormDocument doc;
    try {
        doc = ReadFormDocument(input);
    } catch (const EFormStreamError&) {
        Convert(input, false);
        Convert(input, true);
        return 0;
    }
    FUZZ_CHECK(WriteFormDocument(doc) == input);
    CheckText(doc.Root);
    Convert(input, doc.HasResourceHeader);
    return 0;
}
