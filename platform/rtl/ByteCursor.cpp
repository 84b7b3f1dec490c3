#include "platform/rtl/ByteCursor.h"

#include "platform/rtl/Exception.h"

namespace rtl {

void TByteCursor::Raise(const TReadFault& fault) const {
    if (fail_)
        fail_(fault);
    // A hook that returns would let the reader run past its range.
    throw EFormatError(SReadError, fault);
}

} // namespace rtl
