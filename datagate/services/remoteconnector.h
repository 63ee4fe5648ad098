#pragma once

#include "datagate/services/servicecallresult.h"
#include "wire/servicestream.h"

#include <QString>

namespace qn {

// What the configure command gives for a connection to the remote application server.
struct TRemoteSettings {
    QString host;
    QString port;
    QString passPhrase;
    int maxRetries = 5;
};

// The connection to the remote application server. That server is a middleware product of
// another maker and is not part of this system; datagate reaches it only through this
// interface, so its branches stay apart from the direct file mode that the clients use.
class IRemoteConnector {
public:
    virtual ~IRemoteConnector() = default;

    // Tears down a connection that is up and connects anew; false with the reason.
    virtual bool Connect(const TRemoteSettings& settings, QString* errorText) = 0;
    virtual void Disconnect() = 0;
    virtual bool IsConnected() const = 0;
    // The connection's description; the client reads "HOST=" and "PORT=" from it (";"-separated).
    virtual QString ConnectionText() const = 0;

    // A service call item forwarded as it arrived.
    virtual TServiceCallResult ExecuteServiceCall(const TServiceStream& item, const QByteArray& rawItem,
                                                  const TIdentity& identity) = 0;
    // A file request (30 download, 31 upload, 32 list) run by the server's file service.
    virtual TServiceCallResult ExecuteFileRequest(int function, const TServiceStream& item, qint32 requestId,
                                                  const TIdentity& identity) = 0;
};

// The connector of a machine without an application server: every connect fails with a
// clear reason.
class TNoRemoteConnector : public IRemoteConnector {
public:
    bool Connect(const TRemoteSettings& settings, QString* errorText) override;
    void Disconnect() override {}
    bool IsConnected() const override { return false; }
    QString ConnectionText() const override { return {}; }
    TServiceCallResult ExecuteServiceCall(const TServiceStream&, const QByteArray&, const TIdentity&) override;
    TServiceCallResult ExecuteFileRequest(int, const TServiceStream&, qint32, const TIdentity&) override;

    static QString UnavailableText();
};

} // namespace qn
