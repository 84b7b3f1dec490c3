/*
 * Tests the text import at two levels: the parser that takes one exported line apart, and the
 * whole import run against an open project built from the fixture list. Each import test makes its
 * own project in a temporary directory. Within a test the imports share that project, so later
 * checks rely on values that earlier imports left. Column 0 holds the native texts and column 1
 * the translation; the last argument but one of an import picks between them.
 */
#include "editor/core/TextImport.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/core/Exchange_support.h"
#include "platform/rtl/UString.h"

using namespace lexibench;
using edtest::TItemSpec;
using rtl::U;

namespace {

// Splits one literal into the string list that the import reads, so a test can write a whole file
// inline.
struct Lines : rtl::TStringList {
    explicit Lines(const std::string& text) { SetText(U(text)); }
};

// A failed lookup yields "<missing>", so it shows as a plain mismatch in the test output instead
// of a null dereference.
UnicodeString Value(const TLocItem* item, int column = 1) {
    return item ? item->Values().Items(column)->Value() : u"<missing>";
}

// Only SHello starts with a translation that differs from its native text. An import must leave
// SFixed, the entry with the extra 8, at "Id".
const std::vector<TItemSpec> Fixture = {
    {"form", "Form1.Label1.Caption", u"Hello", u"Hello", false},
    {"form", "Form1.Font.Name", u"Arial", u"Arial", false},
    {"unit", "MyUnit.SHello", u"Hi", u"Hallo", true},
    {"unit", "MyUnit.SFixed", u"Id", u"Id", false, 8},
    {"group", "G.Item", u"Ext", u"Ext", false},
};

} // namespace

// Quoted pieces parted by the delimiter become lines joined with CR LF, while #9 between quotes
// adds character 9 to the same piece: "a"#9"b","c" gives a, tab, b, CR LF, c. An ID that is not a
// number reads as 0. With all three flags off, the colon in "only:value" belongs to the value.
TEST(TextImport, LinesAreTakenApart) {
    struct TCase {
        const char16_t* line;
        // The flags tell the parser which prefixes to expect. With stringIds on, the 65432 in the
        // "5:65432:" case is passed over and reaches neither ID nor name.
        bool ids, stringIds, names;
        char16_t delimiter;
        int id;
        const char16_t *name, *value;
    } cases[] = {
        {u"17:Form1.Label1.Caption:\"Hello\",\"World\"", true, false, true, u',', 17,
         u"Form1.Label1.Caption", u"Hello\r\nWorld"},
        {u"17:F.P:\"Hello\"\t\"World\"", true, false, true, u'\t', 17, u"F.P", u"Hello\r\nWorld"},
        {u"17:F.P:\"a\"#9\"b\",\"c\"", true, false, true, u',', 17, u"F.P", u"a\tb\r\nc"},
        {u"17::\"Hello\"", true, false, true, u',', 17, u"", u"Hello"},
        {u"17:F.P:", true, false, true, u',', 17, u"F.P", u""},
        {u"5:65432:MyUnit.SHello:\"Hi\"", true, true, true, u',', 5, u"MyUnit.SHello", u"Hi"},
        {u"x:F.P:\"v\"", true, false, true, u',', 0, u"F.P", u"v"},
        {u"\"only:value\"", false, false, false, u',', 0, u"", u"only:value"},
    };
    for (const TCase& c : cases) {
        const TTextImportLine line =
            ParseTextImportLine(c.line, c.ids, c.stringIds, c.names, c.delimiter);
        EXPECT_EQ(line.ID, c.id) << rtl::UnicodeToUtf8(c.line);
        EXPECT_EQ(line.Name, UnicodeString(c.name)) << rtl::UnicodeToUtf8(c.line);
        EXPECT_EQ(line.Value, UnicodeString(c.value)) << rtl::UnicodeToUtf8(c.line);
    }
}

TEST(TextImport, MatchingByNamesAndByIds) {
    edtest::TSealedRegistry registry;
    testsupport::TTempDir dir;
    edtest::TOpenProject open(dir, Fixture, false);
    TLEProject& p = *open.project;
    // A collection item's component name holds "." and "]".
    p.AddProperty(-1, u"Form1", u"Grid.Columns[0]", u"Title", idiomatix::ptString)
        ->Values()
        .Items(1)
        ->SetValue(u"Col");
    // The project assigns the IDs, so they are read back. The first line needs a real one because
    // it has no name; the lines with ID 0 can match by name only.
    const std::string label = std::to_string(p.FindProperty(u"Form1", u"Label1", u"Caption")->ID());
    const std::string hello = std::to_string(p.FindConstant(u"MyUnit", u"SHello")->ID());
    TImportOptions byNames;
    byNames.SyncBy = SyncByNames;
    // No name on the first line: matched by its ID although names are chosen.
    ImportFromText(p,
                   Lines(";Format:Numbers,PropNames;Delimiter:Comma\n" + label +
                         "::\"Hallo\",\"Welt\"\n"
                         "0:Form1.Grid.Columns[0].Title:\"Spalte\"\n"
                         "0:Form1.Font.Name:\"Tahoma\"\n"
                         ";Constants\n" +
                         hello +
                         ":MyUnit.SHello:\n"
                         "0:MyUnit.SFixed:\"Kennung\"\n"
                         ";External\n"
                         "0:G.Item:\"Extern\"\n"),
                   byNames, {}, 1, false);
    EXPECT_EQ(Value(p.FindProperty(u"Form1", u"Label1", u"Caption")), u"Hallo\r\nWelt");
    EXPECT_EQ(Value(p.FindProperty(u"Form1", u"Grid.Columns[0]", u"Title")), u"Spalte");
    EXPECT_EQ(Value(p.FindProperty(u"Form1", u"Font", u"Name")), u"Tahoma");
    EXPECT_EQ(Value(p.FindConstant(u"MyUnit", u"SHello")), u"");   // only the prefixes
    EXPECT_EQ(Value(p.FindConstant(u"MyUnit", u"SFixed")), u"Id"); // untranslatable
    EXPECT_EQ(Value(p.FindExtItem(u"G", u"Item")), u"Extern");
    EXPECT_TRUE(p.FindExtItem(u"G", u"Item")->IsTranslated(1));
    EXPECT_TRUE(p.LangFiles().Items(1)->Modified());

    // Translated values stay when they may not be changed; a forms list restricts names.
    TImportOptions keep;
    // The title line is held back twice: the first import translated that item, and Form1 is not
    // in the forms list. For SHello only this flag does it, since a null list restricts nothing.
    keep.ChangeTranslated = false;
    keep.SyncBy = SyncByNames;
    rtl::TStringList otherForms;
    otherForms.Add(u"Form2");
    ImportFromText(p,
                   Lines(";Format:PropNames;Delimiter:Comma\nForm1.Grid.Columns[0].Title:\"x\"\n"
                         ";Constants\nMyUnit.SHello:\"y\"\n"),
                   keep, {&otherForms, nullptr, nullptr}, 1, false);
    EXPECT_EQ(Value(p.FindProperty(u"Form1", u"Grid.Columns[0]", u"Title")), u"Spalte");
    EXPECT_EQ(Value(p.FindConstant(u"MyUnit", u"SHello")), u"");
}

TEST(TextImport, NativeColumnCreatesExternalItemsAfterTheHighestId) {
    edtest::TSealedRegistry registry;
    testsupport::TTempDir dir;
    edtest::TOpenProject open(dir, Fixture, false);
    TLEProject& p = *open.project;
    // New external items are numbered from above both maxima, in the order of their lines. With a
    // highest ID of 40, New.One gets 41 and New.Two gets 42.
    const int highest = std::max(p.LangFiles().GetNativeItem()->ExtItemMaxID(), p.MaxExtItemID());
    const int before = p.ExtItemsList().Count();
    ImportFromText(p,
                   Lines(";Format:Numbers,PropNames;Delimiter:Comma\n0:Form1.Label1.Caption:\"x\"\n"
                         ";Constants\n;External\n0:G.Item:\"Changed\"\n0:New.One:\"First\"\n"
                         "0:New.Two:\"Second\"\n999::\"nameless\"\n"),
                   TImportOptions{SyncByNames == 1, SyncByNames}, {}, 0, false);
    EXPECT_EQ(Value(p.FindProperty(u"Form1", u"Label1", u"Caption"), 0), u"Hello");
    EXPECT_EQ(Value(p.FindExtItem(u"G", u"Item"), 0), u"Changed");
    const TLocExtItem* one = p.FindExtItem(u"New", u"One");
    const TLocExtItem* two = p.FindExtItem(u"New", u"Two");
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->ID(), highest + 1);
    EXPECT_EQ(two->ID(), highest + 2);
    EXPECT_EQ(Value(one, 0), u"First");
    EXPECT_FALSE(one->IsTranslated(1));
    EXPECT_EQ(p.ExtItemsList().Count(), before + 2); // the nameless line created nothing
    EXPECT_TRUE(p.LangFiles().Items(0)->Modified());
}

TEST(TextImport, MalformedFilesGiveTheFormatError) {
    edtest::TSealedRegistry registry;
    testsupport::TTempDir dir;
    edtest::TOpenProject open(dir, Fixture, false);
    // No lines at all, a header without settings and a format that names no fields must all end in
    // the same error, even though the third text has a data line.
    for (const char* text : {"", ";Form", ";Format:;Delimiter:Comma\n1:\"x\""}) {
        try {
            ImportFromText(*open.project, Lines(text), TImportOptions{}, {}, 1, false);
            ADD_FAILURE() << "no error for " << text;
        } catch (const EImportError& e) {
            EXPECT_EQ(e.Message(), SImportWrongFormat) << text;
        }
    }
    // A cut quote is read as far as it goes.
    const std::string id = std::to_string(open.project->FindExtItem(u"G", u"Item")->ID());
    ImportFromText(
        *open.project,
        Lines(";Format:Numbers;Delimiter:Comma\n;Constants\n;External\n" + id + ":\"cut"),
        TImportOptions{}, {}, 1, false);
    // Checks only that the old text was replaced, and leaves open what exactly a quote without its
    // end yields.
    EXPECT_NE(Value(open.project->FindExtItem(u"G", u"Item")), u"Ext");
}
