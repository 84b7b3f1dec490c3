// Controls without a display: the new control classes stream through the form codec and back,
// constraints hold the bounds, the tab order renumbers as the framework does, a form that
// previews keys sees them first, and actions and their clients keep each other up to date.
#include "platform/vcl/Controls.h"

#include <gtest/gtest.h>

#include "platform/rtl/Stream.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/CheckLst.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ComponentStream.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

using namespace vcl;

namespace {

// Drops all carriage returns, so text written with CRLF line ends compares equal to the LF-only
// literals below. A lone CR would vanish as well, so a test using this cannot tell the two line
// endings apart.
std::string Lf(const rtl::TBytes& bytes) {
    std::string text;
    for (uint8_t b : bytes)
        if (b != '\r')
            text += char(b);
    return text;
}

// Registration comes before the read because the stream names its component classes as text, and
// those names must be known by then. Tests call this more than once per process, so registering
// has to bear repetition. The root form is created here and filled in place; the caller owns it,
// and the components read into it go with it.
std::unique_ptr<TForm> ReadForm(const std::string& text) {
    RegisterStandardClasses();
    auto form = std::make_unique<TForm>(nullptr);
    rtl::TMemoryStream s(rtl::TBytes(text.begin(), text.end()));
    ReadComponentText(s, form.get());
    return form;
}

std::string WrittenText(TComponent* c) {
    rtl::TMemoryStream s;
    WriteComponentText(s, c);
    return Lf(s.Bytes());
}

// A cast of null yields null, so an unknown name and a component of another class end in the same
// exception. The test then fails with a message instead of dereferencing a null pointer. The
// result belongs to its owner and must not outlive it.
template <class T> T* Find(TComponent* owner, std::u16string_view name) {
    auto* c = dynamic_cast<T*>(owner->FindComponent(name));
    if (!c)
        throw std::runtime_error("no such component");
    return c;
}

// Every new class with values off its defaults, in the order the writer gives them.
const std::string kControlsForm = R"(object Form1: TForm
  Left = 0
  Top = 0
  Width = 400
  Height = 300
  Constraints.MinHeight = 200
  Constraints.MinWidth = 300
  Font.Height = -11
  Font.Name = 'Tahoma'
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Tools'
  ClientHeight = 270
  ClientWidth = 392
  FormStyle = fsStayOnTop
  KeyPreview = True
  PixelsPerInch = 96
  Position = poScreenCenter
  object BoldButton: TSpeedButton
    Left = 8
    Top = 8
    Width = 23
    Height = 22
    AllowAllUp = True
    Caption = 'B'
    GroupIndex = 1
    Down = True
    Flat = True
    Glyph.Data = {
      0400000001020304}
  end
  object Kind: TRadioGroup
    Left = 8
    Top = 40
    Width = 185
    Height = 105
    TabOrder = 0
    Caption = 'Kind'
    Columns = 2
    ItemIndex = 1
    Items.Strings = (
      'One'
      'Two'
      'Three')
  end
  object Languages: TCheckListBox
    Left = 200
    Top = 40
    Width = 121
    Height = 97
    TabOrder = 1
    Items.Strings = (
      'English'
      'German')
    AllowGrayed = True
  end
  object Progress: TProgressBar
    Left = 8
    Top = 150
    Width = 150
    Height = 17
    TabOrder = 2
    Max = 50
    Position = 20
    Step = 5
  end
  object Scroller: TPageScroller
    Left = 8
    Top = 172
    Width = 150
    Height = 45
    TabOrder = 3
    ButtonSize = 16
  end
  object Tree: TTreeView
    Left = 200
    Top = 150
    Width = 121
    Height = 97
    TabOrder = 4
    HideSelection = False
    ReadOnly = True
  end
  object OpenDialog1: TOpenDialog
    DefaultExt = 'ntv.lng'
    Filter = 'Native language files|*.ntv.lng'
    Options = [ofHideReadOnly, ofFileMustExist, ofEnableSizing]
    Title = 'Open project'
  end
  object SaveDialog1: TSaveDialog
    Options = [ofOverwritePrompt, ofHideReadOnly, ofEnableSizing]
  end
  object FontDialog1: TFontDialog
    Font.Height = -11
    Font.Name = 'Tahoma'
    Options = [fdEffects, fdApplyButton]
  end
  object ColorDialog1: TColorDialog
    Color = clRed
  end
end
)";

// Comparing the whole text checks more than the values: property order, layout and the omission of
// defaults must match too. A property added to one of these classes that is written at its default
// value would break this comparison.
TEST(NewControls, StreamThroughTheCodecAndBackUnchanged) {
    auto form = ReadForm(kControlsForm);
    EXPECT_EQ(WrittenText(form.get()), kControlsForm);

    // The getters show that the values reached the live objects, which matching text alone would
    // not prove.
    auto* bold = Find<TSpeedButton>(form.get(), u"BoldButton");
    EXPECT_TRUE(bold->Down());
    // The hex digits 0400000001020304 of the form text are read in pairs, giving these eight bytes
    // in the same order.
    EXPECT_EQ(bold->Glyph()->Data(), (rtl::TBytes{4, 0, 0, 0, 1, 2, 3, 4}));
    EXPECT_EQ(Find<TRadioGroup>(form.get(), u"Kind")->ItemIndex(), 1);
    EXPECT_EQ(Find<TProgressBar>(form.get(), u"Progress")->Position(), 20);
    EXPECT_EQ(Find<TOpenDialog>(form.get(), u"OpenDialog1")->Options(),
              (TOpenOptions{ofHideReadOnly, ofFileMustExist, ofEnableSizing}));
    EXPECT_EQ(form->BorderIcons(), TBorderIcons{biSystemMenu});
    EXPECT_EQ(form->Constraints()->MinWidth(), 300);
}

// The node data is treated as plain bytes: the five bytes 01 to 05 must come back as they were,
// though nothing here gives them a meaning.
TEST(NewControls, TreeNodeDataOfAStreamIsKeptAsRead) {
    const std::string text = "object Form1: TForm\n"
                             "  Left = 0\n"
                             "  Top = 0\n"
                             "  Width = 200\n"
                             "  Height = 100\n"
                             "  Font.Height = -11\n"
                             "  Font.Name = 'Tahoma'\n"
                             "  ClientHeight = 100\n"
                             "  ClientWidth = 200\n"
                             "  PixelsPerInch = 96\n"
                             "  object Tree: TTreeView\n"
                             "    Left = 0\n"
                             "    Top = 0\n"
                             "    Width = 121\n"
                             "    Height = 97\n"
                             "    TabOrder = 0\n"
                             "    Items.NodeData = {\n"
                             "      0102030405}\n"
                             "  end\n"
                             "end\n";
    auto form = ReadForm(text);
    EXPECT_EQ(WrittenText(form.get()), text);
}

TEST(Constraints, HoldTheBoundsOnceLoaded) {
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    // Just two of the four limits are set, so the cases below also show that an unset limit
    // restricts nothing.
    panel->Constraints()->SetMinWidth(50);
    panel->Constraints()->SetMaxHeight(80);
    struct Case {
        // With a minimum width of 50 and a maximum height of 80, 10 x 10 becomes 50 x 10, as no
        // minimum height applies, and 200 x 200 becomes 200 x 80, as no maximum width does. The
        // last case, 60 x 80, stays as it is, which shows that a limit itself is an allowed value.
        int width, height, wantWidth, wantHeight;
    } cases[] = {{10, 10, 50, 10}, {200, 200, 200, 80}, {60, 80, 60, 80}};
    for (const auto& c : cases) {
        panel->SetBounds(0, 0, c.width, c.height);
        EXPECT_EQ(panel->Width(), c.wantWidth);
        EXPECT_EQ(panel->Height(), c.wantHeight);
    }
    // Narrower limits take effect at once.
    panel->Constraints()->SetMaxWidth(55);
    // The last case left the width at 60, so the new maximum of 55 must shrink the panel without
    // another call of SetBounds.
    EXPECT_EQ(panel->Width(), 55);

    // A stream's bounds below the limits are read as they are and constrained when loaded.
    auto loaded = ReadForm("object Form1: TForm\n  Width = 100\n  Height = 100\n"
                           "  Constraints.MinWidth = 300\nend\n");
    // Width = 100 comes before the limit in the text and ends as 300, while the height has no
    // limit and keeps its 100.
    EXPECT_EQ(loaded->Width(), 300);
    EXPECT_EQ(loaded->Height(), 100);
}

TEST(TabOrder, NumbersFollowTheFrameworksRules) {
    TForm form(nullptr);
    // Setting the parent is what gives an edit its place in the tab order, so the order of these
    // calls decides the starting numbers. The form owns the edits.
    auto make = [&](const char16_t* name) {
        auto* e = new TEdit(&form);
        e->SetName(name);
        e->SetParent(&form);
        return e;
    };
    TEdit* a = make(u"A");
    TEdit* b = make(u"B");
    TEdit* c = make(u"C");
    auto orders = [&] { return std::vector<int>{a->TabOrder(), b->TabOrder(), c->TabOrder()}; };
    EXPECT_EQ(orders(), (std::vector<int>{0, 1, 2}));
    // Moving C to the front shifts the others back: the sequence becomes C, A, B, so A reads 1, B
    // reads 2 and C reads 0.
    c->SetTabOrder(0);
    EXPECT_EQ(orders(), (std::vector<int>{1, 2, 0}));
    a->SetTabOrder(99); // out of range: last
    EXPECT_EQ(orders(), (std::vector<int>{2, 1, 0}));
    // The sequence was C, B, A, and removing B closes the gap, so A drops from 2 to 1. The orders
    // lambda reads b and must not be called after this.
    delete b;
    EXPECT_EQ(a->TabOrder(), 1);
    EXPECT_EQ(c->TabOrder(), 0);

    // Next control: wraps round and skips disabled and invisible controls and non-stops.
    TEdit* d = make(u"D");
    // The sequence is now C, A, D. The second argument selects the direction, and the third limits
    // the search to tab stops.
    EXPECT_EQ(form.FindNextControl(a, true, true), d);
    d->SetEnabled(false);
    EXPECT_EQ(form.FindNextControl(a, true, true), c);
    // Going backwards from C, the first in the sequence, wraps to the end, where the disabled D is
    // passed over in favour of A.
    EXPECT_EQ(form.FindNextControl(c, false, true), a);
    c->SetTabStop(false);
    // With D disabled and C no tab stop, A is the sole candidate left. The search answers null
    // rather than the control it started from.
    EXPECT_EQ(form.FindNextControl(a, true, true), nullptr);
    // Without the tab stop condition C counts again, but D, which comes first after A, is still
    // skipped for being disabled.
    EXPECT_EQ(form.FindNextControl(a, true, false), c);

    // A stream's numbers are kept as read, and give the order.
    auto loaded = ReadForm("object Form1: TForm\n"
                           "  object X: TEdit\n    TabOrder = 1\n  end\n"
                           "  object Y: TEdit\n    TabOrder = 0\n  end\nend\n");
    // X is created first but carries number 1, so the list must follow the numbers and not the
    // order of creation.
    std::vector<TWinControl*> list = loaded->TabList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->Name(), u"Y");
    EXPECT_EQ(list[1]->Name(), u"X");
}

TEST(KeyPreview, TheFormSeesKeysBeforeTheFocusedControl) {
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    std::vector<std::string> seen;
    // The key is passed by reference, and setting it to 0 is how a handler consumes it. The form
    // does this for 27 alone, so other keys travel on to the edit.
    form.OnKeyDown = [&](rtl::TObject*, uint16_t& key, TShiftState) {
        seen.push_back("form");
        if (key == 27)
            key = 0; // the form takes Escape
    };
    edit->OnKeyDown = [&](rtl::TObject*, uint16_t&, TShiftState) { seen.push_back("edit"); };
    form.OnKeyPress = [&](rtl::TObject*, char16_t&) { seen.push_back("form press"); };
    edit->OnKeyPress = [&](rtl::TObject*, char16_t&) { seen.push_back("edit press"); };

    uint16_t key = 13;
    // KeyPreview is still off, so the form's handler stays silent although it is assigned. False
    // means that nobody consumed the key.
    EXPECT_FALSE(edit->DoKeyDown(key, {}));
    EXPECT_EQ(seen, (std::vector<std::string>{"edit"}));

    form.SetKeyPreview(true);
    seen.clear();
    key = 13;
    EXPECT_FALSE(edit->DoKeyDown(key, {}));
    key = 27;
    // The form zeroes the key, so the call reports it as handled and the edit's handler never
    // runs.
    EXPECT_TRUE(edit->DoKeyDown(key, TShiftState{ssCtrl}));
    char16_t ch = u'a';
    EXPECT_FALSE(edit->DoKeyPress(ch));
    // Key 13 adds "form" and "edit", key 27 adds just "form", and the character adds one press
    // entry for the form and then one for the edit.
    EXPECT_EQ(seen, (std::vector<std::string>{"form", "edit", "form", "form press", "edit press"}));
}

// A form with one action and four kinds of client, not yet linked. Members are initialised in the
// order of declaration, so form has to stay first: the others take its address as their owner. It
// also deletes them, which is why the raw pointers need no cleanup.
struct ActionLinkTest : ::testing::Test {
    TForm form{nullptr};
    TActionList* list = new TActionList(&form);
    TAction* action = new TAction(&form);
    TButton* button = new TButton(&form);
    TCheckBox* box = new TCheckBox(&form);
    TSpeedButton* speed = new TSpeedButton(&form);
    TMenuItem* item = new TMenuItem(&form);
    void SetUp() override {
        RegisterStandardClasses();
        action->SetActionList(list);
        action->SetCaption(u"&Bold");
        action->SetHint(u"Bold text");
        action->SetShortCut(16450);
        // The list type is spelled out because the three pointers have different types and a bare
        // braced list could not be deduced. The menu item is no TControl and gets no parent.
        for (TControl* c : std::initializer_list<TControl*>{button, box, speed})
            c->SetParent(&form);
        // A nonzero group together with AllowAllUp lets a single button be both down and up, which
        // the tests need when they expect Down to follow the action's Checked.
        speed->SetGroupIndex(3);
        speed->SetAllowAllUp(true);
    }
    // Kept out of SetUp so that a test decides when linking happens. By then the action has its
    // caption, hint and shortcut for the clients to take over.
    void LinkAll() {
        button->SetAction(action);
        box->SetAction(action);
        speed->SetAction(action);
        item->SetAction(action);
    }
};

TEST_F(ActionLinkTest, LinkingTakesTheActionsValues) {
    LinkAll();
    EXPECT_EQ(button->Caption(), u"&Bold");
    EXPECT_EQ(box->Hint(), u"Bold text");
    EXPECT_EQ(item->ShortCut(), 16450);
    EXPECT_EQ(item->Caption(), u"&Bold");
}

TEST_F(ActionLinkTest, ChangesReachTheClientsThatStillShowTheOldValue) {
    LinkAll();
    // A property counts as linked while the client's value equals the action's. This caption
    // differs from "&Bold", so the next change of the action's caption passes the button by.
    button->SetCaption(u"Own caption"); // no longer linked for its caption
    action->SetCaption(u"&Heavy");
    action->SetEnabled(false);
    action->SetChecked(true);
    EXPECT_EQ(button->Caption(), u"Own caption");
    EXPECT_EQ(box->Caption(), u"&Heavy");
    EXPECT_EQ(item->Caption(), u"&Heavy");
    // The button is included on purpose: losing the link for its caption must not cost it the link
    // for Enabled.
    for (bool enabled : {button->Enabled(), box->Enabled(), speed->Enabled(), item->Enabled()})
        EXPECT_FALSE(enabled);
    EXPECT_TRUE(box->Checked());
    EXPECT_TRUE(speed->Down());
    EXPECT_TRUE(item->Checked());
}

TEST_F(ActionLinkTest, AClientsClickRunsTheActionAndAnAutoCheckReachesTheOthers) {
    LinkAll();
    action->SetAutoCheck(true);
    int executed = 0;
    action->OnExecute = [&](rtl::TObject*) { ++executed; };
    // The click goes through the menu item, so the check marks on the box and the speed button can
    // have come just by way of the action: auto-check turns its Checked from false to true, and
    // the action passes that on.
    item->Click();
    EXPECT_EQ(executed, 1);
    EXPECT_TRUE(action->Checked());
    EXPECT_TRUE(box->Checked());
    EXPECT_TRUE(speed->Down());
    // A disabled action does nothing.
    action->SetEnabled(false);
    // Had the click got through, the count would be 2 and auto-check would have turned Checked
    // back to false. Both must stay as they were.
    button->Click();
    EXPECT_EQ(executed, 1);
    EXPECT_TRUE(action->Checked());
}

TEST_F(ActionLinkTest, LinkedValuesAreNotStreamedAndStreamValuesWinOverTheAction) {
    const std::string text = "object Form1: TForm\n"
                             "  object Bold: TAction\n"
                             "    Caption = '&Bold'\n"
                             "    Hint = 'Bold text'\n"
                             "  end\n"
                             "  object Plain: TButton\n"
                             "    Action = Bold\n"
                             "  end\n"
                             "  object Named: TButton\n"
                             "    Action = Bold\n"
                             "    Caption = 'Own'\n"
                             "  end\n"
                             "end\n";
    // Both buttons name the action, but Named also has a Caption of its own after it, and that one
    // must survive the link.
    auto loaded = ReadForm(text);
    EXPECT_EQ(Find<TButton>(loaded.get(), u"Plain")->Caption(), u"&Bold");
    EXPECT_EQ(Find<TButton>(loaded.get(), u"Named")->Caption(), u"Own");
    std::string written = WrittenText(loaded.get());
    size_t plain = written.find("object Plain");
    // Cuts out Plain's own block, up to the next "end", so that the captions of Bold and Named
    // cannot disturb the search. This works because Plain has no nested objects.
    std::string plainBlock = written.substr(plain, written.find("  end", plain) - plain);
    EXPECT_EQ(plainBlock.find("Caption"), std::string::npos) << plainBlock;
    EXPECT_EQ(plainBlock.find("Hint"), std::string::npos) << plainBlock;
    EXPECT_NE(written.find("Caption = 'Own'"), std::string::npos);

    // A client outlives its action, and an action its clients.
    delete Find<TButton>(loaded.get(), u"Named");
    auto* bold = Find<TAction>(loaded.get(), u"Bold");
    // Two buttons were linked, and deleting Named must have taken it off the action's client list,
    // leaving Plain.
    EXPECT_EQ(bold->ClientCount(), 1);
    // The opposite direction: the dying action has to reset the reference in Plain, or the button
    // would keep a dangling pointer.
    delete bold;
    EXPECT_EQ(Find<TButton>(loaded.get(), u"Plain")->Action(), nullptr);
}

TEST(PopupMenus, AControlsContextRequestShowsItsMenuForIt) {
    TForm form(nullptr);
    auto* menu = new TPopupMenu(&form);
    auto* edit = new TEdit(&form);
    TComponent* shownFor = nullptr;
    // The component is read inside the handler, which proves that it is already set when OnPopup
    // fires and not just afterwards.
    menu->OnPopup = [&](rtl::TObject* sender) {
        shownFor = static_cast<TPopupMenu*>(sender)->PopupComponent();
    };
    // With no menu assigned the request is reported as not handled.
    EXPECT_FALSE(edit->ShowPopupMenu(10, 20));
    edit->SetPopupMenu(menu);
    EXPECT_TRUE(edit->ShowPopupMenu(10, 20));
    EXPECT_EQ(shownFor, edit);
    EXPECT_EQ(menu->PopupY(), 20);
    menu->SetAutoPopup(false);
    // The menu is still assigned, yet with AutoPopup off a context request no longer shows it.
    EXPECT_FALSE(edit->ShowPopupMenu(10, 20));
    // The menu remembers the control it was last shown for, so deleting that control must clear
    // the reference.
    delete edit;
    EXPECT_EQ(menu->PopupComponent(), nullptr);
}

} // namespace
