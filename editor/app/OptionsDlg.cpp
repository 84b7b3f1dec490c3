/*
 * Drives the options dialog from creation to OK. FormCreate fills the language list and the
 * library paths, the click handlers then change single controls or the private grid font, and
 * btnOKClick writes the paths back and closes the form. Controls are looked up by component name
 * at each use, so the names here must match the form resource. Two pieces of state live outside
 * the controls: FGridFont, shown through UpdateFontLabel, and FInterfaceLocales, which runs
 * parallel to the language list.
 */
#include "editor/app/OptionsDlg.h"
#include "editor/app/EditorResStrings.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/NumText.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Registry.h"
#include "runtime/LocOnFly.h"

namespace lexibench {

namespace {

// The order is paired by index with the defaults array in btnDefaultColorsClick: active row,
// untranslatable, verified, hidden. Reordering one without the other gives panels the wrong
// colours.
constexpr const char16_t* ColorPanels[] = {u"pnlActiveRowColor", u"pnlUntranslatableColor",
                                           u"pnlVerifiedColor", u"pnlHiddenColor"};

} // namespace

// The strings are the handler names that the form file refers to. A renamed method must keep its
// string or the form file has to change with it.
const vcl::TClassInfo& TdlgOptions::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TdlgOptions>(u"TdlgOptions", &vcl::TForm::StaticClass())
            .Method(u"FormCreate", &TdlgOptions::FormCreate)
            .Method(u"chbAutoTranslateClick", &TdlgOptions::chbAutoTranslateClick)
            .Method(u"btnChangeFontClick", &TdlgOptions::btnChangeFontClick)
            .Method(u"ColorPanelClick", &TdlgOptions::ColorPanelClick)
            .Method(u"btnDefaultColorsClick", &TdlgOptions::btnDefaultColorsClick)
            .Method(u"btnBrowseRepClick", &TdlgOptions::btnBrowseRepClick)
            .Method(u"btnOKClick", &TdlgOptions::btnOKClick);
    return info;
}

TdlgOptions::TdlgOptions(vcl::TComponent* Owner)
    : vcl::TForm(Owner), FGridFont(std::make_unique<vcl::TFont>()) {}

TdlgOptions::~TdlgOptions() = default;

TdlgOptions* TdlgOptions::Create(vcl::TComponent* Owner) {
    auto* form = static_cast<TdlgOptions*>(StaticClass().CreateComponent(Owner));
    TranslateNewForm(*form);
    return form;
}

// Builds a three-line caption with \r as the line break. Bold and italic at size 10 give "10 pt."
// and "[Bold, Italic]"; italic alone gets no comma because styles is still empty, and a plain font
// shows "[]".
UnicodeString TdlgOptions::LabelByFont(const vcl::TFont& AFont) {
    UnicodeString styles;
    if (AFont.Style().Contains(vcl::fsBold))
        styles = u"Bold";
    if (AFont.Style().Contains(vcl::fsItalic))
        styles += UnicodeString(styles.empty() ? u"" : u", ") + u"Italic";
    return AFont.Name() + u"; " + rtl::IntToStr(AFont.Size()) + u" " + ResStr(SPointsText) +
           u"\rStyle: [" + styles + u"]\rCharset: " +
           vcl::IntToIdent(vcl::CharsetIdents, AFont.Charset());
}

void TdlgOptions::UpdateFontLabel() {
    if (auto* label = Control<vcl::TLabel>(u"lblGridFont"))
        label->SetCaption(LabelByFont(*FGridFont));
}

void TdlgOptions::FormCreate(rtl::TObject*) {
    if (auto* languages = Control<vcl::TComboBox>(u"cbInterfaceLanguage")) {
        languages->Items()->Clear();
        // Cleared together with the visible list, since an item index in the combo box is also the
        // index of its locale here.
        FInterfaceLocales.clear();
        // Stays 0 when no listed locale equals the current one, so the first language is then
        // selected. With an empty list the index becomes -1, meaning no selection.
        int current = 0;
        if (idiomatix::IdiomatixOnFly) {
            const idiomatix::TLFInfoList& list = idiomatix::IdiomatixOnFly->LangList();
            for (int i = 0; i < list.Count(); ++i) {
                languages->Items()->Add(list.Items(i)->EnglishName);
                FInterfaceLocales.push_back(list.Items(i)->Locale);
                if (list.Items(i)->Locale == idiomatix::IdiomatixOnFly->CurrentLocale)
                    current = i;
            }
        }
        languages->SetItemIndex(languages->Items()->Count() > 0 ? current : -1);
    }
    if (auto* memo = Control<vcl::TMemo>(u"mmLibraryPaths")) {
        memo->Lines()->Clear();
        UnicodeString path;
        // If reading the path throws, path stays empty, the memo is left blank and the dialog
        // still opens.
        try {
            path = GetLibraryPath();
        } catch (const std::exception&) {
        }
        // Splits at semicolons, one memo line per part. For "a;b" the first pass finds end 1 and
        // adds "a", the second starts at 2, finds no separator, adds "b" and stops. For "a;" start
        // becomes 2, equal to the size, which substr accepts, so a blank last line is added. An
        // empty path adds no line.
        size_t start = 0;
        while (start <= path.size() && !path.empty()) {
            const size_t end = path.find(u';', start);
            memo->Lines()->Add(path.substr(start, end == UnicodeString::npos ? end : end - start));
            if (end == UnicodeString::npos)
                break;
            start = end + 1;
        }
    }
    UpdateFontLabel();
}

// The replace-table option has meaning just while automatic translation is on, so its enabled
// state follows that box. Its check mark is left as it was.
void TdlgOptions::chbAutoTranslateClick(rtl::TObject*) {
    Check(u"chbUseReplaceTb")->SetEnabled(Check(u"chbAutoTranslate")->Checked());
}

void TdlgOptions::btnChangeFontClick(rtl::TObject*) {
    vcl::TFontDialog dialog(nullptr);
    dialog.SetOptions({vcl::fdEffects, vcl::fdForceFontExist});
    dialog.SetFont(FGridFont.get());
    if (dialog.Execute()) {
        // Copies into the existing font object instead of replacing it, so a pointer obtained from
        // GridFont() stays valid. Cancelling skips both the copy and the label update.
        FGridFont->Assign(*dialog.Font());
        UpdateFontLabel();
    }
}

// One handler serves several panels and tells them apart by Sender. A sender that is null or not a
// panel is ignored.
void TdlgOptions::ColorPanelClick(rtl::TObject* Sender) {
    auto* panel = dynamic_cast<vcl::TPanel*>(Sender);
    if (!panel)
        return;
    vcl::TColorDialog dialog(nullptr);
    dialog.SetOptions({vcl::cdFullOpen});
    dialog.SetColor(panel->Color());
    if (dialog.Execute())
        panel->SetColor(dialog.Color());
}

void TdlgOptions::btnDefaultColorsClick(rtl::TObject*) {
    const TColor defaults[] = {DefaultActiveRowColor, DefaultUntranslatableColor,
                               DefaultVerifiedColor, DefaultHiddenColor};
    // The bound 4 must match the length of both ColorPanels and defaults.
    for (int i = 0; i < 4; ++i)
        ColorPanel(ColorPanels[i])->SetColor(defaults[i]);
}

void TdlgOptions::btnBrowseRepClick(rtl::TObject*) {
    const UnicodeString current = Edit(u"edRepPath")->Text();
    vcl::TOpenDialog dialog(nullptr);
    dialog.SetTitle(ResStr(SBrowseForRepository));
    dialog.SetFilter(SRepositoryFilter);
    dialog.SetDefaultExt(SRepositoryDefaultExt);
    // ofCreatePrompt lets the user name a repository that does not exist yet, after a
    // confirmation.
    dialog.SetOptions({vcl::ofHideReadOnly, vcl::ofCreatePrompt, vcl::ofEnableSizing});
    dialog.SetInitialDir(rtl::ExtractFileDir(current));
    dialog.SetFileName(current);
    if (dialog.Execute())
        Edit(u"edRepPath")->SetText(dialog.FileName());
}

// Joins the memo lines with semicolons, the reverse of the split in FormCreate: lines "a" and "b"
// become "a;b". The separator is put before each line but the first, so none trails at the end.
void TdlgOptions::btnOKClick(rtl::TObject*) {
    if (auto* memo = Control<vcl::TMemo>(u"mmLibraryPaths")) {
        UnicodeString joined;
        for (int i = 0; i < memo->Lines()->Count(); ++i)
            joined += UnicodeString(i > 0 ? u";" : u"") + memo->Lines()->Strings(i);
        win::TRegistry registry;
        // The second argument allows the key to be created when it does not exist yet.
        if (registry.OpenKey(EditorRegKey, true))
            registry.WriteString(SLibraryPathValue, joined);
    }
    SetModalResult(vcl::mrOk);
}

} // namespace lexibench
