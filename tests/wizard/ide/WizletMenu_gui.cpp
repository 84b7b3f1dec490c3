// The plug-in's menu and about box on Qt's offscreen platform, saved as screenshots: the menu
// with no project, with a project not yet localized and with a localized one.
#include <QDir>
#include <QMenu>
#include <gtest/gtest.h>

#include "WizletHost_support.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/qt/QtMenus.h"
#include "platform/vcl/qt/QtScreen.h"
#include "wizard/ide/LWMain.h"
#include "wizard/ide/LocAboutBox.h"

using namespace wizlet;

namespace {

void SaveScreenshot(QWidget& widget, const QString& name) {
    QDir().mkpath(VP_SCREENSHOTS);
    ASSERT_TRUE(widget.grab().save(QStringLiteral(VP_SCREENSHOTS "/") + name + ".png"));
}

class WizletMenuGui : public testing::Test {
  protected:
    void SetUp() override {
        vcl::qt::InstallScreen();
        ASSERT_TRUE(f.Load());
    }
    void TearDown() override { vcl::qt::UninstallScreen(); }
    // The menu as the user sees it after opening it; the titles of its visible items.
    QStringList Shot(const QString& name) {
        f.Host().OpenMenu(u"Idiomatix");
        QMenu menu;
        vcl::qt::FillMenu(menu, *f.Host().FindMenuItem({u"Idiomatix"}));
        menu.adjustSize();
        menu.show();
        SaveScreenshot(menu, name);
        QStringList titles;
        for (QAction* action : menu.actions())
            if (action->isVisible() && !action->isSeparator())
                titles << action->text() + (action->isEnabled() ? "" : " (disabled)");
        return titles;
    }
    wizlettest::TWizletFixture f;
};

TEST_F(WizletMenuGui, TheMenuInItsThreeStates) {
    EXPECT_EQ(Shot("wizlet_menu_no_project"),
              (QStringList{"Start project &localization... (disabled)", "&Help"}));
    f.OpenApp();
    EXPECT_EQ(Shot("wizlet_menu_not_localized"),
              (QStringList{"Start project &localization...", "&Help"}));
    ASSERT_NE(f.LocalizeApp(), nullptr);
    EXPECT_EQ(Shot("wizlet_menu_localized"),
              (QStringList{"Project &settings...", "&Refresh language files",
                           "Extract hardcoded strings...", "Switch &native language to:", "&Help",
                           "Run &Lexibench"}));
}

TEST_F(WizletMenuGui, TheAboutBoxShowsThePluginsVersion) {
    std::unique_ptr<TLocAboutBox> box(
        static_cast<TLocAboutBox*>(TLocAboutBox::StaticClass().CreateComponent(nullptr)));
    EXPECT_EQ(box->VersionLabel()->Caption(), u"Version 1.0.0.0");
    EXPECT_EQ(box->CopyrightLabel()->Caption().substr(0, 17), u"Copyright \u00A9 2001-");
    box->Show();
    SaveScreenshot(*vcl::qt::WidgetOf(*box), "wizlet_about");
}

} // namespace
