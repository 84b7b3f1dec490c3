#pragma once
// The about box: product name, version and legal notice of the editor's executable, and the
// home-page link, whose address is the editor key's value "HomePage" (empty by default; the
// link is then not shown).
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace lexibench {

inline constexpr const char16_t* SVersionText = u"Version %s";
inline constexpr const char16_t* SHomePageValue = u"HomePage";

class TAboutBox : public vcl::TForm {
    VCL_DECLARE_CLASS(TAboutBox)
  public:
    explicit TAboutBox(vcl::TComponent* Owner) : vcl::TForm(Owner) {}
    // Made from its form resource.
    static TAboutBox* Create(vcl::TComponent* Owner);

    void FormCreate(rtl::TObject* Sender);
    void lblHomePageClick(rtl::TObject* Sender);

    vcl::TLabel* Label(std::u16string_view Name) const {
        return dynamic_cast<vcl::TLabel*>(const_cast<TAboutBox*>(this)->FindComponent(Name));
    }
};

} // namespace lexibench
