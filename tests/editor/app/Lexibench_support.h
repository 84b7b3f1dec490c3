#pragma once
// Runs the built editor program as a process, sealed: its registry, documents folder and own
// folder lie in a temporary folder of the caller's.
#include <string>
#include <vector>

#include "common/TestSupport.h"

namespace lbtest {

struct TRun {
    int ExitCode; // -1 when the program did not start or did not end normally
    std::string Out;
    std::string Err;
};

// The Lexibench program beside this test program.
const std::string& LexibenchPath();

// A sealed place to run the editor in: "home" is its user's home folder (with "Documents"),
// "reg" its registry, "app" its own folder. Made fresh and removed afterwards.
class TSealedRun {
  public:
    TSealedRun();
    const std::string& Dir() const { return dir_.Dir(); }
    std::string Path(const std::string& name) const { return dir_.Path(name); }
    // The environment of a run: the caller's, with the sealed folders and no display; Extra
    // entries ("NAME=value") replace those of the same name.
    std::vector<std::string> Environment(const std::vector<std::string>& Extra = {}) const;
    // Runs the program with Args to its end.
    TRun Run(const std::vector<std::string>& Args) const;
    // Starts the program without waiting; answers its process id (-1 on failure).
    int Start(const std::vector<std::string>& Args, const std::string& LogFile,
              const std::vector<std::string>& Extra = {}) const;

  private:
    testsupport::TTempDir dir_;
};

} // namespace lbtest
