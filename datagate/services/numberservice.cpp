#include "datagate/services/numberservice.h"

#include "datagate/services/docnumcall.h"

namespace qn {

TNumberService::TNumberService(const TServiceEnvironment& environment)
    : TADSCustomService(environment), m_drawer(m_connection, environment.retry)
{
}

void TNumberService::ProcessRequest(const QString& functionName, const QByteArray& itemStream,
                                    const QList<TVariant>&, QList<TVariant>& result)
{
    DocNumCall(m_drawer, m_connection, functionName, itemStream,
               [this](const QString& path) { return m_environment.MapPath(path); }, m_environment.retry, result,
               ResultStream);
}

} // namespace qn
