// The table engine's rollback journal: what a write is about to change is kept first, so that
// a process killed at any moment leaves a table that opens in its state before or after the
// operation that was running.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "platform/rtl/ByteCursor.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "vprocs/vbase.h"
#include "vprocs/vbase_internal.h"

namespace vprocs::vbase_detail {

using rtl::TBytes;

namespace {

constexpr char kJournalMagic[4] = {'V', 'T', 'J', '1'};
constexpr size_t kRecordHeaderSize = 5; // kind, payload size
constexpr size_t kRecordCheckSize = 4;
constexpr int64_t kChunk = int64_t(1) << 20; // old bytes kept per record at most
// A name longer than this is not one of ours.
constexpr size_t kMaxNameLength = 4096;

enum TRecordKind : uint8_t {
    rkJournal = 1, // a journal file of the operation (the primary or a mirror)
    rkFile = 2,    // a file's id, its size before the operation, its name
    rkBytes = 3,   // a file's id, an offset, the bytes there before the operation
    rkRename = 4,  // a rename of one file to another, done after the record
    rkScratch = 5, // a file removed when the operation ends
    rkCommit = 6,  // every file step is done
};

uint32_t Check(const uint8_t* p, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

[[noreturn]] void FailWrite() {
    Fail(SVJournalWrite);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".")
                                      : path.substr(0, std::max<size_t>(slash, 1));
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name read from a journal must stay in the journal's folder.
bool IsBareName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxNameLength && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

void PutName(TBytes& b, const std::string& name) {
    const uint16_t n = uint16_t(std::min<size_t>(name.size(), 0xFFFF));
    b.push_back(uint8_t(n & 0xFF));
    b.push_back(uint8_t(n >> 8));
    b.insert(b.end(), name.begin(), name.begin() + n);
}

template <typename T> void PutValue(TBytes& b, T v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + sizeof v);
}

bool WriteAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

bool PWriteAll(int fd, const uint8_t* p, size_t n, int64_t offset) {
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, p, n, off_t(offset));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
        offset += w;
    }
    return true;
}

TBytes ReadWhole(int fd) {
    TBytes out;
    uint8_t buf[65536];
    int64_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail(SVJournalReplay);
        if (n == 0)
            return out;
        out.insert(out.end(), buf, buf + n);
        offset += n;
    }
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

void SyncPath(const std::string& path, bool directory) {
    const int fd = ::open(path.c_str(), (directory ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The fd still names the file at Path (no one removed the journal meanwhile).
bool StillLinked(int fd, const std::string& path) {
    struct stat a {
    }, b{};
    return ::fstat(fd, &a) == 0 && a.st_nlink > 0 && ::stat(path.c_str(), &b) == 0 &&
           a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

// A journal as read back.
struct TParsed {
    std::vector<std::string> journals;
    struct {
        bool seen = false;
        int64_t originalSize = 0;
        std::string name;
    } files[2];
    struct TOld {
        uint8_t id;
        int64_t offset;
        TBytes bytes;
    };
    std::vector<TOld> old;
    std::vector<std::pair<std::string, std::string>> renames;
    std::vector<std::string> scratch;
    bool committed = false;
};

// Reads the records up to the first one that is cut short, fails its check or does not make
// sense; what follows it was never acted on.
TParsed Parse(const TBytes& content) {
    TParsed j;
    if (content.size() < sizeof kJournalMagic ||
        std::memcmp(content.data(), kJournalMagic, sizeof kJournalMagic) != 0)
        return j;
    rtl::TByteCursor c(content, [](const rtl::TReadFault&) { Fail(SVJournalReplay); });
    c.Skip(sizeof kJournalMagic);
    while (c.Remaining() >= kRecordHeaderSize + kRecordCheckSize) {
        const size_t start = c.Pos();
        const uint8_t kind = c.U8();
        const uint32_t size = c.U32();
        if (size > c.Remaining() - kRecordCheckSize)
            break;
        rtl::TByteCursor p = c.Sub(size);
        const uint32_t check = c.U32();
        if (check != Check(content.data() + start, kRecordHeaderSize + size))
            break;
        auto name = [&]() -> std::string {
            if (p.Remaining() < 2)
                return {};
            const uint16_t n = p.U16();
            if (p.Remaining() < n)
                return {};
            const uint8_t* s = p.Bytes(n);
            return std::string(reinterpret_cast<const char*>(s), n);
        };
        bool ok = true;
        switch (kind) {
        case rkJournal: {
            const std::string n = name();
            ok = IsBareName(n);
            if (ok)
                j.journals.push_back(n);
            break;
        }
        case rkFile: {
            if (p.Remaining() < 9)
                return j;
            const uint8_t id = p.U8();
            const int64_t originalSize = p.I64();
            const std::string n = name();
            ok = id <= jfMemo && originalSize >= 0 && IsBareName(n);
            if (ok)
                j.files[id] = {true, originalSize, n};
            break;
        }
        case rkBytes: {
            if (p.Remaining() < 9)
                return j;
            const uint8_t id = p.U8();
            const int64_t offset = p.I64();
            ok = id <= jfMemo && j.files[id].seen && offset >= 0 &&
                 offset + int64_t(p.Remaining()) <= j.files[id].originalSize;
            if (ok)
                j.old.push_back({id, offset, p.ReadBytes(p.Remaining())});
            break;
        }
        case rkRename: {
            const std::string from = name(), to = name();
            ok = IsBareName(from) && IsBareName(to);
            if (ok)
                j.renames.emplace_back(from, to);
            break;
        }
        case rkScratch: {
            const std::string n = name();
            ok = IsBareName(n);
            if (ok)
                j.scratch.push_back(n);
            break;
        }
        case rkCommit:
            j.committed = true;
            break;
        default:
            ok = false;
            break;
        }
        if (!ok)
            break;
    }
    return j;
}

// The files a journal may name: those of the tables whose journals it lists (each journal is
// its table file's name with ".jnl"), their memo files, what a rename sets aside, and the
// scratch table of a restructure. A journal that names anything else is refused whole.
std::set<std::string> FilesOfTables(const TParsed& j) {
    std::set<std::string> names = {"__Temp.vdb", "__Temp.mem"};
    const std::string ext = ".jnl";
    for (const std::string& journal : j.journals) {
        if (journal.size() <= ext.size() ||
            journal.compare(journal.size() - ext.size(), ext.size(), ext) != 0)
            continue;
        const std::string table = journal.substr(0, journal.size() - ext.size());
        const size_t dot = table.rfind('.');
        const std::string memo = (dot == std::string::npos ? table : table.substr(0, dot)) + ".mem";
        for (const std::string& n : {table, memo})
            names.insert({n, n + ".old"});
    }
    return names;
}

// Every name is one of the tables' files, and no size goes beyond what the file and the
// journal's bytes can account for.
bool Acceptable(const TParsed& j, const std::string& folder) {
    const std::set<std::string> allowed = FilesOfTables(j);
    auto ok = [&](const std::string& n) { return allowed.count(n) != 0; };
    for (const auto& [from, to] : j.renames)
        if (!ok(from) || !ok(to))
            return false;
    for (const std::string& n : j.scratch)
        if (!ok(n))
            return false;
    for (uint8_t id : {uint8_t(jfTable), uint8_t(jfMemo)}) {
        const auto& f = j.files[id];
        if (!f.seen)
            continue;
        if (!ok(f.name))
            return false;
        // The file may stand under the name a rename gave it.
        int64_t reach = 0;
        std::string name = f.name;
        for (size_t step = 0; step <= j.renames.size(); ++step) {
            struct stat st {};
            if (::stat((folder + "/" + name).c_str(), &st) == 0)
                reach = std::max(reach, int64_t(st.st_size));
            auto next = std::find_if(j.renames.begin(), j.renames.end(),
                                     [&](const auto& r) { return r.first == name; });
            if (next == j.renames.end())
                break;
            name = next->second;
        }
        for (const auto& old : j.old)
            if (old.id == id)
                reach = std::max(reach, old.offset + int64_t(old.bytes.size()));
        if (f.originalSize > reach)
            return false;
    }
    return true;
}

// Puts the files back as they were before the operation (or, once it was committed, finishes
// it), then removes its scratch files.
void Apply(const TParsed& j, const std::string& folder, bool sync) {
    if (!Acceptable(j, folder))
        Fail(SVJournalReplay);
    auto at = [&](const std::string& name) { return folder + "/" + name; };
    if (!j.committed) {
        for (auto it = j.renames.rbegin(); it != j.renames.rend(); ++it) {
            const std::string from = at(it->first), to = at(it->second);
            if (Exists(to) && !Exists(from) && ::rename(to.c_str(), from.c_str()) != 0)
                Fail(SVJournalReplay);
        }
        for (uint8_t id : {uint8_t(jfTable), uint8_t(jfMemo)}) {
            if (!j.files[id].seen)
                continue;
            const int fd = ::open(at(j.files[id].name).c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0) {
                if (errno == ENOENT)
                    continue;
                Fail(SVJournalReplay);
            }
            bool ok = ::ftruncate(fd, off_t(j.files[id].originalSize)) == 0;
            // Later records of a range hold bytes written after the first; the first wins.
            for (auto it = j.old.rbegin(); ok && it != j.old.rend(); ++it)
                if (it->id == id)
                    ok = PWriteAll(fd, it->bytes.data(), it->bytes.size(), it->offset);
            if (ok && sync)
                ok = ::fsync(fd) == 0;
            ::close(fd);
            if (!ok)
                Fail(SVJournalReplay);
        }
    }
    for (const std::string& name : j.scratch)
        ::unlink(at(name).c_str());
    if (sync)
        SyncPath(folder, true);
}

} // namespace

void SyncFileToDisk(const UnicodeString& path) {
    SyncPath(rtl::SysPath(path), false);
}

TVJournal::~TVJournal() {
    for (TSink& s : sinks_)
        if (s.fd >= 0)
            ::close(s.fd);
}

void TVJournal::Begin(const UnicodeString& journalPath) {
    Reset();
    path_ = rtl::SysPath(journalPath);
    folder_ = FolderOf(path_);
    inOperation_ = true;
}

void TVJournal::Reset() {
    for (TSink& s : sinks_)
        if (s.fd >= 0)
            ::close(s.fd);
    sinks_.clear();
    inOperation_ = fileSteps_ = false;
    files_[0] = files_[1] = TFileState();
    scratch_.clear();
    dataFiles_.clear();
}

// The journal appears already locked and with its magic (an unnamed file linked into place),
// so no other opener can take it for the journal of a killed process.
TVJournal::TSink TVJournal::CreateLocked(const std::string& path, bool sync,
                                         const TBytes& records) {
    const std::string folder = FolderOf(path);
    TSink sink;
    sink.path = path;
    TBytes content(kJournalMagic, kJournalMagic + sizeof kJournalMagic);
    content.insert(content.end(), records.begin(), records.end());
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !WriteAll(fd, content.data(), content.size())) {
            ::close(fd);
            FailWrite();
        }
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            ::close(fd);
            FailWrite();
        }
    } else {
        // A file system without unnamed files: created, then locked at once.
        fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0)
            FailWrite();
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !WriteAll(fd, content.data(), content.size())) {
            ::close(fd);
            ::unlink(path.c_str());
            FailWrite();
        }
    }
    sink.fd = fd;
    if (sync) {
        ::fdatasync(fd);
        SyncPath(folder, true);
    }
    return sink;
}

void TVJournal::Open() {
    if (!inOperation_)
        return;
    if (!sinks_.empty())
        return;
    sinks_.push_back(CreateLocked(path_, sync_, {}));
    TBytes payload;
    PutName(payload, NameOf(path_));
    Append(rkJournal, payload);
}

void TVJournal::Hold() {
    Open();
}

void TVJournal::Append(uint8_t kind, const TBytes& payload) {
    TBytes record;
    record.reserve(kRecordHeaderSize + payload.size() + kRecordCheckSize);
    record.push_back(kind);
    PutValue<uint32_t>(record, uint32_t(payload.size()));
    record.insert(record.end(), payload.begin(), payload.end());
    PutValue<uint32_t>(record, Check(record.data(), record.size()));
    for (const TSink& s : sinks_) {
        if (!WriteAll(s.fd, record.data(), record.size()))
            FailWrite();
        if (sync_ && ::fdatasync(s.fd) != 0)
            FailWrite();
    }
}

void TVJournal::Protect(TJournalFile id, const TVFile& file, int64_t offset, int64_t count) {
    if (!inOperation_ || count <= 0 || offset < 0)
        return;
    TFileState& state = files_[id];
    if (!state.seen) {
        state.originalSize = file.Size();
        Open();
        TBytes payload;
        payload.push_back(id);
        PutValue<int64_t>(payload, state.originalSize);
        const std::string path = rtl::SysPath(file.FileName());
        PutName(payload, NameOf(path));
        Append(rkFile, payload);
        dataFiles_.push_back(path);
        state.seen = true;
    }
    const int64_t end = std::min(offset + count, state.originalSize);
    // Keeps the parts of [Offset, End) that no earlier record of the operation kept.
    auto& kept = state.kept; // start -> end, disjoint, neighbours merged
    int64_t pos = offset;
    while (pos < end) {
        auto next = kept.upper_bound(pos);
        if (next != kept.begin() && std::prev(next)->second > pos) {
            pos = std::prev(next)->second;
            continue;
        }
        const int64_t gapEnd = next == kept.end() ? end : std::min(end, next->first);
        for (int64_t at = pos; at < gapEnd; at += kChunk) {
            const int64_t n = std::min(kChunk, gapEnd - at);
            TBytes payload;
            payload.push_back(id);
            PutValue<int64_t>(payload, at);
            const size_t head = payload.size();
            payload.resize(head + size_t(n));
            if (!file.ReadAt(at, payload.data() + head, size_t(n)))
                FailWrite();
            Append(rkBytes, payload);
        }
        int64_t from = pos, to = gapEnd;
        if (next != kept.begin() && std::prev(next)->second == from) {
            from = std::prev(next)->first;
            kept.erase(std::prev(next));
        }
        if (auto after = kept.find(to); after != kept.end()) {
            to = after->second;
            kept.erase(after);
        }
        kept[from] = to;
        pos = gapEnd;
    }
}

// The primary names the mirror before it exists, and the mirror appears with every record so
// far, so that whichever a recovery finds first leads it to the other.
bool TVJournal::AddMirror(const UnicodeString& journalPath) {
    Open();
    const std::string path = rtl::SysPath(journalPath);
    if (Exists(path))
        return false;
    TBytes payload;
    PutName(payload, NameOf(path));
    Append(rkJournal, payload);
    const TBytes content = ReadWhole(sinks_.front().fd);
    sinks_.push_back(
        CreateLocked(path, sync_, TBytes(content.begin() + sizeof kJournalMagic, content.end())));
    return true;
}

bool TVJournal::Rename(const UnicodeString& from, const UnicodeString& to) {
    Open();
    const std::string a = rtl::SysPath(from), b = rtl::SysPath(to);
    TBytes payload;
    PutName(payload, NameOf(a));
    PutName(payload, NameOf(b));
    Append(rkRename, payload);
    fileSteps_ = true;
    return ::rename(a.c_str(), b.c_str()) == 0;
}

void TVJournal::Scratch(const UnicodeString& path) {
    Open();
    const std::string p = rtl::SysPath(path);
    TBytes payload;
    PutName(payload, NameOf(p));
    Append(rkScratch, payload);
    scratch_.push_back(p);
    fileSteps_ = true;
}

void TVJournal::MarkCommitted() {
    Open();
    Append(rkCommit, {});
    fileSteps_ = false; // nothing is left to undo
}

void TVJournal::RemoveJournals() {
    for (TSink& s : sinks_)
        ::unlink(s.path.c_str());
    if (sync_)
        SyncPath(folder_, true);
    for (TSink& s : sinks_) {
        ::close(s.fd);
        s.fd = -1;
    }
    sinks_.clear();
}

void TVJournal::Commit() {
    if (!inOperation_)
        return;
    if (!sinks_.empty()) {
        if (fileSteps_)
            MarkCommitted();
        for (const std::string& p : scratch_)
            ::unlink(p.c_str());
        if (sync_)
            for (const std::string& p : dataFiles_)
                SyncPath(p, false);
        RemoveJournals();
    }
    Reset();
}

void TVJournal::Rollback() {
    if (!inOperation_)
        return;
    if (!sinks_.empty()) {
        try {
            Apply(Parse(ReadWhole(sinks_.front().fd)), folder_, sync_);
            RemoveJournals();
        } catch (...) {
            // The journal stays for the next open to put back.
            Reset();
            throw;
        }
    }
    Reset();
}

TVJournal::TRecovery TVJournal::Recover(const UnicodeString& journalPath, bool sync) {
    const std::string path = rtl::SysPath(journalPath);
    const std::string folder = FolderOf(path);
    std::vector<int> locked;
    auto release = [&] {
        for (int fd : locked)
            ::close(fd);
        locked.clear();
    };
    // Locks a journal file; false when another table object holds it.
    auto lock = [&](const std::string& p, bool& present) {
        present = false;
        const int fd = ::open(p.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            if (errno == ENOENT)
                return true;
            Fail(SVJournalReplay);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        locked.push_back(fd);
        present = StillLinked(fd, p);
        return true;
    };
    try {
        bool present = false;
        if (!lock(path, present)) {
            release();
            return jrLive;
        }
        if (!present) {
            release();
            return jrNone;
        }
        const TParsed j = Parse(ReadWhole(locked.front()));
        for (const std::string& name : j.journals) {
            const std::string other = folder + "/" + name;
            if (other == path)
                continue;
            bool mirrorPresent = false;
            if (!lock(other, mirrorPresent)) {
                release();
                return jrLive;
            }
        }
        Apply(j, folder, sync);
        for (const std::string& name : j.journals)
            ::unlink((folder + "/" + name).c_str());
        ::unlink(path.c_str());
        if (sync)
            SyncPath(folder, true);
    } catch (...) {
        release();
        throw;
    }
    release();
    return jrRecovered;
}

} // namespace vprocs::vbase_detail
