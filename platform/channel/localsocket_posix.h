#pragma once

#include "platform/channel/localchannel.h"

#include <QDeadlineTimer>
#include <QString>

#include <sys/un.h>

// What the local channel's connection and server share on POSIX systems.
namespace qn {

// what + ": " + the text of errno.
QString systemError(const char* what);
// The socket address of a path; false when the path does not fit.
bool fillAddress(const QString& path, sockaddr_un* address);
TPeerCredentials peerOf(int fd);
// Milliseconds left for poll(): -1 for a deadline that never expires.
int RemainingMs(const QDeadlineTimer& deadline);
// The stop signal of the server whose handler runs on this thread (-1: none). Every channel
// wait of this thread ends once that handle turns readable.
void SetThreadStopHandle(int handle);
int ThreadStopHandle();

} // namespace qn
