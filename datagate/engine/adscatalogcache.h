#pragma once

#include "datagate/engine/adscatalog.h"
#include "datagate/engine/adsstatement.h"

#include <QHash>

#include <functional>
#include <optional>

struct sqlite3;

namespace qn {

// What the catalog says about one table.
struct TAdsTableInfo {
    bool exists = false;
    QString storedName; // its case as created
    QVector<TAdsFieldDef> fields;
    QVector<TAdsIndexDef> indexes;
    QVector<TAdsFtsColumn> ftsColumns;
};

// The catalog's answers on one connection, read once per table and kept until the catalog
// may have changed: TAdsCatalog drops them whenever it writes, a rollback drops them (they
// may hold what it undid), and SQLite's data version tells when another connection has
// committed anything. Query plans found for a statement are kept alongside, as they change
// with the indexes.
class TAdsCatalogCache {
public:
    void Attach(sqlite3* db); // as the connection opens

    // The table's entry, read through load unless kept.
    TAdsTableInfo Table(sqlite3* db, const QString& table, const std::function<TAdsTableInfo()>& load);
    std::optional<bool> PlanFact(sqlite3* db, const QString& key);
    void SetPlanFact(const QString& key, bool fact);

    void Clear();   // after a change of the catalog
    void Release(sqlite3* db); // before the connection closes

private:
    void DropStale(sqlite3* db);

    TAdsStatement m_dataVersion;
    qint64 m_version = -1;
    QHash<QString, TAdsTableInfo> m_tables; // by name in ASCII lower case, as the catalog compares
    QHash<QString, bool> m_planFacts;
};

} // namespace qn
