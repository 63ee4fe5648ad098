#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qn {

// What tells a started process apart from a later one that was given the same pid.
struct TStartedProcess {
    qint64 pid = 0;
    QByteArray startTime; // the kernel's start time of the process
};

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
// The pid of a process this process started, with its start time; empty pid when it is gone.
TStartedProcess identify(qint64 pid);
// Ends the process at once (as a forced termination), but only while it is still the one
// identified: started here or standing in the program registry, running, same start time.
// A reused pid is never hit.
bool terminate(const TStartedProcess& process);
// Waits until the pid is gone; false when it still runs after timeoutMs.
bool waitForExit(qint64 pid, int timeoutMs);

} // namespace ProcessLauncher

} // namespace qn
