#pragma once
// The shell's "open" verb: a document or address opened with the program the desktop
// associates with it (xdg-open), started with an argument vector so that no part of the name
// can act as a command. Replaceable, so that tests see what would have been opened.
#include <functional>
#include <string_view>

#include "platform/rtl/Types.h"

namespace win {

using rtl::UnicodeString;

inline constexpr const char16_t* ShellOpenVerb = u"open";
inline constexpr const char16_t* ShellOpenProgram = u"xdg-open";

using TShellOpenHandler = std::function<bool(const UnicodeString& fileName)>;
// Nullptr restores xdg-open.
void SetShellOpenHandler(TShellOpenHandler handler);

// Opens FileName with the verb (only "open" is known); false when nothing could be started.
bool ShellExecuteVerb(std::u16string_view verb, const UnicodeString& fileName);

} // namespace win
