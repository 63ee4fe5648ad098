/*
 * Builds the message rows from a record stream. The constructor indexes field names in upper case,
 * then reads the stream through a sink that keeps the front version of each record that is not
 * deleted, up to the limit. It then stable-sorts the kept rows by DATE. If reading throws, the
 * rows read so far stay and Complete turns false. Text, Number and Integer all go through Value,
 * which returns an empty QVariant for a row out of range or an unknown field.
 */
#include "callpopup/messagerows.h"

#include "foundation/text/win1252.h"
#include "wire/recordstream.h"

#include <QLoggingCategory>

#include <algorithm>

namespace qn {

namespace {

Q_LOGGING_CATEGORY(lcRows, "qn.callpopup.rows")

class TRowKeeper : public TRecordSink {
public:
    TRowKeeper(std::vector<QVariantList>& rows, int limit) : m_rows(rows), m_limit(limit) {}
    void AppendRecord(TRecordVersions&& record) override
    {
        // A deleted front version skips the whole record. Once the limit is reached, later records
        // are ignored: with limit 100 and 150 records, the first 100 read stay, and only then are
        // they sorted.
        if (record.empty() || record.front().state == usDeleted || int(m_rows.size()) >= m_limit)
            return;
        m_rows.push_back(std::move(record.front().values));
    }

private:
    std::vector<QVariantList>& m_rows;
    int m_limit;
};

} // namespace

TMessageRows::TMessageRows(QList<TFieldDef> fields, QByteArrayView stream, int loadLimit)
{
    for (int i = 0; i < fields.size(); ++i)
        m_index.insert(fields.at(i).name.toUpper(), i);
    TRowKeeper keeper(m_rows, loadLimit);
    try {
        ReadRecordStream(stream, fields, keeper);
    } catch (const std::exception& e) {
        m_complete = false;
        qCInfo(lcRows) << "message rows broken off after" << m_rows.size() << "rows:" << e.what();
    }
    // Without a DATE field, date is -1 and the comparator is always false, so the rows keep the
    // order they were read in.
    std::stable_sort(m_rows.begin(), m_rows.end(), [date = m_index.value(QStringLiteral("DATE"), -1)](
                                                       const QVariantList& a, const QVariantList& b) {
        return date >= 0 && a.value(date).toDouble() < b.value(date).toDouble();
    });
}

QVariant TMessageRows::Value(int row, const QString& field) const
{
    const int column = m_index.value(field.toUpper(), -1);
    if (row < 0 || row >= Count() || column < 0)
        return {};
    return m_rows[size_t(row)].value(column);
}

QString TMessageRows::Text(int row, const QString& field) const
{
    const QVariant value = Value(row, field);
    // Byte-array values are decoded as Windows-1252; any other type uses QVariant's own conversion
    // to text.
    if (value.typeId() == QMetaType::QByteArray)
        return Win1252::decode(value.toByteArray());
    return value.toString();
}

double TMessageRows::Number(int row, const QString& field) const
{
    return Value(row, field).toDouble();
}

qint32 TMessageRows::Integer(int row, const QString& field) const
{
    return Value(row, field).toInt();
}

} // namespace qn
