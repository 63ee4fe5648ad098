/*
 * Finds datagate processes for tests by reading session names from the pipes in a runtime folder,
 * then scanning each /proc entry's command line for that session. DatagateOf combines the two and
 * answers only when exactly one session is left.
 */
#include "tests/support/datagatepid.h"

#include <QDir>
#include <QFile>

namespace qn::test {

QStringList DatagateSessions(const QString& runtimeFolder)
{
    QStringList sessions;
    // Only entries ending in "_D" count, and QDir::System is needed to list pipes and sockets;
    // chopped(2) drops the suffix, so "abc_D" gives session "abc".
    for (const QString& pipe : QDir(runtimeFolder).entryList({QStringLiteral("*_D")}, QDir::System))
        sessions.append(pipe.chopped(2));
    return sessions;
}

qint64 DatagateOfSession(const QString& session)
{
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        // cmdline separates arguments with NUL bytes, so the program path comes first and the
        // session must match one whole argument.
        if (!arguments.isEmpty() && arguments.front().endsWith("/datagate") && arguments.contains(session.toUtf8()))
            return pid.toLongLong();
    }
    return 0;
}

qint64 DatagateOf(const QString& runtimeFolder, const QString& otherThanSession)
{
    QStringList sessions = DatagateSessions(runtimeFolder);
    if (!otherThanSession.isEmpty())
        sessions.removeAll(otherThanSession);
    // Zero or several sessions both give 0.
    return sessions.size() == 1 ? DatagateOfSession(sessions.front()) : 0;
}

} // namespace qn::test
