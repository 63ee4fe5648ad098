#pragma once

#include "wire/structlist.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qn {

class TAdsConnection;
class TAdsTable;

// Creates tables with their indexes and full-text indexes from a field structure (flag 2 of
// an entry is its index kind), and tells whether an existing table matches one.
class TCreateDataset {
public:
    enum TCreateResult { crExists = 0, crCreated = 1, crFailed = 2 };
    enum TCheckResult { csSame = 0, csDiffers = 1, csCannotOpen = 2 };
    // Fills a table just created, before its indexes are built.
    using TFillCallback = std::function<void(TAdsTable& table)>;

    // Creates the table in the folder unless it exists. The table, its indexes and what the
    // callback fills in are made in one transaction: a failure leaves nothing behind, gives
    // crFailed and the cleaned text in LastError.
    TCreateResult CreateTable(const TStructList& structure, const QString& folder, const TFillCallback& fill,
                              const QString& tableName);
    // Compares the table with the structure of the last CreateTable.
    TCheckResult CheckStructure(TAdsConnection& connection, const QString& tableName, const QString& indexText) const;
    // Raises for a structure that cannot make a table: no fields, a field without a name or
    // named twice, a type no table holds.
    static void CheckDefinitions(const TStructList& structure);
    static void CreateIndexes(TAdsTable& table, const TStructList& structure);
    static void CreateFTSIndex(TAdsTable& table, const QString& fieldName, const QStringList& extraNoiseWords = {});
    // The name under which a table is stored: without an ".adt" extension.
    static QString StoredTableName(const QString& name);

    QString LastError;
    QString Folder;
    TStructList Structure;
};

} // namespace qn
