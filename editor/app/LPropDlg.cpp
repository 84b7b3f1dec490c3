/*
 * Runs the modal form that gathers the properties of a new language or of one already in the list.
 * Init records which case applies and fills the controls; the change handlers then keep the fields
 * in step with the chosen locale and end in Validate, which sets whether OK is enabled. FLangFile
 * is null for a new language, so code that reads it must test FIsNew first. EditLanguageProperties
 * ties this together: it creates the form, calls Init, shows it and copies the control values out
 * while the form still exists.
 */
#include "editor/app/LPropDlg.h"

#include <memory>

#include "editor/app/DialogParts.h"
#include "editor/app/LangDlg.h"
#include "editor/app/RepDialogs.h"
#include "editor/app/RepLangPropDlg.h"
#include "editor/core/Global.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/win/Locale.h"
#include "vprocs/VLocales.h"
#include "vprocs/gui/VControlAdapters.h"
#include "vprocs/gui/vstrgrid.h"

namespace lexibench {

using idiomatix::TLangFile;
using idiomatix::TLangFileList;

namespace {

constexpr const char16_t* LangFileSuffix = u".lng";
constexpr size_t MaxExtLength = 3;
// A tree node with child nodes takes just this many letters of the abbreviation, so DEU becomes
// DE.
constexpr size_t PrimaryExtLength = 2;

// Keeps the text before the first parenthesis and trims the space in front of it: German (Germany)
// becomes German. A name without a parenthesis comes back unchanged.
UnicodeString CutBeforeParen(const UnicodeString& Name) {
    const size_t paren = Name.find(u'(');
    return paren == UnicodeString::npos ? Name : rtl::TrimRight(Name.substr(0, paren));
}

// True when no bit above the low eight is set: 0x07 passes, 0x0407 does not, and 0 passes too.
bool IsPrimaryLanguageID(uint32_t Locale) {
    return Locale == (Locale & 0xFF);
}

// The language part of the user's default locale.
uint32_t UserDefaultLanguage() {
    // An LCID carries the language identifier in its low 16 bits and the sort order above them, so
    // 0x00010407 is reduced to 0x0407.
    return win::GetUserDefaultLCID() & 0xFFFF;
}

// A read-only edit still takes the focus and lets its text be copied, so the face color is what
// shows that typing has no effect.
void MakeReadOnly(vcl::TEdit& Edit) {
    Edit.SetReadOnly(true);
    Edit.SetColor(vcl::clBtnFace);
}

} // namespace

UnicodeString LangFileExt(const UnicodeString& FileName) {
    UnicodeString name = rtl::ExtractFileName(FileName);
    const size_t suffix = std::u16string_view(LangFileSuffix).size();
    // The size test has to come first, because the subtraction would wrap around for a name
    // shorter than the suffix. Case is ignored, so Demo.DEU.LNG is cut as well.
    if (name.size() >= suffix && rtl::SameText(name.substr(name.size() - suffix), LangFileSuffix))
        name.resize(name.size() - suffix);
    const UnicodeString ext = rtl::ExtractFileExt(name);
    // The extension still has its leading dot, hence the start at 1: Demo.DEUX is left of
    // Demo.DEUX.lng, its extension is .DEUX, and the result is DEU. Demo.lng leaves Demo, which
    // has no extension.
    return ext.empty() ? UnicodeString() : ext.substr(1, MaxExtLength);
}

bool LangPropsComplete(bool NodeSelected, const UnicodeString& EngName, const UnicodeString& Ext,
                       const UnicodeString& OwnExt, const rtl::TStrings& OtherExts) {
    if (!NodeSelected || Ext.empty() || EngName.empty())
        return false;
    // The shown file's own abbreviation is accepted before the others are searched, so it passes
    // even if another entry has it too. An empty OwnExt cannot match here, since an empty Ext was
    // refused above.
    if (rtl::SameText(Ext, OwnExt))
        return true;
    for (int i = 0; i < OtherExts.Count(); ++i)
        if (rtl::SameText(Ext, OtherExts.Get(i)))
            return false;
    return true;
}

UnicodeString AsciiOnly(const UnicodeString& Text, bool& Removed) {
    UnicodeString ascii;
    for (char16_t c : Text)
        if (c < 128)
            ascii += c;
    // Characters are dropped but never replaced, so a shorter copy proves a removal: Müller gives
    // Mller and true.
    Removed = ascii.size() != Text.size();
    return ascii;
}

const vcl::TClassInfo& TdlgLanguageProperties::StaticClass() {
    // The handlers are registered as pairs of text name and method pointer. The compiler checks
    // just the pointer, so a misspelt name still builds.
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TdlgLanguageProperties>(u"TdlgLanguageProperties",
                                                   &vcl::TForm::StaticClass())
            .Method(u"FormShow", &TdlgLanguageProperties::FormShow)
            .Method(u"tvLangChange", &TdlgLanguageProperties::tvLangChange)
            .Method(u"tvLangChanging", &TdlgLanguageProperties::tvLangChanging)
            .Method(u"edEngNameChange", &TdlgLanguageProperties::edEngNameChange)
            .Method(u"edEngNameKeyPress", &TdlgLanguageProperties::edEngNameKeyPress)
            .Method(u"btnHelpClick", &TdlgLanguageProperties::btnHelpClick);
    return info;
}

TdlgLanguageProperties* TdlgLanguageProperties::Create(vcl::TComponent* Owner) {
    return static_cast<TdlgLanguageProperties*>(StaticClass().CreateComponent(Owner));
}

// Finds the controls by name once the base class has done its part. Init and the handlers use
// these pointers without a null test, so the names must agree with those on the form.
void TdlgLanguageProperties::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    cbBasedOn = BindControl<vcl::TComboBox>(*this, u"cbBasedOn");
    tvLang = BindControl<vcl::TTreeView>(*this, u"tvLang");
    edEngName = BindControl<vcl::TEdit>(*this, u"edEngName");
    edLocalName = BindControl<vcl::TEdit>(*this, u"edLocalName");
    edExt = BindControl<vcl::TEdit>(*this, u"edExt");
    lbLCIDvalue = BindControl<vcl::TLabel>(*this, u"lbLCIDvalue");
    lblVersion = BindControl<vcl::TLabel>(*this, u"lblVersion");
    chbUntranslatedAsNative = BindControl<vcl::TCheckBox>(*this, u"chbUntranslatedAsNative");
    chbAutoTranslate = BindControl<vcl::TCheckBox>(*this, u"chbAutoTranslate");
    btnOK = BindControl<vcl::TButton>(*this, u"btnOK");
}

// Must run before the form is shown. The fields are set first because the filling steps below read
// them. A missing list or an index past the end raises an exception before any control is filled,
// while a negative index works even without a list.
void TdlgLanguageProperties::Init(TLangFileList* ALangList, int AIndex) {
    FLangList = ALangList;
    FIndex = AIndex;
    FIsNew = AIndex < 0;
    FLangFile = nullptr;
    FLangExt.clear();
    if (FIsNew) {
        SetCaption(SCreateNewLanguage);
    } else {
        if (!ALangList || AIndex >= ALangList->Count())
            throw rtl::Exception(SInvalidIndex);
        SetCaption(SLanguageProperties);
        FLangFile = ALangList->Items(AIndex);
        FLangExt = LangFileExt(FLangFile->FileName());
    }
    FillBasedOn();
    vprocs::FillLocaleTreeView(*tvLang);
    // The tree must be filled before a locale can be searched in it. ShowFileProperties comes
    // after the selection, so that the file's names replace those tvLangChange may have taken from
    // the locale.
    SelectLocale(FIsNew ? UserDefaultLanguage() : FLangFile->Locale());
    if (!FIsNew)
        ShowFileProperties();
    // The attribute has the opposite sense of the box: a set bit means no tick. A new language
    // starts ticked, and testing FIsNew first keeps the null FLangFile from being read.
    chbUntranslatedAsNative->SetChecked(FIsNew ||
                                        !FLangFile->GetAttribute(LangAttrUntranslatedNotNative));
    Validate();
}

// Each item carries its locale in the object slot, where BasedOnLocale reads it back. A new
// language can choose the native entry, listed first, or another file of the list; an existing one
// shows just the language it was based on, or nothing when that id is 0.
void TdlgLanguageProperties::FillBasedOn() {
    rtl::TStringList items;
    if (FIsNew) {
        const TLangFile* native = FLangList ? FLangList->GetNativeItem() : nullptr;
        items.AddObject(SNativeLanguage, vprocs::LCIDToObject(native ? native->Locale() : 0));
        for (int i = 0; FLangList && i < FLangList->Count(); ++i) {
            const TLangFile* file = FLangList->Items(i);
            if (file != native)
                items.AddObject(file->LangEnglishName(), vprocs::LCIDToObject(file->Locale()));
        }
    } else if (const uint32_t basedOn = FLangFile->BasedOnLangID()) {
        UnicodeString name = vprocs::LocaleInfo(basedOn, win::LOCALE_SLANGUAGE);
        // For an id with no country part, such as 0x07, a country in parentheses would say more
        // than the id does.
        if (IsPrimaryLanguageID(basedOn))
            name = CutBeforeParen(name);
        items.AddObject(name, vprocs::LCIDToObject(basedOn));
    }
    cbBasedOn->Items()->Assign(items);
    cbBasedOn->SetItemIndex(items.Count() > 0 ? 0 : -1);
    cbBasedOn->SetEnabled(FIsNew || items.Count() > 0);
    if (!FIsNew)
        cbBasedOn->SetColor(vcl::clBtnFace);
}

void TdlgLanguageProperties::SelectLocale(uint32_t Locale) {
    vcl::TTreeNodes& nodes = *tvLang->Items();
    vcl::TTreeNode* chosen = nullptr;
    for (int i = 0; i < nodes.Count() && !chosen; ++i)
        if (vprocs::LocaleOfNode(*nodes.Item(i)) == Locale)
            chosen = nodes.Item(i);
    // Without a match the first node is taken, so something is selected unless the tree is empty.
    tvLang->SetSelected(chosen ? chosen : nodes.GetFirstNode());
}

void TdlgLanguageProperties::ShowFileProperties() {
    if (vcl::TTreeNode* selected = tvLang->Selected())
        selected->MakeVisible();
    edEngName->SetText(FLangFile->LangEnglishName());
    edLocalName->SetText(FLangFile->LangLocalizedName());
    edExt->SetText(FLangExt);
    MakeReadOnly(*edExt);
    lbLCIDvalue->SetCaption(rtl::UIntToStr(FLangFile->Locale()));
    if (IsNativeOrReadOnly()) {
        MakeReadOnly(*edEngName);
        MakeReadOnly(*edLocalName);
        SetCaption(Caption() + SReadOnlySuffix);
    }
    // Version 2 with build 15 is shown as Version: 2.15.
    lblVersion->SetCaption(UnicodeString(SVersionLabel) + u" " +
                           rtl::IntToStr(FLangFile->Version()) + u"." +
                           rtl::UIntToStr(FLangFile->Build()));
}

bool TdlgLanguageProperties::IsNativeOrReadOnly() const {
    // The entry at index 0 counts as locked whatever its file allows. FIsNew is tested first
    // because a new language has no FLangFile to ask.
    return !FIsNew && (FIndex == 0 || FLangFile->ReadOnly());
}

void TdlgLanguageProperties::Validate() {
    bool ok = true;
    if (!IsNativeOrReadOnly()) {
        rtl::TStringList others;
        // The shown file is left out by its index. A new language has a negative FIndex, so the
        // whole list is compared.
        for (int i = 0; FLangList && i < FLangList->Count(); ++i)
            if (i != FIndex)
                others.Add(LangFileExt(FLangList->Items(i)->FileName()));
        ok = LangPropsComplete(tvLang->Selected() != nullptr, edEngName->Text(), edExt->Text(),
                               FLangExt, others);
        lblVersion->SetVisible(!FIsNew);
    }
    btnOK->SetEnabled(ok);
    chbUntranslatedAsNative->SetVisible(FIsNew || FIndex != 0);
    chbAutoTranslate->SetVisible(FIsNew && !EditorOptions.RepAutoTranslate &&
                                 !EditorOptions.GoogleKey.empty());
}

uint32_t TdlgLanguageProperties::SelectedLocale() const {
    const vcl::TTreeNode* node = tvLang->Selected();
    return node ? vprocs::LocaleOfNode(*node) : 0;
}

uint32_t TdlgLanguageProperties::BasedOnLocale() const {
    const int index = cbBasedOn->ItemIndex();
    if (index < 0 || index >= cbBasedOn->Items()->Count())
        return 0;
    return vprocs::ObjectToLCID(cbBasedOn->Items()->Objects(index));
}

void TdlgLanguageProperties::FormShow(rtl::TObject*) {
    if (FIsNew)
        return;
    // Index 0 has locked name fields, so the focus goes straight to OK.
    if (FIndex == 0)
        FocusControl(*btnOK);
    else
        FocusControl(*edEngName);
}

void TdlgLanguageProperties::tvLangChange(rtl::TObject*, vcl::TTreeNode* Node) {
    if (Node) {
        const uint32_t locale = vprocs::LocaleOfNode(*Node);
        // A node with children stands for a language as a whole, so it gets a name without the
        // country and the short abbreviation.
        const bool primary = Node->HasChildren();
        try {
            UnicodeString engName = vprocs::LocaleEngName(locale);
            edEngName->SetText(primary ? CutBeforeParen(engName) : engName);
            edLocalName->SetText(vprocs::LocaleInfo(locale, win::LOCALE_SNATIVELANGNAME));
            edLocalName->Font()->SetCharset(vcl::TFontCharset(vprocs::GetCharSetByLocale(locale)));
            // The abbreviation follows the tree just for a new language; an existing file's is
            // taken from its name.
            if (FIsNew) {
                const UnicodeString ext =
                    rtl::UpperCase(vprocs::LocaleInfo(locale, win::LOCALE_SABBREVLANGNAME));
                edExt->SetText(primary ? ext.substr(0, PrimaryExtLength) : ext);
            }
        } catch (const vprocs::ELocalesError&) {
        }
        // Also reached when a locale lookup failed: fields set before the failure keep their new
        // text, the rest their old one, and the number still matches the selected node.
        lbLCIDvalue->SetCaption(rtl::UIntToStr(locale));
    }
    Validate();
}

// An open language keeps its own locale once its node is selected.
void TdlgLanguageProperties::tvLangChanging(rtl::TObject*, vcl::TTreeNode*, bool& AllowChange) {
    const vcl::TTreeNode* current = tvLang->Selected();
    // The node being left is tested, not the one being entered. If SelectLocale had to fall back
    // to another node, the user can still move until the file's own locale is reached.
    if (!FIsNew && current && vprocs::LocaleOfNode(*current) == FLangFile->Locale())
        AllowChange = false;
}

// A pasted name can bring what typing refuses: it is cut back to ASCII the same way.
void TdlgLanguageProperties::edEngNameChange(rtl::TObject*) {
    bool removed = false;
    const UnicodeString ascii = AsciiOnly(edEngName->Text(), removed);
    if (removed) {
        vprocs::MessageBeep();
        // Setting the text can raise this event again; the second pass finds nothing to remove, so
        // it ends there.
        edEngName->SetText(ascii);
    }
    Validate();
}

void TdlgLanguageProperties::edEngNameKeyPress(rtl::TObject*, char16_t& Key) {
    if (Key >= 128) {
        vprocs::MessageBeep();
        // A key set to 0 is dropped by the edit.
        Key = 0;
    }
}

void TdlgLanguageProperties::btnHelpClick(rtl::TObject*) {
    ShowRepositoryHelp(LangFilesHelpTopic);
}

bool EditLanguageProperties(TLangFileList& LangList, int Index, TLanguageProperties& Result) {
    // The form has no owner component, so the unique_ptr is what frees it, on either return.
    std::unique_ptr<TdlgLanguageProperties> dialog(TdlgLanguageProperties::Create(nullptr));
    dialog->Init(&LangList, Index);
    if (!dialog->Execute())
        return false;
    Result.Locale = dialog->SelectedLocale();
    Result.EngName = dialog->edEngName->Text();
    Result.LocalName = dialog->edLocalName->Text();
    Result.Ext = dialog->edExt->Text();
    Result.BasedOnLocale = dialog->BasedOnLocale();
    Result.UntranslatedAsNative = dialog->chbUntranslatedAsNative->Checked();
    // A hidden box may still carry a tick, so it counts just when Validate had made it visible.
    Result.AutoTranslate =
        dialog->chbAutoTranslate->Visible() && dialog->chbAutoTranslate->Checked();
    return true;
}

} // namespace lexibench
