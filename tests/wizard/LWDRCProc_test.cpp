/*
 * Checks how a DRC map, the list of resource strings with their IDs and texts, is read into the
 * language storage. The first two tests take the building blocks alone: splitting an identifier
 * into unit and constant, and decoding a quoted value. The others write a map to a temporary
 * folder and run it through one processor, which adds or updates constants in the storage and
 * takes new IDs from the counter of the language file. Several runs within a test share that
 * storage, so later expectations depend on the earlier runs.
 */
#include "wizard/LWDRCProc.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/UString.h"
#include "wizard/WizardProject_support.h"

using namespace wizlet;
using idiomatix::TLangFile;
using idiomatix::TLocConstant;
using idiomatix::TLocStorage;

namespace {

// One identifier with the way to split it and an optional project unit, followed by the expected
// unit, constant and member flag.
struct TSplitCase {
    const char16_t* identifier;
    TRSNameExtractionMethod method;
    const char16_t* prjUnit; // nullptr: none
    const char16_t* unit;
    const char16_t* constant;
    bool member;
};

// A project unit that fits the start of the identifier decides the split, whatever the method:
// with Main_Form known, Main_Form_SCaption_Text gives Main_Form and SCaption_Text. With no known
// unit, emFromEnd cuts at the last underscore and emFromBegining at the first. Folder and ".pas"
// do not count in the comparison, but the ".Texts" of "App.Texts" must not be dropped as an
// extension. An identifier without an underscore gives an empty unit.
TEST(DRCNamesTest, IdentifiersSplitAtTheLongestKnownUnit) {
    const TSplitCase cases[] = {
        {u"Vcl_Consts_SOKButton", emFromEnd, nullptr, u"Vcl_Consts", u"SOKButton", true},
        {u"Main_Form_SCaption_Text", emFromEnd, u"C:\\src\\Main_Form.pas", u"Main_Form",
         u"SCaption_Text", true},
        {u"Main_Form_SCaption_Text", emFromEnd, nullptr, u"Main_Form_SCaption", u"Text", false},
        {u"Main_Form_SCaption_Text", emFromBegining, nullptr, u"Main", u"Form_SCaption_Text",
         false},
        {u"Unit1_SHello", emFromBegining, nullptr, u"Unit1", u"SHello", false},
        {u"Unit1_SHello", emFromEnd, u"Unit1.pas", u"Unit1", u"SHello", true},
        // A dotted unit name stands in the map with "_" for its dots.
        {u"App_Texts_SWelcome", emFromEnd, u"src\\App.Texts.pas", u"App_Texts", u"SWelcome", true},
        {u"App_Texts_SWelcome", emFromEnd, u"App.Texts", u"App_Texts", u"SWelcome", true},
        {u"NoUnderscore", emFromEnd, nullptr, u"", u"NoUnderscore", false},
    };
    for (const TSplitCase& c : cases) {
        // A new processor per case keeps the project unit of one case from deciding the split of
        // the next.
        TDRCFileProcessor drc;
        drc.SetRSNameExtractionMethod(c.method);
        if (c.prjUnit)
            drc.PrjUnits().Add(c.prjUnit);
        UnicodeString unit, name;
        bool member = false;
        drc.ExtractNames(c.identifier, unit, member, name);
        EXPECT_EQ(unit, c.unit) << rtl::UnicodeToUtf8(c.identifier);
        EXPECT_EQ(name, c.constant) << rtl::UnicodeToUtf8(c.identifier);
        EXPECT_EQ(member, c.member) << rtl::UnicodeToUtf8(c.identifier);
    }
}

// With encoding 2 the escapes are bytes of UTF-8, so \xC3\xA9 becomes one character, while 0 and 1
// keep two. An escape of four digits then supplies two bytes: \xE2\x82AC is E2 82 AC, the euro
// sign. A lone \xC3 stays a character of its own. An unknown escape loses its backslash, a
// backslash at the very end is kept, a missing closing quote is tolerated, and a value without an
// opening quote is returned as it is.
TEST(DRCValuesTest, EscapesDecodeByTheEncoding) {
    struct {
        const char16_t* value;
        int encoding;
        const char16_t* text;
    } cases[] = {
        {u"\"caf\\x00e9\"", 0, u"caf\u00e9"},
        {u"\"caf\\xC3\\xA9\"", 2, u"caf\u00e9"},
        {u"\"caf\\xC3\\xA9\"", 0, u"caf\u00c3\u00a9"},
        {u"\"caf\\xC3\\xA9\"", 1, u"caf\u00c3\u00a9"},
        {u"\"\\xE2\\x82AC\"", 2, u"\u20ac"},
        {u"\"\\xC3\\x41\"", 2, u"\u00d3"},
        {u"\"\\xC3\"", 2, u"\u00c3"},
        {u"\"a\\tb\\n\\\"q\\\" \\\\\\z\"", 0, u"a\tb\n\"q\" \\z"},
        {u"\"\\a\\b\\f\\r\\v\"", 0, u"\a\b\f\r\v"},
        {u"\"end\\", 0, u"end\\"},
        {u"\"cut", 0, u"cut"},
        {u"verbatim \\n", 0, u"verbatim \\n"},
    };
    for (const auto& c : cases) {
        TDRCFileProcessor drc;
        drc.SetEscapeEncoding(c.encoding);
        EXPECT_EQ(drc.UnquoteDrcStrValue(c.value), c.text)
            << rtl::UnicodeToUtf8(c.value) << " / " << c.encoding;
    }
}

// Gives each test an empty storage and a language file in memory. The processor is handed plain
// pointers to both, so it is declared after them and destroyed first.
class DRCProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        lf = TLangFile::CreateInMem();
        // The counter starts at 100, so the first new constant gets the ID 101. The version 3
        // below is the one expected on new values.
        lf->SetConstMaxID(100);
        lf->SetVersion(3);
        storage.SetMainLangID(9);
        drc.SetLangFile(lf.get());
        drc.SetLangResource(&storage);
        // Makes Main a unit of the project. Whether a unit belongs to the project decides which
        // changes count and which texts may be replaced.
        drc.PrjUnits().Add(u"C:\\App\\Main.pas");
    }
    // The map has the same path in each call, so a test can feed successive states of one map, and
    // error messages can be compared with a known file name.
    UnicodeString Map(const std::string& text) {
        const std::string path = folder.Path("App.drc");
        testsupport::WriteText(path, text);
        return rtl::U(path);
    }
    TLocConstant* Find(const char16_t* unit, const char16_t* name) {
        return storage.FindConstant(unit, name);
    }

    wizardtest::TProjectFolder folder;
    std::unique_ptr<TLangFile> lf;
    TLocStorage storage;
    TDRCFileProcessor drc;
};

// Unknown_SNothing has no #define and thus no ID, so its entry must be passed over without an
// error. The other two show a value without and with the prefix L. The tab stands in the file as a
// backslash and a "t".
const char* const BasicMap = "/* map */\n"
                             "#define Main_SHello 65000\n"
                             "#define Vcl_Consts_SOKButton 65001\n"
                             "STRINGTABLE\n"
                             "BEGIN\n"
                             "  Main_SHello, \"Hello\\tworld\"\n"
                             "  Vcl_Consts_SOKButton, L\"OK\"\n"
                             "  Unknown_SNothing, \"skipped\"\n"
                             "END\n";

TEST_F(DRCProcessTest, NewStringsAreAddedOnceThenTheMapAgrees) {
    // The first run answers false because the storage did not hold these strings yet. Repeating
    // the same map changes nothing, so the answer is true with and without the check, and the
    // counter stays at 102.
    EXPECT_FALSE(drc.Process(Map(BasicMap), false));
    TLocConstant* hello = Find(u"Main", u"SHello");
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(hello->ID(), 101);
    EXPECT_EQ(hello->StringID(), 65000);
    EXPECT_EQ(hello->MainValue()->Value(), u"Hello\tworld");
    EXPECT_EQ(hello->MainValue()->ValueVersion(), 3);
    EXPECT_TRUE(hello->ResUnit()->IsProjectMember());
    TLocConstant* ok = Find(u"Vcl_Consts", u"SOKButton");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->ID(), 102);
    EXPECT_EQ(ok->MainValue()->Value(), u"OK");
    EXPECT_EQ(lf->ConstMaxID(), 102);
    EXPECT_TRUE(drc.Process(Map(BasicMap), false));
    EXPECT_TRUE(drc.Process(Map(BasicMap), true));
    EXPECT_EQ(lf->ConstMaxID(), 102);
}

TEST_F(DRCProcessTest, CheckSyncReportsChangesOutsideExcludedUnits) {
    // An excluded unit is still read and its texts are kept up to date, but its constants are
    // marked as not used and their changes do not turn the result to false.
    drc.ExcludeUnits().Add(u"Vcl_Consts");
    drc.Process(Map(BasicMap), false);
    ASSERT_NE(Find(u"Vcl_Consts", u"SOKButton"), nullptr);
    EXPECT_FALSE(Find(u"Vcl_Consts", u"SOKButton")->Used());
    const std::string changedExcluded = "#define Main_SHello 65000\n"
                                        "#define Vcl_Consts_SOKButton 65001\n"
                                        "STRINGTABLE\nBEGIN\n"
                                        "  Main_SHello, \"Hello\\tworld\"\n"
                                        "  Vcl_Consts_SOKButton, \"Okay\"\n"
                                        "END\n";
    EXPECT_TRUE(drc.Process(Map(changedExcluded), true));
    EXPECT_EQ(Find(u"Vcl_Consts", u"SOKButton")->MainValue()->Value(), u"Okay");
    EXPECT_FALSE(Find(u"Vcl_Consts", u"SOKButton")->Used());

    const std::string changedText = "#define Main_SHello 65000\n"
                                    "STRINGTABLE\nBEGIN\n  Main_SHello, \"Hi\"\nEND\n";
    EXPECT_FALSE(drc.Process(Map(changedText), true));
    EXPECT_EQ(Find(u"Main", u"SHello")->MainValue()->Value(), u"Hi");
    // This map has no string table, so the text "Hi" is not touched and the new ID is the one
    // difference. With the check on, that alone is enough for false.
    const std::string changedID = "#define Main_SHello 65010\n";
    EXPECT_FALSE(drc.Process(Map(changedID), true));
    EXPECT_EQ(Find(u"Main", u"SHello")->StringID(), 65010);
    // Without the check a changed ID alone keeps the result true.
    EXPECT_TRUE(drc.Process(Map("#define Main_SHello 65011\n"), false));
}

TEST_F(DRCProcessTest, ForeignLibraryTextsKeepTheirTranslation) {
    // The map holds texts in the base language 1033, while the native language is 1031. For a unit
    // outside the project the stored German text must therefore survive, though the constant is
    // marked as used. Main belongs to the project, so its text is taken from the map. The IDs
    // agree beforehand, which leaves the texts as the one difference.
    drc.SetBaseLocale(1033);
    drc.SetNativeLocale(1031);
    storage.AddConstant(5, u"Lib", u"SLibText", 65002)->MainValue()->SetValue(u"Deutsch");
    storage.AddConstant(6, u"Main", u"SHello", 65000)->MainValue()->SetValue(u"Hallo");
    const std::string map = "#define Lib_SLibText 65002\n#define Main_SHello 65000\n"
                            "STRINGTABLE\nBEGIN\n"
                            "  Lib_SLibText, \"English\"\n  Main_SHello, \"Hello\"\nEND\n";
    // Only the project unit's text counts as a change.
    EXPECT_FALSE(drc.Process(Map(map), true));
    EXPECT_EQ(Find(u"Lib", u"SLibText")->MainValue()->Value(), u"Deutsch");
    EXPECT_TRUE(Find(u"Lib", u"SLibText")->Used());
    EXPECT_EQ(Find(u"Main", u"SHello")->MainValue()->Value(), u"Hello");
}

TEST_F(DRCProcessTest, DamagedMapsNameTheLine) {
    try {
        // The first line is sound and is stored before the second one fails. The constant SA thus
        // exists, and the counter has moved from 100 to 101 in step with it.
        drc.Process(Map("#define Main_SA 65000\n#define Main_SB 6x5\n"), false);
        FAIL() << "read";
    } catch (const ELocDRCProcessorError& e) {
        EXPECT_EQ(e.Message(), u"'6x5' is not a valid integer value (line 2 of \"" +
                                   rtl::U(folder.Path("App.drc")) + u"\")");
    }
    // What was read before the fault stays, and the counter with it.
    EXPECT_NE(Find(u"Main", u"SA"), nullptr);
    EXPECT_EQ(lf->ConstMaxID(), 101);
    try {
        drc.Process(Map("STRINGTABLE\n{\n"), false);
        FAIL() << "read";
    } catch (const ELocDRCProcessorError& e) {
        EXPECT_EQ(rtl::UnicodeToUtf8(e.Message()).rfind("Wrong DRC Format (line 2 of", 0), 0u);
    }
    EXPECT_TRUE(drc.Process(Map("STRINGTABLE\n"), false));
}

TEST_F(DRCProcessTest, MissingObjectsAreRefused) {
    // Both objects are missing at first. The storage is checked before the language file, so
    // setting the storage brings up the second message.
    TDRCFileProcessor bare;
    try {
        bare.Process(Map(BasicMap), false);
        FAIL();
    } catch (const ELocDRCProcessorError& e) {
        EXPECT_EQ(e.Message(), u"Language Storage object was not specified");
    }
    bare.SetLangResource(&storage);
    try {
        bare.Process(Map(BasicMap), false);
        FAIL();
    } catch (const ELocDRCProcessorError& e) {
        EXPECT_EQ(e.Message(), u"Language file was not specified");
    }
}

TEST_F(DRCProcessTest, UnitNamesOfTheHeader) {
    rtl::TStringList names;
    names.Add(u"vcl_consts");
    // The comparison ignores case, so Vcl_Consts is not added beside "vcl_consts". Late is missing
    // from the result because its #define comes after the string table, where the header has
    // ended.
    drc.GetUnitNames(Map(BasicMap + std::string("#define Late_SX 1\n")), names);
    EXPECT_EQ(names.Text(), u"vcl_consts\r\nMain\r\n");
}

} // namespace
