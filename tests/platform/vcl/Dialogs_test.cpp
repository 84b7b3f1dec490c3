/*
 * Checks how message boxes and choosers are answered without a person at the screen. MessageDlg
 * asks the current question handler, and a chooser's Execute takes its answer from the scripted
 * chooser handler. A scripted handler is in force from its construction to the end of its scope,
 * so the tests declare it before the calls it answers and let the scope's end remove it. Questions
 * and shown dialogs are recorded and compared afterwards.
 */
#include "platform/vcl/Dialogs.h"

#include <gtest/gtest.h>

using namespace vcl;

namespace {

TEST(Dialogs, DefaultHandlerAnswersWithTheDefaultButton) {
    // The expected answers follow a preference among buttons, not their place in the set: Abort,
    // Retry, Ignore gives mrRetry, and the same set without Retry falls back to mrAbort. A single
    // button gives its own result, and an empty set gives mrOk.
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
    // The numbers are written out instead of the mr constants, so a renumbered constant fails
    // here.
    const std::pair<TMsgDlgBtn, TModalResult> table[] = {
        {mbYes, 6},    {mbNo, 7},  {mbOK, 1},      {mbCancel, 2},    {mbAbort, 3}, {mbRetry, 4},
        {mbIgnore, 5}, {mbAll, 8}, {mbNoToAll, 9}, {mbYesToAll, 10}, {mbHelp, 0}};
    for (const auto& [button, result] : table)
        EXPECT_EQ(ModalResultOf(button), result) << int(button);
}

TEST(Dialogs, ScriptedHandlerAnswersInOrderRecordsAndRestores) {
    {
        // Construction installs the script as the current handler, which the address check
        // confirms. The inner block ends its life before the last checks.
        TScriptedQuestionHandler script{mrNo, mrYesToAll};
        EXPECT_EQ(&QuestionHandler(), &script);
        EXPECT_EQ(MessageDlg(u"first", mtWarning, mbYesNoCancel), mrNo);
        EXPECT_EQ(MessageDlg(u"second", mtConfirmation, mbYesAllNoAllCancel), mrYesToAll);
        // Out of answers: the default button.
        EXPECT_EQ(MessageDlg(u"third", mtError, mbOKCancel), mrOk);
        // The third question is recorded although no answer was left for it. ASSERT stops the test
        // here, since the indexing below needs all three.
        ASSERT_EQ(script.Questions().size(), 3u);
        EXPECT_EQ(script.Questions()[0].Text, u"first");
        EXPECT_EQ(script.Questions()[0].DlgType, mtWarning);
        EXPECT_EQ(script.Questions()[1].Buttons, mbYesAllNoAllCancel);
        // The call named no default button, so the handler must have been given the one worked out
        // from the set.
        EXPECT_EQ(script.Questions()[2].DefaultButton, mbOK);
    }
    // The default handler is back and keeps no questions.
    EXPECT_EQ(MessageDlg(u"after", mtConfirmation, mbYesNo), mrYes);
    TScriptedQuestionHandler later;
    EXPECT_TRUE(later.Questions().empty());
}

} // namespace

namespace {

TEST(Choosers, ScriptedChoicesFillTheDialogsInOrder) {
    TScriptedChooserHandler chooser;
    // Each Execute uses up one queued choice, whatever the kind of dialog. The 2 is the filter
    // index that the save dialog reports later.
    chooser.AddFiles({u"C:\\Work\\project"}, 2);
    chooser.AddCancel();
    chooser.AddFiles({u"a.lng", u"b.lng"});
    chooser.AddColor(0x00FF8000);
    chooser.AddFont(u"Arial", 12);

    TSaveDialog save(nullptr);
    save.SetTitle(u"Save project");
    save.SetFilter(u"Native language files|*.ntv.lng|All files|*.*");
    save.SetDefaultExt(u"ntv.lng");
    std::vector<std::string> events;
    save.OnShow = [&](rtl::TObject*) { events.push_back("show"); };
    save.OnClose = [&](rtl::TObject*) { events.push_back("close"); };
    EXPECT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName(), u"C:\\Work\\project.ntv.lng"); // the default extension added
    EXPECT_EQ(save.FilterIndex(), 2);
    // Checked before the second Execute, so the list holds just the events of the accepted one.
    EXPECT_EQ(events, (std::vector<std::string>{"show", "close"}));
    EXPECT_FALSE(save.Execute()); // cancelled: the choice stays
    EXPECT_EQ(save.FileName(), u"C:\\Work\\project.ntv.lng");

    TOpenDialog open(nullptr);
    open.SetOptions(open.Options() + TOpenOptions{ofAllowMultiSelect});
    EXPECT_TRUE(open.Execute());
    ASSERT_EQ(open.Files()->Count(), 2);
    EXPECT_EQ(open.FileName(), u"a.lng");

    TColorDialog color(nullptr);
    EXPECT_TRUE(color.Execute());
    EXPECT_EQ(color.Color(), 0x00FF8000);
    TFontDialog font(nullptr);
    EXPECT_TRUE(font.Execute());
    EXPECT_EQ(font.Font()->Name(), u"Arial");
    EXPECT_EQ(font.Font()->Size(), 12);
    // This sixth Execute finds the queue empty and counts as cancelled, but it is still recorded
    // below.
    EXPECT_FALSE(font.Execute()); // the choices ran out

    ASSERT_EQ(chooser.Shown().size(), 6u);
    EXPECT_EQ(chooser.Shown()[0].ClassName, u"TSaveDialog");
    EXPECT_EQ(chooser.Shown()[0].Title, u"Save project");
    // Options arrive as a mask with one bit per option number. The open dialog is at index 2
    // because the cancelled save took index 1.
    EXPECT_EQ(chooser.Shown()[2].Options & (1u << ofAllowMultiSelect), 1u << ofAllowMultiSelect);
    EXPECT_EQ(chooser.Shown()[4].ClassName, u"TFontDialog");
}

TEST(Choosers, WithoutAHandlerEveryChooserIsCancelled) {
    TOpenDialog open(nullptr);
    open.SetFileName(u"kept.lng");
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(open.FileName(), u"kept.lng");
    TColorDialog color(nullptr);
    EXPECT_FALSE(color.Execute());
}

TEST(Choosers, FilterPairs) {
    TOpenDialog open(nullptr);
    open.SetFilter(u"Text files|*.txt;*.csv|All|*.*|Odd");
    // Five pieces make three pairs: the last caption has no mask and serves as its own.
    auto pairs = open.FilterPairs();
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].second, u"*.txt;*.csv");
    EXPECT_EQ(pairs[1].first, u"All");
    EXPECT_EQ(pairs[2].second, u"Odd");
    open.SetFilter(u"");
    EXPECT_TRUE(open.FilterPairs().empty());
}

} // namespace
