#include "foundation/text/numbertext.h"

#include "foundation/text/econverterror.h"
#include "foundation/text/formatsettings.h"

#include <cmath>
#include <limits>

namespace qn {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Returns -1 for any non-hex character, which also rejects a blank after the number.
int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// Parses an integer whose magnitude may not exceed `limit` (or limit + 1 when negative).
bool parseInteger(const QString& text, quint64 limit, qint64& value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // "$", "x" or "X" alone, or "0x"/"0X", switch to base 16. A sole "0" stays decimal, because
    // the check needs a second character.
    int base = 10;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Empty text, blanks only, a bare sign or a bare prefix fails here.
    if (i >= n)
        return false;
    // A negative value may reach one more: with limit 2147483647, "-2147483648" passes while
    // "2147483648" fails.
    const quint64 max = negative ? limit + 1 : limit;
    quint64 magnitude = 0;
    for (; i < n; ++i) {
        const int digit = hexValue(text[i]);
        if (digit < 0 || digit >= base)
            return false;
        // The check runs before multiplying, so magnitude never passes max. For max 2147483647,
        // magnitude 214748364 and digit 8 give 214748364 > 214748363, so the text fails.
        if (magnitude > (max - quint64(digit)) / quint64(base))
            return false;
        magnitude = magnitude * quint64(base) + quint64(digit);
    }
    // Negating in unsigned arithmetic lets the magnitude 2^63 become the 64-bit minimum.
    value = negative ? qint64(0 - magnitude) : qint64(magnitude);
    return true;
}

QString notInteger(const QString& text)
{
    return QStringLiteral("\"%1\" is an invalid integer").arg(text);
}

} // namespace

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

bool TryStrToInt(const QString& text, int& value)
{
    qint64 wide = 0;
    if (!parseInteger(text, quint64(std::numeric_limits<int>::max()), wide))
        return false;
    value = int(wide);
    return true;
}

int StrToInt(const QString& text)
{
    int value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError(notInteger(text));
    return value;
}

int StrToIntDef(const QString& text, int defaultValue)
{
    int value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}

bool TryStrToInt64(const QString& text, qint64& value)
{
    return parseInteger(text, quint64(std::numeric_limits<qint64>::max()), value);
}

qint64 StrToInt64Def(const QString& text, qint64 defaultValue)
{
    qint64 value = 0;
    return TryStrToInt64(text, value) ? value : defaultValue;
}

bool TryStrToFloat(const QString& text, double& value)
{
    const QChar decimal = GermanFormat().DecimalSeparator;
    QByteArray plain; // C form, read without regard to the process locale
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        plain.append(char(text[i++].unicode()));
    // Counts integer and fraction digits together, so ",5" and "5," are numbers but a lone "," is
    // not.
    int digits = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits)
        plain.append(char(text[i].unicode()));
    // Only "," marks the fraction. A "." ends the number and then fails the i != n check.
    if (i < n && text[i] == decimal) {
        plain.append('.');
        for (++i; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits)
            plain.append(char(text[i].unicode()));
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        plain.append('e');
        ++i;
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            plain.append(char(text[i++].unicode()));
        int expDigits = 0;
        for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i, ++expDigits)
            plain.append(char(text[i].unicode()));
        // An exponent letter needs a digit, so "1e" and "1e+" fail.
        if (expDigits == 0)
            return false;
    }
    // Unlike the integer readers, the float reader allows trailing blanks.
    while (i < n && isBlank(text[i]))
        ++i;
    if (i != n)
        return false;
    bool ok = false;
    const double parsed = plain.toDouble(&ok);
    // Text that does not convert, or converts to infinity or NaN, fails and leaves value
    // unchanged.
    if (!ok || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

double StrToFloat(const QString& text)
{
    double value = 0;
    if (!TryStrToFloat(text, value))
        throw EConvertError(QStringLiteral("\"%1\" is an invalid float").arg(text));
    return value;
}

double StrToFloatDef(const QString& text, double defaultValue)
{
    double value = 0;
    return TryStrToFloat(text, value) ? value : defaultValue;
}

namespace {

// Values outside 64 bits saturate and NaN gives 0 instead of undefined behaviour.
qint64 toInt64(double whole)
{
    if (std::isnan(whole))
        return 0;
    // 9223372036854775807.0 becomes the double 2^63, so every value from 2^63 up saturates to the
    // maximum.
    if (whole >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (whole <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(whole);
}

} // namespace

qint64 Round(double value)
{
    // std::nearbyint follows the current rounding mode, which by default sends halves to the even
    // neighbour (2.5 -> 2).
    return toInt64(std::nearbyint(value));
}

qint64 Trunc(double value)
{
    return toInt64(std::trunc(value));
}

} // namespace qn
