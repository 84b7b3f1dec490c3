#pragma once
// The units that a main program names in its uses clauses.
#include "platform/rtl/Classes.h"
#include "platform/rtl/Types.h"

namespace resweep {

// Scans the main program ProjectFile and adds to Units the name (lower case) of every unit of a
// uses clause whose source exists: the file named after "in", or else the unit name with
// ".pas", taken relative to the project folder. Dotted unit names are read whole.
void AddMainProgramUnits(const rtl::UnicodeString& ProjectFile, rtl::TStrings& Units);

} // namespace resweep
