// The list of open language files and the project that owns them.
#include "runtime/LocLangFile.h"

#include <cstring>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "runtime/LocCommon.h"
#include "runtime/LocConst.h"
#include "runtime/LocFormProc.h"
#include "runtime/LocLangFile_internal.h"
#include "runtime/WinResProc.h"
#include "vprocs/VLocales.h"

namespace idiomatix {

using namespace langfile_detail;

// ---- TLangFileList

TLangFile* TLangFileList::GetNativeItem() const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->IsNative())
            return Items(i);
    return nullptr;
}

// The first match wins, and -1 means none. InternalOpenLanguage uses the result as the column to
// base a new language on, so its list positions have to match the storage columns.
int TLangFileList::IndexByLangID(uint16_t ALocale) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Locale() == ALocale)
            return i;
    return -1;
}

int TLangFileList::IndexByLangIndex(int ALangIndex) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->LangIndex() == ALangIndex)
            return i;
    return -1;
}

// SameText ignores case, so "german" finds "German".
int TLangFileList::IndexByEnglishName(const UnicodeString& AName) const {
    for (int i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->LangEnglishName(), AName))
            return i;
    return -1;
}

int TLangFileList::IndexByLocalizedName(const UnicodeString& AName) const {
    for (int i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->LangLocalizedName(), AName))
            return i;
    return -1;
}

// ---- TLangFileProject

TLangFileProject::TLangFileProject() : FLangFiles(std::make_unique<TLangFileList>()) {}

TLangFileProject::~TLangFileProject() {
    FLangFiles.reset();
}

uint16_t TLangFileProject::FormatVersion() const {
    return FLangFiles->Count() > 0 ? FLangFiles->Items(0)->FormatVersion() : 0;
}

// Empties the project's content but leaves the language columns alone; InternalClose removes those
// itself.
void TLangFileProject::ClearContent() {
    Forms().Clear();
    Units().Clear();
    ExtGroups().Clear();
}

void TLangFileProject::InternalOpen(const UnicodeString& ANativeFileName, bool ALibrary,
                                    bool AReadOnly) {
    // A refused close ends the call without an error, before anything of the new file is looked
    // at.
    if (!Close(false))
        return;
    const UnicodeString firstLine = rtl::Format(ErrOpenProject, {ANativeFileName});
    if (!rtl::FileExists(ANativeFileName))
        throw ELangFileError(firstLine + kCRLF + ErrFileNotExist);
    FIsLibrary = ALibrary;
    // Until the native check has passed, the unique_ptr owns the file, so both throws below free
    // it and leave the list empty.
    std::unique_ptr<TLangFile> file;
    try {
        file = std::make_unique<TLangFile>(ANativeFileName, AReadOnly);
    } catch (const std::exception& e) {
        throw ELangFileError(firstLine + kCRLF + CauseOf(e));
    }
    if (!file->IsNative())
        throw ELangFileError(firstLine + kCRLF + ErrFileNotNative);
    FNativeFileName = ANativeFileName;
    // The file goes into the list before it is loaded, so a failed load is undone by clearing the
    // list, the content and the name together.
    TLangFile* f = file.release();
    FLangFiles->Add(f);
    try {
        SetMainLangID(uint16_t(f->Locale()));
        // Index -1 loads the native text; InternalOpenLanguage passes the number of a column it
        // has just added instead.
        f->Load(this, -1, {});
        f->Lock();
    } catch (const std::exception& e) {
        // Keep the cause: "file locked" and "file damaged" need different answers.
        const UnicodeString cause = CauseOf(e);
        FLangFiles->Clear();
        ClearContent();
        FNativeFileName.clear();
        throw ELangFileError(firstLine + kCRLF + cause);
    }
}

bool TLangFileProject::InternalClose(bool SaveNative) {
    FLangFiles->Clear();
    ClearContent();
    // Back to the native column alone, so a later project never saves a stale column.
    while (LangCount() > 1)
        RemoveLanguage(LangCount() - 1);
    FNativeFileName.clear();
    return true;
}

void TLangFileProject::InternalOpenLanguage(const UnicodeString& AFileName, bool AReadOnly) {
    std::unique_ptr<TLangFile> file;
    try {
        file = std::make_unique<TLangFile>(AFileName, AReadOnly);
    } catch (const std::exception& e) {
        throw ELangFileError(UnicodeString(ErrLoadLanguage) + kCRLF + CauseOf(e));
    }
    // Looked up before the new file joins the list, so the file can't be found as its own base.
    // With no match, the native column 0 serves as the base.
    int base = FLangFiles->IndexByLangID(file->BasedOnLangID());
    if (base < 0)
        base = 0;
    TLangFile* f = file.release();
    const int index = FLangFiles->Add(f);
    f->SetLangIndex(index);
    // Stays -1 until AddLanguage has succeeded, so the handler below removes a column only if one
    // was really added.
    int column = -1;
    try {
        column = AddLanguage(base, uint16_t(f->Locale()));
        f->Load(this, column, {});
        f->Lock();
    } catch (const std::exception& e) {
        const UnicodeString cause = CauseOf(e);
        if (column >= 0)
            RemoveLanguage(column);
        FLangFiles->Erase(index);
        throw ELangFileError(UnicodeString(ErrLoadLanguage) + kCRLF + cause);
    }
    // Item 0 is the native file, and the new language takes over its compression setting.
    if (TLangFile* native = FLangFiles->Count() > 0 ? FLangFiles->Items(0) : nullptr)
        f->SetCompressed(native->Compressed());
}

bool TLangFileProject::InternalCloseLanguage(int Index, bool& AllowClose) {
    AllowClose = true;
    if (Index < 0 || Index >= FLangFiles->Count())
        throw ELangFileError(ErrInvalidIndex);
    // Index is both the storage column and the list position, so the two are removed together.
    // With four files and Index 1, the files once at 2 and 3 move to 1 and 2, and the loop lowers
    // their LangIndex to match.
    RemoveLanguage(Index);
    FLangFiles->Erase(Index);
    for (int i = Index; i < FLangFiles->Count(); ++i)
        FLangFiles->Items(i)->SetLangIndex(FLangFiles->Items(i)->LangIndex() - 1);
    return true;
}

bool TLangFileProject::SaveLanguage(int Index) {
    try {
        // Thrown inside the try, so a bad index is also reported under the ErrSaveLanguage
        // heading.
        if (Index < 0 || Index >= FLangFiles->Count() || FLangFiles->Count() == 0)
            throw ELangFileError(ErrInvalidIndex);
        TLangFile* file = FLangFiles->Items(Index);
        // Skipped before anything of the file object changes (its version and build stay).
        if (file->ReadOnly())
            return false;
        const TLangFile* native = FLangFiles->Items(0);
        // The format version follows the native file first; the update is then requested only if
        // the project has ext groups and that version is below LF_FORMATVERSION.
        file->SetFormatVersion(native->FormatVersion());
        if (ExtGroups().Count() > 0 && file->FormatVersion() < LF_FORMATVERSION)
            file->UpdateFormatVersion();
        file->SetVersion(native->Version());
        file->Save(this, Index, false);
        // Reached only when Save has returned, so a failed save leaves the file marked as
        // modified.
        file->SetModified(false);
    } catch (const std::exception& e) {
        throw ELangFileError(UnicodeString(ErrSaveLanguage) + u"\r" + CauseOf(e));
    }
    return true;
}

// Returns the list position, or -1 if the file is not open. With a native file in C:\Proj, the
// bare name "App.de.lng" is compared as C:\Proj\App.de.lng, while a name that has a folder is
// compared as given.
int TLangFileProject::GetLangIndex(const UnicodeString& AFileName) const {
    // A bare name is one from the project's own folder (a folder search gives such names).
    const UnicodeString name = rtl::ExtractFilePath(AFileName).empty()
                                   ? rtl::ExtractFilePath(FNativeFileName) + AFileName
                                   : AFileName;
    for (int i = 0; i < FLangFiles->Count(); ++i)
        if (SamePath(FLangFiles->Items(i)->FileName(), name))
            return i;
    return -1;
}

uint32_t GetLocaleByLangFile(const UnicodeString& AFileName) {
    TLangFile file(AFileName, true);
    return file.Locale();
}

} // namespace idiomatix
