/*
 * Keeps a translation repository, a table with one record per set of matching words and one text
 * column per locale, and fills language files from it in batch. TVLangRepository maintains the
 * columns, looks words up, adds pairs, imports glossaries and packs the table.
 * TRepositoryTranslator uses it to find a translation for one text, trying looser matches step by
 * step. TranslateLanguageFiles drives the batch: it opens the repository and waits for its memory
 * index, opens the project, then translates and saves file after file. Lookups move the
 * repository's current record, which is state shared by all these methods.
 */
#include "editor/core/langrep.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "editor/core/ExchangeCommon.h"
#include "editor/core/ExportDlg.h"
#include "editor/core/Global.h"
#include "editor/core/ProgressCore.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Registry.h"
#include "runtime/LocStorage.h"
#include "vprocs/VStrings.h"

namespace lexibench {

using namespace vprocs;

namespace {

// Locale columns are named by the decimal locale number, so 0x0407 has the field "1031".
// DeleteLocales and HasLocaleField depend on this form.
AnsiString LocaleFieldName(uint32_t locale) {
    return rtl::UnicodeToUtf8(rtl::UIntToStr(locale));
}

bool Contains(const std::vector<uint32_t>& list, uint32_t value) {
    for (uint32_t v : list)
        if (v == value)
            return true;
    return false;
}

// GetValueLocations leaves each match's record position in the list's object slot; it is a number
// stored as a pointer, not an object to be freed.
int SlotOf(const rtl::TStrings& list, int index) {
    return int(reinterpret_cast<intptr_t>(list.Objects(index)));
}

} // namespace

TVLangRepository::TVLangRepository(const UnicodeString& LRFileName) {
    SetDatabaseName(rtl::ExtractFilePath(LRFileName));
    SetTableName(rtl::ExtractFileName(LRFileName));
    SetUseMemoryIndex(true);
}

// A new table has just the automatic ID field. Locale columns come later through AddLocales, so
// the ID stays at index 0.
void TVLangRepository::CreateRepository() {
    Fields().Clear();
    Fields().NewField(kWordIDField, dtAutoInc, 0)->SetMemoryIndex(true);
    SetMemoBlockSize(kRepositoryMemoBlockSize);
    CreateTable(kRepositoryDBVersion);
}

void TVLangRepository::AddLocales(const std::vector<uint32_t>& Locales) {
    TVFieldList schema;
    // The changes are made on a copy of the field list, and the table is rebuilt once at the end,
    // and only if something changed.
    schema.Assign(Fields());
    bool added = false;
    for (uint32_t locale : Locales) {
        // The search runs on the copy, so a locale given twice is added once. Zero is not a locale
        // and is passed over.
        if (locale == 0 || schema.FindByLocale(locale, true))
            continue;
        TVField* f = schema.NewField(LocaleFieldName(locale), dtWideMemo, 0);
        f->SetLocale(locale);
        f->SetDescription(AnsiString());
        f->SetMemoryIndex(true);
        added = true;
    }
    if (added)
        Restructure(schema, 0);
}

void TVLangRepository::DeleteLocales(const std::vector<uint32_t>& Locales) {
    TVFieldList schema;
    schema.Assign(Fields());
    bool removed = false;
    // Runs backwards because Erase shifts the fields behind the erased one.
    for (int i = schema.Count() - 1; i >= 0; --i) {
        uint32_t id = 0;
        int64_t parsed = 0;
        // The locale is read back from the field name. A name that is not a number, or one outside
        // 32 bits, leaves the ID at 0.
        if (rtl::TryStrToInt64(rtl::Utf8ToUnicode(schema[i]->FieldName()), parsed) && parsed >= 0 &&
            parsed <= UINT32_MAX)
            id = uint32_t(parsed);
        // The automatic ID field is kept whatever the list holds.
        if (!Contains(Locales, id) || schema[i]->DataType() == dtAutoInc)
            continue;
        schema.Erase(i);
        removed = true;
    }
    if (removed)
        Restructure(schema, 0);
}

UnicodeString TVLangRepository::GetWord(int LocID) const {
    return FieldByLocale(uint32_t(LocID))->AsWideString();
}

void TVLangRepository::SetWord(int LocID, const UnicodeString& Value) {
    // The record must already be in edit or append mode, as AddEditWord sees to before calling
    // this.
    FieldByLocale(uint32_t(LocID))->SetAsWideString(Value);
}

bool TVLangRepository::LocateByWord(uint32_t LocId, const UnicodeString& WordValue,
                                    TVLocateOptions Options) {
    TVField* f = Fields().FindByLocale(LocId, true);
    return f && LocateByValue(f->FieldName(), WordValue, Options);
}

bool TVLangRepository::ExtractWord(uint32_t NativeLocale, const UnicodeString& NativeWord,
                                   uint32_t WordLocale, UnicodeString& WordValue,
                                   TVLocateOptions Options) {
    // A successful search makes the match the current record, and the other locale's text is read
    // from there. Just this one match is looked at, and WordValue is left as it was whenever the
    // result is false.
    if (!LocateByWord(NativeLocale, NativeWord, Options))
        return false;
    TVField* f = Fields().FindByLocale(WordLocale, true);
    if (!f)
        return false;
    const UnicodeString text = f->AsWideString();
    if (text.empty())
        return false;
    WordValue = text;
    return true;
}

// Fills ReqValues with the non-empty translations of OrigValue and returns the position of a
// matching record that has none, or 0. With matches at positions 4, 7 and 9 of which only 4 has a
// text, the list ends with that one text and the result is 9, since the walk runs from the end. A
// locale without a field gives an empty list and 0.
int TVLangRepository::GetPairsByWord(uint32_t OrigLocId, uint32_t ReqLocId,
                                     const UnicodeString& OrigValue, TVLocateOptions Options,
                                     rtl::TStrings& ReqValues) {
    ReqValues.Clear();
    TVField* orig = Fields().FindByLocale(OrigLocId, true);
    TVField* req = Fields().FindByLocale(ReqLocId, true);
    if (!orig || !req)
        return 0;
    const int remembered = Bookmark();
    GetValueLocations(orig->FieldName(), OrigValue, Options, ReqValues);
    int withoutText = 0;
    for (int i = ReqValues.Count() - 1; i >= 0; --i) {
        const int slot = SlotOf(ReqValues, i);
        SetBookmark(slot);
        const UnicodeString text = req->AsWideString();
        if (!text.empty()) {
            // Replaces the string only; the record position stays in the object slot.
            ReqValues.SetStrings(i, text);
            continue;
        }
        ReqValues.Delete(i);
        if (withoutText == 0)
            withoutText = slot;
    }
    // The loop moved the current record, so the caller's is restored if there was one.
    if (remembered > 0)
        SetBookmark(remembered);
    return withoutText;
}

// Adds a pair without creating duplicates. If the translation is already there, nothing happens;
// if a record has the first word but no second, that gap is filled; otherwise a new record is
// appended. So a word may have several records, one for each different translation.
void TVLangRepository::AddEditWord(uint32_t Locale1, uint32_t Locale2,
                                   const UnicodeString& Word1Value, const UnicodeString& Word2Value,
                                   TVLocateOptions Options) {
    if (Word1Value.empty() || Word2Value.empty())
        return;
    rtl::TStringList existing;
    const int withoutText = GetPairsByWord(Locale1, Locale2, Word1Value, Options, existing);
    for (int i = 0; i < existing.Count(); ++i)
        if (CompareWideTexts(existing[i], Word2Value, Locale2, {}, 0) == 0)
            return;
    try {
        if (withoutText != 0) {
            SetBookmark(withoutText);
            Edit();
        } else {
            Append();
            SetWord(int(Locale1), Word1Value);
        }
        SetWord(int(Locale2), Word2Value);
        Post();
    } catch (...) {
        // A locale without a field must not leave a half-made record in the edit buffer.
        if (Editing())
            Cancel();
        throw;
    }
}

// Splits a line at commas and tabs outside quotes, then cleans each field. The line "a ""b"", c",x
// gives two fields: a "b", c and x. A blank line gives no fields, while a separator at the end
// gives a last empty one.
std::vector<UnicodeString> SplitGlossaryLine(std::u16string_view Line) {
    std::vector<UnicodeString> fields;
    if (rtl::Trim(Line).empty())
        return fields;
    auto unquote = [](const UnicodeString& raw) {
        const UnicodeString field = rtl::Trim(raw);
        const bool quoted = !field.empty() && field[0] == u'"';
        UnicodeString r;
        // Positions count from 1 for UnescapeCString, so 2 skips the opening quote.
        int pos = quoted ? 2 : 1;
        while (size_t(pos) <= field.size()) {
            const char16_t c = field[size_t(pos - 1)];
            if (quoted && c == u'"') {
                // Two quotes in a row stand for one quote; a single one ends the field, and what
                // follows it is dropped.
                if (size_t(pos) < field.size() && field[size_t(pos)] == u'"') {
                    r += u'"';
                    pos += 2;
                    continue;
                }
                break;
            }
            r += vprocs::UnescapeCString(field, pos);
        }
        return r;
    };
    bool inQuotes = false;
    size_t start = 0;
    for (size_t i = 0; i < Line.size(); ++i) {
        const char16_t c = Line[i];
        if (c == u'"')
            inQuotes = !inQuotes;
        else if (!inQuotes && (c == u',' || c == u'\t')) {
            fields.push_back(unquote(UnicodeString(Line.substr(start, i - start))));
            start = i + 1;
        }
    }
    fields.push_back(unquote(UnicodeString(Line.substr(start))));
    return fields;
}

bool TVLangRepository::ImportMSGlossary(const UnicodeString& FileName, uint16_t Locale1,
                                        uint16_t Locale2, TVLocateOptions Options) {
    rtl::TStringList lines;
    int encoding = 0;
    if (!LoadTextFileDetectEncoding(FileName, lines, 0, encoding))
        return false;
    bool stop = false;
    for (int i = 0; i < lines.Count() && !stop; ++i) {
        if (!lines[i].empty()) {
            // The word is taken from the first field and its translation from the third; lines
            // with fewer than three fields are passed over.
            const auto fields = SplitGlossaryLine(lines[i]);
            if (fields.size() >= 3)
                AddEditWord(Locale1, Locale2, fields[0], fields[2], Options);
        }
        DoProgress(i, lines.Count(), stop);
    }
    // False means either that the file could not be loaded or that the user stopped; pairs added
    // before a stop stay in the repository.
    return !stop;
}

// Texts of the current record in field order without the ID, so that two records can be compared
// with a plain ==.
std::vector<UnicodeString> TVLangRepository::LocaleTexts() const {
    std::vector<UnicodeString> texts;
    for (int i = 0; i < Fields().Count(); ++i)
        if (Fields()[i]->DataType() != dtAutoInc)
            texts.push_back(Fields()[i]->AsWideString());
    return texts;
}

int TVLangRepository::NonEmptyLocaleTexts() const {
    int n = 0;
    for (const auto& text : LocaleTexts())
        n += text.empty() ? 0 : 1;
    return n;
}

void TVLangRepository::DeleteDuplicatesOfCurrent() {
    const int self = Bookmark();
    const std::vector<UnicodeString> texts = LocaleTexts();
    // Index 0 is the ID, so this is the first locale column. Looking up its text narrows the
    // candidates before all columns are compared. The table must have a locale column, which Pack
    // ensures by calling this only for records with two texts or more.
    TVField* first = Fields()[1];
    rtl::TStringList same;
    GetValueLocations(first->FieldName(), first->AsWideString(), {}, same);
    for (int i = 0; i < same.Count(); ++i) {
        const int slot = SlotOf(same, i);
        if (slot == self)
            continue; // a record is never its own duplicate
        SetBookmark(slot);
        // The list was taken before the deletions began, so a position is checked for a live
        // record before its texts are compared.
        if (CurrentIsLive() && LocaleTexts() == texts)
            Delete();
    }
    // Pack goes on with Next from here, so the record it was working on must be current again.
    SetBookmark(self);
}

// Removes records that pair nothing, having fewer than two texts, and duplicates of the records
// kept. A stop returns false, but deletions made up to then remain.
bool TVLangRepository::Pack() {
    First();
    int kept = 0;
    while (!IsEOF() && RecordCount() > 0) {
        bool stop = false;
        DoProgress(kept, RecordCount(), stop);
        if (stop)
            return false;
        if (NonEmptyLocaleTexts() < 2) {
            Delete();
            // Goes on without Next, because Delete already brings up another record; stepping as
            // well would pass one over unexamined.
            continue;
        }
        DeleteDuplicatesOfCurrent();
        ++kept;
        Next();
    }
    return true;
}

// ---- Batch translation

void ReadTranslateOptions(const UnicodeString& ConfigFile, TTranslateOptions& Options) {
    try {
        rtl::TMemIniFile ini(ConfigFile);
        // Both values are read into a temporary first, so an error in between cannot leave Options
        // half changed. The values passed in serve as defaults for missing entries.
        const TTranslateOptions read{
            ini.ReadBool(TranslateSection, u"TranslateAll", Options.TranslateAll),
            ini.ReadBool(TranslateSection, u"Smart", Options.Smart)};
        Options = read;
    } catch (const rtl::Exception&) {
        // A configuration that cannot be read leaves the defaults in force.
    }
}

// Takes the first non-empty of two registry values, then the default path below the documents
// folder. An empty registry value counts as not set.
UnicodeString RegistryRepositoryFile() {
    win::TRegistry registry;
    UnicodeString file;
    if (registry.OpenKeyReadOnly(EditorRegKey)) {
        file = ReadRegStringDef(registry, u"RepositoryPath", u"");
        if (file.empty())
            file = ReadRegStringDef(registry, u"Repository", u"");
    }
    if (file.empty())
        file = GetMyDocumentsFolder() + DefaultRepositorySubPath;
    return file;
}

std::vector<UnicodeString> TranslationFiles(const UnicodeString& NativeFile,
                                            const UnicodeString& Langs) {
    std::vector<UnicodeString> files = BatchLanguageFiles(NativeFile, Langs);
    // The native file must not be translated into itself. The name is lower-cased first, so
    // "App.NTV.LNG" is dropped too; Pos counts from 1, and 0 means not found.
    std::erase_if(files, [&](const UnicodeString& file) {
        return rtl::SameFileName(file, NativeFile) ||
               rtl::Pos(u".ntv.lng", rtl::LowerCase(rtl::ExtractFileName(file))) > 0;
    });
    return files;
}

namespace {

bool IsPrimaryLangID(uint32_t Locale) {
    return Locale == (Locale & 0x3FF);
}

// The primary language with the default sublanguage for a primary identifier, else the
// primary identifier alone.
uint32_t FallbackLocale(uint32_t Locale) {
    // The low ten bits of a Windows language identifier are the primary language, the bits above
    // it the sublanguage. So 0x0407 and 0x0807 both become 0x0007, while 0x0007 becomes 0x0407.
    return IsPrimaryLangID(Locale) ? (Locale | 0x400) : (Locale & 0x3FF);
}

bool HasLocaleField(const TVLangRepository& Repository, uint32_t Locale) {
    return Repository.Fields().FindByName(LocaleFieldName(Locale)) != nullptr;
}

} // namespace

TRepositoryTranslator::TRepositoryTranslator(TVLangRepository& Repository, uint32_t NativeLocale,
                                             uint32_t TargetLocale, bool Smart)
    : FRepository(Repository), FNative(NativeLocale), FTarget(TargetLocale), FSmart(Smart) {}

bool TRepositoryTranslator::ResolveNativeField() {
    if (!HasLocaleField(FRepository, FNative))
        FNative = FallbackLocale(FNative);
    return HasLocaleField(FRepository, FNative);
}

bool TRepositoryTranslator::Translations(const UnicodeString& Text, vprocs::TVLocateOptions Options,
                                         rtl::TStrings& Found) {
    FRepository.GetPairsByWord(FNative, FTarget, Text, Options, Found);
    // The related locale is asked only when the exact target has no text; GetPairsByWord empties
    // the list before each search.
    if (Found.Count() == 0)
        FRepository.GetPairsByWord(FNative, FallbackLocale(FTarget), Text, Options, Found);
    return Found.Count() > 0;
}

// Tries the exact text, then the text without regard to case, then, with Smart, its translatable
// part alone. An empty result means no translation. The first step that finds a record settles the
// search, even if that record turns out to have no text for the target.
UnicodeString TRepositoryTranslator::Translate(const UnicodeString& NativeText,
                                               const UnicodeString& Current) {
    // An empty text would match every record that lacks the native text.
    if (NativeText.empty() || !ResolveNativeField())
        return {};
    const vprocs::TVLocateOptions noCase{vprocs::vloCaseInsensitive};
    UnicodeString text = NativeText;
    vprocs::TVLocateOptions options;
    bool core = false;
    if (!FRepository.LocateByWord(FNative, text, options)) {
        options = noCase;
        if (!FRepository.LocateByWord(FNative, text, options)) {
            text = ExtractTranslatablePart(NativeText);
            if (!FSmart || text.empty() || !FRepository.LocateByWord(FNative, text, options))
                return {};
            core = true;
        }
    }
    rtl::TStringList found;
    if (!Translations(text, options, found))
        return {};
    // Several translations may exist. If the present one is among them it is kept, rather than
    // replaced by whichever comes first.
    for (int i = 0; i < found.Count(); ++i)
        if (vprocs::CompareWideTexts(found[i], Current, FTarget, {}, 0) == 0)
            return Current;
    if (!core)
        return found[0];
    int first = 0, last = 0;
    GetTranslatableBounds(NativeText, first, last);
    // The bounds count from 1 and include both ends. With "  Open: " and bounds 3 and 6, the two
    // characters before and the two from index 6 on are put around the translation of "Open".
    return NativeText.substr(0, size_t(first - 1)) + found[0] + NativeText.substr(size_t(last));
}

namespace {

void ProcessMessages() {
    vcl::Application->ProcessMessages();
}

// Opens the repository and waits for its memory index under the progress window; false when
// the user cancelled.
bool OpenAndIndex(TVLangRepository& Repository) {
    ShowProgress(SCreatingIndex);
    Repository.Open();
    SharedProgressForm->SetMaxValue(Repository.RecordCount());
    for (int i = 0; i < 201; ++i)
        ProcessMessages();
    // The index is built while this loop keeps the window alive and shows the position. On a
    // cancel the repository is left open for the caller to release.
    while (!Repository.IsMemoryIndexBuilt()) {
        ProcessMessages();
        SharedProgressForm->SetPosition(Repository.IndexBuildPosition());
        if (SharedProgressForm->CancelPressed())
            return false;
        // Without an event loop the wait would spin; the build needs no help from here.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::unique_ptr<TVLangRepository> OpenBatchRepository(bool& Cancelled) {
    // A repository given for the batch takes precedence over the registered one. A missing table
    // is created, with its folder if need be, so a first run works on an empty repository.
    const UnicodeString file = CmdRepository.empty() ? RegistryRepositoryFile() : CmdRepository;
    auto repository = std::make_unique<TVLangRepository>(file);
    if (!repository->TableExists()) {
        const UnicodeString folder = rtl::ExtractFileDir(file);
        if (!folder.empty() && !rtl::DirectoryExists(folder))
            rtl::ForceDirectories(folder);
        repository->CreateRepository();
    }
    Cancelled = !OpenAndIndex(*repository);
    return repository;
}

// Whether the batch leaves this value alone.
bool SkipsValue(const TLocItem& Item, int LangIndex, const TTranslateOptions& Options) {
    const idiomatix::TLocValue& value = *Item.Values().Items(LangIndex);
    // Untranslatable items and verified values are left alone even with TranslateAll, which only
    // opens up values that are already translated.
    if (Item.GetAttribute(idiomatix::LOC_ATTR_UNTRANSLATABLE) ||
        value.GetAttribute(idiomatix::LOC_ATTR_VERIFIED))
        return true;
    return !Options.TranslateAll && value.IsTranslated();
}

// Translates the items of one list into column LangIndex; false when the user cancelled.
template <class TList>
bool TranslateItems(const TList& Items, int LangIndex, TRepositoryTranslator& Translator,
                    const TTranslateOptions& Options, bool& Modified) {
    for (int i = 0; i < Items.Count(); ++i) {
        TLocItem& item = *Items.Items(i);
        if (!SkipsValue(item, LangIndex, Options)) {
            idiomatix::TLocValue& value = *item.Values().Items(LangIndex);
            const UnicodeString text =
                Translator.Translate(item.MainValue()->Value(), value.Value());
            // An empty result means nothing was found, and the existing value must not be wiped
            // out by it.
            if (!text.empty()) {
                value.SetValue(text);
                value.SetModified(CurrentDateTime());
                // Takes over the main value's version, recording which state of the native text
                // this translation belongs to.
                value.SetValueVersion(item.MainValue()->ValueVersion());
                Modified = true;
            }
        }
        ProcessMessages();
        if (SharedProgressForm && SharedProgressForm->CancelPressed())
            return false;
    }
    return true;
}

int OpenLanguageColumn(TLEProject& Project, const UnicodeString& File) {
    int index = Project.GetLangIndex(File);
    if (index < 0) {
        Project.OpenLanguage(File, false);
        // A newly opened language becomes the last column.
        index = Project.LangCount() - 1;
    }
    return index;
}

// Translates and saves one file; false when the user cancelled (the file is not saved then).
bool TranslateOneFile(TLEProject& Project, TVLangRepository& Repository, const UnicodeString& File,
                      const TTranslateOptions& Options, const TLinearPropertyList& Properties,
                      const TLinearConstantList& Constants) {
    const int index = OpenLanguageColumn(Project, File);
    idiomatix::TLangFile& langFile =
        *Project.LangFiles().Items(Project.LangFiles().IndexByLangIndex(index));
    // Keeps the 16-bit language identifier and drops the higher bits of the locale: 0x00010407
    // becomes 0x0407, the form in which the columns are looked up.
    const uint32_t native = Project.LangFiles().Items(0)->Locale() & 0xFFFF;
    TRepositoryTranslator translator(Repository, native, langFile.Locale() & 0xFFFF, Options.Smart);
    bool modified = false;
    if (!TranslateItems(Properties, index, translator, Options, modified) ||
        !TranslateItems(Constants, index, translator, Options, modified))
        return false;
    if (modified) {
        langFile.SetModified(true);
        // The file is saved only if a value was set, and only after both lists ran to their end.
        langFile.Save(&Project, index, false);
        langFile.SetModified(false);
    }
    return true;
}

} // namespace

bool TranslateLanguageFiles() {
    bool cancelled = false;
    std::unique_ptr<TVLangRepository> repository;
    try {
        // Errors up to this point need no project cleanup, since the project is created only after
        // the repository is ready.
        repository = OpenBatchRepository(cancelled);
    } catch (const rtl::Exception& e) {
        HideProgress();
        ReportBatchError(e.Message());
        return false;
    }
    bool failed = false;
    if (!cancelled) {
        TTranslateOptions options;
        if (!CmdConfigFile.empty() && rtl::FileExists(CmdConfigFile))
            ReadTranslateOptions(CmdConfigFile, options);
        const std::vector<UnicodeString> files =
            TranslationFiles(CmdProjectFile, CmdTranslateLangs);
        auto project = std::make_unique<TLEProject>();
        ActiveProject = project.get();
        // The lists refer to the project's own items, so values set through them land in the
        // project. They are filled once and serve each file, with the column index telling the
        // languages apart.
        TLinearPropertyList properties;
        TLinearConstantList constants;
        try {
            project->Open(CmdProjectFile, false, true);
            project->Forms().FillLinearList(&properties, false);
            project->Units().FillLinearList(&constants, false);
            ShowProgress(STranslatingLanguageFiles);
            SharedProgressForm->SetMaxValue(int(files.size()));
            for (size_t i = 0; i < files.size() && !cancelled; ++i) {
                ShowProgress(rtl::ExtractFileName(files[i]));
                SharedProgressForm->SetPosition(int(i) + 1);
                cancelled = !TranslateOneFile(*project, *repository, files[i], options, properties,
                                              constants);
            }
        } catch (const rtl::Exception& e) {
            failed = true;
            // An error ends the batch, but control goes on to the cleanup below, so the project is
            // closed on this path too.
            HideProgress();
            ReportBatchError(e.Message());
        }
        // What was to be saved has been saved; a file left half done stays as it was on disk.
        for (int i = 0; i < project->LangFiles().Count(); ++i)
            project->LangFiles().Items(i)->SetModified(false);
        // The order matters: the lists are emptied while the items they refer to still exist, then
        // the project is closed and freed, and the global pointer is cleared.
        properties.Clear();
        constants.Clear();
        project->Close(false);
        project.reset();
        ActiveProject = nullptr;
    }
    repository.reset();
    HideProgress();
    if (cancelled)
        vcl::MessageDlg(STranslationTerminated, vcl::mtInformation, {vcl::mbOK});
    // True only if the batch ran to its end. Files saved before a cancel or an error keep their
    // translations.
    return !failed && !cancelled;
}

} // namespace lexibench
