#pragma once

#include "platform/lines/linedevice.h"

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

namespace qn {

class IClientBroadcaster;

// Values of "TAPIEvent" in Command 12.
namespace tapievent {
constexpr int kCallState = 1;
constexpr int kCallEnded = 2;
constexpr int kTimeout = 3;
constexpr int kMessage = 4;
} // namespace tapievent

// linehub's two telephone lines: the incoming line reports new inbound calls, the outgoing
// line dials and hangs up for the clients and reports its call's progress to all of them as
// Command 12.
class TTelephoneLines : public QObject {
    Q_OBJECT
public:
    using TMessageIdSource = std::function<QString()>;
    // An inbound call: the dialing location's area code, the caller id and the line's name.
    using TInboundHandler =
        std::function<void(const QString& areaCode, const QString& callerId, const QString& lineName)>;

    TTelephoneLines(ILineProvider& provider, IClientBroadcaster& clients, TMessageIdSource newMessageId,
                    QObject* parent = nullptr);
    ~TTelephoneLines() override;

    void SetInboundHandler(TInboundHandler handler) { m_inboundHandler = std::move(handler); }
    // Off while the router supplies the inbound calls.
    void SetInboundEnabled(bool enabled) { m_inboundEnabled = enabled; }
    bool InboundEnabled() const { return m_inboundEnabled; }

    void SetDeviceName(const QString& name) { m_deviceName = name; }
    QString DeviceName() const { return m_deviceName; }
    void SetOutsideLinePrefix(const QString& prefix) { m_outsideLinePrefix = prefix; }
    QString OutsideLinePrefix() const { return m_outsideLinePrefix; }
    // The country code the dial numbers are normalised against; the locale's by default.
    void SetLocaleCallingCode(const QString& code) { m_localeCallingCode = code; }

    // The device to use when none is set: the first whose name holds "tapi" in any case,
    // else the last one offered; empty when there is none.
    QString ChooseDefaultDevice() const;
    // Names of all line devices, from a fresh line that is not opened.
    QStringList DeviceNames() const;

    // Opens the outgoing, then the incoming line on the device. A line that fails stays closed.
    void OpenLines();
    void CloseLines();
    bool OpenLine(ILineDevice& line);

    // Command 1: dials the number on a freshly made outgoing line.
    void Dial(const QString& number);
    // Command 4: hangs up the first call of the outgoing line, if any.
    void DropCall();
    void SendTapiEvent(int event, const QString& stateText, const QString& originText, int originFlags);

    ILineDevice* IncomingLine() const { return m_incoming.get(); }
    ILineDevice* OutgoingLine() const { return m_outgoing.get(); }

private:
    std::unique_ptr<ILineDevice> CreateIncomingLine();
    std::unique_ptr<ILineDevice> CreateOutgoingLine();
    void RecreateOutgoingLine();
    void LineInNewCall(ILineDevice* line, ILineCall* call);
    void SendMessageEvent(const QString& text);

    ILineProvider& m_provider;
    IClientBroadcaster& m_clients;
    TMessageIdSource m_newMessageId;
    TInboundHandler m_inboundHandler;
    bool m_inboundEnabled = true;
    QString m_deviceName;
    QString m_outsideLinePrefix;
    QString m_localeCallingCode;
    // Guards the replacement of the outgoing line against a hang-up at the same time.
    std::mutex m_outgoingLock;
    std::unique_ptr<ILineDevice> m_incoming;
    std::unique_ptr<ILineDevice> m_outgoing;
};

// True when a call is inbound: by its origin, or by the provider's own record when the
// origin does not tell.
bool IsInboundCall(const ILineCall& call);

} // namespace qn
