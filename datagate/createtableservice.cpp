/*
 * Answers a create-or-alter-table request: the item stream is decoded, and a decoding error
 * becomes an error result array. Otherwise the work, its result and the output stream go to
 * CreateOrAlterTable, with paths mapped through the service environment.
 */
#include "datagate/createtableservice.h"

#include "datagate/createoraltertable.h"
#include "datagate/readserviceitem.h"
#include "transport/internalmessage.h"
#include "transport/servicestream.h"

namespace qn {

void TCreateTableService::ProcessRequest(const QString& functionName, const QByteArray& itemStream,
                                         const QList<TVariant>&, QList<TVariant>& result)
{
    // Emptied first so that a failed decode leaves no output from an earlier request.
    ResultStream.clear();
    TServiceStream item;
    try {
        item = ReadServiceItem(itemStream);
    } catch (const std::exception& error) {
        result = NewResultArray();
        result[kResultError] = TServiceEnvironment::CleanError(error);
        return;
    }
    CreateOrAlterTable(m_connection, functionName, item,
                       [this](const QString& path) { return m_environment.MapPath(path); }, result, ResultStream);
}

} // namespace qn
