#pragma once
// The editor's own resource strings: each text the editor's units show, with the unit and
// name it has in the editor's language files, read through the on-the-fly switcher so that
// the editor's interface language applies to them as to its forms.
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/vcl/Component.h"

namespace lexibench {

using rtl::UnicodeString;

struct TEditorResString {
    const char16_t* Unit;
    const char16_t* Name;
    const char16_t* Text;
};

// Every resource string of the editor's units, in a fixed order.
const std::vector<TEditorResString>& EditorResStrings();

// Gives a window made after the interface language was switched that language too. The editor
// switches softly: its forms are compiled in, so the switcher re-assigns their values from the
// language files instead of loading a resource DLL.
void TranslateNewForm(vcl::TComponent& Form);

// Text in the current interface language: the switcher's translation of the resource string
// that holds Text, or Text itself (no language loaded, no translation, not a resource string).
UnicodeString ResStr(const char16_t* Text);

} // namespace lexibench
