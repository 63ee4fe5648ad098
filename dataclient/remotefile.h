#pragma once

#include "foundation/files/fastmemorystream.h"
#include "wire/internalmessage.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace qn {

class TIO;

// Stores a file under a remote root through the data connector's file requests. linehub
// keeps each call note this way: write the note into the stream (or pass its bytes), then
// Upload(bytes, "<name>.eml", "ALL:...\\"); LastError() tells what went wrong.
class TRemoteFile : public TFastMemoryStream {
public:
    static constexpr int kUploadRequest = 31;
    static constexpr int kRequestTimeoutMs = 5000;
    int RequestTimeoutMs = kRequestTimeoutMs;

    // The connection to use; by default the program's connection.
    explicit TRemoteFile(TIO* io = nullptr);

    // Takes now, on the connection's thread, what the requests need of the connection's
    // state (open or not, its identity), so that the requests may then be sent from another
    // thread: they touch only the connection's locked counter and mode and its pipe's name.
    void TakeConnectionState();

    // One file request item ("LocalRoot", "LocalFileName", "RemoteRoot") sent and waited for.
    // Without an open connection nothing is sent and the error is "Verbindung nicht
    // geöffnet". True when the request was answered without an error.
    bool SendFileRequest(int requestNumber, const QString& localFileName, const QString& remoteRoot,
                         const QString& localRoot);
    // Saves the bytes into a fresh temp folder under the file name, uploads the file and
    // deletes the folder again, whatever the outcome. The name must be a plain file name.
    bool Upload(QByteArrayView bytes, const QString& localFileName, const QString& remoteRoot);
    bool Upload(const TMemoryStream& stream, const QString& localFileName, const QString& remoteRoot)
    {
        return Upload(QByteArrayView(stream.Memory(), stream.Size()), localFileName, remoteRoot);
    }

    QString LastError() const { return m_lastError; }
    // Whether the last request got an answer (an error in it is the connector's refusal).
    bool Answered() const { return m_answered; }

private:
    struct TConnectionState {
        bool connected = false;
        TIdentity identity;
    };

    TIO* m_io;
    std::optional<TConnectionState> m_state; // none: read from the connection at each request
    QString m_lastError;
    bool m_answered = false;
};

} // namespace qn
