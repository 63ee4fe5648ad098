#include "platform/channel/fanout.h"

#include "platform/channel/localsocket_posix.h"
#include "platform/system/systemfolders.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <memory>

#include <poll.h>

namespace qn {

namespace {

using EStage = TExchangeOutcome::EStage;

void failAt(TExchangeOutcome& outcome, EStage stage, EChannelError error, const QString& text)
{
    outcome.stage = stage;
    outcome.error = error;
    outcome.errorText = text;
}

// Takes a reply that has arrived whole, or the reason why none will.
void takeReply(TLocalConnection& connection, TExchangeOutcome& outcome)
{
    std::optional<QByteArray> frame = connection.readFrame(0);
    if (!frame) {
        failAt(outcome, EStage::Reply, connection.error(), connection.errorText());
        return;
    }
    outcome.stage = EStage::Done;
    outcome.reply = std::move(frame);
}

// One poll for all connections still owing a reply, until each has answered or failed.
void awaitReplies(std::vector<std::unique_ptr<TLocalConnection>>& connections,
                  std::vector<TExchangeOutcome>& outcomes, const QDeadlineTimer& deadline)
{
    std::vector<size_t> owing;
    for (size_t i = 0; i < connections.size(); ++i) {
        if (connections[i])
            owing.push_back(i);
    }
    const int stopHandle = ThreadStopHandle();
    std::vector<pollfd> fds;
    while (!owing.empty()) {
        fds.clear();
        for (size_t i : owing)
            fds.push_back({static_cast<int>(connections[i]->handle()), POLLIN, 0});
        fds.push_back({stopHandle, POLLIN, 0}); // ignored while negative
        const int rc = ::poll(fds.data(), fds.size(), RemainingMs(deadline));
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0 || fds.back().revents != 0) {
            const QString text = rc < 0 ? systemError("poll") : QStringLiteral("read timed out");
            for (size_t i : owing)
                failAt(outcomes[i], EStage::Reply, rc < 0 ? EChannelError::Failed : EChannelError::TimedOut, text);
            return;
        }
        std::vector<size_t> still;
        for (size_t k = 0; k < owing.size(); ++k) {
            const size_t i = owing[k];
            if (fds[k].revents == 0
                || connections[i]->takeAvailable() == TLocalConnection::EIntake::Waiting) {
                still.push_back(i);
                continue;
            }
            takeReply(*connections[i], outcomes[i]);
            connections[i].reset();
        }
        owing.swap(still);
    }
}

} // namespace

std::vector<TExchangeOutcome> ExchangeWithEach(const QStringList& pipeNames, const QByteArray& payload,
                                               int timeoutMs)
{
    std::vector<TExchangeOutcome> outcomes(pipeNames.size());
    std::vector<std::unique_ptr<TLocalConnection>> connections(pipeNames.size());
    if (payload.size() > kMaxFrameBytes) {
        for (TExchangeOutcome& outcome : outcomes)
            failAt(outcome, EStage::Send, EChannelError::BadFrame,
                   QStringLiteral("message of %1 bytes exceeds the frame cap").arg(payload.size()));
        return outcomes;
    }
    const QByteArray frame = EncodeFrame(payload);
    const QString folder = SystemFolders::runtimeDir(); // looked up once for all
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    for (qsizetype i = 0; i < pipeNames.size(); ++i) {
        TExchangeOutcome& outcome = outcomes[i];
        const int leftMs = static_cast<int>(qMax<qint64>(0, deadline.remainingTime()));
        auto connection = TLocalConnection::connectAt(SystemFolders::runtimePathIn(folder, pipeNames[i]),
                                                      pipeNames[i], leftMs, &outcome.error, &outcome.errorText);
        if (!connection)
            continue; // failed at Connect
        if (!connection->writeRaw(frame, leftMs)) {
            failAt(outcome, EStage::Send, connection->error(), connection->errorText());
            continue;
        }
        outcome.stage = EStage::Reply;
        connections[i] = std::move(connection);
    }
    awaitReplies(connections, outcomes, deadline);
    return outcomes;
}

} // namespace qn
