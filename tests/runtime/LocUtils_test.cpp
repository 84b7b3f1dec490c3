// The resource-DLL switcher over the fixture application (tests/fixtures/switcher/app.exe, made
// by tools/gen_switcher_fixtures.sh) and language DLLs built from it by the language file's DLL
// writer: open forms, frames and data modules take a DLL's texts and the native ones back,
// wrong DLLs are refused and change nothing, the choice is remembered and a restart starts the
// program again with its parameters.
#include "runtime/LocUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

#include "common/FixtureForms.h"
#include "common/TestSupport.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Process.h"
#include "platform/win/Registry.h"
#include "runtime/LocCommon.h"
#include "runtime/LocFormProc.h"
#include "runtime/LocLangFile.h"
#include "runtime/WinResProc.h"

using namespace idiomatix;
using namespace fixtureforms;
using rtl::UnicodeString;

namespace {

std::string U8(const UnicodeString& s) {
    return rtl::UnicodeToUtf8(s);
}

// Only E and its subclasses are caught, so an exception of an unrelated class escapes and fails
// the test: the calls below check the class as well as the message. When nothing is thrown, "(no
// error)" shows up as a readable mismatch.
template <class E> std::string MessageOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const E& e) {
        return U8(e.Message());
    }
    return "(no error)";
}

// The keys are native texts, not component names: BuildDll translates a property whenever its
// native value matches a key. Translated() needs a key for each entry of Native.
const std::map<UnicodeString, UnicodeString> German = {
    {u"Customers", u"Kunden"},
    {u"Customer list", u"Kundenliste"},
    {u"Done", u"Fertig"},
    {u"Close the window", u"Fenster schlie\u00dfen"},
    {u"Delivery street", u"Lieferstra\u00dfe"},
    {u"Where you live", u"Wo Sie wohnen"},
    {u"&Save", u"&Speichern"},
};

struct SwitcherTest : ::testing::Test {
    testsupport::TTempDir dir;
    // Path() reads dir, and members are initialised in the order they are declared, so dir has to
    // stay above this one.
    UnicodeString exe = Path("App.exe");
    win::HMODULE program = nullptr;
    TVLocUtils lu;
    TCustomerForm* form = nullptr;
    TAppData* data = nullptr;

    static UnicodeString Path(const std::string& name, const testsupport::TTempDir& d) {
        return rtl::Utf8ToUnicode(d.Path(name));
    }
    UnicodeString Path(const std::string& name) const { return Path(name, dir); }

    // The order matters: the executable is copied before its path is handed to the registration
    // and the switcher, and the forms are created last, once the module and the global component
    // lookup are in place.
    void SetUp() override {
        // Registry values go below the test's own temporary folder, so a choice stored by one test
        // does not reach the next.
        setenv("VP_REGISTRY_DIR", dir.Path("registry").c_str(), 1);
        rtl::CopyFileTo(AppExePath(), exe);
        program = RegisterFixtureApp(exe);
        vcl::SetFindGlobalComponent(vcl::FindGlobalComponent);
        lu.SetAppFileName(exe);
        form = vcl::Application->CreateForm<TCustomerForm>();
        data = vcl::Application->CreateForm<TAppData>();
    }
    // The application object outlives the test. It owns the form and the data module, so they are
    // freed through it and not by the raw pointers; the terminated flag is cleared because the
    // restart test leaves it set.
    void TearDown() override {
        vcl::Application->DestroyComponents();
        vcl::Application->SetTerminated(false);
        unsetenv("VP_REGISTRY_DIR");
    }

    // A language DLL of the fixture application: the native texts of its forms with the
    // translations given, version 3 as the executable's unless another is asked for.
    void BuildDll(const std::string& name, uint16_t locale, const UnicodeString& english,
                  const std::map<UnicodeString, UnicodeString>& texts,
                  std::optional<int> version = std::nullopt,
                  const UnicodeString& localized = u"Deutsch") {
        // The work runs in three steps: read the native texts of the copied executable into the
        // storage, fill one language column beside them, then have the language file write that
        // column out as a DLL.
        TLocStorage storage;
        storage.SetMainLangID(0x0409);
        TLocFormProcessor proc;
        proc.LocStorage = &storage;
        proc.LangLocale = 0x0409;
        LoadDefaultPropRules(proc.PropRules());
        LoadDefaultSubstProps(proc.SubstProps());
        // The processor gets the list of forms before it goes through the resources. The frame and
        // the data module are listed like forms, since each has texts of its own to translate.
        for (const char16_t* f : {u"BaseForm", u"CustomerForm", u"AddressFrame", u"AppData"})
            proc.PrjForms().Add(f);
        TResProcessor rp;
        rp.LoadPEFile(exe);
        proc.ProcessFormsByResource(rp);
        // The returned column index ties the steps together: it selects the value to fill in each
        // property and is given to the language file as the column to write.
        int column = storage.AddLanguage(0, locale);
        TLinearPropertyList props;
        storage.Forms().FillLinearList(&props, false);
        for (int i = 0; i < props.Count(); ++i) {
            TLocProperty* p = props.Items(i);
            // The match is on the native text, so equal texts in different components get the same
            // translation. A property without a match is left untranslated, as the edit's "City"
            // is.
            auto it = texts.find(p->MainValue()->Value());
            if (it == texts.end())
                continue;
            p->Values().Items(column)->SetValue(it->second);
            // The translation takes the version number of the native value it belongs to, so the
            // two agree.
            p->Values().Items(column)->SetValueVersion(p->MainValue()->ValueVersion());
        }
        auto lang = TLangFile::CreateInMem();
        lang->SetLocale(locale);
        lang->SetLangEnglishName(english);
        lang->SetLangLocalizedName(localized);
        lang->SetLangIndex(column);
        // A fixed build number that the tests expect back as LFBuild.
        lang->SetBuild(5);
        // Without a version the language file writes the DLL to disk itself. A version asked for,
        // such as 99, is set first and the image then goes through a memory stream, which gives a
        // DLL that does not match the executable's 3.
        if (!version) {
            lang->CreateLDLL(0, Path(name), exe, &storage, false);
            return;
        }
        lang->SetVersion(*version);
        rtl::TMemoryStream image;
        lang->CreateLDLLStream(0, image, exe, &storage, true, false);
        rtl::WriteFileAtomic(Path(name), image.Bytes());
    }

    // The cast gives null for a missing component and also for one that is not a control; either
    // way the failure message carries the name looked up.
    vcl::TControl* Control(vcl::TComponent* owner, const char16_t* name) {
        auto* c = dynamic_cast<vcl::TControl*>(owner->FindComponent(name));
        EXPECT_NE(c, nullptr) << U8(name);
        return c;
    }
    // The frame owns its own controls, so StreetLabel and CityEdit are looked up in the frame and
    // not in the form.
    vcl::TComponent* Frame() { return form->FindComponent(u"AddressFrame"); }
    // The texts the switch reaches, in a fixed order.
    std::vector<UnicodeString> Shown() {
        auto* save = static_cast<vcl::TAction*>(data->FindComponent(u"SaveAction"));
        return {form->Caption(),
                Control(form, u"TitleLabel")->Caption(),
                Control(form, u"OkButton")->Caption(),
                Control(form, u"OkButton")->Hint(),
                Control(Frame(), u"StreetLabel")->Caption(),
                Control(Frame(), u"CityEdit")->Hint(),
                save->Caption()};
    }
    // The order is that of Shown(): entries 0 to 3 come from the form, 4 and 5 from its frame and
    // 6 from the data module. A test below replaces entry 6 by its index, so a new text belongs at
    // the end of both lists.
    const std::vector<UnicodeString> Native = {
        u"Customers",       u"Customer list",  u"Done", u"Close the window",
        u"Delivery street", u"Where you live", u"&Save"};
    // at() throws for a text the map lacks, so only a map that covers all of Native, such as
    // German, can be passed.
    std::vector<UnicodeString> Translated(const std::map<UnicodeString, UnicodeString>& texts) {
        std::vector<UnicodeString> out;
        for (const UnicodeString& n : Native)
            out.push_back(texts.at(n));
        return out;
    }

    // A missing key gives its own text, so a failure tells it apart from a key that holds another
    // value.
    UnicodeString Stored(const UnicodeString& key, const UnicodeString& value) {
        win::TRegistry reg;
        return reg.OpenKeyReadOnly(key) ? reg.ReadString(value) : u"(no key)";
    }
    // A failed assertion here leaves only this helper, not the test that called it.
    void Store(const UnicodeString& key, const UnicodeString& value, const UnicodeString& text) {
        win::TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(key, true));
        reg.WriteString(value, text);
    }
};

TEST_F(SwitcherTest, ALanguageDllReachesEveryOpenFormFrameAndDataModuleAndTheExeTakesItBack) {
    BuildDll("App.deu", 0x0407, u"German", German);
    // Writing the DLL must not touch the open forms; this also sets the baseline for the
    // comparison after the switch.
    ASSERT_EQ(Shown(), Native);
    lu.RegKey = u"Software\\Fixture";
    lu.RegValName = LURegValueName;
    lu.ActionType = laNow;
    lu.SwitchToExt(u"DEU"); // found without case, as Windows finds it
    EXPECT_EQ(Shown(), Translated(German));
    // The lookup answers with the module that resources are taken from: the DLL while a language
    // is active, the program itself once its own resources are back.
    EXPECT_NE(win::FindResourceHInstance(program), program);
    EXPECT_EQ(lu.GetCurrentInfo().Locale, 0x0407u);
    EXPECT_EQ(lu.GetCurrentInfo().LFBuild, 5u);
    // The extension alone is remembered, not the path of the DLL.
    EXPECT_EQ(Stored(u"Software\\Fixture", LURegValueName), u"DEU");
    // Values the DLL does not translate stay as the resources give them.
    EXPECT_EQ(static_cast<vcl::TEdit*>(Frame()->FindComponent(u"CityEdit"))->Text(), u"City");

    // No such file exists in the folder. The extension, compared without case, is enough to lead
    // back to the program's own resources, and it is remembered like a language.
    lu.SwitchToFile(u"whatever.EXE");
    EXPECT_EQ(Shown(), Native);
    EXPECT_EQ(win::FindResourceHInstance(program), program);
    EXPECT_EQ(Stored(u"Software\\Fixture", LURegValueName), u"EXE");
}

TEST_F(SwitcherTest, SwitchingByLocaleNamesTheDllByTheLocalesAbbreviation) {
    BuildDll("App.deu", 0x0407, u"German", German);
    lu.ActionType = laNow;
    EXPECT_EQ(lu.NativeLocale(), 0x0409); // the executable's own block
    // 0x0407 gives the extension DEU, which leads to App.deu.
    lu.SwitchTo(0x0407);
    EXPECT_EQ(Shown(), Translated(German));
    // There is no DLL for 0x0409 in the folder; being the native locale, it leads back to the
    // executable.
    lu.SwitchTo(0x0409);
    EXPECT_EQ(Shown(), Native);
    // An unknown locale fails while its data is looked up, so the message speaks of the locale and
    // not of a file.
    EXPECT_EQ(MessageOf<ELocUtilsError>([&] { lu.SwitchTo(0x7777); }), "Can not get locale info");
    EXPECT_TRUE(lu.CheckResourceVersion());
}

TEST_F(SwitcherTest, AWrongDllIsRefusedNamingItsFileAndChangesNothing) {
    BuildDll("App.deu", 0x0407, u"German", German);
    // Three kinds of wrong file follow: a language DLL of version 99, a real library refused for
    // its format, and a text file that does not load at all. Each is expected to raise its own
    // exception class.
    BuildDll("App.fra", 0x040C, u"French", {{u"Customers", u"Clients"}}, 99);
    rtl::CopyFileTo(rtl::Utf8ToUnicode(testsupport::FixturePath("pe/lib64.dll")), Path("App.ita"));
    testsupport::WriteText(dir.Path("App.rus"), "not a module");
    lu.ActionType = laNow;
    // German is made active first, so that a refusal which dropped back to the executable would
    // show as a change in the module and in the texts below.
    lu.SwitchToExt(u"deu");
    const win::HMODULE german = win::FindResourceHInstance(program);

    const UnicodeString fra = Path("App.fra");
    EXPECT_EQ(MessageOf<ELUOutOfVersion>([&] { lu.SwitchToFile(fra); }),
              "Resource file " + U8(fra) +
                  " is not synhronized with executable.\r\nPlease, update the file (using "
                  "\"Refresh\" operation in Idiomatix or \"Create DLL\" command in Lexibench) and "
                  "try again");
    EXPECT_EQ(MessageOf<ELUInvalidResLibrary>([&] { lu.SwitchToExt(u"ita"); }),
              "Invalid resource file format \"" + U8(Path("App.ita")) + "\"");
    EXPECT_EQ(MessageOf<ELULoadResLibError>([&] { lu.SwitchToExt(u"rus"); }),
              "Error loading resource file \"" + U8(Path("App.rus")) + "\"");
    EXPECT_EQ(win::FindResourceHInstance(program), german);
    EXPECT_EQ(Shown(), Translated(German));

    // Driven by the on-the-fly switcher, a wrong version is answered instead of raised.
    lu.UnderOnFly = true;
    EXPECT_EQ(lu.PreloadResModule(nullptr, fra), nullptr);
}

TEST_F(SwitcherTest, AFormWhoseResourceTheDllLacksKeepsItsValuesWhileTheOthersSwitch) {
    BuildDll("App.deu", 0x0407, u"German", German);
    TResProcessor rp;
    rp.LoadPEFile(Path("App.deu"));
    // The resource is taken out of a finished DLL, so the DLL still passes the checks made on
    // loading and only this one form has nothing to read.
    static_cast<TResRCData*>(rp.GetItemByType(rtRCData))->DeleteByName(u"TCUSTOMERFORM");
    rtl::TMemoryStream image;
    rp.CreateDLLStream(image);
    // The DLL is replaced before the first switch, so the switcher only ever loads the reduced
    // one.
    rtl::WriteFileAtomic(Path("App.deu"), image.Bytes());

    lu.ActionType = laNow;
    lu.SwitchToExt(u"deu");
    // The form keeps its frame as it is too, though the frame's own resource is there; the data
    // module switches.
    std::vector<UnicodeString> expected = Native;
    // Entry 6 is the caption of the data module's action, the only text expected to change;
    // entries 4 and 5 of the frame stay native with the form.
    expected[6] = u"&Speichern";
    EXPECT_EQ(Shown(), expected);
}

TEST_F(SwitcherTest, InitRegAppliesTheRememberedChoiceOnlyWhenItIsAPlainExtensionOfAMatchingDll) {
    BuildDll("App.deu", 0x0407, u"German", German);
    BuildDll("App.fra", 0x040C, u"French", {}, 99);
    const UnicodeString key = u"Software\\Fixture";
    struct Case {
        const char16_t* stored;
        bool result;
        uint32_t locale; // of the resource module afterwards
    };
    // The last two values hold path parts. They are refused although both end in "deu" and a
    // matching App.deu is there, so a stored value cannot lead to a file by a path.
    const Case cases[] = {
        {u"DEU", true, 0x0407},          {u"exe", true, 0x0409},         {u"", true, 0x0409},
        {u"FRA", false, 0x0409}, // another version: back to the executable
        {u"..\\App.deu", false, 0x0409}, {u"deu/../deu", false, 0x0409},
    };
    for (const Case& c : cases) {
        // Adds the stored value to a failure message, as the cases share the same checks.
        SCOPED_TRACE(U8(c.stored));
        lu.LoadResourceExt(u"deu"); // start from a DLL, so going back shows
        Store(key, LURegValueName, c.stored);
        EXPECT_EQ(lu.InitReg(key), c.result);
        EXPECT_EQ(lu.GetCurrentInfo().Locale, c.locale);
    }
    // With SafeWork off, the version mismatch that gave false in the table is thrown instead. The
    // last case left the executable's resources in use, and the failing call must leave them so.
    lu.SafeWork = false;
    Store(key, LURegValueName, u"FRA");
    EXPECT_THROW(lu.InitReg(key), ELUOutOfVersion);
    EXPECT_EQ(win::FindResourceHInstance(program), program);

    // The platform's place, with nothing stored: the executable's own resources.
    lu.SafeWork = true;
    // A DLL is loaded again, otherwise the return to the executable could not be seen.
    lu.LoadResourceExt(u"deu");
    EXPECT_TRUE(lu.InitReg({}));
    // An empty key selects the platform's shared key. The value name is then the full path of the
    // executable, which keeps programs apart under that key.
    EXPECT_EQ(lu.RegKey, LUPlatformLocalesKey);
    EXPECT_EQ(lu.RegValName, exe);
    EXPECT_EQ(win::FindResourceHInstance(program), program);
    EXPECT_TRUE(lu.Init());
    // InitReg filled the key just before, so this shows that Init clears it.
    EXPECT_TRUE(lu.RegKey.empty());
}

TEST_F(SwitcherTest, TheMenuListsTheExecutableAndItsDllsAndSwitchesOnAClick) {
    BuildDll("App.deu", 0x0407, u"German", German);
    BuildDll("App.fra", 0x040C, u"", {{u"Customers", u"Clients"}}); // no English name
    // All four are copies of a good DLL, so their extension alone decides: the first three are
    // left out of the list, while App.ru is listed and later kept out of the menu by the handler.
    for (const char* skipped : {"App.ntv", "App.bak", "App.~ex", "App.ru"})
        rtl::CopyFileTo(Path("App.deu"), Path(skipped));
    // App.rus has the right base name but cannot be read as a module; Other.deu has another base
    // name.
    testsupport::WriteText(dir.Path("App.rus"), "not a module");
    testsupport::WriteText(dir.Path("Other.deu"), "");

    TDLLInfoList list;
    ASSERT_TRUE(lu.GetDLLsInfo(&list));
    // Four entries: the executable, App.deu, App.fra and App.ru. The executable comes first and is
    // marked by an empty file name.
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Items(0)->FileName, u"");
    EXPECT_EQ(list.Items(0)->Locale, 0x0409u);
    EXPECT_EQ(list.Items(1)->FileName, Path("App.deu"));
    EXPECT_EQ(list.Items(2)->FileName, Path("App.fra"));
    EXPECT_EQ(list.Items(3)->FileName, Path("App.ru")); // any other extension is a candidate
    EXPECT_FALSE(lu.GetDLLsInfo(nullptr));

    vcl::TMenuItem* languages = static_cast<vcl::TMenuItem*>(form->FindComponent(u"LanguageItem"));
    ASSERT_NE(languages, nullptr);
    std::vector<UnicodeString> switched;
    // Setting cancel keeps an entry out of the menu, so four list entries become three items.
    lu.OnMenuItemAdd = [](TDLLInfoItem& info, vcl::TMenuItem*, bool& cancel) {
        cancel = rtl::ExtractFileExt(info.FileName) == u".ru";
    };
    // The restart flag is left alone, so a click only switches. The handler refers to a local
    // vector while lu lives on in the fixture, so no item may be clicked after the test body ends.
    lu.OnLangSwitch = [&](rtl::TObject*, TDLLInfoItem& info, bool&) {
        switched.push_back(info.FileName);
    };
    lu.PopulateMenu(languages, 3, laNow);
    ASSERT_EQ(languages->Count(), 3);
    std::vector<UnicodeString> captions;
    for (int i = 0; i < languages->Count(); ++i) {
        vcl::TMenuItem* item = languages->Items(i);
        captions.push_back(item->Caption());
        EXPECT_TRUE(item->RadioItem());
        EXPECT_EQ(item->GroupIndex(), 3);
        // The form owns the new items, so they are freed with it in TearDown.
        EXPECT_EQ(item->Owner(), form);
    }
    // A name stored in the DLL is used as it is; App.fra has none, so its caption is made from its
    // locale 0x040C.
    EXPECT_EQ(captions, (std::vector<UnicodeString>{u"English", u"German", u"French (France)"}));
    EXPECT_TRUE(languages->Items(0)->Checked());

    languages->Items(1)->Click();
    EXPECT_EQ(Shown(), Translated(German));
    EXPECT_TRUE(languages->Items(1)->Checked());
    EXPECT_FALSE(languages->Items(0)->Checked());
    languages->Items(1)->Click(); // a checked item does nothing
    languages->Items(0)->Click();
    EXPECT_EQ(Shown(), Native);
    // Three clicks give two entries: the click on the checked item did not reach the handler. The
    // empty name is the executable's.
    EXPECT_EQ(switched, (std::vector<UnicodeString>{Path("App.deu"), u""}));

    lu.SetDLLsPath(Path("missing"));
    EXPECT_EQ(MessageOf<ELocUtilsError>([&] { lu.PopulateMenu(languages, 0, laNow); }),
              "Error populating menu");
}

TEST_F(SwitcherTest, ADeferredSwitchThatAsksForARestartStartsTheProgramAgainWithItsParameters) {
    BuildDll("App.deu", 0x0407, u"German", German);
    const std::string probe = dir.Path("probe");
    // A small program built here is the one to be started again. It writes the parameters it
    // receives to the file named in RESTART_PROBE_OUT, each ended by a zero byte.
    ASSERT_EQ(testsupport::RunProgram(
                  {"cc", "-o", probe, testsupport::SourcePath("tools/restart_probe.c")}),
              0);
    const std::string out = dir.Path("probe.out");
    // Set before the click, because the new process takes over the environment as it is when it
    // starts.
    setenv("RESTART_PROBE_OUT", out.c_str(), 1);

    vcl::TMenuItem* languages = static_cast<vcl::TMenuItem*>(form->FindComponent(u"LanguageItem"));
    lu.RegKey = u"Software\\Fixture";
    lu.RegValName = LURegValueName;
    // The menu is filled while the application name is still App.exe, since the DLLs are found by
    // that base name.
    lu.PopulateMenu(languages, 0, laDefer);
    lu.OnLangSwitch = [](rtl::TObject*, TDLLInfoItem&, bool& restart) { restart = true; };
    lu.SetDLLsPath(lu.DLLsPath()); // keep the folder while the program changes
    lu.SetAppFileName(rtl::Utf8ToUnicode(probe));
    // Each parameter tests one danger on the way through a command line: a blank that could split
    // it, a quote that could end it early, and text that a shell would run as a command.
    const std::vector<UnicodeString> args = {u"-lang", u"with blank", u"quote\"d", u"$(touch x)"};
    lu.ExeCmdLine = win::ArgvToCommandLine(args);
    languages->Items(1)->Click();
    unsetenv("RESTART_PROBE_OUT");

    // Deferred: checked and remembered, but the forms wait for the next start.
    EXPECT_EQ(Shown(), Native);
    EXPECT_EQ(win::FindResourceHInstance(program), program);
    EXPECT_EQ(Stored(u"Software\\Fixture", LURegValueName), u"DEU");
    EXPECT_TRUE(vcl::Application->Terminated());
    // The new process runs on its own, so the test polls for its output for at most 200 times 25
    // ms, that is five seconds.
    for (int i = 0; i < 200 && !rtl::FileExists(rtl::Utf8ToUnicode(out)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::string written = testsupport::ReadText(out);
    std::vector<UnicodeString> got;
    // Splits at the zero bytes: "-lang" ends at index 5, so the next parameter starts at 6. Text
    // after the last zero byte is not taken.
    for (size_t start = 0, end; (end = written.find('\0', start)) != std::string::npos;
         start = end + 1)
        got.push_back(rtl::Utf8ToUnicode(written.substr(start, end - start)));
    EXPECT_EQ(got, args);
    EXPECT_FALSE(rtl::FileExists(Path("x")));
}

TEST_F(SwitcherTest, ALibraryModuleReportsItsDllInTheFixedBlockWithLongNamesCut) {
    // Both names are longer than the block can hold. They are cut to 1023 characters, which leaves
    // the terminating zero in place.
    const UnicodeString longName(1500, u'\u00e9');
    BuildDll("App.deu", 0x0407, UnicodeString(1100, u'G'), German, std::nullopt, longName);
    TDLLInfoStruct info;
    // The block is filled with a pattern first, so a field that was not written, or a name without
    // its end, shows up in the checks.
    std::memset(&info, 0x55, sizeof info);
    const UnicodeString dll = Path("App.deu");
    ::SwitchToFile(dll.c_str(), &info);
    EXPECT_EQ(info.FileName[0], 0);
    EXPECT_EQ(info.LanguageID, 0x0407u);
    EXPECT_EQ(info.Version, 3);
    EXPECT_EQ(info.LFBuild, 5u);
    EXPECT_EQ(std::string(info.EnglishName), std::string(1023, 'G'));
    EXPECT_EQ(UnicodeString(info.LocalizedName), UnicodeString(1023, u'\u00e9'));
    // A null module stands for the program here and gives the same resource module.
    EXPECT_EQ(win::FindResourceHInstance(nullptr), win::FindResourceHInstance(program));
    EXPECT_NE(win::FindResourceHInstance(program), program);

    // A name that fails leaves the block empty rather than throwing into the other module.
    ::SwitchToFile(Path("App.none").c_str(), &info);
    // The block still held the German data from the first call, so zero shows that it was cleared.
    EXPECT_EQ(info.LanguageID, 0u);
    ::BackToModuleRes(program);
    EXPECT_EQ(win::FindResourceHInstance(program), program);
}

TEST(LocUtils, OwnSectionBlocksGiveTheBuildOnlyWhenEightBytesFollowTheNames) {
    // Without the tail the block has 24 bytes: tag 4, version 4, locale 2, then each name after a
    // two-byte length, 2 + 6 and 2 + 4. The tail adds 8, and cut takes bytes off the end.
    auto block = [](bool withTail, size_t cut = 0) {
        rtl::TMemoryStream s;
        s.WriteBuffer("LDLL", 4);
        s.WriteI32(7);
        s.WriteU16(0x0407);
        s.WriteU16(6);
        s.WriteBuffer("German", 6);
        // The second length counts UTF-16 units, so 2 is followed by four bytes, while the first
        // counts single bytes.
        s.WriteU16(2);
        s.WriteBuffer(u"De", 4);
        if (withTail) {
            s.WriteU32(6);
            s.WriteU32(42);
        }
        rtl::TBytes b = s.TakeBytes();
        b.resize(b.size() - cut);
        return b;
    };
    TDLLInfoItem item;
    // The file name is not part of the block, so reading must leave it alone.
    item.FileName = u"kept";
    rtl::TMemoryStream full(block(true));
    LoadLocInfoFromStream(full, item);
    EXPECT_EQ(item.Version, 7);
    EXPECT_EQ(item.Locale, 0x0407u);
    EXPECT_EQ(item.EnglishName, "German");
    EXPECT_EQ(item.LocalizedName, u"De");
    EXPECT_EQ(item.LFBuild, 42u);
    EXPECT_EQ(item.FileName, u"kept");
    rtl::TMemoryStream shortBlock(block(false));
    LoadLocInfoFromStream(shortBlock, item);
    // The same item held 42 before, so a block without the tail has to reset the build and not
    // just skip it.
    EXPECT_EQ(item.LFBuild, 0u);
    // With 23 of the 24 bytes the last name is incomplete, which raises an error instead of giving
    // a shortened name.
    rtl::TMemoryStream cut(block(false, 1));
    EXPECT_THROW(LoadLocInfoFromStream(cut, item), rtl::EReadError);
}

TEST(LocUtils, NamesAndExtensionsFollowTheExecutableAndTheLocale) {
    TVLocUtils lu;
    lu.SetAppFileName(u"/opt/app/App.exe");
    EXPECT_TRUE(lu.OriginalDLLPath());
    EXPECT_EQ(lu.DLLFileNameByExt(u"deu"), u"/opt/app/App.deu");
    // A folder set by hand stays when the application name changes, whereas the default one
    // follows the executable.
    lu.SetDLLsPath(u"C:\\langs");
    EXPECT_FALSE(lu.OriginalDLLPath());
    EXPECT_EQ(lu.DLLFileNameByExt(u"fra"), u"C:\\langs\\App.fra");
    lu.SetAppFileName(u"/other/Tool.exe");
    EXPECT_EQ(lu.DLLsPath(), u"C:\\langs");
    EXPECT_EQ(lu.GetFileExt(0x0407), u"DEU");
    EXPECT_EQ(lu.GetFileExt(0x0007), u"DE"); // a language without sublanguage
    EXPECT_EQ(Idiomatix != nullptr, true);
    EXPECT_TRUE(Idiomatix->SafeWork);
    // The shared instance defers by default: a choice is remembered, and open forms keep their
    // texts until the next start.
    EXPECT_EQ(Idiomatix->ActionType, laDefer);
}

} // namespace
