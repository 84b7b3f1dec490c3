#include "platform/vcl/Dialogs.h"

namespace vcl {

TModalResult ModalResultOf(TMsgDlgBtn button) {
    switch (button) {
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbOK:
        return mrOk;
    case mbCancel:
        return mrCancel;
    case mbAbort:
        return mrAbort;
    case mbRetry:
        return mrRetry;
    case mbIgnore:
        return mrIgnore;
    case mbAll:
        return mrAll;
    case mbNoToAll:
        return mrNoToAll;
    case mbYesToAll:
        return mrYesToAll;
    case mbHelp:
        break;
    }
    return mrNone;
}

TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons buttons) {
    for (TMsgDlgBtn preferred : {mbOK, mbYes, mbRetry})
        if (buttons.Contains(preferred))
            return preferred;
    for (int b = mbYes; b <= mbHelp; ++b)
        if (buttons.Contains(TMsgDlgBtn(b)))
            return TMsgDlgBtn(b);
    return mbOK;
}

namespace {

class TDefaultQuestionHandler : public IQuestionHandler {
  public:
    TModalResult Ask(const TQuestion& question) override {
        return ModalResultOf(question.DefaultButton);
    }
};

TDefaultQuestionHandler defaultHandler;
IQuestionHandler* currentHandler = nullptr;

} // namespace

IQuestionHandler& QuestionHandler() {
    return currentHandler ? *currentHandler : defaultHandler;
}

void SetQuestionHandler(IQuestionHandler* handler) {
    currentHandler = handler;
}

TModalResult Ask(const TQuestion& question) {
    return QuestionHandler().Ask(question);
}

TModalResult MessageDlg(const UnicodeString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                        int helpCtx) {
    return MessageDlg(msg, dlgType, buttons, helpCtx, DefaultButtonOf(buttons));
}

TModalResult MessageDlg(const UnicodeString& msg, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                        int /*helpCtx*/, TMsgDlgBtn defaultButton) {
    TQuestion q;
    q.Text = msg;
    q.DlgType = dlgType;
    q.Buttons = buttons;
    q.DefaultButton = defaultButton;
    return Ask(q);
}

TScriptedQuestionHandler::TScriptedQuestionHandler(std::initializer_list<TModalResult> answers)
    : answers_(answers), previous_(currentHandler) {
    SetQuestionHandler(this);
}

TScriptedQuestionHandler::~TScriptedQuestionHandler() {
    if (currentHandler == this)
        SetQuestionHandler(previous_);
}

TModalResult TScriptedQuestionHandler::Ask(const TQuestion& question) {
    questions_.push_back(question);
    if (answers_.empty())
        return defaultHandler.Ask(question);
    const TModalResult answer = answers_.front();
    answers_.pop_front();
    return answer;
}

} // namespace vcl
