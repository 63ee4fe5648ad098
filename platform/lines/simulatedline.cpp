/*
 * Implements simulated lines and calls. A call reaches its provider through its line, and the
 * provider may already be gone (null). Calls are held by their line in placement or offer order.
 * Ending a call moves it into a separate list, so a pointer handed to a CallEnd handler stays
 * valid until the line next places or offers a call. One-shot failures injected into the provider
 * are consumed by open, dial, owner request and drop.
 */
#include "platform/lines/simulatedline.h"

#include "platform/lines/simulatedlineprovider.h"

namespace qn {

using TOperation = TSimulatedLineProvider::TOperation;

TSimulatedCall::TSimulatedCall(TSimulatedLine* line, int id, quint32 origin, bool inbound, QString callerId,
                               TLineCallState state, bool owner)
    : m_line(line)
    , m_id(id)
    , m_origin(origin)
    , m_inbound(inbound)
    , m_callerId(std::move(callerId))
    , m_state(state)
    , m_owner(owner)
{
}

bool TSimulatedCall::RequestOwner(QString* error)
{
    // Without a provider the request fails and the call's ownership stays unchanged.
    TSimulatedLineProvider* provider = m_line->m_provider;
    if (!provider) {
        if (error)
            *error = QStringLiteral("Kein Telefonieanbieter");
        return false;
    }
    // Counted before the failure check, so a failed request also counts.
    provider->RecordOwnerRequest();
    if (provider->TakeFailure(TOperation::RequestOwner, error))
        return false;
    m_owner = true;
    return true;
}

bool TSimulatedCall::Drop(QString* error)
{
    TSimulatedLineProvider* provider = m_line->m_provider;
    // With no provider nothing is injected or recorded, and the drop still ends the call locally.
    if (provider && provider->TakeFailure(TOperation::Drop, error))
        return false;
    if (provider)
        provider->RecordDrop(m_id);
    // Drop passes through Disconnected before Finish sets Idle, so listeners see both states.
    m_line->ChangeState(this, TLineCallState::Disconnected);
    m_line->Finish(this);
    return true;
}

TSimulatedLine::TSimulatedLine(TSimulatedLineProvider* provider, const TLineSettings& settings)
    : m_provider(provider)
    , m_settings(settings)
{
}

TSimulatedLine::~TSimulatedLine()
{
    // Unregisters from the provider so that it does not reach this line after it is freed. The
    // provider sets m_provider to null first when it dies first.
    if (m_provider)
        m_provider->Detach(this);
}

QStringList TSimulatedLine::DeviceNames() const
{
    return m_provider ? m_provider->Devices() : QStringList();
}

bool TSimulatedLine::SetActive(bool active, QString* error)
{
    // Closing always succeeds and ends every call on the line, emitting the usual state changes
    // and CallEnd for each.
    if (!active) {
        CloseCalls();
        m_active = false;
        return true;
    }
    // Opening an open line is a no-op and cannot consume an injected Open failure.
    if (m_active)
        return true;
    if (!m_provider || !m_provider->Devices().contains(m_deviceName)) {
        if (error)
            *error = QStringLiteral("Leitung nicht gefunden: ") + m_deviceName;
        return false;
    }
    if (m_provider->TakeFailure(TOperation::Open, error))
        return false;
    m_active = true;
    return true;
}

QString TSimulatedLine::LineName() const
{
    return m_active ? m_deviceName : QString();
}

TDialingLocation TSimulatedLine::DialingLocation() const
{
    return m_provider ? m_provider->DialingLocation() : TDialingLocation();
}

TMakeCallResult TSimulatedLine::MakeCall(const QString& number)
{
    // Calls ended earlier are freed here, so a pointer kept from CallEnd stays usable only until
    // the next call is placed or offered on this line.
    m_ended.clear();
    TMakeCallResult result;
    if (!m_active || !m_provider) {
        result.kind = TMakeCallResult::Kind::Failed;
        result.error = QStringLiteral("Leitung nicht geöffnet");
        return result;
    }
    QString reason;
    if (m_provider->TakeFailure(TOperation::MakeCall, &reason)) {
        // An injected failure with an empty reason stands for no free channel (Refused); a failure
        // with a reason is Failed.
        result.kind = reason.isEmpty() ? TMakeCallResult::Kind::Refused : TMakeCallResult::Kind::Failed;
        result.error = reason;
        return result;
    }
    const int id = m_provider->NextCallId();
    m_provider->RecordDial(m_deviceName, number, id);
    // Outbound calls start in Dialing, and whether they are owned follows the provider's grant
    // setting at dial time.
    m_calls.push_back(std::make_unique<TSimulatedCall>(this, id, lineorigin::kOutbound, false, QString(),
                                                       TLineCallState::Dialing, m_provider->GrantOwner()));
    TSimulatedCall* call = m_calls.back().get();
    Q_EMIT CallBegin(call);
    Q_EMIT CallStateChanged(call);
    result.kind = TMakeCallResult::Kind::Placed;
    return result;
}

QList<ILineCall*> TSimulatedLine::Calls() const
{
    QList<ILineCall*> calls;
    for (const auto& call : m_calls)
        calls << call.get();
    return calls;
}

TSimulatedCall* TSimulatedLine::Offer(int id, const QString& callerId, quint32 origin, bool inbound)
{
    // Same as in MakeCall: ended calls kept for CallEnd handlers are freed.
    m_ended.clear();
    m_calls.push_back(std::make_unique<TSimulatedCall>(this, id, origin, inbound, callerId,
                                                       TLineCallState::Offering, false));
    TSimulatedCall* call = m_calls.back().get();
    Q_EMIT NewCall(call);
    return call;
}

TSimulatedCall* TSimulatedLine::FindCall(int id) const
{
    for (const auto& call : m_calls) {
        if (call->Id() == id)
            return call.get();
    }
    return nullptr;
}

void TSimulatedLine::ChangeState(TSimulatedCall* call, TLineCallState state)
{
    call->SetState(state);
    Q_EMIT CallStateChanged(call);
}

void TSimulatedLine::Finish(TSimulatedCall* call)
{
    // The owning pointer is moved into m_ended before the emptied slot is erased. The call object
    // therefore survives the Idle change and the CallEnd signal after it. A call not on this line
    // is ignored.
    for (auto it = m_calls.begin(); it != m_calls.end(); ++it) {
        if (it->get() != call)
            continue;
        m_ended.push_back(std::move(*it));
        m_calls.erase(it);
        ChangeState(call, TLineCallState::Idle);
        Q_EMIT CallEnd(call);
        return;
    }
}

void TSimulatedLine::CloseCalls()
{
    // Finish removes the front call each time, so the loop ends when the list is empty.
    while (!m_calls.empty())
        Finish(m_calls.front().get());
}

} // namespace qn
