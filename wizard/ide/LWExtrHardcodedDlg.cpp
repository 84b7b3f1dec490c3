/*
 * Runs the extraction of hard-coded strings as a dialog of three pages: choosing units, going
 * through the literals of one unit at a time, and finishing. Scanning copies the check marks to
 * the units, builds the processor SP and shows its first unit; Next stores the edited names, lets
 * SP rewrite the unit and the resource unit, and moves on until no unit is left. Both grids hold
 * bare pointers to units or literals as row data, so these must outlive the rows, and SP works on
 * FUnitList without owning it. Names typed in the grid reach the literals only when a handler
 * copies them.
 */
#include "wizard/ide/LWExtrHardcodedDlg.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "vprocs/VLocales.h"
#include "vprocs/VStrings.h"
#include "wizard/LWGlobal.h"
#include "wizard/ide/LWDlgSupport.h"
#include "wizard/ide/LWPrjSettingsDlg.h"

namespace wizlet {

namespace {

// Check marks are kept as cell text, so reading one back is a comparison with this string.
constexpr const char16_t* CheckedCell = u"1";
constexpr const char16_t* UncheckedCell = u"0";
// These indexes must follow the order in which MakeGrids adds the columns of the literal grid.
constexpr int MarkColumn = 0;
constexpr int StringColumn = 1;
constexpr int ConstantColumn = 2;
constexpr int MarkColumnWidth = 16;
// What the grid's frame and vertical scroll bar take of its width.
constexpr int GridFrameWidth = 22;
constexpr int UnitsCheckWidth = 24;
constexpr int UnitsNameWidth = 200;
// The literal grid's header: yellow on navy.
constexpr vcl::TColor HeaderBackground = 0x800000;
// A TColor holds blue in its high byte and red in its low one: 0x800000 is half-strength blue,
// 0x00FFFF is full green and red.
constexpr vcl::TColor HeaderText = 0x00FFFF;

vprocs::TVGridColumn* AddColumn(vprocs::TVStringGrid& Grid, const char16_t* Name,
                                const UnicodeString& Title, int Width) {
    vprocs::TVGridColumn* column = Grid.Columns()->Add();
    column->SetName(Name);
    column->SetCaption(Title);
    column->SetWidth(Width);
    return column;
}

// Pads with spaces and never cuts: "7" at width 4 gets three spaces in front, while "12345" comes
// back unchanged.
UnicodeString PadLeft(const UnicodeString& S, size_t Width) {
    return S.size() >= Width ? S : UnicodeString(Width - S.size(), u' ') + S;
}

} // namespace

// ---- TLiteralGrid

const vcl::TClassInfo& TLiteralGrid::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TLiteralGrid>(u"TLiteralGrid", &vprocs::TVStringGrid::StaticClass());
    return info;
}

// The row of a unit without literals has no row data, so the last test keeps a click on it from
// reaching OnToggle.
void TLiteralGrid::Toggle(int Row) {
    if (OnToggle && Row >= 0 && Row < RowCount() && RowData(Row))
        OnToggle(Row);
}

void TLiteralGrid::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
    vprocs::TVStringGrid::MouseDown(Button, Shift, X, Y);
    const vcl::TGridCoord cell = MouseCoord(X, Y);
    if (Button == vcl::mbLeft && cell.X == MarkColumn && cell.Y >= 0)
        Toggle(cell.Y);
}

// Only the string column toggles here. The mark column already toggles in MouseDown, and the
// constant column is left to editing.
void TLiteralGrid::DblClick() {
    vprocs::TVStringGrid::DblClick();
    if (Col() == StringColumn)
        Toggle(Row());
}

void TLiteralGrid::KeyDown(uint16_t& Key, vcl::TShiftState Shift) {
    // While a cell is being edited, the space belongs to the text and goes on to the base class.
    // Otherwise it toggles the row, and the zeroed Key tells the caller that the key is used up.
    if (Key == vcl::VK_SPACE && !EditorMode()) {
        Toggle(Row());
        Key = 0;
        return;
    }
    vprocs::TVStringGrid::KeyDown(Key, Shift);
}

// ---- helpers

void SourceExcerpt(const rtl::TStrings& Source, int Line, rtl::TStrings& Lines, int& SelectedLine) {
    Lines.Clear();
    // Line counts from 0. Near the start of the source the window begins at index 0, and near the
    // end it is cut short rather than moved up, so fewer than SourceLinesShown lines may come
    // back.
    const int first = std::max(0, Line - SourceLinesBefore);
    const int last = std::min(Source.Count(), first + SourceLinesShown);
    for (int i = first; i < last; ++i)
        Lines.Add(PadLeft(rtl::IntToStr(i + 1), LineNumberWidth) + u": " + Source[i]);
    // The result is an index into Lines, not into Source: with first at 30 and Line at 34 it is 4.
    // A Line outside the window gives -1.
    SelectedLine = Line >= first && Line < last ? Line - first : -1;
}

UnicodeString ResUnitFileNameFor(const UnicodeString& FileName, TLocResUnitType Type) {
    // Only the extension changes; folder and base name stay, so "PrjConst.pas" becomes
    // "PrjConst.rc" and back.
    return rtl::ChangeFileExt(FileName, Type == rutRC ? u".rc" : u".pas");
}

// ---- TdlgExtractHardcoded

const vcl::TClassInfo& TdlgExtractHardcoded::StaticClass() {
    using D = TdlgExtractHardcoded;
    // Built once, at the first call. The handlers are registered under text names that the
    // compiler can't check against the form resource, so renaming a handler there means changing
    // its string here as well.
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<D>(u"TdlgExtractHardcoded", &vcl::TForm::StaticClass())
            .Method(u"btnSelectAllClick", &D::btnSelectAllClick)
            .Method(u"btnUnselectAllClick", &D::btnUnselectAllClick)
            .Method(u"btnInvertSelectionClick", &D::btnInvertSelectionClick)
            .Method(u"rbResTypeClick", &D::rbResTypeClick)
            .Method(u"btnManageUnitsClick", &D::btnManageUnitsClick)
            .Method(u"btnScanClick", &D::btnScanClick)
            .Method(u"btnSelAllStrClick", &D::btnSelAllStrClick)
            .Method(u"btnUnselAllStrClick", &D::btnUnselAllStrClick)
            .Method(u"btnInvertStrClick", &D::btnInvertStrClick)
            .Method(u"btnNextClick", &D::btnNextClick)
            .Method(u"btnHelpClick", &D::btnHelpClick);
    return info;
}

// The list with an empty path keeps FUnitList from being null in a dialog that was made without a
// project.
TdlgExtractHardcoded::TdlgExtractHardcoded(vcl::TComponent* Owner)
    : vcl::TForm(Owner), FUnitList(std::make_unique<TUnitList>(UnicodeString())) {}

TdlgExtractHardcoded::~TdlgExtractHardcoded() = default;

void TdlgExtractHardcoded::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    // The controls come first: MakeGrids puts its grids on the bound panels, and the steps after
    // it use the pages and pnlCPP.
    BindControls();
    MakeGrids();
    // With the tabs hidden the user can't jump between pages; the dialog changes them itself
    // through SetActivePage.
    for (vcl::TTabSheet* page : {tsUnits, tsUnit, tsFinish})
        page->SetTabVisible(false);
    pcSteps->SetActivePage(tsUnits);
    SetCPPScanning(false);
}

std::unique_ptr<TdlgExtractHardcoded>
TdlgExtractHardcoded::CreateByProject(TVLocProject* ALocProject) {
    if (!ALocProject)
        throw rtl::Exception(SLocProjectNotSpecified);
    auto dlg = CreateDialog<TdlgExtractHardcoded>();
    dlg->FLocProject = ALocProject;
    // Replaces the constructor's list with one based on the project's folder. This must come
    // before any row is added, as rows point at units of the list.
    dlg->FUnitList = std::make_unique<TUnitList>(ALocProject->GetProjectDir());
    return dlg;
}

// Bind raises on a missing control or a wrong class, so an outdated form resource stops the dialog
// here and not at a later null pointer. The form keeps ownership of the controls.
void TdlgExtractHardcoded::BindControls() {
    auto& f = *this;
    pcSteps = Bind<vcl::TPageControl>(f, u"pcSteps");
    tsUnits = Bind<vcl::TTabSheet>(f, u"tsUnits");
    tsUnit = Bind<vcl::TTabSheet>(f, u"tsUnit");
    tsFinish = Bind<vcl::TTabSheet>(f, u"tsFinish");
    pnlUnitsGrid = Bind<vcl::TPanel>(f, u"pnlUnitsGrid");
    pnlCPP = Bind<vcl::TPanel>(f, u"pnlCPP");
    rbPascal = Bind<vcl::TRadioButton>(f, u"rbPascal");
    rbRC = Bind<vcl::TRadioButton>(f, u"rbRC");
    edFileName = Bind<vcl::TEdit>(f, u"edFileName");
    btnSelectAll = Bind<vcl::TButton>(f, u"btnSelectAll");
    btnUnselectAll = Bind<vcl::TButton>(f, u"btnUnselectAll");
    btnInvertSelection = Bind<vcl::TButton>(f, u"btnInvertSelection");
    btnManageUnits = Bind<vcl::TButton>(f, u"btnManageUnits");
    btnScan = Bind<vcl::TButton>(f, u"btnScan");
    lblUnitTitle = Bind<vcl::TLabel>(f, u"lblUnitTitle");
    pnlStringsGrid = Bind<vcl::TPanel>(f, u"pnlStringsGrid");
    SourceCodePanel = Bind<vcl::TPanel>(f, u"SourceCodePanel");
    memSource = Bind<vcl::TMemo>(f, u"memSource");
    btnSelAllStr = Bind<vcl::TButton>(f, u"btnSelAllStr");
    btnUnselAllStr = Bind<vcl::TButton>(f, u"btnUnselAllStr");
    btnInvertStr = Bind<vcl::TButton>(f, u"btnInvertStr");
    btnNext = Bind<vcl::TButton>(f, u"btnNext");
    btnStop = Bind<vcl::TButton>(f, u"btnStop");
    btnFinish = Bind<vcl::TButton>(f, u"btnFinish");
    btnHelp = Bind<vcl::TButton>(f, u"btnHelp");
}

void TdlgExtractHardcoded::MakeGrids() {
    // The form is the Owner and frees the grid, so the plain pointer needs no delete. The same
    // holds for sgStrings.
    sgUnits = new vprocs::TVStringGrid(this);
    sgUnits->SetName(u"sgUnits");
    sgUnits->SetParent(pnlUnitsGrid);
    sgUnits->SetAlign(vcl::alClient);
    AddColumn(*sgUnits, u"Selected", u"", UnitsCheckWidth);
    AddColumn(*sgUnits, u"FileName", SFileNameColumn, UnitsNameWidth);
    AddColumn(*sgUnits, u"Folder", SFolderColumn, UnitsNameWidth)->SetReadOnly(true);
    sgUnits->Columns()->Columns(1)->SetReadOnly(true);

    sgStrings = new TLiteralGrid(this);
    sgStrings->SetName(u"sgStrings");
    sgStrings->SetParent(pnlStringsGrid);
    sgStrings->SetAlign(vcl::alClient);
    // The columns take the header font as it is when they are made.
    sgStrings->SetHeaderColor(HeaderBackground);
    vcl::TFont header;
    header.Assign(*sgStrings->HeaderFont());
    header.SetColor(HeaderText);
    header.SetStyle({vcl::fsBold});
    sgStrings->SetHeaderFont(&header);
    AddColumn(*sgStrings, u"Mark", u"", MarkColumnWidth)->SetReadOnly(true);
    AddColumn(*sgStrings, u"String", SStringColumn, UnitsNameWidth)->SetReadOnly(true);
    AddColumn(*sgStrings, u"Constant", SConstantColumn, UnitsNameWidth);
    sgStrings->SetColor(vcl::clWindow);
    sgStrings->Font()->SetColor(vcl::clBlack);
    sgStrings->OnToggle = [this](int row) { ToggleLiteral(row); };
    // Runs as cells are painted and shows chosen literals in bold. A row without a literal keeps
    // its normal font.
    sgStrings->OnGetCellProps = [this](rtl::TObject*, int, int row,
                                       vprocs::TVCellProperties& props) {
        auto* literal = static_cast<TStrConst*>(sgStrings->RowData(row));
        if (literal && literal->Chosen())
            props.Font->SetStyle({vcl::fsBold});
    };
    sgStrings->OnSelectionChanged = [this](rtl::TObject*) { ShowSourceOf(sgStrings->Row()); };
}

// Column 2 takes the width that the other two leave.
void TdlgExtractHardcoded::FitConstantColumn() {
    // With a panel 600 wide, 600 - 16 - 200 - 22 leaves 362. A panel of 240 would leave 2, so the
    // lower bound of 16 applies and the width can't become negative.
    const int rest = pnlStringsGrid->Width() - MarkColumnWidth - UnitsNameWidth - GridFrameWidth;
    sgStrings->Columns()->Columns(ConstantColumn)->SetWidth(std::max(rest, MarkColumnWidth));
}

void TdlgExtractHardcoded::SetCPPScanning(bool Value) {
    // The flag also decides in MakeProcessor which processor is made, so it has to be set before
    // the scan.
    FCPPScanning = Value;
    pnlCPP->SetVisible(Value);
}

TLocResUnitType TdlgExtractHardcoded::ResUnitType() const {
    return rbRC->Checked() ? rutRC : rutPascal;
}

void TdlgExtractHardcoded::SetResUnitType(TLocResUnitType Value) {
    (Value == rutRC ? rbRC : rbPascal)->SetChecked(true);
}

void TdlgExtractHardcoded::AddUnitRow(const TUnitRec& Unit) {
    sgUnits->AddRow();
    const int row = sgUnits->RowCount() - 1;
    sgUnits->SetCellType(0, row, vprocs::vtBoolean);
    sgUnits->SetCells(0, row, Unit.Selected() ? CheckedCell : UncheckedCell);
    sgUnits->SetCells(1, row, rtl::ExtractFileName(Unit.FileName()));
    sgUnits->SetCells(2, row, rtl::ExtractFileDir(Unit.UnitPath()));
    // The cast drops const because btnScanClick writes the selection back through this pointer.
    // Unit must therefore be a modifiable object that lives as long as the row.
    sgUnits->SetRowData(row, const_cast<TUnitRec*>(&Unit));
}

void TdlgExtractHardcoded::FillUnitsView() {
    // Clearing first drops the old row data, and with it any pointer to a unit that is no longer
    // in the list.
    sgUnits->ClearRows();
    for (int i = 0; i < FUnitList->Count(); ++i)
        AddUnitRow(*FUnitList->Units(i));
}

bool TdlgExtractHardcoded::UnitChecked(int Row) const {
    // The grid holds the current mark; the unit's own Selected flag lags behind until btnScanClick
    // copies it.
    return sgUnits->Cells(0, Row) == CheckedCell;
}

void TdlgExtractHardcoded::SetUnitChecked(int Row, bool Checked) {
    sgUnits->SetCells(0, Row, Checked ? CheckedCell : UncheckedCell);
}

void TdlgExtractHardcoded::btnSelectAllClick(rtl::TObject*) {
    for (int i = 0; i < sgUnits->RowCount(); ++i)
        if (sgUnits->RowData(i))
            SetUnitChecked(i, true);
}

void TdlgExtractHardcoded::btnUnselectAllClick(rtl::TObject*) {
    for (int i = 0; i < sgUnits->RowCount(); ++i)
        if (sgUnits->RowData(i))
            SetUnitChecked(i, false);
}

void TdlgExtractHardcoded::btnInvertSelectionClick(rtl::TObject*) {
    for (int i = 0; i < sgUnits->RowCount(); ++i)
        if (sgUnits->RowData(i))
            SetUnitChecked(i, !UnitChecked(i));
}

void TdlgExtractHardcoded::rbResTypeClick(rtl::TObject*) {
    edFileName->SetText(ResUnitFileNameFor(edFileName->Text(), ResUnitType()));
}

void TdlgExtractHardcoded::btnManageUnitsClick(rtl::TObject*) {
    if (!FLocProject)
        throw rtl::Exception(SLocProjectNotSpecified);
    auto dlg = CreateDialog<TdlgLocPrjSettings>();
    dlg->SetAdditionalUnits(FLocProject->AddUnits());
    dlg->ShowOnlyAdditionalUnits();
    // Leaving the dialog in any way but OK changes neither the project nor the grid.
    if (dlg->ShowModal() != vcl::mrOk)
        return;
    rtl::TStringList units;
    dlg->GetAdditionalUnits(units);
    FLocProject->SetAddUnits(units);
    for (int i = 0; i < units.Count(); ++i) {
        // A unit that is already listed is passed over, so it gets no second row and keeps its
        // check mark.
        if (FUnitList->IndexByName(ubFileName, units[i]) >= 0)
            continue;
        auto unit = std::make_unique<TUnitRec>();
        unit->SetFileName(units[i]);
        // The row goes to the end of the grid wherever the list places the unit, so a row number
        // is no index into FUnitList; use the row data. The object stays at the same address when
        // release hands it to the list.
        AddUnitRow(*unit);
        FUnitList->AddOrdered(unit.release());
    }
}

void TdlgExtractHardcoded::MakeProcessor() {
    // The old processor goes first, so if a later step raises, SP is null and btnNextClick does
    // nothing.
    SP.reset();
    // This is a copy: the two fields set below apply to this scan and leave the project's settings
    // as they are.
    TSrcSettings settings = FLocProject->GetSrcSettings();
    // Pascal sources get a Pascal unit whatever the radio buttons say. Only C++ scanning with
    // rbPascal off gives a resource script.
    settings.PascalResourceUnit = !FCPPScanning || rbPascal->Checked();
    settings.ResourceFileName =
        vprocs::ConcPath(FLocProject->GetProjectDir(), rtl::Trim(edFileName->Text()));
    if (FCPPScanning)
        SP = std::make_unique<TCPPProcessor>();
    else
        SP = std::make_unique<TPasProcessor>();
    SP->ApplySettings(settings);
    SP->SetUnits(FUnitList.get());
}

void TdlgExtractHardcoded::btnScanClick(rtl::TObject*) {
    if (!FLocProject)
        throw rtl::Exception(SLocProjectNotSpecified);
    // The marks must be in the units before FirstUnit is called, since the processor gets the unit
    // list and not the grid.
    for (int i = 0; i < sgUnits->RowCount(); ++i)
        if (auto* unit = static_cast<TUnitRec*>(sgUnits->RowData(i)))
            unit->SetSelected(UnitChecked(i));
    MakeProcessor();
    if (SP->FirstUnit())
        ShowUnit(SP->ProcessedUnit());
    else
        pcSteps->SetActivePage(tsFinish);
}

void TdlgExtractHardcoded::ShowUnit(TUnitRec* Unit) {
    // Set before the grid is touched, because a selection change calls ShowSourceOf, which reads
    // the source from FUnitRec.
    FUnitRec = Unit;
    lblUnitTitle->SetCaption(rtl::Format(SProcessUnitTitle, {Unit->Name()}));
    memSource->Font()->SetCharset(
        vcl::TFontCharset(vprocs::GetCharSetByLocale(FLocProject->BaseLocale())));
    sgStrings->ClearRows();
    const TStrConstList& literals = Unit->Consts();
    // A unit without literals still gets one row, which stays without row data. That is why the
    // handlers test RowData before using a literal.
    sgStrings->AddRows(std::max(1, literals.Count()));
    for (int i = 0; i < literals.Count(); ++i) {
        sgStrings->SetCellType(MarkColumn, i, vprocs::vtBoolean);
        sgStrings->SetCells(StringColumn, i, literals.Items(i)->Value);
        sgStrings->SetRowData(i, literals.Items(i));
    }
    RefreshLiteralRows();
    FitConstantColumn();
    pcSteps->SetActivePage(tsUnit);
    sgStrings->SetRow(0);
    // Called directly because the row may have been 0 already, in which case no selection change
    // need fill the memo.
    ShowSourceOf(0);
}

// Overwrites the constant column from the literals, so a caller must first store the names typed
// there or they are lost.
void TdlgExtractHardcoded::RefreshLiteralRows() {
    for (int i = 0; i < sgStrings->RowCount(); ++i)
        if (auto* literal = static_cast<TStrConst*>(sgStrings->RowData(i))) {
            sgStrings->SetCells(MarkColumn, i, literal->Chosen() ? CheckedCell : UncheckedCell);
            sgStrings->SetCells(ConstantColumn, i, literal->ConstName);
        }
    // The bold font depends on Chosen and not on cell text, so the whole grid is repainted.
    sgStrings->Invalidate();
}

void TdlgExtractHardcoded::ToggleLiteral(int Row) {
    auto* literal = static_cast<TStrConst*>(sgStrings->RowData(Row));
    if (!literal)
        return;
    // Names typed so far stay when the marks are shown again.
    for (int i = 0; i < sgStrings->RowCount(); ++i)
        if (auto* other = static_cast<TStrConst*>(sgStrings->RowData(i)))
            other->ConstName = sgStrings->Cells(ConstantColumn, i);
    literal->SetChosen(!literal->Chosen());
    // Choosing one literal can change others with the same text, so all rows are shown again, not
    // just this one.
    RefreshLiteralRows();
}

// Chosen gets the current mark and returns the new one. As equal texts change together, a mark may
// already have been altered by an earlier row, so pass only functions that ignore their argument;
// inverting has its own loop.
void TdlgExtractHardcoded::SetAllLiterals(const std::function<bool(bool)>& Chosen) {
    for (int i = 0; i < sgStrings->RowCount(); ++i)
        if (auto* literal = static_cast<TStrConst*>(sgStrings->RowData(i))) {
            literal->ConstName = sgStrings->Cells(ConstantColumn, i);
            literal->SetChosen(Chosen(literal->Chosen()));
        }
    RefreshLiteralRows();
}

void TdlgExtractHardcoded::btnSelAllStrClick(rtl::TObject*) {
    SetAllLiterals([](bool) { return true; });
}

void TdlgExtractHardcoded::btnUnselAllStrClick(rtl::TObject*) {
    SetAllLiterals([](bool) { return false; });
}

void TdlgExtractHardcoded::btnInvertStrClick(rtl::TObject*) {
    // Flipping one literal flips its equal texts too, so the marks are taken first.
    std::vector<std::pair<TStrConst*, bool>> marks;
    for (int i = 0; i < sgStrings->RowCount(); ++i)
        if (auto* literal = static_cast<TStrConst*>(sgStrings->RowData(i))) {
            literal->ConstName = sgStrings->Cells(ConstantColumn, i);
            marks.emplace_back(literal, !literal->Chosen());
        }
    // Take two equal literals, both unmarked. Flipping them one after the other would mark both
    // and then unmark both; with the stored values each is set to true and both end up marked.
    for (auto& [literal, chosen] : marks)
        literal->SetChosen(chosen);
    RefreshLiteralRows();
}

void TdlgExtractHardcoded::ShowSourceOf(int Row) {
    // The selection event passes on whatever row the grid reports, so the range is tested before
    // RowData is read.
    auto* literal = Row >= 0 && Row < sgStrings->RowCount()
                        ? static_cast<TStrConst*>(sgStrings->RowData(Row))
                        : nullptr;
    if (!literal || !FUnitRec) {
        memSource->Lines()->Clear();
        FSourceSelLine = -1;
        return;
    }
    rtl::TStringList lines;
    // The excerpt also sets FSourceSelLine, the literal's line within the memo, or -1 if the
    // excerpt doesn't hold it.
    SourceExcerpt(FUnitRec->Source(), literal->TokLineStart, lines, FSourceSelLine);
    memSource->Lines()->Assign(lines);
}

void TdlgExtractHardcoded::btnNextClick(rtl::TObject*) {
    if (!SP || !FUnitRec)
        return;
    // The names must be stored before UpdateUnit writes the source. This is the only place that
    // trims them; toggling keeps them as typed.
    for (int i = 0; i < sgStrings->RowCount(); ++i)
        if (auto* literal = static_cast<TStrConst*>(sgStrings->RowData(i)))
            literal->ConstName = rtl::Trim(sgStrings->Cells(ConstantColumn, i));
    // The resource unit is updated only if the source unit was changed, and before NextUnit moves
    // SP on to another unit.
    if (SP->UpdateUnit()) {
        FUnitsRewritten = true;
        SP->UpdateResourceUnit(FUnitRec->Name());
    }
    if (SP->NextUnit())
        ShowUnit(SP->ProcessedUnit());
    else {
        // Without a current unit, a further click on Next returns at once and ShowSourceOf empties
        // the memo.
        FUnitRec = nullptr;
        pcSteps->SetActivePage(tsFinish);
    }
}

void TdlgExtractHardcoded::btnHelpClick(rtl::TObject*) {
    ShowWizardHelp(ExtractHelpContext);
}

} // namespace wizlet
