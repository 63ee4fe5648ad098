// A damaged database is set aside with its side files; a sound one stays where it is.
#include "datagate/engine/damageddatabase.h"

#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// A fixed time makes the suffix of the set-aside name predictable in the expectations below.
const QDateTime kNow(QDate(2026, 12, 15), QTime(10, 30, 5));

struct DamagedDatabase : ::testing::Test {
    QTemporaryDir dir;

    // Names are sorted, so each expected list is in order: the file, then its -shm, then its -wal.
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

    // Connects through the engine, which starts a new database when the folder has none; the
    // renewed connection below relies on this.
    std::unique_ptr<TAdsConnection> Connection() const
    {
        auto connection = std::make_unique<TAdsConnection>();
        connection->SetConnectPath(dir.path());
        connection->Connect();
        return connection;
    }

    // A table of 200 rows filling several pages.
    void MakeDatabase() const
    {
        std::unique_ptr<TAdsConnection> connection = Connection();
        connection->Execute(u"CREATE TABLE Namen(T TEXT)"_s);
        // 200 rows of 400 hex characters each take far more than one page, so damage from offset
        // 4096 lands in table pages rather than the file header.
        connection->Execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                            "INSERT INTO Namen SELECT hex(randomblob(200)) FROM n"_s);
    }

    void WriteOver(qint64 offset) const
    {
        QFile file(TAdsConnection::DatabaseFile(dir.path()));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.seek(offset));
        // Everything from offset to the end becomes 'x'; at offset 0 the header is gone, so SQLite
        // no longer sees a database.
        file.write(QByteArray(int(file.size() - offset), 'x'));
    }
};

TEST_F(DamagedDatabase, OnlyADamagedDatabaseIsSetAside)
{
    // This is the expected name relative to the folder, because Files lists only names.
    const QString aside = TAdsConnection::DatabaseFileName() + u".damaged-20261215-103005"_s;
    const struct {
        const char* what;
        bool exists;
        qint64 damageAt; // -1: sound
        QStringList filesAfter;
    } cases[] = {
        {"none there", false, -1, {}},
        {"sound", true, -1, {TAdsConnection::DatabaseFileName()}},
        {"header written over", true, 0, {aside}},
        {"pages written over", true, 4096, {aside, aside + u"-shm"_s, aside + u"-wal"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // removeRecursively deletes the folder itself, so mkpath recreates it and each case starts
        // empty.
        ASSERT_TRUE(QDir(dir.path()).removeRecursively() && QDir().mkpath(dir.path()));
        if (c.exists)
            MakeDatabase();
        if (c.damageAt >= 0)
            WriteOver(c.damageAt);
        // IsDamaged on its own only reports; the database must still be there for
        // SetAsideIfDamaged to find.
        EXPECT_EQ(TDamagedDatabase::IsDamaged(dir.path()), c.damageAt >= 0);
        const QString setAside = TDamagedDatabase::SetAsideIfDamaged(dir.path(), kNow);
        EXPECT_EQ(setAside, c.damageAt >= 0 ? TAdsConnection::DatabaseFile(dir.path()) + u".damaged-20261215-103005"_s
                                            : QString());
        // In the pages case the file still opens, and the -shm and -wal files left beside it go
        // aside too; the header case lists no side files.
        EXPECT_EQ(Files(), c.filesAfter) << Files().join(u' ').toStdString();
        if (c.exists && c.damageAt < 0) {
            // A sound database keeps all 200 rows after being checked.
            EXPECT_EQ(Connection()->QueryValue(u"SELECT count(*) FROM Namen"_s).toInt(), 200);
        }
    }
}

// A damaged database still open: its log goes aside with it, and the connection that had it
// open closes without touching the log of the new database in its place.
TEST_F(DamagedDatabase, ItsLogGoesAlongAndItsOldConnectionLeavesTheNewOneAlone)
{
    MakeDatabase();
    std::unique_ptr<TAdsConnection> old = Connection();
    // This row is written while old stays open, so its -wal file is still present when the header
    // is overwritten below.
    old->Execute(u"INSERT INTO Namen VALUES('im Log')"_s);
    WriteOver(0);
    const QString aside = TDamagedDatabase::SetAsideIfDamaged(dir.path(), kNow);
    ASSERT_FALSE(aside.isEmpty());
    const QString name = QFileInfo(aside).fileName();
    EXPECT_EQ(Files(), (QStringList {name, name + u"-shm"_s, name + u"-wal"_s}));
    EXPECT_TRUE(old->FileMoved());

    std::unique_ptr<TAdsConnection> renewed = Connection();
    EXPECT_FALSE(renewed->FileMoved());
    // The new database starts without tables, so Namen has to be created again.
    renewed->Execute(u"CREATE TABLE Namen(T TEXT)"_s);
    renewed->Execute(u"INSERT INTO Namen VALUES('neu')"_s);
    // Closing old after the new database holds data is the point of the test: its close must leave
    // the new file's log untouched, so 'im Log' never appears.
    old.reset();
    // Read as another program would, beside the connection that wrote it.
    EXPECT_EQ(Connection()->QueryValue(u"SELECT group_concat(T) FROM Namen"_s).toString(), u"neu"_s);
    renewed.reset();
    // After renewed is closed too, a new connection still reads only the new row.
    EXPECT_EQ(Connection()->QueryValue(u"SELECT group_concat(T) FROM Namen"_s).toString(), u"neu"_s);
}

} // namespace
} // namespace qn
