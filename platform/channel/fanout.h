#pragma once

#include "platform/channel/localchannel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace qn {

// What became of the exchange with one pipe.
struct TExchangeOutcome {
    enum class EStage { Connect, Send, Reply, Done };
    EStage stage = EStage::Connect; // where it ended; Done when the reply is there
    std::optional<QByteArray> reply;
    EChannelError error = EChannelError::None;
    QString errorText;
    // Asked for: the connection whose request went out whole but whose reply had not come in
    // time. The request is in the peer's hands; the caller may go on waiting on it.
    std::shared_ptr<TLocalConnection> unanswered;
};

// One frame to each of several pipes, each over a connection of its own, and each pipe's
// reply frame. Every request is sent before any reply is awaited, and the time-out bounds the
// whole exchange, so a pipe that does not answer holds up the others by that time at most,
// however many there are. A server stopping on this thread ends the wait as any channel wait.
// One outcome per name, in order. With Keep, a connection still owing its reply at the time-out
// stays open in its outcome.
enum class EUnanswered { Close, Keep };
std::vector<TExchangeOutcome> ExchangeWithEach(const QStringList& pipeNames, const QByteArray& payload,
                                               int timeoutMs, EUnanswered unanswered = EUnanswered::Close);

} // namespace qn
