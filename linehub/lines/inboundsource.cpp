#include "linehub/lines/inboundsource.h"

#include "linehub/lines/callmonitor.h"
#include "linehub/lines/clientbroadcaster.h"
#include "linehub/lines/eventmessage.h"
#include "linehub/lines/telephonelines.h"

namespace qn {

TInboundSource::TInboundSource(TCallMonitor& monitor, TTelephoneLines& lines, IClientBroadcaster& clients,
                               QObject* parent)
    : QObject(parent)
    , m_monitor(monitor)
    , m_lines(lines)
    , m_clients(clients)
{
    connect(&m_monitor, &TCallMonitor::Event, this, &TInboundSource::CallMonitorEvent);
    // While the router is unreachable its calls still arrive on the line.
    connect(&m_monitor, &TCallMonitor::ActiveChanged, this, [this](bool active) {
        m_lines.SetInboundEnabled(!(active && m_monitor.IsEnabled()));
    });
}

bool TInboundSource::ChooseInboundSource(bool useRouter, const QString& host, int port)
{
    if (!useRouter) {
        m_monitor.SetActive(false);
        m_lines.SetInboundEnabled(true);
        return true;
    }
    m_monitor.SetHost(host);
    m_monitor.SetPort(port);
    m_monitor.SetActive(true);
    m_lines.SetInboundEnabled(!m_monitor.IsActive());
    return m_monitor.IsActive();
}

void TInboundSource::CallMonitorEvent(const TCallEventData& data, const QString& rawLine)
{
    Q_UNUSED(rawLine);
    // A ring is taken up first, so that its note is on its way before a thread is woken for the
    // event. Posted: the call goes on while the clients take the event, and its notification
    // follows it.
    if (data.EventType == callevent::kRing && TakesNumber(data.LocalNumber) && m_ringHandler)
        m_ringHandler(data.RemoteNumber, data.LocalNumber);
    m_clients.Post(RouterEventMessage(data));
}

bool TInboundSource::TakesNumber(const QString& localNumber) const
{
    return m_ownNumbers.isEmpty() || m_ownNumbers.contains(localNumber);
}

} // namespace qn
