#pragma once
// The tool's console: progress text on standard output, written at once so that a build script
// sees every step as it happens, and the wait for a key after a failure.
#include <string_view>

#include "platform/vcl/Dialogs.h"

namespace resweep {

// Writes Text (UTF-16) to standard output as UTF-8, without and with a line end.
void Write(std::u16string_view Text);
void WriteLn(std::u16string_view Text = u"");
// Ends a line that Write left open, so that what follows starts on a line of its own.
void EndOpenLine();

// Beeps; then, when Wait is set and standard input is a terminal, discards pending input and
// waits for the next key. A build script, whose input is no terminal, never waits.
void WaitForKey(bool Wait);

// Answers the questions of the project model on the console: prints each question and takes
// its default button, as a batch run must.
class TConsoleQuestions : public vcl::IQuestionHandler {
  public:
    TConsoleQuestions();
    ~TConsoleQuestions() override;
    TConsoleQuestions(const TConsoleQuestions&) = delete;
    TConsoleQuestions& operator=(const TConsoleQuestions&) = delete;
    vcl::TModalResult Ask(const vcl::TQuestion& Question) override;
};

} // namespace resweep
