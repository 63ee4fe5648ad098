/*
 * Runs one open request on a worker thread. Execute calls Run, which checks the operation and the
 * target, then hands the checked argument either to the launcher's opener or to the given program.
 * Each refusal or failed start goes through Fail, which logs it and calls the failure handler.
 */
#include "foundation/shell/shellthreadjob.h"

#include "foundation/shell/shelltarget.h"

#include <QLoggingCategory>

namespace qn {

Q_LOGGING_CATEGORY(lcShell, "qn.shell")

TShellThreadJob::TShellThreadJob(QString operation, QString fileName, QString program,
                                 std::shared_ptr<IShellLauncher> launcher, ShellFailureHandler onFailure)
    : m_operation(std::move(operation))
    , m_fileName(std::move(fileName))
    , m_program(std::move(program))
    , m_launcher(std::move(launcher))
    , m_onFailure(std::move(onFailure))
{
}

void TShellThreadJob::Execute(TWorkerThread&)
{
    Run();
}

bool TShellThreadJob::Run()
{
    // The desktop's opener knows only "open".
    if (!m_operation.isEmpty() && m_operation.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
        return Fail(QStringLiteral("operation \"%1\" is not supported").arg(m_operation));
    const TShellTarget target = CheckShellTarget(m_fileName);
    if (!target.allowed)
        return Fail(target.refusal);
    if (!m_launcher)
        return Fail(QStringLiteral("no launcher"));

    QString error;
    // The launcher gets the checked argument, not m_fileName: a document's absolute path, or the
    // URL, with mailto: added in front of a bare mail address.
    const bool started = m_program.isEmpty() ? m_launcher->OpenTarget(target.argument, &error)
                                             : m_launcher->StartProgram(m_program, {target.argument}, &error);
    return started || Fail(error.isEmpty() ? QStringLiteral("start failed") : error);
}

bool TShellThreadJob::Fail(const QString& error)
{
    qCWarning(lcShell) << "cannot open" << m_fileName << ":" << error;
    if (m_onFailure)
        m_onFailure(m_fileName, error);
    return false;
}

} // namespace qn
