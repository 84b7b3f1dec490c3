#pragma once
// The rules of the editor's one progress window, kept apart from the window that shows them:
// the bar's maximum and the smallest step that moves it, the position rule that keeps
// repainting cheap for long runs, the Cancel flag, and the one shared instance behind
// ShowProgress and HideProgress. The window implements TProgressView and installs a factory;
// without one (a run without a screen, such as the batch switches) the progress is headless:
// it writes each new caption as a line to standard error and is never cancelled.
// Main thread only.
#include <functional>
#include <memory>

#include "platform/rtl/Types.h"

namespace lexibench {

using rtl::UnicodeString;

// The width of the bar at the window's design size, in pixels.
inline constexpr int ProgressBarDesignWidth = 440;

// What the rules need of the window that shows them.
class TProgressView {
  public:
    virtual ~TProgressView() = default;
    // The text of the running step; the window is repainted at once.
    virtual void SetCaption(const UnicodeString& Caption) = 0;
    virtual int BarWidth() const = 0;
    virtual void SetBarMax(int Value) = 0;
    virtual void SetBarPosition(int Value) = 0;
    virtual void Show() = 0;
    virtual void Close() = 0;
    // Brings the window back to the front with the focus.
    virtual void TakeFocus() = 0;
    // A modal window (a question asked during the run) is open.
    virtual bool ModalWindowOpen() const = 0;
};

// The progress of a run without a screen: each new caption becomes a line on standard error.
std::unique_ptr<TProgressView> MakeHeadlessProgressView();

class TProgressCore;
using TProgressViewFactory = std::function<std::unique_ptr<TProgressView>(TProgressCore& Core)>;
// Nullptr restores the headless progress.
void SetProgressViewFactory(TProgressViewFactory Factory);

class TProgressCore {
  public:
    explicit TProgressCore(std::unique_ptr<TProgressView> View);
    TProgressCore(const TProgressCore&) = delete;
    TProgressCore& operator=(const TProgressCore&) = delete;

    int MaxValue() const { return FMaxValue; }
    // A new maximum also sets the smallest step that moves the bar: the maximum divided by the
    // bar's width (0 for a bar without width).
    void SetMaxValue(int Value);
    int Position() const { return FPosition; }
    // Moves the bar by at least the smallest step, to the last two positions, or back to 0;
    // other changes are dropped.
    void SetPosition(int Value);
    // The user clicked Cancel since the window was last shown.
    bool CancelPressed() const { return FCancelPressed; }
    int MinStep() const { return FMinStep; }
    TProgressView& View() const { return *FView; }

    // The window's events.
    void FormCreate();
    void FormShow();
    // Takes the focus back so that the window stays in front, unless it is closing or a modal
    // window is open (whose question must stay answerable).
    void FormDeactivate();
    void btCancelClick();

  private:
    friend void ShowProgress(const UnicodeString& Caption);
    friend void HideProgress();

    std::unique_ptr<TProgressView> FView;
    int FMinStep = 1;
    bool FCancelPressed = false;
    bool FClosing = false;
    bool FShown = false;
    // A progress bar starts at 0 of 100.
    int FMaxValue = 100;
    int FPosition = 0;
};

// The progress shown now; null when none is.
extern TProgressCore* SharedProgressForm;

// Shows the progress with Caption, creating it when none is shown; while it is shown, only
// the caption changes.
void ShowProgress(const UnicodeString& Caption);
// Closes and frees the progress; nothing happens when none is shown.
void HideProgress();

} // namespace lexibench
