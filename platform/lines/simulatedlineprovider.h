#pragma once

#include "platform/lines/linedevice.h"

#include <functional>
#include <map>
#include <vector>

namespace qn {

class TSimulatedLine;
class TSimulatedCall;

// A telephony provider without hardware: its devices, calls and failures are driven directly
// by the caller (tests, or a control channel). Calls are known by a number that stays the
// same on every line that sees them. Lines may outlive the provider: they are detached when
// it goes.
class TSimulatedLineProvider : public ILineProvider {
public:
    explicit TSimulatedLineProvider(QStringList devices = DefaultDevices());
    ~TSimulatedLineProvider() override;
    TSimulatedLineProvider(const TSimulatedLineProvider&) = delete;
    TSimulatedLineProvider& operator=(const TSimulatedLineProvider&) = delete;

    static QStringList DefaultDevices();

    std::unique_ptr<ILineDevice> CreateLine(const TLineSettings& settings) override;

    // Set-up.
    void SetDevices(const QStringList& devices) { m_devices = devices; }
    QStringList Devices() const { return m_devices; }
    void SetDialingLocation(const TDialingLocation& location) { m_location = location; }
    TDialingLocation DialingLocation() const { return m_location; }
    // Whether calls placed by a line start with the owner privilege.
    void SetGrantOwner(bool grant) { m_grantOwner = grant; }
    bool GrantOwner() const { return m_grantOwner; }

    // The next operation of this kind fails with the reason. A make-call failure without a
    // reason is a refusal (no free channel).
    enum class TOperation { Open, MakeCall, Drop, RequestOwner };
    void FailNext(TOperation operation, const QString& reason = {});
    // Takes the pending failure of an operation, if any.
    bool TakeFailure(TOperation operation, QString* reason);

    // Driving. An inbound call is offered to every open monitoring line on the device;
    // returns its number, 0 when no such line is open.
    int RingInbound(const QString& device, const QString& callerId,
                    quint32 origin = lineorigin::kExternal, bool inbound = true);
    bool SetCallState(int callId, TLineCallState state);
    // The far end hangs up: the call goes idle and ends.
    bool EndCall(int callId);
    // A request on every open line of the device times out.
    void TimeOutRequests(const QString& device);

    // Observation.
    struct TDialRecord {
        QString device;
        QString number;
        int callId = 0;
    };
    const std::vector<TDialRecord>& Dialled() const { return m_dialled; }
    const std::vector<int>& Dropped() const { return m_dropped; }
    int OwnerRequests() const { return m_ownerRequests; }
    // One entry per open line: the device it opened.
    QStringList OpenDevices() const;
    int LineCount() const { return static_cast<int>(m_lines.size()); }
    // Every line made so far, closed ones too: a new object may take a closed one's address.
    int LinesCreated() const { return m_linesCreated; }
    // The call with that number on any line, or null.
    ILineCall* FindCall(int callId) const;

private:
    friend class TSimulatedLine;
    friend class TSimulatedCall;

    void Detach(TSimulatedLine* line);
    int NextCallId() { return ++m_lastCallId; }
    void RecordDial(const QString& device, const QString& number, int callId);
    void RecordDrop(int callId) { m_dropped.push_back(callId); }
    void RecordOwnerRequest() { ++m_ownerRequests; }
    std::vector<TSimulatedCall*> CallsWithId(int callId) const;
    bool ForEachCall(int callId, const std::function<void(TSimulatedLine*, TSimulatedCall*)>& action);

    QStringList m_devices;
    TDialingLocation m_location;
    bool m_grantOwner = true;
    std::vector<TSimulatedLine*> m_lines;
    std::map<TOperation, QString> m_failures;
    std::vector<TDialRecord> m_dialled;
    std::vector<int> m_dropped;
    int m_ownerRequests = 0;
    int m_lastCallId = 0;
    int m_linesCreated = 0;
};

} // namespace qn
