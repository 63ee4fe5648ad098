// A folder of another program that is only read: nothing may appear in it.
#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/adsquery.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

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

} // namespace
} // namespace qn
