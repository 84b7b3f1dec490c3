/*
 * Converts a live component tree to a TFormObject tree and back, for binary streams, text streams
 * and single property paths. Writing recurses through ObjectOf, StoredProps and CollectionValue,
 * leaving out values that match a default or are empty. Reading parses a stream into a tree first,
 * then assigns each value through AssignNamed and AssignValue, while a TReadContext collects new
 * components, visited components and pending references. References are resolved once the whole
 * tree has been read, because a target may come after its user; Loaded runs last. The static
 * finder for global names is shared between calls and guarded by a mutex.
 */
#include "platform/vcl/ComponentStream.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"

namespace vcl {

using rtl::Format;
using rtl::SameText;
using rtl::U;
using rtl::UnicodeToUtf8;
using rtl::Utf8ToUnicode;

namespace {

std::mutex& GlobalLock() {
    static std::mutex m;
    return m;
}
// Hold GlobalLock while touching the returned function; the reference itself gives no protection.
std::function<TComponent*(std::u16string_view)>& GlobalFinder() {
    static std::function<TComponent*(std::u16string_view)> f;
    return f;
}

// Being noreturn, it lets callers use a pointer or value right after the failed check without a
// return of their own.
[[noreturn]] void InvalidValue() {
    throw EPropertyError(SInvalidPropertyValue);
}

// ---- Writing

TFormValue OrdinalValue(const TPropInfo& prop, int64_t v) {
    switch (prop.Kind) {
    case tkEnumeration: {
        // Booleans are recognised by the address of their type info and get a true/false value
        // instead of an identifier; any nonzero ordinal counts as true.
        if (prop.EnumType == &BooleanInfo)
            return TFormValue::Boolean(v != 0);
        UnicodeString name = GetEnumName(*prop.EnumType, v);
        // An ordinal without a name has no identifier to write, so the write fails here rather
        // than storing an empty one.
        if (name.empty())
            InvalidValue();
        return TFormValue::Ident(UnicodeToUtf8(name));
    }
    case tkSet: {
        std::vector<AnsiString> names;
        // Bit i stands for name i, so v = 5 yields the names at 0 and 2. The limit of 64 keeps the
        // shift within the width of uint64_t.
        for (size_t i = 0; i < prop.EnumType->Names.size() && i < 64; ++i)
            if ((uint64_t(v) >> i) & 1u)
                names.push_back(UnicodeToUtf8(prop.EnumType->Names[i]));
        return TFormValue::Set(std::move(names));
    }
    default:
        // A property with an identifier table prefers the symbolic name and falls back to the
        // plain number when the table has none for this value.
        if (prop.Idents)
            if (UnicodeString name = IntToIdent(*prop.Idents, v); !name.empty())
                return TFormValue::Ident(UnicodeToUtf8(name));
        return TFormValue::Integer(v);
    }
}

TFormValue FloatValue(const TPropInfo& prop, long double v) {
    switch (prop.FloatType) {
    case ftSingle:
        return TFormValue::Single(float(v));
    case ftCurr: {
        // Currency is held as an integer count of ten-thousandths: 12.34567 scales to 123456.7 and
        // is stored as 123457 under the default rounding mode.
        long double scaled = std::nearbyint(v * 10000);
        // The test is written as a negation so that NaN, for which both comparisons are false, is
        // rejected too. Casting a value outside the int64_t range would be undefined.
        if (!(scaled >= -9.2233720368547758e18L && scaled < 9.2233720368547758e18L))
            InvalidValue();
        return TFormValue::Currency(int64_t(scaled));
    }
    default:
        return TFormValue::Extended(v);
    }
}

TFormValue StringsValue(const rtl::TStrings& list) {
    std::vector<TFormValue> items;
    for (int i = 0; i < list.Count(); ++i)
        items.push_back(TFormValue::String(list.Get(i)));
    return TFormValue::List(std::move(items));
}

// A depth equal to MaxFormNesting still passes. The recursive writers hand on depth + 1, so this
// also ends a walk through objects that contain each other.
void CheckDepth(int depth) {
    if (depth > MaxFormNesting)
        throw EFormStreamError(Format(SFormNesting, {MaxFormNesting}));
}

// Declared ahead because CollectionValue and StoredProps call each other.
void StoredProps(rtl::TObject* obj, const AnsiString& prefix, TComponent* root,
                 std::vector<TFormProperty>& out, int depth);

// Read and Write may be empty functions, so test them before calling.
struct TDefinedEntry {
    UnicodeString Name;
    TFiler::TReadProc Read;
    TFiler::TWriteProc Write;
    bool HasData = false;
};

// Collects what an object's DefineProperties names.
class TDefinedEntries : public TFiler {
  public:
    // The entries are gathered during construction. An object that is not a TPersistent, or a null
    // one, simply yields an empty list.
    explicit TDefinedEntries(rtl::TObject* obj) {
        if (auto* p = dynamic_cast<TPersistent*>(obj))
            p->DefineProperties(*this);
    }
    // Only records the callbacks; StoredProps or AssignDefined decides later whether to run one.
    void DefineProperty(std::u16string_view name, TReadProc read, TWriteProc write,
                        bool hasData) override {
        entries_.push_back({UnicodeString(name), std::move(read), std::move(write), hasData});
    }
    // The first match wins when a name was defined twice. The result points into entries_, so it
    // must not outlive this object.
    const TDefinedEntry* Find(std::u16string_view name) const {
        for (const TDefinedEntry& e : entries_)
            if (SameText(e.Name, name))
                return &e;
        return nullptr;
    }
    const std::vector<TDefinedEntry>& Entries() const { return entries_; }

  private:
    std::vector<TDefinedEntry> entries_;
};

TFormValue CollectionValue(TCollection& c, TComponent* root, int depth) {
    CheckDepth(depth);
    TFormValue v(vaCollection);
    for (int i = 0; i < c.Count(); ++i) {
        TFormCollectionItem item;
        // Items start with an empty prefix, so their property names are relative to the item and
        // not to the collection's owner.
        StoredProps(c.Items(i), {}, root, item.Properties, depth + 1);
        v.Collection.push_back(std::move(item));
    }
    return v;
}

void StoredProps(rtl::TObject* obj, const AnsiString& prefix, TComponent* root,
                 std::vector<TFormProperty>& out, int depth) {
    // Nested objects are flattened into the same output list with dotted names: a Size inside Font
    // arrives with the prefix "Font." and becomes "Font.Size".
    CheckDepth(depth);
    for (const TPropInfo* prop : GetPropList(obj)) {
        if (!prop->IsStored(*obj))
            continue;
        AnsiString name = prefix + UnicodeToUtf8(prop->Name);
        switch (prop->Kind) {
        case tkInteger:
        case tkInt64:
        case tkEnumeration:
        case tkSet: {
            int64_t v = prop->GetOrd(*obj);
            // Skipping a value equal to the default relies on the reading side starting from that
            // default. A property without a declared default is written even when it is zero.
            if (prop->Default && *prop->Default == v)
                break;
            out.push_back({name, OrdinalValue(*prop, v)});
            break;
        }
        case tkFloat: {
            long double v = prop->GetFloat(*obj);
            if (v != 0)
                out.push_back({name, FloatValue(*prop, v)});
            break;
        }
        case tkUString: {
            UnicodeString v = prop->GetStr(*obj);
            if (!v.empty())
                out.push_back({name, TFormValue::String(v)});
            break;
        }
        case tkMethod: {
            UnicodeString handler = prop->GetMethod(*obj);
            if (!handler.empty())
                out.push_back({name, TFormValue::Ident(UnicodeToUtf8(handler))});
            break;
        }
        case tkClass: {
            rtl::TObject* value = prop->GetObj(*obj);
            if (!value)
                break;
            // A component that is not a sub-component is a reference, so only its path is stored;
            // walking into it would copy its contents here. Sub-components go on to the branches
            // below and are stored by content.
            if (auto* c = dynamic_cast<TComponent*>(value); c && !c->IsSubComponent()) {
                UnicodeString path = ReferencePath(c, root);
                // An empty path means that some component on the way has no name, so the reference
                // can't be expressed and is left out.
                if (!path.empty())
                    out.push_back({name, TFormValue::Ident(UnicodeToUtf8(path))});
            } else if (auto* coll = dynamic_cast<TCollection*>(value)) {
                // The collection and string list tests must precede the TPersistent one, which
                // would otherwise take any of them that derives from it and flatten it as plain
                // properties.
                if (coll->Count())
                    out.push_back({name, CollectionValue(*coll, root, depth + 1)});
            } else if (auto* list = dynamic_cast<rtl::TStrings*>(value)) {
                // The suffix makes the path address the list's text, as in "Lines.Strings"; an
                // empty list writes nothing.
                if (list->Count())
                    out.push_back({name + ".Strings", StringsValue(*list)});
            } else if (dynamic_cast<TPersistent*>(value)) {
                StoredProps(value, name + ".", root, out, depth + 1);
            }
            break;
        }
        default:
            break;
        }
    }
    // Entries the object defines itself follow its published properties and share their prefix.
    // Those that report no data or have no writer are skipped.
    TDefinedEntries defined(obj);
    for (const TDefinedEntry& e : defined.Entries())
        if (e.HasData && e.Write)
            out.push_back({prefix + UnicodeToUtf8(e.Name), e.Write()});
}

TFormObject ObjectOf(TComponent* instance, TComponent* root, int depth) {
    CheckDepth(depth);
    TFormObject o;
    o.Header.ClassName = UnicodeToUtf8(instance->ClassName());
    o.Header.ObjectName = UnicodeToUtf8(instance->Name());
    // Depth 1 is the object being written as the root, which never gets the inline flag even if
    // its state contains csInline.
    if (depth > 1 && instance->ComponentState().Contains(csInline))
        o.Header.Flags.Include(ffInline);
    StoredProps(instance, {}, root, o.Properties, depth);
    // Children are stored in the order GetChildren reports them, each one level deeper.
    instance->GetChildren(
        [&](TComponent* child) { o.Children.push_back(ObjectOf(child, root, depth + 1)); }, root);
    return o;
}

// ---- Reading

struct TFixup {
    // Both pointers are borrowed. DropFixupsIn removes the entry before clearing a collection that
    // would free the instance.
    rtl::TObject* Instance;
    const TPropInfo* Prop;
    UnicodeString Path;
    std::vector<const TCollectionItem*> Scope; // the collection items the instance lies in
};

// Lives for one read. Created is in creation order, which the rollback walks backwards. Scope is a
// stack of the collection items being filled at the moment, and each fixup takes a copy of it.
struct TReadContext {
    TComponent* Root = nullptr;
    const TComponentReader* Reader = nullptr;
    std::vector<TComponent*> Created;
    std::vector<TComponent*> Read;
    std::vector<TFixup> Fixups;
    std::vector<const TCollectionItem*> Scope;
};

// Declared ahead because collection items lead from here back into AssignNamed.
void AssignValue(rtl::TObject* obj, const TPropLocation& at, const TFormValue& value,
                 TComponent* root, TReadContext* ctx);

// An entry the object at the path's prefix defines itself; false when it defines none of that
// name.
bool AssignDefined(rtl::TObject* obj, std::u16string_view path, const TFormValue& value) {
    // The split is at the last dot: for "A.B.Data" the holder is the object behind "A.B" and the
    // entry is "Data". Without a dot the object itself is the holder.
    size_t dot = path.rfind(u'.');
    rtl::TObject* holder = obj;
    if (dot != std::u16string_view::npos) {
        TPropLocation at = FindPropPath(obj, path.substr(0, dot));
        if (!at.Info || at.Info->Kind != tkClass)
            return false;
        holder = at.Info->GetObj(*at.Instance);
    }
    TDefinedEntries defined(holder);
    const TDefinedEntry* entry =
        defined.Find(dot == std::u16string_view::npos ? path : path.substr(dot + 1));
    if (!entry || !entry->Read)
        return false;
    entry->Read(value);
    return true;
}

void AssignNamed(rtl::TObject* obj, std::u16string_view path, const TFormValue& value,
                 TComponent* root, TReadContext* ctx) {
    TPropLocation at = FindPropPath(obj, path);
    // Published properties take precedence; self-defined entries are tried only when the path
    // leads to none.
    if (!at.Found()) {
        if (AssignDefined(obj, path, value))
            return;
        throw EPropertyError(Format(SUnknownProperty, {path}));
    }
    AssignValue(obj, at, value, root, ctx);
}

void AssignStrings(rtl::TStrings& list, const TFormValue& value) {
    // Checked before Clear, so a value of the wrong type leaves the list as it was.
    if (!value.IsStringList())
        InvalidValue();
    // Each BeginUpdate needs its EndUpdate, also when Add or AsText throws, hence the catch that
    // closes the update and rethrows.
    list.BeginUpdate();
    try {
        list.Clear();
        for (const TFormValue& item : value.Items)
            list.Add(item.AsText());
    } catch (...) {
        list.EndUpdate();
        throw;
    }
    list.EndUpdate();
}

// Items about to be freed take the references waiting inside them along.
void DropFixupsIn(TCollection& c, TReadContext* ctx) {
    if (!ctx)
        return;
    // Scope lists all enclosing items, not just the innermost, so references inside collections
    // nested within this one are found as well.
    auto inside = [&](const TFixup& f) {
        for (const TCollectionItem* item : f.Scope)
            if (item->Collection() == &c)
                return true;
        return false;
    };
    ctx->Fixups.erase(std::remove_if(ctx->Fixups.begin(), ctx->Fixups.end(), inside),
                      ctx->Fixups.end());
}

void AssignCollection(TCollection& c, const TFormValue& value, TComponent* root,
                      TReadContext* ctx) {
    // Must come before Clear: the check reads the items through their pointers, and a fixup left
    // behind would later assign to a freed instance.
    DropFixupsIn(c, ctx);
    c.Clear();
    for (const TFormCollectionItem& src : value.Collection) {
        TCollectionItem* item = c.Add();
        // The item is on the stack while its properties are assigned. It is popped on failure too,
        // because OnError may handle the error and the read then continues with the same context.
        if (ctx)
            ctx->Scope.push_back(item);
        try {
            for (const TFormProperty& p : src.Properties)
                AssignNamed(item, Utf8ToUnicode(p.Name), p.Value, root, ctx);
        } catch (...) {
            if (ctx)
                ctx->Scope.pop_back();
            throw;
        }
        if (ctx)
            ctx->Scope.pop_back();
    }
}

void AssignObject(rtl::TObject* instance, const TPropInfo* prop, const TFormValue& value,
                  TComponent* root, TReadContext* ctx) {
    switch (value.Type) {
    case vaNil:
        SetObjectProp(instance, prop, nullptr);
        return;
    case vaIdent: {
        UnicodeString path = Utf8ToUnicode(value.Bytes);
        // Tested now and not at resolution, so that the error is reported with the full path of
        // the property being read.
        if (prop->IsReadOnly())
            throw EPropertyError(Format(SReadOnlyProperty, {prop->Name}));
        // During a read the target may not exist yet, for instance a label naming an edit box
        // further down, so the assignment waits for ResolveFixups.
        if (ctx) {
            ctx->Fixups.push_back({instance, prop, path, ctx->Scope});
            return;
        }
        // Without a context the reference is looked up at once, and an unknown name is an error,
        // whereas ResolveFixups skips it.
        TComponent* target = FindReference(root, path);
        if (!target)
            InvalidValue();
        SetObjectProp(instance, prop, target);
        return;
    }
    case vaCollection: {
        // The existing collection is refilled in place and not replaced. A null property value
        // fails the cast and is rejected like a wrong type.
        auto* c = dynamic_cast<TCollection*>(GetObjectProp(instance, prop));
        if (!c)
            InvalidValue();
        AssignCollection(*c, value, root, ctx);
        return;
    }
    case vaList: {
        auto* list = dynamic_cast<rtl::TStrings*>(GetObjectProp(instance, prop));
        if (!list)
            InvalidValue();
        AssignStrings(*list, value);
        return;
    }
    default:
        InvalidValue();
    }
}

// A window whose class publishes handlers binds every event it names.
void CheckHandlerPublished(TComponent* root, const UnicodeString& handler) {
    // With no root, no class info or no published methods there is nothing to compare against, and
    // the name is accepted.
    const TClassInfo* cls = root ? ClassInfoOf(root) : nullptr;
    if (cls && cls->HasMethods() && !cls->FindMethod(handler))
        throw EPropertyError(Format(SMethodNotFound, {handler}));
}

void AssignValue(rtl::TObject* /*obj*/, const TPropLocation& at, const TFormValue& value,
                 TComponent* root, TReadContext* ctx) {
    // A path to a list's text is settled before at.Info is used.
    if (rtl::TStrings* list = at.Strings()) {
        AssignStrings(*list, value);
        return;
    }
    rtl::TObject* instance = at.Instance;
    const TPropInfo* prop = at.Info;
    switch (prop->Kind) {
    case tkInteger:
    case tkInt64: {
        int64_t v = 0;
        // A name is accepted in place of a number only if the property has an identifier table
        // that knows it.
        if (value.IsInteger())
            v = value.AsInteger();
        else if (!(value.Type == vaIdent && prop->Idents &&
                   IdentToInt(*prop->Idents, Utf8ToUnicode(value.Bytes), v)))
            InvalidValue();
        SetOrdProp(instance, prop, v);
        return;
    }
    case tkEnumeration: {
        // Starting at -1 lets one check reject both an unknown name and a value of the wrong type.
        int64_t v = -1;
        if (prop->EnumType == &BooleanInfo && (value.Type == vaTrue || value.Type == vaFalse))
            v = value.Type == vaTrue ? 1 : 0;
        else if (value.Type == vaIdent)
            v = GetEnumValue(*prop->EnumType, Utf8ToUnicode(value.Bytes));
        if (v < 0)
            InvalidValue();
        SetOrdProp(instance, prop, v);
        return;
    }
    case tkSet: {
        if (value.Type != vaSet)
            InvalidValue();
        uint64_t mask = 0;
        for (const AnsiString& e : value.Elements) {
            int v = GetEnumValue(*prop->EnumType, Utf8ToUnicode(e));
            // The mask is completed before it is assigned, so a bad element leaves the property
            // unchanged. Elements 0 and 2 give 1 | 4 = 5; an index of 64 or more would overflow
            // the shift.
            if (v < 0 || v >= 64)
                throw EPropertyError(Format(SInvalidPropertyElement, {U(e)}));
            mask |= uint64_t(1) << v;
        }
        SetOrdProp(instance, prop, int64_t(mask));
        return;
    }
    case tkFloat:
        if (value.IsFloat())
            SetFloatProp(instance, prop, value.AsFloat());
        else if (value.IsInteger())
            SetFloatProp(instance, prop, static_cast<long double>(value.AsInteger()));
        else
            InvalidValue();
        return;
    case tkUString:
        if (!value.IsString())
            InvalidValue();
        SetStrProp(instance, prop, value.AsText());
        return;
    case tkClass:
        AssignObject(instance, prop, value, root, ctx);
        return;
    case tkMethod:
        if (value.Type != vaIdent && value.Type != vaNil)
            InvalidValue();
        if (prop->IsReadOnly())
            throw EPropertyError(Format(SReadOnlyProperty, {prop->Name}));
        {
            // A nil value becomes an empty handler name, which goes to SetMethod without the
            // publication check.
            UnicodeString handler =
                value.Type == vaIdent ? Utf8ToUnicode(value.Bytes) : UnicodeString();
            // The check needs a reader with LeaveUnboundEvents off. FormObjectToComponent and
            // SetPropValue have no reader, so they take any name.
            if (!handler.empty() && ctx && ctx->Reader && !ctx->Reader->LeaveUnboundEvents)
                CheckHandlerPublished(root, handler);
            prop->SetMethod(*instance, handler, root);
        }
        return;
    default:
        InvalidValue();
    }
}

UnicodeString Joined(const UnicodeString& where, const UnicodeString& name) {
    return where.empty() ? name : where + u"." + name;
}

// Reports an error of the read: raises it unless the reader's OnError handles it.
void Fail(TReadContext& ctx, const UnicodeString& where, const UnicodeString& why) {
    // Callers must be able to go on when this returns, since a handled error counts as dealt with.
    // They rethrow an EComponentReadError untouched so that a message is not wrapped and reported
    // twice.
    UnicodeString message = Format(SErrorReading, {where, why});
    bool handled = false;
    if (ctx.Reader && ctx.Reader->OnError)
        ctx.Reader->OnError(message, handled);
    if (!handled)
        throw EComponentReadError(message);
}

const TClassInfo* ChildClass(TReadContext& ctx, const UnicodeString& className) {
    const TClassInfo* cls = GetClass(className);
    // The event is asked only after the class registry has failed to find the name.
    if (!cls && ctx.Reader && ctx.Reader->OnFindComponentClass)
        ctx.Reader->OnFindComponentClass(className, cls);
    if (!cls)
        throw EClassNotFound(Format(SClassNotFound, {className}));
    if (!cls->IsComponentClass())
        throw EComponentError(Format(SNotComponentClass, {cls->Name()}));
    return cls;
}

// The component a child object is read into: an owned one of its name, else a new one; nullptr
// when the error this raises has been handled.
TComponent* ChildComponent(const TFormObject& child, TComponent* parent, const UnicodeString& where,
                           TReadContext& ctx) {
    UnicodeString name = Utf8ToUnicode(child.Header.ObjectName);
    UnicodeString className = Utf8ToUnicode(child.Header.ClassName);
    // Controls and menu items leave their children to the root, frames keep their own.
    TComponent* owner = parent->GetChildOwner();
    if (!owner)
        owner = ctx.Root;
    TComponent* target = owner->FindComponent(name);
    bool created = false;
    try {
        // A component found by name is reused only if its class matches too.
        if (target && !SameText(target->ClassName(), className))
            throw EComponentError(Format(SDuplicateName, {name}));
        if (!target) {
            // An inherited object has to exist already, so a missing one is an error and not a
            // reason to create it.
            if (child.Header.Flags.Contains(ffInherited) || (ctx.Reader && ctx.Reader->AsInherited))
                throw EComponentError(Format(SAncestorNotFound, {name}));
            target = ChildClass(ctx, className)->CreateComponent(owner);
            // Set before SetName, which may throw; the handlers below use the flag to delete the
            // new component.
            created = true;
            target->SetName(name);
        }
        if (child.Header.Flags.Contains(ffInline))
            target->SetComponentState(target->ComponentState() + TComponentState{csInline});
        // The parent comes before the child position, which is an order among that parent's
        // children.
        target->SetParentComponent(parent);
        if (child.Header.Flags.Contains(ffChildPos) && child.Header.ChildPos.IsInteger())
            parent->SetChildOrder(target, int(child.Header.ChildPos.AsInteger()));
    } catch (const EComponentReadError&) {
        if (created)
            delete target;
        throw;
    } catch (const rtl::Exception& e) {
        // Deleted before Fail, because Fail may throw and the component is not yet in ctx.Created
        // for the rollback to find.
        if (created)
            delete target;
        Fail(ctx, where, e.Message());
        return nullptr;
    }
    // From here on the rollback in ReadTree is responsible for deleting it. Reused components are
    // not listed, so a failed read leaves them alive.
    if (created)
        ctx.Created.push_back(target);
    return target;
}

void ReadObjectInto(const TFormObject& o, TComponent* c, const UnicodeString& where,
                    TReadContext& ctx) {
    // Two child objects may name the same component; listing it once makes Loaded run once. The
    // loading states are set before the first property arrives, so setters can see them.
    if (std::find(ctx.Read.begin(), ctx.Read.end(), c) == ctx.Read.end()) {
        ctx.Read.push_back(c);
        c->SetComponentState(c->ComponentState() + TComponentState{csLoading, csReading});
    }
    for (const TFormProperty& p : o.Properties) {
        UnicodeString name = Utf8ToUnicode(p.Name);
        try {
            AssignNamed(c, name, p.Value, ctx.Root, &ctx);
        } catch (const EComponentReadError&) {
            throw;
        } catch (const rtl::Exception& e) {
            // If the error is handled, only this property is lost and the next one is read.
            Fail(ctx, Joined(where, name), e.Message());
        }
    }
    for (const TFormObject& child : o.Children) {
        UnicodeString name = Utf8ToUnicode(child.Header.ObjectName);
        // An unnamed child appears in error messages under its class name, such as
        // "Form1.TButton".
        UnicodeString at =
            Joined(where, name.empty() ? Utf8ToUnicode(child.Header.ClassName) : name);
        // A null target means the error was handled, and the child is skipped together with
        // everything below it.
        if (TComponent* target = ChildComponent(child, c, at, ctx))
            ReadObjectInto(child, target, at, ctx);
    }
}

void ResolveFixups(TReadContext& ctx) {
    for (const TFixup& f : ctx.Fixups) {
        TComponent* target = FindReference(ctx.Root, f.Path);
        if (!target)
            continue; // a reference to a component that is not loaded stays unassigned
        try {
            // A setter may still reject the target; a handled error leaves the remaining fixups to
            // be processed.
            SetObjectProp(f.Instance, f.Prop, target);
        } catch (const rtl::Exception& e) {
            Fail(ctx, f.Prop->Name, e.Message());
        }
    }
}

void ReadTree(const TFormObject& tree, TComponent* instance, const TComponentReader* reader) {
    if (!instance)
        throw EComponentReadError(SNoInstance);
    TReadContext ctx;
    ctx.Root = instance;
    ctx.Reader = reader;
    UnicodeString rootName = Utf8ToUnicode(tree.Header.ObjectName);
    try {
        try {
            // Renaming comes first, so the paths in error messages and references to the root
            // already use the new name.
            if (!rootName.empty() && !(reader && reader->KeepRootName))
                instance->SetName(rootName);
        } catch (const EComponentReadError&) {
            throw;
        } catch (const rtl::Exception& e) {
            Fail(ctx, rootName, e.Message());
        }
        ReadObjectInto(tree, instance, instance->Name(), ctx);
        ResolveFixups(ctx);
    } catch (...) {
        // Newest first, so a component goes before an earlier one that may own it and would
        // otherwise delete it as well.
        for (auto it = ctx.Created.rbegin(); it != ctx.Created.rend(); ++it)
            delete *it;
        // Created components are gone by now, so they are told apart by pointer value alone and
        // only the surviving ones are dereferenced.
        for (TComponent* c : ctx.Read)
            if (std::find(ctx.Created.begin(), ctx.Created.end(), c) == ctx.Created.end())
                c->SetComponentState(c->ComponentState() - TComponentState{csLoading, csReading});
        throw;
    }
    // A separate pass, so that all components have left the loading state before the first Loaded
    // call looks at its neighbours. Loaded runs outside the try block, so an exception from it
    // does not undo the read.
    for (TComponent* c : ctx.Read)
        c->SetComponentState(c->ComponentState() - TComponentState{csLoading, csReading});
    for (TComponent* c : ctx.Read)
        c->Loaded();
}

TFormObject ParseBinary(rtl::TStream& stream) {
    int64_t start = stream.Position();
    TBytes bytes = stream.ReadRest();
    try {
        TFormReader r(bytes);
        r.ReadSignature();
        TFormObject tree = r.ReadObject();
        // ReadRest took everything up to the end, so the position is set back to just behind the
        // form. A form of 40 bytes starting at 100 leaves the stream at 140, and data after it
        // stays readable.
        stream.SetPosition(start + int64_t(r.Position()));
        return tree;
    } catch (...) {
        // A failed parse puts the stream back where it was, so the caller can try another format.
        stream.SetPosition(start);
        throw;
    }
}

TFormObject ParseText(rtl::TStream& stream) {
    int64_t start = stream.Position();
    TBytes bytes = stream.ReadRest();
    try {
        // Text is parsed as the whole rest of the stream, so nothing may follow it; unlike
        // ParseBinary, success does not move the position back.
        return FormObjectFromText(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (...) {
        stream.SetPosition(start);
        throw;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

TFormObject ComponentToFormObject(TComponent* instance, TComponent* root) {
    if (!instance)
        throw EComponentError(SNoInstance);
    // Without a root the instance serves as its own, which makes references relative to it.
    return ObjectOf(instance, root ? root : instance, 1);
}

void FormObjectToComponent(const TFormObject& object, TComponent* instance) {
    // With no reader there are no events to handle errors, so the first one ends the read.
    ReadTree(object, instance, nullptr);
}

void TComponentReader::ReadTree(const TFormObject& tree, TComponent* root) const {
    // The qualification is needed because the member of the same name hides the free function.
    vcl::ReadTree(tree, root, this);
}

void TComponentReader::ReadRootComponent(rtl::TStream& stream, TComponent* root) const {
    // Tested ahead of the parse, so a missing root leaves the stream unread.
    if (!root)
        throw EComponentReadError(SNoInstance);
    vcl::ReadTree(ParseBinary(stream), root, this);
}

void TComponentReader::ReadRootComponentText(rtl::TStream& stream, TComponent* root) const {
    if (!root)
        throw EComponentReadError(SNoInstance);
    vcl::ReadTree(ParseText(stream), root, this);
}

void WriteComponent(rtl::TStream& stream, TComponent* instance) {
    TFormObject tree = ComponentToFormObject(instance);
    // The output is built in memory first, so an error while encoding leaves the target stream
    // untouched.
    rtl::TMemoryStream out;
    TFormWriter w(out);
    w.WriteSignature();
    w.WriteObject(tree);
    stream.WriteBuffer(out.Bytes().data(), int64_t(out.Bytes().size()));
}

void ReadComponent(rtl::TStream& stream, TComponent* instance) {
    TComponentReader().ReadRootComponent(stream, instance);
}

void WriteComponentText(rtl::TStream& stream, TComponent* instance) {
    std::string text = FormObjectToText(ComponentToFormObject(instance));
    stream.WriteBuffer(text.data(), int64_t(text.size()));
}

void ReadComponentText(rtl::TStream& stream, TComponent* instance) {
    TComponentReader().ReadRootComponentText(stream, instance);
}

TFormValue GetPropValue(rtl::TObject* instance, std::u16string_view path, TComponent* root) {
    TPropLocation at = FindPropPath(instance, path);
    // Only published properties and string lists can be read this way; entries from
    // DefineProperties are not consulted, though SetPropValue does reach them. Defaults and zeros
    // are returned and not skipped.
    if (!at.Found())
        throw EPropertyError(Format(SUnknownProperty, {path}));
    if (rtl::TStrings* list = at.Strings())
        return StringsValue(*list);
    const TPropInfo& prop = *at.Info;
    switch (prop.Kind) {
    case tkInteger:
    case tkInt64:
    case tkEnumeration:
    case tkSet:
        return OrdinalValue(prop, GetOrdProp(at.Instance, &prop));
    case tkFloat:
        return FloatValue(prop, GetFloatProp(at.Instance, &prop));
    case tkUString:
        return TFormValue::String(GetStrProp(at.Instance, &prop));
    case tkClass: {
        rtl::TObject* value = GetObjectProp(at.Instance, &prop);
        if (!value)
            return TFormValue(vaNil);
        if (auto* c = dynamic_cast<TComponent*>(value); c && !c->IsSubComponent()) {
            UnicodeString p = ReferencePath(c, root);
            // A caller asked for this one value, so an inexpressible reference raises an error,
            // where StoredProps would drop it.
            if (p.empty())
                InvalidValue();
            return TFormValue::Ident(UnicodeToUtf8(p));
        }
        if (auto* coll = dynamic_cast<TCollection*>(value))
            return CollectionValue(*coll, root, 1);
        if (auto* list = dynamic_cast<rtl::TStrings*>(value))
            return StringsValue(*list);
        throw EPropertyError(Format(SInvalidPropertyType, {u"Class"}));
    }
    default:
        throw EPropertyError(Format(SInvalidPropertyType, {u"Unknown"}));
    }
}

void SetPropValue(rtl::TObject* instance, std::u16string_view path, const TFormValue& value,
                  TComponent* root) {
    // The null context makes references resolve immediately and skips the handler check.
    AssignNamed(instance, path, value, root, nullptr);
}

void TFiler::DefineBinaryProperty(std::u16string_view name, std::function<void(const TBytes&)> read,
                                  std::function<TBytes()> write, bool hasData) {
    // A missing callback stays an empty function, so the tests for Read and Write elsewhere still
    // see it as absent; wrapping it regardless would hide that.
    TReadProc readValue;
    if (read)
        readValue = [read](const TFormValue& v) {
            if (v.Type != vaBinary)
                InvalidValue();
            read(v.Data);
        };
    TWriteProc writeValue;
    if (write)
        writeValue = [write] { return TFormValue::Binary(write()); };
    DefineProperty(name, std::move(readValue), std::move(writeValue), hasData);
}

UnicodeString ReferencePath(const TComponent* component, const TComponent* root) {
    if (!component)
        return {};
    if (component == root)
        return component->Name();
    std::vector<const UnicodeString*> names;
    // The walk goes up the owners and stops at the root, whose name is left out: an Edit1 owned by
    // Frame1 under the root gives "Frame1.Edit1". A component outside the root gets a path
    // starting at its topmost owner, which FindReference passes to the global finder.
    const TComponent* c = component;
    for (; c && c != root; c = c->Owner())
        names.push_back(&c->Name());
    UnicodeString out;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        // One unnamed link makes the whole path unusable, so nothing is returned rather than a
        // path with a gap.
        if ((*it)->empty())
            return {};
        if (!out.empty())
            out += u'.';
        out += **it;
    }
    return out;
}

namespace {

TComponent* Descend(TComponent* from, std::u16string_view path) {
    // Takes one name per round; a name that isn't found makes from null and ends the loop. An
    // empty path returns the starting component.
    while (from && !path.empty()) {
        size_t dot = path.find(u'.');
        from = from->FindComponent(path.substr(0, dot));
        path = dot == std::u16string_view::npos ? std::u16string_view() : path.substr(dot + 1);
    }
    return from;
}

} // namespace

TComponent* FindReference(TComponent* root, std::u16string_view path) {
    if (path.empty())
        return nullptr;
    if (root) {
        // Components below the root win over the root's own name, and both win over the global
        // finder.
        if (TComponent* c = Descend(root, path))
            return c;
        if (SameText(path, root->Name()))
            return root;
    }
    size_t dot = path.find(u'.');
    std::function<TComponent*(std::u16string_view)> find;
    {
        // The finder is copied under the lock and called after its release, so it may itself call
        // FindReference or SetFindGlobalComponent without deadlocking on this non-recursive mutex.
        std::lock_guard<std::mutex> guard(GlobalLock());
        find = GlobalFinder();
    }
    if (!find)
        return nullptr;
    // Only the first name is global: for "Data1.Query1" the finder gets "Data1", and "Query1" is
    // then looked up inside the result.
    TComponent* top = find(path.substr(0, dot));
    if (!top || dot == std::u16string_view::npos)
        return top;
    return Descend(top, path.substr(dot + 1));
}

void SetFindGlobalComponent(std::function<TComponent*(std::u16string_view name)> find) {
    // Passing an empty function switches the global lookup off.
    std::lock_guard<std::mutex> guard(GlobalLock());
    GlobalFinder() = std::move(find);
}

} // namespace vcl
