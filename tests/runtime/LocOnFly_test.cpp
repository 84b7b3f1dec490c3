// The on-the-fly switcher over the fixture application (tests/fixtures/switcher/app.exe): its
// language files are made from the executable's forms, the open forms, frames and data modules
// take each language's values and the native ones back, language DLLs are built, reused and
// rebuilt, and languages linked into the executable are found and switched to.
#include "runtime/LocOnFly.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "common/FixtureForms.h"
#include "common/TestSupport.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Registry.h"
#include "runtime/LocCommon.h"
#include "runtime/LocFormProc.h"
#include "runtime/LocLangFile.h"
#include "runtime/LocUtils.h"
#include "runtime/WinResProc.h"
#include "vprocs/VLocales.h"
#include "vprocs/vcompress.h"

using namespace idiomatix;
using namespace fixtureforms;
using rtl::UnicodeString;

namespace {

// Lets checks compare against plain narrow literals, so a failed check prints the text itself.
std::string U8(const UnicodeString& s) {
    return rtl::UnicodeToUtf8(s);
}

using TTexts = std::map<UnicodeString, UnicodeString>;

// Keyed by the native text, not by the property name. "Close the window" has no entry here or in
// French, which gives the tests an item that stays untranslated.
const TTexts German = {
    {u"Customers", u"Kunden"},
    {u"Customer list", u"Kundenliste"},
    {u"OK", u"In Ordnung"},
    {u"Done", u"Fertig"},
    {u"Delivery street", u"Lieferstra\u00dfe"},
    {u"Where you live", u"Wo Sie wohnen"},
    {u"&Save", u"&Speichern"},
};
// Unlike German this has no entry for "OK". The button still shows a French text, because its last
// native value is "Done".
const TTexts French = {
    {u"Customers", u"Clients"},
    {u"Customer list", u"Liste des clients"},
    {u"Done", u"Termin\u00e9"},
    {u"Delivery street", u"Rue de livraison"},
    {u"Where you live", u"O\u00f9 vous habitez"},
    {u"&Save", u"&Enregistrer"},
};

// Which file stands at Path: a rewrite gives a new file (inode numbers may be reused, so the
// time of the change counts as well); 0 when there is none.
std::pair<ino_t, int64_t> FileStamp(const UnicodeString& path) {
    struct stat st {};
    if (::stat(rtl::SysPath(path).c_str(), &st) != 0)
        return {0, 0};
    // The cast comes before the multiplication so that the sum is done in 64 bits: 2 s and 5 ns
    // give 2000000005.
    return {st.st_ino, int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

// Every test gets its own folder, its own copy of the executable and freshly created forms in the
// native language. The switcher is a member but is not initialized here, since the tests set
// options and write language files before Init.
struct OnFlyTest : ::testing::Test {
    testsupport::TTempDir dir;
    // Path reads dir, so dir has to stay declared above this member; members are initialized in
    // the order of their declaration.
    UnicodeString exe = Path("App.exe");
    win::HMODULE program = nullptr;
    TVIdiomatixOnFly onFly;
    TCustomerForm* form = nullptr;
    TAppData* data = nullptr;

    UnicodeString Path(const std::string& name) const { return rtl::Utf8ToUnicode(dir.Path(name)); }

    // The order counts: the copy must exist before it is registered as the program's module, and
    // the forms are created last, once the module and the component look-up are in place.
    void SetUp() override {
        setenv("VP_REGISTRY_DIR", dir.Path("registry").c_str(), 1);
        // A copy is used because language DLLs are written beside it and the linked-language tests
        // rewrite the executable itself.
        rtl::CopyFileTo(AppExePath(), exe);
        program = RegisterFixtureApp(exe);
        vcl::SetFindGlobalComponent(vcl::FindGlobalComponent);
        Idiomatix->SetAppInstance(nullptr);
        Idiomatix->SetAppFileName(exe);
        // A switcher error then throws and fails the test that did not expect it. Tests that look
        // at the message or at silence change this later.
        onFly.ErrorReaction = erException;
        form = vcl::Application->CreateForm<TCustomerForm>();
        data = vcl::Application->CreateForm<TAppData>();
    }
    // Idiomatix is shared by all tests in the process, so its resource modules and flags are put
    // back here. Otherwise the next test would start in the language this one ended with.
    void TearDown() override {
        Idiomatix->BackToExe();
        Idiomatix->SafeWork = true;
        Idiomatix->UnderOnFly = false;
        vcl::Application->DestroyComponents();
        unsetenv("VP_REGISTRY_DIR");
    }

    // The fixture's forms read into a storage: column 0 native, one column per language.
    void ReadForms(TLocStorage& storage) {
        // The storage is told that column 0 is US English, the same locale that the form reader
        // gets below.
        storage.SetMainLangID(0x0409);
        TLocFormProcessor proc;
        proc.LocStorage = &storage;
        proc.LangLocale = 0x0409;
        LoadDefaultPropRules(proc.PropRules());
        LoadDefaultSubstProps(proc.SubstProps());
        // Only the forms named here are handed to the reader, so a new fixture form needs its name
        // in this list to reach the language files.
        for (const char16_t* f : {u"BaseForm", u"CustomerForm", u"AddressFrame", u"AppData"})
            proc.PrjForms().Add(f);
        // The forms come from the resources of the copied executable, not from the live objects,
        // so this works only after SetUp has made the copy.
        TResProcessor rp;
        rp.LoadPEFile(exe);
        proc.ProcessFormsByResource(rp);
    }
    // Fills one language column by looking up each native text in the table. Two properties with
    // the same native text get the same translation, and a text without an entry leaves its cell
    // as it was.
    static void Translate(TLocStorage& storage, int column, const TTexts& texts) {
        TLinearPropertyList props;
        storage.Forms().FillLinearList(&props, false);
        for (int i = 0; i < props.Count(); ++i) {
            TLocProperty* p = props.Items(i);
            auto it = texts.find(p->MainValue()->Value());
            if (it == texts.end())
                continue;
            p->Values().Items(column)->SetValue(it->second);
            // The translation takes the version number of the native value it belongs to, so the
            // two cells agree on which native text was translated.
            p->Values().Items(column)->SetValueVersion(p->MainValue()->ValueVersion());
        }
    }
    static void SaveColumn(TLocStorage& storage, int column, const UnicodeString& path,
                           uint16_t locale, const UnicodeString& english, bool native,
                           uint32_t build) {
        // Writes one column as a language file of its own. Locale, names, version and build are
        // set on the file object, since Save is given only the storage and the column. The build
        // number is what the tests later find as LFBuild in a finished DLL.
        auto lang = TLangFile::CreateInMem();
        lang->SetLocale(locale);
        lang->SetLangEnglishName(english);
        lang->SetLangLocalizedName(english);
        lang->SetIsNative(native);
        lang->SetVersion(3); // the executable's own-section version
        lang->SetBuild(build);
        lang->SetFileName(path);
        lang->Save(&storage, column, false);
    }
    // App.ntv.lng (English), App.deu.lng (German) and App.fra.lng (French) in Folder.
    void WriteLangFiles(const std::string& folder = "", uint32_t germanBuild = 5) {
        // Builds the three files from a single reading of the forms. The builds differ, 2 for
        // native, 5 for German by default and 7 for French, so a test can tell which file a DLL
        // came from. A folder that is passed in must already exist; the tests create it first.
        TLocStorage storage;
        ReadForms(storage);
        // AddLanguage returns the index of the new column, which Translate and SaveColumn need.
        // Column 0 remains the native one.
        const int deu = storage.AddLanguage(0, 0x0407);
        const int fra = storage.AddLanguage(0, 0x040C);
        Translate(storage, deu, German);
        Translate(storage, fra, French);
        // An empty folder gives "App.deu.lng" beside the executable, and "lib" gives
        // "lib/App.deu.lng".
        const std::string prefix = folder.empty() ? "" : folder + "/";
        SaveColumn(storage, 0, Path(prefix + "App.ntv.lng"), 0x0409, u"English", true, 2);
        SaveColumn(storage, deu, Path(prefix + "App.deu.lng"), 0x0407, u"German", false,
                   germanBuild);
        SaveColumn(storage, fra, Path(prefix + "App.fra.lng"), 0x040C, u"French", false, 7);
    }

    // The language DLL as the switcher names it (the locale's abbreviation as extension).
    UnicodeString Dll(const std::string& ext) const {
        // The extension goes to a locale and back, so the result carries the spelling of
        // AbbrByLocale and not that of the caller: "deu" becomes 0x0407 and then that locale's
        // abbreviation.
        return rtl::ChangeFileExt(
            exe, u"." + vprocs::AbbrByLocale(vprocs::LocaleByAbbr(rtl::Utf8ToUnicode(ext))));
    }
    vcl::TControl* Control(vcl::TComponent* owner, const char16_t* name) {
        // A missing or non-visual component gives null here. EXPECT is used because the fatal
        // ASSERT macros cannot stand in a function that returns a value.
        auto* c = dynamic_cast<vcl::TControl*>(owner->FindComponent(name));
        EXPECT_NE(c, nullptr) << U8(name);
        return c;
    }
    // The frame owns its own controls, so StreetLabel and CityEdit are looked up through it and
    // not through the form.
    vcl::TComponent* Frame() { return form->FindComponent(u"AddressFrame"); }
    // Reads seven texts from the live objects, taken from the form, its frame and the data module.
    // Their order must match Native below, because the tests compare the two lists position by
    // position.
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
    const std::vector<UnicodeString> Native = {
        u"Customers",       u"Customer list",  u"Done", u"Close the window",
        u"Delivery street", u"Where you live", u"&Save"};
    // An item without a translation (the button's hint) shows the native text.
    std::vector<UnicodeString> Translated(const TTexts& texts) {
        // Gives the expected screen for a language. With German the list is Kunden, Kundenliste,
        // Fertig, the untouched "Close the window", Lieferstraße, Wo Sie wohnen and &Speichern.
        std::vector<UnicodeString> out;
        for (const UnicodeString& n : Native)
            out.push_back(texts.count(n) ? texts.at(n) : n);
        return out;
    }
    // The native language is marked with a star, so one comparison checks the order, the names and
    // the native flag together.
    std::vector<std::string> ListedNames() {
        std::vector<std::string> names;
        for (int i = 0; i < onFly.LangList().Count(); ++i)
            names.push_back(U8(onFly.LangList().Items(i)->EnglishName) +
                            (onFly.LangList().Items(i)->Native ? "*" : ""));
        return names;
    }
};

// Goes from native to German, French and back, alternating between the two ways to name a
// language: by file extension and by locale number.
TEST_F(OnFlyTest, LiveFormsFramesAndDataModulesTakeEachLanguageAndTheNativeTextsBack) {
    WriteLangFiles();
    onFly.Init();
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"English*", "French", "German"}));
    EXPECT_EQ(onFly.CurrentLocale, 0x0409u);
    // Checked before any switch, because the later comparisons mean nothing if the forms do not
    // start with the native texts.
    ASSERT_EQ(Shown(), Native);

    onFly.SwitchToExt(u"deu");
    // The base form's "OK" is translated, but the form's own class says "Done" last.
    EXPECT_EQ(Shown(), Translated(German));
    EXPECT_EQ(onFly.CurrentLocale, 0x0407u);
    EXPECT_TRUE(rtl::FileExists(Dll("deu")));
    EXPECT_EQ(Idiomatix->GetCurrentInfo().Locale, 0x0407u);

    onFly.SwitchTo(0x040C);
    EXPECT_EQ(Shown(), Translated(French));
    EXPECT_EQ(onFly.CurrentLocale, 0x040Cu);

    onFly.SwitchToExt(u"ntv");
    EXPECT_EQ(Shown(), Native);
    // The program's resources come from its own module again, so no language DLL is left in front
    // of it.
    EXPECT_EQ(win::FindResourceHInstance(program), program);
    // Asking for the language that is already active must change nothing on screen.
    onFly.SwitchTo(0x0409);
    EXPECT_EQ(Shown(), Native);
}

// The file stamp tells a reused DLL from one that was written again with the same content.
TEST_F(OnFlyTest, AMatchingDllIsReusedAndAChangedLanguageFileRebuildsIt) {
    WriteLangFiles();
    onFly.Init();
    onFly.SwitchToExt(u"deu");
    const auto built = FileStamp(Dll("deu"));
    // A missing file gives inode 0, and two missing files would compare equal below, so the DLL
    // has to be shown to exist first.
    ASSERT_NE(built.first, 0u);
    onFly.SwitchToExt(u"ntv");
    onFly.SwitchToExt(u"deu");
    EXPECT_EQ(FileStamp(Dll("deu")), built);
    EXPECT_EQ(Shown(), Translated(German));

    onFly.SwitchToExt(u"ntv");
    // The files are rewritten while the native language is active. German now has build 6 while
    // the DLL on disk was made from build 5, so the next switch has to make a new one.
    WriteLangFiles("", 6);
    onFly.SwitchToExt(u"deu");
    EXPECT_NE(FileStamp(Dll("deu")), built);
    EXPECT_EQ(Idiomatix->GetCurrentInfo().LFBuild, 6u);
}

TEST_F(OnFlyTest, SwitchingToTheActiveLanguageKeepsItsDll) {
    WriteLangFiles();
    onFly.DeleteUnusedLDll = true;
    onFly.Init();
    onFly.SwitchToExt(u"deu");
    // On this second switch the language being left is also the one being entered. The deletion of
    // unused DLLs must not remove the file that is still in use.
    onFly.SwitchToExt(u"deu");
    EXPECT_TRUE(rtl::FileExists(Dll("deu")));
    onFly.SwitchToExt(u"fra");
    EXPECT_FALSE(rtl::FileExists(Dll("deu"))); // the language left behind
    EXPECT_TRUE(rtl::FileExists(Dll("fra")));
}

TEST_F(OnFlyTest, UnloadingInactiveLanguagesKeepsTwoColumns) {
    WriteLangFiles();
    onFly.UnloadInactiveLanguages = true;
    onFly.Init();
    onFly.SwitchToExt(u"deu");
    onFly.SwitchToExt(u"fra");
    // The two columns are the native one and French; the German column was dropped when French
    // became active.
    EXPECT_EQ(onFly.LocStorage().LangCount(), 2);
    EXPECT_EQ(Shown(), Translated(French));
}

TEST_F(OnFlyTest, TheChoiceIsRememberedAndInitRegSwitchesToIt) {
    WriteLangFiles();
    onFly.InitReg(u"Software\\Fixture");
    // Nothing is stored under the key yet, so the first start stays native.
    EXPECT_EQ(onFly.CurrentLocale, 0x0409u);
    onFly.SwitchToExt(u"deu");
    win::TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(u"Software\\Fixture"));
    // The stored value is the language's abbreviation, not its locale number.
    EXPECT_EQ(U8(reg.ReadString(OnFlyRegValueName)), U8(vprocs::AbbrByLocale(0x0407)));

    // Plays a restart of the program: the resources go back to the executable and the forms are
    // created again, so German can only come from what the registry holds.
    Idiomatix->BackToExe();
    vcl::Application->DestroyComponents();
    form = vcl::Application->CreateForm<TCustomerForm>();
    data = vcl::Application->CreateForm<TAppData>();
    TVIdiomatixOnFly next;
    next.ErrorReaction = erException;
    int events = 0;
    // Set before InitReg, so that an event raised during the start would be counted.
    next.OnLangSwitch = [&](rtl::TObject*, TLFInfo*) { ++events; };
    next.InitReg(u"Software\\Fixture");
    EXPECT_EQ(next.CurrentLocale, 0x0407u);
    EXPECT_EQ(Shown(), Translated(German));
    EXPECT_EQ(events, 0); // no switch events while starting
}

TEST_F(OnFlyTest, ErrorsFollowTheErrorReaction) {
    WriteLangFiles();
    // Only Init makes the language files known. The switch before it is refused, and with
    // erException the refusal arrives as an exception.
    EXPECT_THROW(onFly.SwitchToExt(u"deu"), ELocOnFlyError); // not initialized
    onFly.Init();
    onFly.SwitchToExt(u"deu");
    onFly.ErrorReaction = erMessage;
    // Records the message boxes instead of showing them, so it has to exist before the failing
    // switch.
    vcl::TScriptedQuestionHandler questions;
    // 0x0411 is Japanese, for which no language file was written.
    onFly.SwitchTo(0x0411);
    ASSERT_EQ(questions.Questions().size(), 1u);
    EXPECT_EQ(U8(questions.Questions()[0].Text), "Language \"Japanese\" is not found");
    EXPECT_EQ(U8(questions.Questions()[0].Caption), "Idiomatix Error");
    // A refused switch leaves the language that was active before, here German and not the native
    // one.
    EXPECT_EQ(Shown(), Translated(German));
    onFly.ErrorReaction = erIgnore;
    onFly.SwitchTo(0x0411);
    // The count is still 1: with erIgnore the same failure shows no second message and throws
    // nothing.
    EXPECT_EQ(questions.Questions().size(), 1u);
}

TEST_F(OnFlyTest, AReadOnlyDllFolderGivesAClearErrorAndTheNativeLanguageStays) {
    WriteLangFiles();
    ASSERT_TRUE(rtl::ForceDirectories(Path("dlls")));
    onFly.Init();
    onFly.SetDLLDir(Path("dlls"));
    // The language DLL would be written to this folder, so building it fails although the German
    // language file itself is fine.
    ASSERT_TRUE(rtl::SetFileReadOnly(Path("dlls"), true));
    try {
        onFly.SwitchToExt(u"deu");
        // Reached only when the switch did not throw. It records the failure without leaving the
        // test, so the folder still gets its write access back.
        ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
        // The message must name the folder, so that a user can tell where writing failed.
        EXPECT_NE(U8(e.Message()).find("dlls"), std::string::npos) << U8(e.Message());
    }
    rtl::SetFileReadOnly(Path("dlls"), false);
    EXPECT_EQ(Shown(), Native);
    EXPECT_EQ(onFly.CurrentLocale, 0x0409u);
    // The text column and the locale must agree after the failure. A column left on German would
    // put German texts into the next form that is processed.
    EXPECT_EQ(onFly.LocStorage().CurLangIndex(), 0);
}

TEST_F(OnFlyTest, MenuListsTheLanguagesAndAClickSwitches) {
    WriteLangFiles();
    onFly.Init();
    auto* menu = static_cast<vcl::TMainMenu*>(form->FindComponent(u"MainMenu1"));
    vcl::TMenuItem* parent = menu->Items()->Items(0)->Items(0);
    onFly.PopulateMenu(parent, 3, false);
    // Three languages are known but only two entries appear: English, the native and current one,
    // is not offered.
    ASSERT_EQ(parent->Count(), 2);
    EXPECT_EQ(U8(parent->Items(0)->Caption()), "French");
    EXPECT_EQ(U8(parent->Items(1)->Caption()), "German");
    EXPECT_TRUE(parent->Items(1)->RadioItem());
    std::vector<uint32_t> switched;
    // Collects the locale of each switch, so the check below proves both that the event came once
    // and that it named German.
    onFly.OnLangSwitch = [&](rtl::TObject*, TLFInfo* info) { switched.push_back(info->Locale); };
    parent->Items(1)->Click();
    EXPECT_TRUE(parent->Items(1)->Checked());
    EXPECT_EQ(switched, std::vector<uint32_t>{0x0407});
    EXPECT_EQ(Shown(), Translated(German));
}

// ---- assigning to live objects

TEST_F(OnFlyTest, CollectionItemsStringListsAndNestedObjectsTakeTheirValues) {
    WriteLangFiles();
    onFly.Init();
    auto* edit = static_cast<vcl::TEdit*>(Frame()->FindComponent(u"CityEdit"));
    TLocStorage& s = onFly.LocStorage();
    // The empty component name stands for the form itself, and "Font.Name" leads through its font
    // object to a nested property.
    s.AddProperty(-1, u"CustomerForm", u"", u"Font.Name", ptString)
        ->MainValue()
        ->SetValue(u"Arial");
    // A control inside the embedded frame is addressed by the frame's name and its own, joined
    // with a dot.
    s.AddProperty(-1, u"CustomerForm", u"AddressFrame.CityEdit", u"Text", ptString)
        ->MainValue()
        ->SetValue(u"Town");
    auto* bidi = s.AddProperty(-1, u"CustomerForm", u"", u"BiDiMode", ptInteger);
    // The assignment must be skipped quietly. The reaction is still erException, so an error
    // reported for this value would end the test.
    bidi->MainValue()->SetValue(u"99"); // no such enumeration value
    // Applies the storage's active column to one live form. No switch has taken place, so the
    // native values added above are used.
    onFly.ProcessContainer(form);
    EXPECT_EQ(U8(form->Font()->Name()), "Arial");
    EXPECT_EQ(U8(edit->Text()), "Town");
    EXPECT_EQ(form->BiDiMode(), vcl::bdLeftToRight);
}

TEST_F(OnFlyTest, CollectionPathsReachItemsAndABadIndexSkipsOnlyThatItem) {
    WriteLangFiles();
    onFly.Init();
    // The form is the owner, so the paths below can find the control by name, and it is destroyed
    // together with the form.
    auto* bar = new vcl::TStatusBar(form);
    bar->SetName(u"Bar");
    // Two panels make 0 and 1 the only valid indexes.
    bar->Panels()->Add();
    bar->Panels()->Add();
    auto* list = new vcl::TListBox(form);
    list->SetName(u"List");
    TLocStorage& s = onFly.LocStorage();
    s.AddProperty(-1, u"CustomerForm", u"Bar.Panels[1]", u"Text", ptString)
        ->MainValue()
        ->SetValue(u"Second");
    // One past the end: with two panels there is no item 2.
    s.AddProperty(-1, u"CustomerForm", u"Bar.Panels[2]", u"Text", ptString)
        ->MainValue()
        ->SetValue(u"Third");
    // An index that is not a number. Like the one past the end it is passed over, while Panels[1]
    // still gets its text.
    s.AddProperty(-1, u"CustomerForm", u"Bar.Panels[x]", u"Text", ptString)
        ->MainValue()
        ->SetValue(u"Bad");
    // The whole list is kept as a single value with line breaks between the items, and it becomes
    // two entries in the list box.
    s.AddProperty(-1, u"CustomerForm", u"List", u"Items.Strings", ptString)
        ->MainValue()
        ->SetValue(u"one\r\ntwo");
    onFly.ProcessContainer(form);
    EXPECT_EQ(U8(static_cast<vcl::TStatusPanel*>(bar->Panels()->Items(1))->Text()), "Second");
    EXPECT_EQ(U8(static_cast<vcl::TStatusPanel*>(bar->Panels()->Items(0))->Text()), "");
    EXPECT_EQ(list->Items()->Count(), 2);
    EXPECT_EQ(U8(list->Items()->Strings(1)), "two");

    UnicodeString objPath, prop, rest;
    int index = 0;
    // Splits at the first bracketed index: the object path "Grid", the collection "Cols", index 2,
    // and "Y[0]" as the part still to be resolved.
    DecodeCollectionName(u"Grid.Cols[2].Y[0]", objPath, prop, index, rest);
    EXPECT_EQ(U8(objPath + u"|" + prop + u"|" + rest), "Grid|Cols|Y[0]");
    EXPECT_EQ(index, 2);
    // Takes the next step on what was left over. The same variable serves as input and output, so
    // "Y[0]" gives "Y" and 0 and leaves it empty, which ends the walk.
    DecodeCollectionSubName(rest, prop, index, rest);
    EXPECT_EQ(U8(prop), "Y");
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(rest.empty());
}

// ---- look-ups and resource strings

TEST_F(OnFlyTest, LookupsAnswerTheLanguageAndResourceStringsFallBackToTheResource) {
    WriteLangFiles();
    onFly.Init();
    TLocStorage& s = onFly.LocStorage();
    // The language files hold only form texts, so the resource string and the external text are
    // added to the storage by hand.
    TLocConstant* c = s.AddConstant(-1, u"Main", u"SReady", 65000);
    c->MainValue()->SetValue(u"Ready");
    // Loads the German column without switching to it. The column has to exist before values can
    // be put in it, and its index must be above 0, because 0 is the native column.
    const int deu = onFly.LoadLanguage(0x0407);
    ASSERT_GT(deu, 0);
    c->Values().Items(deu)->SetValue(u"Bereit");
    TLocExtItem* x = s.AddExternalItem(-1, u"Texts", u"Hello");
    x->MainValue()->SetValue(u"Hello");
    x->Values().Items(deu)->SetValue(u"Hallo");

    // The same string is found by unit and name, by name alone and by its number.
    EXPECT_EQ(U8(onFly.RSValueByName(0x0407, u"Main.SReady")), "Bereit");
    EXPECT_EQ(U8(onFly.RSValueByName(0x0407, u"SReady")), "Bereit");
    EXPECT_EQ(U8(onFly.RSValueByID(0x0407, 65000)), "Bereit");
    EXPECT_EQ(
        U8(onFly.PropValueByName(0x0407, u"CustomerForm", u"AddressFrame.StreetLabel.Caption")),
        "Lieferstra\u00dfe");
    EXPECT_EQ(U8(onFly.XSValueByName(0x0407, u"Texts.Hello")), "Hallo");
    EXPECT_EQ(U8(onFly.XSByValue(u"Hello", 0x0407)), "Hallo");
    // A text without an entry comes back unchanged, so a caller can always show the result.
    EXPECT_EQ(U8(onFly.XSByValue(u"Unknown", 0x0407)), "Unknown");
    EXPECT_EQ(U8(onFly.GetWordTranslation(u"Ready", 0x0407)), "Bereit");

    win::HMODULE module = program;
    const char16_t* literal = u"Literal";
    // The second field of a record holds either a string number, such as 65000 below, or the
    // address of a text, as here. An address has no entry in the storage, so RSValue gives an
    // empty text while LocWStr returns the literal itself.
    TResStringRec byAddress{&module, reinterpret_cast<uintptr_t>(literal)};
    EXPECT_EQ(U8(onFly.RSValue(0x0407, &byAddress)), "");
    EXPECT_EQ(U8(LocWStr(&byAddress)), "Literal");
    TResStringRec ready{&module, 65000};
    // Number 65001 is in the executable's resources but not in the storage, so its text has to
    // come from the resource.
    TResStringRec saved{&module, 65001};
    EXPECT_EQ(U8(GetWStr(&ready)), "Ready");
    EXPECT_EQ(U8(LocWStr(&saved)), "Saved"); // no item in the language files
    // LocWStr and LocStr take the switcher from this global, so the test's own one is put there
    // for the last checks and the former value is restored afterwards.
    TVIdiomatixOnFly* global = IdiomatixOnFly;
    IdiomatixOnFly = &onFly;
    // Only the locale is set and no switch is made, so the German answer below comes from the
    // loaded column and not from a language DLL.
    onFly.CurrentLocale = 0x0407;
    EXPECT_EQ(U8(LocWStr(&ready)), "Bereit");
    EXPECT_EQ(U8(LocWStr(&saved)), "Saved");
    EXPECT_EQ(LocStr(&ready), "Bereit");
    IdiomatixOnFly = global;
}

// ---- languages linked into the executable

// One language of a linked-languages block, and the block written straight from its layout.
struct TLinkedLang {
    // The fields up to Build go into the table at the front of the block. File holds the complete
    // bytes of a language file and goes behind the table.
    uint16_t Locale;
    std::string EnglishName;
    std::u16string LocalizedName;
    uint32_t Version, Build;
    rtl::TBytes File;
};

// Low byte first: 0x0407 is written as 07 04.
void PutU16(rtl::TBytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Low word first, so the value 3 becomes 03 00 00 00.
void PutU32(rtl::TBytes& b, uint32_t v) {
    PutU16(b, uint16_t(v));
    PutU16(b, uint16_t(v >> 16));
}
// A compact length of format version 6 for a text below 128 characters: one byte.
void PutCompactAnsi(rtl::TBytes& b, const std::string& s) {
    // "German" becomes the byte 6 followed by its six characters.
    b.push_back(uint8_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}
void PutCompactWide(rtl::TBytes& b, const std::u16string& s) {
    // The length counts characters, not bytes: "Deutsch" is the byte 7 followed by 14 bytes.
    b.push_back(uint8_t(s.size()));
    for (char16_t c : s)
        PutU16(b, c);
}

// Writes a header, a table with one entry per language and then the files in the order of the
// table. Newer layouts only add fields. In version 5 the header takes 3 + 2 + 4 + 4 + 2 = 15
// bytes, and the German entry 2 + 7 + 15 + 8 = 32.
rtl::TBytes LinkedBlock(uint16_t version, const std::vector<TLinkedLang>& langs) {
    rtl::TBytes b = {'V', 'I', 'L'};
    PutU16(b, version);
    PutU32(b, 3); // the native file's version
    if (version > 4)
        PutU32(b, 2); // and build
    PutU16(b, uint16_t(langs.size()));
    for (const TLinkedLang& l : langs) {
        PutU16(b, l.Locale);
        if (version >= 3)
            PutCompactAnsi(b, l.EnglishName);
        if (version >= 4)
            PutCompactWide(b, l.LocalizedName);
        if (version >= 5) {
            PutU32(b, l.Version);
            PutU32(b, l.Build);
        }
    }
    // The files follow in a second pass, so the whole table can be read without stepping over file
    // data.
    for (const TLinkedLang& l : langs) {
        // Version 1 has only 16 bits for a file's length, so the files used with it must stay
        // below 65536 bytes.
        if (version <= 1)
            PutU16(b, uint16_t(l.File.size()));
        else
            PutU32(b, uint32_t(l.File.size()));
        b.insert(b.end(), l.File.begin(), l.File.end());
    }
    return b;
}

struct LinkedTest : OnFlyTest {
    // The executable with the block as its RCDATA "VDR_LOC_LANGS_", made the program's module.
    void LinkIntoExe(const rtl::TBytes& block) {
        // Reads the executable, replaces the block among its resources and writes the image back
        // to the same path. The module and the forms are then made anew, so the tests work with
        // the new file.
        TResProcessor rp;
        rp.LoadPEFile(exe);
        // This local hides the fixture's member of the same name, which is why the data module is
        // assigned through this-> at the end.
        auto* data = static_cast<TResRCData*>(rp.GetItemByType(rtRCData));
        ASSERT_NE(data, nullptr);
        // The method is called several times on the same executable, so the block of the previous
        // call has to go before the new one is added.
        data->DeleteByName(LinkedLangsSection);
        data->Add(LinkedLangsSection, false)->Data().WriteBytes(block);
        rtl::TMemoryStream image;
        rp.CreateDLLStream(image);
        rtl::WriteFileAtomic(exe, image.Bytes());
        program = RegisterFixtureApp(exe);
        // The old form is about to be destroyed, so the pointer is cleared before it could dangle.
        form = nullptr;
        vcl::Application->DestroyComponents();
        form = vcl::Application->CreateForm<TCustomerForm>();
        data_ = vcl::Application->CreateForm<TAppData>();
        this->data = data_;
    }
    // The language files of the fixture moved into the block: native and German, the German
    // one saved compressed.
    std::vector<TLinkedLang> FixtureLangs() {
        // Writes into the "files" folder, which the calling test must have created.
        WriteLangFiles("files");
        TLangFile german(Path("files/App.deu.lng"), false);
        TLocStorage storage;
        TLangFile native(Path("files/App.ntv.lng"), true);
        native.Load(&storage, -1, {});
        german.SetLangIndex(storage.AddLanguage(0, 0x0407));
        german.Load(&storage, german.LangIndex(), {});
        // Saved again under its own name, this time packed, so a language that is both linked and
        // compressed is covered too.
        german.SetCompressed(true);
        german.Save(&storage, german.LangIndex(), false);
        rtl::TBytes packed = rtl::ReadFileBytes(Path("files/App.deu.lng"));
        // The size is checked first, so that the comparison of the five magic bytes does not read
        // past a short file.
        EXPECT_TRUE(packed.size() > 5 && std::memcmp(packed.data(), vprocs::LZVMagic, 5) == 0);
        // Versions and builds repeat what WriteLangFiles stored. The localized name "Deutsch"
        // differs from the "German" inside the file, so a test can see that the name was read from
        // the block.
        return {
            {0x0409, "English", u"English", 3, 2, rtl::ReadFileBytes(Path("files/App.ntv.lng"))},
            {0x0407, "German", u"Deutsch", 3, 5, packed}};
    }
    TAppData* data_ = nullptr;
};

TEST_F(LinkedTest, LinkedLanguagesOfEveryLayoutVersionAreListedAndSwitchedTo) {
    ASSERT_TRUE(rtl::ForceDirectories(Path("files")));
    ASSERT_TRUE(rtl::ForceDirectories(Path("empty")));
    const std::vector<TLinkedLang> langs = FixtureLangs();
    for (uint16_t version : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(version);
        LinkIntoExe(LinkedBlock(version, langs));
        TVIdiomatixOnFly linked;
        linked.ErrorReaction = erException;
        // The folder holds no language files, so everything listed must come from the linked
        // block.
        linked.Init(Path("empty"));
        ASSERT_EQ(linked.LangList().Count(), 2);
        // Versions 1 and 2 carry no names, and the list then shows the English name that belongs
        // to the locale.
        const bool named = version >= 3;
        EXPECT_EQ(U8(linked.LangList().Items(0)->EnglishName),
                  named ? "English" : U8(vprocs::LocaleEngName(0x0409)));
        EXPECT_TRUE(linked.LangList().Items(0)->Native);
        EXPECT_TRUE(linked.LangList().Items(1)->InResource());
        // Before version 5 the table holds no build, and the list reports 0 for it.
        EXPECT_EQ(linked.LangList().Items(1)->Build, version >= 5 ? 5u : 0u);
        if (version >= 4)
            EXPECT_EQ(U8(linked.LangList().Items(1)->LocalizedName), "Deutsch");
        linked.SwitchToExt(u"deu");
        EXPECT_EQ(Shown(), Translated(German));
        linked.SwitchToExt(u"ntv");
        EXPECT_EQ(Shown(), Native);
        // The next round rewrites the executable and makes a new switcher, so the resources go
        // back to the program before this one ends.
        Idiomatix->BackToExe();
    }
}

TEST_F(LinkedTest, ADamagedBlockReportsItAndTheNativeLanguageStays) {
    ASSERT_TRUE(rtl::ForceDirectories(Path("files")));
    std::vector<TLinkedLang> langs = FixtureLangs();
    rtl::TBytes block = LinkedBlock(5, langs);
    // German is the last file in the block, so the cut falls into its data. The table and the
    // stated length stay whole.
    block.resize(block.size() - 10); // the German file is cut short
    LinkIntoExe(block);
    rtl::CopyFileTo(Path("files/App.ntv.lng"), Path("App.ntv.lng"));
    onFly.Init();
    // Listing needs only the table, so the damaged language is still offered; the damage shows
    // when the switch reads the file.
    ASSERT_TRUE(onFly.LangList().IsResLanguage(0x0407));
    onFly.ErrorReaction = erMessage;
    vcl::TScriptedQuestionHandler questions;
    onFly.SwitchToExt(u"deu");
    ASSERT_EQ(questions.Questions().size(), 1u);
    EXPECT_EQ(U8(questions.Questions()[0].Text), "Invalid VLANGS resource");
    EXPECT_EQ(Shown(), Native);
    EXPECT_EQ(onFly.CurrentLocale, 0x0409u);
}

// ---- packages and library modules

// A module of the program loaded from Path, in the platform's module list while it lives.
struct TLoadedModule {
    win::HMODULE Handle;
    // Loaded as a data file: the resources can be read but no code of the module runs.
    explicit TLoadedModule(const UnicodeString& path)
        : Handle(win::LoadLibraryEx(path, nullptr, win::LOAD_LIBRARY_AS_DATAFILE)) {
        win::RegisterModule(Handle);
    }
    // The callbacks are removed first because they refer to locals of the test. The module then
    // gets its own resources back while its handle is still valid, and it is freed last.
    ~TLoadedModule() {
        UnregisterModuleEntries(Handle);
        Idiomatix->BackToModuleRes(Handle);
        win::UnregisterModule(Handle);
        win::FreeLibrary(Handle);
    }
};

TEST_F(OnFlyTest, APackageWithoutOwnSectionTakesItsDllWithoutAVersionCheck) {
    WriteLangFiles();
    rtl::CopyFileTo(rtl::Utf8ToUnicode(testsupport::FixturePath("pe/package64.dll")),
                    Path("Pkg.dll"));
    // A ready-made DLL is placed beside the package under the package's base name with the
    // language's extension, where the switcher looks for it.
    rtl::CopyFileTo(rtl::Utf8ToUnicode(testsupport::FixturePath("pe/lib64.dll")), Path("Pkg.deu"));
    TLoadedModule pkg(Path("Pkg.dll"));
    ASSERT_NE(pkg.Handle, nullptr);
    onFly.TranslatePackages = true;
    onFly.Init();
    onFly.SwitchToExt(u"deu");
    // Answers which module supplies the package's resources at this moment. The package itself
    // would mean that no language is active for it.
    const win::HMODULE res = win::FindResourceHInstance(pkg.Handle);
    ASSERT_NE(res, pkg.Handle);
    EXPECT_EQ(U8(rtl::ExtractFileName(win::GetModuleFileName(res))), "Pkg.deu");
    EXPECT_EQ(Shown(), Translated(German));
    onFly.SwitchToExt(u"ntv");
    EXPECT_EQ(win::FindResourceHInstance(pkg.Handle), pkg.Handle);
}

TEST_F(OnFlyTest, ALibraryModuleGetsItsOwnDllOnceAndItsOwnResourcesBack) {
    WriteLangFiles();
    ASSERT_TRUE(rtl::ForceDirectories(Path("lib")));
    WriteLangFiles("lib");
    // A module's language files carry its own base name, so App.deu.lng has to become Mod.deu.lng.
    for (const char* ext : {"ntv", "deu", "fra"})
        rtl::RenameFile(Path(std::string("lib/App.") + ext + ".lng"),
                        Path(std::string("lib/Mod.") + ext + ".lng"));
    // The library is a copy of the executable, so the language files made from the executable's
    // forms fit it.
    rtl::CopyFileTo(exe, Path("lib/Mod.dll"));
    TLoadedModule mod(Path("lib/Mod.dll"));
    ASSERT_NE(mod.Handle, nullptr);
    // What the module's exports do, had it code to run.
    int switches = 0, backs = 0;
    TModuleEntries entries;
    entries.SwitchToFile = [&](const char16_t* fileName, TDLLInfoStruct& info) {
        ++switches;
        // Loads the language DLL and makes it the source of the module's resources.
        Idiomatix->SetResourceHInstance(mod.Handle,
                                        Idiomatix->PreloadResModule(mod.Handle, fileName));
        TDLLInfoItem item;
        // Reads the language data back from the module now in use, so the switcher is told what
        // was really loaded and not what was asked for.
        Idiomatix->GetDLLInfo(win::FindResourceHInstance(mod.Handle), true, item);
        info.LanguageID = item.Locale;
        info.Version = item.Version;
        info.LFBuild = item.LFBuild;
    };
    entries.BackToModuleRes = [&](win::HMODULE m) {
        ++backs;
        Idiomatix->BackToModuleRes(m);
    };
    // Has to come before the first switch, because the switcher reaches the module through these
    // entries.
    RegisterModuleEntries(mod.Handle, entries);
    onFly.Init();

    onFly.SwitchModuleToExt(mod.Handle, u"deu", false);
    EXPECT_EQ(switches, 1);
    ASSERT_NE(win::FindResourceHInstance(mod.Handle), mod.Handle);
    TDLLInfoItem current;
    Idiomatix->GetDLLInfo(win::FindResourceHInstance(mod.Handle), true, current);
    EXPECT_EQ(current.Locale, 0x0407u);
    // Build 5 is that of the German file, so the DLL was made from it.
    EXPECT_EQ(current.LFBuild, 5u);
    EXPECT_EQ(Shown(), Translated(German));
    const auto built = FileStamp(Path("lib/Mod.deu"));
    ASSERT_NE(built.first, 0u);

    onFly.SwitchModuleToExt(mod.Handle, u"deu", false); // up to date: left alone
    EXPECT_EQ(switches, 1);
    EXPECT_EQ(FileStamp(Path("lib/Mod.deu")), built);

    // For the native language no DLL is made; the module simply gets its own resources back.
    onFly.SwitchModuleToExt(mod.Handle, u"ntv", false);
    EXPECT_EQ(win::FindResourceHInstance(mod.Handle), mod.Handle);
    // At least once is enough, since the number of calls does not matter as long as the resources
    // are back.
    EXPECT_GE(backs, 1);
    EXPECT_EQ(Shown(), Native);
}

TEST_F(OnFlyTest, TheModuleWalkBringsALibraryModuleToTheLanguageAndBack) {
    WriteLangFiles();
    ASSERT_TRUE(rtl::ForceDirectories(Path("lib")));
    rtl::CopyFileTo(rtl::Utf8ToUnicode(testsupport::FixturePath("onfly/module.dll")),
                    Path("lib/Module.dll"));
    // The module's one resource string, native and German.
    TLocStorage storage;
    // This storage is filled by hand with a single string, so no forms are read and the two files
    // hold just that constant.
    storage.SetMainLangID(0x0409);
    TLocConstant* c = storage.AddConstant(-1, u"ModUnit", u"SReady", 64000);
    c->MainValue()->SetValue(u"Module ready");
    const int deu = storage.AddLanguage(0, 0x0407);
    c->Values().Items(deu)->SetValue(u"Modul bereit");
    c->Values().Items(deu)->SetValueVersion(c->MainValue()->ValueVersion());
    SaveColumn(storage, 0, Path("lib/Module.ntv.lng"), 0x0409, u"English", true, 2);
    SaveColumn(storage, deu, Path("lib/Module.deu.lng"), 0x0407, u"German", false, 5);

    TLoadedModule mod(Path("lib/Module.dll"));
    ASSERT_NE(mod.Handle, nullptr);
    // This module brings its own exports, so no entries are registered for it as in the test
    // before.
    ASSERT_NE(win::GetProcAddress(mod.Handle, "SwitchToFile"), nullptr);
    onFly.TranslatePackages = true;
    onFly.Init();
    // A switch of the whole program; the module is never named, so it must be found by walking the
    // loaded modules.
    onFly.SwitchToExt(u"deu");
    ASSERT_NE(win::FindResourceHInstance(mod.Handle), mod.Handle);
    EXPECT_EQ(U8(win::LoadStr(win::FindResourceHInstance(mod.Handle), 64000)), "Modul bereit");
    EXPECT_EQ(Shown(), Translated(German));
    onFly.SwitchToExt(u"ntv");
    EXPECT_EQ(win::FindResourceHInstance(mod.Handle), mod.Handle);
    EXPECT_EQ(U8(win::LoadStr(mod.Handle, 64000)), "Module ready");
}

TEST_F(OnFlyTest, AStreamAndASingleContainerTakeALanguageAndTheColumnIsRestored) {
    WriteLangFiles();
    onFly.Init();
    // Puts German into this one form only. The storage's active column is changed for the call and
    // has to be back at 0 afterwards.
    onFly.ProcessContainerEx(form, u"deu");
    EXPECT_EQ(form->Caption(), u"Kunden");
    EXPECT_EQ(onFly.LocStorage().CurLangIndex(), 0);
    // No Japanese file exists. The column must be back at the native one after an exception too.
    EXPECT_THROW(onFly.ProcessContainerEx(form, u"jpn"), ELocOnFlyError);
    EXPECT_EQ(onFly.LocStorage().CurLangIndex(), 0);

    // The language comes from memory as the complete bytes of a language file, without a file name
    // to take an extension from.
    rtl::TMemoryStream stream(rtl::ReadFileBytes(Path("App.fra.lng")));
    onFly.SwitchToStream(stream);
    EXPECT_EQ(Shown(), Translated(French));
    EXPECT_EQ(onFly.CurrentLocale, 0x040Cu);
}

TEST_F(OnFlyTest, RightToLeftFollowsTheLocaleAndTheHooksSeeEveryContainerAndValue) {
    WriteLangFiles();
    {
        // The Arabic file gets a storage of its own with a single translated text. It has to be
        // written before Init, which gathers the list of languages.
        TLocStorage storage;
        ReadForms(storage);
        const int ara = storage.AddLanguage(0, 0x0401);
        Translate(storage, ara, {{u"Customers", u"\u0627\u0644\u0639\u0645\u0644\u0627\u0621"}});
        SaveColumn(storage, ara, Path("App.ara.lng"), 0x0401, u"Arabic", false, 3);
    }
    onFly.Init();
    onFly.ProcessBiDiMode = true;
    std::vector<UnicodeString> started;
    onFly.OnFormProcessStart = [&](rtl::TObject*, vcl::TComponent* c) {
        started.push_back(c->ClassName());
    };
    // The hook takes the form's caption; the generic rules assign the rest.
    onFly.OnCustomObjectProcessing = [&](rtl::TObject* object, const UnicodeString& path,
                                         TLocValue* value, bool& processed) {
        // Setting processed tells the switcher that the value is dealt with. Without it the
        // generic assignment would follow and overwrite the bracketed caption.
        if (object == form && path == u"Caption") {
            form->SetCaption(u"[" + value->Value() + u"]");
            processed = true;
        }
    };
    onFly.SwitchToExt(u"ara");
    // 0x0401 is Arabic, which is written from right to left, so the form is turned along with its
    // texts.
    EXPECT_EQ(form->BiDiMode(), vcl::bdRightToLeft);
    EXPECT_EQ(form->Caption(), u"[\u0627\u0644\u0639\u0645\u0644\u0627\u0621]");
    EXPECT_EQ(Control(form, u"OkButton")->Caption(), u"Done"); // untranslated: native text
    // The form, its embedded frame and the data module each reach the hook.
    for (const char16_t* cls : {u"TCustomerForm", u"TAddressFrame", u"TAppData"})
        EXPECT_NE(std::find(started.begin(), started.end(), cls), started.end()) << U8(cls);
    onFly.SwitchToExt(u"deu");
    // German turns the direction back. The caption is not checked here, because the hook is still
    // set and adds its brackets.
    EXPECT_EQ(form->BiDiMode(), vcl::bdLeftToRight);
}

} // namespace
