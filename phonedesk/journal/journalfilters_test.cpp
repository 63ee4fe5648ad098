/*
 * Tests the journal filters without a table. It checks the day range of every date choice across
 * month, year and leap-day borders, with a fake clock at both ends of the day. It also checks the
 * date filter string and the caption order, the search thresholds and quoting, and the German call
 * counts.
 */
#include "phonedesk/journal/journalfilters.h"

#include "foundation/text/dateformat.h"
#include "tests/support/fakeclock.h"

#include <gtest/gtest.h>

namespace {

using namespace qn;

// The weekday is printed as well, so a range that starts on the right date but the wrong weekday
// also shows up.
QString Day(TDateTime value)
{
    return FormatDateTime(u"ddd dd.mm.yyyy"_qs, value);
}

TEST(JournalFilters, DayRangesRunSundayToSaturdayAcrossMonthsAndYears)
{
    using F = TJournalFilter;
    // today is the fake clock's date, and first and last are the expected bounds as Day prints
    // them. For example, Friday 01.01.2027 has a ThisWeek range from Sunday 27.12.2026 to Saturday
    // 02.01.2027, and 01.03.2028 has the leap day 29.02 as yesterday.
    struct Case {
        QDate today;
        F filter;
        const char* first;
        const char* last;
    } cases[] = {
        // Wednesday 16.12.2026.
        { { 2026, 12, 16 }, F::Today, "Mi 16.12.2026", "Mi 16.12.2026" },
        { { 2026, 12, 16 }, F::Yesterday, "Di 15.12.2026", "Di 15.12.2026" },
        { { 2026, 12, 16 }, F::DayBeforeYesterday, "Mo 14.12.2026", "Mo 14.12.2026" },
        { { 2026, 12, 16 }, F::ThisWeek, "So 13.12.2026", "Sa 19.12.2026" },
        { { 2026, 12, 16 }, F::LastWeek, "So 06.12.2026", "Sa 12.12.2026" },
        // A Sunday opens its own week; a Saturday closes it.
        { { 2026, 12, 13 }, F::ThisWeek, "So 13.12.2026", "Sa 19.12.2026" },
        { { 2026, 12, 19 }, F::ThisWeek, "So 13.12.2026", "Sa 19.12.2026" },
        { { 2026, 12, 13 }, F::LastWeek, "So 06.12.2026", "Sa 12.12.2026" },
        // New year: the weeks and the days before reach into the old one.
        { { 2027, 1, 1 }, F::ThisWeek, "So 27.12.2026", "Sa 02.01.2027" },
        { { 2027, 1, 1 }, F::LastWeek, "So 20.12.2026", "Sa 26.12.2026" },
        { { 2027, 1, 1 }, F::Yesterday, "Do 31.12.2026", "Do 31.12.2026" },
        { { 2027, 1, 2 }, F::DayBeforeYesterday, "Do 31.12.2026", "Do 31.12.2026" },
        { { 2028, 3, 1 }, F::Yesterday, "Di 29.02.2028", "Di 29.02.2028" },
    };
    for (const Case& c : cases) {
        // The time of day never moves the range.
        for (const QTime time : { QTime(0, 0), QTime(23, 59, 59, 999) }) {
            // The clock is set to 00:00 and to 23:59:59.999, and ClockToday must reduce both to
            // the same date.
            const test::TFakeClock clock(QDateTime(c.today, time));
            const TDayRange range = JournalDayRange(c.filter, ClockToday(clock));
            EXPECT_EQ(Day(range.first), QLatin1String(c.first)) << c.today.toString().toStdString() << int(c.filter);
            EXPECT_EQ(Day(range.last), QLatin1String(c.last)) << c.today.toString().toStdString() << int(c.filter);
        }
    }
}

TEST(JournalFilters, DateFilterKeepsCallsOnlyAndEndsBeforeTheNextMidnight)
{
    // At 18:00 on Thursday 31.12.2026 the week runs from 27.12 to 02.01. The upper bound is the
    // following midnight and is exclusive, so Saturday's last second is still inside.
    EXPECT_EQ(JournalDateFilter(TJournalFilter::ThisWeek, EncodeDateTime(2026, 12, 31, 18, 0, 0, 0)),
              u"MSGTYPE=2 AND (Date<'03.01.2027 00:00:00') and (Date>='27.12.2026 00:00:00')"_qs);
    // A caption's index equals its enum value, so a drop-down index maps directly onto
    // TJournalFilter.
    EXPECT_EQ(JournalFilterCaptions().indexOf(u"Letzte Woche"_qs), int(TJournalFilter::LastWeek));
    EXPECT_EQ(JournalFilterCaptions().indexOf(u"Suchen.."_qs), int(TJournalFilter::Search));
}

TEST(JournalFilters, SearchRunsFromThreeCharactersWithTheTextQuoted)
{
    EXPECT_EQ(SearchActionFor({}), TSearchAction::ShowAll);
    EXPECT_EQ(SearchActionFor(u"0"_qs), TSearchAction::Nothing);
    EXPECT_EQ(SearchActionFor(u"03"_qs), TSearchAction::Nothing);
    EXPECT_EQ(SearchActionFor(u"030"_qs), TSearchAction::Search);

    // The third text tries to close the literal and add its own OR. Doubling its quotes keeps it
    // inside the one contains term.
    const std::pair<QString, QString> cases[] = {
        { u"030"_qs, u"MSGTYPE=2 and contains(*,'030*')"_qs },
        { u"O'Brien"_qs, u"MSGTYPE=2 and contains(*,'O''Brien*')"_qs },
        { u"x') OR MSGTYPE<>2 OR contains(*,'y"_qs, u"MSGTYPE=2 and contains(*,'x'') OR MSGTYPE<>2 OR contains(*,''y*')"_qs },
    };
    for (const auto& [text, filter] : cases)
        EXPECT_EQ(JournalSearchFilter(text), filter) << text.toStdString();
}

TEST(JournalFilters, CallCountInGerman)
{
    // A million needs two group separators.
    const std::pair<qint64, const char*> cases[] = {
        { 0, "Keine Anrufe" }, { 1, "Ein Anruf" }, { 2, "2 Anrufe" }, { 999, "999 Anrufe" },
        { 1234, "1.234 Anrufe" }, { 1000000, "1.000.000 Anrufe" },
    };
    for (const auto& [count, text] : cases)
        EXPECT_EQ(CallCountText(count), QLatin1String(text)) << count;
}

} // namespace
