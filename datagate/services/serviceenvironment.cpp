/*
 * Carries out the services' environment: ForFolders binds the path mapping to a folders object,
 * MapPath raises when no mapping is set, Clock falls back to the system clock, and CleanError and
 * Log pass texts on to the engine's cleaner and the server log.
 */
#include "datagate/services/serviceenvironment.h"

#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/cleanerrortext.h"
#include "datagate/services/serverfolders.h"
#include "datagate/services/serverlog.h"
#include "foundation/timers/clock.h"
#include "foundation/base/exception.h"

using namespace Qt::StringLiterals;

namespace qn {

TServiceEnvironment TServiceEnvironment::ForFolders(const TServerFolders& folders)
{
    TServiceEnvironment environment;
    // The lambda captures folders by reference, so the folders object must outlive this
    // environment and every copy of it; true is the folder-creation argument of MapServerPath.
    environment.mapServerPath = [&folders](const QString& path) { return folders.MapServerPath(path, true); };
    return environment;
}

QString TServiceEnvironment::MapPath(const QString& protocolPath) const
{
    // An empty mapping raises an engine error naming the path instead of calling an empty
    // function.
    if (!mapServerPath)
        throw EADSDatabaseError(u"Keine Ordnerzuordnung für "_s + protocolPath);
    return mapServerPath(protocolPath);
}

const IClock& TServiceEnvironment::Clock() const
{
    return clock ? *clock : SystemClock();
}

QString TServiceEnvironment::CleanError(const std::exception& error)
{
    // Engine errors are cleaned with the flag true, other library exceptions with false, and any
    // other exception by its what() text read as UTF-8.
    if (const auto* engine = dynamic_cast<const EADSDatabaseError*>(&error))
        return CleanErrorText(engine->Message(), true);
    if (const auto* library = dynamic_cast<const Exception*>(&error))
        return CleanErrorText(library->message(), false);
    return CleanErrorText(QString::fromUtf8(error.what()), false);
}

void TServiceEnvironment::Log(const QString& line)
{
    TServerLog::Log(line);
}

} // namespace qn
