/*
 * Keeps a registry of keys and typed values in one text file per root key, inside a private folder
 * of the user. A TRegistry method resolves its key to a full path and runs a small function on the
 * tree through WithTree (read) or ModifyTree (change and save). Both take the process-wide mutex
 * first and the folder's file lock second, then let LoadTree reuse the cached tree or parse the
 * file again if its stamp has changed. ParseTree and WriteKey are the two halves of the file
 * format and must stay in step. An open key is held as a path and looked up afresh on each call,
 * so no pointer into a tree outlives the locks.
 */
#include "platform/win/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"

namespace win {

using rtl::Format;

namespace {

// Limits of the stored tree (those of the system the registry stands in for).
constexpr size_t MaxKeyNameLength = 255;
// Applied both when a value is stored and when a line is parsed, so a stored name can be read
// back.
constexpr size_t MaxValueNameLength = 16383;
// Also bounds the recursion of WriteKey, which descends one call per level.
constexpr size_t MaxKeyDepth = 512;
// A registry file above this size is not read (treated as damaged).
constexpr int64_t MaxRegistryFileSize = 64 * 1024 * 1024;
// Compared with the whole first line; a file that starts otherwise is read as an empty, damaged
// tree.
constexpr std::string_view FileHeader = "VPREG 1";

// The type decides which field counts: text for the two string types, integer for rdInteger, data
// for rdBinary. A default Value, with type rdUnknown, stands for "no such value" in ReadValue and
// its callers.
struct Value {
    UnicodeString name;
    TRegDataType type = rdUnknown;
    UnicodeString text;
    int32_t integer = 0;
    TBytes data;
};

// Owns its subkeys, so erasing a key from its parent's map frees the whole branch below it. The
// map is indexed by the folded name, while the name field keeps the spelling the key was created
// with.
struct Key {
    UnicodeString name;
    std::vector<Value> values;                          // in the order they were created
    std::map<UnicodeString, std::unique_ptr<Key>> keys; // by folded name
};

// Key and value names are compared in this form, which makes look-ups ignore case. A look-up in
// Key::keys with an unfolded name would miss.
UnicodeString Fold(std::u16string_view s) {
    return rtl::AnsiUpperCase(s);
}

// Splits a key path on "\"; empty parts (doubled or trailing "\") are dropped.
std::vector<UnicodeString> SplitPath(std::u16string_view path) {
    std::vector<UnicodeString> parts;
    size_t start = 0;
    // The bound includes path.size() so that a path ending in a separator takes one more, empty
    // turn; start then passes the end and the loop stops. "\A\\B\" gives the parts A and B.
    while (start <= path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos)
            end = path.size();
        if (end > start)
            parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

UnicodeString JoinPath(const std::vector<UnicodeString>& parts) {
    UnicodeString path;
    for (const UnicodeString& part : parts) {
        if (!path.empty())
            path += u'\\';
        path += part;
    }
    return path;
}

// Has to pass before CreatePath is called, which checks no limits itself.
bool ValidPath(const std::vector<UnicodeString>& parts) {
    if (parts.size() > MaxKeyDepth)
        return false;
    for (const UnicodeString& part : parts)
        if (part.size() > MaxKeyNameLength)
            return false;
    return true;
}

// Walks down one folded part at a time and gives null at the first missing one. An empty path has
// no parts and gives the root itself.
Key* FindKey(Key& root, std::u16string_view path) {
    Key* key = &root;
    for (const UnicodeString& part : SplitPath(path)) {
        const auto it = key->keys.find(Fold(part));
        if (it == key->keys.end())
            return nullptr;
        key = it->second.get();
    }
    return key;
}

// Creates the missing keys along the path and keeps the existing ones with their spelling: with
// "Software" present, creating "SOFTWARE\App" adds only App.
Key* CreatePath(Key& root, const std::vector<UnicodeString>& parts) {
    Key* key = &root;
    for (const UnicodeString& part : parts) {
        auto& slot = key->keys[Fold(part)];
        if (!slot) {
            slot = std::make_unique<Key>();
            slot->name = part;
        }
        key = slot.get();
    }
    return key;
}

// The pointer leads into key.values and holds only until that vector is changed.
Value* FindValue(Key& key, std::u16string_view name) {
    const UnicodeString folded = Fold(name);
    for (Value& v : key.values)
        if (Fold(v.name) == folded)
            return &v;
    return nullptr;
}

// ---- The file format: a header line, then "[path]" lines each followed by its values,
// "name"=s:"text", "name"=x:"text" (expandable), "name"=i:decimal, "name"=b:hex.

void AppendQuoted(std::u16string_view s, UnicodeString& out) {
    static const char16_t hex[] = u"0123456789ABCDEF";
    out += u'"';
    for (char16_t c : s) {
        if (c == u'"' || c == u'\\') {
            out += u'\\';
            out += c;
        } else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF)) {
            out += u"\\u";
            // Takes the four hex digits from the highest down: 0x0A gives 0, 0, 0, A.
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(c >> shift) & 15];
        } else {
            out += c;
        }
    }
    out += u'"';
}

void WriteKey(const Key& key, const UnicodeString& path, bool isRoot, UnicodeString& out) {
    // The parser starts out in the root, so the root needs a line of its own only when it has
    // values. Other keys get a line even when empty, or they would be lost on the next load.
    if (!isRoot || !key.values.empty()) {
        out += u'[';
        AppendQuoted(path, out);
        out += u"]\n";
    }
    static const char16_t hex[] = u"0123456789abcdef";
    for (const Value& v : key.values) {
        AppendQuoted(v.name, out);
        switch (v.type) {
        case rdString:
        case rdExpandString:
            out += v.type == rdString ? u"=s:" : u"=x:";
            AppendQuoted(v.text, out);
            break;
        case rdInteger:
            out += u"=i:";
            out += rtl::IntToStr(v.integer);
            break;
        // Binary data, two digits per byte with the high half first: 0x0A is written as 0a.
        default:
            out += u"=b:";
            for (uint8_t b : v.data) {
                out += hex[b >> 4];
                out += hex[b & 15];
            }
            break;
        }
        out += u'\n';
    }
    // Children are written in the order of their folded names, with the full path on each key
    // line, so the parser needs no nesting.
    for (const auto& [folded, child] : key.keys)
        WriteKey(*child, path.empty() ? child->name : path + u'\\' + child->name, false, out);
}

// A cursor over one line. Take moves on only when the text matches, so a caller can try
// alternatives in turn; pos_ never passes the end of the line.
class LineParser {
  public:
    explicit LineParser(std::u16string_view line) : s_(line) {}

    bool Quoted(UnicodeString& out) {
        out.clear();
        if (!Take(u'"'))
            return false;
        while (pos_ < s_.size()) {
            const char16_t c = s_[pos_++];
            if (c == u'"')
                return true;
            if (c != u'\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size())
                return false;
            const char16_t e = s_[pos_++];
            if (e == u'"' || e == u'\\') {
                out += e;
            } else if (e == u'u') {
                if (s_.size() - pos_ < 4)
                    return false;
                unsigned v = 0;
                for (int i = 0; i < 4; ++i) {
                    const int d = HexDigit(s_[pos_++]);
                    if (d < 0)
                        return false;
                    v = v * 16 + unsigned(d);
                }
                out += char16_t(v);
            } else {
                return false;
            }
        }
        return false;
    }
    bool Take(char16_t c) {
        if (pos_ >= s_.size() || s_[pos_] != c)
            return false;
        ++pos_;
        return true;
    }
    bool Take(std::u16string_view text) {
        if (s_.substr(pos_, text.size()) != text)
            return false;
        pos_ += text.size();
        return true;
    }
    std::u16string_view Rest() {
        std::u16string_view rest = s_.substr(pos_);
        pos_ = s_.size();
        return rest;
    }
    bool AtEnd() const { return pos_ == s_.size(); }

    static int HexDigit(char16_t c) {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    }

  private:
    std::u16string_view s_;
    size_t pos_ = 0;
};

// Reads one value line as WriteKey writes it. The whole line has to fit, so text left over after a
// value makes it fail; on false, v may be partly filled and is to be dropped.
bool ParseValue(std::u16string_view line, Value& v) {
    LineParser p(line);
    if (!p.Quoted(v.name) || v.name.size() > MaxValueNameLength || !p.Take(u'='))
        return false;
    const bool plain = p.Take(u"s:");
    if (plain || p.Take(u"x:")) {
        v.type = plain ? rdString : rdExpandString;
        return p.Quoted(v.text) && p.AtEnd();
    }
    if (p.Take(u"i:")) {
        v.type = rdInteger;
        const std::u16string_view digits = p.Rest();
        int64_t n = 0;
        // The character test admits decimal digits and the minus sign alone, whatever other
        // notations the conversion takes. The range test comes before the cast, so 2147483648 is
        // refused rather than wrapped.
        if (digits.empty() ||
            digits.find_first_not_of(u"-0123456789") != std::u16string_view::npos ||
            !rtl::TryStrToInt64(digits, n) || n < INT32_MIN || n > INT32_MAX)
            return false;
        v.integer = int32_t(n);
        return true;
    }
    if (p.Take(u"b:")) {
        v.type = rdBinary;
        const std::u16string_view hex = p.Rest();
        // Two digits make a byte, so an odd count means a cut line. No digits at all is a valid
        // empty value.
        if (hex.size() % 2)
            return false;
        v.data.reserve(hex.size() / 2);
        for (size_t i = 0; i < hex.size(); i += 2) {
            const int hi = LineParser::HexDigit(hex[i]), lo = LineParser::HexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0)
                return false;
            v.data.push_back(uint8_t(hi * 16 + lo));
        }
        return true;
    }
    return false;
}

// The values of one key by the hash of their folded names: a key with many values finds a
// repeated name without a search through the others and without a copy of every name.
class TValueNames {
  public:
    // Whether Values holds one named Folded (names compared folded).
    bool Contains(const std::vector<Value>& values, const UnicodeString& folded,
                  size_t hash) const {
        if (entries_.empty())
            return false;
        const size_t mask = entries_.size() - 1;
        // Probes from the hash slot onward until a free entry. This ends because Add keeps at
        // least half of the entries free. The stored hash is compared first, so a name is folded
        // again only when the hashes agree.
        for (size_t k = hash & mask; entries_[k].index1 != 0; k = (k + 1) & mask)
            if (entries_[k].hash == hash && Fold(values[entries_[k].index1 - 1].name) == folded)
                return true;
        return false;
    }
    // Does not look for duplicates; the caller asks Contains first. The index must stay valid,
    // which holds while values are only appended.
    void Add(size_t hash, size_t index) {
        // Grows before the table would be more than half full: with 8 entries the fourth name
        // still fits (8 > 8 is false), and the fifth makes it 16.
        if (2 * (used_ + 1) > entries_.size())
            Grow();
        Place(TEntry{hash, index + 1});
        ++used_;
    }

  private:
    struct TEntry {
        size_t hash = 0;
        size_t index1 = 0; // the value's index + 1; 0 marks a free entry
    };
    void Place(const TEntry& e) {
        const size_t mask = entries_.size() - 1;
        size_t k = e.hash & mask;
        while (entries_[k].index1 != 0)
            k = (k + 1) & mask;
        entries_[k] = e;
    }
    // Doubles the table, starting at 8. Entries must be placed anew because their slot depends on
    // the mask, which changes with the size.
    void Grow() {
        std::vector<TEntry> old(std::max<size_t>(8, entries_.size() * 2));
        old.swap(entries_);
        for (const TEntry& e : old)
            if (e.index1 != 0)
                Place(e);
    }

    std::vector<TEntry> entries_; // a power of two in size, at most half used
    size_t used_ = 0;
};

// Reads the tree; a line that does not parse is skipped and marks the file damaged.
std::unique_ptr<Key> ParseTree(std::u16string_view text, bool& damaged) {
    auto root = std::make_unique<Key>();
    damaged = false;
    size_t start = 0;
    bool first = true;
    Key* current = root.get();
    // The folded value names met so far per key: a key with many values must not make every
    // further value a search through all the others.
    std::unordered_map<const Key*, TValueNames> names;
    while (start < text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos)
            end = text.size();
        const std::u16string_view line = text.substr(start, end - start);
        start = end + 1;
        if (first) {
            first = false;
            if (line != rtl::Utf8ToUnicode(FileHeader)) {
                damaged = true;
                // Nothing after a wrong header is read, as the lines may follow another format.
                return std::make_unique<Key>();
            }
            continue;
        }
        if (line.empty())
            continue;
        if (line[0] == u'[') {
            LineParser p(line);
            UnicodeString path;
            const bool ok = p.Take(u'[') && p.Quoted(path) && p.Take(u']') && p.AtEnd();
            const std::vector<UnicodeString> parts = SplitPath(path);
            if (!ok || !ValidPath(parts)) {
                current = nullptr; // the values of a bad key line go with it
                damaged = true;
                continue;
            }
            // A path that appears twice leads back to the same key, so its values are merged. An
            // empty path selects the root.
            current = CreatePath(*root, parts);
            continue;
        }
        Value v;
        if (!current || !ParseValue(line, v)) {
            damaged = true;
            continue;
        }
        // The first value of a name wins; a repeated one, also in other case, is dropped and marks
        // the file damaged.
        const UnicodeString folded = Fold(v.name);
        const size_t hash = std::hash<UnicodeString>{}(folded);
        TValueNames& known = names[current];
        if (known.Contains(current->values, folded, hash)) {
            damaged = true;
            continue;
        }
        // The index is taken before the push_back and is therefore that of the value about to be
        // added.
        known.Add(hash, current->values.size());
        current->values.push_back(std::move(v));
    }
    return root;
}

// ---- Files, locking and the per-process cache.

const char* RootFileName(HKEY root) {
    switch (root) {
    case HKEY_CURRENT_USER:
        return "HKEY_CURRENT_USER.reg";
    case HKEY_LOCAL_MACHINE:
        return "HKEY_LOCAL_MACHINE.reg";
    default:
        return nullptr;
    }
}

// A parsed file with the stamp it had when read. The tree counts as current while device, inode,
// time and size all match; a null root forces a reload.
struct CachedTree {
    dev_t dev = 0;
    ino_t ino = 0;
    int64_t mtimeNs = -1;
    int64_t size = -1;
    bool damaged = false;
    std::unique_ptr<Key> root;
};

std::mutex& StoreMutex() {
    static std::mutex m;
    return m;
}

// Guarded by StoreMutex. References to its entries stay valid while others are added, as std::map
// does not move its elements.
std::map<std::string, CachedTree>& Cache() {
    static std::map<std::string, CachedTree> cache;
    return cache;
}

// The folder holds secrets (the editor's service keys): it is its owner's alone.
void MakePrivateFolder(const std::string& dir) {
    rtl::ForceDirectories(rtl::Utf8ToUnicode(dir));
    // Only a folder this user owns is changed, and only by taking rights away: 0755 becomes 0700,
    // and an owner without write permission does not gain it.
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        ::chmod(dir.c_str(), st.st_mode & 0700);
}

// The whole-folder lock shared with other processes; held for one load-modify-save.
class FolderLock {
  public:
    // A reader passes create as false and so leaves no folder or lock file behind; if there is no
    // lock file, fd_ stays -1 and no lock is taken. O_CLOEXEC matters because a flock lasts as
    // long as any copy of the descriptor is open, so a started program that inherited it would
    // hold the lock on.
    explicit FolderLock(const std::string& dir, bool create) {
        if (create)
            MakePrivateFolder(dir);
        // A link planted in the folder's place cannot make the lock open some other file.
        fd_ = ::open((dir + "/.lock").c_str(),
                     O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
        // With O_NOFOLLOW, open reports ELOOP when the lock file itself is a link.
        if (fd_ < 0 && errno == ELOOP)
            throw ERegistryException(rtl::Format(SRegLockIsLink, {rtl::Utf8ToUnicode(dir)}));
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock() {
        if (fd_ >= 0)
            ::close(fd_); // closing releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

  private:
    int fd_ = -1;
};

// The tree of the file as it is now (empty when the file is missing or unreadable).
CachedTree& LoadTree(const std::string& file) {
    CachedTree& entry = Cache()[file];
    struct stat st;
    // A file that cannot be examined drops whatever was cached. The default stamp has size -1,
    // which no file has, so a file that appears later is read.
    if (::stat(file.c_str(), &st) != 0) {
        entry = CachedTree{};
        entry.root = std::make_unique<Key>();
        return entry;
    }
    const int64_t mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    if (entry.root && entry.dev == st.st_dev && entry.ino == st.st_ino &&
        entry.mtimeNs == mtimeNs && entry.size == int64_t(st.st_size))
        return entry;
    // The new stamp goes in before the read, so a damaged or oversized file is not parsed again on
    // each call while it stays unchanged.
    entry = CachedTree{st.st_dev, st.st_ino, mtimeNs, int64_t(st.st_size), false, nullptr};
    if (st.st_size > MaxRegistryFileSize) {
        entry.damaged = true;
        entry.root = std::make_unique<Key>();
        return entry;
    }
    try {
        const TBytes bytes = rtl::ReadFileBytes(rtl::Utf8ToUnicode(file));
        const UnicodeString text = rtl::Utf8ToUnicode(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        entry.root = ParseTree(text, entry.damaged);
    } catch (const rtl::Exception&) {
        entry.damaged = true;
        entry.root = std::make_unique<Key>();
    }
    return entry;
}

rtl::TSaveOptions OwnerOnly() {
    rtl::TSaveOptions options;
    options.OwnerOnly = true;
    return options;
}

void SaveTree(const std::string& file, CachedTree& entry) {
    // What could not be read stays on disk beside the file, so a save loses nothing.
    if (entry.damaged) {
        try {
            rtl::WriteFileAtomic(rtl::Utf8ToUnicode(file + ".damaged"),
                                 rtl::ReadFileBytes(rtl::Utf8ToUnicode(file)), OwnerOnly());
        } catch (const rtl::Exception&) {
            // The copy is a courtesy; the save goes on without it.
        }
        entry.damaged = false;
    }
    UnicodeString text = rtl::Utf8ToUnicode(FileHeader);
    text += u'\n';
    WriteKey(*entry.root, UnicodeString(), true, text);
    const std::string utf8 = rtl::UnicodeToUtf8(text);
    try {
        rtl::WriteFileAtomic(rtl::Utf8ToUnicode(file), utf8.data(), utf8.size(), OwnerOnly());
    } catch (...) {
        // The tree in memory already holds the change that failed to reach the disk. Dropping it
        // keeps later reads from showing that change.
        entry.root.reset(); // reload from disk next time
        throw;
    }
    // Takes over the stamp of the file just written, so the next LoadTree keeps this tree instead
    // of parsing it again.
    struct stat st;
    if (::stat(file.c_str(), &st) == 0) {
        entry.dev = st.st_dev;
        entry.ino = st.st_ino;
        entry.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        entry.size = int64_t(st.st_size);
    } else {
        entry.root.reset();
    }
}

std::string FolderOf() {
    return rtl::SysPath(rtl::ExcludeTrailingPathDelimiter(RegistryFolder()));
}

std::string FileOf(HKEY root) {
    const char* name = RootFileName(root);
    if (!name)
        throw ERegistryException(SRegRootUnknown);
    return FolderOf() + "/" + name;
}

// Runs F on the current tree and returns its result by value. F must not hand out pointers into
// the tree, because the locks are gone afterwards, and must not call WithTree or ModifyTree,
// because the mutex is not recursive.
template <typename F> auto WithTree(HKEY root, F&& f) {
    const std::string file = FileOf(root);
    std::lock_guard<std::mutex> guard(StoreMutex());
    FolderLock lock(FolderOf(), false);
    return f(static_cast<const Key&>(*LoadTree(file).root));
}

// F changes the tree and returns whether it did; a change is saved before the lock goes.
template <typename F> bool ModifyTree(HKEY root, F&& f) {
    const std::string file = FileOf(root);
    std::lock_guard<std::mutex> guard(StoreMutex());
    FolderLock lock(FolderOf(), true);
    CachedTree& entry = LoadTree(file);
    // F may answer false only if it left the tree untouched: the cached tree stays in use, so an
    // unreported change would be visible here but not saved.
    if (!f(*entry.root))
        return false;
    SaveTree(file, entry);
    return true;
}

} // namespace

UnicodeString PrivateRegistryFolder() {
    const UnicodeString folder = RegistryFolder();
    // Creates the folder if needed and narrows its rights before the caller gets the path.
    MakePrivateFolder(FolderOf());
    return folder;
}

// Taken from the environment on each call: VP_REGISTRY_DIR as it stands, else a subfolder of
// XDG_CONFIG_HOME, else of .config under HOME. A variable that is set but empty counts as unset.
// With only HOME=/home/u the result is /home/u/.config/vadro-registry/.
UnicodeString RegistryFolder() {
    if (const char* dir = std::getenv("VP_REGISTRY_DIR"); dir && *dir)
        return rtl::IncludeTrailingPathDelimiter(rtl::Utf8ToUnicode(dir));
    UnicodeString config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = rtl::Utf8ToUnicode(xdg);
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = rtl::Utf8ToUnicode(home) + u"/.config";
    else
        throw ERegistryException(SRegNoFolder);
    return rtl::IncludeTrailingPathDelimiter(config) + u"vadro-registry/";
}

void TRegistry::SetRootKey(HKEY root) {
    // Tested before the open key is closed, so a refused root leaves the object as it was.
    if (!RootFileName(root))
        throw ERegistryException(SRegRootUnknown);
    CloseKey();
    root_ = root;
}

// A leading "\" makes the path start at the root key; otherwise it continues from the open key.
// With "Software\App" open, "View\" gives "Software\App\View" and "\View" gives "View". Splitting
// and joining again removes empty parts.
UnicodeString TRegistry::Resolve(std::u16string_view key) const {
    if (!key.empty() && key[0] == u'\\')
        return JoinPath(SplitPath(key));
    UnicodeString full = path_;
    if (!full.empty())
        full += u'\\';
    full += key;
    return JoinPath(SplitPath(full));
}

// Looks with a read first, so opening an existing key writes nothing. When it fails, the key
// opened before stays open.
bool TRegistry::OpenKey(std::u16string_view key, bool canCreate) {
    const UnicodeString path = Resolve(key);
    bool found = WithTree(
        root_, [&](const Key& root) { return FindKey(const_cast<Key&>(root), path) != nullptr; });
    if (!found && canCreate) {
        const std::vector<UnicodeString> parts = SplitPath(path);
        if (!ValidPath(parts))
            return false;
        ModifyTree(root_, [&](Key& root) {
            // Looked up again because the locks were released after the first search, and another
            // process may have created the key since. The answer false then just saves a write;
            // the key exists either way.
            if (FindKey(root, path))
                return false;
            CreatePath(root, parts);
            return true;
        });
        found = true;
    }
    if (!found)
        return false;
    path_ = path;
    open_ = true;
    readOnly_ = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(std::u16string_view key) {
    if (!OpenKey(key, false))
        return false;
    // Set after OpenKey, which clears the flag. StoreValue and DeleteValue refuse to work while it
    // is set.
    readOnly_ = true;
    return true;
}

void TRegistry::CloseKey() {
    // An empty path is the root key, so relative names start there again; root_ itself is kept.
    path_.clear();
    open_ = false;
    readOnly_ = false;
}

// Also true when the key was there already, in which case nothing is saved. The root cannot be
// created, and the open key does not change.
bool TRegistry::CreateKey(std::u16string_view key) {
    const UnicodeString path = Resolve(key);
    const std::vector<UnicodeString> parts = SplitPath(path);
    if (parts.empty() || !ValidPath(parts))
        return false;
    ModifyTree(root_, [&](Key& root) {
        if (FindKey(root, path))
            return false;
        CreatePath(root, parts);
        return true;
    });
    return true;
}

bool TRegistry::KeyExists(std::u16string_view key) const {
    const UnicodeString path = Resolve(key);
    return WithTree(
        root_, [&](const Key& root) { return FindKey(const_cast<Key&>(root), path) != nullptr; });
}

bool TRegistry::DeleteKey(std::u16string_view key) {
    const std::vector<UnicodeString> parts = SplitPath(Resolve(key));
    // The root key has no parent to be erased from. The test also keeps parts.end() - 1 below
    // valid.
    if (parts.empty())
        return false;
    return ModifyTree(root_, [&](Key& root) {
        std::vector<UnicodeString> parentParts(parts.begin(), parts.end() - 1);
        Key* parent = FindKey(root, JoinPath(parentParts));
        // Erasing the entry removes the key with its values and subkeys.
        return parent && parent->keys.erase(Fold(parts.back())) > 0;
    });
}

bool TRegistry::HasSubKeys() const {
    return WithTree(root_, [&](const Key& root) {
        const Key* key = FindKey(const_cast<Key&>(root), path_);
        return key && !key->keys.empty();
    });
}

void TRegistry::GetKeyNames(rtl::TStrings& names) const {
    names.Clear();
    WithTree(root_, [&](const Key& root) {
        // Here and in the other readers the const_cast only serves FindKey's signature; the tree
        // is not changed. A key deleted in the meantime leaves the list empty.
        if (const Key* key = FindKey(const_cast<Key&>(root), path_))
            for (const auto& [folded, child] : key->keys)
                names.Add(child->name);
        return 0;
    });
}

void TRegistry::GetValueNames(rtl::TStrings& names) const {
    names.Clear();
    WithTree(root_, [&](const Key& root) {
        if (const Key* key = FindKey(const_cast<Key&>(root), path_))
            for (const Value& v : key->values)
                names.Add(v.name);
        return 0;
    });
}

namespace {

// A copy of the value Name of the key Path (type rdUnknown when there is none).
Value ReadValue(HKEY rootKey, const UnicodeString& path, std::u16string_view name) {
    return WithTree(rootKey, [&](const Key& root) {
        Key* key = FindKey(const_cast<Key&>(root), path);
        Value* v = key ? FindValue(*key, name) : nullptr;
        return v ? *v : Value{};
    });
}

} // namespace

bool TRegistry::ValueExists(std::u16string_view name) const {
    return ReadValue(root_, path_, name).type != rdUnknown;
}

bool TRegistry::DeleteValue(std::u16string_view name) {
    if (readOnly_)
        return false;
    return ModifyTree(root_, [&](Key& root) {
        Key* key = FindKey(root, path_);
        Value* v = key ? FindValue(*key, name) : nullptr;
        if (!v)
            return false;
        // The pointer is turned into an index, since erase takes an iterator.
        key->values.erase(key->values.begin() + (v - key->values.data()));
        return true;
    });
}

TRegDataType TRegistry::GetDataType(std::u16string_view name) const {
    return ReadValue(root_, path_, name).type;
}

// The size in bytes, with the terminating zero counted for texts: "abc" takes (3 + 1) * 2 = 8
// bytes and an empty text 2. A missing value gives -1, which tells it from empty binary data with
// size 0.
int TRegistry::GetDataSize(std::u16string_view name) const {
    const Value v = ReadValue(root_, path_, name);
    switch (v.type) {
    case rdString:
    case rdExpandString:
        return int((v.text.size() + 1) * sizeof(char16_t));
    case rdInteger:
        return 4;
    case rdBinary:
        return int(v.data.size());
    default:
        return -1;
    }
}

UnicodeString TRegistry::ReadString(std::u16string_view name) const {
    const Value v = ReadValue(root_, path_, name);
    // A missing value reads as an empty text, while one of another type raises. ReadInteger raises
    // in both cases.
    if (v.type == rdUnknown)
        return UnicodeString();
    if (v.type != rdString && v.type != rdExpandString)
        throw ERegistryException(Format(SInvalidRegType, {UnicodeString(name)}));
    return v.text;
}

int32_t TRegistry::ReadInteger(std::u16string_view name) const {
    const Value v = ReadValue(root_, path_, name);
    if (v.type != rdInteger)
        throw ERegistryException(Format(SInvalidRegType, {UnicodeString(name)}));
    return v.integer;
}

int TRegistry::ReadBinaryData(std::u16string_view name, void* buffer, int bufSize) const {
    const Value v = ReadValue(root_, path_, name);
    if (v.type == rdUnknown)
        return 0;
    // A buffer that is too small raises before anything is copied; data is never cut to fit.
    if (v.type != rdBinary || bufSize < 0 || v.data.size() > size_t(bufSize))
        throw ERegistryException(Format(SInvalidRegType, {UnicodeString(name)}));
    // Skipped for empty data, so a null buffer is accepted then.
    if (!v.data.empty())
        std::memcpy(buffer, v.data.data(), v.data.size());
    return int(v.data.size());
}

namespace {

// The common end of the Write methods. The key has to exist, as a write does not create it; a
// read-only key, a name that is too long or a missing key raises.
void StoreValue(HKEY rootKey, const UnicodeString& path, bool readOnly, Value value) {
    const bool stored =
        !readOnly && value.name.size() <= MaxValueNameLength && ModifyTree(rootKey, [&](Key& root) {
            Key* key = FindKey(root, path);
            if (!key)
                return false;
            if (Value* old = FindValue(*key, value.name)) {
                // Replacing keeps the place in the list and the spelling of the first write:
                // writing "COLOR" over "Color" leaves the name "Color".
                value.name = old->name;
                *old = std::move(value);
            } else {
                key->values.push_back(std::move(value));
            }
            return true;
        });
    // The value is moved from only on the path that reports success, so its name is still there
    // for the message.
    if (!stored)
        throw ERegistryException(Format(SRegSetDataFailed, {value.name}));
}

} // namespace

void TRegistry::WriteString(std::u16string_view name, const UnicodeString& value) {
    Value v;
    v.name = UnicodeString(name);
    v.type = rdString;
    v.text = value;
    StoreValue(root_, path_, readOnly_, std::move(v));
}

void TRegistry::WriteExpandString(std::u16string_view name, const UnicodeString& value) {
    Value v;
    v.name = UnicodeString(name);
    // The text is stored as given; the type merely records that it is expandable.
    v.type = rdExpandString;
    v.text = value;
    StoreValue(root_, path_, readOnly_, std::move(v));
}

void TRegistry::WriteInteger(std::u16string_view name, int32_t value) {
    Value v;
    v.name = UnicodeString(name);
    v.type = rdInteger;
    v.integer = value;
    StoreValue(root_, path_, readOnly_, std::move(v));
}

void TRegistry::WriteBinaryData(std::u16string_view name, const void* buffer, int bufSize) {
    // A null buffer is accepted with size 0 and stores an empty value.
    if (bufSize < 0 || (bufSize > 0 && !buffer))
        throw ERegistryException(Format(SRegSetDataFailed, {UnicodeString(name)}));
    Value v;
    v.name = UnicodeString(name);
    v.type = rdBinary;
    const auto* p = static_cast<const uint8_t*>(buffer);
    if (bufSize > 0)
        v.data.assign(p, p + bufSize);
    StoreValue(root_, path_, readOnly_, std::move(v));
}

} // namespace win
