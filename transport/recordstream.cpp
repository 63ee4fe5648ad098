/*
 * Writes and reads record versions as a tagged value stream. The stream holds a signature, then an
 * outer list with one inner list per record. Each version in a record is its state integer
 * followed by a null flag and a value for every field definition. The field type decides how each
 * value is encoded, and the QByteArray overloads wrap the device versions in a QBuffer.
 */
#include "transport/recordstream.h"

#include "transport/filererror.h"
#include "transport/xreader.h"
#include "transport/xwriter.h"

#include <QBuffer>
#include <QIODevice>

#include <cmath>

namespace qn {

namespace {

// Currency and BCD values are held as integers scaled by 10000 and sent as floats, so 12345 is
// written as 1.2345.
constexpr long double kCurrencyScale = 10000.0L;

bool IsNull(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

template <typename T> const T* As(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<T>() ? static_cast<const T*>(value.constData()) : nullptr;
}

// A float that must become a 64-bit integer: refused when it does not fit.
qint64 ToInt64(long double value)
{
    const long double rounded = std::nearbyint(value); // half to even, as the class library rounds
    // The negated test also refuses NaN, since every comparison with NaN is false. The value 2^63
    // itself is out of range.
    if (!(rounded >= -9223372036854775808.0L && rounded < 9223372036854775808.0L))
        throw EReadError(QStringLiteral("TXReader.EReadError: SInvalidPropertyValue"));
    return static_cast<qint64>(rounded);
}

void WriteText(TXWriter& writer, const QVariant& value)
{
    if (const auto* text = As<QString>(value))
        writer.WriteString(*text);
    else if (const auto* bytes = As<QByteArray>(value))
        writer.WriteAnsiString(*bytes);
    else
        writer.WriteString(value.toString());
}

} // namespace

void WriteFieldValue(TXWriter& writer, TFieldType type, const QVariant& value)
{
    const bool null = IsNull(value);
    // Every value starts with a null flag, and a null value sends nothing after its flag.
    writer.WriteBoolean(null);
    if (null)
        return;
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: // as an integer, never through a double
        writer.WriteInteger(value.toLongLong());
        break;
    case ftBoolean:
        writer.WriteBoolean(value.toBool());
        break;
    case ftFloat:
    case ftDate:
    case ftTime:
    case ftDateTime:
        writer.WriteFloat(value.toDouble());
        break;
    case ftCurrency:
    case ftBCD:
        writer.WriteFloat(static_cast<long double>(value.toLongLong()) / kCurrencyScale);
        break;
    default:
        // Binary fields send bytes, except that a QString value is written as text.
        if (IsBinaryFieldType(type) && As<QString>(value) == nullptr)
            writer.WriteAnsiString(value.toByteArray());
        else
            WriteText(writer, value);
        break;
    }
}

QVariant ReadFieldValue(TXReader& reader, TFieldType type)
{
    if (reader.ReadBoolean())
        return {};
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return reader.ReadInteger();
    case ftLargeint: {
        // Older writers sent these as floats; integers are taken as they are.
        if (reader.NextValue() == TValueTag::Extended)
            return QVariant::fromValue<qlonglong>(ToInt64(reader.ReadFloat()));
        return QVariant::fromValue<qlonglong>(reader.ReadInt64());
    }
    case ftBoolean:
        return reader.ReadBoolean();
    case ftFloat:
    case ftTime:
        return static_cast<double>(reader.ReadFloat());
    case ftDate:
    case ftDateTime: {
        const double days = static_cast<double>(reader.ReadFloat());
        // A date or date-time of day 0 is read back as null.
        return days == 0.0 ? QVariant() : QVariant(days);
    }
    case ftCurrency:
    case ftBCD:
        // Read floats are scaled back and rounded, so 1.2345 becomes 12345. A value outside the
        // range of a 64-bit integer raises EReadError.
        return QVariant::fromValue<qlonglong>(ToInt64(reader.ReadFloat() * kCurrencyScale));
    default:
        if (IsBinaryFieldType(type))
            return reader.ReadAnsiString();
        return reader.ReadString();
    }
}

void WriteRecordStream(QIODevice* stream, const QList<TFieldDef>& fields, TRecordSource& source)
{
    TXWriter writer(stream);
    writer.WriteSignature();
    writer.WriteListBegin();
    TRecordVersions record;
    while (source.NextRecord(record)) {
        writer.WriteListBegin();
        for (const TRecordVersion& version : record) {
            writer.WriteInteger(version.state);
            for (qsizetype i = 0; i < fields.size(); ++i)
                WriteFieldValue(writer, fields[i].type, i < version.values.size() ? version.values[i] : QVariant());
        }
        writer.WriteListEnd();
    }
    writer.WriteListEnd();
    writer.FlushBuffer();
}

void ReadRecordStream(QIODevice* stream, const QList<TFieldDef>& fields, TRecordSink& sink, qsizetype recordSize)
{
    // A sequential device has no known size (-1), so it skips both the empty check and the
    // reservation.
    const qint64 size = stream->isSequential() ? -1 : stream->size() - stream->pos();
    // An empty input yields no records and does not even read the signature.
    if (size == 0)
        return;
    TXReader reader(stream);
    reader.ReadSignature();
    if (recordSize > 0 && size > 0) {
        // Reserves 2% above the estimate. For example, 1000 bytes at 10 bytes per record reserves
        // 100 + 2 = 102 records.
        const qsizetype estimate = size / recordSize;
        sink.ReserveRecords(estimate + estimate / 50);
    }
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        TRecordVersions record;
        reader.ReadListBegin();
        // Each record holds at least one version, and versions follow one another until the
        // record's list ends.
        do {
            TRecordVersion& version = record.emplace_back();
            version.state = reader.ReadInteger();
            version.values.reserve(fields.size());
            for (const TFieldDef& field : fields)
                version.values.append(ReadFieldValue(reader, field.type));
        } while (!reader.EndOfList());
        reader.ReadListEnd();
        sink.AppendRecord(std::move(record));
    }
    reader.ReadListEnd();
}

QByteArray WriteRecordStream(const QList<TFieldDef>& fields, TRecordSource& source)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteRecordStream(&buffer, fields, source);
    return buffer.data();
}

void ReadRecordStream(QByteArrayView bytes, const QList<TFieldDef>& fields, TRecordSink& sink, qsizetype recordSize)
{
    QBuffer buffer;
    // The buffer reads the caller's bytes in place without copying them, so those bytes must stay
    // alive until the read returns.
    buffer.setData(QByteArray::fromRawData(bytes.data(), bytes.size()));
    buffer.open(QIODevice::ReadOnly);
    ReadRecordStream(&buffer, fields, sink, recordSize);
}

} // namespace qn
