#pragma once
// The window "Language Repository": one grid row per record and one column per locale, buttons
// that show and hide language columns, and the commands that add and delete records and
// languages and give a column another locale. What it decides lives in editor/core/repform;
// this unit wires it to the grid, the buttons and the menu.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "editor/core/langrep.h"
#include "editor/core/repform.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/KeyboardLayout.h"
#include "vprocs/gui/vstrgrid.h"

namespace lexibench {

// What the window needs of the editor's multi-line cell editor; the program fills it with its
// one instance (nothing is edited while it is not set).
struct TCellEditRequest {
    UnicodeString Text;
    const vcl::TFont* Font = nullptr;
    vcl::TImeName ImeName;
    vcl::TImeMode ImeMode = vcl::imDontCare;
    uint32_t Locale = 0;
    bool RightToLeft = false;
};
class IRepCellEditor {
  public:
    virtual ~IRepCellEditor() = default;
    // Shows the editor with its native-text part hidden; true for OK, with the edited text.
    virtual bool Edit(const TCellEditRequest& Request, UnicodeString& Text) = 0;
};
void SetRepCellEditor(IRepCellEditor* Editor);

// A visibility button: a speed button with a canvas of its own to measure its caption.
class TMySpeedButton : public vcl::TSpeedButton {
    VCL_DECLARE_CLASS(TMySpeedButton)
  public:
    explicit TMySpeedButton(vcl::TComponent* Owner) : vcl::TSpeedButton(Owner) {}
    // The width of the caption in the button's font.
    int CaptionWidth();
    vcl::TCanvas Canvas;
    // The index of the grid column the button stands for (0: "All").
    int ColumnIndex = 0;
};

class TRepositoryForm : public vcl::TForm {
    VCL_DECLARE_CLASS(TRepositoryForm)
  public:
    explicit TRepositoryForm(vcl::TComponent* Owner) : vcl::TForm(Owner) {}
    void AfterConstruction() override;
    void BeforeDestruction() override;

    // Fills the window for the repository (nullptr: an empty grid).
    void Init(TVLangRepository* LangRep);

    // The language dialog: chooses a locale (Locale is the one shown first); true for OK.
    // Unset, the window uses TdlgRepLangProp.
    std::function<bool(TVLangRepository& Repository, uint32_t& Locale, bool NewLang)>
        ChooseLanguage;

    // ---- The window's parts
    vprocs::TVStringGrid* RepGrid = nullptr;
    vcl::TStatusBar* StatusBar = nullptr;
    vcl::TPageScroller* psLangVisibility = nullptr;
    vcl::TPanel* pnlLangVisibility = nullptr;
    vcl::TPopupMenu* pmRep = nullptr;
    vcl::TActionList* ActionList = nullptr;
    vcl::TAction* actSelectAll = nullptr;
    vcl::TAction* actAddRecord = nullptr;
    vcl::TAction* actDeleteRecords = nullptr;
    vcl::TAction* actAddLanguage = nullptr;
    vcl::TAction* actDeleteLanguages = nullptr;
    vcl::TAction* actProperties = nullptr;
    std::vector<TMySpeedButton*> VisibilityButtons;

    // ---- Handlers named in the form file
    void FormClose(rtl::TObject* Sender, vcl::TCloseAction& Action);
    void actSelectAllExecute(rtl::TObject* Sender);
    void actAddRecordExecute(rtl::TObject* Sender);
    void actDeleteRecordsExecute(rtl::TObject* Sender);
    void actAddLanguageExecute(rtl::TObject* Sender);
    void actDeleteLanguagesExecute(rtl::TObject* Sender);
    void actPropertiesExecute(rtl::TObject* Sender);

    // ---- The grid's handlers
    void RepGridSetEditText(rtl::TObject* Sender, int ACol, int ARow, const UnicodeString& Value);
    void RepGridCancelEdit(rtl::TObject* Sender, int ACol, int ARow, const UnicodeString& Value);
    void RepGridActiveColChanged(rtl::TObject* Sender, vprocs::TVGridColumn* OldCol,
                                 vprocs::TVGridColumn* NewCol);
    void RepGridGetCellProps(rtl::TObject* Sender, int ACol, int ARow,
                             vprocs::TVCellProperties& Props);
    void RepGridGetHeaderCellProps(rtl::TObject* Sender, int ACol, vprocs::TVCellProperties& Props);
    void RepGridButtonClick(rtl::TObject* Sender);
    void RepGridContextPopup(rtl::TObject* Sender, int16_t X, int16_t Y);
    void RepGridCompareRows(rtl::TObject* Sender, vprocs::TVGridColumnList* SortedColumns,
                            int Index1, int Index2, int& Result);
    void RepGridSelectionChanged(rtl::TObject* Sender);
    void VisibilityButtonClick(rtl::TObject* Sender);

    TVLangRepository* LangRep() const { return FLangRep; }
    const TRepColumnVisibility& Visibility() const { return FVisibility; }

  private:
    void CreateGrid();
    void FillGrid();
    void RebuildVisibilityButtons();
    void ApplyVisibility();
    void UpdateStatus();
    void UpdateCommands();
    void UpdateCellButton();
    int LanguageColumns() const;
    uint32_t ColumnLocale(const vprocs::TVGridColumn* Column) const;
    vprocs::TVGridColumn* DataColumn(int VisibleCol) const;
    bool RowSelected(int ARow) const;
    std::vector<int> SelectedRows() const;
    std::vector<vprocs::TVGridColumn*> SelectedLanguageColumns() const;
    bool ChooseLocale(uint32_t& Locale, bool NewLang);
    void SaveInvisible();
    void ActivateLayoutOf(const vprocs::TVGridColumn* Column);

    TVLangRepository* FLangRep = nullptr;
    win::HKL DefaultHKL = 0;
    bool FCreating = false;
    bool FSelColsDeleted = false;
    bool FSelRowsDeleted = false;
    TRepColumnVisibility FVisibility;
    // The cells marked multi-line: grid column name and row.
    std::vector<std::pair<UnicodeString, int>> FMultiline;
};

} // namespace lexibench
