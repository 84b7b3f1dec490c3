// The frame window of a form: placement, border and stay-on-top flags, the menu bar, the
// client area its controls sit in, the default and cancel buttons, closing and modal runs.
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/qt/QtControls.h"
#include "platform/vcl/qt/QtMenus.h"
#include "platform/vcl/qt/QtScreen.h"

namespace vcl::qt {

// Watches the frame window: the user's resizing, closing and the keys that reach the form.
class TQtForm::TFrameFilter : public QObject {
  public:
    explicit TFrameFilter(TQtForm& form) : form_(form) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Resize:
            // One filter serves both the frame and the client area, so the watched widget has to
            // be checked. The client area is resized by Apply and has nothing to report.
            if (watched == form_.Widget())
                form_.FrameResized();
            return false;
        case QEvent::Paint:
            if (watched == form_.Widget() && form_.Form().OnPaint) {
                TCustomForm* form = &form_.Form();
                Fire([form] { form->OnPaint(form); });
            }
            return false;
        case QEvent::Close:
            if (watched == form_.Widget()) {
                // The form decides (OnClose); it may free itself, so not from inside Qt's
                // handling of this event.
                event->ignore();
                TCustomForm* form = &form_.Form();
                // The frame is the timer's context object: if the form is freed before the timer
                // fires, its frame goes too and the call is dropped, so the form pointer is not
                // used.
                QTimer::singleShot(0, form_.Widget(), [form] { Fire([form] { form->Close(); }); });
                return true;
            }
            return false;
        case QEvent::KeyPress:
            // Enter and Escape come up here from a focused control that leaves them unhandled;
            // true ends their way.
            return form_.HandleKey(static_cast<QKeyEvent*>(event)->key());
        default:
            return false;
        }
    }

  private:
    TQtForm& form_;
};

TQtForm::TQtForm(TCustomForm& form) : TQtControl(form) {}

// The client area must exist before Init, because Init runs Apply, which sizes it and colours it
// through ClientWidget.
void TQtForm::Setup() {
    auto* frame = new QWidget(nullptr, Qt::Window);
    client_ = new QWidget(frame);
    filter_ = new TFrameFilter(*this);
    filter_->setParent(frame);
    frame->installEventFilter(filter_);
    client_->installEventFilter(filter_);
    Init(frame);
}

TQtForm::~TQtForm() {
    // No event reaches a form that is going.
    delete filter_;
    // A modal run may still be waiting in RunModal. The base destructor deletes the frame next,
    // and by that RunModal knows, once its loop returns, that the form is gone.
    if (modalLoop_)
        modalLoop_->quit();
}

TCustomForm& TQtForm::Form() const {
    return static_cast<TCustomForm&>(Control());
}

void TQtForm::ApplyWindowFlags() {
    TCustomForm& form = Form();
    Qt::WindowFlags flags = Qt::Window;
    if (form.BorderStyle() == bsNone)
        flags |= Qt::FramelessWindowHint;
    else if (form.BorderStyle() == bsDialog)
        flags = Qt::Dialog;
    else if (form.BorderStyle() == bsToolWindow || form.BorderStyle() == bsSizeToolWin)
        flags = Qt::Tool;
    if (form.BorderStyle() != bsNone) {
        // The title bar's buttons are the border icons; a dialog has no minimize or maximize
        // button, and only a sizeable window a maximize button.
        TBorderIcons icons = form.BorderIcons();
        // CustomizeWindowHint switches off Qt's default title bar buttons, so only those named
        // below appear. A bsDialog form with all icons gets the close and help buttons, while a
        // bsSizeable one gets close, minimize and maximize but no help.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (icons.Contains(biSystemMenu))
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        bool framed = form.BorderStyle() == bsSingle || form.BorderStyle() == bsSizeable;
        if (framed && icons.Contains(biMinimize))
            flags |= Qt::WindowMinimizeButtonHint;
        if (form.BorderStyle() == bsSizeable && icons.Contains(biMaximize))
            flags |= Qt::WindowMaximizeButtonHint;
        if (icons.Contains(biHelp) && !framed)
            flags |= Qt::WindowContextHelpButtonHint;
    }
    if (form.FormStyle() == fsStayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    // Qt hides a window when its flags are set, so this is done only for a real difference, and a
    // visible window is shown again. The flags built here always contain a window type, so the
    // initial 0 never matches and the first Apply sets them.
    if (unsigned(flags) != flags_) {
        flags_ = unsigned(flags);
        bool visible = Widget()->isVisible();
        Widget()->setWindowFlags(flags);
        if (visible)
            Widget()->show();
    }
}

void TQtForm::Apply() {
    TQtControl::Apply();
    TCustomForm& form = Form();
    QWidget* frame = Widget();
    ApplyWindowFlags();
    frame->setWindowTitle(ToQString(form.Caption()));
    if (form.Menu() != shownMenu_)
        RebuildMenuBar();
    // The menu bar is rebuilt before this point because its height enters the sizes below. A
    // client area of 400 by 300 under a bar of 20 gives a frame of 400 by 320 with the client area
    // at y = 20.
    int menuHeight = menuBar_ ? menuBar_->sizeHint().height() : 0;
    int width = form.ClientAreaWidth(), height = form.ClientAreaHeight();
    if (menuBar_)
        menuBar_->setGeometry(0, 0, width, menuHeight);
    client_->setGeometry(0, menuHeight, width, height);
    // Qt clamps a resize to the widget's limits, so the new limits must be in place first or the
    // old ones could cut the new size short.
    ApplyConstraints(menuHeight);
    if (frame->size() != QSize(width, height + menuHeight))
        frame->resize(width, height + menuHeight);
    // Placing happens once, in the first Apply that finds the form visible; later changes must not
    // pull back a window the user has moved. The centred positions all use the middle of the
    // primary screen's free area, and a position not named here is left to the window system.
    if (form.Visible() && !placed_) {
        placed_ = true;
        TPosition p = form.Position();
        if (p == poScreenCenter || p == poDesktopCenter || p == poMainFormCenter ||
            p == poOwnerFormCenter) {
            QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            frame->move(screen.center() - QPoint(frame->width() / 2, frame->height() / 2));
        } else if (p == poDesigned) {
            frame->move(form.Left(), form.Top());
        }
    }
    ApplyTabOrder();
    if (frame->isVisible() != form.Visible())
        frame->setVisible(form.Visible());
    // This ends a modal run: hiding the form or setting its ModalResult arrives here through
    // Changed.
    if (modalLoop_ && (!form.Visible() || form.ModalResult() != mrNone))
        modalLoop_->quit();
}

void TQtForm::ApplyConstraints(int menuHeight) {
    TCustomForm& form = Form();
    const TSizeConstraints& c = *form.Constraints();
    // The limits are the window's; the frame here is its client area.
    int borderWidth = std::max(form.Width() - form.ClientAreaWidth(), 0);
    int borderHeight = std::max(form.Height() - form.ClientAreaHeight(), 0);
    // A constraint of 0 means no limit and gives -1, which becomes 0 or QWIDGETSIZE_MAX below. A
    // MinHeight of 200 with 30 of border and a menu bar of 20 gives 200 - 30 + 20 = 190 for the
    // frame.
    auto limit = [](int value, int border, int extra) {
        return value > 0 ? std::max(value - border, 0) + extra : -1;
    };
    int minWidth = limit(c.MinWidth(), borderWidth, 0);
    int minHeight = limit(c.MinHeight(), borderHeight, menuHeight);
    int maxWidth = limit(c.MaxWidth(), borderWidth, 0);
    int maxHeight = limit(c.MaxHeight(), borderHeight, menuHeight);
    Widget()->setMinimumSize(std::max(minWidth, 0), std::max(minHeight, 0));
    Widget()->setMaximumSize(maxWidth < 0 ? QWIDGETSIZE_MAX : maxWidth,
                             maxHeight < 0 ? QWIDGETSIZE_MAX : maxHeight);
}

// Qt links widgets in pairs, so the list is walked in order: A before B, then B before C. Widgets
// without the tab bit, which ApplyTabStop removes when TabStop is off, are passed over and the
// chain closes around them.
void TQtForm::ApplyTabOrder() {
    std::vector<TWinControl*> list;
    Form().GetTabOrderList(list);
    QWidget* previous = nullptr;
    for (TWinControl* control : list) {
        QWidget* w = WidgetOf(*control);
        if (!w || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void TQtForm::FrameResized() {
    TCustomForm& form = Form();
    int menuHeight = menuBar_ ? menuBar_->sizeHint().height() : 0;
    QSize size = Widget()->size();
    int width = size.width(), height = size.height() - menuHeight;
    // Apply's own resizing ends up here as well. The form then already has these sizes, so nothing
    // is written back.
    if (width != form.ClientAreaWidth() || height != form.ClientAreaHeight()) {
        int dw = width - form.ClientAreaWidth(), dh = height - form.ClientAreaHeight();
        // The user's new size becomes the form's, then its controls are laid out in it.
        WriteBack([&] {
            form.SetClientWidth(width);
            form.SetClientHeight(height);
            form.SetBounds(form.Left(), form.Top(), form.Width() + dw, form.Height() + dh);
        });
        // Changed did nothing during WriteBack, so the menu bar, the client area and the controls
        // take the new size only now, with width and height both stored.
        Changed();
    }
    // Each resizing of the window, its first showing included, runs OnResize.
    if (form.OnResize) {
        TCustomForm* shown = &form;
        Fire([shown] { shown->OnResize(shown); });
    }
}

bool TQtForm::HandleKey(int key) {
    bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!enter && key != Qt::Key_Escape)
        return false;
    // Enter belongs to a multi-line editor that has the focus.
    if (enter && qobject_cast<QPlainTextEdit*>(QApplication::focusWidget()))
        return false;
    // Searches depth first in the order of Controls, and the first match wins. A hidden or
    // disabled container is skipped with everything in it, so the key cannot press a button the
    // user could not click.
    std::function<TButton*(TWinControl&)> find = [&](TWinControl& parent) -> TButton* {
        for (int i = 0; i < parent.ControlCount(); ++i) {
            TControl* c = parent.Controls(i);
            if (!c->Visible() || !c->Enabled())
                continue;
            if (auto* b = dynamic_cast<TButton*>(c); b && (enter ? b->Default() : b->Cancel()))
                return b;
            if (auto* w = dynamic_cast<TWinControl*>(c))
                if (TButton* found = find(*w))
                    return found;
        }
        return nullptr;
    };
    TButton* button = find(Form());
    if (!button)
        return false;
    // Click may close and free the form, so nothing of this object is used afterwards.
    Fire([button] { button->Click(); });
    return true;
}

void TQtForm::RebuildMenuBar() {
    menuPending_ = false;
    const TMenu* menu = Form().Menu();
    // Only the address is kept. Apply rebuilds the bar when another menu is assigned; changes
    // within the same menu come through MenuChanged.
    shownMenu_ = menu;
    if (menuBar_) {
        // The old bar is hidden at once but deleted from the event loop, as this may run inside a
        // handler of one of its own items.
        menuBar_->deleteLater();
        menuBar_->hide();
        menuBar_ = nullptr;
    }
    if (!menu)
        return;
    auto* bar = new QMenuBar(Widget());
    FillMenu(*bar, *menu->Items());
    bar->show();
    menuBar_ = bar;
}

void TQtForm::MenuChanged() {
    // Changes made before the next pass of the event loop share one rebuild: adding ten items
    // builds the bar once. RebuildMenuBar clears the flag.
    if (menuPending_)
        return;
    menuPending_ = true;
    // Not now: the change may come from a menu item's own handler.
    QTimer::singleShot(0, Widget(), [this] {
        RebuildMenuBar();
        // The new bar may differ in height, or be gone, so the frame and client area are sized
        // again.
        Changed();
    });
}

void TQtForm::RunModal() {
    TCustomForm& form = Form();
    Widget()->setWindowModality(Qt::ApplicationModal);
    // A form that was hidden or got its result before this point has had its last change, so a
    // loop started now might never be told to quit.
    if (form.Visible() && form.ModalResult() == mrNone) {
        // The loop lives on this stack and modalLoop_ points to it, so the member is cleared once
        // the loop ends. If the form was freed meanwhile, even that member is gone, and only the
        // local QPointer can tell.
        QPointer<QWidget> frame = Widget();
        QEventLoop loop;
        modalLoop_ = &loop;
        loop.exec();
        if (!frame)
            return; // the form was freed while it ran
        modalLoop_ = nullptr;
    }
    Widget()->setWindowModality(Qt::NonModal);
}

TQtForm* FormWidget(const TCustomForm& form) {
    return dynamic_cast<TQtForm*>(form.Widget());
}

void MenuChanged(const TMenu& menu) {
    if (!Screen)
        return;
    // Several forms can show the same menu, so the search does not stop at the first. A form
    // without a widget object is passed over; its first Apply will build the bar.
    for (int i = 0; i < Screen->CustomFormCount(); ++i) {
        TCustomForm* form = Screen->CustomForms(i);
        if (form->Menu() == &menu)
            if (TQtForm* widget = FormWidget(*form))
                widget->MenuChanged();
    }
}

} // namespace vcl::qt
