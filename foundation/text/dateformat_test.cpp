/*
 * Tests the date formatting routines against golden rows from a shared table, then checks a few
 * cases by hand: time-of-day fractions, unclosed quotes and values outside the valid range. The
 * golden test picks the routine from the first field of each row and skips rows that belong to
 * other routines or have other field counts.
 */
#include "foundation/text/dateformat.h"

#include "tests/support/oraclefixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace qn;

// Every golden line of one routine is checked; mismatches are listed together.
TEST(DateFormat, MatchesTheClassLibrary)
{
    const auto rows = test::oracleRows(QStringLiteral("textformats/textformats.tsv"));
    // An empty table would let the loop check nothing and still pass, so the test stops here
    // instead.
    ASSERT_FALSE(rows.isEmpty());
    int checked = 0;
    for (const QStringList& row : rows) {
        QString got;
        QString want;
        // A FormatDateTime row has four fields: the name, the format, the value passed through
        // doubleFromBits, and the expected text.
        if (row[0] == u"FormatDateTime" && row.size() == 4) {
            got = FormatDateTime(row[1], test::doubleFromBits(row[2]));
            want = row[3];
        } else if (row.size() == 3 && (row[0] == u"DateTimeToStr" || row[0] == u"DateToStr" || row[0] == u"TimeToStr")) {
            const TDateTime value = test::doubleFromBits(row[1]);
            got = row[0] == u"DateTimeToStr" ? DateTimeToStr(value)
                : row[0] == u"DateToStr"     ? DateToStr(value)
                                             : TimeToStr(value);
            want = row[2];
        } else {
            // The table also holds rows of other routines; they are neither checked nor counted.
            continue;
        }
        ++checked;
        // On a mismatch the whole row, joined with bars, is printed so the failing input can be
        // seen.
        EXPECT_EQ(test::u8(got), test::u8(want)) << qPrintable(row.join(QLatin1Char('|')));
    }
    // Catches a table that loads but whose rows no longer match the names or field counts above.
    EXPECT_GT(checked, 400);
}

TEST(DateFormat, CallDurationsWrapAtOneDay)
{
    const struct { int seconds; const char* text; } cases[] = {
        {0, "00:00:00"}, {59, "00:00:59"}, {3725, "01:02:05"}, {86399, "23:59:59"}, {86400 + 61, "00:01:01"},
    };
    for (const auto& c : cases) {
        // The seconds become a fraction of a day, and subtracting the whole days keeps only the
        // time of day: 86461 seconds is 1.000706 days, which leaves 61 seconds, "00:01:01".
        const double days = c.seconds / 86400.0;
        EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn:ss"), days - int(days)), QLatin1String(c.text)) << c.seconds;
    }
}

TEST(DateFormat, UnclosedQuoteRunsToTheEnd)
{
    const TDateTime value = EncodeDate(2026, 3, 5);
    // The double quote has no closing partner, so everything after it, "dd", is copied as literal
    // text.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy \"dd"), value), QStringLiteral("2026 dd"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd'"), value), QStringLiteral("05"));
}

// Dates from outside (a float or a huge integer in a DATE field) are formatted as nothing.
TEST(DateFormat, InvalidValuesGiveEmptyTexts)
{
    // 2958466 is the first day past the range and -693594 lies just before the first day; NaN and
    // infinity are outside as well.
    const double values[] = {1e13, 1e20, -1e20, 2958466, -693594, std::nan(""), HUGE_VAL};
    for (const double value : values) {
        for (const char* format : {"hh:nn", "d.mmm", "dddd dd.mmmm yyyy", "c", "ampm"})
            EXPECT_EQ(FormatDateTime(QLatin1String(format), value), QString()) << value << " " << format;
        EXPECT_EQ(DateTimeToStr(value), QString()) << value;
        EXPECT_EQ(DateToStr(value), QString()) << value;
        EXPECT_EQ(TimeToStr(value), QString()) << value;
        const TDateParts date = DecodeDate(value);
        const TTimeParts time = DecodeTime(value);
        // An invalid value decodes to all-zero parts, so these sums are 0.
        EXPECT_EQ(date.year + date.month + date.day, 0) << value;
        EXPECT_EQ(time.hour + time.minute + time.second + time.msec, 0) << value;
        EXPECT_EQ(DayOfWeek(value), 0) << value;
    }
}

} // namespace
