/*
 * Examines an import source and fills a TImportPreview without changing the project.
 * PreprocessImport resets the result, picks the routine for the source kind and sorts the name
 * lists at the end. Each routine collects owner names in file order and sets Importable only when
 * it has seen enough, so an early return means the file cannot be imported. For the native column,
 * 0, the text, XML and language file routines list only external groups.
 */
#include "editor/core/ImportPreprocess.h"

#include "editor/core/ExchangeCommon.h"
#include "editor/core/Global.h"
#include "editor/core/TmxImport.h"
#include "editor/core/XmlImport.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "runtime/LocLangFile.h"
#include "vprocs/VLocales.h"
#include "vprocs/VStrings.h"

namespace lexibench {

namespace {

// Many entries share one owner, as all properties of a form do, so its name is looked up before it
// is added.
void AddOnce(rtl::TStrings& List, const UnicodeString& Name) {
    if (vprocs::IndexOfString(List, Name) < 0)
        List.Add(Name);
}

UnicodeString AttrText(const pugi::xml_node& Node, const char* Name) {
    // pugixml gives an empty value for a missing attribute, so no separate test is needed.
    return rtl::Utf8ToUnicode(Node.attribute(Name).value());
}

void PreprocessText(const TLEProject& Project, const UnicodeString& FileName, int LangIndex,
                    TImportPreview& Preview) {
    TExchangeProgress progress(true, SPreprocessingFile);
    rtl::TStringList lines;
    LoadTextFileDetectEncoding(FileName, lines,
                               vprocs::GetCodePageByLocale(Project.GetLocale(LangIndex)),
                               Preview.Encoding);
    // An empty file gives an empty first line, which fails the format test below. Pos counts from
    // 1 and gives 0 when nothing is found, so comparing with 1 means "starts with".
    const UnicodeString first = lines.Count() > 0 ? rtl::Trim(lines[0]) : UnicodeString();
    Preview.Names = rtl::Pos(u"PropNames", first) > 0;
    Preview.Ids = rtl::Pos(u"Number", first) > 0;
    if (rtl::Pos(u";Format:", first) != 1 || !(Preview.Names || Preview.Ids))
        return;
    progress.SetMax(lines.Count());
    // 0 stands for properties, 1 for constants and 2 for external items. The value only moves
    // forward, and ";External" is looked for only once ";Constants" has been met.
    int section = 0;
    bool stringIds = false;
    for (int i = 1; i < lines.Count(); ++i) {
        progress.SetPosition(i + 1);
        // Importable is set only after the loop, so a cancelled scan leaves it false, although the
        // lists may already hold names.
        if (progress.CancelPressed())
            return;
        const UnicodeString trimmed = rtl::Trim(lines[i]);
        if (section == 0 && rtl::Pos(u";Constants", trimmed) == 1) {
            section = 1;
            stringIds = rtl::Pos(u"StringIDs", trimmed) > 0;
            continue;
        }
        if (section == 1 && rtl::Pos(u";External", trimmed) == 1) {
            section = 2;
            continue;
        }
        // Without names a line gives no owner to list. The loop still runs, and the file still
        // counts as importable.
        if (!Preview.Names)
            continue;
        UnicodeString rest = lines[i];
        // The leading ID is cut off first, and for constants with string IDs a second field as
        // well, so that rest begins with the name.
        if (Preview.Ids)
            rest = vprocs::GetAfterSep(u":", rest);
        if (section == 1 && stringIds)
            rest = vprocs::GetAfterSep(u":", rest);
        // The inner call drops the text before the dot is looked for, so a dot in the text does no
        // harm: "Form1.Caption:Hello" gives "Form1.Caption", then "Form1".
        const UnicodeString owner = vprocs::GetBeforeSep(u".", vprocs::GetBeforeSep(u":", rest));
        if (section == 2)
            AddOnce(Preview.Groups, owner);
        else if (LangIndex != 0)
            AddOnce(section == 0 ? Preview.Forms : Preview.Units, owner);
    }
    Preview.Importable = true;
}

void PreprocessXml(const UnicodeString& FileName, int LangIndex, TImportPreview& Preview) {
    pugi::xml_document doc;
    LoadImportXml(FileName, doc);
    const pugi::xml_node root = doc.document_element();
    auto fill = [](const pugi::xml_node& Parent, rtl::TStrings& List) {
        for (const pugi::xml_node child : Parent.children())
            if (child.type() == pugi::node_element)
                AddOnce(List, AttrText(child, "name"));
    };
    if (LangIndex != 0) {
        fill(root.child("properties"), Preview.Forms);
        fill(root.child("constants"), Preview.Units);
    }
    fill(root.child("external"), Preview.Groups);
    Preview.Names = Preview.Ids = true;
    // One entry in one section is enough, whatever the column. A missing section is a null node in
    // pugixml, whose first child is null too.
    for (const char* section : {"properties", "constants", "external"})
        if (root.child(section).first_child())
            Preview.Importable = true;
}

void PreprocessLangFile(const UnicodeString& FileName, int LangIndex, TImportPreview& Preview) {
    // The file is loaded into a storage of its own, so the project's items are not touched. A load
    // that fails raises, and the lines that mark the file importable are then not reached.
    idiomatix::TLocStorage storage;
    idiomatix::TLangFile file(FileName, true);
    file.Load(&storage, -1, {});
    if (LangIndex != 0) {
        for (int i = 0; i < storage.Forms().Count(); ++i)
            AddOnce(Preview.Forms, storage.Forms().Items(i)->Name());
        for (int i = 0; i < storage.Units().Count(); ++i)
            AddOnce(Preview.Units, storage.Units().Items(i)->Name());
    }
    for (int i = 0; i < storage.ExtGroups().Count(); ++i)
        AddOnce(Preview.Groups, storage.ExtGroups().Items(i)->Name());
    Preview.Names = Preview.Ids = true;
    Preview.Importable = true;
}

void PreprocessTmx(const TLEProject& Project, const UnicodeString& FileName, int LangIndex,
                   TImportPreview& Preview) {
    pugi::xml_document doc;
    LoadImportXml(FileName, doc);
    CollectTmxLanguages(doc, Preview.Languages);
    for (const pugi::xml_node tu : doc.document_element().child("body").children("tu")) {
        const UnicodeString tuid = AttrText(tu, "tuid");
        UnicodeString after;
        int pos;
        // The marker has 8 characters and Pos counts from 1. In "App.Forms.TMainForm.Caption" pos
        // is 4, so the text from index 11 is "MainForm.Caption" and the form is "MainForm",
        // without the leading T.
        if (vprocs::WholeWordExists(tuid, u"Forms") && (pos = rtl::Pos(u".Forms.T", tuid)) > 0)
            AddOnce(Preview.Forms,
                    vprocs::GetBeforeSep(u".", rtl::Trim(tuid.substr(size_t(pos - 1) + 8))));
        else if (vprocs::WholeWordExists(tuid, u"Strings") &&
                 (pos = rtl::Pos(u".Strings.", tuid)) > 0) {
            after = tuid.substr(size_t(pos - 1) + 9);
            // The unit may end at an underscore or at a dot. The underscore counts only if the
            // project has a unit of that name: "Unit1_SHello" gives "Unit1" when it exists, while
            // "My_Unit.SHello" gives "My_Unit" when there is no unit "My".
            const UnicodeString byUnderscore = vprocs::GetBeforeSep(u"_", after);
            AddOnce(Preview.Units, after.find(u'_') != UnicodeString::npos &&
                                           Project.Units().FindByName(byUnderscore)
                                       ? byUnderscore
                                       : vprocs::GetBeforeSep(u".", after));
        }
    }
    const uint32_t locale = Project.GetLocale(LangIndex);
    // The exact locale is tried first, then its primary language, so a file with general German
    // also serves an Austrian column.
    const bool hasLanguage =
        vprocs::IndexOfString(Preview.Languages, vprocs::LocaleToISOTag(locale)) >= 0 ||
        vprocs::IndexOfString(Preview.Languages,
                              vprocs::LocaleToISOTag(vprocs::GetPrimaryLangID(locale))) >= 0;
    Preview.Names = true;
    Preview.Importable = hasLanguage && (Preview.Forms.Count() > 0 || Preview.Units.Count() > 0);
}

} // namespace

void PreprocessImport(const TLEProject& Project, TImportSource Source,
                      const UnicodeString& FileName, int LangIndex, TImportPreview& Preview) {
    Preview.Importable = false;
    Preview.Forms.Clear();
    Preview.Units.Clear();
    Preview.Groups.Clear();
    if (!rtl::FileExists(FileName))
        return;
    // The text routine shows a progress display of its own that can be cancelled; the other kinds
    // get a plain notice.
    if (Source != isText)
        vprocs::ShowInfo(SPreprocessingFile);
    try {
        if (Source == isText)
            PreprocessText(Project, FileName, LangIndex, Preview);
        else if (Source == isXml)
            PreprocessXml(FileName, LangIndex, Preview);
        else if (Source == isLangFile)
            PreprocessLangFile(FileName, LangIndex, Preview);
        else if (Source == isTmx)
            PreprocessTmx(Project, FileName, LangIndex, Preview);
    } catch (const rtl::Exception&) {
        Preview.Importable = false;
    }
    if (Source != isText)
        vprocs::HideInfo();
    for (rtl::TStringList* list : {&Preview.Forms, &Preview.Units, &Preview.Groups})
        list->Sort();
}

} // namespace lexibench
