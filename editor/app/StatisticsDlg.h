#pragma once
// The statistics of the project's current language: how many properties, constants and
// external items are translated, untranslated or untranslatable, per kind and in total, with
// a pie of the three shares.
#include <vector>

#include "editor/core/LEProject.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"

namespace lexibench {

using rtl::UnicodeString;

// The native value's attribute that marks an item untranslatable.
inline constexpr int UntranslatableAttribute = 8;

inline constexpr vcl::TColor TranslatedColor = 0x008000;
inline constexpr vcl::TColor UntranslatedColor = 0x0000FF;
inline constexpr vcl::TColor UntranslatableColor = 0xFF0000;

// The tabs in their order.
enum TStatisticsTab : uint8_t { stTotal = 0, stProperties = 1, stConstants = 2, stExternal = 3 };

struct TLanguageCounts {
    int trTotal = 0, trProp = 0, trConst = 0, trExt = 0;
    int uTotal = 0, uProp = 0, uConst = 0, uExt = 0;
    int utrTotal = 0, utrProp = 0, utrConst = 0, utrExt = 0;
    int allTotal = 0;
    int propCount = 0, constCount = 0, extCount = 0;
};

// Counts the items of Project for language column LangIndex.
TLanguageCounts CountLanguage(const TLEProject& Project, int LangIndex);

// A counter as a label shows it: "0" without items, else the count and its share in percent
// rounded to the nearest integer, halves to the even one ("1 (12%)" for 1 of 8).
UnicodeString StatisticsText(int Count, int ItemCount);

struct TPieSlice {
    int Value;
    vcl::TColor Color;
};

class TdlgStatistics : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgStatistics)
  public:
    explicit TdlgStatistics(vcl::TComponent* Owner) : vcl::TForm(Owner) {}
    void AfterConstruction() override;

    static TdlgStatistics* Create(vcl::TComponent* Owner);

    // Counts the current language of leProject and shows the "Total" tab modally.
    void Execute(TLEProject& leProject);
    // Counts and shows the "Total" tab without showing the dialog.
    void Prepare(const TLEProject& leProject);
    void ShowTab(TStatisticsTab Tab);
    const TLanguageCounts& Counts() const { return FCounts; }
    // The pie's slices in their order: translated, untranslated, untranslatable.
    const std::vector<TPieSlice>& Slices() const { return FSlices; }

    void pcTabsChange(rtl::TObject* Sender);
    void chPieDrawCell(rtl::TObject* Sender, int ACol, int ARow, vcl::TRect Rect,
                       vcl::TGridDrawState State);

    vcl::TLabel* lblLanguage = nullptr;
    vcl::TPageControl* pcTabs = nullptr;
    vcl::TLabel* lblCount = nullptr;
    vcl::TLabel* lblTranslated = nullptr;
    vcl::TLabel* lblUntranslated = nullptr;
    vcl::TLabel* lblUntranslatable = nullptr;
    vcl::TDrawGrid* chPie = nullptr;

  private:
    void DrawPie(vcl::TCanvas& Canvas, const vcl::TRect& Rect) const;

    TLanguageCounts FCounts;
    std::vector<TPieSlice> FSlices;
};

// Shows the statistics of Project's current language; the main window's entry point.
void ShowLanguageStatistics(TLEProject& Project);

} // namespace lexibench
