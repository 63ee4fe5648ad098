/*
 * Turns the current row of a data set into one record of a record stream. StreamValue converts a
 * field to the form its entry type's stream kind wants. TRecordRowWriter pairs structure entries
 * with fields. Each Write reads the row's stored values into m_values once, then tries
 * WriteStoredValue for each entry. It falls back to WriteFieldValue with StreamValue when a
 * conversion is needed or no stored row is available. Entries without a field are written as null.
 */
#include "datagate/services/recordrowwriter.h"

#include "datagate/engine/adsdataset.h"
#include "foundation/text/win1252.h"
#include "wire/recordstream.h"
#include "wire/utf8form.h"
#include "wire/xwriter.h"

#include <algorithm>
#include <cmath>

namespace qn {
namespace {

constexpr double kCurrencyScale = 10000.0;

using TKind = TAdsStoredValue::TKind;

// A stored value written as StreamValue of its field would give it; false when it needs the
// field's conversion.
bool WriteStoredValue(TXWriter& writer, TFieldType type, TAdsFieldType fieldType, const TAdsStoredValue& value)
{
    // A null is the flag true alone. Every other value is the flag false followed by the value.
    if (value.kind == TKind::Null) {
        writer.WriteBoolean(true);
        return true;
    }
    const bool number = value.kind == TKind::Integer || value.kind == TKind::Float;
    switch (StreamValueKindOf(type)) {
    case TStreamValueKind::Integer:
        if (!number)
            return false;
        writer.WriteBoolean(false);
        // A stored float in an integer entry is rounded half away from zero: 7.5 and 7.6 both give
        // 8.
        writer.WriteInteger(value.kind == TKind::Integer ? value.integer : qint64(std::llround(value.real)));
        return true;
    case TStreamValueKind::Boolean:
        // Only stored integers become booleans, and any nonzero value is true: 2 gives true.
        if (value.kind != TKind::Integer)
            return false;
        writer.WriteBoolean(false);
        writer.WriteBoolean(value.integer != 0);
        return true;
    case TStreamValueKind::Float:
        if (!number)
            return false;
        writer.WriteBoolean(false);
        writer.WriteFloat(value.kind == TKind::Integer ? double(value.integer) : value.real);
        return true;
    // Amounts always go through the field, where StreamValue scales them.
    case TStreamValueKind::Amount:
        return false;
    case TStreamValueKind::Text:
        break;
    }
    const bool binary = IsBinaryFieldType(type);
    // A blob stored in a binary entry goes out as its bytes unchanged.
    if (binary && value.kind == TKind::Blob) { // bytes go out as ANSI text
        writer.WriteBoolean(false);
        writer.WriteAnsiString(value.bytes);
        return true;
    }
    // Otherwise the field's text: only what it stores, not its formatted booleans, dates or floats.
    if (value.kind == TKind::Float || fieldType == TAdsFieldType::Boolean || IsDateLike(fieldType))
        return false;
    if (binary) {
        // A text for bytes becomes its Windows-1252 bytes: the same bytes for plain ASCII.
        if (value.kind != TKind::Text || !IsAscii(value.bytes))
            return false;
        writer.WriteBoolean(false);
        writer.WriteAnsiString(value.bytes);
        return true;
    }
    writer.WriteBoolean(false);
    // An integer in a text entry becomes its decimal digits: 42 gives "42".
    if (value.kind == TKind::Integer)
        writer.WriteAnsiString(QByteArray::number(value.integer));
    else if (value.kind == TKind::Blob) // bytes read as Windows-1252
        writer.WriteAnsiString(value.bytes);
    else
        writer.WriteUtf8(value.bytes);
    return true;
}

} // namespace

QVariant StreamValue(const TAdsField& field, qint32 type)
{
    if (field.IsNull())
        return QVariant();
    switch (StreamValueKindOf(static_cast<TFieldType>(type))) {
    case TStreamValueKind::Integer:
        return QVariant::fromValue<qlonglong>(field.AsInteger());
    case TStreamValueKind::Boolean:
        return field.AsBoolean();
    case TStreamValueKind::Float:
        return field.AsFloat();
    case TStreamValueKind::Amount:
        // The amount goes out as an integer scaled by 10000: 19.99 gives 199900, 0.00005 rounds to
        // 1.
        return QVariant::fromValue<qlonglong>(std::llround(field.AsCurrency() * kCurrencyScale));
    case TStreamValueKind::Text:
        break;
    }
    if (IsBinaryFieldType(static_cast<TFieldType>(type))) {
        const QVariant value = field.Value();
        // A stored byte array passes unchanged; any other value becomes the Windows-1252 bytes of
        // its text.
        return value.typeId() == QMetaType::QByteArray ? value : QVariant(Win1252::encode(field.AsString()));
    }
    return field.AsString();
}

TRecordRowWriter::TRecordRowWriter(const TStructList& structure, const std::vector<TAdsField*>& fields,
                                   TAdsDataSet& dataSet)
    : m_dataSet(dataSet)
{
    // fields must have an entry for every structure entry, since at() is called for each index.
    // m_columns ends at the highest field index plus one, so fields 0 and 4 mean five stored
    // values are read per row.
    for (qsizetype i = 0; i < structure.size(); ++i) {
        const TAdsField* field = fields.at(size_t(i));
        m_entries.push_back({static_cast<TFieldType>(structure.at(i).FieldType), field});
        if (field)
            m_columns = qMax(m_columns, field->Index() + 1);
    }
    m_values.resize(size_t(m_columns));
}

// Several entries can name the same field (the test asks each field as every type), so indexes are
// added once and sorted ascending.
QVector<int> TRecordRowWriter::FieldsWritten() const
{
    QVector<int> fields;
    for (const TEntry& entry : m_entries) {
        if (entry.field && !fields.contains(entry.field->Index()))
            fields.append(entry.field->Index());
    }
    std::sort(fields.begin(), fields.end());
    return fields;
}

void TRecordRowWriter::Write(TXWriter& writer)
{
    writer.WriteListBegin();
    writer.WriteInteger(usUnmodified);
    // An empty stored row sends every entry through its field. Otherwise the values are taken in
    // order, so m_values[i] belongs to field index i.
    TAdsStoredRow row = m_dataSet.StoredRow();
    const bool stored = !row.IsEmpty();
    if (stored) {
        for (TAdsStoredValue& value : m_values)
            value = row.Next();
    }
    for (const TEntry& entry : m_entries) {
        if (!entry.field) {
            WriteFieldValue(writer, entry.type, QVariant());
        } else if (!stored
                   || !WriteStoredValue(writer, entry.type, entry.field->DataType(), m_values[size_t(entry.field->Index())])) {
            WriteFieldValue(writer, entry.type, StreamValue(*entry.field, entry.type));
        }
    }
    writer.WriteListEnd();
}

} // namespace qn
