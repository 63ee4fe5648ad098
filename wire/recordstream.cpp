#include "wire/recordstream.h"

#include "foundation/text/datetime.h"
#include "wire/filererror.h"
#include "wire/xreader.h"
#include "wire/xwriter.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace qn {

namespace {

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
    writer.WriteBoolean(null);
    if (null)
        return;
    switch (StreamValueKindOf(type)) {
    case TStreamValueKind::Integer: // as an integer, never through a double
        writer.WriteInteger(value.toLongLong());
        break;
    case TStreamValueKind::Boolean:
        writer.WriteBoolean(value.toBool());
        break;
    case TStreamValueKind::Float:
        writer.WriteFloat(value.toDouble());
        break;
    case TStreamValueKind::Amount:
        writer.WriteFloat(static_cast<long double>(value.toLongLong()) / kCurrencyScale);
        break;
    case TStreamValueKind::Text:
        if (IsBinaryFieldType(type) && As<QString>(value) == nullptr)
            writer.WriteAnsiString(value.toByteArray());
        else
            WriteText(writer, value);
        break;
    }
}

namespace {

bool IsTextValued(TFieldType type)
{
    return StreamValueKindOf(type) == TStreamValueKind::Text;
}

// A value that is not null and not text, handed to out as qint32, qint64, bool, double or
// (a date of 0.0) nullptr.
template <typename TOut> void ReadPlainValue(TXReader& reader, TFieldType type, TOut&& out)
{
    switch (type) {
    case ftLargeint:
        // Older writers sent these as floats; integers are taken as they are.
        if (reader.NextValue() == TValueTag::Extended)
            out(ToInt64(reader.ReadFloat()));
        else
            out(reader.ReadInt64());
        return;
    case ftBoolean:
        out(reader.ReadBoolean());
        return;
    case ftFloat:
        out(static_cast<double>(reader.ReadFloat()));
        return;
    case ftTime:
        out(ReadDays(reader));
        return;
    case ftDate:
    case ftDateTime: {
        const double days = ReadDays(reader);
        if (days == 0.0)
            out(nullptr);
        else
            out(days);
        return;
    }
    case ftCurrency:
    case ftBCD:
        out(ToInt64(reader.ReadFloat() * kCurrencyScale));
        return;
    default: // small integer, integer, word, autoincrement
        out(reader.ReadInteger());
        return;
    }
}

struct TToVariant {
    QVariant& value;
    void operator()(qint32 number) const { value = number; }
    void operator()(qint64 number) const { value = QVariant::fromValue<qlonglong>(number); }
    void operator()(bool flag) const { value = flag; }
    void operator()(double number) const { value = number; }
    void operator()(std::nullptr_t) const { value = QVariant(); }
};

struct TToPacker {
    TRecordPacker& packer;
    void operator()(qint32 number) const { packer.AddInteger(number); }
    void operator()(qint64 number) const { packer.AddLargeint(number); }
    void operator()(bool flag) const { packer.AddBoolean(flag); }
    void operator()(double number) const { packer.AddFloat(number); }
    void operator()(std::nullptr_t) const { packer.AddNull(); }
};

QVariant TextValue(TXReader& reader, TFieldType type, TValueTag tag, QByteArrayView bytes)
{
    if (IsBinaryFieldType(type))
        return reader.AnsiBytes(tag, bytes);
    return TXReader::DecodeText(tag, bytes);
}

// A field's text or blob in the record before, kept while reading a stream: an equal value
// is kept whole in the block and shared by the records that repeat it, since message rows
// repeat their account, subject, folder and body texts from row to row.
struct TLastText {
    static constexpr qsizetype kMaxBytes = 4096; // longer values are rarely repeated
    // A field whose value changed this often in a row holds ids or names of its own per
    // record: it is no longer compared.
    static constexpr int kGiveUpAfter = 32;
    int changes = 0;
    bool valid = false;
    TValueTag tag = TValueTag::Null;
    std::string bytes;
    // The block the value is kept in (0: not kept yet) and its place there.
    quint64 block = 0;
    qint32 kept = -1;
};

// A field as the reader packs it, worked out once per stream.
struct TFieldPlan {
    explicit TFieldPlan(TFieldType fieldType)
        : type(fieldType), textValued(IsTextValued(fieldType)), binary(IsBinaryFieldType(fieldType))
    {
    }
    TFieldType type;
    bool textValued;
    bool binary;
};

// A text or blob entry that is not null, as the field type wants it.
void PackText(TXReader& reader, const TFieldPlan& field, TValueTag tag, QByteArrayView bytes, TRecordPacker& packer)
{
    if (static_cast<size_t>(bytes.size()) > TRecordPacker::kInlineBytes) {
        packer.AddKept(packer.Keep(TextValue(reader, field.type, tag, bytes)));
        return;
    }
    const bool ansi = tag == TValueTag::String || tag == TValueTag::LString;
    if (field.binary) {
        if (ansi)
            packer.AddBytes(bytes);
        else
            packer.Add(reader.AnsiBytes(tag, bytes));
    } else if (ansi) {
        packer.AddAnsiText(bytes);
    } else if (tag == TValueTag::WString) {
        packer.AddUtf16Text(bytes);
    } else {
        packer.Add(TXReader::DecodeText(tag, bytes)); // decoded now: malformed UTF-8 reads as empty
    }
}

// One field entry into the record being packed; returns its kind. last is the same field's
// entry in the record before.
TValueKind PackEntry(TXReader& reader, const TFieldPlan& field, TLastText& last, TRecordPacker& packer)
{
    if (reader.ReadBoolean()) {
        packer.AddNull();
        return TValueKind::Null;
    }
    if (!field.textValued) {
        ReadPlainValue(reader, field.type, TToPacker {packer});
        return packer.LastKind();
    }
    QByteArrayView bytes;
    const TValueTag tag = reader.ReadTextBytes(bytes);
    if (bytes.size() > TLastText::kMaxBytes || last.changes >= TLastText::kGiveUpAfter) {
        PackText(reader, field, tag, bytes, packer);
        return packer.LastKind();
    }
    if (last.valid && last.tag == tag && QByteArrayView(last.bytes) == bytes) {
        last.changes = 0;
        if (last.block != packer.BlockNumber()) {
            last.block = packer.BlockNumber();
            last.kept = packer.Keep(TextValue(reader, field.type, tag, bytes));
        }
        packer.AddKept(last.kept);
        return packer.LastKind();
    }
    ++last.changes;
    last.valid = true;
    last.tag = tag;
    last.bytes.assign(bytes.data(), static_cast<size_t>(bytes.size()));
    last.block = 0;
    PackText(reader, field, tag, bytes, packer);
    return packer.LastKind();
}

} // namespace

double ReadDays(TXReader& reader)
{
    const auto days = static_cast<double>(reader.ReadFloat());
    if (!IsValidDateTime(days))
        throw EReadError(QStringLiteral("TXReader.EReadError: SInvalidPropertyValue"));
    return days;
}

QVariant ReadFieldValue(TXReader& reader, TFieldType type)
{
    if (reader.ReadBoolean())
        return {};
    if (!IsTextValued(type)) {
        QVariant value;
        ReadPlainValue(reader, type, TToVariant {value});
        return value;
    }
    QByteArrayView bytes;
    const TValueTag tag = reader.ReadTextBytes(bytes);
    return TextValue(reader, type, tag, bytes);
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
    const qint64 size = stream->isSequential() ? -1 : stream->size() - stream->pos();
    if (size == 0)
        return;
    TXReader reader(stream);
    reader.ReadSignature();
    const auto reserve = [&sink](qint64 bytes, qint64 perRecord) {
        const qint64 estimate = bytes / perRecord;
        sink.ReserveRecords(static_cast<qsizetype>(estimate + estimate / 50));
    };
    // Without the sink's record size the first record's bytes stand for the others.
    bool reserved = size <= 0;
    if (recordSize > 0 && !reserved) {
        reserve(size, recordSize);
        reserved = true;
    }
    std::vector<TLastText> last(static_cast<size_t>(fields.size()));
    std::vector<TFieldPlan> plans;
    plans.reserve(static_cast<size_t>(fields.size()));
    for (const TFieldDef& field : fields)
        plans.emplace_back(field.type);
    const quint16* keptKinds = sink.KeptKinds();
    TRecordPacker packer;
    if (size > 0) // packed records take up to about twice their stream bytes
        packer.ExpectBytes(static_cast<size_t>(std::min<qint64>(size, TRecordPacker::kBlockBytes) * 2));
    reader.ReadListBegin();
    // Reused from record to record where the sink takes the values and leaves the list.
    TRecordVersions record;
    while (!reader.EndOfList()) {
        record.clear();
        const qint64 recordStart = reader.Remaining();
        reader.ReadListBegin();
        do {
            TRecordVersion& version = record.emplace_back();
            version.state = reader.ReadInteger();
            packer.BeginRecord();
            bool kindsKept = keptKinds != nullptr;
            for (size_t i = 0; i < plans.size(); ++i) {
                const TValueKind kind = PackEntry(reader, plans[i], last[i], packer);
                if (kindsKept)
                    kindsKept = (keptKinds[i] >> int(kind) & 1) != 0;
            }
            version.values = packer.EndRecord();
            version.kindsKept = kindsKept;
        } while (!reader.EndOfList());
        reader.ReadListEnd();
        if (!reserved) {
            reserve(recordStart, recordStart - reader.Remaining());
            reserved = true;
        }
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
    buffer.setData(QByteArray::fromRawData(bytes.data(), bytes.size()));
    buffer.open(QIODevice::ReadOnly);
    ReadRecordStream(&buffer, fields, sink, recordSize);
}

} // namespace qn
