#pragma once

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace qn::test {

// A router call monitor on 127.0.0.1 (or an address of the test's own network namespace)
// that sends the lines a test gives it. It serves one client at a time and can drop it or
// go away and come back on the same port.
class TFakeRouter {
public:
    // Listens on a free port, or on the given one.
    bool Listen(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost)
    {
        if (!m_server.listen(address, port))
            return false;
        m_port = m_server.serverPort();
        return true;
    }
    quint16 Port() const { return m_port; }
    int Connections() const { return m_connections; }

    // Waits a bounded time for the next client to connect.
    bool WaitForClient(int timeoutMs = 5000)
    {
        if (!QTest::qWaitFor([this] { return m_server.hasPendingConnections(); }, timeoutMs))
            return false;
        m_client = m_server.nextPendingConnection();
        ++m_connections;
        return m_client != nullptr;
    }

    bool Send(const QByteArray& bytes)
    {
        if (!m_client || m_client->write(bytes) != bytes.size())
            return false;
        return m_client->flush() || m_client->bytesToWrite() == 0;
    }

    void DropClient()
    {
        if (m_client) {
            m_client->disconnectFromHost();
            m_client->deleteLater();
        }
        m_client = nullptr;
    }

    // Drops the client and stops listening; Listen(Port()) brings the router back.
    void Stop()
    {
        DropClient();
        m_server.close();
    }

    bool HasPendingClient() const { return m_server.hasPendingConnections(); }

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    quint16 m_port = 0;
    int m_connections = 0;
};

} // namespace qn::test
