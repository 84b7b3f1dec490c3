#pragma once
// The exception root of every unit. A message is UTF-16 text; what() gives it as UTF-8.
#include <exception>
#include <string>

#include "platform/rtl/ByteCursor.h"
#include "platform/rtl/Types.h"

namespace rtl {

class Exception : public std::exception {
  public:
    explicit Exception(UnicodeString message);
    explicit Exception(const char* utf8Message);
    const UnicodeString& Message() const { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

  private:
    UnicodeString message_;
    std::string utf8_;
};

// Declares an exception class that only carries its message.
#define RTL_DECLARE_EXCEPTION(Name, Base)                                                          \
    class Name : public Base {                                                                     \
      public:                                                                                      \
        using Base::Base;                                                                          \
    }

RTL_DECLARE_EXCEPTION(EConvertError, Exception);
RTL_DECLARE_EXCEPTION(EListError, Exception);
RTL_DECLARE_EXCEPTION(ERangeError, Exception);
RTL_DECLARE_EXCEPTION(EStreamError, Exception);
RTL_DECLARE_EXCEPTION(EReadError, EStreamError);
RTL_DECLARE_EXCEPTION(EWriteError, EStreamError);
RTL_DECLARE_EXCEPTION(EFOpenError, EStreamError);
RTL_DECLARE_EXCEPTION(EFCreateError, EStreamError);
RTL_DECLARE_EXCEPTION(EInOutError, Exception);
// The base of every format reader's error. The message is the unit's own fixed text; where
// the reader failed travels beside it: the absolute offset in the data and the name of the
// check or structure that refused it.
class EFormatError : public Exception {
  public:
    // A fault that has no place in the data (a file that cannot be opened, a writer's fault).
    explicit EFormatError(UnicodeString message);
    EFormatError(UnicodeString message, const TReadFault& fault);
    EFormatError(UnicodeString message, uint64_t offset, const char* what);
    uint64_t Offset() const { return offset_; }
    const std::string& What() const { return what_; }
    TReadFaultKind Kind() const { return kind_; }

  private:
    uint64_t offset_;
    std::string what_;
    TReadFaultKind kind_;
};

// Raised to end an operation quietly (a user's Cancel).
RTL_DECLARE_EXCEPTION(EAbort, Exception);

inline constexpr const char16_t* SListIndexError = u"List index out of bounds (%d)";
inline constexpr const char16_t* SDuplicateString = u"String list does not allow duplicates";
inline constexpr const char16_t* SSortedListError = u"Operation not allowed on sorted list";
inline constexpr const char16_t* SReadError = u"Stream read error";
inline constexpr const char16_t* SWriteError = u"Stream write error";
inline constexpr const char16_t* SFOpenErrorEx = u"Cannot open file \"%s\". %s";
inline constexpr const char16_t* SFCreateErrorEx = u"Cannot create file \"%s\". %s";
inline constexpr const char16_t* SInvalidInteger = u"'%s' is not a valid integer value";
inline constexpr const char16_t* SInvalidFloat = u"'%s' is not a valid floating point value";
inline constexpr const char16_t* SOperationAborted = u"Operation aborted";

[[noreturn]] void Abort();

} // namespace rtl
