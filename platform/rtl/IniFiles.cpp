/*
 * Keeps an INI file as a list of text lines, each with its own line break, and edits those lines
 * in place so that comments, blank lines and order survive. There is no lasting index: each lookup
 * parses the lines again through Sections and Keys, whose results hold line positions that go
 * stale once lines are inserted or erased. Public methods call BeforeAccess before touching the
 * lines, and AfterChange only when something changed. Sections that share a name act as one, and
 * the first matching key supplies the value.
 */
#include "platform/rtl/IniFiles.h"

#include <set>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"

namespace rtl {

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

bool HasLineBreak(std::u16string_view s) {
    return s.find_first_of(u"\r\n") != std::u16string_view::npos;
}

// "[name]" with optional blanks before it and anything after the "]".
bool ParseHeader(std::u16string_view line, UnicodeString& name) {
    const UnicodeString t = TrimLeft(line);
    if (t.empty() || t[0] != u'[')
        return false;
    const size_t close = t.find(u']');
    if (close == UnicodeString::npos)
        return false;
    name = Trim(std::u16string_view(t).substr(1, close - 1));
    return true;
}

// "name=value" where the trimmed name is not empty and the line is neither a comment nor a header.
bool ParseEntry(std::u16string_view line, UnicodeString& name, size_t& valueStart) {
    const UnicodeString t = TrimLeft(line);
    if (t.empty() || t[0] == u';' || t[0] == u'[')
        return false;
    // Searched in the untrimmed line, because valueStart must index the stored text. For "  a = b"
    // the "=" is at 4 and valueStart is 5, so the value keeps its leading blank.
    const size_t eq = line.find(u'=');
    if (eq == std::u16string_view::npos)
        return false;
    name = Trim(line.substr(0, eq));
    valueStart = eq + 1;
    return !name.empty();
}

// A "]" would end the header early when the file is next parsed, and a line break would split it.
// An empty name is accepted.
UnicodeString CheckedSection(std::u16string_view section) {
    if (HasLineBreak(section) || section.find(u']') != std::u16string_view::npos)
        throw EIniFileException(Format(SIniInvalidSection, {section}));
    return Trim(section);
}

// Refuses names that ParseEntry would read back as something else: a comment, a header, or a
// shorter name cut at "=". Line breaks are looked for before trimming, so one at either end is
// refused as well.
UnicodeString CheckedKey(std::u16string_view ident) {
    UnicodeString name = Trim(ident);
    if (name.empty() || HasLineBreak(ident) || name.find(u'=') != UnicodeString::npos ||
        name[0] == u';' || name[0] == u'[')
        throw EIniFileException(Format(SIniInvalidKey, {ident}));
    return name;
}

// Names compare without case (A..Z), so their upper-case forms tell them apart.
bool AddOnce(std::set<UnicodeString>& seen, const UnicodeString& name) {
    return seen.insert(UpperCase(name)).second;
}

} // namespace

TMemIniFile::TMemIniFile(const UnicodeString& fileName) : fileName_(fileName) {
    Load();
}

// The object changes only once the whole file is read.
void TMemIniFile::Load() {
    std::vector<Line> lines;
    bool hasBom = false;
    // A file that does not exist gives an empty list and not an error.
    if (FileExists(fileName_)) {
        const UnicodeString text = DecodeTextFileBytes(ReadFileBytes(fileName_), &hasBom);
        size_t start = 0;
        while (start < text.size()) {
            const size_t brk = text.find_first_of(u"\r\n", start);
            if (brk == UnicodeString::npos) {
                lines.push_back({text.substr(start), {}});
                break;
            }
            // "\r\n" counts as one break, while a lone "\r" or "\n" also ends a line. "a\r\nb"
            // gives "a" with its break and "b" with none; a break at the very end adds no empty
            // line.
            const bool crlf = text[brk] == u'\r' && brk + 1 < text.size() && text[brk + 1] == u'\n';
            const size_t len = crlf ? 2 : 1;
            lines.push_back({text.substr(start, brk - start), text.substr(brk, len)});
            start = brk + len;
        }
    }
    lines_ = std::move(lines);
    hasBom_ = hasBom;
}

// Rebuilds the file from the stored lines as UTF-8, with the byte order mark only when Load set
// hasBom_. A file that was absent is created.
void TMemIniFile::UpdateFile() {
    std::string bytes = hasBom_ ? std::string(Utf8Bom) : std::string();
    for (const auto& line : lines_)
        bytes += UnicodeToUtf8(line.text + line.lineBreak);
    WriteFileAtomic(fileName_, bytes.data(), bytes.size());
}

// ---- Structure

std::vector<TMemIniFile::Section> TMemIniFile::Sections() const {
    // A section runs from its header up to, but not including, the next header or the end of the
    // list. "[A]", "x=1", "[B]" give A as 0 to 2 and B as 2 to 3; lines before the first header
    // belong to none.
    std::vector<Section> result;
    UnicodeString name;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (!ParseHeader(lines_[i].text, name))
            continue;
        if (!result.empty())
            result.back().end = i;
        result.push_back({name, i, lines_.size()});
    }
    return result;
}

std::vector<TMemIniFile::Key> TMemIniFile::Keys(const Section& s) const {
    std::vector<Key> result;
    Key key;
    for (size_t i = s.header + 1; i < s.end; ++i)
        if (ParseEntry(lines_[i].text, key.name, key.valueStart)) {
            key.line = i;
            result.push_back(key);
        }
    return result;
}

// Goes on to later sections of the same name when the first lacks the key. The key argument is
// written only on success.
bool TMemIniFile::FindKey(std::u16string_view section, std::u16string_view ident, Key& key) const {
    const UnicodeString name = Trim(ident);
    const UnicodeString sectionName = Trim(section);
    for (const auto& s : Sections()) {
        if (!SameText(s.name, sectionName))
            continue;
        for (const auto& k : Keys(s))
            if (SameText(k.name, name)) {
                key = k;
                return true;
            }
    }
    return false;
}

// The last line of the section that is neither blank nor a comment (the header when none is).
size_t TMemIniFile::LastEntry(const Section& s) const {
    for (size_t i = s.end; i > s.header + 1; --i) {
        const UnicodeString t = Trim(lines_[i - 1].text);
        if (!t.empty() && t[0] != u';')
            return i - 1;
    }
    return s.header;
}

UnicodeString TMemIniFile::NewLineBreak() const {
    for (const auto& line : lines_)
        if (!line.lineBreak.empty())
            return line.lineBreak;
    return u"\r\n";
}

// A line added at the end of a file whose last line has no line break gives that line one
// and goes without, so the file keeps its style.
void TMemIniFile::InsertLine(size_t index, const UnicodeString& text) {
    const UnicodeString lineBreak = NewLineBreak();
    // The index test also guards back() against an empty list; the first line of a new file
    // therefore takes the normal path and gets a break.
    if (index == lines_.size() && index > 0 && lines_.back().lineBreak.empty()) {
        lines_.back().lineBreak = lineBreak;
        lines_.push_back({text, {}});
        return;
    }
    lines_.insert(lines_.begin() + std::ptrdiff_t(index), Line{text, lineBreak});
}

// ---- Reading

bool TMemIniFile::SectionExists(std::u16string_view section) {
    BeforeAccess();
    const UnicodeString name = Trim(section);
    for (const auto& s : Sections())
        if (SameText(s.name, name))
            return true;
    return false;
}

bool TMemIniFile::ValueExists(std::u16string_view section, std::u16string_view ident) {
    BeforeAccess();
    Key key;
    return FindKey(section, ident, key);
}

UnicodeString TMemIniFile::ReadString(std::u16string_view section, std::u16string_view ident,
                                      const UnicodeString& def) {
    BeforeAccess();
    Key key;
    if (!FindKey(section, ident, key))
        return def;
    // The value is returned exactly as stored after the "=", blanks included; ReadInteger trims it
    // for itself.
    return lines_[key.line].text.substr(key.valueStart);
}

int32_t TMemIniFile::ReadInteger(std::u16string_view section, std::u16string_view ident,
                                 int32_t def) {
    int32_t value;
    // A missing key reaches the conversion as an empty string; def is returned whenever the
    // conversion fails.
    return TryStrToInt(Trim(ReadString(section, ident, {})), value) ? value : def;
}

bool TMemIniFile::ReadBool(std::u16string_view section, std::u16string_view ident, bool def) {
    // Any integer other than 0 is true, and text that is not an integer gives def.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

double TMemIniFile::ReadFloat(std::u16string_view section, std::u16string_view ident, double def) {
    double value;
    return TryStrToFloat(ReadString(section, ident, {}), value) ? value : def;
}

void TMemIniFile::ReadSection(std::u16string_view section, TStrings& strings) {
    BeforeAccess();
    strings.Clear();
    const UnicodeString name = Trim(section);
    // Shared across all sections of this name, so a repeated key is listed once, in the spelling
    // of its first occurrence.
    std::set<UnicodeString> seen;
    for (const auto& s : Sections())
        if (SameText(s.name, name))
            for (const auto& k : Keys(s))
                if (AddOnce(seen, k.name))
                    strings.Add(k.name);
}

void TMemIniFile::ReadSections(TStrings& strings) {
    BeforeAccess();
    strings.Clear();
    std::set<UnicodeString> seen;
    for (const auto& s : Sections())
        if (AddOnce(seen, s.name))
            strings.Add(s.name);
}

void TMemIniFile::ReadSectionValues(std::u16string_view section, TStrings& strings) {
    BeforeAccess();
    strings.Clear();
    const UnicodeString name = Trim(section);
    // Keeping only the first occurrence of a key lists the same value that ReadString would return
    // for it.
    std::set<UnicodeString> seen;
    for (const auto& s : Sections())
        if (SameText(s.name, name))
            for (const auto& k : Keys(s))
                if (AddOnce(seen, k.name))
                    strings.Add(k.name + u"=" + lines_[k.line].text.substr(k.valueStart));
}

// ---- Writing

void TMemIniFile::WriteString(std::u16string_view section, std::u16string_view ident,
                              std::u16string_view value) {
    // The arguments are checked before anything is accessed, so a refused write leaves the lines
    // unchanged.
    const UnicodeString sectionName = CheckedSection(section);
    const UnicodeString name = CheckedKey(ident);
    if (HasLineBreak(value))
        throw EIniFileException(Format(SIniLineBreakInValue, {name}));
    BeforeAccess();
    Key key;
    if (FindKey(sectionName, name, key)) {
        UnicodeString& text = lines_[key.line].text;
        // The text up to and including the "=" is kept, so writing "2" over "a = 1" gives "a =2".
        // An identical result returns without AfterChange.
        const UnicodeString changed = text.substr(0, key.valueStart) + UnicodeString(value);
        if (changed == text)
            return;
        text = changed;
    } else {
        const UnicodeString entry = name + u"=" + UnicodeString(value);
        // Points into the local sections vector, which InsertLine does not alter. A new key goes
        // to the last section of that name.
        const Section* last = nullptr;
        const std::vector<Section> sections = Sections();
        for (const auto& s : sections)
            if (SameText(s.name, sectionName))
                last = &s;
        if (last) {
            InsertLine(LastEntry(*last) + 1, entry);
        } else {
            // Each call takes the size anew, so the entry lands below the header just added.
            InsertLine(lines_.size(), u"[" + sectionName + u"]");
            InsertLine(lines_.size(), entry);
        }
    }
    AfterChange();
}

void TMemIniFile::WriteInteger(std::u16string_view section, std::u16string_view ident,
                               int32_t value) {
    WriteString(section, ident, IntToStr(value));
}

void TMemIniFile::WriteBool(std::u16string_view section, std::u16string_view ident, bool value) {
    WriteString(section, ident, value ? u"1" : u"0");
}

void TMemIniFile::WriteFloat(std::u16string_view section, std::u16string_view ident, double value) {
    WriteString(section, ident, FloatToStr(value));
}

void TMemIniFile::EraseSection(std::u16string_view section) {
    BeforeAccess();
    const UnicodeString name = Trim(section);
    const std::vector<Section> sections = Sections();
    bool erased = false;
    // Going backwards keeps the positions of earlier sections valid while lines are erased.
    // Comments and blank lines after the last entry remain in the file.
    for (size_t i = sections.size(); i > 0; --i) {
        const Section& s = sections[i - 1];
        if (!SameText(s.name, name))
            continue;
        lines_.erase(lines_.begin() + std::ptrdiff_t(s.header),
                     lines_.begin() + std::ptrdiff_t(LastEntry(s) + 1));
        erased = true;
    }
    if (erased)
        AfterChange();
}

void TMemIniFile::DeleteKey(std::u16string_view section, std::u16string_view ident) {
    BeforeAccess();
    const UnicodeString sectionName = Trim(section);
    const UnicodeString name = Trim(ident);
    const std::vector<Section> sections = Sections();
    bool deleted = false;
    for (size_t i = sections.size(); i > 0; --i) {
        if (!SameText(sections[i - 1].name, sectionName))
            continue;
        const std::vector<Key> keys = Keys(sections[i - 1]);
        // Removes duplicates as well, since a later one left behind would become the value FindKey
        // returns. Backward order keeps the remaining line numbers right.
        for (size_t k = keys.size(); k > 0; --k)
            if (SameText(keys[k - 1].name, name)) {
                lines_.erase(lines_.begin() + std::ptrdiff_t(keys[k - 1].line));
                deleted = true;
            }
    }
    if (deleted)
        AfterChange();
}

} // namespace rtl
