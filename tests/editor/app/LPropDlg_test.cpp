// The language properties' rules that need no window: the abbreviation in a file name, when
// OK may be pressed, and the English name kept to ASCII.
#include <gtest/gtest.h>

#include "editor/app/LPropDlg.h"
#include "platform/rtl/UString.h"

using namespace lexibench;

namespace {

// Three pure functions are checked with tables and direct calls, without creating a dialog.
// LangFileExt takes the abbreviation from a file name: it ignores the case of the suffix and dots
// in directories, and cuts "CHSX" to "CHS". LangPropsComplete decides on OK, and AsciiOnly filters
// the English name.
TEST(LangPropsRules, TheAbbreviationComesFromTheNameBeforeTheLanguageFileSuffix) {
    struct {
        const char16_t* FileName;
        const char16_t* Ext;
    } const cases[] = {
        {u"C:\\Proj\\Demo.DEU.lng", u"DEU"}, {u"/p/Demo.fra.LNG", u"fra"}, {u"Demo.lng", u""},
        {u"Demo.CHSX.lng", u"CHS"},          {u"Demo.DEU", u"DEU"},        {u"dir.x/Demo.lng", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LangFileExt(c.FileName), c.Ext) << rtl::UnicodeToUtf8(c.FileName);
}

TEST(LangPropsRules, OkNeedsANodeBothTextsAndAnAbbreviationNoOtherFileUses) {
    // The empty entry stands for a file without an abbreviation. "deu" clashes with "DEU" because
    // case is ignored, unless it is the file's own abbreviation.
    rtl::TStringList others;
    others.Add(u"");
    others.Add(u"DEU");
    others.Add(u"fra");
    struct {
        bool Node;
        const char16_t* EngName;
        const char16_t* Ext;
        const char16_t* OwnExt;
        bool Ok;
    } const cases[] = {
        {true, u"German", u"DE", u"", true},     {false, u"German", u"DE", u"", false},
        {true, u"", u"DE", u"", false},          {true, u"German", u"", u"", false},
        {true, u"German", u"deu", u"", false},   {true, u"French", u"FRA", u"", false},
        {true, u"German", u"DEU", u"deu", true}, {true, u"German", u"FRA", u"DEU", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LangPropsComplete(c.Node, c.EngName, c.Ext, c.OwnExt, others), c.Ok)
            << rtl::UnicodeToUtf8(c.EngName) << "/" << rtl::UnicodeToUtf8(c.Ext);
}

TEST(LangPropsRules, TheEnglishNameKeepsOnlyAscii) {
    // Starts as true to prove that the call resets the flag when nothing is removed.
    bool removed = true;
    EXPECT_EQ(AsciiOnly(u"French", removed), u"French");
    EXPECT_FALSE(removed);
    EXPECT_EQ(AsciiOnly(u"Fran\u00e7ais \u65e5", removed), u"Franais ");
    EXPECT_TRUE(removed);
    // U+007F is the last ASCII character, the upper edge of what is kept.
    EXPECT_EQ(AsciiOnly(u"\u007f", removed), u"\u007f");
    EXPECT_FALSE(removed);
}

} // namespace
