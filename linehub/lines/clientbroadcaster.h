#pragma once

namespace qn {

class TEventMessage;

// Where linehub's events go: every registered client of the hub.
class IClientBroadcaster {
public:
    virtual ~IClientBroadcaster() = default;
    // Sends the event after those before it and returns at once: no client is waited for.
    virtual void Broadcast(const TEventMessage& message) = 0;
    // Sends the event after those before it while the caller goes on.
    virtual void Post(const TEventMessage& message) { Broadcast(message); }
};

} // namespace qn
