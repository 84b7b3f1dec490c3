#pragma once
// The compilers and checkers the wizard's interop tests run: fpc for Pascal programs,
// mingw-w64 windres and g++ for resource scripts and C++ programs, wine to run those, and
// python3-pefile to read the string table of an image.
#include <map>
#include <string>

#include "SrcProcs_support.h"

namespace interop {

// The executable fpc made of the project's file (Delphi mode); "" when it did not compile.
std::string CompilePascal(const srctest::TProject& project, const std::string& file);

bool HasMingw();
// A header for the C++ programs: Print of narrow and wide texts (as UTF-8 lines) and LoadStr,
// which reads a string of the program's string table.
extern const char* const CppShim;
// The executable of the C++ file, linked with the compiled resource script when one is named;
// "" when a step failed.
std::string BuildCpp(const srctest::TProject& project, const std::string& cpp,
                     const std::string& script);
std::string RunExe(const std::string& exe);
// Builds and runs under wine; "" when wine is missing or the build failed.
std::string RunCpp(const srctest::TProject& project, const std::string& cpp,
                   const std::string& script);
// The programs the interop tests localize: a Pascal program of two units with tricky literals,
// and a C++ program that prints narrow and wide texts.
extern const std::string PascalUnit;
extern const std::string PascalProgram;
extern const std::string CppProgram;
// Compiles "Project.dpr" and returns what the program prints.
std::string RunPascal(const srctest::TProject& project);

// ID -> UTF-8 text of every string-table entry of the image.
std::map<int, std::string> StringTable(const std::string& image);

} // namespace interop
