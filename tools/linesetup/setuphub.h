#pragma once

#include "ipc/customclient.h"
#include "ipc/streamstorage.h"

#include <functional>
#include <memory>

namespace qn {

// What the setup window needs of the hub: joining it once the window shows, sending a
// command with its values (and knowing whether the hub took it) and receiving messages
// with their ids. The program links the hub client; tests record the commands.
class ISetupHub {
public:
    using TOnMessage = std::function<void(const TStreamStorage& data, qint32 messageId)>;
    virtual ~ISetupHub() = default;
    // Joins the hub, waiting for a linehub that is still starting; false when it cannot.
    virtual bool Connect() = 0;
    // True when the hub gave a valid reply.
    virtual bool Send(qint32 command, qint32 requestId, const TStreamStorage& values) = 0;
    virtual void SetOnMessage(TOnMessage handler) = 0;
};

// The link over a hub client that registers only when Connect is called, so that the
// window shows first.
std::unique_ptr<ISetupHub> MakeSetupHub(THubClientOptions options = {});

} // namespace qn
