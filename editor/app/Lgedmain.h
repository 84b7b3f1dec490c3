#pragma once
// The editor's main window: it owns the editor's project and repository, keeps the options in
// the registry and the list of recent projects, opens the project of the command line when it
// is first shown and asks about unsaved work when it closes. The window is split by feature:
// Lgedmain.cpp (life cycle, timers, help), Lgedmain_settings.cpp (registry values),
// Lgedmain_reopen.cpp (recent projects).
#include <memory>

#include "editor/core/Global.h"
#include "editor/core/LEProject.h"
#include "editor/core/langrep.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/KeyboardLayout.h"

namespace lexibench {

class TvdrLXMainForm;

// ActiveProject (LEProject.h) is the window's project while it lives, open or not.
// The open translation repository, or none.
extern TVLangRepository* ActiveRepository;

class TvdrLXMainForm : public vcl::TForm {
    VCL_DECLARE_CLASS(TvdrLXMainForm)
  public:
    explicit TvdrLXMainForm(vcl::TComponent* Owner);
    ~TvdrLXMainForm() override;

    // ---- handlers bound by the form file
    void FormCreate(rtl::TObject* Sender);
    void FormShow(rtl::TObject* Sender);
    void FormClose(rtl::TObject* Sender, vcl::TCloseAction& Action);
    void MemIndexTimerTimer(rtl::TObject* Sender);
    void NewLangTimerTimer(rtl::TObject* Sender);
    void ExitProgram(rtl::TObject* Sender);

    // Closing is allowed while no close is running.
    bool FormCloseQuery() const { return !IsClosing; }

    vcl::TStatusBar* StatusBar() const { return FindAs<vcl::TStatusBar>(u"StatusBar"); }
    vcl::TTimer* MemIndexTimer() const { return FindAs<vcl::TTimer>(u"MemIndexTimer"); }
    vcl::TTimer* NewLangTimer() const { return FindAs<vcl::TTimer>(u"NewLangTimer"); }

    bool IsClosing = false;
    bool ShowFirstTime = true;
    bool AllowSelectEvents = true;
    win::HKL DefaultHKL = 0;
    UnicodeString FRepositoryPath;
    UnicodeString HelpFile;

  private:
    template <class T> T* FindAs(std::u16string_view Name) const {
        return dynamic_cast<T*>(const_cast<TvdrLXMainForm*>(this)->FindComponent(Name));
    }
};

} // namespace lexibench
