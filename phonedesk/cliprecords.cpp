/*
 * Turns a list of TClipRecord into the stream of a two-field virtual data set and back again.
 */
#include "phonedesk/cliprecords.h"

#include "dataset/virtualdataset.h"
#include "foundation/base/exception.h"

#include <QBuffer>

namespace qn {

namespace {

const QString kMsgFrom = QStringLiteral("MSGFROM");
const QString kAName = QStringLiteral("ANAME");

// Writing and reading build the same field layout, so a stream written here has the fields the
// reader looks for.
std::unique_ptr<TVirtualDataset> OpenRecordSet()
{
    auto records = std::make_unique<TVirtualDataset>();
    records->SetFieldDefs({{kMsgFrom, ftString, 255}, {kAName, ftString, 255}});
    records->Open();
    return records;
}

} // namespace

QByteArray WriteClipRecords(const QList<TClipRecord>& records)
{
    auto set = OpenRecordSet();
    for (const TClipRecord& record : records)
        set->AppendRecord({record.msgFrom.left(255), record.aName.left(255)});
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    set->SaveToStream(&buffer);
    return buffer.data();
}

std::optional<QList<TClipRecord>> ReadClipRecords(QByteArrayView stream)
{
    QByteArray bytes = stream.toByteArray();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    auto set = OpenRecordSet();
    try {
        set->LoadFromStream(&buffer);
    } catch (const Exception&) {
        return std::nullopt;
    }
    QList<TClipRecord> records;
    for (set->First(); !set->Eof(); set->Next())
        records.append({set->FieldByName(kMsgFrom).AsString(), set->FieldByName(kAName).AsString()});
    return records;
}

} // namespace qn
