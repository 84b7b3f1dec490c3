#pragma once
// The list of a project's language files to open: the main window fills it, the translator
// ticks the files, and the main window opens the ticked ones.
#include <vector>

#include "platform/vcl/CheckLst.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace lexibench {

using rtl::UnicodeString;

inline constexpr const char16_t* LangFilesHelpTopic = u"LangFilesWorking";

class TdlgLanguages : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgLanguages)
  public:
    explicit TdlgLanguages(vcl::TComponent* Owner) : vcl::TForm(Owner) {}
    void AfterConstruction() override;

    static TdlgLanguages* Create(vcl::TComponent* Owner);

    vcl::TCheckListBox* LangListBox() const { return lbLang; }
    // Kept for the caller; the dialog does not use it.
    const UnicodeString& ProjectFile() const { return FProjectFile; }
    void SetProjectFile(const UnicodeString& Value) { FProjectFile = Value; }

    // "Open" is enabled by the ticks first; true when the dialog closes with OK.
    bool Execute();

    void lbLangClickCheck(rtl::TObject* Sender);
    void btnHelpClick(rtl::TObject* Sender);

    vcl::TCheckListBox* lbLang = nullptr;
    vcl::TButton* btnOk = nullptr;

  private:
    void UpdateOpen();

    UnicodeString FProjectFile;
};

// Shows Names with the ticks of Ticked; after OK Ticked holds the ticks and the result is
// true.
bool ChooseLanguageFiles(const UnicodeString& ProjectFile, const rtl::TStrings& Names,
                         std::vector<bool>& Ticked);

} // namespace lexibench
