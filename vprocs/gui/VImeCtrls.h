#pragma once
// A memo that knows the locale of the text it holds: it exchanges the clipboard with that
// locale and, for a language other than the system's, inserts text composed with an input
// method itself.
#include <cstdint>
#include <memory>

#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"

namespace vprocs {

using rtl::UnicodeString;

class TVImeMemo : public vcl::TMemo {
    VCL_DECLARE_CLASS(TVImeMemo)
  public:
    explicit TVImeMemo(vcl::TComponent* owner);
    ~TVImeMemo() override;

    uint32_t Locale() const { return FLocale; }
    void SetLocale(uint32_t value) { FLocale = value; }

    // The text as shown: the lines joined by CR LF.
    UnicodeString MemoText() const;
    int SelStart() const { return selStart_; }
    int SelLength() const { return selLength_; }
    void SetSel(int start, int length);
    UnicodeString SelText() const;
    void SetSelText(const UnicodeString& text);

    // Whether input-method messages are the memo's own: the primary language of Locale is
    // not that of the system's default locale.
    bool OwnImeHandling() const;
    void ImeMessage(vcl::TImeMessage& message);

    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();

    void CreateWidget() override;
    void DestroyWidget() override;

  private:
    struct TWidgetHook;
    uint32_t FLocale = 0;
    int selStart_ = 0;
    int selLength_ = 0;
    std::unique_ptr<TWidgetHook> hook_;
};

} // namespace vprocs
