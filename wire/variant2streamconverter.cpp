/*
 * Turns variants into a flat little-endian byte stream and back. The constructor chosen sets the
 * direction: a writing converter appends to a caller's QByteArray, and a reading one walks a
 * QByteArrayView with a cursor. WriteVariant emits a 32-bit type number, then nothing, a
 * length-prefixed Windows-1252 text, or, for arrays, a one-dimension header followed by raw bytes
 * or nested values. ReadVariant mirrors this and sends each scalar type to a text parser. Every
 * read passes through Need, so no count can run past the source, and a value counter and a depth
 * counter bound the work of one converter.
 */
#include "wire/variant2streamconverter.h"

#include "foundation/text/dateparse.h"
#include "foundation/text/econverterror.h"
#include "foundation/base/exception.h"
#include "foundation/text/numbertext.h"
#include "foundation/text/win1252.h"
#include "wire/filererror.h"
#include "wire/littleendian.h"

#include <limits>

namespace qn {

namespace {

// True for the integer types that FromText parses as a 64-bit number and then range-checks;
// varInt64 gets no narrower check because InRange lets it through its default branch.
bool IsIntegerType(std::uint16_t type)
{
    switch (type) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return true;
    default:
        return false;
    }
}

// Checks whether a parsed 64-bit value fits the width and sign of the target type: 300 as varByte
// fails (above 255), while -1 as varSmallint passes. Types not listed, such as varInt64, accept
// any value.
bool InRange(std::uint16_t type, qint64 value)
{
    switch (type) {
    case varSmallint:
        return value >= std::numeric_limits<qint16>::min() && value <= std::numeric_limits<qint16>::max();
    case varInteger:
        return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
    case varShortInt:
        return value >= -128 && value <= 127;
    case varByte:
        return value >= 0 && value <= 255;
    case varWord:
        return value >= 0 && value <= 65535;
    case varLongWord:
        return value >= 0 && value <= std::numeric_limits<quint32>::max();
    default:
        return true;
    }
}

[[noreturn]] void InvalidConversion()
{
    throw EConvertError(QStringLiteral("Invalid variant type conversion"));
}

// A value read as text and turned into its type, as the class library converts texts.
TVariant FromText(std::uint16_t type, const QString& text)
{
    // Parsing wide first means a text such as "70000" reaches InRange and is refused for varWord
    // instead of wrapping.
    if (IsIntegerType(type)) {
        qint64 value = 0;
        if (!TryStrToInt64(text, value) || !InRange(type, value))
            InvalidConversion();
        return TVariant::Integer(static_cast<TVarType>(type), value);
    }
    switch (type) {
    case varString:
        return TVariant(text);
    case varOleStr:
        return TVariant::WideText(text);
    // Accepts True or False in any letter case, otherwise any number text, where zero gives false
    // and any other number true: "0" is false and "2" is true.
    case varBoolean: {
        if (text.compare(u"True", Qt::CaseInsensitive) == 0)
            return TVariant(true);
        if (text.compare(u"False", Qt::CaseInsensitive) == 0)
            return TVariant(false);
        double number = 0;
        if (!TryStrToFloat(text, number))
            InvalidConversion();
        return TVariant(number != 0);
    }
    // Any other type number, including ones this side does not know, is refused with EConvertError
    // instead of being kept as text.
    default:
        InvalidConversion();
    }
}

} // namespace

TVariant2StreamConverter::TVariant2StreamConverter(QByteArray* target)
    : m_target(target)
{
}

TVariant2StreamConverter::TVariant2StreamConverter(QByteArrayView source)
    : m_source(source)
{
}

void TVariant2StreamConverter::WriteInt32(qint32 value)
{
    AppendInt32LE(*m_target, value);
}

// The count written is of encoded Windows-1252 bytes, not of QString characters, which is what
// ReadText slices by.
void TVariant2StreamConverter::WriteText(const QString& text)
{
    const QByteArray ansi = Win1252::encode(text);
    WriteInt32(static_cast<qint32>(ansi.size()));
    m_target->append(ansi);
}

void TVariant2StreamConverter::WriteVariant(const TVariant& value)
{
    const std::uint16_t type = value.VarType();
    if (value.IsArray()) {
        // The type number goes out first, so a refused array leaves it behind.
        WriteInt32(type);
        // Byte arrays carry their payload as raw bytes; arrays of any other element type write
        // each element as a full variant with its own type number.
        if (value.ElementType() == varByte)
            WriteVariantByteArray(value);
        else
            WriteVariantArray(value);
        return;
    }
    WriteInt32(type);
    switch (type) {
    // Empty and null carry no payload after the type number, and ReadVariant returns for them
    // without reading a text.
    case varEmpty:
    case varNull:
        break;
    default: // numbers and dates take their German text, everything else its text form
        WriteText(value.ToString());
        break;
    }
}

void TVariant2StreamConverter::WriteVariantArray(const TVariant& value)
{
    if (value.DimensionCount() != 1)
        throw Exception(QStringLiteral("WriteVariantArray writes arrays of one dimension only."));
    // The dimension count, 1 here, is what ReadBounds checks before it trusts the bounds that
    // follow.
    WriteInt32(1);
    WriteInt32(value.LowBound());
    // The high bound is inclusive: bounds 0 and 2 describe three elements, as ReadBounds computes
    // 2 - 0 + 1.
    WriteInt32(value.HighBound());
    for (const TVariant& element : value.Elements())
        WriteVariant(element);
}

void TVariant2StreamConverter::WriteVariantByteArray(const TVariant& value)
{
    if (value.DimensionCount() != 1)
        throw Exception(QStringLiteral("WriteVariantByteArray writes arrays of one dimension only."));
    WriteInt32(1);
    WriteInt32(value.LowBound());
    WriteInt32(value.HighBound());
    // No per-element type follows the header, so the byte count must equal HighBound - LowBound +
    // 1 for ReadVariantByteArray to stay aligned with the next value.
    m_target->append(value.Bytes());
}

void TVariant2StreamConverter::Need(qint64 count) const
{
    // Subtracts from the size instead of adding to the position, so a huge count cannot overflow
    // the sum; negative counts from a corrupt length are refused as well.
    if (count < 0 || count > m_source.size() - m_position)
        throw EReadError(QStringLiteral("Stream read error"));
}

qint32 TVariant2StreamConverter::ReadInt32()
{
    Need(4);
    const qint32 value = Int32LE(m_source.data() + m_position);
    m_position += 4;
    return value;
}

QString TVariant2StreamConverter::ReadText()
{
    const qint32 length = ReadInt32();
    // The length is signed; a negative one is refused here before sliced is reached.
    Need(length);
    const QString text = Win1252::decode(m_source.sliced(m_position, length));
    m_position += length;
    return text;
}

TVariant TVariant2StreamConverter::ReadVariant()
{
    return ReadVariant(0);
}

TVariant TVariant2StreamConverter::ReadVariant(int depth)
{
    // Incremented before the type is read, so every element of every nested array counts, and the
    // count keeps growing across all ReadVariant calls on this converter.
    if (++m_valuesRead > kMaxValues)
        throw Exception(QStringLiteral("Variant arrays hold too many values"));
    const auto type = static_cast<std::uint16_t>(ReadInt32());
    // varArray is a flag over the element type; masked with varTypeMask, it tells byte arrays,
    // read as one raw block, from arrays of full values.
    if ((type & varArray) != 0) {
        if ((type & varTypeMask) == varByte)
            return ReadVariantByteArray();
        return ReadVariantArray(type, depth);
    }
    switch (type) {
    case varEmpty:
        return {};
    case varNull:
        return TVariant::Null();
    case varSingle:
    case varDouble:
    case varCurrency: // single and currency come back as doubles
        return TVariant(StrToFloat(ReadText()));
    case varDate:
        return TVariant::Date(StrToDateTime(ReadText()));
    default:
        // Integers, strings, booleans and unknown types all go through FromText, which raises on
        // anything it cannot turn into the type.
        return FromText(type, ReadText());
    }
}

qint64 TVariant2StreamConverter::ReadBounds(const char* dimensionError, qint32& lowBound)
{
    if (ReadInt32() != 1)
        throw Exception(QString::fromLatin1(dimensionError));
    lowBound = ReadInt32();
    const qint32 highBound = ReadInt32();
    // Computed in 64 bits so extreme bounds cannot overflow: low 5, high 4 gives 0 elements; low
    // 5, high 3 gives -1 and is refused; the widest 32-bit bounds give 2^32, which Need later
    // refuses for lack of bytes.
    const qint64 count = static_cast<qint64>(highBound) - lowBound + 1;
    if (count < 0)
        throw EReadError(QStringLiteral("Stream read error"));
    return count;
}

TVariant TVariant2StreamConverter::ReadVariantArray(std::uint16_t type)
{
    return ReadVariantArray(type, 0);
}

TVariant TVariant2StreamConverter::ReadVariantArray(std::uint16_t type, int depth)
{
    Q_UNUSED(type); // every element carries its own type
    // Depth grows by one per nested array, so arrays inside arrays stop at kMaxNesting instead of
    // recursing without limit.
    if (depth >= kMaxNesting)
        throw Exception(QStringLiteral("Variant arrays nested too deeply"));
    qint32 lowBound = 0;
    const qint64 count = ReadBounds("ReadVariantArray only supports one dimension.", lowBound);
    Need(4 * count); // every element holds at least its type number
    std::vector<TVariant> elements;
    // The reservation is bounded by the Need above: a count of one million needs at least four
    // million bytes left in the source.
    elements.reserve(static_cast<size_t>(count));
    for (qint64 i = 0; i < count; ++i)
        elements.push_back(ReadVariant(depth + 1));
    return TVariant::Array(std::move(elements), lowBound);
}

TVariant TVariant2StreamConverter::ReadVariantByteArray()
{
    qint32 lowBound = 0;
    const qint64 count = ReadBounds("ReadVariantByteArray only supports one dimension.", lowBound);
    Need(count);
    // The bytes are copied out of the view, so the variant stays valid after the source is gone.
    QByteArray bytes = m_source.sliced(m_position, count).toByteArray();
    m_position += count;
    return TVariant::ByteArray(std::move(bytes), lowBound);
}

} // namespace qn
