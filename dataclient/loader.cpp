/*
 * Sends a loader's container of service items to the connection's data pipe and reads the reply
 * back into a query result. BuildDataMessage serializes the container, adds the direct-file-mode
 * flag and labels the message with the request number. ExecuteSync sends it and waits, then
 * ReadAnswer fills the answer container and status record. ExecuteAsync puts the same message into
 * a pool task, which sends it on a worker and, unless told not to, posts the reply bytes, whether
 * an answer came and the keep-alive flag back as its result. A posted loader keeps the first
 * number the connection gives it.
 */
#include "dataclient/loader.h"

#include "ipc/datagateprotocol.h"
#include "wire/ebadstream.h"
#include "dataclient/io.h"
#include "ipc/ipcclient.h"
#include "ipc/threadstrings.h"

namespace qn {

using namespace datagate;

namespace {
constexpr int kRequestTimeoutMs = 5000;
} // namespace

TLoader::TLoader(TIO& io, quint8 mode)
    : m_io(io)
    , m_mode(mode)
{
}

TLoader::~TLoader() = default;

bool TLoader::Execute()
{
    return ExecuteSync(*this, kRequestTimeoutMs, m_result);
}

qint32 TLoader::PostRequest(bool noAnswer, bool keepAlive)
{
    // Only an unnumbered loader draws a number, so posting the same loader again reuses its first
    // id.
    if (m_number == 0)
        m_number = m_io.NextRequestNumber();
    ExecuteAsync(*this, noAnswer, keepAlive);
    return m_number;
}

std::optional<IMessageData> BuildDataMessage(TLoader& loader, qint32 id, QString& error)
{
    IMessageData message(QString::number(id));
    QByteArray bytes;
    try {
        loader.Request().SaveToStream(bytes);
    } catch (const EBadStream&) {
        error = QStringLiteral("Anfrage nicht gesendet: größer als %1 Bytes").arg(kMaxServiceStreamSize);
        TLastError::Instance().Add(error);
        return std::nullopt;
    }
    message.Data().WriteStream(value::Request, bytes);
    message.Data().WriteBoolean(value::DirectFileMode, loader.IO().DirectFileMode(loader.Mode()));
    return message;
}

bool ExecuteSync(TLoader& loader, int timeoutMs, TQueryResult& result)
{
    // The result is reset first, so a message that cannot be built or sent still returns an empty
    // container and record, holding only the build error text.
    result.Answer = std::make_unique<TServiceStreamStorage>();
    result.Info = {};
    // An unnumbered loader draws a fresh number on every call without storing it. Three unnumbered
    // synchronous sends go out as ids 1, 2 and 3, while Number() stays 0.
    const qint32 id = loader.Number() != 0 ? loader.Number() : loader.IO().NextRequestNumber();
    const std::optional<IMessageData> request = BuildDataMessage(loader, id, result.Info.Error);
    if (!request)
        return false;
    TIPCClient client(loader.IO().DataPipe());
    const IMessageData reply = client.ExecuteRequest(*request, timeoutMs);
    // Without a valid answer, the reply is not read and the cleared result stays as it is.
    if (!client.AnswerValid())
        return false;
    ReadAnswer(reply, result);
    return true;
}

void ReadAnswer(const IMessageData& reply, TQueryResult& result)
{
    result.Answer = std::make_unique<TServiceStreamStorage>();
    result.Info = {};
    QString unreadable;
    try {
        // A stream that fails midway keeps the items loaded before the failure. The reason is kept
        // to use as the fallback error below.
        result.Answer->LoadFromBuffer(reply.Data().ReadStream(value::Response));
    } catch (const std::exception& e) {
        unreadable = QString::fromUtf8(e.what());
        TLastError::Instance().Add(unreadable);
    }
    // The status record is read even after an unreadable stream, so datagate's own error can take
    // the place of the read failure.
    ReadInfoData(&reply.Data(), result.Info);
    // An answer that could not be read fails with the reason (one too large, say), unless
    // datagate's own error says more.
    if (result.Info.Error.isEmpty())
        result.Info.Error = unreadable;
}

void ExecuteAsync(TLoader& loader, bool noAnswer, bool keepAlive)
{
    QString error;
    // This uses the loader's number as it stands; PostRequest numbers the loader before calling
    // here.
    const std::optional<IMessageData> message = BuildDataMessage(loader, loader.Number(), error);
    if (!message)
        return;
    // The lambda captures nothing and works only from the task values set below, so the loader is
    // not consulted once Run starts.
    auto task = loader.IO().Pool().AcquireTask(
        [](ITask& task) {
            IMessageData request;
            request.FromBytes(task.Values().Object<QByteArray>(QStringLiteral("Request.str")));
            request.SetID(task.Values().Text(QStringLiteral("Request.id")));
            TIPCClient client(task.Values().Text(QStringLiteral("ServerName")));
            const IMessageData reply = client.ExecuteRequest(request, kRequestTimeoutMs);
            // With no back messages wanted, the reply is dropped and no result is posted.
            if (task.Values().Boolean(QStringLiteral("NoBackMessages")))
                return;
            IValueList result;
            result.SetBoolean(QStringLiteral("Answered"), client.AnswerValid());
            result.SetBoolean(QStringLiteral("KeepAlive"), task.Values().Boolean(QStringLiteral("KeepAlive")));
            result.SetObject(QStringLiteral("Response.str"), reply.ToBytes());
            result.SetText(QStringLiteral("Response.id"), reply.ID());
            task.PostResult(result);
        },
        QStringLiteral("AsyncTask"));
    task->Values().SetText(QStringLiteral("ComputerName"), {});
    task->Values().SetText(QStringLiteral("ServerName"), loader.IO().DataPipe());
    task->Values().SetObject(QStringLiteral("Request.str"), message->ToBytes());
    task->Values().SetText(QStringLiteral("Request.id"), message->ID());
    task->Values().SetBoolean(QStringLiteral("NoBackMessages"), noAnswer);
    task->Values().SetBoolean(QStringLiteral("KeepAlive"), keepAlive);
    task->Run();
}

QString NoAnswerText(const TQueryResult& result, const QString& fallback)
{
    return result.Info.Error.isEmpty() ? fallback : result.Info.Error;
}

void FillStatusRequest(TLoader& loader, const TIdentity& identity)
{
    TServiceStream& item = loader.AddRequest();
    item.SetServiceName(QStringLiteral("KBMMW_STATUSSERVICE"));
    // The service name is written both on the item and in its message record.
    item.Message().ServiceName = QStringLiteral("KBMMW_STATUSSERVICE");
    item.Message().FunctionName = QStringLiteral("STATUSSERVICE");
    item.PackParts(identity);
}

} // namespace qn
