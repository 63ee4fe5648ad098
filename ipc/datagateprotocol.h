#pragma once

#include <QString>

// The message catalogue between a program and its datagate: pipe suffixes, value names,
// Command numbers and time-outs. Only append; both ends of every build rely on them.
namespace qn::datagate {

// The fixed token a client passes as datagate's first argument (38 characters, braced GUID).
inline const QString kStartToken = QStringLiteral("{5B0D7C31-9E42-4F7A-8C1D-2A6E3F90B4D8}");
inline const QString kLoggingSwitch = QStringLiteral("LOGGING");
inline const QString kDebugSessionId = QStringLiteral("DEBUG");

// Pipe names: the session id plus a suffix.
enum class EPipeKind { Client = 0, Data = 1, Control = 2, Bare = 3 };
inline const QString kClientPipeSuffix = QStringLiteral("_C");
inline const QString kDataPipeSuffix = QStringLiteral("_D");
inline const QString kControlPipeSuffix = QStringLiteral("_S");

inline QString PipeName(const QString& sessionId, EPipeKind kind)
{
    switch (kind) {
    case EPipeKind::Client: return sessionId + kClientPipeSuffix;
    case EPipeKind::Data: return sessionId + kDataPipeSuffix;
    case EPipeKind::Control: return sessionId + kControlPipeSuffix;
    case EPipeKind::Bare: break;
    }
    return sessionId;
}

constexpr int kControlTimeoutMs = 5000;   // "_S" requests and the hello on "_C"
constexpr int kStatusTimeoutMs = 60000;   // status pushed by datagate's task pool
constexpr int kStatusTasks = 5;
constexpr int kDefaultMaxRetries = 5;     // a configure with "MaxRetries" 0
constexpr int kClientMaxRetries = 200;

namespace command {
constexpr qint32 Data = 0;             // the status record of a data reply
constexpr qint32 Disconnect = 1;
constexpr qint32 Configure = 8;
constexpr qint32 Progress = 50;
constexpr qint32 Hello = 101;
constexpr qint32 Stop = 102;
constexpr qint32 DisconnectClient = 103;
constexpr qint32 ConnectionLost = 624;
constexpr qint32 Connected = 625;
constexpr qint32 AuthError = -1;
} // namespace command

namespace value {
inline const QString Command = QStringLiteral("Command");
inline const QString DirectFileMode = QStringLiteral("DirectFileMode");
inline const QString Request = QStringLiteral("Request");
inline const QString Response = QStringLiteral("Response");
// The status record.
inline const QString Status = QStringLiteral("Status");
inline const QString Error = QStringLiteral("Error");
inline const QString ConnData = QStringLiteral("ConnData");
inline const QString TCPIPError = QStringLiteral("TCPIPError");
inline const QString TCPIPStatus = QStringLiteral("TCPIPStatus");
inline const QString TCPIPRECONNCOUNT = QStringLiteral("TCPIPRECONNCOUNT");
inline const QString TCPIPRECONNNUMBER = QStringLiteral("TCPIPRECONNNUMBER");
inline const QString Connected = QStringLiteral("Connected");
inline const QString AuthException = QStringLiteral("AuthException");
inline const QString ServiceInfo = QStringLiteral("ServiceInfo");
// Configure (Command 8).
inline const QString Host = QStringLiteral("Host");
inline const QString Port = QStringLiteral("Port");
inline const QString Password = QStringLiteral("Password");
inline const QString UserName = QStringLiteral("UserName");
inline const QString Location = QStringLiteral("Location");
inline const QString RessourceName = QStringLiteral("RessourceName");
inline const QString Data = QStringLiteral("Data");
inline const QString TCPIPCryptedPassPhrase = QStringLiteral("TCPIPCryptedPassPhrase");
inline const QString ClientDebugHandle = QStringLiteral("ClientDebugHandle"); // the client's pid here
inline const QString MaxRetries = QStringLiteral("MaxRetries");
// Progress (Command 50).
inline const QString Percent = QStringLiteral("Percent");
inline const QString CallBack = QStringLiteral("CallBack");
} // namespace value

} // namespace qn::datagate
