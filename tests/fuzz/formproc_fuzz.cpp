// The form processor over a binary form: collecting it into a storage either raises the
// processor's exception or fills the storage; a form that reads cleanly also updates into a
// stream that reads as a form again.
#include "platform/vcl/FormStream.h"
#include "runtime/LocCommon.h"
#include "runtime/LocFormProc.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace idiomatix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const rtl::TBytes input(data, data + size);
    TLocStorage storage;
    storage.SetMainLangID(0x0409);
    TLocFormProcessor proc;
    proc.LocStorage = &storage;
    proc.LangLocale = 0x0409;
    LoadDefaultPropRules(proc.PropRules());
    LoadDefaultSubstProps(proc.SubstProps());
    // Every form counts as a project form, so that all of it is collected.
    proc.BeforeFormProcessing = [&](rtl::TObject*, const UnicodeString& name, bool&) {
        proc.PrjForms().Add(name);
    };
    try {
        rtl::TMemoryStream stream(input);
        proc.LoadFromBinStream(stream, 0);
    } catch (const ELocFormProcessorError&) {
        return 0;
    }

    bool wellFormed = true;
    try {
        (void)vcl::ReadBinaryForm(input);
    } catch (const vcl::EFormStreamError&) {
        wellFormed = false;
    }
    storage.AddLanguage(0, 0x0419);
    proc.LangIndex = 1;
    proc.LangLocale = 0x0419;
    rtl::TMemoryStream src(input), dest;
    try {
        proc.UpdateBinStream(src, dest);
    } catch (const ELocFormProcessorError&) {
        FUZZ_CHECK(!wellFormed);
        return 0;
    }
    if (wellFormed)
        (void)vcl::ReadBinaryForm(dest.Bytes());
    return 0;
}
