// The memo on Qt's offscreen platform: a committed input-method string lands in it whether it
// takes it itself or leaves it to the text widget, and its clipboard keys carry its locale.
#include <QApplication>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/qt/QtScreen.h"
#include "platform/win/Locale.h"
#include "vprocs/gui/VImeCtrls.h"

using namespace vcl;
using namespace vprocs;

namespace {

// The fixture shows a real form holding a memo with the text "abc" and keeps the Qt widget behind
// the memo, so a test can send Qt events to the widget and compare both sides.
class ImeMemoGui : public testing::Test {
  protected:
    void SetUp() override {
        // The screen has to be in place before the form is built and shown, and TearDown takes
        // them apart in the reverse order.
        qt::InstallScreen();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 200);
        memo = new TVImeMemo(form.get());
        memo->SetParent(form.get());
        memo->SetBounds(0, 0, 280, 180);
        memo->Lines()->SetText(u"abc");
        form->Show();
        edit = qobject_cast<QPlainTextEdit*>(qt::WidgetOf(*memo));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // With the caret at the end, committed text is appended to "abc" rather than put in front
        // of it.
        edit->moveCursor(QTextCursor::End);
    }
    void TearDown() override {
        form.reset();
        qt::UninstallScreen();
    }
    // sendEvent delivers the event before it returns, so the memo can be checked straight after
    // Commit without running an event loop.
    void Commit(const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(edit, &event);
    }
    std::unique_ptr<TForm> form;
    TVImeMemo* memo = nullptr;
    QPlainTextEdit* edit = nullptr;
};

} // namespace

TEST_F(ImeMemoGui, CommittedTextLandsForEveryLanguage) {
    memo->SetLocale(1041);
    Commit(QString::fromUtf16(u"\u65E5"));
    EXPECT_EQ(memo->MemoText(), u"abc\u65E5");
    EXPECT_EQ(edit->toPlainText(), QString::fromUtf16(u"abc\u65E5"));
    // With the system's own locale the memo leaves the text to the widget, the second of the two
    // routes. The memo's text must still follow what the widget inserted.
    memo->SetLocale(win::GetSystemDefaultLCID());
    Commit(QStringLiteral("d"));
    EXPECT_EQ(memo->MemoText(), u"abc\u65E5d");
}

TEST_F(ImeMemoGui, CopyKeysPutTheLocaleBesideTheText) {
    memo->SetLocale(1049);
    edit->selectAll();
    // The key goes to the Qt widget, so this covers the way from the widget's shortcut to the
    // memo's own copy, which adds the locale.
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard().AsText(), u"abc");
    EXPECT_EQ(Clipboard().Locale(), 1049u);
}
