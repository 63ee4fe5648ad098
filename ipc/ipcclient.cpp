/*
 * Implements the request side of the local pipe. ExecuteRequest and ExecuteRequestOnEach both
 * serialize the request once and pass it to ExchangeWithEach. Conclude then turns each outcome
 * into a reply. It maps a failed stage to a code and text through Fail, or it parses the reply
 * bytes; only a parsed reply sets AnswerValid.
 */
#include "ipc/ipcclient.h"

#include "platform/channel/fanout.h"

namespace qn {

IMessageData TIPCClient::Fail(int code, const QString& text)
{
    m_answerValid = false;
    m_lastError = code;
    m_errorDesc = text;
    return {};
}

IMessageData TIPCClient::Conclude(const TExchangeOutcome& outcome)
{
    using EStage = TExchangeOutcome::EStage;
    // These are reset first so that a client reused after a failure reports only this exchange.
    m_answerValid = false;
    m_lastError = 0;
    m_errorDesc.clear();
    switch (outcome.stage) {
    case EStage::Connect:
        return Fail(int(outcome.error), QStringLiteral("IPC client failed with WAIT timeout (%1)").arg(outcome.errorText));
    case EStage::Send:
        return Fail(int(outcome.error), QStringLiteral("IPC client failed to send the request (%1)").arg(outcome.errorText));
    case EStage::Reply:
        return Fail(int(outcome.error), QStringLiteral("IPC client got no answer (%1)").arg(outcome.errorText));
    case EStage::Done:
        break;
    }
    IMessageData reply;
    QString parseError;
    // A reply that does not parse is reported with the channel's BadFrame code and the parser's
    // own reason.
    if (!reply.FromBytes(*outcome.reply, &parseError))
        return Fail(int(EChannelError::BadFrame), QStringLiteral("IPC client got a bad answer (%1)").arg(parseError));
    m_answerValid = true;
    return reply;
}

IMessageData TIPCClient::ExecuteRequest(const IMessageData& request, int timeoutMs)
{
    // Any non-empty name other than "." is refused before a connection is tried.
    if (!m_computerName.isEmpty() && m_computerName != u".")
        return Fail(int(EChannelError::NotFound), QStringLiteral("IPC client: only this computer is served"));
    // Made before connecting: a server waits only briefly for the first bytes.
    return Conclude(ExchangeWithEach({m_serverName}, request.ToBytes(), timeoutMs).front());
}

std::vector<TIPCClient> ExecuteRequestOnEach(const QStringList& serverNames, const IMessageData& request,
                                             int timeoutMs)
{
    const std::vector<TExchangeOutcome> outcomes = ExchangeWithEach(serverNames, request.ToBytes(), timeoutMs);
    std::vector<TIPCClient> clients;
    clients.reserve(serverNames.size());
    for (qsizetype i = 0; i < serverNames.size(); ++i) {
        // Outcome i belongs to serverNames[i], so each client records its own pipe's result.
        clients.emplace_back(serverNames[i]);
        clients.back().Conclude(outcomes[i]);
    }
    return clients;
}

} // namespace qn
