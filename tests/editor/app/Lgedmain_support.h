#pragma once
// The main window made headless in a sealed place: its registry, the user's documents folder
// and the editor's own folder lie in a temporary folder of the test's.
#include <memory>
#include <string>

#include "common/TestSupport.h"
#include "editor/app/Lgedmain.h"

namespace lbtest {

class TSealedEditor {
  public:
    TSealedEditor();
    ~TSealedEditor();
    TSealedEditor(const TSealedEditor&) = delete;
    TSealedEditor& operator=(const TSealedEditor&) = delete;

    std::string Path(const std::string& Name) const { return dir_.Path(Name); }
    rtl::UnicodeString UPath(const std::string& Name) const { return dir_.UnicodePath(Name); }
    // The default repository of the sealed user.
    rtl::UnicodeString DefaultRepository() const;
    // A copy of examples/Greeter in the folder "sample".
    rtl::UnicodeString CopySample() const;

    // Makes the window (FormCreate runs) and frees it again.
    lexibench::TvdrLXMainForm& Create();
    void Free();
    lexibench::TvdrLXMainForm& Form() const { return *form_; }

  private:
    testsupport::TTempDir dir_;
    lexibench::TvdrLXMainForm* form_ = nullptr;
};

} // namespace lbtest
