#pragma once
// What the parts of the on-the-fly switcher share and its header does not publish.
#include "runtime/LocOnFly.h"

namespace idiomatix::onfly_detail {

// A file name as Windows finds it: a name that is not there as written is looked up without
// case in its folder ("App.DEU.lng" finds "App.deu.lng").
UnicodeString ExistingFileName(const UnicodeString& fileName);
// The entries a host registered for a library module; nullptr when none.
const TModuleEntries* FindModuleEntries(HMODULE module);

} // namespace idiomatix::onfly_detail
