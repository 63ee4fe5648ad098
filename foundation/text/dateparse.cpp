/*
 * Reads German date and time texts into TDateTime values. TDateScanner is one cursor shared by
 * scanDate and scanTime, which read numbers, separators and AM/PM words in sequence. scanWhole
 * runs one of these scans and succeeds only when nothing but blanks is left. TryStrToDateTime
 * first tries a date followed by an optional time, then falls back to a time alone. The raising
 * and default forms are wrappers around the Try forms.
 */
#include "foundation/text/dateparse.h"

#include "foundation/text/econverterror.h"
#include "foundation/text/formatsettings.h"

#include <QDate>

namespace qn {

namespace {

// A cursor over the text being read.
class TDateScanner {
public:
    // The scanner keeps a reference to the text, so it must not outlive it. Any currentYear of 0
    // or below means today's year.
    TDateScanner(const QString& text, int currentYear)
        : m_text(text), m_currentYear(currentYear > 0 ? currentYear : QDate::currentDate().year()) {}

    int currentYear() const { return m_currentYear; }

    // atEnd consumes blanks, which is why trailing blanks are accepted.
    bool atEnd()
    {
        skipBlanks();
        return m_pos >= m_text.size();
    }
    qsizetype pos() const { return m_pos; }
    void setPos(qsizetype pos) { m_pos = pos; }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == u' ' || m_text[m_pos] == u'\t'))
            ++m_pos;
    }

    // Up to `maxDigits` decimal digits after blanks; digitCount tells how many were read.
    bool number(int& value, int& digitCount, int maxDigits = 4)
    {
        skipBlanks();
        value = 0;
        digitCount = 0;
        // Reading stops after maxDigits even when more digits follow. Those digits stay in the
        // text, and the next step then fails on them.
        while (m_pos < m_text.size() && digitCount < maxDigits && m_text[m_pos] >= u'0' && m_text[m_pos] <= u'9') {
            value = value * 10 + (m_text[m_pos++].unicode() - u'0');
            ++digitCount;
        }
        // Blanks were already consumed even when no digit follows.
        return digitCount > 0;
    }

    bool separator(QChar c)
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    bool word(QStringView w)
    {
        skipBlanks();
        // The match is case-insensitive on a prefix, so callers try "AM" before "A" to let the
        // longer word win.
        if (QStringView(m_text).mid(m_pos).startsWith(w, Qt::CaseInsensitive)) {
            m_pos += w.size();
            return true;
        }
        return false;
    }

private:
    const QString& m_text;
    int m_currentYear;
    qsizetype m_pos = 0;
};

int expandYear(int year, int digitCount, int currentYear)
{
    if (year > 99 || digitCount > 2)
        return year;
    // The window is subtracted from the current year to get the first year that a two-digit year
    // may name.
    const int window = GermanFormat().TwoDigitYearCenturyWindow;
    const int centuryBase = currentYear - window;
    // With a window of 50 and current year 2031 the base is 1981: "80" first becomes 1980, which
    // is below the base, so 100 is added and it becomes 2080. Years over 99, or written with three
    // or more digits ("005"), are kept as they are.
    year += centuryBase / 100 * 100;
    if (window > 0 && year < centuryBase)
        year += 100;
    return year;
}

bool scanDate(TDateScanner& s, TDateTime& value)
{
    const QChar sep = GermanFormat().DateSeparator;
    int day = 0, month = 0, year = 0, n1 = 0, n2 = 0, n3 = 0;
    // The day comes first. A number without a following date separator is not a date.
    if (!s.number(day, n1) || !s.separator(sep) || !s.number(month, n2))
        return false;
    if (s.separator(sep)) {
        if (!s.number(year, n3))
            return false;
        year = expandYear(year, n3, s.currentYear());
    } else {
        // A text of the form d.m takes the current year.
        year = s.currentYear();
    }
    // TryEncodeDate rejects impossible days, such as 32.01 or 29.02 in a year that is not a leap
    // year.
    return TryEncodeDate(year, month, day, value);
}

bool scanTime(TDateScanner& s, TDateTime& value)
{
    const QChar sep = GermanFormat().TimeSeparator;
    int hour = 0, minute = 0, second = 0, msec = 0, n = 0;
    if (!s.number(hour, n, 2))
        return false;
    bool hasMinutes = false;
    if (s.separator(sep)) {
        if (!s.number(minute, n, 2))
            return false;
        hasMinutes = true;
        if (s.separator(sep)) {
            if (!s.number(second, n, 2))
                return false;
            // Milliseconds are read only after seconds, behind a dot: "14:07:09.123" gives 123.
            if (s.separator(QLatin1Char('.')) && !s.number(msec, n, 3))
                return false;
        }
    }
    int half = -1; // 0 AM, 1 PM
    if (s.word(u"AM") || s.word(u"A"))
        half = 0;
    else if (s.word(u"PM") || s.word(u"P"))
        half = 1;
    // A bare hour such as "14" is not a time, but "3 PM" is.
    if (!hasMinutes && half < 0)
        return false;
    if (half >= 0) {
        if (hour < 1 || hour > 12)
            return false;
        // With AM or PM the hour must be 1 to 12. 12 AM becomes 0, 12 PM stays 12, and 1 PM
        // becomes 13.
        hour = hour % 12 + (half == 1 ? 12 : 0);
    }
    return TryEncodeTime(hour, minute, second, msec, value);
}

template <typename Scan>
bool scanWhole(const QString& text, Scan scan, TDateTime& value, int currentYear = 0)
{
    TDateScanner s(text, currentYear);
    TDateTime result = 0;
    // On failure the caller's value is left untouched; it is written only after the whole text was
    // read.
    if (!scan(s, result) || !s.atEnd())
        return false;
    value = result;
    return true;
}

} // namespace

bool TryStrToDate(const QString& text, TDateTime& value)
{
    return TryStrToDate(text, value, 0);
}

bool TryStrToDateTime(const QString& text, TDateTime& value)
{
    return TryStrToDateTime(text, value, 0);
}

bool TryStrToDate(const QString& text, TDateTime& value, int currentYear)
{
    return scanWhole(text, scanDate, value, currentYear);
}

bool TryStrToTime(const QString& text, TDateTime& value)
{
    return scanWhole(text, scanTime, value);
}

bool TryStrToDateTime(const QString& text, TDateTime& value, int currentYear)
{
    const auto dateAndTime = [](TDateScanner& s, TDateTime& result) {
        TDateTime date = 0;
        TDateTime time = 0;
        if (!scanDate(s, date))
            return false;
        // After the date, the time is optional. If anything other than blanks remains, it must
        // read as a time.
        if (!s.atEnd() && !scanTime(s, time))
            return false;
        // The time of a negative date counts forward from its midnight, so it is subtracted, as in
        // EncodeDateTime.
        result = date < 0 ? date - time : date + time;
        return true;
    };
    // A text with no date is read again as a time alone, which gives a value on day 0.
    return scanWhole(text, dateAndTime, value, currentYear) || TryStrToTime(text, value);
}

namespace {

template <typename Try>
TDateTime parseOrRaise(Try tryParse, const QString& text, const char* what)
{
    TDateTime value = 0;
    if (!tryParse(text, value))
        throw EConvertError(QStringLiteral("\"%1\" is not a valid %2").arg(text, QLatin1String(what)));
    return value;
}

} // namespace

TDateTime StrToDate(const QString& text)
{
    // TryStrToDate is overloaded, so the cast picks the two-argument form. TryStrToTime has only
    // one form and needs no cast.
    return parseOrRaise(static_cast<bool (*)(const QString&, TDateTime&)>(TryStrToDate), text, "date");
}

TDateTime StrToTime(const QString& text)
{
    return parseOrRaise(TryStrToTime, text, "time");
}

TDateTime StrToDateTime(const QString& text)
{
    return parseOrRaise(static_cast<bool (*)(const QString&, TDateTime&)>(TryStrToDateTime), text, "date and time");
}

TDateTime StrToDateDef(const QString& text, TDateTime defaultValue)
{
    TDateTime v = 0;
    return TryStrToDate(text, v) ? v : defaultValue;
}

TDateTime StrToTimeDef(const QString& text, TDateTime defaultValue)
{
    TDateTime v = 0;
    return TryStrToTime(text, v) ? v : defaultValue;
}

TDateTime StrToDateTimeDef(const QString& text, TDateTime defaultValue)
{
    TDateTime v = 0;
    return TryStrToDateTime(text, v) ? v : defaultValue;
}

} // namespace qn
