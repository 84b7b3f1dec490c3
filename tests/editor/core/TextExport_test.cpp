/*
 * Checks the text export of a localisation storage, from single item lines up to whole files.
 * Export flattens a storage into lists of properties, constants and external items, writes them to
 * a temporary file and returns its bytes. A file starts with a format line, then come the
 * properties without a heading, then the constants and the external items under theirs. The tests
 * vary fields, delimiter, filters and encoding and mostly compare the exact output.
 */
#include "editor/core/TextExport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/core/EditorCore_support.h"
#include "editor/core/Global.h"
#include "platform/rtl/UString.h"

using namespace lexibench;
using edtest::TItemSpec;
using idiomatix::TLocStorage;
using rtl::U;

namespace {

struct TFlatLists {
    TLinearPropertyList props;
    TLinearConstantList consts;
    TLinearExternalList exts;
    explicit TFlatLists(const TLocStorage& storage) {
        storage.Forms().FillLinearList(&props, false);
        storage.Units().FillLinearList(&consts, false);
        storage.ExtGroups().FillLinearList(&exts, false);
    }
};

// The file is read before the directory object goes out of scope. The locale, German by default,
// matters for the ANSI encoding, whose code page it selects.
std::string Export(const TLocStorage& storage, const TExportOptions& options,
                   const TExportNameLists& names = {}, uint32_t locale = 0x407) {
    testsupport::TTempDir dir;
    const TFlatLists lists(storage);
    const UnicodeString file = U(dir.Path("out.txt"));
    const TTextExportResult result =
        ExportToText(file, options, lists.props, lists.consts, lists.exts, names, 1, locale, false);
    EXPECT_FALSE(result.Cancelled);
    return testsupport::ReadText(dir.Path("out.txt"));
}

TExportOptions Utf8Options() {
    TExportOptions options;
    options.Encoding = EncodingUtf8;
    return options;
}

} // namespace

TEST(TextExport, ItemLinesFollowTheFormat) {
    TExportOptions comma;
    TExportOptions tab;
    tab.Delimiter = u"TAB";
    TExportOptions stringIds;
    stringIds.IncludeStringID = true;
    TExportOptions bare;
    bare.IncludeID = false;
    bare.IncludeNames = false;
    // Each line break in a value, be it CRLF, LF or CR, ends a quoted piece and puts the delimiter
    // before the next; a break at the end adds no empty piece. Other control characters stand
    // outside the quotes as # and their number, so a tab gives "a"#9"b" with no delimiter. Quotes
    // are doubled, and an empty value leaves only the prefix.
    struct TCase {
        const TExportOptions* options;
        int id, stringId;
        const char16_t *name, *value;
        const char16_t* line;
    } cases[] = {
        {&comma, 17, -1, u"Form1.Label1.Caption", u"Hello\r\nWorld",
         u"17:Form1.Label1.Caption:\"Hello\",\"World\""},
        {&tab, 17, -1, u"Form1.Label1.Caption", u"Hello\r\nWorld",
         u"17:Form1.Label1.Caption:\"Hello\"\t\"World\""},
        {&comma, 1, -1, u"F.P", u"say \"hi\"", u"1:F.P:\"say \"\"hi\"\"\""},
        {&comma, 1, -1, u"F.P", u"a\tb", u"1:F.P:\"a\"#9\"b\""},
        {&comma, 1, -1, u"F.P", u"lf\nonly\rcr\r\n", u"1:F.P:\"lf\",\"only\",\"cr\""},
        {&comma, 1, -1, u"F.P", u"", u"1:F.P:"},
        {&comma, 1, -1, u"F.P", u"end\x01", u"1:F.P:\"end\"#1"},
        {&stringIds, 5, 65432, u"MyUnit.SHello", u"Hello", u"5:65432:MyUnit.SHello:\"Hello\""},
        {&bare, 5, 65432, u"MyUnit.SHello", u"Hello", u"\"Hello\""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(
            U(rtl::UnicodeToUtf8(TextItemLine(*c.options, c.id, c.stringId, c.name, c.value))),
            UnicodeString(c.line))
            << rtl::UnicodeToUtf8(c.line);
    EXPECT_EQ(TextFormatLine(comma), u";Format:Numbers,PropNames;Delimiter:Comma");
    // With no fields chosen the list is empty, but the line keeps its shape.
    EXPECT_EQ(TextFormatLine(bare), u";Format:;Delimiter:Comma");
    TExportOptions namesOnly = tab;
    namesOnly.IncludeID = false;
    EXPECT_EQ(TextFormatLine(namesOnly), u";Format:PropNames;Delimiter:TAB");
}

TEST(TextExport, WholeFileSelectsItemsAndWritesSectionsInOrder) {
    TLocStorage storage;
    // Label1 is given before the form's own caption, yet the file writes the caption first.
    // SFixed, the one entry with an extra 8, must not be written.
    edtest::FillStorage(storage,
                        {
                            {"form", "Form1.Label1.Caption", u"Hi", u"Hello\r\nWorld", true},
                            {"form", "Form1..Caption", u"Main", u"Main", false},
                            {"form", "Other.Btn.Caption", u"Ok", u"Gut", true},
                            {"unit", "MyUnit.SHello", u"Hello", u"Hallo", true},
                            {"unit", "MyUnit.SFixed", u"X", u"X", true, 8},
                            {"group", "G.Item", u"Ext", u"Extern", true},
                        });
    storage.FindConstant(u"MyUnit", u"SHello")->SetStringID(65432);
    TExportOptions options = Utf8Options();
    options.IncludeStringID = true;
    // A list limits its section to the names in it, which drops Other; the null pointers leave
    // units and groups unfiltered.
    rtl::TStringList forms;
    forms.Add(u"form1"); // names compare ignoring case
    const std::string text = Export(storage, options, {&forms, nullptr, nullptr});
    // The storage assigns the ids, so the expected text has to look them up.
    const int hello = storage.FindConstant(u"MyUnit", u"SHello")->ID();
    const int label = storage.FindProperty(u"Form1", u"Label1", u"Caption")->ID();
    const int own = storage.FindProperty(u"Form1", u"", u"Caption")->ID();
    const int ext = storage.FindExtItem(u"G", u"Item")->ID();
    // The form's own property has an empty component name and is written as Form1.Caption, without
    // a double dot. String ids are announced in the heading of the constants, not in the format
    // line, and only the constant carries one.
    EXPECT_EQ(text, "\xEF\xBB\xBF;Format:Numbers,PropNames;Delimiter:Comma\r\n" +
                        std::to_string(own) + ":Form1.Caption:\"Main\"\r\n" +
                        std::to_string(label) +
                        ":Form1.Label1.Caption:\"Hello\",\"World\"\r\n"
                        ";Constants:StringIDs\r\n" +
                        std::to_string(hello) + ":65432:MyUnit.SHello:\"Hallo\"\r\n" +
                        ";External\r\n" + std::to_string(ext) + ":G.Item:\"Extern\"\r\n");

    TExportOptions untranslatedOnly = Utf8Options();
    untranslatedOnly.Translated = false;
    untranslatedOnly.IncludeID = false;
    // Only Main is untranslated. Both section headings are written even when nothing follows them.
    EXPECT_EQ(Export(storage, untranslatedOnly),
              "\xEF\xBB\xBF;Format:PropNames;Delimiter:Comma\r\nForm1.Caption:\"Main\"\r\n"
              ";Constants\r\n;External\r\n");
}

TEST(TextExport, EncodingsWriteTheirMarks) {
    TLocStorage storage;
    edtest::FillStorage(storage, {{"group", "G.I", u"x", U("Привет €"), true}});
    TExportOptions options;
    options.IncludeID = false;
    const std::string body = ";Format:PropNames;Delimiter:Comma\r\n;Constants\r\n;External\r\n"
                             "G.I:\"Привет €\"\r\n";
    options.Encoding = EncodingUtf8;
    EXPECT_EQ(Export(storage, options), "\xEF\xBB\xBF" + body);

    options.Encoding = EncodingUnicode;
    const std::string utf16 = Export(storage, options);
    // Guards the subtraction of 2 below, which would wrap around for a shorter file.
    ASSERT_GE(utf16.size(), 2u);
    EXPECT_EQ(utf16.substr(0, 2), "\xFF\xFE");
    const UnicodeString expected = U(body);
    EXPECT_EQ(utf16.size(), 2 + expected.size() * 2);
    // The bytes are read in the host's order, which has to be little-endian to match the FF FE
    // mark.
    EXPECT_EQ(
        std::u16string(reinterpret_cast<const char16_t*>(utf16.data() + 2), (utf16.size() - 2) / 2),
        expected);

    options.Encoding = EncodingAnsi;
    const std::string ansi = Export(storage, options, {}, 0x419); // Russian: cp1251
    // Code page 1251 has the euro sign at 0x88, and an ANSI file starts without a mark.
    EXPECT_EQ(ansi, ";Format:PropNames;Delimiter:Comma\r\n;Constants\r\n;External\r\n"
                    "G.I:\"\xCF\xF0\xE8\xE2\xE5\xF2 \x88\"\r\n");

    // A number that is none of the encodings above yields no text, and by the check in Export it
    // does not count as cancelled.
    options.Encoding = 7;
    EXPECT_EQ(Export(storage, options), "");
}

TEST(TextExport, AnsiExportCountsValuesThatLostCharacters) {
    TLocStorage storage;
    edtest::FillStorage(storage, {{"group", "G.A", u"x", U("ok"), true},
                                  {"group", "G.B", u"x", U("日本"), true},
                                  {"group", "G.C", u"x", U("Ω"), true}});
    testsupport::TTempDir dir;
    const TFlatLists lists(storage);
    TExportOptions options;
    options.Encoding = EncodingAnsi;
    const TTextExportResult result = ExportToText(U(dir.Path("a.txt")), options, lists.props,
                                                  lists.consts, lists.exts, {}, 1, 0x409, false);
    // Locale 0x409 means code page 1252, which lacks all three foreign characters. Values are
    // counted, not characters: the two in G.B add one, just as the single one in G.C does.
    EXPECT_EQ(result.LostValues, 2);
    EXPECT_NE(testsupport::ReadText(dir.Path("a.txt")).find("G.A:\"ok\""), std::string::npos);
}
