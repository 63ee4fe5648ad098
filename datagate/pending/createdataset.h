#pragma once

#include "datagate/adscatalog.h"
#include "transport/structlist.h"

#include <QString>

#include <functional>

namespace qn {

class TAdsConnection;
class TAdsTable;

// Creates tables with their indexes and full-text indexes from a field structure, and
// tells whether an existing table matches one.
class TCreateDataset {
public:
    enum TCreateResult { crExists = 0, crCreated = 1, crFailed = 2 };
    enum TCheckResult { csSame = 0, csDiffers = 1, csCannotOpen = 2 };
    using TFillCallback = std::function<void(TAdsTable& table)>;

    // Creates the table in the folder unless it exists; any error gives crFailed and the
    // cleaned text in LastError.
    TCreateResult CreateTable(const TStructList& structure, const QString& folder, const TFillCallback& fill,
                              const QString& tableName);
    // Compares the table with the structure of the last CreateTable.
    TCheckResult CheckStructure(TAdsConnection& connection, const QString& tableName, const QString& indexText) const;
    static void CreateIndexes(TAdsTable& table, const TStructList& structure);
    static void CreateFTSIndex(TAdsTable& table, const QString& fieldName, const QStringList& extraNoiseWords = {});

    QString LastError;
    QString Folder;
    TStructList Structure;
    std::function<QString(const std::exception&)> cleanErrorText;
};

} // namespace qn
