/*
 * Checks TDataCallerNameStore against a fake SQL connection that serves one prepared row. A lookup
 * through TCallerDB reads that row and sends only digits in its CONTAINS query. A failing service
 * comes back as an exception or as an error text. Appended rows go out in one save call.
 */
#include "linehub/calls/datacallernamestore.h"

#include "linehub/calls/callerdb.h"
#include "tests/support/fakesqlservice.h"

#include <gtest/gtest.h>

using namespace qn;
using namespace qn::test;

namespace {

// The fake's columns follow the store's own query definitions, so the row added in the fixture
// lines up with what the store reads.
QList<TFieldDef> CallerNameFields()
{
    QList<TFieldDef> fields;
    for (const TMWQueryDef& def : TDataCallerNameStore::CallerNameDefinitions())
        fields.append({def.name, def.type, static_cast<quint16>(def.size)});
    return fields;
}

struct DataCallerNameStoreTest : ::testing::Test {
    DataCallerNameStoreTest() { connection.service.AddRow({1, 42, 7, u"Anna Nord"_qs, QByteArray("0301234 0711999")}); }

    QList<TFakeSqlService::TCall> Calls(const QString& function)
    {
        QList<TFakeSqlService::TCall> found;
        for (const auto& call : connection.service.Calls()) {
            if (call.function == function)
                found.append(call);
        }
        return found;
    }

    TempEnv env;
    TFakeConnection connection {CallerNameFields()};
    TDataCallerNameStore store {&connection.io, u"/clients/TAPI/LocalRoot/"_qs};
};

TEST_F(DataCallerNameStoreTest, LookupSendsTheDigitsOnlyAndReadsTheFirstRow)
{
    ASSERT_TRUE(connection.started);
    // Only the digits reach the query: "0301" and "234" join to 0301234, the search term checked
    // below.
    const std::optional<TCallerHit> hit = TCallerDB::Lookup(store, u"0301'); DROP TABLE CallerNames;--234"_qs);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->name, u"Anna Nord"_qs);
    EXPECT_EQ(hit->adressId, 42);
    EXPECT_EQ(hit->mandant, 7);
    bool searched = false;
    for (const auto& call : connection.service.Calls()) {
        if (call.sql.contains(u"CONTAINS"_qs)) {
            searched = true;
            EXPECT_TRUE(call.sql.endsWith(u"\r\nwhere CONTAINS(IX,'0301234')"_qs)) << call.sql.toStdString();
            EXPECT_EQ(call.mandant, u"/clients/TAPI/LocalRoot/"_qs);
        }
    }
    EXPECT_TRUE(searched);
}

TEST_F(DataCallerNameStoreTest, FailuresComeBackAsErrors)
{
    // Lookup reports the failure by throwing, and AppendRows by returning a non-empty text.
    connection.service.Reply = TFakeSqlService::EReply::ServiceError;
    EXPECT_ANY_THROW(store.Lookup(u"0301234"_qs));
    EXPECT_FALSE(store.AppendRows({{5, 7, u"X"_qs, u"1234"_qs}}).isEmpty());
}

TEST_F(DataCallerNameStoreTest, RowsGoOutAsOneBatch)
{
    EXPECT_EQ(store.AppendRows({{5, 7, u"Eva Roth"_qs, u"07315555"_qs}, {6, 7, u"Max"_qs, QString()}}), QString());
    const auto saves = Calls(u"SAVEMESSAGE"_qs);
    // Two rows make one SAVEMESSAGE call that carries both.
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].rowsSent, 2);
}

} // namespace
