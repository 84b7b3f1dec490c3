#pragma once
// One refresh run of the tool: opens the project through its localization model, performs the
// phases that the action selects with their console progress lines, and answers the exit code.
#include "resweep/CommandLine.h"
#include "resweep/ExitCodes.h"

namespace resweep {

// Console texts of the run.
inline constexpr const char16_t* SFileDoesNotExist = u"File doesn't exist: ";
inline constexpr const char16_t* SProcessingForm = u"      Processing form \"%s\"..... ";
inline constexpr const char16_t* SFormProcessed = u"processed";
inline constexpr const char16_t* SProcessingDPR = u"Processing DPR file: %s...";
inline constexpr const char16_t* SInitializing = u"Initializing refresh process.....";
inline constexpr const char16_t* SRefreshingConstants = u"Refreshing constants.....";
inline constexpr const char16_t* SRefreshingResources = u"Refreshing resources.....";
inline constexpr const char16_t* SResourcesComplete = u"Resources refresh complete";
inline constexpr const char16_t* SResourcesFailed = u"Resources refresh FAILED";
inline constexpr const char16_t* SCreatingNativeDLL = u"Creating native DLL.....";
inline constexpr const char16_t* SSynchronizingDLLs = u"Synchronizing resource DLLs.....";
inline constexpr const char16_t* SNTVUnchanged = u"(NTV-files unchanged, so the language files)...";
inline constexpr const char16_t* SOk = u"OK";
inline constexpr const char16_t* SStepFailed = u" FAILED!";
inline constexpr const char16_t* SNativeDLLFailed = u"FAILED!";
inline constexpr const char16_t* SProcessComplete = u"Process complete";
inline constexpr const char16_t* SErrorDuringRefresh = u"ERROR during refreshing:";
inline constexpr const char16_t* SErrorPrefix = u"Error: ";
inline constexpr const char16_t* SApplicationTerminated = u"Application terminated";

// Runs the refresh for Params (the project file exists); prints its progress.
TExitCode RunRefresh(const TResweepParams& Params);

} // namespace resweep
