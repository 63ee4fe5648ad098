#include "wire/variant.h"

#include "foundation/text/dateformat.h"
#include "foundation/text/econverterror.h"
#include "foundation/base/exception.h"
#include "foundation/text/floatformat.h"
#include "foundation/text/numbertext.h"

namespace qn {

TVariant::TVariant(const QString& text)
    : m_type(varString)
    , m_text(text)
{
}

TVariant::TVariant(qint32 value)
    : m_type(varInteger)
    , m_integer(value)
{
}

TVariant::TVariant(qint64 value)
    : m_type(varInt64)
    , m_integer(value)
{
}

TVariant::TVariant(double value)
    : m_type(varDouble)
    , m_float(value)
{
}

// A boolean is stored as 1 or 0 in m_integer.
TVariant::TVariant(bool value)
    : m_type(varBoolean)
    , m_integer(value ? 1 : 0)
{
}

TVariant TVariant::Null()
{
    TVariant v;
    v.m_type = varNull;
    return v;
}

TVariant TVariant::WideText(const QString& text)
{
    // The text is stored by the string constructor; only the type changes.
    TVariant v(text);
    v.m_type = varOleStr;
    return v;
}

TVariant TVariant::Integer(TVarType type, qint64 value)
{
    TVariant v;
    v.m_type = type;
    v.m_integer = value;
    return v;
}

TVariant TVariant::Single(float value)
{
    // The float is widened and kept in m_float like a double.
    TVariant v(static_cast<double>(value));
    v.m_type = varSingle;
    return v;
}

TVariant TVariant::Date(double days)
{
    TVariant v(days);
    v.m_type = varDate;
    return v;
}

TVariant TVariant::Currency(qint64 fixedPoint)
{
    return Integer(varCurrency, fixedPoint);
}

TVariant TVariant::Array(std::vector<TVariant> elements, qint32 lowBound)
{
    TVariant v;
    // The type becomes 0x200C, so ElementType() gives varVariant.
    v.m_type = varArray | varVariant;
    v.m_elements = std::move(elements);
    v.m_lowBound = lowBound;
    v.m_dimensions = 1;
    return v;
}

TVariant TVariant::ByteArray(QByteArray bytes, qint32 lowBound)
{
    TVariant v;
    // The type becomes 0x2011; the bytes are kept in m_bytes, not as variant elements.
    v.m_type = varArray | varByte;
    v.m_bytes = std::move(bytes);
    v.m_lowBound = lowBound;
    v.m_dimensions = 1;
    return v;
}

TVariant TVariant::MultiDimensional(std::vector<TVariant> elements, int dimensions)
{
    // The elements stay a flat list with low bound 0; only the dimension count changes.
    TVariant v = Array(std::move(elements));
    v.m_dimensions = dimensions;
    return v;
}

qint32 TVariant::HighBound() const
{
    // With low bound 1 and 3 bytes the high bound is 3; an empty array with low bound 0 gives -1.
    const qint64 count = ElementType() == varByte ? m_bytes.size() : static_cast<qint64>(m_elements.size());
    return static_cast<qint32>(m_lowBound + count - 1);
}

QString TVariant::ToString() const
{
    switch (m_type) {
    case varEmpty:
    case varNull:
        return {};
    case varSingle:
    case varDouble:
        return FloatToStr(m_float);
    case varCurrency:
        // Currency is scaled down by 10000, so 12345 prints as 1.2345.
        return FloatToStr(static_cast<double>(static_cast<long double>(m_integer) / 10000.0L));
    case varDate:
        return DateTimeToStr(m_float);
    case varBoolean:
        // Any nonzero value prints as "True".
        return m_integer != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case varString:
    case varOleStr:
        return m_text;
    default:
        if (IsArray())
            throw Exception(QStringLiteral("Invalid variant type conversion"));
        // Every other non-array type prints m_integer in decimal.
        return QString::number(m_integer);
    }
}

qint64 TVariant::ToInt64() const
{
    switch (m_type) {
    case varSingle:
    case varDouble:
    case varDate:
        return Round(m_float);
    case varCurrency:
        // 25000 becomes 2.5 before it goes through Round.
        return Round(static_cast<double>(m_integer) / 10000.0);
    case varString:
    case varOleStr: {
        qint64 value = 0;
        // A text that TryStrToInt64 rejects raises EConvertError naming that text.
        if (!TryStrToInt64(m_text, value))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(m_text));
        return value;
    }
    case varEmpty:
        // Empty reads as 0, while null raises in the default branch.
        return 0;
    default:
        if (IsArray() || m_type == varNull)
            throw Exception(QStringLiteral("Invalid variant type conversion"));
        return m_integer;
    }
}

double TVariant::ToDouble() const
{
    switch (m_type) {
    case varSingle:
    case varDouble:
    case varDate:
        return m_float;
    case varCurrency:
        return static_cast<double>(static_cast<long double>(m_integer) / 10000.0L);
    case varString:
    case varOleStr:
        return StrToFloat(m_text);
    default:
        // Integer kinds and booleans go through ToInt64, so empty gives 0.0 and null or arrays
        // raise there.
        return static_cast<double>(ToInt64());
    }
}

bool operator==(const TVariant& a, const TVariant& b)
{
    // Every field is compared along with the type, so equal texts as varString and varOleStr are
    // unequal, as are Date(1.0) and 1.0.
    return a.m_type == b.m_type && a.m_integer == b.m_integer && a.m_float == b.m_float && a.m_text == b.m_text
        && a.m_bytes == b.m_bytes && a.m_elements == b.m_elements && a.m_lowBound == b.m_lowBound
        && a.m_dimensions == b.m_dimensions;
}

} // namespace qn
