// Forms on Qt's offscreen platform: a form read from its form file gets its widgets when shown;
// clicks and keys reach the handlers with the user's change already in the controls; property
// writes reach the widgets; resizing lays the controls out; freeing is clean.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "QtTestForm_support.h"
#include "common/TestSupport.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComponentStream.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/qt/QtScreen.h"

using namespace vcl;
using qttest::TQtTestForm;

namespace {

// Reads the form file from the source tree at run time, so a test can alter the text before it is
// parsed.
std::string FormText() {
    return testsupport::ReadText(testsupport::SourcePath("tests/platform/vcl/qt/QtTestForm.dfm"));
}

// Registers the classes before parsing, since the text names them only by string. Tests call this
// repeatedly in one process, so registering a class again has to be harmless. A read error passes
// through to the caller.
void ReadFormText(const std::string& text, TComponent* into,
                  const TComponentReader& reader = TComponentReader()) {
    RegisterStandardClasses();
    RegisterClass(TQtTestForm::StaticClass());
    rtl::TMemoryStream s(rtl::TBytes(text.begin(), text.end()));
    reader.ReadRootComponentText(s, into);
}

// Gives a component's state as text, so two states or two forms can be compared with one string
// comparison.
std::string WrittenText(TComponent* c) {
    rtl::TMemoryStream s;
    WriteComponentText(s, c);
    rtl::TBytes b = s.TakeBytes();
    return std::string(b.begin(), b.end());
}

// Null when the control has no widget yet or has one of another Qt class, so a non-null result
// also proves the widget's type.
template <class W> W* WidgetAs(TControl* control) {
    return qobject_cast<W*>(qt::WidgetOf(*control));
}

void SaveScreenshot(QWidget* widget, const QString& name) {
    QDir().mkpath(VP_SCREENSHOTS);
    widget->grab().save(QStringLiteral(VP_SCREENSHOTS "/") + name + ".png");
}

class QtFormsTest : public testing::Test {
  protected:
    // The form is filled from its file but not shown, so a test can still change controls before
    // their widgets exist.
    void SetUp() override {
        qt::InstallScreen();
        form = std::make_unique<TQtTestForm>(nullptr);
        ReadFormText(FormText(), form.get());
    }
    // The form goes first, while the screen that serves its widgets is still installed. Resetting
    // an already empty pointer does nothing, so a test may free the form itself.
    void TearDown() override {
        form.reset();
        qt::UninstallScreen();
    }
    std::unique_ptr<TQtTestForm> form;
};

TEST_F(QtFormsTest, ShowingMakesEveryControlsWidgetInsideItsParentsWidget) {
    // Reading the file alone makes no widget; Show does.
    EXPECT_EQ(qt::WidgetOf(*form), nullptr);
    form->Show();
    QWidget* frame = qt::WidgetOf(*form);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), "Test form");
    auto* ok = WidgetAs<QPushButton>(form->Find<TButton>(u"OkButton"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->parentWidget(), qt::WidgetOf(*form->Find<TPanel>(u"ClientPanel")));
    // Relative to the client panel's widget, not to the window.
    EXPECT_EQ(ok->geometry(), QRect(236, 166, 75, 25));
    EXPECT_EQ(WidgetAs<QLabel>(form->Find<TLabel>(u"NameLabel"))->text(), "Name");
    EXPECT_EQ(WidgetAs<QLineEdit>(form->Find<TEdit>(u"NameEdit"))->text(), "Name");
    auto* choice = WidgetAs<QComboBox>(form->Find<TComboBox>(u"ChoiceBox"));
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->count(), 3);
    EXPECT_EQ(choice->itemText(2), "Three");
    EXPECT_FALSE(choice->isEditable());
    // "MS Sans Serif" is shown in the metric-equal Liberation Sans, 11 pixels high.
    EXPECT_EQ(ok->font().family(), "Liberation Sans");
    EXPECT_EQ(ok->font().pixelSize(), 11);
    auto* bar = frame->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions()[0]->text(), "&File");
    // Lets the event loop run for a moment, so pending layout and painting are done before the
    // picture is taken.
    QTest::qWait(50);
    SaveScreenshot(frame, "QtTestForm");
}

TEST_F(QtFormsTest, UserChangesAreInTheControlsBeforeTheirEventsFire) {
    form->Show();
    QTest::mouseClick(WidgetAs<QPushButton>(form->Find<TButton>(u"OkButton")), Qt::LeftButton);
    EXPECT_EQ(form->OkClicks, 1);

    auto* agree = form->Find<TCheckBox>(u"AgreeBox");
    // Four pixels from the left edge at half height, which hits the check mark. The default click
    // position is the widget's centre, which can lie beyond the caption, where a QCheckBox ignores
    // clicks.
    QPoint box(4, agree->Height() / 2);
    QTest::mouseClick(WidgetAs<QCheckBox>(agree), Qt::LeftButton, {}, box);
    QTest::mouseClick(WidgetAs<QCheckBox>(agree), Qt::LeftButton, {}, box);
    // The handler records the state it sees while it runs. Were the event fired before the control
    // took over the change, the list would be false, true.
    EXPECT_EQ(form->CheckedAtClick, (std::vector<bool>{true, false}));
    EXPECT_FALSE(agree->Checked());

    auto* choice = form->Find<TComboBox>(u"ChoiceBox");
    // Nothing is selected at first, so the first Down goes to index 0 and the second to index 1,
    // with one change event each.
    QTest::keyClick(WidgetAs<QComboBox>(choice), Qt::Key_Down);
    QTest::keyClick(WidgetAs<QComboBox>(choice), Qt::Key_Down);
    EXPECT_EQ(form->IndexAtChange, (std::vector<int>{0, 1}));
    EXPECT_EQ(choice->ItemIndex(), 1);

    auto* name = form->Find<TEdit>(u"NameEdit");
    QTest::keyClicks(WidgetAs<QLineEdit>(name), "d");
    // The typed letter lands behind the file's text "Name", so the cursor starts at the end.
    EXPECT_EQ(name->Text(), u"Named");

    // Enter presses the default button wherever the focus is on the form.
    QTest::keyClick(WidgetAs<QLineEdit>(name), Qt::Key_Return);
    // One click came from the mouse above, the second from Enter.
    EXPECT_EQ(form->OkClicks, 2);
}

TEST_F(QtFormsTest, PropertyWritesReachTheWidgets) {
    form->Show();
    auto* ok = form->Find<TButton>(u"OkButton");
    // As a language switch assigns a translation.
    SetStrProp(ok, u"Caption", u"Fertig");
    EXPECT_EQ(WidgetAs<QPushButton>(ok)->text(), "Fertig");
    SetStrProp(form.get(), u"Caption", u"Testformular");
    EXPECT_EQ(qt::WidgetOf(*form)->windowTitle(), "Testformular");
    ok->SetEnabled(false);
    EXPECT_FALSE(WidgetAs<QPushButton>(ok)->isEnabled());
    ok->SetVisible(false);
    EXPECT_FALSE(WidgetAs<QPushButton>(ok)->isVisible());
    // The style is set on the font object, not on the button, so the change has to travel from the
    // font to its control and on to the widget.
    ok->Font()->SetStyle(TFontStyles{fsBold});
    EXPECT_TRUE(WidgetAs<QPushButton>(ok)->font().bold());
    auto* choice = form->Find<TComboBox>(u"ChoiceBox");
    // The file supplies three entries, so index 3 is valid only after this Add.
    choice->Items()->Add(u"Four");
    choice->SetItemIndex(3);
    EXPECT_EQ(WidgetAs<QComboBox>(choice)->currentText(), "Four");
    form->Find<TCheckBox>(u"AgreeBox")->SetChecked(true);
    EXPECT_TRUE(WidgetAs<QCheckBox>(form->Find<TCheckBox>(u"AgreeBox"))->isChecked());
    // The hint belongs to the button but ShowHint is set on the form; the tool tip is checked once
    // both are in place.
    ok->SetHint(u"Closes the form");
    form->SetShowHint(true);
    ok->SetVisible(true);
    EXPECT_EQ(WidgetAs<QPushButton>(ok)->toolTip(), "Closes the form");
}

TEST_F(QtFormsTest, ResizingKeepsAlignmentAndAnchors) {
    form->Show();
    QWidget* frame = qt::WidgetOf(*form);
    // The frame's height includes the menu bar, while the form's client height in the file is 240.
    // The difference is the bar's height, which depends on font and style and so is measured, not
    // assumed.
    int menuHeight = frame->height() - 240;
    frame->resize(400, 300 + menuHeight);
    // Gives the event loop time to deliver what the resize left pending.
    QTest::qWait(10);
    EXPECT_EQ(form->ClientWidth(), 400);
    EXPECT_EQ(form->ClientHeight(), 300);
    auto* top = form->Find<TPanel>(u"TopPanel");
    auto* client = form->Find<TPanel>(u"ClientPanel");
    auto* inner = form->Find<TPanel>(u"InnerPanel");
    // Aligned to the top, the panel takes the full new width and keeps its height of 41.
    EXPECT_EQ(QRect(top->Left(), top->Top(), top->Width(), top->Height()), QRect(0, 0, 400, 41));
    // The client panel gets what the top panel leaves: 300 - 41 = 259 pixels of height, starting
    // at 41.
    EXPECT_EQ(QRect(client->Left(), client->Top(), client->Width(), client->Height()),
              QRect(0, 41, 400, 259));
    // Aligned right inside the top panel, it follows the panel's right edge.
    EXPECT_EQ(inner->Left(), 299);
    // One pixel of the outer panel's border stays free on each side: 299 + 100 = 399 of 400
    // across, and 41 - 2 = 39 down.
    EXPECT_EQ(qt::WidgetOf(*inner)->geometry(), QRect(299, 1, 100, 39));
    auto* ok = form->Find<TButton>(u"OkButton");
    // Anchored right and bottom, the button moves by the growth of 80 and 60 pixels, from 236, 166
    // to 316, 226, and keeps its size.
    EXPECT_EQ(qt::WidgetOf(*ok)->geometry(), QRect(316, 226, 75, 25));
    auto* name = form->Find<TEdit>(u"NameEdit");
    // Anchored on both sides, the edit keeps its left edge and stretches by the 80 pixels, from
    // 263 to 343.
    EXPECT_EQ(qt::WidgetOf(*name)->geometry(), QRect(48, 64, 343, 21));
    // And back, by the property table.
    SetOrdProp(form.get(), u"ClientWidth", 320);
    SetOrdProp(form.get(), u"ClientHeight", 240);
    // The old positions must come back exactly; a rounding or accumulating error in the anchor
    // arithmetic would show here.
    EXPECT_EQ(qt::WidgetOf(*ok)->geometry(), QRect(236, 166, 75, 25));
    EXPECT_EQ(name->Width(), 263);
}

// Every property of the file as the component holds it, by its path ("OkButton.Caption").
void ExpectHoldsFile(TComponent* root, const TFormObject& object, TComponent* component) {
    // Checks the object's own properties first, then calls itself for each child object.
    for (const TFormProperty& p : object.Properties) {
        UnicodeString name = rtl::Utf8ToUnicode(p.Name);
        if (name == u"TextHeight") // an entry of the form's own, not a property
            continue;
        // The file stores an event as the name of its handler, so names are compared here, not
        // values. Whatever begins with "On" is taken for an event.
        if (name.starts_with(u"On")) {
            EXPECT_EQ(GetMethodProp(component, name), rtl::Utf8ToUnicode(p.Value.Bytes)) << p.Name;
            continue;
        }
        // A component that is not a control has no bounds. Its Left and Top are packed into
        // DesignInfo, Left in the low 16 bits and Top in the high ones: 0x00300018 means Left 24,
        // Top 48. The int16_t casts bring back negative positions.
        if (!dynamic_cast<TControl*>(component) && (name == u"Left" || name == u"Top")) {
            int32_t info = component->DesignInfo();
            EXPECT_EQ(name == u"Left" ? int16_t(info & 0xFFFF) : int16_t(info >> 16),
                      p.Value.AsInteger());
            continue;
        }
        // An exception is turned into a failure for this one property, so the rest are still
        // checked.
        try {
            EXPECT_EQ(GetPropValue(component, name, root), p.Value)
                << rtl::UnicodeToUtf8(component->Name()) << "." << p.Name;
        } catch (const rtl::Exception& e) {
            ADD_FAILURE() << rtl::UnicodeToUtf8(component->Name()) << "." << p.Name << ": "
                          << e.what();
        }
    }
    for (const TFormObject& child : object.Children) {
        // Looked up from the root and not from the parent, since the root owns the components at
        // every depth of the file.
        TComponent* c = root->FindComponent(rtl::Utf8ToUnicode(child.Header.ObjectName));
        // A missing child ends only this level of the recursion; the caller goes on with its next
        // object.
        ASSERT_NE(c, nullptr) << child.Header.ObjectName;
        ExpectHoldsFile(root, child, c);
    }
}

TEST_F(QtFormsTest, ResizingAndPaintingRunTheFormsEventsAndASecretsEditHidesItsText) {
    std::vector<int> widths;
    int paints = 0;
    // The handlers hold references to this test's local variables, while the form lives on until
    // TearDown. They must therefore be cleared before the test returns.
    form->OnResize = [&](rtl::TObject*) { widths.push_back(form->ClientWidth()); };
    form->OnPaint = [&](rtl::TObject*) { ++paints; };
    auto* name = form->Find<TEdit>(u"NameEdit");
    name->SetPasswordChar(u'*');
    form->Show();
    QWidget* frame = qt::WidgetOf(*form);
    frame->resize(400, frame->height());
    QTest::qWait(10);
    // repaint paints at once, whereas update would only queue a paint event.
    frame->repaint();
    // How often the handler runs is left open, but back() needs at least one entry, hence the
    // assertion.
    ASSERT_FALSE(widths.empty());
    EXPECT_EQ(widths.back(), 400); // the new size is the form's when its handler runs
    EXPECT_GT(paints, 0);
    EXPECT_EQ(WidgetAs<QLineEdit>(name)->echoMode(), QLineEdit::Password);
    name->SetPasswordChar(0);
    EXPECT_EQ(WidgetAs<QLineEdit>(name)->echoMode(), QLineEdit::Normal);
    form->OnResize = nullptr;
    form->OnPaint = nullptr;
}

TEST_F(QtFormsTest, CheckingARadioButtonShowsItsSiblingsUnchecked) {
    // The form owns the new button and frees it, so the test does not delete it. SetParent is what
    // places it on the form.
    auto* up = new TRadioButton(form.get());
    up->SetParent(form.get());
    up->SetBounds(8, 150, 60, 17);
    auto* down = new TRadioButton(form.get());
    down->SetParent(form.get());
    down->SetBounds(80, 150, 60, 17);
    // Checked before any widget exists, so the state has to be carried over when Show makes the
    // widget.
    up->SetChecked(true);
    form->Show();
    EXPECT_TRUE(WidgetAs<QRadioButton>(up)->isChecked());
    // Both buttons share a parent and so form one group. Checking one must clear the other in the
    // control as well as in its widget.
    down->SetChecked(true);
    EXPECT_FALSE(up->Checked());
    EXPECT_FALSE(WidgetAs<QRadioButton>(up)->isChecked());
    EXPECT_TRUE(WidgetAs<QRadioButton>(down)->isChecked());
}

TEST_F(QtFormsTest, FileLiveFormFormObjectAndNewFormKeepEveryProperty) {
    // Taken before Show, as the reference for both comparisons below.
    std::string written = WrittenText(form.get());
    form->Show();
    TFormObject file = FormObjectFromText(FormText());
    ExpectHoldsFile(form.get(), file, form.get());
    // Showing changes nothing but the form's visibility.
    form->SetVisible(false);
    EXPECT_EQ(WrittenText(form.get()), written);
    TFormObject object = ComponentToFormObject(form.get());
    // Filled from the form object alone, never from the file, so whatever that conversion loses is
    // missing here.
    TQtTestForm again(nullptr);
    FormObjectToComponent(object, &again);
    EXPECT_EQ(WrittenText(&again), written);
    ExpectHoldsFile(&again, file, &again);
}

TEST_F(QtFormsTest, MenuItemsAndActionsRunTheirHandlers) {
    form->Show();
    auto* bar = qt::WidgetOf(*form)->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QMenu* file = bar->actions()[0]->menu();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->actions().size(), 1);
    QAction* quit = file->actions()[0];
    // The shortcut is only compared; trigger then runs the action without any key press.
    EXPECT_EQ(quit->shortcut(), QKeySequence("Ctrl+Q"));
    quit->trigger();
    EXPECT_EQ(form->Quits, 1);
    // A caption changed on the menu item shows once the event loop has run.
    form->Find<TMenuItem>(u"FileItem")->SetCaption(u"&Datei");
    QTest::qWait(10);
    // Looked up again, so the check does not rely on the old menu bar having outlived the update.
    bar = qt::WidgetOf(*form)->findChild<QMenuBar*>();
    EXPECT_EQ(bar->actions()[0]->text(), "&Datei");
}

TEST_F(QtFormsTest, AHandlersExceptionIsShownAndTheFormGoesOn) {
    // Answers the error message with OK from a script, so no dialog waits for a user.
    TScriptedQuestionHandler answers({mrOk});
    form->Show();
    form->RaiseOnOk = true;
    auto* ok = WidgetAs<QPushButton>(form->Find<TButton>(u"OkButton"));
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_EQ(answers.Questions().size(), 1u);
    // The handler raises "Disk full"; the full stop is added on the way to the message.
    EXPECT_EQ(answers.Questions()[0].Text, u"Disk full.");
    EXPECT_EQ(answers.Questions()[0].DlgType, mtError);
    form->RaiseOnOk = false;
    QTest::mouseClick(ok, Qt::LeftButton);
    // The handler counts before it raises, so the failed click is included.
    EXPECT_EQ(form->OkClicks, 2);
}

TEST_F(QtFormsTest, ShowModalAnswersTheModalResultOfTheButtonPressed) {
    auto* ok = form->Find<TButton>(u"OkButton");
    ok->SetModalResult(mrOk);
    // ShowModal returns only when the form closes, so the click has to be queued beforehand. The
    // timer fires inside the modal event loop.
    QTimer::singleShot(0, [&] { QTest::mouseClick(WidgetAs<QPushButton>(ok), Qt::LeftButton); });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_FALSE(form->Visible());
    // The form is hidden, not freed, so its widget still exists and the form can be shown again.
    EXPECT_FALSE(qt::WidgetOf(*form)->isVisible());
    // Closing the window answers Cancel.
    QTimer::singleShot(0, [&] { qt::WidgetOf(*form)->close(); });
    // The second run must not return the mrOk left from the first.
    EXPECT_EQ(form->ShowModal(), mrCancel);
}

TEST_F(QtFormsTest, ControlsFreedWhileShownTakeTheirWidgetsAlong) {
    form->Show();
    // A QPointer turns null by itself when its widget is destroyed, so it can be asked afterwards
    // without touching freed memory.
    QPointer<QWidget> okWidget = qt::WidgetOf(*form->Find<TButton>(u"OkButton"));
    QPointer<QWidget> clientWidget = qt::WidgetOf(*form->Find<TPanel>(u"ClientPanel"));
    // Deleting the panel takes the button on it along, although the test deletes only the panel.
    delete form->Find<TPanel>(u"ClientPanel");
    EXPECT_TRUE(okWidget.isNull());
    EXPECT_TRUE(clientWidget.isNull());
    EXPECT_EQ(form->FindComponent(u"OkButton"), nullptr);
    // A control moved to another parent moves its widget along.
    auto* inner = form->Find<TPanel>(u"InnerPanel");
    inner->SetParent(form.get());
    // Controls directly on a form live in its client widget, so that is the parent to expect.
    EXPECT_EQ(qt::WidgetOf(*inner)->parentWidget(), qt::ClientWidgetOf(*form));
    QPointer<QWidget> frame = qt::WidgetOf(*form);
    form.reset();
    EXPECT_TRUE(frame.isNull());
}

// ---- Reading errors of a window's form file

struct TReadErrorCase {
    // The first occurrence of from in the form's text is replaced by to; message is the complete
    // error text expected.
    const char* from;
    const char* to;
    const char16_t* message;
};

class FormEventsTest : public testing::TestWithParam<TReadErrorCase> {};

TEST_P(FormEventsTest, AReadErrorNamesItsPathAndLeavesNothingBehind) {
    std::string text = FormText();
    size_t at = text.find(GetParam().from);
    // Fails plainly if the form file no longer contains the text, instead of reading an unaltered
    // form.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, strlen(GetParam().from), GetParam().to);
    TQtTestForm form(nullptr);
    try {
        ReadFormText(text, &form);
        FAIL() << "read";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), GetParam().message);
    }
    // Components made before the error must be gone again, including those read without trouble.
    EXPECT_EQ(form.ComponentCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormEventsTest,
    testing::Values(
        TReadErrorCase{"OnClick = OkButtonClick", "OnClick = OkClick",
                       u"Error reading QtTestForm.ClientPanel.OkButton.OnClick: Method OkClick "
                       u"not found"},
        TReadErrorCase{"object AgreeBox: TCheckBox", "object AgreeBox: TNoSuchBox",
                       u"Error reading QtTestForm.ClientPanel.AgreeBox: Class TNoSuchBox not "
                       u"found"},
        TReadErrorCase{"      Caption = 'I agree'", "      Caption2 = 'I agree'",
                       u"Error reading QtTestForm.ClientPanel.AgreeBox.Caption2: Property "
                       u"Caption2 does not exist"}));

TEST(FormEventsOptionTest, FormsShownWithoutTheirCodeLeaveUnboundEventsUnassigned) {
    std::string text = FormText();
    // 23 is the length of the text replaced. The same change makes the read fail in the first case
    // above.
    text.replace(text.find("OnClick = OkButtonClick"), 23, "OnClick = OkClick");
    TQtTestForm form(nullptr);
    TComponentReader reader;
    reader.LeaveUnboundEvents = true;
    ReadFormText(text, &form, reader);
    auto* ok = form.Find<TButton>(u"OkButton");
    // The event cannot be called, yet it keeps the handler's name from the file.
    EXPECT_FALSE(ok->OnClick);
    EXPECT_EQ(ok->OnClick.HandlerName(), u"OkClick");
}

} // namespace
