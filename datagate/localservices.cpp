#include "datagate/localservices.h"

#include "datagate/localservicehost.h"
#include "datagate/queryservice.h"

namespace qn {

// The one list of local services: one line per service.
void RegisterLocalServices()
{
    TServiceRegistry::RegisterService(TQueryService::ServiceName(), [](TLocalServiceHost& server) {
        return std::make_unique<TQueryService>(server.Environment());
    });
}

} // namespace qn
