/*
 * These tests run the folder synchronization, the single-language run and the DLL building against
 * real files in a temporary project folder. The fixture lays down a native language file and an
 * executable, each test adds translations or DLLs in a chosen state, and the calls are judged by
 * their exact report or error text. Files are then read back from disk, so a step that reports
 * success without writing, or writes where it should not, also fails. The tests share one global
 * flag and one window factory, and both must be put back when a test ends.
 */
#include "runtime/LocResProc.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "runtime/LocLangFile_support.h"
#include "runtime/WinResProc.h"
#include "vprocs/VUtils.h"

using namespace idiomatix;
using lftest::CopyLangFixture;
using lftest::LangFileErrorOf;
using lftest::ReadBytes;
using lftest::TTempDir;
using lftest::U8;
using lftest::WriteBytes;
using rtl::TBytes;
using rtl::UnicodeString;

namespace {

// The text of string ID in a DLL.
std::string DllString(const UnicodeString& dll, int id) {
    TResProcessor rp;
    rp.LoadPEFile(dll);
    auto* strings = dynamic_cast<TResString*>(rp.GetItemByType(rtString));
    TResStringItem* item = strings ? strings->ItemById(id) : nullptr;
    return item ? U8(item->Data()) : "<none>";
}

// A language file of the golden project with its own version, translating SHello.
void WriteLanguage(const UnicodeString& path, uint16_t locale, int version, const char16_t* hello) {
    TLocStorage s;
    s.AddConstant(1, u"MainUnit", u"SHello", 65000)->MainValue()->SetValue(hello);
    // The same version goes on the value and on the file. A number below the native file's 3
    // therefore puts the whole translation out of step.
    s.FindConstant(u"MainUnit", u"SHello")->MainValue()->SetValueVersion(version);
    auto f = TLangFile::CreateInMem();
    f->SetFileName(path);
    f->SetLocale(locale);
    f->SetVersion(version);
    f->Save(&s, 0, false);
}

// The project folder: App.ntv.lng (version 3), the translations, and bin/App.exe.
class SyncTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // This flag is global and outlives a test. It is cleared here and again in TearDown so
        // that a test which sets it cannot force rewrites in the next one.
        NativeLangModified = false;
        native = CopyLangFixture(dir, "v7_native.lng", "App.ntv.lng");
        ASSERT_TRUE(rtl::ForceDirectories(dir.UnicodePath("bin")));
        // The executable sits one folder below the language files, which lets the tests tell a DLL
        // built beside it from one built beside the language file.
        exe = dir.UnicodePath("bin/App.exe");
        WriteBytes(exe, ReadBytes(lftest::FixturePath("langfile/native64.exe")));
    }
    void TearDown() override { NativeLangModified = false; }
    UnicodeString Lang(const std::string& ext) { return dir.UnicodePath("App." + ext + ".lng"); }
    UnicodeString Dll(const std::string& ext) { return dir.UnicodePath("bin/App." + ext); }

    TTempDir dir;
    UnicodeString native, exe;
};

TEST_F(SyncTest, FolderRunReportsEveryStepAndRebuildsOnlyWhatItMust) {
    // In step with the native file, with an out-of-date DLL of this system.
    const UnicodeString deu = CopyLangFixture(dir, "v5_german.lng", "App.deu.lng");
    {
        TLangFileProject p;
        p.Open(native, false, true);
        p.OpenLanguage(deu, true);
        // The changed text lives only in this project and goes into the DLL. The language file
        // keeps "Hallo", which makes the DLL out of date while the file itself stays in step.
        p.FindConstant(u"MainUnit", u"SHello")->Values().Items(1)->SetValue(u"Veraltet");
        p.LangFiles().Items(1)->CreateLDLL(0, Dll("deu"), exe, &p, false);
    }
    // Without this check of the starting state, the later "Hallo" would not prove a rebuild.
    ASSERT_EQ(DllString(Dll("deu"), 65000), "Veraltet");
    // Out of step and read-only, with a DLL that this system did not make.
    WriteLanguage(Lang("fra"), 0x040C, 2, u"Bonjour");
    ASSERT_TRUE(rtl::SetFileReadOnly(Lang("fra"), true));
    WriteBytes(Dll("fra"), ReadBytes(lftest::FixturePath("pe/lib64.dll")));
    // Out of step, no DLL.
    WriteLanguage(Lang("ita"), 0x0410, 1, u"Ciao");
    // Damaged.
    WriteBytes(Lang("bad"), TBytes{'L', 'F', 9, 0});

    // Taken after all the setup and just before the run, so any difference found later comes from
    // the run itself.
    const TBytes deuBefore = ReadBytes(deu), fraBefore = ReadBytes(Lang("fra")),
                 fraDll = ReadBytes(Dll("fra"));
    const std::string report = U8(SyncAllDLLs(exe, native, true, true));
    // Entries are joined by a line break with none after the last. The damaged and the read-only
    // file each get their error as a result, and the run still goes on to the next file. The
    // German entry names the DLL because only the DLL needed work; the others name the language
    // file.
    const std::string expected = U8(Lang("bad")) + " ..... Invalid language file\r\n" +
                                 U8(Dll("deu")) + " ..... Ok\r\n" + U8(Lang("fra")) +
                                 " ..... File \"" + U8(Lang("fra")) + "\" is read only\r\n" +
                                 U8(Lang("ita")) + " ..... Ok";
    EXPECT_EQ(report, expected);

    EXPECT_EQ(DllString(Dll("deu"), 65000), "Hallo");
    EXPECT_EQ(ReadBytes(deu), deuBefore);
    EXPECT_EQ(ReadBytes(Lang("fra")), fraBefore);
    EXPECT_EQ(ReadBytes(Dll("fra")), fraDll);
    // A run renews a DLL that is already there but does not add one for a language that has none.
    EXPECT_FALSE(rtl::FileExists(Dll("ita")));
    EXPECT_FALSE(rtl::FileExists(Dll("bad")));
    TLangFile ita(Lang("ita"), true);
    // The file went in with version 1 and a single constant of ID 1. Version 3 and the higher
    // maximum IDs show that it was brought up to the native file and saved.
    EXPECT_EQ(ita.Version(), 3);
    EXPECT_EQ(ita.FormatVersion(), 7);
    EXPECT_EQ(ita.ConstMaxID(), 5);
    EXPECT_EQ(ita.PropertyMaxID(), 14);
}

TEST_F(SyncTest, CleanRunsAnswerNothing) {
    // Only the native file: nothing to do, nothing made.
    EXPECT_EQ(U8(SyncAllDLLs(exe, native, true, true)), "");
    // Flags off: nothing happens even for a missing native file.
    EXPECT_EQ(U8(SyncAllDLLs(exe, dir.UnicodePath("none.ntv.lng"), false, false)), "");
    // A file in step is not touched by a language run, but is once the host says the native
    // file changed.
    const UnicodeString deu = CopyLangFixture(dir, "v5_german.lng", "App.deu.lng");
    const TBytes before = ReadBytes(deu);
    EXPECT_EQ(U8(SyncAllDLLs(exe, native, true, false)), "");
    EXPECT_EQ(ReadBytes(deu), before);
    NativeLangModified = true;
    // The report is empty although the file is rewritten, so an empty answer does not mean that
    // nothing changed on disk.
    EXPECT_EQ(U8(SyncAllDLLs(exe, native, true, false)), "");
    EXPECT_NE(ReadBytes(deu), before);
    EXPECT_EQ(TLangFile(deu, true).FormatVersion(), 7);
    EXPECT_FALSE(rtl::FileExists(Dll("deu")));
}

// Records what the information window goes through: "open", every text, "close".
class TRecordingInfo : public vprocs::TVInfoWindow {
  public:
    // The log is held by reference and is written to even in the destructor, so it must outlive
    // every window made with it.
    explicit TRecordingInfo(std::vector<std::string>& log) : log_(log) { log_.push_back("open"); }
    ~TRecordingInfo() override { log_.push_back("close"); }
    void SetText(const UnicodeString& text) override { log_.push_back(U8(text)); }

  private:
    std::vector<std::string>& log_;
};

TEST_F(SyncTest, ReportLayoutAndInfoTexts) {
    std::vector<std::string> log;
    vprocs::SetInfoWindowFactory([&] { return std::make_unique<TRecordingInfo>(log); });
    {
        TSyncDLL sync;
        sync.SyncProc(u"a.lng", true);
        sync.SyncProc(u"Ok", false);
        // A call with true starts an entry with a file name, and a call with false completes it
        // with a result. "Ok" leaves the error state off, while the save failure below turns it
        // on.
        EXPECT_FALSE(sync.Error());
        sync.SyncProc(u"b.lng", true);
        sync.SyncProc(u"Can not save file", false);
        EXPECT_TRUE(sync.Error());
        EXPECT_EQ(U8(sync.Output()), "a.lng ..... Ok\r\nb.lng ..... Can not save file");
        // Opened once, then updated.
        EXPECT_EQ(log, (std::vector<std::string>{"open", "Synchronizing a.lng...",
                                                 "Synchronizing b.lng..."}));
    }
    // A run hides the window when it ends.
    vprocs::HideInfo();
    // The first window must be gone before the log is emptied, or its "close" would land among the
    // texts of the next run.
    log.clear();
    WriteLanguage(Lang("ita"), 0x0410, 1, u"Ciao");
    EXPECT_EQ(U8(SyncAllDLLs(exe, native, true, false)), "");
    EXPECT_EQ(log, (std::vector<std::string>{"open", "Synchronizing " + U8(Lang("ita")) + "...",
                                             "close"}));
    // Both steps come before the log goes out of scope, because the factory and any window still
    // open refer to it.
    vprocs::HideInfo();
    vprocs::SetInfoWindowFactory(nullptr);
}

TEST_F(SyncTest, MissingFilesRaise) {
    const std::string missing = U8(dir.UnicodePath("none.ntv.lng"));
    EXPECT_EQ(
        LangFileErrorOf([&] { SyncAllDLLs(exe, dir.UnicodePath("none.ntv.lng"), true, true); }),
        "File \"" + missing + "\" does not exist");
    EXPECT_EQ(
        LangFileErrorOf([&] { SyncOneDLL(exe, dir.UnicodePath("none.ntv.lng"), u"deu", {}); }),
        "File \"" + missing + "\" does not exist");
    EXPECT_EQ(LangFileErrorOf([&] { CreateResDLL(exe, Lang("deu")); }),
              "File \"" + U8(Lang("deu")) + "\" does not exist");
    // CreateResDLL is given no native path and works it out from the language file's name:
    // Other.deu.lng leads to Other.ntv.lng in the same folder. The error names that file, not the
    // one passed in.
    const UnicodeString orphan = dir.UnicodePath("Other.deu.lng");
    WriteLanguage(orphan, 0x0407, 3, u"Hallo");
    EXPECT_EQ(LangFileErrorOf([&] { CreateResDLL(exe, orphan); }),
              "File \"" + U8(dir.UnicodePath("Other.ntv.lng")) + "\" does not exist");
}

TEST_F(SyncTest, CreateResDllBuildsBesideTheLanguageFile) {
    const UnicodeString deu = CopyLangFixture(dir, "v5_german.lng", "App.deu.lng");
    CreateResDLL(exe, deu);
    // The DLL's name is the language file's name without ".lng", in the same folder, so nothing
    // appears in bin.
    EXPECT_EQ(DllString(dir.UnicodePath("App.deu"), 65000), "Hallo");
    EXPECT_FALSE(rtl::FileExists(Dll("deu")));
    EXPECT_EQ(LangFileErrorOf([&] { CreateResDLL(exe, native); }),
              "Could not create DLL. The language file is native");
    // A DLL that cannot be replaced stays as it is.
    ASSERT_TRUE(rtl::SetFileReadOnly(dir.UnicodePath("App.deu"), true));
    const TBytes before = ReadBytes(dir.UnicodePath("App.deu"));
    EXPECT_EQ(LangFileErrorOf([&] { CreateResDLL(exe, deu); }), "Can not delete file");
    EXPECT_EQ(ReadBytes(dir.UnicodePath("App.deu")), before);
}

TEST_F(SyncTest, OneLanguageOnRequest) {
    const UnicodeString deu = CopyLangFixture(dir, "v5_german.lng", "App.deu.lng");
    // Building needs a DLL beside the language file to stand for; none is there.
    EXPECT_FALSE(SyncOneDLL(exe, native, u"deu", {sooSyncDLL}));
    EXPECT_FALSE(rtl::FileExists(Dll("deu")));
    // One byte is enough, since the file only has to exist. The real DLL is then built in bin.
    WriteBytes(dir.UnicodePath("App.deu"), TBytes{0});
    EXPECT_TRUE(SyncOneDLL(exe, native, u"deu", {sooSyncDLL}));
    EXPECT_EQ(DllString(Dll("deu"), 65000), "Hallo");
    // Saving with the native versions: every item of the file counts translated.
    EXPECT_TRUE(SyncOneDLL(exe, native, u"deu", {sooSetVersion}));
    // A fresh project reads the file back from disk, which shows that the versions were saved and
    // not just set in memory.
    TLangFileProject p;
    p.Open(native, false, true);
    p.OpenLanguage(deu, true);
    EXPECT_TRUE(p.FindConstant(u"MainUnit", u"SLong")->IsTranslated(1));
    // A language without a file answers false, whereas a missing native file raises an error.
    EXPECT_FALSE(SyncOneDLL(exe, native, u"xyz", {}));
}

TEST_F(SyncTest, StepResults) {
    const UnicodeString deu = CopyLangFixture(dir, "v5_german.lng", "App.deu.lng");
    // The prepare step changes the opened project in memory just before the call, so each case
    // starts from the files on disk.
    struct Case {
        const char* name;
        std::function<void(TLangFileProject&)> prepare;
        UnicodeString pe;
        TSyncOneOptions options;
        std::string result;
    };
    const Case cases[] = {
        {"build", [](TLangFileProject&) {}, exe, {sooSyncDLL}, "Ok"},
        {"not a PE file", [](TLangFileProject&) {}, native, {sooSyncDLL}, "Can not create DLL"},
        {"mismatch",
         [](TLangFileProject& p) {
             // The native text now differs from the one in the executable. That stops the build
             // only when sooCheckSync is given; the next case makes the same change without it and
             // gets "Ok".
             p.FindConstant(u"MainUnit", u"SHello")->MainValue()->SetValue(u"Hi");
         },
         exe,
         {sooSyncDLL, sooCheckSync},
         "Native language file is not up to date with main EXE(DLL)"},
        {"mismatch unchecked",
         [](TLangFileProject& p) {
             p.FindConstant(u"MainUnit", u"SHello")->MainValue()->SetValue(u"Hi");
         },
         exe,
         {sooSyncDLL},
         "Ok"},
        // Its own high attribute byte stays; the low byte is the native file's (1).
        {"save",
         [](TLangFileProject& p) { p.LangFiles().Items(1)->SetAttributes(0x0102); },
         exe,
         {},
         "Ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLangFileProject p;
        p.Open(native, false, true);
        p.OpenLanguage(deu, false);
        c.prepare(p);
        // Failures of a step come back as text here, not as exceptions.
        EXPECT_EQ(U8(SyncLFDLL(c.pe, p, deu, c.options)), c.result);
    }
    // The last case saved with no options set. From 0x0102 the high byte 0x01 stays and the low
    // byte 0x02 gives way to the native file's 0x01, which makes 0x0101.
    EXPECT_EQ(TLangFile(deu, true).Attributes(), 0x0101);
    TLangFileProject p;
    p.Open(native, false, true);
    EXPECT_EQ(U8(SyncLFDLL(exe, p, native, {})), "Is native");
}

} // namespace
