// The application on Qt's event loop: Run shows the main form and returns on Terminate or when
// the main form closes; ProcessMessages handles what is waiting; timers tick on the loop.
#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/qt/QtScreen.h"

using namespace vcl;

namespace {

// Runs the real event loop against a fresh main form in each test and looks at what the
// application did. Work for the loop is queued with Qt timers before Run or ProcessMessages is
// called, because Run does not return until the application ends. Lambdas capture test locals by
// reference, which holds because they run while the test is still inside those calls.
class QtApplicationTest : public testing::Test {
  protected:
    void SetUp() override {
        // The screen is in place before the application is initialised and the form is made. This
        // first form becomes Application->MainForm(), which the first test asserts.
        qt::InstallScreen();
        Application->Initialize();
        main = Application->CreateForm<TForm>();
    }
    void TearDown() override {
        // The form goes while the screen it was shown on is still installed.
        delete main;
        qt::UninstallScreen();
    }
    TForm* main = nullptr;
};

TEST_F(QtApplicationTest, RunShowsTheMainFormAndEndsOnTerminate) {
    ASSERT_EQ(Application->MainForm(), main);
    bool shownWhileRunning = false;
    QTimer::singleShot(0, [&] {
        shownWhileRunning = qt::WidgetOf(*main) && qt::WidgetOf(*main)->isVisible();
        Application->Terminate();
    });
    Application->Run();
    EXPECT_TRUE(shownWhileRunning);
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(QtApplicationTest, ClosingTheMainFormEndsTheRun) {
    QTimer::singleShot(0, [&] { main->Close(); });
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(main->Visible());
}

TEST_F(QtApplicationTest, ProcessMessagesHandlesWhatIsWaiting) {
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    Application->ProcessMessages();
    EXPECT_TRUE(ran);
}

TEST_F(QtApplicationTest, AnEnabledTimerTicksOnTheLoopUntilDisabled) {
    auto* timer = new TTimer(main);
    timer->SetInterval(5);
    int ticks = 0;
    timer->OnTimer = [&](rtl::TObject*) {
        // The third tick disables the timer, then the loop runs 30 ms more. That is six intervals
        // of 5 ms, so a timer that kept ticking would push the count past 3.
        if (++ticks == 3) {
            timer->SetEnabled(false);
            QTimer::singleShot(30, [] { Application->Terminate(); });
        }
    };
    Application->Run();
    EXPECT_EQ(ticks, 3);
}

TEST_F(QtApplicationTest, TheScreensCursorIsShownOverEveryWindow) {
    Screen->SetCursor(crHourGlass);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Screen->SetCursor(crHandPoint);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    // Qt keeps override cursors on a stack. A null result here shows that the two earlier settings
    // left nothing behind on it.
    Screen->SetCursor(crDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
