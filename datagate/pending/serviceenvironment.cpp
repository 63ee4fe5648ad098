/*
 * Wraps the environment's optional callbacks: a missing path mapping raises, a missing error
 * cleaner falls back to the texts below, and a missing log drops the line.
 */
#include "datagate/serviceenvironment.h"

#include "datagate/adsdatabaseerror.h"

using namespace Qt::StringLiterals;

namespace qn {

QString TServiceEnvironment::MapPath(const QString& protocolPath) const
{
    if (!mapServerPath)
        throw EADSDatabaseError(u"Keine Ordnerzuordnung für "_s + protocolPath);
    return mapServerPath(protocolPath);
}

QString TServiceEnvironment::CleanError(const std::exception& error) const
{
    if (cleanErrorText)
        return cleanErrorText(error);
    // Engine errors get an "Error: " prefix; any other exception uses its what() text read as
    // UTF-8.
    if (const auto* engine = dynamic_cast<const EADSDatabaseError*>(&error))
        return u"Error: "_s + engine->Message();
    return QString::fromUtf8(error.what());
}

void TServiceEnvironment::Log(const QString& line) const
{
    if (log)
        log(line);
}

} // namespace qn
