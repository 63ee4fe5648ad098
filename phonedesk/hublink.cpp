/*
 * Adapts a TMessageClient to IHubLink. The link owns the client and forwards registration and
 * sends to it. Incoming messages go to one handler, without the number the client passes alongside
 * the data.
 */
#include "phonedesk/hublink.h"

#include "ipc/messageclient.h"

namespace qn {

namespace {

class THubClientLink : public IHubLink {
public:
    explicit THubClientLink(std::unique_ptr<TMessageClient> client) : m_client(std::move(client)) {}

    bool IsRegistered() const override { return m_client->IsRegistered(); }
    bool TryRegister() override { return m_client->TryRegisterOnce(); }
    void Send(qint32 command, qint32 requestNumber, const TStreamStorage& values) override
    {
        // The reply is filled by SendCommand and then discarded; Send reports nothing back.
        IMessageData request = m_client->NewMessage();
        request.Data() = values;
        IMessageData reply;
        m_client->SendCommand(request, reply, requestNumber, command);
    }
    // An empty handler takes the old one back: messages still coming reach nobody.
    void SetOnMessage(TOnMessage handler) override
    {
        // An empty handler is passed on as empty rather than wrapped; a wrapper around an empty
        // std::function would throw when a late message arrived.
        if (!handler) {
            m_client->SetOnMessage({});
            return;
        }
        m_client->SetOnMessage(
            [handler = std::move(handler)](const TStreamStorage& data, qint32) { handler(data); });
    }

private:
    std::unique_ptr<TMessageClient> m_client;
};

} // namespace

std::unique_ptr<IHubLink> MakeHubClientLink(std::unique_ptr<TMessageClient> client)
{
    return std::make_unique<THubClientLink>(std::move(client));
}

} // namespace qn
