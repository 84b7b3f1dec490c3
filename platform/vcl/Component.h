#pragma once
// The component model: persistent objects whose classes publish a table of properties (the
// stand-in for run-time type information), components with a name, an owner and the
// components they own, collections, and the registry that finds a class by its name.
//
// A class publishes its properties once, in its StaticClass():
//
//   const vcl::TClassInfo& TButton::StaticClass() {
//       static const vcl::TClassInfo info =
//           vcl::TClassBuilder<TButton>(u"TButton", &TControl::StaticClass())
//               .String(u"Caption", &TButton::Caption, &TButton::SetCaption)
//               .Enum(u"Align", AlignInfo, &TButton::Align, &TButton::SetAlign, alNone)
//               .Object(u"Font", TFont::StaticClass(), &TButton::Font);
//       return info;
//   }
//
// Properties are then read and assigned by name or by a path through sub-objects
// ("Font.Name"), and walked in declaration order with the base classes' properties first.
#include <any>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Types.h"

namespace vcl {

using rtl::UnicodeString;

class TClassInfo;
class TPersistent;
class TComponent;
class TCollection;
class TCollectionItem;
class TFiler;

// Kinds of published properties. Object references, owned sub-objects, collections and
// string lists are all tkClass; the object they hold tells them apart.
enum TTypeKind : uint8_t {
    tkUnknown = 0,
    tkInteger = 1,
    tkEnumeration = 3,
    tkFloat = 4,
    tkSet = 6,
    tkClass = 7,
    tkMethod = 8,
    tkInt64 = 16,
    tkUString = 18,
};

// How a float property is stored in a form stream.
enum TFloatType : uint8_t { ftSingle = 0, ftDouble = 1, ftExtended = 2, ftCurr = 4 };

enum TOperation : uint8_t { opInsert = 0, opRemove = 1 };

enum TComponentStateItem : uint8_t {
    csLoading = 0,
    csReading = 1,
    csWriting = 2,
    csDestroying = 3,
    csDesigning = 4,
    csAncestor = 5,
    csUpdating = 6,
    csFixups = 7,
    csFreeNotification = 8,
    csInline = 9,
    csDesignInstance = 10
};
using TComponentState = rtl::TSet<TComponentStateItem>;

inline constexpr const char16_t* SUnknownProperty = u"Property %s does not exist";
inline constexpr const char16_t* SInvalidPropertyValue = u"Invalid property value";
inline constexpr const char16_t* SInvalidPropertyType = u"Invalid property type: %s";
inline constexpr const char16_t* SInvalidPropertyElement = u"Invalid property element: %s";
inline constexpr const char16_t* SReadOnlyProperty = u"Property %s is read-only";
inline constexpr const char16_t* SPropertyOfOtherClass = u"Property %s does not belong to class %s";
inline constexpr const char16_t* SClassNotFound = u"Class %s not found";
inline constexpr const char16_t* SDuplicateClass = u"A class named %s already exists";
inline constexpr const char16_t* SCannotCreate = u"Cannot create an instance of class %s";
inline constexpr const char16_t* SDuplicateName = u"A component named %s already exists";
inline constexpr const char16_t* SInvalidName = u"'%s' is not a valid component name";
inline constexpr const char16_t* SAssignError = u"Cannot assign a %s to a %s";
inline constexpr const char16_t* SOwnerLoop = u"A component cannot own itself or its owner";
inline constexpr const char16_t* SHasOwner = u"Component %s already has an owner";

class EComponentError : public rtl::Exception {
  public:
    using rtl::Exception::Exception;
};
class EPropertyError : public EComponentError {
  public:
    using EComponentError::EComponentError;
};
class EClassNotFound : public EComponentError {
  public:
    using EComponentError::EComponentError;
};

// The identifiers of an enumeration type, by ordinal from 0.
struct TEnumInfo {
    UnicodeString Name;
    std::vector<UnicodeString> Names;
};
// Names of particular values of an integer type (colours, character sets, cursors), which form
// streams hold as identifiers.
struct TIdentMapEntry {
    int64_t Value;
    UnicodeString Name;
};
using TIdentMap = std::vector<TIdentMapEntry>;
// The name of a value, empty when the map has none; the value of a name (ASCII case folded).
UnicodeString IntToIdent(const TIdentMap& map, int64_t value);
bool IdentToInt(const TIdentMap& map, std::u16string_view name, int64_t& value);

// False, True: Boolean properties are enumerations of this type.
extern const TEnumInfo BooleanInfo;

// An event: a callable that also remembers the name of the handler it was bound to from a form
// stream, so that the stream can be written back. Assigning a callable directly forgets the
// name; a stream may name a handler that the root class does not have, which leaves the event
// unassigned with its name kept.
template <class Sig> class TEvent : public std::function<Sig> {
  public:
    TEvent() = default;
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, TEvent> &&
             std::is_constructible_v<std::function<Sig>, F>) TEvent&
    operator=(F&& f) {
        std::function<Sig>::operator=(std::forward<F>(f));
        handler_.clear();
        return *this;
    }
    const UnicodeString& HandlerName() const { return handler_; }
    void Bind(const UnicodeString& handlerName, std::function<Sig> handler) {
        std::function<Sig>::operator=(std::move(handler));
        handler_ = handlerName;
    }

  private:
    UnicodeString handler_;
};
using TNotifyEvent = TEvent<void(rtl::TObject* sender)>;

// The identifier of Value, empty when out of range.
UnicodeString GetEnumName(const TEnumInfo& info, int64_t value);
// The ordinal of an identifier (compared without ASCII case), -1 when it is none of them.
int GetEnumValue(const TEnumInfo& info, std::u16string_view name);

// One published property. The accessors take an instance of the declaring class or of a
// class derived from it; a read-only property has no setter.
struct TPropInfo {
    UnicodeString Name;
    TTypeKind Kind = tkUnknown;
    const TClassInfo* Owner = nullptr;   // the class that declares it
    const TEnumInfo* EnumType = nullptr; // enumerations; the element type of sets
    const TIdentMap* Idents = nullptr;   // integers whose values have names
    TFloatType FloatType = ftExtended;
    const TClassInfo* PropClass = nullptr; // tkClass: the declared class of the object
    // Ordinal kinds: a value equal to the default is not written to a form stream.
    std::optional<int64_t> Default;

    std::function<int64_t(rtl::TObject&)> GetOrd; // integer, enumeration, set (mask), int64
    std::function<void(rtl::TObject&, int64_t)> SetOrd;
    std::function<UnicodeString(rtl::TObject&)> GetStr;
    std::function<void(rtl::TObject&, const UnicodeString&)> SetStr;
    std::function<long double(rtl::TObject&)> GetFloat;
    std::function<void(rtl::TObject&, long double)> SetFloat;
    std::function<rtl::TObject*(rtl::TObject&)> GetObj;
    std::function<void(rtl::TObject&, rtl::TObject*)> SetObj;
    // tkMethod: the name of the bound handler, and binding a handler of the root by name
    // (empty: the event is cleared).
    std::function<UnicodeString(rtl::TObject&)> GetMethod;
    std::function<void(rtl::TObject&, const UnicodeString&, rtl::TObject* root)> SetMethod;
    // Whether the value goes to a form stream; always when empty.
    std::function<bool(rtl::TObject&)> Stored;

    bool IsReadOnly() const;
    bool IsStored(rtl::TObject& instance) const { return !Stored || Stored(instance); }
};

// A published method of a class, which events of the components a form owns bind to by name.
// Bind makes the handler for one instance: a std::function of the method's signature in a
// std::any, empty when the instance is not of the class.
struct TMethodEntry {
    UnicodeString Name;
    std::function<std::any(rtl::TObject& instance)> Bind;
};

// A class: its name, its base class, its own published properties and methods, and how to make
// an instance of it.
class TClassInfo {
  public:
    using TComponentFactory = std::function<TComponent*(TComponent* owner)>;
    using TItemFactory = std::function<std::unique_ptr<TCollectionItem>(TCollection* collection)>;
    using TObjectFactory = std::function<std::unique_ptr<rtl::TObject>()>;

    TClassInfo(UnicodeString name, const TClassInfo* parent)
        : name_(std::move(name)), parent_(parent) {}
    // A copy is a class of its own: its properties name it as their declaring class.
    TClassInfo(const TClassInfo& other);
    TClassInfo& operator=(const TClassInfo&) = delete;

    const UnicodeString& Name() const { return name_; }
    const TClassInfo* Parent() const { return parent_; }
    bool InheritsFrom(const TClassInfo& other) const;
    // The class itself or the nearest base class with this name (ASCII case folded).
    bool InheritsFromName(std::u16string_view name) const;

    const std::vector<TPropInfo>& OwnProps() const { return props_; }
    // Inherited properties first, then the class's own, each group in declaration order.
    std::vector<const TPropInfo*> Props() const;
    // The property of that name (ASCII case folded), the class's own before inherited ones.
    const TPropInfo* FindProp(std::u16string_view name) const;
    // The published method of that name (ASCII case folded), the class's own before inherited.
    const TMethodEntry* FindMethod(std::u16string_view name) const;
    // Whether the class or a base class publishes handlers (its events bind by name).
    bool HasMethods() const;

    bool IsComponentClass() const { return bool(componentFactory_); }
    bool IsItemClass() const { return bool(itemFactory_); }
    // A new component owned by Owner (nullptr: the caller owns it); EComponentError when the
    // class cannot be instantiated as a component.
    TComponent* CreateComponent(TComponent* owner) const;
    std::unique_ptr<TCollectionItem> CreateItem(TCollection* collection) const;
    std::unique_ptr<rtl::TObject> CreateObject() const;

  private:
    template <class C> friend class TClassBuilder;
    UnicodeString name_;
    const TClassInfo* parent_;
    std::vector<TPropInfo> props_;
    std::vector<TMethodEntry> methods_;
    TComponentFactory componentFactory_;
    TItemFactory itemFactory_;
    TObjectFactory objectFactory_;
};

// Declares StaticClass() and the ClassType() override in a class body; StaticClass() is
// defined in the class's source with a TClassBuilder.
#define VCL_DECLARE_CLASS(ClassName)                                                               \
  public:                                                                                          \
    static const ::vcl::TClassInfo& StaticClass();                                                 \
    const ::vcl::TClassInfo& ClassType() const override {                                          \
        return StaticClass();                                                                      \
    }

// The root of classes that publish properties.
class TPersistent : public rtl::TObject {
  public:
    static const TClassInfo& StaticClass();
    virtual const TClassInfo& ClassType() const { return StaticClass(); }
    UnicodeString ClassName() const { return ClassType().Name(); }
    bool InheritsFrom(const TClassInfo& cls) const { return ClassType().InheritsFrom(cls); }

    // Copies Source into this object; the base raises EComponentError ("Cannot assign ...").
    virtual void Assign(const TPersistent& source);
    // The class's own stream entries beside its published properties (ComponentStream.h).
    virtual void DefineProperties(TFiler& /*filer*/) {}
};

// The class of any object that has one: persistent objects, string lists; nullptr otherwise.
const TClassInfo* ClassInfoOf(const rtl::TObject* object);
// The class infos standing for the run-time library's string lists.
const TClassInfo& StringsClass();    // "TStrings"
const TClassInfo& StringListClass(); // "TStringList", derived from "TStrings"

class TComponent : public TPersistent {
    VCL_DECLARE_CLASS(TComponent)
  public:
    // An owner takes the new component over and frees it with itself.
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const UnicodeString& Name() const { return name_; }
    // A valid identifier or empty, unique (without ASCII case) among the owner's components.
    virtual void SetName(const UnicodeString& name);
    int64_t Tag() const { return tag_; }
    void SetTag(int64_t tag) { tag_ = tag; }
    TComponent* Owner() const { return owner_; }

    int ComponentCount() const { return int(components_.size()); }
    // EListError out of range.
    TComponent* Components(int index) const;
    int ComponentIndex() const;
    // The owned component of that name (ASCII case folded), nullptr when none or empty.
    TComponent* FindComponent(std::u16string_view name) const;
    // Takes over a component without an owner and empties Component; raises EComponentError
    // and leaves Component holding it when it has an owner, is this component or one of its
    // owners, or its name is taken here. A component moves to another owner by
    // RemoveComponent and InsertComponent.
    void InsertComponent(std::unique_ptr<TComponent>& component);
    // Gives up an owned component; the caller owns it.
    std::unique_ptr<TComponent> RemoveComponent(TComponent* component);
    void DestroyComponents();

    // A sub-component is streamed as part of the component that holds it (its properties
    // under the holding property's name), not as a child or a reference.
    bool IsSubComponent() const { return subComponent_; }
    void SetSubComponent(bool value) { subComponent_ = value; }

    // Tells Component about the destruction of this one.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    // Streaming hooks. GetChildren gives the components written as this one's children (the
    // owned components that are neither sub-components nor have a parent); children read from a
    // stream are owned by GetChildOwner and handed to SetParentComponent; Loaded runs when a read
    // has ended.
    virtual void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root);
    virtual TComponent* GetChildOwner() { return this; }
    virtual void SetParentComponent(TComponent* /*parent*/) {}
    virtual void Loaded() {}
    // Components with a parent (controls, menu items, actions) are written among their
    // parent's children, not their owner's.
    virtual bool HasParent() const { return false; }
    virtual TComponent* GetParentComponent() const { return nullptr; }
    // Moves a child that a stream gives a child position to that place among the children.
    virtual void SetChildOrder(TComponent* /*child*/, int /*order*/) {}
    // Runs once a component made through its class (TClassInfo::CreateComponent) is complete:
    // forms, frames and data modules read their form resources here.
    virtual void AfterConstruction() {}
    // Runs while the whole object still stands, before an owner frees it (DestroyComponents)
    // or a form frees itself: forms and data modules fire OnDestroy here, which a destructor
    // could not do once the derived part is gone. A component deleted directly skips it.
    virtual void BeforeDestruction() { state_.Include(csDestroying); }

    TComponentState ComponentState() const { return state_; }
    void SetComponentState(TComponentState state) { state_ = state; }
    // Where a component without a position of its own sits on its form: left in the low and
    // top in the high 16 bits, streamed as the entries "Left" and "Top".
    int32_t DesignInfo() const { return designInfo_; }
    void SetDesignInfo(int32_t value) { designInfo_ = value; }
    void DefineProperties(TFiler& filer) override;

  protected:
    // Called on the owner and its components when a component is inserted or removed, and
    // on components that asked for a free notification; references to it are cleared here.
    virtual void Notification(TComponent* component, TOperation operation);

  private:
    void NotifyOwned(TComponent* component, TOperation operation);
    void Detach(TComponent* component);

    UnicodeString name_;
    int64_t tag_ = 0;
    TComponent* owner_ = nullptr;
    bool subComponent_ = false;
    TComponentState state_;
    int32_t designInfo_ = 0;
    std::vector<std::unique_ptr<TComponent>> components_;
    std::vector<TComponent*> freeNotifies_;
};

bool IsValidIdent(std::u16string_view name);

class TCollectionItem : public TPersistent {
    VCL_DECLARE_CLASS(TCollectionItem)
  public:
    // Items are made by their collection's Add, which keeps them.
    explicit TCollectionItem(TCollection* collection) : collection_(collection) {}
    TCollection* Collection() const { return collection_; }
    int Index() const;
    // Tells the collection's owner that the item changed.
    void Changed();

  private:
    TCollection* collection_;
};

// A list of items of one item class, each with its own published properties.
class TCollection : public TPersistent {
    VCL_DECLARE_CLASS(TCollection)
  public:
    // ItemClass must be a class of collection items.
    explicit TCollection(const TClassInfo& itemClass);
    const TClassInfo& ItemClass() const { return *itemClass_; }

    int Count() const { return int(items_.size()); }
    TCollectionItem* Items(int index) const; // EListError out of range
    TCollectionItem* Add();
    TCollectionItem* Insert(int index);
    // An item is taken out of the list before it is destroyed, so its destructor sees the
    // collection without it.
    void Delete(int index);
    void Clear();
    // Moves the item at CurIndex to NewIndex (EListError when either is out of range).
    void Move(int curIndex, int newIndex);
    int IndexOf(const TCollectionItem* item) const;
    // Told after items come, go, move or change (the owner shows them).
    std::function<void()> OnChange;

  private:
    void Changed() const {
        if (OnChange)
            OnChange();
    }
    friend class TCollectionItem;
    const TClassInfo* itemClass_;
    std::vector<std::unique_ptr<TCollectionItem>> items_;
};

// ---- Building a class's property table

// Builds the TClassInfo of class C: properties in declaration order and, when C can be made
// (a component from an owner, an item from a collection, any other class from nothing), its
// factory. Getters and setters are member function pointers or callables taking C&.
template <class C> class TClassBuilder {
  public:
    TClassBuilder(std::u16string_view name, const TClassInfo* parent)
        : info_(UnicodeString(name), parent) {
        if constexpr (!std::is_abstract_v<C>) {
            if constexpr (std::is_base_of_v<TComponent, C> &&
                          std::is_constructible_v<C, TComponent*>)
                info_.componentFactory_ = [](TComponent* owner) -> TComponent* {
                    return new C(owner);
                };
            else if constexpr (std::is_base_of_v<TCollectionItem, C> &&
                               std::is_constructible_v<C, TCollection*>)
                info_.itemFactory_ = [](TCollection* c) -> std::unique_ptr<TCollectionItem> {
                    return std::make_unique<C>(c);
                };
            else if constexpr (std::is_default_constructible_v<C>)
                info_.objectFactory_ = []() -> std::unique_ptr<rtl::TObject> {
                    return std::make_unique<C>();
                };
        }
    }

    template <class G, class S = std::nullptr_t>
    TClassBuilder& Integer(std::u16string_view name, G get, S set = nullptr,
                           std::optional<int64_t> def = std::nullopt) {
        return Ordinal(name, tkInteger, get, set, def);
    }
    template <class G, class S = std::nullptr_t>
    TClassBuilder& Int64(std::u16string_view name, G get, S set = nullptr,
                         std::optional<int64_t> def = std::nullopt) {
        return Ordinal(name, tkInt64, get, set, def);
    }
    template <class G, class S = std::nullptr_t>
    TClassBuilder& Enum(std::u16string_view name, const TEnumInfo& type, G get, S set = nullptr,
                        std::optional<int64_t> def = std::nullopt) {
        Ordinal(name, tkEnumeration, get, set, def);
        Last().EnumType = &type;
        return *this;
    }
    template <class G, class S = std::nullptr_t>
    TClassBuilder& Boolean(std::u16string_view name, G get, S set = nullptr,
                           std::optional<bool> def = std::nullopt) {
        std::optional<int64_t> d;
        if (def)
            d = *def ? 1 : 0;
        return Enum(name, BooleanInfo, get, set, d);
    }
    // The getter answers an rtl::TSet of the element enumeration, or a bit mask.
    template <class G, class S = std::nullptr_t>
    TClassBuilder& Set(std::u16string_view name, const TEnumInfo& elements, G get, S set = nullptr,
                       std::optional<uint64_t> def = std::nullopt) {
        std::optional<int64_t> d;
        if (def)
            d = int64_t(*def);
        Ordinal(name, tkSet, get, set, d);
        Last().EnumType = &elements;
        return *this;
    }
    template <class G, class S = std::nullptr_t>
    TClassBuilder& String(std::u16string_view name, G get, S set = nullptr) {
        TPropInfo& p = Add(name, tkUString);
        p.GetStr = [get](rtl::TObject& o) { return UnicodeString(std::invoke(get, Self(o))); };
        if constexpr (!std::is_null_pointer_v<S>)
            p.SetStr = [set](rtl::TObject& o, const UnicodeString& v) {
                std::invoke(set, Self(o), v);
            };
        return *this;
    }
    template <class G, class S = std::nullptr_t>
    TClassBuilder& Float(std::u16string_view name, TFloatType type, G get, S set = nullptr) {
        TPropInfo& p = Add(name, tkFloat);
        p.FloatType = type;
        p.GetFloat = [get](rtl::TObject& o) {
            return static_cast<long double>(std::invoke(get, Self(o)));
        };
        if constexpr (!std::is_null_pointer_v<S>) {
            p.SetFloat = [set](rtl::TObject& o, long double v) {
                using R = std::decay_t<std::invoke_result_t<G, C&>>;
                std::invoke(set, Self(o), FromFloat<R>(v));
            };
        }
        return *this;
    }
    // An object: a reference to a component, an owned sub-object (no setter needed), a
    // collection or a string list. The setter receives nullptr or an object of Cls.
    template <class G, class S = std::nullptr_t>
    TClassBuilder& Object(std::u16string_view name, const TClassInfo& cls, G get, S set = nullptr) {
        TPropInfo& p = Add(name, tkClass);
        p.PropClass = &cls;
        p.GetObj = [get](rtl::TObject& o) -> rtl::TObject* { return std::invoke(get, Self(o)); };
        if constexpr (!std::is_null_pointer_v<S>) {
            p.SetObj = [set](rtl::TObject& o, rtl::TObject* v) {
                using P = std::decay_t<std::invoke_result_t<G, C&>>;
                P typed = v ? dynamic_cast<P>(v) : nullptr;
                if (v && !typed)
                    throw EPropertyError(SInvalidPropertyValue);
                std::invoke(set, Self(o), typed);
            };
        }
        return *this;
    }
    // An event property over a TEvent member.
    template <class Sig, class B>
    requires std::is_base_of_v<B, C> TClassBuilder& Event(std::u16string_view name,
                                                          TEvent<Sig> B::*member) {
        TPropInfo& p = Add(name, tkMethod);
        p.GetMethod = [member](rtl::TObject& o) { return (Self(o).*member).HandlerName(); };
        p.SetMethod = [member](rtl::TObject& o, const UnicodeString& handler, rtl::TObject* root) {
            TEvent<Sig>& event = Self(o).*member;
            if (handler.empty()) {
                event = nullptr;
                return;
            }
            std::function<Sig> bound;
            if (const TClassInfo* cls = root ? ClassInfoOf(root) : nullptr)
                if (const TMethodEntry* m = cls->FindMethod(handler)) {
                    std::any made = m->Bind(*root);
                    if (auto* f = std::any_cast<std::function<Sig>>(&made))
                        bound = *f;
                }
            event.Bind(handler, std::move(bound));
        };
        return *this;
    }
    // A published method that events bind to by name.
    template <class R, class... A>
    TClassBuilder& Method(std::u16string_view name, R (C::*method)(A...)) {
        TMethodEntry m;
        m.Name = UnicodeString(name);
        m.Bind = [method](rtl::TObject& o) -> std::any {
            C* self = dynamic_cast<C*>(&o);
            if (!self)
                return {};
            return std::function<R(A...)>(
                [self, method](A... args) { return (self->*method)(std::forward<A>(args)...); });
        };
        info_.methods_.push_back(std::move(m));
        return *this;
    }
    // Names values of the last (integer) property.
    TClassBuilder& Idents(const TIdentMap& map) {
        Last().Idents = &map;
        return *this;
    }
    // Decides whether the last property is written to form streams.
    template <class F> TClassBuilder& Stored(F stored) {
        Last().Stored = [stored](rtl::TObject& o) { return bool(std::invoke(stored, Self(o))); };
        return *this;
    }

    operator TClassInfo() const { return info_; }

  private:
    static C& Self(rtl::TObject& o) {
        C* c = dynamic_cast<C*>(&o);
        if (!c)
            throw EPropertyError(SInvalidPropertyValue);
        return *c;
    }
    TPropInfo& Add(std::u16string_view name, TTypeKind kind) {
        TPropInfo p;
        p.Name = UnicodeString(name);
        p.Kind = kind;
        info_.props_.push_back(std::move(p));
        return info_.props_.back();
    }
    TPropInfo& Last() { return info_.props_.back(); }

    template <class V> static int64_t OrdOf(const V& v) {
        if constexpr (requires { v.Mask(); })
            return int64_t(v.Mask());
        else
            return static_cast<int64_t>(v);
    }
    template <class R> static R FromOrd(int64_t v) {
        if constexpr (requires { R::FromMask(uint64_t(0)); }) {
            return R::FromMask(uint64_t(v));
        } else if constexpr (std::is_enum_v<R>) {
            return static_cast<R>(v);
        } else if constexpr (std::is_same_v<R, bool>) {
            if (v != 0 && v != 1)
                throw EPropertyError(SInvalidPropertyValue);
            return v == 1;
        } else {
            if (!std::in_range<R>(v))
                throw EPropertyError(SInvalidPropertyValue);
            return static_cast<R>(v);
        }
    }

    // A finite value beyond the property's type is refused, as it has no value of that type.
    template <class R> static R FromFloat(long double v) {
        if constexpr (std::is_floating_point_v<R>)
            if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<R>::max())
                throw EPropertyError(SInvalidPropertyValue);
        return static_cast<R>(v);
    }

    template <class G, class S>
    TClassBuilder& Ordinal(std::u16string_view name, TTypeKind kind, G get, S set,
                           std::optional<int64_t> def) {
        TPropInfo& p = Add(name, kind);
        p.Default = def;
        p.GetOrd = [get](rtl::TObject& o) { return OrdOf(std::invoke(get, Self(o))); };
        if constexpr (!std::is_null_pointer_v<S>) {
            p.SetOrd = [set](rtl::TObject& o, int64_t v) {
                using R = std::decay_t<std::invoke_result_t<G, C&>>;
                std::invoke(set, Self(o), FromOrd<R>(v));
            };
        }
        return *this;
    }

    TClassInfo info_;
};

// ---- The class registry (what streams find classes in)

// Registering a class again is harmless; another class of the same name raises EComponentError.
void RegisterClass(const TClassInfo& cls);
void RegisterClasses(std::initializer_list<const TClassInfo*> classes);
void UnRegisterClass(const TClassInfo& cls);
// By name, ASCII case folded: GetClass answers nullptr, FindClass raises EClassNotFound.
const TClassInfo* GetClass(std::u16string_view name);
const TClassInfo& FindClass(std::u16string_view name);
// A new component of a registered class, owned by Owner.
TComponent* CreateComponentByName(std::u16string_view className, TComponent& owner);

// ---- Properties by name and path

// The published property of the object's class (nullptr when none or the object has no class).
const TPropInfo* GetPropInfo(const rtl::TObject* instance, std::u16string_view name);
const TPropInfo* GetPropInfo(const TClassInfo& cls, std::u16string_view name);
// Every published property in declaration order, inherited first.
std::vector<const TPropInfo*> GetPropList(const rtl::TObject* instance);

// A property found by a path: every segment but the last names a class property whose object
// is followed ("Font.Name", "Columns"...). A path ending in "Strings" after a string list
// ("Items.Strings") reaches the list itself: Instance is the list and Info is nullptr.
struct TPropLocation {
    rtl::TObject* Instance = nullptr;
    const TPropInfo* Info = nullptr;
    bool Found() const { return Instance != nullptr; }
    rtl::TStrings* Strings() const;
};
TPropLocation FindPropPath(rtl::TObject* instance, std::u16string_view path);

// Typed access. The name forms take a path and raise EPropertyError ("Property %s does not
// exist") when it leads nowhere; every form raises EPropertyError for a property of another
// kind, a read-only property, or a value the property cannot hold.
int64_t GetOrdProp(rtl::TObject* instance, const TPropInfo* prop);
void SetOrdProp(rtl::TObject* instance, const TPropInfo* prop, int64_t value);
int64_t GetOrdProp(rtl::TObject* instance, std::u16string_view path);
void SetOrdProp(rtl::TObject* instance, std::u16string_view path, int64_t value);
int64_t GetInt64Prop(rtl::TObject* instance, std::u16string_view path);
void SetInt64Prop(rtl::TObject* instance, std::u16string_view path, int64_t value);
UnicodeString GetEnumProp(rtl::TObject* instance, std::u16string_view path);
void SetEnumProp(rtl::TObject* instance, std::u16string_view path, std::u16string_view value);
// Set texts are element names joined by ",", between brackets when asked ("[fsBold,fsItalic]").
UnicodeString GetSetProp(rtl::TObject* instance, std::u16string_view path, bool brackets = false);
void SetSetProp(rtl::TObject* instance, std::u16string_view path, std::u16string_view value);
UnicodeString GetStrProp(rtl::TObject* instance, const TPropInfo* prop);
void SetStrProp(rtl::TObject* instance, const TPropInfo* prop, const UnicodeString& value);
UnicodeString GetStrProp(rtl::TObject* instance, std::u16string_view path);
void SetStrProp(rtl::TObject* instance, std::u16string_view path, const UnicodeString& value);
long double GetFloatProp(rtl::TObject* instance, const TPropInfo* prop);
void SetFloatProp(rtl::TObject* instance, const TPropInfo* prop, long double value);
long double GetFloatProp(rtl::TObject* instance, std::u16string_view path);
void SetFloatProp(rtl::TObject* instance, std::u16string_view path, long double value);
rtl::TObject* GetObjectProp(rtl::TObject* instance, const TPropInfo* prop);
void SetObjectProp(rtl::TObject* instance, const TPropInfo* prop, rtl::TObject* value);
rtl::TObject* GetObjectProp(rtl::TObject* instance, std::u16string_view path);
void SetObjectProp(rtl::TObject* instance, std::u16string_view path, rtl::TObject* value);

// The handler name of an event property; binding by name looks the handler up in Root's class.
UnicodeString GetMethodProp(rtl::TObject* instance, std::u16string_view path);
void SetMethodProp(rtl::TObject* instance, std::u16string_view path, const UnicodeString& handler,
                   rtl::TObject* root);

// Set texts of an element type.
UnicodeString SetToString(const TEnumInfo& elements, uint64_t mask, bool brackets = false);
uint64_t StringToSet(const TEnumInfo& elements, std::u16string_view text);

} // namespace vcl
