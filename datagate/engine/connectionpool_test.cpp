#include "datagate/engine/connectionpool.h"

#include "datagate/engine/adscatalog.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

std::unique_ptr<TAdsConnection> Connected(TConnectionPool& pool, const QString& folder)
{
    std::unique_ptr<TAdsConnection> connection = pool.Take(folder);
    connection->Connect();
    return connection;
}

// A connection given back is reused for its folder only, and leaves behind neither its
// record locks nor an unfinished transaction for the next user or for other connections.
TEST(ConnectionPool, ReusedConnectionStartsClean)
{
    QTemporaryDir first;
    QTemporaryDir second;
    TConnectionPool pool;
    std::unique_ptr<TAdsConnection> used = Connected(pool, first.path());
    TAdsCatalog::CreateTable(*used, u"Journal"_s, {{u"ID"_s, TAdsFieldType::AutoInc, 0}});
    ASSERT_TRUE(used->LockRecord(u"Journal"_s, 1));
    used->BeginTransaction();
    used->Execute(u"INSERT INTO Journal(ID) VALUES(1)"_s);
    TAdsConnection* const usedAddress = used.get();
    pool.Give(std::move(used));
    EXPECT_EQ(pool.IdleCount(), 1);

    TAdsConnection other;
    other.SetConnectPath(first.path());
    other.Connect();
    EXPECT_FALSE(other.LockedByOther(u"Journal"_s, 1));
    EXPECT_EQ(other.QueryValue(u"SELECT COUNT(*) FROM Journal"_s).toInt(), 0);

    std::unique_ptr<TAdsConnection> elsewhere = pool.Take(second.path());
    EXPECT_NE(elsewhere.get(), usedAddress);
    EXPECT_FALSE(elsewhere->IsConnected());
    EXPECT_EQ(elsewhere->ConnectPath(), second.path());

    std::unique_ptr<TAdsConnection> again = pool.Take(first.path());
    EXPECT_EQ(again.get(), usedAddress);
    EXPECT_TRUE(again->IsConnected());
    EXPECT_FALSE(again->InTransaction());
    EXPECT_TRUE(again->LockRecord(u"Journal"_s, 1));
    EXPECT_EQ(pool.IdleCount(), 0);
}

// Only a bounded number stays open; connections never connected are not kept.
TEST(ConnectionPool, KeepsFewIdleConnections)
{
    QTemporaryDir folder;
    TConnectionPool pool;
    std::vector<std::unique_ptr<TAdsConnection>> taken;
    for (int i = 0; i < TConnectionPool::kMaxIdle + 2; ++i)
        taken.push_back(Connected(pool, folder.path()));
    pool.Give(pool.Take(folder.path()));
    EXPECT_EQ(pool.IdleCount(), 0);
    for (auto& connection : taken)
        pool.Give(std::move(connection));
    EXPECT_EQ(pool.IdleCount(), TConnectionPool::kMaxIdle);
}

} // namespace
} // namespace qn
