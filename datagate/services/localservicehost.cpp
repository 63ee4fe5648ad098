/*
 * Runs local service calls on pooled instances made by factories from a process-wide registry
 * keyed by exact name. Request keys each call by the mapped folder of value 9, the table of value
 * 14 without its extension, and the service name. It reuses an idle instance with that key or
 * makes one, and runs the call under the host's lock.
 */
#include "datagate/services/localservicehost.h"

#include "datagate/services/localservices.h"
#include "wire/internalmessage.h"

#include <QFileInfo>

#include <utility>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

struct TRegistered {
    QString name;
    TServiceFactory factory;
};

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

QString ValueText(const QList<TVariant>& values, int index)
{
    // A value beyond the list, or one holding an array, reads as empty text.
    return index < values.size() && !values.at(index).IsArray() ? values.at(index).ToString() : QString();
}

} // namespace

void TServiceRegistry::RegisterService(const QString& serviceName, TServiceFactory factory)
{
    std::lock_guard<std::mutex> lock(RegistryLock());
    for (const TRegistered& entry : Registry()) {
        // The first registration of a name wins, so registering it again changes nothing.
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

QString StripFileExt(const QString& name)
{
    const QString fileName = QFileInfo(QString(name).replace(u'\\', u'/')).fileName();
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return name;
    QString result = name;
    // The extension comes from the file-name part only, with backslashes read as separators. Every
    // case-insensitive occurrence of it is then removed from the whole name: "a.adt.ADT" gives
    // "a", and "ordner.x\tabelle.dbf" keeps its folder dot.
    result.remove(fileName.mid(dot), Qt::CaseInsensitive);
    return result;
}

TLocalServiceHost::TLocalServiceHost(TServiceEnvironment environment)
    : m_environment(std::move(environment)), m_pageQuerys(m_environment)
{
    RegisterLocalServices();
}

TLocalServiceHost::~TLocalServiceHost()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Set under the lock so a later Request returns without an instance. FreeInstances runs
        // outside this scope because it takes the same non-recursive mutex.
        m_destroying = true;
    }
    FreeInstances();
}

void TLocalServiceHost::FreeInstances()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_pool.clear();
}

int TLocalServiceHost::InstanceCount()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return int(m_pool.size());
}

void TLocalServiceHost::Request(const TServiceStream& item, TLocalServiceRequestResult& answer)
{
    answer = TLocalServiceRequestResult();
    answer.result = NewResultArray();
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_destroying)
        return;
    const QString& serviceName = item.Message().ServiceName;
    const QList<TVariant>& values = item.Message().Values;
    const QString protocolPath = ValueText(values, 9);
    // A mapping failure raises here, before any instance is chosen, so answer.instance stays null.
    const QString path = protocolPath.isEmpty() ? QString() : m_environment.MapPath(protocolPath);
    const QString table = StripFileExt(ValueText(values, 14));
    // For example, a table "CallerNames.ADT" in folder F for service S gives "f-callernames-s", so
    // case and extension do not split the pool.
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
        // An unknown service leaves the fresh result array, no instance and no info.
        if (!factory)
            return;
        std::unique_ptr<TADSCustomService> created = factory(*this);
        created->Key = key;
        created->Description = u"Tabelle: <b>"_s + table + u"</b> in <b>"_s + path + u"</b> Service: <b>"_s + serviceName;
        instance = created.get();
        m_pool.push_back(std::move(created));
    }
    answer.instance = instance;
    instance->Busy = true;
    // The mark is cleared however the call ends: an instance left busy after an error would
    // never be chosen again, and a new one would pile up for its key on every failure.
    const auto finish = [&] {
        instance->Busy = false;
        // Taking the stream leaves it empty. Taking it while the lock is held keeps the next call
        // on this instance from overwriting it first.
        answer.answerItem = std::exchange(instance->ResultStream, {});
        QStringList descriptions;
        for (const auto& pooled : m_pool)
            descriptions << pooled->Description;
        answer.info = descriptions.join(u"\r\n"_s);
    };
    // A call that fails before it writes its answer must not hand on the previous call's.
    instance->ResultStream.clear();
    // The instance's own look at the folder of value 9 gets the mapping made above: one
    // mapping per call. Any other path (an empty one too) is mapped as it comes.
    const TMapFolder mapFolder = [this, &protocolPath, &path](const QString& asked) {
        // Matching is exact, so only the same spelling of value 9 reuses the mapping.
        return !asked.isEmpty() && asked == protocolPath ? path : m_environment.MapPath(asked);
    };
    try {
        instance->ProcessRequest(item.Message().FunctionName, item, mapFolder, answer.result);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

} // namespace qn
