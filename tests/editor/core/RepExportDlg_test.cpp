/*
 * Pins down the exact bytes of the TMX and TTABLE exports and the rules of the export dialog
 * around them. The fixture builds a small repository with English, German and French fields in a
 * fresh directory; Add fills a record, Options names the file and languages, and Saved reads the
 * result back. Further tests cover the order of locales, the check that allows an export, the
 * characters XML can hold and the overwrite question.
 */
#include "editor/core/RepExportDlg.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/TestSupport.h"
#include "editor/core/DFNUtils.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "vprocs/VLocales.h"

using namespace lexibench;
using rtl::UnicodeString;

namespace {

// 26 December 2026 as days since 1899-12-30.
constexpr vprocs::TDateTime kDate = 46382;

class RepExchange : public ::testing::Test {
  protected:
    void SetUp() override {
        rep = std::make_unique<TVLangRepository>(rtl::Utf8ToUnicode(dir.Path("r.lr")));
        rep->CreateRepository();
        rep->Open();
        rep->AddLocales({1033, 1031, 1036});
    }
    // Field 0 is skipped: the first text goes to field 1, which is 1033, the next ones to 1031 and
    // 1036, in the order given to AddLocales. More than three texts would run past these fields.
    void Add(const std::vector<UnicodeString>& texts) {
        rep->Append();
        for (size_t i = 0; i < texts.size(); ++i)
            rep->Fields()[int(i) + 1]->SetAsWideString(texts[i]);
        rep->Post();
    }
    TRepExportOptions Options(const char* name) {
        TRepExportOptions o;
        o.BaseLocale = 1033;
        o.Languages = {1033, 1031, 1036};
        o.FileName = rtl::Utf8ToUnicode(dir.Path(name));
        return o;
    }
    std::string Saved(const char* name) { return testsupport::ReadText(dir.Path(name)); }

    testsupport::TTempDir dir;
    std::unique_ptr<TVLangRepository> rep;
};

TEST_F(RepExchange, TmxSkipsEmptyBaseTextsAndCountsWhatXmlCannotCarry) {
    // Of the five records, the second has no base text and is dropped without being counted; the
    // fourth holds U+0007, which XML 1.0 forbids, and makes LeftOut 1. In the third only the empty
    // German text is missing.
    Add({u"Open", u"\u00d6ffnen", u"Ouvrir"});
    Add({u"", u"Leer", u""});
    Add({u"a<b & c>", u"", u"Enregistrer"});
    Add({u"bell\x07", u"Glocke", u""});
    Add({u"Save", u"\U0001F600", u""});
    // Puts the cursor on the second record; the export has to visit the others and must bring it
    // back.
    rep->First();
    rep->Next();
    const int current = rep->Bookmark();
    vcl::TScriptedQuestionHandler questions;
    const auto result = ExportToTMX(*rep, Options("r.tmx"));
    EXPECT_FALSE(result.Cancelled);
    EXPECT_EQ(result.LeftOut, 1);
    EXPECT_EQ(rep->Bookmark(), current);
    ASSERT_EQ(questions.Questions().size(), 1u);
    EXPECT_EQ(questions.Questions()[0].Text,
              u"1 record(s) were not exported: their texts hold characters that TMX files cannot "
              u"carry.");
    EXPECT_EQ(Saved("r.tmx"),
              "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
              "<!DOCTYPE tmx SYSTEM \"http://www.lisa.org/tmx/tmx14.dtd\">\r\n"
              "<tmx version=\"1.4\">\r\n"
              "<header creationtool=\"Vadro Idiomatix - Lexibench\" segtype=\"sentence\" "
              "datatype=\"plaintext\" creationtoolversion=\"1.0\" o-tmf=\"Lexibench repository\" "
              "adminlang=\"en-US\" srclang=\"en-US\" />\r\n"
              "<body>"
              "<tu><tuv xml:lang=\"en-US\"><seg>Open</seg></tuv>"
              "<tuv xml:lang=\"de-DE\"><seg>Öffnen</seg></tuv>"
              "<tuv xml:lang=\"fr-FR\"><seg>Ouvrir</seg></tuv></tu>"
              "<tu><tuv xml:lang=\"en-US\"><seg>a&lt;b &amp; c&gt;</seg></tuv>"
              "<tuv xml:lang=\"fr-FR\"><seg>Enregistrer</seg></tuv></tu>"
              "<tu><tuv xml:lang=\"en-US\"><seg>Save</seg></tuv>"
              "<tuv xml:lang=\"de-DE\"><seg>😀</seg></tuv></tu>"
              "</body></tmx>\r\n");
}

TEST_F(RepExchange, TtableKeepsEveryRecordInBothStringStyles) {
    Add({u"", u"Leer", u""});
    Add({u"It's \"x\"", u"a\tb", u"<&>"});
    rep->Close();
    rep->Open();
    auto options = Options("c.xml");
    // The base 1033 is listed last but still becomes ORIGINAL and is not repeated as a target.
    // 1031 is not listed, so Leer and the text with the tab must not appear.
    options.Languages = {1036, 1033};
    ExportToXML(*rep, options, kDate);
    const std::string head = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><TTABLE><HEAD>"
                             "<BASE-LOCALE>US en</BASE-LOCALE><TARGET-LOCALE>FR fr</TARGET-LOCALE>"
                             "<REVISION>1.0</REVISION><DATE FMT=\"y.m.d\">26.12.26</DATE>"
                             "<AUTHOR>Lexibench</AUTHOR></HEAD>";
    // The first record is empty in both exported languages and still gets a package. The C style
    // puts a backslash before each double quote, and XML escaping goes on top of that.
    EXPECT_EQ(Saved("c.xml"), head +
                                  "<PACKAGE><STRING><ORIGINAL>\"\"</ORIGINAL>"
                                  "<TRANSLATION>\"\"</TRANSLATION></STRING></PACKAGE>"
                                  "<PACKAGE><STRING><ORIGINAL>\"It's \\\"x\\\"\"</ORIGINAL>"
                                  "<TRANSLATION>\"&lt;&amp;&gt;\"</TRANSLATION></STRING></PACKAGE>"
                                  "</TTABLE>\r\n");
    options.FileName = rtl::Utf8ToUnicode(dir.Path("dfn.xml"));
    options.StrFormat = rsfDFN;
    ExportToXML(*rep, options, kDate);
    // In the DFN style an apostrophe closes the literal, is written as #39 and opens the next one,
    // while double quotes stand as they are.
    EXPECT_EQ(Saved("dfn.xml"), head +
                                    "<PACKAGE><STRING><ORIGINAL>''</ORIGINAL>"
                                    "<TRANSLATION>''</TRANSLATION></STRING></PACKAGE>"
                                    "<PACKAGE><STRING><ORIGINAL>'It'#39's \"x\"'</ORIGINAL>"
                                    "<TRANSLATION>'&lt;&amp;&gt;'</TRANSLATION></STRING></PACKAGE>"
                                    "</TTABLE>\r\n");
}

TEST(RepExport, LocalesAndTheOkRule) {
    TRepExportOptions o;
    o.BaseLocale = 1031;
    o.Languages = {1033, 1031, 1036};
    // The base comes first and only once, although it is also in the list; the others keep their
    // order.
    EXPECT_EQ(ExportLocales(o), (std::vector<uint32_t>{1031, 1033, 1036}));

    testsupport::TTempDir dir;
    const UnicodeString file = rtl::Utf8ToUnicode(dir.Path("x.tmx"));
    EXPECT_TRUE(RepExportAllowed(file, 2, {1033, 1031}));
    // A bare name without a directory is accepted, while a path in a missing directory is refused
    // below. The file itself need not exist.
    EXPECT_TRUE(RepExportAllowed(u"x.tmx", 1, {1033}));
    EXPECT_FALSE(RepExportAllowed(u"", 2, {1033}));
    EXPECT_FALSE(RepExportAllowed(file, 0, {}));
    EXPECT_FALSE(RepExportAllowed(rtl::Utf8ToUnicode(dir.Path("none/x.tmx")), 2, {1033}));
    // The same ISO pair twice: the traditional and the international Spanish sort orders.
    ASSERT_EQ(vprocs::LocaleToISOPair(0x040A), vprocs::LocaleToISOPair(0x0C0A));
    // In the file both locales would carry the same code, so their texts could not be told apart.
    EXPECT_FALSE(RepExportAllowed(file, 2, {0x040A, 0x0C0A}));
}

TEST(RepExport, XmlTextRule) {
    EXPECT_TRUE(IsXmlText(u"tab\tline\r\n\U0001F600\uFFFD"));
    for (std::u16string bad :
         {std::u16string(u"\x01"), std::u16string(1, char16_t(0)), std::u16string(u"\uFFFE"),
          std::u16string(1, char16_t(0xD800)), std::u16string(1, char16_t(0xDC00)) + u"x"}) {
        EXPECT_FALSE(IsXmlText(bad));
    }
}

TEST_F(RepExchange, DialogListsLocaleFieldsAndConfirmsOverwriting) {
    rtl::TStringList list;
    FillExportLocales(*rep, list);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[1], vprocs::LocaleLangName(1031));
    EXPECT_EQ(vprocs::ObjectToLCID(list.Objects(2)), 1036u);
    EXPECT_EQ(ExportFileForMode(u"/a/LocRep.xml", true), u"/a/LocRep.tmx");
    EXPECT_EQ(ExportFileForMode(u"/a/b.tmx", false), u"/a/b.xml");

    const UnicodeString file = rtl::Utf8ToUnicode(dir.Path("out.xml"));
    // Answers are used in order. The first call asks nothing and so leaves mrNo for the second; No
    // and Cancel both refuse and keep the file, and Yes deletes it at once.
    vcl::TScriptedQuestionHandler questions{vcl::mrNo, vcl::mrCancel, vcl::mrYes};
    EXPECT_TRUE(ConfirmExportFile(file)); // no file: nothing asked
    testsupport::WriteText(dir.Path("out.xml"), "old");
    EXPECT_FALSE(ConfirmExportFile(file));
    EXPECT_FALSE(ConfirmExportFile(file));
    EXPECT_TRUE(rtl::FileExists(file));
    EXPECT_TRUE(ConfirmExportFile(file));
    EXPECT_FALSE(rtl::FileExists(file));
    ASSERT_EQ(questions.Questions().size(), 3u);
    EXPECT_EQ(questions.Questions()[0].Text, u"File \"" + file + u"\" already exists. Overwrite?");
    EXPECT_EQ(questions.Questions()[0].Buttons, vcl::mbYesNoCancel);
}

} // namespace
