/*
 * Gives access to one field of its owning data set. Readers go through the data set's buffer, and
 * every setter passes the value through Normalize. The buffer therefore holds only the storage
 * forms: text as QString, integer as qint64, real as double with dates as day numbers, and blob as
 * QByteArray. Normalize also prepares search values for Locate, and the As accessors convert from
 * those forms on reading.
 */
#include "datagate/engine/adsfield.h"

#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/adsdataset.h"
#include "foundation/text/dateformat.h"
#include "foundation/text/floatformat.h"
#include "foundation/text/dateparse.h"
#include "foundation/text/datetime.h"
#include "foundation/text/numbertext.h"
#include "foundation/text/win1252.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// Numbers in texts are German; a plain "1.5" is taken as well.
double ParseNumber(const QString& text, bool* ok)
{
    double value = 0;
    *ok = TryStrToFloat(text.trimmed(), value);
    if (!*ok)
        value = text.trimmed().toDouble(ok);
    return value;
}

} // namespace

TAdsField::TAdsField(TAdsDataSet* owner, int index, TAdsFieldDef def)
    : m_owner(owner), m_index(index), m_def(std::move(def))
{
}

QVariant TAdsField::Normalize(const TAdsFieldDef& def, const QVariant& value)
{
    // Null or invalid input becomes a null for any field type, before any conversion could fail.
    if (!value.isValid() || value.isNull())
        return QVariant();
    const bool isText = value.typeId() == QMetaType::QString;
    switch (StorageOf(def.type)) {
    case TAdsStorage::Text: {
        QString text = value.typeId() == QMetaType::QByteArray ? Win1252::decode(value.toByteArray())
                                                                : value.toString();
        // Text is cut only for types with a text size and a positive size: size 5 turns "Hallo
        // Welt" into "Hallo".
        if (HasTextSize(def.type) && def.size > 0 && text.size() > def.size)
            text.truncate(def.size);
        return text;
    }
    case TAdsStorage::Integer: {
        if (value.typeId() == QMetaType::Bool)
            return qint64(value.toBool() ? 1 : 0);
        // A Boolean field also takes the texts true and false in any case.
        if (isText && def.type == TAdsFieldType::Boolean) {
            const QString text = value.toString().trimmed();
            if (text.compare(u"true"_s, Qt::CaseInsensitive) == 0)
                return qint64(1);
            if (text.compare(u"false"_s, Qt::CaseInsensitive) == 0)
                return qint64(0);
        }
        bool ok = true;
        const double number = isText ? ParseNumber(value.toString(), &ok) : value.toDouble(&ok);
        // Input that cannot be converted, such as the text "abc", raises an error naming the
        // field.
        if (!ok)
            throw EADSDatabaseError(u"Kein gültiger Wert für "_s + def.name + u": "_s + value.toString());
        // Integers pass unchanged, which keeps values beyond a double's exact range. Other numbers
        // are rounded half away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
            return value.toLongLong();
        return qint64(std::llround(number));
    }
    case TAdsStorage::Real: {
        // Date-like text is tried as a date first and falls back to a number if it does not parse.
        if (isText && IsDateLike(def.type)) {
            TDateTime days = 0;
            if (TryStrToDateTime(value.toString(), days))
                return days;
        }
        if (value.typeId() == QMetaType::QDateTime)
            return DateTimeFromQDateTime(value.toDateTime());
        bool ok = true;
        const double number = isText ? ParseNumber(value.toString(), &ok) : value.toDouble(&ok);
        if (!ok)
            throw EADSDatabaseError(u"Kein gültiger Wert für "_s + def.name + u": "_s + value.toString());
        return number;
    }
    case TAdsStorage::Blob:
        // Text for a blob is stored as its Windows-1252 bytes.
        return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : Win1252::encode(value.toString());
    }
    return value;
}

bool TAdsField::SameValue(const QVariant& stored, const QVariant& wanted)
{
    // Two nulls are equal; a null never equals a value.
    if (stored.isNull() || wanted.isNull())
        return stored.isNull() && wanted.isNull();
    switch (stored.typeId()) {
    case QMetaType::LongLong:
        // A text never equals a stored number: 5 and "5" differ.
        return wanted.typeId() != QMetaType::QString && stored.toLongLong() == wanted.toLongLong();
    case QMetaType::Double:
        return wanted.typeId() != QMetaType::QString && stored.toDouble() == wanted.toDouble();
    case QMetaType::QByteArray:
        return stored.toByteArray() == wanted.toByteArray();
    default:
        return stored.toString() == wanted.toString();
    }
}

QVariant TAdsField::Value() const
{
    return m_owner->BufferValue(m_index);
}

void TAdsField::SetValue(const QVariant& value)
{
    m_owner->SetBufferValue(m_index, Normalize(m_def, value));
}

bool TAdsField::IsNull() const
{
    return Value().isNull();
}

void TAdsField::Clear()
{
    SetValue(QVariant());
}

QString TAdsField::AsString() const
{
    const QVariant value = Value();
    if (value.isNull())
        return QString();
    if (m_def.type == TAdsFieldType::Boolean)
        return value.toLongLong() ? u"True"_s : u"False"_s;
    if (m_def.type == TAdsFieldType::Time)
        return TimeToStr(value.toDouble());
    if (m_def.type == TAdsFieldType::Date)
        return DateToStr(value.toDouble());
    if (IsDateLike(m_def.type))
        return DateTimeToStr(value.toDouble());
    if (value.typeId() == QMetaType::Double)
        return FloatToStr(value.toDouble());
    if (value.typeId() == QMetaType::QByteArray)
        return Win1252::decode(value.toByteArray());
    return value.toString();
}

void TAdsField::SetAsString(const QString& value)
{
    // Empty text clears a non-text field instead of failing to parse as a number.
    SetValue(value.isEmpty() && StorageOf(m_def.type) != TAdsStorage::Text ? QVariant() : QVariant(value));
}

qint64 TAdsField::AsInteger() const
{
    const QVariant value = Value();
    // Reals are rounded, so 2.5 reads as 3.
    if (value.typeId() == QMetaType::Double)
        return qint64(std::llround(value.toDouble()));
    return value.toLongLong();
}

void TAdsField::SetAsInteger(qint64 value)
{
    SetValue(value);
}

double TAdsField::AsFloat() const
{
    return Value().toDouble();
}

void TAdsField::SetAsFloat(double value)
{
    SetValue(value);
}

double TAdsField::AsDateTime() const
{
    return Value().toDouble();
}

void TAdsField::SetAsDateTime(double days)
{
    SetValue(days);
}

double TAdsField::AsCurrency() const
{
    // Rounded to four decimals: 1.23456 reads as 1.2346.
    return std::round(Value().toDouble() * 10000.0) / 10000.0;
}

void TAdsField::SetAsCurrency(double value)
{
    SetValue(std::round(value * 10000.0) / 10000.0);
}

bool TAdsField::AsBoolean() const
{
    return Value().toLongLong() != 0;
}

void TAdsField::SetAsBoolean(bool value)
{
    SetValue(value);
}

QStringList TAdsField::AsLines() const
{
    const QString text = AsString();
    if (text.isEmpty())
        return {};
    // CR LF becomes LF and one final line end is dropped, so "a\r\nb\r\n" gives the two lines a
    // and b.
    QString plain = text;
    plain.replace(u"\r\n"_s, u"\n"_s);
    if (plain.endsWith(u'\n'))
        plain.chop(1);
    return plain.split(u'\n');
}

void TAdsField::SetAsLines(const QStringList& lines)
{
    // Each line ends with CR LF, so AsLines gives the same lines back. An empty list sets the
    // field as an empty text would.
    SetAsString(lines.isEmpty() ? QString() : lines.join(u"\r\n"_s) + u"\r\n"_s);
}

} // namespace qn
