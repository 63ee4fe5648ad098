/*
 * Keeps the device list, a registry of live lines, one-shot failures per operation, and records of
 * dials, drops and owner requests. Lines register when they are created and remove themselves when
 * they are destroyed. The provider detaches every remaining line when it dies first. Calls are
 * found by id across all registered lines, and one id may live on several lines at once.
 */
#include "platform/lines/simulatedlineprovider.h"

#include "platform/lines/simulatedline.h"

#include <algorithm>

namespace qn {

TSimulatedLineProvider::TSimulatedLineProvider(QStringList devices)
    : m_devices(std::move(devices))
{
}

TSimulatedLineProvider::~TSimulatedLineProvider()
{
    // Lines that outlive the provider see a null provider afterwards instead of a freed one.
    for (TSimulatedLine* line : m_lines)
        line->Detach();
}

QStringList TSimulatedLineProvider::DefaultDevices()
{
    return {QStringLiteral("Simulierte TAPI-Leitung 1"), QStringLiteral("Simulierte TAPI-Leitung 2")};
}

std::unique_ptr<ILineDevice> TSimulatedLineProvider::CreateLine(const TLineSettings& settings)
{
    auto line = std::make_unique<TSimulatedLine>(this, settings);
    // Only a raw pointer is kept; the caller owns the line, and its destructor removes the entry.
    m_lines.push_back(line.get());
    ++m_linesCreated;
    return line;
}

void TSimulatedLineProvider::FailNext(TOperation operation, const QString& reason)
{
    // One pending failure per operation; a second FailNext before it is used replaces the reason.
    m_failures[operation] = reason;
}

// Consumes the pending failure, so it hits exactly once. An empty reason still counts as a
// failure.
bool TSimulatedLineProvider::TakeFailure(TOperation operation, QString* reason)
{
    const auto it = m_failures.find(operation);
    if (it == m_failures.end())
        return false;
    if (reason)
        *reason = it->second;
    m_failures.erase(it);
    return true;
}

int TSimulatedLineProvider::RingInbound(const QString& device, const QString& callerId, quint32 origin,
                                        bool inbound)
{
    // Only open, monitoring lines on that exact device hear the ring. When there are none, 0 is
    // returned and no id is used up.
    std::vector<TSimulatedLine*> listeners;
    for (TSimulatedLine* line : m_lines) {
        if (line->IsActive() && line->Settings().monitor && line->DeviceName() == device)
            listeners.push_back(line);
    }
    if (listeners.empty())
        return 0;
    const int id = NextCallId();
    // Every listener gets the same id, so later state changes and ends reach all of its copies.
    for (TSimulatedLine* line : listeners)
        line->Offer(id, callerId, origin, inbound);
    return id;
}

bool TSimulatedLineProvider::SetCallState(int callId, TLineCallState state)
{
    // True when at least one line held a call with that id.
    return ForEachCall(callId, [state](TSimulatedLine* line, TSimulatedCall* call) {
        line->ChangeState(call, state);
    });
}

bool TSimulatedLineProvider::EndCall(int callId)
{
    return ForEachCall(callId, [](TSimulatedLine* line, TSimulatedCall* call) {
        // Passes through Disconnected before Finish, matching a drop from the line's side.
        line->ChangeState(call, TLineCallState::Disconnected);
        line->Finish(call);
    });
}

bool TSimulatedLineProvider::ForEachCall(int callId,
                                         const std::function<void(TSimulatedLine*, TSimulatedCall*)>& action)
{
    bool found = false;
    // Copy: a handler may free lines meanwhile, so each one is checked before use.
    const auto lines = m_lines;
    for (TSimulatedLine* line : lines) {
        // A signal handler run for an earlier line may have destroyed this one; a line no longer
        // registered is skipped.
        if (std::find(m_lines.begin(), m_lines.end(), line) == m_lines.end())
            continue;
        if (TSimulatedCall* call = line->FindCall(callId)) {
            action(line, call);
            found = true;
        }
    }
    return found;
}

void TSimulatedLineProvider::TimeOutRequests(const QString& device)
{
    // Copied and rechecked for the same reason as in ForEachCall.
    const auto lines = m_lines;
    for (TSimulatedLine* line : lines) {
        if (std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end() && line->IsActive()
            && line->DeviceName() == device)
            line->TimeOut();
    }
}

QStringList TSimulatedLineProvider::OpenDevices() const
{
    QStringList devices;
    // A device appears once per open line, so two open lines on it list it twice.
    for (const TSimulatedLine* line : m_lines) {
        if (line->IsActive())
            devices << line->DeviceName();
    }
    return devices;
}

ILineCall* TSimulatedLineProvider::FindCall(int callId) const
{
    const auto calls = CallsWithId(callId);
    // With copies on several lines, this returns the one on the earliest registered line.
    return calls.empty() ? nullptr : calls.front();
}

void TSimulatedLineProvider::Detach(TSimulatedLine* line)
{
    // Removes every entry for the line; it is called from the line's destructor.
    m_lines.erase(std::remove(m_lines.begin(), m_lines.end(), line), m_lines.end());
}

void TSimulatedLineProvider::RecordDial(const QString& device, const QString& number, int callId)
{
    m_dialled.push_back({device, number, callId});
}

std::vector<TSimulatedCall*> TSimulatedLineProvider::CallsWithId(int callId) const
{
    std::vector<TSimulatedCall*> calls;
    for (const TSimulatedLine* line : m_lines) {
        if (TSimulatedCall* call = line->FindCall(callId))
            calls.push_back(call);
    }
    return calls;
}

} // namespace qn
