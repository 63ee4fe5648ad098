#pragma once

#include "foundation/workers/workerthreadjob.h"
#include "platform/processes/shelllauncher.h"

#include <QString>

#include <functional>
#include <memory>

namespace qn {

// Called on the worker thread when a target could not be opened.
using ShellFailureHandler = std::function<void(const QString& target, const QString& error)>;

// Opens one target on a worker: through the desktop's opener when Program is empty, else
// by starting Program with the target as its one argument. Refused targets and failed
// starts are logged and reported.
class TShellThreadJob final : public TWorkerThreadJob {
public:
    TShellThreadJob(QString operation, QString fileName, QString program, std::shared_ptr<IShellLauncher> launcher,
                    ShellFailureHandler onFailure = {});

    const QString& Operation() const { return m_operation; }
    const QString& FileName() const { return m_fileName; }
    const QString& Program() const { return m_program; }

    // Opens the target now; false (after reporting) when refused or not started.
    bool Run();
    void Execute(TWorkerThread& worker) override;

private:
    bool Fail(const QString& error);

    QString m_operation;
    QString m_fileName;
    QString m_program;
    std::shared_ptr<IShellLauncher> m_launcher;
    ShellFailureHandler m_onFailure;
};

} // namespace qn
