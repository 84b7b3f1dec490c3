#pragma once
// Per-user data protection: bytes sealed so that only the current user can open them again.
// They are encrypted with AES-256-GCM under a key of the user's own, kept in the file
// "protect.key" beside the emulated registry (see RegistryFolder) and made on first use. The
// key file must belong to the user and be closed to everyone else, or it is not used. A blob
// that does not open (damaged, or sealed under another key) raises; it never yields wrong bytes.
#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"

namespace win {

using rtl::TBytes;
using rtl::UnicodeString;

class EDataProtectionError : public rtl::Exception {
  public:
    using Exception::Exception;
};

inline constexpr const char16_t* SProtectKeyUnusable =
    u"The data protection key file \"%s\" cannot be used: %s";
inline constexpr const char16_t* SProtectKeyNotPrivate =
    u"it must belong to the current user and be readable by no one else";
inline constexpr const char16_t* SProtectKeyDamaged = u"it is damaged";
inline constexpr const char16_t* SProtectedDataUnreadable =
    u"The protected data cannot be opened by the current user (it is damaged or was protected "
    u"for another user)";
inline constexpr const char16_t* SProtectFailed = u"The data could not be protected: %s";

// The key file of the current user, as resolved now.
UnicodeString DataProtectionKeyFile();

// Seals Data for the current user; the blob is self-contained (format tag, nonce, tag).
TBytes CryptProtectData(const TBytes& data);
// Opens a blob made by CryptProtectData for the same user; raises EDataProtectionError.
TBytes CryptUnprotectData(const TBytes& blob);

} // namespace win
