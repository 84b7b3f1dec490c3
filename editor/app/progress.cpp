#include "editor/app/progress.h"

#include <QApplication>
#include <QObject>
#include <QWidget>

#include "editor/app/DialogParts.h"
#include "platform/vcl/qt/QtScreen.h"

namespace lexibench {

using namespace vcl;

namespace {

// The core a window is being made for: its OnCreate handler runs inside the construction,
// before the view can hand the core over.
TProgressCore* CoreInCreation = nullptr;
TProgressForm* ShownWindow = nullptr;

} // namespace

const TClassInfo& TProgressForm::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TProgressForm>(u"TProgressForm", &TForm::StaticClass())
            .Method(u"FormCreate", &TProgressForm::FormCreate)
            .Method(u"FormShow", &TProgressForm::FormShow)
            .Method(u"FormDeactivate", &TProgressForm::FormDeactivate)
            .Method(u"btCancelClick", &TProgressForm::btCancelClick);
    return info;
}

TProgressForm::TProgressForm(TComponent* Owner) : TForm(Owner), FCore(CoreInCreation) {}

TPanel* TProgressForm::pnlMain() const {
    return &Part<TPanel>(*this, u"pnlMain");
}
TLabel* TProgressForm::InfoLabel() const {
    return &Part<TLabel>(*this, u"InfoLabel");
}
TProgressBar* TProgressForm::ProgressBar() const {
    return &Part<TProgressBar>(*this, u"ProgressBar");
}
TButton* TProgressForm::btCancel() const {
    return &Part<TButton>(*this, u"btCancel");
}

void TProgressForm::FormCreate(rtl::TObject*) {
    FCore->FormCreate();
}
void TProgressForm::FormShow(rtl::TObject*) {
    FCore->FormShow();
}
void TProgressForm::FormDeactivate(rtl::TObject*) {
    FCore->FormDeactivate();
}
void TProgressForm::btCancelClick(rtl::TObject*) {
    FCore->btCancelClick();
}

// The window as the core's view. The window has no owner: it lives exactly as long as the
// shared progress, which frees it in HideProgress.
class TProgressFormView : public TProgressView {
  public:
    explicit TProgressFormView(TProgressCore& Core) {
        CoreInCreation = &Core;
        struct TReset {
            ~TReset() { CoreInCreation = nullptr; }
        } reset;
        FForm.reset(
            static_cast<TProgressForm*>(TProgressForm::StaticClass().CreateComponent(nullptr)));
        ShownWindow = FForm.get();
    }
    ~TProgressFormView() override {
        ShownWindow = nullptr;
        FDeactivation.reset();
    }

    void SetCaption(const UnicodeString& Caption) override {
        FForm->InfoLabel()->SetCaption(Caption);
        Repaint();
    }
    int BarWidth() const override { return FForm->ProgressBar()->Width(); }
    void SetBarMax(int Value) override { FForm->ProgressBar()->SetMax(Value); }
    void SetBarPosition(int Value) override { FForm->ProgressBar()->SetPosition(Value); }
    void Show() override {
        FForm->Show();
        if (!FDeactivation)
            FDeactivation =
                WatchWindow(*FForm, weDeactivate, [this] { FForm->FormDeactivate(FForm.get()); });
        Repaint();
    }
    void Close() override { FForm->Close(); }
    void TakeFocus() override {
        if (QWidget* widget = qt::WidgetOf(*FForm)) {
            widget->raise();
            widget->activateWindow();
        }
    }
    bool ModalWindowOpen() const override { return QApplication::activeModalWidget() != nullptr; }

  private:
    void Repaint() {
        if (QWidget* widget = qt::WidgetOf(*FForm); widget && widget->isVisible())
            widget->repaint();
    }

    std::unique_ptr<TProgressForm> FForm;
    std::unique_ptr<QObject> FDeactivation;
};

TProgressForm* SharedProgressWindow() {
    return ShownWindow;
}

namespace {

// The window while a Qt application runs; a run without one (the batch switches) keeps the
// headless progress.
std::unique_ptr<TProgressView> MakeProgressView(TProgressCore& Core) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::make_unique<TProgressFormView>(Core);
    return MakeHeadlessProgressView();
}

// The program's progress is the window from the start.
[[maybe_unused]] const bool ProgressWindowInstalled = (InstallProgressWindow(), true);

} // namespace

void InstallProgressWindow() {
    RegisterClass(TProgressForm::StaticClass());
    SetProgressViewFactory(MakeProgressView);
}

} // namespace lexibench
