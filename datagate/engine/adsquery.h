#pragma once

#include "datagate/engine/adsdataset.h"
#include "datagate/engine/adsqueryrows.h"

#include <memory>
#include <optional>

namespace qn {

struct TTranslatedSql;

// An SQL statement in the clients' dialect. Open reads the whole result (read-only rows);
// ExecSQL runs a statement that returns no rows.
class TAdsQuery : public TAdsDataSet {
public:
    explicit TAdsQuery(TAdsConnection* connection = nullptr);
    ~TAdsQuery() override;

    void SetSQL(const QString& sql);
    QString SQL() const { return m_sql; }
    int ExecSQL(); // rows affected
    int RowsAffected() const { return m_rowsAffected; }
    // Open (and Refresh) may return once the rows of a query that only reads are counted,
    // reading them on a thread of their own in the same read of the database; a row asked for
    // waits until it is in. Meanwhile nothing else may use the connection: only for a
    // connection the query has to itself. Statements whose rows may change from one reading
    // to the next (random values, the clock) are read at once as before.
    void SetReadInBackground(bool on) { m_readInBackground = on; }

protected:
    QVector<TAdsFieldDef> DoOpen() override;
    void DoClose() override;
    int DoRowCount() const override { return m_rows ? m_rows->Count() : 0; }
    TAdsStoredRow DoStoredRow(int row) override { return m_rows->Row(row); }
    int DoLocate(int field, const QVariant& value) override;
    int DoRefresh(int row) override;

private:
    // Counts the rows and starts reading them; nothing when the statement cannot be counted
    // apart from its rows, so that it is read at once.
    std::optional<QVector<TAdsFieldDef>> OpenCounted(const TTranslatedSql& translated);

    QString m_sql;
    int m_rowsAffected = 0;
    bool m_readInBackground = false;
    std::unique_ptr<TAdsQueryRows> m_rows;
};

} // namespace qn
