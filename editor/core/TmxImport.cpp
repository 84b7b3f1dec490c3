/*
 * Brings translations from a TMX document into one column of the project. ImportFromTmx first
 * settles which language tag of the file serves the column, then goes through the children of
 * body: ParseTuid turns a tuid into a form or unit name plus a path, the name lists admit or
 * reject it, and FindEntryItem looks up the property or constant that gets the segment text. A
 * missing language or body raises before the loop, whereas errors inside it end in a message box.
 */
#include "editor/core/TmxImport.h"

#include <algorithm>

#include "editor/core/ExchangeCommon.h"
#include "editor/core/XmlImport.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "vprocs/VLocales.h"
#include "vprocs/VStrings.h"

namespace lexibench {

namespace {

// The "T" belongs to the marker, so App.Forms.TMainForm.Label1.Caption leaves
// MainForm.Label1.Caption.
constexpr const char16_t* FormsMarker = u".Forms.T";
constexpr const char16_t* StringsMarker = u".Strings.";

UnicodeString AttrText(const pugi::xml_node& Node, const char* Name) {
    return rtl::Utf8ToUnicode(Node.attribute(Name).value());
}

// The text after Marker in S; false when S does not hold it.
bool TextAfter(const UnicodeString& S, const char16_t* Marker, UnicodeString& After) {
    const int pos = rtl::Pos(Marker, S);
    if (pos == 0)
        return false;
    // Pos counts from 1. In App.Strings.Unit1_SHello the marker ".Strings." is found at 4, so the
    // text starts at offset 3 + 9 = 12, with Unit1_SHello.
    After = S.substr(size_t(pos - 1) + std::char_traits<char16_t>::length(Marker));
    return true;
}

// Splits at the first Sep; false when there is none.
bool SplitAt(const UnicodeString& S, char16_t Sep, UnicodeString& Before, UnicodeString& After) {
    const size_t at = S.find(Sep);
    if (at == UnicodeString::npos)
        return false;
    Before = S.substr(0, at);
    After = S.substr(at + 1);
    return true;
}

// What a tuid names.
struct TTmxEntry {
    enum TKind : uint8_t { ekNone = 0, ekForm = 1, ekString = 2 } Kind = ekNone;
    UnicodeString Owner; // the form or the unit
    UnicodeString Path;  // the property path or the constant name
};

TTmxEntry ParseTuid(const TLEProject& Project, const UnicodeString& Tuid) {
    TTmxEntry entry;
    UnicodeString after;
    if (vprocs::WholeWordExists(Tuid, u"Forms")) {
        if (TextAfter(Tuid, FormsMarker, after) &&
            SplitAt(rtl::Trim(after), u'.', entry.Owner, entry.Path))
            entry.Kind = TTmxEntry::ekForm;
    } else if (vprocs::WholeWordExists(Tuid, u"Strings") && TextAfter(Tuid, StringsMarker, after)) {
        // "Unit_Name" unless the project has no such unit; then "Unit.Name".
        const bool underscore = SplitAt(after, u'_', entry.Owner, entry.Path) &&
                                Project.Units().FindByName(entry.Owner);
        // My_Unit.SHello first splits into My and Unit.SHello. If the project has no unit My, the
        // split at "." overwrites both parts with My_Unit and SHello. When that fails too, Kind
        // stays ekNone, whatever the parts hold.
        if (underscore || SplitAt(after, u'.', entry.Owner, entry.Path))
            entry.Kind = TTmxEntry::ekString;
    }
    return entry;
}

// The language tag of the target column that the file holds: its full tag, else its primary
// language's; empty when it holds neither.
UnicodeString TargetTag(const pugi::xml_document& Doc, uint32_t Locale) {
    rtl::TStringList languages;
    CollectTmxLanguages(Doc, languages);
    // The tag chosen here is later compared as a whole, so for a de-AT column only entries tagged
    // de-AT, or else plain de, will do; de-DE is not taken.
    for (const UnicodeString& tag :
         {vprocs::LocaleToISOTag(Locale), vprocs::LocaleToISOTag(vprocs::GetPrimaryLangID(Locale))})
        if (!tag.empty() && vprocs::IndexOfString(languages, tag) >= 0)
            return tag;
    return {};
}

TLocItem* FindEntryItem(const TLEProject& Project, const TTmxEntry& Entry) {
    if (Entry.Kind == TTmxEntry::ekString)
        return Project.FindConstant(Entry.Owner, Entry.Path);
    // A property found with an empty component goes before one of a component: Label1.Caption is
    // first looked up whole, then as Caption of Label1. An ekNone entry must not get here;
    // ImportFromTmx drops it before.
    if (TLocProperty* own = Project.FindProperty(Entry.Owner, u"", Entry.Path))
        return own;
    UnicodeString comp, prop;
    if (!SplitAt(Entry.Path, u'.', comp, prop))
        return nullptr;
    return Project.FindProperty(Entry.Owner, comp, prop);
}

} // namespace

void CollectTmxLanguages(const pugi::xml_document& Doc, rtl::TStrings& Languages) {
    Languages.Clear();
    // A null pugixml node has no children, so a document without a root or body gives an empty
    // list.
    const pugi::xml_node body = Doc.document_element().child("body");
    for (const pugi::xml_node tu : body.children("tu"))
        for (const pugi::xml_node tuv : tu.children("tuv")) {
            const UnicodeString tag = AttrText(tuv, "xml:lang");
            const uint32_t locale = vprocs::ISOTagToLocale(tag);
            if (locale != 0 && vprocs::IndexOfString(Languages, tag) < 0)
                Languages.AddObject(tag, vprocs::LCIDToObject(locale));
        }
}

bool ImportFromTmx(TLEProject& Project, const pugi::xml_document& Doc, bool ChangeTranslated,
                   const TImportNameLists& Names, int LangIndex, bool OwnProgress) {
    const UnicodeString tag = TargetTag(Doc, Project.GetLocale(LangIndex));
    const pugi::xml_node body = Doc.document_element().child("body");
    if (tag.empty() || !body)
        throw EImportError(SImportWrongFormat);
    TExchangeProgress progress(OwnProgress, SImporting);
    // Counts all children of body, not just tu, because the loop advances the position for each.
    progress.SetMax(int(std::distance(body.begin(), body.end())));
    int position = 0;
    try {
        for (const pugi::xml_node tu : body.children()) {
            progress.SetPosition(++position);
            if (progress.CancelPressed())
                break;
            if (LangIndex == 0 || std::string_view(tu.name()) != "tu")
                continue;
            const TTmxEntry entry = ParseTuid(Project, AttrText(tu, "tuid"));
            const rtl::TStrings* list = entry.Kind == TTmxEntry::ekForm ? Names.Forms : Names.Units;
            if (entry.Kind == TTmxEntry::ekNone || !InNameList(list, entry.Owner))
                continue;
            for (const pugi::xml_node tuv : tu.children("tuv")) {
                if (!rtl::SameText(AttrText(tuv, "xml:lang"), tag))
                    continue;
                const UnicodeString value =
                    vprocs::NormalizeLineBreaks(ElementText(tuv.child("seg")));
                if (TLocItem* item = FindEntryItem(Project, entry))
                    WriteImportedValue(Project, *item, LangIndex, value, ChangeTranslated);
            }
        }
    } catch (const rtl::Exception& e) {
        // The window goes before the box appears. The false result only says that nobody
        // cancelled; entries handled before the error are not undone.
        progress.Hide();
        vcl::MessageDlg(e.Message(), vcl::mtError, {vcl::mbOK});
        return false;
    }
    // Asked again, since the break leaves no flag behind, and before the window is hidden.
    const bool cancelled = progress.CancelPressed();
    progress.Hide();
    if (cancelled)
        vcl::MessageDlg(SImportTerminated, vcl::mtInformation, {vcl::mbOK});
    return cancelled;
}

} // namespace lexibench
