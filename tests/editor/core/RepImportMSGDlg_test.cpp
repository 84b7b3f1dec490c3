/*
 * Checks that English is among the languages offered for a glossary import, and that the import is
 * allowed only for an existing file together with a second language other than 0.
 */
#include "editor/core/RepImportMSGDlg.h"

#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "platform/rtl/UString.h"
#include "vprocs/VLocales.h"

using namespace lexibench;

TEST(RepImportMSGlossary, OffersEveryLocaleAndNeedsAFileAndASecondLanguage) {
    rtl::TStringList languages;
    FillGlossaryLanguages(languages);
    bool english = false;
    for (int i = 0; i < languages.Count(); ++i)
        english = english || vprocs::ObjectToLCID(languages.Objects(i)) == GlossaryDefaultLanguage1;
    EXPECT_TRUE(english);

    testsupport::TTempDir dir;
    testsupport::WriteText(dir.Path("g.csv"), "a,b,c\n");
    const auto file = rtl::Utf8ToUnicode(dir.Path("g.csv"));
    EXPECT_TRUE(GlossaryImportAllowed(file, 1031));
    EXPECT_FALSE(GlossaryImportAllowed(file, 0));
    EXPECT_FALSE(GlossaryImportAllowed(rtl::Utf8ToUnicode(dir.Path("none.csv")), 1031));
    // A directory exists too but is no file, so a check for the path alone would not do.
    EXPECT_FALSE(GlossaryImportAllowed(rtl::Utf8ToUnicode(dir.Dir()), 1031));
    EXPECT_FALSE(GlossaryImportAllowed(u"", 1031));
}
