// The Resweep program run on copies of the sample project: its command line against exit codes
// and output, the phases of each action, the files it leaves, and runs killed half-way.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/UString.h"
#include "resweep/Resweep_support.h"
#include "runtime/LocLangFile.h"
#include "runtime/LocStorage.h"
#include "runtime/WinResProc.h"

using namespace resweeptest;
using testsupport::ReadBytes;
namespace fs = std::filesystem;

namespace {

// Compared as a whole with the second line of output, so a new version number in the program needs
// the same change here.
const std::string kBanner = "Resweep utility version 1.16.0 (Idiomatix 4.x).";
const std::string kUsage = "Usage: Resweep <delphi_project_file_name> -action:<action> "
                           "[-pefile:<PE_file_name> -langdir:<Path_to_language_files_folder>] "
                           "[-nowait]";

// Whole lines are compared, so a progress line matches only together with its result, such as the
// OK at its end.
bool HasLine(const TRun& Run, const std::string& Line) {
    return std::find(Run.Lines.begin(), Run.Lines.end(), Line) != Run.Lines.end();
}

// The lines from the first that equals First on, Count of them (fewer at the end).
std::vector<std::string> LinesFrom(const TRun& Run, const std::string& First, size_t Count) {
    // When First does not occur, the result is empty, and the comparison in the test fails instead
    // of reading past the end.
    auto it = std::find(Run.Lines.begin(), Run.Lines.end(), First);
    std::vector<std::string> lines;
    for (; it != Run.Lines.end() && lines.size() < Count; ++it)
        lines.push_back(*it);
    return lines;
}

// Used for the failure messages, so that a failed check shows what the program printed.
std::string Joined(const std::vector<std::string>& Lines) {
    std::string text;
    for (const std::string& line : Lines)
        text += line + "\n";
    return text;
}

// Every file of Dir with its bytes.
std::map<std::string, rtl::TBytes> Snapshot(const std::string& Dir) {
    // Two snapshots are equal only when the same names hold the same bytes, so added, removed and
    // changed files all show. Subfolders are not descended into.
    std::map<std::string, rtl::TBytes> files;
    for (const std::string& name : FileNames(Dir))
        files[name] = ReadBytes(Dir + "/" + name);
    return files;
}

} // namespace

// ---- the command line

struct TCommandCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* Name;
    std::vector<std::string> Args; // "@" stands for the sample's folder
    int ExitCode;
    std::vector<std::string> Lines; // the lines after the banner's, in order
};

class ResweepCommandLine : public testing::TestWithParam<TCommandCase> {};

// Runs one row of the table on a fresh sample and compares the exit code, the blank line and
// banner at the top, and the lines that follow them.
TEST_P(ResweepCommandLine, ExitCodeAndFirstLines) {
    TSample sample;
    std::vector<std::string> args;
    for (std::string arg : GetParam().Args) {
        // Only the first @ of an argument is replaced: -pefile:@/Missing.exe becomes -pefile:, the
        // sample's folder and /Missing.exe.
        if (const size_t at = arg.find('@'); at != std::string::npos)
            arg.replace(at, 1, sample.Dir());
        args.push_back(arg);
    }
    const TRun run = RunResweep(args);
    EXPECT_EQ(run.ExitCode, GetParam().ExitCode) << Joined(run.Lines);
    // The indexed reads and the begin() + 2 below need two lines, so shorter output has to end the
    // test here.
    ASSERT_GE(run.Lines.size(), 2u) << Joined(run.Lines);
    EXPECT_EQ(run.Lines[0], "");
    EXPECT_EQ(run.Lines[1], kBanner);
    std::vector<std::string> expected = GetParam().Lines;
    for (std::string& line : expected)
        if (const size_t at = line.find('@'); at != std::string::npos)
            line.replace(at, 1, sample.Dir());
    // Takes no more lines than the row lists, so later output is not compared. With 3 lines
    // expected and 4 printed, min(3, 2) takes 2 lines, and the comparison fails without running
    // past the end.
    const std::vector<std::string> first(run.Lines.begin() + 2,
                                         run.Lines.begin() + 2 +
                                             std::min(expected.size(), run.Lines.size() - 2));
    EXPECT_EQ(first, expected) << Joined(run.Lines);
}

// The exit codes separate the causes: 1 for no arguments, an unknown action or a bad number, 2 for
// the question mark or a missing project, 8 for a missing executable. The rows also fix some
// tolerance: the action Perform may have a capital, -nowaitX is accepted, init succeeds although
// its executable is missing, and -unusedx without a colon is taken as the executable's name.
INSTANTIATE_TEST_SUITE_P(
    Table, ResweepCommandLine,
    testing::Values(
        TCommandCase{
            "NoArguments", {}, 1, {"", kUsage, "Possible actions are: init, perform, finalize"}},
        TCommandCase{"QuestionMark",
                     {"?"},
                     2,
                     {"", kUsage, "Possible actions are: init, perform, finalize"}},
        TCommandCase{"MissingProject",
                     {"@/Nothing.dpr", "-nowait"},
                     2,
                     {"", "File doesn't exist: @/Nothing.dpr"}},
        TCommandCase{"UnknownAction",
                     {"@/Greeter.dpr", "-action:build", "-nowait"},
                     1,
                     {"", "Unknown action: \"build\"", "", kUsage}},
        TCommandCase{"UnusedModeNotANumber",
                     {"@/Greeter.dpr", "-unused:all", "-nowait"},
                     1,
                     {"", "The value of -unused: must be an integer: \"all\""}},
        TCommandCase{"MissingExecutable",
                     {"@/Greeter.dpr", "-pefile:@/Missing.exe", "-action:perform", "-nowait"},
                     8,
                     {"", "File doesn't exist: @/Missing.exe"}},
        TCommandCase{"UnknownOptionIsTheExecutable",
                     {"@/Greeter.dpr", "-unusedx", "-nowait"},
                     8,
                     {"", "File doesn't exist: -unusedx"}},
        TCommandCase{"InitWithoutExecutable",
                     {"@/Greeter.dpr", "-pefile:@/Missing.exe", "-action:init", "-nowait"},
                     0,
                     {"", "Initializing refresh process.....OK", "", "Process complete"}},
        TCommandCase{"Perform",
                     {"@/Greeter.dpr", "-action:Perform", "-nowait"},
                     0,
                     {"", "Refreshing constants.....OK", "Refreshing resources....."}},
        TCommandCase{"PerformIgnoringTheMap",
                     {"@/Greeter.dpr", "-action:perform", "-ignoredrc", "-nowaitX"},
                     0,
                     {"", "Refreshing resources....."}},
        TCommandCase{"Finalize",
                     {"@/Greeter.dpr", "-action:finalize", "-nowait"},
                     0,
                     {"", "Creating native DLL.....OK", "", "Process complete"}}),
    [](const testing::TestParamInfo<TCommandCase>& info) { return std::string(info.param.Name); });

// ---- the phases of a run

namespace {

// The output of a full run after the banner. It is compared for equality, so a new form in the
// sample or a reworded phase has to be entered here as well.
const std::vector<std::string> kFullRun = {
    "",
    "Refreshing constants.....OK",
    "Refreshing resources.....",
    "      Processing form \"FormAbout\"..... processed",
    "      Processing form \"FormMain\"..... processed",
    "Resources refresh complete",
    "Creating native DLL.....OK",
    "Synchronizing resource DLLs.....OK",
    "",
    "Process complete",
};

// Drops the blank line and the banner. The offset is limited to the number of lines, so shorter
// output gives an empty list.
std::vector<std::string> AfterBanner(const TRun& Run) {
    return std::vector<std::string>(Run.Lines.begin() + std::min<size_t>(2, Run.Lines.size()),
                                    Run.Lines.end());
}

void ReplaceInFile(const std::string& Path, const std::string& From, const std::string& To) {
    std::string text = testsupport::ReadText(Path);
    const size_t at = text.find(From);
    // ASSERT leaves only this function: when From is missing, the failure is recorded, but the
    // calling test goes on with the file unchanged. Otherwise just the first occurrence is
    // replaced.
    ASSERT_NE(at, std::string::npos) << From;
    text.replace(at, From.size(), To);
    testsupport::WriteText(Path, text);
}

// The tests of -leaveunchanged expect this list to be empty, so that no .old file stays behind
// after a run.
std::vector<std::string> BackupsIn(const std::string& Dir) {
    std::vector<std::string> old;
    for (const std::string& name : FileNames(Dir))
        if (name.ends_with(".old"))
            old.push_back(name);
    return old;
}

} // namespace

TEST(ResweepRun, AllPhasesInOrderWithoutAction) {
    TSample sample;
    const TRun run = RunResweep({sample.Project(), "-nowait"});
    EXPECT_EQ(run.ExitCode, 0);
    // Equality, unlike HasLine, also catches extra lines and phases in the wrong order.
    EXPECT_EQ(AfterBanner(run), kFullRun);
    for (const char* written : {"Greeter.ntv.lng", "Greeter.vir", "Greeter.NTV"})
        EXPECT_TRUE(fs::exists(sample.Path(written))) << written;
}

TEST(ResweepRun, BrokenMapEndsTheRunWithTheErrorBlock) {
    TSample sample;
    ReplaceInFile(sample.Path("Greeter.drc"), "BEGIN", "BEGIN IT");
    const TRun run = RunResweep({sample.Project(), "-nowait"});
    EXPECT_EQ(run.ExitCode, 100);
    EXPECT_EQ(LinesFrom(run, "Refreshing constants..... FAILED!", 5),
              (std::vector<std::string>{
                  "Refreshing constants..... FAILED!", "ERROR during refreshing:",
                  " Wrong DRC Format (line 9 of \"" + sample.Path("Greeter.drc") + "\")", "",
                  "Application terminated"}))
        << Joined(run.Lines);
}

// A project that cannot be opened ends before any phase; a native image that cannot be written
// ends the run before the synchronisation.
TEST(ResweepRun, FailuresOfOpeningAndOfTheNativeImage) {
    {
        TSample sample;
        // A base locale that is no number keeps the project from opening. The error is then
        // expected at index 3, directly followed by the closing line, with no phase between them.
        ReplaceInFile(sample.Path("Greeter.plo"), "BaseLocale=1033", "BaseLocale=English");
        const TRun run = RunResweep({sample.Project(), "-nowait"});
        EXPECT_EQ(run.ExitCode, 5) << Joined(run.Lines);
        ASSERT_GE(run.Lines.size(), 5u) << Joined(run.Lines);
        EXPECT_EQ(run.Lines[3].rfind("Error: ", 0), 0u) << Joined(run.Lines);
        EXPECT_EQ(run.Lines[4], "Application terminated");
    }
    {
        TSample sample;
        fs::remove(sample.Path("Greeter.NTV"));
        // A folder under the name of the native image cannot be opened for writing as a file. This
        // also holds for a test run as root, where a mere lack of permission would not stop the
        // write.
        fs::create_directory(sample.Path("Greeter.NTV"));
        const TRun run = RunResweep({sample.Project(), "-nowait"});
        EXPECT_EQ(run.ExitCode, 6) << Joined(run.Lines);
        EXPECT_TRUE(HasLine(run, "Creating native DLL.....FAILED!")) << Joined(run.Lines);
        EXPECT_FALSE(HasLine(run, "Process complete"));
    }
}

// A file the selected phases need names itself before anything is written.
TEST(ResweepRun, MissingInputChangesNoFile) {
    struct TCase {
        const char* Removed;
        std::vector<std::string> Options;
        int ExitCode;
    };
    // A missing executable gives 8 both in a full run and for finalize alone, while a missing map
    // gives 5.
    for (const TCase& c : {TCase{"Greeter.exe", {}, 8}, TCase{"Greeter.drc", {}, 5},
                           TCase{"Greeter.exe", {"-action:finalize"}, 8}}) {
        TSample sample;
        fs::remove(sample.Path(c.Removed));
        // Taken after the removal, so it shows the folder as the run finds it. The output goes to
        // a log in another folder and cannot disturb the comparison.
        const auto before = Snapshot(sample.Dir());
        std::vector<std::string> args{sample.Project(), "-nowait"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        const TRun run = RunResweep(args);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Removed << "\n" << Joined(run.Lines);
        EXPECT_TRUE(HasLine(run, "File doesn't exist: " + sample.Path(c.Removed)))
            << Joined(run.Lines);
        EXPECT_EQ(Snapshot(sample.Dir()), before) << c.Removed;
    }
}

// The counterpart of the missing map above: with -ignoredrc the constants phase does not run, so
// its input may be absent.
TEST(ResweepRun, IgnoringTheMapNeedsNoMap) {
    TSample sample;
    fs::remove(sample.Path("Greeter.drc"));
    const TRun run = RunResweep({sample.Project(), "-ignoredrc", "-nowait"});
    EXPECT_EQ(run.ExitCode, 0) << Joined(run.Lines);
    EXPECT_FALSE(HasLine(run, "Refreshing constants.....OK"));
}

TEST(ResweepRun, FailedSynchronisationHasItsOwnExitCode) {
    TSample sample;
    const std::string german = sample.Path("Greeter.DEU.lng");
    // The mark is on the German file alone, so the phases before the synchronisation still succeed
    // and the exit code comes from that last step.
    ASSERT_TRUE(rtl::SetFileReadOnly(rtl::Utf8ToUnicode(german), true));
    const TRun run = RunResweep({sample.Project(), "-nowait"});
    EXPECT_EQ(run.ExitCode, 7) << Joined(run.Lines);
    EXPECT_TRUE(HasLine(run, german + " ..... File \"" + german + "\" is read only"))
        << Joined(run.Lines);
    // Unlike a failed native image, a failed synchronisation does not cut the output short: exit
    // code 7 goes together with the usual closing line.
    EXPECT_EQ(run.Lines.back(), "Process complete");
}

TEST(ResweepRun, LeaveUnchangedRestoresEveryFileWhenNothingChanged) {
    TSample sample;
    // This run brings the files up to date, so the next one finds nothing to change. Without it
    // the second run could differ from the sample as delivered.
    ASSERT_EQ(RunResweep({sample.Project(), "-nowait"}).ExitCode, 0);
    const auto before = Snapshot(sample.Dir());
    const TRun run = RunResweep({sample.Project(), "-leaveunchanged", "-nowait"});
    EXPECT_EQ(run.ExitCode, 0) << Joined(run.Lines);
    EXPECT_TRUE(HasLine(run,
                        "Synchronizing resource DLLs.....(NTV-files unchanged, so the language "
                        "files)...OK"))
        << Joined(run.Lines);
    EXPECT_TRUE(BackupsIn(sample.Dir()).empty());
    const auto after = Snapshot(sample.Dir());
    // count is asked first because at throws on a missing name. The loop names the file that
    // differs, and the comparison of sizes after it catches files that were added.
    for (const auto& [name, bytes] : before)
        EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name;
    EXPECT_EQ(after.size(), before.size());
}

TEST(ResweepRun, LeaveUnchangedKeepsTheChangesOfAChangedProject) {
    TSample sample;
    ASSERT_EQ(RunResweep({sample.Project(), "-nowait"}).ExitCode, 0);
    // The bytes are taken after a complete run, so a later difference stems from the removed rule
    // and not from the first refresh.
    const rtl::TBytes native = ReadBytes(sample.Path("Greeter.ntv.lng"));
    const rtl::TBytes german = ReadBytes(sample.Path("Greeter.DEU.lng"));
    // Without its rule the hint is no longer a translatable item and leaves the files.
    ReplaceInFile(sample.Path("Greeter.plo"), "+.Hint\r\n", "");
    const TRun run = RunResweep({sample.Project(), "-leaveunchanged", "-nowait"});
    EXPECT_EQ(run.ExitCode, 0) << Joined(run.Lines);
    // The line for unchanged files carries a remark in brackets and would not match here, so this
    // also shows that the run noticed the change.
    EXPECT_TRUE(HasLine(run, "Synchronizing resource DLLs.....OK")) << Joined(run.Lines);
    EXPECT_NE(ReadBytes(sample.Path("Greeter.ntv.lng")), native);
    EXPECT_NE(ReadBytes(sample.Path("Greeter.DEU.lng")), german);
    EXPECT_TRUE(BackupsIn(sample.Dir()).empty());
}

// The hint loses its rule, so it is an unused item; the mode decides whether it goes.
TEST(ResweepRun, UnusedModeDecidesWhatDisappears) {
    // Modes 1, 2 and 9 remove the hint; 0, 3 and an empty value keep it. The empty value is
    // accepted, whereas the command line table expects -unused:all to be refused.
    const struct {
        const char* Mode;
        bool HintKept;
    } cases[] = {{"-unused:0", true}, {"-unused:1", false}, {"-unused:2", false},
                 {"-unused:3", true}, {"-unused:", true},   {"-unused:9", false}};
    for (const auto& c : cases) {
        TSample sample;
        ReplaceInFile(sample.Path("Greeter.plo"), "+.Hint\r\n", "");
        const TRun run = RunResweep({sample.Project(), c.Mode, "-nowait"});
        EXPECT_EQ(run.ExitCode, 0) << c.Mode << "\n" << Joined(run.Lines);
        idiomatix::TLocStorage native;
        rtl::TMemoryStream stream(ReadBytes(sample.Path("Greeter.ntv.lng")));
        // The items are loaded into native, which outlives the temporary file object and can be
        // searched afterwards.
        idiomatix::TLangFile::CreateInMem()->LoadFromStream(stream, &native, -1, {});
        EXPECT_EQ(native.FindProperty(u"FormMain", u"ButtonGreet", u"Hint") != nullptr, c.HintKept)
            << c.Mode;
    }
}

// A project that links its languages gets them in its resource file after the synchronisation:
// the block starts with "VIL" and counts the native language and the two targets.
TEST(ResweepRun, LinkedLanguagesGoIntoTheResourceFile) {
    TSample sample;
    ReplaceInFile(sample.Path("Greeter.plo"), "LinkLangs=0", "LinkLangs=1");
    const TRun run = RunResweep({sample.Project(), "-nowait"});
    ASSERT_EQ(run.ExitCode, 0) << Joined(run.Lines);
    idiomatix::TResProcessor vir;
    vir.LoadResFile(rtl::Utf8ToUnicode(sample.Path("Greeter.vir")));
    // The cast leaves a null pointer null, so the assertion after it still works when the lookup
    // gives none.
    auto* rcdata = static_cast<idiomatix::TResRCData*>(vir.GetItemByType(idiomatix::rtRCData));
    ASSERT_NE(rcdata, nullptr);
    // This is a pointer and no copy, so vir has to live as long as the block is read.
    const rtl::TBytes* block = nullptr;
    for (int i = 0; i < rcdata->GetCount(); ++i)
        if (rcdata->Items(i)->Name() == u"VDR_LOC_LANGS_")
            block = &rcdata->Items(i)->Data().Bytes();
    ASSERT_NE(block, nullptr);
    // Index 14 is the highest one read below, so the block needs at least 15 bytes.
    ASSERT_GE(block->size(), 15u);
    EXPECT_EQ(std::string(block->begin(), block->begin() + 3), "VIL");
    // The count has its low byte first: the bytes 3 and 0 give 3 | 0 << 8, which is 3. The shift
    // binds more strongly than the or.
    EXPECT_EQ((*block)[13] | (*block)[14] << 8, 3);
}

// The folder and the unused mode of the command line serve this run only.
TEST(ResweepRun, CommandLineSettingsAreNotSaved) {
    TSample sample;
    const rtl::TBytes settings = ReadBytes(sample.Path("Greeter.plo"));
    const TRun run =
        RunResweep({sample.Project(), "-langdir:Lang", "-unused:0", "-ignoredrc", "-nowait"});
    EXPECT_EQ(run.ExitCode, 0) << Joined(run.Lines);
    // The folder was given as a relative name, and the file is expected below the project's
    // folder, not below the working directory of the test.
    EXPECT_TRUE(fs::exists(sample.Path("Lang/Greeter.ntv.lng")));
    EXPECT_EQ(ReadBytes(sample.Path("Greeter.plo")), settings);
}

namespace {

// The units of the native language file that are marked as the project's own.
std::map<std::string, bool> UnitMembership(const std::string& NativeFile) {
    idiomatix::TLocStorage storage;
    rtl::TMemoryStream stream(ReadBytes(NativeFile));
    idiomatix::TLangFile::CreateInMem()->LoadFromStream(stream, &storage, -1, {});
    std::map<std::string, bool> units;
    // A unit that is no member stays in the map with false, so a caller can tell it from a unit
    // that the file does not contain.
    for (int i = 0; i < storage.Units().Count(); ++i)
        units[rtl::UnicodeToUtf8(storage.Units().Items(i)->Name())] =
            storage.Units().Items(i)->IsProjectMember();
    return units;
}

void RemoveLanguageFiles(const TSample& Sample) {
    // FileNames returns a finished list, so removing files in the loop does not disturb a running
    // directory iteration.
    for (const std::string& name : FileNames(Sample.Dir()))
        if (name.ends_with(".lng"))
            fs::remove(Sample.Path(name));
}

} // namespace

// Without the scan the units are the sources of the project folder, so the moved MainForm is
// no unit of the project; the scan finds it after a dotted name and a unit without source.
TEST(ResweepRun, MainProgramScanTakesTheUnitsOfItsUsesClauses) {
    for (const bool scan : {true, false}) {
        TSample sample;
        // With the sample's language files gone, the membership read below can only come from this
        // run.
        RemoveLanguageFiles(sample);
        fs::create_directory(sample.Path("src"));
        fs::rename(sample.Path("MainForm.pas"), sample.Path("src/MainForm.pas"));
        // The path in the uses clause has a backslash, so the scan must turn it into a path of the
        // host system to find the moved source. The searched text spans lines that end in a bare
        // line feed, unlike the CR LF in the .plo file.
        ReplaceInFile(sample.Project(), "  Forms,\n  MainForm in 'MainForm.pas' {FormMain},\n",
                      "  Vcl.Forms, Missing,\n  MainForm in 'src\\MainForm.pas' {FormMain},\n");
        std::vector<std::string> args{sample.Project(), "-nowait"};
        if (scan)
            args.push_back("-processdpr");
        const TRun run = RunResweep(args);
        EXPECT_EQ(run.ExitCode, 0) << Joined(run.Lines);
        // Comparing with scan checks both directions: the line has to be there with -processdpr
        // and must not be there without it.
        EXPECT_EQ(run.Lines.at(3) == "Processing DPR file: " + sample.Project() + "...", scan);
        const auto units = UnitMembership(sample.Path("Greeter.ntv.lng"));
        // Both units have to be listed in either case. The unscanned MainForm is not lost from the
        // file, it is only not marked as a member.
        ASSERT_TRUE(units.count("MainForm") && units.count("AboutForm")) << Joined(run.Lines);
        EXPECT_EQ(units.at("MainForm"), scan);
        EXPECT_TRUE(units.at("AboutForm"));
    }
}

// ---- runs killed half-way

namespace {

// Every language file of the folder reads as a whole (the native one with each of the others)
// and every resource DLL reads as a PE image carrying the system's own section.
void ExpectWholeFiles(const TSample& Sample) {
    idiomatix::TLangFileProject project;
    // When the native file cannot be opened, the rest is pointless, as the other languages are
    // opened against this project. The assertion leaves only this function, so the rounds of the
    // caller continue.
    ASSERT_NO_THROW(project.Open(rtl::Utf8ToUnicode(Sample.Path("Greeter.ntv.lng")), false, true));
    for (const char* language : {"DEU", "FRA"}) {
        const std::string file = Sample.Path(std::string("Greeter.") + language + ".lng");
        EXPECT_NO_THROW(project.OpenLanguage(rtl::Utf8ToUnicode(file), true)) << file;
        idiomatix::TResProcessor dll;
        EXPECT_NO_THROW(
            dll.LoadPEFile(rtl::Utf8ToUnicode(Sample.Path(std::string("Greeter.") + language))))
            << language;
        uint16_t version = 0;
        EXPECT_TRUE(idiomatix::TLangFile::IsValidDll(dll, version)) << language;
    }
}

} // namespace

TEST(ResweepRun, KilledRunLeavesWholeFiles) {
    TSample sample;
    const auto start = std::chrono::steady_clock::now();
    // This first run is timed and also leaves a complete set of files, so that even a kill at the
    // very start has whole files to preserve.
    ASSERT_EQ(RunResweep({sample.Project(), "-nowait"}).ExitCode, 0);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    // The fixed seed repeats the generator's sequence, but the moments still vary with the
    // measured span.
    std::mt19937 random(20261226);
    std::uniform_int_distribution<int64_t> moment(0, span);
    // The rounds share one sample, so each run starts from what the killed one before it left
    // behind.
    for (int round = 0; round < 12; ++round) {
        const pid_t pid =
            StartResweep({sample.Project(), "-nowait"}, testsupport::ProgramDir().Path("kill.log"));
        // A failed start gives -1, and kill with -1 signals every process the user may reach, so
        // the test must stop before that.
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        // The kill may come after the program ended. Its pid stays reserved until waitpid below,
        // so the signal cannot hit another process.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ExpectWholeFiles(sample);
    }
    // An undisturbed run has to succeed on the leftovers of the twelve killed ones, without any
    // cleaning up in between.
    EXPECT_EQ(RunResweep({sample.Project(), "-nowait"}).ExitCode, 0);
}

// ---- waiting for a key

namespace {

// Starts Resweep on a terminal of its own; Terminal receives the controlling side.
pid_t StartOnTerminal(const std::vector<std::string>& Args, int& Terminal) {
    std::vector<std::string> all{ResweepPath()};
    all.insert(all.end(), Args.begin(), Args.end());
    // The arguments are built before the fork, which leaves the child with nothing to do but
    // execv.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The child gets the new terminal as its standard input, output and error, where StartResweep
    // would give it /dev/null as input. The caller closes Terminal and reaps the pid.
    const pid_t pid = forkpty(&Terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit keeps the child from running the exit handlers of
        // the test program, whose copy it still is.
        _exit(127);
    }
    return pid;
}

// Reads what the program writes until Text appeared or a few seconds passed.
bool ReadUntil(int Terminal, const std::string& Text) {
    // The pieces are gathered, so Text is found even when it is split between two reads.
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (seen.find(Text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{Terminal, POLLIN, 0};
        // Waiting at most 100 milliseconds at a time lets the loop look at the deadline again
        // while the program is silent.
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = read(Terminal, buffer, sizeof buffer);
        // On Linux the read fails once the program's side of the terminal is closed, so an ended
        // program stops the loop before the deadline.
        if (n <= 0)
            break;
        seen.append(buffer, size_t(n));
    }
    return seen.find(Text) != std::string::npos;
}

// The exit code once the program ended within Timeout, else -2.
int ExitWithin(pid_t Pid, std::chrono::milliseconds Timeout) {
    const auto deadline = std::chrono::steady_clock::now() + Timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        // With WNOHANG the call returns 0 while the program runs, and its pid once it has ended,
        // which also reaps it. An end by a signal gives -1 and stays distinct from the timeout.
        if (waitpid(Pid, &status, WNOHANG) == Pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The process is neither killed nor reaped here, so the same pid can be asked again later.
    return -2;
}

} // namespace

TEST(ResweepWait, AFailedRunWaitsForAKeyOnlyOnATerminalWithoutNoWait) {
    TSample sample;
    // Without its executable the run fails early with 8, which gives a quick way to reach the wait
    // for a key.
    fs::remove(sample.Path("Greeter.exe"));
    const std::vector<std::string> args{sample.Project()};

    int terminal = -1;
    const pid_t waiting = StartOnTerminal(args, terminal);
    ASSERT_GT(waiting, 0);
    // The message has to be seen first, so that the 500 milliseconds below measure the wait and
    // not the start of the program.
    ASSERT_TRUE(ReadUntil(terminal, "File doesn't exist"));
    EXPECT_EQ(ExitWithin(waiting, std::chrono::milliseconds(500)), -2) << "did not wait";
    // No line end is sent, so the program has to react to a single key and not to a whole line.
    ASSERT_EQ(write(terminal, "x", 1), 1);
    // The wait must not change the result: it is still the 8 of the missing executable.
    EXPECT_EQ(ExitWithin(waiting, std::chrono::seconds(10)), 8);
    close(terminal);

    std::vector<std::string> noWait = args;
    noWait.push_back("-nowait");
    const pid_t quick = StartOnTerminal(noWait, terminal);
    ASSERT_GT(quick, 0);
    // The result is not checked, because the exit code below decides; this call takes up the
    // output until the message has come.
    ReadUntil(terminal, "File doesn't exist");
    EXPECT_EQ(ExitWithin(quick, std::chrono::seconds(10)), 8);
    close(terminal);

    // Standard input that is no terminal: a build script never hangs.
    EXPECT_EQ(RunResweep(args).ExitCode, 8);
}
