/*
 * Runs one shared progress display that ShowProgress creates on first use and HideProgress
 * destroys. The core holds the state and drives a view, which comes from the registered factory
 * or, without one, writes captions to standard error. The view's events come back through the Form
 * methods and btCancelClick.
 */
#include "editor/core/ProgressCore.h"

#include <cstdio>
#include <cstdlib>

#include "platform/rtl/UString.h"

namespace lexibench {

TProgressCore* SharedProgressForm = nullptr;

namespace {

// The progress of a run without a screen: each new caption becomes a line on standard error.
class THeadlessProgressView : public TProgressView {
  public:
    void SetCaption(const UnicodeString& Caption) override {
        // Only a changed caption is printed, so repeated calls with the same text do not flood the
        // output.
        if (Caption == caption_)
            return;
        caption_ = Caption;
        const std::string line = rtl::UnicodeToUtf8(Caption) + "\n";
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
    }
    int BarWidth() const override { return ProgressBarDesignWidth; }
    void SetBarMax(int) override {}
    void SetBarPosition(int) override {}
    void Show() override {}
    void Close() override {}
    void TakeFocus() override {}
    bool ModalWindowOpen() const override { return false; }

  private:
    UnicodeString caption_;
};

// A static inside a function is built on first use, so a factory can be registered even during
// static initialization.
TProgressViewFactory& ViewFactory() {
    static TProgressViewFactory factory;
    return factory;
}

std::unique_ptr<TProgressCore>& SharedInstance() {
    static std::unique_ptr<TProgressCore> instance;
    return instance;
}

} // namespace

std::unique_ptr<TProgressView> MakeHeadlessProgressView() {
    return std::make_unique<THeadlessProgressView>();
}

// Takes effect when the next display is created; one already showing keeps its view.
void SetProgressViewFactory(TProgressViewFactory Factory) {
    ViewFactory() = std::move(Factory);
}

TProgressCore::TProgressCore(std::unique_ptr<TProgressView> View) : FView(std::move(View)) {
    FormCreate();
}

void TProgressCore::SetMaxValue(int Value) {
    if (Value == FMaxValue)
        return;
    FMaxValue = Value;
    FView->SetBarMax(Value);
    const int width = FView->BarWidth();
    // The smallest change worth drawing, about one unit of bar width: a maximum of 1000 on a bar
    // 200 wide gives 5. A maximum below the width gives 0, so no step is skipped.
    FMinStep = width > 0 ? Value / width : 0;
}

void TProgressCore::SetPosition(int Value) {
    // Measured from the last drawn position, so small steps add up: with a step of 5 and 10 drawn,
    // 12 is skipped and 15 is drawn. Zero and the last positions are drawn regardless, and the
    // 64-bit difference cannot overflow.
    const bool bigEnough = std::abs(int64_t(Value) - FPosition) >= FMinStep;
    if (bigEnough || Value >= FMaxValue - 1 || Value == 0) {
        FPosition = Value;
        FView->SetBarPosition(Value);
    }
}

void TProgressCore::FormCreate() {
    FClosing = false;
    FMinStep = 1;
}

void TProgressCore::FormShow() {
    // Happens once per display, so a later ShowProgress that only changes the caption does not
    // lose a pressed cancel.
    FCancelPressed = false;
}

void TProgressCore::FormDeactivate() {
    if (!FClosing && !FView->ModalWindowOpen())
        FView->TakeFocus();
}

void TProgressCore::btCancelClick() {
    // Only records the wish; the running work has to poll the flag and stop itself.
    FCancelPressed = true;
}

void ShowProgress(const UnicodeString& Caption) {
    std::unique_ptr<TProgressCore>& instance = SharedInstance();
    if (!instance) {
        // A window that cannot be made leaves no progress behind.
        auto made = std::make_unique<TProgressCore>(nullptr);
        made->FView =
            ViewFactory() ? ViewFactory()(*made) : std::make_unique<THeadlessProgressView>();
        instance = std::move(made);
        SharedProgressForm = instance.get();
    }
    instance->FClosing = false;
    instance->FView->SetCaption(Caption);
    if (!instance->FShown) {
        instance->FShown = true;
        instance->FormShow();
        instance->FView->Show();
    }
}

void HideProgress() {
    std::unique_ptr<TProgressCore>& instance = SharedInstance();
    if (!instance)
        return;
    // Set before Close, so that a deactivation during closing does not pull the focus back.
    instance->FClosing = true;
    instance->FView->Close();
    SharedProgressForm = nullptr;
    instance.reset();
}

} // namespace lexibench
