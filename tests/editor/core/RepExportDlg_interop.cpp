// The repository exports checked by independent readers: xmllint validates the TMX file
// against the TMX 1.4 elements it uses, python3 reads the TTABLE file back.
#include "editor/core/RepExportDlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "common/TestSupport.h"
#include "editor/core/DFNUtils.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"

using namespace lexibench;
using rtl::UnicodeString;

namespace {

// The part of the TMX 1.4 document type the repository's export uses, with the attributes
// the standard requires of the header.
const char* kTmxDtd = R"(<!ELEMENT tmx (header, body)>
<!ATTLIST tmx version CDATA #FIXED "1.4">
<!ELEMENT header EMPTY>
<!ATTLIST header
  creationtool CDATA #REQUIRED
  creationtoolversion CDATA #REQUIRED
  segtype (block|paragraph|sentence|phrase) #REQUIRED
  o-tmf CDATA #REQUIRED
  adminlang CDATA #REQUIRED
  srclang CDATA #REQUIRED
  datatype CDATA #REQUIRED>
<!ELEMENT body (tu*)>
<!ELEMENT tu (tuv+)>
<!ELEMENT tuv (seg)>
<!ATTLIST tuv xml:lang CDATA #REQUIRED>
<!ELEMENT seg (#PCDATA)>
)";

// Texts that are hard to carry: both quote signs, backslashes, line breaks, the controls from 1 to
// 31, a surrogate pair, markup signs, a lone apostrophe and the empty string. The read-back
// compares by index, so the records must keep this order.
std::vector<UnicodeString> HardTexts() {
    UnicodeString controls;
    for (char16_t c = 1; c < 32; ++c)
        controls += c;
    return {u"It's \"quoted\"",
            u"back\\slash \\n",
            u"line\r\nbreak",
            controls,
            u"\U0001F600 \u00e9 <&>",
            u"'",
            u""};
}

class RepExchangeFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        rep = std::make_unique<TVLangRepository>(rtl::Utf8ToUnicode(dir.Path("r.lr")));
        rep->CreateRepository();
        rep->Open();
        rep->AddLocales({1033, 1031});
        // The added ! keeps each translation different from its original, so swapped columns would
        // show, and it gives the empty original a translation that is not empty.
        for (const auto& text : HardTexts()) {
            rep->Append();
            rep->SetWord(1033, text);
            rep->SetWord(1031, text + u"!");
            rep->Post();
        }
    }
    TRepExportOptions Options(const char* name) {
        TRepExportOptions o;
        o.BaseLocale = 1033;
        // The base locale is not listed here, yet the exports put it first, which the read-back
        // relies on.
        o.Languages = {1031};
        o.FileName = rtl::Utf8ToUnicode(dir.Path(name));
        return o;
    }

    // Declared before rep and so destroyed after it, as the repository's file lies in this
    // directory.
    testsupport::TTempDir dir;
    std::unique_ptr<TVLangRepository> rep;
    vcl::TScriptedQuestionHandler questions;
};

TEST_F(RepExchangeFiles, TmxPassesTheDocumentTypeOfTmx14) {
    const auto result = ExportToTMX(*rep, Options("r.tmx"));
    // The record with the empty original is passed over without being counted, so just one adds to
    // the number.
    EXPECT_EQ(result.LeftOut, 1); // the control characters
    testsupport::WriteText(dir.Path("tmx14.dtd"), kTmxDtd);
    // The document's own system identifier is not fetched (--nonet); xmllint notes that.
    EXPECT_EQ(testsupport::RunProgramTo({"xmllint", "--noout", "--nonet", "--dtdvalid",
                                         dir.Path("tmx14.dtd"), dir.Path("r.tmx")},
                                        dir.Path("xmllint.log")),
              0)
        << testsupport::ReadText(dir.Path("xmllint.log"));
}

TEST_F(RepExchangeFiles, TtableIsWellFormedAndReadsBackInBothStyles) {
    // An empty element has no text in ElementTree, hence the fallback to ''. json.dumps writes
    // non-ASCII characters as escapes, so the output does not depend on the console's encoding.
    testsupport::WriteText(
        dir.Path("read.py"),
        "import json, sys, xml.etree.ElementTree as ET\n"
        "root = ET.parse(sys.argv[1]).getroot()\n"
        "rows = [[e.text or '' for e in p.find('STRING')] for p in root.findall('PACKAGE')]\n"
        "print(json.dumps(rows))\n");
    for (TRepStrFormat format : {rsfC, rsfDFN}) {
        SCOPED_TRACE(int(format));
        auto options = Options("t.xml");
        options.StrFormat = format;
        ExportToXML(*rep, options, 46382);
        // XML 1.0 cannot carry controls such as 1, so the file is well formed only if both styles
        // write them as escapes.
        ASSERT_EQ(testsupport::RunProgram({"xmllint", "--noout", "--nonet", dir.Path("t.xml")}), 0);
        const auto run = testsupport::RunTool("/usr/bin/python3 " + dir.Path("read.py") + " " +
                                              dir.Path("t.xml"));
        ASSERT_EQ(run.status, 0);
        const auto rows = nlohmann::json::parse(run.output);
        const auto texts = HardTexts();
        // Unlike TMX, this format keeps every record, the empty and the control one included.
        // Stopping here also keeps the index below in range.
        ASSERT_EQ(rows.size(), texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            // StrFromExchange is not told the style; it has to recognise C and DFN literals by
            // itself.
            EXPECT_EQ(StrFromExchange(rtl::Utf8ToUnicode(rows[i][0].get<std::string>())), texts[i]);
            EXPECT_EQ(StrFromExchange(rtl::Utf8ToUnicode(rows[i][1].get<std::string>())),
                      texts[i] + u"!");
        }
    }
}

} // namespace
