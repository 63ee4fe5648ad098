#include "datagate/engine/adscatalogcache.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// The catalog's names compare as SQLite's NOCASE does: only ASCII letters fold.
QString CatalogKey(const QString& name)
{
    QString key = name;
    for (QChar& c : key) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return key;
}

// Clients name tables and shape filters freely: past this many entries a map starts afresh.
constexpr int kMaxEntries = 512;

template <typename Map>
void MakeRoom(Map& map)
{
    if (map.size() >= kMaxEntries)
        map.clear();
}

} // namespace

void TAdsCatalogCache::Attach(sqlite3* db)
{
    sqlite3_rollback_hook(db, [](void* cache) { static_cast<TAdsCatalogCache*>(cache)->Clear(); }, this);
}

void TAdsCatalogCache::DropStale(sqlite3* db)
{
    if (!m_dataVersion.IsValid())
        m_dataVersion = TAdsStatement(db, u"PRAGMA data_version"_s);
    m_dataVersion.Step();
    const qint64 version = m_dataVersion.ColumnInt64(0);
    m_dataVersion.Reset();
    if (version != m_version) {
        Clear();
        m_version = version;
    }
}

TAdsTableInfo TAdsCatalogCache::Table(sqlite3* db, const QString& table, const std::function<TAdsTableInfo()>& load)
{
    DropStale(db);
    const QString key = CatalogKey(table);
    if (const auto found = m_tables.constFind(key); found != m_tables.constEnd())
        return found.value();
    TAdsTableInfo info = load();
    MakeRoom(m_tables);
    m_tables.insert(key, info);
    return info;
}

std::optional<bool> TAdsCatalogCache::PlanFact(sqlite3* db, const QString& key)
{
    DropStale(db);
    if (const auto found = m_planFacts.constFind(key); found != m_planFacts.constEnd())
        return found.value();
    return std::nullopt;
}

// Called after PlanFact with no catalog read between, so the fact belongs to the version
// PlanFact saw.
void TAdsCatalogCache::SetPlanFact(const QString& key, bool fact)
{
    MakeRoom(m_planFacts);
    m_planFacts.insert(key, fact);
}

void TAdsCatalogCache::Clear()
{
    m_tables.clear();
    m_planFacts.clear();
}

void TAdsCatalogCache::Release(sqlite3* db)
{
    sqlite3_rollback_hook(db, nullptr, nullptr);
    Clear();
    m_dataVersion = TAdsStatement();
    m_version = -1;
}

} // namespace qn
