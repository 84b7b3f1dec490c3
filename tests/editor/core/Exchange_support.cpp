/*
 * Writes a native and a German file into the given folder, opens them as a project in that order,
 * and closes the project on destruction; the folder must outlive the object.
 */
#include "editor/core/Exchange_support.h"

#include "platform/rtl/UString.h"

namespace edtest {

TOpenProject::TOpenProject(const testsupport::TTempDir& Dir, const std::vector<TItemSpec>& Items,
                           bool ReadOnly)
    : nativeFile(Dir.Path("App.EN.lng")), germanFile(Dir.Path("App.de.lng")),
      project(std::make_unique<lexibench::TLEProject>()) {
    WriteProject(U16(nativeFile), U16(germanFile), Items);
    project->Open(U16(nativeFile), false, ReadOnly);
    project->OpenLanguage(U16(germanFile), ReadOnly);
}

TOpenProject::~TOpenProject() {
    project->Close(false);
}

} // namespace edtest
