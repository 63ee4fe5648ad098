/*
 * Runs two line devices from one provider. The monitoring incoming line hands its new inbound
 * calls to the inbound handler while inbound is enabled. The outgoing line's state changes, call
 * end and timeouts become Command 12 broadcasts, each with a fresh id. Dial replaces the outgoing
 * line before every call, under the mutex that DropCall and CloseLines also take. SetDeviceName
 * must come before OpenLines, which moves both lines to that name.
 */
#include "linehub/lines/telephonelines.h"

#include "linehub/lines/clientbroadcaster.h"
#include "linehub/lines/dialnumber.h"
#include "linehub/lines/eventmessage.h"
#include "ipc/hubprotocol.h"
#include "platform/system/usercountrycode.h"

namespace qn {

namespace {

// Incoming lines monitor; outgoing lines are synchronous and do not monitor.
TLineSettings LineSettings(bool incoming)
{
    TLineSettings settings;
    settings.terminationDigits = QStringLiteral("*#");
    settings.callParamFlags = 0;
    settings.replyTimeoutMs = 10000;
    settings.synchronous = !incoming;
    settings.monitor = incoming;
    return settings;
}

} // namespace

// Any of the three inbound bits wins whatever else is set. An origin of zero, unknown or
// unavailable defers to the provider. Any other origin, such as outbound or conference, is not
// inbound.
bool IsInboundCall(const ILineCall& call)
{
    const quint32 origin = call.Origin();
    if (origin & (lineorigin::kInternal | lineorigin::kExternal | lineorigin::kInbound))
        return true;
    if (origin == 0 || (origin & (lineorigin::kUnknown | lineorigin::kUnavail)))
        return call.IsInbound();
    return false;
}

TTelephoneLines::TTelephoneLines(ILineProvider& provider, IClientBroadcaster& clients,
                                 TMessageIdSource newMessageId, QObject* parent)
    : QObject(parent)
    , m_provider(provider)
    , m_clients(clients)
    , m_newMessageId(std::move(newMessageId))
    , m_localeCallingCode(UserCountryCallingCode())
{
    m_incoming = CreateIncomingLine();
    m_outgoing = CreateOutgoingLine();
}

TTelephoneLines::~TTelephoneLines() = default;

std::unique_ptr<ILineDevice> TTelephoneLines::CreateIncomingLine()
{
    auto line = m_provider.CreateLine(LineSettings(true));
    ILineDevice* raw = line.get();
    // The raw pointer tells LineInNewCall which line the call came from; m_incoming owns the line.
    connect(raw, &ILineDevice::NewCall, this, [this, raw](ILineCall* call) { LineInNewCall(raw, call); });
    return line;
}

std::unique_ptr<ILineDevice> TTelephoneLines::CreateOutgoingLine()
{
    auto line = m_provider.CreateLine(LineSettings(false));
    connect(line.get(), &ILineDevice::CallStateChanged, this, [this](ILineCall* call) {
        // The origin is sent both as text and as raw flags.
        SendTapiEvent(tapievent::kCallState, LineCallStateText(call->State()), LineCallOriginText(call->Origin()),
                      static_cast<int>(call->Origin()));
    });
    connect(line.get(), &ILineDevice::CallBegin, this, [](ILineCall* call) {
        // Without the owner privilege the call could not be dropped; a refusal changes nothing.
        if (!call->IsOwner())
            call->RequestOwner();
    });
    connect(line.get(), &ILineDevice::CallEnd, this, [this](ILineCall*) {
        SendTapiEvent(tapievent::kCallEnded, {}, QStringLiteral("OUTBOUND"), 0);
    });
    connect(line.get(), &ILineDevice::RequestTimedOut, this,
            [this] { SendTapiEvent(tapievent::kTimeout, {}, QStringLiteral("OUTBOUND"), 0); });
    return line;
}

QString TTelephoneLines::ChooseDefaultDevice() const
{
    const QStringList devices = m_outgoing->DeviceNames();
    for (const QString& device : devices) {
        if (device.toLower().contains(QStringLiteral("tapi")))
            return device;
    }
    return devices.isEmpty() ? QString() : devices.last();
}

QStringList TTelephoneLines::DeviceNames() const
{
    // The temporary line dies at the end of this statement, so neither open line is touched.
    return m_provider.CreateLine(LineSettings(false))->DeviceNames();
}

void TTelephoneLines::OpenLines()
{
    // Results are ignored: a line whose device fails stays closed and no message is sent.
    OpenLine(*m_outgoing);
    OpenLine(*m_incoming);
}

void TTelephoneLines::CloseLines()
{
    // Holding the lock keeps a concurrent Dial from swapping m_outgoing while it is being closed.
    std::lock_guard lock(m_outgoingLock);
    m_outgoing->SetActive(false);
    m_incoming->SetActive(false);
}

bool TTelephoneLines::OpenLine(ILineDevice& line)
{
    // A line on another device is closed before it is renamed. On the same device it is only
    // opened if it is not already open.
    if (line.DeviceName() != m_deviceName) {
        line.SetActive(false);
        line.SetDeviceName(m_deviceName);
    }
    return line.IsActive() || line.SetActive(true);
}

void TTelephoneLines::RecreateOutgoingLine()
{
    {
        std::lock_guard lock(m_outgoingLock);
        // The old line goes with its call; it must not report into the new one's events.
        m_outgoing->disconnect(this);
        // The old line and its call are gone before the new line is created, so the provider never
        // holds two outgoing lines.
        m_outgoing.reset();
        m_outgoing = CreateOutgoingLine();
    }
    // Opening happens after the lock is released.
    OpenLine(*m_outgoing);
}

void TTelephoneLines::Dial(const QString& number)
{
    // The line is replaced even when the number turns out not to be dialable.
    RecreateOutgoingLine();
    const QString dialText =
        NormalizeDialNumber(number, GetOwnCountryPrefix(m_localeCallingCode), m_outsideLinePrefix);
    if (dialText.isEmpty()) {
        SendMessageEvent(QStringLiteral("Keine gültige Rufnummer"));
        return;
    }
    const TMakeCallResult result = m_outgoing->MakeCall(dialText);
    // A failure passes on the provider's reason unchanged; any other kind sends nothing here,
    // since progress arrives through CallStateChanged.
    if (result.kind == TMakeCallResult::Kind::Refused)
        SendMessageEvent(QStringLiteral("Kein Kanal verfügbar"));
    else if (result.kind == TMakeCallResult::Kind::Failed)
        SendMessageEvent(result.error);
}

void TTelephoneLines::DropCall()
{
    std::lock_guard lock(m_outgoingLock);
    // The list is read under the lock so that a Dial cannot replace the line mid-hang-up.
    const QList<ILineCall*> calls = m_outgoing->Calls();
    if (!calls.isEmpty())
        calls.first()->Drop(); // a failed hang-up is not reported
}

void TTelephoneLines::SendTapiEvent(int event, const QString& stateText, const QString& originText,
                                    int originFlags)
{
    // Each event draws a new id, so five events in a row get five ids.
    TEventMessage message(m_newMessageId());
    message.Add(hub::value::Command, hub::command::LineEvent)
        .Add(hub::value::TAPIEvent, event)
        .Add(hub::value::TAPIStateText, stateText)
        .Add(hub::value::TAPIOrigin, originFlags)
        .Add(hub::value::TAPIOriginStr, originText);
    m_clients.Broadcast(message);
}

void TTelephoneLines::SendMessageEvent(const QString& text)
{
    SendTapiEvent(tapievent::kMessage, text, QStringLiteral("OUTBOUND"), 0);
}

void TTelephoneLines::LineInNewCall(ILineDevice* line, ILineCall* call)
{
    // While inbound is disabled, a call is dropped before the handler or the origin is consulted.
    if (!m_inboundEnabled || !m_inboundHandler || !IsInboundCall(*call))
        return;
    // The area code comes from the line's dialing location, not from the caller id.
    m_inboundHandler(line->DialingLocation().areaCode, call->CallerId(), line->LineName());
}

} // namespace qn
