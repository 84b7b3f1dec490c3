/*
 * Loads both files into separate storages and looks up the items of each in the other. One pass
 * proves only that nothing of the first storage is missing or changed in the second, so the
 * comparison runs both ways. A pass takes the forms with their components first, then the
 * constants, and ends at the first mismatch.
 */
#include "resweep/NativeCompare.h"

#include <exception>
#include <memory>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Stream.h"
#include "runtime/LocLangFile.h"
#include "runtime/LocStorage.h"

namespace resweep {

using namespace idiomatix;

namespace {

// The caller owns the filled storage. An exception while reading or loading passes through to
// NativeFilesEqual.
std::unique_ptr<TLocStorage> LoadNative(const rtl::UnicodeString& FileName) {
    auto storage = std::make_unique<TLocStorage>();
    rtl::TMemoryStream stream(rtl::ReadFileBytes(FileName));
    TLangFile::CreateInMem()->LoadFromStream(stream, storage.get(), -1, TLFLoadOptions());
    return storage;
}

// Compares the main values alone; the callers have already paired the items by ID or name.
bool SameNativeValue(const TLocItem& A, const TLocItem& B) {
    return A.MainValue()->Value() == B.MainValue()->Value();
}

// Every property of Component has its counterpart in Other.
bool PropertiesFound(const TLocComponent& Component, const TLocStorage& Other) {
    // A form is passed in as a component too and is recognised by being its own owner form. Its
    // properties are looked up by ID alone, while a component's property must keep its form,
    // component and property names.
    const bool formLevel = Component.OwnerForm() == &Component;
    const UnicodeString compName = formLevel ? UnicodeString() : Component.Name();
    for (int i = 0; i < Component.Properties().Count(); ++i) {
        const TLocProperty& prop = *Component.Properties().Items(i);
        const TLocProperty* match =
            formLevel ? Other.FindPropByIntID(prop.ID())
                      : Other.FindProperty(Component.OwnerForm()->Name(), compName, prop.Name());
        if (!match || !SameNativeValue(prop, *match))
            return false;
    }
    return true;
}

// A form counts only through its contents: one without properties and components passes even if
// Other lacks it.
bool FormsFound(const TLocStorage& Storage, const TLocStorage& Other) {
    for (int f = 0; f < Storage.Forms().Count(); ++f) {
        const TLocForm& form = *Storage.Forms().Items(f);
        if (!PropertiesFound(form, Other))
            return false;
        for (int c = 0; c < form.Components().Count(); ++c)
            if (!PropertiesFound(*form.Components().Items(c), Other))
                return false;
    }
    return true;
}

bool ConstantsFound(const TLocStorage& Storage, const TLocStorage& Other) {
    for (int u = 0; u < Storage.Units().Count(); ++u) {
        const TLocUnit& unit = *Storage.Units().Items(u);
        for (int c = 0; c < unit.Constants().Count(); ++c) {
            const TLocConstant& constant = *unit.Constants().Items(c);
            const TLocConstant* match = Other.FindConstant(unit.Name(), constant.Name());
            // A constant with the same name and text but another StringID counts as different.
            if (!match || match->StringID() != constant.StringID() ||
                !SameNativeValue(constant, *match))
                return false;
        }
    }
    return true;
}

bool ItemsFound(const TLocStorage& Storage, const TLocStorage& Other) {
    return FormsFound(Storage, Other) && ConstantsFound(Storage, Other);
}

} // namespace

bool NativeFilesEqual(const rtl::UnicodeString& FileA, const rtl::UnicodeString& FileB) {
    try {
        const auto a = LoadNative(FileA);
        const auto b = LoadNative(FileB);
        // If a holds x and b holds x and y, the first pass succeeds and the second fails on y.
        return ItemsFound(*a, *b) && ItemsFound(*b, *a);
    } catch (const std::exception&) {
        // The refresh run restores its copies only after a true answer, so a file that cannot be
        // loaded makes it keep the new files.
        return false;
    }
}

} // namespace resweep
