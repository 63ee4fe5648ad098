#pragma once

#include "foundation/base/exception.h"

namespace qn {

// Raised by the StrTo... routines and the date encoders when a text or value does not
// convert, as the class library does.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

} // namespace qn
