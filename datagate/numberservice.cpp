/*
 * Answers number-service requests. The request item is read from the byte stream and passed,
 * together with the function name, the service's drawer and its connection, to DocNumCall, which
 * fills result and ResultStream.
 */
#include "datagate/numberservice.h"

#include "datagate/docnumcall.h"
#include "datagate/readserviceitem.h"
#include "transport/internalmessage.h"
#include "transport/servicestream.h"

namespace qn {

TNumberService::TNumberService(const TServiceEnvironment& environment)
    : TADSCustomService(environment), m_drawer(m_connection, environment.retry)
{
}

void TNumberService::ProcessRequest(const QString& functionName, const QByteArray& itemStream,
                                    const QList<TVariant>&, QList<TVariant>& result)
{
    // Cleared first, so an item that cannot be read leaves no output from an earlier request.
    ResultStream.clear();
    TServiceStream item;
    try {
        item = ReadServiceItem(itemStream);
    } catch (const std::exception& error) {
        // An unreadable item gives a fresh result array holding only the cleaned error text.
        result = NewResultArray();
        result[kResultError] = TServiceEnvironment::CleanError(error);
        return;
    }
    DocNumCall(m_drawer, m_connection, functionName, item,
               [this](const QString& path) { return m_environment.MapPath(path); }, m_environment.retry, result,
               ResultStream);
}

} // namespace qn
