// A refresh of the native language file from an executable with 20,000 and with 200,000
// strings (its string table and the captions of 500 forms) should cost about the same per
// string at both sizes. Prints the ratio of the time per string, and the share of a refresh
// spent reading the image.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

#include "Verdict.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/FormStream.h"
#include "runtime/WinResProc.h"
#include "wizard/LWLocPrj.h"

using namespace wizlet;
using idiomatix::TResProcessor;

namespace {

// Also the divisor in ScenarioOf, so a total should leave a multiple of it after the table's
// share.
constexpr int FormCount = 500;
// The string table holds at most this many; the rest are the forms' captions.
constexpr int MaxTableStrings = 60000;

struct TScenario {
    int tableStrings;
    int componentsPerForm;
};

// 20,000 gives 10,000 table strings and 10,000 / 500 = 20 components per form. 200,000 hits the
// cap: 60,000 table strings and 140,000 / 500 = 280 components. The 500 captions of the forms
// themselves come on top and are not counted.
TScenario ScenarioOf(int total) {
    const int table = std::min(total / 2, MaxTableStrings);
    return {table, (total - table) / FormCount};
}

// Makes the binary stream of one form: the signature first, then the root object with its buttons
// as children. Each button adds one caption to the count; Left is a number and adds none.
rtl::TBytes FormStream(int form, int components) {
    vcl::TFormObject root;
    root.Header.ClassName = "TForm" + std::to_string(form);
    root.Header.ObjectName = "Form" + std::to_string(form);
    root.Properties.push_back({"Caption", vcl::TFormValue::String(u"Form caption")});
    for (int c = 0; c < components; ++c) {
        vcl::TFormObject button;
        button.Header.ClassName = "TButton";
        button.Header.ObjectName = "Button" + std::to_string(c);
        button.Properties.push_back({"Left", vcl::TFormValue::Integer(c)});
        button.Properties.push_back(
            {"Caption", vcl::TFormValue::String(u"Button " + rtl::IntToStr(c))});
        root.Children.push_back(std::move(button));
    }
    rtl::TMemoryStream m;
    vcl::TFormWriter w(m);
    w.WriteSignature();
    w.WriteObject(root);
    return m.TakeBytes();
}

// A project folder with a C++ project (no IDE registry needed) and its executable.
class TBenchProject {
  public:
    explicit TBenchProject(int total) {
        // The total and the process ID in the name keep the two sizes, and two runs at the same
        // time, out of each other's folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("vp-refresh-bench-" + std::to_string(total) + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        const TScenario s = ScenarioOf(total);
        TResProcessor rp;
        // The processor owns the block through the unique_ptr; table and forms are plain pointers
        // that are valid only while rp lives.
        auto* table = static_cast<idiomatix::TResString*>(
            rp.AddBlock(std::make_unique<idiomatix::TResString>(&rp)));
        // IDs start at 1 and end at 60,000 at most, which fits the 16 bits of a Windows string ID.
        for (int i = 0; i < s.tableStrings; ++i)
            table->Add(i + 1, u"Table string number " + rtl::IntToStr(i));
        auto* forms = static_cast<idiomatix::TResRCData*>(
            rp.AddBlock(std::make_unique<idiomatix::TResRCData>(&rp)));
        // The resource name is the form's class name in capitals: TFORM7 holds the stream of class
        // TForm7.
        for (int f = 0; f < FormCount; ++f)
            forms->Add(u"TFORM" + rtl::IntToStr(f), false)
                ->Data()
                .WriteBytes(FormStream(f, s.componentsPerForm));
        rtl::TMemoryStream image;
        rp.CreateDLLStream(image);
        // The executable and the source file are both on disk before the project is created and
        // refreshed for the first time.
        image.SaveToFile(PEFileName());
        Write("App.cpp", "int main() { return 0; }\n");
        // The first refresh creates every item; the timed ones find them in place.
        project_ = std::make_unique<TVLocProject>(rtl::U((dir_ / "App.cpp").string()), lplAuto);
        project_->SetBaseLocale(9);
        Refresh();
    }
    ~TBenchProject() {
        // The project goes first, so that its destructor still finds the folder in place.
        project_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // One full refresh, as a single update from BeginUpdate to EndUpdate. Unused items are deleted
    // after both the constants and the resources have been gone through, since either pass may
    // still meet an item.
    void Refresh() {
        TVLocProject& p = *project_;
        p.BeginUpdate(false);
        p.RefreshConstants();
        p.RefreshResources();
        p.DeleteUnusedItems();
        p.EndUpdate(true);
    }
    UnicodeString PEFileName() const { return rtl::U((dir_ / "App.exe").string()); }

  private:
    void Write(const std::string& name, const std::string& text) const {
        rtl::TMemoryStream m(rtl::TBytes(text.begin(), text.end()));
        m.SaveToFile(rtl::U((dir_ / name).string()));
    }
    std::filesystem::path dir_;
    std::unique_ptr<TVLocProject> project_;
};

// The first call for a size builds the project and runs its first refresh, outside the timed
// loops. BM_Refresh and BM_ReadImage then share it. The static map destroys the projects at exit,
// which removes their folders.
TBenchProject& Project(int total) {
    static std::map<int, std::unique_ptr<TBenchProject>> projects;
    auto& p = projects[total];
    if (!p)
        p = std::make_unique<TBenchProject>(total);
    return *p;
}

void BM_Refresh(benchmark::State& state) {
    TBenchProject& p = Project(int(state.range(0)));
    for (auto _ : state)
        p.Refresh();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The fixed count becomes part of the result name as /iterations:3. The lookup in main spells out
// the same suffix, so both have to change together.
BENCHMARK(BM_Refresh)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadImage(benchmark::State& state) {
    TBenchProject& p = Project(int(state.range(0)));
    for (auto _ : state) {
        // A new processor per iteration reads the file from the start each time; creating and
        // destroying it is part of the measured time.
        TResProcessor rp;
        rp.LoadPEFile(p.PEFileName());
        benchmark::DoNotOptimize(rp.BlockCount());
    }
}
BENCHMARK(BM_ReadImage)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchverdict::TVerdictReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto seconds = [&](const char* family, const char* size) {
        // Builds names such as BM_Refresh/200000/iterations:3.
        return reporter.Seconds(std::string(family) + "/" + size + "/iterations:3");
    };
    for (const char* size : {"20000", "200000"}) {
        const double refresh = seconds("BM_Refresh", size);
        // Skips a size that did not run, which would divide by zero. With 0.2 s of reading in a
        // 0.8 s refresh the line shows 25.0%.
        if (refresh > 0)
            std::printf("share of a refresh of %s strings spent reading the image: %.1f%%\n", size,
                        100 * seconds("BM_ReadImage", size) / refresh);
    }
    // "About 1" is read as at most 1.5.
    benchverdict::PrintVerdicts(
        "refresh",
        {{"refresh per string 200k / 20k", seconds("BM_Refresh", "200000") * 1e9 / 200000,
          seconds("BM_Refresh", "20000") * 1e9 / 20000, "ns", 1.5, true}});
    return 0;
}
