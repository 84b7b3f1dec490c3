#pragma once
// The options dialog: pages General, Repository, Colors, Libraries, Language and Translation
// API. The main window fills the controls from the options and stores them after OK; the
// dialog itself writes the library paths.
#include <functional>
#include <memory>

#include "editor/core/Global.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"

namespace lexibench {

inline constexpr const char16_t* SPointsText = u"pt.";
inline constexpr const char16_t* SBrowseForRepository = u"Browse for Repository";
inline constexpr const char16_t* SRepositoryFilter = u"Repository databases|*.lr";
inline constexpr const char16_t* SRepositoryDefaultExt = u"*.lr";
inline constexpr const char16_t* SLibraryPathValue = u"LibraryPath";

// The default colours of "Default Colors".
inline constexpr TColor DefaultActiveRowColor = TColor(0xFF000018u); // tooltip background
inline constexpr TColor DefaultUntranslatableColor = 0xE0E0E0;
inline constexpr TColor DefaultHiddenColor = 0xFEEBDA;
inline constexpr TColor DefaultVerifiedColor = 0xEEDD80;

class TdlgOptions : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgOptions)
  public:
    explicit TdlgOptions(vcl::TComponent* Owner);
    ~TdlgOptions() override;
    // Made from its form resource.
    static TdlgOptions* Create(vcl::TComponent* Owner);

    // "<name>; <size> pt.\rStyle: [Bold, Italic]\rCharset: <identifier>"
    static UnicodeString LabelByFont(const vcl::TFont& AFont);

    vcl::TFont* GridFont() const { return FGridFont.get(); }
    // Shows the grid font in its label.
    void UpdateFontLabel();

    // ---- handlers bound by the form file
    void FormCreate(rtl::TObject* Sender);
    void chbAutoTranslateClick(rtl::TObject* Sender);
    void btnChangeFontClick(rtl::TObject* Sender);
    void ColorPanelClick(rtl::TObject* Sender);
    void btnDefaultColorsClick(rtl::TObject* Sender);
    void btnBrowseRepClick(rtl::TObject* Sender);
    void btnOKClick(rtl::TObject* Sender);

    // ---- controls
    template <class T> T* Control(std::u16string_view Name) const {
        return dynamic_cast<T*>(const_cast<TdlgOptions*>(this)->FindComponent(Name));
    }
    vcl::TCheckBox* Check(std::u16string_view Name) const { return Control<vcl::TCheckBox>(Name); }
    vcl::TPanel* ColorPanel(std::u16string_view Name) const { return Control<vcl::TPanel>(Name); }
    vcl::TEdit* Edit(std::u16string_view Name) const { return Control<vcl::TEdit>(Name); }
    // The locales of the interface-language list, index by index.
    const std::vector<uint32_t>& InterfaceLocales() const { return FInterfaceLocales; }

  private:
    std::unique_ptr<vcl::TFont> FGridFont;
    std::vector<uint32_t> FInterfaceLocales;
};

} // namespace lexibench
