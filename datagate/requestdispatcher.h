#pragma once

#include "datagate/services/localfilelist.h"
#include "datagate/services/localfiletransfer.h"
#include "datagate/services/remoteconnector.h"
#include "datagate/services/servicehost.h"
#include "ipc/infodata.h"
#include "ipc/messagedata.h"

#include <functional>

namespace qn {

// Runs the data requests that reach datagate on "_D": each item of the request container in
// order, as a file request (30 download, 31 upload, 32 list) or a service call, locally in
// direct file mode or through the remote connector. The answer container holds one item per
// request item; the status record takes "Status" and "Error" of the last item that set them.
// No failure leaves without a text: a bad container or an error inside an item ends the
// loop with its message in "Error", and the items done so far stay in the answer.
class TRequestDispatcher {
public:
    enum EFileFunction { Download = 30, Upload = 31, List = 32 };
    using TIdentitySource = std::function<TIdentity()>;

    TRequestDispatcher(const TServerFolders& folders, IServiceHost& host, IRemoteConnector& remote,
                       TIdentitySource identity = {});

    // The "_D" handler.
    void ExecuteDataRequest(const IMessageData& request, IMessageData& reply);
    // The answer container's bytes; info gets Status, Error and ServiceInfo.
    QByteArray ProcessRequestStorage(bool direct, qint32 requestId, const QByteArray& requestBytes, TInfoData& info);

    // Sends a refusal of the remote server on to the client (Command -1).
    void SetOnRefused(std::function<void(const QString& error)> handler) { m_onRefused = std::move(handler); }

private:
    TServiceCallResult ProcessServiceStream(bool direct, const QString& functionId, qint32 requestId,
                                            const QByteArray& rawItem);
    TServiceCallResult RunLocal(int function, const TServiceStream& item);

    IServiceHost& m_host;
    IRemoteConnector& m_remote;
    TIdentitySource m_identity;
    TLocalFileTransfer m_transfer;
    TLocalFileList m_list;
    std::function<void(const QString&)> m_onRefused;
};

} // namespace qn
