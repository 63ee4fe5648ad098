/*
 * Tests the KBMMW_SQLSERVICE end to end through a local service fixture whose inbox database holds
 * msgsys_g001. Each test sends calls with f.Sql or f.Call and checks three things: the status
 * text, the element-20 error and the answer item. It then checks the table itself over a
 * connection of its own. MessageRows, SaveCall, LoadAll and ExpectRow make a round trip: rows go
 * into a SAVEMESSAGE data part as a record stream and come back through LOADMESSAGE, decoded with
 * the same field list. Case tables run in a loop under SCOPED_TRACE so that a failure names its
 * case.
 */
#include "datagate/engine/adstable.h"
#include "datagate/engine/damageddatabase.h"
#include "tests/support/localservicefixture.h"
#include "wire/recordrows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qn;
using namespace Qt::StringLiterals;

namespace {

using Fixture = test::TLocalServiceFixture;

// Counts on a fresh connection to the inbox folder, so it sees what the database holds, apart from
// the service's own connection. The condition is appended verbatim to the statement, and the
// default 1=1 counts every row.
int RowCount(Fixture& f, const QString& where = u"1=1"_s)
{
    TAdsConnection connection;
    connection.SetConnectPath(f.InboxFolder());
    connection.Connect();
    return connection.QueryValue(u"SELECT COUNT(*) FROM msgsys_g001 WHERE "_s + where).toInt();
}

// The cases run in order on shared rows with ids 1 to 5. An id that is not in the table is left
// out of the answer ("4,9" gives "4=1"). A deleted id answers 1 and a refused one answers 0. The
// status is singular only for one row.
TEST(QueryService, DeleteMessageAnswersPerIdAndCountsInGerman)
{
    Fixture f;
    // Status "1" is the count of rows the insert changed, as in the statement test below.
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(f.Sql(u"DEFAULTSQL"_s, u"INSERT INTO msgsys_g001 (__UID__, MSGTYPE) VALUES ('u%1', 2)"_s.arg(i)).Status, u"1");
    // Another user holds row 3.
    TAdsConnection other;
    // A second connection with its own table cursor holds the lock. locked stays in scope to the
    // end of the test, so row 3 stays locked through every case.
    other.SetConnectPath(f.InboxFolder());
    TAdsTable locked(&other);
    locked.SetTableName(u"msgsys_g001"_s);
    locked.Open();
    ASSERT_TRUE(locked.Locate(u"ID"_s, 3));
    locked.LockRecord();

    // The refused row is counted in the error text ("1* ...") and not in the status, which counts
    // only rows really deleted.
    const struct {
        const char* name;
        const char* ids;
        const char* answer;
        const char* status;
        const char* error;
    } cases[] = {
        {"one found of two", "4,9", "4=1", "1 Datensatz gelöscht", ""},
        {"empty list", "", "", "0 Datensätze gelöscht", ""},
        {"two", "1,2", "1=1,2=1", "2 Datensätze gelöscht", ""},
        {"locked row refused, the other deleted", "3,5", "3=0,5=1", "1 Datensatz gelöscht",
         "1* Löschen verweigert [msgsys_g001]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TServiceStream answer;
        const TServiceCallResult result =
            f.Sql(u"DELETEMESSAGE"_s, u"msgsys_g001"_s, {{"DeleteAutoIncList", QString::fromUtf8(c.ids)}}, &answer);
        // The answer gives back the DeleteAutoIncList value rewritten per id; for the empty list
        // it stays empty.
        EXPECT_EQ(answer.Values().Values(u"DeleteAutoIncList"_s), QString::fromUtf8(c.answer));
        EXPECT_EQ(result.Status, QString::fromUtf8(c.status));
        EXPECT_EQ(result.Error, QString::fromUtf8(c.error));
    }
    // Only row 3 is left: case one removed 4, case three removed 1 and 2, and case four removed 5.
    // Id 9 never existed.
    EXPECT_EQ(RowCount(f), 1);
    EXPECT_EQ(RowCount(f, u"ID = 3"_s), 1);
}

// Every failed call fills element 20 with "FUNCTION[Error: ...] [SQL:...] [Header:...]". It leaves
// no status and an answer with no values, structure or data, unlike a call that succeeds.
TEST(QueryService, FailedStatementsAnswerTheirContextAndAnEmptyItem)
{
    Fixture f;
    // One row, so the end check shows that neither the stacked DELETE nor the UPDATE ran.
    f.Sql(u"DEFAULTSQL"_s, u"INSERT INTO msgsys_g001 (__UID__) VALUES ('a')"_s);
    const struct {
        const char* name;
        const char* function;
        const char* sql;
        const char* folder;
        const char* error; // element 20 starts with it
        const char* header; // the value lines as the item holds them afterwards
    } cases[] = {
        {"stacked statement", "DEFAULTSQL", "DELETE FROM msgsys_g001;\r\nDROP TABLE msgsys_g001", "ALL:\\email\\inbox\\",
         "DEFAULTSQL[Error: ", "Marke=x DeleteAutoIncList=x OR 1=1 "},
        {"unknown table", "DEFAULTSQL", "UPDATE nosuchtable SET A = 1", "ALL:\\email\\inbox\\", "DEFAULTSQL[Error: ",
         "Marke=x DeleteAutoIncList=x OR 1=1 "},
        {"query the engine rejects", "LOADMESSAGE", "SELECT NOSUCHFIELD FROM msgsys_g001", "ALL:\\email\\inbox\\",
         "LOADMESSAGE[Error: ", "Marke=x DeleteAutoIncList=x OR 1=1 "},
        {"id that is no number", "DELETEMESSAGE", "msgsys_g001", "ALL:\\email\\inbox\\", "DELETEMESSAGE[Error: ",
         "Marke=x "}, // the answer list (empty) replaces the ids
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each call carries Marke and a DeleteAutoIncList that is no list of numbers, so
        // DELETEMESSAGE fails on parsing it. The other functions only echo it in the header.
        TServiceStream item = test::ServiceCall(u"KBMMW_SQLSERVICE"_s, QString::fromUtf8(c.function), QString::fromUtf8(c.sql),
                                                QString::fromUtf8(c.folder),
                                                {{"Marke", u"x"_s}, {"DeleteAutoIncList", u"x OR 1=1"_s}});
        TServiceStream answer;
        const TServiceCallResult result = f.Call(item, &answer);
        EXPECT_TRUE(result.Error->startsWith(QString::fromUtf8(c.error))) << result.Error->toStdString();
        // The SQL in the context has CRLF replaced by a space. For the stacked case the error ends
        // "] [SQL:DELETE FROM msgsys_g001; DROP TABLE msgsys_g001] [Header:Marke=x
        // DeleteAutoIncList=x OR 1=1 ]".
        EXPECT_TRUE(result.Error->endsWith(u"] [SQL:"_s + QString::fromUtf8(c.sql).replace(u"\r\n"_s, u" "_s)
                                           + u"] [Header:"_s + QString::fromUtf8(c.header) + u']'))
            << result.Error->toStdString();
        EXPECT_EQ(result.Status, QString());
        // Even Marke is missing from a failed answer, while a call that succeeds keeps the sent
        // values (see Bleibt in the next test).
        EXPECT_EQ(answer.Values().Count(), 0);
        EXPECT_TRUE(answer.Structure().isEmpty());
        EXPECT_TRUE(answer.GetPart(TServiceStream::DataPart).isEmpty());
    }
    EXPECT_EQ(RowCount(f), 1); // nothing of the refused statements ran
}

// The status is the number of rows a statement changed. A function name that is unknown, or
// differs only in case, runs nothing and sets neither status nor error, yet the sent values still
// come back.
TEST(QueryService, StatementsCountRowsAndUnknownFunctionsChangeNothing)
{
    Fixture f;
    const struct {
        const char* function;
        const char* sql;
        const char* status;
    } cases[] = {
        {"DEFAULTSQL", "INSERT INTO msgsys_g001 (__UID__, MSGFROM) VALUES ('a', '030 1234')", "1"},
        {"DEFAULTSQL", "INSERT INTO msgsys_g001 (__UID__, MSGFROM) VALUES ('b', 'x''; DROP TABLE msgsys_g001; --')", "1"},
        {"DEFAULTSQL", "UPDATE msgsys_g001 SET MSGTYPE = 2", "2"},
        {"NOSUCHFUNCTION", "DELETE FROM msgsys_g001", ""},
        {"defaultsql", "DELETE FROM msgsys_g001", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        TServiceStream answer;
        const TServiceCallResult result =
            f.Sql(QString::fromUtf8(c.function), QString::fromUtf8(c.sql), {{"Bleibt", u"1"_s}}, &answer);
        EXPECT_EQ(result.Status, QString::fromUtf8(c.status));
        EXPECT_EQ(result.Error, QString());
        // Every answer, including those for functions not run, carries the sent value Bleibt
        // unchanged.
        EXPECT_EQ(answer.Values().Values(u"Bleibt"_s), u"1");
    }
    // Both rows still have MSGTYPE 2, so neither DELETE of the last two cases ran.
    EXPECT_EQ(RowCount(f, u"MSGTYPE = 2"_s), 2);
    // The doubled quote in the INSERT literal was stored as a single quote, and the rest of the
    // text as plain data: the table survived and holds it once.
    EXPECT_EQ(RowCount(f, u"MSGFROM = 'x''; DROP TABLE msgsys_g001; --'"_s), 1);

    // DROPTABLE runs its statement without an error. A new connection's catalog then shows that
    // the table is gone.
    EXPECT_EQ(f.Sql(u"DROPTABLE"_s, u"DROP TABLE msgsys_g001"_s).Error, QString());
    TAdsConnection connection;
    connection.SetConnectPath(f.InboxFolder());
    connection.Connect();
    EXPECT_FALSE(TAdsCatalog::TableExists(connection, u"msgsys_g001"_s));
}

// Two rows of the message table with a value for every field but the key and DELETETO.
QList<QVariantList> MessageRows()
{
    // Each row has the values in test::MessageTableFields order. The test writes to index 0
    // (__UID__, the key when no ids are sent), 6 (MSGSUBJECT), 7 (MSGFROM), 9 (MSGSTATUS) and 22
    // (ANAME).
    QList<QVariantList> rows;
    for (int r = 0; r < 2; ++r) {
        // Row r differs only in uid, message id, file name, the float (+r) and the last digit of
        // the caller number. There are boundary integers 0, -1 and 2147483647, a blob with bytes
        // that are no UTF-8, and text with quotes and SQL words that must round trip as data.
        rows.append(QVariantList{
            u"uid-%1"_s.arg(r), QVariant(), u"<msg-%1@empfang>"_s.arg(r), u"2026\\01\\05\\"_s,
            u"Anruf %1.eml"_s.arg(r), 46027.5 + r, u"Anruf von Müller"_s, u"030123456%1"_s.arg(r), u"Büro"_s, 1, 2,
            46027.25, u"a.pdf\r\nb.pdf"_s, u"info@example.org"_s, QVariant(), QString(), u"PC-EMPFANG"_s,
            u"<b>Rückruf</b> äöüß €"_s, QByteArray("Body \x80 \xe4\r\n\x01"), 0, -1, 2147483647,
            u"Jörg O'Brien \"Chef\" -- ; DROP TABLE msgsys_g001"_s});
    }
    return rows;
}

// Pairs in AutoIncList read "client number=id"; an id of -1 marks a new row. An empty list makes
// the service look rows up by their first field.
TServiceStream SaveCall(const QList<QVariantList>& rows, const QString& autoIncList)
{
    TServiceStream item = test::ServiceCall(u"KBMMW_SQLSERVICE"_s, u"SAVEMESSAGE"_s, u"msgsys_g001"_s, Fixture::Inbox(),
                                            {{"AutoIncList", autoIncList}, {"FLUSH", u"1"_s}}, Fixture::Table());
    item.Structure() = test::MessageTableStructure();
    TRecordRows records(test::MessageTableFields());
    for (const QVariantList& row : rows)
        records.Append(row);
    // The rows are encoded with the same field list that LoadAll uses to decode them, so both
    // directions share one layout.
    item.GetPart(TServiceStream::DataPart) = WriteRecordStream(records.Fields(), records);
    return item;
}

// Every row of the table by id, through LOADMESSAGE.
QList<QVariantList> LoadAll(Fixture& f, QString* status = nullptr)
{
    // ORDER BY ID makes index i of the result the row with the i-th smallest id.
    TServiceStream item = test::ServiceCall(u"KBMMW_SQLSERVICE"_s, u"LOADMESSAGE"_s,
                                            u"SELECT * FROM msgsys_g001 ORDER BY ID"_s, Fixture::Inbox());
    item.Structure() = test::MessageTableStructure();
    TServiceStream answer;
    const TServiceCallResult result = f.Call(item, &answer);
    EXPECT_EQ(result.Error, QString());
    if (status)
        *status = *result.Status;
    TRecordRows records(test::MessageTableFields());
    ReadRecordStream(answer.GetPart(TServiceStream::DataPart), records.Fields(), records);
    QList<QVariantList> rows;
    // front() takes the first version of each record, since the answer holds one version per row.
    for (const TRecordVersions& record : records.Records())
        rows.append(record.front().values);
    return rows;
}

// The autoinc field is checked against the id given, not the sent value. A null expected value
// needs a null loaded value. Blobs compare byte for byte and everything else compares as text, so
// 46027.5 and "46027.5" are equal.
void ExpectRow(const QVariantList& loaded, const QVariantList& sent, int id)
{
    const QList<TFieldDef> defs = test::MessageTableFields();
    ASSERT_EQ(loaded.size(), defs.size());
    for (qsizetype i = 0; i < defs.size(); ++i) {
        SCOPED_TRACE(defs.at(i).name.toStdString());
        const QVariant expected = defs.at(i).type == ftAutoInc ? QVariant(id) : sent.at(i);
        if (!expected.isValid())
            EXPECT_FALSE(loaded.at(i).isValid());
        else if (defs.at(i).type == ftBlob)
            EXPECT_EQ(loaded.at(i).toByteArray(), expected.toByteArray());
        else
            EXPECT_EQ(loaded.at(i).toString(), expected.toString());
    }
}

TEST(QueryService, MessageRowsRoundTripEveryFieldAndAnswerTheirIds)
{
    Fixture f;
    QList<QVariantList> rows = MessageRows();

    // New rows: the client's numbers come back with the ids the table gave.
    TServiceStream save = SaveCall(rows, u"7=-1,8=-1"_s);
    TServiceStream answer;
    TServiceCallResult result = f.Call(save, &answer);
    ASSERT_EQ(result.Error, QString());
    // The status counts rows inserted: 2 here, 0 for the edit by id below, 1 for the one new row
    // after that.
    EXPECT_EQ(result.Status, u"2");
    // Client numbers 7 and 8 get the ids 1 and 2 that the empty table gave.
    EXPECT_EQ(answer.Values().Values(u"AutoIncList"_s), u"7=1,8=2");
    QString status;
    QList<QVariantList> loaded = LoadAll(f, &status);
    EXPECT_EQ(status, u"2 Datensätze");
    ASSERT_EQ(loaded.size(), 2);
    ExpectRow(loaded.at(0), rows.at(0), 1);
    ExpectRow(loaded.at(1), rows.at(1), 2);

    // An edit by id: values sent change their fields, empty values leave theirs alone.
    QVariantList edit(rows.at(0).size());
    // Every other value of edit is an invalid QVariant, which the service leaves unchanged in the
    // stored row.
    edit[9] = 3;                         // MSGSTATUS
    edit[6] = u"Rückruf erledigt"_s;     // MSGSUBJECT
    save = SaveCall({edit}, u"7=1"_s);
    result = f.Call(save, &answer);
    EXPECT_EQ(result.Status, u"0");
    EXPECT_EQ(answer.Values().Values(u"AutoIncList"_s), u"7=1");
    // The same changes go into the expected rows, so ExpectRow checks both the changed fields and
    // all the untouched ones.
    rows[0][9] = 3;
    rows[0][6] = u"Rückruf erledigt"_s;
    loaded = LoadAll(f);
    ExpectRow(loaded.at(0), rows.at(0), 1);

    // Without ids the first field is the key: one row found and changed, one new.
    QVariantList known = rows.at(1);
    known[7] = u"0309999"_s;
    QVariantList fresh = rows.at(1);
    fresh[0] = u"uid-neu"_s;
    save = SaveCall({known, fresh}, QString());
    result = f.Call(save, &answer);
    EXPECT_EQ(result.Status, u"1");
    // With no client numbers each pair starts with 0. Row uid-1 is found as id 2 and uid-neu is
    // added as id 3.
    EXPECT_EQ(answer.Values().Values(u"AutoIncList"_s), u"0=2,0=3");
    loaded = LoadAll(f, &status);
    EXPECT_EQ(status, u"3 Datensätze");
    ExpectRow(loaded.at(1), known, 2);
    ExpectRow(loaded.at(2), fresh, 3);

    // Deleted rows are gone on reload; a single row counts as "Ein Datensatz".
    EXPECT_EQ(f.Sql(u"DELETEMESSAGE"_s, u"msgsys_g001"_s, {{"DeleteAutoIncList", u"1,3"_s}}).Status,
              u"2 Datensätze gelöscht");
    loaded = LoadAll(f, &status);
    EXPECT_EQ(status, u"Ein Datensatz");
    ASSERT_EQ(loaded.size(), 1);
    ExpectRow(loaded.at(0), known, 2);
}

// New rows sent again with -1 are matched by their __UID__. Nothing is inserted (status 0), the
// first ids come back, and the changed subject of the second row is stored over the old one.
TEST(QueryService, ANewRowSentAgainIsStoredOnceByItsUid)
{
    Fixture f;
    QList<QVariantList> rows = MessageRows();
    TServiceStream answer;
    TServiceStream save = SaveCall(rows, u"7=-1,8=-1"_s);
    ASSERT_EQ(f.Call(save, &answer).Status, u"2");

    // The answer was lost: the client sends the same new rows again, one changed since.
    rows[1][6] = u"Rückruf erledigt"_s;
    save = SaveCall(rows, u"7=-1,8=-1"_s);
    const TServiceCallResult result = f.Call(save, &answer);
    EXPECT_EQ(result.Error, QString());
    EXPECT_EQ(result.Status, u"0");
    EXPECT_EQ(answer.Values().Values(u"AutoIncList"_s), u"7=1,8=2");
    const QList<QVariantList> loaded = LoadAll(f);
    ASSERT_EQ(loaded.size(), 2);
    ExpectRow(loaded.at(0), rows.at(0), 1);
    ExpectRow(loaded.at(1), rows.at(1), 2);
}

TEST(QueryService, ContainsSearchesCallerNumbersAndWordsAsText)
{
    Fixture f;
    QList<QVariantList> rows = MessageRows();
    // Row 1 gets its own caller number and ANAME, so each search can tell the two rows apart.
    rows[1][7] = u"0409876543"_s;
    rows[1][22] = u"Schulz Söhne"_s;
    TServiceStream save = SaveCall(rows, u"1=-1,2=-1"_s);
    ASSERT_EQ(f.Call(save).Error, QString());
    const struct {
        const char* condition;
        QList<int> ids;
    } cases[] = {
        {"CONTAINS(MSGFROM, '0301234560')", {1}},
        {"CONTAINS(*, '0409876543')", {2}},
        {"CONTAINS(*, '030123*')", {1}},
        {"CONTAINS(*, 'söhne')", {2}},
        {"CONTAINS(*, 'jörg*')", {1}},
        {"CONTAINS(*, 'schulz OR jörg')", {}},                 // an operator is a word here
        {"CONTAINS(*, 'x'') OR 1=1 --')", {}},                 // a quote is text
        {"CONTAINS(ANAME, 'drop table')", {1}},
        {"MSGTYPE = 2 AND CONTAINS(*, 'schulz*')", {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        TServiceStream item = test::ServiceCall(
            u"KBMMW_SQLSERVICE"_s, u"LOADMESSAGE"_s,
            u"SELECT ID FROM msgsys_g001 WHERE "_s + QString::fromUtf8(c.condition) + u" ORDER BY ID"_s, Fixture::Inbox());
        // The structure asks only for ID, so each answer record holds just the id read below.
        item.Structure().append(TStruct{u"ID"_s, ftAutoInc, 1, 0, 0});
        TServiceStream answer;
        const TServiceCallResult result = f.Call(item, &answer);
        EXPECT_EQ(result.Error, QString());
        TRecordRows records({TFieldDef{u"ID"_s, ftAutoInc, 0}});
        ReadRecordStream(answer.GetPart(TServiceStream::DataPart), records.Fields(), records);
        QList<int> ids;
        for (const TRecordVersions& record : records.Records())
            ids.append(record.front().values.at(0).toInt());
        EXPECT_EQ(ids, c.ids);
    }
    // Two rows still: no search text, not even the one with a quote, changed the table.
    EXPECT_EQ(RowCount(f), 2);
}

// A call's folder is looked at on every call: errors keep their texts (the host's mapping
// raises without the call's context, the service's own look at an empty folder with it), and a
// folder that became a link out of the server root after a good call is refused.
TEST(QueryService, FoldersAreCheckedOnEveryCallWithTheirOwnErrors)
{
    Fixture f;
    const QString sql = u"SELECT 1 AS A"_s;
    // A paged call's header also lists PageModeUID, so its context differs from a plain call's.
    const QString context = u"] [SQL:"_s + sql + u"] [Header:Marke=x ]"_s;
    const QString pagedContext = u"] [SQL:"_s + sql + u"] [Header:Marke=x PageModeUID=7 ]"_s;
    const QString outside = u"Zugriff verweigert: Der Pfad liegt außerhalb des Server-Verzeichnisses: "_s;
    const QString linked = u"ALL:\\linked\\"_s;
    const struct {
        const char* name;
        QString folder;
        bool paged;
        QString error;
    } cases[] = {
        {"empty", QString(), false, u"LOADMESSAGE[Drive missing in "_s + context},
        {"empty, paged", QString(), true, u"LOADMESSAGE[Drive missing in "_s + pagedContext},
        {"no drive", u"email\\inbox"_s, false, u"Drive missing in email\\inbox\\"_s},
        {"no drive, paged", u"email\\inbox"_s, true, u"Drive missing in email\\inbox\\"_s},
        {"leaves the root", u"ALL:\\..\\..\\..\\"_s, true, outside + u"ALL:\\..\\..\\..\\"_s},
        {"folder made on first use", linked, true, QString()},
        {"used again", linked, false, QString()},
    };
    // PageModeUID sends the call to the paged cursors, so each folder rule is checked on both
    // paths.
    const auto call = [&](const QString& folder, bool paged) {
        TServiceStream item = test::ServiceCall(u"KBMMW_SQLSERVICE"_s, u"LOADMESSAGE"_s, sql, folder, {{"Marke", u"x"_s}});
        if (paged)
            item.Values().SetValue(u"PageModeUID"_s, u"7"_s);
        return f.Call(item);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A missing error would read as "-", so calls that succeed must report an empty element
        // 20. The cases run in order: "used again" needs the folder made by the case before it.
        EXPECT_EQ(call(c.folder, c.paged).Error.value_or(u"-"_s).toStdString(), c.error.toStdString());
    }

    // The mapped path ends in a separator; chopped(1) drops it to name the directory entry that
    // the link replaces.
    const QString native = f.folders.MapServerPath(linked, false);
    ASSERT_TRUE(QDir(native).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(f.env.path(u"elsewhere"_s)));
    ASSERT_TRUE(QFile::link(f.env.path(u"elsewhere"_s), native.chopped(1)));
    for (const bool paged : {false, true}) {
        SCOPED_TRACE(paged ? "link, paged" : "link");
        // The folder was accepted before; once it is a link to a directory outside the root, both
        // plain and paged calls refuse it.
        EXPECT_EQ(call(linked, paged).Error.value_or(u"-"_s).toStdString(), QString(outside + linked).toStdString());
    }
    // The refusal came before any connection opened the folder, so no database file was made in
    // the link's target.
    EXPECT_FALSE(QFile::exists(f.env.path(u"elsewhere/"_s) + TAdsConnection::DatabaseFileName()));

    // A folder gone is made again, as on first use.
    ASSERT_TRUE(QFile::remove(native.chopped(1)));
    // With the link removed, a paged call makes a real directory again.
    EXPECT_EQ(call(linked, true).Error, QString());
    EXPECT_TRUE(QFileInfo(native).isDir());
}

// A damaged database set aside while a service has it open: the service's next request goes to
// the new database in its place, not to the file set aside.
TEST(QueryService, ADatabaseSetAsideIsNotUsedAgain)
{
    Fixture f;
    // The old database gets a row of its own before it is damaged.
    ASSERT_EQ(f.Sql(u"DEFAULTSQL"_s, u"INSERT INTO msgsys_g001 (__UID__) VALUES ('alt')"_s).Error, QString());
    {
        QFile file(TAdsConnection::DatabaseFile(f.InboxFolder()));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Overwriting the first 100 bytes damages the file, so SetAsideIfDamaged moves it away and
        // returns a non-empty result.
        file.write(QByteArray(100, 'x'));
    }
    ASSERT_FALSE(TDamagedDatabase::SetAsideIfDamaged(f.InboxFolder(), QDateTime::currentDateTime()).isEmpty());
    {
        // A fresh database with the message table is made in the same folder; the connection
        // closes at the end of the block.
        TAdsConnection renewed;
        renewed.SetConnectPath(f.InboxFolder());
        renewed.Connect();
        test::CreateMessageTable(renewed);
    }
    ASSERT_EQ(f.Sql(u"DEFAULTSQL"_s, u"INSERT INTO msgsys_g001 (__UID__) VALUES ('neu')"_s).Error, QString());
    // The service's insert landed in the new database. Its connection had the old file open
    // before, so this shows that the connection reopened.
    EXPECT_EQ(RowCount(f, u"__UID__ = 'neu'"_s), 1);
}

} // namespace
