/*
 * Runs a project synchronisation and gathers what its steps report into one text. Each step calls
 * SyncProc twice, first with a file name and then with its result, which builds lines such as
 * "a.dll ..... Ok".
 */
#include "resweep/SyncCollector.h"

#include "runtime/LocResProc.h"

namespace resweep {

UnicodeString TSyncCollector::Execute(const UnicodeString& PEFileName,
                                      const UnicodeString& NativeFileName, bool SyncLF,
                                      bool SyncDll) {
    // The callback adds to these members, so a second run must start from a cleared state.
    FError = false;
    FOutput.clear();
    idiomatix::InternalSyncLFDLL(
        PEFileName, NativeFileName, SyncLF,
        [this](const UnicodeString& Param, bool IsBegining) { SyncProc(Param, IsBegining); },
        SyncDll);
    return FError ? FOutput : UnicodeString();
}

void TSyncCollector::SyncProc(const UnicodeString& Param, bool IsBegining) {
    if (IsBegining) {
        if (!FOutput.empty())
            FOutput += u"\n";
        FOutput += Param + u" ..... ";
        return;
    }
    FOutput += Param;
    if (Param != idiomatix::SSyncOk)
        FError = true;
}

} // namespace resweep
