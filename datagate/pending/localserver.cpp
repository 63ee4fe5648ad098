/*
 * Keeps a process-wide registry of service factories, looked up by exact name under its own mutex,
 * and, for each server, a pool of service instances. Request builds a lowercase key from the
 * mapped folder in value 9, the table name without extension in value 14 and the service name. It
 * takes the first idle pooled instance with that key, or creates one from the registered factory,
 * and runs the call on it. The server lock is held for the whole request, so calls on one server
 * run one after another.
 */
#include "datagate/localserver.h"

#include "datagate/adsdatabaseerror.h"
#include "transport/internalmessage.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

struct TRegistered {
    QString name;
    TServiceFactory factory;
};

// Function-local statics are built on first use, whatever order static initialization runs in.
std::mutex& RegistryLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<TRegistered>& Registry()
{
    static std::vector<TRegistered> registry;
    return registry;
}

// Empty for an index past the end or an array element; e.g. with 10 values, index 14 gives an
// empty string.
QString ValueText(const QList<TVariant>& values, int index)
{
    return index < values.size() && !values.at(index).IsArray() ? values.at(index).ToString() : QString();
}

} // namespace

// The first registration of a name wins; a later factory with the same name is dropped.
void TServiceRegistry::RegisterService(const QString& serviceName, TServiceFactory factory)
{
    std::lock_guard<std::mutex> lock(RegistryLock());
    for (const TRegistered& entry : Registry()) {
        if (entry.name == serviceName)
            return;
    }
    Registry().push_back({serviceName, std::move(factory)});
}

TServiceFactory TServiceRegistry::FindServiceClass(const QString& serviceName)
{
    std::lock_guard<std::mutex> lock(RegistryLock());
    for (const TRegistered& entry : Registry()) {
        if (entry.name == serviceName)
            return entry.factory;
    }
    return {};
}

// Only the last path part decides the extension, but that text is removed wherever it occurs in
// the name: "a.dbf.dbf" gives "a", while "x.y\abc" has no dot in its last part and comes back
// unchanged.
QString StripFileExt(const QString& name)
{
    const QString fileName = QFileInfo(QString(name).replace(u'\\', u'/')).fileName();
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return name;
    QString result = name;
    result.remove(fileName.mid(dot), Qt::CaseInsensitive);
    return result;
}

TLocalServer::TLocalServer(TServiceEnvironment environment) : m_environment(std::move(environment)) {}

TLocalServer::~TLocalServer()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_destroying = true;
    }
    FreeInstances();
}

// The pool owns the instances; an instance pointer handed out in an answer is valid only until the
// pool is cleared.
void TLocalServer::FreeInstances()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_pool.clear();
}

int TLocalServer::InstanceCount()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return int(m_pool.size());
}

TLocalServerRequestResult TLocalServer::Request(const QByteArray& itemStream, const QString& serviceName,
                                                const QString& functionName, const QList<TVariant>& values)
{
    TLocalServerRequestResult answer;
    answer.result = NewResultArray();
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_destroying)
        return answer;
    const QString protocolPath = ValueText(values, 9);
    const QString path = protocolPath.isEmpty() ? QString() : m_environment.MapPath(protocolPath);
    const QString table = StripFileExt(ValueText(values, 14));
    // Example: path "D:\Daten", table "Kunden.dbf" and service "KBMMW_SQLSERVICE" give
    // "d:\daten-kunden-kbmmw_sqlservice", so calls that differ only in case share one instance.
    const QString key = (path + u'-' + table + u'-' + serviceName).toLower();

    TADSCustomService* instance = nullptr;
    for (const auto& pooled : m_pool) {
        if (pooled->Key == key && !pooled->Busy) {
            instance = pooled.get();
            break;
        }
    }
    if (!instance) {
        const TServiceFactory factory = TServiceRegistry::FindServiceClass(serviceName);
        // An unknown service yields the fresh result array and a null instance.
        if (!factory)
            return answer;
        std::unique_ptr<TADSCustomService> created = factory(m_environment);
        created->Key = key;
        created->Description = u"Tabelle: <b>"_s + table + u"</b> in <b>"_s + path + u"</b> Service: <b>"_s + serviceName;
        instance = created.get();
        m_pool.push_back(std::move(created));
    }
    instance->Busy = true;
    answer.instance = instance;
    // The mark is cleared whatever the call does, so that a failed call leaves no
    // instance that is never chosen again.
    struct TBusyMark {
        TADSCustomService* service;
        ~TBusyMark() { service->Busy = false; }
    } mark{instance};
    instance->ProcessRequest(functionName, itemStream, values, answer.result);
    // Info holds the description of every pooled instance, one per line.
    QStringList descriptions;
    for (const auto& pooled : m_pool)
        descriptions << pooled->Description;
    answer.info = descriptions.join(u"\r\n"_s);
    return answer;
}

} // namespace qn
