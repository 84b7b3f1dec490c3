#pragma once
// Language files: the texts of one application in one language, stored by item ID. The native
// file defines the items; every other file holds the translations of the same items. A
// TLangFile reads its header cheaply, loads its body into one column of a storage, saves one
// column, and keeps the file locked against other writers while a project has it open.
// TLangFileProject is a storage that owns the language files it was filled from.
//
// File layout (little-endian; after LZV decompression when the file starts with "LZV00";
// V = the file's format version, 1..7):
//   header  "LF", u16 V, i32 Version, [V>4] u32 Build, u16 Locale, [V>2] u16 BasedOnLangID,
//           English name (8-bit, u16 length), localized name (UTF-16, u16 length),
//           u16 IsNative, [V>1] u16 Attributes, i32 ConstMaxID, i32 PropertyMaxID,
//           [V>6] i32 ExtItemMaxID
//   units   u16 count; per unit: name, [V>1] u16 attributes, u16 count; per constant:
//           name, [V>1] u16 attributes, u16 StringID, i32 ID, UTF-16 value, i32 version,
//           f64 modified
//   forms   u16 count; per form: name, [V>1] u16 attributes, u16 count, property records,
//           u16 component count; per component: name, [V>1] u16 attributes, u16 count,
//           property records. A property record: name, [V>1] u16 attributes, i32 ID,
//           u32 value type, the value by its type, i32 version, f64 modified
//   groups  [V>6] u16 count; per group: name, u16 attributes, u16 count; per item: name,
//           u16 attributes, i32 ID, UTF-16 value, i32 version, f64 modified
// Body strings use the compact prefix of version V; names are 8-bit in the system's ANSI code
// page. An attributes word holds the item bits of the native value (low byte) and the value
// bits of the saved column (high byte).
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Types.h"
#include "runtime/LocStorage.h"
#include "vprocs/VUtils.h"

namespace idiomatix {

// Format faults carry the offset in the (decompressed) file and the check's name.
class ELangFileError : public rtl::EFormatError {
  public:
    using EFormatError::EFormatError;
};

// Declared for callers that report a native file out of step with its executable.
class ELFNativeExeMismatch : public rtl::Exception {
  public:
    using Exception::Exception;
};

inline constexpr char LF_SIGNATURE[2] = {'L', 'F'};
inline constexpr uint16_t LF_FORMATVERSION = 7;
inline constexpr const char16_t* LL_SECTIONNAME = u"VDR_LIBSETTINGS_";
inline constexpr const char16_t* LE_SECTIONNAME = u"VDR_EXESETTINGS_";
inline constexpr char LL_SIGNATURE[4] = {'L', 'D', 'L', 'L'};
inline constexpr char LE_SIGNATURE[4] = {'V', 'E', 'X', 'E'};
inline constexpr uint16_t DefDVersion = 6;

// Opening a compressed file decompresses only this many bytes of it to read the header.
inline constexpr int LFHeaderPeekSize = 2048;
// Every count of the body is a 16-bit field.
inline constexpr int LFMaxCount = 0xFFFF;

// File-level attribute bits.
inline constexpr int LF_ATTR_UNICODE = 1;
inline constexpr int LF_ATTR_BIDIMODE = 2;
inline constexpr int LF_ATTR_SHOW_UNTRANSLATED = 256;

// Raised instead of writing a count that its 16-bit field cannot hold.
inline constexpr const char16_t* SLangFileCountTooLarge =
    u"Too many entries for the language file format: %s holds %d";

enum TLFLoadOption : uint8_t { loSyncByName = 0, loRepair = 1 };
using TLFLoadOptions = rtl::TSet<TLFLoadOption>;

// A keyboard layout handle; the editor keeps it per language column.
using HKL = uintptr_t;

struct TLFHeader;
class TResProcessor;

// "Name is not saved correctly - " is followed by the name of the resource item.
inline constexpr const char16_t* SNameNotSavedCorrectly = u"Name is not saved correctly - ";

class TLangFile : public rtl::TObject {
  public:
    // Reads the header of an existing file. A file that cannot be opened for writing (another
    // holder denies writers, or its read-only attribute is set) is opened read-only.
    TLangFile(const UnicodeString& AFileName, bool AReadOnly);
    // A file object for a file not yet written.
    static std::unique_ptr<TLangFile> CreateInMem();
    ~TLangFile() override;
    TLangFile(const TLangFile&) = delete;
    TLangFile& operator=(const TLangFile&) = delete;

    // Header fields.
    uint16_t FormatVersion() const { return FFormatVersion; }
    void SetFormatVersion(uint16_t V) { FFormatVersion = V; }
    uint32_t Locale() const { return FLocale; }
    void SetLocale(uint32_t ALocale) { FLocale = ALocale; }
    int Version() const { return FVersion; }
    // A new version starts its build count at 0.
    void SetVersion(int AVersion);
    uint32_t Build() const { return FBuild; }
    void SetBuild(uint32_t ABuild) { FBuild = ABuild; }
    const UnicodeString& LangEnglishName() const { return FLangEnglishName; }
    void SetLangEnglishName(const UnicodeString& S) { FLangEnglishName = S; }
    const UnicodeString& LangLocalizedName() const { return FLangLocalizedName; }
    void SetLangLocalizedName(const UnicodeString& S) { FLangLocalizedName = S; }
    bool IsNative() const { return FIsNative; }
    void SetIsNative(bool V) { FIsNative = V; }
    const UnicodeString& FileName() const { return FFileName; }
    void SetFileName(const UnicodeString& S) { FFileName = S; }
    int ConstMaxID() const { return FConstMaxID; }
    void SetConstMaxID(int V) { FConstMaxID = V; }
    int PropertyMaxID() const { return FPropertyMaxID; }
    void SetPropertyMaxID(int V) { FPropertyMaxID = V; }
    int ExtItemMaxID() const { return FExtItemMaxID; }
    void SetExtItemMaxID(int V) { FExtItemMaxID = V; }
    uint16_t Attributes() const { return FAttributes; }
    void SetAttributes(uint16_t V) { FAttributes = V; }
    // True when any bit of the mask is set.
    bool GetAttribute(int Index) const { return (FAttributes & Index) != 0; }
    void SetAttribute(int Index, bool Value);
    uint16_t BasedOnLangID() const { return FBasedOnLangID; }
    void SetBasedOnLangID(uint16_t V) { FBasedOnLangID = V; }

    // Kept by the editor, not in the file.
    bool Modified() const { return FModified; }
    void SetModified(bool V) { FModified = V; }
    HKL KeyboardLayout() const { return FKeyboardLayout; }
    void SetKeyboardLayout(HKL V) { FKeyboardLayout = V; }
    uint32_t RepLocale() const { return FRepLocale; }
    void SetRepLocale(uint32_t V) { FRepLocale = V; }
    bool AskRepLocale() const { return FAskRepLocale; }
    void SetAskRepLocale(bool V) { FAskRepLocale = V; }
    int LangIndex() const { return FLangIndex; }
    void SetLangIndex(int V) { FLangIndex = V; }
    bool ReadOnly() const { return FReadOnly; }
    bool Compressed() const { return FCompressed; }
    void SetCompressed(bool V) { FCompressed = V; }
    bool NativeExeMismatch() const { return FNativeExeMismatch; }
    const UnicodeString& NativeExeMismatchText() const { return FNativeExeMismatchText; }
    bool CheckDllValidity() const { return FCheckDllValidity; }
    void SetCheckDllValidity(bool V) { FCheckDllValidity = V; }

    // Decompresses a compressed stream first; stores the header fields unless SkipOnly;
    // returns where the body starts in the (decompressed) data.
    int LoadHeaderFromStream(TStream& Stream, bool SkipOnly);
    // Loads the file FileName into column LIndex (< 0: as the native file, building the items).
    void Load(TLocStorage* ALocStorage, int LIndex, TLFLoadOptions LoadOptions);
    // The same from a stream, taking the header from it.
    void LoadFromStream(TStream& Stream, TLocStorage* ALocStorage, int Index,
                        TLFLoadOptions LoadOptions);
    // Writes column LIndex to FileName, replacing the file atomically. With UpdateItemVersion
    // every value is written with its native version, so the file counts fully translated.
    void Save(TLocStorage* ALocStorage, int LIndex, bool UpdateItemVersion);
    // Writes the header at the stream's start (format version raised to at least 4).
    void SaveHeaderToStream(TStream& Stream);
    // Replaces the header of AFileName by this one and keeps its body; a missing file gets an
    // empty body. The header is written in the body's own format version.
    void SaveHeader(const UnicodeString& AFileName);
    // The file's content, decompressed when compressed.
    void LoadLFStreamFromFile(TStream& Stream, const UnicodeString& AFileName);
    // Replaces the file by Stream's content, compressed when Compressed is set.
    void SaveLFStreamToFile(TStream& Stream, const UnicodeString& AFileName);

    void Lock();
    void Unlock();
    bool Locked() const { return FHandle != nullptr; }
    void IncreaseVersion() { SetVersion(FVersion + 1); }
    void UpdateFormatVersion() { FFormatVersion = LF_FORMATVERSION; }

    // ---- the own section of language DLLs and localized executables
    // Writes the block "VDR_LIBSETTINGS_" ("LDLL") into the resources, and with ExeFile also
    // "VDR_EXESETTINGS_" ("VEXE"). An existing block keeps its version unless UpdateVersion.
    void SaveOwnSection(TResProcessor& AResProcessor, uint16_t DVersion, bool ExeFile,
                        bool UpdateVersion);
    // True when the resources hold a block "VDR_LIBSETTINGS_" that begins with "LDLL";
    // DVersion receives its stored value when the block holds one.
    static bool IsValidDll(TResProcessor& AResProcessor, uint16_t& DVersion);
    // Drops the executable's own block and its list of linked languages.
    static void RemoveExeOwnSection(TResProcessor& AResProcessor);
    // Writes this file's column (LangIndex) into the string tables and form resources read from
    // the native image; with CheckSync, notes a native text that differs from the image's.
    void UpdateRPWithLocStorage(TResProcessor& AResProcessor, TLocStorage* ALocStorage,
                                bool CheckSync);
    // The resource-only DLL of this language, from the loaded module (non-zero) or the PE file.
    void CreateLDLLStream(uintptr_t Module, TStream& Stream, const UnicodeString& APEFileName,
                          TLocStorage* ALocStorage, bool UpdateVersion, bool CheckSync);
    // The same written to AFileName, which is replaced only by a complete image.
    void CreateLDLL(uintptr_t Module, const UnicodeString& AFileName,
                    const UnicodeString& APEFileName, TLocStorage* ALocStorage, bool CheckSync);
    // Rewrites the resources of a loaded module in memory with this language.
    void UpdateResources(uintptr_t AModule, TLocStorage* ALocStorage, bool CheckSync);

    // Nil storage: "Invalid LocStorage"; Index < 0 clears forms, units and groups (a native
    // load rebuilds them); Index beyond the columns: "Invalid index".
    static void CheckLocStorage(TLocStorage* ALocStorage, int Index);

  private:
    TLangFile() { Initialize(); }
    void Initialize();
    void TakeWriterLock();
    uint16_t ReaderShareMode() const;
    void ReadHeaderOfFile();
    void StoreHeader(const TLFHeader& H);
    void InternalLoadFromStream(const rtl::TBytes& Data, TLocStorage* ALocStorage, int Index,
                                TLFLoadOptions LoadOptions, bool SkipHeader);
    rtl::TBytes BuildFileBytes(TLocStorage& ALocStorage, int LIndex, bool UpdateItemVersion);
    void WriteHeader(TStream& Stream, uint16_t V);
    void WriteFileReplacing(const rtl::TBytes& Plain, const UnicodeString& AFileName);
    void ReplaceLockedFile(const rtl::TBytes& Bytes);
    static void ReplaceFile(const rtl::TBytes& Bytes, const UnicodeString& AFileName);
    // Rewrites every form resource of the set with this file's column.
    void UpdateFormResources(TResProcessor& AResProcessor, TLocStorage& ALocStorage);

    uint16_t FFormatVersion = LF_FORMATVERSION;
    uint32_t FLocale = 0;
    int FVersion = 0;
    UnicodeString FLangEnglishName;
    UnicodeString FLangLocalizedName;
    bool FIsNative = false;
    UnicodeString FFileName;
    int FConstMaxID = 0;
    int FPropertyMaxID = 0;
    int FExtItemMaxID = 0;
    bool FModified = false;
    HKL FKeyboardLayout = 0;
    uint16_t FAttributes = LF_ATTR_UNICODE;
    uint16_t FBasedOnLangID = 0;
    uint32_t FRepLocale = 0;
    bool FAskRepLocale = true;
    uint32_t FBuild = 0;
    int FLangIndex = 0;
    // The open file that holds the lock; nil when unlocked.
    std::unique_ptr<rtl::TFileStream> FHandle;
    bool FReadOnly = false;
    bool FCompressed = false;
    bool FNativeExeMismatch = false;
    UnicodeString FNativeExeMismatchText;
    bool FCheckDllValidity = true;
};

// The open language files of a project; index i holds the file of column i. Owns them.
class TLangFileList : public vprocs::TVObjectList {
  public:
    TLangFile* Items(int Index) const { return static_cast<TLangFile*>(GetItem(Index)); }
    TLangFile* GetItems(int Index) const { return Items(Index); }
    // The first native file, nil when none.
    TLangFile* GetNativeItem() const;
    int IndexByLangID(uint16_t ALocale) const;
    int IndexByLangIndex(int ALangIndex) const;
    // Names compared after upper-casing A..Z.
    int IndexByEnglishName(const UnicodeString& AName) const;
    int IndexByLocalizedName(const UnicodeString& AName) const;
};

// A storage filled from a native language file (column 0) and one language file per further
// column; keeps every open file locked. The virtual operations are the hooks of the editor.
class TLangFileProject : public TLocStorage {
  public:
    TLangFileProject();
    ~TLangFileProject() override;

    bool IsLibrary() const { return FIsLibrary; }
    void SetIsLibrary(bool V) { FIsLibrary = V; }
    TLangFileList& LangFiles() const { return *FLangFiles; }
    const UnicodeString& NativeFileName() const { return FNativeFileName; }
    // The format version of the native file; 0 when no file is open.
    uint16_t FormatVersion() const;

    void Open(const UnicodeString& ANativeFileName, bool ALibrary, bool AReadOnly) {
        InternalOpen(ANativeFileName, ALibrary, AReadOnly);
    }
    bool Close(bool SaveNative) { return InternalClose(SaveNative); }
    void OpenLanguage(const UnicodeString& AFileName, bool AReadOnly) {
        InternalOpenLanguage(AFileName, AReadOnly);
    }
    bool CloseLanguage(int Index, bool& AllowClose) {
        return InternalCloseLanguage(Index, AllowClose);
    }
    // Saves column Index into its file; raises for a file opened read-only.
    // Saves language file Index from its column; a file opened read-only is skipped and the
    // answer is false, so a caller never reports a save that did not happen.
    [[nodiscard]] bool SaveLanguage(int Index);
    // The open file whose path equals AFileName (paths compared as the same file); -1 if none.
    int GetLangIndex(const UnicodeString& AFileName) const;
    bool LangAlreadyOpen(const UnicodeString& AFileName) const {
        return GetLangIndex(AFileName) >= 0;
    }

  protected:
    virtual void InternalOpen(const UnicodeString& ANativeFileName, bool ALibrary, bool AReadOnly);
    virtual bool InternalClose(bool SaveNative);
    virtual void InternalOpenLanguage(const UnicodeString& AFileName, bool AReadOnly);
    virtual bool InternalCloseLanguage(int Index, bool& AllowClose);

  private:
    void ClearContent();

    bool FIsLibrary = false;
    std::unique_ptr<TLangFileList> FLangFiles;
    UnicodeString FNativeFileName;
};

// The language of a file, read from its header; 0 for a missing file.
uint32_t GetLocaleByLangFile(const UnicodeString& AFileName);

} // namespace idiomatix
