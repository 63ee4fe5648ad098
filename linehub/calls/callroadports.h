#pragma once

#include "linehub/calls/callernamestore.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace qn {

class TVirtualDataset;

// Where the road of one call reaches outside linehub. A port left empty is not there: no
// lookup, no upload, no stored row, no pipe host. Failures come back as error texts and
// never stop the call.
struct TCallRoadPorts {
    // The local caller-name table (may raise).
    std::function<std::optional<TCallerHit>(const QString& number)> lookupCaller;
    // Queues the online lookup whose result comes back as Command 2 under the uid; false
    // when the lookup is off.
    std::function<bool(const QString& number, qint32 uid)> queueOnlineLookup;
    // Readies the upload of the filed note (its local folder and name) under the remote root,
    // on the road's thread, and gives the step that sends it: the step may run on another
    // thread and gives the error text.
    std::function<std::function<QString()>(const QString& localFolder, const QString& fileName,
                                           const QString& remoteRoot)>
        prepareUpload;
    // The message table the note's row is added to, open and collecting changes (without
    // it, a table in memory).
    std::function<std::unique_ptr<TVirtualDataset>()> openMessageTable;
    // Stores the collected row of that table; may fill in its id.
    std::function<QString(TVirtualDataset& table)> storeRow;
    // Sends a pipe-host message once per destination.
    std::function<bool(const QByteArray& message, const QList<qint32>& destinations)> sendToPipeHost;
};

} // namespace qn
