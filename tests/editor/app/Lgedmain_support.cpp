/*
 * Gives a test a main window whose home folder, registry and program folder lie in a temporary
 * folder. The constructor sets the environment and resets the program's global settings, so it
 * must run before a test writes to the registry, parses a command line or calls Create. As that
 * state belongs to the whole process, only one such object should be alive at a time. The
 * destructor frees the window while the folder still exists.
 */
#include "editor/app/Lgedmain_support.h"

#include <cstdlib>
#include <filesystem>

#include "editor/app/EditorCmdLine.h"
#include "editor/app/EditorStart.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/ProgramForms.h"

namespace lbtest {

namespace fs = std::filesystem;

TSealedEditor::TSealedEditor() {
    fs::create_directories(Path("home/Documents"));
    fs::create_directories(Path("app"));
    ::setenv("HOME", Path("home").c_str(), 1);
    ::setenv("VP_REGISTRY_DIR", Path("reg").c_str(), 1);
    lexibench::ResetStartupVariables();
    lexibench::EditorOptions = lexibench::TEditorOptions();
    lexibench::AppDir = UPath("app/");
    // A static local runs its initializer once per process, so later objects skip the
    // registration.
    static const bool registered = [] {
        vcl::RegisterProgramForms(u"Lexibench");
        lexibench::RegisterEditorClasses();
        return true;
    }();
    (void)registered;
}

TSealedEditor::~TSealedEditor() {
    Free();
    ::unsetenv("VP_REGISTRY_DIR");
}

rtl::UnicodeString TSealedEditor::DefaultRepository() const {
    return UPath("home/Documents/VadroIdiomatix/Repository/default.lr");
}

rtl::UnicodeString TSealedEditor::CopySample() const {
    // Overwriting lets a second call restore the sample's files.
    fs::copy(testsupport::SourcePath("examples/Greeter"), Path("sample"),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return UPath("sample/Greeter.ntv.lng");
}

lexibench::TvdrLXMainForm& TSealedEditor::Create() {
    Free();
    // The form is made without an owner, so Free has to delete it.
    form_ = static_cast<lexibench::TvdrLXMainForm*>(
        lexibench::TvdrLXMainForm::StaticClass().CreateComponent(nullptr));
    return *form_;
}

void TSealedEditor::Free() {
    delete form_;
    form_ = nullptr;
}

} // namespace lbtest
