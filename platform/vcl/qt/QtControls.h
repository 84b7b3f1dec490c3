#pragma once
// The widget side of the controls. Each control's TQtControl owns the Qt widget made for it,
// writes the control's state into it on every change, and writes a user's change back into the
// control before the control's event fires. Qt's own parent links never free a control's widget:
// the control's children have lost theirs before the control's own goes.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/vcl/Controls.h"

class QEventLoop;

namespace vcl {
class TCustomForm;
class TMenu;
} // namespace vcl

namespace vcl::qt {

class TQtControl : public TControlWidget {
  public:
    explicit TQtControl(TControl& control) : control_(control) {}
    ~TQtControl() override;

    void Changed() final;
    TControl& Control() const { return control_; }
    // The outermost widget (a form's frame window).
    QWidget* Widget() const { return widget_; }
    // Where child controls' widgets go.
    virtual QWidget* ClientWidget() const { return widget_; }

    // Makes the widget of Control; Init must follow once the object is in the control.
    static std::unique_ptr<TControlWidget> Make(TControl& control);
    // Runs an owner-drawing handler from a paint event: an exception goes to the application.
    static void RunPaint(const std::function<void()>& paint) { Fire(paint); }

  protected:
    // Takes over the widget, puts it into the parent's client widget and shows the state.
    void Init(QWidget* widget);
    // Writes the control's state into the widget; every override calls the base first.
    virtual void Apply();
    // Writes a user's change into the control without showing it back to the widget.
    void WriteBack(const std::function<void()>& change);
    // Runs one of the control's events; an exception goes to the application, and the loop
    // goes on. Nothing of this object may be touched after it (the event may free the control).
    static void Fire(const std::function<void()>& event);
    // The font and colour the control shows (a parent's when it follows its parent's).
    const TFont& ShownFont() const;

  private:
    class TInputFilter;
    // Keys, context-menu requests and the resting mouse on the widget go to the control; for a
    // widget that takes its input itself only the form's preview of the keys.
    void WatchInput(bool previewOnly);
    void ApplyGeometry();
    void LayOutChildren();
    void ApplyColors();
    void ApplyTabStop();
    void ApplyBiDiMode();

    TControl& control_;
    QPointer<QWidget> widget_;
    int writingBack_ = 0;
    bool focusPolicyKept_ = false;
    Qt::FocusPolicy focusPolicy_ = Qt::NoFocus;
    bool laidOut_ = false;
    int lastClientWidth_ = 0, lastClientHeight_ = 0;
};

// The frame window of a form: its menu bar and its client area.
class TQtForm : public TQtControl {
  public:
    explicit TQtForm(TCustomForm& form);
    ~TQtForm() override;
    void Setup();
    QWidget* ClientWidget() const override { return client_; }
    // Runs a nested event loop until the form is hidden or gets a modal result.
    void RunModal();
    // The main menu changed: its menu bar is rebuilt on the next pass of the event loop.
    void MenuChanged();

  protected:
    void Apply() override;

  private:
    class TFrameFilter;
    TCustomForm& Form() const;
    void RebuildMenuBar();
    void FrameResized();
    bool HandleKey(int key);
    void ApplyWindowFlags();
    void ApplyConstraints(int menuHeight);
    // Tab moves through the controls in their tab order.
    void ApplyTabOrder();

    QPointer<QWidget> client_;
    TFrameFilter* filter_ = nullptr;
    QWidget* menuBar_ = nullptr;
    const TMenu* shownMenu_ = nullptr;
    bool menuPending_ = false;
    bool placed_ = false;
    unsigned flags_ = 0;
    QEventLoop* modalLoop_ = nullptr;
};

// The form's widget object, nullptr when it has none.
TQtForm* FormWidget(const TCustomForm& form);

// Tells the forms that show Menu that it changed.
void MenuChanged(const TMenu& menu);

} // namespace vcl::qt
