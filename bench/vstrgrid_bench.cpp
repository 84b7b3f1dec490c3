// String grid: 200,000 rows by 4 columns. Filling them against filling plain string vectors;
// painting one screen at the top and at the bottom (the painting visits only the cells in
// view, so the two match); paging through 1,000 screens against painting one; sorting all
// rows against std::sort of the same keys.
// Goals: a screen at row 199,990 costs no more than 1.25 times one at row 10; a page turn no
// more than 1.5 times a screen painted in place.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Verdict.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/qt/QtCanvas.h"
#include "vprocs/gui/vstrgrid.h"

using namespace vcl;
using namespace vprocs;
using rtl::UnicodeString;

namespace {

constexpr int kRows = 200000;
constexpr int kCols = 4;
constexpr int kWidth = 800, kHeight = 600;

UnicodeString CellText(int row, int col) {
    // Keys in a scrambled order, so the sort has work to do.
    const uint32_t key = uint32_t(row) * 2654435761u;
    // The remainder lies between 0 and 1,000,002, so it fits an int, and different rows may share
    // a key. Row 1 gives 2654435761 % 1000003 = 427799, so its first cell reads "cell 427799.0".
    return u"cell " + rtl::IntToStr(int(key % 1000003)) + u"." + rtl::IntToStr(col);
}

// Automatic sorting is off, so that filling is measured without it and the sort benchmark can
// start from unsorted rows. Four columns of 180 make 720, which fits the width of 800.
std::unique_ptr<TVStringGrid> MakeGrid() {
    auto grid = std::make_unique<TVStringGrid>(nullptr);
    grid->SetBounds(0, 0, kWidth, kHeight);
    grid->SetAutoSort(false);
    for (int c = 0; c < kCols; ++c) {
        TVGridColumn* column = grid->Columns()->Add();
        column->SetCaption(u"Column " + rtl::IntToStr(c + 1));
        column->SetWidth(180);
    }
    return grid;
}

void Fill(TVStringGrid& grid) {
    // The rows must exist before their cells are written, so the count comes first.
    grid.SetRowCount(kRows);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            grid.SetCells(c, r, CellText(r, c));
}

// Filled on the first call and then shared by the painting benchmarks. Each of them sets the top
// row itself, since the one before may have left the grid elsewhere. Being made on demand, the
// grid comes into being after main has created the application object.
TVStringGrid& FilledGrid() {
    static std::unique_ptr<TVStringGrid> grid = [] {
        auto g = MakeGrid();
        Fill(*g);
        return g;
    }();
    return *grid;
}

// The canvas draws through the painter, so the painter is declared first and is destroyed last.
// Opening both is part of the time of a screen, in place or paging.
void PaintScreen(TVStringGrid& grid, QImage& image) {
    QPainter painter(&image);
    qt::TQtCanvasPainter canvas(painter);
    grid.Paint(canvas, TRect{0, 0, kWidth, kHeight});
}

// The time includes creating the grid, making the cell texts and freeing the grid. The vector
// version below does the same with its own storage, so the ratio compares like with like.
void BM_FillGrid(benchmark::State& state) {
    for (auto _ : state) {
        auto grid = MakeGrid();
        Fill(*grid);
        benchmark::DoNotOptimize(grid.get());
    }
    // Items are rows here, not cells.
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_FillVectors(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::vector<UnicodeString>> columns(kCols);
        for (auto& column : columns)
            column.resize(kRows);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                columns[size_t(c)][size_t(r)] = CellText(r, c);
        benchmark::DoNotOptimize(columns.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void PaintAt(benchmark::State& state, int topRow) {
    TVStringGrid& grid = FilledGrid();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    // Scrolling is done before the loop, so just the painting is timed.
    grid.SetTopRow(topRow);
    for (auto _ : state)
        PaintScreen(grid, image);
}

void BM_PaintAtRow10(benchmark::State& state) {
    PaintAt(state, 10);
}

void BM_PaintAtRow199990(benchmark::State& state) {
    // The top row is 199970, which leaves 30 rows from there to the end and puts row 199990 twenty
    // rows further down.
    PaintAt(state, 199990 - 20);
}

void BM_PageThrough1000Screens(benchmark::State& state) {
    TVStringGrid& grid = FilledGrid();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        // Every round starts from the top again, then turns the page by the key as a user would
        // and paints after each turn.
        grid.SetTopRow(0);
        for (int page = 0; page < 1000; ++page) {
            uint16_t key = VK_NEXT;
            grid.KeyDown(key, {});
            PaintScreen(grid, image);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_SortAllRows(benchmark::State& state) {
    for (auto _ : state) {
        // A fresh, unsorted grid is needed for each round, as sorting the result again would be
        // different work. Filling it and freeing it both fall in the pauses.
        state.PauseTiming();
        auto grid = MakeGrid();
        Fill(*grid);
        grid->Columns()->Columns(0)->SetSortOrder(csAsc);
        state.ResumeTiming();
        grid->Sort();
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
}

void BM_SortKeys(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<UnicodeString> keys;
        keys.reserve(kRows);
        for (int r = 0; r < kRows; ++r)
            keys.push_back(CellText(r, 0));
        state.ResumeTiming();
        // The keys are those of column 0, moved about without the rest of their rows. Equal texts
        // must give false here, as std::sort requires, hence the strict comparison with 0.
        std::sort(keys.begin(), keys.end(), [](const UnicodeString& a, const UnicodeString& b) {
            return rtl::CompareText(a, b) < 0;
        });
        benchmark::DoNotOptimize(keys.data());
    }
}

} // namespace

// A fixed count becomes part of the reported name, such as "BM_FillGrid/iterations:2", and main
// asks for the times by that full name.
BENCHMARK(BM_FillGrid)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FillVectors)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PaintAtRow10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintAtRow199990)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageThrough1000Screens)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SortAllRows)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SortKeys)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    // Painting needs fonts, not a display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt needs the application object before fonts are used, and it reads the platform choice
    // while being created, so the variable is set above.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchverdict::TVerdictReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double top = reporter.Seconds("BM_PaintAtRow10");
    const double bottom = reporter.Seconds("BM_PaintAtRow199990");
    // One iteration turns 1000 pages; the division gives the time of one page, comparable with a
    // single painted screen.
    const double paging = reporter.Seconds("BM_PageThrough1000Screens/iterations:1") / 1000;
    std::printf("\nrows: %d, columns: %d, screen %dx%d\n", kRows, kCols, kWidth, kHeight);
    std::printf("fill %.0f ms (vectors %.0f ms); screen at row 10 %.0f us, at row 199990 %.0f us\n",
                reporter.Seconds("BM_FillGrid/iterations:2") * 1e3,
                reporter.Seconds("BM_FillVectors/iterations:2") * 1e3, top * 1e6, bottom * 1e6);
    std::printf("page turn with paint %.0f us; sort %.0f ms (std::sort of the keys %.0f ms)\n",
                paging * 1e6, reporter.Seconds("BM_SortAllRows/iterations:1") * 1e3,
                reporter.Seconds("BM_SortKeys/iterations:1") * 1e3);
    // These goals are upper limits on ratios of times. A screen of 12 us at the bottom against 10
    // us at the top gives 1.2 and stays under 1.25.
    benchverdict::PrintVerdicts(
        "vstrgrid",
        {{"screen at row 199990 / at row 10", bottom, top, "s", 1.25, true},
         {"page turn / screen in place", paging, top, "s", 1.5, true},
         {"fill grid / fill vectors", reporter.Seconds("BM_FillGrid/iterations:2"),
          reporter.Seconds("BM_FillVectors/iterations:2"), "s", 10, true},
         {"sort / std::sort of the keys", reporter.Seconds("BM_SortAllRows/iterations:1"),
          reporter.Seconds("BM_SortKeys/iterations:1"), "s", 20, true}});
    benchmark::Shutdown();
    return 0;
}
