// The library rules without a window: the language file of a library, its native extension,
// and applying libraries to a project with the log of the run.
#include <gtest/gtest.h>

#include <fstream>

#include "editor/app/ApplyDlg.h"
#include "editor/app/OpenLibDlg.h"
#include "editor/core/EditorCore_support.h"
#include "platform/rtl/UString.h"

using namespace lexibench;
using edtest::TItemSpec;

namespace {

// Each row holds a kind, a dotted path, the native text and the German text. Both paths also occur
// in ProjectItems, so applying this library has two targets there, while TfrmMain's caption has
// none.
const std::vector<TItemSpec> LibraryItems = {
    {"unit", "RxConsts.SOpen", u"Open", u"\u00d6ffnen"},
    {"form", "TfrmAbout.btnOK.Caption", u"OK", u"Gut"},
};

// The project's items: those of the library untranslated, and one the library lacks.
const std::vector<TItemSpec> ProjectItems = {
    {"unit", "RxConsts.SOpen", u"Open", u"", false},
    {"form", "TfrmAbout.btnOK.Caption", u"OK", u"", false},
    {"form", "TfrmMain..Caption", u"Main", u"", false},
};

// The stream is a temporary that closes at the end of the statement, so the content is on disk
// when the function returns. Without a second argument the result is an empty file; an existing
// file is cut to the new content.
void Touch(const std::string& Path, const std::string& Content = "") {
    std::ofstream(Path, std::ios::binary) << Content;
}

// Each test starts with a fresh folder and a project that is not open yet. Tests that apply
// libraries call OpenProject first, because German() reads column 1.
class Libraries : public testing::Test {
  protected:
    UnicodeString Path(const std::string& Name) const { return dir.UnicodePath(Name); }

    // App.ntv.lng with a German column App.DEU.lng, opened.
    void OpenProject() {
        edtest::WriteProject(Path("App.ntv.lng"), Path("App.DEU.lng"), ProjectItems);
        project.Open(Path("App.ntv.lng"), false, false);
        project.OpenLanguage(Path("App.DEU.lng"), false);
        // Column 0 is the native file and column 1 the German one; German() and the Items(1) reads
        // in the tests rely on that.
        ASSERT_EQ(project.LangCount(), 2);
    }
    // A library whose stem holds a dot, with a German file named by the primary language.
    UnicodeString WriteLibrary() {
        edtest::WriteProject(Path("Rx.Lib.EN.lng"), Path("Rx.Lib.DE.lng"), LibraryItems);
        return Path("Rx.Lib.EN.lng");
    }
    const idiomatix::TLangFile& German() const { return *project.LangFiles().Items(1); }

    testsupport::TTempDir dir;
    TLEProject project;
};

TEST_F(Libraries, LanguageFileTriesTheLocaleThenItsPrimaryLanguage) {
    const UnicodeString native = WriteLibrary();
    // Locale 0x407 is German (Germany). With only the DE file present the lookup falls back to it;
    // once the DEU file exists, that one wins. The order of the two checks therefore matters.
    // French, 0x40C, has neither file and gives an empty name.
    EXPECT_EQ(LibLanguageFile(native, 0x407), Path("Rx.Lib.DE.lng"));
    Touch(dir.Path("Rx.Lib.DEU.lng"));
    EXPECT_EQ(LibLanguageFile(native, 0x407), Path("Rx.Lib.DEU.lng"));
    EXPECT_EQ(LibLanguageFile(native, 0x40C), u"");
}

TEST_F(Libraries, NativeExtensionIsTheLanguagePartOfTheName) {
    // Just the last part before .lng counts: Rx.Lib.ENU.lng gives .ENU, not .Lib.ENU. A name
    // without a language part gives an empty extension.
    const struct {
        UnicodeString File, Ext;
    } cases[] = {
        {u"C:\\Libs\\Rx\\Rx.EN.lng", u".EN"},
        {u"/libs/Rx/Rx.Lib.ENU.lng", u".ENU"},
        {u"/libs/Rx/Rx.lng", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NativeExtOf(c.File), c.Ext) << rtl::UnicodeToUtf8(c.File);
}

TEST_F(Libraries, ApplyingCopiesTranslationsAsCurrentAndMarksTheLanguage) {
    OpenProject();
    rtl::TStringList names, natives, log;
    // The two lists run in parallel: the name at an index labels the log line, the native file at
    // the same index leads to the library's language file.
    names.Add(u"Rx");
    natives.Add(WriteLibrary());
    EXPECT_TRUE(ApplyLibraries(project, names, natives, log));
    EXPECT_EQ(log.Text(), u"----------- German begin -----------\r\n"
                          u"  Rx ..... Ok\r\n"
                          u"----------- German end   -----------\r\n"
                          u"\r\n");
    EXPECT_TRUE(German().Modified());

    const TLocItem* caption = project.FindProperty(u"TfrmAbout", u"btnOK", u"Caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->Values().Items(1)->Value(), u"Gut");
    EXPECT_TRUE(caption->IsTranslated(1));
    EXPECT_EQ(project.FindConstant(u"RxConsts", u"SOpen")->Values().Items(1)->Value(),
              u"\u00d6ffnen");
    // The library has no entry for this caption, so its German value stays empty.
    EXPECT_EQ(project.FindProperty(u"TfrmMain", u"", u"Caption")->Values().Items(1)->Value(), u"");
}

TEST_F(Libraries, MissingAndDamagedFilesAreLoggedAndOthersStillApply) {
    OpenProject();
    // The damaged library has both files, so it gets past the existence check and fails on the
    // content of its German file.
    Touch(dir.Path("Broken.EN.lng"));
    Touch(dir.Path("Broken.DE.lng"), "not a language file");
    rtl::TStringList names, natives, log;
    names.Add(u"Missing");
    natives.Add(Path("Missing.EN.lng"));
    names.Add(u"Broken");
    natives.Add(Path("Broken.EN.lng"));
    names.Add(u"Rx");
    natives.Add(WriteLibrary());
    EXPECT_FALSE(ApplyLibraries(project, names, natives, log));
    // Six lines are the heading, one line for each of the three libraries, the closing line and
    // the blank line after it. One failure makes the result false but does not stop the loop, so
    // Rx, last in the list, is still applied.
    ASSERT_EQ(log.Count(), 6);
    EXPECT_EQ(log.Strings(1), u"  Missing ..... Language file doesn't exist");
    EXPECT_EQ(log.Strings(2), u"  Broken ..... Invalid language file");
    EXPECT_EQ(log.Strings(3), u"  Rx ..... Ok");
    EXPECT_EQ(project.FindProperty(u"TfrmAbout", u"btnOK", u"Caption")->Values().Items(1)->Value(),
              u"Gut");
}

TEST_F(Libraries, NothingMatchedLeavesTheLanguageUnmodified) {
    OpenProject();
    edtest::WriteProject(Path("Other.EN.lng"), Path("Other.DE.lng"),
                         {{"form", "TfrmElse.btnX.Caption", u"X", u"Y"}});
    rtl::TStringList names, natives, log;
    names.Add(u"Other");
    natives.Add(Path("Other.EN.lng"));
    // A library without a matching item still counts as applied, so the result is true although no
    // value changed.
    EXPECT_TRUE(ApplyLibraries(project, names, natives, log));
    EXPECT_FALSE(German().Modified());
}

} // namespace
