/*
 * Performs one framed request and reply over a local connection within a single deadline. The
 * connection is registered with a stop object for as long as the exchange waits, so a stop can cut
 * it.
 */
#include "datagate/extension/extensionpipe.h"

#include "datagate/extension/runstop.h"
#include "platform/channel/localchannel.h"

#include <QDeadlineTimer>
#include <QUuid>

namespace qn {

QString ExtensionPipe::NewPipeName()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1StringView(kSuffix);
}

std::optional<IMessageData> ExtensionPipe::Exchange(const QString& pipeName, const IMessageData& request,
                                                    int timeoutMs, TRunStop& stop)
{
    // A negative time-out counts as zero. Connect, write and read each get only what remains of
    // this one deadline, so together they stay within timeoutMs.
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    const auto left = [&deadline] { return int(qMax<qint64>(0, deadline.remainingTime())); };
    const std::unique_ptr<TLocalConnection> connection = TLocalConnection::connectTo(pipeName, left());
    // If connecting fails or the stop object refuses to track the connection, nothing is sent.
    if (!connection || !stop.Track(connection.get()))
        return std::nullopt;
    std::optional<QByteArray> frame;
    if (connection->writeFrame(request.ToBytes(), left()))
        frame = connection->readFrame(left());
    // Untracking happens whether the write or the read failed, before the reply is parsed.
    stop.Untrack(connection.get());
    IMessageData reply;
    // A reply that fails to parse counts the same as no reply.
    if (!frame || !reply.FromBytes(*frame))
        return std::nullopt;
    return reply;
}

} // namespace qn
