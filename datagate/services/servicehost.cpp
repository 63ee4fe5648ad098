/*
 * Supplies the fallback host, which answers every call with an error naming the requested service
 * and nothing else.
 */
#include "datagate/services/servicehost.h"

namespace qn {

QString UnknownServiceText(const QString& serviceName)
{
    return QStringLiteral("Unbekannter Dienst: \"") + serviceName + u'"';
}

TServiceCallResult TNoServiceHost::Execute(const TServiceStream& item)
{
    TServiceCallResult result;
    result.Error = UnknownServiceText(item.Message().ServiceName);
    return result;
}

} // namespace qn
