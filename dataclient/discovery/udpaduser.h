#pragma once

#include "dataclient/discovery/detectedadvertisers.h"
#include "dataclient/discovery/probeschedule.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <memory>

class QUdpSocket;

namespace qn {

// Searches for servers over UDP: sends the probe to Target:Port every Interval ms until Timeout
// ms have passed and collects the valid answers. Runs on the owner's thread, driven by a
// timer and the socket's readyRead; nothing is sent until Start. The target is loopback
// unless the caller sets another (the address dialog uses the broadcast address).
class TUDPAdUser : public QObject {
    Q_OBJECT
public:
    explicit TUDPAdUser(QObject* parent = nullptr, const IClock& clock = SystemClock());
    ~TUDPAdUser() override;

    quint16 Port() const { return m_port; }
    void SetPort(quint16 port) { m_port = port; }
    int Interval() const { return m_intervalMs; }
    void SetInterval(int ms) { m_intervalMs = ms; }
    int Timeout() const { return m_timeoutMs; }
    void SetTimeout(int ms) { m_timeoutMs = ms; }
    QHostAddress Target() const { return m_target; }
    void SetTarget(const QHostAddress& target) { m_target = target; }

    bool Active() const { return m_schedule != nullptr; }
    void SetActive(bool active) { active ? Start() : Stop(); }
    // Stops a running search, clears the found list and starts a new one.
    void Start();
    void Stop();

    const TDetectedAdvertisers& Found() const { return m_found; }
    // The local port the probes leave from (0 when not searching).
    quint16 LocalPort() const;

Q_SIGNALS:
    void newServer();
    // Every valid answer: the text after the comma, the text before it, the sender address.
    void answerReceived(const QString& port, const QString& name, const QString& address);
    // The search ended by its time-out (not by Stop).
    void finished();

private:
    void Pace();
    void ReadAnswers();

    const IClock& m_clock;
    quint16 m_port = 0;
    int m_intervalMs = 1000;
    int m_timeoutMs = 3500;
    QHostAddress m_target = QHostAddress(QHostAddress::LocalHost);
    TDetectedAdvertisers m_found;
    std::unique_ptr<ProbeSchedule> m_schedule;
    QUdpSocket* m_socket = nullptr;
    QTimer m_pacer;
};

} // namespace qn
