// The editor's hint window: made by the application as its hint window class, it takes the
// font set for hints and becomes the active hint window until it is freed.
#include <gtest/gtest.h>

#include "editor/core/Global.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"

using namespace lexibench;

namespace {

TEST(HintWindow, TheApplicationsHintWindowTakesTheHintFontAndBecomesActive) {
    vcl::TFont font;
    font.SetName(u"Courier New");
    font.SetSize(14);
    HintFont = &font;
    vcl::TApplication application(nullptr);
    application.SetHintWindowClass(TLXHintWindow::StaticClass());
    vcl::TButton button(nullptr);
    button.SetHint(u"Saves the file");
    button.SetShowHint(true);
    application.ActivateHint(&button, 10, 10);
    vcl::THintWindow* window = application.HintWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(&window->ClassType(), &TLXHintWindow::StaticClass());
    EXPECT_EQ(ActiveHintWindow, window);
    EXPECT_EQ(window->Font()->Name(), u"Courier New");
    EXPECT_EQ(window->Font()->Size(), 14);

    // Without a hint font the window keeps its own.
    HintFont = nullptr;
    TLXHintWindow plain(nullptr);
    EXPECT_EQ(ActiveHintWindow, &plain);
    EXPECT_NE(plain.Font()->Name(), u"Courier New");
}

TEST(HintWindow, AFreedWindowIsNoLongerActive) {
    HintFont = nullptr;
    auto window = std::make_unique<TLXHintWindow>(nullptr);
    ASSERT_EQ(ActiveHintWindow, window.get());
    window.reset();
    EXPECT_EQ(ActiveHintWindow, nullptr);
}

} // namespace
