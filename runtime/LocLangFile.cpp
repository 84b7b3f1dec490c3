/*
 * Reads and writes a language file: a header, then units, forms and, from format 7 on, external
 * groups, for one language column of a storage. Loading unpacks the bytes if they begin with the
 * compression mark, parses the header and walks the body in the order the writer emits it, so both
 * sides must change together. A negative column index builds the storage's items; any other index
 * fills a column of items that already exist, so the native file is loaded first. Saving builds
 * the whole content in memory and then replaces the file, moving this object's lock along with it.
 */
#include "runtime/LocLangFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/rtl/ByteCursor.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "runtime/LocCommon.h"
#include "runtime/LocConst.h"
#include "runtime/LocFormProc.h"
#include "runtime/LocLangFile_internal.h"
#include "runtime/WinResProc.h"
#include "vprocs/VLocales.h"
#include "vprocs/vcompress.h"

// The language file itself: its header and body, read and written.
namespace idiomatix {

namespace langfile_detail {

namespace {

// An empty string counts as ASCII, so it never reaches the converter.
bool IsAscii(const char16_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] >= 0x80)
            return false;
    return true;
}

} // namespace

// ASCII is the same in every ANSI code page, and nearly every name is ASCII: it skips the
// converter.
AnsiString AnsiFromWide(const UnicodeString& w) {
    if (IsAscii(w.data(), w.size()))
        return AnsiString(w.begin(), w.end());
    return vprocs::WideToStrByCodePage(w, 0);
}

// The counterpart of AnsiFromWide. Bytes below 0x80 widen one to one; a single byte at or above it
// sends the whole string, not just the rest, through the converter with the same code page
// argument 0.
UnicodeString WideFromAnsi(const uint8_t* p, size_t n) {
    bool ascii = true;
    for (size_t i = 0; i < n && ascii; ++i)
        ascii = p[i] < 0x80;
    if (ascii)
        return UnicodeString(p, p + n);
    return vprocs::StrToWideByCodePage(std::string_view(reinterpret_cast<const char*>(p), n), 0);
}

// An rtl exception hands over its own wide message; any other exception offers only the narrow
// text of what(), which is taken as UTF-8.
UnicodeString CauseOf(const std::exception& e) {
    if (const auto* re = dynamic_cast<const rtl::Exception*>(&e))
        return re->Message();
    return rtl::Utf8ToUnicode(e.what());
}

} // namespace langfile_detail

using namespace langfile_detail;

namespace {

// Header names always carry a 16-bit length.
constexpr uint16_t HeaderStrVersion = 5;

// The v here selects the form of the length field and need not be the file's format: header names
// pass HeaderStrVersion, body strings the format being written.
void WriteAnsiStr(TStream& s, const UnicodeString& w, uint16_t v) {
    SaveMyAnsiStrToStream(s, AnsiFromWide(w), v);
}

void WriteWideStr(TStream& s, const UnicodeString& w, uint16_t v) {
    SaveMyWideStrToStream(s, w, v);
}

// Counts are stored in 16 bits. A list that is too long is refused before the cast, which would
// otherwise cut the number and leave the records after it unreadable; the text in what names the
// list in the message.
void WriteCount(TStream& s, int count, const char16_t* what) {
    if (count < 0 || count > LFMaxCount)
        throw ELangFileError(rtl::Format(SLangFileCountTooLarge, {what, count}));
    s.WriteU16(uint16_t(count));
}

// ---- compression

bool StartsCompressed(const uint8_t* p, size_t n) {
    // The length is tested first, so an empty or very short input is never compared past its end.
    return n >= sizeof vprocs::LZVMagic &&
           std::memcmp(p, vprocs::LZVMagic, sizeof vprocs::LZVMagic) == 0;
}

// With prefix set, the input may be only the beginning of a packed stream, as in the header peek.
// Compression errors leave as ELangFileError, the one type ReadHeaderOfFile catches to try again
// with the whole file.
TBytes Decompress(const uint8_t* p, size_t n, bool prefix) {
    rtl::TPointerStream src(p, int64_t(n));
    rtl::TMemoryStream dest;
    try {
        if (prefix)
            vprocs::LZVDecompressFullStreamPrefix(src, dest);
        else
            vprocs::LZVDecompressFullStream(src, dest);
    } catch (const vprocs::EVCompressError& e) {
        throw ELangFileError(ErrInvalidFileFormat, e.Offset(), e.What().c_str());
    }
    return dest.TakeBytes();
}

TBytes Compress(const TBytes& plain) {
    rtl::TPointerStream src(plain.data(), int64_t(plain.size()));
    rtl::TMemoryStream dest;
    vprocs::LZVCompressFullStream(src, dest);
    return dest.TakeBytes();
}

} // namespace

// The parsed header is kept apart from TLangFile, so a header that fails halfway changes nothing
// in the object. A field that the file's format lacks keeps the default given here: a format 4
// file yields Build 0 and ExtItemMaxID 0.
struct TLFHeader {
    uint16_t FormatVersion = 0;
    int Version = 0;
    uint32_t Build = 0;
    uint16_t Locale = 0;
    uint16_t BasedOnLangID = 0;
    UnicodeString EnglishName;
    UnicodeString LocalizedName;
    bool IsNative = false;
    uint16_t Attributes = 0;
    int ConstMaxID = 0;
    int PropertyMaxID = 0;
    int ExtItemMaxID = 0;
};

namespace {

// Takes the fields in the order WriteHeader puts them, with the same format limits. A format 3
// file, for example, has BasedOnLangID and Attributes but neither Build nor ExtItemMaxID. On
// return the reader stands at the first byte of the body, which the body loader and SaveHeader
// rely on.
TLFHeader ReadHeader(TLFReader& r) {
    TLFHeader h;
    TByteCursor& c = r.C();
    c.Require(4, "signature");
    c.Expect(LF_SIGNATURE, sizeof LF_SIGNATURE, "signature");
    const uint16_t v = r.U16("format version");
    if (v == 0)
        c.RejectAt(sizeof LF_SIGNATURE, "format version");
    // A higher format may have a layout this code cannot follow, so it gets an error of its own
    // instead of being parsed on trial.
    if (v > LF_FORMATVERSION)
        throw ELangFileError(ErrNewerFileFormat);
    h.FormatVersion = v;
    h.Version = r.I32();
    if (v > 4)
        h.Build = r.U32();
    h.Locale = r.U16();
    if (v > 2)
        h.BasedOnLangID = r.U16();
    h.EnglishName = r.Ansi(HeaderStrVersion);
    h.LocalizedName = r.Wide(HeaderStrVersion);
    h.IsNative = r.U16() != 0;
    if (v > 1)
        h.Attributes = r.U16();
    h.ConstMaxID = r.I32();
    h.PropertyMaxID = r.I32();
    if (v > 6)
        h.ExtItemMaxID = r.I32();
    return h;
}

// What one stored item carries besides its value.
struct TRecordTail {
    int Version;
    double Modified;
};

// Gives a target value what the file stores for it.
void AssignValue(TLocItem* item, TLocValue* target, std::optional<UnicodeString>&& text,
                 uint16_t attributes, const TRecordTail& tail, uint16_t langID) {
    // Without a text the target keeps the value it has, but the date, version, attributes and
    // language of the record are still taken over.
    if (text)
        target->SetValue(std::move(*text));
    target->SetModified(tail.Modified);
    target->SetValueVersion(tail.Version);
    target->SetAttributes(attributes);
    target->SetLangID(langID);
    // A translation made for an older main value no longer counts as verified: with the main value
    // at version 5 and a record at version 3 the flag is cleared, even if the file has it set.
    // This must follow SetAttributes, which would bring the flag back. In a native load the target
    // is the main value itself, so the two versions agree.
    if (tail.Version < item->MainValue()->ValueVersion())
        target->SetAttribute(LOC_ATTR_VERIFIED, false);
}

// The low byte belongs to the item and comes from its main value, the high byte to the single
// translation. Main attributes 0x0102 and value attributes 0x0304 give 0x0302.
uint16_t RecordAttributes(const TLocItem* item, const TLocValue* value) {
    return uint16_t((item->MainValue()->Attributes() & 0x00FF) | (value->Attributes() & 0xFF00));
}

} // namespace

// ---- TLangFile

TLangFile::TLangFile(const UnicodeString& AFileName, bool AReadOnly) {
    Initialize();
    FFileName = AFileName;
    FReadOnly = AReadOnly;
    // A missing file is no error: the object keeps the defaults of a new file and takes no lock.
    if (!rtl::FileExists(AFileName))
        return;
    // The lock comes before the header is read, so no other writer can change the file between the
    // two steps.
    if (!FReadOnly)
        TakeWriterLock();
    try {
        ReadHeaderOfFile();
    } catch (...) {
        Unlock();
        throw;
    }
}

// The open that finds out whether this object may write is the lock itself, kept from here
// through the load to the end: two objects opening one file at the same moment can never
// both come out writable.
void TLangFile::TakeWriterLock() {
    // A file marked read-only makes the object read-only instead of failing the construction; Save
    // then refuses to write.
    if (rtl::IsFileReadOnly(FFileName)) {
        FReadOnly = true;
        return;
    }
    try {
        FHandle = std::make_unique<rtl::TFileStream>(FFileName,
                                                     rtl::fmOpenReadWrite | rtl::fmShareDenyWrite);
        // Saving replaces the file and never writes through this handle. Write access was needed
        // only to prove that the file can be written; if kept, it would clash with later opens
        // that deny writing, such as the one in ReadHeaderOfFile.
        FHandle->ReleaseWriteAccess();
    } catch (const rtl::EStreamError&) {
        // A failed open, for instance because another writer holds the file, leaves an object that
        // can still read.
        FReadOnly = true;
    }
}

std::unique_ptr<TLangFile> TLangFile::CreateInMem() {
    return std::unique_ptr<TLangFile>(new TLangFile());
}

TLangFile::~TLangFile() {
    Unlock();
}

// Besides setting the defaults of a new file, this drops the lock handle. The file name and the
// read-only flag are left to the caller.
void TLangFile::Initialize() {
    FIsNative = false;
    FModified = false;
    FLocale = 0;
    FBasedOnLangID = 0;
    FFormatVersion = LF_FORMATVERSION;
    FVersion = 0;
    FLangEnglishName.clear();
    FLangLocalizedName.clear();
    FConstMaxID = FPropertyMaxID = FExtItemMaxID = 0;
    // There is no per-thread keyboard layout here; the editor sets the one it keeps.
    FKeyboardLayout = 0;
    FAttributes = LF_ATTR_UNICODE;
    FRepLocale = 0;
    FAskRepLocale = true;
    FBuild = 0;
    FHandle.reset();
    FCompressed = false;
    FCheckDllValidity = true;
}

// Builds are counted within one version, so a changed version starts again at 0 and the same
// version keeps its count. Going from version 2 to 3 and saving a modified file in format 5 or
// later writes build 1.
void TLangFile::SetVersion(int AVersion) {
    if (AVersion != FVersion)
        FBuild = 0;
    FVersion = AVersion;
}

// Index is a bit mask, not a bit number, and may hold several bits at once.
void TLangFile::SetAttribute(int Index, bool Value) {
    FAttributes = Value ? uint16_t(FAttributes | Index) : uint16_t(FAttributes & ~Index);
}

// Takes over a header that was parsed completely. Whether the file is compressed is not part of
// the header and is recorded by the callers.
void TLangFile::StoreHeader(const TLFHeader& h) {
    FFormatVersion = h.FormatVersion;
    FVersion = h.Version;
    FBuild = h.Build;
    FLocale = h.Locale;
    FBasedOnLangID = h.BasedOnLangID;
    FLangEnglishName = h.EnglishName;
    FLangLocalizedName = h.LocalizedName;
    FIsNative = h.IsNative;
    FAttributes = h.Attributes;
    FConstMaxID = h.ConstMaxID;
    FPropertyMaxID = h.PropertyMaxID;
    FExtItemMaxID = h.ExtItemMaxID;
}

// Tries a short piece from the start of the file first, so opening a large file stays cheap, and
// reads the whole file only when that piece does not hold a complete header.
void TLangFile::ReadHeaderOfFile() {
    TBytes head;
    int64_t size = 0;
    AsLangFileError([&] {
        rtl::TFileStream file(FFileName, rtl::fmOpenRead | ReaderShareMode());
        size = file.Size();
        // Enough for any ordinary header; a longer one is read again from the whole file.
        head.resize(size_t(std::min<int64_t>(size, 4096)));
        // The read may deliver fewer bytes than asked for, so the buffer is cut to what really
        // came.
        head.resize(size_t(file.Read(head.data(), int64_t(head.size()))));
    });
    const bool compressed = StartsCompressed(head.data(), head.size());
    // Holds how many bytes of the file the first attempt gets to see; a compressed file is
    // unpacked from an even shorter piece if it is longer than LFHeaderPeekSize.
    const size_t used = compressed ? std::min<size_t>(head.size(), LFHeaderPeekSize) : head.size();
    try {
        const TBytes plain = compressed ? Decompress(head.data(), used, true) : head;
        TLFReader r(plain);
        StoreHeader(ReadHeader(r));
    } catch (const ELangFileError&) {
        // A header longer than the peek (very long names) is read from the whole file.
        if (int64_t(used) == size)
            throw;
        TBytes all = AsLangFileError([&] { return rtl::ReadFileBytes(FFileName); });
        rtl::TMemoryStream stream(std::move(all));
        LoadHeaderFromStream(stream, false);
    }
    // Set after either way of reading, so that later saves keep the file's form, packed or plain.
    FCompressed = compressed;
}

// Returns the offset of the first body byte in the unpacked data, which is not an offset in Stream
// when the stream is compressed. With SkipOnly the header is parsed for this offset alone and the
// object stays as it is.
int TLangFile::LoadHeaderFromStream(TStream& Stream, bool SkipOnly) {
    Stream.SetPosition(0);
    TBytes raw = AsLangFileError([&] { return Stream.ReadRest(); });
    const TBytes plain = StartsCompressed(raw.data(), raw.size())
                             ? Decompress(raw.data(), raw.size(), false)
                             : std::move(raw);
    TLFReader r(plain);
    const TLFHeader h = ReadHeader(r);
    if (!SkipOnly)
        StoreHeader(h);
    return int(r.C().Pos());
}

// Does more than check: a negative index empties the three branches, since the load will build the
// items anew. Any other index must name an existing language column. The loads call this before
// they read any data.
void TLangFile::CheckLocStorage(TLocStorage* ALocStorage, int Index) {
    if (!ALocStorage)
        throw ELangFileError(ErrInvalidLocStorage);
    if (Index < 0) {
        ALocStorage->Forms().Clear();
        ALocStorage->Units().Clear();
        ALocStorage->ExtGroups().Clear();
    } else if (Index >= ALocStorage->LangCount()) {
        throw ELangFileError(ErrInvalidIndex);
    }
}

void TLangFile::Load(TLocStorage* ALocStorage, int LIndex, TLFLoadOptions LoadOptions) {
    CheckLocStorage(ALocStorage, LIndex);
    const TBytes raw = AsLangFileError([&] { return rtl::ReadFileBytes(FFileName); });
    // The header is skipped here because the constructor has stored it already; the fields of the
    // object, including changes made since then, stay in force.
    InternalLoadFromStream(raw, ALocStorage, LIndex, LoadOptions, true);
}

void TLangFile::LoadFromStream(TStream& Stream, TLocStorage* ALocStorage, int Index,
                               TLFLoadOptions LoadOptions) {
    CheckLocStorage(ALocStorage, Index);
    Stream.SetPosition(0);
    const TBytes raw = AsLangFileError([&] { return Stream.ReadRest(); });
    // A stream brings its own header, which replaces the one this object holds.
    InternalLoadFromStream(raw, ALocStorage, Index, LoadOptions, false);
}

namespace {

// The smallest number of bytes each kind of record can take, so that a count is checked
// against what is left before the loop starts.
size_t MinStrSize(uint16_t v) {
    // An empty string is just its length field: two bytes up to format 5, at least one from format
    // 6 on.
    return v <= 5 ? 2 : 1;
}
size_t AttrSize(uint16_t v) {
    return v > 1 ? 2 : 0;
}

// Loads the body of one language file into a storage; Index < 0 builds the items.
class TBodyLoader {
  public:
    // Repair applies only to a native load and matching by name only to a column load; the option
    // is ignored in the other case. The language ID comes from the file object, so its header must
    // be in place before the loader is built.
    TBodyLoader(TLangFile& file, TLocStorage& storage, int index, TLFLoadOptions options,
                TLFReader& r, uint16_t v)
        : file_(file), s_(storage), index_(index), native_(index < 0),
          repair_(index < 0 && options.Contains(loRepair)),
          byName_(index >= 0 && options.Contains(loSyncByName)), r_(r), v_(v),
          langID_(uint16_t(file.Locale())) {
        if (!native_)
            CollectSorted();
    }

    // The sections carry no marks of their own, so this order has to match TBodyWriter::Run.
    void Run() {
        LoadUnits();
        LoadForms();
        if (v_ > 6)
            LoadGroups();
    }

  private:
    // The tail has the same 12 bytes in all formats, 4 for the version and 8 for the date; they
    // are the closing 4 + 8 in the minimum record sizes below.
    TRecordTail Tail() {
        TRecordTail t;
        t.Version = r_.I32("value version");
        t.Modified = r_.C().F64("modified");
        return t;
    }
    uint16_t Attr() { return v_ > 1 ? r_.U16() : 0; }
    // With repair, the second item that brings an ID already used gets a new one later.
    int Repaired(std::unordered_set<int>& seen, int id) {
        if (!repair_)
            return id;
        // The value 0 marks an item that still needs an ID. New IDs are given only after the
        // section is read, when the highest used one is known: records with IDs 7, 7 and 9 are
        // held as 7, 0 and 9, and the second becomes 10 if the header's counter is not above 9.
        return seen.insert(id).second ? id : 0;
    }
    TLocValue* Target(TLocItem* item) const {
        return native_ ? item->MainValue() : item->Values().Items(index_);
    }
    // In a native load a negative value version stands for the version of the file itself. It is
    // resolved before AssignValue stores it, so translations are later compared with a real
    // number.
    void NativeVersion(TRecordTail& t) const {
        if (native_ && t.Version < 0)
            t.Version = file_.Version();
    }

    // The ID-sorted views of the three branches.
    void CollectSorted() {
        s_.Units().FillLinearList(&consts_, true);
        s_.Forms().FillLinearList(&props_, true);
        s_.ExtGroups().FillLinearList(&exts_, true);
        // The name maps hold positions in the views just filled, so they can only be built
        // afterwards and the views must not change during the load. External items are not in the
        // maps; LoadGroups looks them up through the storage.
        if (byName_)
            IndexNames();
    }

    // Matching by name: the first item (in ID order) of each name path, so a load stays linear.
    static UnicodeString Key(std::initializer_list<const UnicodeString*> parts) {
        // Upper case makes the keys match without regard to case, as SameText does. The zero
        // character after each part keeps the borders apart: without it the pairs "AB", "C" and
        // "A", "BC" would give one key.
        UnicodeString key;
        for (const UnicodeString* part : parts)
            key += rtl::UpperCase(*part) + u'\0';
        return key;
    }
    static UnicodeString PropKey(const UnicodeString& form, const UnicodeString& comp,
                                 const UnicodeString& prop) {
        return Key({&form, &comp, &prop});
    }
    void IndexNames() {
        for (int i = 0; i < consts_.Count(); ++i) {
            const TLocConstant* c = consts_.Items(i);
            constNames_.emplace(Key({&c->ResUnit()->Name(), &c->Name()}), i);
        }
        for (int i = 0; i < props_.Count(); ++i) {
            const TLocProperty* p = props_.Items(i);
            // A property of the form itself has no component and gets an empty name here, the same
            // empty name that LoadForms passes for such properties.
            const UnicodeString comp = p->Component() ? p->Component()->Name() : UnicodeString();
            propNames_.emplace(PropKey(p->Form()->Name(), comp, p->Name()), i);
        }
    }
    // A key found is checked against the names themselves (a name holding the separator could
    // collide); a mismatch falls back to the plain scan.
    int ConstByName(const UnicodeString& unitName, const UnicodeString& name) const {
        const auto it = constNames_.find(Key({&unitName, &name}));
        if (it == constNames_.end())
            return -1;
        const TLocConstant* c = consts_.Items(it->second);
        if (rtl::SameText(c->Name(), name) && rtl::SameText(c->ResUnit()->Name(), unitName))
            return it->second;
        return consts_.IndexByName(unitName, name);
    }
    int PropByName(const UnicodeString& formName, const UnicodeString& compName,
                   const UnicodeString& name) const {
        const auto it = propNames_.find(PropKey(formName, compName, name));
        if (it == propNames_.end())
            return -1;
        const TLocProperty* p = props_.Items(it->second);
        const UnicodeString comp = p->Component() ? p->Component()->Name() : UnicodeString();
        if (rtl::SameText(p->Name(), name) && rtl::SameText(comp, compName) &&
            rtl::SameText(p->Form()->Name(), formName))
            return it->second;
        return props_.IndexByName(formName, compName, name);
    }

    // Per form its own properties, then each component's.
    template <class F> void ForEachProperty(F f) const {
        // This is also the order of the records in the file, so properties without an ID are
        // numbered in file order.
        for (int i = 0; i < s_.Forms().Count(); ++i) {
            const TLocForm* form = s_.Forms().Items(i);
            for (int k = 0; k < form->Properties().Count(); ++k)
                f(form->Properties().Items(k));
            for (int c = 0; c < form->Components().Count(); ++c) {
                const TLocPropertyList& list = form->Components().Items(c)->Properties();
                for (int k = 0; k < list.Count(); ++k)
                    f(list.Items(k));
            }
        }
    }

    void LoadUnits() {
        // Starts from the counter in the header and can only grow, so an ID that belonged to a
        // deleted item is not handed out again even when the records left have lower ones.
        int maxRead = file_.ConstMaxID();
        const int units = r_.Count(MinStrSize(v_) + AttrSize(v_) + 2, "unit count");
        for (int u = 0; u < units; ++u) {
            const UnicodeString unitName = r_.Ansi(v_);
            const uint16_t unitAttrs = Attr();
            TLocUnit* unit = nullptr;
            if (native_) {
                unit = s_.Units().Add(unitName);
                unit->SetAttributes(unitAttrs);
            }
            // The smallest record is two empty strings, the attributes, the string ID, the ID and
            // the tail: in format 7 that is 2 + 2 + 2 + 4 + 4 + 8 = 22 bytes.
            const int n =
                r_.Count(2 * MinStrSize(v_) + AttrSize(v_) + 2 + 4 + 4 + 8, "constant count");
            for (int i = 0; i < n; ++i) {
                UnicodeString name = r_.Ansi(v_);
                const uint16_t attrs = Attr();
                const uint16_t stringID = r_.U16();
                int id = r_.I32();
                std::optional<UnicodeString> text(r_.Wide(v_));
                TRecordTail tail = Tail();
                // Records that find no partner in the storage count as well, because their IDs are
                // used in this file.
                maxRead = std::max(maxRead, id);
                TLocConstant* target = nullptr;
                if (native_) {
                    target =
                        unit->Constants().Add(Repaired(seenConsts_, id), std::move(name), stringID);
                } else {
                    const int k = byName_ ? ConstByName(unitName, name) : consts_.IndexByID(id);
                    // The record has been read to its end by now, so skipping it leaves the reader
                    // at the start of the next one. The same holds for properties and external
                    // items.
                    if (k < 0)
                        continue;
                    target = consts_.Items(k);
                }
                NativeVersion(tail);
                AssignValue(target, Target(target), std::move(text), attrs, tail, langID_);
            }
        }
        file_.SetConstMaxID(maxRead);
        if (!native_)
            return;
        // Numbers the items that came in with ID 0, whether the file stored that or Repaired set
        // it. A column load adds no items and returns before this.
        for (int u = 0; u < s_.Units().Count(); ++u) {
            TLocConstantList& list = s_.Units().Items(u)->Constants();
            for (int i = 0; i < list.Count(); ++i)
                if (list.Items(i)->ID() == 0) {
                    file_.SetConstMaxID(file_.ConstMaxID() + 1);
                    list.Items(i)->SetID(file_.ConstMaxID());
                }
        }
    }

    // Serves forms and components alike. The owner is null in a column load and is used only in a
    // native one. The highest ID is passed by reference because it is gathered over all forms
    // before the counter is set.
    void LoadProperties(TLocComponent* owner, const UnicodeString& formName,
                        const UnicodeString& compName, int& maxRead) {
        const int n = r_.Count(MinStrSize(v_) + AttrSize(v_) + 4 + 4 + 4 + 8, "property count");
        for (int i = 0; i < n; ++i) {
            UnicodeString name = r_.Ansi(v_);
            const uint16_t attrs = Attr();
            int id = r_.I32();
            const uint32_t typeWord = r_.U32("value type");
            // Only the low byte gives the type. It is checked before the cast, and the reported
            // position goes back by 4 to the start of the word that was just read.
            if ((typeWord & 0xFF) > ptBigInt)
                r_.C().RejectAt(r_.C().Pos() - 4, "value type");
            const auto type = TLocValueType(typeWord & 0xFF);
            // The type decides how many bytes the value takes, so it has to be read even if the
            // property turns out to have no match.
            std::optional<UnicodeString> text = r_.Value(type, v_);
            TRecordTail tail = Tail();
            maxRead = std::max(maxRead, id);
            TLocProperty* target = nullptr;
            if (native_) {
                target = owner->Properties().Add(Repaired(seenProps_, id), std::move(name), type);
            } else {
                const int k = byName_ ? PropByName(formName, compName, name) : props_.IndexByID(id);
                // A value of another type than the native one is read past and dropped.
                if (k < 0 || props_.Items(k)->PropertyType() != type)
                    continue;
                target = props_.Items(k);
            }
            NativeVersion(tail);
            AssignValue(target, Target(target), std::move(text), attrs, tail, langID_);
        }
    }

    void LoadForms() {
        int maxRead = file_.PropertyMaxID();
        const int forms = r_.Count(MinStrSize(v_) + AttrSize(v_) + 4, "form count");
        for (int f = 0; f < forms; ++f) {
            const UnicodeString formName = r_.Ansi(v_);
            const uint16_t formAttrs = Attr();
            TLocForm* form = nullptr;
            if (native_) {
                form = s_.Forms().Add(formName);
                form->SetAttributes(formAttrs);
            }
            LoadProperties(form, formName, UnicodeString(), maxRead);
            const int comps = r_.Count(MinStrSize(v_) + AttrSize(v_) + 2, "component count");
            for (int c = 0; c < comps; ++c) {
                const UnicodeString compName = r_.Ansi(v_);
                const uint16_t compAttrs = Attr();
                TLocComponent* comp = nullptr;
                if (native_) {
                    comp = form->Components().Add(compName);
                    comp->SetAttributes(compAttrs);
                }
                LoadProperties(comp, formName, compName, maxRead);
            }
        }
        file_.SetPropertyMaxID(maxRead);
        if (!native_)
            return;
        // Runs after the last form, when the counter already covers the highest ID in the file.
        ForEachProperty([this](TLocProperty* p) {
            if (p->ID() != 0)
                return;
            file_.SetPropertyMaxID(file_.PropertyMaxID() + 1);
            p->SetID(file_.PropertyMaxID());
        });
    }

    void LoadGroups() {
        int maxRead = file_.ExtItemMaxID();
        const int groups = r_.Count(MinStrSize(v_) + 2 + 2, "group count");
        for (int g = 0; g < groups; ++g) {
            const UnicodeString groupName = r_.Ansi(v_);
            // Groups exist only from format 7 on, where attributes are always stored, so no format
            // test is needed as in Attr.
            const uint16_t groupAttrs = r_.U16();
            TLocExtGroup* group = nullptr;
            if (native_) {
                group = s_.ExtGroups().Add(groupName);
                group->SetAttributes(groupAttrs);
            }
            const int n = r_.Count(2 * MinStrSize(v_) + 2 + 4 + 4 + 8, "item count");
            for (int i = 0; i < n; ++i) {
                const UnicodeString name = r_.Ansi(v_);
                const uint16_t attrs = r_.U16();
                const int id = r_.I32();
                std::optional<UnicodeString> text(r_.Wide(v_));
                const TRecordTail tail = Tail();
                maxRead = std::max(maxRead, id);
                TLocExtItem* target = nullptr;
                if (native_) {
                    target = group->ExtItems().Add(Repaired(seenExts_, id), name);
                } else if (byName_) {
                    // The names are resolved by the storage, while the other branch searches the
                    // view sorted by ID.
                    target = s_.FindExtItem(groupName, name);
                } else {
                    const int k = exts_.IndexByID(id);
                    if (k >= 0)
                        target = exts_.Items(k);
                }
                if (!target)
                    continue;
                AssignValue(target, Target(target), std::move(text), attrs, tail, langID_);
            }
        }
        file_.SetExtItemMaxID(maxRead);
        if (!native_)
            return;
        for (int g = 0; g < s_.ExtGroups().Count(); ++g) {
            TLocExtItemList& list = s_.ExtGroups().Items(g)->ExtItems();
            for (int i = 0; i < list.Count(); ++i)
                if (list.Items(i)->ID() == 0) {
                    file_.SetExtItemMaxID(file_.ExtItemMaxID() + 1);
                    list.Items(i)->SetID(file_.ExtItemMaxID());
                }
        }
    }

    TLangFile& file_;
    TLocStorage& s_;
    const int index_;
    const bool native_, repair_, byName_;
    TLFReader& r_;
    const uint16_t v_;
    const uint16_t langID_;
    // Filled only in a column load; a native load starts with an emptied storage and has nothing
    // to match.
    TLinearConstantList consts_;
    TLinearPropertyList props_;
    TLinearExternalList exts_;
    // One set for each kind of item, because constants, properties and external items are numbered
    // by separate counters and may share a number. Used only with repair.
    std::unordered_set<int> seenConsts_, seenProps_, seenExts_;
    // Filled only when matching by name; the values are positions in consts_ and props_.
    std::unordered_map<UnicodeString, int> constNames_, propNames_;
};

} // namespace

void TLangFile::InternalLoadFromStream(const TBytes& Data, TLocStorage* ALocStorage, int Index,
                                       TLFLoadOptions LoadOptions, bool SkipHeader) {
    TBytes decompressed;
    // Points at the caller's bytes unless they have to be unpacked, which saves a copy of an
    // uncompressed file.
    const TBytes* plain = &Data;
    if (StartsCompressed(Data.data(), Data.size())) {
        decompressed = Decompress(Data.data(), Data.size(), false);
        plain = &decompressed;
        FCompressed = true;
    }
    TLFReader r(*plain);
    // The header is parsed even when it is to be skipped, since the body starts where it ends and
    // must be read in the format stated there, not in the one the object currently holds.
    const TLFHeader h = ReadHeader(r);
    if (!SkipHeader)
        StoreHeader(h);
    // Comes after StoreHeader, so that a native stream load passes on the locale of the stream and
    // not the earlier one.
    if (Index < 0)
        ALocStorage->SetMainLangID(uint16_t(FLocale));
    // Bytes after the last section are ignored: the empty body of a header-only file holds
    // three counts whatever its format, one more than formats before 7 read.
    TBodyLoader(*this, *ALocStorage, Index, LoadOptions, r, h.FormatVersion).Run();
}

// ---- saving

void TLangFile::WriteHeader(TStream& m, uint16_t v) {
    // The format is a parameter because SaveHeader must write the one of an existing body, which
    // can differ from the object's own. The layout has to stay in step with ReadHeader.
    m.WriteBuffer(LF_SIGNATURE, 2);
    m.WriteU16(v);
    m.WriteI32(FVersion);
    if (v > 4) {
        // Writing counts the build up in the object itself, before anything has reached the disk.
        // Save and SaveHeader therefore remember the old number and put it back on failure.
        if (FModified)
            ++FBuild;
        m.WriteU32(FBuild);
    }
    m.WriteU16(uint16_t(FLocale));
    if (v > 2)
        m.WriteU16(FBasedOnLangID);
    WriteAnsiStr(m, FLangEnglishName, HeaderStrVersion);
    WriteWideStr(m, FLangLocalizedName, HeaderStrVersion);
    m.WriteU16(FIsNative ? 1 : 0);
    if (v > 1)
        m.WriteU16(FAttributes);
    // The counters are written as the object holds them and are not derived from the storage, so
    // whoever adds items must raise them before saving.
    m.WriteI32(FConstMaxID);
    m.WriteI32(FPropertyMaxID);
    if (v > 6)
        m.WriteI32(FExtItemMaxID);
}

void TLangFile::SaveHeaderToStream(TStream& Stream) {
    // Formats below 4 are read but not written here: a header loaded from format 2 goes out as
    // format 4 and thereby gains BasedOnLangID.
    FFormatVersion = std::max<uint16_t>(FFormatVersion, 4);
    Stream.SetPosition(0);
    WriteHeader(Stream, FFormatVersion);
}

namespace {

void WriteTail(TStream& m, int version, double modified) {
    m.WriteI32(version);
    m.WriteBuffer(&modified, sizeof modified);
}

UnicodeString Quoted(const UnicodeString& kind, const UnicodeString& name) {
    return kind + u" \"" + name + u"\"";
}

class TBodyWriter {
  public:
    TBodyWriter(TStream& m, const TLocStorage& s, int index, bool updateVersion, uint16_t v)
        : m_(m), s_(s), index_(index), update_(updateVersion), v_(v) {}

    void Run() {
        WriteUnits();
        WriteForms();
        if (v_ > 6)
            WriteGroups();
    }

  private:
    uint16_t Attr(const TLocItem* item) const {
        return RecordAttributes(item, item->Values().Items(index_));
    }
    void Tail(const TLocItem* item) {
        const TLocValue* value = item->Values().Items(index_);
        // With the update flag the translation is stamped with the version of the current main
        // value, so the next load does not take it for outdated. For a main value at version 5 and
        // a translation at 3, this writes 5 with the flag and 3 without it.
        WriteTail(m_, update_ ? item->MainValue()->ValueVersion() : value->ValueVersion(),
                  value->Modified());
    }

    void WriteUnits() {
        const TLocUnitList& units = s_.Units();
        WriteCount(m_, units.Count(), u"the list of units");
        for (int u = 0; u < units.Count(); ++u) {
            const TLocUnit* unit = units.Items(u);
            WriteAnsiStr(m_, unit->Name(), v_);
            // Attributes are written without a format test here and below, because BuildFileBytes
            // never goes under format 4 and they exist from format 2 on.
            m_.WriteU16(unit->Attributes());
            const TLocConstantList& list = unit->Constants();
            WriteCount(m_, list.Count(), Quoted(u"unit", unit->Name()).c_str());
            for (int i = 0; i < list.Count(); ++i) {
                const TLocConstant* c = list.Items(i);
                WriteAnsiStr(m_, c->Name(), v_);
                m_.WriteU16(Attr(c));
                m_.WriteU16(uint16_t(c->StringID()));
                m_.WriteI32(c->ID());
                WriteWideStr(m_, c->Values().Items(index_)->Value(), v_);
                Tail(c);
            }
        }
    }

    void WriteProperties(const TLocComponent* owner, const UnicodeString& what) {
        const TLocPropertyList& list = owner->Properties();
        // The count precedes the records, so properties whose type this format does not store are
        // sorted out in a pass of their own. Both loops must use the same test: with five
        // properties, one of them not storable, the count is 4 and four records follow.
        int saved = 0;
        for (int i = 0; i < list.Count(); ++i)
            saved += IsValueRecordStored(list.Items(i)->PropertyType(), v_);
        WriteCount(m_, saved, what.c_str());
        for (int i = 0; i < list.Count(); ++i) {
            const TLocProperty* p = list.Items(i);
            const TLocValueType type = p->PropertyType();
            if (!IsValueRecordStored(type, v_))
                continue;
            WriteAnsiStr(m_, p->Name(), v_);
            m_.WriteU16(Attr(p));
            m_.WriteI32(p->ID());
            m_.WriteU32(uint32_t(type) & 0x7F);
            WriteValueRecord(m_, type, *p->Values().Items(index_), v_);
            Tail(p);
        }
    }

    void WriteForms() {
        const TLocFormList& forms = s_.Forms();
        WriteCount(m_, forms.Count(), u"the list of forms");
        for (int f = 0; f < forms.Count(); ++f) {
            const TLocForm* form = forms.Items(f);
            WriteAnsiStr(m_, form->Name(), v_);
            m_.WriteU16(form->Attributes());
            // The form's own properties come before its component list, and LoadForms reads them
            // in that order.
            WriteProperties(form, Quoted(u"form", form->Name()));
            const TLocComponentList& comps = form->Components();
            WriteCount(m_, comps.Count(),
                       Quoted(u"the component list of form", form->Name()).c_str());
            for (int c = 0; c < comps.Count(); ++c) {
                const TLocComponent* comp = comps.Items(c);
                WriteAnsiStr(m_, comp->Name(), v_);
                m_.WriteU16(comp->Attributes());
                WriteProperties(comp, Quoted(u"component", form->Name() + u"." + comp->Name()));
            }
        }
    }

    void WriteGroups() {
        const TLocExtGroupList& groups = s_.ExtGroups();
        WriteCount(m_, groups.Count(), u"the list of groups");
        for (int g = 0; g < groups.Count(); ++g) {
            const TLocExtGroup* group = groups.Items(g);
            WriteAnsiStr(m_, group->Name(), v_);
            m_.WriteU16(group->Attributes());
            const TLocExtItemList& list = group->ExtItems();
            WriteCount(m_, list.Count(), Quoted(u"group", group->Name()).c_str());
            for (int i = 0; i < list.Count(); ++i) {
                const TLocExtItem* e = list.Items(i);
                WriteAnsiStr(m_, e->Name(), v_);
                m_.WriteU16(Attr(e));
                m_.WriteI32(e->ID());
                WriteWideStr(m_, e->Values().Items(index_)->Value(), v_);
                Tail(e);
            }
        }
    }

    TStream& m_;
    const TLocStorage& s_;
    const int index_;
    const bool update_;
    const uint16_t v_;
};

} // namespace

TBytes TLangFile::BuildFileBytes(TLocStorage& ALocStorage, int LIndex, bool UpdateItemVersion) {
    uint16_t v = std::max<uint16_t>(FFormatVersion, 4);
    // Only the newest format holds external groups; an older one would drop them.
    if (ALocStorage.ExtGroups().Count() > 0)
        v = LF_FORMATVERSION;
    // Header and body must be written in one format, and the object remembers it, possibly raised.
    // Save restores the earlier number if the write fails.
    FFormatVersion = v;
    rtl::TMemoryStream m;
    WriteHeader(m, v);
    TBodyWriter(m, ALocStorage, LIndex, UpdateItemVersion, v).Run();
    return m.TakeBytes();
}

void TLangFile::Save(TLocStorage* ALocStorage, int LIndex, bool UpdateItemVersion) {
    if (FReadOnly)
        throw ELangFileError(rtl::Format(ErrSaveReadOnly, {FFileName}));
    if (!ALocStorage)
        throw ELangFileError(ErrInvalidLocStorage);
    // A negative index, which asks for a native load elsewhere, has no meaning here: saving needs
    // an existing column.
    if (LIndex < 0 || LIndex >= ALocStorage->LangCount())
        throw ELangFileError(ErrInvalidIndex);
    const uint32_t oldBuild = FBuild;
    const uint16_t oldVersion = FFormatVersion;
    try {
        // The content is complete before the file is touched, so an error while building it, such
        // as a list that is too long, leaves the old file in place.
        const TBytes plain = AsLangFileError(
            [&] { return BuildFileBytes(*ALocStorage, LIndex, UpdateItemVersion); });
        WriteFileReplacing(plain, FFileName);
    } catch (...) {
        FBuild = oldBuild;
        FFormatVersion = oldVersion;
        throw;
    }
}

namespace langfile_detail {

// Both names are expanded first, so a relative and an absolute spelling of one file compare equal,
// without regard to case.
bool SamePath(const UnicodeString& a, const UnicodeString& b) {
    return rtl::SameText(rtl::ExpandFileName(a), rtl::ExpandFileName(b));
}

void RefuseReadOnlyTarget(const UnicodeString& fileName) {
    // Replacing a file need not open the old one for writing, so its read-only mark is tested here
    // and reported like a failed create.
    if (rtl::IsFileReadOnly(fileName))
        throw rtl::EFCreateError(rtl::Format(
            rtl::SFCreateErrorEx, {rtl::ExpandFileName(fileName), rtl::SysErrorMessage(EACCES)}));
}

} // namespace langfile_detail

void TLangFile::WriteFileReplacing(const TBytes& Plain, const UnicodeString& AFileName) {
    // The form is decided by the file this object was read from, not by the target: an object
    // opened from a packed file also writes packed under another name.
    const TBytes out = FCompressed ? Compress(Plain) : Plain;
    AsLangFileError([&] {
        RefuseReadOnlyTarget(AFileName);
        // A file locked by this object needs its own way, since the write-access probe in
        // ReplaceFile would run into that very lock.
        if (Locked() && !FReadOnly && SamePath(AFileName, FFileName))
            ReplaceLockedFile(out);
        else
            ReplaceFile(out, AFileName);
    });
}

// The lock moves to the new file before it takes the old one's place, so no other opener
// ever finds the file unlocked.
void TLangFile::ReplaceLockedFile(const TBytes& Bytes) {
    // Another holder of the file keeps writers out, as it would on the file itself.
    if (!FHandle->OthersAllow(rtl::fmOpenReadWrite | rtl::fmShareDenyWrite))
        throw rtl::EFOpenError(rtl::Format(
            rtl::SFOpenErrorEx, {rtl::ExpandFileName(FFileName), rtl::SSharingViolation}));
    // Receives the handle on the new file while FHandle still guards the old one. If the write
    // throws, this handle is dropped and the old lock stays in force.
    std::unique_ptr<rtl::TFileStream> lock;
    rtl::TSaveOptions options;
    // Runs on the temporary file before it is moved into place. The handle stays with that file
    // through the move, so the file is already locked when it appears under the final name.
    options.BeforeReplace = [&](const UnicodeString& temporary) {
        lock =
            std::make_unique<rtl::TFileStream>(temporary, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    };
    rtl::WriteFileAtomic(FFileName, Bytes, options);
    FHandle = std::move(lock);
}

void TLangFile::ReplaceFile(const TBytes& Bytes, const UnicodeString& AFileName) {
    // Another holder of the file keeps writers out, as it would on the file itself.
    std::optional<rtl::TFileStream> probe;
    // A file that does not exist yet has no holder to ask. The probe stays open until the function
    // returns and so covers the replacement as well.
    if (rtl::FileExists(AFileName))
        probe.emplace(AFileName, rtl::fmOpenReadWrite | rtl::fmShareDenyWrite);
    rtl::WriteFileAtomic(AFileName, Bytes);
}

// Exchanges the header of an existing file and leaves its body alone, or creates a file with an
// empty body. On success the object goes over to the given name.
void TLangFile::SaveHeader(const UnicodeString& AFileName) {
    if (FReadOnly && SamePath(AFileName, FFileName))
        throw ELangFileError(rtl::Format(ErrSaveReadOnly, {FFileName}));
    rtl::TMemoryStream m;
    const uint32_t oldBuild = FBuild;
    try {
        if (rtl::FileExists(AFileName)) {
            const TBytes raw = AsLangFileError([&] { return rtl::ReadFileBytes(AFileName); });
            const TBytes plain = StartsCompressed(raw.data(), raw.size())
                                     ? Decompress(raw.data(), raw.size(), false)
                                     : raw;
            TLFReader r(plain);
            // The old header is read only for its format and its length; its other fields are
            // discarded.
            const TLFHeader old = ReadHeader(r);
            // The body stays as it is, so the header keeps the version the body was written in.
            WriteHeader(m, old.FormatVersion);
            // The reader stands just behind the old header, so exactly the body is copied. The new
            // header may be longer or shorter, as the body is not tied to a fixed offset.
            m.WriteBuffer(plain.data() + r.C().Pos(), int64_t(plain.size() - r.C().Pos()));
        } else {
            FFormatVersion = std::max<uint16_t>(FFormatVersion, 4);
            WriteHeader(m, FFormatVersion);
            // Zero units, zero forms and zero groups.
            const uint16_t empty[3] = {0, 0, 0};
            m.WriteBuffer(empty, sizeof empty);
        }
        WriteFileReplacing(m.Bytes(), AFileName);
    } catch (...) {
        FBuild = oldBuild;
        throw;
    }
    // Reached only after the file has been written, so a failed save keeps the old name.
    FFileName = AFileName;
}

// Delivers the plain form whether or not the file is packed. The bytes go in without rewinding the
// stream first, unlike in SaveLFStreamToFile.
void TLangFile::LoadLFStreamFromFile(TStream& Stream, const UnicodeString& AFileName) {
    const TBytes raw = AsLangFileError([&] { return rtl::ReadFileBytes(AFileName); });
    if (StartsCompressed(raw.data(), raw.size()))
        Stream.WriteBytes(Decompress(raw.data(), raw.size(), false));
    else
        Stream.WriteBytes(raw);
}

void TLangFile::SaveLFStreamToFile(TStream& Stream, const UnicodeString& AFileName) {
    Stream.SetPosition(0);
    // Expects the plain form; whether the file is packed depends on this object's own setting, not
    // on where the stream came from.
    WriteFileReplacing(AsLangFileError([&] { return Stream.ReadRest(); }), AFileName);
}

void TLangFile::Lock() {
    // A handle already held, including the writer lock taken by the constructor, is kept, so
    // repeated calls do not open the file again.
    if (FHandle)
        return;
    try {
        FHandle =
            std::make_unique<rtl::TFileStream>(FFileName, rtl::fmOpenRead | ReaderShareMode());
    } catch (const rtl::Exception&) {
        throw ELangFileError(ErrLockLangFile);
    }
}

// A read-only object keeps nobody from writing: it never stands in the way of the writer's
// save.
uint16_t TLangFile::ReaderShareMode() const {
    return FReadOnly ? rtl::fmShareDenyNone : rtl::fmShareDenyWrite;
}

void TLangFile::Unlock() {
    // Does nothing when no handle is held, so it may be called more than once.
    FHandle.reset();
}

} // namespace idiomatix
