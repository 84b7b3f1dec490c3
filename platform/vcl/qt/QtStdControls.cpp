/*
 * Builds the Qt widgets of the standard controls and keeps each widget and its control in step.
 * Apply first lets the base class do its share and then copies the control's properties into the
 * widget. In the other direction a Qt signal stores the user's input in the control through
 * WriteBack and then runs the control's handler through Fire, so the handler finds the new value
 * in place. Apply must not set off that second path, so it blocks the widget's signals where
 * setting a property could send one that is connected here.
 */
#include "platform/vcl/qt/QtStdControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "platform/rtl/Classes.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/qt/QtScreen.h"

namespace vcl::qt {

namespace {

// The result holds only the horizontal part; callers add the vertical one with a bitwise or.
Qt::Alignment HorizontalAlignment(TAlignment alignment) {
    switch (alignment) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

QStringList ItemsToQt(const rtl::TStrings& items) {
    QStringList list;
    for (int i = 0; i < items.Count(); ++i)
        list << ToQString(items.Strings(i));
    return list;
}

// Refilling the box drops its current item, so the texts are read back from the widget and
// compared first, and equal lists are left alone.
void SetItems(QComboBox& box, const rtl::TStrings& items) {
    QStringList wanted = ItemsToQt(items);
    QStringList shown;
    for (int i = 0; i < box.count(); ++i)
        shown << box.itemText(i);
    if (shown != wanted) {
        box.clear();
        box.addItems(wanted);
    }
}

// Clearing the list loses its selection and scroll position, which an Apply for some other
// property must not do. It also changes the current row, so the caller has to block the list's
// signals beforehand.
void SetItems(QListWidget& list, const rtl::TStrings& items) {
    QStringList wanted = ItemsToQt(items);
    QStringList shown;
    for (int i = 0; i < list.count(); ++i)
        shown << list.item(i)->text();
    if (shown != wanted) {
        list.clear();
        list.addItems(wanted);
    }
}

// A control of a class without a widget of its own: a plain widget that holds its children.
class TQtPlain : public TQtControl {
  public:
    // Apply is not overridden, so the widget shows just what TQtControl itself applies.
    explicit TQtPlain(TControl& control) : TQtControl(control) { Init(new QWidget); }
};

class TQtLabel : public TQtControl {
  public:
    explicit TQtLabel(TLabel& label) : TQtControl(label), label_(new QLabel) { Init(label_); }

  protected:
    void Apply() override {
        TQtControl::Apply();
        auto& c = static_cast<TLabel&>(Control());
        // A QLabel without a buddy would show the mnemonic's ampersand as a character, so it is
        // removed here.
        label_->setText(StripMnemonic(c.Caption()));
        label_->setWordWrap(c.WordWrap());
        Qt::Alignment vertical = c.Layout() == tlCenter   ? Qt::AlignVCenter
                                 : c.Layout() == tlBottom ? Qt::AlignBottom
                                                          : Qt::AlignTop;
        // setAlignment replaces the whole value, so both directions go in one call; a second call
        // would undo the first.
        label_->setAlignment(HorizontalAlignment(c.Alignment()) | vertical);
    }

  private:
    QLabel* label_;
};

// A panel: a frame with its bevel and its caption centred behind its children.
class TQtPanel : public TQtControl {
  public:
    // Members are initialised in the order of their declaration, frame_ before caption_, so the
    // caption can take the frame as its parent here.
    explicit TQtPanel(TPanel& panel)
        : TQtControl(panel), frame_(new QFrame), caption_(new QLabel(frame_)) {
        // The caption covers the whole panel and would otherwise take the mouse events meant for
        // the frame beneath it.
        caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
        Init(frame_);
    }

  protected:
    void Apply() override {
        TQtControl::Apply();
        auto& c = static_cast<TPanel&>(Control());
        TBevelCut outer = c.BevelOuter();
        frame_->setFrameShape(outer == bvNone ? QFrame::NoFrame : QFrame::Panel);
        // Any bevel other than bvLowered counts as raised; for bvNone this has no effect, since
        // the frame has no shape.
        frame_->setFrameShadow(outer == bvLowered ? QFrame::Sunken : QFrame::Raised);
        frame_->setLineWidth(c.BevelWidth());
        caption_->setText(StripMnemonic(c.Caption()));
        caption_->setAlignment(HorizontalAlignment(c.Alignment()) | Qt::AlignVCenter);
        // No layout manages the caption, so each Apply stretches it over the control's current
        // size. A negative width or height is taken as 0.
        caption_->setGeometry(0, 0, std::max(c.Width(), 0), std::max(c.Height(), 0));
        // The caption goes beneath the frame's other child widgets, so that it does not cover
        // them.
        caption_->lower();
    }

  private:
    QFrame* frame_;
    QLabel* caption_;
};

class TQtButton : public TQtControl {
  public:
    explicit TQtButton(TButton& button) : TQtControl(button), button_(new QPushButton) {
        TButton* control = &button;
        // The slot holds the bare control pointer, so the control has to live as long as this
        // connection can fire. It goes through Click, the control's own entry point, and captures
        // nothing of this object.
        QObject::connect(button_, &QPushButton::clicked,
                         [control] { Fire([control] { control->Click(); }); });
        Init(button_);
    }

  protected:
    void Apply() override {
        TQtControl::Apply();
        auto& c = static_cast<TButton&>(Control());
        // QPushButton reads the ampersand as its mnemonic mark itself, so the caption is passed on
        // unstripped.
        button_->setText(ToQString(c.Caption()));
        button_->setDefault(c.Default());
    }

  private:
    QPushButton* button_;
};

class TQtEdit : public TQtControl {
  public:
    explicit TQtEdit(TEdit& edit) : TQtControl(edit), edit_(new QLineEdit) {
        TEdit* control = &edit;
        // textEdited follows the user's typing and pasting but not setText, so filling the widget
        // from the control does not raise OnChange.
        QObject::connect(edit_, &QLineEdit::textEdited, [this, control](const QString& text) {
            WriteBack([&] { control->SetText(FromQString(text)); });
            Fire([control] {
                if (control->OnChange)
                    control->OnChange(control);
            });
        });
        Init(edit_);
    }

  protected:
    void Apply() override {
        TQtControl::Apply();
        auto& c = static_cast<TEdit&>(Control());
        QSignalBlocker block(edit_);
        QString text = ToQString(c.Text());
        // setText moves the cursor to the end and clears the undo history. Without this
        // comparison, an Apply after a keystroke in the middle of the text would make the cursor
        // jump.
        if (edit_->text() != text)
            edit_->setText(text);
        // A MaxLength of 0 or less means no limit of the control's own; 32767 is QLineEdit's
        // default.
        edit_->setMaxLength(c.MaxLength() > 0 ? c.MaxLength() : 32767);
        edit_->setReadOnly(c.ReadOnly());
        edit_->setPlaceholderText(ToQString(c.TextHint()));
        // A password character other than zero only switches the hidden display on; Qt chooses the
        // character shown.
        edit_->setEchoMode(c.PasswordChar() ? QLineEdit::Password : QLineEdit::Normal);
    }

  private:
    QLineEdit* edit_;
};

class TQtMemo : public TQtControl {
  public:
    explicit TQtMemo(TMemo& memo) : TQtControl(memo), memo_(new QPlainTextEdit) {
        TMemo* control = &memo;
        // textChanged follows changes made by code as well as the user's, so Apply must hold its
        // signal blocker while it sets the text; otherwise a program's change would be written
        // back and raise OnChange.
        QObject::connect(memo_, &QPlainTextEdit::textChanged, [this, control] {
            WriteBack([&] { control->Lines()->SetText(FromQString(memo_->toPlainText())); });
            Fire([control] {
                if (control->OnChange)
                    control->OnChange(control);
            });
        });
        Init(memo_);
    }

  protected:
    void Apply() override {
        TQtControl::Apply();
        auto& c = static_cast<TMemo&>(Control());
        QSignalBlocker block(memo_);
        // The lines' text ends every line with a line break; the widget shows them without
        // the last one.
        QString text;
        // The break goes before each line except the first: lines "a" and "b" give a, break, b,
        // and no lines give an empty text. A last line that is empty still shows, because the
        // break before it stays.
        for (int i = 0; i < c.Lines()->Count(); ++i)
            text += (i ? QStringLiteral("\n") : QString()) + ToQString(c.Lines()->Strings(i));
        // As in the edit, setting equal text again would lose the cursor position and the undo
        // history.
        if (memo_->toPlainText() != text)
            memo_->setPlainText(text);
        memo_->setReadOnly(c.ReadOnly());
        memo_->setLineWrapMode(c.WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        // ssBoth counts for either direction. A bar that the control does not ask for is switched
        // off, not left to appear when the text overflows.
        bool horizontal = c.ScrollBars() == ssHorizontal || c.ScrollBars() == ssBoth;
        bool vertical = c.ScrollBars() == ssVertical || c.ScrollBars() == ssBoth;
        memo_->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn
                                                       : Qt::ScrollBarAlwaysOff);
        memo_->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn
                                                   : Qt::ScrollBarAlwaysOff);
    }

  private:
    QPlainTextEdit* memo_;
};

class TQtCheckBox : public TQtControl {
  public:
    explicit TQtCheckBox(TCheckBox& box) : TQtControl(box), box_(new QCheckBox) {
        TCheckBox* control = &box;
        // clicked arrives after Qt has moved the box to its next state, so checkState is already
        // the new one. It is kept in a local, so the value stored does not depend on what happens
        // to the widget during WriteBack.
        QObject::connect(box_, &QCheckBox::clicked, [this, control] {
            Qt::CheckState state = box_->checkState();
            WriteBack([&] {
                control->SetState(state == Qt::Checked            ? cbChecked
                                  : state == Qt::PartiallyChecked ? cbGrayed
                                                                  : cbUnchecked);
            });
            Fire([control] { control->Click(); });
        });
        Init(box_);
    }

  protected:
    void Apply() override {
        TQtControl::Apply();
        auto& c = static_cast<TCheckBox&>(Control());
        QSignalBlocker block(box_);
        box_->setText(ToQString(c.Caption()));
        box_->setTristate(c.AllowGrayed());
        // The state is set as one of three values, since setChecked with its bool could not
        // express cbGrayed.
        box_->setCheckState(c.State() == cbChecked  ? Qt::Checked
                            : c.State() == cbGrayed ? Qt::PartiallyChecked
                                                    : Qt::Unchecked);
    }

  private:
    QCheckBox* box_;
};

class TQtRadioButton : public TQtControl {
  public:
    explicit TQtRadioButton(TRadioButton& button) : TQtControl(button), button_(new QRadioButton) {
        // The control unchecks its siblings itself.
        button_->setAutoExclusive(false);
        TRadioButton* control = &button;
        QObject::connect(button_, &QRadioButton::clicked, [this, control] {
            // The value stored is a fixed true, not the widget's own state, which is false after a
            // click on a button that was already checked.
            WriteBack([&] { control->SetChecked(true); });
            // Without auto-exclusion a click on a checked button unchecks it. This puts the mark
            // back, so clicking can select a radio button but not clear it.
            button_->setChecked(true);
            Fire([control] { control->Click(); });
        });
        Init(button_);
    }

  protected:
    void Apply() override {
        TQtControl::Apply();
        auto& c = static_cast<TRadioButton&>(Control());
        QSignalBlocker block(button_);
        button_->setText(ToQString(c.Caption()));
        button_->setChecked(c.Checked());
    }

  private:
    QRadioButton* button_;
};

class TQtComboBox : public TQtControl {
  public:
    explicit TQtComboBox(TComboBox& box) : TQtControl(box), box_(new QComboBox) {
        TComboBox* control = &box;
        // activated is sent when the user picks an item, even the current one again, and not for
        // setCurrentIndex. Index and text are both stored before OnChange runs, so a handler sees
        // the two agree.
        QObject::connect(box_, &QComboBox::activated, [this, control](int index) {
            WriteBack([&] {
                control->SetItemIndex(index);
                control->SetText(FromQString(box_->itemText(index)));
            });
            FireChange(control);
        });
        Init(box_);
    }

  protected:
    void Apply() override {
        TQtControl::Apply();
        auto& c = static_cast<TComboBox&>(Control());
        QSignalBlocker block(box_);
        bool editable = c.Style() == csDropDown || c.Style() == csSimple;
        // Qt makes a new line editor on each switch to editable and deletes it, with its
        // connections, on the switch back. The editor is therefore connected once per switch;
        // doing it in every Apply would run the handler several times for one keystroke.
        if (box_->isEditable() != editable) {
            box_->setEditable(editable);
            if (editable)
                ConnectEditor(&c);
        }
        SetItems(*box_, *c.Items());
        // An index past the end becomes -1, no selection: with 3 items, 2 stays and 3 gives -1.
        // The items have to be in place first, since the count is the widget's.
        box_->setCurrentIndex(c.ItemIndex() < box_->count() ? c.ItemIndex() : -1);
        // Selecting an item puts its text into the editor, so a control text that differs from it
        // has to be set after the index.
        if (editable && box_->currentText() != ToQString(c.Text()))
            box_->setEditText(ToQString(c.Text()));
    }

  private:
    // Used for a picked item and for typed text alike, after WriteBack has stored the new values.
    static void FireChange(TComboBox* control) {
        Fire([control] {
            if (control->OnChange)
                control->OnChange(control);
        });
    }
    void ConnectEditor(TComboBox* control) {
        QObject::connect(box_->lineEdit(), &QLineEdit::textEdited,
                         [this, control](const QString& text) {
                             // findText gives -1 unless an item matches the whole text: with the
                             // items "red" and "green", typing "gree" leaves no item selected and
                             // "green" gives index 1.
                             WriteBack([&] {
                                 control->SetText(FromQString(text));
                                 control->SetItemIndex(box_->findText(text));
                             });
                             FireChange(control);
                         });
    }
    QComboBox* box_;
};

class TQtListBox : public TQtControl {
  public:
    explicit TQtListBox(TListBox& box) : TQtControl(box), list_(new QListWidget) {
        TListBox* control = &box;
        // The signal follows any change of the current row, so moving with the arrow keys also
        // ends in Click. Changes made by code send it too, hence the blocker in Apply. The row is
        // -1 when none is current, and is stored like that.
        QObject::connect(list_, &QListWidget::currentRowChanged, [this, control](int row) {
            WriteBack([&] { control->SetItemIndex(row); });
            Fire([control] { control->Click(); });
        });
        Init(list_);
    }

  protected:
    void Apply() override {
        TQtControl::Apply();
        auto& c = static_cast<TListBox&>(Control());
        QSignalBlocker block(list_);
        SetItems(*list_, *c.Items());
        list_->setSelectionMode(c.MultiSelect() ? QAbstractItemView::ExtendedSelection
                                                : QAbstractItemView::SingleSelection);
        // This has to follow SetItems: a refill drops the current row, and the index must be
        // checked against the new count.
        list_->setCurrentRow(c.ItemIndex() < list_->count() ? c.ItemIndex() : -1);
    }

  private:
    QListWidget* list_;
};

class TQtGroupBox : public TQtControl {
  public:
    explicit TQtGroupBox(TGroupBox& box) : TQtControl(box), box_(new QGroupBox) { Init(box_); }

  protected:
    void Apply() override {
        TQtControl::Apply();
        // QGroupBox reads the ampersand in its title as a mnemonic, so the caption is not
        // stripped.
        box_->setTitle(ToQString(Control().Caption()));
    }

  private:
    QGroupBox* box_;
};

} // namespace

// The tests run from top to bottom and the first match wins. dynamic_cast accepts derived classes
// too, so a class derived from TEdit gets the edit's widget. A new test for a class derived from
// one already listed has to come before that one, or it is never reached.
std::unique_ptr<TQtControl> MakeStandardControl(TControl& control) {
    if (auto* c = dynamic_cast<TLabel*>(&control))
        return std::make_unique<TQtLabel>(*c);
    if (auto* c = dynamic_cast<TPanel*>(&control))
        return std::make_unique<TQtPanel>(*c);
    if (auto* c = dynamic_cast<TButton*>(&control))
        return std::make_unique<TQtButton>(*c);
    if (auto* c = dynamic_cast<TEdit*>(&control))
        return std::make_unique<TQtEdit>(*c);
    if (auto* c = dynamic_cast<TMemo*>(&control))
        return std::make_unique<TQtMemo>(*c);
    if (auto* c = dynamic_cast<TCheckBox*>(&control))
        return std::make_unique<TQtCheckBox>(*c);
    if (auto* c = dynamic_cast<TRadioButton*>(&control))
        return std::make_unique<TQtRadioButton>(*c);
    if (auto* c = dynamic_cast<TComboBox*>(&control))
        return std::make_unique<TQtComboBox>(*c);
    if (auto* c = dynamic_cast<TListBox*>(&control))
        return std::make_unique<TQtListBox>(*c);
    if (auto* c = dynamic_cast<TGroupBox*>(&control))
        return std::make_unique<TQtGroupBox>(*c);
    return nullptr;
}

// Takes any control without looking at its class, so unlike MakeStandardControl it always gives a
// widget.
std::unique_ptr<TQtControl> MakePlainControl(TControl& control) {
    return std::make_unique<TQtPlain>(control);
}

} // namespace vcl::qt
