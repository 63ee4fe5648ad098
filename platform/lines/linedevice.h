#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace qn {

// The telephone line layer: what the line server needs of a telephony provider. A line opens
// one line device by name, reports the calls on it and places outgoing calls. All events
// arrive on the thread that owns the line.

// Call states, in the telephony API's order.
enum class TLineCallState {
    Idle,
    Offering,
    Accepted,
    DialTone,
    Dialing,
    Ringback,
    Busy,
    SpecialInfo,
    Connected,
    Proceeding,
    OnHold,
    Conferenced,
    OnHoldPendConf,
    OnHoldPendTransfer,
    Disconnected,
    Unknown,
};

// The state's name as the telephony API spells it without its prefix: "IDLE", "DIALING", ...
QString LineCallStateText(TLineCallState state);

// Origin bits of a call.
namespace lineorigin {
constexpr quint32 kOutbound = 0x01;
constexpr quint32 kInternal = 0x02;
constexpr quint32 kExternal = 0x04;
constexpr quint32 kUnknown = 0x10;
constexpr quint32 kUnavail = 0x20;
constexpr quint32 kConference = 0x40;
constexpr quint32 kInbound = 0x80;
} // namespace lineorigin

// "OUTBOUND INTERNAL ..." for the known bits in fixed order; "LINECALLORIGIN_$<hex>" when
// none of them is set in a value other than 0; empty for 0.
QString LineCallOriginText(quint32 origin);

// Settings given to a line before it is opened.
struct TLineSettings {
    QString terminationDigits = QStringLiteral("*#");
    quint32 callParamFlags = 0;
    int replyTimeoutMs = 10000;
    bool synchronous = false;
    bool monitor = false; // see calls offered to other applications on the device
};

// The telephony provider's current dialing location.
struct TDialingLocation {
    QString countryCode;
    QString areaCode;
};

// Outcome of placing a call: placed, refused (no free channel) or failed with a reason.
struct TMakeCallResult {
    enum class Kind { Placed, Refused, Failed };
    Kind kind = Kind::Refused;
    QString error;
};

class ILineCall {
public:
    virtual ~ILineCall() = default;

    virtual quint32 Origin() const = 0;
    // The provider's own record of the direction, for calls whose origin does not tell.
    virtual bool IsInbound() const = 0;
    virtual QString CallerId() const = 0;
    virtual TLineCallState State() const = 0;
    virtual bool IsOwner() const = 0;
    virtual bool RequestOwner(QString* error = nullptr) = 0;
    virtual bool Drop(QString* error = nullptr) = 0;
};

class ILineDevice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Names of all line devices the provider offers.
    virtual QStringList DeviceNames() const = 0;
    virtual QString DeviceName() const = 0;
    virtual void SetDeviceName(const QString& name) = 0;
    virtual bool IsActive() const = 0;
    // Opens or closes the line; false with a reason when it cannot be opened.
    virtual bool SetActive(bool active, QString* error = nullptr) = 0;
    // The open device's own name from its capabilities; empty while closed.
    virtual QString LineName() const = 0;
    virtual TDialingLocation DialingLocation() const = 0;
    virtual TMakeCallResult MakeCall(const QString& number) = 0;
    // Calls on this line, oldest first. Owned by the line.
    virtual QList<ILineCall*> Calls() const = 0;

Q_SIGNALS:
    void NewCall(qn::ILineCall* call);
    void CallStateChanged(qn::ILineCall* call);
    void CallBegin(qn::ILineCall* call);
    void CallEnd(qn::ILineCall* call);
    void RequestTimedOut();
};

// Makes line objects; one provider per program.
class ILineProvider {
public:
    virtual ~ILineProvider() = default;
    virtual std::unique_ptr<ILineDevice> CreateLine(const TLineSettings& settings) = 0;
};

} // namespace qn
