/*
 * Starts and runs the datagate server process for one client session. DatagateMain checks the
 * arguments, holds a named mutex per session so that a second instance is refused, then builds the
 * folders, extension runner, service host, query operation and a data module whose requests go to
 * a request dispatcher. The dispatcher is built after the module because it needs the module's
 * remote side and identity, so the module's handler reaches it through a pointer captured by
 * reference. Once the pipes start, the Qt event loop runs; after it ends, extensions stop and the
 * log is saved.
 */
#include "datagate/datagatestart.h"

#include "datagate/services/alsqueryoperation.h"
#include "datagate/services/datamodul.h"
#include "datagate/extension/extensionrunner.h"
#include "datagate/requestdispatcher.h"
#include "datagate/services/serverlog.h"
#include "platform/processes/helpermarker.h"
#include "platform/processes/namedmutex.h"
#include "platform/processes/processlauncher.h"
#include "ipc/datagateprotocol.h"
#include "ipc/sessionid.h"

#include <QCoreApplication>

#include <cstdio>

namespace qn {

namespace {

int refuse(int code, const QString& text)
{
    std::fprintf(stderr, "datagate: %s\n", text.toUtf8().constData());
    return code;
}

// Unset, unparsable, zero or negative values give fallback.
int envMilliseconds(const char* name, int fallback)
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue(name, &ok);
    return ok && ms > 0 ? ms : fallback;
}

TExtensionRunner::TOptions extensionOptions()
{
    TExtensionRunner::TOptions options;
    options.programFolder = ProcessLauncher::programFolder();
    options.timings.pollMs = envMilliseconds("QN_EXTENSION_POLL_MS", options.timings.pollMs);
    options.timings.answerTimeoutMs = envMilliseconds("QN_EXTENSION_TIMEOUT_MS", options.timings.answerTimeoutMs);
    options.log = [](const QString& text) { TServerLog::Log(text); };
    return options;
}

} // namespace

int DatagateMain(const QStringList& arguments)
{
    const QString token = arguments.value(0);
    const QString given = arguments.value(1);
    // Without a session id, a wrong token exits silently with DatagateBadToken, while the right
    // token gets a printed refusal.
    if (given.isEmpty()) {
        if (token != datagate::kStartToken)
            return DatagateBadToken;
        // Without a session id there are no pipes to serve.
        return refuse(DatagateBadSessionId, QStringLiteral("Keine Sitzungskennung angegeben."));
    }
    const QString sessionId = SessionId::Get(true, given);
    // The id names pipes and lock files: only ids of the form the clients make.
    if (!SessionId::IsIdForm(sessionId))
        return refuse(DatagateBadSessionId, QStringLiteral("Ungültige Sitzungskennung: ") + sessionId.left(64));
    // The mutex stays locked for the whole run, as it lives until DatagateMain returns.
    TNamedMutex instance(sessionId);
    if (!instance.tryLock())
        return refuse(DatagateRunning, QStringLiteral("datagate läuft bereits für die Sitzung ") + sessionId);
    if (arguments.value(2) == datagate::kLoggingSwitch)
        TServerLog::Enable();

    QCoreApplication::setApplicationName(QStringLiteral("IPC-Server"));
    TServerFolders folders;
    folders.LoadInstanceSettings();
    TExtensionRunner extensions(extensionOptions());
    TServiceEnvironment environment = TServiceEnvironment::ForFolders(folders);
    environment.extensions = &extensions;
    TLocalServiceHost services(std::move(environment));
    TALSQueryOperation host(services);
    TDataModul::TOptions options;
    options.sessionId = sessionId;
    options.livenessIntervalMs = envMilliseconds("QN_DATAGATE_CHECK_MS", 60000);
    std::unique_ptr<TRequestDispatcher> dispatcher;
    TDataModul modul(std::move(options), [&dispatcher](const IMessageData& request, IMessageData& reply) {
        dispatcher->ExecuteDataRequest(request, reply);
    });
    dispatcher = std::make_unique<TRequestDispatcher>(folders, host, modul.Remote(), [&modul] { return modul.Identity(); });
    dispatcher->SetOnRefused([&modul](const QString& error) { modul.SendAuthError(error); });
    QString error;
    if (!modul.Start(&error))
        return refuse(DatagateNoPipes, error);
    // relauncher finds and ends a datagate whose client was killed.
    const auto marker = CarryHelperMarker(DatagateWindowClass());
    const int result = QCoreApplication::exec();
    extensions.Stop();
    TServerLog::Save();
    return result;
}

} // namespace qn
