/*
 * Formats TDateTime values by a format string under the German format settings. TDateFormatter
 * splits the value once into date parts, time parts and weekday. append then walks the format,
 * turning each letter run (y, m, d, h, n, s, z, t, c, am/pm) into text and copying quoted and
 * other characters as they stand. Runs of five or more d, and t and c, expand into the settings'
 * own formats by recursion of limited depth. FormatDateTime returns an empty string for an invalid
 * value; the other functions pass fixed formats.
 */
#include "foundation/text/dateformat.h"

#include "foundation/text/formatsettings.h"

namespace qn {

namespace {

class TDateFormatter {
public:
    explicit TDateFormatter(TDateTime value)
        : m_date(DecodeDate(value)), m_time(DecodeTime(value)), m_dayOfWeek(DayOfWeek(value)) {}

    QString run(QStringView format)
    {
        // An empty format means "c": the short date, plus the time when it is not midnight.
        append(format.isEmpty() ? QStringView(u"c") : format, 0);
        return m_out;
    }

private:
    void appendNumber(int value, int width)
    {
        // A width of 0 pads nothing, so a one-letter run prints 7 and a two-letter run prints 07.
        m_out += QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
    }

    static qsizetype countRun(QStringView f, qsizetype i)
    {
        const QChar c = f[i].toUpper();
        qsizetype n = 1;
        // Case is ignored, so "Dd" counts as a run of two.
        while (i + n < f.size() && f[i + n].toUpper() == c)
            ++n;
        return n;
    }

    static bool startsWithIgnoringCase(QStringView f, qsizetype i, QStringView what)
    {
        return f.mid(i).startsWith(what, Qt::CaseInsensitive);
    }

    // Hours use the 12-hour clock when the format holds an am/pm marker outside quotes.
    static bool uses12Hours(QStringView f)
    {
        for (qsizetype i = 0; i < f.size(); ++i) {
            const QChar c = f[i];
            if (c == u'\'' || c == u'"') {
                // Quoted text cannot hold a marker, and an unclosed quote hides the rest of the
                // format.
                const qsizetype end = f.indexOf(c, i + 1);
                if (end < 0)
                    return false;
                i = end;
            } else if ((c == u'a' || c == u'A')
                       && (startsWithIgnoringCase(f, i, u"am/pm") || startsWithIgnoringCase(f, i, u"a/p")
                           || startsWithIgnoringCase(f, i, u"ampm"))) {
                return true;
            }
        }
        return false;
    }

    void append(QStringView f, int depth)
    {
        if (depth > 2) // nested formats expand at most twice (c -> ddddd -> text)
            return;
        const TFormatSettings& fs = GermanFormat();
        QChar lastToken;
        qsizetype i = 0;
        while (i < f.size()) {
            const QChar c = f[i];
            const char16_t token = c.toUpper().unicode();
            qsizetype n = 1;
            switch (token) {
            case u'Y':
                n = countRun(f, i);
                if (n <= 2)
                    appendNumber(m_date.year % 100, 2);
                else
                    appendNumber(m_date.year, 4);
                break;
            case u'M':
                n = countRun(f, i);
                // An m run right after an h run gives minutes, so "hh:mm" shows minutes while "mm"
                // alone shows the month. Separators do not reset lastToken.
                if (lastToken == u'H' && n <= 2) {
                    appendNumber(m_time.minute, n == 1 ? 0 : 2);
                } else if (n <= 2) {
                    appendNumber(m_date.month, n == 1 ? 0 : 2);
                } else if (n == 3) {
                    // Month names are indexed from zero, so month 1 reads ShortMonthNames[0].
                    m_out += fs.ShortMonthNames[m_date.month - 1];
                } else {
                    m_out += fs.LongMonthNames[m_date.month - 1];
                }
                break;
            case u'D':
                n = countRun(f, i);
                switch (n) {
                case 1: case 2: appendNumber(m_date.day, n == 1 ? 0 : 2); break;
                // The weekday is used as 1-based, like the month.
                case 3: m_out += fs.ShortDayNames[m_dayOfWeek - 1]; break;
                case 4: m_out += fs.LongDayNames[m_dayOfWeek - 1]; break;
                case 5: append(fs.ShortDateFormat, depth + 1); break;
                default: append(fs.LongDateFormat, depth + 1); break;
                }
                break;
            case u'H': {
                n = countRun(f, i);
                int hour = m_time.hour;
                if (uses12Hours(f)) {
                    // When an am/pm marker is present, hour 0 becomes 12 and hour 13 becomes 1.
                    hour %= 12;
                    if (hour == 0)
                        hour = 12;
                }
                appendNumber(hour, n == 1 ? 0 : 2);
                break;
            }
            case u'N':
                n = countRun(f, i);
                appendNumber(m_time.minute, n == 1 ? 0 : 2);
                break;
            case u'S':
                n = countRun(f, i);
                appendNumber(m_time.second, n == 1 ? 0 : 2);
                break;
            case u'Z':
                n = countRun(f, i);
                appendNumber(m_time.msec, n == 1 ? 0 : 3);
                break;
            case u'T':
                n = countRun(f, i);
                append(n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, depth + 1);
                break;
            case u'C':
                n = countRun(f, i);
                append(fs.ShortDateFormat, depth + 1);
                // At midnight the date stands alone; any other time adds a space and the long time
                // format.
                if (m_time.hour != 0 || m_time.minute != 0 || m_time.second != 0) {
                    m_out += QLatin1Char(' ');
                    append(fs.LongTimeFormat, depth + 1);
                }
                break;
            case u'A':
                n = appendAmPm(f, i);
                break;
            case u'/':
                m_out += fs.DateSeparator;
                break;
            case u':':
                m_out += fs.TimeSeparator;
                break;
            case u'\'':
            case u'"': {
                // 'at' copies at and steps over both quotes, n = 4. An unclosed quote copies the
                // rest of the format and ends the walk.
                const qsizetype end = f.indexOf(c, i + 1);
                const qsizetype stop = end < 0 ? f.size() : end;
                m_out += f.mid(i + 1, stop - i - 1);
                n = stop - i + (end < 0 ? 0 : 1);
                break;
            }
            default:
                m_out += c;
                break;
            }
            // Quotes, marks and digits leave lastToken as it was, so only the last letter run
            // decides how m reads.
            if (token != u'\'' && token != u'"' && c.isLetter())
                lastToken = c.toUpper();
            i += n;
        }
    }

    // am/pm and a/p copy the matching half as written; ampm uses the setting's texts.
    qsizetype appendAmPm(QStringView f, qsizetype i)
    {
        const bool pm = m_time.hour >= 12;
        if (startsWithIgnoringCase(f, i, u"am/pm")) {
            // At 14:00, "AM/PM" copies "PM", and at 9:00 it copies "AM", keeping the case written
            // in the format.
            m_out += f.mid(pm ? i + 3 : i, 2);
            return 5;
        }
        if (startsWithIgnoringCase(f, i, u"a/p")) {
            m_out += f.mid(pm ? i + 2 : i, 1);
            return 3;
        }
        if (startsWithIgnoringCase(f, i, u"ampm")) {
            m_out += pm ? GermanFormat().TimePMString : GermanFormat().TimeAMString;
            return 4;
        }
        // An a or A that starts no marker is copied as written.
        m_out += f[i];
        return 1;
    }

    TDateParts m_date;
    TTimeParts m_time;
    int m_dayOfWeek;
    QString m_out;
};

} // namespace

QString FormatDateTime(const QString& format, TDateTime value)
{
    if (!IsValidDateTime(value))
        return {};
    return TDateFormatter(value).run(format);
}

QString DateTimeToStr(TDateTime value)
{
    return FormatDateTime(QStringLiteral("c"), value);
}

QString DateToStr(TDateTime value)
{
    return FormatDateTime(GermanFormat().ShortDateFormat, value);
}

QString TimeToStr(TDateTime value)
{
    return FormatDateTime(GermanFormat().LongTimeFormat, value);
}

} // namespace qn
