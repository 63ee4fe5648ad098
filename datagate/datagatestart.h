#pragma once

#include <QStringList>

namespace qn {

// Exit codes of datagate; any other than Ok ends it before it serves a pipe.
enum EDatagateExit { DatagateOk = 0, DatagateBadToken = 1, DatagateBadSessionId = 2, DatagateRunning = 3,
                     DatagateNoPipes = 4 };

// The whole run of datagate with its arguments (without the program path): start token,
// session id ("DEBUG" makes one up), optionally "LOGGING". One instance per session id.
// Refusals print their reason on stderr. Needs a QCoreApplication; runs its loop.
// The environment variable QN_DATAGATE_CHECK_MS sets how often the client's process is
// checked (default 60000 ms); QN_EXTENSION_POLL_MS and QN_EXTENSION_TIMEOUT_MS set the poll
// interval (1000 ms) and answer time-out (5000 ms) of extension programs.
int DatagateMain(const QStringList& arguments);

} // namespace qn
