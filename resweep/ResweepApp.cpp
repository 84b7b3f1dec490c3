/*
 * Runs the start-up checks in a fixed order, each with its own exit code, before handing over to
 * the refresh. A failure in these checks returns at once; only a failed refresh may wait for a
 * key.
 */
#include "resweep/ResweepApp.h"

#include "platform/rtl/FileUtils.h"
#include "resweep/CommandLine.h"
#include "resweep/Console.h"
#include "resweep/ExitCodes.h"
#include "resweep/RefreshRun.h"

namespace resweep {

namespace {

void ShowUsage() {
    WriteLn();
    WriteLn(SUsage);
    WriteLn(SPossibleActions);
    for (const char16_t* line : SExitCodes)
        WriteLn(line);
}

} // namespace

int ResweepMain(const std::vector<UnicodeString>& Params) {
    // Registers itself as the question handler and withdraws when it is destroyed, so it has to
    // outlive the call to RunRefresh.
    TConsoleQuestions questions;
    WriteLn();
    WriteLn(SBanner);
    if (Params.empty()) {
        ShowUsage();
        return ecNoParameters;
    }
    // A name with "?" cannot exist, so the run ends at the check below.
    if (Params[0].find(u'?') != UnicodeString::npos)
        ShowUsage();
    // Checked before the options are read, so a missing project file gives ecNoProjectFile even
    // when an option is wrong too.
    if (!rtl::FileExists(Params[0])) {
        WriteLn();
        WriteLn(SFileDoesNotExist + Params[0]);
        return ecNoProjectFile;
    }
    TResweepParams params;
    try {
        params = ParseCommandLine(Params);
    } catch (const ECommandLineError& e) {
        WriteLn();
        WriteLn(e.Message());
        ShowUsage();
        return ecNoParameters;
    }
    WriteLn();
    const TExitCode result = RunRefresh(params);
    if (result != ecSuccess)
        WaitForKey(params.Wait);
    return result;
}

} // namespace resweep
