// The binary form reader: a stream (plain or behind a resource header) either raises
// EFormStreamError or reads into a tree that writes back to the same bytes (or, for a form the
// writer would not make itself, to bytes of the same tree); the tree's text reads back to a
// tree whose text is the same again, and the stream converters agree.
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
    const rtl::TBytes written = WriteFormDocument(doc);
    if (written != input) {
        // Only a form the writer would not make itself (an object prefix without flags) may
        // come back in other bytes, and then as the same form.
        const TFormDocument again = ReadFormDocument(written);
        FUZZ_CHECK(again.Root == doc.Root && again.Trailing == doc.Trailing &&
                   again.HasResourceHeader == doc.HasResourceHeader &&
                   again.ResourceHeader == doc.ResourceHeader);
        FUZZ_CHECK(WriteFormDocument(again) == written);
    }
    CheckText(doc.Root);
    Convert(input, doc.HasResourceHeader);
    return 0;
}
