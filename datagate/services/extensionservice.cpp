/*
 * Serves the extension calls. It hands a start request to the environment's extension runner, or
 * replaces the item's values with the runner's state lines, and then writes the item back as the
 * answer.
 */
#include "datagate/services/extensionservice.h"

#include "datagate/extension/extensionrunner.h"
#include "wire/internalmessage.h"
#include "wire/servicestream.h"

using namespace Qt::StringLiterals;

namespace qn {

void TExtensionService::ProcessRequest(const QString& functionName, TServiceStream item, const TMapFolder&,
                                       QList<TVariant>& result)
{
    result = NewResultArray();
    try {
        TExtensionRunner* runner = m_environment.extensions;
        if (!runner)
            throw std::runtime_error("Erweiterungen sind hier nicht verfügbar");
        TStringList& values = item.Values();
        if (functionName == u"START"_s) {
            runner->Start(TExtensionStart {values.Values(u"UID"_s), values.Values(u"AppName"_s),
                                           values.Values(u"Parameter"_s), values.Values(u"Caption"_s),
                                           values.Values(u"Mutex"_s)});
        } else if (functionName == u"STATE"_s) {
            // The sent values are dropped, and the answer carries only the fetched lines. Any
            // other function name leaves the item as sent.
            const QStringList lines = runner->Fetch(values.Values(u"UID"_s));
            values.Clear();
            for (const QString& line : lines)
                values.Add(line);
        }
    } catch (const std::exception& error) {
        // Errors, including a missing runner, go into the result array; the item is still packed
        // and written below.
        result[kResultError] = TServiceEnvironment::CleanError(error);
    }
    item.PackParts(TIdentity {});
    ResultStream.clear();
    item.WritePartsToStream(ResultStream);
}

} // namespace qn
