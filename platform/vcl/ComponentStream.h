#pragma once
// Streaming of live components through the form stream codec: a component and the children
// it gives are written as a form object of their published properties, and a form object is
// read back into an existing component, its children found by name or created by class name
// through the class registry.
//
// Property values in the form the stream holds them:
//   integer, int64  the smallest integer type
//   enumeration     identifier (Boolean: True/False)
//   set             element names
//   float           extended (single and currency properties as such)
//   string          8-bit when ASCII, else UTF-16
//   reference       identifier: the component's path from the root
//   collection      items with their properties
//   string list     "<name>.Strings" = list of strings
//   sub-object      its properties under "<name>." (also sub-components)
//   event           identifier: the name of the root's handler
// After the published properties come the entries a class defines itself (DefineProperties).
#include <functional>

#include "platform/rtl/Stream.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/FormStream.h"

namespace vcl {

inline constexpr const char16_t* SErrorReading = u"Error reading %s: %s";
inline constexpr const char16_t* SNoInstance =
    u"A component stream is read into an existing component";
inline constexpr const char16_t* SNotComponentClass = u"Class %s is not a component class";
inline constexpr const char16_t* SAncestorNotFound = u"Ancestor for '%s' not found";
inline constexpr const char16_t* SMethodNotFound = u"Method %s not found";

// What DefineProperties is given: a class names its own stream entries with a reader and a
// writer of the entry's value; HasData says whether the entry is written.
class TFiler {
  public:
    using TReadProc = std::function<void(const TFormValue& value)>;
    using TWriteProc = std::function<TFormValue()>;
    virtual ~TFiler() = default;
    virtual void DefineProperty(std::u16string_view name, TReadProc read, TWriteProc write,
                                bool hasData) = 0;
    // An entry of raw bytes (vaBinary).
    void DefineBinaryProperty(std::u16string_view name, std::function<void(const TBytes&)> read,
                              std::function<TBytes()> write, bool hasData);
};

// A component stream that is well formed but does not fit the classes it is read into.
class EComponentReadError : public EFormStreamError {
  public:
    using EFormStreamError::EFormStreamError;
};

// The form object of a live component: its stored properties that differ from their
// defaults, then the children it gives, recursively. Left out are ordinal values equal to
// their declared default, zero floats, empty strings, nil objects, empty collections and
// empty string lists. References are written as paths from Root (the component written
// when nullptr).
TFormObject ComponentToFormObject(TComponent* instance, TComponent* root = nullptr);
// Reads a form object into an existing component (see ReadComponent).
void FormObjectToComponent(const TFormObject& object, TComponent* instance);

// Reads component streams, with the hooks a caller may need to go on past what its classes
// do not know. ReadComponent and ReadComponentText use one without hooks.
class TComponentReader {
  public:
    // Told about every error met while assigning a property or making a child component, with
    // its message ("Error reading ..."); setting Handled skips that property, or that
    // component with its children, and the read goes on.
    std::function<void(const UnicodeString& message, bool& handled)> OnError;
    // Asked about a class the registry does not know; may give a class to create instead.
    std::function<void(const UnicodeString& className, const TClassInfo*& componentClass)>
        OnFindComponentClass;
    // Every object counts as inherited: children are found by name among the components
    // already there and never created.
    bool AsInherited = false;
    // The root keeps its name instead of taking the stream's.
    bool KeepRootName = false;
    // An event naming a handler that the root's class does not publish is an error when that
    // class publishes handlers at all (a window with its code); set, such events are left
    // unassigned with the handler's name kept (a form shown without its code). Classes that
    // publish no handlers always leave them so.
    bool LeaveUnboundEvents = false;

    // Binary form at the stream's position (see ReadComponent), text form, form object.
    void ReadRootComponent(rtl::TStream& stream, TComponent* root) const;
    void ReadRootComponentText(rtl::TStream& stream, TComponent* root) const;
    void ReadTree(const TFormObject& tree, TComponent* root) const;
};

// The binary "TPF0" form at the stream's position.
void WriteComponent(rtl::TStream& stream, TComponent* instance);
// Reads the binary form at the stream's position into Instance and leaves the position after
// it. The whole stream is checked before Instance is touched; children already owned under
// the stream's names are read into, others are created by class name; unknown classes and
// properties raise EComponentReadError naming them. When a read fails, the components it
// created are freed again (values already assigned to existing components stay).
void ReadComponent(rtl::TStream& stream, TComponent* instance);
// The same in the text form.
void WriteComponentText(rtl::TStream& stream, TComponent* instance);
void ReadComponentText(rtl::TStream& stream, TComponent* instance);

// Property values as stream values. The path is resolved as FindPropPath does; a reference
// given as an identifier is looked up from Root (FindReference). Raise EPropertyError.
TFormValue GetPropValue(rtl::TObject* instance, std::u16string_view path,
                        TComponent* root = nullptr);
void SetPropValue(rtl::TObject* instance, std::u16string_view path, const TFormValue& value,
                  TComponent* root = nullptr);

// The path by which a reference to Component is written: the names below Root joined by "."
// ("Panel1.Button1"), or from the topmost owner when Component is not under Root.
UnicodeString ReferencePath(const TComponent* component, const TComponent* root);
// The component a reference path names: descending from Root by owned components, else
// through the global lookup when one is installed; nullptr when none.
TComponent* FindReference(TComponent* root, std::u16string_view path);
// Looks up references that do not lead from the stream's root (for example "Module1.Action");
// nullptr removes the lookup.
void SetFindGlobalComponent(std::function<TComponent*(std::u16string_view name)> find);

} // namespace vcl
