#pragma once

#include "foundation/base/exception.h"

namespace qn {

// Errors of the tagged value reader and writer. The message is the text the readers of
// this format have always shown, e.g. "TXReader.EReadError: SInvalidPropertyValue".
class EFilerError : public Exception {
public:
    using Exception::Exception;
};

class EReadError : public EFilerError {
public:
    using EFilerError::EFilerError;
};

class EWriteError : public EFilerError {
public:
    using EFilerError::EFilerError;
};

} // namespace qn
