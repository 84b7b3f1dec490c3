#pragma once
// Helpers of the export and import tests: a project of two language files written into a
// temporary folder and opened as the editor opens it.
#include <memory>
#include <string>
#include <vector>

#include "editor/core/EditorCore_support.h"
#include "editor/core/LEProject.h"

namespace edtest {

// The native file "App.EN.lng" and the German file "App.de.lng" in Dir, opened (German as
// column 1); read-only when asked.
struct TOpenProject {
    TOpenProject(const testsupport::TTempDir& Dir, const std::vector<TItemSpec>& Items,
                 bool ReadOnly = true);
    ~TOpenProject();
    std::string nativeFile;
    std::string germanFile;
    std::unique_ptr<lexibench::TLEProject> project;
};

} // namespace edtest
