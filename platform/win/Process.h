#pragma once
// Starting programs: always with an argument vector, never through a shell.
#include <string_view>
#include <vector>

#include "platform/rtl/Types.h"

namespace win {

using rtl::UnicodeString;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

// Splits a command line into arguments the way Windows programs build their argument vector:
// blanks and tabs separate, double quotes group (a doubled quote inside quotes is one quote),
// 2n backslashes before a quote give n backslashes and the quote groups, 2n+1 give n
// backslashes and a literal quote, other backslashes are literal.
std::vector<UnicodeString> CommandLineToArgv(std::u16string_view commandLine);

// Joins arguments into a command line that CommandLineToArgv splits back into the same
// arguments (quoting blanks, quotes and the backslashes before them).
UnicodeString ArgvToCommandLine(const std::vector<UnicodeString>& args);

// The program's own argument vector as the system started it, the program first.
std::vector<UnicodeString> ProgramArguments();

// Starts FileName (looked up on the PATH when it has no folder) with Args after it, in Dir
// ("" keeps the current folder). Returns false when it could not be started. When Wait, returns
// once the process has ended and stores its exit code (-1 when it did not exit normally);
// otherwise the process is reaped in the background.
bool SpawnProcess(std::u16string_view fileName, const std::vector<UnicodeString>& args,
                  std::u16string_view dir, bool wait, int* exitCode = nullptr);

// Starts FileName with the arguments CommandLine holds (split by CommandLineToArgv), without a
// shell and without waiting: what the framework's shell execution of a program with a
// parameter text does, with no chance for the text to run a command of its own.
bool StartProgram(std::u16string_view fileName, std::u16string_view commandLine,
                  std::u16string_view dir = {});

} // namespace win
