#pragma once

#include "datagate/engine/adsdataset.h"
#include "datagate/engine/adsstatement.h"
#include "datagate/engine/adsviewrows.h"

#include <QHash>

#include <memory>
#include <vector>

namespace qn {

// A table of a data folder, in the order of its current index (record order without one),
// limited by its filter when filtering is on. The row ids are taken when the table opens
// and on Refresh (those of a large view as its rows are reached, see TAdsViewRows); rows
// posted through the table join at the end until the next Refresh.
class TAdsTable : public TAdsDataSet {
public:
    explicit TAdsTable(TAdsConnection* connection = nullptr);
    ~TAdsTable() override;

    void SetTableName(const QString& name);
    QString TableName() const { return m_tableName; }
    bool Exists() const;

    // Field definitions for CreateTable.
    QVector<TAdsFieldDef>& FieldDefs() { return m_fieldDefs; }
    void CreateTable();
    void AddIndex(const QString& name, const QString& fields, int options);
    void SetIndexPageSize(int size) { m_indexPageSize = size; }
    int IndexPageSize() const { return m_indexPageSize; }
    void CreateFTSIndex(const QString& field, const TFtsRules& rules);

    void SetIndexName(const QString& name);
    QString IndexName() const { return m_indexName; }
    void SetFilter(const QString& filter);
    QString Filter() const { return m_filter; }
    void SetFiltered(bool filtered);
    bool Filtered() const { return m_filtered; }
    // Counts always follow the filter here; the option is kept for callers that set it.
    void SetFilterRespectsCount(bool on) { m_filterRespectsCount = on; }

    void FlushFileBuffers();
    // Record lock of the current row; raises when another user holds it.
    void LockRecord();
    void UnlockRecord();
    int KeyCount() const { return RecordCount(); }
    int KeyNum() const { return RecNo(); }
    qint64 RowId() const;
    // Rows read at a time from a view too large to read whole; for tests of large views.
    void SetBlockRows(int rows) { m_blockRows = rows; }
    // Before a read transaction in which the table opens: makes the kept row counts that
    // answer its filter's row count when the view is too large to read whole and they are
    // missing (inside a transaction they cannot be made, and the view counts its rows).
    void PrepareRowCount();
    // When another connection has changed the folder's tables since the row ids were read:
    // reads them again, the current row staying current where it is still there, and true.
    bool FollowChanges();

protected:
    QVector<TAdsFieldDef> DoOpen() override;
    void DoClose() override;
    int DoRowCount() const override { return m_rows.Count(); }
    TAdsStoredRow DoStoredRow(int row) override;
    int DoLocate(int field, const QVariant& value) override;
    int DoRefresh(int row) override;
    void DoEdit(int row) override;
    int DoPostInsert(const QVector<QVariant>& values, const QVector<bool>& changed) override;
    void DoPostEdit(int row, const QVector<QVariant>& values, const QVector<bool>& changed) override;
    void DoDelete(int row) override;
    void DoLimitFieldReads(const QVector<int>& fields) override;

private:
    void ReadRowIds();
    // The field of a filter "field = constant" whose kept counts can count the view.
    std::optional<TAdsFieldDef> CountedField();
    void Reorder(); // after index or filter changes while open
    QVector<TAdsOrderTerm> OrderTerms();
    QString Quoted() const;

    QString m_tableName;
    QString m_storedName;
    QString m_indexName;
    QString m_filter;
    bool m_filtered = false;
    bool m_filterRespectsCount = false;
    int m_indexPageSize = 0;
    QVector<TAdsFieldDef> m_fieldDefs;
    mutable TAdsViewRows m_rows; // reads blocks of row ids when they are reached
    int m_blockRows = TAdsViewRows::kBlockRows;
    QString m_readRowSql; // one row by row id
    static constexpr int kReadAheadRows = 64;
    void ReadAhead(int row);
    void ForgetReadAhead();
    void MakeReadAheadSql();
    QStringList m_columns; // of the rows read, quoted
    QVector<bool> m_caseBlindIndexed; // per field: an index of it ignores case
    int m_autoIncField = -1; // the row id itself, see TAdsCatalog::CreateTable
    QString m_insertSql; // the last insert's statement text
    QVector<bool> m_insertFields; // the fields it stores
    QVector<int> m_fieldReads; // the fields read ahead; empty: all
    QString m_readAheadSql; // the rows of kReadAheadRows row ids
    TAdsRowStore m_readAheadRows;
    QHash<qint64, int> m_readAheadIndex; // row id to its row in m_readAheadRows, until used
    TAdsRowStore m_jumpRow; // a row read on its own
    int m_lastLoadedRow = -2;
    qint64 m_rowsVersion = -1; // the data version the row ids were read at
};

} // namespace qn
