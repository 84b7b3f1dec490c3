/*
 * Checks the editor's shared routines, from finding the translatable part of a text to reading
 * encodings, registry settings, translation libraries, file names and version data. Inputs are
 * made on the spot: text files by a shell command with iconv, registry values by direct writes,
 * library folders in a temporary directory. The registry tests hold a TSealedRegistry from their
 * first step and count on finding no settings there. Two tests change the current folder or HOME
 * for the whole process and set it back before they end.
 */
#include "editor/core/Global.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "editor/core/EditorCore_support.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/UString.h"
#include "platform/win/Registry.h"
#include "runtime/LocLangFile.h"

using namespace lexibench;
using rtl::U;

namespace {

// Copies the list into a vector, so that one comparison covers the number of lines, their order
// and their text.
std::vector<UnicodeString> Lines(const rtl::TStrings& list) {
    std::vector<UnicodeString> lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list.Get(i));
    return lines;
}

// The bounds count characters from 1 and include both ends: in "&Open..." the "O" is character 2
// and the "n" character 5. A text with nothing to translate has first 1 and last 0, a range of
// length zero.
struct TBoundsCase {
    const char16_t* text;
    int first;
    int last;
    const char16_t* core;
};

} // namespace

TEST(TranslatableCore, BoundsAndCoreOfTypicalTexts) {
    // Tokens are taken off both ends until another character stops the cut. "Hello, %s!" loses
    // "!", "%s", the blank and the comma, leaving 1 to 5. In "(%d) items!" the bracket stops the
    // cut on the left at once, so the "%d" behind it stays and only the "!" goes, leaving 1 to 10.
    const TBoundsCase cases[] = {
        {u"&Open...", 2, 5, u"Open"},
        {u"Save as: %s", 1, 7, u"Save as"},
        {u"10 files", 4, 8, u"files"},
        {u"%d files", 4, 8, u"files"},
        // Only the first dot goes: a token never leaves fewer than two characters.
        {u"...", 2, 3, u".."},
        // "s" is a type letter, but no "%" stands before it.
        {u"Files", 1, 5, u"Files"},
        {u"%d", 1, 0, u""},
        {u"", 1, 0, u""},
        {u"x", 1, 1, u"x"},
        // A "%" without a type letter is passed alone; the digits after it are tokens.
        {u"%5 apples", 4, 9, u"apples"},
        {u"Total: %-5.2f", 1, 5, u"Total"},
        {u"(%d) items!", 1, 10, u"(%d) items"},
        {u"Hello, %s!", 1, 5, u"Hello"},
        {u"#1 - Name", 6, 9, u"Name"},
    };
    for (const TBoundsCase& c : cases) {
        // No case expects -1, so a bound that the routine leaves unset shows up as a failure.
        int first = -1;
        int last = -1;
        GetTranslatableBounds(c.text, first, last);
        EXPECT_EQ(first, c.first) << rtl::UnicodeToUtf8(c.text);
        EXPECT_EQ(last, c.last) << rtl::UnicodeToUtf8(c.text);
        EXPECT_EQ(ExtractTranslatablePart(c.text), c.core) << rtl::UnicodeToUtf8(c.text);
    }
}

TEST(TranslatableCore, TokenTableHoldsTheTwentyThreeTokensInOrder) {
    const UnicodeString expected = u".,-+:; ?!%>&#0123456789";
    // The sizes must agree before the loop, which uses one index for both. The string holds 13
    // signs, the blank among them, and 10 digits; each token is a text of one character.
    ASSERT_EQ(Tokens().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Tokens()[i], UnicodeString(1, expected[i]));
}

TEST(FormatSignature, SignaturesOfTheSpecifierForms) {
    // A signature starts with "###" and adds each specifier followed by another "###", so "Copied
    // %d of %s" gives "###%d###%s###" and a text without specifiers just "###". A doubled "%%"
    // adds nothing.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"Copied %d of %s", u"###%d###%s###"},
        {u"100%% done", u"###"},
        {u"50% off", u"###"},
        {u"%-5.2f", u"###%-5.2f###"},
        {u"", u"###"},
        {u"no specifiers", u"###"},
        {u"it's 100%'", u"###"},
        // Type letters are case-sensitive: "%D" runs on to the next lower-case type letter.
        {u"%D items", u"###%D ite###"},
        // A "%" at the very end has nothing after it.
        {u"rate %", u"###%###"},
        {u"%0:s and %1:d", u"###%0:s###%1:d###"},
    };
    for (const auto& [text, signature] : cases)
        EXPECT_EQ(GetFormatSignature(text), signature) << rtl::UnicodeToUtf8(text);
}

// The words between the specifiers drop out, so a translation may move them freely. Swapping "%d"
// and "%s" changes the signature, and so does another precision, because the specifier is taken
// over in full.
TEST(FormatSignature, SameSpecifiersInTheSameOrderShareTheSignature) {
    EXPECT_EQ(GetFormatSignature(u"Copied %d of %s"), GetFormatSignature(u"%d von %s kopiert"));
    EXPECT_NE(GetFormatSignature(u"Copied %d of %s"), GetFormatSignature(u"%s: %d"));
    EXPECT_NE(GetFormatSignature(u"%5.2f"), GetFormatSignature(u"%5.3f"));
    EXPECT_NE(GetFormatSignature(u"%s"), GetFormatSignature(u""));
}

// ---- Text files, made by iconv

class TextFileEncoding : public ::testing::Test {
  protected:
    // Writes the UTF-8 text Printf (a printf format) converted by iconv to Charset, with Prefix
    // (printf escapes) in front.
    UnicodeString Make(const std::string& name, const std::string& prefix,
                       const std::string& printfText, const std::string& charset) {
        // Both texts stand inside single quotes in a shell command and serve as printf formats, so
        // neither may contain a single quote, and a "%" would be read as a directive. The prefix
        // bypasses iconv: "\\377\\376" reaches the file as the bytes FF FE whatever the charset.
        const std::string path = dir.Path(name);
        const std::string command = "{ printf '" + prefix + "'; printf '" + printfText +
                                    "' | iconv -f UTF-8 -t " + charset + "; } > '" + path + "'";
        EXPECT_EQ(testsupport::RunTool(command).status, 0) << command;
        return U(path);
    }

    // A new fixture object is made for each test, so the folder and the list start empty and
    // encoding starts at -1.
    testsupport::TTempDir dir;
    rtl::TStringList list;
    int encoding = -1;
};

TEST_F(TextFileEncoding, Utf16WithByteOrderMarkReadsNulAsBlank) {
    // The "\\000" becomes a NUL character between "one" and "two", which the loader has to turn
    // into a blank instead of ending the text there. Code page 0 is enough because the mark
    // decides.
    const UnicodeString file = Make("u16.txt", "\\377\\376", "one\\000two\\r\\nЖ", "UTF-16LE");
    ASSERT_TRUE(LoadTextFileDetectEncoding(file, list, 0, encoding));
    EXPECT_EQ(encoding, EncodingUnicode);
    EXPECT_EQ(Lines(list), (std::vector<UnicodeString>{u"one two", u"Ж"}));
}

TEST_F(TextFileEncoding, Utf8WithByteOrderMarkIsReadAsUtf8WhateverTheCodePage) {
    const UnicodeString file = Make("u8.txt", "\\357\\273\\277", "Grüße\\nЖ", "UTF-8");
    // Code page 1251 is passed on purpose: if it were used, the two bytes of each umlaut would
    // turn into two other characters.
    ASSERT_TRUE(LoadTextFileDetectEncoding(file, list, 1251, encoding));
    EXPECT_EQ(encoding, EncodingUtf8);
    EXPECT_EQ(Lines(list), (std::vector<UnicodeString>{u"Grüße", u"Ж"}));
}

TEST_F(TextFileEncoding, WithoutByteOrderMarkTheGivenCodePageDecides) {
    const UnicodeString file = Make("cp1251.txt", "", "Привет\\nмир", "CP1251");
    ASSERT_TRUE(LoadTextFileDetectEncoding(file, list, 1251, encoding));
    EXPECT_EQ(encoding, EncodingAnsi);
    EXPECT_EQ(Lines(list), (std::vector<UnicodeString>{u"Привет", u"мир"}));
    // The same bytes in the Western code page are other letters.
    ASSERT_TRUE(LoadTextFileDetectEncoding(file, list, 1252, encoding));
    EXPECT_EQ(list.Get(0), u"Ïðèâåò");
}

TEST_F(TextFileEncoding, ShortFilesWithoutByteOrderMarkAreAnsi) {
    // An empty file gives no lines at all, not one empty line. The last case is EF BB, the first
    // two of the three bytes of the UTF-8 mark: an incomplete mark is ordinary text and reads as
    // "ï»" in code page 1252.
    const std::pair<std::string, std::vector<UnicodeString>> cases[] = {
        {"", {}}, {"a", {u"a"}}, {"ab", {u"ab"}}, {"\\357\\273", {u"ï»"}}};
    int n = 0;
    for (const auto& [bytes, lines] : cases) {
        const UnicodeString file = Make("short" + std::to_string(n++), bytes, "", "CP1252");
        ASSERT_TRUE(LoadTextFileDetectEncoding(file, list, 1252, encoding));
        EXPECT_EQ(encoding, EncodingAnsi) << bytes;
        EXPECT_EQ(Lines(list), lines) << bytes;
    }
}

TEST_F(TextFileEncoding, ByteOrderMarkAloneGivesAnEmptyUnicodeList) {
    // The old line shows that the list is cleared even when no text follows the mark.
    list.Add(u"old");
    const UnicodeString file = Make("bom", "\\377\\376", "", "UTF-16LE");
    ASSERT_TRUE(LoadTextFileDetectEncoding(file, list, 0, encoding));
    EXPECT_EQ(encoding, EncodingUnicode);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(TextFileEncoding, MissingFileAnswersFalseAndTouchesNothing) {
    list.Add(u"kept");
    // The 7 is a marker that would be overwritten if the loader set an encoding before it knew
    // that the file can be read.
    encoding = 7;
    EXPECT_FALSE(LoadTextFileDetectEncoding(U(dir.Path("none.txt")), list, 0, encoding));
    EXPECT_EQ(encoding, 7);
    EXPECT_EQ(list.Count(), 1);
}

// ---- Options, keys and small routines

TEST(EditorGlobals, OptionsStartWithTheirDefaults) {
    const TEditorOptions o;
    // The options are joined into one condition, so a failure tells that one of them has changed
    // but not which.
    EXPECT_TRUE(o.MakeAutoTranslation && o.MultilineEditDialog && o.ShowUntranslatable &&
                o.RefreshOnClose && o.RightToLeft4ME && o.WarnFormatMismatch &&
                o.RepAskTranslating && o.RepIndicateInGrid && o.RepSmart && o.ExpUntranslatable &&
                o.FullNameCompare);
    EXPECT_FALSE(o.UseReplaceToolbar || o.MoveCursorDown || o.RepTranslateAll ||
                 o.RepAutoTranslate || o.RepAutoRefreshByCell || o.RepAddTheSame || o.DeeplPro);
    // A colour holds red in the lowest byte, green in the next and blue in the third, so this one
    // is red 218, green 235 and blue 254.
    EXPECT_EQ(o.HiddenColor, 218 + (235 << 8) + (254 << 16));
    EXPECT_EQ(o.UntranslatableColor, 224 + (224 << 8) + (224 << 16));
    EXPECT_EQ(o.VerifiedColor, 128 + (221 << 8) + (238 << 16));
    EXPECT_EQ(o.RepRefreshExisting, reAsk);
    EXPECT_EQ(int(reAppend), 0);
    EXPECT_EQ(int(reSkip), 1);
    EXPECT_TRUE(o.GoogleKey.empty() && o.DeeplKey.empty());
}

TEST(EditorGlobals, KeysFoldersAndStartUpVariables) {
    EXPECT_EQ(EditorRegKey, u"Software\\Vadro\\Lexibench");
    EXPECT_EQ(ProductRegKey, u"Software\\Vadro\\Idiomatix");
    // The folder of the running program, here the test program.
    ASSERT_FALSE(AppDir.empty());
    // The closing slash lets callers append a file name directly, as the next check does.
    EXPECT_EQ(AppDir.back(), u'/');
    EXPECT_TRUE(rtl::FileExists(AppDir + u"editor_core_unit_tests"));
    // These variables are shared by the whole test program, so the check holds only while no test
    // run before it has left one of them set.
    EXPECT_FALSE(CmdNoParams || CmdLast || CmdSyncAll || CmdExport || CmdTranslate || CmdOpen);
    EXPECT_TRUE(CmdProjectFile.empty() && CmdPEFile.empty() && CmdUILang.empty());
}

TEST(EditorGlobals, AppendWithDelimiter) {
    // Only an empty first text suppresses the delimiter. An empty second text still gets one, so
    // "a" and "" with ", " give "a, ".
    EXPECT_EQ(AppendWithDelimiter(u"", u"b", u";"), u"b");
    EXPECT_EQ(AppendWithDelimiter(u"a", u"b", u";"), u"a;b");
    EXPECT_EQ(AppendWithDelimiter(u"a", u"", u", "), u"a, ");
}

// ---- Fonts in the registry

namespace {

// A font kept in plain fields, so that saving and loading can be tested without a real one. Its
// starting values are also what the tests expect to find where the registry gives nothing usable.
class TTestFont : public TRegistryFont {
  public:
    UnicodeString name = u"Tahoma";
    int size = 8;
    int charset = 1;
    vprocs::TFontStyles style;

    UnicodeString Name() const override { return name; }
    void SetName(const UnicodeString& v) override { name = v; }
    int Size() const override { return size; }
    void SetSize(int v) override { size = v; }
    int Charset() const override { return charset; }
    void SetCharset(int v) override { charset = v; }
    vprocs::TFontStyles Style() const override { return style; }
    void SetStyle(vprocs::TFontStyles v) override { style = v; }
};

// Creates the key if it is missing. The returned object owns the open key; in a call such as
// OpenKey(...)->WriteString(...) it lives to the end of the statement and then closes the key.
std::unique_ptr<win::TRegistry> OpenKey(win::HKEY root, const UnicodeString& key) {
    auto registry = std::make_unique<win::TRegistry>();
    registry->SetRootKey(root);
    EXPECT_TRUE(registry->OpenKey(key, true));
    return registry;
}

std::unique_ptr<win::TRegistry> OpenUserKey(const UnicodeString& key) {
    return OpenKey(win::HKEY_CURRENT_USER, key);
}

} // namespace

// Saves one font, looks at the stored style number directly and then loads into a second font. All
// four saved values differ from the starting values of TTestFont, so equality proves that each one
// was read.
TEST(EditorGlobals, FontRoundTripThroughTheRegistry) {
    edtest::TSealedRegistry sealed;
    TTestFont saved;
    saved.name = u"Courier New";
    saved.size = 11;
    saved.charset = 204;
    saved.style = {vprocs::fsBold, vprocs::fsStrikeOut};
    SaveFontToRegistry(EditorRegKey + u"\\GridFont", saved);
    {
        win::TRegistry registry;
        registry.SetRootKey(win::HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKeyReadOnly(EditorRegKey + u"\\GridFont"));
        // The style is stored as a sum of bits, 1 for bold and 8 for strike-out, which gives 9
        // here. Writing 2 gives italic in the next test.
        EXPECT_EQ(registry.ReadInteger(u"Style"), 1 + 8);
    }
    TTestFont loaded;
    LoadFontFromRegistry(EditorRegKey + u"\\GridFont", loaded);
    EXPECT_EQ(loaded.name, u"Courier New");
    EXPECT_EQ(loaded.size, 11);
    EXPECT_EQ(loaded.charset, 204);
    EXPECT_TRUE(loaded.style == saved.style);
}

TEST(EditorGlobals, FontValuesThatAreMissingOrOfAnotherTypeAreSkippedOneByOne) {
    edtest::TSealedRegistry sealed;
    {
        // Name and Size are written with the wrong type, Charset is left out and only Style is
        // usable. The font must keep its first three values and still take the italic style, so
        // one unusable value may not stop the reading of the others.
        auto registry = OpenUserKey(u"Software\\Test\\Font");
        registry->WriteInteger(u"Name", 5);
        registry->WriteString(u"Size", u"large");
        registry->WriteInteger(u"Style", 2);
    }
    TTestFont font;
    LoadFontFromRegistry(u"Software\\Test\\Font", font);
    EXPECT_EQ(font.name, u"Tahoma");
    EXPECT_EQ(font.size, 8);
    EXPECT_EQ(font.charset, 1);
    EXPECT_TRUE(font.style == vprocs::TFontStyles{vprocs::fsItalic});
    // A missing key is not created.
    LoadFontFromRegistry(u"Software\\Test\\Nothing", font);
    // Loading from an unknown key may not leave an empty key behind, so a separate object checks
    // that it does not exist.
    win::TRegistry registry;
    registry.SetRootKey(win::HKEY_CURRENT_USER);
    EXPECT_FALSE(registry.KeyExists(u"Software\\Test\\Nothing"));
}

TEST(EditorGlobals, ReadRegStringDefFallsBackForMissingAndNonStringValues) {
    edtest::TSealedRegistry sealed;
    auto registry = OpenUserKey(u"Software\\Test");
    registry->WriteString(u"Text", u"value");
    registry->WriteInteger(u"Number", 3);
    EXPECT_EQ(ReadRegStringDef(*registry, u"Text", u"def"), u"value");
    // The number 3 is not converted to text; a value of another type counts as missing.
    EXPECT_EQ(ReadRegStringDef(*registry, u"Number", u"def"), u"def");
    EXPECT_EQ(ReadRegStringDef(*registry, u"Missing", u"def"), u"def");
}

// ---- Libraries of translations

namespace {

class Libraries : public ::testing::Test {
  protected:
    UnicodeString Folder(const std::string& name) {
        const UnicodeString path = U(dir.Path(name));
        rtl::ForceDirectories(path);
        return path;
    }
    static void WriteNative(const UnicodeString& file) {
        // The second name is the translation file; left empty, it means that the project has only
        // its native file.
        edtest::WriteProject(file, u"", {{"unit", "Unit1.SHello", u"Hello", u""}});
    }
    static void WriteTranslation(const UnicodeString& file, const UnicodeString& native) {
        // WriteProject takes the native file first, the reverse of the order here, and writes both
        // files.
        edtest::WriteProject(native, file, {{"unit", "Unit1.SHello", u"Hello", u"Hallo"}});
    }

    edtest::TSealedRegistry sealed;
    testsupport::TTempDir dir;
};

} // namespace

// With a path set for the user, the machine's list is not mixed in.
TEST_F(Libraries, UserLibraryPathComesFirst) {
    OpenKey(win::HKEY_CURRENT_USER, EditorRegKey)->WriteString(u"LibraryPath", u"D:\\Mine");
    OpenKey(win::HKEY_LOCAL_MACHINE, EditorRegKey)->WriteString(u"LibraryPath", u"C:\\Libs");
    EXPECT_EQ(GetLibraryPath(), u"D:\\Mine");
}

// Follows the move of the older subkey into the machine's path list. Each value name there is a
// path, and its data tells whether that path is the library folder itself (255 or no integer) or
// something inside it, whose parent is then taken. The existing entries come first, duplicates are
// dropped and the merged list is in lower case.
TEST_F(Libraries, MachineListIsMergedWithTheOlderSubkeyWhichThenGoes) {
    OpenKey(win::HKEY_LOCAL_MACHINE, EditorRegKey)->WriteString(u"LibraryPath", u"C:\\Libs");
    {
        // The block closes the subkey before GetLibraryPath runs, which reads it and then deletes
        // it.
        auto legacy = OpenKey(win::HKEY_LOCAL_MACHINE, EditorRegKey + u"\\Libraries");
        // The parent of a library file equals the existing entry.
        legacy->WriteInteger(u"C:\\Libs\\Rx", 1);
        // 255 names the folder itself.
        legacy->WriteInteger(u"E:\\Other\\Lib", 255);
        // A value that is not an integer names the folder too.
        legacy->WriteString(u"F:\\Third", u"x");
        legacy->WriteInteger(u"G:\\Fourth\\Lib.dll", 3);
    }
    EXPECT_EQ(GetLibraryPath(), u"c:\\libs;e:\\other\\lib;f:\\third;g:\\fourth");
    // The merged list has to be stored as well as returned: with the subkey gone, the next call
    // finds the added folders only in "LibraryPath".
    win::TRegistry machine;
    machine.SetRootKey(win::HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(machine.KeyExists(EditorRegKey + u"\\Libraries"));
    ASSERT_TRUE(machine.OpenKeyReadOnly(EditorRegKey));
    EXPECT_EQ(machine.ReadString(u"LibraryPath"), u"c:\\libs;e:\\other\\lib;f:\\third;g:\\fourth");
}

TEST_F(Libraries, TheCLibsMergeCase) {
    // An empty path for the user counts as not set, so the machine's list is used. The parent of
    // "C:\\Libs\\Rx" is already in that list and is not added again, but the merge still puts the
    // result in lower case.
    OpenKey(win::HKEY_CURRENT_USER, EditorRegKey)->WriteString(u"LibraryPath", u"");
    OpenKey(win::HKEY_LOCAL_MACHINE, EditorRegKey)->WriteString(u"LibraryPath", u"C:\\Libs");
    OpenKey(win::HKEY_LOCAL_MACHINE, EditorRegKey + u"\\Libraries")
        ->WriteInteger(u"C:\\Libs\\Rx", 1);
    EXPECT_EQ(GetLibraryPath(), u"c:\\libs");
}

TEST_F(Libraries, WithoutTheOlderSubkeyTheMachineListIsReturnedAsItIs) {
    // With neither path set the answer is empty. Once the machine's list exists it keeps its
    // capitals, because only the merge changes them.
    EXPECT_EQ(GetLibraryPath(), u"");
    OpenKey(win::HKEY_LOCAL_MACHINE, EditorRegKey)->WriteString(u"LibraryPath", u"C:\\Libs;X");
    EXPECT_EQ(GetLibraryPath(), u"C:\\Libs;X");
}

// The file name is put together from a stem, the extension and ".lng". Without "FileName" the stem
// is the name of the folder, so "Rx" with ".de" or "de" gives "Rx.de.lng"; the missing dot is
// added.
TEST_F(Libraries, NativeFileFromLibIniWithOrWithoutTheLeadingDot) {
    const UnicodeString lib = Folder("Rx");
    WriteNative(lib + u"/Rx.de.lng");
    for (const char16_t* ext : {u".de", u"de"}) {
        rtl::TMemIniFile ini(lib + u"/lib.ini");
        ini.WriteString(u"Common", u"NativeExt", ext);
        // The memory ini file holds its values back until this call, so without it
        // GetLibNativeFile would not find them on disk.
        ini.UpdateFile();
        EXPECT_EQ(GetLibNativeFile(lib), lib + u"/Rx.de.lng") << rtl::UnicodeToUtf8(ext);
    }
    // "FileName" names the stem.
    WriteNative(lib + u"/Other.EN.lng");
    rtl::TMemIniFile ini(lib + u"/lib.ini");
    ini.WriteString(u"Common", u"NativeExt", u"EN");
    ini.WriteString(u"Common", u"FileName", u"Other");
    ini.UpdateFile();
    EXPECT_EQ(GetLibNativeFile(lib), lib + u"/Other.EN.lng");
}

TEST_F(Libraries, WithoutLibIniTheFirstNativeLanguageFileCounts) {
    const UnicodeString lib = Folder("Plain");
    EXPECT_EQ(GetLibNativeFile(lib), u"");
    // Writes the translation "a.lng" together with its native file "b.lng". The translation comes
    // first by name, so the search has to look into the files and pass it over.
    WriteTranslation(lib + u"/a.lng", lib + u"/b.lng");
    EXPECT_EQ(GetLibNativeFile(lib), lib + u"/b.lng");
    // A candidate named by "lib.ini" that is missing falls back to the search as well.
    rtl::TMemIniFile ini(lib + u"/lib.ini");
    // The name built from this is "Plain.fr.lng", which does not exist, so the answer is again the
    // file found by the search.
    ini.WriteString(u"Common", u"NativeExt", u"fr");
    ini.UpdateFile();
    EXPECT_EQ(GetLibNativeFile(lib), lib + u"/b.lng");
}

TEST_F(Libraries, DamagedLanguageFileRaisesTheLanguageFileError) {
    const UnicodeString lib = Folder("Broken");
    testsupport::WriteText(dir.Path("Broken/x.lng"), "LF garbage");
    // The search opens the file to see whether it is native, and a file it cannot read ends the
    // search with the error instead of being skipped.
    EXPECT_THROW(GetLibNativeFile(lib), idiomatix::ELangFileError);
}

// Walks a path list of three entries: an absolute folder, a relative one that is resolved against
// "RootDir", and a missing one that adds nothing. Plain files in a folder are ignored. "Rx" is
// created before "Named" but listed after it, and the folders of the second entry follow those of
// the first.
TEST_F(Libraries, ListsEverySubfolderOfEveryEntryIndexAligned) {
    const UnicodeString libs = Folder("libs");
    Folder("libs/Rx");
    Folder("libs/Named");
    Folder("root/relative/Third");
    testsupport::WriteText(dir.Path("libs/Named/lib.ini"), "[Common]\r\nName=Pretty name\r\n");
    testsupport::WriteText(dir.Path("libs/not-a-folder.txt"), "x");
    WriteNative(libs + u"/Rx/rx.lng");
    OpenKey(win::HKEY_LOCAL_MACHINE, EditorRegKey)->WriteString(u"RootDir", U(dir.Path("root")));
    OpenKey(win::HKEY_CURRENT_USER, EditorRegKey)
        ->WriteString(u"LibraryPath", libs + u";relative;" + U(dir.Path("missing")));
    rtl::TStringList folders, names, natives;
    // The two lists are treated differently: folders is cleared first, natives is only appended
    // to. With "kept" at index 0, the native file of folder i is therefore found at i + 1, which
    // gives 4 entries for 3 folders.
    folders.Add(u"old");
    natives.Add(u"kept");
    GetLibraries(folders, names, &natives);
    ASSERT_EQ(folders.Count(), 3);
    EXPECT_EQ(folders.Get(0), u"Named");
    EXPECT_EQ(names.Get(0), u"Pretty name");
    EXPECT_EQ(folders.Get(1), u"Rx");
    EXPECT_EQ(names.Get(1), u"Rx");
    EXPECT_EQ(folders.Get(2), u"Third");
    ASSERT_EQ(natives.Count(), 4);
    EXPECT_EQ(natives.Get(0), u"kept");
    // A library without a native file still gets an empty entry, or the later ones would no longer
    // line up with their folders.
    EXPECT_EQ(natives.Get(1), u"");
    EXPECT_EQ(natives.Get(2), libs + u"/Rx/rx.lng");
}

// ---- File names

TEST(EditorGlobals, ExpandLongFileNameTakesTheNamesFoundOnDisk) {
    testsupport::TTempDir dir;
    const UnicodeString base = U(dir.Dir());
    rtl::ForceDirectories(base + u"/Projects/MyApp");
    testsupport::WriteText(dir.Path("Projects/MyApp/Main.ntv.lng"), "x");
    // Backslashes become slashes and each part takes the spelling found on disk. The next check
    // shows that a slash at the end is kept.
    EXPECT_EQ(ExpandLongFileName(base + u"\\projects\\MYAPP\\main.NTV.lng"),
              base + u"/Projects/MyApp/Main.ntv.lng");
    EXPECT_EQ(ExpandLongFileName(base + u"/projects/myapp/"), base + u"/Projects/MyApp/");
    // A component that is not there leaves the path as it was, made absolute.
    EXPECT_EQ(ExpandLongFileName(base + u"/projects/none/x.lng"), base + u"/projects/none/x.lng");
    // Relative paths are looked up from the current folder and made absolute.
    const UnicodeString cwd = rtl::ExpandFileName(u".");
    ASSERT_EQ(chdir(dir.Dir().c_str()), 0);
    const UnicodeString relative = ExpandLongFileName(u"projects/myapp/../MyApp/main.ntv.lng");
    ASSERT_EQ(chdir(rtl::UnicodeToUtf8(cwd).c_str()), 0);
    EXPECT_EQ(relative, base + u"/Projects/MyApp/Main.ntv.lng");
    // Longer than the platform's path limit: only made absolute.
    const UnicodeString longName = base + u"/projects/" + UnicodeString(300, u'a');
    EXPECT_EQ(ExpandLongFileName(longName), longName);
}

TEST(EditorGlobals, MyDocumentsFolder) {
    testsupport::TTempDir dir;
    const char* oldHome = std::getenv("HOME");
    // The value is copied because the pointer from getenv may no longer be valid after setenv.
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", dir.Dir().c_str(), 1);
    // The home folder itself is the answer until a "Documents" folder exists in it; both forms end
    // with a slash.
    EXPECT_EQ(GetMyDocumentsFolder(), U(dir.Dir()) + u"/");
    rtl::ForceDirectories(U(dir.Path("Documents")));
    EXPECT_EQ(GetMyDocumentsFolder(), U(dir.Path("Documents")) + u"/");
    unsetenv("HOME");
    // The error is caught by hand because its message is checked too; returning without an error
    // is reported as a failure.
    try {
        GetMyDocumentsFolder();
        ADD_FAILURE() << "no error";
    } catch (const EGlobalError& e) {
        EXPECT_EQ(e.Message(), u"Could not find MyDocuments folder location.");
    }
    // If HOME was not set at the start, the unsetenv above has already brought that state back.
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
}

// ---- Version information

TEST(EditorGlobals, VersionInfoComesFromTheTableTheTranslationNames) {
    const TVersionInfo info(U(testsupport::FixturePath("version/editor_version.exe")));
    EXPECT_EQ(info.FileVersion, u"2.1.0.7");
    EXPECT_EQ(info.LegalCopyright, u"Copyright 2026 Vadro");
}

TEST(EditorGlobals, VersionInfoDefaultsWithoutAVersionResource) {
    // An executable, a text file and a file that does not exist are all handled alike: the
    // constructor raises nothing and both fields keep their defaults.
    for (const char* file : {"pe/nores64.exe", "version/editor_version.rc", "missing.exe"}) {
        const TVersionInfo info(U(testsupport::FixturePath(file)));
        EXPECT_EQ(info.FileVersion, u"0") << file;
        EXPECT_EQ(info.LegalCopyright, TVersionInfo::DefaultLegalCopyright) << file;
    }
    // A table without a copyright keeps the default for it.
    const TVersionInfo app(U(testsupport::FixturePath("pe/app64.exe")));
    EXPECT_EQ(app.FileVersion, u"1.2.3.4");
    EXPECT_EQ(app.LegalCopyright, TVersionInfo::DefaultLegalCopyright);
}
