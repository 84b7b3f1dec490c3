/*
 * Supports an application with an object list that owns its contents, a single waiting window,
 * registry storage for settings, comma-text conversion, version resource parsing and a year
 * calculation. The groups are independent, except that form placements and control properties are
 * read through the registry helpers. List edits that add, remove or reorder items report through
 * Changed. The waiting window and its factory live in function-local statics, so a factory must be
 * set before ShowInfo to affect that window. Version data is copied from a module into a byte
 * array and then walked by ReadBlock, which keeps each nested block inside its parent.
 */
#include "vprocs/VUtils.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/ByteCursor.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/win/Process.h"

namespace vprocs {

TVObjectList::~TVObjectList() {
    // Not through the virtual FreeAll: a descendant is already gone when this runs.
    for (TObject*& slot : items_) {
        // The slot is emptied before the delete, so a destructor that looks into the list finds
        // null here and not a half-destroyed object.
        TObject* object = slot;
        slot = nullptr;
        delete object;
    }
}

void TVObjectList::SetCapacity(int capacity) {
    // Capacity only grows. The test also keeps a negative value from the cast to size_t, where it
    // would become a huge request.
    if (capacity > Count())
        items_.reserve(size_t(capacity));
}

// The limit is exclusive: Count() for an existing slot, Count() + 1 where the position behind the
// last item is allowed too.
void TVObjectList::CheckIndex(int index, int limit) const {
    if (index < 0 || index >= limit)
        rtl::RaiseListIndexError(index);
}

int TVObjectList::Add(TObject* object) {
    items_.push_back(object);
    Changed();
    return Count() - 1;
}

void TVObjectList::Insert(int index, TObject* object) {
    CheckIndex(index, Count() + 1);
    items_.insert(items_.begin() + index, object);
    Changed();
}

// Takes the slot out without freeing its object, which is then left to the caller; Erase also
// frees it.
void TVObjectList::Delete(int index) {
    CheckIndex(index, Count());
    items_.erase(items_.begin() + index);
    Changed();
}

void TVObjectList::Erase(int index) {
    CheckIndex(index, Count());
    delete items_[size_t(index)];
    items_[size_t(index)] = nullptr;
    Delete(index);
}

// Changed runs once, after the slots are gone, so handlers see an empty list. It runs even when
// the list was empty before.
void TVObjectList::Clear() {
    FreeAll();
    items_.clear();
    items_.shrink_to_fit();
    Changed();
}

// Leaves Count as it is with null in the slots and raises no event; Clear is what removes the
// slots. Unlike in the destructor, an object is still in its slot while it is being deleted.
void TVObjectList::FreeAll() {
    for (TObject*& slot : items_) {
        TObject* object = slot;
        delete object;
        slot = nullptr;
    }
}

TObject* TVObjectList::GetItem(int index) const {
    CheckIndex(index, Count());
    return items_[size_t(index)];
}

// Replaces the pointer only: the previous object is not freed and no change event is raised.
void TVObjectList::SetItem(int index, TObject* value) {
    CheckIndex(index, Count());
    items_[size_t(index)] = value;
}

int TVObjectList::IndexOf(const TObject* object) const {
    const auto it = std::find(items_.begin(), items_.end(), object);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

// The target is the item's final index, counted after its removal. With A, B, C, D, Move(0, 2)
// first leaves B, C, D and then inserts at 2, giving B, C, A, D.
void TVObjectList::Move(int from, int to) {
    CheckIndex(from, Count());
    CheckIndex(to, Count());
    if (from == to)
        return;
    TObject* object = items_[size_t(from)];
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, object);
    Changed();
}

void TVObjectList::Exchange(int a, int b) {
    CheckIndex(a, Count());
    CheckIndex(b, Count());
    std::swap(items_[size_t(a)], items_[size_t(b)]);
    Changed();
}

void TVObjectList::Changed() {
    if (OnChange)
        OnChange(this);
    // Count is read after OnChange has run, so a handler that refills an emptied list keeps
    // OnEmpty from firing.
    if (Count() == 0)
        ListEmpty();
}

void TVObjectList::ListEmpty() {
    if (OnEmpty)
        OnEmpty(this);
}

// ---- The one-line waiting window.

namespace {

// A function-local static is built at the first call, so a factory can be registered during static
// initialisation without depending on its order.
TVInfoWindowFactory& InfoWindowFactory() {
    static TVInfoWindowFactory factory;
    return factory;
}

std::unique_ptr<TVInfoWindow>& InfoWindow() {
    static std::unique_ptr<TVInfoWindow> window;
    return window;
}

// Used when no factory is set or the factory returns null. InfoWindow() is then still filled, so
// UpdateInfo does not start over with ShowInfo at each call.
class TVSilentInfoWindow : public TVInfoWindow {
  public:
    void SetText(const UnicodeString&) override {}
};

} // namespace

void SetInfoWindowFactory(TVInfoWindowFactory factory) {
    InfoWindowFactory() = std::move(factory);
}

void ShowInfo(const UnicodeString& text) {
    // The old window is destroyed before the factory runs, so the two never exist together.
    HideInfo();
    std::unique_ptr<TVInfoWindow> window = InfoWindowFactory() ? InfoWindowFactory()() : nullptr;
    if (!window)
        window = std::make_unique<TVSilentInfoWindow>();
    // The text is set while the window is still a local: if SetText throws, the window is freed
    // and InfoWindow() stays empty.
    window->SetText(text);
    InfoWindow() = std::move(window);
}

void UpdateInfo(const UnicodeString& text) {
    if (!InfoWindow()) {
        ShowInfo(text);
        return;
    }
    InfoWindow()->SetText(text);
}

void HideInfo() {
    InfoWindow().reset();
}

// ---- Registry helpers.

namespace {

// A missing value and a std::exception from either the test or the read both end in defaultValue,
// so callers cannot tell these cases apart.
template <typename T, typename F>
T ReadOrDefault(win::TRegistry& registry, std::u16string_view name, T defaultValue, F read) {
    try {
        if (!registry.ValueExists(name))
            return defaultValue;
        return read();
    } catch (const std::exception&) {
        return defaultValue;
    }
}

void DeleteKeyDeepestFirst(win::TRegistry& registry, const UnicodeString& path) {
    if (!registry.OpenKey(u"\\" + path, false))
        return;
    rtl::TStringList names;
    // The names are collected in full before going down, because the recursive calls use the same
    // registry object and move it to other keys. The leading backslash in the paths makes them
    // start at the root key, wherever the object stands.
    registry.GetKeyNames(names);
    for (int i = 0; i < names.Count(); ++i)
        DeleteKeyDeepestFirst(registry, path + u"\\" + names[i]);
    registry.CloseKey();
    registry.DeleteKey(u"\\" + path);
}

} // namespace

UnicodeString ReadRegStr(win::TRegistry& registry, std::u16string_view name,
                         const UnicodeString& defaultValue) {
    return ReadOrDefault(registry, name, defaultValue, [&] { return registry.ReadString(name); });
}

bool ReadRegBool(win::TRegistry& registry, std::u16string_view name, bool defaultValue) {
    return ReadOrDefault(registry, name, defaultValue, [&] { return registry.ReadBool(name); });
}

int32_t ReadRegInt(win::TRegistry& registry, std::u16string_view name, int32_t defaultValue) {
    return ReadOrDefault(registry, name, defaultValue, [&] { return registry.ReadInteger(name); });
}

void DeleteRegKeyTree(std::u16string_view key) {
    if (!key.empty() && key.back() == u'\\')
        key.remove_suffix(1);
    // Only whole names count: "\\", "\\\\" and the like name the root, which is never deleted.
    UnicodeString path;
    for (char16_t c : key) {
        if (c == u'\\' && (path.empty() || path.back() == u'\\'))
            continue;
        path += c;
    }
    while (!path.empty() && path.back() == u'\\')
        path.pop_back();
    if (path.empty())
        return;
    win::TRegistry registry;
    DeleteKeyDeepestFirst(registry, path);
}

// ---- Window placements and control properties.

namespace {

// The four numbers of a placement text, or false when it is not exactly four integers.
bool ParsePlacement(std::u16string_view text, int (&numbers)[4]) {
    // Expects left, top, width and height, as SaveFormPlacement writes them: 10,20,300,200. The
    // first three numbers must end at a comma and the fourth at the end of the text, so 1,2,3 and
    // 1,2,3,4,5 both fail. On false, some of the numbers may already be set.
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        size_t end = text.find(u',', start);
        if (i == 3) {
            if (end != std::u16string_view::npos)
                return false;
            end = text.size();
        } else if (end == std::u16string_view::npos) {
            return false;
        }
        if (!rtl::TryStrToInt(text.substr(start, end - start), numbers[i]))
            return false;
        start = end + 1;
    }
    return true;
}

// The control's name is part of the value name, so several controls can share one registry key, as
// in Edit1.Text and Edit2.Text.
UnicodeString PropValueName(const TVPropertyControl& control, std::u16string_view propName) {
    return control.Name() + u"." + UnicodeString(propName);
}

} // namespace

void SaveFormPlacement(const TVPlacedForm& form, std::u16string_view regKey,
                       std::u16string_view ident) {
    win::TRegistry registry;
    // Saving creates a missing key and raises if that fails; loading takes a missing key as
    // nothing stored and leaves the form alone.
    if (!registry.OpenKey(regKey, true))
        throw win::ERegistryException(rtl::Format(win::SRegCreateFailed, {UnicodeString(regKey)}));
    registry.WriteString(ident, rtl::IntToStr(form.Left()) + u"," + rtl::IntToStr(form.Top()) +
                                    u"," + rtl::IntToStr(form.Width()) + u"," +
                                    rtl::IntToStr(form.Height()));
}

void LoadFormPlacement(TVPlacedForm& form, std::u16string_view regKey, std::u16string_view ident) {
    win::TRegistry registry;
    if (!registry.OpenKey(regKey, false))
        return;
    int numbers[4];
    // A damaged value is ignored as a whole, so the form never ends up half moved.
    if (!ParsePlacement(ReadRegStr(registry, ident, UnicodeString()), numbers))
        return;
    form.SetLeft(numbers[0]);
    form.SetTop(numbers[1]);
    form.SetWidth(numbers[2]);
    form.SetHeight(numbers[3]);
}

void SaveControlProp(const TVPropertyControl& control, std::u16string_view propName,
                     std::u16string_view regKey) {
    UnicodeString text;
    switch (control.PropKind(propName)) {
    case pkInteger:
        text = rtl::IntToStr(control.GetOrdProp(propName));
        break;
    case pkEnumeration:
        text = control.GetEnumProp(propName);
        break;
    case pkString:
        text = control.GetStrProp(propName);
        break;
    default:
        return;
    }
    // An empty text writes nothing and does not create the key; a value stored earlier stays as it
    // is.
    if (text.empty())
        return;
    win::TRegistry registry;
    if (!registry.OpenKey(regKey, true))
        throw win::ERegistryException(rtl::Format(win::SRegCreateFailed, {UnicodeString(regKey)}));
    registry.WriteString(PropValueName(control, propName), text);
}

void LoadControlProp(TVPropertyControl& control, std::u16string_view propName,
                     std::u16string_view regKey) {
    win::TRegistry registry;
    if (!registry.OpenKey(regKey, false))
        return;
    const UnicodeString text =
        ReadRegStr(registry, PropValueName(control, propName), UnicodeString());
    // Covers a missing value, a failed read and a stored empty text alike: the property keeps its
    // current value.
    if (text.empty())
        return;
    switch (control.PropKind(propName)) {
    case pkInteger: {
        // An integer property holds 32 bits; a larger number would arrive cut short.
        int32_t value = 0;
        if (rtl::TryStrToInt(text, value))
            control.SetOrdProp(propName, value);
        break;
    }
    case pkEnumeration:
        control.SetEnumProp(propName, text);
        break;
    case pkString:
        control.SetStrProp(propName, text);
        break;
    default:
        break;
    }
}

// ---- Font styles.

TFontStyles IntToFontStyles(int value) {
    // The enum value of a style is its bit number, so a style with value 2 owns the bit worth 4.
    // Stored numbers therefore depend on the order of the enum. Bits of no listed style are
    // ignored.
    TFontStyles styles;
    for (TFontStyle style : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
        if (value & (1 << style))
            styles.Include(style);
    return styles;
}

int FontStylesToInt(TFontStyles styles) {
    int value = 0;
    for (TFontStyle style : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
        if (styles.Contains(style))
            value |= 1 << style;
    return value;
}

// ---- Lines and comma text.

namespace {

// Codes 1 to 32 count as blank; NUL does not and is treated as an ordinary character of an item.
bool IsBlank(char16_t c) {
    return c >= 1 && c <= 32;
}

bool NeedsQuotes(std::u16string_view line) {
    return std::any_of(line.begin(), line.end(),
                       [](char16_t c) { return IsBlank(c) || c == u'"' || c == u','; });
}

} // namespace

// Each line becomes one item, in quotes only where a blank, quote or comma would otherwise be
// misread, with inner quotes doubled. The lines a b and c give "a b",c and an empty line gives an
// empty item.
UnicodeString LinesToCommaText(std::u16string_view text) {
    UnicodeString result;
    std::u16string_view rest = text;
    while (!rest.empty()) {
        size_t end = rest.find(u'\r');
        if (end == std::u16string_view::npos)
            end = rest.find(u'\n');
        const bool ended = end != std::u16string_view::npos;
        const std::u16string_view line = rest.substr(0, ended ? end : rest.size());
        if (NeedsQuotes(line)) {
            result += u'"';
            for (char16_t c : line) {
                if (c == u'"')
                    result += u'"';
                result += c;
            }
            result += u'"';
        } else {
            result += line;
        }
        if (!ended)
            break;
        // Written for each line end, also the last one, so a text ending in a line break ends in a
        // comma, which CommaTextToLines turns back into a line break.
        result += u',';
        // CR LF is passed as one line end. Passing only the CR would leave the LF at the head of
        // the next line.
        const size_t skip =
            rest[end] == u'\r' && end + 1 < rest.size() && rest[end + 1] == u'\n' ? 2 : 1;
        rest.remove_prefix(end + skip);
    }
    return result;
}

UnicodeString CommaTextToLines(std::u16string_view text) {
    UnicodeString result;
    size_t i = 0;
    const size_t n = text.size();
    auto skipBlanks = [&] {
        while (i < n && IsBlank(text[i]))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    // Two quotes in a row are one quote of the content; a single one closes the
                    // item. An item without a closing quote runs to the end of the text.
                    if (i + 1 < n && text[i + 1] == u'"') {
                        result += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                result += text[i++];
            }
        } else {
            // A NUL belongs to the item: stopping at it would never move on.
            while (i < n && !IsBlank(text[i]) && text[i] != u',')
                result += text[i++];
        }
        skipBlanks();
        // The line break comes from the comma, not from the item, so "a,,b" keeps its empty middle
        // line. Taking the comma here also moves the loop on when the item before it was empty.
        if (i < n && text[i] == u',') {
            result += u"\r\n";
            ++i;
            skipBlanks();
        }
    }
    return result;
}

// ---- Programs, versions and dates.

bool RunProgramEx(std::u16string_view fileName, std::u16string_view params, std::u16string_view dir,
                  int showCmd, bool wait) {
    return win::SpawnProcess(fileName, win::CommandLineToArgv(params), dir, wait);
}

namespace {

// Turns a fault of the byte cursor into EReadError, which ParseVersionInfo and VerQueryValue catch
// and report as false.
[[noreturn]] void VersionDataEnds(const rtl::TReadFault&) {
    throw rtl::EReadError(u"Version resource is damaged");
}

// Signature and size in bytes of the Win32 VS_FIXEDFILEINFO structure. The block header is three
// 16-bit numbers: block length, value length and type.
constexpr uint32_t FixedInfoSignature = 0xFEEF04BD;
constexpr size_t FixedInfoSize = 52;
constexpr size_t BlockHeaderSize = 6;

// One node of the version resource tree: a header, a key, its value and its children, each
// part aligned to 4 bytes from the start of the resource.
struct VersionBlock {
    // Counted in UTF-16 characters when type is 1 (text), otherwise in bytes.
    uint16_t valueLength = 0;
    uint16_t type = 0;
    UnicodeString key;
    // Both are offsets from the start of the whole data, not of the block; end is exclusive.
    size_t valueStart = 0;
    size_t end = 0;
};

// Rounds up to the next multiple of 4: 38 gives 40, and 40 stays 40.
size_t Align4(size_t pos) {
    return (pos + 3) & ~size_t(3);
}

// Reads the header and key of the block at the cursor; limit is the end of the enclosing block.
// The cursor is left behind the key, so callers seek to the value or the next child themselves.
VersionBlock ReadBlock(rtl::TByteCursor& cur, size_t limit) {
    const size_t start = cur.Pos();
    VersionBlock b;
    const uint16_t length = cur.U16("block length");
    b.valueLength = cur.U16("value length");
    b.type = cur.U16("block type");
    // A length below the header size must be refused: the callers step from one block to its end,
    // and a length of 0 would keep them in place forever.
    if (length < BlockHeaderSize || start + length > limit)
        cur.RejectAt(start, "block");
    b.end = start + length;
    for (;;) {
        // Stops a key without a NUL from running on into the next block.
        if (cur.Pos() + 2 > b.end)
            cur.Reject("key");
        const char16_t c = char16_t(cur.U16("key"));
        if (c == 0)
            break;
        b.key += c;
    }
    // For the root, 6 header bytes and 32 bytes of key with its NUL end at 38, so the value starts
    // at 40. A block without a value may end before the padding does; the limit keeps valueStart
    // from passing end.
    b.valueStart = std::min(Align4(cur.Pos()), b.end);
    return b;
}

// The text value of a String block: up to its NUL or the end of the block.
UnicodeString TextValue(rtl::TByteCursor& cur, const VersionBlock& b) {
    UnicodeString text;
    cur.Seek(b.valueStart);
    // The value length is not used here; an odd byte left at the end of the block is ignored.
    while (cur.Pos() + 2 <= b.end) {
        const char16_t c = char16_t(cur.U16());
        if (c == 0)
            break;
        text += c;
    }
    return text;
}

// Keys are compared ignoring case. Unknown keys are dropped, and a repeated key overwrites the
// earlier text.
void StoreText(TVVersionInfoRec& info, const UnicodeString& key, const UnicodeString& value) {
    struct Field {
        const char16_t* key;
        UnicodeString TVVersionInfoRec::*field;
    };
    static const Field fields[] = {
        {u"CompanyName", &TVVersionInfoRec::CompanyName},
        {u"FileDescription", &TVVersionInfoRec::FileDescription},
        {u"FileVersion", &TVVersionInfoRec::FileVersion},
        {u"InternalName", &TVVersionInfoRec::InternalName},
        {u"LegalCopyright", &TVVersionInfoRec::LegalCopyright},
        {u"OriginalFilename", &TVVersionInfoRec::OriginalFilename},
        {u"ProductName", &TVVersionInfoRec::ProductName},
        {u"ProductVersion", &TVVersionInfoRec::ProductVersion},
        {u"Comments", &TVVersionInfoRec::Comments},
    };
    for (const Field& f : fields)
        if (rtl::SameText(key, f.key))
            info.*(f.field) = value;
}

void ReadStringFileInfo(rtl::TByteCursor& cur, const VersionBlock& fileInfo,
                        TVVersionInfoRec& info) {
    cur.Seek(fileInfo.valueStart);
    if (cur.Pos() >= fileInfo.end)
        return;
    // Only the first string table counts.
    const VersionBlock table = ReadBlock(cur, fileInfo.end);
    size_t pos = table.valueStart;
    // Fewer than 6 bytes left cannot hold a header, so they end the loop as padding instead of
    // being rejected as damaged.
    while (Align4(pos) + BlockHeaderSize <= table.end) {
        cur.Seek(Align4(pos));
        const VersionBlock entry = ReadBlock(cur, table.end);
        StoreText(info, entry.key, TextValue(cur, entry));
        pos = entry.end;
    }
}

// Each number carries two parts of 16 bits, the high one first: 0x00010002 and 0x00030004 give
// 1.2.3.4.
UnicodeString VersionText(uint32_t ms, uint32_t ls) {
    return rtl::IntToStr(ms >> 16) + u"." + rtl::IntToStr(ms & 0xFFFF) + u"." +
           rtl::IntToStr(ls >> 16) + u"." + rtl::IntToStr(ls & 0xFFFF);
}

} // namespace

bool ParseVersionInfo(const rtl::TBytes& data, TVVersionInfoRec& info) {
    info = TVVersionInfoRec{};
    // Filled aside and moved to info only at the end, so a failure halfway leaves info empty and
    // not partly filled.
    TVVersionInfoRec result;
    try {
        rtl::TByteCursor cur(data, VersionDataEnds);
        const VersionBlock root = ReadBlock(cur, data.size());
        if (root.key != u"VS_VERSION_INFO")
            return false;
        size_t pos = root.valueStart;
        if (root.valueLength >= FixedInfoSize) {
            cur.Seek(root.valueStart);
            if (cur.U32("fixed info") != FixedInfoSignature)
                return false;
            // Skips the structure version between the signature and the file version. The two
            // reads below then run left to right, high half first.
            cur.U32("fixed info");
            const uint32_t ms = cur.U32("fixed info"), ls = cur.U32("fixed info");
            result.FixedFileVersion = VersionText(ms, ls);
            // The children start behind the fixed part: 40 + 52 = 92 in the usual layout.
            pos = root.valueStart + root.valueLength;
        }
        while (Align4(pos) + BlockHeaderSize <= root.end) {
            cur.Seek(Align4(pos));
            const VersionBlock child = ReadBlock(cur, root.end);
            if (child.key == u"StringFileInfo")
                ReadStringFileInfo(cur, child, result);
            pos = child.end;
        }
    } catch (const rtl::EReadError&) {
        return false;
    }
    info = std::move(result);
    return true;
}

// Walks a path such as \StringFileInfo\040904B0\FileVersion one name at a time, ignoring case. An
// empty path or a lone backslash selects the root, whose value is the fixed part. On false, value
// is empty.
bool VerQueryValue(const rtl::TBytes& data, std::u16string_view subBlock, rtl::TBytes& value) {
    value.clear();
    try {
        rtl::TByteCursor cur(data, VersionDataEnds);
        VersionBlock block = ReadBlock(cur, data.size());
        size_t start = 0;
        while (start < subBlock.size()) {
            if (subBlock[start] == u'\\') {
                ++start;
                continue;
            }
            size_t stop = subBlock.find(u'\\', start);
            if (stop == std::u16string_view::npos)
                stop = subBlock.size();
            const std::u16string_view key = subBlock.substr(start, stop - start);
            start = stop;
            // The children follow the value (the fixed part of the root, a text of an entry).
            size_t pos = block.valueStart + (block.type == 1 ? 2 * size_t(block.valueLength)
                                                             : size_t(block.valueLength));
            bool found = false;
            while (Align4(pos) + BlockHeaderSize <= block.end) {
                cur.Seek(Align4(pos));
                const VersionBlock child = ReadBlock(cur, block.end);
                if (rtl::SameText(child.key, key)) {
                    // The child found becomes the block searched for the next name of the path.
                    block = child;
                    found = true;
                    break;
                }
                pos = child.end;
            }
            if (!found)
                return false;
        }
        if (block.type == 1) {
            cur.Seek(block.valueStart);
            const UnicodeString text = TextValue(cur, block);
            const auto* p = reinterpret_cast<const uint8_t*>(text.data());
            // Text is returned as its UTF-16 bytes without the closing NUL.
            value.assign(p, p + text.size() * 2);
        } else {
            // A value length larger than the block is cut to the room left. The subtraction cannot
            // wrap, because ReadBlock keeps valueStart at or below end.
            const size_t size = std::min<size_t>(block.valueLength, block.end - block.valueStart);
            value = cur.SubAt(block.valueStart, size).ReadBytes(size);
        }
    } catch (const rtl::EReadError&) {
        value.clear();
        return false;
    }
    return true;
}

bool GetModuleVersionResource(HMODULE module, rtl::TBytes& data) {
    data.clear();
    // The first version resource of the module, whatever its name.
    const win::TResId versionType = win::TResId::Of(win::V_RT_VERSION_ORDINAL);
    win::HRSRC found = nullptr;
    win::EnumResourceNames(module, versionType,
                           [&](HMODULE, const win::TResId&, const win::TResId& name) {
                               found = win::FindResource(module, name, versionType);
                               // Returning false ends the enumeration after the first name.
                               // Success is judged by found, not by the result of the enumeration.
                               return false;
                           });
    if (!found)
        return false;
    const auto* bytes =
        static_cast<const uint8_t*>(win::LockResource(win::LoadResource(module, found)));
    if (!bytes)
        return false;
    data.assign(bytes, bytes + win::SizeofResource(module, found));
    return true;
}

void GetModuleVersionInfo(HMODULE module, TVVersionInfoRec& info) {
    // Cleared here as well, because ParseVersionInfo is not reached when the module has no version
    // resource. A damaged resource also just leaves the record empty.
    info = TVVersionInfoRec{};
    rtl::TBytes data;
    if (GetModuleVersionResource(module, data))
        ParseVersionInfo(data, info);
}

uint16_t GetYear(TDateTime date) {
    // Dates outside years 1 to 9999 have no year the callers can show.
    constexpr double FirstDay = -693593, LastDay = 2958465; // 0001-01-01 and 9999-12-31
    // The bounds are one day wider because the fraction is cut off later: 2958465.75 is still
    // 9999-12-31. Written as a negated "inside" test, it also returns 0 for NaN, before the cast
    // to an integer.
    if (!(date > FirstDay - 1 && date < LastDay + 1))
        return 0;
    // Civil date of a day count (days since 1970-03-01 based algorithm on the proleptic
    // Gregorian calendar); day 0 of TDateTime is 1899-12-30.
    // Before day 0 the time of day counts away from zero (-1.25 is 1899-12-29 06:00), so the
    // day is the value truncated, not rounded down.
    const int64_t days = int64_t(std::trunc(date)) - 25569 + 719468; // to days since 0000-03-01
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Years here begin on 1 March, which puts the leap day last. For 45351 (2024-02-29) days is
    // 739250, era 5 and dayOfEra 8765; taking off 6 leap days leaves 8759, and dividing by 365
    // gives year 23 of the era.
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year that began before them, hence the 1. In
    // the example dayOfYear is 365, mp 11 and month 2, so the result is 23 + 2000 + 1 = 2024.
    return uint16_t(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

} // namespace vprocs
