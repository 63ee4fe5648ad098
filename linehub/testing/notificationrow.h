/*
 * Decodes a record stream into one QVariantMap per record, keyed by the field names read from its
 * structure lines.
 */
#pragma once

#include "wire/fieldstructure.h"
#include "wire/fieldtype.h"
#include "wire/recordstream.h"

#include <QByteArray>
#include <QList>
#include <QVariantMap>

namespace qn::test {

// The rows of a record stream read against its "Struct" lines, by field name.
inline QList<QVariantMap> DecodeRows(const QByteArray& dataSet, const QByteArray& structLines)
{
    // Collects every record that ReadRecordStream delivers, in order.
    struct Sink : TRecordSink {
        void AppendRecord(TRecordVersions&& record) override { records.push_back(std::move(record)); }
        std::vector<TRecordVersions> records;
    } sink;
    const QList<TFieldDef> fields = ReadFieldStructure(structLines);
    ReadRecordStream(dataSet, fields, sink);
    QList<QVariantMap> rows;
    for (const TRecordVersions& record : sink.records) {
        QVariantMap row;
        // Only the first version of each record is read, and only as many values as both the field
        // list and the record hold.
        for (qsizetype i = 0; i < fields.size() && i < record.front().values.size(); ++i)
            row.insert(fields.at(i).name, record.front().values.at(i));
        rows.append(row);
    }
    return rows;
}

} // namespace qn::test
