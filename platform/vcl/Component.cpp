/*
 * Gives objects run-time class records, an ownership tree and access to their properties by name.
 * Each class record points to its parent's, so searches climb from the most derived class upward.
 * ClassInfoOf leads from an object to its record, FindPropPath follows a dotted path to an
 * instance and a property, and the typed getters and setters check the property before they call
 * its accessors. Components hold what they own in components_ and whom to tell of their end in
 * freeNotifies_, and both must stay in step through insertion, removal and destruction. A class
 * must be registered before it can be created by name.
 */
#include "platform/vcl/Component.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/ComponentStream.h"

namespace vcl {

using rtl::Format;
using rtl::SameText;

// The position in the list is the ordinal, so False must stay at 0 and True at 1.
const TEnumInfo BooleanInfo{u"Boolean", {u"False", u"True"}};

// The value is the index into Names. One outside the table gives an empty string instead of an
// error: with BooleanInfo, 1 gives True and 2 gives nothing.
UnicodeString GetEnumName(const TEnumInfo& info, int64_t value) {
    if (value < 0 || uint64_t(value) >= info.Names.size())
        return {};
    return info.Names[size_t(value)];
}

// The inverse of GetEnumName, ignoring case. An unknown name gives -1, which callers must test
// before they use the result as an ordinal or a shift count.
int GetEnumValue(const TEnumInfo& info, std::u16string_view name) {
    for (size_t i = 0; i < info.Names.size(); ++i)
        if (SameText(info.Names[i], name))
            return int(i);
    return -1;
}

// When several entries share a value, the first one in the map supplies the name.
UnicodeString IntToIdent(const TIdentMap& map, int64_t value) {
    for (const TIdentMapEntry& e : map)
        if (e.Value == value)
            return e.Name;
    return {};
}

// On failure value is left as the caller set it, so the result must be tested first.
bool IdentToInt(const TIdentMap& map, std::u16string_view name, int64_t& value) {
    for (const TIdentMapEntry& e : map)
        if (SameText(e.Name, name)) {
            value = e.Value;
            return true;
        }
    return false;
}

// A property is read-only when the setter belonging to its kind is empty; setters of other kinds
// do not count. Kinds without a case here are reported as read-only, so CheckWritable refuses
// them.
bool TPropInfo::IsReadOnly() const {
    switch (Kind) {
    case tkInteger:
    case tkEnumeration:
    case tkSet:
    case tkInt64:
        return !SetOrd;
    case tkUString:
        return !SetStr;
    case tkFloat:
        return !SetFloat;
    case tkClass:
        return !SetObj;
    case tkMethod:
        return !SetMethod;
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------------------------
// Classes

bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
    // Records are compared by address, which works because each StaticClass hands out one static
    // record. A class counts as inheriting from itself.
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (c == &other)
            return true;
    return false;
}

bool TClassInfo::InheritsFromName(std::u16string_view name) const {
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (SameText(c->name_, name))
            return true;
    return false;
}

// The chain is gathered from this class up to the root and then walked backwards, so inherited
// properties come before a class's own. A property declared again in a descendant is listed twice.
// The pointers lead into the records' own props_ and own nothing.
std::vector<const TPropInfo*> TClassInfo::Props() const {
    std::vector<const TClassInfo*> chain;
    for (const TClassInfo* c = this; c; c = c->parent_)
        chain.push_back(c);
    std::vector<const TPropInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const TPropInfo& p : (*it)->props_)
            out.push_back(&p);
    return out;
}

// The search starts at the most derived class, so a property declared again there hides the
// inherited one of the same name.
const TPropInfo* TClassInfo::FindProp(std::u16string_view name) const {
    for (const TClassInfo* c = this; c; c = c->parent_)
        for (const TPropInfo& p : c->props_)
            if (SameText(p.Name, name))
                return &p;
    return nullptr;
}

const TMethodEntry* TClassInfo::FindMethod(std::u16string_view name) const {
    for (const TClassInfo* c = this; c; c = c->parent_)
        for (const TMethodEntry& m : c->methods_)
            if (SameText(m.Name, name))
                return &m;
    return nullptr;
}

bool TClassInfo::HasMethods() const {
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (!c->methods_.empty())
            return true;
    return false;
}

// Creation has two steps: the factory builds the object, then AfterConstruction runs on the
// finished object, where virtual calls reach the derived class. With an owner the result is held
// by that owner and the caller must not delete it.
TComponent* TClassInfo::CreateComponent(TComponent* owner) const {
    if (!componentFactory_)
        throw EComponentError(Format(SCannotCreate, {name_}));
    TComponent* made = componentFactory_(owner);
    try {
        made->AfterConstruction();
    } catch (...) {
        delete made; // leaves its owner again
        throw;
    }
    return made;
}

// The new item knows its collection but is not yet in its list; TCollection::Insert puts it there.
std::unique_ptr<TCollectionItem> TClassInfo::CreateItem(TCollection* collection) const {
    if (!itemFactory_)
        throw EComponentError(Format(SCannotCreate, {name_}));
    return itemFactory_(collection);
}

std::unique_ptr<rtl::TObject> TClassInfo::CreateObject() const {
    if (!objectFactory_)
        throw EComponentError(Format(SCannotCreate, {name_}));
    return objectFactory_();
}

// Each property points back to the record that declares it. A plain copy would leave those
// pointers on the other record, and CheckProp, which compares records by address, would then
// refuse the properties of this one.
TClassInfo::TClassInfo(const TClassInfo& other)
    : name_(other.name_), parent_(other.parent_), props_(other.props_), methods_(other.methods_),
      componentFactory_(other.componentFactory_), itemFactory_(other.itemFactory_),
      objectFactory_(other.objectFactory_) {
    for (TPropInfo& p : props_)
        p.Owner = this;
}

// The record is built on first use. Descendants call their parent's StaticClass while building
// their own record, so a parent exists before its children whatever the order of static
// initialization.
const TClassInfo& TPersistent::StaticClass() {
    static const TClassInfo info = TClassInfo(u"TPersistent", nullptr);
    return info;
}

// Reached when no descendant has handled this pair of classes, so it reports both names instead of
// copying nothing silently.
void TPersistent::Assign(const TPersistent& source) {
    throw EComponentError(Format(SAssignError, {source.ClassName(), ClassName()}));
}

// String lists are not TPersistent objects here and cannot answer ClassType, so this record and
// the next stand for them in ClassInfoOf.
const TClassInfo& StringsClass() {
    static const TClassInfo info = TClassInfo(u"TStrings", &TPersistent::StaticClass());
    return info;
}

const TClassInfo& StringListClass() {
    static const TClassInfo info = TClassBuilder<rtl::TStringList>(u"TStringList", &StringsClass());
    return info;
}

// The order of the tests matters: a TStringList is also a TStrings, so testing the base first
// would hide the more derived record. Null and objects of unknown classes give nullptr.
const TClassInfo* ClassInfoOf(const rtl::TObject* object) {
    if (!object)
        return nullptr;
    if (auto* p = dynamic_cast<const TPersistent*>(object))
        return &p->ClassType();
    if (dynamic_cast<const rtl::TStringList*>(object))
        return &StringListClass();
    if (dynamic_cast<const rtl::TStrings*>(object))
        return &StringsClass();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Components

bool IsValidIdent(std::u16string_view name) {
    if (name.empty())
        return false;
    // Letters are ASCII only, and a digit may not come first: Edit1 passes, while 1Edit fails at i
    // = 0.
    for (size_t i = 0; i < name.size(); ++i) {
        char16_t c = name[i];
        bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

const TClassInfo& TComponent::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TComponent>(u"TComponent", &TPersistent::StaticClass())
            .String(u"Name", &TComponent::Name, &TComponent::SetName)
            .Stored([](TComponent&) { return false; }) // the object header holds it
            .Integer(u"Tag", &TComponent::Tag, &TComponent::SetTag, 0);
    return info;
}

TComponent::TComponent(TComponent* owner) {
    if (owner) {
        // InsertComponent empties self once the owner holds the component. If it threw before
        // that, self would delete an object still under construction, so its checks must keep
        // passing for a new component.
        std::unique_ptr<TComponent> self(this);
        // The opInsert notifications run inside this call, while only the TComponent part of the
        // object exists. Handlers can keep the pointer but cannot yet use it as its derived class.
        owner->InsertComponent(self); // a new component has no name to clash and owns nothing
    }
}

TComponent::~TComponent() {
    // The loop runs over a copy because both calls in it take entries out of freeNotifies_.
    for (TComponent* c : std::vector<TComponent*>(freeNotifies_)) {
        // The derived parts of this object are already gone, so a receiver may compare the pointer
        // with its own but not use it as a derived class.
        c->Notification(this, opRemove);
        // Unlinks both sides even if an override of Notification did not call the inherited one.
        c->RemoveFreeNotification(this);
    }
    freeNotifies_.clear();
    // Owned components are destroyed while this one is still in its owner's list.
    // DestroyComponents clears owner_ before it deletes a component, so the Detach below serves
    // components deleted directly.
    DestroyComponents();
    if (owner_)
        owner_->Detach(this);
}

// Takes a component out of the list without deleting it; one that is not owned here is ignored.
void TComponent::Detach(TComponent* component) {
    auto it = std::find_if(components_.begin(), components_.end(),
                           [&](const auto& p) { return p.get() == component; });
    if (it == components_.end())
        return;
    it->release(); // the component is being destroyed by someone else or handed over
    components_.erase(it);
    component->owner_ = nullptr;
    // Sent after the erase, so the loop in NotifyOwned does not reach the leaving component
    // itself.
    NotifyOwned(component, opRemove);
}

// Tells this component and then its direct children; the base Notification does not pass the news
// further down. The loop uses an index and reads the size again each time because a handler may
// change components_, which would invalidate iterators.
void TComponent::NotifyOwned(TComponent* component, TOperation operation) {
    Notification(component, operation);
    for (size_t i = 0; i < components_.size(); ++i)
        components_[i]->Notification(component, operation);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    // The base class just drops the leaving component from its list. A class that keeps its own
    // pointer to another component has to clear it in an override.
    if (operation == opRemove) {
        freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component),
                            freeNotifies_.end());
    }
}

// The link is mutual and kept once per side: after a.FreeNotification(&b) each list holds the
// other, and calling it again adds nothing.
void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this)
        return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
        freeNotifies_.push_back(component);
    // Both sides forget each other when either goes away.
    if (std::find(component->freeNotifies_.begin(), component->freeNotifies_.end(), this) ==
        component->freeNotifies_.end())
        component->freeNotifies_.push_back(this);
}

// Undoes both sides of FreeNotification: neither is told of the other's end any more.
void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component)
        return;
    // One call ends the link however often FreeNotification was called. If two fields refer to the
    // same component, call this when the last of them lets go.
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component),
                        freeNotifies_.end());
    auto& other = component->freeNotifies_;
    other.erase(std::remove(other.begin(), other.end(), this), other.end());
}

void TComponent::SetName(const UnicodeString& name) {
    if (name == name_)
        return;
    // An empty name is allowed and may be shared by several components, so it skips both the
    // syntax and the duplicate check.
    if (!name.empty() && !IsValidIdent(name))
        throw EComponentError(Format(SInvalidName, {name}));
    if (owner_ && !name.empty()) {
        // FindComponent ignores case, while the early return above compares exactly. Changing
        // edit1 to Edit1 therefore finds this component itself, which must not count as a
        // duplicate.
        TComponent* other = owner_->FindComponent(name);
        if (other && other != this)
            throw EComponentError(Format(SDuplicateName, {name}));
    }
    name_ = name;
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount())
        rtl::RaiseListIndexError(index);
    return components_[size_t(index)].get();
}

// Searches the owner's list, so the result shifts when an earlier sibling leaves. Without an owner
// it is -1.
int TComponent::ComponentIndex() const {
    if (!owner_)
        return -1;
    for (int i = 0; i < owner_->ComponentCount(); ++i)
        if (owner_->components_[size_t(i)].get() == this)
            return i;
    return -1;
}

// Looks at direct children only. An empty name finds nothing, since it would otherwise match the
// first unnamed component.
TComponent* TComponent::FindComponent(std::u16string_view name) const {
    if (name.empty())
        return nullptr;
    for (const auto& c : components_)
        if (SameText(c->name_, name))
            return c.get();
    return nullptr;
}

// The pointer is passed by reference so that the caller still owns the component when a check
// throws; it is emptied only once the list has taken it.
void TComponent::InsertComponent(std::unique_ptr<TComponent>& component) {
    if (!component)
        return;
    if (component->owner_)
        throw EComponentError(Format(SHasOwner, {component->name_}));
    // Walks from this component up to the top owner. If A owns B, B may not insert A, nor may a
    // component insert itself: the ring would own itself and be freed by nobody.
    for (TComponent* o = this; o; o = o->owner_)
        if (o == component.get())
            throw EComponentError(SOwnerLoop);
    if (!component->name_.empty() && FindComponent(component->name_))
        throw EComponentError(Format(SDuplicateName, {component->name_}));
    // The raw pointer is kept because component is empty after the move. The owner and the list
    // are set before the notification, so handlers see the finished state.
    TComponent* c = component.get();
    c->owner_ = this;
    components_.push_back(std::move(component));
    NotifyOwned(c, opInsert);
}

// Hands ownership to the caller: ignoring the result destroys the component. The answer is nullptr
// if it is not owned here.
std::unique_ptr<TComponent> TComponent::RemoveComponent(TComponent* component) {
    auto it = std::find_if(components_.begin(), components_.end(),
                           [&](const auto& p) { return p.get() == component; });
    if (it == components_.end())
        return nullptr;
    std::unique_ptr<TComponent> out = std::move(*it);
    components_.erase(it);
    out->owner_ = nullptr;
    NotifyOwned(out.get(), opRemove);
    return out;
}

// Takes one component at a time from the end and looks at the list afresh, because destroying one
// may remove others from it.
void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        std::unique_ptr<TComponent> last = std::move(components_.back());
        components_.pop_back();
        // With owner_ cleared, the component's destructor does not call Detach on this one.
        last->owner_ = nullptr;
        // The remaining siblings are told while the leaving component is still whole, before
        // BeforeDestruction and its destructor run.
        NotifyOwned(last.get(), opRemove);
        last->BeforeDestruction();
        last.reset();
    }
}

void TComponent::DefineProperties(TFiler& filer) {
    // designInfo_ packs two signed 16-bit numbers, Left in the low half and Top in the high half.
    // Left 24 and Top 16 make 0x00100018; the cast to int16_t brings back the sign, so a half of
    // 0xFFF8 reads as -8.
    auto half = [this](bool high) { return int16_t(uint32_t(designInfo_) >> (high ? 16 : 0)); };
    auto setHalf = [this](bool high, const TFormValue& v) {
        if (!v.IsInteger())
            throw EPropertyError(SInvalidPropertyValue);
        uint32_t bits = uint16_t(v.AsInteger());
        // Keeps the other half. Setting Top to 16 when designInfo_ is 0x00000018 keeps 0x0018 and
        // adds 0x00100000.
        uint32_t keep = uint32_t(designInfo_) & (high ? 0x0000FFFFu : 0xFFFF0000u);
        designInfo_ = int32_t(keep | (high ? bits << 16 : bits));
    };
    // The last argument tells the filer whether there is anything to write, so a half of zero is
    // left out of the stream.
    filer.DefineProperty(
        u"Left", [=](const TFormValue& v) { setHalf(false, v); },
        [=] { return TFormValue::Integer(half(false)); }, half(false) != 0);
    filer.DefineProperty(
        u"Top", [=](const TFormValue& v) { setHalf(true, v); },
        [=] { return TFormValue::Integer(half(true)); }, half(true) != 0);
}

void TComponent::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* /*root*/) {
    // Components with a parent are written by that parent.
    for (size_t i = 0; i < components_.size(); ++i)
        if (!components_[i]->subComponent_ && !components_[i]->HasParent())
            proc(components_[i].get());
}

// ---------------------------------------------------------------------------------------------
// Collections

const TClassInfo& TCollectionItem::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TCollectionItem>(u"TCollectionItem", &TPersistent::StaticClass());
    return info;
}

// Found by searching the collection, so it follows insertions and moves. An item that is not in
// the list yet, as during its creation, gives -1.
int TCollectionItem::Index() const {
    return collection_ ? collection_->IndexOf(this) : -1;
}

// An item passes its change up to its collection; one without a collection changes silently.
void TCollectionItem::Changed() {
    if (collection_)
        collection_->Changed();
}

const TClassInfo& TCollection::StaticClass() {
    static const TClassInfo info = TClassInfo(u"TCollection", &TPersistent::StaticClass());
    return info;
}

// Checked once here so that Insert can count on the class having an item factory. Only the address
// of the class record is kept, so the record must outlive the collection.
TCollection::TCollection(const TClassInfo& itemClass) : itemClass_(&itemClass) {
    if (!itemClass.IsItemClass() || !itemClass.InheritsFrom(TCollectionItem::StaticClass()))
        throw EComponentError(Format(SCannotCreate, {itemClass.Name()}));
}

TCollectionItem* TCollection::Items(int index) const {
    if (index < 0 || index >= Count())
        rtl::RaiseListIndexError(index);
    return items_[size_t(index)].get();
}

TCollectionItem* TCollection::Add() {
    return Insert(Count());
}

TCollectionItem* TCollection::Insert(int index) {
    // An index equal to Count is allowed and appends, which is how Add works.
    if (index < 0 || index > Count())
        rtl::RaiseListIndexError(index);
    std::unique_ptr<TCollectionItem> item = itemClass_->CreateItem(this);
    TCollectionItem* raw = item.get();
    items_.insert(items_.begin() + index, std::move(item));
    Changed();
    return raw;
}

void TCollection::Delete(int index) {
    if (index < 0 || index >= Count())
        rtl::RaiseListIndexError(index);
    // The item is held until the method returns, so Changed sees a list without it while the item
    // itself still exists.
    std::unique_ptr<TCollectionItem> item = std::move(items_[size_t(index)]);
    items_.erase(items_.begin() + index);
    Changed();
}

// Deletes from the end, so no remaining item has to shift. Changed runs once for each item
// removed.
void TCollection::Clear() {
    while (!items_.empty())
        Delete(Count() - 1);
}

// newIndex is the place in the finished list, after the item has been taken out: moving 0 to 2 in
// A, B, C gives B, C, A. Equal indexes leave the order alone but still run Changed.
void TCollection::Move(int curIndex, int newIndex) {
    if (curIndex < 0 || curIndex >= Count())
        rtl::RaiseListIndexError(curIndex);
    if (newIndex < 0 || newIndex >= Count())
        rtl::RaiseListIndexError(newIndex);
    std::unique_ptr<TCollectionItem> item = std::move(items_[size_t(curIndex)]);
    items_.erase(items_.begin() + curIndex);
    items_.insert(items_.begin() + newIndex, std::move(item));
    Changed();
}

int TCollection::IndexOf(const TCollectionItem* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item)
            return int(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Registry

namespace {

// The registry borrows the class records, so each must live as long as it is registered. lock
// guards classes.
struct TRegistry {
    std::mutex lock;
    std::vector<const TClassInfo*> classes;
};

// A static inside a function exists as soon as it is first used, so registrations made during
// static initialization find it ready.
TRegistry& Registry() {
    static TRegistry r;
    return r;
}

// Does not lock: callers must hold the registry's lock already, and std::mutex cannot be taken
// twice by one thread.
const TClassInfo* FindRegistered(std::u16string_view name) {
    for (const TClassInfo* c : Registry().classes)
        if (SameText(c->Name(), name))
            return c;
    return nullptr;
}

} // namespace

void RegisterClass(const TClassInfo& cls) {
    std::lock_guard<std::mutex> guard(Registry().lock);
    const TClassInfo* known = FindRegistered(cls.Name());
    // Registering the same record again does nothing, but a different record under the same name,
    // ignoring case, is refused because lookups by name would become ambiguous.
    if (known == &cls)
        return;
    if (known)
        throw EComponentError(Format(SDuplicateClass, {cls.Name()}));
    Registry().classes.push_back(&cls);
}

// Each class is locked and added on its own, so if one throws, those before it stay registered.
void RegisterClasses(std::initializer_list<const TClassInfo*> classes) {
    for (const TClassInfo* c : classes)
        RegisterClass(*c);
}

void UnRegisterClass(const TClassInfo& cls) {
    std::lock_guard<std::mutex> guard(Registry().lock);
    auto& v = Registry().classes;
    v.erase(std::remove(v.begin(), v.end(), &cls), v.end());
}

const TClassInfo* GetClass(std::u16string_view name) {
    std::lock_guard<std::mutex> guard(Registry().lock);
    return FindRegistered(name);
}

const TClassInfo& FindClass(std::u16string_view name) {
    const TClassInfo* c = GetClass(name);
    if (!c)
        throw EClassNotFound(Format(SClassNotFound, {name}));
    return *c;
}

// An unregistered name raises EClassNotFound; a registered class that has no component factory
// raises EComponentError. The result belongs to owner.
TComponent* CreateComponentByName(std::u16string_view className, TComponent& owner) {
    return FindClass(className).CreateComponent(&owner);
}

// ---------------------------------------------------------------------------------------------
// Properties

const TPropInfo* GetPropInfo(const TClassInfo& cls, std::u16string_view name) {
    return cls.FindProp(name);
}

const TPropInfo* GetPropInfo(const rtl::TObject* instance, std::u16string_view name) {
    const TClassInfo* cls = ClassInfoOf(instance);
    return cls ? cls->FindProp(name) : nullptr;
}

std::vector<const TPropInfo*> GetPropList(const rtl::TObject* instance) {
    const TClassInfo* cls = ClassInfoOf(instance);
    return cls ? cls->Props() : std::vector<const TPropInfo*>{};
}

// A location without Info stands for a string list itself, reached by a path ending in Strings; a
// normal property location gives nullptr here.
rtl::TStrings* TPropLocation::Strings() const {
    return Info ? nullptr : dynamic_cast<rtl::TStrings*>(Instance);
}

// Each pass handles the part before the next dot. For Font.Color the first pass finds the class
// property Font and moves current to that object, and the second finds Color there. A null object
// on the way ends the loop with an empty location, just as an unknown name does.
TPropLocation FindPropPath(rtl::TObject* instance, std::u16string_view path) {
    rtl::TObject* current = instance;
    while (current) {
        size_t dot = path.find(u'.');
        std::u16string_view head = path.substr(0, dot);
        const TPropInfo* prop = GetPropInfo(current, head);
        if (dot == std::u16string_view::npos) {
            if (prop)
                return {current, prop};
            // Tried after the published properties, so a real property named Strings would win.
            if (SameText(head, u"Strings") && dynamic_cast<rtl::TStrings*>(current))
                return {current, nullptr};
            return {};
        }
        if (!prop || prop->Kind != tkClass)
            return {};
        current = prop->GetObj(*current);
        path.remove_prefix(dot + 1);
    }
    return {};
}

namespace {

const char16_t* KindName(TTypeKind kind) {
    switch (kind) {
    case tkInteger:
        return u"Integer";
    case tkEnumeration:
        return u"Enumeration";
    case tkFloat:
        return u"Float";
    case tkSet:
        return u"Set";
    case tkClass:
        return u"Class";
    case tkInt64:
        return u"Int64";
    case tkUString:
        return u"UnicodeString";
    case tkMethod:
        return u"Method";
    default:
        return u"Unknown";
    }
}

// Checks that Prop belongs to the instance's class and is one of the kinds.
void CheckProp(rtl::TObject* instance, const TPropInfo* prop,
               std::initializer_list<TTypeKind> kinds) {
    if (!instance || !prop)
        throw EPropertyError(rtl::Format(SUnknownProperty, {u""}));
    // The accessors receive the instance as a plain TObject, so a property of an unrelated class
    // must be stopped here. Properties declared by an ancestor pass.
    const TClassInfo* cls = ClassInfoOf(instance);
    if (!cls || !prop->Owner || !cls->InheritsFrom(*prop->Owner))
        throw EPropertyError(Format(SPropertyOfOtherClass, {prop->Name, cls ? cls->Name() : u"?"}));
    for (TTypeKind k : kinds)
        if (prop->Kind == k)
            return;
    throw EPropertyError(Format(SInvalidPropertyType, {KindName(prop->Kind)}));
}

void CheckWritable(const TPropInfo* prop) {
    if (prop->IsReadOnly())
        throw EPropertyError(Format(SReadOnlyProperty, {prop->Name}));
}

TPropLocation Locate(rtl::TObject* instance, std::u16string_view path) {
    // The location of a string list has no Info, so a path ending in Strings is reported as
    // unknown by the typed getters and setters.
    TPropLocation at = FindPropPath(instance, path);
    if (!at.Info)
        throw EPropertyError(Format(SUnknownProperty, {path}));
    return at;
}

// Gives the mask with a bit for each element: three names give 7. The full 64 is a case of its own
// because shifting a 64-bit value by 64 is undefined in C++.
uint64_t SetMaskLimit(const TEnumInfo& elements) {
    size_t n = std::min<size_t>(elements.Names.size(), 64);
    return n == 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
}

} // namespace

int64_t GetOrdProp(rtl::TObject* instance, const TPropInfo* prop) {
    CheckProp(instance, prop, {tkInteger, tkEnumeration, tkSet, tkInt64});
    return prop->GetOrd(*instance);
}

void SetOrdProp(rtl::TObject* instance, const TPropInfo* prop, int64_t value) {
    CheckProp(instance, prop, {tkInteger, tkEnumeration, tkSet, tkInt64});
    CheckWritable(prop);
    // An ordinal without a name is refused before the setter sees it; for Boolean that is anything
    // but 0 and 1.
    if (prop->Kind == tkEnumeration &&
        (value < 0 || uint64_t(value) >= prop->EnumType->Names.size()))
        throw EPropertyError(SInvalidPropertyValue);
    // Bits beyond the last element are refused: with three elements the limit is 7, so a mask of 8
    // fails.
    if (prop->Kind == tkSet && (uint64_t(value) & ~SetMaskLimit(*prop->EnumType)))
        throw EPropertyError(SInvalidPropertyValue);
    prop->SetOrd(*instance, value);
}

int64_t GetOrdProp(rtl::TObject* instance, std::u16string_view path) {
    TPropLocation at = Locate(instance, path);
    return GetOrdProp(at.Instance, at.Info);
}

void SetOrdProp(rtl::TObject* instance, std::u16string_view path, int64_t value) {
    TPropLocation at = Locate(instance, path);
    SetOrdProp(at.Instance, at.Info, value);
}

// 64-bit properties share the ordinal accessors, so both Int64 functions just forward.
int64_t GetInt64Prop(rtl::TObject* instance, std::u16string_view path) {
    return GetOrdProp(instance, path);
}
void SetInt64Prop(rtl::TObject* instance, std::u16string_view path, int64_t value) {
    SetOrdProp(instance, path, value);
}

UnicodeString GetEnumProp(rtl::TObject* instance, std::u16string_view path) {
    TPropLocation at = Locate(instance, path);
    CheckProp(at.Instance, at.Info, {tkEnumeration});
    return GetEnumName(*at.Info->EnumType, at.Info->GetOrd(*at.Instance));
}

void SetEnumProp(rtl::TObject* instance, std::u16string_view path, std::u16string_view value) {
    TPropLocation at = Locate(instance, path);
    CheckProp(at.Instance, at.Info, {tkEnumeration});
    int v = GetEnumValue(*at.Info->EnumType, value);
    // Without this test an unknown name would travel on as the ordinal -1. Whether the property is
    // writable is checked by SetOrdProp.
    if (v < 0)
        throw EPropertyError(SInvalidPropertyValue);
    SetOrdProp(at.Instance, at.Info, v);
}

// Bit i stands for Names[i]: with the names A, B, C a mask of 5 gives [A,C], and an empty mask
// gives [] or, without brackets, an empty string. Elements from the 65th on have no bit and are
// skipped.
UnicodeString SetToString(const TEnumInfo& elements, uint64_t mask, bool brackets) {
    UnicodeString out;
    for (size_t i = 0; i < elements.Names.size() && i < 64; ++i) {
        if (!((mask >> i) & 1u))
            continue;
        if (!out.empty())
            out += u',';
        out += elements.Names[i];
    }
    return brackets ? u"[" + out + u"]" : out;
}

uint64_t StringToSet(const TEnumInfo& elements, std::u16string_view text) {
    UnicodeString t = rtl::Trim(text);
    // s is a view into t, so t must stay unchanged while the text is parsed.
    std::u16string_view s = t;
    if (!s.empty() && s.front() == u'[') {
        // A lone opening bracket fails here too, so the substr below has at least two characters
        // to strip.
        if (s.back() != u']')
            throw EPropertyError(SInvalidPropertyValue);
        s = s.substr(1, s.size() - 2);
    }
    uint64_t mask = 0;
    // Takes one name per pass: A, C sets bits 0 and 2 and gives 5. Blank text is the empty set and
    // a trailing comma is accepted, but an empty name before a comma is refused. Repeated names
    // set the same bit again.
    while (!rtl::Trim(s).empty()) {
        size_t comma = s.find(u',');
        UnicodeString name = rtl::Trim(s.substr(0, comma));
        int v = GetEnumValue(elements, name);
        if (v < 0 || v >= 64)
            throw EPropertyError(Format(SInvalidPropertyElement, {name}));
        mask |= uint64_t(1) << v;
        if (comma == std::u16string_view::npos)
            break;
        s.remove_prefix(comma + 1);
    }
    return mask;
}

UnicodeString GetSetProp(rtl::TObject* instance, std::u16string_view path, bool brackets) {
    TPropLocation at = Locate(instance, path);
    CheckProp(at.Instance, at.Info, {tkSet});
    return SetToString(*at.Info->EnumType, uint64_t(at.Info->GetOrd(*at.Instance)), brackets);
}

void SetSetProp(rtl::TObject* instance, std::u16string_view path, std::u16string_view value) {
    TPropLocation at = Locate(instance, path);
    CheckProp(at.Instance, at.Info, {tkSet});
    // The text is parsed in full before the setter runs, so a bad element leaves the property as
    // it was.
    SetOrdProp(at.Instance, at.Info, int64_t(StringToSet(*at.Info->EnumType, value)));
}

UnicodeString GetStrProp(rtl::TObject* instance, const TPropInfo* prop) {
    CheckProp(instance, prop, {tkUString});
    return prop->GetStr(*instance);
}

void SetStrProp(rtl::TObject* instance, const TPropInfo* prop, const UnicodeString& value) {
    CheckProp(instance, prop, {tkUString});
    CheckWritable(prop);
    prop->SetStr(*instance, value);
}

UnicodeString GetStrProp(rtl::TObject* instance, std::u16string_view path) {
    TPropLocation at = Locate(instance, path);
    return GetStrProp(at.Instance, at.Info);
}

void SetStrProp(rtl::TObject* instance, std::u16string_view path, const UnicodeString& value) {
    TPropLocation at = Locate(instance, path);
    SetStrProp(at.Instance, at.Info, value);
}

long double GetFloatProp(rtl::TObject* instance, const TPropInfo* prop) {
    CheckProp(instance, prop, {tkFloat});
    return prop->GetFloat(*instance);
}

namespace {

// A currency holds a 64-bit count of ten-thousandths: a value outside that range (or not a
// number) has no currency, and a form stream could not write it back.
long double AsCurrency(long double value) {
    // Rounds to four decimals in the current rounding mode: 1.23456 becomes 12346 ten-thousandths
    // and returns as 1.2346.
    const long double scaled = std::nearbyint(value * 10000);
    // Written as a negated range because any comparison with a NaN is false, which makes the test
    // catch it as well.
    if (!(scaled >= -9.2233720368547758e18L && scaled < 9.2233720368547758e18L))
        throw EPropertyError(SInvalidPropertyValue);
    return scaled / 10000;
}

} // namespace

void SetFloatProp(rtl::TObject* instance, const TPropInfo* prop, long double value) {
    CheckProp(instance, prop, {tkFloat});
    CheckWritable(prop);
    // Only currency properties are rounded and range-checked; other float types pass the value on
    // as given.
    prop->SetFloat(*instance, prop->FloatType == ftCurr ? AsCurrency(value) : value);
}

long double GetFloatProp(rtl::TObject* instance, std::u16string_view path) {
    TPropLocation at = Locate(instance, path);
    return GetFloatProp(at.Instance, at.Info);
}

void SetFloatProp(rtl::TObject* instance, std::u16string_view path, long double value) {
    TPropLocation at = Locate(instance, path);
    SetFloatProp(at.Instance, at.Info, value);
}

rtl::TObject* GetObjectProp(rtl::TObject* instance, const TPropInfo* prop) {
    CheckProp(instance, prop, {tkClass});
    return prop->GetObj(*instance);
}

void SetObjectProp(rtl::TObject* instance, const TPropInfo* prop, rtl::TObject* value) {
    CheckProp(instance, prop, {tkClass});
    CheckWritable(prop);
    // A null value skips the class test and goes to the setter. Anything else must be of the
    // property's class or a descendant, since the setter receives a plain TObject pointer.
    if (value) {
        const TClassInfo* cls = ClassInfoOf(value);
        if (!cls || !prop->PropClass || !cls->InheritsFrom(*prop->PropClass))
            throw EPropertyError(SInvalidPropertyValue);
    }
    prop->SetObj(*instance, value);
}

rtl::TObject* GetObjectProp(rtl::TObject* instance, std::u16string_view path) {
    TPropLocation at = Locate(instance, path);
    return GetObjectProp(at.Instance, at.Info);
}

void SetObjectProp(rtl::TObject* instance, std::u16string_view path, rtl::TObject* value) {
    TPropLocation at = Locate(instance, path);
    SetObjectProp(at.Instance, at.Info, value);
}

// An event is read as its handler's name, not as something that can be called.
UnicodeString GetMethodProp(rtl::TObject* instance, std::u16string_view path) {
    TPropLocation at = Locate(instance, path);
    CheckProp(at.Instance, at.Info, {tkMethod});
    return at.Info->GetMethod(*at.Instance);
}

void SetMethodProp(rtl::TObject* instance, std::u16string_view path, const UnicodeString& handler,
                   rtl::TObject* root) {
    TPropLocation at = Locate(instance, path);
    CheckProp(at.Instance, at.Info, {tkMethod});
    CheckWritable(at.Info);
    // Neither the handler's name nor root is checked here; the property's own setter decides what
    // to do with them.
    at.Info->SetMethod(*at.Instance, handler, root);
}

} // namespace vcl
