#pragma once
// Keeping the language files of a project and their resource DLLs in step with the native
// language file: each language file takes over the native file's version data and is saved,
// and each language's resource DLL is rebuilt from the application's PE file. Progress and
// results come back as pairs of texts: the file name at the start of a step, then its result
// ("Ok" for success).
#include <cstdint>

#include "platform/rtl/Set.h"
#include "platform/rtl/Types.h"
#include "runtime/LocCommon.h"
#include "runtime/LocLangFile.h"

namespace idiomatix {

// Build the DLL instead of saving the language file; when saving, write the native versions
// (every item then counts translated); when building, check the native file against the PE file.
enum TSyncOneOpt : uint8_t { sooSyncDLL = 0, sooSetVersion = 1, sooCheckSync = 2 };
using TSyncOneOptions = rtl::TSet<TSyncOneOpt>;

// Set by the host: every language file then counts as out of step with the native file.
extern bool NativeLangModified;

// Results of a step.
inline constexpr const char16_t* SSyncOk = u"Ok";
inline constexpr const char16_t* SSyncIsNative = u"Is native";
inline constexpr const char16_t* SSyncCanNotDeleteFile = u"Can not delete file";
inline constexpr const char16_t* SSyncCanNotCreateDLL = u"Can not create DLL";
inline constexpr const char16_t* SSyncNativeNotUpToDate =
    u"Native language file is not up to date with main EXE(DLL)";
inline constexpr const char16_t* SSyncFileReadOnly = u"File \"%s\" is read only";
inline constexpr const char16_t* SSyncCanNotSaveFile = u"Can not save file";
inline constexpr const char16_t* SSyncInvalidLangFile = u"Invalid language file";
inline constexpr const char16_t* SSyncUnknownError = u"Unknown Error";
// Progress and errors.
inline constexpr const char16_t* SSynchronizing = u"Synchronizing ";
inline constexpr const char16_t* SSyncFileNotExist = u"File \"%s\" does not exist";
inline constexpr const char16_t* SSyncLangFileIsNative =
    u"Could not create DLL. The language file is native";

// One step on the project's last opened language file (named LFFileName): with sooSyncDLL it
// builds the DLL beside the PE file, otherwise it saves the file with the native version data.
// Answers the step's result text.
UnicodeString SyncLFDLL(const UnicodeString& PEFileName, TLangFileProject& LFProject,
                        const UnicodeString& LFFileName, TSyncOneOptions Options);

// Every language file beside the native file: SyncLF saves those out of step, SyncDll rebuilds
// the DLLs that exist beside the PE file and were made by this system.
void InternalSyncLFDLL(const UnicodeString& PEFileName, const UnicodeString& NativeFileName,
                       bool SyncLF, const TSyncProc& SyncProc, bool SyncDll);

// Collects the progress of a run into a report.
class TSyncDLL : public rtl::TObject {
  public:
    bool Error() const { return FError; }
    const UnicodeString& Output() const { return FOutput; }
    // Empty when every step gave "Ok", else the whole report.
    UnicodeString Execute(const UnicodeString& PEFileName, const UnicodeString& NativeFileName,
                          bool SyncLF, bool SyncDll);
    void SyncProc(const UnicodeString& Param, bool IsBegining);

  private:
    bool FError = false;
    bool FInfoShown = false;
    UnicodeString FOutput;
};

// Nothing (and an empty answer) when both flags are false.
UnicodeString SyncAllDLLs(const UnicodeString& PEFileName, const UnicodeString& NativeFileName,
                          bool SyncLF, bool SyncDll);
// Builds the DLL of one language file beside it.
void CreateResDLL(const UnicodeString& PEFileName, const UnicodeString& LFFileName);
// One step for the language with the given inner extension ("deu" for App.deu.lng); true when
// it ended with "Ok".
bool SyncOneDLL(const UnicodeString& PEFileName, const UnicodeString& NativeFileName,
                const UnicodeString& Extension, TSyncOneOptions Options);

} // namespace idiomatix
