#pragma once

#include "datagate/adscustomservice.h"
#include "datagate/serviceenvironment.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qn {

using TServiceFactory = std::function<std::unique_ptr<TADSCustomService>(const TServiceEnvironment&)>;

// The process-wide list of service classes, found by their exact service name.
class TServiceRegistry {
public:
    static void RegisterService(const QString& serviceName, TServiceFactory factory);
    static TServiceFactory FindServiceClass(const QString& serviceName);
};

struct TLocalServerRequestResult {
    TADSCustomService* instance = nullptr;
    QList<TVariant> result;
    QString info;
};

// Runs the local service calls of direct file mode, one at a time, on a pool of service
// instances: one per folder, table and service, reused from call to call.
class TLocalServer {
public:
    explicit TLocalServer(TServiceEnvironment environment);
    ~TLocalServer();

    // A call; the answer item's bytes are those of the instance's result stream.
    TLocalServerRequestResult Request(const QByteArray& itemStream, const QString& serviceName,
                                      const QString& functionName, const QList<TVariant>& values);
    void FreeInstances();
    int InstanceCount();

private:
    TServiceEnvironment m_environment;
    std::mutex m_lock;
    std::vector<std::unique_ptr<TADSCustomService>> m_pool;
    bool m_destroying = false;
};

// The name with every occurrence of its own extension removed, ignoring case.
QString StripFileExt(const QString& name);

// Registers the SQL, number and create-table services.
void RegisterLocalServices();

} // namespace qn
