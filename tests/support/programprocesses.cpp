/*
 * Runs helper programs from the test binary's own folder as child processes and owns them until
 * the object dies. EndProcess asks a process to end before killing it, while KillAll and the
 * destructor kill whatever still runs outright.
 */
#include "tests/support/programprocesses.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace qn::test {

void EndProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(5000);
}

ProgramProcesses::~ProgramProcesses()
{
    KillAll();
}

QString ProgramProcesses::Path(const QString& name)
{
    return QCoreApplication::applicationDirPath() + u'/' + name;
}

QProcess* ProgramProcesses::Start(const QString& name, const QStringList& args, const QStringList& environment,
                                  QProcess::ProcessChannelMode channels)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment processEnv = QProcessEnvironment::systemEnvironment();
    // The shared settings go in first, so a caller's entry with the same name replaces them.
    processEnv.insert(QStringLiteral("QN_DATAGATE_CHECK_MS"), QStringLiteral("1000"));
    processEnv.insert(QStringLiteral("QN_START_NOTIFIER"), QStringLiteral("0"));
    for (const QString& entry : environment)
        processEnv.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    process->setProcessEnvironment(processEnv);
    process->setProcessChannelMode(channels);
    process->start(Path(name), args);
    EXPECT_TRUE(process->waitForStarted(5000)) << name.toStdString();
    // The process is kept even when it did not start, so KillAll still sees it.
    m_processes.push_back(std::move(process));
    return m_processes.back().get();
}

void ProgramProcesses::KillAll()
{
    for (auto& process : m_processes) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

} // namespace qn::test
