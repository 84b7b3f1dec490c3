/*
 * Carries the utility library's property and locale tree calls over to the framework's run-time
 * type information and tree view. PropKind reduces the framework's many kinds to the few that can
 * be stored, and a caller picks the matching reader or writer from its answer. Locale identifiers
 * travel inside the nodes' data pointers and come back through LocaleOfNode.
 */
#include "vprocs/gui/VControlAdapters.h"

#include <cstdint>

namespace vprocs {

TVPropKind TVControlProperties::PropKind(std::u16string_view propName) const {
    // No property gives pkNone, while an existing one of a kind that is not stored gives pkOther.
    const vcl::TPropInfo* prop = vcl::GetPropInfo(&control_, propName);
    if (!prop)
        return pkNone;
    switch (prop->Kind) {
    case vcl::tkInteger:
    case vcl::tkInt64:
        return pkInteger;
    case vcl::tkEnumeration:
        return pkEnumeration;
    case vcl::tkUString:
        return pkString;
    default:
        return pkOther;
    }
}

int64_t TVControlProperties::GetOrdProp(std::u16string_view propName) const {
    return vcl::GetOrdProp(&control_, propName);
}

void TVControlProperties::SetOrdProp(std::u16string_view propName, int64_t value) {
    vcl::SetOrdProp(&control_, propName, value);
}

UnicodeString TVControlProperties::GetEnumProp(std::u16string_view propName) const {
    return vcl::GetEnumProp(&control_, propName);
}

bool TVControlProperties::SetEnumProp(std::u16string_view propName, std::u16string_view value) {
    const vcl::TPropInfo* prop = vcl::GetPropInfo(&control_, propName);
    // The name is looked up before anything is set, so an unknown one, for which the lookup is
    // negative, returns false and leaves the property alone.
    if (!prop || prop->Kind != vcl::tkEnumeration || !prop->EnumType ||
        vcl::GetEnumValue(*prop->EnumType, value) < 0)
        return false;
    vcl::SetEnumProp(&control_, propName, value);
    return true;
}

UnicodeString TVControlProperties::GetStrProp(std::u16string_view propName) const {
    return vcl::GetStrProp(&control_, propName);
}

void TVControlProperties::SetStrProp(std::u16string_view propName, const UnicodeString& value) {
    vcl::SetStrProp(&control_, propName, value);
}

void* TVTreeViewLocales::AddNode(void* parent, const UnicodeString& caption, uint32_t data) {
    // The identifier itself is the pointer value: 0x0407 is stored as address 0x407, never to be
    // dereferenced or freed.
    return treeView_.Items()->AddChildObject(static_cast<vcl::TTreeNode*>(parent), caption,
                                             reinterpret_cast<void*>(uintptr_t(data)));
}

uint32_t LocaleOfNode(const vcl::TTreeNode& node) {
    return uint32_t(reinterpret_cast<uintptr_t>(node.Data()));
}

void FillLocaleTreeView(vcl::TTreeView& treeView) {
    TVTreeViewLocales adapter(treeView);
    treeView.Items()->BeginUpdate();
    try {
        FillLocaleTree(adapter);
    } catch (...) {
        // EndUpdate must match BeginUpdate on the failing path too, or the tree would stay locked
        // against repainting.
        treeView.Items()->EndUpdate();
        throw;
    }
    treeView.Items()->EndUpdate();
}

} // namespace vprocs
