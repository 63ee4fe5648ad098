#pragma once

#include "linehub/lines/clientbroadcaster.h"
#include "ipc/messagedata.h"

namespace qn {

class TCustomServer;
class TEventMessage;

// The hub's message for an event of linehub: same id, same values in the same order, each
// stored under the value store's rules (an empty text or byte block stores nothing).
IMessageData ToMessageData(const TEventMessage& event);

// Sends linehub's events to every registered client of the hub, in the order they come: the
// hub queues each for every client at once. Neither a broadcast nor a post waits for a client.
class THubBroadcaster : public IClientBroadcaster {
public:
    explicit THubBroadcaster(TCustomServer& hub) : m_hub(hub) {}
    void Broadcast(const TEventMessage& message) override;

private:
    TCustomServer& m_hub;
};

} // namespace qn
