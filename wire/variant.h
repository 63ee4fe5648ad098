#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace qn {

// Variant type numbers: the OLE automation numbering, with varString for an ANSI text and
// the flag varArray for an array. They travel in every "IMP" message: only append.
enum TVarType : std::uint16_t {
    varEmpty = 0x0000,
    varNull = 0x0001,
    varSmallint = 0x0002,
    varInteger = 0x0003,
    varSingle = 0x0004,
    varDouble = 0x0005,
    varCurrency = 0x0006,
    varDate = 0x0007,
    varOleStr = 0x0008,
    varDispatch = 0x0009,
    varError = 0x000A,
    varBoolean = 0x000B,
    varVariant = 0x000C,
    varUnknown = 0x000D,
    varShortInt = 0x0010,
    varByte = 0x0011,
    varWord = 0x0012,
    varLongWord = 0x0013,
    varInt64 = 0x0014,
    varString = 0x0100,
    varTypeMask = 0x0FFF,
    varArray = 0x2000,
};

// A value of the service protocol: empty, null, a number, a date, a text, or an array of
// variants or bytes with its own low bound. Texts are held as QString; varString and
// varOleStr differ only in how they are announced on the wire.
class TVariant {
public:
    TVariant() = default; // empty
    TVariant(const QString& text); // varString (the implicit conversion of texts)
    TVariant(const char16_t* text) : TVariant(QString::fromUtf16(text)) { }
    TVariant(qint32 value); // varInteger
    TVariant(qint64 value); // varInt64
    TVariant(double value); // varDouble
    TVariant(bool value); // varBoolean

    static TVariant Null();
    static TVariant WideText(const QString& text); // varOleStr
    // Any integer type (varSmallint, varShortInt, varByte, varWord, varLongWord, ...).
    static TVariant Integer(TVarType type, qint64 value);
    static TVariant Single(float value);
    static TVariant Date(double days); // TDateTime: days since 1899-12-30
    static TVariant Currency(qint64 fixedPoint); // amount times 10000
    // One-dimensional arrays with the given low bound.
    static TVariant Array(std::vector<TVariant> elements, qint32 lowBound = 0);
    static TVariant ByteArray(QByteArray bytes, qint32 lowBound = 0);
    // An array of several dimensions: only held, the stream format refuses it.
    static TVariant MultiDimensional(std::vector<TVariant> elements, int dimensions);

    std::uint16_t VarType() const { return m_type; }
    std::uint16_t ElementType() const { return m_type & varTypeMask; }
    bool IsEmpty() const { return m_type == varEmpty; }
    bool IsNull() const { return m_type == varNull; }
    bool IsArray() const { return (m_type & varArray) != 0; }

    // The value's text form: integers in decimal, "True"/"False", floats and dates in the
    // German format; empty for empty and null. Arrays raise Exception.
    QString ToString() const;
    // Numbers, booleans and numeric texts; raises EConvertError (or Exception) otherwise.
    qint64 ToInt64() const;
    double ToDouble() const;

    // Arrays.
    int DimensionCount() const { return m_dimensions; }
    qint32 LowBound() const { return m_lowBound; }
    qint32 HighBound() const;
    const std::vector<TVariant>& Elements() const { return m_elements; }
    const QByteArray& Bytes() const { return m_bytes; }

    friend bool operator==(const TVariant& a, const TVariant& b);

private:
    std::uint16_t m_type = varEmpty;
    qint64 m_integer = 0; // integer types, booleans, currency
    double m_float = 0; // single, double, date
    QString m_text;
    QByteArray m_bytes; // byte arrays
    std::vector<TVariant> m_elements; // variant arrays
    qint32 m_lowBound = 0;
    int m_dimensions = 0;
};

} // namespace qn
