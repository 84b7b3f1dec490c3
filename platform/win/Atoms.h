#pragma once
// Global atoms, per user: a name registered by one process is found by every other process of
// the same user, and it stays registered when the process that added it ends without deleting
// it (as a crashed program leaves its atom behind). Each atom is a small file in the private
// folder "atoms" beside the emulated registry (see RegistryFolder), so tests that set their own
// registry folder get atoms of their own.
#include <cstdint>
#include <string_view>

#include "platform/rtl/Types.h"

namespace win {

using ATOM = uint16_t;

// Adds Name (compared without case) or counts one more reference to it; answers its number,
// 0 when it cannot be stored.
ATOM GlobalAddAtom(std::u16string_view name);
// The number of Name; 0 when it is not registered.
ATOM GlobalFindAtom(std::u16string_view name);
// Counts one reference less and removes the atom with its last one. Answers 0 on success and
// the atom itself when no such atom exists.
ATOM GlobalDeleteAtom(ATOM atom);

} // namespace win
