#include "platform/vcl/Dialogs.h"

#include <gtest/gtest.h>

using namespace vcl;

namespace {

TEST(Dialogs, DefaultHandlerAnswersWithTheDefaultButton) {
    struct Case {
        const char* name;
        TMsgDlgButtons buttons;
        TModalResult expected;
    } cases[] = {
        {"ok cancel", mbOKCancel, mrOk},
        {"yes no cancel", mbYesNoCancel, mrYes},
        {"yes to all set", mbYesAllNoAllCancel, mrYes},
        {"abort retry ignore", mbAbortRetryIgnore, mrRetry},
        {"abort ignore", mbAbortIgnore, mrAbort},
        {"no to all only", TMsgDlgButtons{mbNoToAll}, mrNoToAll},
        {"cancel only", TMsgDlgButtons{mbCancel}, mrCancel},
        {"no buttons", TMsgDlgButtons{}, mrOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageDlg(u"Save changes?", mtConfirmation, c.buttons), c.expected);
    }
    // An explicit default button wins.
    EXPECT_EQ(MessageDlg(u"Save changes?", mtConfirmation, mbYesNoCancel, 0, mbNo), mrNo);
}

TEST(Dialogs, ModalResultCodes) {
    const std::pair<TMsgDlgBtn, TModalResult> table[] = {
        {mbYes, 6},    {mbNo, 7},  {mbOK, 1},      {mbCancel, 2},    {mbAbort, 3}, {mbRetry, 4},
        {mbIgnore, 5}, {mbAll, 8}, {mbNoToAll, 9}, {mbYesToAll, 10}, {mbHelp, 0}};
    for (const auto& [button, result] : table)
        EXPECT_EQ(ModalResultOf(button), result) << int(button);
}

TEST(Dialogs, ScriptedHandlerAnswersInOrderRecordsAndRestores) {
    {
        TScriptedQuestionHandler script{mrNo, mrYesToAll};
        EXPECT_EQ(&QuestionHandler(), &script);
        EXPECT_EQ(MessageDlg(u"first", mtWarning, mbYesNoCancel), mrNo);
        EXPECT_EQ(MessageDlg(u"second", mtConfirmation, mbYesAllNoAllCancel), mrYesToAll);
        // Out of answers: the default button.
        EXPECT_EQ(MessageDlg(u"third", mtError, mbOKCancel), mrOk);
        ASSERT_EQ(script.Questions().size(), 3u);
        EXPECT_EQ(script.Questions()[0].Text, u"first");
        EXPECT_EQ(script.Questions()[0].DlgType, mtWarning);
        EXPECT_EQ(script.Questions()[1].Buttons, mbYesAllNoAllCancel);
        EXPECT_EQ(script.Questions()[2].DefaultButton, mbOK);
    }
    // The default handler is back and keeps no questions.
    EXPECT_EQ(MessageDlg(u"after", mtConfirmation, mbYesNo), mrYes);
    TScriptedQuestionHandler later;
    EXPECT_TRUE(later.Questions().empty());
}

} // namespace
