#include "resweep/Console.h"

#include <cstdio>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "platform/rtl/UString.h"

namespace resweep {

namespace {

bool LineOpen = false;

void WriteUtf8(const std::string& Bytes) {
    std::fwrite(Bytes.data(), 1, Bytes.size(), stdout);
    std::fflush(stdout);
}

// Reads one key press from the terminal with line buffering and echo switched off.
void ReadOneKey() {
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0)
        return;
    termios raw = saved;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    char key = 0;
    [[maybe_unused]] const ssize_t n = read(STDIN_FILENO, &key, 1);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

} // namespace

void Write(std::u16string_view Text) {
    WriteUtf8(rtl::UnicodeToUtf8(Text));
    LineOpen = LineOpen || !Text.empty();
}

void WriteLn(std::u16string_view Text) {
    WriteUtf8(rtl::UnicodeToUtf8(Text) + "\n");
    LineOpen = false;
}

void EndOpenLine() {
    if (LineOpen)
        WriteLn();
}

void WaitForKey(bool Wait) {
    // The beep goes to a terminal only; in a captured log it would be a stray control byte.
    if (isatty(STDOUT_FILENO))
        WriteUtf8("\a");
    if (!Wait || !isatty(STDIN_FILENO))
        return;
    tcflush(STDIN_FILENO, TCIFLUSH);
    ReadOneKey();
}

TConsoleQuestions::TConsoleQuestions() {
    vcl::SetQuestionHandler(this);
}

TConsoleQuestions::~TConsoleQuestions() {
    vcl::SetQuestionHandler(nullptr);
}

vcl::TModalResult TConsoleQuestions::Ask(const vcl::TQuestion& Question) {
    EndOpenLine();
    if (!Question.Caption.empty())
        WriteLn(Question.Caption + u":");
    WriteLn(rtl::StringReplaceAll(rtl::StringReplaceAll(Question.Text, u"\r\n", u"\n"), u"\n\r",
                                  u"\n"));
    return vcl::ModalResultOf(Question.DefaultButton);
}

} // namespace resweep
