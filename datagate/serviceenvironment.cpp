/*
 * Gives services their folder mapping, clock, log and a cleaned error text. Where no mapping or
 * clock is set, a path is refused with an engine error and the system clock is used.
 */
#include "datagate/serviceenvironment.h"

#include "datagate/adsdatabaseerror.h"
#include "datagate/cleanerrortext.h"
#include "datagate/serverfolders.h"
#include "datagate/serverlog.h"
#include "foundation/clock.h"
#include "foundation/exception.h"

using namespace Qt::StringLiterals;

namespace qn {

TServiceEnvironment TServiceEnvironment::ForFolders(const TServerFolders& folders)
{
    TServiceEnvironment environment;
    // The folders are captured by reference and must outlive the environment; this mapping always
    // creates the folder.
    environment.mapServerPath = [&folders](const QString& path) { return folders.MapServerPath(path, true); };
    return environment;
}

QString TServiceEnvironment::MapPath(const QString& protocolPath) const
{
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
    // Engine errors are cleaned with the second flag set, all other errors without it.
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
