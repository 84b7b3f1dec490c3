#pragma once
// A scratch project folder for the source processors: unit files written from lines, a unit
// list over them, and the literals a processor finds.
#include <initializer_list>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/rtl/UString.h"
#include "wizard/SrcProcs.h"

namespace srctest {

// The lines, each ended by CR LF.
std::string Text(std::initializer_list<std::string> lines);
rtl::UnicodeString U(const std::string& utf8);

class TProject {
  public:
    TProject();
    // Writes the file and adds it to Units.
    rtl::UnicodeString AddUnit(const std::string& name, const std::string& text);
    void Write(const std::string& name, const std::string& text) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;
    rtl::UnicodeString Path(const std::string& name) const;
    std::string File(const std::string& name) const { return dir_.Path(name); }
    const std::string& Dir() const { return dir_.Dir(); }
    wizlet::TUnitList& Units() { return units_; }
    // Sets the units and the resource-string unit's path (in the project folder).
    void Attach(wizlet::TSourceProcessor& processor, const std::string& resourceName);

  private:
    testsupport::TTempDir dir_;
    wizlet::TUnitList units_;
};

struct TFound {
    std::string Value;
    std::string Name;
};
// What the processor finds in the first unit that has literals (step-by-step mode).
std::vector<TFound> FindLiterals(wizlet::TSourceProcessor& processor, TProject& project);
std::vector<std::string> Values(const std::vector<TFound>& found);

} // namespace srctest
