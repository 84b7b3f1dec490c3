/*
 * Exports a small project to an XML language file and compares the text with the expected
 * document, and checks the escaping of single values separately. ExportXml writes into a temporary
 * folder of its own and returns the file's text, so a test supplies just an open project, options
 * and name lists. The expected document takes its item IDs from the same project that was
 * exported, so it does not depend on particular ID values.
 */
#include "editor/core/XmlExport.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/core/Exchange_support.h"
#include "platform/rtl/UString.h"

using namespace lexibench;
using edtest::TItemSpec;
using rtl::U;

namespace {

// 2026-12-26 as days since 1899-12-30.
constexpr vprocs::TDateTime Dec26th2026 = 46382.75;

// Leaving names at its default applies no filter. Lists that are given but empty let no item
// through, as the second export in DocumentLayout shows.
std::string ExportXml(const edtest::TOpenProject& open, const TExportOptions& options,
                      const TExportNameLists& names = {}) {
    testsupport::TTempDir dir;
    EXPECT_FALSE(
        ExportToXml(U(dir.Path("out.xml")), options, *open.project, names, 1, Dec26th2026, false));
    return testsupport::ReadText(dir.Path("out.xml"));
}

std::string Id(const idiomatix::TLocItem* item) {
    return std::to_string(item->ID());
}

} // namespace

// A leading quote is written as \x22 while a later one stays as it is. The import strips a pair of
// quotes around a value, so this escape is what lets "quoted" come back with its own quotes.
TEST(XmlExport, ValuesAreCEscapedThenXmlEscaped) {
    // The split literal in the third case stops C++ from reading \x1F1 as one escape. The export
    // writes two hex digits, so the 1 that follows remains text.
    struct TCase {
        const char16_t* value;
        const char16_t* written;
    } cases[] = {
        {u"a<b & \"c\"\nd", u"a&lt;b &amp; \"c\"\\nd"},
        {u"\a\b\t\v\f\r\\", u"\\a\\b\\t\\v\\f\\r\\\\"},
        {u"\x01\x1F"
         u"1",
         u"\\x01\\x1F1"},
        {u"\"quoted\"", u"\\x22quoted\""},
        {u"\"", u"\\x22"},
        {u"it's >", u"it's &gt;"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(XmlEscape(EscapeExportValue(c.value), false), UnicodeString(c.written))
            << rtl::UnicodeToUtf8(c.value);
    EXPECT_EQ(XmlEscape(u"a\"&<>", true), u"a&quot;&amp;&lt;&gt;");
}

TEST(XmlExport, DocumentLayout) {
    edtest::TSealedRegistry registry;
    testsupport::TTempDir dir;
    // Form1..Caption has an empty component name, so the property belongs to the form itself and
    // is written directly below the form element. The output lists Empty before Form1, unlike the
    // order here.
    edtest::TOpenProject open(dir, {
                                       {"form", "Form1..Caption", u"Main", u"Haupt", true},
                                       {"form", "Form1.Label1.Caption", u"L", u"x<y", true},
                                       {"form", "Empty.Btn.Caption", u"B", u"B", false},
                                       {"unit", "U.S", u"Hi", u"Hallo", true},
                                       {"group", "G\"&.I", u"E", u"Ext", true, 8},
                                   });
    const auto& p = *open.project;
    TExportOptions options;
    options.Translated = true;
    // This drops the caption of Empty.Btn, but its form and component elements are still written,
    // without a prop inside.
    options.Untranslated = false;
    options.Untranslatable = true; // exports the untranslatable item although translated
    options.IncludeStringID = true;
    p.FindConstant(u"U", u"S")->SetStringID(65432);
    const std::string xml = ExportXml(open, options);
    EXPECT_EQ(xml, "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><langfile><head>"
                   "<locale>1031</locale><version>1</version><date FMT=\"y.m.d\">26.12.26</date>"
                   "<author>Lexibench</author><format><id/><name/><stringid/></format></head>"
                   "<properties><form name=\"Empty\"><component name=\"Btn\"></component></form>"
                   "<form name=\"Form1\"><prop name=\"Caption\" id=\"" +
                       Id(p.FindProperty(u"Form1", u"", u"Caption")) +
                       "\">Haupt</prop><component name=\"Label1\"><prop name=\"Caption\" id=\"" +
                       Id(p.FindProperty(u"Form1", u"Label1", u"Caption")) +
                       "\">x&lt;y</prop></component></form></properties><constants><unit "
                       "name=\"U\"><const name=\"S\" id=\"" +
                       Id(p.FindConstant(u"U", u"S")) +
                       "\" stringid=\"65432\">Hallo</const></unit></constants><external>"
                       "<extgroup name=\"G&quot;&amp;\"><extitem name=\"I\" id=\"" +
                       Id(p.FindExtItem(u"G\"&", u"I")) +
                       "\">Ext</extitem></extgroup></external></langfile>\r\n");

    TExportOptions noIds;
    noIds.IncludeID = false;
    // Pointers to an empty list select nothing, yet the three section elements must still appear.
    rtl::TStringList none;
    const std::string bare = ExportXml(open, noIds, {&none, &none, &none});
    EXPECT_NE(bare.find("<format><name/></format>"), std::string::npos);
    EXPECT_NE(bare.find("<properties></properties><constants></constants><external></external>"),
              std::string::npos);
}
