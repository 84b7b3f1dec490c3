/*
 * Hands a file name to the installed handler, or to the desktop's opener when none is set, and
 * refuses verbs other than "open".
 */
#include "platform/win/Shell.h"

#include "platform/rtl/UString.h"
#include "platform/win/Process.h"

namespace win {

namespace {

TShellOpenHandler& Handler() {
    // Local to the function, so it is constructed on first use, even when that comes during static
    // initialization.
    static TShellOpenHandler handler;
    return handler;
}

bool OpenWithDesktop(const UnicodeString& fileName) {
    // A leading "-" would be read as an option of the opener.
    if (fileName.empty() || fileName[0] == u'-')
        return false;
    return SpawnProcess(ShellOpenProgram, {fileName}, u"", false);
}

} // namespace

void SetShellOpenHandler(TShellOpenHandler handler) {
    Handler() = std::move(handler);
}

bool ShellExecuteVerb(std::u16string_view verb, const UnicodeString& fileName) {
    if (!rtl::SameText(verb, ShellOpenVerb))
        return false;
    return Handler() ? Handler()(fileName) : OpenWithDesktop(fileName);
}

} // namespace win
