// The main window, the options dialog and the about box on Qt's offscreen platform: driven by
// their menus, with screenshots of each for a look.
#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "editor/app/About.h"
#include "editor/app/EditorCmdLine.h"
#include "editor/app/EditorStyle.h"
#include "editor/app/Lgedmain_support.h"
#include "editor/app/OptionsDlg.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/qt/QtScreen.h"
#include "vprocs/gui/vstrgrid.h"

namespace {

using namespace lexibench;

// A failed ASSERT leaves only this function, so the calling test is marked as failed but goes on
// to its next step. VP_SCREENSHOTS must be a string literal, because it is joined with "/" at
// compile time.
void SaveScreenshot(QWidget* widget, const char* name) {
    QDir().mkpath(VP_SCREENSHOTS);
    ASSERT_TRUE(widget->grab().save(QStringLiteral(VP_SCREENSHOTS "/") + name + ".png"));
}

class MainWindowGui : public testing::Test {
  protected:
    void SetUp() override {
        vcl::qt::InstallScreen();
        ApplyVisualStyle(*qApp, u"Iceberg Classico");
    }
    // The window is freed here by hand because editor_ is destroyed only after TearDown. Left to
    // that destructor, the window would still exist when its screen is uninstalled.
    void TearDown() override {
        editor_.Free();
        qApp->setStyleSheet({});
        vcl::qt::UninstallScreen();
    }
    // Pending events are handled before the return so that the window is laid out and painted when
    // a screenshot is taken. A missing widget is recorded as a failure but still returned as null,
    // since ASSERT cannot be used in a function that returns a value.
    QWidget* Show(vcl::TForm& form) {
        form.Show();
        QWidget* widget = vcl::qt::WidgetOf(form);
        EXPECT_NE(widget, nullptr);
        QApplication::processEvents();
        return widget;
    }
    lbtest::TSealedEditor editor_;
};

TEST_F(MainWindowGui, EmptyAndWithTheSample) {
    TvdrLXMainForm& form = editor_.Create();
    QWidget* window = Show(form);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Lexibench"));
    SaveScreenshot(window, "Lexibench_empty");
    // Opening happens on a window already shown, so the title and the grid are checked after an
    // update and not after a first display.
    form.DoOpenProject(editor_.CopySample(), false, false);
    QApplication::processEvents();
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Lexibench - ")));
    EXPECT_GT(form.sgStrings()->RowCount(), 0);
    SaveScreenshot(window, "Lexibench_sample");
}

TEST_F(MainWindowGui, EveryOptionsPage) {
    TvdrLXMainForm& form = editor_.Create();
    Show(form);
    int pages = 0;
    // Takes the place of the modal loop: the click below calls it with the dialog, and its return
    // value counts as the dialog's result.
    form.RunOptionsDialog = [&](TdlgOptions& dialog) {
        auto* pageControl = dialog.Control<vcl::TPageControl>(u"pcOptions");
        QWidget* widget = Show(dialog);
        // The order must follow the page indexes, since name i labels the screenshot of page i.
        const char* names[] = {"Options_General",   "Options_Repository", "Options_Colors",
                               "Options_Libraries", "Options_Language",   "Options_TranslationAPI"};
        for (int i = 0; i < 6; ++i) {
            pageControl->SetActivePageIndex(i);
            QApplication::processEvents();
            SaveScreenshot(widget, names[i]);
            ++pages;
        }
        dialog.Hide();
        return int(vcl::mrCancel);
    };
    form.miOptionsClick(nullptr);
    // Also proves that the handler ran at all; if the click never reached it, pages would still be
    // 0.
    EXPECT_EQ(pages, 6);
}

TEST_F(MainWindowGui, TheAboutBox) {
    TvdrLXMainForm& form = editor_.Create();
    Show(form);
    // The box goes at the end of the test body, before TearDown frees the form it was created
    // with.
    std::unique_ptr<TAboutBox> about(TAboutBox::Create(&form));
    QWidget* widget = Show(*about);
    EXPECT_EQ(about->Label(u"lblVersion")->Caption(), u"Version 1.0.0.0");
    EXPECT_EQ(about->Label(u"lblCopyright")->Caption(), u"Copyright \u00A9 Vadro");
    EXPECT_FALSE(about->Label(u"lblHomePage")->Visible()); // no address is set
    SaveScreenshot(widget, "About");
}

} // namespace
