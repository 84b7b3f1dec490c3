// The language file's own section in resource sets and the language DLLs it builds.
#include "runtime/LocLangFile.h"

#include <cstring>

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

namespace idiomatix {

using namespace langfile_detail;

// ---- the own section

namespace {

constexpr const char16_t* kLinkedLanguagesName = u"VDR_LOC_LANGS_";
constexpr uint16_t kOwnSectionReserved = 0;

// A missing block and a block of another class both come back as null, since dynamic_cast passes
// null through. Every caller tests for it.
TResRCData* RCDataOf(TResProcessor& rp) {
    return dynamic_cast<TResRCData*>(rp.GetItemByType(rtRCData));
}

// The item Name of the block, added when missing; raises when the set does not keep the name.
TResRCDataItem* OwnItem(TResRCData& data, const UnicodeString& name, bool& added) {
    // The added flag tells the caller whether there is old content to keep. SaveOwnSection writes
    // a fresh version into an item that was just created.
    TResRCDataItem* item = data.ItemByName(name);
    added = item == nullptr;
    if (added)
        item = data.Add(name, false);
    if (!item)
        throw ELangFileError(ErrSAVEDLL);
    if (item->Name() != name)
        throw ELangFileError(SNameNotSavedCorrectly + name);
    return item;
}

// Clearing first matters when the new bytes are fewer than the old ones, because a plain overwrite
// would leave the old tail behind.
void SetItemData(TResRCDataItem& item, const TBytes& bytes) {
    item.Data().Clear();
    item.Data().WriteBytes(bytes);
}

} // namespace

// The block is laid out as signature at offset 0, version at 4, locale at 8, then both names,
// DVersion, a zero word, the build and a zero byte. IsValidDll reads it back in this order, so the
// two must change together.
void TLangFile::SaveOwnSection(TResProcessor& AResProcessor, uint16_t DVersion, bool ExeFile,
                               bool UpdateVersion) {
    TResRCData* data = RCDataOf(AResProcessor);
    // The processor takes ownership of the new block; only a plain pointer is used from here on.
    if (!data)
        data = dynamic_cast<TResRCData*>(
            AResProcessor.AddBlock(std::make_unique<TResRCData>(&AResProcessor)));
    if (!data)
        throw ELangFileError(ErrSAVEDLL);
    bool added = false;
    TResRCDataItem* item = OwnItem(*data, LL_SECTIONNAME, added);
    // The old block is copied in first so that its version bytes survive when they are not
    // rewritten. Everything after them is replaced from this object's fields.
    rtl::TMemoryStream m;
    if (!added)
        m.WriteBytes(item->Data().Bytes());
    // A block too short to hold a version is written as a new one.
    const bool writeVersion = UpdateVersion || added || m.Size() < 8;
    m.SetPosition(0);
    m.WriteBuffer(LL_SIGNATURE, 4);
    // Without a new version the position jumps to 8, leaving bytes 4 to 7 as they were. A 6-byte
    // old block has no complete version there, so it gets FVersion instead.
    if (writeVersion)
        m.WriteI32(FVersion);
    else
        m.SetPosition(8);
    m.WriteU16(uint16_t(FLocale));
    AsLangFileError([&] {
        SaveMyAnsiStrToStream(m, AnsiFromWide(FLangEnglishName), 5);
        SaveMyWideStrToStream(m, FLangLocalizedName, 5);
    });
    m.WriteU16(DVersion);
    m.WriteU16(kOwnSectionReserved);
    m.WriteU32(FBuild);
    m.WriteU8(0);
    // Cuts off what remains of a longer old block: if the old one had 60 bytes and writing ended
    // at 48, the last 12 are dropped.
    m.SetSize(m.Position());
    SetItemData(*item, m.Bytes());
    if (ExeFile) {
        // The executable's block is the same bytes under another signature, so it takes over the
        // version of the library block, whatever its own was before.
        TBytes exe = m.Bytes();
        std::memcpy(exe.data(), LE_SIGNATURE, 4);
        SetItemData(*OwnItem(*data, LE_SECTIONNAME, added), exe);
    }
}

bool TLangFile::IsValidDll(TResProcessor& AResProcessor, uint16_t& DVersion) {
    const TResRCDataItem* item = nullptr;
    // A resource set whose raw data cannot be read counts as not valid instead of raising.
    try {
        if (TResRCData* data = RCDataOf(AResProcessor))
            item = data->ItemByName(LL_SECTIONNAME);
    } catch (const std::exception&) {
        return false;
    }
    if (!item)
        return false;
    const TBytes& b = const_cast<TResRCDataItem*>(item)->Data().Bytes();
    TLFReader r(b);
    if (!r.C().Match(LL_SIGNATURE, sizeof LL_SIGNATURE))
        return false;
    try {
        // Steps over the 4-byte version and the 2-byte locale to reach the names, which use the
        // same prefix version 5 as in SaveOwnSection.
        r.C().Skip(4 + 2);
        r.Ansi(5);
        r.Wide(5);
        // Blocks that end after the names carry no DVersion.
        if (r.C().Remaining() >= 2)
            DVersion = r.U16();
    } catch (const ELangFileError&) {
    }
    // The signature alone decides. A block that breaks off inside the names still counts, and
    // DVersion then keeps the value the caller put in, such as DefDVersion.
    return true;
}

void TLangFile::RemoveExeOwnSection(TResProcessor& AResProcessor) {
    if (TResRCData* data = RCDataOf(AResProcessor)) {
        data->DeleteByName(LE_SECTIONNAME);
        data->DeleteByName(kLinkedLanguagesName);
    }
}

void TLangFile::UpdateRPWithLocStorage(TResProcessor& AResProcessor, TLocStorage* ALocStorage,
                                       bool CheckSync) {
    if (!ALocStorage)
        throw ELangFileError(ErrInvalidLocStorage);
    // FLangIndex picks the value of each constant below, so it has to be a column of this storage.
    if (FLangIndex < 0 || FLangIndex >= ALocStorage->LangCount())
        throw ELangFileError(ErrInvalidIndex);
    auto* strings = dynamic_cast<TResString*>(AResProcessor.GetItemByType(rtString));
    if (strings) {
        // The result of an earlier run is reset only when the image has string tables.
        FNativeExeMismatch = false;
        FNativeExeMismatchText.clear();
        const bool asIs = GetAttribute(LF_ATTR_SHOW_UNTRANSLATED);
        for (int u = 0; u < ALocStorage->Units().Count(); ++u) {
            const TLocConstantList& list = ALocStorage->Units().Items(u)->Constants();
            for (int i = 0; i < list.Count(); ++i) {
                const TLocConstant* c = list.Items(i);
                if (c->StringID() <= 0)
                    continue;
                TResStringItem* entry = strings->ItemById(c->StringID());
                if (!entry)
                    continue;
                const UnicodeString& native = c->MainValue()->Value();
                // The comparison must come before SetData, which overwrites the image's text. A
                // mismatch does not stop the update, and with several of them the text of the last
                // one is kept.
                if (CheckSync && entry->Data() != native) {
                    FNativeExeMismatch = true;
                    FNativeExeMismatchText = entry->Data() + kCRLF + native;
                }
                const TLocValue* value = c->Values().Items(FLangIndex);
                // An untranslated value falls back to the storage's native text, unless the file's
                // attribute asks to show it as it is.
                entry->SetData(value->IsTranslated() || asIs ? value->Value() : native);
            }
        }
    }
    UpdateFormResources(AResProcessor, *ALocStorage);
}

void TLangFile::UpdateFormResources(TResProcessor& AResProcessor, TLocStorage& ALocStorage) {
    // The processor works from settings alone, so the storage, form names, column and locale are
    // all set before the forms are rewritten.
    TLocFormProcessor processor;
    processor.SetUnicodeProject(GetAttribute(LF_ATTR_UNICODE));
    processor.ProcessBiDiMode = GetAttribute(LF_ATTR_BIDIMODE);
    processor.ShowUntranslatedAsIs = GetAttribute(LF_ATTR_SHOW_UNTRANSLATED);
    processor.LocStorage = &ALocStorage;
    rtl::TStringList forms;
    ALocStorage.GetFormNames(forms);
    processor.SetPrjForms(forms);
    processor.SetLangIndex(FLangIndex);
    processor.LangLocale = uint16_t(FLocale);
    processor.UpdateFormsByResource(AResProcessor);
}

void TLangFile::CreateLDLLStream(uintptr_t Module, TStream& Stream,
                                 const UnicodeString& APEFileName, TLocStorage* ALocStorage,
                                 bool UpdateVersion, bool CheckSync) {
    AsLangFileError([&] {
        TResProcessor rp;
        if (Module)
            rp.LoadFromModule(reinterpret_cast<win::HMODULE>(Module));
        else
            rp.LoadPEFile(APEFileName);
        // IsValidDll replaces this default when the block stores a value, and SaveOwnSection
        // writes the result back, so the DVersion of the native image carries over to the language
        // DLL.
        uint16_t dversion = DefDVersion;
        if (ALocStorage) {
            if (FCheckDllValidity && !IsValidDll(rp, dversion))
                throw ELangFileError(ErrInvalidNativeDLL);
            UpdateRPWithLocStorage(rp, ALocStorage, CheckSync);
            // With the check switched off, the own sections go into the DLL just as they were read
            // from the image.
            if (FCheckDllValidity) {
                RemoveExeOwnSection(rp);
                SaveOwnSection(rp, dversion, false, UpdateVersion);
            }
        } else {
            // Without a storage no text is changed; the image only receives this file's own
            // section.
            SaveOwnSection(rp, DefDVersion, false, UpdateVersion);
        }
        rp.CreateDLLStream(Stream);
    });
}

void TLangFile::CreateLDLL(uintptr_t Module, const UnicodeString& AFileName,
                           const UnicodeString& APEFileName, TLocStorage* ALocStorage,
                           bool CheckSync) {
    // Building in memory first means that a failure while loading or translating leaves the target
    // file untouched.
    rtl::TMemoryStream image;
    CreateLDLLStream(Module, image, APEFileName, ALocStorage, false, CheckSync);
    // The old DLL stays until the new image is complete.
    AsLangFileError([&] {
        RefuseReadOnlyTarget(AFileName);
        rtl::WriteFileAtomic(AFileName, image.Bytes());
    });
}

void TLangFile::UpdateResources(uintptr_t AModule, TLocStorage* ALocStorage, bool CheckSync) {
    AsLangFileError([&] {
        TResProcessor rp;
        rp.LoadFromModule(reinterpret_cast<win::HMODULE>(AModule));
        // Here the block is required whatever CheckDllValidity says. Its DVersion is not used
        // further, because this path does not rewrite the library block.
        if (ALocStorage) {
            uint16_t dversion = DefDVersion;
            if (!IsValidDll(rp, dversion))
                throw ELangFileError(ErrInvalidNativeDLL);
            UpdateRPWithLocStorage(rp, ALocStorage, CheckSync);
        }
        RemoveExeOwnSection(rp);
        rp.UpdateResources(reinterpret_cast<win::HMODULE>(AModule));
    });
}

} // namespace idiomatix
