/*
 * Builds exceptions that hold their message both as a UnicodeString and as UTF-8, converted once
 * at construction.
 */
#include "platform/rtl/Exception.h"

#include "platform/rtl/UString.h"

namespace rtl {

// The conversion reads message_, since the parameter has already been moved from.
Exception::Exception(UnicodeString message)
    : message_(std::move(message)), utf8_(UnicodeToUtf8(message_)) {}

Exception::Exception(const char* utf8Message)
    : message_(Utf8ToUnicode(utf8Message)), utf8_(utf8Message) {}

EFormatError::EFormatError(UnicodeString message) : EFormatError(std::move(message), 0, "") {}

EFormatError::EFormatError(UnicodeString message, const TReadFault& fault)
    : Exception(std::move(message)), offset_(fault.Offset), what_(fault.What ? fault.What : ""),
      kind_(fault.Kind) {}

// Without a TReadFault the kind is rfInvalid; a null what becomes empty text.
EFormatError::EFormatError(UnicodeString message, uint64_t offset, const char* what)
    : Exception(std::move(message)), offset_(offset), what_(what ? what : ""), kind_(rfInvalid) {}

void Abort() {
    throw EAbort(SOperationAborted);
}

} // namespace rtl
