#pragma once

#include "datagate/engine/adsdataset.h"
#include "datagate/engine/adsrowstore.h"

namespace qn {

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

protected:
    QVector<TAdsFieldDef> DoOpen() override;
    void DoClose() override;
    int DoRowCount() const override { return m_rows.Count(); }
    TAdsStoredRow DoStoredRow(int row) override { return m_rows.Row(row); }
    int DoLocate(int field, const QVariant& value) override;
    int DoRefresh(int row) override;

private:
    QString m_sql;
    int m_rowsAffected = 0;
    TAdsRowStore m_rows;
};

} // namespace qn
