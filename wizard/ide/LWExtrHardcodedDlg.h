#pragma once
// The wizard that extracts hard-coded strings: the units to scan, then unit by unit the
// literals found with their proposed names and the source around them, then the end.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/rtl/Classes.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "vprocs/gui/vstrgrid.h"
#include "wizard/LWLocPrj.h"
#include "wizard/SrcProcs.h"

namespace wizlet {

inline constexpr const char16_t* SLocProjectNotSpecified = u"LocProject is not specified";
inline constexpr const char16_t* SProcessUnitTitle = u"Process string constants in unit \"%s\"";
inline constexpr const char16_t* SStringColumn = u"String";
inline constexpr const char16_t* SConstantColumn = u"Constant";
inline constexpr const char16_t* SFileNameColumn = u"File name";
inline constexpr const char16_t* SFolderColumn = u"Folder";
// The source box shows this many lines, starting this many lines before the literal's line.
inline constexpr int SourceLinesShown = 11;
inline constexpr int SourceLinesBefore = 5;
inline constexpr int LineNumberWidth = 6;

// The grid of the literals: the mark of a row is toggled by the mouse on column 0, a double
// click on column 1 and the space bar outside editing, each through OnToggle.
class TLiteralGrid : public vprocs::TVStringGrid {
    VCL_DECLARE_CLASS(TLiteralGrid)
  public:
    explicit TLiteralGrid(vcl::TComponent* Owner) : vprocs::TVStringGrid(Owner) {}
    std::function<void(int Row)> OnToggle;

    void MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    void KeyDown(uint16_t& Key, vcl::TShiftState Shift) override;

  private:
    void Toggle(int Row);
};

// Up to SourceLinesShown lines of Source from SourceLinesBefore lines before Line (0-based),
// each as its 1-based number padded to LineNumberWidth, ": " and the line; SelectedLine is
// the index of Line among them.
void SourceExcerpt(const rtl::TStrings& Source, int Line, rtl::TStrings& Lines, int& SelectedLine);
// The file name with the extension of the resource-unit type.
UnicodeString ResUnitFileNameFor(const UnicodeString& FileName, TLocResUnitType Type);

class TdlgExtractHardcoded : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgExtractHardcoded)
  public:
    explicit TdlgExtractHardcoded(vcl::TComponent* Owner);
    ~TdlgExtractHardcoded() override;
    void AfterConstruction() override;

    // Raises "LocProject is not specified" without a project.
    static std::unique_ptr<TdlgExtractHardcoded> CreateByProject(TVLocProject* ALocProject);
    TVLocProject* LocProject() const { return FLocProject; }
    void SetLocProject(TVLocProject* Value) { FLocProject = Value; }
    bool CPPScanning() const { return FCPPScanning; }
    void SetCPPScanning(bool Value);
    TLocResUnitType ResUnitType() const;
    void SetResUnitType(TLocResUnitType Value);
    TUnitList& UnitList() const { return *FUnitList; }
    // Shows the unit list's units on the units page.
    void FillUnitsView();
    TUnitRec* ShownUnit() const { return FUnitRec; }
    TSourceProcessor* Processor() const { return SP.get(); }
    // A unit was rewritten to refer to the resource-string file.
    bool UnitsRewritten() const { return FUnitsRewritten; }
    int SourceSelectedLine() const { return FSourceSelLine; }

    // The mark of a literal row, set through Chosen (equal texts of the unit follow).
    void ToggleLiteral(int Row);
    void ShowSourceOf(int Row);

    // Handlers bound by the form file.
    void btnSelectAllClick(rtl::TObject* Sender);
    void btnUnselectAllClick(rtl::TObject* Sender);
    void btnInvertSelectionClick(rtl::TObject* Sender);
    void rbResTypeClick(rtl::TObject* Sender);
    void btnManageUnitsClick(rtl::TObject* Sender);
    void btnScanClick(rtl::TObject* Sender);
    void btnSelAllStrClick(rtl::TObject* Sender);
    void btnUnselAllStrClick(rtl::TObject* Sender);
    void btnInvertStrClick(rtl::TObject* Sender);
    void btnNextClick(rtl::TObject* Sender);
    void btnHelpClick(rtl::TObject* Sender);

    vcl::TPageControl* pcSteps = nullptr;
    vcl::TTabSheet *tsUnits = nullptr, *tsUnit = nullptr, *tsFinish = nullptr;
    vcl::TPanel* pnlUnitsGrid = nullptr;
    vprocs::TVStringGrid* sgUnits = nullptr;
    vcl::TPanel* pnlCPP = nullptr;
    vcl::TRadioButton *rbPascal = nullptr, *rbRC = nullptr;
    vcl::TEdit* edFileName = nullptr;
    vcl::TButton *btnSelectAll = nullptr, *btnUnselectAll = nullptr, *btnInvertSelection = nullptr,
                 *btnManageUnits = nullptr, *btnScan = nullptr;
    vcl::TLabel* lblUnitTitle = nullptr;
    vcl::TPanel* pnlStringsGrid = nullptr;
    TLiteralGrid* sgStrings = nullptr;
    vcl::TPanel* SourceCodePanel = nullptr;
    vcl::TMemo* memSource = nullptr;
    vcl::TButton *btnSelAllStr = nullptr, *btnUnselAllStr = nullptr, *btnInvertStr = nullptr,
                 *btnNext = nullptr, *btnStop = nullptr, *btnFinish = nullptr, *btnHelp = nullptr;

  private:
    void BindControls();
    void MakeGrids();
    void AddUnitRow(const TUnitRec& Unit);
    bool UnitChecked(int Row) const;
    void SetUnitChecked(int Row, bool Checked);
    void MakeProcessor();
    void ShowUnit(TUnitRec* Unit);
    void RefreshLiteralRows();
    void FitConstantColumn();
    void SetAllLiterals(const std::function<bool(bool)>& Chosen);

    TUnitRec* FUnitRec = nullptr;
    std::unique_ptr<TUnitList> FUnitList;
    bool FCPPScanning = false;
    TVLocProject* FLocProject = nullptr;
    std::unique_ptr<TSourceProcessor> SP;
    bool FUnitsRewritten = false;
    int FSourceSelLine = -1;
};

} // namespace wizlet
