/*
 * Writes field definitions as quoted CSV lines of name, type number and size, each ended by CR LF.
 * It reads such text back row by row through the CSV reader, with types and sizes kept inside
 * their ranges.
 */
#include "wire/fieldstructure.h"

#include "foundation/text/csvreader.h"
#include "foundation/text/numbertext.h"
#include "foundation/text/percentcodec.h"
#include "foundation/text/win1252.h"

namespace qn {

// One line per field, each written onto one text: a notification carries these lines with
// every call.
QByteArray WriteFieldStructure(const QList<TFieldDef>& fields)
{
    QByteArray text;
    // A size hint of 32 bytes per line; longer lines only cost a regrowth.
    text.reserve(fields.size() * 32);
    for (const TFieldDef& field : fields) {
        AppendQuotedCsvField(text, Win1252::encode(field.name));
        text += ',';
        AppendQuotedCsvNumber(text, field.type);
        text += ',';
        AppendQuotedCsvNumber(text, field.size);
        text += "\r\n";
    }
    return text;
}

QList<TFieldDef> ReadFieldStructure(QByteArrayView text)
{
    QList<TFieldDef> fields;
    if (text.isEmpty())
        return fields;
    TCSVReader reader(text.toByteArray(), ',');
    for (reader.First(); !reader.Eof(); reader.Next()) {
        // Empty rows carry no definition.
        if (reader.FieldCount() == 0)
            continue;
        // StrToIntDef's default makes a type or size it cannot read come out as 0.
        const int type = StrToIntDef(reader.GetField(1), 0);
        const int size = StrToIntDef(reader.GetField(2), 0);
        // Out of range is not cut down: type 30 or -1 becomes ftUnknown, and size 70000 becomes 0
        // rather than 70000 mod 65536.
        fields.append(TFieldDef {reader.GetField(0),
            type >= 0 && type <= kLastFieldType ? static_cast<TFieldType>(type) : ftUnknown,
            static_cast<quint16>(size >= 0 && size <= 0xFFFF ? size : 0)});
    }
    return fields;
}

} // namespace qn
