// A refresh of the fixture project (built by tools/gen_refresh_fixtures.sh with fpc and
// mingw-w64), step by step as the command-line tool runs it, checked with the independent
// tools: windres reads the project resource file, python3-pefile the native image, and the
// language DLLs load under wine with their translated strings.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/UString.h"
#include "runtime/LocLangFile.h"
#include "runtime/LocResProc.h"
#include "vprocs/VLocales.h"
#include "vprocs/vcompress.h"
#include "wizard/LWLocPrj.h"
#include "wizard/WizardProject_support.h"

using namespace wizlet;
using idiomatix::TLangFile;
using idiomatix::TLocStorage;

namespace {

namespace fs = std::filesystem;

// Low byte first, as UTF-16LE lies in memory: "H" (U+0048) becomes "4800". The probe's output is
// compared in this form, so the console's character set plays no part.
std::string Utf16Hex(const std::u16string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (char16_t c : s)
        for (int b : {c & 0xFF, c >> 8}) {
            out += digits[b >> 4];
            out += digits[b & 15];
        }
    return out;
}

class RefreshInteropTest : public ::testing::Test {
  protected:
    // The fixtures are copied because the refresh writes into the project folder. They and App.plo
    // are in place before the project object is created.
    void SetUp() override {
        wizardtest::InstallIDERegistry();
        for (const auto& entry : fs::directory_iterator(testsupport::FixturePath("refresh")))
            fs::copy_file(entry.path(), folder.Path(entry.path().filename().string()));
        folder.Write("App.plo",
                     "[Main]\nEdition=1\nLangDir=Lang\nCreateNTV=1\nLinkLangs=1\n"
                     "LinkedLangs=1031,1036\nAddLocAPI=0\n[PropRules]\n+.Caption\n+.Hint\n");
        project = std::make_unique<TVLocProject>(folder.UPath("App.dpr"), lplAuto);
        project->SetRemoveDRCBeforeRefresh(false);
    }

    // The order matters. Constants and resources are both read before unused items are deleted,
    // since until then an item still in use cannot be told from one that is gone. All three steps
    // run between BeginUpdate and EndUpdate.
    void RefreshStepByStep() {
        TVLocProject& p = *project;
        p.InitRefresh(true);
        p.BeginUpdate(false);
        p.RefreshConstants();
        p.RefreshResources();
        p.DeleteUnusedItems();
        p.EndUpdate(true);
    }

    // Works from the native language file, so a refresh must have written that file first.
    void WriteTranslation(uint16_t locale, const std::u16string& hello,
                          const std::u16string& caption) {
        wizardtest::WriteFixtureTranslation(
            project->GetNativeLFName(), project->GetLFNameByLocale(locale), locale, hello, caption);
    }

    wizardtest::TProjectFolder folder;
    std::unique_ptr<TVLocProject> project;
};

TEST_F(RefreshInteropTest, RefreshedProjectFilesReadWithTheIndependentTools) {
    RefreshStepByStep();
    {
        // The native file is read back from disk, not taken from the project's memory. The block
        // ends the life of both objects before the translations are written.
        TLangFile lf(project->GetNativeLFName(), true);
        TLocStorage s;
        lf.Load(&s, -1, {});
        EXPECT_EQ(s.FindProperty(u"MainForm", u"OkButton", u"Caption")->MainValue()->Value(),
                  u"OK");
        EXPECT_EQ(s.FindConstant(u"Main", u"SGoodbye")->MainValue()->Value(), u"Good bye, friend");
        EXPECT_EQ(s.FindConstant(u"RC", u"4000")->MainValue()->Value(), u"Table only");
    }
    // The locales 1031 and 1036 are those listed under LinkedLangs in App.plo. Their files must
    // exist before LinkLanguages runs, and the count of 2 below confirms that both were taken.
    WriteTranslation(1031, u"Hallo", u"Hauptfenster");
    WriteTranslation(1036, u"Bonjour", u"Fen\u00eatre");
    project->LinkLanguages();
    project->FinalizeRefresh();
    EXPECT_EQ(project->LinkedLanguages().Count(), 2);

    // The project resource file, through windres.
    const std::string rc = folder.Path("vir.rc");
    // An exit code of 0 already shows that windres accepts the structure of the file; the names
    // are then looked up in the script it wrote.
    ASSERT_EQ(testsupport::RunProgram({"x86_64-w64-mingw32-windres", "-J", "res", "-O", "rc", "-i",
                                       rtl::UnicodeToUtf8(project->GetVIRFileName()), "-o", rc}),
              0);
    const std::string script = testsupport::ReadText(rc);
    EXPECT_NE(script.find("VDR_LIBSETTINGS_"), std::string::npos);
    EXPECT_NE(script.find("VDR_EXESETTINGS_"), std::string::npos);
    EXPECT_NE(script.find("VDR_LOC_LANGS_"), std::string::npos);

    // The native image decompresses to a resource DLL that pefile reads.
    rtl::TMemoryStream packed(testsupport::ReadBytes(folder.Path("Lang/App.NTV"))), image;
    // The image is stored compressed, so pefile can read it just after this step.
    vprocs::LZVDecompressFullStream(&packed, &image);
    const std::string dll = folder.Path("native.dll");
    testsupport::WriteBytes(dll, image.Bytes());
    // The script prints the type and the first four bytes of the VDR_LIBSETTINGS_ resource, then
    // whether the DLL flag 0x2000 is set in the file header. The expected type 10 is RCDATA.
    const auto pe =
        testsupport::RunTool("/usr/bin/python3 -c \"import pefile,sys\n"
                             "pe=pefile.PE(sys.argv[1])\n"
                             "for t in pe.DIRECTORY_ENTRY_RESOURCE.entries:\n"
                             "  for e in t.directory.entries:\n"
                             "    if e.name is not None and str(e.name)=='VDR_LIBSETTINGS_':\n"
                             "      d=e.directory.entries[0].data.struct\n"
                             "      print(t.id, pe.get_data(d.OffsetToData,4).decode())\n"
                             "print(pe.FILE_HEADER.Characteristics & 0x2000 != 0)\" " +
                             dll);
    ASSERT_EQ(pe.status, 0);
    EXPECT_EQ(pe.output, "10 LDLL\nTrue\n");

    // The language DLLs of two languages load as data under wine.
    if (testsupport::Wine().empty() || testsupport::PeProbe().empty())
        GTEST_SKIP() << "wine or the probe is missing";
    for (const auto& [locale, hello] :
         {std::pair<uint16_t, std::u16string>{1031, u"Hallo"}, {1036, u"Bonjour"}}) {
        const rtl::UnicodeString lfName = project->GetLFNameByLocale(locale);
        // Built from the native image, which carries the own section the DLLs need.
        idiomatix::CreateResDLL(project->GetNTVFileName(), lfName);
        // The DLL has the name of the language file without its last extension.
        const std::string dllName = rtl::SysPath(rtl::ChangeFileExt(lfName, u""));
        ASSERT_TRUE(fs::exists(dllName)) << dllName;
        // Wine shows the root of the Unix file system as drive Z:, so the absolute path just gets
        // that prefix. The arguments with "s:" ask for strings of the table by their ID.
        const auto probe =
            testsupport::RunTool(testsupport::WineCommand() + " '" + testsupport::PeProbe() +
                                 "' 'Z:" + dllName + "' s:65530 s:4000");
        ASSERT_EQ(probe.status, 0) << probe.output;
        // String 65530 must show the translation of this language. String 4000 was given none, so
        // the native text "Table only" has to appear in both DLLs.
        EXPECT_NE(probe.output.find("s:65530=" + Utf16Hex(hello)), std::string::npos)
            << probe.output;
        EXPECT_NE(probe.output.find("s:4000=" + Utf16Hex(u"Table only")), std::string::npos)
            << probe.output;
    }
}

} // namespace
