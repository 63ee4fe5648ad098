/*
 * Converts values between the kind the record stream stores and the typed getters and setters a
 * field offers. Every read goes through the data set's GetFieldValue, and every write goes through
 * ToFieldValue and then SetFieldValue, so each typed setter ends as a SetValue call with a variant
 * chosen so the conversion lands right. Currency and BCD values are stored as integers scaled by
 * 10000, and texts and byte arrays cross over through Win1252 encoding.
 */
#include "dataset/field.h"

#include "foundation/text/dateformat.h"
#include "foundation/text/floatformat.h"
#include "foundation/text/numbertext.h"
#include "foundation/text/win1252.h"
#include "dataset/dataset.h"

#include <cmath>

namespace qn {

TField::TField(TDataSet& dataSet, TFieldDef def, TFieldKind kind, int index)
    : m_dataSet(dataSet), m_def(std::move(def)), m_kind(kind), m_index(index)
{
}

// An invalid or null input gives an invalid variant, which the data set stores as null.
QVariant TField::ToFieldValue(TFieldType type, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return value.typeId() == QMetaType::QString ? StrToInt(value.toString()) : value.toInt();
    case ftLargeint:
        return value.typeId() == QMetaType::QString ? StrToInt64Def(value.toString(), 0) : value.toLongLong();
    case ftBoolean:
        return value.toBool();
    case ftFloat:
    case ftDate:
    case ftTime:
    case ftDateTime:
        return value.typeId() == QMetaType::QString ? StrToFloat(value.toString()) : value.toDouble();
    // A double 12.34 becomes llround(123400.0) = 123400, while an integer 5 stays 5 and so means
    // an amount of 0.0005.
    case ftCurrency:
    case ftBCD:
        // Integers are taken as the fixed-point value, floats and texts as the amount.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return static_cast<qlonglong>(std::llround(value.toDouble() * 10000.0));
        if (value.typeId() == QMetaType::QString)
            return static_cast<qlonglong>(std::llround(StrToFloat(value.toString()) * 10000.0));
        return value.toLongLong();
    default:
        break;
    }
    // Binary types take texts as Win1252 bytes, so blob and memo contents stay byte for byte.
    if (IsBinaryFieldType(type)) {
        if (value.typeId() == QMetaType::QString)
            return Win1252::encode(value.toString());
        return value.toByteArray();
    }
    // Any other type keeps a text, and byte arrays are decoded first.
    const QString text = value.typeId() == QMetaType::QByteArray ? Win1252::decode(value.toByteArray()) : value.toString();
    // An empty text is null only for the text types, so other types keep the empty string.
    if (text.isEmpty() && IsTextFieldType(type))
        return {};
    return text;
}

bool TField::IsNull() const
{
    const QVariant value = Value();
    // A blob holding zero bytes counts as null even when a value is stored.
    return !value.isValid() || (IsBlob() && AsBytes().isEmpty());
}

QVariant TField::Value() const
{
    return m_dataSet.GetFieldValue(*this);
}

void TField::SetValue(const QVariant& value)
{
    // The value is converted before it is stored, so the data set receives the kind that the
    // field's declared type keeps.
    m_dataSet.SetFieldValue(*this, ToFieldValue(m_def.type, value));
}

QString FieldValueText(TFieldType type, const QVariant& value)
{
    if (!value.isValid())
        return {};
    switch (type) {
    case ftFloat:
        return FloatToStr(value.toDouble());
    case ftCurrency:
    case ftBCD:
        // The fixed-point value is scaled back, so 123400 shows as 12.34.
        return FloatToStr(static_cast<double>(value.toLongLong()) / 10000.0);
    case ftDate:
        return DateToStr(value.toDouble());
    case ftTime:
        return TimeToStr(value.toDouble());
    case ftDateTime:
        return DateTimeToStr(value.toDouble());
    case ftBoolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        break;
    }
    if (value.typeId() == QMetaType::QByteArray)
        return Win1252::decode(value.toByteArray());
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
        return IntToStr(value.toLongLong());
    return value.toString();
}

QString TField::AsString() const
{
    return FieldValueText(m_def.type, Value());
}

void TField::SetAsString(const QString& text)
{
    // The text is parsed by ToFieldValue, so for currency "2.5" is stored as 25000.
    SetValue(text);
}

qint64 TField::AsLargeInt() const
{
    const QVariant value = Value();
    if (m_def.type == ftCurrency || m_def.type == ftBCD)
        return std::llround(static_cast<double>(value.toLongLong()) / 10000.0);
    if (value.typeId() == QMetaType::QString)
        return StrToInt64Def(value.toString(), 0);
    return value.toLongLong();
}

void TField::SetAsLargeInt(qint64 value)
{
    if (m_def.type == ftCurrency || m_def.type == ftBCD)
        SetValue(static_cast<double>(value));
    else
        SetValue(static_cast<qlonglong>(value));
}

double TField::AsFloat() const
{
    const QVariant value = Value();
    if (m_def.type == ftCurrency || m_def.type == ftBCD)
        return static_cast<double>(value.toLongLong()) / 10000.0;
    if (value.typeId() == QMetaType::QString)
        return StrToFloatDef(value.toString(), 0.0);
    return value.toDouble();
}

void TField::SetAsFloat(double value)
{
    // Currency and BCD fields scale a double by 10000, so 1.5 is stored as 15000.
    SetValue(value);
}

QByteArray TField::AsBytes() const
{
    const QVariant value = Value();
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    // Values that are not bytes are turned into text and then encoded.
    return Win1252::encode(value.toString());
}

void TField::SetAsBytes(const QByteArray& bytes)
{
    SetValue(bytes);
}

} // namespace qn
