/*
 * Registers one factory per local service with the service registry, keyed by that service's name.
 * Each factory builds a new instance for the host that asks for it and passes it the host's
 * environment. The query service also gets the host's page cursors, so all query service instances
 * of one host page through the same cursors.
 */
#include "datagate/services/localservices.h"

#include "datagate/services/createtableservice.h"
#include "datagate/services/extensionservice.h"
#include "datagate/services/localservicehost.h"
#include "datagate/services/numberservice.h"
#include "datagate/services/queryservice.h"

namespace qn {

// The one list of local services: one line per service.
void RegisterLocalServices()
{
    TServiceRegistry::RegisterService(TQueryService::ServiceName(), [](TLocalServiceHost& server) {
        return std::make_unique<TQueryService>(server.Environment(), server.PageQuerys());
    });
    TServiceRegistry::RegisterService(TCreateTableService::ServiceName(), [](TLocalServiceHost& server) {
        return std::make_unique<TCreateTableService>(server.Environment());
    });
    TServiceRegistry::RegisterService(TNumberService::ServiceName(), [](TLocalServiceHost& server) {
        return std::make_unique<TNumberService>(server.Environment());
    });
    TServiceRegistry::RegisterService(TExtensionService::ServiceName(), [](TLocalServiceHost& server) {
        return std::make_unique<TExtensionService>(server.Environment());
    });
}

} // namespace qn
