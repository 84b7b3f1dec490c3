#pragma once
// Helpers shared by the table engine's source files; not part of its interface.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/Format.h"
#include "vprocs/vbase.h"

struct UCollator;

namespace vprocs::vbase_detail {

[[noreturn]] inline void Fail(const char16_t* message) {
    throw EVBaseError(UnicodeString(message));
}
[[noreturn]] inline void Fail(const char16_t* message,
                              std::initializer_list<rtl::TFormatArg> args) {
    throw EVBaseError(rtl::Format(message, args));
}
// A damaged file: the offset of what was refused and the name of the check.
[[noreturn]] inline void FailAt(const char16_t* message, uint64_t offset, const char* check) {
    throw EVBaseError(UnicodeString(message), offset, check);
}
[[noreturn]] inline void FailAt(const char16_t* message,
                                std::initializer_list<rtl::TFormatArg> args, uint64_t offset,
                                const char* check) {
    throw EVBaseError(rtl::Format(message, args), offset, check);
}

// The collation of a Windows locale (0: the user's default), with or without case.
const UCollator* CollatorFor(uint32_t locale, bool ignoreCase);
// The ampersand rule of lookups, applied to the record's side of a comparison only (so that
// "&File" is found by "File" and "A&&B" by "A&B"): a single "&" goes, "&&" becomes "&", and an
// "&" in the last place stays.
template <typename Char> std::basic_string<Char> StripAmpersands(std::basic_string_view<Char> s) {
    std::basic_string<Char> r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == Char('&') && i + 1 < s.size()) {
            if (s[i + 1] == Char('&'))
                r.push_back(s[++i]);
            continue;
        }
        r.push_back(s[i]);
    }
    return r;
}

// The text comparison with a collator already chosen (the ampersand rule is the caller's).
int CompareWideWith(std::u16string_view a, std::u16string_view b, const UCollator* collator,
                    TVLocateOptions options, int maxLength);

// ANSI bytes as UTF-16 code units one for one (for names and numbers in descriptors).
UnicodeString Latin1ToWide(std::string_view s);
// UTF-16 text up to its first NUL, from raw little-endian bytes (an odd last byte is ignored).
UnicodeString WideFromBytes(const uint8_t* data, size_t size);
AnsiString AnsiFromBytes(const uint8_t* data, size_t size);

// ---------------------------------------------------------------- rollback journal

// The files of a table whose old bytes a journal keeps.
enum TJournalFile : uint8_t { jfTable = 0, jfMemo = 1 };

// The rollback journal of one table operation: a file beside the table that receives, before
// any write changes them, the bytes the write changes (and each file's size before the
// operation), and before any rename of the table's files the rename. It is created on the
// first write, locked for as long as the operation runs, and removed when the operation is
// complete; a journal that is found unlocked was left by a process that was killed, and
// putting it back restores every file as it was before that operation.
//
// Layout: "VTJ1", then records: kind (byte), payload size (32 bits), payload, check (32 bits,
// FNV-1a of kind, size and payload). A record cut short or failing its check ends the journal:
// nothing it describes was written yet. File names in records are bare names, resolved in the
// journal's own folder.
class TVJournal {
  public:
    TVJournal() = default;
    ~TVJournal();
    TVJournal(const TVJournal&) = delete;
    TVJournal& operator=(const TVJournal&) = delete;

    void SetSync(bool v) { sync_ = v; }
    bool InOperation() const { return inOperation_; }

    // Brackets of one operation; JournalPath names the journal file.
    void Begin(const UnicodeString& journalPath);
    // The operation is complete: the journal goes (after the files, with Sync).
    void Commit();
    // The operation failed: the old bytes and names are put back and the journal goes.
    void Rollback();

    // Before a write of Count bytes at Offset (or a cut of the file at Offset): keeps what
    // is there now, as far as the file reached before the operation and nothing kept it yet.
    void Protect(TJournalFile id, const TVFile& file, int64_t offset, int64_t count);
    // Makes the journal exist (and hold the table) from here to the end of the operation.
    void Hold();
    // A second journal file with the same records, for an operation that renames the table:
    // an open under either name finds it. False when a file of that name exists.
    bool AddMirror(const UnicodeString& journalPath);
    // File steps: each is journaled before it is done.
    bool Rename(const UnicodeString& from, const UnicodeString& to);
    // A file that is removed when the operation ends, whether complete or not.
    void Scratch(const UnicodeString& path);
    // Every file step is done: from here a journal that is found is completed, not undone.
    void MarkCommitted();

    enum TRecovery { jrNone, jrRecovered, jrLive };
    // At open: puts back the journal a killed process left at JournalPath. jrLive when the
    // journal belongs to an operation that is still running in another table object.
    static TRecovery Recover(const UnicodeString& journalPath, bool sync);

  private:
    struct TFileState {
        bool seen = false;
        int64_t originalSize = 0;
        std::map<int64_t, int64_t> kept; // ranges already journaled: start -> end
    };
    struct TSink {
        int fd = -1;
        std::string path;
    };
    void Open();
    static TSink CreateLocked(const std::string& path, bool sync, const rtl::TBytes& records);
    void Append(uint8_t kind, const rtl::TBytes& payload);
    void RemoveJournals();
    void Reset();

    bool inOperation_ = false;
    bool sync_ = false;
    bool fileSteps_ = false;
    std::string path_; // the primary journal
    std::string folder_;
    std::vector<TSink> sinks_; // primary first, then mirrors
    TFileState files_[2];
    std::vector<std::string> scratch_;
    std::vector<std::string> dataFiles_; // to sync before the journal goes
};

// Flushes a file to the disk (a failure to do so is not reported: it only weakens the
// guarantee against power loss).
void SyncFileToDisk(const UnicodeString& path);

} // namespace vprocs::vbase_detail
