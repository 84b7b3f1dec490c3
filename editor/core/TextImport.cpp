/*
 * Writes the lines of an exported text file back into one language column. ImportFromText learns
 * from the first line which fields and which delimiter the rest uses, then walks the remaining
 * lines, switching section at each heading; ParseTextImportLine takes an item line apart, and
 * TTextReader finds its item by full name or by ID and stores the value. Column 0 takes only
 * external items, which may be created there. Values are written as the loop runs, and nothing
 * here takes them back after a cancel or an error.
 */
#include "editor/core/TextImport.h"

#include "editor/core/ExchangeCommon.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "vprocs/VStrings.h"

namespace lexibench {

namespace {

using vprocs::GetAfterSep;
using vprocs::GetBeforeSep;

// The sections in file order. ImportFromText only moves forward through them, one step at a time.
enum TTextSection : uint8_t { tsProperties = 0, tsConstants = 1, tsExternal = 2 };

// What the first line says about the file.
struct TTextFormat {
    bool Names = false;
    bool Ids = false;
    char16_t Delimiter = u',';
};

TTextFormat ReadFormatLine(const rtl::TStrings& Lines) {
    TTextFormat format;
    // A file with no lines yields an empty text, which fails the check below and raises instead of
    // reading a line that is not there.
    const UnicodeString first = Lines.Count() > 0 ? rtl::Trim(Lines[0]) : UnicodeString();
    format.Names = rtl::Pos(u"PropNames", first) > 0;
    format.Ids = rtl::Pos(u"Number", first) > 0;
    if (rtl::Pos(u";Format:", first) != 1 || !(format.Names || format.Ids))
        throw EImportError(SImportWrongFormat);
    format.Delimiter = rtl::Pos(u"TAB", rtl::UpperCase(first)) > 0 ? u'\t' : u',';
    return format;
}

// Name split at the first "."; no "." gives an empty first part and the whole as the rest.
void SplitAtDot(const UnicodeString& Name, UnicodeString& First, UnicodeString& Rest) {
    const size_t dot = Name.find(u'.');
    if (dot == UnicodeString::npos) {
        First.clear();
        Rest = Name;
    } else {
        First = Name.substr(0, dot);
        Rest = Name.substr(dot + 1);
    }
}

// The property that a full name names: "Form.Component.Property", where a component name may
// hold "]" (a collection item) and the property path may hold "." (a nested property).
TLocProperty* FindPropertyByFullName(const TLEProject& Project, const UnicodeString& FullName,
                                     UnicodeString& FormName) {
    // Form1.Grid.Columns[0].Title.Caption leaves Grid.Columns[0].Title.Caption after the form. The
    // last "]" ends the component, so Grid.Columns[0] is tried with Title.Caption and, failing
    // that, Grid.Columns[0].Title with Caption. Without a bracket the first "." divides, and a
    // rest without "." is looked up with an empty component. FormName is set even when nothing is
    // found, as Property tests it either way.
    UnicodeString rest, comp, prop;
    SplitAtDot(FullName, FormName, rest);
    const size_t bracket = rest.rfind(u']');
    const size_t dot = rest.find(u'.');
    if (bracket != UnicodeString::npos) {
        comp = rest.substr(0, bracket + 1);
        prop = bracket + 2 <= rest.size() ? rest.substr(bracket + 2) : UnicodeString();
    } else if (dot != UnicodeString::npos) {
        comp = rest.substr(0, dot);
        prop = rest.substr(dot + 1);
    } else {
        prop = rest;
    }
    TLocProperty* found = Project.FindProperty(FormName, comp, prop);
    const size_t propDot = prop.find(u'.');
    if (!found && propDot != UnicodeString::npos) {
        comp = comp.empty() ? prop.substr(0, propDot) : comp + u"." + prop.substr(0, propDot);
        found = Project.FindProperty(FormName, comp, prop.substr(propDot + 1));
    }
    return found;
}

class TTextReader {
  public:
    TTextReader(TLEProject& Project, const TImportOptions& Options, const TImportNameLists& Names,
                int LangIndex)
        : FProject(Project), FOptions(Options), FNames(Names), FLangIndex(LangIndex) {}

    void Line(TTextSection Section, const TTextImportLine& L, bool HasName) {
        // A line without a name is matched by ID even when names were asked for.
        const bool byNames = FOptions.SyncBy == SyncByNames && HasName;
        if (Section == tsProperties)
            Property(L, byNames);
        else if (Section == tsConstants)
            Constant(L, byNames);
        else
            External(L, byNames);
    }

    bool CreatedItems() const { return FCreatedItems; }

  private:
    // A null item means that the line matched nothing; it is passed over without a message.
    void Write(TLocItem* Item, const UnicodeString& Value) {
        if (Item)
            WriteImportedValue(FProject, *Item, FLangIndex, Value, FOptions.ChangeTranslated);
    }

    void Property(const TTextImportLine& L, bool ByNames) {
        if (FLangIndex == 0)
            return;
        // The Forms list narrows only the match by name; an ID is taken as it is.
        if (!ByNames) {
            const int i = FProject.PropertyList().IndexByID(L.ID);
            Write(i >= 0 ? FProject.PropertyList().Items(i) : nullptr, L.Value);
            return;
        }
        UnicodeString form;
        TLocProperty* item = FindPropertyByFullName(FProject, L.Name, form);
        if (InNameList(FNames.Forms, form))
            Write(item, L.Value);
    }

    void Constant(const TTextImportLine& L, bool ByNames) {
        if (FLangIndex == 0)
            return;
        if (!ByNames) {
            const int i = FProject.ConstantList().IndexByID(L.ID);
            Write(i >= 0 ? FProject.ConstantList().Items(i) : nullptr, L.Value);
            return;
        }
        const UnicodeString unit = GetBeforeSep(u".", L.Name);
        if (InNameList(FNames.Units, unit))
            Write(FProject.FindConstant(unit, GetAfterSep(u".", L.Name)), L.Value);
    }

    void External(const TTextImportLine& L, bool ByNames) {
        const UnicodeString group = GetBeforeSep(u".", L.Name);
        const UnicodeString name = GetAfterSep(u".", L.Name);
        TLocExtItem* item =
            ByNames ? FProject.FindExtItem(group, name) : FProject.FindExtItemByID(L.ID);
        // A line without a name that matches nothing has nothing to create an item from.
        if (!item && FLangIndex == 0 && !L.Name.empty()) {
            // Only column 0 gets here. After a failed ID match the name gets a second chance, so
            // that an item known under another ID is not created twice.
            item = FProject.FindExtItem(group, name);
            if (!item) {
                item = CreateImportedExtItem(FProject, group, name);
                FCreatedItems = true;
            }
        }
        // The Groups list limits only by-name imports into the other columns. In column 0 it does
        // not apply, so it cannot keep an item just created from getting its value.
        if (ByNames && FLangIndex != 0 && !InNameList(FNames.Groups, group))
            return;
        Write(item, L.Value);
    }

    TLEProject& FProject;
    const TImportOptions& FOptions;
    const TImportNameLists& FNames;
    int FLangIndex;
    bool FCreatedItems = false;
};

} // namespace

TTextImportLine ParseTextImportLine(const UnicodeString& Line, bool Ids, bool StringIds, bool Names,
                                    char16_t Delimiter) {
    // With all three flags, 5:65432:MyUnit.SHello:"Hello","World" gives ID 5, drops 65432, takes
    // the name MyUnit.SHello and leaves two pieces that become one value of two lines. Each cut
    // uses up one field, so a flag that disagrees with the file shifts the later fields. An ID
    // that is no number becomes 0.
    TTextImportLine result;
    UnicodeString rest = Line;
    if (Ids) {
        result.ID = rtl::StrToIntDef(GetBeforeSep(u":", rest), 0);
        rest = GetAfterSep(u":", rest);
    }
    if (StringIds)
        rest = GetAfterSep(u":", rest);
    if (Names) {
        result.Name = GetBeforeSep(u":", rest);
        rest = GetAfterSep(u":", rest);
    }
    rtl::TStringList pieces;
    vprocs::ComposeText(rest, Delimiter, u'"', pieces);
    for (int i = 0; i < pieces.Count(); ++i) {
        if (i > 0)
            result.Value += u"\r\n";
        result.Value += pieces[i];
    }
    return result;
}

bool ImportFromText(TLEProject& Project, const rtl::TStrings& Lines, const TImportOptions& Options,
                    const TImportNameLists& Names, int LangIndex, bool OwnProgress) {
    // Read before the progress object is made, so a wrong first line raises before a window can
    // show.
    const TTextFormat format = ReadFormatLine(Lines);
    TExchangeProgress progress(OwnProgress, SImporting);
    progress.SetMax(Lines.Count());
    TTextReader reader(Project, Options, Names, LangIndex);
    TTextSection section = tsProperties;
    bool stringIds = false;
    bool cancelled = false;
    try {
        for (int i = 1; i < Lines.Count(); ++i) {
            progress.SetPosition(i + 1);
            // The assignment is intended: the flag outlives the loop and becomes the result.
            if ((cancelled = progress.CancelPressed()))
                break;
            const UnicodeString line = Lines[i];
            const UnicodeString trimmed = rtl::Trim(line);
            if (section == tsProperties && rtl::Pos(u";Constants", trimmed) == 1) {
                section = tsConstants;
                stringIds = rtl::Pos(u"StringIDs", trimmed) > 0;
                continue;
            }
            if (section == tsConstants && rtl::Pos(u";External", trimmed) == 1) {
                section = tsExternal;
                continue;
            }
            const TTextImportLine parsed =
                ParseTextImportLine(line, format.Ids, section == tsConstants && stringIds,
                                    format.Names, format.Delimiter);
            reader.Line(section, parsed, format.Names && !parsed.Name.empty());
        }
    } catch (const rtl::Exception&) {
        throw EImportError(SImportWrongFormat);
    }
    // Done once after the loop, not per item, and after a cancel too, since items may have been
    // created before it.
    if (reader.CreatedItems())
        RebuildExtItemsList(Project);
    return cancelled;
}

} // namespace lexibench
