#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace qn {

// The client end of a message pipe, standing in for the named-pipe component: one
// connection to a local pipe, a reader thread that hands every message to the thread that
// made the client, and a write queue that a writer thread drains. Messages and errors are
// delivered on the owner's thread; after an error the connection is closed and Connect may
// open it again.
class TPipeClient : public QObject {
public:
    using TMessageHandler = std::function<void(const QByteArray& message)>;
    // The error number (the pipe's Windows number: 109 for a broken pipe).
    using TErrorHandler = std::function<void(int code)>;

    explicit TPipeClient(QString pipeName, int writeTimeoutMs = 5000, QObject* parent = nullptr);
    ~TPipeClient() override; // drops unwritten messages: call WaitWritten first

    void SetMessageHandler(TMessageHandler handler) { m_onMessage = std::move(handler); }
    void SetErrorHandler(TErrorHandler handler) { m_onError = std::move(handler); }

    QString PipeName() const { return m_pipeName; }
    // Opens the pipe; true when it is open (also when it already was).
    bool Connect(int timeoutMs = 1000);
    bool Connected() const { return m_link != nullptr; }
    void Disconnect();
    // Set while the client is being destroyed.
    bool ShuttingDown() const { return m_shuttingDown; }

    // Queues one message; false when not connected.
    bool Write(QByteArray message);
    int PendingWrites() const;
    // Waits until the queue is empty, delivering this client's messages and errors meanwhile
    // (no other events of the thread); false when it is not empty within the time.
    bool WaitWritten(int timeoutMs);

private:
    struct Link;
    void PostMessage(quint64 linkId, QByteArray message);
    void PostError(quint64 linkId, int code);

    QString m_pipeName;
    int m_writeTimeoutMs;
    std::unique_ptr<Link> m_link;
    quint64 m_linkId = 0; // events of an earlier connection are dropped
    bool m_shuttingDown = false;
    TMessageHandler m_onMessage;
    TErrorHandler m_onError;
};

} // namespace qn
