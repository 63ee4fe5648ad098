#pragma once

#include <QString>
#include <QStringList>

namespace qn {

// Starting and ending the suite's programs. Programs start by absolute path with an argument
// list, never through a shell. Only pids this process started or that stand in the program
// registry can be ended.
namespace ProcessLauncher {

// Folder of the running executable: the suite's programs find each other there.
QString programFolder();
QString programPath(const QString& fileName);

// Returns the new pid, 0 on failure. The program path must be absolute.
qint64 start(const QString& program, const QStringList& arguments, const QString& workingDir = {},
             QString* errorText = nullptr);

bool isRunning(qint64 pid);
// Asks the process to end (SIGTERM); refused for pids the suite does not know.
bool end(qint64 pid);
// Ends every known process whose executable file name is fileName; returns how many.
int endByName(const QString& fileName);
// Waits until the pid is gone; false when it still runs after timeoutMs.
bool waitForExit(qint64 pid, int timeoutMs);

} // namespace ProcessLauncher

} // namespace qn
