#pragma once

namespace qn {

class TEventMessage;

// Where linehub's events go: every registered client of the hub.
class IClientBroadcaster {
public:
    virtual ~IClientBroadcaster() = default;
    virtual void Broadcast(const TEventMessage& message) = 0;
};

} // namespace qn
