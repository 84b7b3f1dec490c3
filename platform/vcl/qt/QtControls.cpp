#include "platform/vcl/qt/QtControls.h"

#include <QSignalBlocker>

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/qt/QtGrids.h"
#include "platform/vcl/qt/QtScreen.h"
#include "platform/vcl/qt/QtStdControls.h"

namespace vcl::qt {

TQtControl::~TQtControl() {
    // The control's children are gone, so no other control's widget is inside this one.
    if (widget_) {
        widget_->blockSignals(true);
        delete widget_.data();
    }
}

void TQtControl::Changed() {
    if (writingBack_ == 0 && widget_)
        Apply();
}

void TQtControl::Init(QWidget* widget) {
    widget_ = widget;
    if (TWinControl* parent = control_.Parent())
        if (QWidget* client = ClientWidgetOf(*parent))
            widget->setParent(client);
    Apply();
}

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

const TFont& TQtControl::ShownFont() const {
    const TControl* c = &control_;
    while (c->ParentFont() && c->Parent())
        c = c->Parent();
    return *c->Font();
}

namespace {

bool ShowsHints(const TControl& control) {
    const TControl* c = &control;
    while (c->ParentShowHint() && c->Parent())
        c = c->Parent();
    return c->ShowHint();
}

} // namespace

void TQtControl::Apply() {
    QWidget* w = widget_;
    if (!dynamic_cast<TCustomForm*>(&control_))
        ApplyGeometry();
    LayOutChildren();
    w->setEnabled(control_.Enabled());
    w->setToolTip(ShowsHints(control_) ? ToQString(control_.Hint()) : QString());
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
    if (!dynamic_cast<TCustomForm*>(&control_))
        w->setVisible(control_.Visible());
}

void TQtControl::ApplyGeometry() {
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
    } else {
        made = MakeStandardControl(control);
        if (!made)
            made = MakeGridControl(control);
        if (!made)
            made = MakePlainControl(control);
    }
    return made;
}

QWidget* WidgetOf(const TControl& control) {
    auto* w = dynamic_cast<TQtControl*>(control.Widget());
    return w ? w->Widget() : nullptr;
}

QWidget* ClientWidgetOf(const TControl& control) {
    auto* w = dynamic_cast<TQtControl*>(control.Widget());
    return w ? w->ClientWidget() : nullptr;
}

} // namespace vcl::qt
