#pragma once

#include "ipc/messagedata.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace qn {

struct TExchangeOutcome;

// Sends one request to a pipe name and waits for the reply; every call is one connection.
// Nothing is raised: a missing or busy pipe, a time-out or a bad reply leave AnswerValid
// false with the last error text and code.
class TIPCClient {
public:
    TIPCClient() = default;
    explicit TIPCClient(const QString& serverName) : m_serverName(serverName) {}

    // Empty or "." is this computer, the only one served here.
    void SetComputerName(const QString& name) { m_computerName = name; }
    void SetServerName(const QString& name) { m_serverName = name; }
    QString ServerName() const { return m_serverName; }

    // The time-out bounds the whole call: connecting, sending and the reply.
    IMessageData ExecuteRequest(const IMessageData& request, int timeoutMs);

    bool AnswerValid() const { return m_answerValid; }
    int LastError() const { return m_lastError; }
    QString ErrorDesc() const { return m_errorDesc; }

private:
    friend std::vector<TIPCClient> ExecuteRequestOnEach(const QStringList&, const IMessageData&, int);

    // The answer of an exchange, or its failure as error text and code.
    IMessageData Conclude(const TExchangeOutcome& outcome);
    IMessageData Fail(int code, const QString& text);

    QString m_computerName;
    QString m_serverName;
    bool m_answerValid = false;
    int m_lastError = 0;
    QString m_errorDesc;
};

// One request to several pipes at once: every request is sent before any reply is awaited,
// and the time-out bounds the whole exchange, so a pipe that does not answer holds up the
// others by that time at most, however many there are. One client per name, in order,
// holding its outcome.
std::vector<TIPCClient> ExecuteRequestOnEach(const QStringList& serverNames, const IMessageData& request,
                                             int timeoutMs);

} // namespace qn
