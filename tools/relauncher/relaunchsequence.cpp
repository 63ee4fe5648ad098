/*
 * Runs the stop and the start of the suite as chains of timer callbacks. A stop registers a
 * message client at the hub in a few tries and sends the close-all command; when registration or
 * the send fails, the closer ends the programs directly. Both stop paths then wait in m_downWait,
 * whose Finished ends the step. A start launches the hub program and, after clientDelayMs, the
 * client program. m_busy is both the busy flag and a busy cursor for the whole step.
 */
#include "tools/relauncher/relaunchsequence.h"

#include "foundation/base/busycursor.h"
#include "ipc/hubprotocol.h"
#include "ipc/messageclient.h"
#include "platform/processes/processlauncher.h"
#include "platform/processes/programregistry.h"
#include "tools/relauncher/suiteprograms.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRelauncher, "qn.relauncher")

namespace qn {

namespace {

// Fills in each seam left unset with the real program folder, install folder or launcher; tests
// set their own.
TRelaunchOptions Completed(TRelaunchOptions options)
{
    if (options.ownFolder.isEmpty())
        options.ownFolder = ProcessLauncher::programFolder();
    if (!options.installFolder)
        options.installFolder = GetInstallFolder;
    if (!options.startProgram) {
        options.startProgram = [](const QString& program, QString* error) {
            return ProcessLauncher::start(program, {}, {}, error);
        };
    }
    return options;
}

// The pids of the hub's program as registered: the linehub a failed registration was meant for.
QList<qint64> RunningHubs()
{
    QList<qint64> hubs;
    for (const TProgramEntry& entry : ProgramRegistry::entries()) {
        // Matched by file name alone, so every registered program named this counts, whatever its
        // folder.
        if (QFileInfo(entry.exePath).fileName() == QLatin1String("linehub"))
            hubs.append(entry.pid);
    }
    return hubs;
}

} // namespace

TRelaunchSequence::TRelaunchSequence(TRelaunchOptions options, QObject* parent)
    : QObject(parent)
    , m_options(Completed(std::move(options)))
    , m_closer(m_options.closer)
    , m_downWait(m_options.probes, m_options.downWait)
{
    // Both stop paths end here. The closer is stopped whether or not the programs went down, and a
    // timeout becomes the error text.
    connect(&m_downWait, &TSuiteDownWait::Finished, this, [this](bool down) {
        m_closer.Stop();
        Finish(down ? QString() : QStringLiteral("Die Programme von TAPI haben sich nicht rechtzeitig beendet."));
    });
}

TRelaunchSequence::~TRelaunchSequence() = default;

void TRelaunchSequence::Stop()
{
    if (Busy())
        return;
    m_busy = std::make_unique<TBusyCursorScope>();
    THubClientOptions hubOptions;
    hubOptions.registerOnCreate = false;
    hubOptions.stopPumpMs = 0; // no nested event loop: this sequence runs on timers
    m_client = std::make_unique<TMessageClient>(hubOptions);
    // Example: with 3 tries, TryRegister runs at once, again 500 ms after the first failure and
    // once more 500 ms later, each try waiting up to registerTimeoutMs; then it closes directly.
    // With 0 tries there is still exactly one try.
    m_triesLeft = m_options.registerTries;
    TryRegister();
}

void TRelaunchSequence::TryRegister()
{
    --m_triesLeft;
    if (m_client->TryRegisterOnce(m_options.registerTimeoutMs)) {
        SendCloseAll();
        return;
    }
    if (m_triesLeft > 0) {
        QTimer::singleShot(m_options.registerRetryMs, this, &TRelaunchSequence::TryRegister);
        return;
    }
    qCWarning(lcRelauncher) << "no hub answered; closing the suite's programs directly";
    m_client.reset();
    CloseDirectly();
}

void TRelaunchSequence::SendCloseAll()
{
    IMessageData request = m_client->NewMessage();
    IMessageData reply;
    m_client->SendCommand(request, reply, -1, hub::command::CloseAll);
    // Read after the send: a client that is no longer registered means the hub did not take the
    // command.
    const bool sent = m_client->IsRegistered();
    m_client.reset(); // unregisters
    if (!sent) {
        qCWarning(lcRelauncher) << "the hub did not take the close-all; closing the suite's programs directly";
        CloseDirectly();
        return;
    }
    m_downWait.Start();
}

void TRelaunchSequence::CloseDirectly()
{
    // Only when the hub did not answer: its linehub is ended, not asked.
    m_closer.Start(RunningHubs());
    m_downWait.Start();
}

void TRelaunchSequence::Start()
{
    if (Busy())
        return;
    m_busy = std::make_unique<TBusyCursorScope>();
    // If the hub program fails to start, the step ends without trying the client program.
    if (const QString error = StartSuiteProgram(QStringLiteral("linehub")); !error.isEmpty()) {
        Finish(error);
        return;
    }
    // Precise: a coarse timer of this length may fire up to 5 % early, and the client must not
    // come before the hub has had its delay.
    QTimer::singleShot(m_options.clientDelayMs, Qt::PreciseTimer, this, &TRelaunchSequence::StartClient);
}

void TRelaunchSequence::StartClient()
{
    // The client program's result, empty or an error, ends the step.
    Finish(StartSuiteProgram(QStringLiteral("phonedesk")));
}

QString TRelaunchSequence::StartSuiteProgram(const QString& fileName)
{
    // A resolution error goes out unchanged, and nothing is started.
    const TSuiteProgram program = ResolveSuiteProgram(m_options.installFolder(), m_options.ownFolder, fileName);
    if (!program.ok())
        return program.error;
    QString reason;
    // A pid of 0 means failure; the message names the path and the reason.
    if (m_options.startProgram(program.path, &reason) == 0)
        return QStringLiteral("Das Programm \"%1\" konnte nicht gestartet werden: %2").arg(program.path, reason);
    return {};
}

void TRelaunchSequence::Finish(const QString& error)
{
    // Busy is cleared before the signal, so a handler of Finished can start the next step at once,
    // as the form does when a close follows a stop.
    m_busy.reset();
    Q_EMIT Finished(error);
}

} // namespace qn
