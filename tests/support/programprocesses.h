#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qn::test {

// Asks the process to end, kills it when it has not within five seconds, and waits for it.
void EndProcess(QProcess& process);

// Programs of the program folder (build/bin) run as children of a multi-program test, with
// the environment those tests share: a datagate notices a lost linehub within a second and
// linehub starts no notifier. Whatever still runs at the end is killed.
class ProgramProcesses {
public:
    ProgramProcesses() = default;
    ~ProgramProcesses();
    ProgramProcesses(const ProgramProcesses&) = delete;
    ProgramProcesses& operator=(const ProgramProcesses&) = delete;

    static QString Path(const QString& name);

    // environment: "NAME=value" entries over the shared ones. Fails the test when the program
    // does not start.
    QProcess* Start(const QString& name, const QStringList& args = {}, const QStringList& environment = {},
                    QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel);
    void KillAll();

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace qn::test
