// Writing one language column back into resource-string units and resource scripts.
#include <gtest/gtest.h>

#include "SrcProcs_support.h"
#include "runtime/LocStorage.h"
#include "wizard/LWConstProc.h"

using namespace wizlet;
using rtl::UnicodeString;
using srctest::Text;

namespace {

// A storage with the native column and one translation.
struct TStored {
    idiomatix::TLocStorage Storage;
    // The index of the translation within the values of a constant, as AddLanguage returned it;
    // the tests pass the same number to the processor.
    int Column;
    TStored() { Column = Storage.AddLanguage(0, 0x0407); }
    void Add(const UnicodeString& unit, const UnicodeString& name, int stringID,
             const UnicodeString& translation) {
        idiomatix::TLocConstant* c = Storage.AddConstant(-1, unit, name, stringID);
        // Just the translation is filled in. The native value stays unset, since these tests write
        // back from Column.
        c->Values().Items(Column)->SetValue(translation);
    }
};

} // namespace

TEST(LWConstProc, ResourceStringsTakeTheColumnsTextsAndTheRestStays) {
    srctest::TProject project;
    // The name SKeep is stored for the unit "Other" alone, so this declaration has no translation
    // and must come back unchanged, down to its spacing and the comment inside the expression.
    const std::string kept = "  SKeep = 'a' + { between } 'b';";
    // The expression of SHello runs over two lines. It is replaced as a whole, up to the
    // semicolon, so the result takes one line and the comment behind the semicolon survives.
    project.Write(
        "PrjConst.pas",
        Text({"unit PrjConst;", "interface", "resourcestring", "  SHello = 'Hello' + sLineBreak +",
              "    'world'; // greeting", kept, "implementation", "end."}));
    project.Write("Plain.pas", "unit Plain;\ninterface\nimplementation\nend.\n");
    project.Write("Main.cpp", "// 'x'\n");
    TStored stored;
    // A Pascal literal cannot hold a line break, so the text is expected as two quoted pieces with
    // #13#10 between them.
    stored.Add(u"PrjConst", u"SHello", 1, u"Hallo\r\nWelt");
    stored.Add(u"Other", u"SKeep", 2, u"elsewhere");

    TConstantsProcessor p(&stored.Storage);
    rtl::TStringList units;
    units.Add(project.Path("PrjConst.pas"));
    // A unit without resource strings and a C++ source may stand in the list as well; both must be
    // left as they are, without an error.
    units.Add(project.Path("Plain.pas"));
    units.Add(project.Path("Main.cpp"));
    p.SetUnits(units);
    p.UpdateAllUnits(stored.Column);

    EXPECT_EQ(project.Read("PrjConst.pas"), Text({"unit PrjConst;", "interface", "resourcestring",
                                                  "  SHello = 'Hallo'#13#10'Welt'; // greeting",
                                                  kept, "implementation", "end."}));
    EXPECT_EQ(project.Read("Plain.pas"), "unit Plain;\ninterface\nimplementation\nend.\n");
    EXPECT_EQ(project.Read("Main.cpp"), "// 'x'\n");
}

TEST(LWConstProc, ScriptEntriesAreFoundByTheirStringID) {
    srctest::TProject project;
    // The script names its entries by macros, while the storage knows them by number. The included
    // header therefore has to be read to get from SHello to 50000. SOther leads to 49999, which is
    // not stored, so its line stays, comma included.
    project.Write("PrjConst.hpp", Text({"#define SHello 50000", "#define SOther 49999"}));
    project.Write("PrjConst.rc", Text({"#include \"PrjConst.hpp\"", "STRINGTABLE", "BEGIN",
                                       "  SHello  \"Hello\" // first", "  SOther, \"Other\"",
                                       "  300 \"Numbered\"", "END"}));
    TStored stored;
    stored.Add(u"RC", u"50000", 50000, u"Gr\u00FC\u00DF \"dich\"");
    stored.Add(u"RC", u"300", 300, u"Nummer");

    TConstantsProcessor p(&stored.Storage);
    p.UpdateRCFile(project.Path("PrjConst.rc"), stored.Column);
    EXPECT_EQ(project.Read("PrjConst.rc"),
              Text({"#include \"PrjConst.hpp\"", "STRINGTABLE", "BEGIN",
                    "  SHello  L\"Gr\\x00fc\\x00df \"\"dich\"\"\" // first", "  SOther, \"Other\"",
                    "  300 \"Nummer\"", "END"}));
}

TEST(LWConstProc, AUnitThatCannotBeUpdatedIsNamedAndTheOthersAreStillUpdated) {
    srctest::TProject project;
    // SUndeclared has no declaration, so the value of SA cannot be worked out. This unit comes
    // first in the list, which shows that a failure does not end the run before Good.pas.
    const std::string broken = Text({"unit Broken;", "interface", "resourcestring",
                                     "  SA = SUndeclared;", "implementation", "end."});
    project.Write("Broken.pas", broken);
    project.Write("Good.pas", Text({"unit Good;", "interface", "resourcestring", "  SA = 'a';",
                                    "implementation", "end."}));
    TStored stored;
    stored.Add(u"Good", u"SA", 1, u"b");
    TConstantsProcessor p(&stored.Storage);
    rtl::TStringList units;
    units.Add(project.Path("Broken.pas"));
    // This file is never written, so updating it fails for another reason than the broken unit
    // does.
    units.Add(project.Path("Missing.rc"));
    units.Add(project.Path("Good.pas"));
    p.SetUnits(units);
    try {
        p.UpdateAllUnits(stored.Column);
        // ADD_FAILURE records the failure without leaving the test, so the checks of the files
        // below still run.
        ADD_FAILURE();
    } catch (const EConstProcsError& e) {
        const UnicodeString& m = e.Message();
        // Searching backwards from position 0 can match at the start alone, so a result of 0 means
        // that the message begins with this text.
        EXPECT_EQ(m.rfind(u"These units could not be updated:\r\n\"" + project.Path("Broken.pas") +
                              u"\": Wrong format of the constats unit",
                          0),
                  0u);
        EXPECT_NE(m.find(u"\r\n\"" + project.Path("Missing.rc") + u"\": "), UnicodeString::npos);
        EXPECT_EQ(m.find(u"Good.pas"), UnicodeString::npos);
    }
    // The failed unit must keep its old content in full, not a partly written one.
    EXPECT_EQ(project.Read("Broken.pas"), broken);
    EXPECT_NE(project.Read("Good.pas").find("  SA = 'b';"), std::string::npos);
}

TEST(LWConstProc, WithoutAStorageOrColumnNothingIsTouched) {
    srctest::TProject project;
    const std::string text =
        Text({"unit U;", "interface", "resourcestring", "  SA = 'a';", "implementation", "end."});
    project.Write("U.pas", text);
    // Without a storage the call must fail before the file is changed; the last check of this test
    // compares the text on disk.
    TConstantsProcessor none(nullptr);
    try {
        none.UpdatePascalUnit(project.Path("U.pas"), 0);
        ADD_FAILURE();
    } catch (const EConstProcsError& e) {
        EXPECT_EQ(e.Message(), u"Language Storage object was not specified");
    }
    TStored stored;
    TConstantsProcessor p(&stored.Storage);
    // The storage has the columns 0 and 1, so 2 is the first index past the end.
    EXPECT_THROW(p.UpdatePascalUnit(project.Path("U.pas"), 2), EConstProcsError);
    EXPECT_EQ(project.Read("U.pas"), text);
}

TEST(LWConstProc, LongTranslationsAreSplitIntoPartsTheCompilerTakes) {
    srctest::TProject project;
    project.Write("P.pas", Text({"unit P;", "interface", "resourcestring", "  SLong = 'x';",
                                 "implementation", "end."}));
    TStored stored;
    // A string literal may have 255 characters at most. The 300 here are split after 255, which
    // leaves 45 for a second literal joined with "+".
    stored.Add(u"P", u"SLong", 1, UnicodeString(300, u'y'));
    TConstantsProcessor p(&stored.Storage);
    p.UpdatePascalUnit(project.Path("P.pas"), stored.Column);
    EXPECT_NE(project.Read("P.pas").find("  SLong = '" + std::string(255, 'y') + "' + '" +
                                         std::string(45, 'y') + "';"),
              std::string::npos);
}
