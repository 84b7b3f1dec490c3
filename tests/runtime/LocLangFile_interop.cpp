// Language DLLs built from a mingw-w64 executable and a translated language file, checked by
// the platform's own loader under wine (LoadStringW on the DLL loaded as a data file) and by
// python3-pefile.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "platform/rtl/UString.h"
#include "runtime/LocLangFile.h"
#include "runtime/LocLangFile_support.h"

using namespace idiomatix;
using lftest::TTempDir;
using rtl::UnicodeString;

namespace {

struct Output {
    int status;
    std::string text;
};

Output RunTool(const std::string& command) {
    Output out{-1, {}};
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return out;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.text.append(buffer.data(), n);
    const int status = pclose(pipe);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// One folder and wine prefix for the whole program.
TTempDir& Work() {
    static TTempDir dir;
    return dir;
}

const std::string& Probe() {
    static const std::string probe = [] {
        const std::string exe = Work().Dir() + "/pe_probe.exe";
        const Output out = RunTool("x86_64-w64-mingw32-gcc -municode -Os -o '" + exe + "' '" +
                                   std::string(VP_SOURCE_DIR) + "/tools/pe_probe.c'");
        return out.status == 0 ? exe : std::string();
    }();
    return probe;
}

std::string Hex(const std::u16string& text) {
    std::string s;
    char buf[3];
    for (char16_t c : text)
        for (int shift : {0, 8}) {
            std::snprintf(buf, sizeof buf, "%02x", unsigned(c >> shift) & 0xFF);
            s += buf;
        }
    return s;
}

// The DLL of the German golden file built from the native executable fixture.
std::string BuildGermanDll() {
    const UnicodeString native = lftest::CopyLangFixture(Work(), "v7_native.lng", "App.ntv.lng");
    const UnicodeString german = lftest::CopyLangFixture(Work(), "v5_german.lng", "App.deu.lng");
    TLangFileProject p;
    p.Open(native, false, true);
    p.OpenLanguage(german, true);
    const UnicodeString dll = Work().Path("App.deu");
    p.LangFiles().Items(1)->CreateLDLL(0, dll, lftest::FixturePath("langfile/native64.exe"), &p,
                                       false);
    return rtl::UnicodeToUtf8(dll);
}

TEST(LangFileInterop, WineLoadsTheLanguageDllAndFindsTheTranslatedStrings) {
    ASSERT_FALSE(Probe().empty()) << "the probe did not build";
    const std::string dll = BuildGermanDll();
    const struct {
        int id;
        std::u16string text;
    } strings[] = {
        {65000, u"Hallo"},
        {64999, u"klein"},
        {64998, u"\u20ac and \u00e4"},
        {100, u"Only in the executable"},
    };
    std::string command = "WINEDEBUG=-all WINEPREFIX='" + Work().Dir() +
                          "/wineprefix' /usr/lib/wine/wine64 '" + Probe() + "' 'Z:" + dll + "'";
    std::string expected;
    for (const auto& s : strings) {
        command += " s:" + std::to_string(s.id);
        expected += "s:" + std::to_string(s.id) + "=" + Hex(s.text) + "\n";
    }
    command += " r:VDR_EXESETTINGS_";
    expected += "r:VDR_EXESETTINGS_!\n";
    const Output out = RunTool(command);
    ASSERT_EQ(out.status, 0) << out.text;
    std::string text;
    for (char c : out.text)
        if (c != '\r')
            text += c;
    EXPECT_EQ(text, expected);
}

TEST(LangFileInterop, PefileSeesTheOwnBlock) {
    const std::string dll = BuildGermanDll();
    const std::string script =
        "import pefile,sys\n"
        "pe=pefile.PE(sys.argv[1])\n"
        "for t in pe.DIRECTORY_ENTRY_RESOURCE.entries:\n"
        "  if t.id!=10: continue\n"
        "  for e in t.directory.entries:\n"
        "    if e.name is None: continue\n"
        "    l=e.directory.entries[0]\n"
        "    d=pe.get_data(l.data.struct.OffsetToData,l.data.struct.Size)\n"
        "    print(str(e.name), d[:4].decode('latin-1'), d[8:10].hex(), len(d))\n";
    TTempDir dir;
    const std::string path = dir.Dir() + "/own.py";
    lftest::WriteBytes(rtl::U(path), rtl::TBytes(script.begin(), script.end()));
    const Output out = RunTool("/usr/bin/python3 '" + path + "' '" + dll + "'");
    ASSERT_EQ(out.status, 0) << out.text;
    // Names sorted as the directory holds them; the executable's blocks are gone; the form
    // grew by its strings written as UTF-16.
    EXPECT_EQ(out.text, "TFORM1 TPF0 726d 113\nVDR_LIBSETTINGS_ LDLL 0704 43\n");
}

} // namespace
