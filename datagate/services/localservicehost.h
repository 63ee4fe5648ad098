#pragma once

#include "datagate/services/adscustomservice.h"
#include "datagate/services/pagequerys.h"
#include "datagate/services/serviceenvironment.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qn {

class TLocalServiceHost;

// Makes a service instance for the server's pool.
using TServiceFactory = std::function<std::unique_ptr<TADSCustomService>(TLocalServiceHost& server)>;

// The process-wide list of service classes, found by their exact service name.
namespace TServiceRegistry {
// A second registration of a name keeps the first.
void RegisterService(const QString& serviceName, TServiceFactory factory);
TServiceFactory FindServiceClass(const QString& serviceName);
} // namespace TServiceRegistry

struct TLocalServiceRequestResult {
    // none: no such service (or the server is ending). Only to tell whether one was used:
    // the next call may run on it as soon as Request returns.
    TADSCustomService* instance = nullptr;
    QList<TVariant> result;
    QString info;
    QByteArray answerItem; // the instance's result stream, taken before the pool is unlocked
};

// Runs the local service calls of direct file mode, one at a time, on a pool of service
// instances: one per folder, table and service, reused from call to call and never evicted.
// It also holds the paged cursors that every instance shares.
class TLocalServiceHost {
public:
    explicit TLocalServiceHost(TServiceEnvironment environment);
    ~TLocalServiceHost();
    TLocalServiceHost(const TLocalServiceHost&) = delete;
    TLocalServiceHost& operator=(const TLocalServiceHost&) = delete;

    // A call of the service and function its message names; the answer item's bytes are
    // those of the instance's result stream. Raises when value 9 names a folder that cannot
    // be mapped or the service fails; answer then keeps what was known (the instance, the
    // info text).
    void Request(const TServiceStream& item, TLocalServiceRequestResult& answer);
    void FreeInstances();
    int InstanceCount();

    const TServiceEnvironment& Environment() const { return m_environment; }
    TPageQuerys& PageQuerys() { return m_pageQuerys; }

private:
    TServiceEnvironment m_environment;
    TPageQuerys m_pageQuerys;
    std::mutex m_lock;
    std::vector<std::unique_ptr<TADSCustomService>> m_pool;
    bool m_destroying = false;
};

// The name with every occurrence of its own extension removed, ignoring case.
QString StripFileExt(const QString& name);

} // namespace qn
