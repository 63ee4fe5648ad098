/*
 * Tests day numbers and German date literals.
 */
#include "datagate/daynumber.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

TEST(DayNumber, GermanLiteralsBecomeDayNumbers)
{
    // Each case gives a text and its day number, or nothing when it must be refused: 06:00 adds a
    // quarter day, and an hour of 24, a day the month lacks, ISO form or trailing text are
    // refused, while blanks around the text are not.
    const struct {
        QString text;
        std::optional<double> days;
    } cases[] = {
        {u"30.12.1899"_s, 0.0},
        {u"01.01.2000"_s, 36526.0},
        {u"1.1.2000 06:00"_s, 36526.25},
        {u"13.12.2026 18:00:00"_s, 46369.75},
        {u" 13.12.2026 "_s, 46369.0},
        {u"31.02.2026"_s, std::nullopt},
        {u"13.12.2026 24:00:00"_s, std::nullopt},
        {u"2026-12-13"_s, std::nullopt},
        {u"13.12.2026x"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto literal = ParseGermanDateLiteral(c.text);
        ASSERT_EQ(literal.has_value(), c.days.has_value()) << c.text.toStdString();
        if (literal) {
            EXPECT_DOUBLE_EQ(literal->days, *c.days) << c.text.toStdString();
        }
    }
    EXPECT_EQ(FromDayNumber(46369.75), QDateTime(QDate(2026, 12, 13), QTime(18, 0), Qt::UTC));
    // A negative number goes back by its whole days and then forward by its fraction: -1.25 is the
    // day before the epoch day at 06:00, and the round trip gives -1.25 again.
    EXPECT_EQ(FromDayNumber(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC));
    EXPECT_DOUBLE_EQ(DayNumber(FromDayNumber(-1.25)), -1.25);
}

} // namespace
} // namespace qn
