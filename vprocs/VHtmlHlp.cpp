/*
 * Hands a help request to the installed viewer or, while none is installed, to a recorder that
 * lives for the whole program.
 */
#include "vprocs/VHtmlHlp.h"

namespace vprocs {

namespace {

struct THelpState {
    std::mutex lock;
    // Made on first use and released when the program ends.
    std::shared_ptr<THtmlHelpViewer> viewer;
};

THelpState& HelpState() {
    static THelpState state;
    return state;
}

} // namespace

void THtmlHelpRecorder::Show(const UnicodeString& FileName, uint32_t Command, uint32_t Data) {
    std::lock_guard<std::mutex> guard(lock_);
    calls_.push_back({FileName, Command, Data});
}

std::vector<THtmlHelpCall> THtmlHelpRecorder::Calls() const {
    std::lock_guard<std::mutex> guard(lock_);
    return calls_;
}

void THtmlHelpRecorder::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    calls_.clear();
}

THtmlHelpRecorder& HtmlHelpRecorder() {
    static THtmlHelpRecorder recorder;
    return recorder;
}

void SetHtmlHelpViewer(std::unique_ptr<THtmlHelpViewer> Viewer) {
    THelpState& state = HelpState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.viewer = std::move(Viewer);
}

void OpenHtmlHelp(const UnicodeString& FileName, uint32_t Command, uint32_t Data) {
    THelpState& state = HelpState();
    std::shared_ptr<THtmlHelpViewer> viewer;
    {
        // The lock covers only the copying of the pointer. Show then runs unlocked, so a viewer
        // may call SetHtmlHelpViewer from inside it without deadlock, and the copy keeps that
        // viewer alive if another thread replaces it in the meantime.
        std::lock_guard<std::mutex> guard(state.lock);
        viewer = state.viewer;
    }
    if (viewer)
        viewer->Show(FileName, Command, Data);
    else
        HtmlHelpRecorder().Show(FileName, Command, Data);
}

} // namespace vprocs
