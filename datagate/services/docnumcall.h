#pragma once

#include "datagate/services/createoraltertable.h"
#include "datagate/services/datasetretry.h"
#include "wire/variant.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace qn {

class TAdsConnection;
class TDocNumDrawer;

// The functions of the number service on the folder of element 9 and the target table of
// element 0 of the item's values: "GETDOCNUM" draws a number, "GETDOCNUMSETUP" reads a
// range's settings with a hash of them, "SETDOCNUMSETUP" writes them back unless the hash
// shows they changed in between. Status and error texts go into the result array, the
// answer item (the working item packed) into answer.
void DocNumCall(TDocNumDrawer& drawer, TAdsConnection& connection, const QString& functionName, TServiceStream item,
                const TMapFolder& mapFolder, const TRetryPolicy& retry, QList<TVariant>& result, QByteArray& answer);

// The hash of a range row's settings: MD5 of "FORMAT", "UID" and "SUID" as text, upper-case hex.
QString DocNumSetupHash(const QString& format, const QString& runningNumber, const QString& counters);

} // namespace qn
