/*
 * Keeps a control and its Qt widget in step. Make picks a widget object for the control's class
 * and hooks up the input filter; Init adopts the widget and runs the first Apply, and Changed runs
 * Apply again whenever the control reports a change. The other way, the input filter hands the
 * user's keys, menu requests and hints to the control through Fire, while WriteBack stores a
 * user's change with Changed held off. WidgetOf and ClientWidgetOf lead from a control to its
 * widget, which is how Init finds the parent to sit in.
 */
#include "platform/vcl/qt/QtControls.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QSignalBlocker>

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/qt/QtComCtrls.h"
#include "platform/vcl/qt/QtGrids.h"
#include "platform/vcl/qt/QtScreen.h"
#include "platform/vcl/qt/QtStdControls.h"

namespace vcl::qt {

namespace {

// The Windows virtual key of a Qt key; 0 when there is none.
uint16_t VirtualKeyOf(int key) {
    // Qt gives digits and letters their ASCII codes, as Windows does for its virtual keys, so they
    // pass unchanged: Qt::Key_A is 0x41 on both sides.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return uint16_t(key);
    // F1 to F24 are consecutive in both numberings: Qt::Key_F5 gives 0x70 + 4 = 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return uint16_t(0x70 + (key - Qt::Key_F1));
    // Qt has separate codes for Shift+Tab (Key_Backtab) and the keypad's Enter, Windows has not,
    // so both fold into the common key; for Tab the shift state carries the difference.
    static const std::pair<int, uint16_t> keys[] = {
        {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},    {Qt::Key_Backtab, 0x09},
        {Qt::Key_Return, 0x0D},    {Qt::Key_Enter, 0x0D},  {Qt::Key_Shift, 0x10},
        {Qt::Key_Control, 0x11},   {Qt::Key_Alt, 0x12},    {Qt::Key_Escape, 0x1B},
        {Qt::Key_Space, 0x20},     {Qt::Key_PageUp, 0x21}, {Qt::Key_PageDown, 0x22},
        {Qt::Key_End, 0x23},       {Qt::Key_Home, 0x24},   {Qt::Key_Left, 0x25},
        {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},  {Qt::Key_Down, 0x28},
        {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},
    };
    for (auto [from, to] : keys)
        if (from == key)
            return to;
    return 0;
}

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers) {
    TShiftState shift;
    if (modifiers & Qt::ShiftModifier)
        shift.Include(ssShift);
    if (modifiers & Qt::ControlModifier)
        shift.Include(ssCtrl);
    if (modifiers & Qt::AltModifier)
        shift.Include(ssAlt);
    return shift;
}

} // namespace

// The user's keys, context-menu requests and resting mouse on a control's widget: keys go to
// the control (the form first when it previews them), a context request shows the control's
// popup menu, and the resting mouse shows the control's hint in the application's hint window.
//
// A widget that takes its input itself (the grid's) gets only the form's preview of the keys.
class TQtControl::TInputFilter : public QObject {
  public:
    TInputFilter(TControl& control, bool previewOnly)
        : control_(control), previewOnly_(previewOnly) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = static_cast<QWidget*>(watched);
        if (previewOnly_ && event->type() != QEvent::KeyPress &&
            event->type() != QEvent::KeyRelease)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // A key that the focused widget ignores travels up through its parents and meets their
            // filters too. The focus test keeps an ancestor control from handling the same key
            // again.
            return widget->hasFocus() && Key(*static_cast<QKeyEvent*>(event));
        case QEvent::ContextMenu: {
            QPoint at = static_cast<QContextMenuEvent*>(event)->globalPos();
            bool shown = false;
            // A menu handler may free the control, and this filter with it, so the lambda gets
            // copies of what it needs and only the local result is read afterwards.
            TControl* control = &control_;
            Fire([&] { shown = control->ShowPopupMenu(at.x(), at.y()); });
            return shown;
        }
        case QEvent::ToolTip: {
            if (!Application || control_.Hint().empty())
                return false;
            QPoint at = static_cast<QHelpEvent*>(event)->globalPos();
            TControl* control = &control_;
            Fire([&] { Application->ActivateHint(control, at.x(), at.y()); });
            // True stops the event here; otherwise Qt would also pop up the tool tip that Apply
            // gave the widget.
            return true;
        }
        case QEvent::Leave:
            if (Application && !control_.Hint().empty())
                Fire([] { Application->CancelHint(); });
            return false;
        default:
            return false;
        }
    }

  private:
    // A press makes up to two calls: key down with the virtual key, then, unless that took it, key
    // press with the character. Shift+A gives 0x41 with ssShift, then 'A'. A key without a virtual
    // key, such as a comma, goes straight to the character, and a release stops after key up. True
    // keeps the key from the Qt widget.
    bool Key(QKeyEvent& event) {
        auto* control = dynamic_cast<TWinControl*>(&control_);
        if (!control)
            return false;
        bool press = event.type() == QEvent::KeyPress;
        TShiftState shift = ShiftOf(event.modifiers());
        bool taken = false;
        if (uint16_t key = VirtualKeyOf(event.key()))
            Fire([&] { taken = press ? Down(*control, key, shift) : Up(*control, key, shift); });
        if (taken || !press || event.text().isEmpty())
            return taken;
        char16_t ch = char16_t(event.text().at(0).unicode());
        Fire(
            [&] { taken = previewOnly_ ? control->PreviewKeyPress(ch) : control->DoKeyPress(ch); });
        return taken;
    }
    bool Down(TWinControl& control, uint16_t& key, TShiftState shift) const {
        return previewOnly_ ? control.PreviewKeyDown(key, shift) : control.DoKeyDown(key, shift);
    }
    bool Up(TWinControl& control, uint16_t& key, TShiftState shift) const {
        return previewOnly_ ? control.PreviewKeyUp(key, shift) : control.DoKeyUp(key, shift);
    }
    TControl& control_;
    bool previewOnly_;
};

TQtControl::~TQtControl() {
    // The control's children are gone, so no other control's widget is inside this one.
    if (widget_) {
        // The derived object is already destroyed here, so no signal may reach its handlers while
        // the widget is torn down. The QPointer is null if the widget went earlier, which prevents
        // a second delete.
        widget_->blockSignals(true);
        delete widget_.data();
    }
}

// Needs widget_, so it comes after Init. The filter is the widget's child and is freed with it.
void TQtControl::WatchInput(bool previewOnly) {
    auto* filter = new TInputFilter(control_, previewOnly);
    filter->setParent(widget_);
    widget_->installEventFilter(filter);
}

// A change made inside WriteBack came from the widget, which shows it already. Before Init and
// after the widget's end there is nothing to write to.
void TQtControl::Changed() {
    if (writingBack_ == 0 && widget_)
        Apply();
}

// The parent is set before Apply because setParent hides the widget and moves it to the parent's
// origin; Apply then places and shows it.
void TQtControl::Init(QWidget* widget) {
    widget_ = widget;
    if (TWinControl* parent = control_.Parent())
        if (QWidget* client = ClientWidgetOf(*parent))
            widget->setParent(client);
    Apply();
}

// A counter, so that nested write-backs work: it goes 1, 2, 1, 0, and Changed stays silent until
// the outermost one ends. It must also drop when the change throws, or the widget would never be
// updated again.
void TQtControl::WriteBack(const std::function<void()>& change) {
    ++writingBack_;
    try {
        change();
    } catch (...) {
        --writingBack_;
        throw;
    }
    --writingBack_;
}

void TQtControl::Fire(const std::function<void()>& event) {
    RunEvent(event);
}

// Climbs as long as a control follows its parent and has one: a label in a panel, both with
// ParentFont, shows the form's font. A control without a parent uses its own font whatever
// ParentFont says.
const TFont& TQtControl::ShownFont() const {
    const TControl* c = &control_;
    while (c->ParentFont() && c->Parent())
        c = c->Parent();
    return *c->Font();
}

// Geometry comes first, as the children are laid out inside it, and visibility last, so the widget
// appears with its state in place. A form's bounds and visibility are left to TQtForm::Apply,
// which also has a menu bar and placement to consider.
void TQtControl::Apply() {
    QWidget* w = widget_;
    if (!dynamic_cast<TCustomForm*>(&control_))
        ApplyGeometry();
    LayOutChildren();
    w->setEnabled(control_.Enabled());
    w->setToolTip(control_.ShowsHints() ? ToQString(GetShortHint(control_.Hint())) : QString());
    QFont font = FontToQt(ShownFont());
    if (w->font() != font) {
        w->setFont(font);
        // Children that follow this control's font show the new one.
        if (auto* win = dynamic_cast<TWinControl*>(&control_))
            for (int i = 0; i < win->ControlCount(); ++i)
                if (win->Controls(i)->ParentFont())
                    win->Controls(i)->Changed();
    }
    ApplyColors();
    ApplyTabStop();
    ApplyBiDiMode();
    if (!dynamic_cast<TCustomForm*>(&control_))
        w->setVisible(control_.Visible());
}

void TQtControl::ApplyTabStop() {
    auto* win = dynamic_cast<TWinControl*>(&control_);
    if (!win || dynamic_cast<TCustomForm*>(&control_))
        return;
    // The widget's original policy is kept once, before the first change, so that TabStop turned
    // off and on again restores it. StrongFocus, for example, loses its tab bit but keeps the
    // click one.
    if (!focusPolicyKept_) {
        focusPolicyKept_ = true;
        focusPolicy_ = widget_->focusPolicy();
    }
    // A control that is no tab stop keeps its other ways to the focus (a click).
    Qt::FocusPolicy policy =
        win->TabStop() ? focusPolicy_ : Qt::FocusPolicy(focusPolicy_ & ~Qt::TabFocus);
    if (widget_->focusPolicy() != policy)
        widget_->setFocusPolicy(policy);
}

void TQtControl::ApplyBiDiMode() {
    const TControl* c = &control_;
    while (c->ParentBiDiMode() && c->Parent())
        c = c->Parent();
    // Right to left reading alone leaves the layout as it is.
    bool rightToLeft = c->BiDiMode() == bdRightToLeft || c->BiDiMode() == bdRightToLeftNoAlign;
    Qt::LayoutDirection direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    if (widget_->layoutDirection() != direction)
        widget_->setLayoutDirection(direction);
}

void TQtControl::ApplyGeometry() {
    // The parent decides the bounds of an aligned control, so it realigns first and the bounds are
    // read only afterwards.
    if (control_.Align() != alNone)
        if (TWinControl* parent = control_.Parent())
            parent->Realign();
    QRect bounds(control_.Left(), control_.Top(), std::max(control_.Width(), 0),
                 std::max(control_.Height(), 0));
    if (widget_->geometry() != bounds)
        widget_->setGeometry(bounds);
}

void TQtControl::LayOutChildren() {
    auto* win = dynamic_cast<TWinControl*>(&control_);
    if (!win)
        return;
    int width = win->ClientAreaWidth(), height = win->ClientAreaHeight();
    // The first pass has no earlier size to compare with and simply aligns. Later, a client area
    // going from 300 by 200 to 320 by 200 calls ClientResized(300, 200). The new size is stored
    // before that call, so a call that comes back here during the layout finds no difference.
    if (!laidOut_) {
        laidOut_ = true;
        lastClientWidth_ = width;
        lastClientHeight_ = height;
        win->Realign();
    } else if (width != lastClientWidth_ || height != lastClientHeight_) {
        int oldWidth = lastClientWidth_, oldHeight = lastClientHeight_;
        lastClientWidth_ = width;
        lastClientHeight_ = height;
        win->ClientResized(oldWidth, oldHeight);
    }
}

// Works on the client widget, for a form the area below its menu bar. The text colour follows the
// ParentFont chain and the background the ParentColor chain, so the two may come from different
// ancestors.
void TQtControl::ApplyColors() {
    QWidget* w = ClientWidget();
    QPalette palette = w->palette();
    QColor text = ColorToQt(ShownFont().Color());
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    const TControl* c = &control_;
    while (c->ParentColor() && c->Parent())
        c = c->Parent();
    QColor color = ColorToQt(c->Color());
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    if (w->palette() != palette)
        w->setPalette(palette);
    // Containers paint their own colour; the others keep the style's look for their faces.
    bool container = dynamic_cast<TWinControl*>(&control_) && !dynamic_cast<TButton*>(&control_);
    w->setAutoFillBackground(container && c->Color() != clBtnFace);
}

std::unique_ptr<TControlWidget> TQtControl::Make(TControl& control) {
    std::unique_ptr<TQtControl> made;
    if (auto* form = dynamic_cast<TCustomForm*>(&control)) {
        auto f = std::make_unique<TQtForm>(*form);
        TQtForm* raw = f.get();
        made = std::move(f);
        // The form's widget object is reachable from the control before its children's are
        // made, as they look their parent's client widget up.
        raw->Setup();
    } else if ((made = MakeGridControl(control))) {
        made->WatchInput(true); // the grid's widgets take their input themselves
        return made;
    } else {
        // The makers are asked in turn and the first that knows the class wins. MakePlainControl
        // is the last resort, so its answer must not be null.
        made = MakeCommonControl(control);
        if (!made)
            made = MakeStandardControl(control);
        if (!made)
            made = MakePlainControl(control);
    }
    made->WatchInput(false);
    return made;
}

// Null both for a control without a widget object and for one whose widget object is of another
// kind, so callers test the result.
QWidget* WidgetOf(const TControl& control) {
    auto* w = dynamic_cast<TQtControl*>(control.Widget());
    return w ? w->Widget() : nullptr;
}

QWidget* ClientWidgetOf(const TControl& control) {
    auto* w = dynamic_cast<TQtControl*>(control.Widget());
    return w ? w->ClientWidget() : nullptr;
}

} // namespace vcl::qt
