/*
 * Tests TDocNumDrawer directly on a temporary folder with an Orders table of four empty rows:
 * numbers written into single or listed rows, the range row's running number, last number and
 * counter lines afterwards, a failing write that changes nothing, and threads on separate
 * connections drawing from one range.
 */
#include "datagate/engine/adsconnection.h"
#include "datagate/services/docnumdrawer.h"
#include "foundation/text/datetime.h"
#include "foundation/text/floatformat.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

class DocNumDrawerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This connection only creates the table; each test connects again to the same folder.
        TAdsConnection connection;
        connection.SetConnectPath(dir.path());
        connection.Connect();
        TAdsTable orders(&connection);
        orders.SetTableName(u"Orders"_s);
        orders.FieldDefs() = {{u"ID"_s, TAdsFieldType::AutoInc, 0}, {u"DOCNO"_s, TAdsFieldType::String, 30}};
        orders.CreateTable();
        orders.Open();
        for (int i = 0; i < 4; ++i) {
            orders.Insert();
            orders.Post();
        }
    }

    QTemporaryDir dir;
    const QString march = FloatToStr(EncodeDate(2025, 3, 14));
};

TEST_F(DocNumDrawerTest, NumbersGoIntoTheRowsAndMoveTheRangeOn)
{
    TAdsConnection connection;
    connection.SetConnectPath(dir.path());
    TDocNumDrawer drawer(connection);
    drawer.Open(u"Orders"_s);
    // A new range starts with the running number 1, so its first number is 2.
    EXPECT_EQ(drawer.Draw(7, march, u"DOCNO"_s, 2, {}), u"2025-03-00002"_s);
    // Rows 1 and 3 get the number; ID 99 has no row and is skipped.
    EXPECT_EQ(drawer.Draw(7, march, u"DOCNO"_s, 0, {u"1"_s, u"3"_s, u"99"_s}), u"2025-03-00003"_s);
    EXPECT_EQ(drawer.Draw(7, QString(), u"DOCNO"_s, 99, {}), u"--00004"_s); // no row: drawn, not written

    TAdsTable& orders = drawer.TargetTable();
    orders.Refresh();
    QStringList numbers;
    for (orders.First(); !orders.Eof(); orders.Next())
        numbers << orders.FieldByName(u"DOCNO"_s).AsString();
    EXPECT_EQ(numbers, (QStringList{u"2025-03-00003"_s, u"2025-03-00002"_s, u"2025-03-00003"_s, QString()}));

    TAdsTable& ranges = drawer.RangeTable();
    ASSERT_TRUE(ranges.Locate(u"RANGE"_s, 7));
    // Three draws moved the running number from 1 to 4; the date-less draw added the Y0 and M0
    // counter lines next to Y2025 and M3.
    EXPECT_EQ(ranges.FieldByName(u"UID"_s).AsInteger(), 4);
    EXPECT_EQ(ranges.FieldByName(u"LNUM"_s).AsString(), u"--00004"_s);
    EXPECT_EQ(ranges.FieldByName(u"SUID"_s).AsLines(), (QStringList{u"Y2025=2"_s, u"M3=2"_s, u"Y0=1"_s, u"M0=1"_s}));

    // A failure while writing changes nothing: number, rows and range stay as they were.
    EXPECT_EQ(drawer.Draw(7, march, u"NOFIELD"_s, 1, {}), QString());
    ASSERT_TRUE(ranges.Locate(u"RANGE"_s, 7));
    EXPECT_EQ(ranges.FieldByName(u"UID"_s).AsInteger(), 4);
    EXPECT_EQ(drawer.Draw(7, march, u"DOCNO"_s, 4, {}), u"2025-03-00005"_s);
}

// Many callers, each with its own connection as separate programs would have, draw at the
// same time: no number may be handed out twice and none may get lost.
TEST_F(DocNumDrawerTest, ConcurrentCallersNeverShareANumber)
{
    constexpr int kCallers = 4;
    constexpr int kDraws = 15;
    std::mutex lock;
    QStringList numbers;
    // Callers target rows 1 to 4 by id % 4 + 1, each with a retry policy that only yields, so lock
    // waits are retried quickly.
    auto caller = [&](int id) {
        TAdsConnection connection;
        connection.SetConnectPath(dir.path());
        TDocNumDrawer drawer(connection, TRetryPolicy{50, std::chrono::milliseconds(1), [](std::chrono::milliseconds) { std::this_thread::yield(); }});
        drawer.Open(u"Orders"_s);
        for (int i = 0; i < kDraws; ++i) {
            const QString number = drawer.Draw(1, march, u"DOCNO"_s, id % 4 + 1, {});
            std::lock_guard<std::mutex> guard(lock);
            numbers << number;
        }
    };
    std::vector<std::thread> threads;
    for (int id = 0; id < kCallers; ++id)
        threads.emplace_back(caller, id);
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_EQ(numbers.size(), kCallers * kDraws);
    EXPECT_FALSE(numbers.contains(QString()));
    EXPECT_EQ(QSet<QString>(numbers.cbegin(), numbers.cend()).size(), kCallers * kDraws);

    TAdsConnection check;
    check.SetConnectPath(dir.path());
    // A fresh connection reads what the threads committed.
    TDocNumDrawer drawer(check);
    drawer.Open(u"Orders"_s);
    ASSERT_TRUE(drawer.RangeTable().Locate(u"RANGE"_s, 1));
    // Sixty draws from a new range starting at 1 leave the running number at 61.
    EXPECT_EQ(drawer.RangeTable().FieldByName(u"UID"_s).AsInteger(), 1 + kCallers * kDraws);
}

} // namespace
} // namespace qn
