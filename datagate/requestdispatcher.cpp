/*
 * Dispatches the items of one data request. ExecuteDataRequest unpacks the direct-mode flag and
 * the request bytes. ProcessRequestStorage walks the container's items in order,
 * ProcessServiceStream chooses per item between local handling and the remote connector, and
 * RunLocal serves file functions and service calls itself. Status, Error and ServiceInfo collect
 * in one shared TInfoData, where each value an item sets overwrites the one before. An exception
 * ends the loop with its message in Error.
 */
#include "datagate/requestdispatcher.h"

#include "datagate/services/readserviceitem.h"
#include "ipc/datagateprotocol.h"
#include "wire/ebadstream.h"
#include "wire/littleendian.h"
#include "wire/serviceserverstreamstorage.h"

namespace qn {

using namespace datagate;

namespace {

// A request number of three digits or fewer, as the file requests use; anything else is a
// service name.
int FunctionNumber(const QString& functionId)
{
    // Only the plain decimal form counts. "30" gives 30, while "030" or "+30" parse but differ
    // from QString::number and give 0, like any service name. 0 matches no file function.
    bool ok = false;
    const int number = functionId.toInt(&ok);
    return ok && functionId == QString::number(number) ? number : 0;
}

// The answer item of a request that gives none; the same bytes every time.
const QByteArray& EmptyItem()
{
    // Built once, on the first call, from a default item, and the same bytes are returned on every
    // later call.
    static const QByteArray bytes = [] {
        QByteArray written;
        TServiceStream().WritePartsToStream(written);
        return written;
    }();
    return bytes;
}

} // namespace

TRequestDispatcher::TRequestDispatcher(const TServerFolders& folders, IServiceHost& host, IRemoteConnector& remote,
                                       TIdentitySource identity)
    : m_host(host)
    , m_remote(remote)
    , m_identity(std::move(identity))
    , m_transfer(folders)
    , m_list(folders)
{
}

void TRequestDispatcher::ExecuteDataRequest(const IMessageData& request, IMessageData& reply)
{
    TInfoData info;
    const QByteArray answer = ProcessRequestStorage(request.Data().ReadBoolean(value::DirectFileMode),
                                                    request.IDNumber(), request.Data().ReadStream(value::Request), info);
    reply.Data().WriteStream(value::Response, answer);
    WriteInfoData(reply.Data(), command::Data, info);
    reply.SetID(request.ID());
}

QByteArray TRequestDispatcher::ProcessRequestStorage(bool direct, qint32 requestId, const QByteArray& requestBytes,
                                                     TInfoData& info)
{
    TServiceServerStreamStorage answer;
    try {
        // A container that cannot be read throws here, before any answer item exists, so the
        // answer goes out empty and carries the error text.
        const TServiceServerStreamStorage request(requestBytes, true);
        answer.Header() = request.Header();
        for (qsizetype i = 0; i < request.GetCount(); ++i) {
            const TServiceStream& item = request.GetItem(i);
            TServiceStream& answerItem = answer.AddItem();
            // The answer item exists before its call runs, so an item whose call throws still
            // stands as the empty item.
            answerItem.SetRawBlock(EmptyItem());
            // This part holds either a file function number or a service name.
            const QString functionId = QString::fromLatin1(item.GetPart(TServiceStream::ServiceNamePart));
            TServiceCallResult result = ProcessServiceStream(direct, functionId, requestId, item.RawBlock());
            if (!result.AnswerItem.isEmpty())
                answerItem.SetRawBlock(result.AnswerItem);
            // value_or keeps the earlier text when an item leaves a field unset, so for each field
            // the last item that set it wins.
            info.Status = result.Status.value_or(info.Status);
            info.Error = result.Error.value_or(info.Error);
            info.ServiceInfo = result.ServiceInfo.value_or(info.ServiceInfo);
        }
    } catch (const Exception& e) {
        // Leaving the loop here means later items get no answer item at all.
        info.Error = e.message();
    } catch (const std::exception& e) {
        info.Error = QString::fromUtf8(e.what());
    }
    QByteArray bytes;
    // Saved even after an error, holding the header and the items done so far.
    answer.SaveRawToStream(bytes);
    return bytes;
}

TServiceCallResult TRequestDispatcher::ProcessServiceStream(bool direct, const QString& functionId, qint32 requestId,
                                                            const QByteArray& rawItem)
{
    const TServiceStream item = ReadServiceItem(rawItem);
    const int function = FunctionNumber(functionId);
    // Direct mode never reaches the remote connector, the identity source or the refusal handler.
    if (direct)
        return RunLocal(function, item);
    // Without an identity source the call goes out with a default identity.
    const TIdentity identity = m_identity ? m_identity() : TIdentity {};
    TServiceCallResult result = (function == Download || function == Upload || function == List)
        ? m_remote.ExecuteFileRequest(function, item, requestId, identity)
        : m_remote.ExecuteServiceCall(item, rawItem, identity);
    // The handler is optional, and the result is returned unchanged either way.
    if (result.Refused && m_onRefused)
        m_onRefused(result.Error.value_or(QString()));
    return result;
}

TServiceCallResult TRequestDispatcher::RunLocal(int function, const TServiceStream& item)
{
    TServiceCallResult result;
    switch (function) {
    case Download:
    case Upload:
        // Always set: an empty text tells the client this transfer went well.
        result.Error = m_transfer.Run(function == Download ? TLocalFileTransfer::EDirection::Download
                                                           : TLocalFileTransfer::EDirection::Upload,
                                      item);
        break;
    case List: {
        TServiceStream answer;
        const QString error = m_list.ListFiles(item, answer);
        if (!error.isEmpty())
            result.Error = error; // a good list leaves Error as it was
        else
            answer.WritePartsToStream(result.AnswerItem);
        break;
    }
    default:
        // In direct file mode datagate is the server: answering is its status.
        if (item.Message().ServiceName == u"KBMMW_STATUSSERVICE") {
            result.Status = result.Error = QString();
            break;
        }
        result = m_host.Execute(item);
        // Host results that leave status or error unset get empty texts, so in direct mode every
        // service item overwrites both fields of the info.
        result.Status = result.Status.value_or(QString());
        result.Error = result.Error.value_or(QString());
        break;
    }
    return result;
}

} // namespace qn
