#pragma once

#include "ipc/messagedata.h"

#include <QString>

namespace qn {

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
    IMessageData Fail(int code, const QString& text);

    QString m_computerName;
    QString m_serverName;
    bool m_answerValid = false;
    int m_lastError = 0;
    QString m_errorDesc;
};

} // namespace qn
