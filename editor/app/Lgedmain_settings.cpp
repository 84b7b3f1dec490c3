/*
 * Moves the main window's settings between the registry and the options records, and keeps the
 * list of recent projects. Plain Boolean and colour options run through two tables that both
 * reading and writing walk, while values with a range, a fallback or encryption are handled one by
 * one. Service keys are sealed on writing and recognised on reading by their registry data type.
 * The recent list is renumbered in two passes through temporary subkey names, so that no entry
 * lands on one that has not moved yet.
 */
#include "editor/app/Lgedmain_settings.h"

#include <algorithm>

#include "platform/rtl/Classes.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/win/DataProtection.h"
#include "vprocs/VUtils.h"

namespace lexibench {

namespace {

using vprocs::ReadRegBool;
using vprocs::ReadRegInt;
using vprocs::ReadRegStr;

// Every Boolean option with its value name.
struct TBoolOption {
    const char16_t* Name;
    bool TEditorOptions::*Field;
};

// Reading and writing share this table, so a value name and its field cannot drift apart, and a
// new Boolean option needs one row here plus its default in TEditorOptions.
constexpr TBoolOption BoolOptions[] = {
    {regval::AutoTransl, &TEditorOptions::MakeAutoTranslation},
    {regval::UseReplaceTb, &TEditorOptions::UseReplaceToolbar},
    {regval::CellEditDialog, &TEditorOptions::MultilineEditDialog},
    {regval::ShowUntranslatable, &TEditorOptions::ShowUntranslatable},
    {regval::MoveCursorDown, &TEditorOptions::MoveCursorDown},
    {regval::RefreshOnClose, &TEditorOptions::RefreshOnClose},
    {regval::RightToLeft4ME, &TEditorOptions::RightToLeft4ME},
    {regval::WarnFormatMismatch, &TEditorOptions::WarnFormatMismatch},
    {regval::DeeplPro, &TEditorOptions::DeeplPro},
    {regval::RepTranslateAll, &TEditorOptions::RepTranslateAll},
    {regval::RepAutoTranslate, &TEditorOptions::RepAutoTranslate},
    {regval::RepAutoRefreshByCell, &TEditorOptions::RepAutoRefreshByCell},
    {regval::RepAskTranslating, &TEditorOptions::RepAskTranslating},
    {regval::RepAddTheSame, &TEditorOptions::RepAddTheSame},
    {regval::RepSmart, &TEditorOptions::RepSmart},
    {regval::RepIndicateInGrid, &TEditorOptions::RepIndicateInGrid},
    {regval::FullNameCompare, &TEditorOptions::FullNameCompare},
};

struct TColorOption {
    const char16_t* Name;
    TColor TEditorOptions::*Field;
};

constexpr TColorOption ColorOptions[] = {
    {regval::UntranslatableColor, &TEditorOptions::UntranslatableColor},
    {regval::VerifiedColor, &TEditorOptions::VerifiedColor},
    {regval::HiddenColor, &TEditorOptions::HiddenColor},
};

// Stored names use "\" as the delimiter; names are compared in that form.
UnicodeString BackslashName(UnicodeString Name) {
    std::replace(Name.begin(), Name.end(), u'/', u'\\');
    return Name;
}

// The registry promises no order for subkeys, so the sort is what gives the recent list its order.
// It compares text: "10" would come before "2", but SaveReopenList numbers entries 1 to 6 only.
void SortedKeyNames(win::TRegistry& Registry, rtl::TStringList& Names) {
    Registry.GetKeyNames(Names);
    Names.Sort();
}

bool OpenReopenSubKey(win::TRegistry& Registry, const UnicodeString& Name, bool CanCreate) {
    return Registry.OpenKey(EditorRegKey + u"\\" + SReopenKey + u"\\" + Name, CanCreate);
}

// Moves subkey From of "Reopen" to To with its two values.
void MoveReopenEntry(const UnicodeString& From, const UnicodeString& To) {
    win::TRegistry registry;
    if (!OpenReopenSubKey(registry, From, false))
        return;
    // Both values are copied before the old subkey is deleted, since the new one is filled from
    // these copies. The path goes back as it was stored, with its delimiters unchanged.
    const UnicodeString file = ReadRegStr(registry, u"File", u"");
    const bool library = ReadRegBool(registry, u"Library", false);
    registry.CloseKey();
    registry.DeleteKey(EditorRegKey + u"\\" + SReopenKey + u"\\" + From);
    if (OpenReopenSubKey(registry, To, true)) {
        registry.WriteString(u"File", file);
        registry.WriteBool(u"Library", library);
    }
}

} // namespace

void ReadEditorSettings(win::TRegistry& Registry, TEditorOptions& Options,
                        TMainWindowSettings& Window) {
    // A fresh record, whose initial values are the fallbacks for whatever the registry lacks.
    const TEditorOptions defaults;
    for (const TBoolOption& option : BoolOptions)
        Options.*option.Field = ReadRegBool(Registry, option.Name, defaults.*option.Field);
    for (const TColorOption& option : ColorOptions)
        Options.*option.Field = ReadRegInt(Registry, option.Name, defaults.*option.Field);
    // Range-checked as an integer before the cast, so a stored number outside reAppend to reAsk
    // gives the default and not an undefined enumerator.
    const int existing =
        ReadRegInt(Registry, regval::RepRefreshExisting, defaults.RepRefreshExisting);
    Options.RepRefreshExisting = existing >= reAppend && existing <= reAsk
                                     ? TRepRefreshExisting(existing)
                                     : defaults.RepRefreshExisting;
    if (Options.GoogleKey.empty())
        Options.GoogleKey = ReadProtectedString(Registry, regval::GoogleAPIKey);
    Options.DeeplKey = ReadProtectedString(Registry, regval::DeeplAPIKey);
    // Set on every read and not looked up in the registry.
    Options.ExpUntranslatable = true;
    Window.ActiveRowColor =
        ReadRegInt(Registry, regval::ActiveRowColor, TMainWindowSettings().ActiveRowColor);
    Window.NativeValueFormVisible = ReadRegBool(Registry, regval::NativeValueForm, false);
}

void WriteEditorSettings(win::TRegistry& Registry, const TEditorOptions& Options,
                         const TMainWindowSettings& Window, bool WriteGoogleKey) {
    for (const TBoolOption& option : BoolOptions)
        Registry.WriteBool(option.Name, Options.*option.Field);
    for (const TColorOption& option : ColorOptions)
        Registry.WriteInteger(option.Name, Options.*option.Field);
    Registry.WriteInteger(regval::RepRefreshExisting, Options.RepRefreshExisting);
    Registry.WriteInteger(regval::ActiveRowColor, Window.ActiveRowColor);
    if (WriteGoogleKey)
        WriteProtectedString(Registry, regval::GoogleAPIKey, Options.GoogleKey);
    WriteProtectedString(Registry, regval::DeeplAPIKey, Options.DeeplKey);
}

// The data type tells the storage forms apart: text is returned as it stands, binary data is
// unsealed and decoded from UTF-8, and other types give the empty string. Exceptions from reading
// or unsealing end here too, so callers cannot tell a damaged key from an absent one.
UnicodeString ReadProtectedString(win::TRegistry& Registry, std::u16string_view Name) {
    try {
        switch (Registry.GetDataType(Name)) {
        case win::rdString:
        case win::rdExpandString:
            return Registry.ReadString(Name);
        case win::rdBinary: {
            rtl::TBytes blob(Registry.GetDataSize(Name));
            Registry.ReadBinaryData(Name, blob.data(), int(blob.size()));
            const rtl::TBytes plain = win::CryptUnprotectData(blob);
            return rtl::Utf8ToUnicode(
                std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()));
        }
        default:
            return {};
        }
    } catch (const std::exception&) {
        return {};
    }
}

// Sealing works on UTF-8 bytes, which is the encoding ReadProtectedString expects after unsealing;
// change both together. The binary value replaces a plain-text one of the same name, so a key kept
// as text becomes sealed at its first write. An empty Value is sealed and stored as well, not
// deleted.
void WriteProtectedString(win::TRegistry& Registry, std::u16string_view Name,
                          const UnicodeString& Value) {
    const std::string utf8 = rtl::UnicodeToUtf8(Value);
    const rtl::TBytes blob = win::CryptProtectData(rtl::TBytes(utf8.begin(), utf8.end()));
    Registry.WriteBinaryData(Name, blob.data(), int(blob.size()));
}

UnicodeString RepositoryPathFromSettings(win::TRegistry& Registry) {
    if (!CmdRepository.empty())
        return CmdRepository;
    const UnicodeString path = ReadRegStr(Registry, regval::RepositoryPath, u"");
    if (!path.empty())
        return path;
    UnicodeString fallback;
    // Without a documents folder the fallback stays empty, so the result is empty too when the
    // older value is also missing.
    try {
        fallback = GetMyDocumentsFolder() + SDefaultRepository;
    } catch (const EGlobalError&) {
    }
    return ReadRegStr(Registry, regval::Repository, fallback);
}

void RememberRepositoryPath(const UnicodeString& FileName) {
    win::TRegistry registry;
    if (!registry.OpenKey(EditorRegKey, true))
        return;
    // RepositoryPathFromSettings turns to the older value whenever the new one is empty, so a
    // leftover here could bring back an outdated path.
    registry.DeleteValue(regval::Repository);
    registry.WriteString(regval::RepositoryPath, FileName);
}

std::vector<TReopenEntry> ReadReopenList(const UnicodeString& OpenProject) {
    std::vector<TReopenEntry> entries;
    win::TRegistry registry;
    if (!registry.OpenKeyReadOnly(EditorRegKey + u"\\" + SReopenKey))
        return entries;
    rtl::TStringList names;
    SortedKeyNames(registry, names);
    const UnicodeString open = BackslashName(OpenProject);
    for (int i = 0; i < names.Count(); ++i) {
        win::TRegistry entry;
        if (!entry.OpenKeyReadOnly(EditorRegKey + u"\\" + SReopenKey + u"\\" + names[i]))
            continue;
        const UnicodeString file = BackslashName(ReadRegStr(entry, u"File", u""));
        // An empty OpenProject excludes nothing, because entries with an empty name are already
        // dropped by the first test.
        if (file.empty() || rtl::SameText(file, open))
            continue;
        entries.push_back(
            {file, ReadRegBool(entry, u"Library", false), int(rtl::StrToIntDef(names[i], 0))});
    }
    return entries;
}

// Suppose "1" is A, "2" is B and "3" is C, and B is being saved. The first pass deletes "2" and
// renames the others to "__1" and "__3"; the second turns these into "2" and "3"; B is then
// written as "1". The result is B, A, C, without a duplicate of B.
void SaveReopenList(const UnicodeString& NativeFile, bool IsLibrary) {
    const UnicodeString reopenKey = EditorRegKey + u"\\" + SReopenKey;
    const UnicodeString closing = BackslashName(NativeFile);
    win::TRegistry registry;
    if (!registry.OpenKey(reopenKey, true))
        return;
    rtl::TStringList names;
    SortedKeyNames(registry, names);
    registry.CloseKey();
    for (int i = 0; i < names.Count(); ++i) {
        win::TRegistry entry;
        UnicodeString file;
        if (entry.OpenKeyReadOnly(reopenKey + u"\\" + names[i]))
            file = BackslashName(ReadRegStr(entry, u"File", u""));
        // Closed before the subkey is moved or deleted, so that no handle to it is still open
        // then.
        entry.CloseKey();
        // The prefix frees the plain numbers: moving "1" straight to "2" would overwrite an entry
        // still waiting for its turn. Entries that cannot be read or have no file name are deleted
        // along with the old entry of the project being saved.
        if (!file.empty() && !rtl::SameText(file, closing))
            MoveReopenEntry(names[i], u"__" + names[i]);
        else
            registry.DeleteKey(reopenKey + u"\\" + names[i]);
    }
    if (!registry.OpenKey(reopenKey, true))
        return;
    // Read again because the first pass renamed and removed subkeys. The shared prefix keeps their
    // relative order.
    SortedKeyNames(registry, names);
    registry.CloseKey();
    // Index 0 becomes "2" and index 4 becomes "6", which leaves "1" free for the project being
    // saved; older entries are deleted.
    for (int i = 0; i < names.Count(); ++i)
        if (i < 5)
            MoveReopenEntry(names[i], rtl::IntToStr(i + 2));
        else
            registry.DeleteKey(reopenKey + u"\\" + names[i]);
    if (OpenReopenSubKey(registry, u"1", true)) {
        registry.WriteString(u"File", NativeFile);
        registry.WriteBool(u"Library", IsLibrary);
    }
}

} // namespace lexibench
