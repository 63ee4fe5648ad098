#pragma once

#include "linehub/lines/calleventdata.h"
#include "linehub/lines/linebuffer.h"
#include "platform/system/tcpkeepalive.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

class QTcpSocket;
class QHostInfo;

namespace qn {

// Client of the router's call monitor: connects over TCP, reads its text lines and reports
// each one as an event. Once switched on it stays on: a refused or lost connection is tried
// again after a delay that doubles up to a limit. A router that vanishes without closing
// (power cut, cable pulled) is noticed by keepalive probes. An empty host, or one that
// names no usable address, is never connected to.
class TCallMonitor : public QObject {
    Q_OBJECT
public:
    struct TRetryDelays {
        std::chrono::milliseconds first{1000};
        // Short enough that a router back from a reboot is taken up at once.
        std::chrono::milliseconds max{10000};
        std::chrono::milliseconds connectTimeout{10000};
    };

    // Looks a host name up and calls back on the context's thread; gives the lookup's id.
    using THostLookup
        = std::function<int(const QString& host, QObject* context, std::function<void(const QHostInfo&)> done)>;

    explicit TCallMonitor(QObject* parent = nullptr);
    ~TCallMonitor() override;

    QString Host() const { return m_host; }
    int Port() const { return m_port; }
    // A changed value switches the monitor off first. A port outside 0..65535 is ignored.
    void SetHost(const QString& host);
    void SetPort(int port);
    void SetRetryDelays(const TRetryDelays& delays) { m_delays = delays; }
    // The system's resolver by default.
    void SetHostLookup(THostLookup lookup) { m_lookup = std::move(lookup); }
    // Takes effect with the next connection.
    void SetKeepAlive(const TTcpKeepAlive& keepAlive) { m_keepAlive = keepAlive; }

    // On: connect now and keep connecting. Off: close and stop trying.
    void SetActive(bool active);
    // Connected and receiving.
    bool IsActive() const { return m_active; }
    // Switched on, connected or not.
    bool IsEnabled() const { return m_enabled; }

    // Filled on connecting.
    QHostAddress PeerAddress() const { return m_peerAddress; }
    quint16 PeerPort() const { return m_peerPort; }
    QHostAddress LocalAddress() const { return m_localAddress; }
    quint16 LocalPort() const { return m_localPort; }

    // True when the text holds only digits and dots (an empty text counts as dotted).
    static bool IsDottedAddress(const QString& text);

Q_SIGNALS:
    void Event(const qn::TCallEventData& data, const QString& rawLine);
    void ActiveChanged(bool active);
    // A connection attempt came to nothing; another follows after the retry delay.
    void AttemptFailed();

private:
    void Connect();
    void ConnectTo(const QHostAddress& address);
    void HostLookedUp(const QHostInfo& info);
    void Connected();
    void Closed();
    void ReadLines();
    void Shutdown();
    void ScheduleRetry();

    QString m_host;
    int m_port = 1012;
    TRetryDelays m_delays;
    THostLookup m_lookup;
    TTcpKeepAlive m_keepAlive;
    std::chrono::milliseconds m_nextDelay{0};
    bool m_enabled = false;
    bool m_active = false;
    int m_lookupId = -1;
    QPointer<QTcpSocket> m_socket;
    QTimer m_retryTimer;
    QTimer m_connectTimer;
    TLineBuffer m_lines;
    QHostAddress m_peerAddress;
    quint16 m_peerPort = 0;
    QHostAddress m_localAddress;
    quint16 m_localPort = 0;
};

} // namespace qn
