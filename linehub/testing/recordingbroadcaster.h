#pragma once

#include "linehub/lines/clientbroadcaster.h"
#include "linehub/lines/eventmessage.h"

#include <vector>

namespace qn::test {

// Keeps every broadcast message for a test to read.
class TRecordingBroadcaster : public IClientBroadcaster {
public:
    void Broadcast(const TEventMessage& message) override { messages.push_back(message); }

    std::vector<TEventMessage> messages;
};

} // namespace qn::test
