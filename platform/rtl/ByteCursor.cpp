#include "platform/rtl/ByteCursor.h"

#include "platform/rtl/Exception.h"

namespace rtl {

void TByteCursor::Raise(const char* what) const {
    if (fail_)
        fail_(what);
    // A handler that returns would let the reader run past its range.
    throw EReadError(SReadError);
}

} // namespace rtl
