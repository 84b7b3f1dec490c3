// Exported files read by independent tools: xmllint and python3's ElementTree for the XML
// format, iconv for the UTF-16 and ANSI text encodings.
#include <gtest/gtest.h>

#include <string>

#include "editor/core/Exchange_support.h"
#include "editor/core/Global.h"
#include "editor/core/TextExport.h"
#include "editor/core/XmlExport.h"
#include "platform/rtl/UString.h"

using namespace lexibench;
using rtl::U;

namespace {

// Names and texts with markup characters, both kinds of quote, a line break, a control character
// and Cyrillic letters: what an XML writer has to escape or encode correctly.
const std::vector<edtest::TItemSpec> HardNames = {
    {"form", "Form1.Label1.Caption", u"L", u"a<b & \"c\"\n\x01", true},
    {"unit", "U.S", u"Hi", U("Привет"), true},
    {"group", "G\"<&>.I'\"", u"E", u"\"", true},
};

} // namespace

TEST(XmlExportInterop, ToolsReadNamesAndIds) {
    ASSERT_TRUE(testsupport::HasTool("xmllint"));
    edtest::TSealedRegistry registry;
    testsupport::TTempDir dir;
    edtest::TOpenProject open(dir, HardNames);
    const std::string file = dir.Path("out.xml");
    ASSERT_FALSE(ExportToXml(U(file), TExportOptions{}, *open.project, {}, 1, 46382, false));
    // xmllint prints nothing here and only reports by its exit status whether the file is
    // well-formed.
    EXPECT_EQ(testsupport::RunProgram({"xmllint", "--noout", file}), 0);

    // Prints tag, name, ID and text of each named element in document order, with a dash where
    // there is no ID. The format element also has a name and is left out, as it describes the file
    // and not an item.
    const std::string script =
        "import sys, xml.etree.ElementTree as E\n"
        "r = E.parse(sys.argv[1]).getroot()\n"
        "for e in r.iter():\n"
        "    if 'name' in e.attrib and e.tag != 'format':\n"
        "        print(e.tag, e.attrib['name'], e.attrib.get('id', '-'), e.text or '')\n";
    testsupport::WriteText(dir.Path("names.py"), script);
    const testsupport::TToolOutput out =
        testsupport::RunTool("/usr/bin/python3 " + dir.Path("names.py") + " " + file);
    ASSERT_EQ(out.status, 0);
    const auto id = [&](const idiomatix::TLocItem* item) { return std::to_string(item->ID()); };
    const auto& p = *open.project;
    // Markup characters come back unchanged from the parser, but the line feed and the control
    // character arrive as the written escapes \n and \x01, since XML 1.0 cannot hold the latter at
    // all. A text that is just one quote is written as \x22, while quotes inside a longer text
    // stay.
    EXPECT_EQ(out.output, "form Form1 - \n"
                          "component Label1 - \n"
                          "prop Caption " +
                              id(p.FindProperty(u"Form1", u"Label1", u"Caption")) +
                              " a<b & \"c\"\\n\\x01\n"
                              "unit U - \n"
                              "const S " +
                              id(p.FindConstant(u"U", u"S")) +
                              " Привет\n"
                              "extgroup G\"<&> - \n"
                              "extitem I'\" " +
                              id(p.FindExtItem(u"G\"<&>", u"I'\"")) + " \\x22\n");
}

TEST(TextExportInterop, IconvReadsUtf16AndAnsi) {
    ASSERT_TRUE(testsupport::HasTool("iconv"));
    idiomatix::TLocStorage storage;
    edtest::FillStorage(storage, {{"unit", "U.S", u"Hi", U("Привет\r\nмир"), true}});
    TLinearPropertyList props;
    TLinearConstantList consts;
    TLinearExternalList exts;
    // Only the constants are filled; the property and external lists stay empty. The expected text
    // shows that an empty external list still gets its heading, while no heading appears for
    // properties.
    storage.Units().FillLinearList(&consts, false);
    testsupport::TTempDir dir;
    TExportOptions options;
    options.IncludeID = false;
    // A line break inside a value splits it into two quoted parts with the delimiter between them.
    const std::string expected = ";Format:PropNames;Delimiter:Comma\r\n;Constants\r\n"
                                 "U.S:\"Привет\",\"мир\"\r\n;External\r\n";
    struct TCase {
        int encoding;
        const char* charset;
    } cases[] = {{EncodingUnicode, "UTF-16"}, {EncodingAnsi, "CP1251"}};
    // The same export must decode to the same UTF-8 text from both encodings. The locale 0x419 is
    // Russian, whose ANSI code page is 1251, so the Cyrillic letters survive there.
    for (const TCase& c : cases) {
        options.Encoding = c.encoding;
        const std::string file = dir.Path(std::string("out-") + c.charset);
        ExportToText(U(file), options, props, consts, exts, {}, 1, 0x419, false);
        const testsupport::TToolOutput out =
            testsupport::RunTool(std::string("iconv -f ") + c.charset + " -t UTF-8 " + file);
        EXPECT_EQ(out.status, 0) << c.charset;
        EXPECT_EQ(out.output, expected) << c.charset;
    }
}
