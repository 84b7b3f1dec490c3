/*
 * Shows a framework question as a QMessageBox and returns the modal result of the chosen button.
 * MakeQuestionDialog fills in title, icon, message and buttons, and stores each button's result on
 * it as a dynamic property. Ask runs the box and reads that property back from the clicked button,
 * so the answer does not depend on Qt's own button codes or roles.
 */
#include "platform/vcl/qt/QtQuestion.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QVariant>

#include "platform/vcl/qt/QtScreen.h"

namespace vcl::qt {

namespace {

// Written by MakeQuestionDialog and read by Ask, so both have to use this one name.
constexpr const char* ModalResultProperty = "modalResult";

// Buttons in the order the dialog shows them.
constexpr TMsgDlgBtn ButtonOrder[] = {mbYes,   mbYesToAll, mbNo,     mbNoToAll, mbOK,  mbCancel,
                                      mbAbort, mbRetry,    mbIgnore, mbAll,     mbHelp};

QMessageBox::Icon IconOf(TMsgDlgType type) {
    switch (type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

// Roles guide the platform's button layout and Qt's search for an escape button: without Cancel, a
// single Abort can be found by its reject role.
QMessageBox::ButtonRole RoleOf(TMsgDlgBtn button) {
    switch (button) {
    case mbYes:
    case mbYesToAll:
    case mbOK:
    case mbAll:
        return QMessageBox::AcceptRole;
    case mbNo:
    case mbNoToAll:
        return QMessageBox::NoRole;
    case mbCancel:
    case mbAbort:
        return QMessageBox::RejectRole;
    case mbHelp:
        return QMessageBox::HelpRole;
    default:
        return QMessageBox::ActionRole;
    }
}

// The message as rich text when a piece has a font of its own, else as plain text.
void SetMessage(QMessageBox& box, const TQuestion& question) {
    bool fonts = false;
    for (const TMsgPiece& p : question.Pieces)
        fonts = fonts || p.HasFont;
    if (!fonts) {
        // Set explicitly, since the default format guesses, and a message containing tags could
        // then be shown as markup.
        box.setTextFormat(Qt::PlainText);
        box.setText(ToQString(question.Text));
        return;
    }
    QString html;
    for (const TMsgPiece& p : question.Pieces) {
        // Escaping comes before the line breaks are put in, or the <br> tags would be escaped as
        // well: "a<b" and a newline become "a&lt;b<br>".
        QString text = ToQString(p.Text).toHtmlEscaped().replace(QLatin1Char('\n'), "<br>");
        if (p.HasFont)
            text = QStringLiteral("<span style=\"font-family:'%1'\">%2</span>")
                       .arg(MapFontName(p.Font.Name).toHtmlEscaped(), text);
        html += text;
    }
    box.setTextFormat(Qt::RichText);
    box.setText(html);
}

} // namespace

UnicodeString DialogTypeCaption(TMsgDlgType type) {
    switch (type) {
    case mtWarning:
        return SMsgDlgWarning;
    case mtError:
        return SMsgDlgError;
    case mtInformation:
        return SMsgDlgInformation;
    case mtConfirmation:
        return SMsgDlgConfirm;
    default:
        return UnicodeString();
    }
}

// The letter after & is the button's Alt key: "&No" answers to N and "N&o to All" to O. A value
// outside the enumeration gives an empty caption.
UnicodeString ButtonCaption(TMsgDlgBtn button) {
    switch (button) {
    case mbYes:
        return u"&Yes";
    case mbNo:
        return u"&No";
    case mbOK:
        return u"OK";
    case mbCancel:
        return u"Cancel";
    case mbAbort:
        return u"&Abort";
    case mbRetry:
        return u"&Retry";
    case mbIgnore:
        return u"&Ignore";
    case mbAll:
        return u"&All";
    case mbNoToAll:
        return u"N&o to All";
    case mbYesToAll:
        return u"Yes to &All";
    case mbHelp:
        return u"&Help";
    }
    return UnicodeString();
}

std::unique_ptr<QMessageBox> MakeQuestionDialog(const TQuestion& question) {
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(ToQString(question.Caption.empty() ? DialogTypeCaption(question.DlgType)
                                                           : question.Caption));
    box->setIcon(IconOf(question.DlgType));
    SetMessage(*box, question);
    // A question without buttons gets OK, so it can be answered.
    TMsgDlgButtons buttons = question.Buttons.Empty() ? TMsgDlgButtons{mbOK} : question.Buttons;
    // A default button that is not among those shown is replaced: mbYes with OK and Cancel falls
    // to DefaultButtonOf.
    TMsgDlgBtn defaultButton = buttons.Contains(question.DefaultButton) ? question.DefaultButton
                                                                        : DefaultButtonOf(buttons);
    // Buttons are added in the order of this table, however the set was put together.
    for (TMsgDlgBtn b : ButtonOrder) {
        if (!buttons.Contains(b))
            continue;
        QPushButton* button = box->addButton(ToQString(ButtonCaption(b)), RoleOf(b));
        button->setProperty(ModalResultProperty, ModalResultOf(b));
        if (b == defaultButton)
            box->setDefaultButton(button);
        // Escape and closing the window then count as a click on Cancel.
        if (b == mbCancel)
            box->setEscapeButton(button);
    }
    return box;
}

TModalResult TQtQuestionHandler::Ask(const TQuestion& question) {
    std::unique_ptr<QMessageBox> box = MakeQuestionDialog(question);
    box->exec();
    QAbstractButton* clicked = box->clickedButton();
    // No button is recorded when the box was closed in another way, and that counts as cancelling.
    if (!clicked)
        return mrCancel;
    return clicked->property(ModalResultProperty).toInt();
}

} // namespace vcl::qt
