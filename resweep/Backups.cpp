/*
 * One list of names drives copying, restoring and deleting; DeleteCopies empties it, so RestoreAll
 * has to run first.
 */
#include "resweep/Backups.h"

#include "platform/rtl/FileUtils.h"

namespace resweep {

TBackupList::~TBackupList() {
    DeleteCopies();
}

bool TBackupList::Add(const UnicodeString& FileName) {
    if (!rtl::CopyFileTo(FileName, FileName + BackupExt))
        return false;
    // Listed only after a successful copy, so restoring never relies on a failed one.
    FFiles.push_back(FileName);
    return true;
}

void TBackupList::RestoreAll() const {
    for (const UnicodeString& file : FFiles)
        rtl::CopyFileTo(file + BackupExt, file);
}

void TBackupList::DeleteCopies() {
    for (const UnicodeString& file : FFiles)
        rtl::DeleteFile(file + BackupExt);
    FFiles.clear();
}

} // namespace resweep
