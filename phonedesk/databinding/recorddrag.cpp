/*
 * Turns selected rows into drag content. Each row is read through rowAt; its stored fields become
 * texts and its text field becomes the drag text. The texts are written as a record stream of
 * string fields. CollectDragRecords measures each row by writing it alone and subtracting the
 * empty stream's frame, and adds rows until the next would pass maxBytes. It then writes all rows
 * taken in one stream, fed record by record through TTextRowsSource.
 */
#include "phonedesk/databinding/recorddrag.h"

#include "phonedesk/databinding/rowrecord.h"
#include "wire/recordstream.h"

namespace qn {

namespace {

class TTextRowsSource : public TRecordSource {
public:
    // Holds a reference to rows, so the source must not outlive the list; WriteDragRecordSet uses
    // it only within its own call.
    explicit TTextRowsSource(const QList<QStringList>& rows) : m_rows(rows) {}
    bool NextRecord(TRecordVersions& record) override
    {
        if (m_next >= m_rows.size())
            return false;
        QVariantList values;
        // Each text is cut to kDragFieldSize characters to match the field's declared size.
        for (const QString& text : m_rows[m_next++])
            values.append(text.left(TRecordDragFields::kDragFieldSize));
        // Replaces whatever versions the record held with a single unmodified version.
        record.assign(1, TRecordVersion{usUnmodified, std::move(values)});
        return true;
    }

private:
    const QList<QStringList>& m_rows;
    qsizetype m_next = 0;
};

} // namespace

QByteArray WriteDragRecordSet(const QStringList& fieldNames, const QList<QStringList>& rows)
{
    QList<TFieldDef> fields;
    for (const QString& name : fieldNames)
        fields.append({name, ftString, quint16(TRecordDragFields::kDragFieldSize)});
    TTextRowsSource source(rows);
    return WriteRecordStream(fields, source);
}

TRecordDragContent CollectDragRecords(const QList<int>& rows,
                                      const std::function<std::shared_ptr<TRecordData>(int row)>& rowAt,
                                      const QList<TFieldDef>& sourceFields, const TRecordDragFields& dragFields,
                                      qsizetype maxBytes)
{
    TRecordDragContent content;
    QList<QStringList> taken;
    // The stream is its frame plus one part per record: each row is sized on its own.
    const qsizetype frame = WriteDragRecordSet(dragFields.storedFields, {}).size();
    qsizetype size = frame;
    for (const int row : rows) {
        const std::shared_ptr<TRecordData> data = rowAt(row);
        if (data == nullptr)
            continue;
        const TRowRecord record(sourceFields, *data);
        QStringList texts;
        for (const QString& name : dragFields.storedFields)
            texts.append(record.PlainText(name));
        // One row's bytes are the one-row stream minus the frame. For example, a 40-byte frame,
        // 30-byte rows and a maxBytes of 100 take two rows (40 + 30 + 30), and the third row ends
        // the loop.
        const qsizetype rowSize = WriteDragRecordSet(dragFields.storedFields, {texts}).size() - frame;
        // The loop breaks rather than skipping the row, so a later, shorter row is not taken, and
        // rowAt is not called for any row after the first that does not fit.
        if (size + rowSize > maxBytes)
            break;
        size += rowSize;
        taken.append(texts);
        // content.texts grows together with taken, so it holds one entry per row taken.
        content.texts.append(record.PlainText(dragFields.textField));
    }
    content.rows = int(taken.size());
    content.stream = WriteDragRecordSet(dragFields.storedFields, taken);
    return content;
}

} // namespace qn
