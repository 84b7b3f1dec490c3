// The controls beyond the standard ones on Qt's offscreen platform: a user's click on a speed
// button, a radio group, a check list or a tree node is in the control before its event runs,
// a form that previews keys sees them first, a popup menu's item runs its handler, the page
// control switches its sheets and the hint window shows the short hint.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

#include "common/TestSupport.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/CheckLst.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ComponentStream.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/qt/QtScreen.h"

using namespace vcl;

namespace {

// Loads a form from its text form file and drives its Qt widgets with simulated input, checking
// that the framework's controls and the widgets agree. Input goes to the widget, from there into
// the control, and then to a handler of this form, which appends a line to Events. Each handler
// reads the control's state at that moment, so the recorded text shows whether the control was
// updated before its event ran. Tests compare the whole of Events, which catches missing, extra
// and misordered events alike. The form must be loaded, its tree filled and its window shown
// before a test touches a widget.
class TQtControlsForm : public TForm {
    VCL_DECLARE_CLASS(TQtControlsForm)
  public:
    explicit TQtControlsForm(TComponent* owner) : TForm(owner) {}
    std::vector<std::string> Events;

    void StyleButtonClick(rtl::TObject* sender) {
        auto* b = static_cast<TSpeedButton*>(sender);
        Events.push_back(rtl::UnicodeToUtf8(b->Name()) + (b->Down() ? " down" : " up"));
    }
    void KindGroupClick(rtl::TObject* sender) {
        Events.push_back("kind " + std::to_string(static_cast<TRadioGroup*>(sender)->ItemIndex()));
    }
    void LanguageListClickCheck(rtl::TObject* sender) {
        auto* list = static_cast<TCheckListBox*>(sender);
        std::string states;
        // Writes one character per item in list order, so three items with only the second checked
        // give "-x-".
        for (int i = 0; i < list->Items()->Count(); ++i)
            states += list->Checked(i) ? 'x' : '-';
        Events.push_back("languages " + states);
    }
    void LocaleTreeChange(rtl::TObject* sender, TTreeNode* node) {
        auto* tree = static_cast<TTreeView*>(sender);
        // The node may be null, which is written as "-". The comparison with Selected() records
        // whether the tree had already moved its selection when the event ran.
        Events.push_back("tree " + rtl::UnicodeToUtf8(node ? node->Text() : u"-") +
                         (tree->Selected() == node ? " selected" : " not selected"));
    }
    void FormKeyDown(rtl::TObject*, uint16_t& key, TShiftState) {
        Events.push_back("form key " + std::to_string(key));
    }
    void NameEditKeyDown(rtl::TObject*, uint16_t& key, TShiftState) {
        Events.push_back("edit key " + std::to_string(key));
    }
    void EditMenuPopup(rtl::TObject* sender) {
        auto* menu = static_cast<TPopupMenu*>(sender);
        // PopupComponent is the control the menu was opened for, and it has to be set before this
        // event runs.
        Events.push_back("popup for " + rtl::UnicodeToUtf8(menu->PopupComponent()->Name()));
    }
    void ClearItemClick(rtl::TObject*) {
        // The text is cleared through the control, so the popup test can check that the change
        // also reaches the line edit.
        Find<TEdit>(u"NameEdit")->SetText(u"");
        Events.push_back("clear");
    }

    // Throws for a name that is missing or belongs to another class and so never returns null.
    // Callers can use the result directly, and a mismatch with the form file ends the test with an
    // error.
    template <class T> T* Find(std::u16string_view name) {
        auto* c = dynamic_cast<T*>(FindComponent(name));
        if (!c)
            throw std::runtime_error("no such component");
        return c;
    }
};

// Gives the handlers the names by which the form file refers to them. A handler missing from this
// list cannot be bound when the form is read, so a new one needs its entry here under the same
// spelling. The info is built once, on the first call.
const TClassInfo& TQtControlsForm::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TQtControlsForm>(u"TQtControlsForm", &TForm::StaticClass())
            .Method(u"StyleButtonClick", &TQtControlsForm::StyleButtonClick)
            .Method(u"KindGroupClick", &TQtControlsForm::KindGroupClick)
            .Method(u"LanguageListClickCheck", &TQtControlsForm::LanguageListClickCheck)
            .Method(u"LocaleTreeChange", &TQtControlsForm::LocaleTreeChange)
            .Method(u"FormKeyDown", &TQtControlsForm::FormKeyDown)
            .Method(u"NameEditKeyDown", &TQtControlsForm::NameEditKeyDown)
            .Method(u"EditMenuPopup", &TQtControlsForm::EditMenuPopup)
            .Method(u"ClearItemClick", &TQtControlsForm::ClearItemClick);
    return info;
}

// Gives null when the control's widget is not a W, so a test that asserts on the result also
// checks which Qt class stands behind the control.
template <class W> W* WidgetAs(TControl* control) {
    return qobject_cast<W*>(qt::WidgetOf(*control));
}

class QtComCtrlsTest : public testing::Test {
  protected:
    void SetUp() override {
        // The classes are registered before the form is read, since the text names its controls by
        // class.
        RegisterStandardClasses();
        RegisterClass(TQtControlsForm::StaticClass());
        qt::InstallScreen();
        form = std::make_unique<TQtControlsForm>(nullptr);
        std::string text = testsupport::ReadText(
            testsupport::SourcePath("tests/platform/vcl/qt/QtControlsForm.dfm"));
        rtl::TMemoryStream s(rtl::TBytes(text.begin(), text.end()));
        // Fills the form that already exists instead of making a new one, so the fixture keeps
        // ownership through its unique_ptr.
        TComponentReader().ReadRootComponentText(s, form.get());
        auto* tree = form->Find<TTreeView>(u"LocaleTree");
        // The tests rely on this order: German is top-level node 0 with Germany as child 0 and
        // Austria as child 1, and Japanese is top-level node 1.
        TTreeNode* german = tree->Items()->AddChild(nullptr, u"German");
        tree->Items()->AddChild(german, u"German (Germany)");
        tree->Items()->AddChild(german, u"German (Austria)");
        tree->Items()->AddChild(nullptr, u"Japanese");
        // German is opened so that its children have a place on the screen; the click test needs
        // the rectangle of the Austria row.
        german->Expand(false);
        form->Show();
    }
    void TearDown() override {
        // The form and its widgets are destroyed before the screen is removed.
        form.reset();
        qt::UninstallScreen();
    }
    std::unique_ptr<TQtControlsForm> form;
};

TEST_F(QtComCtrlsTest, TheControlsShowTheirState) {
    EXPECT_EQ(WidgetAs<QToolButton>(form->Find<TSpeedButton>(u"BoldButton"))->text(), "B");
    auto* group = WidgetAs<QGroupBox>(form->Find<TRadioGroup>(u"KindGroup"));
    ASSERT_NE(group, nullptr);
    QList<QRadioButton*> radios = group->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 3);
    // Two columns: "TMX" starts the second one.
    EXPECT_GT(radios[2]->x(), radios[0]->x());
    // Three buttons in two columns fill the first column with buttons 0 and 1. Button 2 is
    // therefore level with button 0 and to its right.
    EXPECT_EQ(radios[2]->y(), radios[0]->y());
    auto* list = WidgetAs<QListWidget>(form->Find<TCheckListBox>(u"LanguageList"));
    ASSERT_EQ(list->count(), 3);
    EXPECT_TRUE(list->item(0)->flags() & Qt::ItemIsUserCheckable);
    auto* tree = WidgetAs<QTreeWidget>(form->Find<TTreeView>(u"LocaleTree"));
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    EXPECT_EQ(WidgetAs<QProgressBar>(form->Find<TProgressBar>(u"Progress"))->value(), 40);
    // The tab bar is not a control of its own, so it is looked up among the children of the page
    // control's widget.
    auto* tabs = qt::WidgetOf(*form->Find<TPageControl>(u"Pages"))->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), "Advanced");
    EXPECT_TRUE(qt::WidgetOf(*form->Find<TTabSheet>(u"GeneralSheet"))->isVisible());
    EXPECT_FALSE(qt::WidgetOf(*form->Find<TTabSheet>(u"AdvancedSheet"))->isVisible());
    QList<QLabel*> panels =
        qt::WidgetOf(*form->Find<TStatusBar>(u"Status"))->findChildren<QLabel*>();
    ASSERT_EQ(panels.size(), 3);
    EXPECT_EQ(panels[1]->text(), "Ready");
    EXPECT_EQ(panels[2]->width(), 200); // the last panel takes the rest of the bar

    // Changes of the state reach the widgets.
    form->Find<TProgressBar>(u"Progress")->StepIt();
    EXPECT_EQ(WidgetAs<QProgressBar>(form->Find<TProgressBar>(u"Progress"))->value(), 50);
    form->Find<TStatusBar>(u"Status")->Panel(1)->SetText(u"Saving");
    EXPECT_EQ(panels[1]->text(), "Saving");
    form->Find<TTreeView>(u"LocaleTree")->Items()->AddChild(nullptr, u"French");
    EXPECT_EQ(tree->topLevelItemCount(), 3);

    // Runs the event loop for 50 ms so that pending layout and painting are done before the
    // picture is taken. The folder is created first because save() does not create one.
    QTest::qWait(50);
    QDir().mkpath(VP_SCREENSHOTS);
    qt::WidgetOf(*form)->grab().save(QStringLiteral(VP_SCREENSHOTS "/QtControlsForm.png"));
}

TEST_F(QtComCtrlsTest, AnOwnerDrawnPanelIsPaintedByOnDrawPanel) {
    auto* bar = form->Find<TStatusBar>(u"Status");
    std::vector<TRect> rects;
    // The handler paints on the bar's own canvas, so the rectangle it receives is in the
    // coordinates of the whole bar and not of the panel.
    bar->OnDrawPanel = [&](TStatusBar* statusBar, TStatusPanel* panel, const TRect& rect) {
        EXPECT_EQ(panel->Index(), 1);
        rects.push_back(rect);
        statusBar->Canvas().Brush().Color = clRed;
        statusBar->Canvas().FillRect(rect);
    };
    bar->Panel(1)->SetStyle(psOwnerDraw);
    // grab() renders the widget at once, which makes the bar call the handler without waiting for
    // the event loop.
    QImage shot = qt::WidgetOf(*bar)->grab().toImage();
    ASSERT_FALSE(rects.empty());
    // Painting may happen more than once, so only the last rectangle is compared. It runs from x
    // 101 to 299: the pixel at 150 lies inside and must be red, while the one at 50 belongs to the
    // panel before it and must not be.
    EXPECT_EQ(rects.back(), Rect(101, 1, 299, bar->Height() - 1));
    EXPECT_EQ(shot.pixelColor(150, bar->Height() / 2), QColor(255, 0, 0));
    EXPECT_NE(shot.pixelColor(50, bar->Height() / 2), QColor(255, 0, 0));
}

TEST_F(QtComCtrlsTest, ClicksAreInTheControlsBeforeTheirEventsRun) {
    QTest::mouseClick(WidgetAs<QToolButton>(form->Find<TSpeedButton>(u"BoldButton")),
                      Qt::LeftButton);
    QTest::mouseClick(WidgetAs<QToolButton>(form->Find<TSpeedButton>(u"ItalicButton")),
                      Qt::LeftButton);
    // Without AllowAllUp the down button stays down.
    QTest::mouseClick(WidgetAs<QToolButton>(form->Find<TSpeedButton>(u"ItalicButton")),
                      Qt::LeftButton);
    // Pressing Italic released Bold, yet Events below holds no "BoldButton up": only the clicked
    // button gets the event. The second click on Italic changes nothing but still runs it.
    EXPECT_FALSE(form->Find<TSpeedButton>(u"BoldButton")->Down());
    EXPECT_TRUE(WidgetAs<QToolButton>(form->Find<TSpeedButton>(u"ItalicButton"))->isChecked());

    auto* group = WidgetAs<QGroupBox>(form->Find<TRadioGroup>(u"KindGroup"));
    QList<QRadioButton*> radios = group->findChildren<QRadioButton*>();
    // Qt accepts a click on a radio button only over its indicator and label. The point is near
    // the left edge because the middle of a wide button may lie beyond its text.
    QTest::mouseClick(radios[1], Qt::LeftButton, {}, QPoint(6, radios[1]->height() / 2));
    EXPECT_TRUE(radios[1]->isChecked());

    auto* list = WidgetAs<QListWidget>(form->Find<TCheckListBox>(u"LanguageList"));
    list->item(1)->setCheckState(Qt::Checked); // as the user's click on the box does

    auto* tree = WidgetAs<QTreeWidget>(form->Find<TTreeView>(u"LocaleTree"));
    QTreeWidgetItem* austria = tree->topLevelItem(0)->child(1);
    // visualItemRect() gives viewport coordinates, so the click is sent to the viewport and not to
    // the tree widget around it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(austria).center());

    EXPECT_EQ(form->Events, (std::vector<std::string>{
                                "BoldButton down", "ItalicButton down", "ItalicButton down",
                                "kind 1", "languages -x-", "tree German (Austria) selected"}));
}

TEST_F(QtComCtrlsTest, TheFormSeesKeysBeforeTheFocusedControl) {
    auto* edit = WidgetAs<QLineEdit>(form->Find<TEdit>(u"NameEdit"));
    // A widget has keyboard focus only inside the active window, so the window is activated before
    // setFocus().
    QApplication::setActiveWindow(qt::WidgetOf(*form));
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_F5);
    // F5 reaches both handlers as key code 116, first the form's and then the edit's.
    EXPECT_EQ(form->Events, (std::vector<std::string>{"form key 116", "edit key 116"}));
}

TEST_F(QtComCtrlsTest, TheFormSeesAGridsKeysFirstToo) {
    // The form owns the grid and frees it in TearDown, so the test does not delete it.
    auto* grid = new TStringGrid(form.get());
    grid->SetBounds(8, 310, 200, 30);
    grid->SetParent(form.get());
    QWidget* widget = qt::WidgetOf(*grid);
    ASSERT_NE(widget, nullptr);
    QApplication::setActiveWindow(qt::WidgetOf(*form));
    widget->setFocus();
    ASSERT_TRUE(widget->hasFocus());
    int row = grid->Row();
    QTest::keyClick(widget, Qt::Key_Down);
    // The grid has no key handler that writes to Events, so the form's line is the only one.
    EXPECT_EQ(form->Events, (std::vector<std::string>{"form key 40"}));
    EXPECT_EQ(grid->Row(), row + 1); // the form left the key to the grid
}

TEST_F(QtComCtrlsTest, APopupMenusItemRunsItsHandler) {
    auto* edit = WidgetAs<QLineEdit>(form->Find<TEdit>(u"NameEdit"));
    // The menu runs its own loop: its first item is chosen once it shows, and a menu that
    // would stay open is closed after five seconds.
    auto* poll = new QTimer;
    // The count is held through a shared pointer because the lambda captures by value and could
    // not change a plain copy.
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Only ticks without a popup are counted. At 20 ms each, the 250th comes after five
        // seconds and falls through with a null menu, so the timer still stops.
        if (!menu && ++*tries < 250)
            return;
        poll->stop();
        // The timer is deleted later, since this code runs inside its own timeout signal.
        poll->deleteLater();
        if (menu && !menu->actions().isEmpty())
            menu->actions().first()->trigger();
        // Triggering the action runs its handler but does not close the menu. Closing it ends the
        // menu's loop, which lets sendEvent below return.
        if (menu)
            menu->close();
    });
    poll->start(20);
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5),
                              edit->mapToGlobal(QPoint(5, 5)));
    // sendEvent does not return until the menu has closed, so the polling timer has to be running
    // by now.
    QApplication::sendEvent(edit, &request);
    EXPECT_EQ(form->Events, (std::vector<std::string>{"popup for NameEdit", "clear"}));
    EXPECT_EQ(form->Find<TEdit>(u"NameEdit")->Text(), u"");
    EXPECT_EQ(edit->text(), "");
}

TEST_F(QtComCtrlsTest, ATabClickShowsItsSheet) {
    auto* pages = form->Find<TPageControl>(u"Pages");
    int changes = 0;
    // Adds one only if the new page is already active when the event runs. A total of 1 thus means
    // exactly one event that saw page 1.
    pages->OnChange = [&](rtl::TObject*) { changes += pages->ActivePageIndex() == 1; };
    auto* tabs = qt::WidgetOf(*pages)->findChild<QTabBar*>();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(pages->ActivePage(), form->Find<TTabSheet>(u"AdvancedSheet"));
    EXPECT_TRUE(qt::WidgetOf(*form->Find<TTabSheet>(u"AdvancedSheet"))->isVisible());
    EXPECT_FALSE(qt::WidgetOf(*form->Find<TTabSheet>(u"GeneralSheet"))->isVisible());

    // With the change refused, the tab bar must also end on tab 1, although the user clicked tab
    // 0.
    pages->OnChanging = [](rtl::TObject*, bool& allow) { allow = false; };
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_EQ(pages->ActivePageIndex(), 1);
    EXPECT_EQ(tabs->currentIndex(), 1);
}

TEST_F(QtComCtrlsTest, TheResitingMouseShowsTheShortHintInTheHintWindow) {
    auto* edit = form->Find<TEdit>(u"NameEdit");
    UnicodeString status;
    // Application outlives this test while the lambda refers to the local status, so the handler
    // is removed again right after the event.
    Application->OnHint = [&](rtl::TObject*) { status = Application->Hint(); };
    QWidget* widget = qt::WidgetOf(*edit);
    // This is the event Qt sends when the mouse rests on a widget; sending it directly spares the
    // test the delay.
    QHelpEvent rest(QEvent::ToolTip, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(widget, &rest);
    Application->OnHint = nullptr;
    THintWindow* hint = Application->HintWindow();
    ASSERT_NE(hint, nullptr);
    auto* label = qobject_cast<QLabel*>(qt::WidgetOf(*hint));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Project name");
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(hint->Width(), label->sizeHint().width());
    // The hint has two parts: the short one appears in the hint window, and the longer one goes to
    // Application->Hint() for OnHint to read.
    EXPECT_EQ(status, u"The name the project is saved under");
    Application->CancelHint();
    EXPECT_FALSE(label->isVisible());
}

} // namespace
