/*
 * Turns the selected items of three flat lists into delimited text, one line per item, and
 * replaces the target file in a single write at the end. ExportToText sends properties, constants
 * and external items in that order through ExportItems, which filters each item, has TextItemLine
 * build its text and hands it to TTextOutput for encoding. The three passes share one progress
 * range, one byte buffer and one count of lossy values. The section headings have to keep their
 * order, because the importer moves from section to section by them.
 */
#include "editor/core/TextExport.h"

#include <string>

#include "editor/core/ExchangeCommon.h"
#include "editor/core/Global.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "vprocs/VLocales.h"
#include "vprocs/VStrings.h"

namespace lexibench {

namespace {

using idiomatix::LOC_ATTR_UNTRANSLATABLE;
using idiomatix::NAME_DIVIDER;

constexpr const char16_t* LineBreak = u"\r\n";

// Any name other than "Comma", in whatever letter case, selects the tab. The importer takes the
// tab only when it finds "TAB" in the format line, so the option's name has to contain it.
char16_t DelimiterChar(const UnicodeString& Delimiter) {
    return rtl::SameText(Delimiter, u"Comma") ? u',' : u'\t';
}

// The lines of a value, split at CR, LF or CR LF; a break at the very end starts no line.
std::vector<UnicodeString> ValueLines(std::u16string_view Value) {
    // CR LF CR LF between "a" and "b" gives "a", "" and "b"; "a" with a break after it gives just
    // "a", and an empty value gives no lines at all.
    std::vector<UnicodeString> lines;
    UnicodeString line;
    for (size_t i = 0; i < Value.size(); ++i) {
        const char16_t c = Value[i];
        if (c != u'\r' && c != u'\n') {
            line += c;
            continue;
        }
        if (c == u'\r' && i + 1 < Value.size() && Value[i + 1] == u'\n')
            ++i;
        lines.push_back(std::move(line));
        line.clear();
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

// The two tests add up: an untranslatable item that Options lets in must still pass the translated
// or untranslated choice for this column.
bool Selected(const TExportOptions& Options, const TLocItem& Item, int LangIndex) {
    if (!Options.Untranslatable && Item.GetAttribute(LOC_ATTR_UNTRANSLATABLE))
        return false;
    const bool translated = Item.IsTranslated(LangIndex);
    return !(translated ? !Options.Translated : !Options.Untranslated);
}

// The exported file's bytes, line by line in the chosen encoding.
class TTextOutput {
  public:
    // Starts the buffer with the byte order mark of little-endian UTF-16 or of UTF-8. ANSI has
    // none, and an unknown encoding keeps the buffer empty for good, as AddLine adds nothing for
    // it either.
    TTextOutput(int Encoding, uint32_t Locale) : FEncoding(Encoding), FLocale(Locale) {
        if (FEncoding == EncodingUnicode)
            FBytes = {0xFF, 0xFE};
        else if (FEncoding == EncodingUtf8)
            FBytes = {0xEF, 0xBB, 0xBF};
    }

    // False when the ANSI code page lacks a character of the line.
    bool AddLine(const UnicodeString& Line) {
        const UnicodeString text = Line + LineBreak;
        bool lost = false;
        if (FEncoding == EncodingAnsi)
            Append(vprocs::WideToStrByLocale(text, FLocale, &lost));
        else if (FEncoding == EncodingUtf8)
            Append(rtl::UnicodeToUtf8(text));
        else if (FEncoding == EncodingUnicode)
            for (const char16_t c : text) {
                // Low byte first, to agree with the FF FE mark: U+20AC becomes AC 20.
                FBytes.push_back(uint8_t(c & 0xFF));
                FBytes.push_back(uint8_t(c >> 8));
            }
        return !lost;
    }

    const rtl::TBytes& Bytes() const { return FBytes; }

  private:
    void Append(const std::string& S) { FBytes.insert(FBytes.end(), S.begin(), S.end()); }

    int FEncoding;
    uint32_t FLocale;
    rtl::TBytes FBytes;
};

// Walks one section of items; false when the user cancelled.
template <class TList, class TRestrict, class TLine>
bool ExportItems(const TList& List, int PositionBase, TExchangeProgress& Progress,
                 const TExportOptions& Options, int LangIndex, TRestrict InRestriction,
                 TLine LineOf, TTextOutput& Output, int& LostValues) {
    for (int i = 0; i < List.Count(); ++i) {
        // Skipped items advance the bar too. With 10 properties, PositionBase is 10 for the
        // constants, so the first of them sets 11.
        Progress.SetPosition(PositionBase + i + 1);
        if (Progress.CancelPressed())
            return false;
        const auto* item = List.Items(i);
        if (!InRestriction(*item) || !Selected(Options, *item, LangIndex))
            continue;
        if (!Output.AddLine(LineOf(*item)))
            ++LostValues;
    }
    return true;
}

} // namespace

// String IDs are not announced here but in the Constants heading. ReadFormatLine in the importer
// accepts the line only with at least one of the two fields.
UnicodeString TextFormatLine(const TExportOptions& Options) {
    UnicodeString fields;
    if (Options.IncludeID)
        fields = u"Numbers";
    if (Options.IncludeNames)
        fields = AppendWithDelimiter(fields, u"PropNames", u",");
    return u";Format:" + fields + u";Delimiter:" + Options.Delimiter;
}

// ID 5, string ID 65432, name MyUnit.SHello and a value of two lines, Hello and World, with
// everything included and a comma, give 5:65432:MyUnit.SHello:"Hello","World". ParseTextImportLine
// cuts the fields off in the same order, so the two must change together.
UnicodeString TextItemLine(const TExportOptions& Options, int ID, int StringID,
                           const UnicodeString& FullName, const UnicodeString& Value) {
    UnicodeString line;
    if (Options.IncludeID)
        line += rtl::IntToStr(ID) + u":";
    if (Options.IncludeStringID && StringID >= 0)
        line += rtl::IntToStr(StringID) + u":";
    if (Options.IncludeNames)
        line += FullName + u":";
    const char16_t delimiter = DelimiterChar(Options.Delimiter);
    bool first = true;
    for (const UnicodeString& piece : ValueLines(Value)) {
        if (!first)
            line += delimiter;
        line += vprocs::QuotedString(piece, u'"');
        first = false;
    }
    return line;
}

TTextExportResult ExportToText(const UnicodeString& FileName, const TExportOptions& Options,
                               const TLinearPropertyList& Props, const TLinearConstantList& Consts,
                               const TLinearExternalList& Exts, const TExportNameLists& Names,
                               int LangIndex, uint32_t Locale, bool OwnProgress) {
    TTextExportResult result;
    TExchangeProgress progress(OwnProgress, SExportingProperties);
    progress.SetMax(Props.Count() + Consts.Count() + Exts.Count());
    TTextOutput output(Options.Encoding, Locale);
    output.AddLine(TextFormatLine(Options));

    auto lineOf = [&](const TLocItem& Item, int StringID) {
        return TextItemLine(Options, Item.ID(), StringID, Item.GetFullName(NAME_DIVIDER),
                            Item.Values().Items(LangIndex)->Value());
    };
    bool going = ExportItems(
        Props, 0, progress, Options, LangIndex,
        [&](const TLocProperty& P) { return InNameList(Names.Forms, P.Form()->Name()); },
        [&](const TLocProperty& P) { return lineOf(P, -1); }, output, result.LostValues);

    progress.SetCaption(SExportingConstants);
    // Written even after a cancel or for an empty list: the importer recognises ";External" only
    // once it has seen ";Constants".
    output.AddLine(Options.IncludeStringID ? u";Constants:StringIDs" : u";Constants");
    if (going)
        going = ExportItems(
            Consts, Props.Count(), progress, Options, LangIndex,
            [&](const TLocConstant& C) { return InNameList(Names.Units, C.ResUnit()->Name()); },
            [&](const TLocConstant& C) { return lineOf(C, C.StringID()); }, output,
            result.LostValues);

    progress.SetCaption(SExportingExternal);
    output.AddLine(u";External");
    if (going)
        going = ExportItems(
            Exts, Props.Count() + Consts.Count(), progress, Options, LangIndex,
            [&](const TLocExtItem& E) { return InNameList(Names.Groups, E.Group()->Name()); },
            [&](const TLocExtItem& E) { return lineOf(E, -1); }, output, result.LostValues);
    result.Cancelled = !going;

    // Any other encoding leaves an empty file.
    const bool known = Options.Encoding >= EncodingAnsi && Options.Encoding <= EncodingUtf8;
    // Also reached after a cancel, so the file is then replaced with the lines gathered up to that
    // point and the headings.
    rtl::WriteFileAtomic(FileName, known ? output.Bytes() : rtl::TBytes{});
    return result;
}

} // namespace lexibench
