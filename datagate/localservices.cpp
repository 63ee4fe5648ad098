/*
 * Registers each local service's name together with a factory that builds a new instance of that
 * service from the host. Every factory hands the new service the host's environment, and the query
 * service additionally gets the host's PageQuerys. The four registrations are independent of one
 * another.
 */
#include "datagate/localservices.h"

#include "datagate/createtableservice.h"
#include "datagate/extensionservice.h"
#include "datagate/localservicehost.h"
#include "datagate/numberservice.h"
#include "datagate/queryservice.h"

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
