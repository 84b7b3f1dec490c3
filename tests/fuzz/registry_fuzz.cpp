// The registry file reader, through a registry folder of its own: any file gives a tree that
// can be walked and read, and a change saves a file that reads back to the same tree.
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/win/Registry.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace win;

namespace {

const std::u16string_view Marker = u"fuzz marker";

// The path sits in a function-local static, so LLVMFuzzerInitialize can set it once and each run
// writes to that same file.
UnicodeString& RegistryFile() {
    static UnicodeString file;
    return file;
}

// Every key and value as lines "path|name|type|data", in walk order.
void Snapshot(TRegistry& reg, const UnicodeString& path, size_t depth,
              std::vector<UnicodeString>& out) {
    // The root is depth 0 and each key level adds one, so a tree that nests without end fails here
    // instead of exhausting the stack.
    FUZZ_CHECK(depth <= 600);
    if (!reg.OpenKeyReadOnly(u"\\" + path)) {
        out.push_back(path + u"|missing");
        return;
    }
    // Both lists are local because the recursion below opens other keys on the same reg. Children
    // are opened by their path from the root, so the key left open by a sibling does not matter.
    rtl::TStringList values, keys;
    reg.GetValueNames(values);
    for (int i = 0; i < values.Count(); ++i) {
        const UnicodeString name = values.Get(i);
        UnicodeString line = path + u"|" + name + u"|";
        switch (reg.GetDataType(name)) {
        case rdString:
        case rdExpandString:
            line += u"s|" + reg.ReadString(name);
            break;
        case rdInteger:
            line += u"i|" + rtl::IntToStr(reg.ReadInteger(name));
            break;
        default: {
            const int size = reg.GetDataSize(name);
            FUZZ_CHECK(size >= 0);
            // The spare byte keeps the buffer non-empty for a value of size 0, so data() still
            // points at real storage.
            std::vector<uint8_t> buffer(size_t(size) + 1);
            FUZZ_CHECK(reg.ReadBinaryData(name, buffer.data(), size) == size);
            line += u"b|" + rtl::IntToStr(size);
            // Each byte adds one digit, its value modulo 10: 0xFE is 254 and adds '4'.
            for (int b = 0; b < size; ++b)
                line += char16_t(u'0' + buffer[size_t(b)] % 10);
        }
        }
        out.push_back(line);
    }
    reg.GetKeyNames(keys);
    for (int i = 0; i < keys.Count(); ++i)
        Snapshot(reg, path.empty() ? keys.Get(i) : path + u"\\" + keys.Get(i), depth + 1, out);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/registry-fuzz-XXXXXX";
    FUZZ_CHECK(mkdtemp(folder) != nullptr);
    // The folder must be set before the first TRegistry is made.
    setenv("VP_REGISTRY_DIR", folder, 1);
    RegistryFile() = rtl::Utf8ToUnicode(std::string(folder) + "/HKEY_CURRENT_USER.reg");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rtl::WriteFileAtomic(RegistryFile(), data, size);
    TRegistry reg;
    std::vector<UnicodeString> before;
    Snapshot(reg, u"", 0, before);
    reg.CloseKey();
    // An input that already holds the marker would lose its own value to the delete below, and the
    // two walks would then differ for a good reason.
    if (reg.ValueExists(Marker))
        return 0;

    // Writing and deleting the marker cancel out, so the second walk must give the same lines in
    // the same order.
    reg.WriteString(Marker, u"x");
    reg.DeleteValue(Marker);
    std::vector<UnicodeString> after;
    Snapshot(reg, u"", 0, after);
    FUZZ_CHECK(after == before);
    return 0;
}
