/*
 * Exercises the vprocs helpers for info windows, registry values, saved form and control state,
 * comma text, years, version resources and program starts. Form and Control keep their state in
 * plain members, so a test can see exactly what a helper read or changed. The tests that store
 * values run on RegistryFolderTest, and Store and Stored open the key through a TRegistry of their
 * own, so a save or load is checked against the registry itself and not only by a round trip.
 * Version resources and modules come from fixture files under VP_FIXTURES.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "VUtils_support.h"
#include "common/TestSupport.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/win/Registry.h"
#include "vprocs/VUtils.h"

using namespace vprocs;
using win::TRegistry;

namespace {

// The four defaults differ from one another, so a form left alone reads 1, 2, 3, 4 and a mix-up of
// two coordinates shows at once.
class Form : public TVPlacedForm {
  public:
    int l = 1, t = 2, w = 3, h = 4;
    int Left() const override { return l; }
    int Top() const override { return t; }
    int Width() const override { return w; }
    int Height() const override { return h; }
    void SetLeft(int v) override { l = v; }
    void SetTop(int v) override { t = v; }
    void SetWidth(int v) override { w = v; }
    void SetHeight(int v) override { h = v; }
};

// A check box and edit in one: Checked (Boolean), ItemIndex (integer), Text (string),
// Font (another kind).
class Control : public TVPropertyControl {
  public:
    bool checked = false;
    // No test stores -1, so finding it after a load means the property was not set.
    int64_t itemIndex = -1;
    UnicodeString text;
    UnicodeString Name() const override { return u"cbSample"; }
    // The getters and setters below ignore the property name, so the kind returned here is what
    // leads a helper to checked, itemIndex or text. pkOther stands for a property that exists but
    // has no text form, pkNone for one the control lacks.
    TVPropKind PropKind(std::u16string_view p) const override {
        if (p == u"Checked")
            return pkEnumeration;
        if (p == u"ItemIndex")
            return pkInteger;
        if (p == u"Text")
            return pkString;
        if (p == u"Font")
            return pkOther;
        return pkNone;
    }
    int64_t GetOrdProp(std::u16string_view) const override { return itemIndex; }
    void SetOrdProp(std::u16string_view, int64_t v) override { itemIndex = v; }
    UnicodeString GetEnumProp(std::u16string_view) const override {
        return checked ? u"True" : u"False";
    }
    // A text that is neither True nor False is refused before checked is touched, so a failed call
    // leaves the old state.
    bool SetEnumProp(std::u16string_view, std::u16string_view v) override {
        if (!rtl::SameText(v, u"True") && !rtl::SameText(v, u"False"))
            return false;
        checked = rtl::SameText(v, u"True");
        return true;
    }
    UnicodeString GetStrProp(std::u16string_view) const override { return text; }
    void SetStrProp(std::u16string_view, const UnicodeString& v) override { text = v; }
};

const char16_t* const Key = u"Software\\Vadro\\Lexibench\\dlgExport";

// Returns a marker instead of failing, so that an expectation can tell a missing key from a
// missing value. The key is opened without creating it, because looking must not change what is
// tested.
UnicodeString Stored(std::u16string_view name) {
    TRegistry reg;
    if (!reg.OpenKey(Key, false))
        return u"<no key>";
    return reg.ValueExists(name) ? reg.ReadString(name) : u"<none>";
}

// ASSERT_TRUE needs a void function, and when it fails it leaves only this helper: the calling
// test is marked as failed but runs on.
void Store(std::u16string_view name, const UnicodeString& value) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, true));
    reg.WriteString(name, value);
}

} // namespace

TEST(InfoWindow, ShowReplacesUpdateOpensHideFrees) {
    // Lives outside the windows, so the counts can still be read after a window is destroyed. The
    // windows and the factory hold it by reference, so it has to outlive them.
    struct Log {
        int created = 0, alive = 0;
        std::vector<UnicodeString> texts;
    } log;
    class Window : public TVInfoWindow {
      public:
        explicit Window(Log& l) : log_(l) { ++log_.created, ++log_.alive; }
        ~Window() override { --log_.alive; }
        void SetText(const UnicodeString& t) override { log_.texts.push_back(t); }

      private:
        Log& log_;
    };
    SetInfoWindowFactory([&] { return std::make_unique<Window>(log); });
    // With no window open, an update has to create one. The next update reuses it, so created
    // stays at 1.
    UpdateInfo(u"opened by update");
    EXPECT_EQ(log.created, 1);
    UpdateInfo(u"same window");
    EXPECT_EQ(log.created, 1);
    ShowInfo(u"a new one");
    EXPECT_EQ(log.created, 2);
    // Two windows were created and one is alive, so ShowInfo destroyed the earlier one instead of
    // leaving it behind.
    EXPECT_EQ(log.alive, 1);
    HideInfo();
    EXPECT_EQ(log.alive, 0);
    // Hiding with nothing open must be harmless.
    HideInfo();
    EXPECT_EQ(log.texts,
              (std::vector<UnicodeString>{u"opened by update", u"same window", u"a new one"}));
    // The factory captures the local log by reference, so it must be dropped before this test
    // returns. Without a factory the three calls do nothing, and created stays at 2.
    SetInfoWindowFactory(nullptr);
    ShowInfo(u"silent");
    UpdateInfo(u"still silent");
    HideInfo();
    EXPECT_EQ(log.created, 2);
}

using RegistryHelpers = RegistryFolderTest;

TEST_F(RegistryHelpers, ReadersFallBackToTheirDefaults) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, true));
    reg.WriteString(u"Str", u"text");
    reg.WriteInteger(u"Int", 42);
    reg.WriteInteger(u"Zero", 0);
    uint8_t b = 1;
    reg.WriteBinaryData(u"Bin", &b, 1);
    EXPECT_EQ(ReadRegStr(reg, u"Str", u"def"), u"text");
    EXPECT_EQ(ReadRegStr(reg, u"Missing", u"def"), u"def");
    // A value of another type counts as missing: the integer 42 is not turned into the text "42".
    EXPECT_EQ(ReadRegStr(reg, u"Int", u"def"), u"def");
    EXPECT_EQ(ReadRegInt(reg, u"Int", -1), 42);
    EXPECT_EQ(ReadRegInt(reg, u"Str", -1), -1);
    EXPECT_EQ(ReadRegInt(reg, u"Bin", -1), -1);
    EXPECT_EQ(ReadRegInt(reg, u"Missing", -1), -1);
    // The defaults in these two lines are the opposite of the expected results, so only the stored
    // numbers can give them: 42 reads as true, 0 as false.
    EXPECT_TRUE(ReadRegBool(reg, u"Int", false));
    EXPECT_FALSE(ReadRegBool(reg, u"Zero", true));
    EXPECT_TRUE(ReadRegBool(reg, u"Str", true));
    EXPECT_FALSE(ReadRegBool(reg, u"Missing", false));
    // A key that went away in between reads as missing.
    ASSERT_TRUE(TRegistry().DeleteKey(u"\\Software\\Vadro"));
    // reg still has the key open while a second TRegistry deletes its parent, so the readers must
    // cope with a failing read and return the default.
    EXPECT_EQ(ReadRegStr(reg, u"Str", u"gone"), u"gone");
    EXPECT_EQ(ReadRegInt(reg, u"Int", 7), 7);
}

TEST_F(RegistryHelpers, DeleteRegKeyTreeTakesNestedKeysAndSparesTheRest) {
    {
        TRegistry reg;
        // The leading backslash makes a path start at the root. Without it the path would be taken
        // below the key that reg opened in the previous round.
        for (const char16_t* k : {u"\\S\\Tree\\A\\B\\C", u"\\S\\Tree\\A\\D", u"\\S\\Tree\\E",
                                  u"\\S\\Treehouse", u"\\Other"}) {
            ASSERT_TRUE(reg.OpenKey(k, true));
            reg.WriteString(u"v", k);
        }
    }
    // A missing key, an empty path and paths of backslashes alone must delete nothing. The last
    // three could otherwise be taken for the root and wipe the whole registry.
    DeleteRegKeyTree(u"S\\Missing");
    DeleteRegKeyTree(u"");
    DeleteRegKeyTree(u"\\");
    DeleteRegKeyTree(u"\\\\");
    TRegistry reg;
    EXPECT_TRUE(reg.KeyExists(u"\\S\\Tree\\A\\B\\C"));
    // Another letter case and a trailing backslash still name \S\Tree. Treehouse begins with the
    // same letters, so it would be lost if keys were matched by prefix.
    DeleteRegKeyTree(u"S\\tree\\");
    EXPECT_FALSE(reg.KeyExists(u"\\S\\Tree"));
    EXPECT_TRUE(reg.KeyExists(u"\\S\\Treehouse"));
    EXPECT_TRUE(reg.KeyExists(u"\\Other"));
    EXPECT_TRUE(reg.KeyExists(u"\\S"));
}

using Placements = RegistryFolderTest;

TEST_F(Placements, SaveAndLoadRestoreTheFourCoordinates) {
    Form saved;
    saved.l = -20, saved.t = 30, saved.w = 640, saved.h = 480;
    SaveFormPlacement(saved, Key, u"Position");
    // The order is left, top, width, height. A negative left is valid, as on a screen to the left
    // of the main one.
    EXPECT_EQ(Stored(u"Position"), u"-20,30,640,480");
    Form loaded;
    LoadFormPlacement(loaded, Key, u"Position");
    EXPECT_EQ(std::make_tuple(loaded.l, loaded.t, loaded.w, loaded.h),
              std::make_tuple(-20, 30, 640, 480));
    // First the value is missing, then the key itself. Both leave the form as it was.
    Form untouched;
    LoadFormPlacement(untouched, Key, u"Other");
    LoadFormPlacement(untouched, u"Software\\Nowhere", u"Position");
    EXPECT_EQ(std::make_tuple(untouched.l, untouched.t, untouched.w, untouched.h),
              std::make_tuple(1, 2, 3, 4));
}

TEST_F(Placements, ADamagedPlacementIsIgnoredAsAWhole) {
    // Too few or too many fields, an empty field, letters, wrong separators and a number beyond 32
    // bits. In "10,20,30,x" three good numbers come before the bad one, so all four must be parsed
    // before the first setter is called.
    for (const char16_t* bad : {u"10,20,30", u"10,20,30,x", u"10,,30,40", u"10,20,30,40,50",
                                u"a,20,30,40", u"10;20;30;40", u"99999999999,1,1,1"}) {
        Store(u"Position", bad);
        Form form;
        LoadFormPlacement(form, Key, u"Position");
        EXPECT_EQ(std::make_tuple(form.l, form.t, form.w, form.h), std::make_tuple(1, 2, 3, 4))
            << rtl::UnicodeToUtf8(bad);
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(Key, true));
    reg.WriteInteger(u"Position", 5); // wrong type
    Form form;
    LoadFormPlacement(form, Key, u"Position");
    EXPECT_EQ(form.l, 1);
}

using ControlProps = RegistryFolderTest;

TEST_F(ControlProps, EachKindIsStoredAsTextAndReadBack) {
    Control c;
    c.checked = true;
    c.itemIndex = 3;
    c.text = u"C:\\out \"file\".txt";
    // Values are named after the control and the property, as in cbSample.Checked. Font and
    // Missing have no kind that can be stored, so nothing is written for them.
    for (const char16_t* p : {u"Checked", u"ItemIndex", u"Text", u"Font", u"Missing"})
        SaveControlProp(c, p, Key);
    EXPECT_EQ(Stored(u"cbSample.Checked"), u"True");
    EXPECT_EQ(Stored(u"cbSample.ItemIndex"), u"3");
    EXPECT_EQ(Stored(u"cbSample.Text"), u"C:\\out \"file\".txt");
    EXPECT_EQ(Stored(u"cbSample.Font"), u"<none>");
    EXPECT_EQ(Stored(u"cbSample.Missing"), u"<none>");
    c.checked = false;
    SaveControlProp(c, u"Checked", Key);
    EXPECT_EQ(Stored(u"cbSample.Checked"), u"False");
    // An empty text leaves what was written before.
    c.text.clear();
    SaveControlProp(c, u"Text", Key);
    EXPECT_EQ(Stored(u"cbSample.Text"), u"C:\\out \"file\".txt");

    // A new control starts with index -1 and no text, so 3 and the path can only come from the
    // registry. Its checked is already false, which proves little, hence the second load with True
    // below.
    Control back;
    for (const char16_t* p : {u"Checked", u"ItemIndex", u"Text"})
        LoadControlProp(back, p, Key);
    EXPECT_FALSE(back.checked);
    EXPECT_EQ(back.itemIndex, 3);
    EXPECT_EQ(back.text, u"C:\\out \"file\".txt");
    Store(u"cbSample.Checked", u"True");
    LoadControlProp(back, u"Checked", Key);
    EXPECT_TRUE(back.checked);
}

// The stored texts are of the right registry type but do not suit the property. An empty text is
// not loaded either, so "keep" survives.
TEST_F(ControlProps, TextsThatDoNotFitThePropertyChangeNothing) {
    Store(u"cbSample.ItemIndex", u"two");
    Store(u"cbSample.Checked", u"Maybe");
    Store(u"cbSample.Text", u"");
    Control c;
    c.text = u"keep";
    for (const char16_t* p : {u"ItemIndex", u"Checked", u"Text", u"Font", u"Missing"})
        LoadControlProp(c, p, Key);
    EXPECT_EQ(c.itemIndex, -1);
    EXPECT_FALSE(c.checked);
    EXPECT_EQ(c.text, u"keep");
    // An integer property holds 32 bits: a larger number is no value of it.
    for (const char16_t* text : {u"4294967297", u"-2147483649", u"1.5"}) {
        // Cut to 32 bits, 4294967297 would become 1 and -2147483649 would become 2147483647, both
        // of which look like valid indexes.
        Store(u"cbSample.ItemIndex", text);
        LoadControlProp(c, u"ItemIndex", Key);
        EXPECT_EQ(c.itemIndex, -1) << rtl::UnicodeToUtf8(text);
    }
}

TEST(FontStyles, BitsAndSets) {
    // The bits are bold 1, italic 2, underline 4 and strikeout 8, so 5 is bold with underline and
    // 10 is italic with strikeout.
    EXPECT_EQ(IntToFontStyles(5), (TFontStyles{fsBold, fsUnderline}));
    EXPECT_EQ(IntToFontStyles(0xF0 | 2), TFontStyles{fsItalic}); // other bits are ignored
    EXPECT_EQ(FontStylesToInt(TFontStyles{fsItalic, fsStrikeOut}), 10);
    for (int v = 0; v < 16; ++v)
        EXPECT_EQ(FontStylesToInt(IntToFontStyles(v)), v);
}

TEST(CommaText, LinesToCommaTextAndBack) {
    struct Case {
        const char16_t* lines;
        const char16_t* comma;
        const char16_t* back; // CommaTextToLines(comma)
    };
    // CR, LF and CRLF each end a line, and the way back writes CRLF, so back can differ from
    // lines. A final line break becomes an empty last field: "c\r\n" ends in "c,", which keeps the
    // break on return. Fields with blanks, tabs, commas or quotes are quoted, with inner quotes
    // doubled.
    const Case cases[] = {
        {u"a b\r\nc", u"\"a b\",c", u"a b\r\nc"},
        {u"a b\r\nc\r\n", u"\"a b\",c,", u"a b\r\nc\r\n"},
        {u"say \"hi\"\nx,y", u"\"say \"\"hi\"\"\",\"x,y\"", u"say \"hi\"\r\nx,y"},
        {u"a\rb\n\nc", u"a,b,,c", u"a\r\nb\r\n\r\nc"},
        {u"tab\there", u"\"tab\there\"", u"tab\there"},
        {u"", u"", u""},
        {u"\r\n", u",", u"\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinesToCommaText(c.lines), c.comma) << rtl::UnicodeToUtf8(c.lines);
        EXPECT_EQ(CommaTextToLines(c.comma), c.back) << rtl::UnicodeToUtf8(c.comma);
    }
    // Unquoted blanks are dropped; blanks around commas are skipped.
    EXPECT_EQ(CommaTextToLines(u"  a b , c\t,\"d\"  "), u"ab\r\nc\r\nd");
    // A missing closing quote is tolerated: the field runs to the end of the text.
    EXPECT_EQ(CommaTextToLines(u"\"unterminated"), u"unterminated");
    // A NUL neither hangs the reader nor gets lost.
    EXPECT_EQ(CommaTextToLines(std::u16string_view(u"a\0b,c", 5)), std::u16string(u"a\0b\r\nc", 6));
}

TEST(GetYear, CalendarYears) {
    struct Case {
        // Days since 1899-12-30, with the time of day as the fraction. So 2 is 1900-01-01, and
        // 36891.99 is still the last evening of 2000.
        double date;
        int year;
    };
    // In a negative date the fraction still counts forward from midnight, so the day is found by
    // truncating and not by rounding down. -363.5 is day -363, 1899-01-01, at noon; rounded down
    // to -364 it would fall in 1898.
    for (const Case& c : std::vector<Case>{{0, 1899},
                                           {1.5, 1899},
                                           {2, 1900},
                                           {36892, 2001},
                                           {36891.99, 2000},
                                           {46022, 2025},
                                           {46023, 2026},
                                           {-693593, 1},
                                           {2958465.9, 9999},
                                           {-1, 1899},
                                           {-367, 1898},
                                           {-363.5, 1899}, // 1899-01-01 12:00
                                           {-693593.5, 1}})
        EXPECT_EQ(GetYear(c.date), c.year) << c.date;
    // Not a number and values far out of range give 0, which is no year of the calendar from 1 to
    // 9999.
    EXPECT_EQ(GetYear(std::nan("")), 0);
    EXPECT_EQ(GetYear(1e300), 0);
}

TEST(VersionInfo, ReadsTheFirstStringTableOfAWindresResource) {
    const rtl::TBytes data = rtl::ReadFileBytes(rtl::U(VP_FIXTURES "/version/version.bin"));
    TVVersionInfoRec info;
    ASSERT_TRUE(ParseVersionInfo(data, info));
    EXPECT_EQ(info.CompanyName, u"Vadro");
    EXPECT_EQ(info.FileDescription, u"Localization wizard");
    EXPECT_EQ(info.FileVersion, u"4.3.2.1");
    EXPECT_EQ(info.InternalName, u"wizlet");
    EXPECT_EQ(info.LegalCopyright, u"Copyright 2001-2026");
    EXPECT_EQ(info.OriginalFilename, u"wizlet.dll");
    EXPECT_EQ(info.ProductName, u"Idiomatix");
    EXPECT_EQ(info.ProductVersion, u"4.3");
    EXPECT_EQ(info.Comments, u"with \"quotes\" and, commas");
    // Built from the numbers in the fixed part, not from the FileVersion string, though both read
    // the same in this fixture.
    EXPECT_EQ(info.FixedFileVersion, u"4.3.2.1");

    // Cut anywhere, or with a length pointing past the end, it is refused as a whole.
    for (size_t cut :
         {size_t(0), size_t(5), size_t(40), size_t(100), data.size() / 2, data.size() - 1}) {
        rtl::TBytes part(data.begin(), data.begin() + cut);
        TVVersionInfoRec partial;
        // A record that is used again must not keep old texts, so a refused resource also has to
        // clear it.
        partial.ProductName = u"stale";
        EXPECT_FALSE(ParseVersionInfo(part, partial)) << cut;
        EXPECT_EQ(partial.ProductName, u"") << cut;
    }
    rtl::TBytes bad = data;
    // The first two bytes hold the length of the root block, low byte first, so this claims 65535
    // bytes.
    bad[0] = 0xFF, bad[1] = 0xFF;
    EXPECT_FALSE(ParseVersionInfo(bad, info));
    bad = data;
    // Three 16-bit header fields fill bytes 0 to 5, so byte 6 is the first letter of the root
    // block's name.
    bad[6] = 'X'; // not VS_VERSION_INFO
    EXPECT_FALSE(ParseVersionInfo(bad, info));
}

TEST(VersionInfo, ValuesAreQueriedByTheirPath) {
    const rtl::TBytes data = rtl::ReadFileBytes(rtl::U(VP_FIXTURES "/version/version.bin"));
    // Values come back as raw bytes. Strings are UTF-16, so the length in characters is half the
    // size, and the comparisons below show that no closing NUL is included.
    const auto text = [](const rtl::TBytes& v) {
        return UnicodeString(reinterpret_cast<const char16_t*>(v.data()), v.size() / 2);
    };
    rtl::TBytes value;
    // A query by path reaches the second string table, which ParseVersionInfo passes over.
    ASSERT_TRUE(VerQueryValue(data, u"\\StringFileInfo\\041904e3\\FileVersion", value));
    EXPECT_EQ(text(value), u"second table");
    ASSERT_TRUE(VerQueryValue(data, u"\\StringFileInfo\\040904E4\\LegalCopyright", value));
    EXPECT_EQ(text(value), u"Copyright 2001-2026");
    ASSERT_TRUE(VerQueryValue(data, u"\\VarFileInfo\\Translation", value));
    // Two 16-bit words, low byte first: language 0x0409 and code page 0x04E4, which together give
    // the table name 040904E4.
    EXPECT_EQ(value, (rtl::TBytes{0x09, 0x04, 0xE4, 0x04}));
    ASSERT_TRUE(VerQueryValue(data, u"\\", value));
    // The root path gives the fixed part: thirteen 32-bit fields, 52 bytes, beginning with the
    // signature 0xFEEF04BD.
    ASSERT_EQ(value.size(), 52u);
    EXPECT_EQ(value[0] | (value[1] << 8) | (value[2] << 16) | (value[3] << 24), 0xFEEF04BD);
    for (const char16_t* missing :
         {u"\\StringFileInfo\\041904E3\\Comments", u"\\StringFileInfo\\00000000", u"\\Nothing"}) {
        // Filled beforehand, so that an empty result shows the failed query cleared it.
        value = {1};
        EXPECT_FALSE(VerQueryValue(data, missing, value));
        EXPECT_TRUE(value.empty());
    }
    const rtl::TBytes cut(data.begin(), data.begin() + data.size() / 2);
    EXPECT_FALSE(VerQueryValue(cut, u"\\VarFileInfo\\Translation", value));
}

TEST(VersionInfo, ModulesGiveTheirVersionResource) {
    // Loading as a data file gives access to the resources without running the module's code.
    const HMODULE app = win::LoadLibraryEx(rtl::U(VP_FIXTURES "/pe/app64.exe"), nullptr,
                                           win::LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(app, nullptr);
    TVVersionInfoRec info;
    GetModuleVersionInfo(app, info);
    EXPECT_EQ(info.FileVersion, u"1.2.3.4");
    win::FreeLibrary(app);

    const HMODULE bare = win::LoadLibraryEx(rtl::U(VP_FIXTURES "/pe/nores64.exe"), nullptr,
                                            win::LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(bare, nullptr);
    // A module without a version resource must clear the record, not leave the texts of the module
    // read before.
    info.FileVersion = u"stale";
    GetModuleVersionInfo(bare, info);
    EXPECT_EQ(info.FileVersion, u"");
    win::FreeLibrary(bare);
}

TEST(RunProgramEx, ArgumentsArriveUnchangedAndNoShellRuns) {
    if (access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "python3 is not installed";
    const testsupport::TTempDir folder;
    // Python reports its working folder with symbolic links resolved, so the first output line
    // matches only if this path contains none.
    const std::string dir = folder.Dir();
    const std::string out = folder.Path("args.txt");
    // Each argument on its own line of the output, written by the program itself.
    const std::string params =
        "-c \"import sys,os; "
        "open(sys.argv[1],'w').write(os.getcwd()+chr(10)+chr(10).join(sys.argv[2:]))\" " +
        out +
        " \"a b\" \"say \\\"hi\\\"\" \"$(touch pwned1); `touch pwned2` | touch pwned3 && touch "
        "pwned4 > x\" "
        "back\\slash \"c:\\dir\\\\\" \"\" 'single' *";
    // The script takes its output path as argv[1] and writes the working folder, then the other
    // arguments. Inside quotes \" gives a quote, and the doubled backslash before a closing quote
    // gives one, so "c:\dir\\" arrives as c:\dir\. The pair "" is an empty argument, while single
    // quotes and * stay as typed. The output is read right after, so the call must not return
    // before the program has ended.
    ASSERT_TRUE(RunProgramEx(u"python3", rtl::U(params), rtl::U(dir), 5, true));
    EXPECT_EQ(testsupport::ReadText(out),
              dir + "\n" +
                  "a b\n"
                  "say \"hi\"\n"
                  "$(touch pwned1); `touch pwned2` | touch pwned3 && touch pwned4 > x\n"
                  "back\\slash\n"
                  "c:\\dir\\\n"
                  "\n"
                  "'single'\n"
                  "*");
    // A shell would have run the substitutions, the pipe and the redirection, leaving these files
    // in the working folder.
    for (const char* f : {"pwned1", "pwned2", "pwned3", "pwned4", "x"})
        EXPECT_FALSE(std::filesystem::exists(dir + "/" + f)) << f;
    EXPECT_FALSE(RunProgramEx(u"/nonexistent/program", u"", u"", 5, true));
    // The program exists here, but a missing working folder must make the start fail instead of
    // running it somewhere else.
    EXPECT_FALSE(RunProgramEx(u"python3", u"-c pass", u"/nonexistent/folder", 5, true));
}
