// Component streaming into live components: any binary or text form stream either loads into
// a form of the standard classes, which then writes out and loads again, or raises.
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/ComponentStream.h"
#include "platform/vcl/Forms.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vcl::RegisterStandardClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TInput input(data, size);
    const bool text = (input.Setting() & 1) != 0;
    rtl::TMemoryStream source(input.Rest());
    vcl::TForm form(nullptr);
    try {
        if (text)
            vcl::ReadComponentText(source, &form);
        else
            vcl::ReadComponent(source, &form);
    } catch (const rtl::Exception&) {
        return 0;
    }
    // What was taken can be written back, and what is written loads again.
    rtl::TMemoryStream written;
    vcl::WriteComponent(written, &form);
    written.SetPosition(0);
    vcl::TForm again(nullptr);
    vcl::ReadComponent(written, &again);
    FUZZ_CHECK(again.ComponentCount() == form.ComponentCount());
    return 0;
}
