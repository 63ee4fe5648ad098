/*
 * Tests the hex GUID form, the version-7 layout and time order of sequential GUIDs, and
 * TIntegerList's add, search and remove.
 */
#include "foundation/text/guidtext.h"
#include "foundation/text/integerlist.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(GuidText, HexFormAndSequentialOrder)
{
    const QString a = NewGUIDHex();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, NewGUIDHex());

    const QUuid early = CreateSequentialGUID(1700000000000);
    const QUuid late = CreateSequentialGUID(1700000000001);
    const QByteArray bytes = early.toRfc4122();
    // The high nibble of byte 6 holds the version, and the top two bits of byte 8 hold the
    // variant, as CreateSequentialGUID sets them.
    EXPECT_EQ(quint8(bytes[6]) >> 4, 7);     // version
    EXPECT_EQ(quint8(bytes[8]) >> 6, 2);     // RFC 4122 variant
    EXPECT_LT(early.toString(QUuid::Id128), late.toString(QUuid::Id128));
    // The 48-bit stamp 1700000000000 written as 12 hexadecimal digits, with its leading zero.
    EXPECT_TRUE(early.toString(QUuid::Id128).startsWith(QStringLiteral("018bcfe56800")));
}

TEST(IntegerList, AddIndexOfRemove)
{
    TIntegerList list;
    EXPECT_EQ(list.Add(5), 0);
    EXPECT_EQ(list.Add(-7), 1);
    EXPECT_EQ(list.Add(5), 2);
    EXPECT_EQ(list.IndexOf(5), 0);
    EXPECT_EQ(list.IndexOf(9), -1);
    EXPECT_EQ(list.Remove(5), 0); // the first occurrence only
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Get(1), 5);
    EXPECT_EQ(list.Remove(9), -1);
    EXPECT_THROW(list.Get(2), std::out_of_range);
}

} // namespace
