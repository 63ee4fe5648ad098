#pragma once

#include "platform/system/systemfolders.h"

#include <QFile>
#include <QString>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qn::test {

// The pipe of a program that hung or crashed. Frozen: its socket listens, but no connection is
// ever taken, so a connect succeeds and the reply never comes. Crashed: the socket file is left
// without a listener, so a connect is refused.
class TFrozenPipe {
public:
    enum class EState { Frozen, Crashed };

    explicit TFrozenPipe(const QString& pipeName, EState state = EState::Frozen)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(SystemFolders::runtimePath(pipeName));
        if (path.isEmpty() || path.size() >= qsizetype(sizeof address.sun_path))
            return;
        std::memcpy(address.sun_path, path.constData(), path.size());
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            || (state == EState::Frozen && ::listen(m_fd, 64) != 0)) {
            ::close(m_fd);
            m_fd = -1;
        }
        m_path = path;
    }
    ~TFrozenPipe()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            ::unlink(m_path.constData());
        }
    }
    TFrozenPipe(const TFrozenPipe&) = delete;
    TFrozenPipe& operator=(const TFrozenPipe&) = delete;

    // The socket is there as asked.
    bool Ready() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    QByteArray m_path;
};

} // namespace qn::test
