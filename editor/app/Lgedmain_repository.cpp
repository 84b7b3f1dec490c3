/*
 * Opens a repository and shows how far its index has been built. Opening replaces the current
 * repository, creates the file when it does not exist, and starts a timer. Each tick copies the
 * progress bar's state into a plain record, lets the step function decide whether a redraw is
 * worth it, and writes back to the bar only then. The timer switches itself off once the index is
 * built or no repository is active.
 */
#include "editor/app/EditorResStrings.h"
#include <cstdlib>

#include "editor/app/Lgedmain.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"

namespace lexibench {

// A step is drawn once it is about one pixel wide: 10000 records on a bar 200 wide give MinStep
// 50, so from position 100 a BuildPos of 130 returns false and 150 returns true. Position 0 and
// the last record pass regardless, so the bar can restart and fill up.
bool IndexProgressStep(TIndexProgressBar& Bar, int& MinStep, int RecordCount, int BuildPos) {
    if (RecordCount != Bar.Max) {
        Bar.Max = RecordCount;
        MinStep = RecordCount / std::max(1, Bar.Width);
    }
    if (std::abs(Bar.Position - BuildPos) < MinStep && BuildPos < Bar.Max - 1 && BuildPos != 0)
        return false;
    Bar.Max = RecordCount;
    Bar.Position = BuildPos;
    return true;
}

void TvdrLXMainForm::OpenRepository(const UnicodeString& FileName) {
    delete ActiveRepository;
    // Cleared at once, so that a failure below leaves no repository instead of a dangling pointer.
    ActiveRepository = nullptr;
    try {
        auto repository = std::make_unique<TVLangRepository>(FileName);
        repository->OnIdle = [](rtl::TObject*) { vcl::Application->ProcessMessages(); };
        if (!rtl::FileExists(FileName)) {
            if (!rtl::ForceDirectories(rtl::ExtractFileDir(FileName)))
                throw rtl::Exception(rtl::Format(ResStr(SCanNotCreateDirectory), {FileName}));
            repository->CreateRepository();
        }
        SetStatusPanelText(3, SCreatingIndex);
        ShowIndexProgress(true);
        MemIndexTimer()->SetEnabled(true);
        repository->Open();
        // Ownership passes to the form only after Open returns; if anything above throws, the
        // unique_ptr destroys the repository.
        ActiveRepository = repository.release();
    } catch (const std::exception& e) {
        vcl::TQuestion question;
        question.Caption = ResStr(SErrorCaption);
        question.Text = rtl::Utf8ToUnicode(e.what());
        if (auto* own = dynamic_cast<const rtl::Exception*>(&e))
            question.Text = own->Message();
        question.DlgType = vcl::mtError;
        question.Buttons = {vcl::mbOK};
        vcl::Ask(question);
        MemIndexTimer()->SetEnabled(false);
        SetStatusPanelText(3, u"");
        ShowIndexProgress(false);
    }
    UpdateControls();
    // A path given on the command line holds for this run only.
    if (!FRepositoryFromCommandLine || FileName != CmdRepository)
        RememberRepositoryPath(FileName);
}

void TvdrLXMainForm::MemIndexTimerTimer(rtl::TObject*) {
    if (!ActiveRepository || ActiveRepository->IsMemoryIndexBuilt()) {
        MemIndexTimer()->SetEnabled(false);
        SetStatusPanelText(3, u"");
        ShowIndexProgress(false);
        return;
    }
    vcl::TProgressBar* bar = ProgressBar();
    FIndexProgress.Max = bar->Max();
    FIndexProgress.Position = bar->Position();
    FIndexProgress.Width = bar->Width();
    if (IndexProgressStep(FIndexProgress, FMinProgressStep, ActiveRepository->RecordCount(),
                          ActiveRepository->IndexBuildPosition())) {
        bar->SetMax(FIndexProgress.Max);
        bar->SetPosition(FIndexProgress.Position);
    }
}

void TvdrLXMainForm::ShowIndexProgress(bool Visible) {
    if (vcl::TProgressBar* bar = ProgressBar()) {
        bar->SetPosition(0);
        bar->SetVisible(Visible);
    }
}

} // namespace lexibench
