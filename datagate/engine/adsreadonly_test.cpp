// A folder of another program that is only read: nothing may appear in it.
#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/adsquery.h"
#include "tests/support/officeaddresses.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

struct ReadOnlyFolder : ::testing::Test {
    QTemporaryDir dir;

    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

    // The office program's table, written by its own connection (left open when given).
    void MakeTable(std::unique_ptr<TAdsConnection>* keepOpen = nullptr)
    {
        auto writer = std::make_unique<TAdsConnection>();
        writer->SetConnectPath(dir.path());
        writer->Connect();
        writer->Execute(u"CREATE TABLE Adressen(ID INTEGER PRIMARY KEY, NName TEXT)"_s);
        writer->Execute(u"INSERT INTO Adressen(NName) VALUES('Roth')"_s);
        if (keepOpen)
            *keepOpen = std::move(writer);
    }

    std::unique_ptr<TAdsConnection> Reader() const
    {
        auto reader = std::make_unique<TAdsConnection>();
        reader->SetConnectPath(dir.path());
        reader->SetReadOnly(true);
        return reader;
    }
};

TEST_F(ReadOnlyFolder, AFolderWithoutADatabaseFailsAndStaysEmpty)
{
    std::unique_ptr<TAdsConnection> reader = Reader();
    EXPECT_THROW(reader->Connect(), EADSDatabaseError);
    EXPECT_FALSE(reader->IsConnected());
    EXPECT_EQ(Files(), QStringList());
}

TEST_F(ReadOnlyFolder, ReadsMakeAndWriteNothingThere)
{
    const struct {
        const char* what;
        bool writerOpen;
    } cases[] = {{"no writer", false}, {"a writer has it open", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir(dir.path()).removeRecursively() && QDir().mkpath(dir.path()));
        std::unique_ptr<TAdsConnection> writer;
        MakeTable(c.writerOpen ? &writer : nullptr);
        if (writer) // a change that stands only in the writer's log
            writer->Execute(u"INSERT INTO Adressen(NName) VALUES('Lang')"_s);
        const QStringList before = Files();

        std::unique_ptr<TAdsConnection> reader = Reader();
        reader->Connect();
        EXPECT_EQ(reader->QueryValue(u"SELECT count(*) FROM Adressen"_s).toInt(), c.writerOpen ? 2 : 1);
        EXPECT_THROW(reader->Execute(u"INSERT INTO Adressen(NName) VALUES('X')"_s), EADSDatabaseError);
        // A missing table is an error, not a new one.
        TAdsQuery query(reader.get());
        query.SetSQL(u"Select NName from Kunden"_s);
        EXPECT_THROW(query.Open(), std::exception);
        EXPECT_EQ(Files(), before);
        reader.reset();
        EXPECT_EQ(Files(), before);
    }
}

// The office program in the middle of a change under a rollback journal, much of it written
// into the database file already: a read sees the database as it was before, or waits; it
// never sees part of the change.
TEST_F(ReadOnlyFolder, AHalfDoneChangeUnderARollbackJournalIsNotRead)
{
    MakeTable();
    test::TOfficeWriter office(dir.path(), "DELETE");
    office.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                "INSERT INTO Adressen(NName) SELECT hex(randomblob(500)) FROM n");
    const QString sumSql = u"SELECT sum(length(NName)) FROM Adressen"_s;
    std::unique_ptr<TAdsConnection> reader = Reader();
    reader->Connect();
    const qint64 before = reader->QueryValue(sumSql).toLongLong();
    reader = Reader(); // the next read opens it anew
    office.Exec("PRAGMA cache_size=10"); // changed pages beyond these go to the file before the commit
    office.Exec("BEGIN");
    office.Exec("UPDATE Adressen SET NName = 'x'");
    reader->SetBusyTimeout(100);
    try {
        reader->Connect();
        EXPECT_EQ(reader->QueryValue(sumSql).toLongLong(), before);
    } catch (const EADSDatabaseError& e) {
        EXPECT_EQ(e.Code() & 0xff, SQLITE_BUSY) << e.Message().toStdString();
    }
    office.Exec("ROLLBACK");
}

} // namespace
} // namespace qn
