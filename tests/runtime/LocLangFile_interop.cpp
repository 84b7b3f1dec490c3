// Language DLLs built from a mingw-w64 executable and a translated language file, checked by
// the platform's own loader under wine (LoadStringW on the DLL loaded as a data file) and by
// python3-pefile.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/win/Module.h"
#include "runtime/LocLangFile.h"
#include "runtime/LocLangFile_support.h"
#include "runtime/WinResProc.h"

using namespace idiomatix;
using rtl::UnicodeString;
using testsupport::RunTool;
using testsupport::TToolOutput;

namespace {

// One folder for the whole program.
lftest::TTempDir& Work() {
    // Made at the first call and shared by the tests that build the DLL. They reuse the same file
    // names, so each build replaces the one before.
    static lftest::TTempDir dir;
    return dir;
}

// Gives the bytes of the text in memory order of UTF-16LE, low byte first. The euro sign U+20AC
// becomes "ac20". Plain hex digits keep the comparison clear of console code pages.
std::string Hex(const std::u16string& text) {
    std::string s;
    // Two hex digits and the closing zero.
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
    // Fresh copies are taken on each call, so no test depends on what another did to the files.
    const UnicodeString native = lftest::CopyLangFixture(Work(), "v7_native.lng", "App.ntv.lng");
    const UnicodeString german = lftest::CopyLangFixture(Work(), "v5_german.lng", "App.deu.lng");
    TLangFileProject p;
    p.Open(native, false, true);
    p.OpenLanguage(german, true);
    const UnicodeString dll = Work().UnicodePath("App.deu");
    // Index 1 is the German file opened just above; index 0 is the native one. The DLL starts from
    // the executable's resources, so the project and the executable are both passed in.
    p.LangFiles().Items(1)->CreateLDLL(0, dll, lftest::FixturePath("langfile/native64.exe"), &p,
                                       false);
    return rtl::UnicodeToUtf8(dll);
}

TEST(LangFileInterop, WineLoadsTheLanguageDllAndFindsTheTranslatedStrings) {
    ASSERT_FALSE(testsupport::PeProbe().empty()) << "the probe did not build";
    const std::string dll = BuildGermanDll();
    // The first three IDs have German texts. The last one has no translation and must come through
    // unchanged from the executable.
    const struct {
        int id;
        std::u16string text;
    } strings[] = {
        {65000, u"Hallo"},
        {64999, u"klein"},
        {64998, u"\u20ac and \u00e4"},
        {100, u"Only in the executable"},
    };
    // Wine shows the root of the Unix file system as drive Z:, so the absolute path only needs
    // that prefix.
    std::string command =
        testsupport::WineCommand() + " '" + testsupport::PeProbe() + "' 'Z:" + dll + "'";
    std::string expected;
    for (const auto& s : strings) {
        // Arguments and expected lines are built in the same loop, because the probe answers in
        // the order of its arguments.
        command += " s:" + std::to_string(s.id);
        expected += "s:" + std::to_string(s.id) + "=" + Hex(s.text) + "\n";
    }
    command += " r:VDR_EXESETTINGS_";
    expected += "r:VDR_EXESETTINGS_!\n";
    const TToolOutput out = RunTool(command);
    ASSERT_EQ(out.status, 0) << out.output;
    // The probe is a Windows program and ends its lines with CR LF. The CRs are dropped before
    // comparing.
    std::string text;
    for (char c : out.output)
        if (c != '\r')
            text += c;
    EXPECT_EQ(text, expected);
}

TEST(LangFileInterop, PefileSeesTheOwnBlock) {
    const std::string dll = BuildGermanDll();
    // Walks the RCDATA entries, type 10, and prints for each named one its name, its first four
    // bytes, the bytes at 8 and 9, and its size.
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
    testsupport::TTempDir dir;
    const std::string path = dir.Path("own.py");
    testsupport::WriteText(path, script);
    const TToolOutput out = RunTool("/usr/bin/python3 '" + path + "' '" + dll + "'");
    // The output of the tool is shown on failure, so a Python error such as a missing module can
    // be read in the test log.
    ASSERT_EQ(out.status, 0) << out.output;
    // Names sorted as the directory holds them; the executable's blocks are gone; the form
    // grew by its strings written as UTF-16.
    EXPECT_EQ(out.output, "TFORM1 TPF0 726d 113\nVDR_LIBSETTINGS_ LDLL 0704 43\n");
}

TEST(LangFileInterop, FpcReadsTheTranslatedFormOfTheDll) {
    ASSERT_FALSE(testsupport::FormConverter().empty()) << "fpc could not build the form converter";

    const std::string dll = BuildGermanDll();
    const win::HMODULE module =
        win::LoadLibraryEx(rtl::U(dll), nullptr, win::LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    const win::HRSRC form =
        win::FindResource(module, win::TResId::Of(u"TFORM1"), win::TResId::Of(10));
    ASSERT_NE(form, nullptr);
    const auto* bytes =
        static_cast<const uint8_t*>(win::LockResource(win::LoadResource(module, form)));
    // The bytes are copied before FreeLibrary, since the locked pointer leads into the mapped
    // module and ends with it.
    const rtl::TBytes bin(bytes, bytes + win::SizeofResource(module, form));
    win::FreeLibrary(module);

    rtl::TBytes converted;
    const int status = testsupport::ConvertForm("bin2txt", bin, converted);
    const std::string text(converted.begin(), converted.end());
    ASSERT_EQ(status, 0) << text;
    // The button's caption is German; the form's own caption has no translation and stays.
    EXPECT_NE(text.find("Caption = '&Gut'"), std::string::npos) << text;
    EXPECT_NE(text.find("Caption = 'Main window'"), std::string::npos) << text;
    EXPECT_NE(text.find("Tag = 42"), std::string::npos) << text;
}

} // namespace

// ---- saves killed at random moments

namespace {

// The first text is what the German fixture holds at the start. The child writes only the other
// two, so finding one of them shows that a save came through.
const char16_t* const kKillTexts[] = {u"Hallo", u"Eins", u"Zwei"};

// The German text of SHello in the language file and in the DLL; "" when unreadable.
std::u16string GermanHelloOfFile(const UnicodeString& native, const UnicodeString& german) {
    try {
        TLangFileProject p;
        p.Open(native, false, true);
        p.OpenLanguage(german, true);
        return p.FindConstant(u"MainUnit", u"SHello")->Values().Items(1)->Value();
    } catch (const std::exception&) {
        // An unreadable file gives an empty text, which is none of the known texts and so is
        // counted as torn.
        return u"";
    }
}

std::u16string GermanHelloOfDll(const UnicodeString& dll) {
    try {
        TResProcessor rp;
        rp.LoadPEFile(dll);
        auto* strings = dynamic_cast<TResString*>(rp.GetItemByType(rtString));
        // A DLL that loads but lacks the string table or the string also gives the empty text, and
        // is counted in the same way.
        return strings && strings->ItemById(65000) ? strings->ItemById(65000)->Data() : u"";
    } catch (const std::exception&) {
        return u"";
    }
}

bool IsOneOfTheSavedTexts(const std::u16string& text) {
    return std::find(std::begin(kKillTexts), std::end(kKillTexts), text) != std::end(kKillTexts);
}

// Saves the German file and builds its DLL, with the text alternating, until killed.
[[noreturn]] void SaveUntilKilled(const UnicodeString& native, const UnicodeString& german,
                                  const UnicodeString& dll, const UnicodeString& exe) {
    // Nothing may escape from here: the code runs in a forked child, and returning would let that
    // child go on with the remaining tests. Exceptions are swallowed and the end is _exit, which
    // skips the exit handlers and the stdio buffers inherited from the parent.
    try {
        TLangFileProject p;
        p.Open(native, false, false);
        p.OpenLanguage(german, false);
        TLocValue* hello = p.FindConstant(u"MainUnit", u"SHello")->Values().Items(1);
        for (int i = 1;; ++i) {
            // Round 1 takes index 2, "Zwei", round 2 takes index 1, "Eins", and so on, so each
            // save changes the content of both files.
            hello->SetValue(kKillTexts[1 + i % 2]);
            if (!p.SaveLanguage(1))
                break;
            p.LangFiles().Items(1)->CreateLDLL(0, dll, exe, &p, false);
        }
    } catch (...) {
    }
    ::_exit(1);
}

} // namespace

TEST(AtomicSaves, AKilledSaveLeavesTheOldOrTheNewFileAndNoTemporary) {
    lftest::TTempDir dir;
    const UnicodeString native = lftest::CopyLangFixture(dir, "v7_native.lng", "App.ntv.lng");
    const UnicodeString german = lftest::CopyLangFixture(dir, "v5_german.lng", "App.deu.lng");
    const UnicodeString dll = dir.UnicodePath("App.deu");
    const UnicodeString exe = lftest::FixturePath("langfile/native64.exe");
    // A fixed seed gives the same series of waiting times on each run with the same library,
    // although where a kill lands still depends on the machine.
    std::mt19937 random(20261226);
    // The waits lie between 2 and 40 ms, about 21 ms on average, so 300 kills sleep for some 6
    // seconds in all.
    constexpr int kKills = 300;
    int tornFiles = 0, tornDlls = 0, leftOver = 0, changed = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            SaveUntilKilled(native, german, dll, exe);
        ::usleep(useconds_t(std::uniform_int_distribution<int>(2000, 40000)(random)));
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure it is gone before its files are read, and leaves no
        // zombie process behind.
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::u16string text = GermanHelloOfFile(native, german);
        tornFiles += !IsOneOfTheSavedTexts(text);
        // The later save writes back the text it has read, so once a save of the child came
        // through, the text does not return to "Hallo" and the following kills count too.
        changed += text != kKillTexts[0];
        // The DLL does not exist until a first build has finished, so its absence is not counted
        // as torn.
        tornDlls += rtl::FileExists(dll) && !IsOneOfTheSavedTexts(GermanHelloOfDll(dll));
        // A later save of the same targets clears what the killed one left.
        {
            // The inner block ends the project before the folder is listed and before the next
            // child is forked.
            TLangFileProject p;
            p.Open(native, false, false);
            p.OpenLanguage(german, false);
            EXPECT_TRUE(p.SaveLanguage(1));
            p.LangFiles().Items(1)->CreateLDLL(0, dll, exe, &p, false);
        }
        // Anything besides the two language files and the DLL counts as a left-over temporary.
        for (const auto& e : std::filesystem::directory_iterator(dir.Dir()))
            leftOver += e.path().filename() != "App.ntv.lng" &&
                        e.path().filename() != "App.deu.lng" && e.path().filename() != "App.deu";
    }
    EXPECT_EQ(tornFiles, 0);
    EXPECT_EQ(tornDlls, 0);
    EXPECT_EQ(leftOver, 0);
    // The kills fell inside the loop of saves, not all before it.
    EXPECT_GT(changed, kKills / 4);
}
