/*
 * Runs one UDP search at a time. Start binds a fresh socket on an ephemeral IPv4 port, builds the
 * schedule and calls Pace, which sends any due probe and re-arms the single-shot timer. Valid
 * answers are deduplicated by sender in m_found and reported by signal. Stop drops both schedule
 * and socket, and Pace returns early once the schedule is gone.
 */
#include "dataclient/discovery/udpaduser.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace qn {

TUDPAdUser::TUDPAdUser(QObject* parent, const IClock& clock)
    : QObject(parent)
    , m_clock(clock)
{
    m_pacer.setSingleShot(true);
    connect(&m_pacer, &QTimer::timeout, this, &TUDPAdUser::Pace);
}

TUDPAdUser::~TUDPAdUser()
{
    Stop();
}

quint16 TUDPAdUser::LocalPort() const
{
    return m_socket ? m_socket->localPort() : 0;
}

void TUDPAdUser::Start()
{
    Stop();
    m_found.Clear();
    m_socket = new QUdpSocket(this);
    // On failure no schedule is made, so Active stays false and no signal follows.
    if (!m_socket->bind(QHostAddress::AnyIPv4, 0)) {
        qWarning("UDP discovery: no socket: %s", qPrintable(m_socket->errorString()));
        delete m_socket;
        m_socket = nullptr;
        return;
    }
    connect(m_socket, &QUdpSocket::readyRead, this, &TUDPAdUser::ReadAnswers);
    m_schedule = std::make_unique<ProbeSchedule>(m_clock, m_intervalMs, m_timeoutMs);
    m_schedule->Start();
    Pace();
}

void TUDPAdUser::Stop()
{
    m_pacer.stop();
    m_schedule.reset();
    if (m_socket) {
        m_socket->disconnect(this);
        // deleteLater lets the socket outlive a Stop called from within its own readyRead
        // handling.
        m_socket->deleteLater();
        m_socket = nullptr;
    }
}

void TUDPAdUser::Pace()
{
    if (!m_schedule)
        return;
    if (m_schedule->Finished()) {
        Stop();
        Q_EMIT finished();
        return;
    }
    if (m_schedule->TakeProbe())
        m_socket->writeDatagram(kDiscoveryProbe.data(), kDiscoveryProbe.size(), m_target, m_port);
    m_pacer.start(m_schedule->MsToNextEvent());
}

void TUDPAdUser::ReadAnswers()
{
    // Receivers of the signals may stop the search: check the socket on every round.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        // One byte over the maximum is read, so an oversized datagram stays oversized and is
        // refused rather than cut down to a valid size.
        const QNetworkDatagram datagram = m_socket->receiveDatagram(kDiscoveryMaxAnswer + 1);
        const auto answer = ParseDiscoveryAnswer(datagram.data());
        if (!answer)
            continue;
        bool isV4 = false;
        const quint32 v4 = datagram.senderAddress().toIPv4Address(&isV4);
        const QString address = isV4 ? QHostAddress(v4).toString() : datagram.senderAddress().toString();
        const auto outcome = m_found.Take(address, *answer);
        if (outcome == TDetectedAdvertisers::Outcome::Refused)
            continue;
        if (outcome == TDetectedAdvertisers::Outcome::Added)
            Q_EMIT newServer();
        // This is sent on updates too; a refused sender gets neither signal.
        Q_EMIT answerReceived(answer->port, answer->name, address);
    }
}

} // namespace qn
