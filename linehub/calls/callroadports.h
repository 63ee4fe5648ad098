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

// What the data connector made of one request: done (no error), refused (it answered with an
// error) or unanswered (away, hung or gone). Only a refusal is the request's own fault.
struct TConnectorReply {
    QString error; // empty: done
    bool answered = true;

    TConnectorReply(QString why = {}, bool gotAnswer = true) // NOLINT: a text is an answer's error
        : error(std::move(why))
        , answered(gotAnswer)
    {
    }
    static TConnectorReply Unanswered(QString why) { return {std::move(why), false}; }
    bool Done() const { return error.isEmpty(); }
    bool Refused() const { return !error.isEmpty() && answered; }
    bool operator==(const TConnectorReply&) const = default;
};

// Where the road of one call reaches outside linehub. A port left empty is not there: no
// lookup, no upload, no stored row, no pipe host. Failures come back as error texts and
// never stop the call.
struct TCallRoadPorts {
    // The local caller-name table (may raise). Runs on threads of its own.
    std::function<std::optional<TCallerHit>(const QString& number)> lookupCaller;
    // Queues the online lookup whose result comes back as Command 2 under the uid; false
    // when the lookup is off.
    std::function<bool(const QString& number, qint32 uid)> queueOnlineLookup;
    // Readies the upload of the filed note (its local folder and name) under the remote root,
    // on the road's thread, and gives the step that sends it: the step may run on another
    // thread and gives the connector's reply.
    std::function<std::function<TConnectorReply()>(const QString& localFolder, const QString& fileName,
                                                   const QString& remoteRoot)>
        prepareUpload;
    // The message table the note's row is added to, open and collecting changes (without
    // it, a table in memory). Runs on the store's thread.
    std::function<std::unique_ptr<TVirtualDataset>()> openMessageTable;
    // Stores the collected row of that table; may fill in its id. Runs on the store's thread.
    std::function<TConnectorReply(TVirtualDataset& table)> storeRow;
    // Sends a pipe-host message once per destination.
    std::function<bool(const QByteArray& message, const QList<qint32>& destinations)> sendToPipeHost;
};

} // namespace qn
