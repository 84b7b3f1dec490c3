#pragma once
// The tool's form of the resource-DLL synchronisation's report: it collects the pairs of texts
// that each step reports (the file name, then the result) and shows no window.
#include "platform/rtl/Types.h"

namespace resweep {

using rtl::UnicodeString;

class TSyncCollector {
  public:
    // Synchronises every language file and resource DLL of the native file's project; answers
    // the whole report when some step did not end with "Ok", else an empty text.
    UnicodeString Execute(const UnicodeString& PEFileName, const UnicodeString& NativeFileName,
                          bool SyncLF, bool SyncDll);
    void SyncProc(const UnicodeString& Param, bool IsBegining);
    bool Error() const { return FError; }
    const UnicodeString& Output() const { return FOutput; }

  private:
    bool FError = false;
    UnicodeString FOutput;
};

} // namespace resweep
