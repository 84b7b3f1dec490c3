/*
 * Holds the settings that the editor's parts share and the routines they have in common, from
 * trimming texts for translation to finding libraries and reading text files. The variables are
 * plain globals without locking. Library search runs from the registry's path list through the
 * subfolders of each entry to a native language file in each. Names on disk are matched without
 * case, and folder listings are sorted so that results don't depend on the file system's order. A
 * setting that can't be read often falls back to a default instead of raising.
 */
#include "editor/core/Global.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/UString.h"
#include "runtime/LocLangFile.h"
#include "vprocs/VLocales.h"

namespace lexibench {

TEditorOptions EditorOptions;

// These start as false or empty, and empty often has a meaning of its own: the batch export takes
// an empty CmdExportLangs as all languages and fills an empty CmdOutDir itself.
bool CmdNoParams = false;
UnicodeString CmdProjectFile;
UnicodeString CmdPEFile;
bool CmdLast = false;
bool CmdSyncAll = false;
bool CmdSyncDLLs = false;
bool CmdSyncLangFiles = false;
bool CmdLibrary = false;
bool CmdMakeDLL = false;
bool CmdDelAtom = false;
bool CmdDebug = false;
bool CmdFromIDE = false;
bool CmdNewLang = false;
UnicodeString CmdDLLDir;
bool CmdExport = false;
UnicodeString CmdExportLangs;
bool CmdXML = false;
UnicodeString CmdOutDir;
bool CmdImport = false;
UnicodeString CmdImportLangs;
UnicodeString CmdInDir;
UnicodeString CmdCreateLangs;
UnicodeString CmdConfigFile;
bool CmdTranslate = false;
UnicodeString CmdTranslateLangs;
UnicodeString CmdRepository;
bool CmdOpen = false;
UnicodeString CmdOpenItem;
UnicodeString CmdUILang;

UnicodeString EditorRegKey = u"Software\\Vadro\\Lexibench";
UnicodeString ProductRegKey = u"Software\\Vadro\\Idiomatix";

namespace {

UnicodeString ExecutableFolder() {
    std::error_code ec;
    // On Linux this link points to the running program. When it can't be read AppDir stays empty.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return rtl::IncludeTrailingPathDelimiter(rtl::ExtractFileDir(rtl::Utf8ToUnicode(exe.string())));
}

} // namespace

UnicodeString AppDir = ExecutableFolder();
UnicodeString WorkDir;

namespace {

// ---- Translatable core

constexpr std::u16string_view SpecifierTypeLetters = u"xspmngfeud";
// What may stand between the percent sign and the type letter, as in %-10.2f. A space is not among
// them, so "% d" is no specifier here.
constexpr std::u16string_view SpecifierInnerChars = u".0123456789:-*";

bool IsOneOf(std::u16string_view set, char16_t c) {
    return set.find(c) != std::u16string_view::npos;
}

// The character at 1-based position Index.
char16_t At(std::u16string_view text, int index) {
    // The index isn't checked; callers keep it within 1 and the text's length.
    return text[size_t(index - 1)];
}

bool StartsAt(std::u16string_view text, int index, std::u16string_view token) {
    // Near the end substr returns a shorter piece, which then compares unequal.
    return text.substr(size_t(index - 1), token.size()) == token;
}

bool EndsAt(std::u16string_view text, int index, std::u16string_view token) {
    const int start = index - int(token.size()) + 1;
    return start >= 1 && text.substr(size_t(start - 1), token.size()) == token;
}

// The position behind the format specifier whose "%" stands at Index; only the "%" is passed
// when no type letter ends it.
int SkipSpecifier(std::u16string_view text, int index) {
    // In "%-5d items" the scan passes - and 5, finds d at position 4 and returns 5. In "% items"
    // it stops at the space and returns 2.
    const int len = int(text.size());
    int pos = index + 1;
    while (pos <= len && IsOneOf(SpecifierInnerChars, At(text, pos)))
        ++pos;
    if (pos <= len && IsOneOf(SpecifierTypeLetters, At(text, pos)))
        return pos + 1;
    return index + 1;
}

// One step of the leading part: the position behind the token at First, or First itself when
// no token matches there.
int SkipLeadingToken(std::u16string_view text, int first) {
    const int len = int(text.size());
    for (const UnicodeString& token : Tokens()) {
        // The limit keeps a plain token from eating the last two characters: in ".,-" the dot goes
        // and ",-" stays. A specifier may still run to the end, as in "%5d", where the result is
        // 4, one past the text.
        if (int(token.size()) + first < len && StartsAt(text, first, token))
            return token == u"%" ? SkipSpecifier(text, first) : first + int(token.size());
    }
    return first;
}

// One step of the trailing part: the new Last, or Last itself when nothing is removed.
int SkipTrailingToken(std::u16string_view text, int first, int last) {
    // A type letter may close a specifier, so the scan goes back to its percent sign. In "Total:
    // %5d" it runs from d at 10 to the sign at 8 and returns 7. A word such as Open ends in a type
    // letter too, but no percent sign precedes it and the end stays.
    if (IsOneOf(SpecifierTypeLetters, At(text, last))) {
        int pos = last - 1;
        while (pos >= 1 && IsOneOf(SpecifierInnerChars, At(text, pos)))
            --pos;
        return (pos >= 1 && At(text, pos) == u'%') ? pos - 1 : last;
    }
    for (const UnicodeString& token : Tokens()) {
        // Removing a token must leave the new end behind First, so "A:" keeps its colon while
        // "AB:" loses it.
        if (last - int(token.size()) > first && EndsAt(text, last, token))
            return last - int(token.size());
    }
    return last;
}

// ---- Format signature

constexpr std::u16string_view SignatureTypeLetters = u"duefgnmpsx";
constexpr std::u16string_view SignatureSeparator = u"###";

} // namespace

const TTokenTable& Tokens() {
    // The table is built on the first call, so use during start-up doesn't depend on
    // initialization order. The percent sign is also the signal for SkipLeadingToken to try a
    // whole specifier.
    static const TTokenTable table = {u".", u",", u"-", u"+", u":", u";", u" ", u"?",
                                      u"!", u"%", u">", u"&", u"#", u"0", u"1", u"2",
                                      u"3", u"4", u"5", u"6", u"7", u"8", u"9"};
    return table;
}

void GetTranslatableBounds(std::u16string_view Text, int& First, int& Last) {
    const int len = int(Text.size());
    First = 1;
    Last = len;
    // The front is trimmed first because the trailing part needs a final First as its limit. Each
    // step takes one token, until a step changes nothing.
    while (First <= len) {
        const int next = SkipLeadingToken(Text, First);
        if (next == First)
            break;
        First = next;
    }
    // For "Total: %5d" the end moves from 10 to 7, 6 and 5, which leaves Total.
    while (Last > First) {
        const int next = SkipTrailingToken(Text, First, Last);
        if (next == Last)
            break;
        Last = next;
    }
}

UnicodeString ExtractTranslatablePart(std::u16string_view Text) {
    int first = 0;
    int last = 0;
    GetTranslatableBounds(Text, first, last);
    // The bounds cross when nothing is left: "%s" gives 1 and 0, and an empty text does the same.
    if (last < first)
        return {};
    return UnicodeString(Text.substr(size_t(first - 1), size_t(last - first + 1)));
}

UnicodeString GetFormatSignature(std::u16string_view Text) {
    // Doubled signs stand for a literal percent and go first, or their halves would be taken as
    // specifiers.
    UnicodeString rest = rtl::StringReplaceAll(Text, u"%%", u"");
    UnicodeString result;
    for (;;) {
        const size_t percent = rest.find(u'%');
        if (percent == UnicodeString::npos)
            break;
        // A percent sign before a space or an apostrophe is taken as plain text, as in "50% of".
        // It is overwritten so that the next search moves past it.
        const bool literal =
            percent + 1 < rest.size() && (rest[percent + 1] == u' ' || rest[percent + 1] == u'\'');
        if (literal) {
            rest[percent] = u'#';
            continue;
        }
        result += SignatureSeparator;
        result += u'%';
        rest.erase(0, percent + 1);
        // The type letter is searched in the whole rest, and what stands before it becomes part of
        // the signature. "%d of %s" gives ###%d###%s###, and a text without specifiers gives ###
        // alone.
        const size_t type = rest.find_first_of(SignatureTypeLetters);
        if (type == UnicodeString::npos) {
            // The rest is appended and stays in the text, so a later "%" in it still counts.
            result += rest;
        } else {
            result.append(rest, 0, type + 1);
            rest.erase(0, type + 1);
        }
    }
    result += SignatureSeparator;
    return result;
}

// ---- Version information

namespace {

// The language and code page of the first entry of the translation table, as eight
// hexadecimal digits, language first; empty when there is no table.
UnicodeString FirstTranslation(const rtl::TBytes& resource) {
    rtl::TBytes table;
    if (!vprocs::VerQueryValue(resource, u"\\VarFileInfo\\Translation", table) || table.size() < 4)
        return {};
    // Both numbers are stored low byte first: the bytes 09 04 E4 04 give 040904E4.
    const uint16_t language = uint16_t(table[0] | (table[1] << 8));
    const uint16_t codePage = uint16_t(table[2] | (table[3] << 8));
    return rtl::IntToHex(language, 4) + rtl::IntToHex(codePage, 4);
}

bool QueryText(const rtl::TBytes& resource, const UnicodeString& path, UnicodeString& text) {
    rtl::TBytes value;
    if (!vprocs::VerQueryValue(resource, path, value))
        return false;
    // The value holds two bytes per character, low byte first; an odd last byte is ignored. When
    // the query fails, text keeps its old content.
    text.assign(value.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char16_t(value[2 * i] | (value[2 * i + 1] << 8));
    return true;
}

} // namespace

TVersionInfo::TVersionInfo(const UnicodeString& FileName) {
    // Loading as a data file gives access to the resources without running the module's code. If
    // it can't be loaded the fields stay empty.
    win::HMODULE module = win::LoadLibraryEx(FileName, nullptr, win::LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return;
    rtl::TBytes resource;
    const bool found = vprocs::GetModuleVersionResource(module, resource);
    win::FreeLibrary(module);
    if (found)
        ReadFrom(resource);
}

TVersionInfo::TVersionInfo(win::HMODULE Module) {
    rtl::TBytes resource;
    if (Module && vprocs::GetModuleVersionResource(Module, resource))
        ReadFrom(resource);
}

void TVersionInfo::ReadFrom(const rtl::TBytes& VersionResource) {
    const UnicodeString translation = FirstTranslation(VersionResource);
    // The texts are filed under the language and code page, so without a translation entry there
    // is no path to ask for. With one it reads like \StringFileInfo\040904E4\FileVersion.
    if (translation.empty())
        return;
    const UnicodeString prefix = u"\\StringFileInfo\\" + translation;
    QueryText(VersionResource, prefix + u"\\LegalCopyright", LegalCopyright);
    QueryText(VersionResource, prefix + u"\\FileVersion", FileVersion);
}

const TVersionInfo& AppVersionInfo() {
    // Read once, on the first call, from the running program's own module; later calls return the
    // same object.
    static const TVersionInfo info(win::GetModuleHandle(nullptr));
    return info;
}

// ---- Small routines

UnicodeString AppendWithDelimiter(const UnicodeString& List, const UnicodeString& Item,
                                  const UnicodeString& Delimiter) {
    return List.empty() ? Item : List + Delimiter + Item;
}

namespace {

// Runs Read and skips the value when it fails, so one bad value never stops the others.
template <class F> void SkipOnFailure(F read) {
    try {
        read();
    } catch (const rtl::Exception&) {
    }
}

} // namespace

void LoadFontFromRegistry(const UnicodeString& Key, TRegistryFont& Font) {
    win::TRegistry registry;
    registry.SetRootKey(win::HKEY_CURRENT_USER);
    // The key is not created here. Without it, Font keeps the values the caller gave it.
    if (!registry.OpenKey(Key, false))
        return;
    SkipOnFailure([&] {
        // The type is checked first so that a value of another kind isn't read as a font name.
        if (registry.GetDataType(u"Name") == win::rdString)
            Font.SetName(registry.ReadString(u"Name"));
    });
    SkipOnFailure([&] { Font.SetSize(registry.ReadInteger(u"Size")); });
    SkipOnFailure([&] { Font.SetCharset(registry.ReadInteger(u"Charset")); });
    SkipOnFailure([&] { Font.SetStyle(vprocs::IntToFontStyles(registry.ReadInteger(u"Style"))); });
}

void SaveFontToRegistry(const UnicodeString& Key, const TRegistryFont& Font) {
    try {
        // One try block covers all four values: a failure ends the saving quietly and leaves those
        // already written in place.
        win::TRegistry registry;
        registry.SetRootKey(win::HKEY_CURRENT_USER);
        if (!registry.OpenKey(Key, true))
            return;
        registry.WriteString(u"Name", Font.Name());
        registry.WriteInteger(u"Size", Font.Size());
        registry.WriteInteger(u"Charset", Font.Charset());
        registry.WriteInteger(u"Style", vprocs::FontStylesToInt(Font.Style()));
    } catch (const rtl::Exception&) {
    }
}

UnicodeString ReadRegStringDef(win::TRegistry& Registry, std::u16string_view Name,
                               const UnicodeString& Default) {
    return vprocs::ReadRegStr(Registry, Name, Default);
}

// ---- Libraries of translations

namespace {

constexpr const char16_t* LibIniName = u"lib.ini";
constexpr const char16_t* LibSection = u"Common";

// The ";"-separated entries; quote characters have no special meaning.
std::vector<UnicodeString> SplitList(const UnicodeString& list) {
    std::vector<UnicodeString> entries;
    size_t start = 0;
    for (;;) {
        const size_t stop = list.find(u';', start);
        // For the last entry stop is npos, and substr cuts the huge length down to the rest. An
        // empty list gives one empty entry, and "a;;b" gives three.
        entries.push_back(list.substr(start, stop - start));
        if (stop == UnicodeString::npos)
            return entries;
        start = stop + 1;
    }
}

UnicodeString JoinList(const std::vector<UnicodeString>& entries) {
    UnicodeString list;
    for (size_t i = 0; i < entries.size(); ++i)
        list += (i ? u";" : u"") + entries[i];
    return list;
}

// The older list: each value names a library by its path; a value that reads as an integer
// other than 255 names the library file, so its folder is the entry.
UnicodeString LegacyLibraryEntry(win::TRegistry& registry, const UnicodeString& valueName) {
    // Lower case is needed because GetLibraryPath compares the entries exactly when it merges
    // them.
    const UnicodeString name = rtl::LowerCase(valueName);
    int32_t data = 0;
    bool isInteger = false;
    try {
        // A failed read is the test for a value that isn't an integer.
        data = registry.ReadInteger(valueName);
        isInteger = true;
    } catch (const rtl::Exception&) {
    }
    if (!isInteger || data == 255)
        return name;
    const size_t slash = name.rfind(u'\\');
    // With data 1, c:\libs\common.dll gives c:\libs; with 255 the whole name is the entry. A file
    // name without a backslash gives an empty entry.
    return slash == UnicodeString::npos ? UnicodeString() : name.substr(0, slash);
}

// The entries of Folder, sorted without case, so that every run lists them alike.
std::vector<std::filesystem::directory_entry> FolderEntries(const UnicodeString& folder) {
    std::vector<std::filesystem::directory_entry> entries;
    std::error_code ec;
    // An error ends the loop, so an unreadable folder gives an empty list or what was read up to
    // then.
    for (std::filesystem::directory_iterator it(rtl::SysPath(folder), ec), end; !ec && it != end;
         it.increment(ec))
        entries.push_back(*it);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return rtl::CompareText(rtl::Utf8ToUnicode(a.path().filename().string()),
                                rtl::Utf8ToUnicode(b.path().filename().string())) < 0;
    });
    return entries;
}

UnicodeString EntryName(const std::filesystem::directory_entry& entry) {
    return rtl::Utf8ToUnicode(entry.path().filename().string());
}

// The name found in Folder for Name compared without case (an exact match first); empty when
// there is none.
UnicodeString FindNameInFolder(const UnicodeString& folder, const UnicodeString& name) {
    UnicodeString found;
    for (const auto& entry : FolderEntries(folder)) {
        const UnicodeString candidate = EntryName(entry);
        if (candidate == name)
            return candidate;
        // The first match without case is kept while the loop goes on looking for an exact one.
        // The sorted order decides between several.
        if (found.empty() && rtl::SameText(candidate, name))
            found = candidate;
    }
    return found;
}

UnicodeString LibIniOf(const UnicodeString& libDir) {
    const UnicodeString name = FindNameInFolder(libDir, LibIniName);
    return name.empty() ? UnicodeString() : rtl::IncludeTrailingPathDelimiter(libDir) + name;
}

UnicodeString FolderOwnName(const UnicodeString& dir) {
    // The trailing delimiter must go first, or the file name part would be empty.
    return rtl::ExtractFileName(rtl::ExcludeTrailingPathDelimiter(dir));
}

bool IsNativeLangFile(const UnicodeString& fileName) {
    idiomatix::TLangFile file(fileName, true);
    return file.IsNative();
}

UnicodeString LibDisplayName(const UnicodeString& libDir) {
    const UnicodeString folderName = FolderOwnName(libDir);
    const UnicodeString ini = LibIniOf(libDir);
    if (ini.empty())
        return folderName;
    try {
        // The folder's name serves as the default for an absent key and, below, for an INI file
        // that can't be read.
        return rtl::TMemIniFile(ini).ReadString(LibSection, u"Name", folderName);
    } catch (const rtl::Exception&) {
        return folderName;
    }
}

UnicodeString InstallFolder() {
    win::TRegistry registry;
    registry.SetRootKey(win::HKEY_LOCAL_MACHINE);
    UnicodeString root;
    if (registry.OpenKeyReadOnly(EditorRegKey))
        root = ReadRegStringDef(registry, u"RootDir", {});
    return root.empty() ? AppDir : root;
}

bool IsAbsolutePath(const UnicodeString& path) {
    // A leading delimiter or a colon in second place counts as absolute; other entries are later
    // joined to the install folder.
    return (!path.empty() && rtl::IsPathDelimiter(path[0])) ||
           (path.size() >= 2 && path[1] == u':');
}

} // namespace

UnicodeString GetLibraryPath() {
    {
        // The user's own path wins when it isn't empty, and the machine's older list is then
        // neither read nor merged.
        win::TRegistry user;
        user.SetRootKey(win::HKEY_CURRENT_USER);
        if (user.OpenKeyReadOnly(EditorRegKey)) {
            const UnicodeString path = ReadRegStringDef(user, u"LibraryPath", {});
            if (!path.empty())
                return path;
        }
    }
    win::TRegistry machine;
    machine.SetRootKey(win::HKEY_LOCAL_MACHINE);
    if (!machine.OpenKeyReadOnly(EditorRegKey))
        return {};
    const UnicodeString path = ReadRegStringDef(machine, u"LibraryPath", {});
    rtl::TStringList legacyNames;
    std::vector<UnicodeString> legacyEntries;
    {
        // The inner block closes this key before the writer below deletes it.
        win::TRegistry legacy;
        legacy.SetRootKey(win::HKEY_LOCAL_MACHINE);
        if (legacy.OpenKeyReadOnly(EditorRegKey + u"\\Libraries")) {
            legacy.GetValueNames(legacyNames);
            for (int i = 0; i < legacyNames.Count(); ++i)
                legacyEntries.push_back(LegacyLibraryEntry(legacy, legacyNames.Get(i)));
        }
    }
    // With no older entries the stored path is returned as it is, without lowering its case or
    // writing anything.
    if (legacyEntries.empty())
        return path;
    // C:\A;D:\B merged with the older d:\b and e:\c gives c:\a;d:\b;e:\c. An empty path
    // contributes one empty entry, which GetLibraries skips.
    std::vector<UnicodeString> merged = SplitList(rtl::LowerCase(path));
    for (const UnicodeString& entry : legacyEntries)
        if (std::find(merged.begin(), merged.end(), entry) == merged.end())
            merged.push_back(entry);
    const UnicodeString mergedPath = JoinList(merged);
    // The merged list is written first, so a refused write loses nothing of the old one.
    win::TRegistry writer;
    writer.SetRootKey(win::HKEY_LOCAL_MACHINE);
    if (!writer.OpenKey(EditorRegKey, true))
        throw win::ERegistryException(rtl::Format(win::SRegCreateFailed, {EditorRegKey}));
    writer.WriteString(u"LibraryPath", mergedPath);
    try {
        // A failed deletion is harmless: the next call merges the same entries again and finds
        // them already in the list.
        writer.DeleteKey(u"Libraries");
    } catch (const rtl::Exception&) {
    }
    return mergedPath;
}

void GetLibraries(rtl::TStrings& Folders, rtl::TStrings& LibNames, rtl::TStrings* NativeFiles) {
    // Folders and LibNames are filled side by side, one entry for each library. NativeFiles isn't
    // cleared, so its indexes match theirs only if it comes in empty.
    Folders.Clear();
    LibNames.Clear();
    const UnicodeString installFolder = rtl::IncludeTrailingPathDelimiter(InstallFolder());
    for (const UnicodeString& entry : SplitList(GetLibraryPath())) {
        if (rtl::Trim(entry).empty())
            continue;
        const UnicodeString folder =
            rtl::ExpandFileName(IsAbsolutePath(entry) ? entry : installFolder + entry);
        // Each direct subfolder counts as a library, whether or not it has a lib.ini. A folder
        // that doesn't exist adds nothing.
        for (const auto& sub : FolderEntries(folder)) {
            std::error_code ec;
            if (!sub.is_directory(ec))
                continue;
            const UnicodeString name = EntryName(sub);
            const UnicodeString libDir = rtl::IncludeTrailingPathDelimiter(folder) + name;
            LibNames.Add(LibDisplayName(libDir));
            Folders.Add(name);
            // The native file is looked for only on request, as that can mean opening several
            // language files. A library without one adds an empty string, which keeps the indexes
            // aligned.
            if (NativeFiles)
                NativeFiles->Add(GetLibNativeFile(libDir));
        }
    }
}

UnicodeString GetLibNativeFile(const UnicodeString& LibDir) {
    const UnicodeString dir = rtl::IncludeTrailingPathDelimiter(LibDir);
    UnicodeString nativeExt;
    UnicodeString fileName;
    const UnicodeString ini = LibIniOf(LibDir);
    if (!ini.empty()) {
        rtl::TMemIniFile libIni(ini);
        // The defaults apply when lib.ini exists but lacks the key. Without the file nativeExt
        // stays empty and the search goes straight to the folder scan.
        nativeExt = libIni.ReadString(LibSection, u"NativeExt", u"EN");
        fileName = libIni.ReadString(LibSection, u"FileName", FolderOwnName(LibDir));
    }
    if (!nativeExt.empty()) {
        if (nativeExt[0] != u'.')
            nativeExt = u"." + nativeExt;
        // For a folder named Common with the defaults this is Common.EN.lng. The file must also be
        // marked native, since its name alone proves nothing.
        const UnicodeString candidate = dir + fileName + nativeExt + u".lng";
        if (rtl::FileExists(candidate) && IsNativeLangFile(candidate))
            return candidate;
    }
    // As a fallback the first native file in sorted order is taken.
    for (const auto& entry : FolderEntries(LibDir)) {
        const UnicodeString name = EntryName(entry);
        if (!rtl::SameText(rtl::ExtractFileExt(name), u".lng") || !rtl::FileExists(dir + name))
            continue;
        if (IsNativeLangFile(dir + name))
            return dir + name;
    }
    return {};
}

// ---- File names

namespace {

// The rebuilt path, or empty when a component is not found or the path has no root that
// can be rebuilt from.
UnicodeString LongPathOf(const UnicodeString& fileName) {
    size_t pos = 0;
    UnicodeString built;
    const auto isDelim = [&](size_t i) {
        return i < fileName.size() && rtl::IsPathDelimiter(fileName[i]);
    };
    if (isDelim(0) && isDelim(1)) {
        // "\\server\share": kept as the root.
        pos = 2;
        // The first round stops behind the server name and steps over the delimiter, the second
        // stops behind the share.
        for (int part = 0; part < 2; ++part) {
            while (pos < fileName.size() && !isDelim(pos))
                ++pos;
            if (part == 0)
                ++pos;
        }
        // For "\\server" without a share pos ends one past the text, hence the min.
        built = fileName.substr(0, std::min(pos, fileName.size()));
    } else if (fileName.size() >= 2 && fileName[1] == u':') {
        pos = 2;
        built = fileName.substr(0, 2);
    } else if (isDelim(0)) {
        // This system's root folder.
        pos = 1;
        built = u"/";
    } else {
        built = {};
    }
    while (pos < fileName.size()) {
        // Repeated delimiters are passed here, so they shrink to one in the result.
        if (isDelim(pos)) {
            ++pos;
            continue;
        }
        size_t stop = pos;
        while (stop < fileName.size() && !isDelim(stop))
            ++stop;
        const UnicodeString component = fileName.substr(pos, stop - pos);
        pos = stop;
        if (!built.empty() && !rtl::IsPathDelimiter(built.back()))
            built += rtl::PathDelim;
        // A folder listing doesn't contain the dot names, so they are copied unsearched and left
        // to ExpandFileName.
        if (component == u"." || component == u"..") {
            built += component;
            continue;
        }
        // The first component of a relative path is looked up in the current folder.
        const UnicodeString found = FindNameInFolder(built.empty() ? u"." : built, component);
        if (found.empty())
            return {};
        built += found;
    }
    // The loop drops a closing delimiter, so it is put back to keep a folder path recognizable.
    if (!fileName.empty() && rtl::IsPathDelimiter(fileName.back()) && !built.empty() &&
        !rtl::IsPathDelimiter(built.back()))
        built += rtl::PathDelim;
    return built;
}

} // namespace

UnicodeString ExpandLongFileName(const UnicodeString& FileName) {
    UnicodeString path = FileName;
    // Names longer than MaxPath skip the lookup, and a rebuilt name that is too long is dropped. A
    // file that doesn't exist yet also keeps its given spelling, and the path is made absolute in
    // each case.
    if (!path.empty() && int(path.size()) <= MaxPath) {
        const UnicodeString longPath = LongPathOf(path);
        if (!longPath.empty() && int(longPath.size()) <= MaxPath)
            path = longPath;
    }
    return rtl::ExpandFileName(path);
}

UnicodeString GetMyDocumentsFolder() {
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        throw EGlobalError(SNoMyDocuments);
    const UnicodeString homeDir = rtl::IncludeTrailingPathDelimiter(rtl::Utf8ToUnicode(home));
    const UnicodeString documents = homeDir + u"Documents";
    // The Documents folder is preferred and the home folder itself is the fallback. Both are
    // returned with a trailing delimiter, so callers can append a name directly.
    if (rtl::DirectoryExists(documents))
        return rtl::IncludeTrailingPathDelimiter(documents);
    if (rtl::DirectoryExists(homeDir))
        return homeDir;
    throw EGlobalError(SNoMyDocuments);
}

// ---- Text files

bool LoadTextFileDetectEncoding(const UnicodeString& FileName, rtl::TStrings& List, int CodePage,
                                int& Encoding) {
    // A missing file leaves List and Encoding untouched.
    if (!rtl::FileExists(FileName))
        return false;
    Encoding = EncodingAnsi;
    List.Clear();
    rtl::TFileStream file(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    const rtl::TBytes bytes = file.ReadRest();
    // The view points into bytes and copies nothing, so it must not outlive them.
    const auto tail = [&bytes](size_t offset) {
        return std::string_view(reinterpret_cast<const char*>(bytes.data()) + offset,
                                bytes.size() - offset);
    };
    // The marks at the start decide the encoding: FF FE for UTF-16 with the low byte first, EF BB
    // BF for UTF-8. They are not part of the text.
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        Encoding = EncodingUnicode;
        UnicodeString text;
        text.reserve((bytes.size() - 2) / 2);
        // The bytes 41 00 give the letter A. A single byte left at the end is ignored, and zero
        // characters become spaces.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const char16_t c = char16_t(bytes[i] | (bytes[i + 1] << 8));
            text += c == 0 ? u' ' : c;
        }
        List.SetText(text);
    } else if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        Encoding = EncodingUtf8;
        List.SetText(rtl::Utf8ToUnicode(tail(3)));
    } else {
        // Without a mark the text is read in the caller's code page, even if it happens to be
        // UTF-8.
        List.SetText(vprocs::StrToWideByCodePage(tail(0), CodePage));
    }
    return true;
}

// ---- Hints

vcl::TFont* HintFont = nullptr;
TLXHintWindow* ActiveHintWindow = nullptr;

const vcl::TClassInfo& TLXHintWindow::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TLXHintWindow>(u"TLXHintWindow", &vcl::THintWindow::StaticClass());
    return info;
}

TLXHintWindow::TLXHintWindow(vcl::TComponent* AOwner) : vcl::THintWindow(AOwner) {
    // The font is taken over at creation, so setting HintFont later affects new windows only.
    if (HintFont)
        Font()->Assign(*HintFont);
    ActiveHintWindow = this;
}

TLXHintWindow::~TLXHintWindow() {
    // The pointer names the window created last. Destroying an older one must not clear it while a
    // newer one is still there.
    if (ActiveHintWindow == this)
        ActiveHintWindow = nullptr;
}

} // namespace lexibench
