#pragma once

#include "foundation/base/exception.h"

#include <QtGlobal>

namespace qn {

// The largest service container, and the largest part of one, that is accepted.
constexpr qint64 kMaxServiceStreamSize = 5242880;
// What a reader unpacks costs far more memory than the bytes it comes from (an empty item
// takes 20 bytes, its default message alone some hundred), so the counts are capped too.
// Every program sends one item per request, with a few value lines, one line per field and
// a few dozen message values.
constexpr qint64 kMaxServiceItems = 1024;      // items per container
constexpr qint64 kMaxItemLines = 4096;         // value lines, and field structure lines, of an item
constexpr qint64 kMaxServiceEntries = 65536;   // value lines, structure lines and message values together

// A service container that is too large or does not hold what its sizes claim.
class EBadStream : public Exception {
public:
    using Exception::Exception;
    // "Daten beschädigt: Falsche Größe=5.242.881": the error of an oversized container or part.
    static EBadStream WrongSize(qint64 size);
    // Whether an error text is WrongSize's (a reply too large to be read, say).
    static bool IsWrongSize(const QString& text);
    // "Daten beschädigt: Zu viele Einträge=1.025": more items, lines or values than allowed.
    static EBadStream TooMany(qint64 count);
};

} // namespace qn
