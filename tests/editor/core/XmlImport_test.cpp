/*
 * Decodes single values from an import document, then feeds whole and truncated documents through
 * loading and importing. LoadImportXml fills a pugixml document, which ImportFromXml or
 * ImportFromTmx then applies to an open project. Input that cannot be used has to end in
 * EImportError with one fixed message, and an exception of another type would fail the test.
 */
#include "editor/core/XmlImport.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/core/Exchange_support.h"
#include "editor/core/TmxImport.h"
#include "platform/rtl/UString.h"

using namespace lexibench;
using rtl::U;

// A hex escape takes at most two digits, so \x411 gives A followed by 1. Line breaks are
// normalised after decoding: \x0A1 becomes a line feed and 1, and the line feed then becomes CR
// LF. A surrounding pair of quotes is removed, but a lone quote is kept.
TEST(XmlImport, ValuesAreDecodedAsTheExportWritesThem) {
    struct TCase {
        const char16_t *text, *value;
    } cases[] = {
        {u"one\\ntwo", u"one\r\ntwo"},
        {u"\"quoted\"", u"quoted"},
        {u"\\x22quoted\"", u"\"quoted\""},
        {u"\"", u"\""},
        {u"\\x22", u"\""},
        {u"\\x0A1", u"\r\n1"},
        {u"\\x411", u"A1"},
        {u"a\\tb\\\\c", u"a\tb\\c"},
        {u"  ", u"  "},
        {u"lf\ncr\r", u"lf\r\ncr\r\n"},
        {u"\"in\"side\"", u"in\"side"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DecodeXmlImportValue(c.text), UnicodeString(c.value))
            << rtl::UnicodeToUtf8(c.text);
}

TEST(XmlImport, HostileDocumentsBringNothingAndNeverCrash) {
    edtest::TSealedRegistry registry;
    testsupport::TTempDir dir;
    edtest::TOpenProject open(dir, {{"group", "G.I", u"Ext", u"Ext", false}}, false);
    TLEProject& p = *open.project;
    testsupport::WriteText(dir.Path("secret.txt"), "SECRET");
    // The document names the item by its real ID, group and name, so a failed match cannot be the
    // reason why the entity text is absent.
    const std::string id = std::to_string(p.FindExtItem(u"G", u"I")->ID());
    // The entities nest: b stands for ten times a, and c for ten times b, which would be 1000
    // letters if expanded. The entity xxe refers to the file written above.
    const std::string hostile =
        "<?xml version=\"1.0\"?><!DOCTYPE langfile [<!ENTITY xxe SYSTEM \"file://" +
        dir.Path("secret.txt") +
        "\"><!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><langfile><external>"
        "<extgroup name=\"G\"><extitem name=\"I\" id=\"" +
        id + "\">[&xxe;&c;]</extitem></extgroup></external></langfile>";
    testsupport::WriteText(dir.Path("hostile.xml"), hostile);
    pugi::xml_document doc;
    LoadImportXml(U(dir.Path("hostile.xml")), doc);
    ImportFromXml(p, doc, TImportOptions{}, {}, 1, false);
    const UnicodeString value = p.FindExtItem(u"G", u"I")->Values().Items(1)->Value();
    EXPECT_EQ(value.find(u"SECRET"), UnicodeString::npos);
    EXPECT_EQ(value.find(u"aaaa"), UnicodeString::npos);

    // Every cut of an exported document and of a TMX file either loads or gives the message.
    const std::string tmx = testsupport::ReadText(testsupport::FixturePath("tmx/po2tmx_de.tmx"));
    // The cut starts at 0, so an empty file is covered too.
    for (const std::string& whole : {hostile, tmx})
        for (size_t cut = 0; cut < whole.size(); cut += 7) {
            testsupport::WriteText(dir.Path("cut.xml"), whole.substr(0, cut));
            // A fresh document for each cut keeps nodes of the previous one out of the result.
            pugi::xml_document cutDoc;
            try {
                LoadImportXml(U(dir.Path("cut.xml")), cutDoc);
                ImportFromXml(p, cutDoc, TImportOptions{}, {}, 1, false);
                ImportFromTmx(p, cutDoc, true, {}, 1, false);
            } catch (const EImportError& e) {
                EXPECT_EQ(e.Message(), SImportWrongFormat);
            }
        }
}
