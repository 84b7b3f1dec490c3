#include "platform/rtl/Exception.h"

#include "platform/rtl/UString.h"

namespace rtl {

Exception::Exception(UnicodeString message)
    : message_(std::move(message)), utf8_(UnicodeToUtf8(message_)) {}

Exception::Exception(const char* utf8Message)
    : message_(Utf8ToUnicode(utf8Message)), utf8_(utf8Message) {}

void Abort() {
    throw EAbort(SOperationAborted);
}

} // namespace rtl
