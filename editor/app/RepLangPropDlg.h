#pragma once
// Chooses the locale of a repository column: a new language's, or another one for a column.
#include <cstdint>
#include <functional>

#include "editor/core/langrep.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace lexibench {

inline constexpr const char16_t* SAddNewLanguageCaption = u"Add new language";
inline constexpr const char16_t* SLanguagePropertiesCaption = u"Language properties";
inline constexpr const char16_t* RepositoryHelpTopic = u"RepositoryForm";

class TdlgRepLangProp : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgRepLangProp)
  public:
    explicit TdlgRepLangProp(vcl::TComponent* Owner) : vcl::TForm(Owner) {}
    void AfterConstruction() override;

    // Fills the tree with the installed locales and selects ALangID's node (the first node
    // when there is none).
    void Init(TVLangRepository* ALangRep, uint32_t ALangID, bool ANewLang);
    // Shown modally; true for OK.
    bool Execute();
    // The locale of the selected node (0 when none is selected).
    uint32_t SelectedLocale() const;

    void tvLangChange(rtl::TObject* Sender, vcl::TTreeNode* Node);
    void btnHelpClick(rtl::TObject* Sender);

    vcl::TTreeView* tvLang = nullptr;
    vcl::TButton* btnOK = nullptr;

  private:
    void UpdateOK();

    uint32_t FLangID = 0;
    TVLangRepository* FLangRep = nullptr;
};

// Opens a topic of the editor's help; the program sets who shows it (nothing is shown before).
void SetRepositoryHelpHandler(std::function<void(const UnicodeString& Topic)> Handler);
void ShowRepositoryHelp(const UnicodeString& Topic);

} // namespace lexibench
