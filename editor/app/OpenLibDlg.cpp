/*
 * Lets the user pick an installed library and records the language extension of its native file.
 * Execute fills three parallel lists, shows the names and preselects the first library that has a
 * native file. Clicks on enabled rows copy the row's entries into the result fields, while the
 * tick marks decide whether OK is available. OK then writes the extension to the library's
 * "lib.ini".
 */
#include "editor/app/OpenLibDlg.h"

#include "editor/app/ChLibDlg.h"
#include "editor/app/RepDialogs.h"
#include "editor/app/RepLangPropDlg.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/vcl/Dialogs.h"

namespace lexibench {

UnicodeString NativeExtOf(const UnicodeString& NativeFile) {
    // The first extension is cut off and the next one taken: "Rx.EN.lng" becomes "Rx.EN", which
    // gives ".EN". A name with a single extension, such as "Rx.lng", gives an empty string.
    return rtl::ExtractFileExt(rtl::ChangeFileExt(rtl::ExtractFileName(NativeFile), u""));
}

void WriteLibNativeExt(const UnicodeString& NativeFile) {
    try {
        // ExtractFilePath keeps the trailing delimiter, so the file name can be appended directly.
        rtl::TIniFile ini(rtl::ExtractFilePath(NativeFile) + u"lib.ini");
        ini.WriteString(u"Common", u"NativeExt", NativeExtOf(NativeFile));
    } catch (const std::exception&) {
        // The library still opens; it is only not found by its extension next time.
    }
}

const vcl::TClassInfo& TdlgOpenLib::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TdlgOpenLib>(u"TdlgOpenLib", &vcl::TForm::StaticClass())
            .Method(u"lbLibClick", &TdlgOpenLib::lbLibClick)
            .Method(u"lbLibClickCheck", &TdlgOpenLib::lbLibClickCheck)
            .Method(u"btnOKClick", &TdlgOpenLib::btnOKClick)
            .Method(u"btnHelpClick", &TdlgOpenLib::btnHelpClick);
    return info;
}

TdlgOpenLib::TdlgOpenLib(vcl::TComponent* Owner)
    : vcl::TForm(Owner), FDirs(std::make_unique<rtl::TStringList>()),
      FNames(std::make_unique<rtl::TStringList>()),
      FNativeFiles(std::make_unique<rtl::TStringList>()) {}

TdlgOpenLib::~TdlgOpenLib() = default;

TdlgOpenLib* TdlgOpenLib::Create(vcl::TComponent* Owner) {
    return static_cast<TdlgOpenLib*>(StaticClass().CreateComponent(Owner));
}

void TdlgOpenLib::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    lbLib = BindControl<vcl::TCheckListBox>(*this, u"lbLib");
    btnOK = BindControl<vcl::TButton>(*this, u"btnOK");
}

bool TdlgOpenLib::Execute() {
    // When the listing reports failure the dialog is not shown, and the caller gets the same false
    // as on Cancel.
    if (!ListInstalledLibraries(*FDirs, *FNames, *FNativeFiles))
        return false;
    // Items stay in list order, so an item's index is its library's position in the lists.
    lbLib->Items()->Assign(*FNames);
    bool taken = false;
    for (int i = 0; i < FNames->Count(); ++i) {
        const bool hasNative = !FNativeFiles->Strings(i).empty();
        lbLib->SetItemEnabled(i, hasNative);
        // With A lacking a native file and B and C having one, B is selected and ticked. TakeItem
        // is called here because selecting a row from code raises no click event.
        if (hasNative && !taken) {
            lbLib->SetItemIndex(i);
            lbLib->SetChecked(i, true);
            TakeItem(i);
            taken = true;
        }
    }
    UpdateOK();
    return ShowModal() == vcl::mrOk;
}

void TdlgOpenLib::TakeItem(int Index) {
    // An index outside the lists leaves the previous choice in place.
    if (Index < 0 || Index >= FNames->Count())
        return;
    FDirName = FDirs->Strings(Index);
    FLibName = FNames->Strings(Index);
    FNativeFile = FNativeFiles->Strings(Index);
}

void TdlgOpenLib::UpdateOK() {
    bool anyTicked = false;
    for (int i = 0; i < lbLib->Items()->Count() && !anyTicked; ++i)
        anyTicked = lbLib->Checked(i);
    btnOK->SetEnabled(anyTicked);
}

void TdlgOpenLib::lbLibClick(rtl::TObject*) {
    const int index = lbLib->ItemIndex();
    // Disabled rows have no native file, so skipping them keeps a click from emptying FNativeFile.
    if (index >= 0 && lbLib->ItemEnabled(index))
        TakeItem(index);
}

void TdlgOpenLib::lbLibClickCheck(rtl::TObject*) {
    // Ticking a box also takes its row, so the result follows the tick without a separate click on
    // the name.
    lbLibClick(lbLib);
    UpdateOK();
}

void TdlgOpenLib::btnOKClick(rtl::TObject*) {
    WriteLibNativeExt(FNativeFile);
}

void TdlgOpenLib::btnHelpClick(rtl::TObject*) {
    ShowRepositoryHelp(OpenLibHelpTopic);
}

} // namespace lexibench
