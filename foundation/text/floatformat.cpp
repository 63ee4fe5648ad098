#include "foundation/text/floatformat.h"

#include "foundation/text/decimaldigits.h"
#include "foundation/text/formatsettings.h"

#include <QList>

#include <cmath>

namespace qn {

namespace {

QString specialText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString digitsText(const TDecimalDigits& d, qsizetype from, qsizetype to)
{
    QString out;
    for (qsizetype i = from; i < to; ++i)
        out += i < d.digits.size() ? QLatin1Char(d.digits[i]) : QLatin1Char('0');
    return out;
}

// One section of a number format, scanned once.
struct TFloatSection {
    QStringView text;
    int digitCount = 0;     // 0 and # placeholders, exponent digits excluded
    int decimalIndex = -1;  // placeholders before the decimal point
    int firstZero = -1;     // index of the first 0 placeholder
    int lastZero = 0;       // one past the last 0 placeholder
    bool thousands = false;
    bool scientific = false;

    explicit TFloatSection(QStringView section) : text(section)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u'0' || c == u'#') {
                if (c == u'0') {
                    if (firstZero < 0)
                        firstZero = digitCount;
                    lastZero = digitCount + 1;
                }
                ++digitCount;
            } else if (c == u'.') {
                if (decimalIndex < 0)
                    decimalIndex = digitCount;
            } else if (c == u',') {
                thousands = true;
            } else if (c == u'\'' || c == u'"') {
                const qsizetype end = text.indexOf(c, i + 1);
                i = end < 0 ? text.size() : end;
            } else if ((c == u'E' || c == u'e') && i + 1 < text.size()
                       && (text[i + 1] == u'+' || text[i + 1] == u'-')) {
                scientific = true;
                i += 1;
                while (i + 1 < text.size() && text[i + 1] == u'0')
                    ++i;
            }
        }
        if (decimalIndex < 0)
            decimalIndex = digitCount;
        if (firstZero < 0)
            firstZero = digitCount;
    }
};

QList<QStringView> splitSections(QStringView format)
{
    QList<QStringView> sections;
    qsizetype start = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = format.indexOf(c, i + 1);
            i = end < 0 ? format.size() - 1 : end;
        } else if (c == u';') {
            sections.append(format.mid(start, i - start));
            start = i + 1;
        }
    }
    sections.append(format.mid(start));
    return sections;
}

// Writes the section with the digits filled in. intDigits are the integer digits to show,
// fraction the decimal digits to show, exponent the exponent text (scientific only).
QString applySection(const TFloatSection& s, const QString& intDigits, const QString& fraction,
                     const QString& exponentText)
{
    const TFormatSettings& fs = GermanFormat();
    QString out;
    int placeholder = 0;
    qsizetype nextInt = 0; // next integer digit to write
    const qsizetype extra = intDigits.size() - s.decimalIndex; // digits beyond the placeholders
    bool exponentDone = false;
    auto putIntDigit = [&](qsizetype count) {
        for (qsizetype k = 0; k < count; ++k) {
            out += intDigits[nextInt++];
            const qsizetype left = intDigits.size() - nextInt;
            if (s.thousands && left > 0 && left % 3 == 0)
                out += fs.ThousandSeparator;
        }
    };
    for (qsizetype i = 0; i < s.text.size(); ++i) {
        const QChar c = s.text[i];
        if (c == u'0' || c == u'#') {
            if (placeholder < s.decimalIndex) {
                // Integer place p (0-based) shows digit p + extra when that exists.
                const qsizetype index = placeholder + extra;
                if (placeholder == 0 && extra > 0)
                    putIntDigit(extra + 1);
                else if (index >= 0)
                    putIntDigit(1);
            } else {
                if (nextInt < intDigits.size()) // no integer placeholders: digits go first
                    putIntDigit(intDigits.size() - nextInt);
                const int k = placeholder - s.decimalIndex;
                if (k < fraction.size()) {
                    if (k == 0)
                        out += fs.DecimalSeparator;
                    out += fraction[k];
                }
            }
            ++placeholder;
        } else if (c == u'.' || c == u',') {
            // the decimal point is written with the first decimal digit
        } else if (c == u'\'' || c == u'"') {
            const qsizetype end = s.text.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? s.text.size() : end;
            out += s.text.mid(i + 1, stop - i - 1);
            i = stop;
        } else if ((c == u'E' || c == u'e') && s.scientific && i + 1 < s.text.size()
                   && (s.text[i + 1] == u'+' || s.text[i + 1] == u'-')) {
            ++i;
            while (i + 1 < s.text.size() && s.text[i + 1] == u'0')
                ++i;
            if (!exponentDone) {
                out += c;
                out += exponentText;
                exponentDone = true;
            }
        } else {
            out += c;
        }
    }
    return out;
}

// Exponent text for a scientific section: the sign rule of E+ / E- and the minimum width
// given by the zeros after it.
QString exponentText(QStringView section, int exponent)
{
    for (qsizetype i = 0; i + 1 < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = section.indexOf(c, i + 1);
            if (end < 0)
                break;
            i = end;
            continue;
        }
        if ((c == u'E' || c == u'e') && (section[i + 1] == u'+' || section[i + 1] == u'-')) {
            int width = 0;
            for (qsizetype j = i + 2; j < section.size() && section[j] == u'0'; ++j)
                ++width;
            QString sign;
            if (exponent < 0)
                sign = QStringLiteral("-");
            else if (section[i + 1] == u'+')
                sign = QStringLiteral("+");
            return sign + QStringLiteral("%1").arg(std::abs(exponent), std::min(width, 4), 10, QLatin1Char('0'));
        }
    }
    return {};
}

QString formatSection(const TFloatSection& s, TDecimalDigits d)
{
    // A value too small to show keeps every decimal place ("0.###" of 0.00001 is "0,000").
    TDecimalDigits probe = d;
    probe.roundToDecimals(s.digitCount - s.decimalIndex);
    const bool vanished = !d.isZero() && probe.isZero() && !s.scientific;
    const int minDecimals = vanished ? s.digitCount - s.decimalIndex : std::max(0, s.lastZero - s.decimalIndex);
    const int decimals = s.digitCount - s.decimalIndex;
    QString intDigits;
    QString fraction;
    QString expText;
    if (s.scientific) {
        d.roundToDigits(s.digitCount);
        const int exponent = d.isZero() ? 0 : d.exponent - s.decimalIndex;
        intDigits = digitsText(d, 0, s.decimalIndex);
        fraction = digitsText(d, s.decimalIndex, s.digitCount);
        expText = exponentText(s.text, exponent);
    } else {
        d.roundToDecimals(decimals);
        if (d.exponent > 0 && !d.isZero())
            intDigits = digitsText(d, 0, d.exponent);
        // Decimal digit k is digit exponent + k of the value (a leading zero when negative).
        for (int k = 0; k < decimals; ++k) {
            const int index = d.exponent + k;
            fraction += index >= 0 && index < d.digits.size() ? QLatin1Char(d.digits[index]) : QLatin1Char('0');
        }
        const int minInt = std::max(0, s.decimalIndex - s.firstZero);
        if (intDigits.size() < minInt)
            intDigits = QString(minInt - intDigits.size(), QLatin1Char('0')) + intDigits;
    }
    while (fraction.size() > minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return applySection(s, intDigits, fraction, expText);
}

} // namespace

QString FloatToStr(double value)
{
    if (!std::isfinite(value))
        return specialText(value);
    TDecimalDigits d = TDecimalDigits::of(value);
    d.roundToDigits(15);
    if (d.isZero())
        return QStringLiteral("0");
    const QChar decimal = GermanFormat().DecimalSeparator;
    QString out = d.negative ? QStringLiteral("-") : QString();
    if (d.exponent > 15 || d.exponent < -4) {
        out += QLatin1Char(d.digits[0]);
        if (d.digits.size() > 1)
            out += decimal + digitsText(d, 1, d.digits.size());
        out += QStringLiteral("E%1").arg(d.exponent - 1);
    } else if (d.exponent <= 0) {
        out += QLatin1Char('0') + decimal + QString(-d.exponent, QLatin1Char('0')) + digitsText(d, 0, d.digits.size());
    } else {
        out += digitsText(d, 0, d.exponent);
        if (d.digits.size() > d.exponent)
            out += decimal + digitsText(d, d.exponent, d.digits.size());
    }
    return out;
}

QString FormatFloat(const QString& format, double value)
{
    if (!std::isfinite(value))
        return specialText(value);
    if (format.isEmpty())
        return FloatToStr(value);
    const QList<QStringView> sections = splitSections(format);
    const TDecimalDigits digits = TDecimalDigits::of(value);
    if (digits.exponent > 18 && !TFloatSection(sections[0]).scientific)
        return FloatToStr(value); // no fixed form beyond 18 integer digits

    // The zero section is for an exact zero, the negative one for any value below zero; an
    // empty or missing section falls back to the positive one with a leading minus. A
    // negative value that rounds to zero keeps its minus ("-0,00").
    if (digits.isZero() && sections.size() > 2 && !sections[2].isEmpty())
        return formatSection(TFloatSection(sections[2]), digits);
    if (digits.negative && !digits.isZero()) {
        if (sections.size() > 1 && !sections[1].isEmpty())
            return formatSection(TFloatSection(sections[1]), digits);
        return QLatin1Char('-') + formatSection(TFloatSection(sections[0]), digits);
    }
    return formatSection(TFloatSection(sections[0]), digits);
}

} // namespace qn
