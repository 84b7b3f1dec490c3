// The batch export and import that the command line starts.
#include <gtest/gtest.h>

#include <string>

#include "editor/core/Exchange_support.h"
#include "editor/core/ExportDlg.h"
#include "editor/core/Global.h"
#include "editor/core/ImportDlg.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "runtime/LocLangFile.h"

using namespace lexibench;
using edtest::TItemSpec;
using rtl::U;

namespace {

// The fields are section, path, native text, German text and whether the translation is up to
// date. The second item is the untranslated one: same text in both columns, and a value version of
// 0 against the native 1.
const std::vector<TItemSpec> Items = {
    {"form", "Form1.Label1.Caption", u"Hello", u"Hallo", true},
    {"unit", "U.S", u"Open", u"Open", false},
    {"group", "G.I", u"Ext", u"Extern", true},
};

// The start-up variables of one batch run, cleared again afterwards.
struct TBatchVariables {
    // The language list goes to export and import alike, so one object serves either run. Folders
    // and the configuration file are set by the test afterwards.
    TBatchVariables(const std::string& projectFile, const std::string& langs, bool xml) {
        CmdProjectFile = U(projectFile);
        CmdExportLangs = CmdImportLangs = U(langs);
        CmdXML = xml;
    }
    // Also clears what the test set directly. These are globals, and a value left behind would
    // steer the next run. For the same reason two of these objects must not overlap: the first to
    // end would wipe the other's settings.
    ~TBatchVariables() {
        CmdProjectFile = CmdExportLangs = CmdImportLangs = CmdOutDir = CmdInDir = CmdConfigFile =
            u"";
        CmdXML = false;
    }
};

// The project of Items with a French file beside the German one.
struct TBatchProject {
    explicit TBatchProject(const testsupport::TTempDir& dir)
        : native(dir.Path("App.EN.lng")), german(dir.Path("App.de.lng")),
          french(dir.Path("App.fr.lng")) {
        edtest::WriteProject(U(native), U(german), Items);
        // WriteProject cannot write a translation without a native file, so a second native one,
        // French.EN.lng, appears as a by-product. The French file holds the same German texts,
        // which is why "Extern" is expected in its export too.
        edtest::WriteProject(U(dir.Path("French.EN.lng")), U(french), Items, 0x40C, u"French");
    }
    std::string native, german, french;
};

// Opens the files afresh, read-only, so the value comes from disk and not from the project the
// batch run worked on. Column 0 is the native text and column 1 the language opened after it.
UnicodeString GermanValue(const std::string& native, const std::string& german,
                          const UnicodeString& group, const UnicodeString& name) {
    TLEProject project;
    project.Open(U(native), false, true);
    project.OpenLanguage(U(german), true);
    const UnicodeString value = project.FindExtItem(group, name)->Values().Items(1)->Value();
    project.Close(false);
    return value;
}

} // namespace

TEST(BatchExport, AllWritesEveryLanguageFileWithTheNativeOne) {
    edtest::TSealedRegistry registry;
    testsupport::TTempDir dir, out;
    TBatchProject files(dir);
    TBatchVariables vars(files.native, "ALL", false);
    CmdOutDir = U(out.Dir());
    // Both settings are visible in the output: the header names TAB, and without IDs an entry is
    // just its name, a colon and the quoted text.
    testsupport::WriteText(dir.Path("batch.ini"), "[Export]\nIncludeID=0\nDelimiter=TAB\n");
    CmdConfigFile = U(dir.Path("batch.ini"));
    // A batch run must not stop for a dialog; the handler records any question, and the list has
    // to stay empty.
    vcl::TScriptedQuestionHandler questions;
    EXPECT_TRUE(ExportLanguageFiles());
    EXPECT_TRUE(questions.Questions().empty());
    EXPECT_EQ(ActiveProject, nullptr);
    const std::string native = testsupport::ReadText(out.Path("App.EN.txt"));
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // file begins with the UTF-8 byte order mark and the format line.
    EXPECT_EQ(native.rfind("\xEF\xBB\xBF;Format:PropNames;Delimiter:TAB\r\n", 0), 0u);
    EXPECT_NE(native.find("G.I:\"Ext\""), std::string::npos);
    EXPECT_NE(testsupport::ReadText(out.Path("App.de.txt")).find("G.I:\"Extern\""),
              std::string::npos);
    EXPECT_NE(testsupport::ReadText(out.Path("App.fr.txt")).find("G.I:\"Extern\""),
              std::string::npos);
}

TEST(BatchExport, AbbreviationsAsXmlAndAnUnopenableProject) {
    edtest::TSealedRegistry registry;
    testsupport::TTempDir dir, out;
    TBatchProject files(dir);
    {
        // An abbreviation in another case finds the file as it is on disk.
        TBatchVariables vars(files.native, "DE,xx", true);
        CmdOutDir = U(out.Dir());
        // The abbreviation xx has no file, yet the run still counts as a success.
        EXPECT_TRUE(ExportLanguageFiles());
        EXPECT_NE(testsupport::ReadText(out.Path("App.de.xml")).find("<locale>1031</locale>"),
                  std::string::npos);
        // With a list of abbreviations the native file is exported only if it is named, unlike
        // with ALL.
        EXPECT_FALSE(rtl::FileExists(U(out.Path("App.EN.xml"))));
    }
    TBatchVariables vars(dir.Path("Missing.EN.lng"), "", false);
    vcl::TScriptedQuestionHandler questions;
    EXPECT_FALSE(ExportLanguageFiles());
    ASSERT_EQ(questions.Questions().size(), 1u);
    EXPECT_EQ(questions.Questions()[0].DlgType, vcl::mtError);
    EXPECT_EQ(ActiveProject, nullptr);
}

TEST(BatchImport, XmlIntoOneLanguageLeavesTheOthersAlone) {
    edtest::TSealedRegistry registry;
    testsupport::TTempDir dir, in;
    TBatchProject files(dir);
    const rtl::TBytes nativeBefore = testsupport::ReadBytes(files.native);
    const rtl::TBytes frenchBefore = testsupport::ReadBytes(files.french);
    TLEProject reference;
    reference.Open(U(files.native), false, true);
    // The import file has to carry the item's real ID, so it is read from the project just written
    // and not assumed.
    const std::string id = std::to_string(reference.FindExtItem(u"G", u"I")->ID());
    reference.Close(false);
    const std::string xml = "<langfile><external><extgroup name=\"G\"><extitem name=\"I\" id=\"" +
                            id + "\">Neu\\nZeile</extitem></extgroup></external></langfile>";
    // Input lies ready for all three files, so only the language list "de" can keep the French and
    // native ones from changing.
    for (const char* name : {"App.de.xml", "App.fr.xml", "App.EN.xml"})
        testsupport::WriteText(in.Path(name), xml);

    TBatchVariables vars(files.native, "de", true);
    CmdInDir = U(in.Dir());
    vcl::TScriptedQuestionHandler questions;
    EXPECT_TRUE(ImportLanguageFiles());
    EXPECT_TRUE(questions.Questions().empty());
    EXPECT_EQ(ActiveProject, nullptr);
    // The XML holds a backslash and an n as two characters; the import turns them into a CR LF
    // line break.
    EXPECT_EQ(GermanValue(files.native, files.german, u"G", u"I"), u"Neu\r\nZeile");
    EXPECT_EQ(testsupport::ReadBytes(files.native), nativeBefore);
    EXPECT_EQ(testsupport::ReadBytes(files.french), frenchBefore);
}

TEST(BatchImport, TextFilesAndFailures) {
    edtest::TSealedRegistry registry;
    testsupport::TTempDir dir;
    TBatchProject files(dir);
    // Input beside the project (no -indir:); a broken file is reported and the rest go on.
    testsupport::WriteText(dir.Path("App.de.txt"),
                           ";Format:PropNames;Delimiter:Comma\n;Constants\n;External\n"
                           "G.I:\"Text\"\n");
    // This file lacks the format line, so it is refused with the one message expected below. The
    // German import still takes effect, but the run as a whole returns false.
    testsupport::WriteText(dir.Path("App.fr.txt"), "not an export\n");
    testsupport::WriteText(dir.Path("batch.ini"), "[Import]\nSyncBy=1\n");
    {
        TBatchVariables vars(files.native, "", false);
        CmdConfigFile = U(dir.Path("batch.ini"));
        vcl::TScriptedQuestionHandler questions;
        EXPECT_FALSE(ImportLanguageFiles());
        ASSERT_EQ(questions.Questions().size(), 1u);
        EXPECT_EQ(questions.Questions()[0].Text, SImportWrongFormat);
    }
    EXPECT_EQ(GermanValue(files.native, files.german, u"G", u"I"), u"Text");

    TBatchVariables vars(dir.Path("Missing.EN.lng"), "", false);
    vcl::TScriptedQuestionHandler questions;
    EXPECT_FALSE(ImportLanguageFiles());
    EXPECT_EQ(questions.Questions().size(), 1u);
}
