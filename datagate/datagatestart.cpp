#include "datagate/datagatestart.h"

#include "datagate/alsqueryoperation.h"
#include "datagate/datamodul.h"
#include "datagate/requestdispatcher.h"
#include "datagate/serverlog.h"
#include "platform/namedmutex.h"
#include "transport/datagateprotocol.h"
#include "transport/sessionid.h"

#include <QCoreApplication>

#include <cstdio>

namespace qn {

namespace {

int refuse(int code, const QString& text)
{
    std::fprintf(stderr, "datagate: %s\n", text.toUtf8().constData());
    return code;
}

int livenessInterval()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("QN_DATAGATE_CHECK_MS", &ok);
    return ok && ms > 0 ? ms : 60000;
}

} // namespace

int DatagateMain(const QStringList& arguments)
{
    const QString token = arguments.value(0);
    const QString given = arguments.value(1);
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
    TNamedMutex instance(sessionId);
    if (!instance.tryLock())
        return refuse(DatagateRunning, QStringLiteral("datagate läuft bereits für die Sitzung ") + sessionId);
    if (arguments.value(2) == datagate::kLoggingSwitch)
        TServerLog::Enable();

    QCoreApplication::setApplicationName(QStringLiteral("IPC-Server"));
    TServerFolders folders;
    folders.LoadInstanceSettings();
    TLocalServiceHost services(TServiceEnvironment::ForFolders(folders));
    TALSQueryOperation host(services);
    TDataModul::TOptions options;
    options.sessionId = sessionId;
    options.livenessIntervalMs = livenessInterval();
    std::unique_ptr<TRequestDispatcher> dispatcher;
    TDataModul modul(std::move(options), [&dispatcher](const IMessageData& request, IMessageData& reply) {
        dispatcher->ExecuteDataRequest(request, reply);
    });
    dispatcher = std::make_unique<TRequestDispatcher>(folders, host, modul.Remote(), [&modul] { return modul.Identity(); });
    dispatcher->SetOnRefused([&modul](const QString& error) { modul.SendAuthError(error); });
    QString error;
    if (!modul.Start(&error))
        return refuse(DatagateNoPipes, error);
    const int result = QCoreApplication::exec();
    TServerLog::Save();
    return result;
}

} // namespace qn
