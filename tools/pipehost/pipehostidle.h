#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace qn {

// Tells when no program has been connected for the idle time: the programs that started the
// pipe host are gone, and it ends with them.
class TPipeHostIdle : public QObject {
    Q_OBJECT
public:
    TPipeHostIdle(std::function<int()> connectionCount, std::chrono::milliseconds idleTime, QObject* parent = nullptr);

Q_SIGNALS:
    void Idle();

private:
    void Check();

    std::function<int()> m_connectionCount;
    std::chrono::milliseconds m_idleTime;
    QTimer m_timer;
    QElapsedTimer m_unused;
};

} // namespace qn
