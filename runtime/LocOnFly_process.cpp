// The second half of the on-the-fly switcher: assigning the stored translations to live forms,
// frames and data modules through their property tables, the look-ups of single translations
// and the resource-string routines.
#include <algorithm>
#include <vector>

#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "runtime/LocConst.h"
#include "runtime/LocOnFly.h"
#include "runtime/LocUtils.h"
#include "vprocs/VLocales.h"

namespace idiomatix {

namespace {

// Item attribute bit: the item is not translated.
constexpr int AttrUntranslatable = 8;

// The classes at which the chain of frame and form ancestors stops.
constexpr const char16_t* ChainStops[] = {u"TForm",        u"TCustomForm",          u"TDataModule",
                                          u"TCustomFrame", u"TScrollingWinControl", u"TObject"};

// The match is on the exact, case-sensitive class name, so a descendant of one of these classes
// does not stop the chain.
bool IsChainStop(const vcl::TClassInfo& cls) {
    return std::any_of(std::begin(ChainStops), std::end(ChainStops),
                       [&](const char16_t* n) { return cls.Name() == n; });
}

// A class's form item is named by the class name without its first character.
UnicodeString FormItemName(const UnicodeString& className) {
    // An empty name has no second character to start from and is returned as it is. Longer names
    // are cut to MaxFormItemName characters: TMainForm is looked up as MainForm.
    return className.empty() ? className : className.substr(1, MaxFormItemName);
}

// Digits only, or -1.
int ParseIndex(std::u16string_view text) {
    // Nine digits at most keep the value inside a 32-bit int, since 999999999 is below 2147483647.
    // A longer text is refused instead of overflowing.
    if (text.empty() || text.size() > 9)
        return -1;
    int n = 0;
    for (char16_t ch : text) {
        if (ch < u'0' || ch > u'9')
            return -1;
        n = n * 10 + (ch - u'0');
    }
    return n;
}

// Searches depth first and tests a child before its descendants. With equal names, a component
// nested in an earlier child therefore wins over a later sibling.
vcl::TComponent* DeepFindComponent(vcl::TComponent* c, const UnicodeString& name) {
    for (int i = 0; i < c->ComponentCount(); ++i) {
        vcl::TComponent* child = c->Components(i);
        if (rtl::SameText(child->Name(), name))
            return child;
        if (vcl::TComponent* found = DeepFindComponent(child, name))
            return found;
    }
    return nullptr;
}

// Enumeration values outside the type's names are refused before they reach the object.
bool OrdinalFits(const vcl::TPropInfo& prop, int64_t value) {
    // Only enumerations with known names can be checked here. Other kinds pass, and so does an
    // enumeration without type data.
    if (prop.Kind != vcl::tkEnumeration || !prop.EnumType)
        return true;
    // With three names the values 0 to 2 are accepted, while 3 and -1 are refused.
    return value >= 0 && value < int64_t(prop.EnumType->Names.size());
}

} // namespace

// ---- finding objects

bool ObjIs(const rtl::TObject* object, const UnicodeString& className) {
    // Works by class name along the ancestors, so the caller needs no declaration of the class. A
    // null object matches nothing.
    const vcl::TClassInfo* cls = object ? vcl::ClassInfoOf(object) : nullptr;
    return cls && cls->InheritsFromName(className);
}

bool IsCollection(const rtl::TObject* object) {
    return dynamic_cast<const vcl::TCollection*>(object) != nullptr;
}

// Tries three sources in a fixed order: what FindComponent returns, then a component at any depth,
// then a class property of the component itself. A component thus hides a property of the same
// name.
rtl::TObject* InternalFindObject(vcl::TComponent* c, const UnicodeString& name) {
    if (!c)
        return nullptr;
    if (vcl::TComponent* found = c->FindComponent(name))
        return found;
    if (vcl::TComponent* found = DeepFindComponent(c, name))
        return found;
    const vcl::TPropInfo* prop = vcl::GetPropInfo(c, name);
    if (prop && prop->Kind == vcl::tkClass && prop->GetObj)
        return prop->GetObj(*c);
    return nullptr;
}

namespace {
// InternalFindObject for an object that may not be a component: only its class properties.
rtl::TObject* FindIn(rtl::TObject* object, const UnicodeString& name) {
    // The cast also yields null for a null object, which then falls through to the null result
    // below.
    if (auto* c = dynamic_cast<vcl::TComponent*>(object))
        return InternalFindObject(c, name);
    const vcl::TPropInfo* prop = object ? vcl::GetPropInfo(object, name) : nullptr;
    if (prop && prop->Kind == vcl::tkClass && prop->GetObj)
        return prop->GetObj(*object);
    return nullptr;
}

// Walks a dotted path as far as objects can be found and returns the deepest one, with the
// unresolved tail in rest. For A.B.C where B exists but has no C, the result is B and rest is C.
// If B is missing too, the result is A and rest is B.C. Null comes back only when the first name
// is not found.
rtl::TObject* FindByPath(rtl::TObject* object, const UnicodeString& path, UnicodeString& rest) {
    rest.clear();
    const size_t dot = path.find(u'.');
    if (dot == UnicodeString::npos)
        return FindIn(object, path);
    rtl::TObject* first = FindIn(object, path.substr(0, dot));
    if (!first)
        return nullptr;
    UnicodeString subRest;
    // A null result means that not even the next name was found. A non-null one has already set
    // its own, shorter tail, which must be passed up unchanged.
    if (rtl::TObject* sub = FindByPath(first, path.substr(dot + 1), subRest)) {
        rest = subRest;
        return sub;
    }
    rest = path.substr(dot + 1);
    return first;
}
} // namespace

// The caller must treat rest as a property path on the returned object, as ProcessFormItem does
// when it passes it on as the prefix.
rtl::TObject* GlobalFindObject(vcl::TComponent* c, const UnicodeString& path, UnicodeString& rest) {
    return FindByPath(c, path, rest);
}

// Splits off the first bracketed index. Columns[2].Items[0] gives Columns, 2 and Items[0], the dot
// after the bracket being dropped. Without a complete pair of brackets the whole name becomes
// propName, index is -1 and rest is empty. An index that is not a plain number gives -1 as well.
void DecodeCollectionSubName(const UnicodeString& name, UnicodeString& propName, int& index,
                             UnicodeString& rest) {
    const size_t open = name.find(u'[');
    const size_t close = open == UnicodeString::npos ? open : name.find(u']', open);
    if (close == UnicodeString::npos) {
        propName = name;
        index = -1;
        rest.clear();
        return;
    }
    propName = name.substr(0, open);
    index = ParseIndex(std::u16string_view(name).substr(open + 1, close - open - 1));
    rest = name.substr(close + 1);
    if (!rest.empty() && rest[0] == u'.')
        rest.erase(0, 1);
}

// Separates the object that holds the collection from the property naming it, at the last dot
// before the first bracket. ListView.Columns[2] gives ListView, Columns and 2. Without such a dot
// the whole head is the object path and propName stays empty.
void DecodeCollectionName(const UnicodeString& name, UnicodeString& objPath,
                          UnicodeString& propName, int& index, UnicodeString& rest) {
    UnicodeString head;
    DecodeCollectionSubName(name, head, index, rest);
    const size_t dot = head.rfind(u'.');
    if (dot == UnicodeString::npos) {
        objPath = head;
        propName.clear();
    } else {
        objPath = head.substr(0, dot);
        propName = head.substr(dot + 1);
    }
}

// ---- assigning

void TVIdiomatixOnFly::DoFormProcessStart(vcl::TComponent* form) {
    if (OnFormProcessStart)
        OnFormProcessStart(this, form);
}

// The result starts as false, so without a handler, or with one that leaves the flag alone, the
// ordinary assignment goes on.
bool TVIdiomatixOnFly::DoCustomObjectProcessing(rtl::TObject* object, const UnicodeString& path,
                                                TLocValue* value) {
    bool processed = false;
    if (OnCustomObjectProcessing)
        OnCustomObjectProcessing(object, path, value, processed);
    return processed;
}

rtl::TObject* TVIdiomatixOnFly::DoCustomColItemProcessing(rtl::TObject* object,
                                                          const UnicodeString& propName,
                                                          int index) {
    rtl::TObject* result = nullptr;
    if (OnCustomColItemProcessing)
        OnCustomColItemProcessing(object, propName, index, result);
    return result;
}

// Asks the two handlers in turn. The second one is called only when the first supplied no object,
// and null means that neither knows the item.
rtl::TObject* TVIdiomatixOnFly::GetCustomColItem(rtl::TObject* object,
                                                 const UnicodeString& propName, int index) {
    rtl::TObject* result = DoCustomColItemProcessing(object, propName, index);
    if (!result && OnSpecialProcessing)
        OnSpecialProcessing(object, propName, index, result);
    return result;
}

// Handles the cases that ordinary property assignment cannot express. A true result ends the work
// on this value, even when nothing was assigned, and false lets ProcessProperty go on.
bool TVIdiomatixOnFly::CustomProcessing(rtl::TObject* object, const UnicodeString& path,
                                        TLocValue* value) {
    if (rtl::SameText(path, u"Strings") &&
        (ObjIs(object, u"TStrings") || ObjIs(object, u"TElWideStrings") ||
         ObjIs(object, u"TTntStrings"))) {
        // The stored value is one text with line breaks. It is split in a temporary list first, so
        // the live list receives its lines in a single Assign.
        if (auto* strings = dynamic_cast<rtl::TStrings*>(object)) {
            rtl::TStringList lines;
            lines.SetText(value->Value());
            strings->Assign(lines);
        }
        return true;
    }
    // The name must be exactly this class; a descendant takes the ordinary route.
    const vcl::TClassInfo* cls = vcl::ClassInfoOf(object);
    if (cls && cls->Name() == u"TTabbedNotebook") {
        const vcl::TPropInfo* pagesProp = vcl::GetPropInfo(object, u"Pages");
        auto* pages = pagesProp && pagesProp->Kind == vcl::tkClass
                          ? dynamic_cast<rtl::TStrings*>(vcl::GetObjectProp(object, pagesProp))
                          : nullptr;
        // The part before the dot carries the page number from its ninth character on, counted
        // from 1, while the list counts from 0: a 3 there gives index 2. Eight characters or fewer
        // give -1, and a path without a dot means the first page.
        const size_t dot = path.find(u'.');
        int page = 0;
        if (dot != UnicodeString::npos) {
            const std::u16string_view head = std::u16string_view(path).substr(0, dot);
            page = head.size() > 8 ? ParseIndex(head.substr(8)) - 1 : -1;
        }
        // A page number that is no number names no page: the value is left out.
        if (!pages || page < 0)
            return true;
        // An index inside the list replaces that entry. Anything at or past the end is appended as
        // a new entry.
        if (page < pages->Count())
            pages->SetStrings(page, value->Value());
        else
            pages->Add(value->Value());
        return true;
    }
    return DoCustomObjectProcessing(object, path, value);
}

// Follows a dotted path one name per call until a simple property is reached. Font.Name first
// fetches the Font object, then calls itself with Name on it. CustomProcessing gets its chance at
// every level, and a null object on the way ends the walk quietly.
void TVIdiomatixOnFly::ProcessProperty(rtl::TObject* object, const UnicodeString& path,
                                       TLocValue* value) {
    if (!object || value->GetAttribute(AttrUntranslatable))
        return;
    if (CustomProcessing(object, path, value))
        return;
    const size_t dot = path.find(u'.');
    // When there is no dot, the length is npos and the whole path is taken as the name.
    const UnicodeString name = path.substr(0, dot);
    const vcl::TPropInfo* prop = vcl::GetPropInfo(object, name);
    // A read-only class property is still let through, because only the properties inside its
    // object are written and the reference itself is never replaced.
    if (!prop || (prop->IsReadOnly() && prop->Kind != vcl::tkClass))
        return;
    try {
        switch (prop->Kind) {
        case vcl::tkInteger:
        case vcl::tkEnumeration: {
            const int64_t v = value->AsInteger();
            // An ordinal outside the enumeration is dropped silently, so the property keeps its
            // present value.
            if (OrdinalFits(*prop, v))
                vcl::SetOrdProp(object, prop, v);
            break;
        }
        case vcl::tkUString:
            vcl::SetStrProp(object, prop, value->Value());
            break;
        case vcl::tkClass:
            // A path that ends at a class property has nothing to assign, because a text cannot
            // replace an object.
            if (dot != UnicodeString::npos)
                ProcessProperty(vcl::GetObjectProp(object, prop), path.substr(dot + 1), value);
            break;
        default:
            break;
        }
    } catch (const vcl::EPropertyError&) {
        // a value the property cannot hold is left out; the others are still assigned
    }
}

// Assigns the properties of one stored item to one live object. The prefix is the part of the
// item's name that no object could be found for, and it goes in front of each property name to
// make a full path.
void TVIdiomatixOnFly::ProcessObject(TLocComponent* item, rtl::TObject* object,
                                     const UnicodeString& prefix) {
    for (int i = 0; i < item->Properties().Count(); ++i) {
        TLocProperty* p = item->Properties().Items(i);
        if (p->GetAttribute(AttrUntranslatable))
            continue;
        const UnicodeString path = prefix.empty() ? p->Name() : prefix + u"." + p->Name();
        TLocValue* value = p->CurLangValue();
        // Differing version numbers mean that the translation does not belong to the present main
        // text. The main text is then shown, unless ShowUntranslatedAsIs asks for the stored value
        // anyway.
        if (value->ValueVersion() != p->MainValue()->ValueVersion() && !ShowUntranslatedAsIs)
            value = p->MainValue();
        ProcessProperty(object, path, value);
    }
}

// Resolves a name with brackets one index per round. For Grid.Columns[1].Items[0] the first round
// goes from Grid to item 1 of Columns, the second from there to item 0 of Items, whose properties
// are then assigned. A step that finds no object leaves the whole item unassigned.
void TVIdiomatixOnFly::ProcessCollectionItem(vcl::TComponent* c, TLocComponent* item,
                                             const UnicodeString& name) {
    UnicodeString objPath, propName, rest, ignored;
    int index = -1;
    DecodeCollectionName(name, objPath, propName, index, rest);
    rtl::TObject* object = GlobalFindObject(c, objPath, ignored);
    while (object) {
        const vcl::TPropInfo* prop = vcl::GetPropInfo(object, propName);
        // A missing property, or one that is no class property, is left to the handlers, which may
        // know the item by name and index.
        rtl::TObject* value = prop && prop->Kind == vcl::tkClass
                                  ? vcl::GetObjectProp(object, prop)
                                  : GetCustomColItem(object, propName, index);
        if (auto* collection = dynamic_cast<vcl::TCollection*>(value)) {
            // The live collection may be shorter than the stored one, and -1 stands for a missing
            // or unreadable index. Either way there is no item to translate.
            if (index < 0 || index >= collection->Count())
                return;
            object = collection->Items(index);
        } else {
            // The property holds an object that is no collection, so the handlers are asked to
            // pick the item out of it.
            object = value ? GetCustomColItem(value, propName, index) : nullptr;
        }
        // An empty rest means that the object just reached is the one named by the full path.
        if (!object || rest.empty())
            break;
        // rest is both the text to parse and an output, so a temporary copy is parsed that the
        // assignments cannot change.
        DecodeCollectionSubName(UnicodeString(rest), propName, index, rest);
    }
    if (object)
        ProcessObject(item, object, {});
}

// Applies one stored form item to a live container. Owned frames come first with the values of
// their own classes, so what the container's item says about the same frame is assigned later and
// wins.
void TVIdiomatixOnFly::ProcessFormItem(vcl::TComponent* c, TLocForm* item, TLocStorage* storage) {
    for (int i = 0; i < c->ComponentCount(); ++i)
        if (auto* frame = dynamic_cast<vcl::TCustomFrame*>(c->Components(i)))
            InternalProcessFrames(frame, storage);
    // Fires once for each item applied, so a form with stored ancestor items raises it several
    // times, each time before that item's values are assigned.
    DoFormProcessStart(c);
    ProcessObject(item, c, {});
    for (int i = 0; i < item->Components().Count(); ++i) {
        TLocComponent* comp = item->Components().Items(i);
        // Brackets mark an item inside a collection, which GlobalFindObject cannot resolve because
        // it splits at dots only.
        if (comp->Name().find(u'[') != UnicodeString::npos) {
            ProcessCollectionItem(c, comp, comp->Name());
            continue;
        }
        UnicodeString rest;
        if (rtl::TObject* object = GlobalFindObject(c, comp->Name(), rest))
            ProcessObject(comp, object, rest);
    }
}

// Affects forms only, and only when ProcessBiDiMode is set. The direction is set both ways, so
// leaving a right-to-left language turns the form back.
void TVIdiomatixOnFly::ApplyBiDiMode(vcl::TComponent* c) {
    auto* form = dynamic_cast<vcl::TCustomForm*>(c);
    if (!form || !ProcessBiDiMode)
        return;
    form->SetBiDiMode(vprocs::IsMiddleEast(CurrentLocale) ? vcl::bdRightToLeft
                                                          : vcl::bdLeftToRight);
}

// Applies the item of the container's own class; a null storage stands for the switcher's own. The
// reading direction is set even when no item is stored for the class.
void TVIdiomatixOnFly::InternalProcessContainer(vcl::TComponent* c, TLocStorage* storage) {
    if (!storage)
        storage = locStorage_.get();
    if (TLocForm* item = storage->Forms().FindByName(FormItemName(c->ClassName())))
        ProcessFormItem(c, item, storage);
    ApplyBiDiMode(c);
}

// Applies the items of ancestor classes, then descends into everything owned or shown inside.
// Frames include their own class in the chain, whereas other components start at the parent,
// because InternalProcessContainer applies a form's own class afterwards.
void TVIdiomatixOnFly::InternalProcessFrames(vcl::TComponent* c, TLocStorage* storage) {
    if (!storage)
        storage = locStorage_.get();
    std::vector<const vcl::TClassInfo*> chain;
    const vcl::TClassInfo* cls = &c->ClassType();
    if (!dynamic_cast<vcl::TCustomFrame*>(c))
        cls = cls->Parent();
    for (; cls && !IsChainStop(*cls); cls = cls->Parent())
        chain.push_back(cls);
    // The chain was collected from the derived class upwards and is walked backwards here. The
    // base class is assigned first, so a descendant's values replace the inherited ones.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (TLocForm* item = storage->Forms().FindByName(FormItemName((*it)->Name())))
            ProcessFormItem(c, item, storage);
    for (int i = 0; i < c->ComponentCount(); ++i)
        InternalProcessFrames(c->Components(i), storage);
    // Controls can be shown in a parent without being owned by it. Those owned by c were visited
    // in the loop above and are skipped to avoid a second pass.
    if (auto* control = dynamic_cast<vcl::TWinControl*>(c))
        for (int i = 0; i < control->ControlCount(); ++i)
            if (control->Controls(i)->Owner() != c)
                InternalProcessFrames(control->Controls(i), storage);
}

void TVIdiomatixOnFly::ProcessForms(TLocStorage* storage) {
    if (!vcl::Screen)
        return;
    // The forms are gathered before any is processed, since event handlers run during processing
    // and a change to the Screen list would shift the indexes.
    std::vector<vcl::TCustomForm*> forms;
    for (int i = 0; i < vcl::Screen->CustomFormCount(); ++i)
        forms.push_back(vcl::Screen->CustomForms(i));
    for (vcl::TCustomForm* form : forms) {
        // This order matters: ancestor and frame values go in first, so the item of the form's own
        // class has the last word.
        InternalProcessFrames(form, storage);
        InternalProcessContainer(form, storage);
    }
}

void TVIdiomatixOnFly::ProcessDataModules(TLocStorage* storage) {
    if (!vcl::Screen)
        return;
    std::vector<vcl::TDataModule*> modules;
    for (int i = 0; i < vcl::Screen->DataModuleCount(); ++i)
        modules.push_back(vcl::Screen->DataModules(i));
    // Modules get only the item of their own class, without the pass over ancestors and frames
    // that forms get.
    for (vcl::TDataModule* module : modules)
        InternalProcessContainer(module, storage);
}

void TVIdiomatixOnFly::ProcessContainer(vcl::TComponent* c) {
    InternalProcessContainer(c, nullptr);
}

// Runs fn with another language column selected and puts the old one back, on an exception too.
// ProcessObject reads its values through the current column, so nothing else has to be passed
// down.
void TVIdiomatixOnFly::WithColumn(int column, const std::function<void()>& fn) {
    const int saved = locStorage_->CurLangIndex();
    locStorage_->SetCurLangIndex(column);
    try {
        fn();
    } catch (...) {
        locStorage_->SetCurLangIndex(saved);
        throw;
    }
    locStorage_->SetCurLangIndex(saved);
}

namespace {
// The native extension is no language abbreviation, so it must be caught before the look-up by
// abbreviation.
uint32_t LocaleOfExt(const TVIdiomatixOnFly& onFly, const UnicodeString& ext) {
    return TVIdiomatixOnFly::IsNativeExt(ext) ? onFly.NativeLocale() : vprocs::LocaleByAbbr(ext);
}
} // namespace

// Translates one container into the language of ext while the switcher's selected column stays as
// it was afterwards. A negative column from LoadLanguage is reported as an error before anything
// is assigned.
void TVIdiomatixOnFly::ProcessContainerEx(vcl::TComponent* c, const UnicodeString& ext) {
    HandleErrors([&] {
        CheckInitialized();
        const uint32_t locale = LocaleOfExt(*this, ext);
        const int column = LoadLanguage(locale);
        if (column < 0)
            throw ELocOnFlyError(rtl::Format(ErrLanguageNotFound, {vprocs::LocaleEngName(locale)}));
        WithColumn(column, [&] { InternalProcessContainer(c, nullptr); });
    });
}

// The caller names the stored item instead of having it derived from the class. An unknown name
// does nothing, and neither ancestor items nor the reading direction are applied.
void TVIdiomatixOnFly::ProcessRtm(vcl::TComponent* c, const UnicodeString& name) {
    if (TLocForm* item = locStorage_->Forms().FindByName(name))
        ProcessFormItem(c, item, locStorage_.get());
}

void TVIdiomatixOnFly::ProcessRtmEx(vcl::TComponent* c, const UnicodeString& name,
                                    const UnicodeString& ext) {
    HandleErrors([&] {
        CheckInitialized();
        const uint32_t locale = LocaleOfExt(*this, ext);
        const int column = LoadLanguage(locale);
        if (column < 0)
            throw ELocOnFlyError(rtl::Format(ErrLanguageNotFound, {vprocs::LocaleEngName(locale)}));
        WithColumn(column, [&] { ProcessRtm(c, name); });
    });
}

void TVIdiomatixOnFly::ProcessFormEx(TLocStorage* storage, vcl::TComponent* form,
                                     const UnicodeString& ext) {
    HandleErrors([&] {
        CheckInitialized();
        // The native extension or a null storage leaves the form untouched and is no error.
        if (IsNativeExt(ext) || !storage)
            return;
        const uint32_t locale = vprocs::LocaleByAbbr(ext);
        // The look-up takes a 16-bit language ID, which is the low word of the locale.
        const int column = storage->IndexOfLanguage(uint16_t(locale));
        if (column < 0)
            throw ELocOnFlyError(rtl::Format(ErrLanguageNotFound, {vprocs::LocaleEngName(locale)}));
        // WithColumn switches only the switcher's own storage, so the column of this one is saved
        // and restored here, on failure as well.
        const int saved = storage->CurLangIndex();
        storage->SetCurLangIndex(column);
        try {
            InternalProcessFrames(form, storage);
            InternalProcessContainer(form, storage);
        } catch (...) {
            storage->SetCurLangIndex(saved);
            throw;
        }
        storage->SetCurLangIndex(saved);
    });
}

// ---- look-ups

int TVIdiomatixOnFly::LookupColumn(uint32_t locale) {
    CheckInitialized();
    return LoadLanguage(locale);
}

// A missing item gives an empty text, but an item without this column gives its main text. With
// two values, column 2 or -1 therefore returns the main one.
UnicodeString TVIdiomatixOnFly::ValueIn(TLocItem* item, int column) const {
    if (!item)
        return {};
    if (column < 0 || column >= item->Values().Count())
        return item->MainValue()->Value();
    return item->Values().Items(column)->Value();
}

UnicodeString TVIdiomatixOnFly::RSValueByName(uint32_t locale, const UnicodeString& name) {
    UnicodeString result;
    HandleErrors([&] {
        const int column = LookupColumn(locale);
        // The last dot separates the constant from its unit, since unit names may contain dots:
        // A.B.Name is looked up as Name in A.B. Without a dot, the name alone is searched for.
        const size_t dot = name.rfind(u'.');
        TLocConstant* c =
            dot == UnicodeString::npos
                ? locStorage_->FindConstantOnlyByName(name)
                : locStorage_->FindConstant(name.substr(0, dot), name.substr(dot + 1));
        result = ValueIn(c, column);
    });
    return result;
}

UnicodeString TVIdiomatixOnFly::RSValueByID(uint32_t locale, uint32_t id) {
    UnicodeString result;
    HandleErrors([&] {
        const int column = LookupColumn(locale);
        // A larger number must not reach the cast, which would cut 0x10001 down to 1 and return an
        // unrelated string.
        if (id <= 0xFFFF)
            result = ValueIn(locStorage_->FindConstByID(uint16_t(id)), column);
    });
    return result;
}

UnicodeString TVIdiomatixOnFly::RSValue(uint32_t locale, const TResStringRec* rec) {
    // An identifier above 0xFFFF is a pointer to text, as GetWStr shows, so there is no ID to look
    // up.
    if (!rec || rec->Identifier > 0xFFFF)
        return {};
    return RSValueByID(locale, uint32_t(rec->Identifier));
}

UnicodeString TVIdiomatixOnFly::PropValueByName(uint32_t locale, const UnicodeString& formName,
                                                const UnicodeString& propPath) {
    UnicodeString result;
    HandleErrors([&] {
        const int column = LookupColumn(locale);
        UnicodeString comp, prop = propPath;
        // The path does not tell where the component ends and the property begins, so each dot is
        // tried from the left. Panel.Font.Name is tried whole, then as Font.Name of Panel, then as
        // Name of Panel.Font. The first hit wins.
        for (;;) {
            if (TLocProperty* p = locStorage_->FindProperty(formName, comp, prop)) {
                result = ValueIn(p, column);
                return;
            }
            const size_t dot = prop.find(u'.');
            if (dot == UnicodeString::npos)
                return;
            comp = comp.empty() ? prop.substr(0, dot) : comp + u"." + prop.substr(0, dot);
            prop = prop.substr(dot + 1);
        }
    });
    return result;
}

UnicodeString TVIdiomatixOnFly::XSValueByName(uint32_t locale, const UnicodeString& name) {
    UnicodeString result;
    HandleErrors([&] {
        const int column = LookupColumn(locale);
        // Here the first dot separates the group, so the item name may contain further dots: G.a.b
        // is item a.b of group G.
        const size_t dot = name.find(u'.');
        TLocExtItem* x = dot == UnicodeString::npos
                             ? locStorage_->FindExtItemOnlyByName(name)
                             : locStorage_->FindExtItem(name.substr(0, dot), name.substr(dot + 1));
        result = ValueIn(x, column);
    });
    return result;
}

UnicodeString TVIdiomatixOnFly::XSByValue(const UnicodeString& text, uint32_t locale) {
    // The given text is the default result, so an unknown text or a missing language returns it
    // unchanged.
    UnicodeString result = text;
    HandleErrors([&] {
        const int column = LookupColumn(locale);
        TLocExtItem* x = locStorage_->FindExtItemByValue(text);
        if (x && column >= 0)
            result = ValueIn(x, column);
    });
    return result;
}

// Works like XSByValue but searches the resource strings, with the same fallback to the given
// text.
UnicodeString TVIdiomatixOnFly::GetWordTranslation(const UnicodeString& text, uint32_t locale) {
    UnicodeString result = text;
    HandleErrors([&] {
        const int column = LookupColumn(locale);
        TLocConstant* c = locStorage_->FindConstByValue(text);
        if (c && column >= 0)
            result = ValueIn(c, column);
    });
    return result;
}

TLocExtGroup* TVIdiomatixOnFly::GetExtGroupByName(const UnicodeString& name) const {
    return locStorage_->ExtGroups().FindByName(name);
}

// ---- resource strings

UnicodeString GetWStr(const TResStringRec* rec) {
    if (!rec)
        return {};
    // Resource IDs fit in 16 bits. A larger identifier is the address of a zero-terminated text,
    // which is copied without any resource access.
    if (rec->Identifier > 0xFFFF)
        return UnicodeString(reinterpret_cast<const char16_t*>(rec->Identifier));
    HMODULE module = rec->Module ? *rec->Module : nullptr;
    char16_t buffer[ResStringBufferSize];
    const int n = win::LoadString(win::FindResourceHInstance(module), uint32_t(rec->Identifier),
                                  buffer, ResStringBufferSize);
    // LoadString returns the number of characters copied, 0 when the string is missing. The lower
    // bound keeps a negative count from becoming a huge size.
    return UnicodeString(buffer, size_t(std::max(n, 0)));
}

UnicodeString LocWStr(const TResStringRec* rec) {
    // Only records with a real ID can be translated; null and text pointers are left to GetWStr.
    if (!rec || rec->Identifier > 0xFFFF)
        return GetWStr(rec);
    TVIdiomatixOnFly* onFly = IdiomatixOnFly;
    // A resource string the language files do not know keeps the resource's own text.
    if (onFly && onFly->Initialized && onFly->LocStorage().FindConstByID(uint16_t(rec->Identifier)))
        return onFly->GetTranslatedRSByID(uint32_t(rec->Identifier));
    return GetWStr(rec);
}

AnsiString GetStrByWideStr(const UnicodeString& text) {
    // Without a switcher, locale 0 is passed for the conversion.
    return vprocs::WideToStrByLocale(text, IdiomatixOnFly ? IdiomatixOnFly->CurrentLocale : 0);
}

AnsiString GetStr(const TResStringRec* rec) {
    return GetStrByWideStr(GetWStr(rec));
}

AnsiString LocStr(const TResStringRec* rec) {
    return GetStrByWideStr(LocWStr(rec));
}

} // namespace idiomatix
