#pragma once

#include "ipc/streamstorage.h"

#include <QtGlobal>

#include <functional>
#include <memory>

namespace qn {

class TMessageClient;

// What the telephony window needs of the hub: sending a command with its values and
// receiving the messages. The program links the hub client; tests record the commands.
class IHubLink {
public:
    using TOnMessage = std::function<void(const TStreamStorage& data)>;
    virtual ~IHubLink() = default;
    virtual bool IsRegistered() const = 0;
    // One short registration try, for the keep-alive tick of a client that lost its hub.
    virtual bool TryRegister() = 0;
    virtual void Send(qint32 command, qint32 requestNumber, const TStreamStorage& values = {}) = 0;
    virtual void SetOnMessage(TOnMessage handler) = 0;
};

// The link over the program's hub client.
std::unique_ptr<IHubLink> MakeHubClientLink(std::unique_ptr<TMessageClient> client);

} // namespace qn
