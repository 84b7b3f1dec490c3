#pragma once
// General helpers of the utility library: the owning object list and the helpers below it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/Set.h"
#include "platform/rtl/Types.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"

namespace vprocs {

using rtl::TNotifyEvent;
using rtl::TObject;

class TVObjectList : public TObject {
  public:
    TVObjectList() = default;
    // Frees every item; fires no event, since the owner may itself be going away.
    ~TVObjectList() override;
    TVObjectList(const TVObjectList&) = delete;
    TVObjectList& operator=(const TVObjectList&) = delete;

    int Count() const { return int(items_.size()); }
    int Capacity() const { return int(items_.capacity()); }
    void SetCapacity(int capacity);

    int Add(TObject* object);
    void Insert(int index, TObject* object);
    // Removes the slot; the caller takes over its object.
    void Delete(int index);
    // Frees the object while it is still in the list, then removes its slot.
    virtual void Erase(int index);
    // Frees every item, empties the list, then reports the change.
    virtual void Clear();
    // Frees every item and leaves nil in its slot; the count stays and no event fires.
    virtual void FreeAll();

    TObject* GetItem(int index) const;
    // Stores Value; the previous object is neither freed nor reported.
    void SetItem(int index, TObject* value);
    TObject* operator[](int index) const { return GetItem(index); }
    int IndexOf(const TObject* object) const;
    // Moves a slot (no object freed); reports the change.
    void Move(int from, int to);
    void Exchange(int a, int b);

    TNotifyEvent OnEmpty;
    TNotifyEvent OnChange;

  protected:
    virtual void ListEmpty();
    virtual void Changed();
    void CheckIndex(int index, int limit) const;
    std::vector<TObject*>& Slots() { return items_; }
    const std::vector<TObject*>& Slots() const { return items_; }

  private:
    std::vector<TObject*> items_;
};

// ---- The one-line waiting window.

using rtl::UnicodeString;

// The window ShowInfo opens: stays on top, no border, centred, 50 pixels high and as wide as
// its text plus 10 pixels, painted at once whenever its text is set. The screen layer installs
// a factory for it; without one the window is silent (a program without a screen).
class TVInfoWindow {
  public:
    virtual ~TVInfoWindow() = default;
    virtual void SetText(const UnicodeString& text) = 0;
};
using TVInfoWindowFactory = std::function<std::unique_ptr<TVInfoWindow>()>;
// Nullptr restores the silent window.
void SetInfoWindowFactory(TVInfoWindowFactory factory);

// Replaces an open info window by a new one showing Text.
void ShowInfo(const UnicodeString& text);
// Sets the text of the open window (opening one when none is).
void UpdateInfo(const UnicodeString& text);
// Frees the window when one is open.
void HideInfo();

// ---- Registry helpers. The readers return Default when the value is missing or of another
// type; they never raise.

UnicodeString ReadRegStr(win::TRegistry& registry, std::u16string_view name,
                         const UnicodeString& defaultValue);
bool ReadRegBool(win::TRegistry& registry, std::u16string_view name, bool defaultValue);
int32_t ReadRegInt(win::TRegistry& registry, std::u16string_view name, int32_t defaultValue);
// Deletes the key (under HKEY_CURRENT_USER) with its subkeys, deepest first. One trailing "\"
// is ignored; an empty key, the root itself and a key that cannot be opened delete nothing.
void DeleteRegKeyTree(std::u16string_view key);

// ---- Window placements and control properties, stored under a key of HKEY_CURRENT_USER.

// What the placement helpers need of a form; the screen layer's forms implement it.
class TVPlacedForm {
  public:
    virtual ~TVPlacedForm() = default;
    virtual int Left() const = 0;
    virtual int Top() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetLeft(int value) = 0;
    virtual void SetTop(int value) = 0;
    virtual void SetWidth(int value) = 0;
    virtual void SetHeight(int value) = 0;
};

// The kinds of published property that control states are stored for; pkOther stands for
// every other kind (set, class, float ...), pkNone for a property the control does not have.
enum TVPropKind : uint8_t {
    pkNone = 0,
    pkInteger = 1,
    pkEnumeration = 2,
    pkString = 3,
    pkOther = 4
};

// What the control-state helpers need of a control; the screen layer's controls implement it.
class TVPropertyControl {
  public:
    virtual ~TVPropertyControl() = default;
    virtual UnicodeString Name() const = 0;
    virtual TVPropKind PropKind(std::u16string_view propName) const = 0;
    virtual int64_t GetOrdProp(std::u16string_view propName) const = 0;
    virtual void SetOrdProp(std::u16string_view propName, int64_t value) = 0;
    // An enumeration property by the name of its value (Booleans: False, True).
    virtual UnicodeString GetEnumProp(std::u16string_view propName) const = 0;
    // False when Value names no value of the enumeration (nothing changes).
    virtual bool SetEnumProp(std::u16string_view propName, std::u16string_view value) = 0;
    virtual UnicodeString GetStrProp(std::u16string_view propName) const = 0;
    virtual void SetStrProp(std::u16string_view propName, const UnicodeString& value) = 0;
};

// The value Ident holds "left,top,width,height".
void SaveFormPlacement(const TVPlacedForm& form, std::u16string_view regKey,
                       std::u16string_view ident);
// A missing value, or one that is not four integers separated by commas, changes nothing.
void LoadFormPlacement(TVPlacedForm& form, std::u16string_view regKey, std::u16string_view ident);
// The value "<control name>.<property>" holds the property as text: an integer in decimal, an
// enumeration by its value's name, a string as it is. Nothing is written for a missing
// property, another kind of property or an empty text, so an earlier value stays.
void SaveControlProp(const TVPropertyControl& control, std::u16string_view propName,
                     std::u16string_view regKey);
// An empty or missing value, a missing property, or a text that does not fit the property (not
// a number, not a value name) changes nothing.
void LoadControlProp(TVPropertyControl& control, std::u16string_view propName,
                     std::u16string_view regKey);

// ---- Font styles as an integer: 1 bold, 2 italic, 4 underline, 8 strike-out.

enum TFontStyle : uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };
using TFontStyles = rtl::TSet<TFontStyle>;

TFontStyles IntToFontStyles(int value);
int FontStylesToInt(TFontStyles styles);

// ---- A multi-line text as one comma-separated line and back (value lists of grid columns).

UnicodeString LinesToCommaText(std::u16string_view text);
UnicodeString CommaTextToLines(std::u16string_view text);

// ---- Programs, versions and dates.

// Starts FileName with the arguments of Params (split as Windows programs split their command
// line; no shell is involved) in Dir ("" keeps the current folder). When Wait, returns after
// the program has ended. False when the program could not be started. ShowCmd is accepted for
// the callers' sake; a program started here has no window state to set.
bool RunProgramEx(std::u16string_view fileName, std::u16string_view params, std::u16string_view dir,
                  int showCmd, bool wait);

using win::HMODULE;

// The texts of a module's version resource (its first string table).
struct TVVersionInfoRec {
    UnicodeString CompanyName;
    UnicodeString FileDescription;
    UnicodeString FileVersion; // the text shown after "Version "
    UnicodeString InternalName;
    UnicodeString LegalCopyright;
    UnicodeString OriginalFilename;
    UnicodeString ProductName;
    UnicodeString ProductVersion;
    UnicodeString Comments;
    // From the fixed part: "major.minor.release.build".
    UnicodeString FixedFileVersion;
};

// Reads a version resource (the bytes of its VS_VERSIONINFO block). False, leaving Info
// empty, when the bytes are not a well-formed version resource.
bool ParseVersionInfo(const rtl::TBytes& data, TVVersionInfoRec& info);
// The value at SubBlock of a version resource, a path of keys separated by "\" and compared
// without case ("\VarFileInfo\Translation", "\StringFileInfo\040904E4\FileVersion"): the
// bytes of a binary value, the UTF-16 code units of a text up to its NUL, the fixed part for
// the root ("\"). False, leaving Value empty, when the path is not there or the bytes are
// damaged.
bool VerQueryValue(const rtl::TBytes& data, std::u16string_view subBlock, rtl::TBytes& value);
// The bytes of the module's first version resource; false when it has none.
bool GetModuleVersionResource(HMODULE module, rtl::TBytes& data);
// Fills Info from the module's version resource; Info is left empty when there is none.
void GetModuleVersionInfo(HMODULE module, TVVersionInfoRec& info);

// Days since 1899-12-30, the fraction being the time of day.
using TDateTime = double;
uint16_t GetYear(TDateTime date);

} // namespace vprocs
