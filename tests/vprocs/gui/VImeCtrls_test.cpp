/*
 * Checks the input-method memo without a screen by handing it input-method messages directly and
 * reading back its text, selection and the Handled flag. The locale set on the memo decides the
 * route: for a language other than the system's the memo inserts the composed text itself,
 * otherwise it leaves the message unhandled. The same locale goes to the clipboard with copied
 * text and decodes ANSI text on pasting.
 */
#include "vprocs/gui/VImeCtrls.h"

#include <gtest/gtest.h>

#include "platform/vcl/Clipbrd.h"
#include "platform/win/Locale.h"

using namespace vcl;
using namespace vprocs;

TEST(ImeMemo, ComposedTextOfAnotherLanguageReplacesTheSelection) {
    TVImeMemo memo(nullptr);
    memo.Lines()->SetText(u"first\r\nsecond");
    memo.SetLocale(1041); // Japanese; the system runs in English
    ASSERT_TRUE(memo.OwnImeHandling());
    // "first" and the line break take positions 0 to 6, so start 7 with length 6 selects "second".
    // The two characters that replace it leave the caret at 7 + 2 = 9.
    memo.SetSel(7, 6);
    TImeMessage done{imeEndComposition, true, u"\u65E5\u672C"};
    memo.ImeMessage(done);
    EXPECT_TRUE(done.Handled);
    EXPECT_EQ(memo.MemoText(), u"first\r\n\u65E5\u672C");
    EXPECT_EQ(memo.SelStart(), 9);
    TImeMessage ch{imeChar};
    memo.ImeMessage(ch);
    EXPECT_TRUE(ch.Handled);
    // An empty result, as from a cancelled composition, must leave the text as it is.
    TImeMessage empty{imeEndComposition, true, u""};
    memo.ImeMessage(empty);
    EXPECT_EQ(memo.MemoText(), u"first\r\n\u65E5\u672C");
}

TEST(ImeMemo, TheSystemsOwnLanguageTakesTheNormalPath) {
    TVImeMemo memo(nullptr);
    // The choice gives a locale that differs from the system's but shares its language when the
    // system runs in English: 1033 becomes 2057, another English locale becomes 1033. The
    // languages are compared, not the whole locale numbers.
    memo.SetLocale(win::GetSystemDefaultLCID() == 1033 ? 2057 : 1033); // English, other country
    ASSERT_FALSE(memo.OwnImeHandling());
    TImeMessage done{imeEndComposition, true, u"x"};
    memo.ImeMessage(done);
    TImeMessage ch{imeChar};
    memo.ImeMessage(ch);
    EXPECT_FALSE(done.Handled);
    EXPECT_FALSE(ch.Handled);
    EXPECT_EQ(memo.MemoText(), u"");
}

TEST(ImeMemo, ClipboardTextCarriesTheLocale) {
    TVImeMemo memo(nullptr);
    memo.SetLocale(1049);
    memo.Lines()->SetText(u"\u0434\u0430 yes");
    memo.SetSel(0, 2);
    memo.CutToClipboard();
    EXPECT_EQ(Clipboard().AsText(), u"\u0434\u0430");
    EXPECT_EQ(Clipboard().Locale(), 1049u);
    EXPECT_EQ(memo.MemoText(), u" yes");
    // The clipboard is emptied first, so the paste finds nothing but the ANSI bytes. Under locale
    // 1049 the bytes C0 and E1 are read as Windows-1251, giving U+0410 and U+0431.
    Clipboard().Clear();
    Clipboard().SetAnsiText("\xC0\xE1");
    memo.SetSel(0, 0);
    memo.PasteFromClipboard();
    EXPECT_EQ(memo.MemoText(), u"\u0410\u0431 yes");
    // A read-only memo ignores the paste even though the clipboard still holds usable text.
    memo.SetReadOnly(true);
    memo.PasteFromClipboard();
    EXPECT_EQ(memo.MemoText(), u"\u0410\u0431 yes");
}
