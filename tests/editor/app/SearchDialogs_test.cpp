// The rules of the search and go-to dialogs that need no window.
#include <gtest/gtest.h>

#include "editor/app/GotoDlg.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"

using namespace lexibench;

TEST(GotoLineRules, AcceptsOnlyWholeNumbersFromOneToTheMaximum) {
    struct Case {
        const char16_t* Text;
        bool Accepted;
    };
    for (const Case& c :
         {Case{u"120", true}, Case{u"1", true}, Case{u"121", false}, Case{u"0", false},
          Case{u"-3", false}, Case{u"", false}, Case{u"12a", false}, Case{u"99999999999", false}}) {
        int line = -1;
        EXPECT_EQ(GotoLineAccepted(c.Text, 120, line), c.Accepted) << rtl::UnicodeToUtf8(c.Text);
        if (c.Accepted)
            EXPECT_EQ(rtl::IntToStr(line), c.Text);
        else
            EXPECT_EQ(line, -1);
    }
}

TEST(GotoLineRules, RefusesLettersAndTheUnderscoreButNotDigitsOrControlKeys) {
    for (char16_t key : {u'a', u'Z', u'_', u'`'})
        EXPECT_TRUE(GotoLineKeyRefused(key)) << char(key);
    for (char16_t key : {u'0', u'9', u'\b', u'-', u'\r'})
        EXPECT_FALSE(GotoLineKeyRefused(key)) << int(key);
}
