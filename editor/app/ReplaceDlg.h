#pragma once
// The small tool window that steps through the matches of a replace search in the main grid
// and replaces them one at a time: the found text is selected in the grid's in-place editor,
// "&Replace" puts the replace text in its place and goes on to the next match.
#include <functional>
#include <memory>

#include "editor/app/FindRepl.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

class QObject;

namespace lexibench {

// What the window needs of the main window. Each entry may be empty: without CommitEdit the
// text goes through the grid's OnSetEditText, as a typed edit would.
struct TReplaceHost {
    // Refreshes the main window's status text.
    std::function<void()> RefreshStatus;
    // Stores the edited text of the cell (the main window's edit handler).
    std::function<void(int Col, int Row, const UnicodeString& Text)> CommitEdit;
    // The font of the active column, in which a not-found text is shown.
    std::function<const vcl::TFont*()> ActiveColumnFont;
};

// "&Replace" may act on Grid's current cell: its in-place editor holds a selection, the row's
// item is not untranslatable and the cell is a plain, writable text cell.
bool ReplaceAllowed(vprocs::TVStringGrid& Grid);

class TdlgReplace : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgReplace)
  public:
    explicit TdlgReplace(vcl::TComponent* Owner);
    ~TdlgReplace() override;
    void AfterConstruction() override;

    TVReplaceData* ReplaceData() const { return FReplaceData; }
    void SetReplaceData(TVReplaceData* Value) { FReplaceData = Value; }
    void SetHost(TReplaceHost Host) { FHost = std::move(Host); }

    // Enables "&Replace" by ReplaceAllowed; when it is disabled while the grid edits, the
    // editing is cancelled.
    void UpdateState();

    void FormShow(rtl::TObject* Sender);
    void btnFindNextClick(rtl::TObject* Sender);
    void btnFindPrevClick(rtl::TObject* Sender);
    void btnReplaceClick(rtl::TObject* Sender);

    vcl::TButton* btnFindNext = nullptr;
    vcl::TButton* btnFindPrev = nullptr;
    vcl::TButton* btnReplace = nullptr;
    vcl::TButton* btnAll = nullptr;

  private:
    void Search(bool Forward);
    vprocs::TVStringGrid* Grid() const;

    TVReplaceData* FReplaceData = nullptr;
    TReplaceHost FHost;
    std::unique_ptr<QObject> FDeactivateWatch;
};

void RegisterReplaceWindow();
// The main window's entry: steps through the matches of ReplaceData until the window is
// closed; mrAll asks the caller to replace every match (TVReplaceData::ReplaceAll).
int ShowReplaceWindow(TVReplaceData& ReplaceData, TReplaceHost Host);

} // namespace lexibench
