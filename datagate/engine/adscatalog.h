#pragma once

#include "datagate/engine/adsfieldtype.h"
#include "datagate/engine/ftsrules.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace qn {

class TAdsConnection;

struct TAdsFieldDef {
    QString name;
    TAdsFieldType type = TAdsFieldType::String;
    int size = 0;
};

enum TAdsIndexOption : int {
    ixCaseInsensitive = 1,
    ixUnique = 2,
    ixDescending = 4,
};

struct TAdsIndexDef {
    QString name;
    QStringList fields;
    int options = 0;
};

struct TAdsFtsColumn {
    QString field;
    int group = 0;  // one full-text table per group of fields with equal rules
    int column = 0; // column of the field in its group's table
    TFtsRules rules;
};

// The engine's own catalog: field types and sizes, named indexes and full-text indexes of
// every table in a folder's database. SQLite keeps the rows; the catalog keeps their meaning.
class TAdsCatalog {
public:
    static void EnsureSchema(TAdsConnection& connection);

    static bool TableExists(TAdsConnection& connection, const QString& table);
    static QVector<TAdsFieldDef> Fields(TAdsConnection& connection, const QString& table);
    static void CreateTable(TAdsConnection& connection, const QString& table,
                            const QVector<TAdsFieldDef>& fields);
    // Removes the table with its indexes, full-text tables and locks; false when absent.
    static bool DropTable(TAdsConnection& connection, const QString& table);

    // Fields are separated by ";" or "+".
    static void AddIndex(TAdsConnection& connection, const QString& table, const QString& name,
                         const QString& fields, int options);
    static std::optional<TAdsIndexDef> FindIndex(TAdsConnection& connection, const QString& table,
                                                 const QString& name);
    static QVector<TAdsIndexDef> Indexes(TAdsConnection& connection, const QString& table);

    static void CreateFtsIndex(TAdsConnection& connection, const QString& table,
                               const QString& field, const TFtsRules& rules);
    static QVector<TAdsFtsColumn> FtsColumns(TAdsConnection& connection, const QString& table);
    static QString FtsTableName(const QString& table, int group);

    // The name under which the table is stored (its case as created), or the name given.
    static QString StoredName(TAdsConnection& connection, const QString& table);
};

} // namespace qn
