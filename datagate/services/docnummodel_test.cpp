/*
 * Checks token replacement case by case, then traces FormatDocNumber through calls that share one
 * counter list and one running number, ending with a call without a date.
 */
#include "datagate/services/docnummodel.h"

#include "foundation/text/datetime.h"
#include "foundation/text/floatformat.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// Every case pads with '0'. A pattern matches only with its bracket right before the token, so
// "[YUID4]" is not touched by UID.
TEST(DocNumModel, TokensTakeWidthsAndCutToTheLastDigits)
{
    const struct {
        QString text;
        qint64 value;
        QString token;
        int width;
        QString result;
    } cases[] = {
        {u"R-[UID3]"_s, 1234, u"UID"_s, 3, u"R-234"_s},
        {u"[uid5]/[UID5]"_s, 42, u"UID"_s, 5, u"00042/00042"_s}, // any case, every place
        {u"[UID]"_s, 42, u"UID"_s, 0, u"42"_s},
        {u"[UID]"_s, 0, u"UID"_s, 0, QString()},
        {u"[UID2]"_s, -5, u"UID"_s, 2, u"00"_s},
        {u"[YUID4]"_s, 7, u"UID"_s, 4, u"[YUID4]"_s}, // another token stays
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TDocNumModel::ReplaceToken(c.text, c.value, c.token, u'0', c.width), c.result)
            << c.text.toStdString();
    }
}

TEST(DocNumModel, NumbersAdvanceTheRunningNumberAndCounters)
{
    const QString march2025 = FloatToStr(EncodeDate(2025, 3, 14));
    TStringList counters;
    counters.SetText(u"Y2024=9\r\nM3=4\r\n"_s);
    qint64 running = 1233;
    // 1233 goes up to 1234 and is cut to "234". This call also draws Y2025 (none yet, so 1) and M3
    // (4 becomes 5).
    EXPECT_EQ(TDocNumModel::FormatDocNumber(u"R-[UID3]"_s, march2025, counters, running), u"R-234"_s);
    EXPECT_EQ(running, 1234);
    // The month counter goes on from the previous year's March.
    EXPECT_EQ(TDocNumModel::FormatDocNumber(u"[Y2]/[MUID]"_s, march2025, counters, running), u"25/6"_s);
    // A blank format falls back to the default: running number 1236, and month 3 padded to "03".
    EXPECT_EQ(TDocNumModel::FormatDocNumber(u"  "_s, march2025, counters, running), u"2025-03-01236"_s);
    // The fourth draw of Y2025 gives 4, padded to "004"; Y2024 is never drawn, since the key takes
    // the date's year.
    EXPECT_EQ(TDocNumModel::FormatDocNumber(u"[Y4][YUID3]"_s, march2025, counters, running), u"2025004"_s);
    EXPECT_EQ(counters.Values(u"Y2025"_s), u"4"_s);
    EXPECT_EQ(counters.Values(u"Y2024"_s), u"9"_s);
    // Without a date the date tokens go and the counters are those of year and month 0.
    EXPECT_EQ(TDocNumModel::FormatDocNumber(u"[Y4]-[M2]-[UID5]"_s, QString(), counters, running), u"--01238"_s);
    // Running number 1238 gave "--01238"; the new keys of year and month 0 start at 1.
    EXPECT_EQ(counters.Values(u"Y0"_s), u"1"_s);
    EXPECT_EQ(counters.Values(u"M0"_s), u"1"_s);
}

} // namespace
} // namespace qn
