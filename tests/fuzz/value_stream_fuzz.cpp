// Values of a translation storage read from a stream, one after another until it ends. A read
// either raises one of the project's exceptions or gives a value whose text survives a write
// and a second read. Setting bytes: value type, format version.
#include "runtime/LocStorage.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace idiomatix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TInput in(data, size);
    const auto type = TLocValueType(in.Setting() % 9);
    const int formatVer = in.Setting() % 16;
    TLocValueList list(type);
    TLocValue* value = list.Items(0);
    rtl::TMemoryStream stream(in.Rest());
    try {
        while (stream.Position() < stream.Size()) {
            const int64_t before = stream.Position();
            value->ReadValueFromStream(stream, formatVer);
            if (stream.Position() == before)
                break; // a type the format version does not store
            const UnicodeString text = value->Value();
            rtl::TMemoryStream copy;
            value->SaveValueToStream(copy, formatVer);
            copy.SetPosition(0);
            TLocValueList other(type);
            other.Items(0)->ReadValueFromStream(copy, formatVer);
            FUZZ_CHECK(other.Items(0)->Value() == text);
        }
    } catch (const rtl::Exception&) {
    }
    return 0;
}
