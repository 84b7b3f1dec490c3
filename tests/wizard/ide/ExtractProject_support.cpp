/*
 * Writes the Pascal sources on construction and then hands out their paths, a project model opened
 * on the program file, and the output of the built program. The list of units keeps the order
 * UnitA, UnitB, and the dialog tests count on meeting the units in that order. A build compiles
 * what the files hold at the time of the call, so a test can build before and after a rewrite and
 * compare the two outputs. The C++ sources exist only after WriteCpp, which has to run before a
 * test opens or lists them.
 */
#include "ExtractProject_support.h"

#include "platform/rtl/UString.h"

namespace wizdlgtest {

namespace {

// The "in" clauses name the units relative to the program, so they are found beside it. RunA comes
// before RunB, which fixes the order of the printed lines.
const char* const ProjectText = "program Project;\n"
                                "\n"
                                "uses\n"
                                "  UnitA in 'UnitA.pas',\n"
                                "  UnitB in 'UnitB.pas';\n"
                                "\n"
                                "begin\n"
                                "  RunA;\n"
                                "  RunB;\n"
                                "end.\n";

// The first and third literals differ in case alone: the dialog tests expect that choosing one
// marks the other too, while the printed text must keep both spellings.
const char* const UnitAText = "unit UnitA;\n"
                              "\n"
                              "interface\n"
                              "\n"
                              "procedure RunA;\n"
                              "\n"
                              "implementation\n"
                              "\n"
                              "procedure RunA;\n"
                              "begin\n"
                              "  WriteLn('Hello from A');\n"
                              "  WriteLn('Bye from A');\n"
                              "  WriteLn('hello from a');\n"
                              "end;\n"
                              "\n"
                              "end.\n";

// Neither literal here occurs in UnitA, so what happens to this unit can be checked apart from the
// first.
const char* const UnitBText = "unit UnitB;\n"
                              "\n"
                              "interface\n"
                              "\n"
                              "procedure RunB;\n"
                              "\n"
                              "implementation\n"
                              "\n"
                              "procedure RunB;\n"
                              "begin\n"
                              "  WriteLn('Text of B');\n"
                              "  WriteLn('More of B');\n"
                              "end;\n"
                              "\n"
                              "end.\n";

// The header is named in angle brackets, which leaves the greeting as the one quoted text to
// extract.
const char* const CppUnitText = "#include <stdio.h>\n"
                                "\n"
                                "void Run()\n"
                                "{\n"
                                "    puts(\"Hello C++\");\n"
                                "}\n";

} // namespace

TExtractProject::TExtractProject() {
    testsupport::WriteText(dir_.Path("Project.dpr"), ProjectText);
    testsupport::WriteText(dir_.Path("UnitA.pas"), UnitAText);
    testsupport::WriteText(dir_.Path("UnitB.pas"), UnitBText);
    // The order of these two calls decides which unit is index 0 for the tests.
    units_.Add(dir_.UnicodePath("UnitA.pas"));
    units_.Add(dir_.UnicodePath("UnitB.pas"));
}

std::string TExtractProject::Read(const std::string& name) const {
    return testsupport::ReadText(dir_.Path(name));
}

// Each call makes a new model, owned by the caller.
std::unique_ptr<wizlet::TVLocProject> TExtractProject::Open() const {
    return std::make_unique<wizlet::TVLocProject>(dir_.UnicodePath("Project.dpr"), wizlet::lplAuto);
}

void TExtractProject::WriteCpp() const {
    // The main file has no literal of its own, so Unit1.cpp is the one source with text to move.
    testsupport::WriteText(dir_.Path("App.cpp"), "int main() { return 0; }\n");
    testsupport::WriteText(dir_.Path("Unit1.cpp"), CppUnitText);
}

std::string TExtractProject::BuildAndRun() const {
    const std::string log = dir_.Path("fpc.log");
    // -Mdelphi selects the Delphi dialect; -FE and -FU send the program and the compiled units
    // into the temporary folder, so the source tree stays untouched. A result other than 0 ends
    // here, before an older program could be run.
    if (testsupport::RunProgramTo(
            {"fpc", "-Mdelphi", "-FE" + dir_.Dir(), "-FU" + dir_.Dir(), dir_.Path("Project.dpr")},
            log) != 0)
        return {};
    // The single quotes keep the path one word for the shell.
    return testsupport::RunTool("'" + dir_.Path("Project") + "'").output;
}

} // namespace wizdlgtest
