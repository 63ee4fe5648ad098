/*
 * Starts the suite's programs detached and records each pid in a process-wide map guarded by a
 * mutex. end, identify and terminate consult that map together with the program registry before
 * signalling any pid. Liveness comes from kill with signal 0 plus the state field of
 * /proc/<pid>/stat, and the start time in field 19 of that file ties a pid to one process.
 */
#include "platform/processes/processlauncher.h"

#include "platform/processes/processstat_posix.h"
#include "platform/processes/programregistry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <map>
#include <mutex>

#include <signal.h>

namespace qn::ProcessLauncher {

namespace {

std::mutex startedMutex;
// Entries are only ever added, so a pid stays known here after its process ends.
std::map<qint64, QString> started; // pid -> program path

bool sameFileName(const QString& path, const QString& fileName)
{
    return QFileInfo(path).fileName().compare(fileName, Qt::CaseInsensitive) == 0;
}

QByteArray startTimeOf(qint64 pid)
{
    const QList<QByteArray> fields = ProcessStatFields(pid);
    // Index 19 counts from the state field, since ProcessStatFields drops the pid and command
    // name; fewer fields give an empty time.
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}

bool startedHere(qint64 pid)
{
    std::lock_guard lock(startedMutex);
    return started.count(pid) != 0;
}

} // namespace

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString programPath(const QString& fileName)
{
    return QDir(programFolder()).filePath(fileName);
}

qint64 start(const QString& program, const QStringList& arguments, const QString& workingDir, QString* errorText)
{
    if (!QFileInfo(program).isAbsolute()) {
        if (errorText)
            *errorText = QStringLiteral("program path \"%1\" is not absolute").arg(program);
        return 0;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // With no working folder the program's own folder is used, e.g. /bin for /bin/sleep.
    process.setWorkingDirectory(workingDir.isEmpty() ? QFileInfo(program).absolutePath() : workingDir);
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        if (errorText)
            *errorText = process.errorString();
        return 0;
    }
    std::lock_guard lock(startedMutex);
    started[pid] = program;
    return pid;
}

bool isRunning(qint64 pid)
{
    // EPERM means the pid exists but belongs to another user, so it still counts as running.
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM))
        return false;
    // A detached child that nobody reaped yet (no init in a container) has ended all the same.
    const QList<QByteArray> fields = ProcessStatFields(pid);
    // Without a readable stat file, the kill check alone decides.
    return fields.isEmpty() || fields.first() != "Z";
}

bool end(qint64 pid)
{
    if (pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
    if (!startedHere(pid) && !ProgramRegistry::isRegisteredPid(pid))
        return false;
    return ::kill(static_cast<pid_t>(pid), SIGTERM) == 0;
}

TStartedProcess identify(qint64 pid)
{
    if (!startedHere(pid) || !isRunning(pid))
        return {};
    return {pid, startTimeOf(pid)};
}

bool terminate(const TStartedProcess& process)
{
    // Every check must pass: a real pid other than this process, a recorded start time, a known
    // pid, still running, and the same start time as recorded.
    if (process.pid <= 0 || process.pid == QCoreApplication::applicationPid() || process.startTime.isEmpty()
        || (!startedHere(process.pid) && !ProgramRegistry::isRegisteredPid(process.pid)) || !isRunning(process.pid)
        || startTimeOf(process.pid) != process.startTime)
        return false;
    return ::kill(static_cast<pid_t>(process.pid), SIGKILL) == 0;
}

int endByName(const QString& fileName)
{
    std::vector<qint64> pids;
    {
        std::lock_guard lock(startedMutex);
        for (const auto& [pid, path] : started) {
            if (sameFileName(path, fileName) && isRunning(pid))
                pids.push_back(pid);
        }
    }
    for (const TProgramEntry& entry : ProgramRegistry::entries()) {
        // Registry pids join the list once; end() then checks each of them again.
        if (sameFileName(entry.exePath, fileName) && std::find(pids.begin(), pids.end(), entry.pid) == pids.end())
            pids.push_back(entry.pid);
    }
    int ended = 0;
    for (qint64 pid : pids)
        ended += end(pid) ? 1 : 0;
    return ended;
}

bool waitForExit(qint64 pid, int timeoutMs)
{
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    while (isRunning(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace qn::ProcessLauncher
