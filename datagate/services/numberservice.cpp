/*
 * Passes each number request to DocNumCall, together with the drawer, the service's connection and
 * its retry setting; DocNumCall fills the result and ResultStream.
 */
#include "datagate/services/numberservice.h"

#include "datagate/services/docnumcall.h"

namespace qn {

TNumberService::TNumberService(const TServiceEnvironment& environment)
    : TADSCustomService(environment), m_drawer(m_connection, environment.retry)
{
}

void TNumberService::ProcessRequest(const QString& functionName, TServiceStream item, const TMapFolder& mapFolder,
                                    QList<TVariant>& result)
{
    DocNumCall(m_drawer, m_connection, functionName, std::move(item), mapFolder, m_environment.retry, result,
               ResultStream);
}

} // namespace qn
