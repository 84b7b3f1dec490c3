#pragma once
// The tool's command line: the project file first, then options recognised by their prefixes.
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"

namespace resweep {

using rtl::UnicodeString;

// Which phases a run performs; raNone runs them all.
enum TResweepAction : int { raNone = 0, raInit = 1, raPerform = 2, raFinalize = 3 };

// "-unused:" not given.
inline constexpr int UnusedModeNotGiven = -1;

struct TResweepParams {
    UnicodeString ProjectFile;
    UnicodeString PEFile;
    UnicodeString LangDir;
    TResweepAction Action = raNone;
    int UnusedMode = UnusedModeNotGiven;
    bool IgnoreDRC = false;
    bool LeaveUnchanged = false;
    bool ProcessDPR = false;
    bool Wait = true;
};

// Why a command line cannot be run.
class ECommandLineError : public rtl::Exception {
  public:
    using Exception::Exception;
};

inline constexpr const char16_t* SUnknownAction = u"Unknown action: \"%s\"";
inline constexpr const char16_t* SInvalidUnusedMode =
    u"The value of -unused: must be an integer: \"%s\"";

// Reads Params (Params[0] is the project file); raises ECommandLineError for an action that is
// not init, perform or finalize and for an unused mode that is no integer.
TResweepParams ParseCommandLine(const std::vector<UnicodeString>& Params);

} // namespace resweep
