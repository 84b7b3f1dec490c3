#pragma once
// Message dialogs as questions. Logic that asks the user goes through one replaceable
// handler that answers with the framework's modal result codes: the screen layer installs a
// handler that shows a dialog, tests install scripted answers, and a batch run keeps the
// default handler, which takes each dialog's default button.
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/rtl/Set.h"
#include "platform/rtl/Types.h"

namespace vcl {

using rtl::UnicodeString;

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;

enum TMsgDlgType : uint8_t {
    mtWarning = 0,
    mtError = 1,
    mtInformation = 2,
    mtConfirmation = 3,
    mtCustom = 4
};

enum TMsgDlgBtn : uint8_t {
    mbYes = 0,
    mbNo = 1,
    mbOK = 2,
    mbCancel = 3,
    mbAbort = 4,
    mbRetry = 5,
    mbIgnore = 6,
    mbAll = 7,
    mbNoToAll = 8,
    mbYesToAll = 9,
    mbHelp = 10
};
using TMsgDlgButtons = rtl::TSet<TMsgDlgBtn>;

inline const TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline const TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

// The modal result a button closes its dialog with (mrNone for Help, which closes nothing).
TModalResult ModalResultOf(TMsgDlgBtn button);
// The button that Enter presses: OK, else Yes, else Retry, else the first button of the set;
// a dialog without buttons gets OK.
TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons buttons);

// The font of one piece of a message (enough for a piece to be drawn in its own script).
struct TMsgFont {
    UnicodeString Name;
    int Charset = 1; // DEFAULT_CHARSET
    int Size = 0;    // 0: the dialog's own size
};

// One piece of a message, laid out after the one before it.
struct TMsgPiece {
    UnicodeString Name; // "Message" for the first piece, "Message1", "Message2", ... after it
    UnicodeString Text;
    bool HasFont = false;
    TMsgFont Font;
};

struct TQuestion {
    UnicodeString Caption; // empty: the dialog type's caption
    UnicodeString Text;    // the whole message
    TMsgDlgType DlgType = mtInformation;
    TMsgDlgButtons Buttons;
    TMsgDlgBtn DefaultButton = mbOK;
    std::vector<TMsgPiece> Pieces; // empty: the text as one piece in the dialog's font
};

class IQuestionHandler {
  public:
    virtual ~IQuestionHandler() = default;
    virtual TModalResult Ask(const TQuestion& question) = 0;
};

// The handler in use; never null. Setting nullptr restores the default handler.
IQuestionHandler& QuestionHandler();
void SetQuestionHandler(IQuestionHandler* handler);

// Asks through the handler in use.
TModalResult Ask(const TQuestion& question);
TModalResult MessageDlg(const UnicodeString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                        int helpCtx = 0);
TModalResult MessageDlg(const UnicodeString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                        int helpCtx, TMsgDlgBtn defaultButton);

// Answers with prepared results in order and keeps every question it was asked; once the
// answers run out it answers like the default handler. Installs itself while it lives.
class TScriptedQuestionHandler : public IQuestionHandler {
  public:
    explicit TScriptedQuestionHandler(std::initializer_list<TModalResult> answers = {});
    ~TScriptedQuestionHandler() override;
    TScriptedQuestionHandler(const TScriptedQuestionHandler&) = delete;
    TScriptedQuestionHandler& operator=(const TScriptedQuestionHandler&) = delete;

    TModalResult Ask(const TQuestion& question) override;
    void AddAnswer(TModalResult answer) { answers_.push_back(answer); }
    const std::vector<TQuestion>& Questions() const { return questions_; }

  private:
    std::deque<TModalResult> answers_;
    std::vector<TQuestion> questions_;
    IQuestionHandler* previous_;
};

} // namespace vcl
