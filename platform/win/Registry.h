#pragma once
// The emulated registry: a typed tree per root (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE) kept in
// one file per root. Key names are "\"-separated and compared without case. Every change is
// saved at once (atomically, under a lock shared with other processes); every read sees the
// file as it is on disk. The folder is $VP_REGISTRY_DIR when set, else "vadro-registry" in
// the user's configuration folder ($XDG_CONFIG_HOME, or ~/.config); folder 0700, files 0600.
#include <cstdint>
#include <string_view>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"

namespace win {

using rtl::TBytes;
using rtl::UnicodeString;

using HKEY = uint32_t;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

class ERegistryException : public rtl::Exception {
  public:
    using Exception::Exception;
};

inline constexpr const char16_t* SRegCreateFailed = u"Failed to create key %s";
inline constexpr const char16_t* SRegGetDataFailed = u"Failed to get data for '%s'";
inline constexpr const char16_t* SRegSetDataFailed = u"Failed to set data for '%s'";
inline constexpr const char16_t* SInvalidRegType = u"Invalid data type for '%s'";
inline constexpr const char16_t* SRegRootUnknown = u"Unknown registry root";
inline constexpr const char16_t* SRegLockIsLink =
    u"The registry's lock file in %s is a link; the registry is not used";
inline constexpr const char16_t* SRegNoFolder =
    u"The registry has no folder: neither HOME nor XDG_CONFIG_HOME is set (VP_REGISTRY_DIR may "
    u"name one)";

enum TRegDataType : uint8_t {
    rdUnknown = 0,
    rdString = 1,
    rdExpandString = 2,
    rdInteger = 3,
    rdBinary = 4
};

// The folder holding the registry files, as resolved now; raises ERegistryException when
// the environment names none.
UnicodeString RegistryFolder();
// The same folder, made when missing; it and the registry's files are for their owner alone.
UnicodeString PrivateRegistryFolder();

class TRegistry : public rtl::TObject {
  public:
    TRegistry() = default;
    ~TRegistry() override = default;
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return root_; }
    // Raises ERegistryException for a root other than the two known ones; closes the key.
    void SetRootKey(HKEY root);
    // The open key's path below the root, without leading "\" ("" when none is open).
    const UnicodeString& CurrentPath() const { return path_; }
    bool HasCurrentKey() const { return open_; }

    // Key names starting with "\" are taken from the root, others from the open key.
    // OpenKey creates the missing keys when CanCreate; false when the key is not there.
    bool OpenKey(std::u16string_view key, bool canCreate);
    bool OpenKeyReadOnly(std::u16string_view key);
    void CloseKey();
    bool CreateKey(std::u16string_view key);
    bool KeyExists(std::u16string_view key) const;
    // Deletes the key with all its subkeys; the root itself is never deleted.
    bool DeleteKey(std::u16string_view key);
    bool HasSubKeys() const;
    void GetKeyNames(rtl::TStrings& names) const;
    void GetValueNames(rtl::TStrings& names) const;

    // Values of the open key (of the root when none is open).
    bool ValueExists(std::u16string_view name) const;
    bool DeleteValue(std::u16string_view name);
    TRegDataType GetDataType(std::u16string_view name) const;
    // Bytes of the value; -1 when there is none.
    int GetDataSize(std::u16string_view name) const;

    // A missing value reads as ""; a value of another type raises ERegistryException.
    UnicodeString ReadString(std::u16string_view name) const;
    void WriteString(std::u16string_view name, const UnicodeString& value);
    void WriteExpandString(std::u16string_view name, const UnicodeString& value);
    // A missing value or one of another type raises ERegistryException.
    int32_t ReadInteger(std::u16string_view name) const;
    void WriteInteger(std::u16string_view name, int32_t value);
    bool ReadBool(std::u16string_view name) const { return ReadInteger(name) != 0; }
    void WriteBool(std::u16string_view name, bool value) { WriteInteger(name, value ? 1 : 0); }
    // Copies the value into Buffer and returns its size; 0 for a missing value. Raises
    // ERegistryException for a value of another type or one larger than the buffer.
    int ReadBinaryData(std::u16string_view name, void* buffer, int bufSize) const;
    void WriteBinaryData(std::u16string_view name, const void* buffer, int bufSize);

  private:
    UnicodeString Resolve(std::u16string_view key) const;

    HKEY root_ = HKEY_CURRENT_USER;
    UnicodeString path_;
    bool open_ = false;
    bool readOnly_ = false;
};

} // namespace win
