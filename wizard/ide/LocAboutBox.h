#pragma once
// The wizard's about box: the product, the plug-in's version from its version resource and
// the years of the copyright up to this year.
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Module.h"

namespace wizlet {

inline constexpr const char16_t* SVersionPrefix = u"Version ";
inline constexpr const char16_t* SCopyrightFormat = u"Copyright \u00A9 %d-%d Vadro";
inline constexpr int FirstCopyrightYear = 2001;

class TLocAboutBox : public vcl::TForm {
    VCL_DECLARE_CLASS(TLocAboutBox)
  public:
    explicit TLocAboutBox(vcl::TComponent* Owner) : vcl::TForm(Owner) {}
    // Fills the version and copyright labels; runs once the form file has been read.
    void FormCreate(rtl::TObject* Sender);
    vcl::TLabel* VersionLabel() const;
    vcl::TLabel* CopyrightLabel() const;
};

// The text of the version label for a module's version resource.
rtl::UnicodeString AboutVersionText(win::HMODULE Module);
// The copyright line from the first year to Year.
rtl::UnicodeString AboutCopyrightText(int Year);

} // namespace wizlet
