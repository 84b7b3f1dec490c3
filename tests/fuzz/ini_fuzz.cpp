// The INI reader over any file: every section and value it finds reads back, a value written
// reads back as written, and the updated file keeps it.
#include <unistd.h>

#include <string>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/UString.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Built once per process, so each input overwrites the same file, while the process id keeps
// parallel runs apart.
const rtl::UnicodeString& IniFile() {
    static const rtl::UnicodeString file = rtl::GetTempDirectory() + u"ini_fuzz_" +
                                           rtl::Utf8ToUnicode(std::to_string(::getpid())) + u".ini";
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rtl::WriteFileAtomic(IniFile(), data, size);
    rtl::TMemIniFile ini(IniFile());
    rtl::TStringList sections, keys;
    ini.ReadSections(sections);
    // The two limits bound the work for one input to 64 * 64 = 4096 keys.
    for (int s = 0; s < sections.Count() && s < 64; ++s) {
        const rtl::UnicodeString section = sections.Get(s);
        FUZZ_CHECK(ini.SectionExists(section));
        ini.ReadSection(section, keys);
        for (int k = 0; k < keys.Count() && k < 64; ++k) {
            // The values are dropped because arbitrary input predicts none. These reads stand
            // outside the try, so an exception from them ends the run.
            ini.ReadString(section, keys.Get(k), u"");
            ini.ReadInteger(section, keys.Get(k), 0);
            ini.ReadFloat(section, keys.Get(k), 0);
        }
    }
    try {
        ini.WriteString(u"Fuzz", u"Key", u"value=1");
        ini.UpdateFile();
    } catch (const rtl::Exception&) {
        return 0;
    }
    // The value holds a "=" itself, so the line must be split at the first one.
    FUZZ_CHECK(ini.ReadString(u"Fuzz", u"Key", u"") == u"value=1");
    // A second reader loads the file from disk, which checks UpdateFile and not just the values in
    // memory.
    rtl::TMemIniFile again(IniFile());
    FUZZ_CHECK(again.ReadString(u"Fuzz", u"Key", u"") == u"value=1");
    return 0;
}
