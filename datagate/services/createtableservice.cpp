#include "datagate/services/createtableservice.h"

#include "datagate/services/createoraltertable.h"

namespace qn {

void TCreateTableService::ProcessRequest(const QString& functionName, const QByteArray& itemStream,
                                         const QList<TVariant>&, QList<TVariant>& result)
{
    CreateOrAlterTable(m_connection, functionName, itemStream,
                       [this](const QString& path) { return m_environment.MapPath(path); }, result, ResultStream);
}

} // namespace qn
