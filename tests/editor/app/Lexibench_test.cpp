// The editor program run as a process in batch mode, sealed and without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "editor/app/Lexibench_support.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "runtime/LocLangFile.h"
#include "runtime/LocStorage.h"
#include "runtime/WinResProc.h"

namespace {

namespace fs = std::filesystem;
using namespace idiomatix;
using rtl::UnicodeString;

UnicodeString U(const std::string& s) {
    return rtl::Utf8ToUnicode(s);
}

std::string DllString(const std::string& Dll, int Id) {
    TResProcessor rp;
    rp.LoadPEFile(U(Dll));
    auto* strings = dynamic_cast<TResString*>(rp.GetItemByType(rtString));
    TResStringItem* item = strings ? strings->ItemById(Id) : nullptr;
    return item ? rtl::UnicodeToUtf8(item->Data()) : "<none>";
}

// A project folder: App.ntv.lng, App.deu.lng (in step) and App.exe beside them.
class BatchRun : public ::testing::Test {
  protected:
    // Lays down the native file and the program only. A test that needs a German or French file
    // copies or makes it itself, so the create test starts without either.
    void SetUp() override {
        fs::create_directories(run_.Path("p"));
        Copy("langfile/v7_native.lng", "App.ntv.lng");
        Copy("langfile/native64.exe", "App.exe");
    }
    void Copy(const std::string& Fixture, const std::string& Name) {
        testsupport::WriteBytes(File(Name),
                                testsupport::ReadBytes(testsupport::FixturePath(Fixture)));
    }
    std::string File(const std::string& Name) const { return run_.Path("p/" + Name); }
    std::string Native() const { return File("App.ntv.lng"); }

    lbtest::TSealedRun run_;
};

TEST_F(BatchRun, CreateWritesEveryLanguageBesideTheNativeFile) {
    const lbtest::TRun r = run_.Run({Native(), "-create:deu,fra"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Out.find("Creating App.deu.lng......"), std::string::npos) << r.Out;
    // Checks the locale stored inside each file and not just its name: 1031 is 0x0407, German, and
    // 1036 is 0x040C, French.
    EXPECT_EQ(TLangFile(U(File("App.deu.lng")), true).Locale(), 1031u);
    EXPECT_EQ(TLangFile(U(File("App.fra.lng")), true).Locale(), 1036u);
}

TEST_F(BatchRun, SyncDllsRebuildsAnOutOfDateDllBesideTheDerivedExe) {
    Copy("langfile/v5_german.lng", "App.deu.lng");
    {
        // Puts the text "Veraltet" into the DLL alone. The changed value is not saved to
        // App.deu.lng, so that file still says "Hallo" and the DLL is out of step with it.
        TLangFileProject p;
        p.Open(U(Native()), false, true);
        p.OpenLanguage(U(File("App.deu.lng")), true);
        p.FindConstant(u"MainUnit", u"SHello")->Values().Items(1)->SetValue(u"Veraltet");
        p.LangFiles().Items(1)->CreateLDLL(0, U(File("App.deu")), U(File("App.exe")), &p, false);
    }
    // Confirms the starting point, since a DLL that already held "Hallo" would let the last check
    // pass even if the run did nothing.
    ASSERT_EQ(DllString(File("App.deu"), 65000), "Veraltet");
    const lbtest::TRun r = run_.Run({"-SYNCDLLS", Native()});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(DllString(File("App.deu"), 65000), "Hallo");
}

TEST_F(BatchRun, SyncLangFilesReportsAReadOnlyFileAndEndsWithTwo) {
    // Builds a French file of version 1 in memory and saves it. The version serves as the mark at
    // the end: still 1 after the run means that the file was not rewritten.
    TLocStorage s;
    s.AddConstant(1, u"MainUnit", u"SHello", 65000)->MainValue()->SetValue(u"Bonjour");
    auto fra = TLangFile::CreateInMem();
    fra->SetFileName(U(File("App.fra.lng")));
    fra->SetLocale(0x040C);
    fra->SetVersion(1);
    fra->Save(&s, 0, false);
    ::chmod(File("App.fra.lng").c_str(), 0444);
    // The language files go before the export, which still runs and finds nothing to do.
    const lbtest::TRun r =
        run_.Run({Native(), "-synclangfiles", "-export:", "-outdir:" + run_.Path("out")});
    // The code 2 has to survive the export that follows the failed file, so a later step that goes
    // well does not turn the result into 0.
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find("App.fra.lng\" is read only"), std::string::npos) << r.Err;
    EXPECT_EQ(TLangFile(U(File("App.fra.lng")), true).Version(), 1);
}

TEST_F(BatchRun, MissingProjectEndsWithOneAndWritesNothing) {
    // Both switches would write language files if the project were there. The code 1 sets this
    // case apart from the 2 of a run in which a single file failed.
    const lbtest::TRun r = run_.Run({File("None.ntv.lng"), "-create:deu", "-syncall"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_FALSE(r.Err.empty());
    EXPECT_FALSE(fs::exists(File("None.deu.lng")));
}

} // namespace
