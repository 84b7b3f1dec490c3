#pragma once
// The question interface on the screen: each question as a message dialog with its caption,
// icon, buttons and default button; Enter presses the default button, Escape Cancel.
#include <QMessageBox>
#include <memory>

#include "platform/vcl/Dialogs.h"

namespace vcl::qt {

inline constexpr const char16_t* SMsgDlgWarning = u"Warning";
inline constexpr const char16_t* SMsgDlgError = u"Error";
inline constexpr const char16_t* SMsgDlgInformation = u"Information";
inline constexpr const char16_t* SMsgDlgConfirm = u"Confirm";

// The caption of a dialog of that type when the question gives none.
UnicodeString DialogTypeCaption(TMsgDlgType type);
// The text of a button ("&Yes", "OK", "N&o to All" ...).
UnicodeString ButtonCaption(TMsgDlgBtn button);

// The dialog of a question; each button carries its modal result in the property "modalResult".
std::unique_ptr<QMessageBox> MakeQuestionDialog(const TQuestion& question);

class TQtQuestionHandler : public IQuestionHandler {
  public:
    // Shows the dialog until a button is pressed; closing it otherwise answers Cancel.
    TModalResult Ask(const TQuestion& question) override;
};

} // namespace vcl::qt
