/*
 * Gives the source-processor tests a scratch folder with a unit list over it. AddUnit writes a
 * file and lists it, Write only writes it, and Attach hands the list and the resource file's path
 * to a processor. Attach has to come before FindLiterals, which starts a step-by-step run and
 * copies out the texts and names of the unit it stops at.
 */
#include "SrcProcs_support.h"

#include "platform/rtl/FileUtils.h"

namespace srctest {

std::string Text(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

rtl::UnicodeString U(const std::string& utf8) {
    return rtl::Utf8ToUnicode(utf8);
}

// Relies on dir_ being declared before units_, so the folder exists when its path is passed on.
TProject::TProject() : units_(rtl::U(dir_.Dir() + "/")) {}

rtl::UnicodeString TProject::AddUnit(const std::string& name, const std::string& text) {
    Write(name, text);
    auto* unit = new wizlet::TUnitRec;
    unit->SetFileName(Path(name));
    units_.AddOrdered(unit);
    return unit->FileName();
}

void TProject::Write(const std::string& name, const std::string& text) const {
    testsupport::WriteText(dir_.Path(name), text);
}

std::string TProject::Read(const std::string& name) const {
    return testsupport::ReadText(dir_.Path(name));
}

bool TProject::Exists(const std::string& name) const {
    return rtl::FileExists(Path(name));
}

rtl::UnicodeString TProject::Path(const std::string& name) const {
    return rtl::U(dir_.Path(name));
}

// The processor is given the address of units_, so the project must outlive its runs.
void TProject::Attach(wizlet::TSourceProcessor& processor, const std::string& resourceName) {
    processor.SetUnits(&units_);
    processor.SetResourceFileName(Path(resourceName));
}

std::vector<TFound> FindLiterals(wizlet::TSourceProcessor& processor, TProject& project) {
    std::vector<TFound> found;
    // Without a unit to stop at there is no processed unit to read from, so the result is empty.
    if (!processor.FirstUnit())
        return found;
    const wizlet::TStrConstList& consts = processor.ProcessedUnit()->Consts();
    for (int i = 0; i < consts.Count(); ++i)
        found.push_back({rtl::UnicodeToUtf8(consts.Items(i)->Value),
                         rtl::UnicodeToUtf8(consts.Items(i)->ConstName)});
    return found;
}

std::vector<std::string> Values(const std::vector<TFound>& found) {
    std::vector<std::string> values;
    for (const TFound& f : found)
        values.push_back(f.Value);
    return values;
}

} // namespace srctest
