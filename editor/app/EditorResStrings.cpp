/*
 * Keeps a table that gives the editor's texts their unit and name, and uses it to translate a text
 * found by its content. ResStr looks the text up here and asks the on-the-fly switcher for it;
 * TranslateNewForm has the switcher work through a whole form. When no language is loaded, ResStr
 * answers the built-in text and TranslateNewForm leaves the form alone.
 */
#include "editor/app/EditorResStrings.h"

#include "editor/app/About.h"
#include "editor/app/EditorCmdLine.h"
#include "editor/app/Lgedmain.h"
#include "editor/app/OptionsDlg.h"
#include "runtime/LocOnFly.h"

namespace lexibench {

const std::vector<TEditorResString>& EditorResStrings() {
    static const std::vector<TEditorResString> strings = {
        {u"EditorCmdLine", u"SCreatingLangFile", SCreatingLangFile},
        {u"Lgedmain", u"SCanNotCreateDirectory", SCanNotCreateDirectory},
        {u"Lgedmain", u"SErrorCaption", SErrorCaption},
        {u"Lgedmain", u"SLibraryReopen", SLibraryReopen},
        {u"Lgedmain", u"SPropertiesCaption", SPropertiesCaption},
        {u"Lgedmain", u"SConstantsCaption", SConstantsCaption},
        {u"Lgedmain", u"SExternalCaption", SExternalCaption},
        {u"Lgedmain", u"SNativeCaption", SNativeCaption},
        {u"Lgedmain", u"SModifiedMark", SModifiedMark},
        {u"Lgedmain", u"SNoLanguagesToOpen", SNoLanguagesToOpen},
        {u"Lgedmain", u"SNativeModified", SNativeModified},
        {u"About", u"SVersionText", SVersionText},
        {u"OptionsDlg", u"SPointsText", SPointsText},
        {u"OptionsDlg", u"SBrowseForRepository", SBrowseForRepository},
    };
    return strings;
}

void TranslateNewForm(vcl::TComponent& Form) {
    idiomatix::TVIdiomatixOnFly* onFly = idiomatix::IdiomatixOnFly;
    if (!onFly || !onFly->Initialized || onFly->CurrentLocale == 0 ||
        onFly->CurrentLocale == onFly->NativeLocale())
        return;
    try {
        onFly->ProcessContainer(&Form);
    } catch (const std::exception&) {
        // The window keeps its built-in texts.
    }
}

UnicodeString ResStr(const char16_t* Text) {
    idiomatix::TVIdiomatixOnFly* onFly = idiomatix::IdiomatixOnFly;
    if (!onFly || !onFly->Initialized)
        return Text;
    for (const TEditorResString& entry : EditorResStrings()) {
        // The characters are compared, not the pointers, so a caller's own copy of a text is
        // found; of two rows with equal text the first one decides.
        if (std::u16string_view(entry.Text) != Text)
            continue;
        try {
            // The key joins unit and name with a dot, as in About.SVersionText.
            const UnicodeString translated =
                onFly->GetTranslatedRS(UnicodeString(entry.Unit) + u"." + entry.Name);
            return translated.empty() ? UnicodeString(Text) : translated;
        } catch (const std::exception&) {
            return Text;
        }
    }
    return Text;
}

} // namespace lexibench
