// The caller-name table through a real datagate started by a real connection of this test.
#include "linehub/calls/callerdb.h"
#include "linehub/calls/datacallernamestore.h"
#include "tests/support/tempenv.h"
#include "dataclient/initconnection.h"
#include "dataclient/io.h"
#include "ipc/sessionid.h"

#include <gtest/gtest.h>

using namespace qn;

namespace {

struct CallerNameStoreOnDatagate : ::testing::Test {
    void SetUp() override
    {
        const auto defaults = [](const QString&, const QByteArray& fallback) { return fallback; };
        ASSERT_TRUE(InitConnection(io, false, true, {}, defaults) && io.IsConnected());
    }
    void TearDown() override { io.SendStopConnector(); }

    test::TempEnv env;
    TIO io {TIOOptions {SessionId::NewId(), 10000, 0, 5000, QStringLiteral("datagate"), [] {}}};
    TDataCallerNameStore store {&io, TCallerDB::TableFolder()};
};

TEST_F(CallerNameStoreOnDatagate, LookupsBeforeAndAfterTheRebuild)
{
    // Before the first rebuild there is no table yet: nobody is named, nothing fails.
    for (const QString& number : {u"5555"_qs, u"07315555"_qs})
        EXPECT_EQ(store.Lookup(number), std::nullopt) << number.toStdString();

    ASSERT_EQ(store.RecreateTable(), QString());
    ASSERT_EQ(store.AppendRows({{42, 7, u"Eva Roth"_qs, u"07315555 0301234"_qs}}), QString());
    const struct {
        QString digits;
        std::optional<QString> name;
    } cases[] = {
        {u"07315555"_qs, u"Eva Roth"_qs},
        {u"0301234"_qs, u"Eva Roth"_qs},
        {u"5555"_qs, std::nullopt}, // a word of its own only
        {u"12"_qs, std::nullopt},   // shorter than any indexed word
    };
    for (const auto& c : cases) {
        std::optional<TCallerHit> hit;
        EXPECT_NO_THROW(hit = store.Lookup(c.digits)) << c.digits.toStdString();
        EXPECT_EQ(hit ? std::optional(hit->name) : std::nullopt, c.name) << c.digits.toStdString();
        if (hit) {
            EXPECT_EQ(hit->adressId, 42);
            EXPECT_EQ(hit->mandant, 7);
        }
    }
}

} // namespace
