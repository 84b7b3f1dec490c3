#pragma once
// The interactive start of the editor: visual style, title, the single running instance, the
// editor's own interface language, the windows that live as long as the program, and the
// message loop.
namespace lexibench {

inline constexpr const char16_t* SApplicationTitle = u"Lexibench";
inline constexpr const char16_t* SInstanceAtom = u"Lexibench Atom";
inline constexpr const char16_t* SMainFormClass = u"TvdrLXMainForm";
inline constexpr const char16_t* SVisualStyle = u"Iceberg Classico";

// Registers the classes the editor's form files name.
void RegisterEditorClasses();

// Runs the interactive editor on the start-up variables already parsed; answers the exit code.
int RunInteractive(int argc, char** argv);

} // namespace lexibench
