#pragma once
// Runs the built Resweep program on copies of the sample project.
#include <string>
#include <vector>

#include "common/TestSupport.h"

namespace resweeptest {

struct TRun {
    int ExitCode;
    std::vector<std::string> Lines; // the program's output, one element per line
};

// The Resweep program beside this test program.
const std::string& ResweepPath();
// Starts Resweep with Args, its standard input from /dev/null (so it never waits for a key) and
// its output to OutputFile; -1 when it could not start.
int StartResweep(const std::vector<std::string>& Args, const std::string& OutputFile);
// Runs Resweep with Args to its end.
TRun RunResweep(const std::vector<std::string>& Args);

// A copy of examples/Greeter in a fresh folder.
class TSample {
  public:
    TSample();
    const std::string& Dir() const { return dir_.Dir(); }
    std::string Path(const std::string& name) const { return dir_.Path(name); }
    std::string Project() const { return Path("Greeter.dpr"); }

  private:
    testsupport::TTempDir dir_;
};

// The names of the files of Dir, sorted.
std::vector<std::string> FileNames(const std::string& Dir);

} // namespace resweeptest
