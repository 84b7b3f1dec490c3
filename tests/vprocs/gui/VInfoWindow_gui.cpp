// The waiting window on the screen: its size from its text, its flags, its place, and its
// paint before ShowInfo returns.
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/vcl/qt/QtScreen.h"
#include "vprocs/gui/VInfoWindow.h"

using namespace vprocs;

namespace {

// Counts the paint events of the widgets it watches.
class TPaintCounter : public QObject {
  public:
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++Paints;
        // Returning false lets the event go on to its widget, so counting does not stop the
        // painting.
        return false;
    }
};

// The window is recognised by being visible and frameless, not through a handle from the code
// under test. The result is null when none is open, which is how the tests see that it was closed.
QWidget* InfoWidget() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->windowFlags() & Qt::FramelessWindowHint))
            return w;
    return nullptr;
}

// The expected width is measured with a default-constructed TFont turned into a Qt font, so the
// tests hold whatever font the platform puts in its place.
int TextWidth(const QString& text) {
    vcl::TFont font;
    return QFontMetrics(vcl::qt::FontToQt(font)).horizontalAdvance(text);
}

// The screen is installed before the information window's factory. TearDown closes a window that a
// test left open and removes the factory before the screen goes.
class QtInfoWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        vcl::qt::InstallScreen();
        InstallInfoWindow();
    }
    void TearDown() override {
        HideInfo();
        SetInfoWindowFactory(nullptr);
        vcl::qt::UninstallScreen();
    }
};

TEST_F(QtInfoWindowTest, ShowInfoOpensACentredBorderlessWindowAsWideAsItsText) {
    TPaintCounter counter;
    // A filter on the application object sees the events of its widgets, so the counter is ready
    // before the window exists and can catch its first paint.
    qApp->installEventFilter(&counter);
    ShowInfo(u"Reading the language files, please wait...");
    qApp->removeEventFilter(&counter);
    // Painted before ShowInfo returned, without an event pass.
    EXPECT_GT(counter.Paints, 0);
    QWidget* window = InfoWidget();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    // The window is the text's width plus 10 pixels, with a fixed height of 50, and the label
    // fills it completely.
    int width = TextWidth("Reading the language files, please wait...") + 10;
    EXPECT_EQ(window->size(), QSize(width, 50));
    QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // One pixel of difference is allowed because halving an odd width or height rounds.
    EXPECT_LE(std::abs(window->geometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(window->geometry().center().y() - screen.center().y()), 1);
    auto labels = window->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), "Reading the language files, please wait...");
    EXPECT_EQ(labels[0]->geometry().size(), QSize(width, 50));
    // Saving an image does not create missing folders, so the path is made first.
    QDir().mkpath(VP_SCREENSHOTS);
    window->grab().save(VP_SCREENSHOTS "/InfoWindow.png");
}

TEST_F(QtInfoWindowTest, UpdateInfoKeepsTheLeftEdgeAndHideInfoCloses) {
    UpdateInfo(u"Short"); // opens the window
    QWidget* window = InfoWidget();
    ASSERT_NE(window, nullptr);
    int left = window->x();
    UpdateInfo(u"A much longer text than before");
    // The same widget must be reused and resized: its left edge stays where it was, so the window
    // grows to the right and is not centred again.
    EXPECT_EQ(window, InfoWidget());
    EXPECT_EQ(window->x(), left);
    EXPECT_EQ(window->width(), TextWidth("A much longer text than before") + 10);
    EXPECT_EQ(window->findChild<QLabel*>()->text(), "A much longer text than before");
    // A QPointer turns null when its object is destroyed, so the check after HideInfo proves that
    // the window was deleted and not merely hidden.
    QPointer<QWidget> gone = window;
    HideInfo();
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(InfoWidget(), nullptr);
}

} // namespace
