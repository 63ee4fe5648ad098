// The caller-name table through a real datagate started by a real connection of this test.
#include "datagate/engine/adsconnection.h"
#include "linehub/calls/callerdb.h"
#include "linehub/calls/datacallernamestore.h"
#include "tests/support/officeaddresses.h"
#include "tests/support/tempenv.h"
#include "dataclient/initconnection.h"
#include "dataclient/io.h"
#include "ipc/sessionid.h"

#include <QDir>
#include <QTest>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <limits>

using namespace qn;
using namespace Qt::StringLiterals;

namespace {

struct CallerNameStoreOnDatagate : ::testing::Test {
    void SetUp() override
    {
        const auto defaults = [](const QString&, const QByteArray& fallback) { return fallback; };
        ASSERT_TRUE(InitConnection(io, false, true, {}, defaults) && io.IsConnected());
    }
    void TearDown() override { io.SendStopConnector(); }

    // An office mandant inside datagate's root, with an address table when fill is given.
    QString Mandant(const QString& name, const std::function<void(TAdsConnection&)>& fill = {}) const
    {
        const QString folder = env.path(u"documents/QN-ServerRoot/default/Mandant/"_qs + name + u'/');
        QDir().mkpath(folder);
        QFile uid(folder + u"SYS.UID"_qs);
        EXPECT_TRUE(uid.open(QIODevice::WriteOnly));
        uid.write(name.toUtf8());
        uid.close();
        if (fill) {
            TAdsConnection connection;
            connection.SetConnectPath(folder);
            connection.Connect();
            fill(connection);
        }
        return folder;
    }

    static QStringList Files(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    static constexpr qint32 kFirst = std::numeric_limits<qint32>::min();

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

// The office program's folders are only read: a folder without addresses fails its read and
// is left as it was, whether it holds no database or one without the table.
TEST_F(CallerNameStoreOnDatagate, AMandantWithoutAddressesFailsAndGetsNoFiles)
{
    const struct {
        const char* what;
        QString folder;
    } cases[] = {
        {"no database", Mandant(u"Leer"_qs)},
        {"no address table", Mandant(u"Andere"_qs, [](TAdsConnection& c) { c.Execute(u"CREATE TABLE Kunden(ID INTEGER)"_s); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = Files(c.folder);
        try {
            store.ReadAddresses(c.folder, kFirst, TCallerDB::kPageRows);
            ADD_FAILURE() << "read without a table";
        } catch (const EPageTooLarge& e) {
            ADD_FAILURE() << "taken for a page too large: " << e.what();
        } catch (const std::exception& e) {
            EXPECT_NE(QString::fromUtf8(e.what()), QString());
        }
        EXPECT_EQ(Files(c.folder), before) << Files(c.folder).join(u' ').toStdString();
    }
}

// Only a page whose reply would be too large says so; fewer rows of it are read.
TEST_F(CallerNameStoreOnDatagate, APageTooLargeForOneReplySaysSo)
{
    const QString folder = Mandant(u"Gross"_qs, [](TAdsConnection& connection) {
        test::CreateAddressTable(connection);
        // Three addresses of 2 MB each: two of them are more than one reply may carry.
        connection.Execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3) "
                           "INSERT INTO Adressen (NName, IX) SELECT 'Kunde' || i, "
                           "'0731' || i || ' ' || replace(hex(zeroblob(1000000)), '00', 'xx') FROM n"_s);
    });
    const QStringList before = Files(folder);
    EXPECT_THROW(store.ReadAddresses(folder, kFirst, 3), EPageTooLarge);
    const std::vector<TAddressRow> one = store.ReadAddresses(folder, kFirst, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one.front().nName, u"Kunde1"_qs);
    EXPECT_TRUE(one.front().ix.startsWith(u"07311 xx"_qs));
    EXPECT_EQ(Files(folder), before) << Files(folder).join(u' ').toStdString();
}

// The office program adds addresses while datagate runs: each read sees them as they are then,
// whether the office program keeps a WAL log or a rollback journal, and nothing of datagate's
// appears in its folder.
TEST_F(CallerNameStoreOnDatagate, EachReadSeesTheAddressesTheOfficeProgramAddedMeanwhile)
{
    for (const char* journalMode : {"WAL", "DELETE"}) {
        SCOPED_TRACE(journalMode);
        const QString folder = Mandant(QString::fromLatin1(journalMode), [](TAdsConnection& connection) {
            test::CreateAddressTable(connection);
            connection.Execute(u"INSERT INTO Adressen (NName, IX) VALUES ('Kunde1', '07311000001')"_s);
        });
        ASSERT_EQ(store.ReadAddresses(folder, kFirst, TCallerDB::kPageRows).size(), 1u); // nobody writes yet
        test::TOfficeWriter office(folder, journalMode);
        const QStringList officeFiles = Files(folder);
        for (int added = 2; added <= 3; ++added) {
            const QString name = u"Kunde"_s + QString::number(added);
            office.AddAddress(name, u"0731100000"_s + QString::number(added));
            const std::vector<TAddressRow> rows = store.ReadAddresses(folder, kFirst, TCallerDB::kPageRows);
            ASSERT_EQ(rows.size(), size_t(added));
            EXPECT_EQ(rows.back().nName, name);
            EXPECT_EQ(Files(folder), officeFiles) << Files(folder).join(u' ').toStdString();
        }
    }
}

// A caller-name table whose file was damaged (its header or its pages written over) is made
// anew, its file kept beside; a sound database is left as it is.
TEST_F(CallerNameStoreOnDatagate, ADamagedTableIsMadeAnewAndASoundOneIsKept)
{
    const struct {
        const char* what;
        qint64 offset; // where the damage starts; -1: none
    } cases[] = {{"sound", -1}, {"header written over", 0}, {"pages written over", 4096}};
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = u"Fall"_s + QString::number(++number);
        const QString folder = env.path(u"documents/QN-ServerRoot/default/All/TAPI/"_qs + name + u'/');
        ASSERT_TRUE(QDir().mkpath(folder));
        const auto fillerRows = [&] {
            TAdsConnection connection;
            connection.SetConnectPath(folder);
            connection.Connect();
            return connection.QueryValue(u"SELECT count(*) FROM Filler"_s).toInt();
        };
        {
            // An earlier run's database, all of it in the database file.
            TAdsConnection earlier;
            earlier.SetConnectPath(folder);
            earlier.Connect();
            earlier.Execute(u"CREATE TABLE Filler(T TEXT)"_s);
            earlier.Execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                            "INSERT INTO Filler SELECT hex(randomblob(200)) FROM n"_s);
        }
        if (c.offset >= 0) {
            QFile damaged(TAdsConnection::DatabaseFile(folder));
            ASSERT_TRUE(damaged.open(QIODevice::ReadWrite) && damaged.seek(c.offset));
            damaged.write(QByteArray(int(damaged.size() - c.offset), 'x'));
        }
        TDataCallerNameStore names(&io, u"ALL:\\TAPI\\"_s + name + u'\\');

        EXPECT_EQ(names.RenewIfDamaged(), QString());
        // The damaged file itself, beside its log and shared-memory files.
        const QStringList aside = Files(folder).filter(QRegularExpression(u"\\.damaged-[-0-9]+$"_s));
        EXPECT_EQ(aside.size(), c.offset < 0 ? 0 : 1) << Files(folder).join(u' ').toStdString();
        if (c.offset < 0) {
            EXPECT_EQ(fillerRows(), 200);
        }
        EXPECT_EQ(names.AppendRows({{42, 7, u"Eva Roth"_qs, u"07315555"_qs}}), QString());
        std::optional<TCallerHit> hit;
        EXPECT_NO_THROW(hit = names.Lookup(u"07315555"_qs));
        EXPECT_TRUE(hit.has_value());
    }
}

} // namespace
