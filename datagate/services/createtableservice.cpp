/*
 * Runs create-table requests through CreateOrAlterTable, passing the function name as the rights
 * text and the service's result stream as the answer.
 */
#include "datagate/services/createtableservice.h"

#include "datagate/services/createoraltertable.h"

namespace qn {

void TCreateTableService::ProcessRequest(const QString& functionName, TServiceStream item, const TMapFolder& mapFolder,
                                         QList<TVariant>& result)
{
    CreateOrAlterTable(m_connection, functionName, std::move(item), mapFolder, result, ResultStream);
}

} // namespace qn
