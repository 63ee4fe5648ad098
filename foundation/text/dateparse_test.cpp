/*
 * Checks the parser against golden rows from the shared table and against hand cases: a missing
 * year, the two-digit window, AM/PM and the raising forms. Golden rows are compared as formatted
 * texts, not as doubles.
 */
#include "foundation/text/dateparse.h"

#include "foundation/text/dateformat.h"
#include "foundation/text/econverterror.h"
#include "tests/support/oraclefixture.h"

#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(DateParse, ReadsAsTheClassLibrary)
{
    const auto rows = test::oracleRows(QStringLiteral("textformats/textformats.tsv"));
    int checked = 0;
    const QString format = QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz");
    int year = 0; // the year the golden values were made in: two-digit years depend on it
    for (const QStringList& row : rows) {
        // A CurrentYear row sets the year for the rows after it, so it must come before them in
        // the table.
        if (row[0] == u"CurrentYear")
            year = row[1].toInt();
        if (row[0] != u"StrToDateTimeDef" || row.size() != 3)
            continue;
        ASSERT_GT(year, 0);
        // A rejected text becomes -1 and goes through the same format, so rows for invalid input
        // are compared like any others.
        TDateTime value = -1;
        if (!TryStrToDateTime(row[1], value, year))
            value = -1;
        EXPECT_EQ(test::u8(FormatDateTime(format, value)), test::u8(row[2])) << qPrintable(row[1]);
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

TEST(DateParse, DateAndTimeAloneAndRaising)
{
    TDateTime value = 0;
    ASSERT_TRUE(TryStrToDate(QStringLiteral("5.3"), value, 2031)); // no year: the current one
    EXPECT_EQ(value, EncodeDate(2031, 3, 5));
    ASSERT_TRUE(TryStrToDate(QStringLiteral("5.3.80"), value, 2031)); // 50-year window
    EXPECT_EQ(value, EncodeDate(2080, 3, 5));
    ASSERT_TRUE(TryStrToDate(QStringLiteral("29.02.2024"), value));
    EXPECT_EQ(value, EncodeDate(2024, 2, 29));
    // TryStrToDate reads no time, so the trailing time is left over and the parse fails.
    EXPECT_FALSE(TryStrToDate(QStringLiteral("29.02.2024 10:00"), value));
    ASSERT_TRUE(TryStrToTime(QStringLiteral("12:30 AM"), value));
    EXPECT_EQ(value, EncodeTime(0, 30, 0, 0));
    // Hour 13 lies outside 1 to 12, which is required when AM or PM follows.
    EXPECT_FALSE(TryStrToTime(QStringLiteral("13:00 PM"), value));
    EXPECT_THROW(StrToDate(QStringLiteral("32.01.2024")), EConvertError);
    EXPECT_THROW(StrToDateTime(QString()), EConvertError);
    EXPECT_EQ(StrToTimeDef(QStringLiteral("x"), 0.25), 0.25);
    // Milliseconds after the seconds are read too.
    EXPECT_EQ(StrToDateTime(QStringLiteral("05.03.2026 14:07:09.123")), EncodeDateTime(2026, 3, 5, 14, 7, 9, 123));
}

} // namespace
