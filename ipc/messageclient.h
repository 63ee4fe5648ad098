#pragma once

#include "ipc/customclient.h"

namespace qn {

// The hub client the programs use: every message reaches OnMessage on the GUI thread;
// "Direct" messages are dropped.
class TMessageClient : public TCustomClient {
public:
    explicit TMessageClient(THubClientOptions options = {}) : TCustomClient(std::move(options)) {}
    ~TMessageClient() override { Shutdown(); }

protected:
    void DoMessage(const TStreamStorage& data, qint32 requestNumber) override
    {
        TCustomClient::DoMessage(data, requestNumber);
    }
    void DoDirectMessage(const TStreamStorage&, qint32) override {}
};

} // namespace qn
