#pragma once

#include "foundation/exception.h"

#include <QtGlobal>

namespace qn {

// The largest service container, and the largest part of one, that is accepted.
constexpr qint64 kMaxServiceStreamSize = 5242880;

// A service container that is too large or does not hold what its sizes claim.
class EBadStream : public Exception {
public:
    using Exception::Exception;
    // "Daten beschädigt: Falsche Größe=5.242.881": the error of an oversized container or part.
    static EBadStream WrongSize(qint64 size);
};

} // namespace qn
