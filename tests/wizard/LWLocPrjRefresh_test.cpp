/*
 * Exercises the localization refresh of a project from start to end against real files in a
 * temporary folder. A typical test opens the project on copied fixture files, runs the steps
 * between BeginUpdate and EndUpdate, and then loads the native language file again from disk, so
 * that its checks see what was written and not what the project object holds in memory. Later
 * tests reuse the same setup to cover the generated resource file, the linked language block, the
 * compressed native image, edits to the main source and a change of native language. Order matters
 * throughout: fixture files must be in place before the project is opened or refreshed, and the
 * open storage can be looked at only before EndUpdate.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "runtime/LocCommon.h"
#include "runtime/LocLangFile.h"
#include "runtime/WinResProc.h"
#include "vprocs/VLocales.h"
#include "vprocs/vcompress.h"
#include "wizard/LWLocPrj.h"
#include "wizard/WizardProject_support.h"

using namespace wizlet;
using idiomatix::TLangFile;
using idiomatix::TLocConstant;
using idiomatix::TLocStorage;
using idiomatix::TResProcessor;
using idiomatix::TResRCData;

namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so each one works on its own folder and
// may delete, rename or overwrite files freely.
class RefreshTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Opening a Delphi project without these registry entries throws ELocProjectError, so they
        // must be there before a test calls Open.
        wizardtest::InstallIDERegistry();
        // The iterator does not descend and copy_file fails on a directory, so the fixture folder
        // has to stay flat.
        for (const auto& entry : fs::directory_iterator(testsupport::FixturePath("refresh")))
            fs::copy_file(entry.path(), folder.Path(entry.path().filename().string()));
    }
    // The map stays: the project is not rebuilt between the steps here.
    std::unique_ptr<TVLocProject> Open() {
        auto p = std::make_unique<TVLocProject>(folder.UPath("App.dpr"), lplAuto);
        // With the flag on, InitRefresh deletes App.drc for projects that have loRebuildPrj or
        // loLinkLangs set, and nothing here would create the map again.
        p->SetRemoveDRCBeforeRefresh(false);
        return p;
    }
    // Runs one whole refresh. Strings are taken from the map and forms from the executable, so
    // DeleteUnusedItems has to follow both collecting steps; run earlier, it would judge items
    // that had not been looked for yet. BeginUpdate stands outside the try block because an update
    // that did not start must not be ended.
    static void Refresh(TVLocProject& p) {
        p.BeginUpdate(true);
        try {
            p.RefreshConstants();
            p.RefreshResources();
            p.DeleteUnusedItems();
        } catch (...) {
            // A failed step must close the update too, or the project would stay in its updating
            // state. The bare rethrow hands the test the original exception with its message.
            p.EndUpdate(true);
            throw;
        }
        p.EndUpdate(true);
    }
    // The native file as it is on disk.
    std::unique_ptr<TLocStorage> LoadNative() {
        // A separate TLangFile reads the file, independent of the one the project keeps. The
        // returned storage is used after this reader has been destroyed.
        TLangFile lf(folder.UPath("App.ntv.lng"), true);
        auto s = std::make_unique<TLocStorage>();
        lf.Load(s.get(), -1, {});
        return s;
    }
    // A missing constant becomes a marker text, so a comparison fails with a readable message
    // instead of dereferencing null.
    static UnicodeString Value(const TLocConstant* c) {
        return c ? c->MainValue()->Value() : u"<missing>";
    }

    wizardtest::TProjectFolder folder;
};

TEST_F(RefreshTest, RefreshCollectsFormsMapStringsAndStringTable) {
    auto p = Open();
    // The fixture folder has no native language file, so the project starts out as not localized
    // and the first refresh has to create everything.
    ASSERT_FALSE(p->LocEnabled());
    Refresh(*p);
    EXPECT_TRUE(p->LocEnabled());
    EXPECT_TRUE(folder.Exists("App.vir"));
    auto s = LoadNative();
    // An empty component name addresses the properties of the form itself, as in the check for the
    // caption "Main window".
    const auto prop = [&](const char16_t* comp, const char16_t* name) {
        auto* item = s->FindProperty(u"MainForm", comp, name);
        return item ? item->MainValue()->Value() : u"<missing>";
    };
    EXPECT_EQ(prop(u"", u"Caption"), u"Main window");
    EXPECT_EQ(prop(u"GreetLabel", u"Caption"), u"Welcome");
    EXPECT_EQ(prop(u"GreetLabel", u"Hint"), u"A greeting");
    EXPECT_EQ(prop(u"OkButton", u"Caption"), u"OK");
    EXPECT_EQ(Value(s->FindConstant(u"Main", u"SHello")), u"Hello");
    EXPECT_EQ(Value(s->FindConstant(u"Main", u"SGoodbye")), u"Good bye, friend");
    EXPECT_EQ(Value(s->FindConstant(u"Vcl_Consts", u"SOKButton")), u"OK");
    // This has to be an ASSERT: the StringID check below dereferences the same lookup without a
    // null test.
    ASSERT_NE(s->FindConstant(u"RC", u"4000"), nullptr);
    EXPECT_EQ(Value(s->FindConstant(u"RC", u"4000")), u"Table only");
    EXPECT_EQ(s->FindConstant(u"RC", u"4000")->StringID(), 4000);
    // Strings from the map keep the number the map gives them, while a plain string table entry
    // uses its number both as name and as StringID, here 4000.
    EXPECT_EQ(s->FindConstant(u"Main", u"SHello")->StringID(), 65530);
    // The map's strings are matched, not copied into the string table's unit.
    EXPECT_EQ(s->Units().FindByName(u"RC")->Constants().Count(), 1);
    // The base is still the default after the first refresh, although 4000 is already in use by
    // then. The move shows after the second one.
    EXPECT_EQ(p->RSIDBase(), 50000);

    // A second refresh finds everything in place.
    const int constMax = p->NativeLF()->ConstMaxID();
    const int propMax = p->NativeLF()->PropertyMaxID();
    Refresh(*p);
    EXPECT_EQ(p->NativeLF()->ConstMaxID(), constMax);
    EXPECT_EQ(p->NativeLF()->PropertyMaxID(), propMax);
    // The string-table ID base moved below the smallest ID in use, the string table's now.
    EXPECT_EQ(p->RSIDBase(), 3000);
    auto again = LoadNative();
    // The storage s was loaded before the second refresh and is not touched by it, so this
    // compares the ID before with the ID after.
    EXPECT_EQ(again->FindConstant(u"Main", u"SHello")->ID(),
              s->FindConstant(u"Main", u"SHello")->ID());
}

// A missing map must not be read as a map without strings. Otherwise the automatic removal would
// empty the native file whenever the map has not been built.
TEST_F(RefreshTest, RefreshWithoutMapKeepsTheResourceStrings) {
    auto p = Open();
    Refresh(*p);
    // The option has to be on for the test to mean anything, since with it off the strings would
    // stay in either case.
    ASSERT_TRUE(p->HasOption(loAutoRemoveResStrings));
    rtl::DeleteFile(folder.UPath("App.drc"));
    Refresh(*p);
    auto s = LoadNative();
    EXPECT_EQ(Value(s->FindConstant(u"Main", u"SHello")), u"Hello");
    EXPECT_EQ(s->FindConstant(u"Main", u"SHello")->StringID(), 65530);
    EXPECT_NE(s->FindConstant(u"RC", u"4000"), nullptr);
}

TEST_F(RefreshTest, StringsThatLeftTheMapAreDroppedOrLoseTheirID) {
    auto p = Open();
    Refresh(*p);
    // The new map still defines SHello but no longer SGoodbye, which makes SGoodbye the string
    // that left.
    folder.Write("App.drc", "#define Main_SHello 65530\nSTRINGTABLE\nBEGIN\n"
                            "  Main_SHello, \"Hello\"\nEND\n");
    p->SetOptions(p->Options() - TVLocProjectOptions{loAutoRemoveResStrings});
    Refresh(*p);
    auto kept = LoadNative();
    ASSERT_NE(kept->FindConstant(u"Main", u"SGoodbye"), nullptr);
    // With automatic removal off, the string stays and its StringID becomes 0. The entry 4000
    // comes from the executable's string table, so its absence from the map does not matter.
    EXPECT_EQ(kept->FindConstant(u"Main", u"SGoodbye")->StringID(), 0);
    EXPECT_EQ(kept->FindConstant(u"RC", u"4000")->StringID(), 4000);
    p->SetOptions(p->Options() + TVLocProjectOptions{loAutoRemoveResStrings});
    // The map is the same as in the previous run and only the option differs. A string whose
    // StringID is already 0 is still removed now.
    Refresh(*p);
    auto dropped = LoadNative();
    EXPECT_EQ(dropped->FindConstant(u"Main", u"SGoodbye"), nullptr);
    EXPECT_NE(dropped->FindConstant(u"Main", u"SHello"), nullptr);
}

TEST_F(RefreshTest, AFailedStepLeavesTheNativeFileAsItWas) {
    auto p = Open();
    Refresh(*p);
    const rtl::TBytes before = testsupport::ReadBytes(folder.Path("App.ntv.lng"));
    // Renaming the executable makes the refresh fail after BeginUpdate has succeeded, which is the
    // case the catch block in Refresh handles.
    rtl::RenameFile(folder.UPath("App.exe"), folder.UPath("App.old"));
    // The map names a new string, so a native file saved in spite of the failure would differ from
    // the bytes read before.
    folder.Write("App.drc", "#define Main_SNew 65000\n");
    try {
        Refresh(*p);
        FAIL() << "refreshed";
    } catch (const ELocProjectError& e) {
        EXPECT_EQ(e.Message(), u"Executable \"" + p->GetPEFileName() + u"\" was not created");
    }
    EXPECT_EQ(testsupport::ReadBytes(folder.Path("App.ntv.lng")), before);
    EXPECT_FALSE(p->Updating());
    // The storage is gone once the update has ended, and so a step called on its own is refused
    // with an error.
    EXPECT_EQ(p->LangResource(), nullptr);
    try {
        p->RefreshResources();
        FAIL();
    } catch (const ELocProjectError& e) {
        EXPECT_EQ(e.Message(), u"Refresh process was not initalized properly");
    }
}

// EAbort is the VCL's silent exception, used to leave an operation without showing an error. Here
// it signals that the user answered no.
TEST_F(RefreshTest, EmptyRulesAreQuestionedAndDecliningAbandonsQuietly) {
    auto p = Open();
    p->PropRules().Clear();
    {
        // The inner block ends the life of this handler before the next one is installed, so the
        // recorded questions belong to the declined attempt alone.
        vcl::TScriptedQuestionHandler answers{vcl::mrNo};
        EXPECT_THROW(p->BeginUpdate(true), rtl::EAbort);
        ASSERT_EQ(answers.Questions().size(), 2u);
        const vcl::TQuestion& q = answers.Questions()[0];
        EXPECT_EQ(q.Caption, u"Warning");
        EXPECT_EQ(q.DefaultButton, vcl::mbNo);
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the text begins with this sentence.
        EXPECT_EQ(q.Text.rfind(u"The list of property rules is empty.\n\r", 0), 0u);
        EXPECT_EQ(answers.Questions()[1].Text.rfind(u"If they were deleted by mistake", 0), 0u);
    }
    // A declined BeginUpdate leaves nothing to close: no update is open and no resource file was
    // written, so EndUpdate is not called here.
    EXPECT_FALSE(p->Updating());
    EXPECT_FALSE(folder.Exists("App.vir"));
    vcl::TScriptedQuestionHandler yes{vcl::mrYes};
    p->BeginUpdate(false);
    EXPECT_TRUE(p->Updating());
    p->EndUpdate(false);
}

TEST_F(RefreshTest, InitRefreshRemovesTheMapsOnlyForARebuild) {
    // Maps are expected to go only if removeBefore is set and the options ask for a rebuild or for
    // linked languages. An empty option set keeps them despite the flag, and loRebuildPrj keeps
    // them without it.
    struct {
        TVLocProjectOptions options;
        bool removeBefore;
        bool removed;
    } cases[] = {
        {{}, true, false},
        {{loRebuildPrj}, true, true},
        {{loLinkLangs}, true, true},
        {{loRebuildPrj}, false, false},
    };
    for (const auto& c : cases) {
        // Both maps are written anew for each case, since an earlier case may have deleted them.
        // One stands beside the project and one in the output folder, and both must share the same
        // fate.
        folder.Write("App.drc", "x");
        folder.Write("bin/App.drc", "x");
        auto p = Open();
        p->SetOutputDir(folder.UPath("bin"));
        p->SetOptions(c.options);
        // This replaces the value false that Open has set.
        p->SetRemoveDRCBeforeRefresh(c.removeBefore);
        const int version = p->NativeLF()->Version();
        p->InitRefresh(false);
        EXPECT_EQ(folder.Exists("App.drc"), !c.removed);
        EXPECT_EQ(folder.Exists("bin/App.drc"), !c.removed);
        // Each InitRefresh raises the version by one, even when the header is not saved.
        EXPECT_EQ(p->NativeLF()->Version(), version + 1);
        EXPECT_FALSE(folder.Exists("App.ntv.lng")) << "the header is saved only when asked";
    }
}

TEST_F(RefreshTest, ProjectResourceFileCarriesTheOwnSection) {
    auto p = Open();
    // Passing true saves the header as well, which is why App.ntv.lng exists at the end of this
    // check.
    p->InitRefresh(true);
    TResProcessor rp;
    rp.LoadResFile(p->GetVIRFileName());
    uint16_t dversion = 0;
    EXPECT_TRUE(TLangFile::IsValidDll(rp, dversion));
    // The cast gives null both when the resource type is absent and when the item has another
    // class, so one ASSERT covers both.
    auto* data = dynamic_cast<TResRCData*>(rp.GetItemByType(idiomatix::rtRCData));
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->ItemByName(idiomatix::LE_SECTIONNAME), nullptr);
    EXPECT_TRUE(folder.Exists("App.ntv.lng"));
    // C++ projects name it after the project with "_vir.res".
    folder.Write("Tool.cpp", "int main() {}\n");
    EXPECT_EQ(TVLocProject(folder.UPath("Tool.cpp"), lplAuto).GetVIRFileName(),
              folder.UPath("Tool_vir.res"));
}

// Unpacks a whole compressed stream held in memory and hands over the bytes. Used for the language
// files inside the linked block and for the native image.
rtl::TBytes Decompressed(const rtl::TBytes& bytes) {
    rtl::TMemoryStream src(bytes), dst;
    vprocs::LZVDecompressFullStream(&src, &dst);
    return dst.TakeBytes();
}

TEST_F(RefreshTest, LinkedLanguagesBlockListsTheFilesThatExist) {
    auto p = Open();
    Refresh(*p);
    // This raises the version once more, and the block read below is expected to carry the number
    // the project object holds at that time.
    p->InitRefresh(false);
    // Written uncompressed and with version 4, which comes back below as the version of the German
    // entry.
    wizardtest::WriteLangFile(folder.UPath("App.deu.lng"), 1031, u"German", false, 4);
    {
        auto fra = TLangFile::CreateInMem();
        fra->SetLocale(1036);
        fra->SetLangLocalizedName(u"Fran\u00e7ais");
        fra->SetCompressed(true);
        fra->SaveHeader(folder.UPath("App.fra.lng"));
    }
    const rtl::TBytes fraBytes = testsupport::ReadBytes(folder.Path("App.fra.lng"));
    // Proves that the French file really is compressed. Without that, the byte-for-byte comparison
    // at the end would not show that compressed files are taken over unchanged.
    ASSERT_EQ(std::string(fraBytes.begin(), fraBytes.begin() + 5), "LZV00");
    p->LinkedLanguages().AddObject(u"German", vprocs::LCIDToObject(1031));
    // No Italian file exists. Linking must drop this entry from the list itself and keep the order
    // of the others.
    p->LinkedLanguages().AddObject(u"Italian", vprocs::LCIDToObject(1040));
    p->LinkedLanguages().AddObject(u"French", vprocs::LCIDToObject(1036));
    p->LinkLanguages();
    // Linking a second time must replace the block already in the resource file. The count of
    // resources with its name below would otherwise be 2.
    p->LinkLanguages();
    EXPECT_EQ(p->LinkedLanguages().Text(), u"German\r\nFrench\r\n");

    TResProcessor rp;
    rp.LoadResFile(p->GetVIRFileName());
    auto* data = dynamic_cast<TResRCData*>(rp.GetItemByType(idiomatix::rtRCData));
    ASSERT_NE(data, nullptr);
    int named = 0;
    for (int i = 0; i < data->GetCount(); ++i)
        named += data->Items(i)->Name() == u"VDR_LOC_LANGS_";
    EXPECT_EQ(named, 1);
    rtl::TMemoryStream& m = data->ItemByName(u"VDR_LOC_LANGS_")->Data();
    // The reads from here on depend on their order. The fixed head takes 3 + 2 + 4 + 4 + 2 = 15
    // bytes: signature, a number, version, build and the count of entries.
    m.SetPosition(0);
    char sig[3];
    m.ReadBuffer(sig, 3);
    EXPECT_EQ(std::string(sig, 3), "VIL");
    EXPECT_EQ(m.ReadU16(), 5);
    EXPECT_EQ(int(m.ReadU32()), p->NativeLF()->Version());
    EXPECT_EQ(m.ReadU32(), p->NativeLF()->Build());
    // Three entries are the native language plus the two linked languages that have a file. The
    // loops below rely on this number, hence the ASSERT.
    ASSERT_EQ(m.ReadU16(), 3);
    struct TEntry {
        uint16_t locale;
        rtl::AnsiString english;
        UnicodeString localized;
        uint32_t version, build;
    };
    std::vector<TEntry> entries;
    for (int i = 0; i < 3; ++i) {
        TEntry e;
        e.locale = m.ReadU16();
        e.english = idiomatix::ReadMyAnsiStrFromStream(m, 6);
        e.localized = idiomatix::ReadMyWideStrFromStream(m, 6);
        e.version = m.ReadU32();
        e.build = m.ReadU32();
        entries.push_back(e);
    }
    // The native language comes first, then the linked ones in list order.
    EXPECT_EQ(entries[0].locale, p->NativeLF()->Locale());
    EXPECT_EQ(entries[1].locale, 1031);
    EXPECT_EQ(entries[1].english, "German");
    EXPECT_EQ(entries[1].localized, u"German (own)");
    EXPECT_EQ(entries[1].version, 4u);
    EXPECT_EQ(entries[2].locale, 1036);
    EXPECT_EQ(entries[2].localized, u"Fran\u00e7ais");
    std::vector<rtl::TBytes> files;
    // The file contents follow after all entries, in the same order, each preceded by its length
    // in four bytes.
    for (int i = 0; i < 3; ++i) {
        rtl::TBytes f(m.ReadU32());
        m.ReadBuffer(f.data(), int64_t(f.size()));
        files.push_back(f);
    }
    // Ending exactly at the end of the stream shows that no length was misread and that nothing
    // follows the last file.
    EXPECT_EQ(m.Position(), m.Size());
    // The native file is saved compressed (option CompressLF), the German one is not.
    EXPECT_EQ(files[0], testsupport::ReadBytes(folder.Path("App.ntv.lng")));
    // An uncompressed file is compressed on its way into the block, so it has to be unpacked
    // before it can equal the file on disk.
    EXPECT_EQ(Decompressed(files[1]), testsupport::ReadBytes(folder.Path("App.deu.lng")));
    EXPECT_EQ(files[2], fraBytes) << "a compressed file goes in byte for byte";
}

TEST_F(RefreshTest, NativeImageIsACompressedResourceDll) {
    auto p = Open();
    p->SetOptions(p->Options() + TVLocProjectOptions{loCreateNTV});
    Refresh(*p);
    // Refresh in this fixture stops at EndUpdate, so the step that produces the image is called
    // separately.
    p->FinalizeRefresh();
    ASSERT_TRUE(folder.Exists("App.NTV"));
    rtl::TMemoryStream image(Decompressed(testsupport::ReadBytes(folder.Path("App.NTV"))));
    TResProcessor rp;
    rp.LoadPEStream(image);
    uint16_t dversion = 0;
    EXPECT_TRUE(TLangFile::IsValidDll(rp, dversion));
    auto* table = dynamic_cast<idiomatix::TResString*>(rp.GetItemByType(idiomatix::rtString));
    ASSERT_NE(table, nullptr);
    // The image holds the string under 65530, the number the map gives to SHello, so the text can
    // be found by the same ID.
    ASSERT_NE(table->ItemById(65530), nullptr);
    EXPECT_EQ(table->ItemById(65530)->Data(), u"Hello");
    // A refresh deletes the image it is about to replace.
    p->BeginUpdate(false);
    EXPECT_FALSE(folder.Exists("App.NTV"));
    p->EndUpdate(false);
}

TEST_F(RefreshTest, SyncConstantsTellsWhetherTheMapAgrees) {
    auto p = Open();
    Refresh(*p);
    EXPECT_TRUE(p->SyncConstants());
    const rtl::TBytes before = testsupport::ReadBytes(folder.Path("App.ntv.lng"));
    // The map now disagrees in two ways: SHello has another text under the same ID, and SGoodbye
    // is missing.
    folder.Write("App.drc", "#define Main_SHello 65530\nSTRINGTABLE\nBEGIN\n"
                            "  Main_SHello, \"Hello there\"\nEND\n");
    EXPECT_FALSE(p->SyncConstants());
    // SyncConstants answers the question without saving: the file keeps its bytes and no storage
    // stays open.
    EXPECT_EQ(testsupport::ReadBytes(folder.Path("App.ntv.lng")), before);
    EXPECT_EQ(p->LangResource(), nullptr);
}

TEST_F(RefreshTest, StringIDBaseStaysPositive) {
    auto p = Open();
    // The smallest ID here is 300. Elsewhere a smallest ID of 4000 gives a base of 3000; the same
    // distance of 1000 would give -700 here, and the base is held at 1.
    folder.Write("App.drc", "#define Main_SLow 300\n#define Main_SHigh 64000\n");
    p->BeginUpdate(false);
    p->RefreshConstants();
    p->EndUpdate(false);
    EXPECT_EQ(p->RSIDBase(), 1);
    // The base is part of the project settings, so moving it must mark the project as changed.
    EXPECT_TRUE(p->Modified());
}

TEST_F(RefreshTest, RenamedComponentsAndFormsKeepTheirItems) {
    auto p = Open();
    Refresh(*p);
    auto before = LoadNative();
    const int labelID = before->FindProperty(u"MainForm", u"GreetLabel", u"Caption")->ID();
    // RenameObj is called without an update bracket and writes the native file itself, so the next
    // LoadNative already sees the new name.
    p->RenameObj(u"MainForm", u"GreetLabel", u"HelloLabel");
    auto renamed = LoadNative();
    EXPECT_EQ(renamed->FindProperty(u"MainForm", u"GreetLabel", u"Caption"), nullptr);
    auto* moved = renamed->FindProperty(u"MainForm", u"HelloLabel", u"Caption");
    ASSERT_NE(moved, nullptr);
    // The same ID shows that the item was moved and not deleted and added again under the new
    // name.
    EXPECT_EQ(moved->ID(), labelID);
    EXPECT_EQ(moved->MainValue()->Value(), u"Welcome");

    // Giving the form's own name as the component renames the form. Its components go along,
    // including the label renamed before.
    p->RenameObj(u"MainForm", u"MainForm", u"FirstForm");
    auto form = LoadNative();
    EXPECT_EQ(form->Forms().FindByName(u"MainForm"), nullptr);
    ASSERT_NE(form->FindProperty(u"FirstForm", u"HelloLabel", u"Caption"), nullptr);
    EXPECT_EQ(form->FindProperty(u"FirstForm", u"", u"Caption")->MainValue()->Value(),
              u"Main window");

    const rtl::TBytes unchanged = testsupport::ReadBytes(folder.Path("App.ntv.lng"));
    p->RenameObj(u"NoSuchForm", u"X", u"Y");
    // The form's own properties are stored under an empty component name. An empty old name must
    // therefore do nothing, or those properties would move to a component called Y.
    p->RenameObj(u"FirstForm", u"", u"Y");
    EXPECT_EQ(testsupport::ReadBytes(folder.Path("App.ntv.lng")), unchanged);
}

} // namespace

namespace {

// Adds a reader for the main source, so that tests can compare the file on disk before and after
// UpdateDPR.
class MainSourceTest : public RefreshTest {
  protected:
    std::string Dpr() const { return testsupport::ReadText(folder.Path("App.dpr")); }
};

TEST_F(MainSourceTest, OnTheFlyProjectsGetTheSwitcherAndTheResourceFile) {
    folder.Write("App.dpr", "program App;\n\nuses\n  Forms;\n\n{$R *.VIR}\n\nbegin\n"
                            "  Application.Run;\nend.\n");
    auto p = Open();
    // The edits expected below depend on this edition and on this option, so both are checked
    // first.
    ASSERT_EQ(p->Edition(), lePro);
    ASSERT_TRUE(p->HasOption(loAutoAddAPI));
    p->UpdateDPR();
    const std::string once = Dpr();
    EXPECT_NE(once.find("Forms, LocOnFly;"), std::string::npos) << once;
    EXPECT_NE(once.find("{$R App.VIR}"), std::string::npos) << once;
    // The wildcard directive must be replaced by the named one, not joined by it.
    EXPECT_EQ(once.find("{$R *.VIR}"), std::string::npos) << once;
    const size_t init = once.find("IdiomatixOnFly.InitReg;");
    ASSERT_NE(init, std::string::npos) << once;
    // The initialization has to run before the application enters its message loop, so its place
    // in the text counts and not just its presence.
    EXPECT_LT(init, once.find("Application.Run"));
    p->UpdateDPR();
    EXPECT_EQ(Dpr(), once) << "a second run changes nothing";
}

TEST_F(MainSourceTest, StandardProjectsSwitchThroughResourceDlls) {
    // The source already carries the unit of the other edition. It must be taken out and LocUtils
    // put in its place.
    folder.Write("App.dpr", "program App;\nuses\n  Forms, LocOnFly;\n{$R App.VIR}\nbegin\nend.\n");
    auto p = Open();
    p->SetEdition(leStandard);
    p->UpdateDPR();
    const std::string text = Dpr();
    EXPECT_EQ(text.find("LocOnFly"), std::string::npos) << text;
    EXPECT_NE(text.find("LocUtils"), std::string::npos) << text;
}

TEST_F(MainSourceTest, ReadOnlyMainSourceIsLeftAndNamed) {
    const std::string before = Dpr();
    rtl::SetFileReadOnly(folder.UPath("App.dpr"), true);
    auto p = Open();
    // With no answers scripted, the handler serves to record the one message that is shown.
    vcl::TScriptedQuestionHandler answers;
    p->UpdateDPR();
    // The file is made writable again before the checks, so a failing ASSERT cannot leave a
    // read-only file in the folder.
    rtl::SetFileReadOnly(folder.UPath("App.dpr"), false);
    EXPECT_EQ(Dpr(), before);
    // The option was on when the project was opened, as the first test of this fixture asserts, so
    // UpdateDPR has turned it off.
    EXPECT_FALSE(p->HasOption(loAutoAddAPI));
    ASSERT_EQ(answers.Questions().size(), 1u);
    EXPECT_EQ(answers.Questions()[0].Text,
              u"File \"" + folder.UPath("App.dpr") +
                  u"\" is read-only.\r\nYou shoud add {$R projectname.VIR} directive manually "
                  u"into your DPR file");
}

// Prepares a refreshed project with a German translation. The project is a member of the derived
// class and is therefore destroyed before the folder, which matters because its destructor may
// still save settings there.
class SwitchNativeTest : public RefreshTest {
  protected:
    void SetUp() override {
        RefreshTest::SetUp();
        project = Open();
        // Set before the refresh, so that the native file is written with locale 9.
        project->SetBaseLocale(9);
        Refresh(*project);
        // The translation is derived from the native file, so it can be written only after the
        // refresh has created that file.
        wizardtest::WriteFixtureTranslation(project->GetNativeLFName(), folder.UPath("App.deu.lng"),
                                            1031, u"Hallo", u"Hauptfenster");
        // These lists name the sources whose texts the switch rewrites.
        project->PrjForms().Add(folder.UPath("Main.dfm"));
        project->PrjUnits().Add(folder.UPath("Main.pas"));
    }
    std::unique_ptr<TVLocProject> project;
};

TEST_F(SwitchNativeTest, TheLanguageFilesSwapAndTheSourcesTakeTheNewTexts) {
    const int version = project->NativeLF()->Version();
    project->SwitchNativeLangTo(1031);
    EXPECT_EQ(project->NativeLocale(), 1031);
    EXPECT_EQ(project->NativeLF()->Version(), version);
    EXPECT_TRUE(project->NativeLF()->IsNative());
    // The former native file lives on as an ordinary translation named after its language, EN for
    // locale 9.
    TLangFile oldNative(folder.UPath("App.EN.lng"), true);
    EXPECT_EQ(oldNative.Locale(), 9u);
    EXPECT_FALSE(oldNative.IsNative());
    EXPECT_FALSE(folder.Exists("App.deu.lng"));
    // Both language files are kept as backups under the extension ln_.
    EXPECT_TRUE(folder.Exists("App.ntv.ln_"));
    EXPECT_TRUE(folder.Exists("App.deu.ln_"));
    EXPECT_NE(testsupport::ReadText(folder.Path("Main.dfm")).find("Caption = 'Hauptfenster'"),
              std::string::npos);
    EXPECT_NE(testsupport::ReadText(folder.Path("Main.pas")).find("SHello = 'Hallo';"),
              std::string::npos);
}

TEST_F(SwitchNativeTest, FailedChecksChangeNothing) {
    const rtl::TBytes native = testsupport::ReadBytes(folder.Path("App.ntv.lng"));
    const rtl::TBytes german = testsupport::ReadBytes(folder.Path("App.deu.lng"));
    try {
        // There is no language file for 1036, so the switch stops at its first look for one.
        project->SwitchNativeLangTo(1036);
        FAIL();
    } catch (const ELocProjectError& e) {
        EXPECT_EQ(e.Message(), u"Can not find language file for locale \"1036\"");
    }
    // A language file that cannot be brought in step stops the switch before any rename.
    rtl::SetFileReadOnly(folder.UPath("App.deu.lng"), true);
    try {
        project->SwitchNativeLangTo(1031);
        FAIL();
    } catch (const ELocProjectError& e) {
        EXPECT_EQ(e.Message(), u"Can not switch the native language: file \"" +
                                   folder.UPath("App.deu.lng") + u"\" could not be synchronized");
    }
    // The protection has to go before the next attempt, which is meant to fail for another reason.
    rtl::SetFileReadOnly(folder.UPath("App.deu.lng"), false);
    // This is the name the old native file would take, so the switch must stop and not overwrite
    // it.
    folder.Write("App.EN.lng", "in the way");
    EXPECT_THROW(project->SwitchNativeLangTo(1031), ELocProjectError);
    // Compared once after all three failures: neither file may have changed in any of them.
    EXPECT_EQ(testsupport::ReadBytes(folder.Path("App.ntv.lng")), native);
    EXPECT_EQ(testsupport::ReadBytes(folder.Path("App.deu.lng")), german);
    EXPECT_EQ(project->NativeLocale(), 9);
}

} // namespace

namespace {

TEST_F(RefreshTest, ReportsAndFormFilesJoinTheNativeFile) {
    folder.Write("rb/Invoice.rtm",
                 "object ppReport1: TppReport\n  Caption = 'Invoice report'\nend\n");
    // The file sits one folder below the configured path, so this also covers the search in
    // subfolders. Its item is stored under the path relative to that folder, with a backslash.
    folder.Write("Reports/sub/a.fr3",
                 "<TfrxReport><TfrxMemoView Name=\"Memo1\" Text=\"Total\"/></TfrxReport>");
    auto p = Open();
    p->SetProcessRBFiles(true);
    p->SetRBFilesPath(u"rb");
    p->SetProcessFRFiles(true);
    p->SetFRFilesPath(u"Reports");
    // An item ID handed out before (its item since removed) is not given again.
    p->NativeLF()->SetExtItemMaxID(100);
    Refresh(*p);
    auto s = LoadNative();
    // The form is named after the file Invoice.rtm, not after the object ppReport1 inside it, and
    // the report's caption is stored as the form's own.
    idiomatix::TLocForm* report = s->Forms().FindByName(u"Invoice");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->Attributes() & 2, 2);
    EXPECT_EQ(s->FindProperty(u"Invoice", u"", u"Caption")->MainValue()->Value(),
              u"Invoice report");
    ASSERT_NE(s->FindExtItem(u"FRFILE:sub\\a.fr3", u"Memo1.Text"), nullptr);
    // The counter stood at 100, so the first new item gets 101 even though no stored item uses the
    // IDs below.
    EXPECT_EQ(s->FindExtItem(u"FRFILE:sub\\a.fr3", u"Memo1.Text")->ID(), 101);
    EXPECT_EQ(p->NativeLF()->ExtItemMaxID(), 101);

    // The form files of the project, read into an open storage.
    p->PrjForms().Add(folder.UPath("Main.dfm"));
    p->BeginUpdate(false);
    p->RefreshDFMs();
    // LangResource exists only while the update is open, so this check has to come before
    // EndUpdate.
    EXPECT_NE(p->LangResource()->FindProperty(u"MainForm", u"OkButton", u"Caption"), nullptr);
    p->EndUpdate(false);
}

TEST_F(RefreshTest, CachesListTheExecutablesFormsAndTheMapsUnits) {
    auto p = Open();
    EXPECT_EQ(p->GetAllProjectForms().Text(), u"MainForm\r\n");
    p->PrjUnits().Add(folder.UPath("Main.pas"));
    // A refresh of the same fixture also yields the unit Vcl_Consts, yet the list holds just the
    // unit that belongs to the project.
    EXPECT_EQ(p->GetAllProjectUnits().Text(), u"Main\r\n");
}

} // namespace
