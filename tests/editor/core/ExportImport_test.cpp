// Values exported by the writers and imported by the readers into an untranslated copy of the
// project come back as the formats define them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/core/Exchange_support.h"
#include "editor/core/Global.h"
#include "editor/core/TextExport.h"
#include "editor/core/TextImport.h"
#include "editor/core/XmlExport.h"
#include "editor/core/XmlImport.h"
#include "platform/rtl/UString.h"

using namespace lexibench;
using edtest::TItemSpec;
using rtl::U;

namespace {

// One hard text with what each format must return for it. The two expected columns differ only for
// the value with mixed line breaks: "l1\r\nl2\nl3\r\n" comes back with its lone line feed widened
// to "\r\n" from both formats, but the text format also drops the break at the end. The first
// letter of the path picks the kind of item, as Items and FindItem read it.
struct THardValue {
    const char* path;
    UnicodeString value;
    UnicodeString viaText; // what the text format gives back
    UnicodeString viaXml;  // what the XML format gives back
};

// Both projects and the final comparison walk this one table, so a new row is exported, imported
// and checked without further code. The control character literal is split before "1" because a
// hex escape takes in every hex digit that follows it.
const std::vector<THardValue>& HardValues() {
    static const std::vector<THardValue> values = {
        {"Form1..Caption", u"\"quoted\"", u"\"quoted\"", u"\"quoted\""},
        {"Form1.Label1.Caption", u"\"", u"\"", u"\""},
        {"Form1.Label2.Caption", u"  outer  ", u"  outer  ", u"  outer  "},
        {"Form1.Label3.Caption", u"   ", u"   ", u"   "},
        {"Form1.Label4.Caption", u"a\tb", u"a\tb", u"a\tb"},
        {"Form1.Label5.Caption",
         u"c\x01\x1F"
         u"1 \x7F",
         u"c\x01\x1F"
         u"1 \x7F",
         u"c\x01\x1F"
         u"1 \x7F"},
        {"Form1.Label6.Caption", u"l1\r\nl2\nl3\r\n", u"l1\r\nl2\r\nl3", u"l1\r\nl2\r\nl3\r\n"},
        {"Other.Btn[0].Caption", U("\U0001F600 smile"), U("\U0001F600 smile"),
         U("\U0001F600 smile")},
        {"U.SArabic", U("مرحبا بالعالم"), U("مرحبا بالعالم"), U("مرحبا بالعالم")},
        {"U.SEmpty", u"", u"", u""},
        {"U.SSlash", u"back\\slash \\x41 a<b&c>", u"back\\slash \\x41 a<b&c>",
         u"back\\slash \\x41 a<b&c>"},
        {"G\"&.I&\"", u"ext \"x\"", u"ext \"x\"", u"ext \"x\""},
    };
    return values;
}

// Builds the same items for either side of the exchange. Translated gives them the hard values;
// otherwise the second column repeats the native text and is marked untranslated, so a hard value
// found in the target can only have come through the import.
std::vector<TItemSpec> Items(bool Translated) {
    std::vector<TItemSpec> items;
    for (const THardValue& v : HardValues()) {
        const std::string path = v.path;
        // Only the first letter counts: "U.SEmpty" becomes a unit item, the single "G" path a
        // group item, and "Other.Btn[0].Caption" a form item like the "Form1" ones.
        const std::string section = path[0] == 'U' ? "unit" : path[0] == 'G' ? "group" : "form";
        items.push_back({section, path, u"native " + U(path),
                         Translated ? v.value : u"native " + U(path), Translated});
    }
    return items;
}

// Takes a path apart again into the names the project's lookups want; the branches must follow the
// same first letters as Items.
TLocItem* FindItem(const TLEProject& project, const std::string& path) {
    const UnicodeString p = U(path);
    // Two characters, "U.", are cut off, so "U.SSlash" is looked up as "SSlash" in unit "U".
    if (path[0] == 'U')
        return project.FindConstant(u"U", p.substr(2));
    // The table has one such path, so its two halves are written out; a second path starting with
    // "G" would find this same item.
    if (path[0] == 'G')
        return project.FindExtItem(u"G\"&", u"I&\"");
    // The first and the last dot are the borders, and what lies between is the component. For
    // "Form1..Caption" they are at 5 and 6, the middle length is 0 and the component name is
    // empty.
    const size_t dot1 = p.find(u'.'), dot2 = p.rfind(u'.');
    return project.FindProperty(p.substr(0, dot1), p.substr(dot1 + 1, dot2 - dot1 - 1),
                                p.substr(dot2 + 1));
}

enum TFormat { fmUtf16, fmUtf8, fmXml };

// Runs one full trip, from a translated source to a file and on into an untranslated target. A
// failed ASSERT leaves only this call, so the caller's loop goes on and the trace tells which
// combination failed.
void Exchange(TFormat format, int syncBy) {
    SCOPED_TRACE("format " + std::to_string(format) + " sync " + std::to_string(syncBy));
    testsupport::TTempDir srcDir, dstDir;
    // The source stays read-only, while the target is opened for writing because the import
    // changes it. Both folders are declared before the projects and so are removed after them.
    edtest::TOpenProject source(srcDir, Items(true));
    edtest::TOpenProject target(dstDir, Items(false), false);
    const UnicodeString file = U(srcDir.Path("out"));
    TImportOptions importOptions;
    importOptions.SyncBy = syncBy;
    if (format == fmXml) {
        ASSERT_FALSE(ExportToXml(file, TExportOptions{}, *source.project, {}, 1, 46382, false));
        pugi::xml_document doc;
        LoadImportXml(file, doc);
        EXPECT_FALSE(ImportFromXml(*target.project, doc, importOptions, {}, 1, false));
    } else {
        TExportOptions options;
        // Each encoding is paired with its own delimiter, so two runs cover both. With the tab as
        // delimiter, the value "a\tb" holds the delimiter itself.
        options.Encoding = format == fmUtf16 ? EncodingUnicode : EncodingUtf8;
        options.Delimiter = format == fmUtf16 ? u"TAB" : u"Comma";
        const TLEProject& p = *source.project;
        ExportToText(file, options, p.PropertyList(), p.ConstantList(), p.ExtItemsList(), {}, 1,
                     0x407, false);
        rtl::TStringList lines;
        int encoding = -1;
        ASSERT_TRUE(LoadTextFileDetectEncoding(file, lines, 1252, encoding));
        // The loader reports a file without a byte order mark as ANSI, so this also shows that the
        // export wrote the mark.
        EXPECT_EQ(encoding, options.Encoding);
        EXPECT_FALSE(ImportFromText(*target.project, lines, importOptions, {}, 1, false));
    }
    for (const THardValue& v : HardValues()) {
        const TLocItem* item = FindItem(*target.project, v.path);
        ASSERT_NE(item, nullptr) << v.path;
        EXPECT_EQ(item->Values().Items(1)->Value(), format == fmXml ? v.viaXml : v.viaText)
            << v.path;
        // The flag has to be set even for "U.SEmpty", where the imported value is empty and the
        // text alone would not show a translation.
        EXPECT_TRUE(item->IsTranslated(1)) << v.path;
    }
    EXPECT_TRUE(target.project->LangFiles().Items(1)->Modified());
}

} // namespace

TEST(ExportImport, RoundTripKeepsHardValues) {
    edtest::TSealedRegistry registry;
    // Three formats and two ways of matching give six trips, each with new folders and projects,
    // so nothing carries over from one to the next.
    for (TFormat format : {fmUtf16, fmUtf8, fmXml})
        for (int syncBy : {SyncByIDs, SyncByNames})
            Exchange(format, syncBy);
}

// Each character of the value exists in code page 1252, including the euro sign, so the export may
// report no lost values and the text must return unchanged, quotes and tab included.
TEST(ExportImport, AnsiRoundTripOfWhatTheCodePageHolds) {
    edtest::TSealedRegistry registry;
    testsupport::TTempDir srcDir, dstDir;
    const std::vector<TItemSpec> items = {{"unit", "U.S", u"x", U("Größe € \"q\"\tz"), true}};
    edtest::TOpenProject source(srcDir, items);
    edtest::TOpenProject target(dstDir, {{"unit", "U.S", u"x", u"x", false}}, false);
    TExportOptions options;
    options.Encoding = EncodingAnsi;
    const UnicodeString file = U(srcDir.Path("ansi.txt"));
    const TLEProject& p = *source.project;
    EXPECT_EQ(ExportToText(file, options, p.PropertyList(), p.ConstantList(), p.ExtItemsList(), {},
                           1, 0x407, false)
                  .LostValues,
              0);
    rtl::TStringList lines;
    int encoding = -1;
    ASSERT_TRUE(LoadTextFileDetectEncoding(file, lines, 1252, encoding));
    EXPECT_EQ(encoding, EncodingAnsi);
    ImportFromText(*target.project, lines, TImportOptions{}, {}, 1, false);
    EXPECT_EQ(target.project->FindConstant(u"U", u"S")->Values().Items(1)->Value(),
              U("Größe € \"q\"\tz"));
}
