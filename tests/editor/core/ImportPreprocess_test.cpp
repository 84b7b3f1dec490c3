/*
 * Runs PreprocessImport over text, XML, language file and TMX sources and compares the form, unit
 * and group names it reports. One project and one TImportPreview serve the whole sequence, so a
 * result is right only if a call replaces what the previous one left. Lists flattens the three
 * name lists into one string for the comparisons.
 */
#include "editor/core/ImportPreprocess.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/core/Exchange_support.h"
#include "platform/rtl/UString.h"

using namespace lexibench;
using edtest::TItemSpec;
using rtl::U;

namespace {

const std::vector<TItemSpec> Fixture = {
    {"form", "Form1.Label1.Caption", u"Hello", u"Hello", false},
    {"unit", "Unit1.SOpen", u"Open", u"Open", false},
    {"unit", "My_Unit.SHello", u"Hello", u"Hello", false},
    {"group", "G.I", u"Ext", u"Ext", false},
};

// Joins as forms|units|groups. An empty list still leaves its bar, so "||Grp" means groups alone.
std::string Lists(const TImportPreview& p) {
    return rtl::UnicodeToUtf8(p.Forms.CommaText() + u"|" + p.Units.CommaText() + u"|" +
                              p.Groups.CommaText());
}

} // namespace

TEST(ImportPreprocess, EachSourceKindFillsTheLists) {
    edtest::TSealedRegistry registry;
    testsupport::TTempDir dir;
    edtest::TOpenProject open(dir, Fixture);
    const TLEProject& p = *open.project;
    TImportPreview preview;

    testsupport::WriteText(dir.Path("in.txt"),
                           ";Format:Numbers,PropNames;Delimiter:Comma\n1:Form2.B.Caption:\"x\"\n"
                           "2:Form1.Caption:\"y\"\n;Constants:StringIDs\n3:65000:U2.S:\"z\"\n"
                           ";External\n4:Grp.Item:\"w\"\n5:Grp.Other:\"v\"\n");
    // Form2 comes first in the file but the reported list is sorted, and the two Grp items give a
    // single entry.
    PreprocessImport(p, isText, U(dir.Path("in.txt")), 1, preview);
    EXPECT_TRUE(preview.Importable);
    EXPECT_TRUE(preview.Names && preview.Ids);
    EXPECT_EQ(Lists(preview), "Form1,Form2|U2|Grp");
    PreprocessImport(p, isText, U(dir.Path("in.txt")), 0, preview);
    EXPECT_EQ(Lists(preview), "||Grp"); // the native column takes external items only

    // An item line without the ;Format header makes the source not importable. A missing file ends
    // the same way, with Importable false and not with an exception.
    testsupport::WriteText(dir.Path("bad.txt"), "1:Form1.Caption:\"y\"\n");
    PreprocessImport(p, isText, U(dir.Path("bad.txt")), 1, preview);
    EXPECT_FALSE(preview.Importable);
    PreprocessImport(p, isText, U(dir.Path("missing.txt")), 1, preview);
    EXPECT_FALSE(preview.Importable);

    testsupport::WriteText(dir.Path("in.xml"),
                           "<langfile><properties><form name=\"F\"/></properties><constants/>"
                           "<external><extgroup name=\"G&amp;\"/></external></langfile>");
    PreprocessImport(p, isXml, U(dir.Path("in.xml")), 1, preview);
    EXPECT_TRUE(preview.Importable);
    EXPECT_EQ(Lists(preview), "F||G&");
    // A properties section without a form in it offers nothing to import.
    testsupport::WriteText(dir.Path("empty.xml"), "<langfile><properties/></langfile>");
    PreprocessImport(p, isXml, U(dir.Path("empty.xml")), 1, preview);
    EXPECT_FALSE(preview.Importable);

    PreprocessImport(p, isLangFile, U(open.germanFile), 1, preview);
    EXPECT_TRUE(preview.Importable);
    EXPECT_EQ(Lists(preview), "Form1|My_Unit,Unit1|G");

    // The TMX source yields the same form and units as Fixture but no group, and it also fills
    // Languages.
    PreprocessImport(p, isTmx, U(testsupport::FixtureCopy("tmx/po2tmx_de.tmx")), 1, preview);
    EXPECT_TRUE(preview.Importable);
    EXPECT_EQ(Lists(preview), "Form1|My_Unit,Unit1|");
    EXPECT_EQ(preview.Languages.CommaText(), u"en,de");
}
