#pragma once
// Helpers every test program shares: running outside tools, temporary folders, whole-file
// reads and writes, the wine loader with one prefix per program, and the probe programs built
// once per program from tools/.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Types.h"

namespace testsupport {

struct TToolOutput {
    int status; // the exit code; -1 when the command did not run or did not exit normally
    std::string output;
};

// Runs Command through the shell and captures its standard output; its standard error is
// dropped unless the command redirects it itself.
TToolOutput RunTool(const std::string& command);

// Runs Argv[0] (looked up on PATH) with the argument vector, without a shell; returns the exit
// code or -1. Quiet sends the program's standard output to /dev/null.
int RunProgram(const std::vector<std::string>& argv, bool quiet = false);
// The same, with standard output and standard error written to OutputFile.
int RunProgramTo(const std::vector<std::string>& argv, const std::string& outputFile);

// Whether an executable of that name is on PATH.
bool HasTool(const std::string& name);

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when the object goes.
class TTempDir {
  public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::string& Dir() const { return dir_; }
    // The folder joined with Name, as UTF-8 and as the units take file names.
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    rtl::UnicodeString UnicodePath(const std::string& name) const;

  private:
    std::string dir_;
};

// One folder for the whole test program, removed when it ends.
const TTempDir& ProgramDir();

// Whole files; ReadBytes throws std::runtime_error when the file cannot be opened.
rtl::TBytes ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);
void WriteBytes(const std::string& path, const rtl::TBytes& bytes);
void WriteText(const std::string& path, const std::string& text);

// tests/fixtures joined with Relative, and the source tree joined with Relative.
std::string FixturePath(const std::string& relative);
// The program's own copy of a fixture, made on first use in ProgramDir(). Tests open this
// copy whenever the unit opens the file with share modes, so test processes that run at the
// same time never meet on the committed file.
std::string FixtureCopy(const std::string& relative);
std::string SourcePath(const std::string& relative);

// The wine loader (/usr/lib/wine/wine64, else wine64 on PATH); "" when there is none.
const std::string& Wine();
// The start of a shell command that runs a program under wine, quiet, in the program's prefix.
std::string WineCommand();

// tools/pe_probe.c built with mingw-w64, once per program; "" when it did not build.
const std::string& PeProbe();
// tools/form_fixture_conv.pas built with fpc, once per program; "" when it did not build.
const std::string& FormConverter();
// Converts Input with the form converter in Mode ("bin2txt", "txt2bin", "txt2res"); Output gets
// what it wrote (empty when nothing). Returns the converter's exit status.
int ConvertForm(const std::string& mode, const rtl::TBytes& input, rtl::TBytes& output);

// Two forked processes run Rounds rounds of the same steps; both start each step at the same
// moment, after both have ended the step before. A step's result (a small number) is recorded
// by round, step and process: Results[round][step][who]. What a step opens stays open into the
// next steps, so one step may open and another act while the other process holds its file.
// A child that does not end cleanly gives -1 for all its results.
using TRaceStep = std::function<int(int who, int round)>;
using TRaceResults = std::vector<std::vector<std::array<int, 2>>>;
TRaceResults RaceTwoProcesses(int rounds, const std::vector<TRaceStep>& steps);

} // namespace testsupport
