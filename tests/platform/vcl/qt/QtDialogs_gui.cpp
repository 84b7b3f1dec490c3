// The screen's choosers: Qt's file, colour and font dialogs give the user's choice to the
// framework's dialogs, and the font dialog's Apply button runs OnApply.
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

#include "common/TestSupport.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/qt/QtScreen.h"

using namespace vcl;

namespace {

// Runs the framework's file, colour and font dialogs over Qt's own choosers and checks that values
// pass correctly both ways. Execute blocks in a modal loop, so each test first calls WhenShown,
// whose timer ticks inside that loop and acts on the chooser as a user would. The lambda notes
// what the chooser was given, makes a choice and closes it, after which Execute returns and the
// test reads the result from the dialog.
class QtDialogsTest : public testing::Test {
  protected:
    void SetUp() override { qt::InstallScreen(); }
    void TearDown() override { qt::UninstallScreen(); }
};

// Runs Act on the modal dialog of class D once it shows; a dialog that does not show in five
// seconds ends the wait, so no test hangs.
template <class D, class F> void WhenShown(F act) {
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, act] {
        // The cast gives null both when no modal window is up and when it is of another class, and
        // the wait goes on in either case.
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog && ++*tries < 250)
            return;
        poll->stop();
        poll->deleteLater();
        // When the time runs out with some other modal window open, closing that window lets the
        // blocked Execute return.
        if (dialog)
            act(*dialog);
        else if (QWidget* other = QApplication::activeModalWidget())
            other->close();
    });
    poll->start(20);
}

TEST_F(QtDialogsTest, TheFileChooserGivesTheChosenFileToItsDialog) {
    testsupport::TTempDir dir;
    std::string file = dir.Dir() + "/project.ntv.lng";
    std::ofstream(file) << "x";
    TOpenDialog open(nullptr);
    open.SetTitle(u"Open project");
    open.SetFilter(u"Native language files|*.ntv.lng|All files|*.*");
    open.SetInitialDir(rtl::Utf8ToUnicode(dir.Dir()));
    // Adds to the default options instead of replacing them.
    open.SetOptions(open.Options() + TOpenOptions{ofFileMustExist});
    QString title;
    QStringList filters;
    WhenShown<QFileDialog>([&](QFileDialog& chooser) {
        title = chooser.windowTitle();
        filters = chooser.nameFilters();
        chooser.selectFile(QString::fromStdString(file));
        // accept is a protected slot of QFileDialog, so it is invoked by name.
        QMetaObject::invokeMethod(&chooser, "accept");
    });
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(title, "Open project");
    // The filter string alternates names and patterns between bars, so its four parts become two
    // Qt filters with the pattern in brackets.
    EXPECT_EQ(filters, (QStringList{"Native language files (*.ntv.lng)", "All files (*.*)"}));
    EXPECT_EQ(rtl::UnicodeToUtf8(open.FileName()), file);
    // Filter indexes count from 1, so this is the first filter.
    EXPECT_EQ(open.FilterIndex(), 1);

    WhenShown<QFileDialog>([](QFileDialog& chooser) { chooser.reject(); });
    EXPECT_FALSE(open.Execute());
}

TEST_F(QtDialogsTest, TheColourChooserGivesTheColourAndTheCustomColours) {
    TColorDialog color(nullptr);
    // The framework's colours keep red in the lowest byte, so 0x0000FF is pure red. In the same
    // way 808022 is red 0x22, green 0x80 and blue 0x80, and the chosen red 0x10, green 0x20, blue
    // 0x30 comes back as 0x302010.
    color.SetColor(0x0000FF);
    color.CustomColors()->Add(u"ColorA=808022");
    QColor shown;
    QColor custom;
    WhenShown<QColorDialog>([&](QColorDialog& chooser) {
        shown = chooser.currentColor();
        // ColorA fills Qt's first custom colour slot, number 0.
        custom = QColorDialog::customColor(0);
        chooser.setCurrentColor(QColor(0x10, 0x20, 0x30));
        QMetaObject::invokeMethod(&chooser, "accept");
    });
    ASSERT_TRUE(color.Execute());
    EXPECT_EQ(shown, QColor(255, 0, 0));
    EXPECT_EQ(custom, QColor(0x22, 0x80, 0x80));
    EXPECT_EQ(color.Color(), 0x302010);
    EXPECT_EQ(color.CustomColors()->Values(u"ColorA"), u"808022");
}

TEST_F(QtDialogsTest, TheFontChoosersApplyButtonRunsOnApply) {
    TFontDialog font(nullptr);
    font.SetOptions(font.Options() + TFontDialogOptions{fdApplyButton});
    std::vector<UnicodeString> applied;
    font.OnApply = [&](rtl::TObject*) { applied.push_back(font.Font()->Name()); };
    WhenShown<QFontDialog>([&](QFontDialog& chooser) {
        QFont chosen(QStringLiteral("Liberation Mono"));
        chosen.setPixelSize(15);
        chosen.setBold(true);
        chooser.setCurrentFont(chosen);
        // If there is no Apply button nothing is clicked, applied stays empty and the comparison
        // after Execute fails. The font is set before the click because OnApply reads the dialog's
        // font.
        if (auto* buttons = chooser.findChild<QDialogButtonBox*>())
            if (QPushButton* apply = buttons->button(QDialogButtonBox::Apply))
                apply->click();
        QMetaObject::invokeMethod(&chooser, "accept");
    });
    ASSERT_TRUE(font.Execute());
    EXPECT_EQ(applied, (std::vector<UnicodeString>{u"Liberation Mono"}));
    // A negative Height is the character height in pixels, so a pixel size of 15 comes back as
    // -15.
    EXPECT_EQ(font.Font()->Height(), -15);
    EXPECT_TRUE(font.Font()->Style().Contains(fsBold));
}

} // namespace
