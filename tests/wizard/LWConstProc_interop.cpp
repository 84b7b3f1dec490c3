// The constants processor's round trip checked against the compilers: literals are extracted,
// a language column is translated and written back, and the rebuilt program prints the
// translations.
#include <gtest/gtest.h>

#include "Interop_support.h"
#include "platform/rtl/NumText.h"
#include "runtime/LocStorage.h"
#include "wizard/LWConstProc.h"

using namespace wizlet;
using rtl::UnicodeString;

namespace {

// The translation of every text is the text in square brackets.
UnicodeString Translated(const UnicodeString& text) {
    // The brackets set a translated text apart from its source, so a printed line such as
    // "[banner]" shows that the text went through the storage and back into the source.
    return u"[" + text + u"]";
}

// Every resource string of the unit in the storage, as a refresh stores them.
void StoreUnit(idiomatix::TLocStorage& storage, int column, const TUnitRec& unit, bool byStringID) {
    // The two ways of storing match the two kinds of target. An entry of a script is filed under
    // the unit "RC" with its decimal string ID as its name, while a Pascal resource string is
    // filed under its own unit and constant name, with 0 as string ID.
    for (int i = 0; i < unit.Consts().Count(); ++i) {
        const TStrConst* c = unit.Consts().Items(i);
        idiomatix::TLocConstant* stored =
            byStringID ? storage.AddConstant(-1, u"RC", rtl::IntToStr(c->StringID), c->StringID)
                       : storage.AddConstant(-1, unit.Name(), c->ConstName, 0);
        // Item 0 of the values is the native text; the translation goes to the column that
        // AddLanguage returned.
        stored->Values().Items(0)->SetValue(c->Value);
        stored->Values().Items(column)->SetValue(Translated(c->Value));
    }
}

} // namespace

TEST(LWConstProcInterop, PascalProgramPrintsTheWrittenBackTranslations) {
    if (!testsupport::HasTool("fpc"))
        GTEST_SKIP() << "fpc is not installed";
    srctest::TProject project;
    project.AddUnit("Project.dpr", interop::PascalProgram);
    project.AddUnit("Unit1.pas", interop::PascalUnit);
    TPasProcessor extractor;
    TSrcSettings settings;
    settings.ExcludeRules = DefaultExcludeRules;
    extractor.ApplySettings(settings);
    project.Attach(extractor, "PrjConst.pas");
    extractor.ProcessAllUnits();

    idiomatix::TLocStorage storage;
    const int column = storage.AddLanguage(0, 0x0407);
    // The units are scanned again after the extraction, because the resource strings to store are
    // those now in the files. A new reader per file keeps the strings of the two units apart.
    for (const char* name : {"PrjConst.pas", "Unit1.pas"}) {
        TPasProcessor reader;
        reader.ScanResourceUnit(project.Path(name));
        StoreUnit(storage, column, *reader.ResourceUnit(), false);
    }
    TConstantsProcessor writer(&storage);
    rtl::TStringList units;
    for (const char* name : {"PrjConst.pas", "Unit1.pas", "Project.dpr"})
        units.Add(project.Path(name));
    writer.SetUnits(units);
    writer.UpdateAllUnits(column);

    const std::string output = interop::RunPascal(project);
    // Six texts must come back in brackets. The last one must not: "[kept in place]" followed by a
    // line end would not contain "kept in place\n", so a translated copy fails the check.
    for (const char* line : {"[banner]\n", "[It's a \"quoted\" text]\n", "[Line one\r\nLine two]\n",
                             "[café au lait – ünïcödé]\n", "[declared resource]\n",
                             "[Hello world!]\n", "kept in place\n"})
        EXPECT_NE(output.find(line), std::string::npos) << line << " in\n" << output;
}

TEST(LWConstProcInterop, ResourceScriptHoldsTheWrittenBackTranslations) {
    if (!interop::HasMingw())
        GTEST_SKIP() << "mingw-w64 is not installed";
    srctest::TProject project;
    project.Write("shim.h", interop::CppShim);
    project.AddUnit("Unit1.cpp", interop::CppProgram);
    TCPPProcessor extractor;
    // The strings go to a resource script here, not to a Pascal unit. The reader below needs the
    // same setting to scan that script.
    extractor.SetPascalResourceUnit(false);
    project.Attach(extractor, "PrjConst.rc");
    extractor.ProcessAllUnits();

    idiomatix::TLocStorage storage;
    const int column = storage.AddLanguage(0, 0x0407);
    TCPPProcessor reader;
    reader.SetPascalResourceUnit(false);
    reader.ScanResourceUnit(project.Path("PrjConst.rc"));
    StoreUnit(storage, column, *reader.ResourceUnit(), true);
    TConstantsProcessor writer(&storage);
    writer.UpdateRCFile(project.Path("PrjConst.rc"), column);

    const std::string exe = interop::BuildCpp(project, "Unit1.cpp", "PrjConst.rc");
    ASSERT_FALSE(exe.empty());
    // The IDs count down from 50000. Comparing the whole map also catches a lost entry or one too
    // many, which a search for single texts would miss.
    const std::map<int, std::string> expected = {{50000, "[Hello \"world\"]"},
                                                 {49999, "[tab\there\r\nnext line]"},
                                                 {49998, "[caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87]"},
                                                 {49997, "[back\\slash]"}};
    EXPECT_EQ(interop::StringTable(exe), expected);
    if (!testsupport::Wine().empty())
        EXPECT_NE(interop::RunExe(exe).find("[Hello \"world\"]\n"), std::string::npos);
}
