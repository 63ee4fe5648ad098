#pragma once

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace qn::test {

// A one-connection HTTP stub on 127.0.0.1: answers with the given raw reply, or holds the
// connection open without answering until it is stopped.
class TDirectoryStub {
public:
    explicit TDirectoryStub(QByteArray reply, bool silent = false) : m_reply(std::move(reply)), m_silent(silent)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        ::listen(m_socket, 1);
        m_thread = std::thread([this] { Serve(); });
    }
    ~TDirectoryStub()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_socket);
    }
    QString Host() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QByteArray Request() const { return m_request; }

private:
    // Up to about 5 s by default; tries < 0 waits until the stub stops.
    bool WaitReadable(int fd, int tries = 100) const
    {
        for (int i = 0; (tries < 0 || i < tries) && !m_stop; ++i) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 50) > 0)
                return true;
        }
        return false;
    }
    void Serve()
    {
        // The client comes when the test's call does, however long its programs took to start.
        if (!WaitReadable(m_socket, -1))
            return;
        const int client = ::accept(m_socket, nullptr, nullptr);
        char buffer[4096];
        while (!m_request.contains("\r\n\r\n") && WaitReadable(client)) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            m_request.append(buffer, got);
        }
        if (m_silent)
            WaitReadable(client); // until the client gives up or the stub stops
        else
            ::send(client, m_reply.constData(), static_cast<size_t>(m_reply.size()), MSG_NOSIGNAL);
        ::close(client);
    }

    QByteArray m_reply;
    bool m_silent;
    int m_socket = -1;
    quint16 m_port = 0;
    QByteArray m_request;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace qn::test
