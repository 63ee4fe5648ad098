#pragma once

#include "datagate/engine/adstable.h"
#include "datagate/services/datasetretry.h"

#include <QString>
#include <QStringList>

namespace qn {

class TAdsConnection;

// Draws document numbers from the number range table "DN_" + target table and writes them
// into rows of the target table. Taking a number and moving the range on happen in one
// write transaction under record locks, so concurrent callers (other threads, other
// datagate processes) never get the same number.
class TDocNumDrawer {
public:
    TDocNumDrawer(TAdsConnection& connection, TRetryPolicy retry = DataSetRetry());

    // Creates the range table when missing and opens both tables.
    void Open(const QString& targetTable);
    // The range table "DN_" + target table, created when missing.
    void OpenRangeTable(const QString& targetTable);
    void OpenTargetTable(const QString& targetTable);
    // Closes both tables, e.g. before the connection moves to another folder.
    void Close();
    // The number, written into field of the target row targetId, or of every row listed in
    // orgRecords when that is not empty; empty when drawing failed (nothing is changed then).
    QString Draw(qint64 range, const QString& date, const QString& fieldName, qint64 targetId,
                 const QStringList& orgRecords);

    TAdsTable& RangeTable() { return m_rangeTable; }
    TAdsTable& TargetTable() { return m_targetTable; }
    // Finds the range row, inserting a new one ("[Y4]-[M2]-[UID5]", running number 1).
    void EnsureRangeRow(qint64 range);

private:
    QString NextNumber(const QString& date);

    TAdsConnection& m_connection;
    TRetryPolicy m_retry;
    TAdsTable m_rangeTable;
    TAdsTable m_targetTable;
};

} // namespace qn
