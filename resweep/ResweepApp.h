#pragma once
// The tool's start: banner, usage, the check of the project file, the command line and the
// refresh run, answering the process's exit code.
#include <vector>

#include "platform/rtl/Types.h"

namespace resweep {

inline constexpr const char16_t* SBanner = u"Resweep utility version 1.16.0 (Idiomatix 4.x).";
inline constexpr const char16_t* SUsage =
    u"Usage: Resweep <delphi_project_file_name> -action:<action> [-pefile:<PE_file_name> "
    u"-langdir:<Path_to_language_files_folder>] [-nowait]";
inline constexpr const char16_t* SPossibleActions =
    u"Possible actions are: init, perform, finalize";
inline constexpr const char16_t* SExitCodes[] = {
    u"Exit codes: 0 success, 1 no parameters or a wrong option, 2 the project file does not",
    u"exist, 5 the project could not be opened or the map is missing, 6 creating the native",
    u"DLL failed, 7 synchronizing the resource DLLs reported errors, 8 the executable does",
    u"not exist, 100 an error during the refresh"};

// Params are the command-line parameters after the program name.
int ResweepMain(const std::vector<rtl::UnicodeString>& Params);

} // namespace resweep
