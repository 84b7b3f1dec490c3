// The framework's controls without a display: every standard control read from a form stream
// that fpc made and written back byte for byte, parent and owner kept apart, and forms, frames
// and data modules made from the fixture application's form resources.
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include "common/FixtureForms.h"
#include "common/TestSupport.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ComponentStream.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormStream.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

using rtl::UnicodeString;
using namespace vcl;
using namespace fixtureforms;

namespace {

// Stands in for a form of the fixture stream. Each handler appends one word to Calls, so a test
// can check which handlers ran and in what order. No test assigns these handlers by hand: the
// stream names them, and the names are resolved through the class info built below.
class TOptionsForm : public TForm {
    VCL_DECLARE_CLASS(TOptionsForm)
  public:
    using TForm::TForm;
    std::vector<std::string> Calls;
    void FormCreate(rtl::TObject*) { Calls.push_back("create"); }
    void QuitClick(rtl::TObject*) { Calls.push_back("quit"); }
    void SaveExecute(rtl::TObject*) { Calls.push_back("save"); }
    void TickerTimer(rtl::TObject*) { Calls.push_back("tick"); }
};

// The info is built once, on the first call, and its address then stands for the class. The Method
// strings must match the handler names written in the stream, because that is how a streamed event
// finds its member function.
const TClassInfo& TOptionsForm::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TOptionsForm>(u"TOptionsForm", &TForm::StaticClass())
            .Method(u"FormCreate", &TOptionsForm::FormCreate)
            .Method(u"QuitClick", &TOptionsForm::QuitClick)
            .Method(u"SaveExecute", &TOptionsForm::SaveExecute)
            .Method(u"TickerTimer", &TOptionsForm::TickerTimer);
    return info;
}

// Looks the name up among the components that owner owns, whatever parent they sit on. An unknown
// name and a component of another type both give null and a test failure that prints the name. The
// failure doesn't stop the test, so null is still returned.
template <class T> T* Find(TComponent* owner, std::u16string_view name) {
    auto* c = dynamic_cast<T*>(owner->FindComponent(name));
    EXPECT_NE(c, nullptr) << rtl::UnicodeToUtf8(UnicodeString(name));
    return c;
}

// GoogleTest builds a new fixture for each test, so a test may delete controls from the form
// without affecting the next one. The bytes are kept as well as the form, since the round trip
// compares against them.
struct OptionsFormTest : ::testing::Test {
    rtl::TBytes fpcBinary =
        testsupport::ReadBytes(testsupport::FixturePath("switcher/options.bin"));
    std::unique_ptr<TOptionsForm> form;
    // The classes are registered before reading because the stream names its controls by class.
    // The form is made with a null owner, which leaves the unique_ptr as the only one to free it.
    void SetUp() override {
        RegisterStandardClasses();
        form = std::make_unique<TOptionsForm>(nullptr);
        rtl::TMemoryStream s(fpcBinary);
        ReadComponent(s, form.get());
    }
};

// Reading has already happened in SetUp, so writing the form again closes the circle. A property
// lost on reading, written in another order or written although it has its default value would
// change the bytes.
TEST_F(OptionsFormTest, EveryStandardControlReadsFpcsStreamAndWritesItBackByteForByte) {
    rtl::TMemoryStream out;
    WriteComponent(out, form.get());
    EXPECT_EQ(out.Bytes(), fpcBinary);

    rtl::TMemoryStream text;
    WriteComponentText(text, form.get());
    std::string expected = testsupport::ReadText(testsupport::FixturePath("switcher/options.txt"));
    std::string written(text.Bytes().begin(), text.Bytes().end());
    // The fixture text is kept with LF line ends.
    std::string lf;
    // Dropping the carriage returns turns the written "\r\n" into "\n", so the comparison is about
    // content and not line ends.
    for (char c : written)
        if (c != '\r')
            lf += c;
    EXPECT_EQ(lf, expected);
}

// Owner decides who finds and frees a component by name, while Parent decides where a control
// sits. NameEdit shows the difference: the form owns it, but its parent is the tab sheet.
TEST_F(OptionsFormTest, ControlsSitOnTheirParentsWhileTheFormOwnsThemAll) {
    auto* pages = Find<TPageControl>(form.get(), u"Pages");
    auto* general = Find<TTabSheet>(form.get(), u"GeneralSheet");
    auto* edit = Find<TEdit>(form.get(), u"NameEdit");
    // These three are dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(pages && general && edit);
    EXPECT_EQ(edit->Owner(), form.get());
    EXPECT_EQ(edit->Parent(), general);
    EXPECT_EQ(general->PageControl(), pages);
    ASSERT_EQ(pages->PageCount(), 2);
    EXPECT_EQ(pages->ActivePage(), general);
    EXPECT_EQ(Find<TLabel>(form.get(), u"NameLabel")->FocusControl(), edit);
    // Text() puts a line break after the last line too, so two lines give two "\r\n" pairs.
    EXPECT_EQ(Find<TMemo>(form.get(), u"Notes")->Lines()->Text(), u"First line\r\nSecond line\r\n");
    EXPECT_EQ(Find<TImage>(form.get(), u"Logo")->Picture()->GraphicClassName(), u"TBitmap");
    auto* status = Find<TStatusBar>(form.get(), u"StatusBar1");
    ASSERT_EQ(status->Panels()->Count(), 2);
    // Items returns the collection's general item type, hence the cast. Index 1 is the second
    // panel and is valid only because the count was asserted first.
    EXPECT_EQ(static_cast<TStatusPanel*>(status->Panels()->Items(1))->Alignment(), taRightJustify);
    EXPECT_EQ(Find<TSplitter>(form.get(), u"Splitter1")->Align(), alLeft);
    EXPECT_TRUE(Find<TRadioButton>(form.get(), u"Small")->Checked());

    // A panel frees the controls still on it, and they leave their owner.
    const int owned = form->ComponentCount();
    delete Find<TPanel>(form.get(), u"Bottom");
    EXPECT_EQ(form->FindComponent(u"OkButton"), nullptr);
    EXPECT_EQ(form->ComponentCount(), owned - 2);
}

// Follows the links the stream restores between components: form to menu, item to action, action
// to its list, and events to the form's methods.
TEST_F(OptionsFormTest, MenusActionsAndEventsKeepTheirTreesAndHandlers) {
    auto* menu = Find<TMainMenu>(form.get(), u"MainMenu1");
    ASSERT_TRUE(menu);
    EXPECT_EQ(form->Menu(), menu);
    // Items() is the menu's invisible root item. Its children are the entries of the menu bar, and
    // their children are the commands.
    ASSERT_EQ(menu->Items()->Count(), 1);
    TMenuItem* file = menu->Items()->Items(0);
    ASSERT_EQ(file->Count(), 2);
    TMenuItem* save = file->Items(0);
    EXPECT_EQ(save->Owner(), form.get());
    EXPECT_EQ(save->GetParentMenu(), menu);
    auto* action = Find<TAction>(form.get(), u"SaveAction");
    EXPECT_EQ(save->Action(), action);
    EXPECT_EQ(action->ActionList(), Find<TActionList>(form.get(), u"Actions"));
    save->Click();           // through the action
    file->Items(1)->Click(); // its own handler
    Find<TTimer>(form.get(), u"Ticker")->Tick();
    // The exact list also shows that reading the form in SetUp didn't run FormCreate, or "create"
    // would come first.
    EXPECT_EQ(form->Calls, (std::vector<std::string>{"save", "quit", "tick"}));
    // DesignInfo packs the designer position of a component that has no window into one integer: 8
    // in the high 16 bits and 104 in the low ones, which makes 524392.
    EXPECT_EQ(Find<TTimer>(form.get(), u"Ticker")->DesignInfo(), (8 << 16) | 104);

    // A freed action leaves the item that used it.
    delete action;
    EXPECT_EQ(save->Action(), nullptr);
}

// These tests create forms through the global Application, which owns them, and so they share it
// and Screen with the rest of the program.
struct FixtureAppTest : ::testing::Test {
    void SetUp() override {
        RegisterFixtureApp();
        SetFindGlobalComponent(FindGlobalComponent); // another test of the program removes it
    }
    // Frees what a test left behind. Without it the counts that Screen reports and the choice of
    // main form would depend on the tests run before.
    void TearDown() override { Application->DestroyComponents(); }
};

TEST_F(FixtureAppTest, AnInheritedFormReadsItsAncestorsResourcesFirstAndItsFrameItsOwn) {
    auto* form = Application->CreateForm<TCustomerForm>();
    // The first form that CreateForm makes becomes the main form.
    EXPECT_EQ(Application->MainForm(), form);
    EXPECT_EQ(form->Name(), u"CustomerForm");
    EXPECT_EQ(form->Caption(), u"Customers");
    EXPECT_EQ(form->ClientWidth(), 320); // only the base form's resource says so
    EXPECT_EQ(form->TextHeight(), 13);
    auto* ok = Find<TButton>(form, u"OkButton");
    EXPECT_EQ(ok->Caption(), u"Done");
    EXPECT_EQ(ok->Hint(), u"Close the window");
    ok->Click();
    EXPECT_EQ(form->OkClicks, 1);
    auto* panel = Find<TPanel>(form, u"TopPanel");
    EXPECT_EQ(Find<TLabel>(form, u"TitleLabel")->Caption(), u"Customer list");
    // The child position puts the new edit after the label on the panel.
    ASSERT_EQ(panel->ControlCount(), 2);
    EXPECT_EQ(panel->Controls(1)->Name(), u"SearchEdit");

    auto* frame = Find<TAddressFrame>(form, u"AddressFrame");
    ASSERT_TRUE(frame);
    // csInline marks a frame that was placed on a form at design time, as opposed to one created
    // in code.
    EXPECT_TRUE(frame->ComponentState().Contains(csInline));
    EXPECT_EQ(frame->Left(), 8);
    EXPECT_EQ(frame->Width(), 300); // from the frame's own resource
    // The frame owns its own controls, so they are looked up through the frame and not through the
    // form.
    auto* street = dynamic_cast<TLabel*>(frame->FindComponent(u"StreetLabel"));
    ASSERT_TRUE(street);
    EXPECT_EQ(street->Caption(), u"Delivery street");
    EXPECT_EQ(static_cast<TEdit*>(frame->FindComponent(u"CityEdit"))->Text(), u"City");
    // ControlCount counts direct children only. The label and the edit on TopPanel belong to the
    // panel, and the frame's controls to the frame. The frame comes last, at index 2.
    EXPECT_EQ(form->ControlCount(), 3);
    EXPECT_EQ(form->Controls(2), frame);

    ASSERT_EQ(Screen->CustomFormCount(), 1);
    EXPECT_EQ(Screen->Forms(0), form);
    // The lower-case spelling shows that global names are matched without regard to case.
    EXPECT_EQ(FindGlobalComponent(u"customerform"), form);
}

TEST_F(FixtureAppTest, DataModulesJoinTheScreenAndKeepTheirDesignEntries) {
    auto* data = Application->CreateForm<TAppData>();
    ASSERT_EQ(Screen->DataModuleCount(), 1);
    EXPECT_EQ(Screen->DataModules(0), data);
    // A data module doesn't take the place of the main form, even when it is the first thing
    // created.
    EXPECT_EQ(Application->MainForm(), nullptr);
    // With no root given, the part before the dot is found among the global components and the
    // part after it inside that component.
    EXPECT_EQ(FindReference(nullptr, u"AppData.SaveAction"), data->FindComponent(u"SaveAction"));
    rtl::TMemoryStream text;
    WriteComponentText(text, data);
    std::string written(text.Bytes().begin(), text.Bytes().end());
    // The search text includes the line end, so a value such as 1500 wouldn't match. The indent
    // counts too: two spaces for the module's own entries, four for an object inside it.
    EXPECT_NE(written.find("  Height = 150\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("    object SaveAction: TAction\r\n"), std::string::npos) << written;
    // Deleting the module directly also takes it off its owner's list, so TearDown doesn't meet it
    // again.
    delete data;
    EXPECT_EQ(Screen->DataModuleCount(), 0);
}

TEST_F(FixtureAppTest, OnDestroyFiresWhileTheFormIsWholeWhenItsOwnerOrItselfFreesIt) {
    std::vector<UnicodeString> destroyed;
    // The handler copies the pointer f because it runs long after watch has returned. It reads
    // Caption during destruction, which works only while the form's own state is still there.
    auto watch = [&](TCustomForm* f) {
        f->OnDestroy = [&destroyed, f](rtl::TObject*) { destroyed.push_back(f->Caption()); };
    };
    auto* first = Application->CreateForm<TCustomerForm>();
    auto* second = Application->CreateForm<TBaseForm>();
    watch(first);
    watch(second);
    // caFree makes Close destroy the form, so second must not be used after the next line.
    second->OnClose = [](rtl::TObject*, TCloseAction& action) { action = caFree; };
    second->Close();
    EXPECT_EQ(Screen->CustomFormCount(), 1);
    // The remaining form is freed by its owner. The list below therefore has the closed form first
    // and this one second, each exactly once.
    Application->DestroyComponents();
    EXPECT_EQ(destroyed, (std::vector<UnicodeString>{u"Base window", u"Customers"}));
    EXPECT_EQ(Application->MainForm(), nullptr);
}

// Adds nothing to TForm except a class name for which no form resource exists.
class TNoResourceForm : public TForm {
    VCL_DECLARE_CLASS(TNoResourceForm)
  public:
    using TForm::TForm;
};
const TClassInfo& TNoResourceForm::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TNoResourceForm>(u"TNoResourceForm", &TForm::StaticClass());
    return info;
}

TEST_F(FixtureAppTest, AFormWithoutResourcesIsRefusedAndExceptionsAreReportedAsQuestions) {
    try {
        // CreateForm looks for a resource named after the class. If nothing is thrown, FAIL ends
        // the test at once.
        Application->CreateForm<TNoResourceForm>();
        FAIL() << "no error";
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), u"Resource TNoResourceForm not found");
    }
    // The form that failed to load must leave no trace: neither the application nor the screen may
    // still hold it.
    EXPECT_EQ(Application->ComponentCount(), 0);
    EXPECT_EQ(Screen->CustomFormCount(), 0);

    // No call hands this object to Application, yet the question below arrives in it. Being alive
    // is enough for it to record questions in place of a dialog.
    TScriptedQuestionHandler answers;
    Application->SetTitle(u"Fixture");
    Application->HandleException(rtl::Exception(u"Disk full"));
    ASSERT_EQ(answers.Questions().size(), 1u);
    EXPECT_EQ(answers.Questions()[0].Caption, u"Fixture");
    // The exception text "Disk full" gains a full stop, and the application title becomes the
    // caption.
    EXPECT_EQ(answers.Questions()[0].Text, u"Disk full.");
    EXPECT_EQ(answers.Questions()[0].DlgType, mtError);
}

} // namespace

namespace {

// A program's own hint window: its constructor is where it sets itself up.
class TOwnHintWindow : public THintWindow {
    VCL_DECLARE_CLASS(TOwnHintWindow)
  public:
    explicit TOwnHintWindow(TComponent* owner) : THintWindow(owner) {
        Font()->SetName(u"Courier New");
        ++Made;
    }
    // Counts constructions over the whole run and is never reset, so a rise means that a new
    // window was made.
    static inline int Made = 0;
};

const TClassInfo& TOwnHintWindow::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TOwnHintWindow>(u"TOwnHintWindow", &THintWindow::StaticClass());
    return info;
}

// Calls ActivateHint twice at the same point, first letting the handler rewrite the hint and then
// letting it refuse.
TEST(HintWindows, OnShowHintSeesTheControlAndMayChangeOrRefuseTheHint) {
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    // The bar splits the hint: "Name" is the short text for the window, and the rest is the long
    // text that Application reports.
    edit->SetHint(u"Name|The name of the project");
    form.SetShowHint(true);
    std::vector<TControl*> asked;
    bool refuse = false;
    Application->OnShowHint = [&](UnicodeString& text, bool& canShow, THintInfo& info) {
        asked.push_back(info.HintControl);
        EXPECT_EQ(text, u"Name");
        // The proposed position lies 20 pixels below the pointer: 50 + 20 = 70.
        EXPECT_EQ(info.HintPosY, 70);
        text = u"Project name";
        info.HintPosX = 10;
        canShow = !refuse;
    };
    Application->ActivateHint(edit, 100, 50);
    THintWindow* window = Application->HintWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Caption(), u"Project name");
    EXPECT_EQ(window->Left(), 10);
    EXPECT_TRUE(window->Active());
    refuse = true;
    // A refusal also hides the window left open by the first call. The handler is still asked, so
    // asked holds the edit twice.
    Application->ActivateHint(edit, 100, 50);
    EXPECT_FALSE(window->Active());
    EXPECT_EQ(asked, (std::vector<TControl*>{edit, edit}));
    // The handler refers to local variables, so it must be removed from the global Application
    // before they go out of scope.
    Application->OnShowHint = nullptr;
    Application->CancelHint();
}

TEST(Edits, APasswordCharIsStreamedAsOneCharacterAndLeftOutWhenThereIsNone) {
    TForm form(nullptr);
    auto* key = new TEdit(&form);
    key->SetName(u"edKey");
    key->SetParent(&form);
    // Applies a parsed text object straight to the existing edit, with no stream in between.
    FormObjectToComponent(FormObjectFromText("object edKey: TEdit\n  PasswordChar = '*'\nend"),
                          key);
    EXPECT_EQ(key->PasswordChar(), u'*');
    // Looks only for the presence of the property, since the point is whether it is written at
    // all.
    auto hasPasswordChar = [](const TFormObject& object) {
        for (const auto& property : object.Properties)
            if (property.Name == "PasswordChar")
                return true;
        return false;
    };
    EXPECT_TRUE(hasPasswordChar(ComponentToFormObject(key, &form)));
    // Zero means no password character. It is the default, so the property is left out.
    key->SetPasswordChar(0);
    EXPECT_FALSE(hasPasswordChar(ComponentToFormObject(key, &form)));
}

TEST(HintWindows, TheApplicationShowsHintsInAWindowOfItsHintWindowClass) {
    TForm form(nullptr);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetHint(u"Name|The name of the project");
    form.SetShowHint(true);
    std::vector<UnicodeString> hints;
    // OnHint fires when the reported hint changes. Three activations with the same long hint
    // therefore add one entry, and CancelHint adds the empty one.
    Application->OnHint = [&](rtl::TObject*) { hints.push_back(Application->Hint()); };
    Application->SetHintWindowClass(TOwnHintWindow::StaticClass());

    Application->ActivateHint(edit, 100, 50);
    THintWindow* window = Application->HintWindow();
    ASSERT_NE(dynamic_cast<TOwnHintWindow*>(window), nullptr);
    EXPECT_EQ(TOwnHintWindow::Made, 1);
    EXPECT_EQ(window->Font()->Name(), u"Courier New");
    EXPECT_EQ(window->Caption(), u"Name");
    EXPECT_TRUE(window->Active());
    EXPECT_EQ(window->Top(), 70);
    Application->ActivateHint(edit, 100, 50); // the same window again
    EXPECT_EQ(TOwnHintWindow::Made, 1);

    // A control that shows no hints still reports its long hint.
    form.SetShowHint(false);
    Application->ActivateHint(edit, 0, 0);
    EXPECT_FALSE(window->Active());
    Application->CancelHint();
    EXPECT_EQ(hints, (std::vector<UnicodeString>{u"The name of the project", u""}));

    // A class that doesn't descend from THintWindow is refused with an exception.
    EXPECT_THROW(Application->SetHintWindowClass(TForm::StaticClass()), EComponentError);
    // Application outlives this test, so the standard class is put back and the handler removed.
    // The next activation shows that a window of the restored class replaces the old one.
    Application->SetHintWindowClass(THintWindow::StaticClass());
    Application->OnHint = nullptr;
    form.SetShowHint(true);
    Application->ActivateHint(edit, 0, 0);
    EXPECT_EQ(&Application->HintWindow()->ClassType(), &THintWindow::StaticClass());
    Application->CancelHint();
}

} // namespace
