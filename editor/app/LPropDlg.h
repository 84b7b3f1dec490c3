#pragma once
// Creates a new language of a project or shows and edits an open one's properties: the
// locale from the locale tree, the English and localized names, the file's abbreviation, the
// language it is based on and the two switches. The main window turns the results into a
// language file (or changed properties).
#include <cstdint>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "runtime/LocLangFile.h"

namespace lexibench {

using rtl::UnicodeString;

inline constexpr const char16_t* SCreateNewLanguage = u"Create new language";
inline constexpr const char16_t* SLanguageProperties = u"Language properties";
inline constexpr const char16_t* SNativeLanguage = u"Native";
inline constexpr const char16_t* SReadOnlySuffix = u" (read only)";
inline constexpr const char16_t* SVersionLabel = u"Version:";
inline constexpr const char16_t* SInvalidIndex = u"Invalid index";
// Set on a file whose untranslated items are not shown as native.
inline constexpr uint16_t LangAttrUntranslatedNotNative = 0x0100;

// The abbreviation in a language file's name: Demo.DEU.lng gives DEU (at most three
// characters, "" when the name has none).
UnicodeString LangFileExt(const UnicodeString& FileName);

// Whether OK may be pressed for an editable language: a node is chosen, the extension and the
// English name are not empty, and the extension (ignoring ASCII case) is no other open file's
// unless it is the shown file's own (OwnExt; "" for a new language).
bool LangPropsComplete(bool NodeSelected, const UnicodeString& EngName, const UnicodeString& Ext,
                       const UnicodeString& OwnExt, const rtl::TStrings& OtherExts);

// The English name without characters outside ASCII; Removed tells whether any were.
UnicodeString AsciiOnly(const UnicodeString& Text, bool& Removed);

class TdlgLanguageProperties : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgLanguageProperties)
  public:
    explicit TdlgLanguageProperties(vcl::TComponent* Owner) : vcl::TForm(Owner) {}
    void AfterConstruction() override;

    static TdlgLanguageProperties* Create(vcl::TComponent* Owner);

    // A new language for AIndex < 0, else language AIndex of ALangList (not owned).
    void Init(idiomatix::TLangFileList* ALangList, int AIndex);
    bool Execute() { return ShowModal() == vcl::mrOk; }

    // What the caller reads after OK.
    uint32_t SelectedLocale() const;
    uint32_t BasedOnLocale() const;
    bool IsNew() const { return FIsNew; }

    void FormShow(rtl::TObject* Sender);
    void tvLangChange(rtl::TObject* Sender, vcl::TTreeNode* Node);
    void tvLangChanging(rtl::TObject* Sender, vcl::TTreeNode* Node, bool& AllowChange);
    void edEngNameChange(rtl::TObject* Sender);
    void edEngNameKeyPress(rtl::TObject* Sender, char16_t& Key);
    void btnHelpClick(rtl::TObject* Sender);

    vcl::TComboBox* cbBasedOn = nullptr;
    vcl::TTreeView* tvLang = nullptr;
    vcl::TEdit* edEngName = nullptr;
    vcl::TEdit* edLocalName = nullptr;
    vcl::TEdit* edExt = nullptr;
    vcl::TLabel* lbLCIDvalue = nullptr;
    vcl::TLabel* lblVersion = nullptr;
    vcl::TCheckBox* chbUntranslatedAsNative = nullptr;
    vcl::TCheckBox* chbAutoTranslate = nullptr;
    vcl::TButton* btnOK = nullptr;

  private:
    void FillBasedOn();
    void SelectLocale(uint32_t Locale);
    void ShowFileProperties();
    void Validate();
    bool IsNativeOrReadOnly() const;

    idiomatix::TLangFileList* FLangList = nullptr;
    idiomatix::TLangFile* FLangFile = nullptr;
    int FIndex = -1;
    UnicodeString FLangExt;
    bool FIsNew = true;
};

// The dialog's results.
struct TLanguageProperties {
    uint32_t Locale = 0;
    UnicodeString EngName;
    UnicodeString LocalName;
    UnicodeString Ext;
    uint32_t BasedOnLocale = 0;
    bool UntranslatedAsNative = true;
    bool AutoTranslate = false;
};

// Runs the dialog for a new language (Index < 0) or language Index of LangList; after OK
// Result holds the choices and the result is true.
bool EditLanguageProperties(idiomatix::TLangFileList& LangList, int Index,
                            TLanguageProperties& Result);

} // namespace lexibench
