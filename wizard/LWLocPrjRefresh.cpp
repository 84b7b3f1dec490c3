// The refresh steps of TVLocProject and the files they write into the user's project: the
// project resource file with the native file's own section and the linked languages, and the
// compressed native image.
#include <algorithm>
#include <unordered_map>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "runtime/LocCommon.h"
#include "runtime/LocResProc.h"
#include "runtime/WinResProc.h"
#include "vprocs/VLocales.h"
#include "vprocs/VStrings.h"
#include "vprocs/vcompress.h"
#include "wizard/LWConstProc.h"
#include "wizard/LWDRCProc.h"
#include "wizard/LWFRFilesProcs.h"
#include "wizard/LWLocPrj.h"
#include "wizard/SrcProcs.h"

namespace wizlet {

using idiomatix::TLocComponent;
using idiomatix::TLocConstant;
using idiomatix::TLocForm;
using idiomatix::TLocUnit;
using idiomatix::TResProcessor;
using idiomatix::TResRCData;
using idiomatix::TResString;

namespace {

// The length is tested first, so that comparing the magic never reads past the end. An empty or
// shorter file counts as uncompressed.
bool IsCompressedStream(const rtl::TBytes& bytes) {
    return bytes.size() >= sizeof vprocs::LZVMagic &&
           std::equal(std::begin(vprocs::LZVMagic), std::end(vprocs::LZVMagic), bytes.begin());
}

rtl::TBytes Compressed(const rtl::TBytes& bytes) {
    rtl::TMemoryStream source(bytes), dest;
    vprocs::LZVCompressFullStream(&source, &dest);
    return dest.TakeBytes();
}

// A language file as the block carries it: a compressed file byte for byte, any other
// compressed whole.
rtl::TBytes LanguageFileStream(const UnicodeString& fileName) {
    const rtl::TBytes bytes = rtl::ReadFileBytes(fileName);
    return IsCompressedStream(bytes) ? bytes : Compressed(bytes);
}

// The order and widths of these writes are the format of an entry: 16-bit locale, English name,
// localized name, 32-bit version, 32-bit build. The English name is a parameter because a linked
// language takes it from the project's list, while the rest comes from the language file.
void WriteEntry(rtl::TStream& m, uint16_t locale, const UnicodeString& englishName,
                const TLangFile& lf) {
    m.WriteU16(locale);
    idiomatix::SaveMyAnsiStrToStream(m, englishName, LinkedLangsStrVersion);
    idiomatix::SaveMyWideStrToStream(m, lf.LangLocalizedName(), LinkedLangsStrVersion);
    m.WriteU32(uint32_t(lf.Version()));
    m.WriteU32(lf.Build());
}

// Copies the attributes, the used flag and every property under its old ID, name and type. It adds
// properties without looking for existing ones, so the target should be a newly added item.
void CopyProperties(const TLocComponent& from, TLocComponent& to) {
    to.SetAttributes(from.Attributes());
    to.SetUsed(from.Used());
    for (int i = 0; i < from.Properties().Count(); ++i) {
        const idiomatix::TLocProperty* p = from.Properties().Items(i);
        idiomatix::TLocProperty* copy = to.Properties().Add(p->ID(), p->Name(), p->PropertyType());
        copy->SetUsed(p->Used());
        // Values are paired by position and the loop stops at the shorter list: with three source
        // values and one in the copy, only the first is transferred.
        for (int v = 0; v < p->Values().Count() && v < copy->Values().Count(); ++v) {
            const idiomatix::TLocValue* src = p->Values().Items(v);
            idiomatix::TLocValue* dst = copy->Values().Items(v);
            dst->SetValue(src->Value());
            dst->SetValueVersion(src->ValueVersion());
            dst->SetModified(src->Modified());
            dst->SetAttributes(src->Attributes());
            dst->SetLangID(src->LangID());
        }
    }
}

// Items keep their names for life, so a renamed form or component is a copy under the new
// name that takes the place of the old one.
void RenameComponent(TLocForm& form, const UnicodeString& oldName, const UnicodeString& newName) {
    TLocComponent* old = form.Components().FindByName(oldName);
    // A missing old name or a new name already in use leaves the form as it was, so a rename never
    // merges two components.
    if (!old || form.Components().FindByName(newName))
        return;
    // The copy has to be finished before the erase, because it reads from the old component. The
    // index is looked up after the add, so it is right even if adding shifted the list.
    CopyProperties(*old, *form.Components().Add(newName));
    form.Components().Erase(form.Components().IndexOf(old));
}

// Does for a form what RenameComponent does for a component, and also copies each of its
// components. The old form leaves the list at the end, so the caller must not use its reference
// afterwards.
void RenameForm(idiomatix::TLocFormList& forms, TLocForm& old, const UnicodeString& newName) {
    if (forms.FindByName(newName))
        return;
    TLocForm* form = forms.Add(newName);
    CopyProperties(old, *form);
    for (int i = 0; i < old.Components().Count(); ++i) {
        const TLocComponent* c = old.Components().Items(i);
        CopyProperties(*c, *form->Components().Add(c->Name()));
    }
    forms.Erase(forms.IndexOf(&old));
}

} // namespace

// ---- the project resource file

UnicodeString TVLocProject::GetVIRFileName() const {
    // A Delphi project "Shop.dproj" gives "Shop.vir"; any other project, such as "Shop.cbproj",
    // gives "Shop_vir.res".
    if (FIsDelphi)
        return rtl::ChangeFileExt(FProjectFileName, u".vir");
    return rtl::ChangeFileExt(FProjectFileName, u"") + u"_vir.res";
}

void TVLocProject::LoadVIR(TResProcessor& RP) const {
    RP.LoadResFile(GetVIRFileName());
}

void TVLocProject::SaveVIR(TResProcessor& RP) const {
    RP.CreateResFile(GetVIRFileName());
}

// Starts from an empty processor instead of loading the present file, so the result holds the
// native file's own section and no linked languages. LinkLanguages has to run afterwards to put
// those in.
void TVLocProject::CreateVIR() {
    TResProcessor rp;
    FNativeLF->SaveOwnSection(rp, idiomatix::DefDVersion, true, true);
    SaveVIR(rp);
}

// ---- storage

void TVLocProject::OpenLangResource() {
    // Each opening starts with a new storage, so nothing carries over from an earlier run. If the
    // native file does not exist yet the storage stays empty, which is the state of a first
    // refresh.
    FLocStorage = std::make_unique<TLocStorage>();
    FLocStorage->SetMainLangID(NativeLocale());
    if (rtl::FileExists(FNativeLF->FileName()))
        FNativeLF->Load(FLocStorage.get(), -1, {});
}

void TVLocProject::CloseLangResource() {
    // The form processor holds a plain pointer to the storage, so it is cleared before the storage
    // is destroyed.
    FFormProcessor->LocStorage = nullptr;
    FLocStorage.reset();
}

// ---- the steps

void TVLocProject::InitRefresh(bool SaveNativeLF) {
    // The version goes up only while the native language is still the base language. This comes
    // first, so that the header and the resource file written below both carry the new number.
    if (NativeLocale() == FBaseLocale)
        FNativeLF->IncreaseVersion();
    if (SaveNativeLF) {
        rtl::ForceDirectories(FFullLangDir);
        FNativeLF->SaveHeader(FNativeLF->FileName());
    }
    CreateVIR();
    // The map is deleted only when the refresh also rebuilds, because RefreshConstants reads it
    // and gets nothing from a missing file.
    if (FRemoveDRCBeforeRefresh && RebuildOnRefresh())
        RemoveDRCFiles();
}

void TVLocProject::RemoveDRCFiles() {
    // The map may lie beside the project or in the output folder, so both places are cleared.
    rtl::DeleteFile(GetProjectDir() + GetProjectName() + u".drc");
    rtl::DeleteFile(vprocs::ConcPath(OutputDir(), GetProjectName() + u".drc"));
}

bool TVLocProject::AskForEmptyRules() const {
    vcl::TQuestion q;
    q.Caption = SWarningCaption;
    q.Text = SEmptyPropRules;
    q.DlgType = vcl::mtWarning;
    q.Buttons = vcl::mbYesNo;
    // No is the default button, so accepting the dialog without choosing stops the refresh; only
    // an explicit Yes continues it.
    q.DefaultButton = vcl::mbNo;
    return vcl::Ask(q) == vcl::mrYes;
}

void TVLocProject::MarkUnitsUnused(bool RCUnit) {
    for (int i = 0; i < FLocStorage->Units().Count(); ++i) {
        TLocUnit* unit = FLocStorage->Units().Items(i);
        // Comparing the name test with the flag selects one of two groups: true marks only the
        // string table's unit, false marks every unit except that one. The name is compared
        // without regard to case.
        if (rtl::SameText(unit->Name(), RCUnitName) == RCUnit)
            unit->Mark(false);
    }
}

// Opens a refresh: it must come before RefreshConstants, RefreshResources and DeleteUnusedItems,
// and EndUpdate closes it. The question about empty rules is asked before any state changes, so a
// refusal leaves no refresh half begun.
void TVLocProject::BeginUpdate(bool Initialize) {
    if (PropRules().Count() == 0 && !AskForEmptyRules()) {
        vcl::MessageDlg(SRestoreDefaultRules, vcl::mtInformation, {vcl::mbOK});
        rtl::Abort();
    }
    FUpdating = true;
    FStepFailed = false;
    if (Initialize)
        InitRefresh(false);
    OpenLangResource();
    // The forms start out unused, and those still unused after the executable has been read are
    // what DeleteUnusedItems may remove.
    FLocStorage->Forms().MarkAll(false);
    // The resource strings are marked unused only when the map is read (RefreshConstants), so
    // that a refresh without a map keeps them; the string table's unit is read from the
    // executable.
    FLocStorage->Units().MarkAll(true);
    // An excluded string table stays marked as used. RefreshResources skips it under the same
    // test, so nothing would mark its strings again and they could be deleted as unused.
    if (vprocs::IndexOfString(*FExcludedUnits, RCUnitName) < 0)
        MarkUnitsUnused(true);
    FFormProcessor->LocStorage = FLocStorage.get();
    // The old native image would not match the refreshed file. FinalizeRefresh writes a new one if
    // the option asks for it.
    rtl::DeleteFile(GetNTVFileName());
}

void TVLocProject::RefreshConstants() {
    RunStep([&] { return ProcessDRCFile(GetDRCFileName(true)); });
}

bool TVLocProject::ProcessDRCFile(const UnicodeString& FileName) {
    return ProcessDRCFileEx(FileName, false);
}

// Reads the resource strings from the compiler's map into the open storage. With CheckSync the
// units' marks are left alone, which lets SyncConstants use it outside a refresh.
bool TVLocProject::ProcessDRCFileEx(const UnicodeString& FileName, bool CheckSync) {
    // A missing map is an ordinary result, tested before the storage is and before any unit is
    // marked. The resource strings then keep the used mark that BeginUpdate gave them.
    if (!rtl::FileExists(FileName))
        return false;
    if (!FLocStorage)
        throw ELocProjectError(SRefreshNotInitialized);
    if (FUpdating && !CheckSync)
        MarkUnitsUnused(false);
    TDRCFileProcessor drc;
    drc.SetLangFile(FNativeLF.get());
    drc.SetLangResource(FLocStorage.get());
    drc.SetNativeLocale(NativeLocale());
    drc.SetBaseLocale(FBaseLocale);
    drc.SetLangIndex(0);
    drc.SetExcludeUnits(*FExcludedUnits);
    drc.SetRSNameExtractionMethod(FDRCConstProcessing);
    drc.SetEscapeEncoding(FDRCEscapeEncoding);
    // A filled list of resource-string units replaces the project's units; the additional units
    // are appended in either case.
    drc.SetPrjUnits(FRSUnits->Count() > 0 ? *FRSUnits : *FPrjUnits);
    drc.PrjUnits().AddStrings(*FAddUnits);
    const bool result = drc.Process(FileName, CheckSync);
    // Done whatever the result, since the constants in the storage may have received new string
    // IDs.
    LowerRSIDBase();
    return result;
}

// The base from which new string-table IDs count down stays below every ID in use, and
// inside the 16-bit field of the IDs.
void TVLocProject::LowerRSIDBase() {
    // One above the highest ID stands for "none found", so a storage without string IDs leaves the
    // base unchanged.
    int smallest = MaxStringID + 1;
    for (int u = 0; u < FLocStorage->Units().Count(); ++u) {
        const idiomatix::TLocConstantList& list = FLocStorage->Units().Items(u)->Constants();
        // Only positive IDs count. EndUpdate sets the ID of an unused constant to 0, and counting
        // that would pull the base down to its lower limit.
        for (int i = 0; i < list.Count(); ++i)
            if (list.Items(i)->StringID() > 0)
                smallest = std::min(smallest, list.Items(i)->StringID());
    }
    // The base stays where it is while the smallest ID is at least RSIDBaseMargin above it. A
    // smaller gap moves it to the smallest ID less the margin, and the clamp keeps it at 1 or
    // higher when that difference is zero or negative.
    if (smallest > MaxStringID || smallest >= FRSIDBase + RSIDBaseMargin)
        return;
    const int base = std::clamp(smallest - RSIDBaseMargin, 1, MaxStringID);
    SetRSIDBase(base);
}

// Hands the project's settings and ID counters to the form processor. The counters are copies, so
// a caller that lets the processor add items must store them in the native file afterwards, or the
// next run would give out the same IDs again. The storage has to be open already, as its pointer
// is taken here.
void TVLocProject::PrepareFormProcessor() {
    FFormProcessor->LocStorage = FLocStorage.get();
    FFormProcessor->SetUnicodeProject(UnicodeProject());
    FFormProcessor->ProcessFRComponents = FProcessFRComponents;
    FFormProcessor->MaxPropID = FNativeLF->PropertyMaxID();
    FFormProcessor->MaxExtItemID = FNativeLF->ExtItemMaxID();
    FFormProcessor->LFVersion = FNativeLF->Version();
    FFormProcessor->BaseLocale = FBaseLocale;
    FFormProcessor->LangLocale = NativeLocale();
    FFormProcessor->SetLangIndex(0);
}

void TVLocProject::RefreshResources() {
    // Both conditions are needed: SyncConstants and RenameObj also open the storage, but without
    // the marks that BeginUpdate sets.
    if (!FUpdating || !FLocStorage)
        throw ELocProjectError(SRefreshNotInitialized);
    RunStep([&] {
        PrepareFormProcessor();
        const UnicodeString peFile = GetPEFileName();
        if (!rtl::FileExists(peFile))
            throw ELocProjectError(rtl::Format(SExecutableNotCreated, {peFile}));
        TResProcessor rp;
        rp.LoadPEFile(peFile);
        // An executable without forms has no RCDATA block.
        if (rp.GetItemByType(idiomatix::rtRCData))
            FFormProcessor->ProcessFormsByResource(rp);
        // The forms may have used up new property IDs, so the counter goes back to the native file
        // before later steps run.
        FNativeLF->SetPropertyMaxID(FFormProcessor->MaxPropID);
        // Stored once here, so that the report items below start above the IDs the forms have just
        // taken, and again at the end to include the report items themselves.
        StoreExtItemMaxID();
        if (vprocs::IndexOfString(*FExcludedUnits, RCUnitName) < 0)
            RefreshStringTable(rp);
        if (FProcessRBFiles)
            RefreshReportBuilderFiles();
        if (FProcessFRFiles) {
            // Report items take IDs above every one the native file ever gave out.
            FLocStorage->CheckExtItemID(FNativeLF->ExtItemMaxID());
            RefreshFR3Folder(FLocStorage.get(),
                             ResolveProjectFolder(GetProjectDir(), FFRFilesPath));
        }
        StoreExtItemMaxID();
    });
}

// Three places hand out item IDs: the native file's record, the form processor and the storage.
// Taking the largest means that the stored counter never falls, so no ID is given twice.
void TVLocProject::StoreExtItemMaxID() {
    FNativeLF->SetExtItemMaxID(std::max(
        {FNativeLF->ExtItemMaxID(), FFormProcessor->MaxExtItemID, FLocStorage->MaxExtItemID()}));
}

void TVLocProject::RefreshStringTable(TResProcessor& RP) {
    // The cast gives null both for a missing block and for one of another type; an executable
    // without a string table has nothing to refresh.
    auto* table = dynamic_cast<TResString*>(RP.GetItemByType(idiomatix::rtString));
    if (!table)
        return;
    // The constants by string ID, first match first as the storage's own lookup finds them.
    std::unordered_map<int, TLocConstant*> byStringID;
    // With emplace an ID already present is not overwritten, so of two constants with the same
    // string ID the one from the earlier unit stays.
    for (int u = 0; u < FLocStorage->Units().Count(); ++u) {
        const idiomatix::TLocConstantList& list = FLocStorage->Units().Items(u)->Constants();
        for (int i = 0; i < list.Count(); ++i)
            byStringID.emplace(list.Items(i)->StringID(), list.Items(i));
    }
    for (int i = 0; i < table->GetCount(); ++i) {
        const idiomatix::TResStringItem* s = table->Items(i);
        // The lookup inserts a null entry for an unknown ID, and the reference lets the new
        // constant below fill that same entry. A second item with this ID would then find it.
        TLocConstant*& c = byStringID[s->Id()];
        if (!c) {
            // The counter is raised before it is used: after a highest ID of 41 the new constant
            // gets 42. It has no source name, so its string ID written as text serves as one.
            FNativeLF->SetConstMaxID(FNativeLF->ConstMaxID() + 1);
            c = FLocStorage->AddConstant(FNativeLF->ConstMaxID(), RCUnitName,
                                         rtl::IntToStr(s->Id()), s->Id());
        }
        // A string that belongs to a constant of another unit is left alone, since the map
        // supplies the values of those units.
        if (c->ResUnit() && c->ResUnit()->Name() == RCUnitName)
            c->RefreshMainValue(s->Data(), FNativeLF->Version());
    }
}

void TVLocProject::RefreshReportBuilderFiles() {
    const UnicodeString folder = ResolveProjectFolder(GetProjectDir(), FRBFilesPath);
    // Each report is loaded as a form named after its file, so "Invoice.rtm" becomes the form
    // "Invoice".
    for (const UnicodeString& name : FindFiles(folder, u"*.rtm"))
        FFormProcessor->LoadFromFileEx(vprocs::ConcPath(folder, name),
                                       rtl::ChangeFileExt(name, u""), ReportFormAttributes);
}

// Relies on the marks set during the refresh, so it belongs after the last refresh step and before
// EndUpdate, which marks everything as used. Properties and resource strings have separate
// options.
void TVLocProject::DeleteUnusedItems() {
    RunStep([&] {
        if (HasOption(loAutoRemoveProperties))
            FLocStorage->Forms().DeleteUnusedItems();
        if (HasOption(loAutoRemoveResStrings))
            FLocStorage->Units().DeleteUnusedItems();
    });
}

void TVLocProject::EndUpdate(bool ProjectBuilt) {
    // A guard object closes the storage on every way out, including the early return and an
    // exception from saving. Without it FUpdating could stay set, and a later check for
    // synchronization or refresh would go by the wrong state.
    struct TCloseOnExit {
        TVLocProject& p;
        ~TCloseOnExit() {
            p.CloseLangResource();
            p.FUpdating = false;
        }
    } closer{*this};
    if (!FLocStorage)
        return;
    for (int u = 0; u < FLocStorage->Units().Count(); ++u) {
        TLocUnit* unit = FLocStorage->Units().Items(u);
        // The constants of the string table's unit keep their IDs, because those IDs are also
        // their names.
        if (rtl::SameText(unit->Name(), RCUnitName))
            continue;
        // A constant kept although the map no longer lists it gives up its string ID, which
        // another string may now use. This needs the marks, so it comes before they are reset
        // below.
        for (int i = 0; i < unit->Constants().Count(); ++i)
            if (!unit->Constants().Items(i)->Used())
                unit->Constants().Items(i)->SetStringID(0);
    }
    FLocStorage->Forms().MarkAll(true);
    FLocStorage->Units().MarkAll(true);
    // After a failed build or step the changes are discarded with the storage, and the language
    // file on disk stays as it was.
    if (ProjectBuilt && !FStepFailed)
        SaveNativeLangFile();
    if (FIsDelphi)
        UpdateDPR();
}

void TVLocProject::SaveNativeLangFile() {
    if (!FLocStorage)
        return;
    FNativeLF->SetCompressed(HasOption(loCompressLangFiles));
    FNativeLF->SetFileName(GetNativeLFName());
    FNativeLF->UpdateFormatVersion();
    // A storage without any language means there is nothing to write. The check comes before the
    // folder is created, so a failed attempt leaves no empty folder behind.
    if (FLocStorage->LangCount() == 0)
        throw ELocProjectError(SNothingToLocalize);
    // Reading the settings creates no folder; the first file written into it does.
    rtl::ForceDirectories(FFullLangDir);
    FNativeLF->Save(FLocStorage.get(), 0, false);
    // Set only once the file has been written; an exception from Save leaves the flag and the
    // backup untouched.
    FLocEnabled = true;
    rtl::DeleteFile(GetNativeBackupName());
}

void TVLocProject::FinalizeRefresh() {
    if (HasOption(loCreateNTV))
        CreateNTVFile();
}

void TVLocProject::CreateNTVFile() {
    const UnicodeString peFile = GetPEFileName();
    // Without an executable there is nothing to build the image from, and the step ends without an
    // error.
    if (!rtl::FileExists(peFile))
        return;
    rtl::TMemoryStream image;
    // The comparison uses the primary language, so regional variants count as well: 1033 is 0x0409
    // and 2057 is 0x0809, and both have the primary language 9, English.
    const bool checkSync = vprocs::GetPrimaryLangID(NativeLocale()) == idiomatix::EnglishLangID;
    FNativeLF->CreateLDLLStream(0, image, peFile, nullptr, true, checkSync);
    rtl::ForceDirectories(FFullLangDir);
    // The image is built completely in memory first, so a failure while creating it writes no
    // file.
    rtl::WriteFileAtomic(GetNTVFileName(), Compressed(image.Bytes()));
}

bool TVLocProject::SyncConstants() {
    OpenLangResource();
    struct TCloseOnExit {
        TVLocProject& p;
        ~TCloseOnExit() { p.CloseLangResource(); }
    } closer{*this};
    // Returns false both when the map is missing and when it disagrees with the language file. In
    // either case nothing is saved.
    const bool agrees = ProcessDRCFileEx(GetDRCFileName(true), true);
    if (agrees)
        SaveNativeLangFile();
    return agrees;
}

rtl::TBytes TVLocProject::LinkedLanguagesBlock() {
    std::vector<std::unique_ptr<TLangFile>> linked;
    // The index advances only when an entry is kept. If the second of three files is missing,
    // entry 1 is deleted, the third moves to index 1 and is examined next. After the loop the list
    // and the vector have the same length and order, which the entries below depend on.
    for (int i = 0; i < FLinkedLanguages->Count();) {
        const uint32_t locale = vprocs::ObjectToLCID(FLinkedLanguages->Objects(i));
        const UnicodeString fileName = GetLFNameByLocale(locale);
        if (!rtl::FileExists(fileName)) {
            FLinkedLanguages->Delete(i);
            FModified = true;
            continue;
        }
        linked.push_back(std::make_unique<TLangFile>(fileName, true));
        ++i;
    }
    rtl::TMemoryStream m;
    m.WriteBuffer(LinkedLangsSignature, sizeof LinkedLangsSignature);
    m.WriteU16(LinkedLangsFormatVersion);
    m.WriteU32(uint32_t(FNativeLF->Version()));
    m.WriteU32(FNativeLF->Build());
    // The count includes the native language, so two linked languages give 3.
    m.WriteU16(uint16_t(1 + linked.size()));
    WriteEntry(m, uint16_t(FNativeLF->Locale()), FNativeLF->LangEnglishName(), *FNativeLF);
    for (size_t i = 0; i < linked.size(); ++i)
        WriteEntry(m, uint16_t(vprocs::ObjectToLCID(FLinkedLanguages->Objects(int(i)))),
                   (*FLinkedLanguages)[int(i)], *linked[i]);
    // Each file is preceded by its length in 32 bits. The files follow in the order of the
    // entries, native first, so that a reader can match them by position.
    const auto writeFile = [&](const UnicodeString& fileName) {
        const rtl::TBytes stream = LanguageFileStream(fileName);
        m.WriteU32(uint32_t(stream.size()));
        m.WriteBytes(stream);
    };
    writeFile(FNativeLF->FileName());
    for (const auto& lf : linked)
        writeFile(lf->FileName());
    return m.TakeBytes();
}

void TVLocProject::LinkLanguages() {
    TResProcessor rp;
    // The present resource file is loaded and extended, which keeps the native file's own section
    // that CreateVIR wrote.
    LoadVIR(rp);
    const rtl::TBytes block = LinkedLanguagesBlock();
    // An existing RCDATA block is reused and a new one added only when there is none, so other
    // data in the block is preserved.
    auto* data = dynamic_cast<TResRCData*>(rp.GetItemByType(idiomatix::rtRCData));
    if (!data)
        data = dynamic_cast<TResRCData*>(rp.AddBlock(std::make_unique<TResRCData>(&rp)));
    if (!data)
        throw ELocProjectError(SCanNotCreateRCData);
    // The earlier entry is removed first, so linking again replaces the languages instead of
    // adding a second entry with the same name.
    data->DeleteByName(LinkedLangsResName);
    data->Add(LinkedLangsResName, false)->Data().WriteBytes(block);
    SaveVIR(rp);
}

// Reads the form files themselves instead of the executable, and passes over listed forms that are
// not on disk. The caller must have the storage open.
void TVLocProject::RefreshDFMs() {
    PrepareFormProcessor();
    for (int i = 0; i < PrjForms().Count(); ++i)
        if (rtl::FileExists(PrjForms()[i]))
            FFormProcessor->LoadFromFile(PrjForms()[i]);
    FNativeLF->SetPropertyMaxID(FFormProcessor->MaxPropID);
}

void TVLocProject::RefreshFormItems(const UnicodeString& FileName) {
    PrepareFormProcessor();
    FFormProcessor->LoadFromFile(FileName);
    FNativeLF->SetPropertyMaxID(FFormProcessor->MaxPropID);
}

// Carries a rename made in the designer over to the language file, so that the existing
// translations stay with the renamed item. It opens and closes the storage itself, so it must not
// be called during a refresh, whose storage it would replace.
void TVLocProject::RenameObj(const UnicodeString& FormName, const UnicodeString& OldName,
                             const UnicodeString& NewName) {
    if (FormName.empty() || OldName.empty() || NewName.empty() ||
        !rtl::FileExists(FNativeLF->FileName()))
        return;
    OpenLangResource();
    struct TCloseOnExit {
        TVLocProject& p;
        ~TCloseOnExit() { p.CloseLangResource(); }
    } closer{*this};
    TLocForm* form = FLocStorage->Forms().FindByName(FormName);
    if (!form)
        return;
    // Equal names mean that the form itself was renamed: "MainForm" with the old name "MainForm"
    // is a form, with the old name "Button1" it is a component of that form.
    if (FormName != OldName)
        RenameComponent(*form, OldName, NewName);
    else
        RenameForm(FLocStorage->Forms(), *form, NewName);
    SaveNativeLangFile();
}

// ---- the main program source

bool TVLocProject::EditMainSource(rtl::TStrings& Source) const {
    // Edits only the lines passed in and reports whether any edit changed them; the caller decides
    // about writing. The results are joined with |=, which does not short-circuit, so every edit
    // runs even after an earlier one made a change.
    TPasProcessor pas;
    bool changed = false;
    if (HasOption(loAutoAddAPI)) {
        if (FEdition == lePro) {
            changed |= pas.ModifyUsesBlock(Source, u"LocOnFly", u"", uoAdd);
            // The call is added once; later refreshes find it in place.
            if (vprocs::CPos(u"IdiomatixOnFly.InitReg", Source.Text()) == 0)
                changed |= pas.AddInitBlock(Source, u"IdiomatixOnFly.InitReg;");
        } else {
            // The other editions do without the on-the-fly unit, so a reference left from lePro is
            // taken out and LocUtils is added instead.
            changed |= pas.ModifyUsesBlock(Source, u"LocOnFly", u"", uoDelete);
            changed |= pas.ModifyUsesBlock(Source, u"LocUtils", u"", uoAdd);
        }
    }
    // The wildcard forms are removed before the directive with the project's own name is added,
    // for example "Shop.VIR", so the resource is not included twice.
    changed |= pas.DeleteCompilerDirectives(Source, {u"{$R *.VIR}", u"{$R '*.VIR'}"});
    changed |= pas.AddCompilerDirective(Source, u"R", GetProjectName() + u".VIR");
    return changed;
}

void TVLocProject::UpdateDPR() {
    // Only an existing .dpr file is edited; a main source of another kind is left alone.
    if (rtl::LowerCase(rtl::ExtractFileExt(FMainSourceFileName)) != u".dpr" ||
        !rtl::FileExists(FMainSourceFileName))
        return;
    rtl::TStringList source;
    idiomatix::LoadStringsFromFile(source, FMainSourceFileName, true);
    // An unchanged source is not written, so a refresh does not touch the file's time stamp
    // without need.
    if (!EditMainSource(source))
        return;
    if (rtl::IsFileReadOnly(FMainSourceFileName)) {
        vcl::MessageDlg(rtl::Format(SReadOnlyDPR, {FMainSourceFileName}), vcl::mtWarning,
                        {vcl::mbOK});
        // Switching the option off keeps later refreshes from attempting the same API edits on a
        // file that cannot be written.
        SetOptions(FOptions - TVLocProjectOptions{loAutoAddAPI});
        return;
    }
    idiomatix::SaveStringsToFile(source, FMainSourceFileName, true);
}

// ---- switching the native language

void TVLocProject::SwitchNativeLangTo(uint16_t Locale) {
    rtl::TStringList files;
    GetLangList(files, {lloIncludeNative, lloFileNames});
    // Sorted so that the choice is predictable: if several files have this locale, the first by
    // name is taken. The native file is included in the list, which lets the check below report
    // that the language is native already.
    files.Sort();
    UnicodeString target;
    for (int i = 0; i < files.Count() && target.empty(); ++i)
        if (vprocs::ObjectToLCID(files.Objects(i)) == Locale)
            target = files[i];
    if (target.empty())
        throw ELocProjectError(rtl::Format(SCanNotFindLangFile, {int(Locale)}));
    // Every name is checked before anything is touched.
    const UnicodeString nativeName = GetNativeLFName();
    const UnicodeString newAbbr = vprocs::AbbrByLocale(Locale);
    const UnicodeString oldAbbr = vprocs::AbbrByLocale(FNativeLF->Locale());
    if (newAbbr.empty())
        throw ELocProjectError(rtl::Format(SLanguageHasNoAbbreviation, {int(Locale)}));
    if (oldAbbr.empty())
        throw ELocProjectError(rtl::Format(SLanguageHasNoAbbreviation, {int(FNativeLF->Locale())}));
    if (rtl::SameFileName(target, nativeName))
        throw ELocProjectError(rtl::Format(SLangFileIsNativeAlready, {int(Locale)}));
    // The name the present native file will take. For a project "Shop" and the abbreviation "ENU"
    // it is "Shop.ENU.lng", and an existing file of that name stops the switch instead of being
    // overwritten.
    const UnicodeString oldNativeAs = ExistingFileName(
        vprocs::ConcPath(FFullLangDir, GetProjectName() + u"." + oldAbbr + u".lng"));
    if (rtl::FileExists(oldNativeAs))
        throw ELocProjectError(rtl::Format(SLangFileAlreadyExists, {oldNativeAs}));

    // The target's own inner extension, so that the file is found as it is written.
    const UnicodeString targetExt =
        rtl::ExtractFileExt(rtl::ChangeFileExt(rtl::ExtractFileName(target), u"")).substr(1);
    // For "Shop.DEU.lng" the extension passed is "DEU": dropping ".lng" leaves "Shop.DEU", whose
    // extension without the dot remains. The target is synchronized before the copies are made,
    // while the native file still has its old name and role.
    if (!idiomatix::SyncOneDLL(GetPEFileName(), nativeName, targetExt, {idiomatix::sooSetVersion}))
        throw ELocProjectError(rtl::Format(SCanNotSyncLangFile, {target}));
    // Both files keep a copy until the switch is complete.
    const UnicodeString nativeBackup = GetNativeBackupName();
    const UnicodeString targetBackup = rtl::ChangeFileExt(target, u".ln_");
    if (!rtl::CopyFileTo(nativeName, nativeBackup) || !rtl::CopyFileTo(target, targetBackup))
        throw rtl::EFCreateError(rtl::Format(rtl::SFCreateErrorEx, {nativeBackup, u""}));
    // The native mark is cleared and written while the file still has its old name, so that after
    // the rename it is an ordinary language file.
    FNativeLF->SetIsNative(false);
    FNativeLF->SaveHeader(nativeName);
    // Kept in a variable because LoadNativeLF below reads the other file, and the native version
    // has to continue from the old one.
    const int version = FNativeLF->Version();
    // The old native file moves away first to free its name for the target. If the second rename
    // fails, the first is undone, so the project is not left without a native file.
    if (!rtl::RenameFile(nativeName, oldNativeAs))
        throw rtl::EFCreateError(rtl::Format(rtl::SFCreateErrorEx, {oldNativeAs, u""}));
    if (!rtl::RenameFile(target, nativeName)) {
        rtl::RenameFile(oldNativeAs, nativeName);
        throw rtl::EFCreateError(rtl::Format(rtl::SFCreateErrorEx, {nativeName, u""}));
    }
    LoadNativeLF();
    FNativeLF->SetVersion(version);
    FNativeLF->SaveHeader(nativeName);
    RewriteSourcesInNativeLanguage(Locale);
}

// Brings the project's sources into line with the new native language: form files first, then the
// constants in the units. The native file must already have been exchanged, because the storage is
// loaded from it.
void TVLocProject::RewriteSourcesInNativeLanguage(uint16_t Locale) {
    OpenLangResource();
    struct TCloseOnExit {
        TVLocProject& p;
        ~TCloseOnExit() { p.CloseLangResource(); }
    } closer{*this};
    PrepareFormProcessor();
    // Set after PrepareFormProcessor, which assigns the native locale to the same field and would
    // overwrite it.
    FFormProcessor->LangLocale = Locale;
    FFormProcessor->UpdateFormFiles();
    TConstantsProcessor constants(FLocStorage.get());
    constants.SetUnits(*FPrjUnits);
    constants.UpdateAllUnits(0);
}

} // namespace wizlet
