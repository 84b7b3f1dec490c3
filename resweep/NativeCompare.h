#pragma once
// Whether two native language files hold the same items with the same native texts, whatever
// their versions and build numbers say.
#include "platform/rtl/Types.h"

namespace resweep {

// Form-level properties are matched by ID, component properties by form, component and
// property name, constants by unit and constant name with the same string identifier; each
// file's items must be found in the other with equal native values. Any error counts as
// different.
bool NativeFilesEqual(const rtl::UnicodeString& FileA, const rtl::UnicodeString& FileB);

} // namespace resweep
