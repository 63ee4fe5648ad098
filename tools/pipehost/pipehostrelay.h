#pragma once

#include "ipc/pipehostprotocol.h"

#include <QString>

#include <memory>

namespace qn {

// The stand-in pipe host: serves the pipe-host pipe and relays every message that starts
// with a transport header to all other connected programs, unchanged. Messages without a
// header are dropped; a peer that sends a frame over the cap, breaks off inside a frame or
// does not take its messages within the write time-out is cut off, and the others go on.
// Only processes of the same user are served.
class TPipeHostRelay {
public:
    explicit TPipeHostRelay(QString pipeName = pipehost::kPipeName, int writeTimeoutMs = 2000);
    ~TPipeHostRelay();
    TPipeHostRelay(const TPipeHostRelay&) = delete;
    TPipeHostRelay& operator=(const TPipeHostRelay&) = delete;

    // False when the pipe cannot be served (another pipe host serves it).
    bool Listen(QString* errorText = nullptr);
    void Close();

    int ConnectionCount() const;
    qint64 RelayedCount() const;   // messages passed on (once per message, not per receiver)
    qint64 DroppedCount() const;   // messages without a transport header
    int RefusedConnections() const;
    void SetTrustedUid(quint32 uid);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qn
