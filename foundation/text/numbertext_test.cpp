/*
 * Checks the readers against oracle rows, the raising forms on bad text, the 32- and 64-bit
 * limits, and Round's half-to-even rule with saturation.
 */
#include "foundation/text/numbertext.h"

#include "foundation/text/econverterror.h"
#include "tests/support/oraclefixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace qn;

// Compares by bit pattern, so 0 and -0 count as different.
quint64 bitsOf(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(NumberText, ReadsAsTheClassLibrary)
{
    const auto rows = test::oracleRows(QStringLiteral("textformats/textformats.tsv"));
    int checked = 0;
    for (const QStringList& row : rows) {
        if (row.size() != 3)
            continue;
        // Three-column rows hold the function, the input and the expected result; -1 and -99 are
        // defaults that mark rejected text.
        if (row[0] == u"StrToIntDef") {
            EXPECT_EQ(StrToIntDef(row[1], -1), row[2].toInt()) << qPrintable(row[1]);
        } else if (row[0] == u"StrToFloatDef") {
            EXPECT_EQ(bitsOf(StrToFloatDef(row[1], -99)), bitsOf(test::doubleFromBits(row[2])))
                << qPrintable(row[1]);
        } else {
            continue;
        }
        ++checked;
    }
    EXPECT_GT(checked, 30);
}

TEST(NumberText, RaisingFormsThrowOnBadText)
{
    EXPECT_THROW(StrToInt(QStringLiteral("12a")), EConvertError);
    // "." is not the German decimal separator, so this is no number.
    EXPECT_THROW(StrToFloat(QStringLiteral("1.5")), EConvertError);
    // "$10" is hexadecimal 16, negated by the leading sign.
    EXPECT_EQ(StrToInt(QStringLiteral("-$10")), -16);
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("-1,5e3")), -1500.0);
    // One past the int range on each side, twelve digits, and 2^32 in hex must all give the
    // default.
    for (const char* overflow : {"2147483648", "-2147483649", "999999999999", "$100000000"})
        EXPECT_EQ(StrToIntDef(QLatin1String(overflow), -1), -1) << overflow;
    qint64 big = 0;
    EXPECT_TRUE(TryStrToInt64(QStringLiteral("-9223372036854775808"), big));
    EXPECT_EQ(big, std::numeric_limits<qint64>::min());
    // The negative side reaches 2^63, the positive side only 2^63 - 1.
    EXPECT_FALSE(TryStrToInt64(QStringLiteral("9223372036854775808"), big));
}

TEST(NumberText, RoundGoesHalfToEven)
{
    const struct { double value; qint64 rounded; } cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3},
        {1e300, std::numeric_limits<qint64>::max()}, {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Round(c.value), c.rounded) << c.value;
    EXPECT_EQ(Trunc(-2.7), -2);
    EXPECT_EQ(IntToStr(-42), QStringLiteral("-42"));
}

} // namespace
