// The progress window on Qt's offscreen platform: made from its form file at the design sizes,
// the bar's smallest step and position rule, Cancel clicked through Qt, showing and hiding.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "editor/app/progress.h"
#include "platform/vcl/ProgramForms.h"
#include "platform/vcl/qt/QtScreen.h"

using namespace lexibench;
using namespace vcl;

namespace {

// The progress window is a shared one, reached through ShowProgress, HideProgress and the globals
// SharedProgressForm and SharedProgressWindow(). Each test therefore has to leave no window and no
// view factory behind for the next one.
class ProgressWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        RegisterStandardClasses();
        RegisterProgramForms(u"editor_app_gui_tests");
        qt::InstallScreen();
        InstallProgressWindow();
    }
    // The window is hidden first, while the Qt screen that carries its widgets is still installed.
    // The factory is then cleared so that later code cannot make a window for a screen that has
    // gone.
    void TearDown() override {
        HideProgress();
        SetProgressViewFactory(nullptr);
        qt::UninstallScreen();
    }
    // Throws instead of using ASSERT, which works only in functions returning void. The reference
    // is good only until HideProgress, so tests fetch the window again after showing a new one.
    static TProgressForm& Window() {
        TProgressForm* window = SharedProgressWindow();
        if (!window)
            throw std::runtime_error("no progress window");
        return *window;
    }
};

TEST_F(ProgressWindowTest, ShowsTheCaptionInABorderlessWindowAtTheDesignSizes) {
    ShowProgress(u"Exporting properties...");
    TProgressForm& window = Window();
    QWidget* frame = qt::WidgetOf(window);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.ClientWidth(), 450);
    EXPECT_EQ(window.ClientHeight(), 97);
    EXPECT_EQ(window.ProgressBar()->Width(), 440);
    EXPECT_EQ(window.btCancel()->Width(), 110);
    auto* label = qobject_cast<QLabel*>(qt::WidgetOf(*window.InfoLabel()));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Exporting properties..."));

    // A second call while shown only changes the caption.
    ShowProgress(u"Exporting constants...");
    EXPECT_EQ(&Window(), &window);
    EXPECT_EQ(label->text(), QStringLiteral("Exporting constants..."));

    // Qt does not create missing folders when it saves a picture, so the folder is made first.
    QDir().mkpath(VP_SCREENSHOTS);
    window.SetMaxValue(100);
    window.SetPosition(40);
    frame->grab().save(QStringLiteral(VP_SCREENSHOTS "/ProgressWindow.png"));
}

TEST_F(ProgressWindowTest, TheBarMovesByTheSmallestStepOfItsWidth) {
    ShowProgress(u"Working");
    TProgressForm& window = Window();
    window.SetMaxValue(100000);
    EXPECT_EQ(window.ProgressBar()->Max(), 100000);
    // The step is the maximum divided by the bar's width in whole numbers: 100000 / 440 = 227. A
    // smaller change would move the bar by less than a pixel.
    EXPECT_EQ(window.Core().MinStep(), 227);
    window.SetMaxValue(100000); // the same maximum keeps the step
    EXPECT_EQ(window.Core().MinStep(), 227);

    // The rows depend on their order, since each one starts from the position the row before it
    // left. The bar moves when the new value is at least 227 away from the shown one: 300 is 73
    // past 227 and is ignored, 454 is exactly 227 past it and is taken. A value taken is kept as
    // it is, not rounded to a multiple of the step, as 99999 shows, and 99998 is then too close to
    // move the bar back.
    struct {
        int Set;
        int Shown;
    } const steps[] = {{1, 0},     {226, 0},       {227, 227},     {300, 227}, {454, 454},
                       {500, 454}, {99999, 99999}, {99998, 99999}, {0, 0}};
    TProgressBar& bar = *window.ProgressBar();
    auto* shown = qobject_cast<QProgressBar*>(qt::WidgetOf(bar));
    ASSERT_NE(shown, nullptr);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Set);
        window.SetPosition(step.Set);
        // The same number is read at three levels: the window, its bar control and the Qt widget.
        // This shows that a skipped step is skipped in all of them.
        EXPECT_EQ(window.Position(), step.Shown);
        EXPECT_EQ(bar.Position(), step.Shown);
        EXPECT_EQ(shown->value(), step.Shown);
    }

    // 300 / 440 gives 0 in whole numbers, so even the change from 0 to 1 gets through.
    window.SetMaxValue(300); // below the bar's width every change moves it
    EXPECT_EQ(window.Core().MinStep(), 0);
    window.SetPosition(1);
    EXPECT_EQ(bar.Position(), 1);
}

TEST_F(ProgressWindowTest, CancelClickedSetsTheFlagAndKeepsTheWindow) {
    ShowProgress(u"Working");
    TProgressForm& window = Window();
    EXPECT_FALSE(window.CancelPressed());
    auto* button = qobject_cast<QPushButton*>(qt::WidgetOf(*window.btCancel()));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("&Cancel"));
    // The click goes through Qt's mouse events and so tests the path from the widget to the form's
    // handler. It only sets the flag: the window stays visible until HideProgress is called.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(window.CancelPressed());
    EXPECT_TRUE(SharedProgressForm->CancelPressed());
    EXPECT_TRUE(qt::WidgetOf(window)->isVisible());
}

TEST_F(ProgressWindowTest, HidingTwiceIsHarmlessAndShowingAgainMakesAFreshWindow) {
    ShowProgress(u"Working");
    // Cancel is pressed before hiding so that the flag is known to be set. Only then does the
    // false flag after the second ShowProgress prove that the window is a new one.
    QTest::mouseClick(qobject_cast<QPushButton*>(qt::WidgetOf(*Window().btCancel())),
                      Qt::LeftButton);
    ASSERT_TRUE(Window().CancelPressed());
    HideProgress();
    EXPECT_EQ(SharedProgressForm, nullptr);
    EXPECT_EQ(SharedProgressWindow(), nullptr);
    // With no window left, a second call must do nothing, so callers need not keep track of
    // whether the window is open.
    HideProgress();
    EXPECT_EQ(SharedProgressForm, nullptr);

    ShowProgress(u"Again");
    EXPECT_FALSE(Window().CancelPressed());
    EXPECT_EQ(Window().Position(), 0);
    EXPECT_TRUE(qt::WidgetOf(Window())->isVisible());
}

// A question asked during a run must stay answerable: while a modal window is open the
// progress window does not take the activation back.
TEST_F(ProgressWindowTest, LosingTheActivationToAModalWindowKeepsItThere) {
    ShowProgress(u"Working");
    QWidget* progress = qt::WidgetOf(Window());
    QDialog question;
    QWidget* activeAfterDeactivate = nullptr;
    // A timer of zero fires once exec() runs its event loop, so the code runs while the question
    // is open and modal. FormDeactivate is called directly, without waiting for the platform to
    // report the lost activation.
    QTimer::singleShot(0, &question, [&] {
        question.activateWindow();
        Window().FormDeactivate(&Window());
        // Lets a pending activation take effect before the active window is read. Otherwise a
        // window about to take the activation back would go unnoticed.
        QApplication::processEvents();
        activeAfterDeactivate = QApplication::activeWindow();
        question.accept();
    });
    question.exec();
    // Only the progress window is ruled out. The test does not insist that the question itself is
    // active.
    EXPECT_NE(activeAfterDeactivate, progress);

    // Without a modal window it takes the activation back.
    Window().FormDeactivate(&Window());
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), progress);
}

} // namespace
