/*
 * Adapts a TMessageClient to ISetupHub. The client is made without registering, so it joins the
 * hub only through Connect, or by one TryRegisterOnce when a send finds it unregistered. Messages
 * from the hub go straight to the window's handler.
 */
#include "tools/linesetup/setuphub.h"

#include "ipc/messageclient.h"

namespace qn {

namespace {

class TSetupHub : public ISetupHub {
public:
    explicit TSetupHub(THubClientOptions options)
    {
        options.registerOnCreate = false;
        m_client = std::make_unique<TMessageClient>(std::move(options));
    }

    bool Connect() override { return m_client->IsRegistered() || m_client->Register(); }

    bool Send(qint32 command, qint32 requestId, const TStreamStorage& values) override
    {
        // A hub that went away is looked for once, without the long registration wait.
        if (!m_client->IsRegistered() && !m_client->TryRegisterOnce())
            return false;
        IMessageData request = m_client->NewMessage();
        request.Data() = values;
        IMessageData reply;
        // The result is SendCommand's alone; the reply's contents are dropped.
        return m_client->SendCommand(request, reply, requestId, command);
    }

    void SetOnMessage(TOnMessage handler) override
    {
        m_client->SetOnMessage(std::move(handler));
    }

private:
    std::unique_ptr<TMessageClient> m_client;
};

} // namespace

std::unique_ptr<ISetupHub> MakeSetupHub(THubClientOptions options)
{
    return std::make_unique<TSetupHub>(std::move(options));
}

} // namespace qn
