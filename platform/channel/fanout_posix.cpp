#include "platform/channel/fanout.h"

#include "platform/channel/handlerpool.h"
#include "platform/channel/localsocket_posix.h"
#include "platform/system/systemfolders.h"

#include <QDeadlineTimer>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>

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
                  std::vector<TExchangeOutcome>& outcomes, const QDeadlineTimer& deadline, EUnanswered unanswered)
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
            for (size_t i : owing) {
                failAt(outcomes[i], EStage::Reply, rc < 0 ? EChannelError::Failed : EChannelError::TimedOut, text);
                if (rc == 0 && unanswered == EUnanswered::Keep)
                    outcomes[i].unanswered = std::move(connections[i]);
            }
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

constexpr qsizetype kPipesPerGroup = 4; // opened in turn by one thread
constexpr int kOpenerThreads = 8;        // helpers shared by every fan-out of the process

// Connecting wakes the server, which costs the connecting thread more than anything else it
// does for a pipe; with many pipes, helper threads open some of the groups meanwhile.
THandlerPool& openers()
{
    static THandlerPool pool(kOpenerThreads);
    return pool;
}

// The connections of one exchange, opened and sent on group by group by whichever thread takes
// a group first. The caller takes groups too, so every group is opened even when no helper
// comes in time; it waits only for the groups that helpers took, which the deadline bounds.
struct TOpening {
    TOpening(const QStringList& names, QByteArray encoded, const QDeadlineTimer& until)
        : pipeNames(names), frame(std::move(encoded)), folder(SystemFolders::runtimeDir()), deadline(until)
        , stopHandle(ThreadStopHandle()), groups((names.size() + kPipesPerGroup - 1) / kPipesPerGroup)
        , outcomes(names.size()), connections(names.size())
    {
    }

    void openGroups();
    void awaitOpened();

    const QStringList pipeNames;
    const QByteArray frame;
    const QString folder; // looked up once for all
    const QDeadlineTimer deadline;
    const int stopHandle; // the caller's, so that a server stopping ends the helpers' waits too
    const qsizetype groups;
    std::vector<TExchangeOutcome> outcomes;
    std::vector<std::unique_ptr<TLocalConnection>> connections;
    std::atomic<qsizetype> nextGroup {0};
    std::mutex mutex;
    std::condition_variable opened;
    qsizetype groupsOpened = 0;

private:
    void open(qsizetype i);
};

void TOpening::open(qsizetype i)
{
    TExchangeOutcome& outcome = outcomes[i];
    const int leftMs = static_cast<int>(qMax<qint64>(0, deadline.remainingTime()));
    auto connection = TLocalConnection::connectAt(SystemFolders::runtimePathIn(folder, pipeNames[i]), pipeNames[i],
                                                  leftMs, &outcome.error, &outcome.errorText);
    if (!connection)
        return; // failed at Connect
    if (!connection->writeRaw(frame, leftMs)) {
        failAt(outcome, EStage::Send, connection->error(), connection->errorText());
        return;
    }
    outcome.stage = EStage::Reply;
    connections[i] = std::move(connection);
}

void TOpening::openGroups()
{
    const int ownStopHandle = ThreadStopHandle();
    for (qsizetype group; (group = nextGroup++) < groups;) {
        SetThreadStopHandle(stopHandle);
        const qsizetype end = qMin(pipeNames.size(), (group + 1) * kPipesPerGroup);
        for (qsizetype i = group * kPipesPerGroup; i < end; ++i)
            open(i);
        SetThreadStopHandle(ownStopHandle);
        {
            std::lock_guard lock(mutex);
            ++groupsOpened;
        }
        opened.notify_one();
    }
}

void TOpening::awaitOpened()
{
    std::unique_lock lock(mutex);
    opened.wait(lock, [this] { return groupsOpened == groups; });
}

} // namespace

std::vector<TExchangeOutcome> ExchangeWithEach(const QStringList& pipeNames, const QByteArray& payload,
                                               int timeoutMs, EUnanswered unanswered)
{
    if (payload.size() > kMaxFrameBytes) {
        std::vector<TExchangeOutcome> outcomes(pipeNames.size());
        for (TExchangeOutcome& outcome : outcomes)
            failAt(outcome, EStage::Send, EChannelError::BadFrame,
                   QStringLiteral("message of %1 bytes exceeds the frame cap").arg(payload.size()));
        return outcomes;
    }
    auto opening = std::make_shared<TOpening>(pipeNames, EncodeFrame(payload), QDeadlineTimer(qMax(0, timeoutMs)));
    for (qsizetype helper = 1; helper < opening->groups; ++helper)
        openers().start([opening] { opening->openGroups(); });
    opening->openGroups();
    opening->awaitOpened();
    awaitReplies(opening->connections, opening->outcomes, opening->deadline, unanswered);
    return std::move(opening->outcomes);
}

} // namespace qn
