/*
 * Walks VCL form streams and either collects property values into a localization storage or writes
 * a copy of the form with translated values in place. Both modes share one recursive walk: object
 * content, then properties, then values, with collections leading back to properties. The value
 * last read is left in member fields, with FPropType telling which of them counts. When
 * collecting, rules decide whether that value is stored. When updating, FLastProcPos marks how
 * much of FSource has already been copied or replaced, so untouched bytes pass through unchanged.
 * BeginUpdate has to run before an update, because it works out the charset and reading direction
 * of the target language.
 */
#include "runtime/LocFormProc.h"

#include <climits>

#include <cmath>
#include <limits>

#include "platform/rtl/ByteCursor.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "vprocs/VLocales.h"
#include "vprocs/VStrings.h"

namespace idiomatix {

using rtl::Format;
using rtl::IntToStr;
using vcl::TFormValue;
using vcl::TValueType;

namespace {

// Form bit: the form belongs to the project. Component bit: its charset is left alone.
constexpr uint16_t FormAttrProjectForm = 1;
constexpr uint16_t CompAttrIgnoreCharset = 4;

// Names in the form stream are UTF-8 bytes. NameBytes is the way back for names and identifiers
// that are written.
UnicodeString NameText(const AnsiString& bytes) {
    return rtl::Utf8ToUnicode(bytes);
}
AnsiString NameBytes(const UnicodeString& name) {
    return rtl::UnicodeToUtf8(name);
}

// Compares whole names without regard to case and knows no wildcards; Fits is the one to use for
// patterns.
bool SameName(std::u16string_view a, std::u16string_view b) {
    return rtl::AnsiSameText(a, b);
}
// Takes the pattern first, whereas FitToTemplate wants it second. Swapping the two would match the
// pattern against the name.
bool Fits(std::u16string_view pattern, std::u16string_view s) {
    return vprocs::FitToTemplate(s, pattern, false);
}

// The name with the part before its first "." replaced by a class name.
UnicodeString TypePath(const UnicodeString& name, const UnicodeString& className) {
    // "Button1.Caption" with class TButton gives "TButton.Caption", and the form's own ".Caption"
    // gives the class name plus ".Caption". Without a dot the whole name is replaced by the class
    // name.
    size_t dot = name.find(u'.');
    return dot == UnicodeString::npos ? className : className + name.substr(dot);
}

// An empty string is not a number, and a sign is not accepted, so "-1" would be written as an
// identifier.
bool AllDigits(std::u16string_view s) {
    if (s.empty())
        return false;
    for (char16_t c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool IsStringType(TValueType t) {
    return t == vcl::vaString || t == vcl::vaLString || t == vcl::vaWString ||
           t == vcl::vaUTF8String;
}

struct TCharsetIdent {
    int Charset;
    const char16_t* Ident;
};
// Charsets that have an identifier in form files. A number absent from this table is handled as
// plain digits by BeginUpdate.
constexpr TCharsetIdent CharsetIdents[] = {
    {0, u"ANSI_CHARSET"},      {1, u"DEFAULT_CHARSET"},    {2, u"SYMBOL_CHARSET"},
    {77, u"MAC_CHARSET"},      {128, u"SHIFTJIS_CHARSET"}, {129, u"HANGEUL_CHARSET"},
    {130, u"JOHAB_CHARSET"},   {134, u"GB2312_CHARSET"},   {136, u"CHINESEBIG5_CHARSET"},
    {161, u"GREEK_CHARSET"},   {162, u"TURKISH_CHARSET"},  {163, u"VIETNAMESE_CHARSET"},
    {177, u"HEBREW_CHARSET"},  {178, u"ARABIC_CHARSET"},   {186, u"BALTIC_CHARSET"},
    {204, u"RUSSIAN_CHARSET"}, {222, u"THAI_CHARSET"},     {238, u"EASTEUROPE_CHARSET"},
    {255, u"OEM_CHARSET"},
};

} // namespace

// An empty result means that the charset has no identifier; BeginUpdate tests for that.
UnicodeString CharsetToIdent(int Charset) {
    for (const TCharsetIdent& c : CharsetIdents)
        if (c.Charset == Charset)
            return c.Ident;
    return u"";
}

// Tells the kinds apart by the first three bytes. The stream is rewound before and after the read,
// so callers can read the content from its start. Text is the fallback, so an unrecognised or
// empty stream is also reported as a text form. The count n is passed on so that a short stream is
// judged by the bytes it really has.
TLocFormStreamType GetFormStreamType(rtl::TStream& Stream) {
    uint8_t head[3] = {0, 0, 0};
    Stream.SetPosition(0);
    int64_t n = Stream.Read(head, 3);
    Stream.SetPosition(0);
    if (vcl::StartsWithResourceHeader(head, size_t(n)))
        return fstResForm;
    if (vcl::StartsLikeBinaryForm(head, size_t(n)))
        return fstBinForm;
    return fstTextForm;
}

UnicodeString QuotedUTF8(std::u16string_view WS) {
    return rtl::Utf8ToUnicode(vcl::QuoteFormString(WS));
}

// The text is encoded for the given locale before it is written, so the locale has to be the one
// the form will be shown in.
void TVWriter::WriteAnsiString(std::u16string_view WS, uint16_t Locale) {
    AnsiString bytes = vprocs::WideToStrByLocale(WS, Locale);
    WriteValue(TFormValue::AnsiText(bytes));
}

// ---------------------------------------------------------------------------------------------

TLocFormProcessor::TLocFormProcessor()
    : FPrjForms(std::make_unique<rtl::TStringList>()),
      FPropRules(std::make_unique<rtl::TStringList>()),
      FSubstProps(std::make_unique<rtl::TStringList>()),
      FStrings(std::make_unique<rtl::TStringList>()) {}

TLocFormProcessor::~TLocFormProcessor() = default;

// Also resets ProcessCharset to the opposite value, so a different setting of ProcessCharset has
// to be made after this call. Charsets are adapted by default only when the project is not
// Unicode.
void TLocFormProcessor::SetUnicodeProject(bool Value) {
    FUnicodeProject = Value;
    ProcessCharset = !Value;
}

void TLocFormProcessor::CheckStorage() const {
    if (!LocStorage)
        throw ELocFormProcessorError(SLanguageResourceNotSpecified);
}

// ---- entry points

namespace {

// The binary form of a file's content: text forms converted, resource headers skipped.
rtl::TBytes BinaryFormOf(rtl::TMemoryStream& file) {
    // GetFormStreamType leaves the file at position 0, which the text conversion below relies on.
    switch (GetFormStreamType(file)) {
    case fstTextForm: {
        rtl::TMemoryStream bin;
        vcl::ObjectTextToBinary(file, bin);
        return bin.TakeBytes();
    }
    case fstResForm:
        return vcl::FormResourceData(file.Bytes());
    case fstBinForm:
        break;
    }
    return file.Bytes();
}

} // namespace

// The pattern is a member and outlives this call: ProcessFormBody applies it to forms walked later
// as well, until it is set again. An empty pattern keeps the form's own name.
void TLocFormProcessor::LoadFromFileEx(const UnicodeString& FileName,
                                       const UnicodeString& NamePattern, uint16_t Attributes) {
    rtl::TMemoryStream file;
    file.LoadFromFile(FileName);
    rtl::TMemoryStream bin(BinaryFormOf(file));
    FFormNamePattern = NamePattern;
    LoadFromBinStream(bin, Attributes);
}

void TLocFormProcessor::LoadFromFiles() {
    for (int i = 0; i < FPrjForms->Count(); ++i)
        LoadFromFile(FPrjForms->Get(i));
}

void TLocFormProcessor::LoadFromBinStream(rtl::TStream& Stream, uint16_t Attributes) {
    // Has to be cleared before the walk, since an earlier update leaves it set and the walk would
    // then not collect.
    Updating = false;
    ProcessForm(Stream.ReadRest(), Attributes);
}

void TLocFormProcessor::ProcessFormsByResource(TResProcessor& RP) {
    CheckStorage();
    auto* block = static_cast<TResRCData*>(RP.GetItemByType(rtRCData));
    if (!block)
        throw ELocFormProcessorError(SCantFindRCDataBlock);
    for (int i = 0; i < block->GetCount(); ++i) {
        rtl::TMemoryStream& data = block->Items(i)->Data();
        // RCDATA can hold other things than forms, so entries without a binary form signature are
        // passed over. The check also rewinds the data, which matters because LoadFromBinStream
        // reads from the current position.
        if (GetFormStreamType(data) != fstBinForm)
            continue;
        LoadFromBinStream(data, 0);
    }
}

// Reads just the signature and root header of each form. Nothing is stored, so this works without
// a storage.
void TLocFormProcessor::GetFormNamesByResource(TResProcessor& RP, rtl::TStrings& FormNames) {
    auto* block = static_cast<TResRCData*>(RP.GetItemByType(rtRCData));
    if (!block)
        throw ELocFormProcessorError(SCantFindRCDataBlock);
    for (int i = 0; i < block->GetCount(); ++i) {
        rtl::TMemoryStream& data = block->Items(i)->Data();
        if (GetFormStreamType(data) != fstBinForm)
            continue;
        vcl::TFormReader reader(data.Bytes());
        reader.ReadSignature();
        FormNames.Add(NameText(reader.ReadObjectHeader().ObjectName));
    }
}

// Rewrites one binary form into DestStream. The writer exists only for the length of this call and
// is dropped on failure too, because it works on the caller's stream. BeginUpdate must have been
// called for the current language. After an exception DestStream may hold part of a form.
void TLocFormProcessor::UpdateBinStream(rtl::TMemoryStream& SrcStream,
                                        rtl::TMemoryStream& DestStream) {
    FWriter = std::make_unique<TVWriter>(DestStream);
    Updating = true;
    // Positions refer to the source of this one form, so copying has to start again from its first
    // byte.
    FLastProcPos = 0;
    try {
        ProcessForm(SrcStream.Bytes(), 0);
    } catch (...) {
        FWriter.reset();
        throw;
    }
    FWriter.reset();
}

void TLocFormProcessor::UpdateFormFile(const UnicodeString& FileName) {
    BeginUpdate();
    rtl::TMemoryStream file;
    file.LoadFromFile(FileName);
    // The type is taken from the original file, since src is binary whatever the file was.
    TLocFormStreamType type = GetFormStreamType(file);
    rtl::TMemoryStream src(BinaryFormOf(file)), dest;
    UpdateBinStream(src, dest);
    if (type == fstTextForm) {
        rtl::TMemoryStream text;
        // Writing has left the position at the end, and the conversion to text reads from the
        // current one.
        dest.SetPosition(0);
        vcl::ObjectBinaryToText(dest, text);
        text.SaveToFile(FileName);
    } else {
        dest.SaveToFile(FileName);
    }
}

void TLocFormProcessor::UpdateFormFiles() {
    for (int i = 0; i < FPrjForms->Count(); ++i)
        UpdateFormFile(FPrjForms->Get(i));
}

// Updates the form inside a resource block. A form without an entry is skipped silently, while a
// missing RCDATA block is an error.
void TLocFormProcessor::UpdateFormByResource(TResProcessor& RP, const UnicodeString& FormName) {
    BeginUpdate();
    auto* block = static_cast<TResRCData*>(RP.GetItemByType(rtRCData));
    if (!block)
        throw ELocFormProcessorError(SCantFindRCDataBlock);
    // Entries are looked up by upper-case class name: "MainForm" is sought as "TMAINFORM" and then
    // as "TMEMAINFORM".
    TResRCDataItem* item = block->ItemByName(u"T" + rtl::UpperCase(FormName));
    if (!item)
        item = block->ItemByName(u"TME" + rtl::UpperCase(FormName));
    if (!item)
        return;
    // The result is built in a separate stream and replaces the item's data only once it is
    // complete. If the update throws, the resource keeps its old content.
    rtl::TMemoryStream dest;
    UpdateBinStream(item->Data(), dest);
    item->Data().Clear();
    item->Data().WriteBytes(dest.Bytes());
}

void TLocFormProcessor::UpdateFormsByResource(TResProcessor& RP) {
    for (int i = 0; i < FPrjForms->Count(); ++i)
        UpdateFormByResource(RP, FPrjForms->Get(i));
}

// Prepares the values that the walk puts into charset and BiDiMode properties. The locale stored
// for LangIndex takes precedence over LangLocale; the latter serves when there is no storage or
// the index is outside it. Call it again after changing the language.
void TLocFormProcessor::BeginUpdate() {
    uint16_t lcid = LangLocale;
    if (LocStorage && LangIndex >= 0 && LangIndex < LocStorage->LangCount())
        lcid = LocStorage->GetLocale(LangIndex);
    int charset = vprocs::GetCharSetByLocale(lcid);
    FLangCharsetValue = CharsetToIdent(charset);
    // A charset without an identifier is kept as digits. WriteReplacement recognises them and
    // writes an integer instead of an identifier.
    if (FLangCharsetValue.empty())
        FLangCharsetValue = IntToStr(charset);
    FLangIsMiddleEast = vprocs::IsMiddleEast(lcid);
}

// ---- the walk

void TLocFormProcessor::ProcessForm(const rtl::TBytes& Source, uint16_t Attributes) {
    CheckStorage();
    // Reader positions and the copying in OvertakeSourceEx must refer to the same bytes, so both
    // work on this member and it must not change during the walk.
    FSource = Source;
    // State left by an earlier form is cleared here, since a walk that ended in an exception may
    // have left a list index, inline path or report group behind.
    FDataValue.clear();
    FStrings->Clear();
    FInlineObjName.clear();
    FFastReportGroup = nullptr;
    FListItemIndex = -1;
    FFormName.clear();
    FReader = std::make_unique<vcl::TFormReader>(FSource);
    try {
        ProcessFormBody(Attributes);
    } catch (const rtl::Exception& e) {
        FReader.reset();
        // The form name is added to the message for the user. It is still empty if the failure
        // came before the root header was read.
        throw ELocFormProcessorError(SErrorProcessingForm + FFormName + u"\r\n" + e.Message());
    }
    FReader.reset();
}

void TLocFormProcessor::ProcessFormBody(uint16_t Attributes) {
    FReader->ReadSignature();
    vcl::TFormObjectHeader root = FReader->ReadObjectHeader();
    FObjInherited = root.Flags.Contains(vcl::ffInherited);
    FFormName = NameText(root.ObjectName);
    UnicodeString className = NameText(root.ClassName);
    // With the pattern "${FormName}_x", MainForm is handled as "MainForm_x" from here on, in the
    // events, the storage and the rules.
    if (!FFormNamePattern.empty())
        FFormName = vprocs::ReplaceStr(FFormNamePattern, u"${FormName}", FFormName);

    bool accept = true;
    if (BeforeFormProcessing)
        BeforeFormProcessing(this, FFormName, accept);
    // A refused form is also removed from the storage, together with what was collected for it
    // earlier.
    if (!accept) {
        int i = LocStorage->Forms().IndexByName(FFormName);
        if (i >= 0)
            LocStorage->Forms().Erase(i);
        // A form left out of an update stays as it was rather than vanishing.
        if (Updating)
            OvertakeSourceEx(FSource.size());
        return;
    }
    FFormItem = LocStorage->Forms().Add(FFormName);
    FMarkOnly = false;
    if (!Updating) {
        // The project bit is decided by the form list and not by the caller: attributes 4 become 5
        // for a listed form, and 5 becomes 4 for one that is not listed. For an unlisted form,
        // when base and target locales differ, values are not stored and its entries are just
        // marked as used.
        bool inProject = vprocs::IndexOfString(*FPrjForms, FFormName) >= 0;
        uint16_t attrs = inProject ? uint16_t(Attributes | FormAttrProjectForm)
                                   : uint16_t(Attributes & ~FormAttrProjectForm);
        FFormItem->SetAttributes(attrs);
        FMarkOnly = !inProject && BaseLocale != LangLocale;
    }
    FBiDiModeUpdated = false;
    FMainObjTypeName = className;
    // The empty object name stands for the form itself throughout the walk.
    ProcessObjectContent(u"", className);
    // Copies what follows the last replaced value. Without it the output would end there.
    if (Updating)
        OvertakeSourceEx(FSource.size());
    if (AfterFormProcessing)
        AfterFormProcessing(this, FFormName);
}

// Reads an object's header and records what its content needs. An inline object that is introduced
// here, not inherited, extends FInlineObjName; the caller must cut that part off again once the
// object's content is done, which is what AddedInline reports.
void TLocFormProcessor::ProcessObjectHeader(UnicodeString& ObjTypeName, UnicodeString& ObjName,
                                            bool& AddedInline) {
    vcl::TFormObjectHeader h = FReader->ReadObjectHeader();
    ObjTypeName = NameText(h.ClassName);
    ObjName = NameText(h.ObjectName);
    FObjInherited = h.Flags.Contains(vcl::ffInherited);
    AddedInline = h.Flags.Contains(vcl::ffInline) && !FObjInherited;
    if (AddedInline)
        FInlineObjName = vprocs::ConcNames(FInlineObjName, ObjName);
    // The child position becomes part of the type name, as in "TButton[2]", and so takes part in
    // rule matching.
    if (h.Flags.Contains(vcl::ffChildPos))
        ObjTypeName += u"[" + IntToStr(h.ChildPos.Int) + u"]";
}

void TLocFormProcessor::ProcessObjectContent(const UnicodeString& ObjName,
                                             const UnicodeString& ObjTypeName) {
    vcl::TFormNestingGuard nesting(*FReader);
    // Inherited objects inside an inline frame are stored under the frame's path, such as
    // "Frame1.Button1", so that two frames of one class keep their entries apart. It is worked out
    // now because every child header read below overwrites FObjInherited.
    const UnicodeString storeName =
        FObjInherited ? vprocs::ConcNames(FInlineObjName, ObjName) : ObjName;
    const bool isForm = ObjName.empty();
    // Set when the form has one of the four properties below. BiDiMode is added only to such a
    // form.
    bool layoutSeen = false;
    while (!FReader->EndOfList()) {
        UnicodeString name = ProcessProperty(storeName, ObjTypeName);
        if (isForm)
            for (const char16_t* p : {u"Caption", u"Left", u"ClientWidth", u"Font.Name"})
                if (name == p)
                    layoutSeen = true;
    }
    if (Updating) {
        // The reader stands just before the end mark of the property list. Copying up to this
        // point first puts the added properties inside the list; the end mark itself is copied
        // later with the bytes that follow.
        OvertakeSource();
        AddSubstitutedProperties(FFormItem->FindComponent(storeName));
        if (ProcessBiDiMode && layoutSeen && !FBiDiModeUpdated && FLangIsMiddleEast) {
            FWriter->WritePropName("BiDiMode");
            FWriter->WriteIdent("bdRightToLeft");
        }
    }
    FReader->ReadListEnd();

    // Counts all children, named or not. An unnamed third child of type TLabel under Panel1 is
    // called "Panel1.TLabel3". Collecting and updating must count alike, or the stored entry would
    // not be found again.
    int a = 1;
    while (!FReader->EndOfList()) {
        UnicodeString childType, childName;
        bool addedInline = false;
        ProcessObjectHeader(childType, childName, addedInline);
        bool isReport = false;
        // While the group is set, memo texts of this report and of the objects in it go to the
        // external items instead of the form's components.
        if (ProcessFRComponents && childType == u"TfrxReport") {
            FFastReportGroup =
                LocStorage->ExtGroups().Add(u"FRFORM:" + FFormName + u":" + childName);
            isReport = true;
        }
        // Rules also test this class, which matters for collection items, as their own type is
        // just "TCollectionItem". It may be overwritten by children because an object's properties
        // are read before its children.
        FMainObjTypeName = childType;
        if (childName.empty())
            childName = ObjName + u"." + childType + IntToStr(a);
        ProcessObjectContent(childName, childType);
        if (addedInline) {
            // Removes the part that ProcessObjectHeader added: "Frame1.Frame2" becomes "Frame1",
            // and "Frame1" becomes empty.
            size_t dot = FInlineObjName.rfind(u'.');
            FInlineObjName = dot == UnicodeString::npos ? u"" : FInlineObjName.substr(0, dot);
        }
        if (isReport)
            FFastReportGroup = nullptr;
        ++a;
    }
    FReader->ReadListEnd();
}

UnicodeString TLocFormProcessor::ProcessProperty(const UnicodeString& ObjName,
                                                 const UnicodeString& ObjTypeName) {
    UnicodeString propName = NameText(FReader->ReadPropName());
    if (Updating)
        UpdateProperty(ObjName, propName);
    else
        CollectProperty(ObjName, ObjTypeName, propName);
    return propName;
}

void TLocFormProcessor::CollectProperty(const UnicodeString& ObjName,
                                        const UnicodeString& ObjTypeName,
                                        const UnicodeString& PropName) {
    // Reads past the value and leaves it in the member fields, from which the storing methods
    // below take it. It has to be read even if no rule wants it, or the reader would not reach the
    // next property.
    ProcessValue(ObjName, PropName, nullptr);
    // A collection's items were handled one by one; the collection itself is no value.
    if (FLastValueType == vcl::vaCollection)
        return;
    // The charset is not stored as a property. What counts is whether the object has a component
    // entry and whether that carries the ignore flag, because UpdateProperty changes the charset
    // only for a component that exists without the flag.
    if (PropName == u"Font.Charset") {
        if (IsDisabledObject(ObjName, ObjTypeName)) {
            int i = ObjName.empty() ? -1 : FFormItem->Components().IndexByName(ObjName);
            if (i >= 0)
                FFormItem->Components().Erase(i);
        } else {
            TLocComponent* comp =
                ObjName.empty() ? FFormItem : FFormItem->Components().Add(ObjName);
            if (ShouldIgnoreCharset(ObjName, ObjTypeName))
                comp->SetAttributes(comp->Attributes() | CompAttrIgnoreCharset);
        }
        return;
    }
    if (FFastReportGroup && (PropName == u"Memo.UTF8W" || PropName == u"Memo.UTF8")) {
        RefreshFRPropInStorage(ObjName, PropName);
        return;
    }
    bool strong = false;
    // Rules choose properties for the first language only. For further languages they are not
    // consulted, since RefreshPropInStorage then fills properties that already exist and creates
    // none.
    if (LangIndex > 0 || SatisfyRules(ObjTypeName, ObjName, PropName, strong)) {
        if (LangIndex > 0)
            strong = false;
        RefreshPropInStorage(ObjName, PropName, strong, false);
        return;
    }
    UnicodeString subst;
    // The property itself is not wanted, but its value may serve as the start for another
    // property. That other name has to satisfy the rules too.
    if (IsSubstProp(ObjTypeName, ObjName, subst, PropName) &&
        SatisfyRules(ObjTypeName, ObjName, subst, strong))
        RefreshPropInStorage(ObjName, subst, strong, true);
}

// Picks the replacement for one property and passes it to ProcessValue. A null replacement leaves
// the source value as it is, except for a pending charset or BiDiMode.
void TLocFormProcessor::UpdateProperty(const UnicodeString& ObjName,
                                       const UnicodeString& PropName) {
    TLocValue* replacement = nullptr;
    TLocProperty* prop = FFormItem->FindProperty(ObjName, PropName);
    if (prop && !prop->GetAttribute(LOC_ATTR_UNTRANSLATABLE) && LangIndex >= 0 &&
        LangIndex < prop->Values().Count()) {
        TLocValue* column = prop->Values().Items(LangIndex);
        // An empty string in the language column counts as no translation, so the source text
        // stays. Otherwise an untranslated entry gives the main value, unless ShowUntranslatedAsIs
        // asks for the column as it stands.
        if (!(prop->PropertyType() == ptString && column->AsAnsiString().empty()))
            replacement =
                prop->IsTranslated(LangIndex) || ShowUntranslatedAsIs ? column : prop->MainValue();
    }
    if (!replacement) {
        if (ProcessBiDiMode && vprocs::CPos(u".BiDiMode", PropName) > 0) {
            if (FLangIsMiddleEast)
                FBiDiModeValue = u"bdRightToLeft";
            // Noted for every language: the form has the property, so ProcessObjectContent must
            // not add a second one.
            FBiDiModeUpdated = true;
        } else if (ProcessCharset && vprocs::CPos(u".Charset", PropName) > 0) {
            TLocComponent* comp = FFormItem->FindComponent(ObjName);
            if (comp && !(comp->Attributes() & CompAttrIgnoreCharset))
                FCharsetValue = FLangCharsetValue;
        }
    }
    ProcessValue(ObjName, PropName, replacement);
    // The pending values apply to one property only. Left set, they would replace the next
    // identifier in the form, whatever its property.
    FCharsetValue.clear();
    FBiDiModeValue.clear();
}

void TLocFormProcessor::ProcessValue(const UnicodeString& ObjName, const UnicodeString& PropName,
                                     TLocValue* Value) {
    // The value starts with its type byte. WriteReplacement copies the source up to here and then
    // writes a complete new value, type included.
    const size_t start = FReader->Position();
    {
        // A second cursor looks at the type byte without moving the reader, so that an unknown
        // type is reported with the object and property name.
        rtl::TByteCursor peek(FSource, vcl::RaiseFormTruncated);
        peek.Seek(start);
        if (!peek.AtEnd()) {
            uint8_t code = peek.PeekU8("value");
            if (code > vcl::MaxValueType)
                throw rtl::EReadError(
                    Format(SReadPropertyError, {ObjName, u".", PropName, int(code)}));
        }
    }
    const TValueType type = FReader->ReadValueType();
    FLastValueType = type;
    switch (type) {
    case vcl::vaList: {
        vcl::TFormNestingGuard nesting(*FReader);
        // List items come back through this method, and an index of -1 means that no list is open.
        // Only the outermost list resets and closes the shared state. The list ("a", "b") ends as
        // ptStringList, while ("a", 1) ends as ptList. An empty list counts as a string list with
        // no lines.
        const bool outer = FListItemIndex == -1;
        if (outer) {
            FListItemIndex = 0;
            FStrings->Clear();
            FListHasNonString = false;
        }
        while (!FReader->EndOfList()) {
            ProcessValue(ObjName, PropName, Value);
            if (IsStringType(TValueType(FLastValueType)))
                FStrings->Add(FWideStrValue);
            else
                FListHasNonString = true;
            ++FListItemIndex;
        }
        FReader->ReadListEnd();
        if (outer) {
            FPropType = FListHasNonString ? ptList : ptStringList;
            FListItemIndex = -1;
        }
        // The items have overwritten the type, and an enclosing list must see this value as a list
        // and not as its last item.
        FLastValueType = vcl::vaList;
        return;
    }
    case vcl::vaCollection:
        ProcessCollection(ObjName, PropName);
        return;
    default:
        break;
    }

    TFormValue v = FReader->ReadValueBody(type);
    switch (type) {
    case vcl::vaInt8:
    case vcl::vaInt16:
    case vcl::vaInt32:
        FIntValue = int32_t(v.Int);
        FPropType = ptInteger;
        break;
    case vcl::vaInt64:
        FBigIntValue = v.Int;
        FPropType = ptBigInt;
        break;
    case vcl::vaExtended:
    case vcl::vaSingle:
    case vcl::vaCurrency:
    case vcl::vaDouble:
        FFloatValue = double(v.AsFloat());
        FPropType = ptFloat;
        break;
    case vcl::vaString:
    case vcl::vaLString:
        // The bytes are kept beside the converted text, because StoreCurrentValue falls back on
        // them when the conversion gives an empty text.
        FAnsiStrValue = v.Bytes;
        FWideStrValue = vprocs::StrToWideByCodePage(v.Bytes, 0);
        FPropType = ptString;
        break;
    case vcl::vaWString:
    case vcl::vaUTF8String:
        // Bytes of an earlier string would otherwise be examined by SkipAsBlank as if they
        // belonged to this one.
        FAnsiStrValue.clear();
        FWideStrValue = v.AsText();
        FPropType = ptString;
        break;
    case vcl::vaBinary:
        FDataValue = v.Data;
        FPropType = ptBinary;
        break;
    case vcl::vaSet: {
        // Set elements are joined without spaces, as in "akLeft,akTop".
        UnicodeString joined;
        for (size_t i = 0; i < v.Elements.size(); ++i)
            joined += (i ? u"," : u"") + NameText(v.Elements[i]);
        FWideStrValue = joined;
        FPropType = ptSet;
        break;
    }
    case vcl::vaDate:
        break;
    case vcl::vaIdent:
        FWideStrValue = NameText(v.Bytes);
        FPropType = ptEnumValue;
        break;
    default:
        FPropType = ptEnumValue;
        break; // booleans, nil, null
    }
    // Has to follow the reading of the body, since the reader's position now marks the end of the
    // old value.
    if (Updating)
        WriteReplacement(type, start, Value);
}

void TLocFormProcessor::WriteReplacement(TValueType type, size_t ValueStart, TLocValue* Value) {
    // Copies the untouched source before the value, writes the new value and moves on past the old
    // one. With 100 bytes done and an old value at 120 to 124, bytes 100 to 119 are copied and
    // copying resumes at 125.
    auto replaceWith = [&](const TFormValue& v) {
        OvertakeSourceEx(ValueStart);
        FWriter->WriteValue(v);
        FLastProcPos = FReader->Position();
    };
    if (type == vcl::vaIdent) {
        // Identifiers are replaced only by a pending charset or BiDiMode, never by Value.
        // "EASTEUROPE_CHARSET" is written as an identifier, a charset held as digits as an
        // integer.
        const UnicodeString& pending = !FCharsetValue.empty() ? FCharsetValue : FBiDiModeValue;
        if (pending.empty())
            return;
        replaceWith(AllDigits(pending) ? TFormValue::Integer(rtl::StrToInt(pending))
                                       : TFormValue::Ident(NameBytes(pending)));
        return;
    }
    if (!Value)
        return;
    const bool inList = FListItemIndex >= 0;
    // Inside a list only a string-list translation has items to give.
    if (inList && Value->ValueType() != ptStringList)
        return;
    switch (type) {
    case vcl::vaInt8:
    case vcl::vaInt16:
    case vcl::vaInt32:
        replaceWith(TFormValue::Integer(Value->AsInteger()));
        break;
    case vcl::vaInt64:
        replaceWith(TFormValue::IntegerOf(vcl::vaInt64, Value->AsBigInt()));
        break;
    case vcl::vaExtended:
        replaceWith(TFormValue::Extended(Value->AsFloat()));
        break;
    case vcl::vaSingle: {
        // A translation the stored type cannot hold leaves the original value in place.
        const double v = Value->AsFloat();
        // The finite value 1e39 exceeds the largest float, about 3.4e38, and is refused. Infinity
        // and NaN exist as floats and may pass.
        if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max())
            return;
        replaceWith(TFormValue::Single(float(v)));
        break;
    }
    case vcl::vaDouble:
        replaceWith(TFormValue::Double(Value->AsFloat()));
        break;
    case vcl::vaCurrency: {
        // Currency is stored as an integer in units of 1/10000, so 12.34 becomes 123400. The limit
        // lies just below the largest 64-bit integer. The negated comparison turns away NaN as
        // well, which must not reach llround.
        const double scaled = Value->AsFloat() * 10000;
        if (!(std::fabs(scaled) < 9.2e18))
            return;
        replaceWith(TFormValue::Currency(int64_t(std::llround(scaled))));
        break;
    }
    case vcl::vaString:
    case vcl::vaLString:
    case vcl::vaWString:
    case vcl::vaUTF8String: {
        UnicodeString text;
        if (inList) {
            rtl::TStrings& lines = Value->AsStrings();
            // A translation with fewer lines than the source leaves the remaining items in the
            // source language. Lines beyond the source list have no item to replace and are not
            // written.
            if (FListItemIndex >= lines.Count())
                return;
            text = lines.Get(FListItemIndex);
        } else {
            text = Value->Value();
        }
        OvertakeSourceEx(ValueStart);
        WriteStringValue(text, type == vcl::vaWString || type == vcl::vaUTF8String);
        FLastProcPos = FReader->Position();
        break;
    }
    default:
        break;
    }
}

// A value that was wide in the source stays wide. Other text becomes wide only in a Unicode
// project and if it is not empty; the rest is encoded for LangLocale.
void TLocFormProcessor::WriteStringValue(const UnicodeString& Text, bool Wide) {
    if (Wide || (FUnicodeProject && !Text.empty()))
        FWriter->WriteWideString(Text);
    else
        FWriter->WriteAnsiString(Text, LangLocale);
}

void TLocFormProcessor::ProcessCollection(const UnicodeString& ObjName,
                                          const UnicodeString& PropName) {
    vcl::TFormNestingGuard nesting(*FReader);
    // An item may be preceded by its index; otherwise counting goes on from the item before. After
    // an item numbered 5, one without a number is 6.
    int64_t index = 0;
    while (!FReader->EndOfList()) {
        TValueType t = FReader->NextValue();
        if (t == vcl::vaInt8 || t == vcl::vaInt16 || t == vcl::vaInt32) {
            FReader->ReadValueType();
            index = FReader->ReadIntegerBody(t);
        }
        // The type byte has just been consumed, hence the position minus one in the message.
        if (FReader->ReadValueType() != vcl::vaList)
            throw vcl::EFormStreamError(Format(
                vcl::SFormUnexpectedValue, {u"collection item", int64_t(FReader->Position() - 1)}));
        const UnicodeString itemName =
            vprocs::ConcNames(ObjName, PropName + u"[" + IntToStr(index) + u"]");
        // Properties of an item are not elements of a surrounding list. With the old index left in
        // place, their plain values would be refused by WriteReplacement and their lists would not
        // be seen as outermost.
        const int savedListIndex = FListItemIndex;
        FListItemIndex = -1;
        while (!FReader->EndOfList())
            ProcessProperty(itemName, u"TCollectionItem");
        FListItemIndex = savedListIndex;
        if (Updating) {
            // As for objects, added properties have to go in before the item's end mark is copied.
            OvertakeSource();
            AddSubstitutedProperties(FFormItem->FindComponent(itemName));
        }
        FReader->ReadListEnd();
        ++index;
    }
    FReader->ReadListEnd();
    // CollectProperty recognises a collection by this type, which the item values have
    // overwritten.
    FLastValueType = vcl::vaCollection;
}

// ---- collecting into the storage

bool TLocFormProcessor::SkipAsBlank() const {
    // Decides which values offer nothing to translate: strings that are blank or fail AlphaExists
    // in either form, and string lists without lines. Numbers and other types are never blank. A
    // strong rule bypasses this check in RefreshPropInStorage.
    if (FPropType == ptString) {
        if (rtl::Trim(FWideStrValue).empty() && vprocs::AnsiTrim(FAnsiStrValue).empty())
            return true;
        if (!FWideStrValue.empty() && !vprocs::AlphaExists(std::u16string_view(FWideStrValue)))
            return true;
        if (!FAnsiStrValue.empty() && !vprocs::AlphaExists(std::string_view(FAnsiStrValue)))
            return true;
    } else if (FPropType == ptStringList) {
        return FStrings->Count() == 0;
    }
    return false;
}

void TLocFormProcessor::StoreCurrentValue(TLocItem& Item) {
    // The language may have no column in this item; then nothing is stored.
    if (LangIndex < 0 || LangIndex >= Item.Values().Count())
        return;
    UnicodeString text;
    switch (FPropType) {
    case ptFloat:
        Item.RefreshValue(LangIndex, TLocVariant(FFloatValue), LFVersion);
        break;
    case ptInteger:
        Item.RefreshValue(LangIndex, TLocVariant(FIntValue), LFVersion);
        break;
    case ptBigInt:
        Item.RefreshValue(LangIndex, TLocVariant(FBigIntValue), LFVersion);
        break;
    case ptString:
        text = FWideStrValue;
        Item.RefreshValue(LangIndex,
                          !text.empty() ? TLocVariant(text) : TLocVariant::FromAnsi(FAnsiStrValue),
                          LFVersion);
        break;
    case ptStringList:
        text = FStrings->Text();
        // Text() ends each line with a break, so only the last one is dropped: "a" and "b" are
        // stored as "a\r\nb". An empty last line survives, because no more than one break is
        // removed.
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0)
            text.resize(text.size() - 2);
        Item.RefreshValue(LangIndex, TLocVariant(text), LFVersion);
        break;
    default:
        // Types without a case of their own, such as sets and binary data, are recorded with 0 in
        // place of their content.
        Item.RefreshValue(LangIndex, TLocVariant(int32_t(0)), LFVersion);
        break;
    }
    if (FPropType == ptString || FPropType == ptStringList)
        Item.SetAttribute(LOC_ATTR_UNICODE, !text.empty() || FUnicodeProject);
}

void TLocFormProcessor::RefreshPropInStorage(const UnicodeString& ObjName,
                                             const UnicodeString& PropName, bool StrongRule,
                                             bool IsSubst) {
    if (!StrongRule && SkipAsBlank())
        return;
    TLocProperty* prop = FFormItem->FindProperty(ObjName, PropName);
    if (prop) {
        prop->SetPropertyType(FPropType);
        // The real property wins over a substitution.
        if (IsSubst && !prop->GetAttribute(LOC_ATTR_SUBSTITUTED) && prop->Used())
            return;
    } else {
        // Only the first language creates properties. A further language adds values to existing
        // ones, so the first one has to be loaded before it.
        if (LangIndex != 0)
            return;
        // The counter holds the last ID given out, so it must not be below the highest property ID
        // in use when loading starts.
        ++MaxPropID;
        prop = FFormItem->AddProperty(MaxPropID, ObjName, PropName, FPropType);
    }
    prop->SetAttribute(LOC_ATTR_SUBSTITUTED, IsSubst);
    if (FMarkOnly) {
        prop->SetUsed(true);
        return;
    }
    StoreCurrentValue(*prop);
}

void TLocFormProcessor::RefreshFRPropInStorage(const UnicodeString& ObjName,
                                               const UnicodeString& PropName) {
    if (SkipAsBlank())
        return;
    // Both memo properties lead to the same item name, so a report object has one text entry
    // whichever of them the form contains.
    const UnicodeString name = ObjName + u".Text";
    TLocExtItem* item = FFastReportGroup->ExtItems().FindByName(name);
    if (!item) {
        if (LangIndex != 0)
            return;
        // A memo is an external item: its ID comes from the external-item counter, never
        // below an ID the storage holds, so it cannot collide with another external item, use
        // up a property ID or take again the ID of a deleted item.
        const int highest = std::max(MaxExtItemID, LocStorage->MaxExtItemID());
        // Checked before adding 1, which would overflow a signed integer.
        if (highest == INT_MAX)
            throw ELocStorageError(SNoFreeItemID);
        MaxExtItemID = highest + 1;
        item = FFastReportGroup->AddItem(MaxExtItemID, name, FPropType);
    }
    if (FMarkOnly) {
        item->SetUsed(true);
        return;
    }
    StoreCurrentValue(*item);
}

// ---- updating helpers

void TLocFormProcessor::AddSubstitutedProperties(TLocComponent* Component) {
    // Objects without an entry in the storage have nothing to add.
    if (!Component || !FWriter)
        return;
    TLocPropertyList& props = Component->Properties();
    for (int i = 0; i < props.Count(); ++i) {
        TLocProperty* p = props.Items(i);
        if (!p->GetAttribute(LOC_ATTR_SUBSTITUTED))
            continue;
        if (LangIndex < 0 || LangIndex >= p->Values().Count())
            continue;
        TLocValue* v = p->IsTranslated(LangIndex) || ShowUntranslatedAsIs
                           ? p->Values().Items(LangIndex)
                           : p->MainValue();
        // Each case writes the name itself, right before its value. Writing it ahead of the switch
        // would leave a name without a value for the types that are not written.
        const AnsiString name = NameBytes(p->Name());
        switch (p->PropertyType()) {
        case ptFloat:
            FWriter->WritePropName(name);
            FWriter->WriteValue(TFormValue::Extended(v->AsFloat()));
            break;
        case ptInteger:
            FWriter->WritePropName(name);
            FWriter->WriteInteger(v->AsInteger());
            break;
        case ptBigInt:
            FWriter->WritePropName(name);
            FWriter->WriteValue(TFormValue::IntegerOf(vcl::vaInt64, v->AsBigInt()));
            break;
        case ptString:
            FWriter->WritePropName(name);
            // There is no source value whose string type could be followed, so the project setting
            // alone decides.
            WriteStringValue(v->Value(), false);
            break;
        case ptStringList: {
            FWriter->WritePropName(name);
            FWriter->WriteU8(vcl::vaList);
            rtl::TStrings& lines = v->AsStrings();
            for (int k = 0; k < lines.Count(); ++k)
                WriteStringValue(lines.Get(k), false);
            FWriter->WriteListEnd();
            break;
        }
        case ptEnumValue:
            FWriter->WritePropName(name);
            FWriter->WriteIdent(NameBytes(v->Value()));
            break;
        default:
            break; // lists of other values, binary data and sets are not written
        }
    }
}

void TLocFormProcessor::OvertakeSourceEx(size_t Pos) {
    // Does nothing while collecting, when there is no writer, or when this part of the source has
    // been dealt with. That makes repeated calls for one position harmless.
    if (!FWriter || Pos <= FLastProcPos)
        return;
    rtl::TByteCursor src(FSource, vcl::RaiseFormTruncated);
    src.Seek(FLastProcPos);
    while (src.Pos() < Pos) {
        // The last piece is cut to what remains: with a buffer of 4096, a gap of 10000 bytes is
        // copied as 4096, 4096 and 1808.
        size_t n = std::min(FBufferSize, Pos - src.Pos());
        FWriter->WriteRaw(src.Bytes(n), n);
    }
    FLastProcPos = Pos;
}

void TLocFormProcessor::OvertakeSource() {
    OvertakeSourceEx(FReader->Position());
}

// ---- rules

std::vector<TLocFormProcessor::TRule> TLocFormProcessor::Rules() const {
    // The lines are parsed anew on each call, so changes to the rule list take effect at once. The
    // first character is always taken as the kind: "-TLabel" gives the kind "-" and the pattern
    // "TLabel". A line written without a kind would lose its first letter.
    std::vector<TRule> rules;
    for (int i = 0; i < FPropRules->Count(); ++i) {
        UnicodeString line = rtl::Trim(FPropRules->Get(i));
        if (line.empty())
            continue;
        rules.push_back({line[0], line.substr(1)});
    }
    return rules;
}

// A matching "-" rule refuses the property wherever it stands in the list, which is why the loop
// goes on after a match. Among the other rules the first match counts, and StrongRule tells
// whether that one was a "*" rule.
bool TLocFormProcessor::SatisfyRules(const UnicodeString& ObjTypeName, const UnicodeString& ObjName,
                                     const UnicodeString& PropName, bool& StrongRule) {
    StrongRule = false;
    if (vprocs::CPos(u".charset", PropName) > 0 || rtl::SameText(PropName, u"color"))
        return false;
    const UnicodeString full = ObjName + u"." + PropName;
    const UnicodeString form = FFormName + u".";
    bool matched = false;
    for (const TRule& r : Rules()) {
        const UnicodeString& p = r.Pattern;
        if (r.Kind == u'-') {
            // An exclusion may name just a class, which then covers all properties of its objects.
            // Through FMainObjTypeName it also reaches the collection items inside them.
            if (SameName(p, ObjTypeName) || SameName(p, FMainObjTypeName) ||
                Fits(p, TypePath(full, ObjTypeName)) || Fits(p, TypePath(full, FMainObjTypeName)) ||
                Fits(p, full) || Fits(p, u"." + PropName) ||
                Fits(p, form + ObjName + u"." + PropName) || Fits(p, form + ObjTypeName) ||
                Fits(p, form + ObjTypeName + u"." + PropName)) {
                StrongRule = false;
                return false;
            }
        } else if (!matched) {
            if (Fits(p, u"." + PropName) || Fits(p, ObjTypeName + u"." + PropName) ||
                Fits(p, ObjName + u"." + PropName) || Fits(p, form + ObjName + u"." + PropName) ||
                Fits(p, form + ObjTypeName) || Fits(p, form + ObjTypeName + u"." + PropName) ||
                Fits(p, form + PropName)) {
                matched = true;
                StrongRule = r.Kind == u'*';
            }
        }
    }
    return matched;
}

// Looks for "-" rules that shut out an object as a whole, by class or by name. Rules for single
// properties are left to SatisfyRules.
bool TLocFormProcessor::IsDisabledObject(const UnicodeString& ObjName,
                                         const UnicodeString& ObjTypeName) const {
    const UnicodeString form = FFormName + u".";
    for (const TRule& r : Rules()) {
        if (r.Kind != u'-')
            continue;
        const UnicodeString& p = r.Pattern;
        if (SameName(p, ObjTypeName) || SameName(p, FMainObjTypeName) || Fits(p, ObjName) ||
            Fits(p, form + ObjTypeName) || Fits(p, form + ObjName))
            return true;
    }
    return false;
}

// Looks for "-" rules aimed at the font charset, such as "-TMemo.Font.Charset". CollectProperty
// turns a match into a component flag, since the rules are not consulted during an update.
bool TLocFormProcessor::ShouldIgnoreCharset(const UnicodeString& ObjName,
                                            const UnicodeString& ObjTypeName) const {
    const UnicodeString suffix = u".Font.Charset";
    const UnicodeString form = FFormName + u".";
    for (const TRule& r : Rules()) {
        if (r.Kind != u'-')
            continue;
        const UnicodeString& p = r.Pattern;
        if (SameName(p, ObjTypeName + suffix) || SameName(p, FMainObjTypeName + suffix) ||
            Fits(p, ObjName + suffix) || Fits(p, form + ObjTypeName + suffix) ||
            Fits(p, form + ObjName + suffix))
            return true;
    }
    return false;
}

// A line has the form "Class\Name1,Name2:Property-Substitute", where the part from the backslash
// to the colon is optional and lists objects to leave out. With "TLabel\Label1:Caption-Hint", the
// Caption of each TLabel but Label1 is offered as Hint. The first line that fits wins, and
// SubstName is left alone if none does.
bool TLocFormProcessor::IsSubstProp(const UnicodeString& ObjTypeName, const UnicodeString& ObjName,
                                    UnicodeString& SubstName, const UnicodeString& PropName) const {
    for (int i = 0; i < FSubstProps->Count(); ++i) {
        const UnicodeString line = FSubstProps->Get(i);
        size_t colon = line.find(u':');
        if (colon == UnicodeString::npos)
            continue;
        UnicodeString classPattern = line.substr(0, colon);
        UnicodeString key, subst;
        vprocs::GetNameAndValueSep(u"-", line.substr(colon + 1), key, subst);
        key = rtl::Trim(key);
        subst = rtl::Trim(subst);
        bool excluded = false;
        size_t slash = classPattern.find(u'\\');
        if (slash != UnicodeString::npos) {
            rtl::TStringList names;
            UnicodeString rest = classPattern.substr(slash + 1);
            classPattern = classPattern.substr(0, slash);
            size_t from = 0;
            for (;;) {
                size_t comma = rest.find(u',', from);
                // At the last name comma is npos, and substr limits the oversized count to the end
                // of the text.
                UnicodeString name = rtl::Trim(rest.substr(from, comma - from));
                if (SameName(name, ObjName))
                    excluded = true;
                if (comma == UnicodeString::npos)
                    break;
                from = comma + 1;
            }
        }
        classPattern = rtl::Trim(classPattern);
        // An empty class pattern fits every class. The second form lets a pattern reach collection
        // items: "Grid1.Columns[0]" in a TDBGrid is tested as "TDBGrid.Columns[0]".
        bool classFits = classPattern.empty() || Fits(classPattern, ObjTypeName) ||
                         Fits(classPattern, TypePath(ObjName, FMainObjTypeName));
        if (classFits && rtl::SameText(PropName, key) && !excluded) {
            SubstName = subst;
            return true;
        }
    }
    return false;
}

} // namespace idiomatix
