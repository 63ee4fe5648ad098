/*
 * Checks FloatToStr and FormatFloat against expected texts from a tab-separated oracle table. It
 * also checks that both functions write infinities and NaN as fixed texts.
 */
#include "foundation/text/floatformat.h"

#include "tests/support/oraclefixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace qn;

TEST(FloatFormat, MatchesTheClassLibrary)
{
    // FormatFloat rows carry a format, a value and the text; FloatToStr rows carry a value and the
    // text. The value column goes through test::doubleFromBits, and rows of any other kind or
    // width are skipped.
    const auto rows = test::oracleRows(QStringLiteral("textformats/textformats.tsv"));
    int checked = 0;
    for (const QStringList& row : rows) {
        if (row[0] == u"FormatFloat" && row.size() == 4) {
            EXPECT_EQ(test::u8(FormatFloat(row[1], test::doubleFromBits(row[2]))), test::u8(row[3])) << qPrintable(row.join(QLatin1Char('|')));
        } else if (row[0] == u"FloatToStr" && row.size() == 3) {
            EXPECT_EQ(test::u8(FloatToStr(test::doubleFromBits(row[1]))), test::u8(row[2])) << qPrintable(row.join(QLatin1Char('|')));
        } else {
            continue;
        }
        ++checked;
    }
    // Makes sure an empty or misread table cannot pass silently.
    EXPECT_GT(checked, 600);
}

TEST(FloatFormat, NonFiniteValuesHaveFixedTexts)
{
    const double inf = std::numeric_limits<double>::infinity();
    // An empty format selects FloatToStr, so one loop covers both functions.
    for (const QString& format : {QString(), QStringLiteral("#,##0.00")}) {
        const auto format1 = [&](double v) { return format.isEmpty() ? FloatToStr(v) : FormatFloat(format, v); };
        EXPECT_EQ(format1(inf), QStringLiteral("INF"));
        EXPECT_EQ(format1(-inf), QStringLiteral("-INF"));
        EXPECT_EQ(format1(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("NAN"));
    }
}

} // namespace
