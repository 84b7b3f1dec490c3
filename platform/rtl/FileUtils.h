#pragma once
// File names and files. Paths may use "\" or "/"; they are turned into the system's form
// only where a file is touched.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/rtl/Types.h"

namespace rtl {

inline constexpr char16_t PathDelim = u'/';

bool IsPathDelimiter(char16_t c);
// The UTF-8, "/"-separated form of a path, as the system calls take it.
std::string SysPath(std::u16string_view path);

UnicodeString ExtractFilePath(std::u16string_view fileName); // with its trailing delimiter
UnicodeString ExtractFileDir(std::u16string_view fileName);  // without it
UnicodeString ExtractFileName(std::u16string_view fileName);
UnicodeString ExtractFileExt(std::u16string_view fileName); // last "." of the name, dot included
UnicodeString ChangeFileExt(std::u16string_view fileName, std::u16string_view ext);
UnicodeString IncludeTrailingPathDelimiter(std::u16string_view path);
UnicodeString ExcludeTrailingPathDelimiter(std::u16string_view path);
// Absolute, "/"-separated, with "." and ".." resolved (no links followed).
UnicodeString ExpandFileName(std::u16string_view fileName);
// Compares two file names as the same file (after expanding them).
bool SameFileName(std::u16string_view a, std::u16string_view b);

bool FileExists(std::u16string_view fileName);
// The name of the file as it is on disk: Windows finds "App.DEU" as "App.deu", so a name that
// is not there as written is looked up without case (A-Z folded) in its folder. A name found
// neither way comes back unchanged.
UnicodeString ExistingFileName(const UnicodeString& fileName);
bool DirectoryExists(std::u16string_view dir);
bool ForceDirectories(std::u16string_view dir);
bool DeleteFile(std::u16string_view fileName);
bool RenameFile(std::u16string_view oldName, std::u16string_view newName);
bool CopyFileTo(std::u16string_view source, std::u16string_view dest);
// Seconds since 1970 of the last change; -1 when the file does not exist.
int64_t FileAgeUnix(std::u16string_view fileName);
int64_t FileSizeOf(std::u16string_view fileName);
// A file counts as read-only when none of its write permission bits is set.
bool IsFileReadOnly(std::u16string_view fileName);
bool SetFileReadOnly(std::u16string_view fileName, bool readOnly);
UnicodeString GetTempDirectory();

// Whole files. ReadFileBytes raises EFOpenError. WriteFileAtomic writes a temporary file
// beside the target, flushes it and renames it over the target, then flushes the folder
// (EFCreateError): the target is the old or the new file whatever happens. A symbolic link
// is followed to the file it names; the replaced file keeps its permission bits, a new one
// follows the umask; temporaries of the same target that a killed save left are removed.
TBytes ReadFileBytes(std::u16string_view fileName);
struct TSaveOptions {
    // Called with the complete temporary file's name just before the rename.
    std::function<void(const UnicodeString&)> BeforeReplace;
    // The file is for its owner alone (mode 0600), whatever it was before.
    bool OwnerOnly = false;
};
void WriteFileAtomic(std::u16string_view fileName, const void* data, size_t size,
                     const TSaveOptions& options = {});
inline void WriteFileAtomic(std::u16string_view fileName, const TBytes& bytes,
                            const TSaveOptions& options = {}) {
    WriteFileAtomic(fileName, bytes.data(), bytes.size(), options);
}

// The system's text for the last error number.
UnicodeString SysErrorMessage(int error);

} // namespace rtl
