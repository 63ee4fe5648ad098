#pragma once

#include "transport/fieldtype.h"
#include "transport/recordstream.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QVariantMap>

namespace qn::test {

// The field definitions of "Struct" lines: "name","type","size" each.
inline QList<TFieldDef> ReadStructLines(const QByteArray& lines)
{
    QList<TFieldDef> fields;
    static const QRegularExpression kLine(QStringLiteral(R"re(^"((?:[^"]|"")*)","(\d+)","(\d+)"$)re"));
    for (const QByteArray& line : lines.split('\n')) {
        const QString text = QString::fromLatin1(line).trimmed();
        if (text.isEmpty())
            continue;
        const QRegularExpressionMatch match = kLine.match(text);
        if (!match.hasMatch())
            return {};
        fields.append({match.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\"")),
                       static_cast<TFieldType>(match.captured(2).toInt()), static_cast<quint16>(match.captured(3).toInt())});
    }
    return fields;
}

// The rows of a record stream read against its "Struct" lines, by field name.
inline QList<QVariantMap> DecodeRows(const QByteArray& dataSet, const QByteArray& structLines)
{
    struct Sink : TRecordSink {
        void AppendRecord(TRecordVersions&& record) override { records.push_back(std::move(record)); }
        std::vector<TRecordVersions> records;
    } sink;
    const QList<TFieldDef> fields = ReadStructLines(structLines);
    ReadRecordStream(dataSet, fields, sink);
    QList<QVariantMap> rows;
    for (const TRecordVersions& record : sink.records) {
        QVariantMap row;
        for (qsizetype i = 0; i < fields.size() && i < record.front().values.size(); ++i)
            row.insert(fields.at(i).name, record.front().values.at(i));
        rows.append(row);
    }
    return rows;
}

} // namespace qn::test
