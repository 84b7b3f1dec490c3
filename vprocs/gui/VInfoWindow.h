#pragma once
// The one-line waiting window on the screen: a form without border that stays on top, centred,
// as wide as its text plus 10 pixels and 50 pixels high, with one panel showing the text. It is
// painted as soon as it is shown or its text changes, so it stays readable while the calling
// code goes on working in the same thread.
#include <memory>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "vprocs/VUtils.h"

namespace vprocs {

class TVFormInfoWindow : public TVInfoWindow {
  public:
    TVFormInfoWindow();
    ~TVFormInfoWindow() override;
    void SetText(const UnicodeString& text) override;
    vcl::TForm& Form() const { return *form_; }
    vcl::TPanel& Panel() const { return *panel_; }

  private:
    std::unique_ptr<vcl::TForm> form_;
    vcl::TPanel* panel_;
};

// Makes ShowInfo open TVFormInfoWindow (the screen layer must be installed).
void InstallInfoWindow();

} // namespace vprocs
