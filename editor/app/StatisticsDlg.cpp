/*
 * Counts a project's items by translation state for one language and shows the figures as labels
 * and a pie. Prepare fills FCounts once; ShowTab then picks one row of it, writes the labels and
 * rebuilds FSlices, and the grid's draw event paints those slices. Switching tabs therefore
 * doesn't count again, and changes to the project show up only after another Prepare. Execute is
 * Prepare followed by the modal loop.
 */
#include "editor/app/StatisticsDlg.h"

#include <cmath>
#include <memory>

#include "editor/app/RepDialogs.h"
#include "platform/rtl/NumText.h"
#include "platform/vcl/Dialogs.h"

namespace lexibench {

using idiomatix::TLocItem;

namespace {

struct TKindCounts {
    int translated = 0, untranslated = 0, untranslatable = 0, count = 0;
};

// Puts each item into exactly one of three classes, so their sum equals count. The template lets
// the property, constant and external lists share the loop.
template <class TList> TKindCounts CountKind(const TList& List, int LangIndex) {
    TKindCounts counts;
    counts.count = List.Count();
    for (int i = 0; i < List.Count(); ++i) {
        const TLocItem& item = *List.Items(i);
        // Tested first: an untranslatable item counts as such even if it has a translation.
        if (item.MainValue()->GetAttribute(UntranslatableAttribute))
            ++counts.untranslatable;
        else if (LangIndex >= 0 && LangIndex < item.Values().Count() &&
                 item.IsTranslated(LangIndex))
            ++counts.translated;
        else
            ++counts.untranslated;
    }
    return counts;
}

} // namespace

TLanguageCounts CountLanguage(const TLEProject& Project, int LangIndex) {
    const TKindCounts props = CountKind(Project.PropertyList(), LangIndex);
    const TKindCounts consts = CountKind(Project.ConstantList(), LangIndex);
    const TKindCounts exts = CountKind(Project.ExtItemsList(), LangIndex);
    TLanguageCounts c;
    c.trProp = props.translated;
    c.trConst = consts.translated;
    c.trExt = exts.translated;
    c.uProp = props.untranslated;
    c.uConst = consts.untranslated;
    c.uExt = exts.untranslated;
    c.utrProp = props.untranslatable;
    c.utrConst = consts.untranslatable;
    c.utrExt = exts.untranslatable;
    c.trTotal = c.trProp + c.trConst + c.trExt;
    c.uTotal = c.uProp + c.uConst + c.uExt;
    c.utrTotal = c.utrProp + c.utrConst + c.utrExt;
    // Equals propCount + constCount + extCount, because the three classes don't overlap and leave
    // nothing out.
    c.allTotal = c.trTotal + c.uTotal + c.utrTotal;
    c.propCount = props.count;
    c.constCount = consts.count;
    c.extCount = exts.count;
    return c;
}

namespace {

// Count x 100 / ItemCount to the nearest integer, an exact half to the even neighbour.
int RoundedPercent(int Count, int ItemCount) {
    // Widened before multiplying, as Count * 100 would overflow a 32-bit int above about 21
    // million. ItemCount must not be zero; StatisticsText sees to that.
    const long long scaled = (long long)Count * 100;
    long long quotient = scaled / ItemCount;
    // Comparing twice the remainder with the divisor finds the half without floating point. For 1
    // of 8, 100 / 8 gives 12 rest 4; 8 equals 8 and 12 is even, so it stays 12. For 3 of 8, 300 /
    // 8 gives 37 rest 4, and the odd 37 becomes 38.
    const long long twiceRest = (scaled % ItemCount) * 2;
    if (twiceRest > ItemCount || (twiceRest == ItemCount && quotient % 2 != 0))
        ++quotient;
    return int(quotient);
}

} // namespace

UnicodeString StatisticsText(int Count, int ItemCount) {
    // Also keeps the division in RoundedPercent from dividing by zero.
    if (ItemCount <= 0)
        return u"0";
    return rtl::IntToStr(Count) + u" (" + rtl::IntToStr(RoundedPercent(Count, ItemCount)) + u"%)";
}

const vcl::TClassInfo& TdlgStatistics::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TdlgStatistics>(u"TdlgStatistics", &vcl::TForm::StaticClass())
            .Method(u"pcTabsChange", &TdlgStatistics::pcTabsChange)
            .Method(u"chPieDrawCell", &TdlgStatistics::chPieDrawCell);
    return info;
}

TdlgStatistics* TdlgStatistics::Create(vcl::TComponent* Owner) {
    return static_cast<TdlgStatistics*>(StaticClass().CreateComponent(Owner));
}

void TdlgStatistics::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    lblLanguage = BindControl<vcl::TLabel>(*this, u"lblLanguage");
    pcTabs = BindControl<vcl::TPageControl>(*this, u"pcTabs");
    lblCount = BindControl<vcl::TLabel>(*this, u"lblCount");
    lblTranslated = BindControl<vcl::TLabel>(*this, u"lblTranslated");
    lblUntranslated = BindControl<vcl::TLabel>(*this, u"lblUntranslated");
    lblUntranslatable = BindControl<vcl::TLabel>(*this, u"lblUntranslatable");
    chPie = BindControl<vcl::TDrawGrid>(*this, u"chPie");
    // One cell as large as the control: the pie's drawing surface.
    chPie->SetFixedCols(0);
    chPie->SetFixedRows(0);
    chPie->SetColCount(1);
    chPie->SetRowCount(1);
    chPie->SetGridLineWidth(0);
    chPie->SetOptions({});
    chPie->SetScrollBars(vcl::ssNone);
    chPie->SetDefaultDrawing(false);
    // The cell size is taken from the control here, once, and isn't adjusted if the control is
    // resized later.
    chPie->SetDefaultColWidth(chPie->Width());
    chPie->SetDefaultRowHeight(chPie->Height());
}

void TdlgStatistics::Prepare(const TLEProject& leProject) {
    const int lang = leProject.CurLangIndex();
    UnicodeString name;
    // Without a valid current language the name stays empty and the counting still runs.
    if (lang >= 0 && lang < leProject.LangFiles().Count())
        name = leProject.LangFiles().Items(lang)->LangEnglishName();
    lblLanguage->SetCaption(name);
    FCounts = CountLanguage(leProject, lang);
    pcTabs->SetActivePageIndex(stTotal);
    // Called directly, so the labels are filled even if setting the page index raises no change
    // event.
    ShowTab(stTotal);
}

void TdlgStatistics::Execute(TLEProject& leProject) {
    Prepare(leProject);
    ShowModal();
}

void TdlgStatistics::ShowTab(TStatisticsTab Tab) {
    const TLanguageCounts& c = FCounts;
    struct TRow {
        int translated, untranslated, untranslatable, count;
    };
    // The rows must stand in the order of TStatisticsTab, because Tab is used as the index.
    const TRow rows[] = {
        {c.trTotal, c.uTotal, c.utrTotal, c.allTotal},
        {c.trProp, c.uProp, c.utrProp, c.propCount},
        {c.trConst, c.uConst, c.utrConst, c.constCount},
        {c.trExt, c.uExt, c.utrExt, c.extCount},
    };
    const TRow& row = rows[Tab];
    lblCount->SetCaption(rtl::IntToStr(row.count));
    lblTranslated->SetCaption(StatisticsText(row.translated, row.count));
    lblUntranslated->SetCaption(StatisticsText(row.untranslated, row.count));
    lblUntranslatable->SetCaption(StatisticsText(row.untranslatable, row.count));
    // The order here is also the drawing order, clockwise from the top.
    FSlices = {{row.translated, TranslatedColor},
               {row.untranslated, UntranslatedColor},
               {row.untranslatable, UntranslatableColor}};
    // The pie is painted from FSlices in the draw event, so new slices need a repaint to be seen.
    chPie->InvalidateGrid();
}

void TdlgStatistics::pcTabsChange(rtl::TObject*) {
    const int index = pcTabs->ActivePageIndex();
    // An index outside the enum, such as -1 for no active page, falls back to the total instead of
    // reading past the rows.
    ShowTab(index >= stTotal && index <= stExternal ? TStatisticsTab(index) : stTotal);
}

void TdlgStatistics::chPieDrawCell(rtl::TObject*, int, int, vcl::TRect Rect, vcl::TGridDrawState) {
    DrawPie(chPie->Canvas(), Rect);
}

void TdlgStatistics::DrawPie(vcl::TCanvas& Canvas, const vcl::TRect& Rect) const {
    // Default drawing is off, so the background must be painted here; otherwise an earlier pie
    // would show through.
    Canvas.Brush().Color = Color();
    Canvas.FillRect(Rect);
    int total = 0;
    for (const TPieSlice& slice : FSlices)
        total += slice.Value;
    // With nothing to show, just the background remains, and the division by total below is
    // avoided.
    if (total <= 0)
        return;
    const double cx = (Rect.Left + Rect.Right) / 2.0;
    const double cy = (Rect.Top + Rect.Bottom) / 2.0;
    // Leaves 4 pixels between the circle and the nearer edges of the cell.
    const double radius = std::min(Rect.Width(), Rect.Height()) / 2.0 - 4;
    constexpr int arcSteps = 120;
    // Clockwise from twelve o'clock.
    double start = 0;
    for (const TPieSlice& slice : FSlices) {
        if (slice.Value <= 0)
            continue;
        const double sweep = double(slice.Value) / total;
        // The polygon starts at the centre, and the arc points follow; closing it gives the wedge.
        std::vector<vcl::TPoint> points{{int(std::lround(cx)), int(std::lround(cy))}};
        // A quarter of the items gives 30 steps. A tiny slice would round down to 0, so at least 2
        // steps keep the polygon valid and avoid dividing by zero.
        const int steps = std::max(2, int(sweep * arcSteps));
        for (int i = 0; i <= steps; ++i) {
            // Sine for x and minus cosine for y put angle 0 at the top, with y growing downwards.
            // A share of 0.25 starting at 0 thus ends at three o'clock.
            const double angle = 2 * M_PI * (start + sweep * i / steps);
            points.push_back({int(std::lround(cx + radius * std::sin(angle))),
                              int(std::lround(cy - radius * std::cos(angle)))});
        }
        Canvas.Brush().Color = slice.Color;
        Canvas.Pen().Color = slice.Color;
        Canvas.Polygon(points);
        // Each wedge begins where the previous one ended; skipped empty slices would add nothing.
        start += sweep;
    }
}

void ShowLanguageStatistics(TLEProject& Project) {
    std::unique_ptr<TdlgStatistics> dlg(TdlgStatistics::Create(nullptr));
    dlg->Execute(Project);
}

namespace {

// The program makes its windows by class name.
[[maybe_unused]] const bool TdlgStatisticsRegistered =
    (vcl::RegisterClass(TdlgStatistics::StaticClass()), true);

} // namespace

} // namespace lexibench
