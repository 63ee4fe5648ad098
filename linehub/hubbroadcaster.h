#pragma once

#include "linehub/lines/clientbroadcaster.h"
#include "foundation/workers/serialqueue.h"
#include "ipc/messagedata.h"

namespace qn {

class TCustomServer;
class TEventMessage;

// The hub's message for an event of linehub: same id, same values in the same order, each
// stored under the value store's rules (an empty text or byte block stores nothing).
IMessageData ToMessageData(const TEventMessage& event);

// Sends linehub's events to every registered client of the hub, in the order they come;
// posted ones from a thread of its own.
class THubBroadcaster : public IClientBroadcaster {
public:
    explicit THubBroadcaster(const TCustomServer& hub);
    // Sends what is still posted first.
    ~THubBroadcaster() override;
    void Broadcast(const TEventMessage& message) override;
    void Post(const TEventMessage& message) override;

private:
    const TCustomServer& m_hub;
    TSerialQueue m_posted; // last: ends first
};

} // namespace qn
