#include "phonedesk/databinding/recorddrag.h"

#include "phonedesk/databinding/rowrecord.h"
#include "wire/recordstream.h"

namespace qn {

namespace {

class TListSource : public TRecordSource {
public:
    explicit TListSource(const QList<QVariantList>& rows) : m_rows(rows) {}
    bool NextRecord(TRecordVersions& record) override
    {
        if (m_next >= m_rows.size())
            return false;
        record.assign(1, TRecordVersion{usUnmodified, m_rows[m_next++]});
        return true;
    }

private:
    const QList<QVariantList>& m_rows;
    qsizetype m_next = 0;
};

QByteArray StreamOf(const QList<TFieldDef>& fields, const QList<QVariantList>& rows)
{
    TListSource source(rows);
    return WriteRecordStream(fields, source);
}

} // namespace

TRecordDragContent CollectDragRecords(const QList<int>& rows,
                                      const std::function<std::shared_ptr<TRecordData>(int row)>& rowAt,
                                      const QList<TFieldDef>& sourceFields, const TRecordDragFields& dragFields,
                                      qsizetype maxBytes)
{
    QList<TFieldDef> fields;
    for (const QString& name : dragFields.storedFields)
        fields.append({name, ftString, quint16(TRecordDragFields::kDragFieldSize)});
    TRecordDragContent content;
    QList<QVariantList> taken;
    // The stream is its frame plus one part per record: each row is sized on its own.
    const qsizetype frame = StreamOf(fields, {}).size();
    qsizetype size = frame;
    for (const int row : rows) {
        const std::shared_ptr<TRecordData> data = rowAt(row);
        if (data == nullptr)
            continue;
        const TRowRecord record(sourceFields, *data);
        QVariantList values;
        for (const QString& name : dragFields.storedFields)
            values.append(record.PlainText(name).left(TRecordDragFields::kDragFieldSize));
        const qsizetype rowSize = StreamOf(fields, {values}).size() - frame;
        if (size + rowSize > maxBytes)
            break;
        size += rowSize;
        taken.append(values);
        content.texts.append(record.PlainText(dragFields.textField));
    }
    content.rows = int(taken.size());
    content.stream = StreamOf(fields, taken);
    return content;
}

} // namespace qn
