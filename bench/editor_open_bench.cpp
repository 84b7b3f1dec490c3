// Opening a 200,000-item native language file in the editor's main window (project model,
// lists, filter, sort and the grid filled), against loading the same file into a language-file
// project alone, in the same run. The window is made without a screen, in a sealed registry
// and home folder.
// Goal: opening in the window takes at most 3 times the load alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "LangFileFixture.h"
#include "Verdict.h"
#include "editor/app/EditorCmdLine.h"
#include "editor/app/EditorStart.h"
#include "editor/app/Lgedmain.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/ProgramForms.h"
#include "runtime/LocLangFile.h"
#include "vprocs/gui/vstrgrid.h"

namespace {

constexpr int kItems = 200000;
std::string gDir;

rtl::UnicodeString NativeFile() {
    return rtl::Utf8ToUnicode(gDir + "/Bench.ntv.lng");
}

void BM_LoadAlone(benchmark::State& state) {
    for (auto _ : state) {
        idiomatix::TLangFileProject project;
        project.Open(NativeFile(), false, true);
        benchmark::DoNotOptimize(project.Forms().Count());
        state.PauseTiming();
        project.Close(false);
        state.ResumeTiming();
    }
}

void BM_OpenInWindow(benchmark::State& state) {
    auto* form = static_cast<lexibench::TvdrLXMainForm*>(
        lexibench::TvdrLXMainForm::StaticClass().CreateComponent(nullptr));
    for (auto _ : state) {
        form->DoOpenProject(NativeFile(), false, false);
        benchmark::DoNotOptimize(form->sgStrings()->RowCount());
        state.PauseTiming();
        form->CloseCurrentProject();
        state.ResumeTiming();
    }
    delete form;
}

} // namespace

int main(int argc, char** argv) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "editor-open-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    gDir = pattern;
    std::filesystem::create_directories(gDir + "/home/Documents");
    ::setenv("HOME", (gDir + "/home").c_str(), 1);
    ::setenv("VP_REGISTRY_DIR", (gDir + "/reg").c_str(), 1);
    lexibench::AppDir = rtl::Utf8ToUnicode(gDir + "/");
    vcl::RegisterProgramForms(u"Lexibench");
    lexibench::RegisterEditorClasses();
    benchfixture::SaveLangFile(*benchfixture::BuildStorage(kItems), NativeFile(), false, true);

    benchmark::RegisterBenchmark("load-alone/200k", BM_LoadAlone)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("open-in-window/200k", BM_OpenInWindow)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchverdict::TVerdictReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    benchverdict::PrintVerdicts(
        "editor-open",
        {{"open in window / load alone, 200k items", reporter.Seconds("open-in-window/200k"),
          reporter.Seconds("load-alone/200k"), "s", 3.0, true}});
    std::error_code ec;
    std::filesystem::remove_all(gDir, ec);
    return 0;
}
