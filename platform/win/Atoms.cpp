/*
 * Keeps a table of reference-counted names that processes share through small files. Adding and
 * finding go straight to the file derived from the name, while deleting knows only the number and
 * searches the folder. Each operation holds TAtomLock from its first read to its last write, so
 * counts changed by two processes do not overwrite each other.
 */
#include "platform/win/Atoms.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/win/Registry.h"

namespace win {

namespace {

namespace fs = std::filesystem;

// String atoms are numbered from here up, as the system numbers them.
constexpr ATOM FirstStringAtom = 0xC000;
// The remainder runs from 0 to 0x3FFE, so numbers run from 0xC000 to 0xFFFE.
constexpr ATOM StringAtomCount = 0x3FFF;

std::string AtomFolder() {
    // mkdir fails harmlessly when the folder exists. It makes one level only, so the parent must
    // be there.
    const std::string dir = rtl::SysPath(PrivateRegistryFolder()) + "atoms";
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

// The file of a name: the hexadecimal digits of its upper-cased UTF-8 form, so no name can
// reach outside the folder.
std::string AtomFile(const std::string& dir, std::u16string_view name) {
    static const char digits[] = "0123456789abcdef";
    std::string file = dir + "/";
    // Two digits per byte: "ab" becomes "AB" and then "4142".
    for (unsigned char c : rtl::UnicodeToUtf8(rtl::UpperCase(name))) {
        file += digits[c >> 4];
        file += digits[c & 15];
    }
    return file;
}

// An FNV-1a hash of the upper-cased name, so every process computes the same number without a
// shared counter.
ATOM AtomNumber(std::u16string_view name) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : rtl::UnicodeToUtf8(rtl::UpperCase(name)))
        hash = (hash ^ c) * 16777619u;
    return ATOM(FirstStringAtom + hash % StringAtomCount);
}

// Holds the folder's lock for one read-modify-write.
class TAtomLock {
  public:
    explicit TAtomLock(const std::string& dir)
        : fd_(::open((dir + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    // Closing the descriptor also releases the flock.
    ~TAtomLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    TAtomLock(const TAtomLock&) = delete;
    TAtomLock& operator=(const TAtomLock&) = delete;

  private:
    int fd_;
};

struct TAtomRecord {
    ATOM Number = 0;
    int References = 0;
};

// A missing or unreadable file, or number 0, counts as no record.
std::optional<TAtomRecord> ReadRecord(const std::string& file) {
    std::ifstream in(file);
    TAtomRecord record;
    if (!(in >> record.Number >> record.References) || record.Number == 0)
        return std::nullopt;
    return record;
}

bool WriteRecord(const std::string& file, const TAtomRecord& record) {
    const std::string temp = file + ".tmp";
    {
        // The inner block closes the stream before the rename, which then replaces the old record
        // in one step.
        std::ofstream out(temp, std::ios::trunc);
        out << record.Number << ' ' << record.References << '\n';
        if (!out.flush())
            return false;
    }
    return ::rename(temp.c_str(), file.c_str()) == 0;
}

} // namespace

ATOM GlobalAddAtom(std::u16string_view name) {
    if (name.empty())
        return 0;
    try {
        const std::string dir = AtomFolder();
        TAtomLock lock(dir);
        const std::string file = AtomFile(dir, name);
        // A new name starts at 0 references, so the increment below makes it 1.
        TAtomRecord record = ReadRecord(file).value_or(TAtomRecord{AtomNumber(name), 0});
        ++record.References;
        return WriteRecord(file, record) ? record.Number : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

ATOM GlobalFindAtom(std::u16string_view name) {
    if (name.empty())
        return 0;
    try {
        const std::string dir = AtomFolder();
        TAtomLock lock(dir);
        const auto record = ReadRecord(AtomFile(dir, name));
        return record ? record->Number : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

ATOM GlobalDeleteAtom(ATOM atom) {
    try {
        const std::string dir = AtomFolder();
        TAtomLock lock(dir);
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            const std::string file = entry.path().string();
            // Skips the lock file and temporary files, which are not records.
            if (entry.path().filename().string()[0] == '.' || entry.path().extension() == ".tmp")
                continue;
            auto record = ReadRecord(file);
            if (!record || record->Number != atom)
                continue;
            // From 2 references the record is rewritten with 1; from 1 the file is removed.
            if (--record->References > 0)
                return WriteRecord(file, *record) ? 0 : atom;
            return fs::remove(file, ec) ? 0 : atom;
        }
    } catch (const std::exception&) {
    }
    return atom;
}

} // namespace win
