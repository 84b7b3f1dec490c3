#pragma once
// The test window of the gui tests: its form file QtTestForm.dfm lies beside it and is compiled
// into the test program's resources.
#include <stdexcept>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace qttest {

using namespace vcl;

class TQtTestForm : public TForm {
    VCL_DECLARE_CLASS(TQtTestForm)
  public:
    explicit TQtTestForm(TComponent* owner) : TForm(owner) {}
    int OkClicks = 0;
    std::vector<bool> CheckedAtClick;
    std::vector<int> IndexAtChange;
    int Quits = 0;
    bool RaiseOnOk = false;

    void OkButtonClick(rtl::TObject*) {
        ++OkClicks;
        if (RaiseOnOk)
            throw rtl::Exception(u"Disk full");
    }
    void AgreeBoxClick(rtl::TObject* sender) {
        CheckedAtClick.push_back(static_cast<TCheckBox*>(sender)->Checked());
    }
    void ChoiceBoxChange(rtl::TObject* sender) {
        IndexAtChange.push_back(static_cast<TComboBox*>(sender)->ItemIndex());
    }
    void QuitActionExecute(rtl::TObject*) { ++Quits; }

    template <class T> T* Find(std::u16string_view name) {
        auto* c = dynamic_cast<T*>(FindComponent(name));
        if (!c)
            throw std::runtime_error("no such component");
        return c;
    }
};

} // namespace qttest
