/*
 * Declares the simulated call and line behind ILineDevice. A call keeps a back pointer to its line
 * and, as a friend, reads the line's provider pointer to record owner requests and drops. The
 * provider drives each line through Offer, FindCall, ChangeState, Finish and TimeOut. The line
 * owns its live and ended calls.
 */
#pragma once

#include "platform/lines/linedevice.h"

#include <memory>
#include <vector>

namespace qn {

class TSimulatedLineProvider;
class TSimulatedLine;

// A call on a simulated line.
class TSimulatedCall : public ILineCall {
public:
    // owner is the call's starting ownership; RequestOwner can only change it to true.
    TSimulatedCall(TSimulatedLine* line, int id, quint32 origin, bool inbound, QString callerId,
                   TLineCallState state, bool owner);

    int Id() const { return m_id; }
    void SetState(TLineCallState state) { m_state = state; }

    quint32 Origin() const override { return m_origin; }
    bool IsInbound() const override { return m_inbound; }
    QString CallerId() const override { return m_callerId; }
    TLineCallState State() const override { return m_state; }
    bool IsOwner() const override { return m_owner; }
    bool RequestOwner(QString* error = nullptr) override;
    bool Drop(QString* error = nullptr) override;

private:
    // The line that owns this call, which it outlives at most until the line is destroyed.
    TSimulatedLine* m_line;
    int m_id;
    quint32 m_origin;
    bool m_inbound;
    QString m_callerId;
    TLineCallState m_state;
    bool m_owner;
};

// A line of the simulated provider.
class TSimulatedLine : public ILineDevice {
public:
    TSimulatedLine(TSimulatedLineProvider* provider, const TLineSettings& settings);
    ~TSimulatedLine() override;

    const TLineSettings& Settings() const { return m_settings; }

    QStringList DeviceNames() const override;
    QString DeviceName() const override { return m_deviceName; }
    void SetDeviceName(const QString& name) override { m_deviceName = name; }
    bool IsActive() const override { return m_active; }
    bool SetActive(bool active, QString* error = nullptr) override;
    QString LineName() const override;
    TDialingLocation DialingLocation() const override;
    TMakeCallResult MakeCall(const QString& number) override;
    QList<ILineCall*> Calls() const override;

    // Driven by the provider.
    void Detach() { m_provider = nullptr; }
    // Adds an inbound call in the Offering state, not owned, and emits NewCall. The same id may be
    // offered to several lines.
    TSimulatedCall* Offer(int id, const QString& callerId, quint32 origin, bool inbound);
    // The first call on this line with that id, or null.
    TSimulatedCall* FindCall(int id) const;
    // Sets the state and always emits CallStateChanged, even when the state is unchanged.
    void ChangeState(TSimulatedCall* call, TLineCallState state);
    // Ends the call: idle, then removed from the line.
    void Finish(TSimulatedCall* call);
    // Only emits RequestTimedOut; no call or state is touched.
    void TimeOut() { Q_EMIT RequestTimedOut(); }

private:
    friend class TSimulatedCall;

    void CloseCalls();

    // Null once the provider is destroyed; every use checks for that.
    TSimulatedLineProvider* m_provider;
    TLineSettings m_settings;
    QString m_deviceName;
    bool m_active = false;
    // Live calls, oldest first, as returned by Calls().
    std::vector<std::unique_ptr<TSimulatedCall>> m_calls;
    // Ended calls live until the line goes, so that a handler still holding one stays safe.
    std::vector<std::unique_ptr<TSimulatedCall>> m_ended;
};

} // namespace qn
