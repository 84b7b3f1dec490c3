/*
 * Turns a resource type number into its name by indexing a fixed table, so 6 gives "String" and 17
 * an empty text.
 */
#include "runtime/PETypes.h"

namespace idiomatix {

const char16_t* ResourceTypeName(TVResourceType type) {
    static const char16_t* const names[] = {
        u"Unknown0", u"CursorEntry", u"Bitmap", u"IconEntry",    u"Menu",    u"Dialog",
        u"String",   u"FontDir",     u"Font",   u"Accelerators", u"RCData",  u"MessageTable",
        u"Cursor",   u"Unknown13",   u"Icon",   u"Unknown15",    u"Version",
    };
    // Adding a type requires adding its name here.
    static_assert(sizeof names / sizeof names[0] == HighestResourceType + 1);
    return uint32_t(type) <= HighestResourceType ? names[type] : u"";
}

} // namespace idiomatix
