/*
 * Checks that the translation units of a TMX document reach the right project items and that only
 * their German variants are taken. Each test parses a file from disk into a pugixml document and
 * hands it to the import together with an open project; the tuid leads to the item and xml:lang
 * picks the text. The imports of the second test share one project, so a value is set by hand
 * where the next check needs a known start.
 */
#include "editor/core/TmxImport.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/core/Exchange_support.h"
#include "editor/core/XmlImport.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"

using namespace lexibench;
using edtest::TItemSpec;
using rtl::U;

namespace {

// The empty part in "Form1..Caption" stands for the form itself, which is looked up with an empty
// component name. My_Unit contains an underscore, the same character that parts unit and constant
// in a tuid.
const std::vector<TItemSpec> Fixture = {
    {"form", "Form1..Caption", u"Main", u"Main", false},
    {"form", "Form1.Label1.Caption", u"Hello", u"Hello", false},
    {"form", "Form1.Font.Name", u"Arial", u"Arial", false},
    {"unit", "Unit1.SOpen", u"Open", u"Open", false},
    {"unit", "My_Unit.SHello", u"Hello", u"Hello", false},
};

UnicodeString Value(const TLocItem* item) {
    return item ? item->Values().Items(1)->Value() : u"<missing>";
}

void LoadTmx(const std::string& text, pugi::xml_document& doc, const testsupport::TTempDir& dir) {
    testsupport::WriteText(dir.Path("in.tmx"), text);
    LoadImportXml(U(dir.Path("in.tmx")), doc);
}

} // namespace

TEST(TmxImport, Po2TmxFileByPrimaryLanguage) {
    edtest::TSealedRegistry registry;
    testsupport::TTempDir dir;
    edtest::TOpenProject open(dir, Fixture, false);
    TLEProject& p = *open.project;
    pugi::xml_document doc;
    LoadImportXml(U(testsupport::FixtureCopy("tmx/po2tmx_de.tmx")), doc);
    rtl::TStringList languages;
    CollectTmxLanguages(doc, languages);
    EXPECT_EQ(languages.CommaText(), u"en,de");

    // The project's German is de-DE; the file has only "de".
    EXPECT_FALSE(ImportFromTmx(p, doc, true, {}, 1, false));
    EXPECT_EQ(Value(p.FindProperty(u"Form1", u"", u"Caption")), u"Hauptfenster");
    EXPECT_EQ(Value(p.FindProperty(u"Form1", u"Label1", u"Caption")), u"Hallo & <Welt>");
    EXPECT_EQ(Value(p.FindProperty(u"Form1", u"Font", u"Name")), u"Tahoma");
    EXPECT_EQ(Value(p.FindConstant(u"Unit1", u"SOpen")), U("Datei\r\nöffnen"));
    // No unit "My": split at "." instead of "_".
    EXPECT_EQ(Value(p.FindConstant(u"My_Unit", u"SHello")), U("Grüß dich"));
    EXPECT_TRUE(p.FindConstant(u"Unit1", u"SOpen")->IsTranslated(1));
}

// Language tags and list entries match in any case: "DE-de" counts as de-DE, and "unit1" admits
// Unit1. TForm1 in the tuid leads to the project's Form1.
TEST(TmxImport, NameListsAndMissingLanguage) {
    edtest::TSealedRegistry registry;
    testsupport::TTempDir dir;
    edtest::TOpenProject open(dir, Fixture, false);
    TLEProject& p = *open.project;
    pugi::xml_document doc;
    LoadTmx("<tmx version=\"1.4\"><header/><body>"
            "<tu tuid=\"X.Forms.TForm1.Label1.Caption\"><tuv xml:lang=\"DE-de\"><seg>Hallo</seg>"
            "</tuv></tu>"
            "<tu tuid=\"X.Strings.Unit1_SOpen\"><tuv xml:lang=\"de-DE\"><seg>Öffnen</seg></tuv>"
            "<tuv xml:lang=\"fr-FR\"><seg>Ouvrir</seg></tuv></tu>"
            "<note>not a unit</note></body></tmx>",
            doc, dir);
    rtl::TStringList units;
    units.Add(u"unit1");
    ImportFromTmx(p, doc, true, {nullptr, &units, nullptr}, 1, false);
    EXPECT_EQ(Value(p.FindProperty(u"Form1", u"Label1", u"Caption")), u"Hallo");
    EXPECT_EQ(Value(p.FindConstant(u"Unit1", u"SOpen")), U("Öffnen"));

    // An empty list admits no form, while a null pointer admits them all. The text "kept" is
    // needed to see the difference, because the first import already left "Hallo" there.
    rtl::TStringList noForms;
    p.FindProperty(u"Form1", u"Label1", u"Caption")->Values().Items(1)->SetValue(u"kept");
    ImportFromTmx(p, doc, true, {&noForms, nullptr, nullptr}, 1, false);
    EXPECT_EQ(Value(p.FindProperty(u"Form1", u"Label1", u"Caption")), u"kept");

    pugi::xml_document other;
    LoadTmx("<tmx><body><tu tuid=\"X.Strings.Unit1_SOpen\"><tuv xml:lang=\"fr-FR\"><seg>x</seg>"
            "</tuv></tu></body></tmx>",
            other, dir);
    try {
        ImportFromTmx(p, other, true, {}, 1, false);
        ADD_FAILURE() << "a file without German was imported";
    } catch (const EImportError& e) {
        EXPECT_EQ(e.Message(), SImportWrongFormat);
    }
}
