#pragma once

#include "wire/recordstream.h"

#include <vector>

namespace qn {

// A plain in-memory list of records that is both a source and a sink of a record stream,
// with the in-memory table's rules: a deleted record whose oldest version was inserted is
// never written (it never reached anyone), loading counts deleted records and raises the
// autoincrement counter to the highest value seen.
class TRecordRows : public TRecordSource, public TRecordSink {
public:
    explicit TRecordRows(QList<TFieldDef> fields = {});

    const QList<TFieldDef>& Fields() const { return m_fields; }
    std::vector<TRecordVersions>& Records() { return m_records; }
    const std::vector<TRecordVersions>& Records() const { return m_records; }
    // Appends a record of one version.
    void Append(QVariantList values, qint32 state = usUnmodified);

    qsizetype DeletedCount() const { return m_deletedCount; }
    qint64 AutoIncCounter() const { return m_autoIncCounter; }

    // Source: starts over at the first record.
    void Rewind() { m_next = 0; }
    bool NextRecord(TRecordVersions& record) override;

    void ReserveRecords(qsizetype estimate) override;
    void AppendRecord(TRecordVersions&& record) override;

private:
    QList<TFieldDef> m_fields;
    std::vector<qsizetype> m_autoIncFields;
    std::vector<TRecordVersions> m_records;
    size_t m_next = 0;
    qsizetype m_deletedCount = 0;
    qint64 m_autoIncCounter = 0;
};

} // namespace qn
