// The screen's question handler: the dialog shows the question's caption and buttons, and
// Enter gives the default button's result, Escape Cancel's.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/qt/QtQuestion.h"
#include "platform/vcl/qt/QtScreen.h"

using namespace vcl;

namespace {

// Sorted, because the order of buttons in a message box depends on the platform's style.
QStringList ButtonTexts(QMessageBox& box) {
    QStringList texts;
    for (QAbstractButton* b : box.buttons())
        texts << b->text();
    texts.sort();
    return texts;
}

// Presses Key in the dialog that the next Ask shows.
void PressInNextDialog(Qt::Key key) {
    // Queued before the dialog opens and run by the dialog's own event loop. The key is captured
    // by value, since this function has returned by then.
    QTimer::singleShot(0, [key] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(dialog, key);
    });
}

TEST(QtQuestionTest, TheDialogShowsTheQuestionsCaptionTextAndButtons) {
    TQuestion q;
    q.Text = u"Save changes to de.lng?";
    q.DlgType = mtConfirmation;
    q.Buttons = mbYesAllNoAllCancel;
    q.DefaultButton = mbNo;
    std::unique_ptr<QMessageBox> box = qt::MakeQuestionDialog(q);
    // With no caption of its own, the question gets its title from the dialog type.
    EXPECT_EQ(box->windowTitle(), "Confirm");
    EXPECT_EQ(box->text(), "Save changes to de.lng?");
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    // The ampersands mark the mnemonics and count in the sort order.
    EXPECT_EQ(ButtonTexts(*box),
              (QStringList{"&No", "&Yes", "Cancel", "N&o to All", "Yes to &All"}));
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->text(), "&No");

    q.Caption = u"Lexibench";
    // An empty set of buttons still gives a dialog that can be answered, with OK alone, even
    // though DefaultButton names a button it lacks.
    q.Buttons = TMsgDlgButtons{};
    box = qt::MakeQuestionDialog(q);
    EXPECT_EQ(box->windowTitle(), "Lexibench");
    EXPECT_EQ(ButtonTexts(*box), QStringList{"OK"});
}

TEST(QtQuestionTest, EnterGivesTheDefaultButtonsResultAndEscapeCancel) {
    // MessageDlg reaches the Qt dialog through the installed screen.
    qt::InstallScreen();
    PressInNextDialog(Qt::Key_Return);
    EXPECT_EQ(MessageDlg(u"Overwrite?", mtWarning, mbYesNoCancel, 0, mbNo), mrNo);
    PressInNextDialog(Qt::Key_Return);
    // No default is passed here, and Enter gives Retry, not the first button named.
    EXPECT_EQ(MessageDlg(u"Retry?", mtError, mbAbortRetryIgnore), mrRetry);
    PressInNextDialog(Qt::Key_Escape);
    EXPECT_EQ(MessageDlg(u"Overwrite?", mtWarning, mbYesNoCancel), mrCancel);
    qt::UninstallScreen();
}

} // namespace
