/*
 * Builds small Pascal and C++ programs, runs them and hands their printed output to the caller,
 * and also reads the string table of a built image. Sources, logs and results live in the folder
 * of the project passed in. A build that fails records a test failure with the log's text and
 * returns an empty path, which the run functions check before starting anything. The C++ programs
 * are built for Windows with MinGW and run under Wine.
 */
#include "Interop_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace interop {

// The result is the source name without its extension, because -FE puts the program in the project
// folder: Project.dpr gives Project. ADD_FAILURE does not end the test, so callers must handle the
// empty string.
std::string CompilePascal(const srctest::TProject& project, const std::string& file) {
    const std::string log = project.File(file + ".log");
    const int status = testsupport::RunProgramTo(
        {"fpc", "-Mdelphi", "-FE" + project.Dir(), "-FU" + project.Dir(), project.File(file)}, log);
    if (status != 0) {
        ADD_FAILURE() << "fpc failed on " << file << ":\n" << testsupport::ReadText(log);
        return {};
    }
    const size_t dot = file.rfind('.');
    return project.File(file.substr(0, dot));
}

// Run prints each declared text, so a change to one shows in the program's output. The string is
// built at program start, so static initialisers in other files must not read it.
const std::string PascalUnit = srctest::Text({
    "unit Unit1;",
    "",
    "interface",
    "",
    "uses",
    "  SysUtils;",
    "",
    "const",
    "  Untyped = 'untyped const';",
    "  Typed: string = 'typed const';",
    "  List: array[0..1] of string = ('first item', 'second item');",
    "",
    "resourcestring",
    "  SDeclared = 'declared resource';",
    "",
    "procedure Run;",
    "",
    "implementation",
    "",
    "function FieldByName(const S: string): string;",
    "begin",
    "  Result := '[' + S + ']';",
    "end;",
    "",
    "procedure Run;",
    "begin",
    "  WriteLn('It''s a \"quoted\" text');",
    "  WriteLn('Line one'#13#10'Line two');",
    "  WriteLn('café au lait – ünïcödé');",
    "  WriteLn(Untyped, ' / ', Typed, ' / ', List[0], ' / ', List[1]);",
    "  WriteLn(SDeclared);",
    "  WriteLn(FieldByName('excluded field'));",
    "  // LOCALIZE OFF",
    "  WriteLn('kept in place');",
    "  // LOCALIZE ON",
    "  WriteLn('Hello world!');",
    "  WriteLn('Hello world!');",
    "end;",
    "",
    "end.",
});

// Has to be stored as Project.dpr for RunPascal, with the unit beside it as Unit1.pas, the name in
// the uses clause.
const std::string PascalProgram = srctest::Text({
    "program Project;",
    "",
    "uses",
    "  SysUtils,",
    "  Unit1 in 'Unit1.pas';",
    "",
    "procedure Banner;",
    "var",
    "  N: Integer;",
    "begin",
    "  N := 1;",
    "  case N of",
    "    1: WriteLn('banner');",
    "  end;",
    "end;",
    "",
    "begin",
    "  Banner;",
    "  Run;",
    "end.",
});

// Escapes are doubled: four backslashes here are two in the generated source, which prints one.
// The non-ASCII letters are written as their UTF-8 bytes.
const std::string CppProgram = srctest::Text({
    "#include \"shim.h\"",
    "",
    "void Greet()",
    "{",
    "  Print(\"Hello \\\"world\\\"\");",
    "  Print(\"tab\\there\\r\\nnext line\");",
    "  PrintW(L\"caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87\");",
    "  Print(\"back\\\\slash\");",
    "}",
    "",
    "int main()",
    "{",
    "  Greet();",
    "  return 0;",
    "}",
});

std::string RunPascal(const srctest::TProject& project) {
    const std::string exe = CompilePascal(project, "Project.dpr");
    return exe.empty() ? "(no program)" : testsupport::RunTool(exe).output;
}

bool HasMingw() {
    return testsupport::HasTool("x86_64-w64-mingw32-g++") &&
           testsupport::HasTool("x86_64-w64-mingw32-windres");
}

// Binary mode is set before main runs, so line ends are printed unchanged. LoadStringW with size 0
// returns a pointer into the resource, whose text need not end in a zero, so LoadStr relies on the
// returned length.
const char* const CppShim = R"(#pragma once
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <cstdio>
#include <string>

static const int BinaryOutput = _setmode(_fileno(stdout), _O_BINARY);

inline void PrintUtf8(const wchar_t* w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, -1, &s[0], n, nullptr, nullptr);
    std::fwrite(s.data(), 1, s.size() - 1, stdout);
    std::fputc('\n', stdout);
}
inline void Print(const char* s) {
    std::fputs(s, stdout);
    std::fputc('\n', stdout);
}
inline void Print(const std::wstring& s) { PrintUtf8(s.c_str()); }
inline void PrintW(const wchar_t* s) { PrintUtf8(s); }
inline std::wstring LoadStr(int id) {
    const wchar_t* text = nullptr;
    const int n = LoadStringW(GetModuleHandleW(nullptr), id, (LPWSTR)&text, 0);
    return std::wstring(text ? text : L"", n > 0 ? n : 0);
}
)";

std::string BuildCpp(const srctest::TProject& project, const std::string& cpp,
                     const std::string& script) {
    const std::string log = project.File(cpp + ".log");
    const std::string exe = project.File(cpp + ".exe");
    // With -static the program starts without the compiler's runtime DLLs.
    std::vector<std::string> link = {
        "x86_64-w64-mingw32-g++", "-static", "-I" + project.Dir(), "-o", exe, project.File(cpp)};
    // An empty script means a program without resources. Otherwise the object file must be made
    // before the link that takes it in.
    if (!script.empty()) {
        const std::string object = project.File(script + ".o");
        if (testsupport::RunProgramTo({"x86_64-w64-mingw32-windres", "-I" + project.Dir(), "-i",
                                       project.File(script), "-O", "coff", "-o", object},
                                      log) != 0) {
            ADD_FAILURE() << "windres failed:\n" << testsupport::ReadText(log);
            return {};
        }
        link.push_back(object);
    }
    if (testsupport::RunProgramTo(link, log) != 0) {
        ADD_FAILURE() << "g++ failed:\n" << testsupport::ReadText(log);
        return {};
    }
    return exe;
}

std::string RunExe(const std::string& exe) {
    return testsupport::RunTool(testsupport::WineCommand() + " '" + exe + "'").output;
}

// Without Wine the result is empty, with nothing built and no failure recorded, just as for a
// program that prints nothing.
std::string RunCpp(const srctest::TProject& project, const std::string& cpp,
                   const std::string& script) {
    if (testsupport::Wine().empty())
        return {};
    const std::string exe = BuildCpp(project, cpp, script);
    return exe.empty() ? std::string() : RunExe(exe);
}

std::map<int, std::string> StringTable(const std::string& image) {
    const testsupport::TToolOutput out =
        testsupport::RunTool("/usr/bin/python3 '" + testsupport::SourcePath("tools/pe_strings.py") +
                             "' '" + image + "'");
    std::map<int, std::string> table;
    std::istringstream lines(out.output);
    int id;
    std::string hex;
    // Hex keeps spaces and line breaks in a text from splitting it: "4869" becomes "Hi". Reading
    // stops at the first entry without a number, and a repeated id keeps its last text.
    while (lines >> id >> hex) {
        std::string text;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            text += char(std::stoi(hex.substr(i, 2), nullptr, 16));
        table[id] = text;
    }
    return table;
}

} // namespace interop
