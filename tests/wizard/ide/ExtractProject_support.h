#pragma once
// A small project for the extraction dialog: a program of two Pascal units with literals (one
// repeated with other case), and on request a C++ unit; fpc builds and runs the program.
#include <memory>
#include <string>

#include "common/TestSupport.h"
#include "platform/rtl/Classes.h"
#include "wizard/LWLocPrj.h"

namespace wizdlgtest {

class TExtractProject {
  public:
    TExtractProject();
    const std::string& Dir() const { return dir_.Dir(); }
    std::string Path(const std::string& name) const { return dir_.Path(name); }
    std::string Read(const std::string& name) const;
    // UnitA.pas and UnitB.pas with their full paths.
    const rtl::TStrings& UnitFiles() const { return units_; }
    // The project model of Project.dpr.
    std::unique_ptr<wizlet::TVLocProject> Open() const;
    // App.cpp and Unit1.cpp, a C++ unit with one literal.
    void WriteCpp() const;
    // What the program that fpc builds of Project.dpr prints; "" when it did not build.
    std::string BuildAndRun() const;

  private:
    testsupport::TTempDir dir_;
    rtl::TStringList units_;
};

} // namespace wizdlgtest
