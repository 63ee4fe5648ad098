/*
 * Keeps records in a vector and serves them both as a record source and as a sink. The constructor
 * notes the autoincrement field positions once, and AppendRecord uses them while loading.
 * NextRecord walks a cursor that Rewind resets to the first record.
 */
#include "wire/recordrows.h"

namespace qn {

TRecordRows::TRecordRows(QList<TFieldDef> fields)
    : m_fields(std::move(fields))
{
    // Noting the positions here means each loaded version looks only at autoincrement fields.
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].type == ftAutoInc)
            m_autoIncFields.push_back(i);
    }
}

void TRecordRows::Append(QVariantList values, qint32 state)
{
    TRecordVersions record(1);
    record.front().state = state;
    record.front().values = std::move(values);
    m_records.push_back(std::move(record));
}

bool TRecordRows::NextRecord(TRecordVersions& record)
{
    while (m_next < m_records.size()) {
        const TRecordVersions& candidate = m_records[m_next++];
        if (candidate.empty())
            continue;
        // A record of one version is never skipped here, since its front and back are the same
        // version and cannot hold both states.
        if (candidate.front().state == usDeleted && candidate.back().state == usInserted)
            continue;
        record = candidate;
        return true;
    }
    return false;
}

void TRecordRows::ReserveRecords(qsizetype estimate)
{
    m_records.reserve(m_records.size() + static_cast<size_t>(estimate));
}

void TRecordRows::AppendRecord(TRecordVersions&& record)
{
    // Only the newest version decides whether the record counts as deleted.
    if (!record.empty() && record.front().state == usDeleted)
        ++m_deletedCount;
    for (const TRecordVersion& version : record) {
        for (const qsizetype i : m_autoIncFields) {
            // Missing or null values are passed over, and the counter only grows: values 5 then 3
            // leave it at 5.
            if (i < version.values.size() && version.values[i].isValid())
                m_autoIncCounter = qMax(m_autoIncCounter, version.values[i].toLongLong());
        }
    }
    m_records.push_back(std::move(record));
}

} // namespace qn
