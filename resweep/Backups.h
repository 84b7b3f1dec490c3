#pragma once
// The copies "<file>.old" that a run with "-leaveunchanged" keeps of the files it may rewrite,
// so that they can be put back when the native language file did not change.
#include <vector>

#include "platform/rtl/Types.h"

namespace resweep {

using rtl::UnicodeString;

inline constexpr const char16_t* BackupExt = u".old";

class TBackupList {
  public:
    TBackupList() = default;
    // Copies that are still there when the list goes are deleted: a run leaves none behind.
    ~TBackupList();
    TBackupList(const TBackupList&) = delete;
    TBackupList& operator=(const TBackupList&) = delete;

    // Copies FileName to FileName + ".old", replacing an older copy, and remembers it when the
    // copy worked; answers whether it did.
    bool Add(const UnicodeString& FileName);
    const std::vector<UnicodeString>& Files() const { return FFiles; }
    // Puts every remembered file back from its copy; each file is replaced whole.
    void RestoreAll() const;
    // Deletes every copy.
    void DeleteCopies();

  private:
    std::vector<UnicodeString> FFiles;
};

} // namespace resweep
