/*
 * Joins the framework's grids and their in-place editors to Qt widgets, in both directions. Qt
 * events reach TGridArea or the editor's event filter, are turned into shift states, virtual keys
 * and characters, and go to the control inside Fire. The other way, Apply copies the control's
 * state into the widgets, with syncing_ or signal blockers keeping those writes from coming back
 * as user input. Scroll bars count rows and columns, not pixels. Multi-line editor text has LF in
 * Qt and CR LF in the control, so text and caret positions are converted on each crossing.
 */
#include "platform/vcl/qt/QtGrids.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>

#include "platform/vcl/Grids.h"
#include "platform/vcl/qt/QtCanvas.h"
#include "platform/vcl/qt/QtScreen.h"

namespace vcl::qt {

namespace {

// Press, release and key handlers leave buttons empty, so their shift state holds modifiers alone.
// Mouse moves pass the held buttons too, which tells a drag from a hover.
TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = {}) {
    TShiftState shift;
    if (modifiers & Qt::ShiftModifier)
        shift.Include(ssShift);
    if (modifiers & Qt::ControlModifier)
        shift.Include(ssCtrl);
    if (modifiers & Qt::AltModifier)
        shift.Include(ssAlt);
    if (buttons & Qt::LeftButton)
        shift.Include(ssLeft);
    if (buttons & Qt::RightButton)
        shift.Include(ssRight);
    if (buttons & Qt::MiddleButton)
        shift.Include(ssMiddle);
    return shift;
}

// Buttons other than right and middle, such as a mouse's side buttons, count as the left one.
TMouseButton ButtonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        return mbLeft;
    }
}

// The virtual key of a Qt key; 0 for keys the grids do not tell apart.
uint16_t VirtualKey(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_F2:
        return VK_F2;
    default:
        // Qt's codes for digits and letters are the ASCII codes, and so are the Windows virtual
        // keys: Key_A is 0x41 in both, for 'a' as well as 'A'.
        if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
            return uint16_t(key);
        return 0;
    }
}

// The character a key press types, as the system's character stage gives it (Ctrl+Enter is
// a line feed); 0 when it types none.
char16_t TypedChar(const QKeyEvent& event) {
    // These keys are settled by key code before the text is looked at, so the filter on control
    // characters below does not drop them.
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return event.modifiers() & Qt::ControlModifier ? u'\n' : u'\r';
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return u'\t';
    case Qt::Key_Backspace:
        return 8;
    default:
        break;
    }
    const QString text = event.text();
    // Text longer than one UTF-16 unit, control characters and anything typed with Ctrl give 0, so
    // Ctrl+B does not arrive as a letter.
    if (text.size() != 1 || text[0].unicode() < 32 || (event.modifiers() & Qt::ControlModifier))
        return 0;
    return char16_t(text[0].unicode());
}

// Multi-line text: the control keeps CR LF, the text widget LF alone.
QString ToWidgetText(const UnicodeString& text) {
    QString s = ToQString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

// Expects LF alone, as toPlainText() gives it; a CR LF pair passed in would come out as CR CR LF.
UnicodeString FromWidgetText(const QString& text) {
    QString s = text;
    s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return FromQString(s);
}

// Takes off one for each CR LF pair that begins before pos. In "a\r\nb" position 3, ahead of b,
// becomes 2 in "a\nb"; position 2, between CR and LF, becomes 1, ahead of the line break. A lone
// CR is not counted, because ToWidgetText leaves it in.
int ToWidgetPos(const UnicodeString& text, int pos) {
    int crs = 0;
    for (int i = 0; i < pos && i < int(text.size()); ++i)
        if (text[size_t(i)] == u'\r' && i + 1 < int(text.size()) && text[size_t(i) + 1] == u'\n')
            ++crs;
    return pos - crs;
}

// The reverse of ToWidgetPos; text must be the widget's LF text. In "a\nb" position 2 has one LF
// before it and becomes 3, while position 1 stays 1.
int FromWidgetPos(const QString& text, int pos) {
    int lfs = 0;
    for (int i = 0; i < pos && i < text.size(); ++i)
        if (text[i] == QLatin1Char('\n'))
            ++lfs;
    return pos + lfs;
}

// ---- The grid

class TQtGrid;

// QAbstractScrollArea hands its viewport's mouse and paint events to these handlers, with
// positions in viewport coordinates, which serve as the grid's client coordinates.
class TGridArea : public QAbstractScrollArea {
  public:
    TGridArea(TQtGrid& owner, TCustomGrid& grid) : owner_(owner), grid_(grid) {
        setFocusPolicy(Qt::StrongFocus);
        // Without tracking, Qt reports moves just while a button is down, and the cursor set in
        // mouseMoveEvent would not follow a hovering pointer.
        viewport()->setMouseTracking(true);
        viewport()->setAttribute(Qt::WA_InputMethodEnabled);
        setAttribute(Qt::WA_InputMethodEnabled);
        // Stops Qt from filling the viewport with its palette colour ahead of paintEvent; the
        // drawing comes from grid_.Paint.
        viewport()->setAutoFillBackground(false);
    }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    TQtGrid& owner_;
    TCustomGrid& grid_;
};

class TQtGrid : public TQtControl, public TGridView {
  public:
    explicit TQtGrid(TCustomGrid& grid) : TQtControl(grid), grid_(grid) {
        area_ = new TGridArea(*this, grid);
        // A bar's value is a row index, so it goes to SetTopRow as it is. While syncing_ is set
        // the change came from the grid itself and is not sent back.
        QObject::connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, [this](int v) {
            if (!syncing_)
                Fire([this, v] { grid_.SetTopRow(v); });
        });
        QObject::connect(area_->horizontalScrollBar(), &QScrollBar::valueChanged, [this](int v) {
            if (!syncing_)
                Fire([this, v] { grid_.SetLeftCol(v); });
        });
        // Comes after area_ is created, since the view methods the grid may call use area_ without
        // a null check.
        grid.SetView(this);
        Init(area_);
    }
    // The grid forgets its view when its widget goes (it may be half destroyed by then).

    QWidget* ClientWidget() const override { return area_ ? area_->viewport() : nullptr; }

    void InvalidateRect(const TRect& rect) override {
        area_->viewport()->update(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()));
    }
    void InvalidateAll() override { area_->viewport()->update(); }
    // repaint() draws before it returns, while update() waits for the event loop, where several
    // requests can merge into one paint event.
    void UpdateNow() override { area_->viewport()->repaint(); }
    void ScrollPositionChanged() override {
        SyncScrollBars();
        area_->viewport()->update();
    }
    bool Focused() const override { return area_->hasFocus(); }
    void SetFocus() override { area_->setFocus(Qt::OtherFocusReason); }
    TPoint ClientOrigin() const override {
        const QPoint origin = area_->viewport()->mapToGlobal(QPoint(0, 0));
        return {origin.x(), origin.y()};
    }

    // The viewport's size leaves out the scroll bars. It is stored first, so that SyncScrollBars
    // reads counts and limits that belong to the new size.
    void Resized() {
        grid_.SetClientSize(area_->viewport()->width(), area_->viewport()->height());
        SyncScrollBars();
    }

    // Setting a range can clamp the old value and emit valueChanged: with the bar at 30 and the
    // range cut to 1..10 it reports 10, and without syncing_ the grid would be sent to row 10. The
    // range is set before the value because the bar clamps a value to the range it has at that
    // moment.
    void SyncScrollBars() {
        syncing_ = true;
        QScrollBar* v = area_->verticalScrollBar();
        // The lowest value is the index of the first row that can scroll: with one fixed row, the
        // top row is never below 1.
        v->setRange(grid_.FixedRows(), grid_.MaxTopRow());
        // At least 1, so that a page click still moves the bar when the visible count is 0.
        v->setPageStep(std::max(grid_.VisibleRowCount(), 1));
        v->setValue(grid_.TopRow());
        QScrollBar* h = area_->horizontalScrollBar();
        h->setRange(grid_.FixedCols(), grid_.MaxLeftCol());
        h->setPageStep(std::max(grid_.VisibleColCount(), 1));
        h->setValue(grid_.LeftCol());
        syncing_ = false;
    }

    using TQtControl::Fire;
    TCustomGrid& Grid() const { return grid_; }

  protected:
    // The bar policies come before Resized, because showing or hiding a bar changes the viewport
    // size that Resized passes on.
    void Apply() override {
        TQtControl::Apply();
        const TScrollStyle bars = grid_.ScrollBars();
        const bool horizontal = bars == ssHorizontal || bars == ssBoth;
        const bool vertical = bars == ssVertical || bars == ssBoth;
        area_->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded
                                                       : Qt::ScrollBarAlwaysOff);
        area_->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded
                                                   : Qt::ScrollBarAlwaysOff);
        Resized();
        area_->viewport()->update();
    }

  private:
    TCustomGrid& grid_;
    TGridArea* area_ = nullptr;
    bool syncing_ = false;
};

void TGridArea::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    TQtCanvasPainter canvas(painter);
    const QRect r = event->rect();
    // QRect's right() and bottom() are the last pixels inside, TRect's edges lie one past them:
    // for left 10 and width 5, right() is 14 and the grid gets 15.
    grid_.Paint(canvas, TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
}

void TGridArea::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    owner_.Resized();
}

void TGridArea::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const TMouseButton button = ButtonOf(event->button());
    const TShiftState shift = ShiftOf(event->modifiers());
    // The lambda takes locals by reference, as in the handlers below, which relies on Fire running
    // it before it returns.
    TQtGrid::Fire([&] { grid_.MouseDown(button, shift, p.x(), p.y()); });
}

// Qt sends this event in place of the second press, so the grid needs its button-down from here,
// marked with ssDouble.
void TGridArea::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const TMouseButton button = ButtonOf(event->button());
    const TShiftState shift = ShiftOf(event->modifiers()) + TShiftState{ssDouble};
    TQtGrid::Fire([&] { grid_.MouseDown(button, shift, p.x(), p.y()); });
}

void TGridArea::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const TShiftState shift = ShiftOf(event->modifiers(), event->buttons());
    TQtGrid::Fire([&] { grid_.MouseMove(shift, p.x(), p.y()); });
    // With a button held the cursor is left alone, so a drag keeps the one it started with.
    // CursorAt is asked after MouseMove and so sees any state that call changed.
    if (event->buttons() == Qt::NoButton)
        viewport()->setCursor(CursorToQt(grid_.CursorAt(p.x(), p.y())));
}

void TGridArea::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const TMouseButton button = ButtonOf(event->button());
    const TShiftState shift = ShiftOf(event->modifiers());
    TQtGrid::Fire([&] { grid_.MouseUp(button, shift, p.x(), p.y()); });
}

// One Qt event stands for two system stages, key down and then character. Enter gives VK_RETURN
// and then CR, F2 a key down alone, and é a character alone, since VirtualKey has no code for it.
void TGridArea::keyPressEvent(QKeyEvent* event) {
    uint16_t key = VirtualKey(event->key());
    const TShiftState shift = ShiftOf(event->modifiers());
    const char16_t typed = TypedChar(*event);
    TQtGrid::Fire([&] {
        if (key != 0)
            grid_.KeyDown(key, shift);
        if (typed != 0)
            grid_.CharTyped(typed);
    });
    // An accepted key is not offered to the parent widgets.
    event->accept();
}

void TGridArea::keyReleaseEvent(QKeyEvent* event) {
    uint16_t key = VirtualKey(event->key());
    const TShiftState shift = ShiftOf(event->modifiers());
    if (key != 0)
        TQtGrid::Fire([&] { grid_.KeyUp(key, shift); });
    event->accept();
}

// The grid takes the start of a composition as the system's start message and a committed
// string as the composition result; the editor it opens inserts it.
void TGridArea::inputMethodEvent(QInputMethodEvent* event) {
    const UnicodeString commit = FromQString(event->commitString());
    TQtGrid::Fire([&] {
        TImeMessage start{imeStartComposition};
        grid_.ImeMessage(start);
        // Events that just update the composition carry no committed text and end after the start
        // message.
        if (!commit.empty()) {
            TImeMessage result{imeComposition, true, commit};
            grid_.ImeMessage(result);
        }
    });
    event->accept();
}

void TGridArea::contextMenuEvent(QContextMenuEvent* event) {
    const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
    // (-1, -1) is the system's mark for a menu asked for by keyboard; a mouse request carries
    // screen coordinates.
    const TPoint at =
        keyboard ? TPoint{-1, -1} : TPoint{event->globalPos().x(), event->globalPos().y()};
    bool handled = false;
    TQtGrid::Fire([&] { grid_.DoContextPopup(at, handled); });
    event->accept();
}

void TGridArea::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Focused() has a new answer now, so the whole viewport is redrawn in case cells look
    // different with focus.
    viewport()->update();
}

void TGridArea::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// Tab stays in the grid, which moves between cells with it when its options say so.
bool TGridArea::focusNextPrevChild(bool next) {
    // False tells Qt that the focus did not move, so it passes the Tab press on to keyPressEvent,
    // which sends VK_TAB and a tab character.
    if (grid_.Options().Contains(goTabs))
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// ---- The in-place editor

class TQtInplaceEdit : public TQtControl {
  public:
    // Both editors are created here as children of box_ and stay connected; Apply shows the one
    // that Multiline() calls for.
    explicit TQtInplaceEdit(TInplaceEdit& edit)
        : TQtControl(edit), edit_(edit), box_(new QWidget), line_(new QLineEdit(box_)),
          text_(new QPlainTextEdit(box_)) {
        line_->setFrame(false);
        text_->setFrameShape(QFrame::NoFrame);
        text_->hide();
        // A QPlainTextEdit gets its mouse events through its viewport but key and focus events
        // itself, so both are watched.
        for (QWidget* w :
             {static_cast<QWidget*>(line_), static_cast<QWidget*>(text_), text_->viewport()}) {
            w->installEventFilter(&filter_);
            w->setMouseTracking(true);
        }
        // Emitted for the user's edits and not for setText. Positions in the single line go to the
        // control without conversion.
        QObject::connect(line_, &QLineEdit::textEdited, [this](const QString& text) {
            const int start =
                line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
            const int length = int(line_->selectedText().size());
            UserEdited(FromQString(text), start, length);
        });
        QObject::connect(line_, &QLineEdit::selectionChanged, [this] { LineSelection(); });
        QObject::connect(line_, &QLineEdit::cursorPositionChanged, [this] { LineSelection(); });
        // Unlike textEdited, this signal also follows setPlainText, so Apply has to block it while
        // it writes.
        QObject::connect(text_, &QPlainTextEdit::textChanged, [this] {
            const QString text = text_->toPlainText();
            const QTextCursor cursor = text_->textCursor();
            const int start = FromWidgetPos(text, cursor.selectionStart());
            const int end = FromWidgetPos(text, cursor.selectionEnd());
            UserEdited(FromWidgetText(text), start, end - start);
        });
        QObject::connect(text_, &QPlainTextEdit::cursorPositionChanged,
                         [this] { TextSelection(); });
        QObject::connect(text_, &QPlainTextEdit::selectionChanged, [this] { TextSelection(); });
        Init(box_);
    }

    bool Filter(QObject* watched, QEvent* event);

  protected:
    void Apply() override {
        // Read before the base Apply, which may show or hide the box; the focus step at the end
        // compares the two states.
        const bool wasVisible = box_->isVisible();
        TQtControl::Apply();
        const bool multiline = edit_.Multiline();
        QWidget* active = multiline ? static_cast<QWidget*>(text_) : line_;
        line_->setVisible(!multiline);
        text_->setVisible(multiline);
        active->setGeometry(0, 0, std::max(edit_.Width(), 0), std::max(edit_.Height(), 0));
        active->setFont(box_->font());
        active->setPalette(box_->palette());
        const TEditStyle style = edit_.Style();
        const Qt::LayoutDirection direction =
            edit_.BiDiMode() == bdLeftToRight ? Qt::LeftToRight : Qt::RightToLeft;
        // In force until Apply returns. Without them, setting text or selection below would run
        // the user-edit handlers on the control whose state is being copied.
        QSignalBlocker blockLine(line_), blockText(text_);
        if (multiline) {
            const QString text = ToWidgetText(edit_.Text());
            // setPlainText clears the undo history and resets the cursor, so equal text is left
            // alone; the same holds for setText below.
            if (text_->toPlainText() != text)
                text_->setPlainText(text);
            QTextCursor cursor = text_->textCursor();
            // Both ends are converted separately. For "ab\r\ncd" with SelStart 4 and SelLength 2,
            // start is 3 and end is 5, which is "cd" in "ab\ncd". The anchor then sits at start
            // and the caret at end.
            const int start = ToWidgetPos(edit_.Text(), edit_.SelStart());
            const int end = ToWidgetPos(edit_.Text(), edit_.SelStart() + edit_.SelLength());
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            text_->setTextCursor(cursor);
            text_->setReadOnly(edit_.ReadOnly());
            text_->setFrameShape(style.Contains(esBorder) ? QFrame::Box : QFrame::NoFrame);
            text_->setVerticalScrollBarPolicy(style.Contains(esVScroll) ? Qt::ScrollBarAlwaysOn
                                                                        : Qt::ScrollBarAsNeeded);
            text_->setLayoutDirection(direction);
        } else {
            const QString text = ToQString(edit_.Text());
            if (line_->text() != text)
                line_->setText(text);
            line_->setSelection(edit_.SelStart(), edit_.SelLength());
            // With nothing selected there is still a caret, which is placed explicitly.
            if (edit_.SelLength() == 0)
                line_->setCursorPosition(edit_.SelStart());
            line_->setReadOnly(edit_.ReadOnly());
            line_->setAlignment(style.Contains(esRight) ? Qt::AlignRight : Qt::AlignLeft);
            // FormatRect gives edges, setTextMargins wants distances: with Width 100, Left 2 and
            // Right 96, the right margin is 4.
            const TRect margins = edit_.FormatRect();
            if (!margins.IsEmpty())
                line_->setTextMargins(margins.Left, margins.Top,
                                      std::max(edit_.Width() - margins.Right, 0), 0);
            line_->setLayoutDirection(direction);
        }
        // Focus moves just when visibility changes, so an Apply for another reason does not take
        // it from the widget that has it.
        if (edit_.Visible() && !wasVisible) {
            active->setFocus(Qt::OtherFocusReason);
        } else if (!edit_.Visible() && wasVisible && active->hasFocus()) {
            if (TCustomGrid* grid = edit_.Grid())
                grid->SetFocus();
        }
    }

  private:
    // An event filter has to be a QObject, so this one forwards to the control. As the last member
    // it is destroyed first, and a destroyed QObject is dropped from the widgets it watches.
    class TFilter : public QObject {
      public:
        explicit TFilter(TQtInplaceEdit& owner) : owner_(owner) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            return owner_.Filter(watched, event);
        }

      private:
        TQtInplaceEdit& owner_;
    };

    // Change fires when UserTextChanged reports a difference, and runs after WriteBack has ended.
    void UserEdited(const UnicodeString& text, int start, int length) {
        bool changed = false;
        WriteBack([&] { changed = edit_.UserTextChanged(text, start, length); });
        if (changed)
            Fire([this] { edit_.Change(); });
    }
    // selectionStart() is -1 when nothing is selected, so the caret position is used then, with
    // length 0.
    void LineSelection() {
        const int start =
            line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
        const int length = int(line_->selectedText().size());
        WriteBack([&] { edit_.UserSelectionChanged(start, length); });
    }
    // The length is the difference of the converted ends, so a selected line break counts as two:
    // in "a\nb" the ends 1 and 2 become 1 and 3.
    void TextSelection() {
        const QString text = text_->toPlainText();
        const QTextCursor cursor = text_->textCursor();
        const int start = FromWidgetPos(text, cursor.selectionStart());
        const int end = FromWidgetPos(text, cursor.selectionEnd());
        WriteBack([&] { edit_.UserSelectionChanged(start, end - start); });
    }
    bool KeyPressed(QKeyEvent& event);

    TInplaceEdit& edit_;
    // Must stay declared before line_ and text_, since members are initialised in this order and
    // both take box_ as parent.
    QWidget* box_;
    QLineEdit* line_;
    QPlainTextEdit* text_;
    TFilter filter_{*this};
};

// Returns true when the key is used up and the Qt widget must not act on it. The clipboard keys
// are taken first and skip the key-down and character stages.
bool TQtInplaceEdit::KeyPressed(QKeyEvent& event) {
    if (event.matches(QKeySequence::Copy)) {
        Fire([this] { edit_.CopyToClipboard(); });
        return true;
    }
    if (event.matches(QKeySequence::Cut)) {
        Fire([this] { edit_.CutToClipboard(); });
        return true;
    }
    if (event.matches(QKeySequence::Paste)) {
        Fire([this] { edit_.PasteFromClipboard(); });
        return true;
    }
    uint16_t key = VirtualKey(event.key());
    // KeyDown can clear key to swallow it. The copy tells that case from a key that had no virtual
    // code to begin with.
    const uint16_t pressed = key;
    const TShiftState shift = ShiftOf(event.modifiers());
    const char16_t typed = TypedChar(event);
    bool eaten = false;
    Fire([&] {
        if (key != 0)
            edit_.KeyDown(key, shift);
        if (typed == 0) {
            // A left arrow that KeyDown leaves in place is not eaten, and the widget moves the
            // caret; one set to 0 stops here.
            eaten = pressed != 0 && key == 0;
            return;
        }
        // The character stage follows the key-down stage, as on the system.
        char16_t ch = typed;
        edit_.KeyPress(ch);
        eaten = true;
        // KeyPress may clear the character, or the key may have closed the editor; either way
        // nothing is inserted and the key stays eaten.
        if (ch == 0 || !edit_.Visible())
            return;
        // An unchanged printable character is left to the widget, whose edit signal then brings
        // the new text to UserEdited.
        if (ch == typed && ch >= 32) {
            eaten = false; // the edit control types it
            return;
        }
        // Reached by control characters such as CR and by replaced ones: if KeyPress turns ','
        // into '.', the widget must not type the comma, so the point is inserted here.
        edit_.InsertTyped(ch);
    });
    return eaten;
}

// True stops the event before the widget sees it; false lets the widget handle it as usual.
bool TQtInplaceEdit::Filter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        return KeyPressed(*static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        uint16_t vk = VirtualKey(key->key());
        const TShiftState shift = ShiftOf(key->modifiers());
        Fire([&] { edit_.KeyUp(vk, shift); });
        return false;
    }
    case QEvent::InputMethod: {
        auto* ime = static_cast<QInputMethodEvent*>(event);
        // Text still being composed is left to the widget to display.
        if (ime->commitString().isEmpty())
            return false;
        TImeMessage message{imeComposition, true, FromQString(ime->commitString())};
        Fire([&] { edit_.ImeMessage(message); });
        // When the control has handled the commit, the widget is kept from inserting the same text
        // again.
        return message.Handled;
    }
    case QEvent::MouseMove:
        Fire([this] { edit_.MouseMoved(); });
        return false;
    case QEvent::FocusOut:
        // The editor may have no grid, and then nobody is told.
        if (TCustomGrid* grid = edit_.Grid())
            Fire([grid] { grid->EditorExit(); });
        return false;
    default:
        return false;
    }
}

} // namespace

// The casts also match classes derived from the two, so a program's own grid gets the same widget.
std::unique_ptr<TQtControl> MakeGridControl(TControl& control) {
    if (auto* grid = dynamic_cast<TCustomGrid*>(&control))
        return std::make_unique<TQtGrid>(*grid);
    if (auto* edit = dynamic_cast<TInplaceEdit*>(&control))
        return std::make_unique<TQtInplaceEdit>(*edit);
    return nullptr;
}

} // namespace vcl::qt
