/*
 * Turns the repository's records into a TMX or TTABLE document that is held in memory as one
 * string and saved in a single write at the end. Each writer takes its locale list from
 * ExportLocales, starts the text with a head, then hands WalkRecords a visitor that appends one
 * record at a time. The visitor reads whichever record the repository's cursor stands on, so it
 * depends on the walk to move that cursor. The closing tags are added at save time, which a
 * cancelled walk does not reach. FillExportLocales, RepExportAllowed and ConfirmExportFile serve
 * the choices made before a writer runs.
 */
#include "editor/core/RepExportDlg.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <set>

#include "editor/core/DFNUtils.h"
#include "editor/core/ExchangeCommon.h"
#include "editor/core/ExportDlg.h"
#include "editor/core/XmlExport.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "vprocs/VLocales.h"

namespace lexibench {

namespace {

// Content goes in as given, so texts must be escaped by the caller. Escaping here would spoil
// nested elements, whose tags arrive as Content too.
UnicodeString Element(const char16_t* Name, const UnicodeString& Content) {
    return UnicodeString(u"<") + Name + u">" + Content + u"</" + Name + u">";
}

// Walks every record under the progress window; Visit gets each record in turn. The cursor
// comes back to the record that was current.
bool WalkRecords(TVLangRepository& Repository, const std::function<void()>& Visit) {
    TExchangeProgress progress(true, SExportingRepository);
    progress.SetMax(Repository.RecordCount());
    const int remembered = Repository.Bookmark();
    bool cancelled = false;
    int position = 0;
    for (Repository.First(); !Repository.IsEOF(); Repository.Next()) {
        Visit();
        progress.SetPosition(++position);
        // Cancel is looked at after the visit, so the record at hand is already in the caller's
        // text when the walk stops. The caller has to drop that text when it gets false.
        if (progress.CancelPressed()) {
            cancelled = true;
            break;
        }
    }
    if (remembered > 0)
        Repository.SetBookmark(remembered);
    progress.Hide();
    if (cancelled)
        vcl::MessageDlg(SRepExportTerminated, vcl::mtInformation, {vcl::mbOK});
    return !cancelled;
}

void SaveExport(const UnicodeString& FileName, const UnicodeString& Text) {
    const std::string bytes = "\xEF\xBB\xBF" + rtl::UnicodeToUtf8(Text + u"\r\n");
    rtl::WriteFileAtomic(FileName, bytes.data(), bytes.size());
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

bool IsXmlText(std::u16string_view Text) {
    for (size_t i = 0; i < Text.size(); ++i) {
        const char16_t c = Text[i];
        if (c < 0x20 && c != 9 && c != 10 && c != 13)
            return false;
        if (c == 0xFFFE || c == 0xFFFF || IsLowSurrogate(c))
            return false;
        // A high surrogate counts only together with the low one after it: D83D DE00 passes as one
        // character, D83D at the end of the text fails. The extra increment steps over the low
        // half, which the check above would otherwise reject as a stray one.
        if (IsHighSurrogate(c)) {
            if (i + 1 >= Text.size() || !IsLowSurrogate(Text[i + 1]))
                return false;
            ++i;
        }
    }
    return true;
}

void FillExportLocales(const TVLangRepository& Repository, rtl::TStrings& List) {
    List.Clear();
    const vprocs::TVFieldList& fields = Repository.Fields();
    for (int i = 0; i < fields.Count(); ++i)
        if (fields[i]->DataType() != vprocs::dtAutoInc)
            List.AddObject(vprocs::LocaleLangName(fields[i]->Locale()),
                           vprocs::LCIDToObject(fields[i]->Locale()));
}

UnicodeString ExportFileForMode(const UnicodeString& FileName, bool isTMX) {
    return rtl::ChangeFileExt(FileName, isTMX ? u".tmx" : u".xml");
}

bool ConfirmExportFile(const UnicodeString& FileName) {
    if (!rtl::FileExists(FileName))
        return true;
    // No and Cancel have the same effect here: the file stays and the dialog remains open.
    if (vcl::MessageDlg(rtl::Format(SExportFileExists, {FileName}), vcl::mtConfirmation,
                        vcl::mbYesNoCancel) != vcl::mrYes)
        return false;
    if (rtl::DeleteFile(FileName))
        return true;
    vcl::MessageDlg(rtl::Format(SCanNotDeleteFile, {FileName}), vcl::mtError, {vcl::mbOK});
    return false;
}

std::vector<uint32_t> ExportLocales(const TRepExportOptions& Options) {
    // Both writers treat index 0 as the source language, so the base must come first and must not
    // appear again. With base 9 and languages 7, 9, 12 the result is 9, 7, 12.
    std::vector<uint32_t> locales{Options.BaseLocale};
    for (uint32_t l : Options.Languages)
        if (l != Options.BaseLocale)
            locales.push_back(l);
    return locales;
}

bool RepExportAllowed(const UnicodeString& FileName, int LocaleCount,
                      const std::vector<uint32_t>& Checked) {
    if (FileName.empty() || LocaleCount == 0)
        return false;
    const UnicodeString folder = rtl::ExtractFilePath(FileName);
    // A bare name such as "out.xml" has no folder part and passes without the folder check.
    if (!folder.empty() && !rtl::DirectoryExists(folder))
        return false;
    std::set<UnicodeString> pairs;
    // The insert reports false when the pair is already in the set, so two different locales that
    // share one ISO pair disable OK.
    for (uint32_t l : Checked)
        if (!pairs.insert(vprocs::LocaleToISOPair(l)).second)
            return false;
    return true;
}

TRepExportResult ExportToTMX(TVLangRepository& Repository, const TRepExportOptions& Options) {
    const std::vector<uint32_t> locales = ExportLocales(Options);
    std::vector<UnicodeString> tags;
    // The tags run parallel to the locales: tags[i] labels the word read for locales[i], and
    // tags[0] is also the srclang of the header.
    for (uint32_t l : locales)
        tags.push_back(vprocs::LocaleToISOTag(l));
    UnicodeString text =
        UnicodeString(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n") +
        u"<!DOCTYPE tmx SYSTEM \"" + TmxDtdLocation + u"\">\r\n" + u"<tmx version=\"1.4\">\r\n" +
        u"<header creationtool=\"" + TmxCreationTool +
        u"\" segtype=\"sentence\" datatype=\"plaintext\" creationtoolversion=\"" +
        TmxCreationToolVersion + u"\" o-tmf=\"" + TmxOriginalFormat + u"\" adminlang=\"" +
        TmxAdminLang + u"\" srclang=\"" + XmlEscape(tags[0], true) + u"\" />\r\n<body>";
    TRepExportResult result;
    auto visit = [&] {
        // A record without a text in the base locale is skipped and does not count as left out.
        const UnicodeString base = Repository.GetWord(int(locales[0]));
        if (base.empty())
            return;
        // The unit is built apart from the document text, so that it can still be dropped whole
        // after its last word has been checked.
        UnicodeString tu = u"<tu>";
        bool carried = true;
        for (size_t i = 0; i < locales.size(); ++i) {
            const UnicodeString word = i == 0 ? base : Repository.GetWord(int(locales[i]));
            if (word.empty())
                continue;
            // One word that XML cannot hold rejects the whole record, even if its other words are
            // fine. The flag never returns to true within a record.
            carried = carried && IsXmlText(word);
            tu += u"<tuv xml:lang=\"" + XmlEscape(tags[i], true) + u"\"><seg>" +
                  XmlEscape(word, false) + u"</seg></tuv>";
        }
        if (!carried) {
            ++result.LeftOut;
            return;
        }
        text += tu + u"</tu>";
    };
    result.Cancelled = !WalkRecords(Repository, visit);
    if (result.Cancelled)
        return result;
    SaveExport(Options.FileName, text + u"</body></tmx>");
    if (result.LeftOut > 0)
        vcl::MessageDlg(rtl::Format(SRepExportLeftOut, {result.LeftOut}), vcl::mtWarning,
                        {vcl::mbOK});
    return result;
}

TRepExportResult ExportToXML(TVLangRepository& Repository, const TRepExportOptions& Options,
                             vprocs::TDateTime Date) {
    const std::vector<uint32_t> locales = ExportLocales(Options);
    // The string format is applied first and the XML escaping last; the import undoes them in
    // reverse, reading the element's text before it decodes the string.
    auto encode = [&](const UnicodeString& word) {
        return XmlEscape(Options.StrFormat == rsfDFN ? StrToDFN(word) : StrToC(word), false);
    };
    UnicodeString text = u"<?xml version=\"1.0\" encoding=\"utf-8\"?><TTABLE><HEAD>";
    for (size_t i = 0; i < locales.size(); ++i)
        text += Element(i == 0 ? u"BASE-LOCALE" : u"TARGET-LOCALE",
                        XmlEscape(vprocs::LocaleToISOPair(locales[i]), false));
    text += Element(u"REVISION", u"1.0") + u"<DATE FMT=\"y.m.d\">" + ExchangeDateText(Date) +
            u"</DATE>" + Element(u"AUTHOR", XmlExportAuthor) + u"</HEAD>";
    auto visit = [&] {
        UnicodeString entry = Element(u"ORIGINAL", encode(Repository.GetWord(int(locales[0]))));
        // An empty translation still gets its element, because the format ties a string to its
        // locale by position alone. Leaving one out would shift the later translations to the
        // wrong languages when the file is read back.
        for (size_t i = 1; i < locales.size(); ++i)
            entry += Element(u"TRANSLATION", encode(Repository.GetWord(int(locales[i]))));
        text += Element(u"PACKAGE", Element(u"STRING", entry));
    };
    TRepExportResult result;
    result.Cancelled = !WalkRecords(Repository, visit);
    if (!result.Cancelled)
        SaveExport(Options.FileName, text + u"</TTABLE>");
    return result;
}

} // namespace lexibench
