#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsquery.h"
#include "datagate/engine/adsstatement.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// Values of every storage class, nulls and empty ones among them, in a table the catalog
// does not know, so that the query names the column types from the values.
const QString kSql = u"SELECT * FROM mixed ORDER BY column1"_s;

void FillMixed(TAdsConnection& connection)
{
    TAdsStatement(connection.Handle(), u"CREATE TABLE mixed (column1, column2, column3, column4, column5, column6)"_s).Exec();
    const QVariantList rows[] = {
        {1, qint64(-9223372036854775807), 2.5, u"Grüße"_s, QByteArray("\0\xff\x10", 3), QVariant()},
        {2, QVariant(), -0.125, u""_s, QByteArray(""), u"spät"_s},
        {3, 42, QVariant(), QVariant(), QVariant(), 7},
        {4, 0, 1e300, u"x"_s, QByteArray("A"), 8.5},
    };
    for (const QVariantList& row : rows) {
        TAdsStatement insert(connection.Handle(), u"INSERT INTO mixed VALUES (?, ?, ?, ?, ?, ?)"_s);
        insert.BindAll(row);
        insert.Exec();
    }
}

class AdsQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        connection.SetConnectPath(dir.path());
        connection.Connect();
        FillMixed(connection);
    }

    QTemporaryDir dir;
    TAdsConnection connection;
};

TEST_F(AdsQueryTest, RowsReadBackAsTheStatementGivesThem)
{
    QList<QVariantList> expected;
    TAdsStatement direct(connection.Handle(), kSql);
    while (direct.Step()) {
        QVariantList row;
        for (int i = 0; i < direct.ColumnCount(); ++i)
            row << direct.Column(i);
        expected << row;
    }
    ASSERT_EQ(expected.size(), 4);

    TAdsQuery query(&connection);
    query.SetSQL(kSql);
    query.Open();
    ASSERT_EQ(query.RecordCount(), 4);
    ASSERT_EQ(query.FieldCount(), 6);
    // Backwards too: a row is made from the stored bytes whenever it is reached.
    for (int row = 3; row >= 0; --row) {
        query.MoveBy(row - (query.RecNo() - 1));
        for (int i = 0; i < query.FieldCount(); ++i) {
            const QVariant value = query.Fields(i).Value();
            const QVariant& want = expected[row][i];
            EXPECT_EQ(value.metaType(), want.metaType()) << "row " << row << " column " << i;
            EXPECT_EQ(value.isNull(), want.isNull()) << "row " << row << " column " << i;
            EXPECT_EQ(value, want) << "row " << row << " column " << i;
        }
    }

    // Each column takes the kind of its first value that is not null; an empty blob is null.
    const TAdsFieldType kinds[] = {TAdsFieldType::Largeint, TAdsFieldType::Largeint, TAdsFieldType::Float,
                                   TAdsFieldType::String, TAdsFieldType::Blob, TAdsFieldType::String};
    for (int i = 0; i < query.FieldCount(); ++i)
        EXPECT_EQ(query.Fields(i).DataType(), kinds[i]) << "column " << i;
}

TEST_F(AdsQueryTest, LocateFindsValuesBehindLongerOnes)
{
    TAdsQuery query(&connection);
    query.SetSQL(kSql);
    query.Open();
    struct Case {
        const char* field;
        QVariant value;
        int recNo; // 0: not found
    };
    const Case cases[] = {
        {"column6", u"spät"_s, 2},
        {"column3", 1e300, 4},
        {"column2", qint64(42), 3},
        {"column4", u"x"_s, 4},
        {"column4", u"Grüß"_s, 0},
        {"column1", qint64(5), 0},
    };
    for (const Case& c : cases) {
        query.First();
        EXPECT_EQ(query.Locate(QString::fromLatin1(c.field), c.value), c.recNo != 0) << c.field;
        if (c.recNo != 0) {
            EXPECT_EQ(query.RecNo(), c.recNo) << c.field;
        }
    }
}

} // namespace
} // namespace qn
