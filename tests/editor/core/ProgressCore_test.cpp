/*
 * Drives TProgressCore against a view that only writes down what it is told, so the stepping,
 * cancel, focus and life cycle rules can be checked without a real window. ShowProgress and
 * HideProgress work on one global, SharedProgressForm, and a view factory decides what stands
 * behind it. The fixture installs a recording factory and takes it out again, because the headless
 * tests start from having none, where captions go to stderr.
 */
#include "editor/core/ProgressCore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/UString.h"

using namespace lexibench;

namespace {

// Records what the rules tell the window.
struct TRecord {
    std::vector<UnicodeString> captions;
    int barMax = 100;
    int barPosition = 0;
    int shows = 0;
    int closes = 0;
    int focusTaken = 0;
    bool modalOpen = false;
    int width = ProgressBarDesignWidth;
};

// Holds only a reference, so the record must outlive the view. The counts stay readable after a
// window is gone and add up over several windows.
class TRecordingView : public TProgressView {
  public:
    explicit TRecordingView(TRecord& record) : r(record) {}
    void SetCaption(const UnicodeString& Caption) override { r.captions.push_back(Caption); }
    int BarWidth() const override { return r.width; }
    void SetBarMax(int Value) override { r.barMax = Value; }
    void SetBarPosition(int Value) override { r.barPosition = Value; }
    void Show() override { ++r.shows; }
    void Close() override { ++r.closes; }
    void TakeFocus() override { ++r.focusTaken; }
    bool ModalWindowOpen() const override { return r.modalOpen; }

  private:
    TRecord& r;
};

class ProgressWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        SetProgressViewFactory(
            [this](TProgressCore&) { return std::make_unique<TRecordingView>(record); });
    }
    // Hide first: an open window still refers to record. A factory left in place would keep a
    // pointer to a destroyed fixture.
    void TearDown() override {
        HideProgress();
        SetProgressViewFactory(nullptr);
    }
    TRecord record;
};

} // namespace

TEST_F(ProgressWindow, MinStepAndThePositionRule) {
    TProgressCore core(std::make_unique<TRecordingView>(record));
    EXPECT_EQ(core.MinStep(), 1);
    // The same maximum leaves the step as it is.
    core.SetMaxValue(100);
    // Worked out afresh, 100 over the bar's width would give 0, so the 1 shows that an unchanged
    // maximum changes nothing.
    EXPECT_EQ(core.MinStep(), 1);
    // The step is the maximum divided by the bar's width with the fraction dropped: 227 here and 0
    // for 439 below both fit a width of 440.
    core.SetMaxValue(100000);
    EXPECT_EQ(core.MinStep(), 227);
    EXPECT_EQ(record.barMax, 100000);
    const struct {
        int set;
        int bar;
    } steps[] = {{1, 0},         {226, 0},       {227, 227},     {300, 227},
                 {454, 454},     {99800, 99800}, {99998, 99800}, {99999, 99999},
                 {99997, 99999}, {0, 0},         {100, 0},       {100001, 100001}};
    // The rows build on each other, as a position is held back by its distance from the last one
    // shown. From 99800, 99998 is 198 away and stays back, while 99999, one short of the maximum,
    // gets through at 199; 99997 is then only 2 away. 0 is far enough to move the bar back, and
    // 100001 shows that nothing clamps to the maximum.
    for (const auto& s : steps) {
        core.SetPosition(s.set);
        EXPECT_EQ(record.barPosition, s.bar) << s.set;
        EXPECT_EQ(core.Position(), s.bar) << s.set;
    }
    // Below the bar's width in pixels every change moves it.
    core.SetMaxValue(439);
    EXPECT_EQ(core.MinStep(), 0);
    core.SetPosition(1);
    EXPECT_EQ(record.barPosition, 1);
}

TEST_F(ProgressWindow, BarWithoutWidthGivesStepZero) {
    record.width = 0;
    TProgressCore core(std::make_unique<TRecordingView>(record));
    core.SetMaxValue(100000);
    // A width of zero cannot be divided by; the step becomes 0 and even a small change reaches the
    // bar.
    EXPECT_EQ(core.MinStep(), 0);
    core.SetPosition(5);
    EXPECT_EQ(record.barPosition, 5);
}

TEST_F(ProgressWindow, SharedWindowLifeCycleAndCancel) {
    EXPECT_EQ(SharedProgressForm, nullptr);
    ShowProgress(u"Exporting");
    ASSERT_NE(SharedProgressForm, nullptr);
    TProgressCore* first = SharedProgressForm;
    ShowProgress(u"Exporting German");
    EXPECT_EQ(SharedProgressForm, first);
    EXPECT_EQ(record.captions, (std::vector<UnicodeString>{u"Exporting", u"Exporting German"}));
    EXPECT_EQ(record.shows, 1);

    EXPECT_FALSE(first->CancelPressed());
    first->btCancelClick();
    EXPECT_TRUE(first->CancelPressed());
    // Cancel does not close the window.
    EXPECT_EQ(record.closes, 0);

    HideProgress();
    EXPECT_EQ(SharedProgressForm, nullptr);
    EXPECT_EQ(record.closes, 1);
    HideProgress();
    EXPECT_EQ(record.closes, 1);

    // A new window starts afresh: the cancel flag of the hidden one does not carry over.
    ShowProgress(u"Importing");
    ASSERT_NE(SharedProgressForm, nullptr);
    EXPECT_FALSE(SharedProgressForm->CancelPressed());
    EXPECT_EQ(SharedProgressForm->MinStep(), 1);
    EXPECT_EQ(record.shows, 2);
}

TEST_F(ProgressWindow, TakesTheFocusBackUnlessClosingOrAQuestionIsOpen) {
    ShowProgress(u"Working");
    SharedProgressForm->FormDeactivate();
    EXPECT_EQ(record.focusTaken, 1);
    record.modalOpen = true;
    SharedProgressForm->FormDeactivate();
    EXPECT_EQ(record.focusTaken, 1);
    record.modalOpen = false;
    // Closing deactivates the window without it coming back.
    struct TCloseProbe : TRecordingView {
        using TRecordingView::TRecordingView;
        // Acts like a window that is deactivated while it closes. It goes through
        // SharedProgressForm, so that pointer must still be set while Close runs.
        void Close() override {
            TRecordingView::Close();
            SharedProgressForm->FormDeactivate();
        }
    };
    HideProgress();
    SetProgressViewFactory(
        [this](TProgressCore&) { return std::make_unique<TCloseProbe>(record); });
    ShowProgress(u"Again");
    HideProgress();
    EXPECT_EQ(record.focusTaken, 1);
}

TEST(HeadlessProgress, WritesEachNewCaptionAsALineAndIsNeverCancelled) {
    testing::internal::CaptureStderr();
    ShowProgress(u"Exporting 1 of 2");
    ShowProgress(u"Exporting 1 of 2");
    ASSERT_NE(SharedProgressForm, nullptr);
    SharedProgressForm->SetMaxValue(2);
    SharedProgressForm->SetPosition(1);
    ShowProgress(u"Exporting 2 of 2 – Deutsch");
    // Read before HideProgress, which sets the pointer to null.
    const bool cancelled = SharedProgressForm->CancelPressed();
    HideProgress();
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(output, "Exporting 1 of 2\nExporting 2 of 2 – Deutsch\n");
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(SharedProgressForm, nullptr);
}

TEST(HeadlessProgress, AWindowThatCannotBeMadeLeavesNoProgressBehind) {
    SetProgressViewFactory(
        [](TProgressCore&) -> std::unique_ptr<TProgressView> { throw rtl::Exception(u"no form"); });
    // The exception passes through ShowProgress and the pointer stays null, so a later call can
    // start over.
    EXPECT_THROW(ShowProgress(u"Working"), rtl::Exception);
    EXPECT_EQ(SharedProgressForm, nullptr);
    HideProgress();
    SetProgressViewFactory(nullptr);
    ShowProgress(u"Working");
    EXPECT_NE(SharedProgressForm, nullptr);
    HideProgress();
}
