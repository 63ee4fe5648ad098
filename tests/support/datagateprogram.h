/*
 * Lets a test talk to a real datagate. TDatagateProgram starts one with a fresh session id and
 * connects it through InitConnection. CallDirectService wraps one service item in a request
 * storage, sends it on a data pipe with the direct file mode flag, and unpacks the info data and
 * the single answer item.
 */
#pragma once

#include "ipc/datagateprotocol.h"
#include "ipc/infodata.h"
#include "dataclient/initconnection.h"
#include "dataclient/io.h"
#include "ipc/ipcclient.h"
#include "wire/servicestreamstorage.h"
#include "ipc/sessionid.h"

namespace qn::test {

// A program's own datagate, started and connected as the clients start theirs.
struct TDatagateProgram {
    explicit TDatagateProgram(int waitMs = 20000)
        : io(TIOOptions {SessionId::NewId(), waitMs, 0, 5000, QStringLiteral("datagate"), [] {}})
    {
    }
    bool connect()
    {
        // Succeeds only when InitConnection reports success and the IO also reports a connection;
        // the lambda always returns the fallback it is given.
        return InitConnection(io, false, true, {}, [](const QString&, const QByteArray& fallback) { return fallback; })
            && io.IsConnected();
    }
    TIO io;
};

// What a service call in direct file mode answered.
struct TServiceAnswer {
    TInfoData info;
    TServiceStream item;
    QString transportError;
};

// One service call on a data pipe, in direct file mode.
inline TServiceAnswer CallDirectService(const QString& dataPipe, TServiceStream call, int timeoutMs = 20000)
{
    TServiceStreamStorage request;
    TServiceStream& item = request.AddItem();
    item = std::move(call);
    item.PackParts({});
    QByteArray bytes;
    request.SaveToStream(bytes);
    IMessageData message(QStringLiteral("1"));
    message.Data().WriteStream(datagate::value::Request, bytes);
    message.Data().WriteBoolean(datagate::value::DirectFileMode, true);
    TIPCClient pipe(dataPipe);
    const IMessageData reply = pipe.ExecuteRequest(message, timeoutMs);
    TServiceAnswer answer;
    // On a transport failure only transportError is set and info and item stay default, so callers
    // check it first.
    if (!pipe.AnswerValid()) {
        answer.transportError = pipe.ErrorDesc();
        return answer;
    }
    ReadInfoData(&reply.Data(), answer.info);
    TServiceStreamStorage storage;
    storage.LoadFromBuffer(reply.Data().ReadStream(datagate::value::Response));
    // A response with zero or several items leaves item default.
    if (storage.GetCount() == 1)
        answer.item = std::move(storage.GetItem(0));
    return answer;
}

} // namespace qn::test
