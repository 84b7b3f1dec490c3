// Window positions in the emulated registry, and the item splitter they are read with.
#include <array>
#include <gtest/gtest.h>

#include "WizardDlg_support.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Registry.h"
#include "wizard/LWGlobal.h"

using namespace wizlet;

namespace {

// Checks that a control's bounds pass through the registry as comma-separated text and that
// anything but four whole numbers is ignored. SaveControlPosReg writes the text under a section's
// own key and LoadControlPosReg reads it back, while NextItem is tested alone as the splitter that
// eats its input item by item. StorePosition writes raw text to the same value, so malformed text
// can be tried that SaveControlPosReg would not produce.
void StorePosition(const UnicodeString& section, const UnicodeString& text) {
    win::TRegistry reg;
    reg.SetRootKey(win::HKEY_CURRENT_USER);
    // The second argument lets the key be created, since the section need not exist before the
    // first write.
    ASSERT_TRUE(reg.OpenKey(UnicodeString(LangWizardRegKey) + u"\\" + section, true));
    reg.WriteString(ControlPosValue, text);
}

TEST(LWGlobalTest, NextItemTakesTheTextBeforeTheFirstComma) {
    UnicodeString s = u"10,,20";
    EXPECT_EQ(NextItem(s), u"10");
    // One call removes the item and a single comma. The second comma of "10,,20" therefore stays
    // and yields an empty item on the next call.
    EXPECT_EQ(s, u",20");
    EXPECT_EQ(NextItem(s), u"");
    EXPECT_EQ(s, u"20");
    EXPECT_EQ(NextItem(s), u"20");
    EXPECT_EQ(s, u"");
}

TEST(LWGlobalTest, APositionIsSavedAndRestoredPerSection) {
    wizdlgtest::InstallDialogs();
    vcl::TPanel saved(nullptr), restored(nullptr), other(nullptr);
    // The negative left edge shows that the sign survives the trip through text.
    saved.SetBounds(-5, 40, 300, 120);
    restored.SetBounds(1, 2, 3, 4);
    other.SetBounds(7, 8, 9, 10);
    SaveControlPosReg(saved, u"PosTestA");
    LoadControlPosReg(restored, u"PosTestA");
    LoadControlPosReg(other, u"PosTestNeverSaved");
    EXPECT_EQ((std::array{restored.Left(), restored.Top(), restored.Width(), restored.Height()}),
              (std::array{-5, 40, 300, 120}));
    EXPECT_EQ((std::array{other.Left(), other.Top(), other.Width(), other.Height()}),
              (std::array{7, 8, 9, 10}));

    win::TRegistry reg;
    reg.SetRootKey(win::HKEY_CURRENT_USER);
    // The path and the value name are spelled out here instead of using the constants, so a
    // changed constant that would orphan stored positions fails the test.
    ASSERT_TRUE(reg.OpenKeyReadOnly(u"Software\\Vadro\\Idiomatix\\LangWizard\\PosTestA"));
    EXPECT_EQ(reg.ReadString(u"Position"), u"-5,40,300,120");
}

TEST(LWGlobalTest, AStoredPositionThatIsNotFourIntegersIsIgnored) {
    wizdlgtest::InstallDialogs();
    // The texts cover too few items, too many, a non-number in the middle and an empty last item.
    // The panel must keep all four old bounds, so a partly applied "1,2,x,4" would show.
    for (const char16_t* text : {u"", u"1,2,3", u"1,2,3,4,5", u"1,2,x,4", u"1,2,3,", u"a"}) {
        StorePosition(u"PosTestBad", text);
        vcl::TPanel panel(nullptr);
        panel.SetBounds(7, 8, 9, 10);
        LoadControlPosReg(panel, u"PosTestBad");
        EXPECT_EQ((std::array{panel.Left(), panel.Top(), panel.Width(), panel.Height()}),
                  (std::array{7, 8, 9, 10}))
            << rtl::UnicodeToUtf8(text);
    }
    // Blanks around a number are accepted: " 11, 12 ,13,14" reads as 11, 12, 13 and 14.
    StorePosition(u"PosTestBad", u" 11, 12 ,13,14");
    vcl::TPanel panel(nullptr);
    LoadControlPosReg(panel, u"PosTestBad");
    EXPECT_EQ((std::array{panel.Left(), panel.Top(), panel.Width(), panel.Height()}),
              (std::array{11, 12, 13, 14}));
}

} // namespace
