/*
 * Converts journal clip records to and from the binary record stream of an in-memory dataset with
 * two string fields, MSGFROM and ANAME. Writing turns each record into a row of two strings and
 * passes the rows to WriteDragRecordSet with the stored field names. Reading loads the stream into
 * a freshly opened dataset of the same shape and walks it from first to last.
 */
#include "phonedesk/journal/cliprecords.h"

#include "dataset/virtualdataset.h"
#include "foundation/base/exception.h"

#include <QBuffer>

namespace qn {

namespace {

const QString kMsgFrom = QStringLiteral("MSGFROM");
const QString kAName = QStringLiteral("ANAME");

// The field definitions are set before Open, so LoadFromStream fills a dataset that already has
// this shape.
std::unique_ptr<TVirtualDataset> OpenRecordSet()
{
    auto records = std::make_unique<TVirtualDataset>();
    records->SetFieldDefs({{kMsgFrom, ftString, TRecordDragFields::kDragFieldSize},
                           {kAName, ftString, TRecordDragFields::kDragFieldSize}});
    records->Open();
    return records;
}

} // namespace

TRecordDragFields ClipRecordDragFields()
{
    // The stored fields are in the order MSGFROM, ANAME, which matches the order of each row in
    // WriteClipRecords.
    return {{kMsgFrom, kAName}, kMsgFrom};
}

QByteArray WriteClipRecords(const QList<TClipRecord>& records)
{
    QList<QStringList> rows;
    for (const TClipRecord& record : records)
        rows.append({record.msgFrom, record.aName});
    return WriteDragRecordSet(ClipRecordDragFields().storedFields, rows);
}

std::optional<QList<TClipRecord>> ReadClipRecords(QByteArrayView stream)
{
    // QBuffer needs a QByteArray to point at, so the view is copied into bytes, which outlives the
    // reading.
    QByteArray bytes = stream.toByteArray();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    auto set = OpenRecordSet();
    try {
        // A stream that cannot be loaded throws, and the exception becomes nullopt.
        set->LoadFromStream(&buffer);
    } catch (const Exception&) {
        return std::nullopt;
    }
    QList<TClipRecord> records;
    // Fields are read by name, and a dataset with no rows gives an empty list rather than none.
    for (set->First(); !set->Eof(); set->Next())
        records.append({set->FieldByName(kMsgFrom).AsString(), set->FieldByName(kAName).AsString()});
    return records;
}

} // namespace qn
