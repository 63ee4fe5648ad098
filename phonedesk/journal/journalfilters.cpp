/*
 * Turns the journal's drop-down choices and search text into view filter strings, and also gives
 * the call count text. JournalDayRange maps a choice and today onto whole days. JournalDateFilter
 * prefixes that range with the calls-only condition, and the search filter starts with the same
 * condition.
 */
#include "phonedesk/journal/journalfilters.h"

#include "dataclient/daterangecondition.h"
#include "foundation/text/floatformat.h"
#include "foundation/timers/clock.h"

namespace qn {

namespace {

const QString kCallsOnly = QStringLiteral("MSGTYPE=2");

TDayRange WeekOf(TDateTime day)
{
    // With DayOfWeek counting Sunday as 1, Wednesday 16.12.2026 (4) gives 16 - 3 = Sunday 13.12,
    // and the week ends on Saturday 19.12.
    const TDateTime sunday = day - (DayOfWeek(day) - 1);
    return { sunday, sunday + 6 };
}

} // namespace

QStringList JournalFilterCaptions()
{
    return { QStringLiteral("Suchen.."), QStringLiteral("Heute"), QStringLiteral("Gestern"),
             QStringLiteral("Vorgestern"), QStringLiteral("Diese Woche"), QStringLiteral("Letzte Woche") };
}

TDayRange JournalDayRange(TJournalFilter filter, TDateTime today)
{
    // DateOf drops the time, so every range bound is a whole day.
    const TDateTime day = DateOf(today);
    switch (filter) {
    case TJournalFilter::Yesterday:
        return { day - 1, day - 1 };
    case TJournalFilter::DayBeforeYesterday:
        return { day - 2, day - 2 };
    case TJournalFilter::ThisWeek:
        return WeekOf(day);
    case TJournalFilter::LastWeek:
        return WeekOf(day - 7);
    // Search and Today both fall through to today as a single day.
    case TJournalFilter::Search:
    case TJournalFilter::Today:
        break;
    }
    return { day, day };
}

QString JournalDateFilter(TJournalFilter filter, TDateTime today)
{
    const TDayRange range = JournalDayRange(filter, today);
    // The test expects ThisWeek on 31.12.2026 to give Date>='27.12.2026 00:00:00' and
    // Date<'03.01.2027 00:00:00', which covers all of the last day.
    return kCallsOnly + QStringLiteral(" AND ") + DateRangeCondition(QStringLiteral("Date"), range.first, range.last);
}

TDateTime ClockToday(const IClock& clock)
{
    return DateOf(DateTimeFromQDateTime(clock.LocalTime()));
}

TSearchAction SearchActionFor(const QString& text)
{
    if (text.isEmpty())
        return TSearchAction::ShowAll;
    // With kMinSearchLength at 3, "03" does nothing and "030" searches. The size counts UTF-16
    // units.
    return text.size() < kMinSearchLength ? TSearchAction::Nothing : TSearchAction::Search;
}

QString JournalSearchFilter(const QString& text)
{
    QString quoted = text;
    // Doubling single quotes keeps any text inside one string literal. The appended * makes the
    // term a prefix match.
    quoted.replace(u'\'', QStringLiteral("''"));
    return kCallsOnly + QStringLiteral(" and contains(*,'") + quoted + QStringLiteral("*')");
}

QString CallCountText(qint64 count)
{
    // From 2 on, the pattern adds grouping: 1234 gives "1.234 Anrufe" in the test.
    if (count == 0)
        return QStringLiteral("Keine Anrufe");
    if (count == 1)
        return QStringLiteral("Ein Anruf");
    return FormatFloat(QStringLiteral("#,##0"), double(count)) + QStringLiteral(" Anrufe");
}

} // namespace qn
