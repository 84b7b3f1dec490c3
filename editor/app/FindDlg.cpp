/*
 * Drives one reusable modal dialog for both finding and replacing. A run binds a data object,
 * copies its state into the controls, switches the mode and then shows the form; only the find and
 * all buttons copy the controls back, so a cancelled run leaves the data unchanged. The dialog
 * searches nothing itself: its caller acts on the modal result. One instance is created on demand
 * and kept until it is freed explicitly.
 */
#include "editor/app/FindDlg.h"

#include <QLineEdit>
#include <QWidget>
#include <memory>

#include "editor/app/DialogParts.h"
#include "editor/app/RepLangPropDlg.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/qt/QtScreen.h"
#include "runtime/LocCommon.h"

namespace lexibench {

UnicodeString NotFoundText(const UnicodeString& AText) {
    UnicodeString text;
    for (size_t i = 0; i < AText.size(); ++i) {
        const char16_t c = AText[i];
        // The CR of a CR LF pair is dropped and its LF then yields the blank, so the pair gives
        // one blank, while LF followed by CR gives two.
        if (c == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n')
            continue;
        text += (c == u'\r' || c == u'\n') ? u' ' : c;
    }
    return text;
}

void NotFoundLines(const UnicodeString& AText, rtl::TStrings& Lines) {
    const std::u16string_view format = SSearchNotFound;
    // The position is used unchecked, so the template must contain "%s". With the present text the
    // outer lines are `Search string "` and `" not found`.
    const size_t mark = format.find(u"%s");
    Lines.Clear();
    Lines.Add(rtl::Trim(format.substr(0, mark)));
    Lines.Add(NotFoundText(AText));
    Lines.Add(rtl::Trim(format.substr(mark + 2)));
}

const vcl::TClassInfo& TdlgFind::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TdlgFind>(u"TdlgFind", &vcl::TForm::StaticClass())
            .Method(u"FormShow", &TdlgFind::FormShow)
            .Method(u"FormClose", &TdlgFind::FormClose)
            .Method(u"FormHide", &TdlgFind::FormHide)
            .Method(u"edWhatChange", &TdlgFind::edWhatChange)
            .Method(u"chbCellClick", &TdlgFind::chbCellClick)
            .Method(u"rbDirectionClick", &TdlgFind::rbDirectionClick)
            .Method(u"btnFindClick", &TdlgFind::btnFindClick)
            .Method(u"btnAllClick", &TdlgFind::btnAllClick)
            .Method(u"btnHelpClick", &TdlgFind::btnHelpClick);
    return info;
}

void TdlgFind::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    // The control pointers are null until this point, so no method that touches them may run
    // before construction has finished.
    edWhat = &Part<vcl::TEdit>(*this, u"edWhat");
    lblWith = &Part<vcl::TLabel>(*this, u"lblWith");
    edWith = &Part<vcl::TEdit>(*this, u"edWith");
    chbWord = &Part<vcl::TCheckBox>(*this, u"chbWord");
    chbCell = &Part<vcl::TCheckBox>(*this, u"chbCell");
    chbCase = &Part<vcl::TCheckBox>(*this, u"chbCase");
    chbCyclic = &Part<vcl::TCheckBox>(*this, u"chbCyclic");
    rbUp = &Part<vcl::TRadioButton>(*this, u"rbUp");
    rbDown = &Part<vcl::TRadioButton>(*this, u"rbDown");
    btnFind = &Part<vcl::TButton>(*this, u"btnFind");
    btnAll = &Part<vcl::TButton>(*this, u"btnAll");
    // The forms here are laid out at one scale, so both modes share the created height.
    FHeightReplace = Height();
    FHeightFind = FHeightReplace;
    edWhatChange(edWhat);
}

void TdlgFind::SetText(const UnicodeString& Value) {
    edWhat->SetText(Value);
    edWhatChange(edWhat);
}

// Leaves the replace text and the enabling to others: ExecuteReplace loads the former, and
// SetMode, which must follow, refreshes the latter.
void TdlgFind::LoadControls(const TVFindData& Data) {
    edWhat->SetText(Data.FindText());
    chbWord->SetChecked(Data.WholeWord());
    chbCell->SetChecked(Data.WholeCell());
    chbCase->SetChecked(Data.MatchCase());
    chbCyclic->SetChecked(Data.Cyclic());
    (Data.Up() ? rbUp : rbDown)->SetChecked(true);
    rbDirectionClick(nullptr);
}

// Checking a radio button unchecks its sibling without redrawing either, so both are redrawn
// from their state.
void TdlgFind::rbDirectionClick(rtl::TObject*) {
    for (vcl::TRadioButton* button : {rbUp, rbDown})
        button->SetEnabled(button->Enabled());
}

void TdlgFind::StoreControls() {
    if (!FFindData)
        return;
    FFindData->SetFindText(edWhat->Text());
    // The word box may still be checked while the cell box disables it. Both values are stored,
    // and TVFindData::TestCell gives whole cell precedence.
    FFindData->SetWholeWord(chbWord->Checked());
    FFindData->SetWholeCell(chbCell->Checked());
    FFindData->SetMatchCase(chbCase->Checked());
    FFindData->SetCyclic(chbCyclic->Checked());
    FFindData->SetUp(rbUp->Checked());
    // The cast holds because only ExecuteReplace switches find mode off, and it binds a
    // TVReplaceData first.
    if (!FFindMode)
        static_cast<TVReplaceData*>(FFindData)->SetReplaceText(edWith->Text());
}

void TdlgFind::SetMode(bool Find) {
    FFindMode = Find;
    lblWith->SetVisible(!Find);
    edWith->SetVisible(!Find);
    btnAll->SetVisible(!Find);
    SetCaption(Find ? SFindCaption : SReplaceCaption);
    btnFind->SetCaption(Find ? SFindButton : SStartButton);
    SetHeight(Find ? FHeightFind : FHeightReplace);
    // FFindMode must be set by now, since edWhatChange enables the all button only outside find
    // mode.
    edWhatChange(edWhat);
    chbCellClick(chbCell);
}

bool TdlgFind::ExecuteFind(TVFindData* FindData) {
    FFindData = FindData;
    LoadControls(*FindData);
    SetMode(true);
    return ShowModal() == vcl::mrOk;
}

int TdlgFind::ExecuteReplace(TVReplaceData* ReplaceData) {
    FFindData = ReplaceData;
    LoadControls(*ReplaceData);
    edWith->SetText(ReplaceData->ReplaceText());
    SetMode(false);
    return ShowModal();
}

void TdlgFind::ShowNFMessage(const UnicodeString& AText, const vcl::TFont* AFont) {
    rtl::TStringList lines;
    NotFoundLines(AText, lines);
    vcl::TMsgFont font;
    if (AFont)
        font = vcl::TMsgFont{AFont->Name(), int(AFont->Charset()), AFont->Size()};
    // The three font entries pair with the three lines: only the searched text gets the column's
    // font, and with a null AFont all three are null.
    idiomatix::VShowMsgDlg(lines, {nullptr, AFont ? &font : nullptr, nullptr}, nullptr,
                           vcl::mtInformation, {vcl::mbOK});
}

void TdlgFind::FormShow(rtl::TObject*) {
    if (OnDialogShow)
        OnDialogShow(this);
    // Runs after OnDialogShow, so that text set by that handler is selected too and the first key
    // typed replaces it.
    FocusControl(*edWhat);
    if (auto* edit = qobject_cast<QLineEdit*>(vcl::qt::WidgetOf(*edWhat)))
        edit->selectAll();
}

void TdlgFind::FormClose(rtl::TObject*, vcl::TCloseAction& Action) {
    Action = vcl::caHide;
}

// A modal run ends by hiding the window without asking OnClose, so the hiding tells.
void TdlgFind::FormHide(rtl::TObject*) {
    if (OnDialogClose)
        OnDialogClose(this);
}

void TdlgFind::edWhatChange(rtl::TObject*) {
    const bool hasText = !edWhat->Text().empty();
    btnFind->SetEnabled(hasText);
    btnAll->SetEnabled(hasText && !FFindMode);
}

void TdlgFind::chbCellClick(rtl::TObject*) {
    chbWord->SetEnabled(!chbCell->Checked());
}

void TdlgFind::btnFindClick(rtl::TObject*) {
    StoreControls();
    SetModalResult(vcl::mrOk);
}

void TdlgFind::btnAllClick(rtl::TObject*) {
    StoreControls();
    SetModalResult(vcl::mrAll);
}

void TdlgFind::btnHelpClick(rtl::TObject*) {
    ShowRepositoryHelp(SFindHelpTopic);
}

void RegisterFindWindow() {
    vcl::RegisterStandardClasses();
    vcl::RegisterClass(TdlgFind::StaticClass());
}

namespace {
std::unique_ptr<TdlgFind>& KeptFindDialog() {
    static std::unique_ptr<TdlgFind> dialog;
    return dialog;
}
} // namespace

TdlgFind& FindDialog() {
    auto& dialog = KeptFindDialog();
    if (!dialog) {
        RegisterFindWindow();
        // Created without an owner, so the kept unique_ptr alone controls its lifetime.
        dialog.reset(static_cast<TdlgFind*>(TdlgFind::StaticClass().CreateComponent(nullptr)));
    }
    return *dialog;
}

void FreeFindDialog() {
    // References obtained from FindDialog dangle after this; a later call to FindDialog builds a
    // new dialog.
    KeptFindDialog().reset();
}

} // namespace lexibench
