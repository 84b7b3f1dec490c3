#pragma once
// What the parts of the on-the-fly switcher share and its header does not publish.
#include "runtime/LocOnFly.h"

namespace idiomatix::onfly_detail {

// The entries a host registered for a library module; nullptr when none.
const TModuleEntries* FindModuleEntries(HMODULE module);

} // namespace idiomatix::onfly_detail
