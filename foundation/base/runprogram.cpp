/*
 * Starts a program by absolute path, either detached through the platform launcher or as a child
 * it waits on, pumping paint messages between 100 ms waits.
 */
#include "foundation/base/runprogram.h"

#include "foundation/base/paintpump.h"
#include "platform/processes/processlauncher.h"

#include <QDir>
#include <QProcess>

namespace qn {

qint64 RunProgram(const QString& program, const QStringList& arguments, bool wait, int* exitCode)
{
    if (!QDir::isAbsolutePath(program))
        return 0;
    if (!wait)
        return ProcessLauncher::start(program, arguments);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return 0;
    const qint64 pid = process.processId();
    // The state is checked first because waitForFinished returns false for a process that is no
    // longer running, which would otherwise loop forever.
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(100))
        ProcessPaintMessages();
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return pid;
}

} // namespace qn
