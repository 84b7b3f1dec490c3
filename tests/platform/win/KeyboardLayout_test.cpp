/*
 * Checks that layout activations are logged in order and answer the layout they replace, and that
 * language requests and IME modes reach the installed handler. The log and the handlers outlive a
 * single call, so the first test clears the log and the second removes its handlers.
 */
#include "platform/win/KeyboardLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyboardLayout, ActivationsAreRecordedAndAnswerThePreviousLayout) {
    win::ClearKeyboardLayoutActivations();
    const win::HKL start = win::GetKeyboardLayout();
    EXPECT_EQ(start, win::LayoutOfLocale(0x0409));
    const win::HKL german = win::LayoutOfLocale(0x0407);
    EXPECT_EQ(german, 0x04070407u);
    EXPECT_EQ(win::ActivateKeyboardLayout(german), start);
    EXPECT_EQ(win::GetKeyboardLayout(), german);
    // Zero is refused with 0 and changes nothing: the next call still answers german, and the log
    // holds two entries.
    EXPECT_EQ(win::ActivateKeyboardLayout(0), 0u);
    EXPECT_EQ(win::ActivateKeyboardLayout(start), german);
    EXPECT_EQ(win::KeyboardLayoutActivations(), (std::vector<win::HKL>{german, start}));
}

TEST(KeyboardLayout, ChangeRequestsAndImeModesReachTheirHandlers) {
    win::HKL requested = 0;
    int mode = -1;
    win::RequestInputLanguageChange(7); // no one listens: nothing happens
    win::SetInputLangChangeRequestHandler([&](win::HKL layout) { requested = layout; });
    win::SetImeModeHandler([&](int m) { mode = m; });
    win::RequestInputLanguageChange(0x04110411);
    win::SetImeMode(3);
    // The lambdas refer to locals of this test, so they must be gone before it returns.
    win::SetInputLangChangeRequestHandler(nullptr);
    win::SetImeModeHandler(nullptr);
    EXPECT_EQ(requested, 0x04110411u);
    EXPECT_EQ(mode, 3);
}

} // namespace
