#pragma once
// How a run of the tool ends.

namespace resweep {

enum TExitCode : int {
    ecSuccess = 0,
    ecNoParameters = 1, // also a command line that cannot be read
    ecNoProjectFile = 2,
    ecSetupError = 5,        // opening the project or setting up the run failed
    ecNativeImageFailed = 6, // creating the native image failed
    ecSyncFailed = 7,        // the resource-DLL synchronisation reported errors
    ecNoExecutable = 8,      // the executable does not exist (any action but init)
    ecRefreshError = 100,    // an error during the refresh phases
};

} // namespace resweep
