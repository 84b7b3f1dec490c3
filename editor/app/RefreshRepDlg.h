#pragma once
// The question the main window asks about a phrase whose translations the repository holds:
// add the new translation, update a stored one, or skip (refresh mode); or which stored
// translation to take (translate mode).
#include <cstdint>

#include "platform/rtl/Classes.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace lexibench {

using rtl::UnicodeString;

class TdlgRepRefresh : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgRepRefresh)
  public:
    explicit TdlgRepRefresh(vcl::TComponent* Owner) : vcl::TForm(Owner) {}
    void AfterConstruction() override;

    // Fills the dialog; Pairs holds the stored translations with their records as objects.
    void Prepare(const UnicodeString& NativeText, const UnicodeString& Translation,
                 rtl::TStrings& Pairs, bool HideAllButtons, uint32_t NativeLocale,
                 uint32_t LangLocale, bool Refresh);
    // The record to update (refresh mode) or the chosen translation's index (translate mode).
    int Bookmark() const { return FBookmark; }

    void btnUpdateClick(rtl::TObject* Sender);
    void btnAddClick(rtl::TObject* Sender);
    void lbPairsClick(rtl::TObject* Sender);
    void lbPairsDblClick(rtl::TObject* Sender);

    vcl::TLabel* lblNative = nullptr;
    vcl::TLabel* lblNativeName = nullptr;
    vcl::TLabel* lblValue = nullptr;
    vcl::TLabel* lblLangName = nullptr;
    vcl::TListBox* lbPairs = nullptr;
    vcl::TButton* btnUpdate = nullptr;
    vcl::TButton* btnAdd = nullptr;
    vcl::TButton* btnAddAll = nullptr;
    vcl::TButton* btnSkip = nullptr;
    vcl::TButton* btnSkipAll = nullptr;
    vcl::TButton* btnCancel = nullptr;

  private:
    int SelectedRecord() const;

    int FBookmark = 0;
    rtl::TStrings* FPairs = nullptr;
    bool FRefresh = true;
};

// Shows the dialog in refresh mode; the modal result, and in Bookmark the record to update
// (0: none).
int AskRepositoryRefresh(const UnicodeString& NativeText, const UnicodeString& Translation,
                         rtl::TStrings& Pairs, bool HideAllButtons, int& Bookmark,
                         uint32_t NativeLocale, uint32_t LangLocale);
// Shows the dialog in translate mode; Bookmark returns the index of the chosen translation.
int AskRepositoryTranslation(const UnicodeString& NativeText, const UnicodeString& Translation,
                             rtl::TStrings& Pairs, bool HideAllButtons, int& Bookmark,
                             uint32_t NativeLocale, uint32_t LangLocale);

} // namespace lexibench
