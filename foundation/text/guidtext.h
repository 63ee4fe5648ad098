#pragma once

#include <QString>
#include <QUuid>

namespace qn {

// A new random GUID as 32 lower-case hexadecimal digits, no braces or dashes.
QString NewGUIDHex();

// A GUID whose leading 48 bits are the creation time in milliseconds since 1970 (the UUID
// version 7 layout), so that GUIDs made later sort later; the rest is random. Stands in for
// the system's sequential GUIDs, without exposing a network address.
QUuid CreateSequentialGUID();
QUuid CreateSequentialGUID(qint64 msecsSinceEpoch);

} // namespace qn
