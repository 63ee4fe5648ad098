/*
 * Implements TCallMonitor's connection cycle on one QTcpSocket. SetActive(true) resets the backoff
 * and calls Connect, which refuses an empty or unusable host outright, connects to a literal
 * address directly and otherwise starts an asynchronous lookup whose answer reaches HostLookedUp.
 * ConnectTo arms a connect timeout; success lands in Connected, while a close, refusal or timeout
 * goes through Shutdown and ScheduleRetry, whose timer calls Connect again. Received bytes are cut
 * into lines, filtered, decoded and emitted as Event. Shutdown is the only place that lets go of
 * the socket, and it also stops the timers, the pending lookup and the partial line.
 */
#include "linehub/lines/callmonitor.h"

#include "foundation/text/win1252.h"

#include <QHostInfo>
#include <QLoggingCategory>
#include <QTcpSocket>

namespace qn {

Q_LOGGING_CATEGORY(lcCallMonitor, "qn.linehub.callmonitor")

namespace {

// Router lines are ANSI text; control bytes other than tab mark a line as noise.
bool IsTextLine(QByteArrayView line)
{
    return std::none_of(line.begin(), line.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
}

// An address that would reach this machine by accident rather than by choice.
bool IsUsable(const QHostAddress& address)
{
    return !address.isNull() && address != QHostAddress::AnyIPv4 && address != QHostAddress::AnyIPv6
        && address != QHostAddress::Broadcast && !address.isMulticast();
}

} // namespace

TCallMonitor::TCallMonitor(QObject* parent)
    : QObject(parent)
    , m_lookup([](const QString& host, QObject* context, std::function<void(const QHostInfo&)> done) {
        // Returns the lookup id, which HostLookedUp compares to tell the current lookup from stale
        // ones.
        return QHostInfo::lookupHost(host, context, std::move(done));
    })
{
    m_retryTimer.setSingleShot(true);
    m_connectTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &TCallMonitor::Connect);
    // No connection in time: the half-open socket is dropped and the attempt counts as failed.
    // Shutdown stops the retry timer, so ScheduleRetry has to come after it.
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        qCInfo(lcCallMonitor) << "connect timed out";
        Shutdown();
        Q_EMIT AttemptFailed();
        ScheduleRetry();
    });
}

TCallMonitor::~TCallMonitor()
{
    // Nobody is told of the close while the monitor goes.
    m_enabled = false;
    // Clearing m_active first means Shutdown sees no live connection and emits no ActiveChanged
    // from the destructor.
    m_active = false;
    Shutdown();
}

bool TCallMonitor::IsDottedAddress(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'.' || (c >= u'0' && c <= u'9'); });
}

void TCallMonitor::SetHost(const QString& host)
{
    if (host == m_host)
        return;
    // Only switches off; SetActive(true) must be called again to connect to the new host.
    if (m_enabled)
        SetActive(false);
    m_host = host;
}

void TCallMonitor::SetPort(int port)
{
    if (port < 0 || port > 65535 || port == m_port)
        return;
    if (m_enabled)
        SetActive(false);
    m_port = port;
}

void TCallMonitor::SetActive(bool active)
{
    // Cleared before Shutdown so that a live connection reports ActiveChanged(false) from
    // Shutdown; calling with true on a live connection therefore drops it and reconnects.
    m_enabled = false;
    Shutdown();
    if (!active)
        return;
    m_enabled = true;
    m_nextDelay = m_delays.first;
    Connect();
}

void TCallMonitor::Connect()
{
    if (!m_enabled)
        return;
    const QString host = m_host.trimmed();
    // A blank host trims to empty; the monitor is switched off and no retry is scheduled, so one
    // AttemptFailed is all that follows.
    if (host.isEmpty()) {
        // Would reach this machine; there is nothing to try again.
        qCWarning(lcCallMonitor) << "no router host set";
        m_enabled = false;
        Q_EMIT AttemptFailed();
        return;
    }
    QHostAddress literal;
    if (literal.setAddress(host)) {
        if (!IsUsable(literal)) {
            qCWarning(lcCallMonitor) << "router address refused:" << host;
            m_enabled = false;
            Q_EMIT AttemptFailed();
            return;
        }
        ConnectTo(literal);
        return;
    }
    // The id is kept so that a callback from an older or abandoned lookup is ignored.
    m_lookupId = m_lookup(host, this, [this](const QHostInfo& info) { HostLookedUp(info); });
}

void TCallMonitor::HostLookedUp(const QHostInfo& info)
{
    if (info.lookupId() != m_lookupId || !m_enabled)
        return;
    m_lookupId = -1;
    for (const QHostAddress& address : info.addresses()) {
        // Only IPv4 answers are used and the first usable one wins; if that attempt fails, the
        // retry starts with a new lookup.
        if (address.protocol() == QAbstractSocket::IPv4Protocol && IsUsable(address)) {
            ConnectTo(address);
            return;
        }
    }
    qCInfo(lcCallMonitor) << "router host not resolved:" << m_host;
    Q_EMIT AttemptFailed();
    ScheduleRetry();
}

void TCallMonitor::ConnectTo(const QHostAddress& address)
{
    auto* socket = new QTcpSocket(this);
    m_socket = socket;
    // Caps the unread data the socket holds at 64 KiB.
    socket->setReadBufferSize(64 * 1024);
    connect(socket, &QTcpSocket::connected, this, &TCallMonitor::Connected);
    connect(socket, &QTcpSocket::readyRead, this, &TCallMonitor::ReadLines);
    connect(socket, &QAbstractSocket::stateChanged, this, [this, socket](QAbstractSocket::SocketState state) {
        // The check against m_socket keeps a late state change from a replaced socket from closing
        // the current one.
        if (state == QAbstractSocket::UnconnectedState && socket == m_socket)
            Closed();
    });
    // Started before connectToHost so the timeout covers the whole attempt.
    m_connectTimer.start(m_delays.connectTimeout);
    socket->connectToHost(address, static_cast<quint16>(m_port));
}

void TCallMonitor::Connected()
{
    m_connectTimer.stop();
    m_active = true;
    // A successful connection resets the backoff, so the next loss is retried after the first
    // delay again.
    m_nextDelay = m_delays.first;
    m_peerAddress = m_socket->peerAddress();
    m_peerPort = m_socket->peerPort();
    m_localAddress = m_socket->localAddress();
    m_localPort = m_socket->localPort();
    if (!SetTcpKeepAlive(m_socket->socketDescriptor(), m_keepAlive))
        qCWarning(lcCallMonitor) << "keepalive not set: a vanished router may go unnoticed";
    qCInfo(lcCallMonitor) << "connected to" << m_peerAddress.toString() << m_peerPort;
    Q_EMIT ActiveChanged(true);
}

void TCallMonitor::Closed()
{
    // Lines still in the socket's buffer arrived before the close.
    ReadLines();
    // A connection that had been up reports ActiveChanged(false), and one that never came up
    // counts as a failed attempt. Shutdown emits ActiveChanged only when switched off, so the
    // signal is sent here instead.
    const bool wasActive = m_active;
    Shutdown();
    if (wasActive)
        Q_EMIT ActiveChanged(false);
    else
        Q_EMIT AttemptFailed();
    ScheduleRetry();
}

void TCallMonitor::ReadLines()
{
    if (!m_socket)
        return;
    const QByteArray bytes = m_socket->readAll();
    // Each line the buffer yields is checked on its own, so one noisy line does not drop the lines
    // after it.
    for (const QByteArray& line : m_lines.Append(bytes)) {
        if (!IsTextLine(line)) {
            qCInfo(lcCallMonitor) << "line with control bytes ignored";
            continue;
        }
        const QString text = Win1252::decode(line);
        Q_EMIT Event(ParseCallMonitorLine(text), text);
    }
}

void TCallMonitor::Shutdown()
{
    m_retryTimer.stop();
    m_connectTimer.stop();
    m_lookupId = -1;
    m_lines.Clear();
    const bool wasActive = m_active;
    m_active = false;
    if (QTcpSocket* socket = m_socket) {
        m_socket = nullptr;
        // Disconnecting first keeps abort's state change from reaching Closed; deleteLater is used
        // because this can run inside one of the socket's own signals.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    // Only a switch-off reports the loss here; while enabled, Closed and the timeout handler
    // report it themselves.
    if (wasActive && !m_enabled)
        Q_EMIT ActiveChanged(false);
}

void TCallMonitor::ScheduleRetry()
{
    if (!m_enabled)
        return;
    m_retryTimer.start(m_nextDelay);
    // With the defaults the waits run 1, 2, 4 and 8 s, then 10 s each; the test fixture's 5 ms
    // first and 20 ms cap give 5, 10, 20, 20 ms.
    m_nextDelay = std::min(m_nextDelay * 2, m_delays.max);
}

} // namespace qn
