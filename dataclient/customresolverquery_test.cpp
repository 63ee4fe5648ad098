/*
 * Runs the resolving query against a fake SQL service and checks the recorded requests, the
 * service's rows and the query's state. It covers the normal save, edit and delete, batches,
 * failed or unanswered requests with their retries, bad IDs in the answer, and giving up.
 */
#include "dataclient/customresolverquery.h"

#include "tests/support/fakesqlservice.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace qn;
using namespace qn::test;

namespace {

QList<TFieldDef> callerFields()
{
    // Field numbers are ID 1, __UID__ 2, Name 3 and Phone 4; row values sit at positions 0 to 3.
    return {{QStringLiteral("ID"), ftAutoInc, 0}, {QStringLiteral("__UID__"), ftString, 38}, {QStringLiteral("Name"), ftString, 40},
            {QStringLiteral("Phone"), ftString, 30}};
}

struct Fixture {
    explicit Fixture(int rows = 2) : connection(callerFields())
    {
        // The service starts with rows whose ID and UID are empty; the answers in these tests show
        // the service giving them the IDs 1 and 2.
        for (int i = 0; i < rows; ++i)
            connection.service.AddRow({QVariant(), QString(), QStringLiteral("Name%1").arg(i), QStringLiteral("0%1").arg(i)});
        for (const TFieldDef& def : callerFields())
            query.AddField(def.name, def.type, 0, def.size);
        query.SetMandant(QStringLiteral("ALL:Daten"));
        query.SetTableName(QStringLiteral("anrufer"));
        query.ResolveTimeoutMs = 500;
        query.Open();
        query.SetSQL(QStringLiteral("SELECT * FROM anrufer"));
        query.Execute();
        // Calls made while opening and executing are cleared, so each test counts only the
        // requests its own changes cause.
        connection.service.ClearCalls();
    }
    TField& field(const char* name) { return query.FieldByName(QString::fromLatin1(name)); }
    void insert(const QString& name)
    {
        query.Append();
        field("Name").SetAsString(name);
        query.Post();
    }
    QList<TFakeSqlService::TCall> calls(const char* function)
    {
        QList<TFakeSqlService::TCall> found;
        for (const auto& call : connection.service.Calls()) {
            if (call.function == QLatin1String(function))
                found.append(call);
        }
        return found;
    }
    TFakeConnection connection;
    TResolverMWQuery query {&connection.io};
};

// Lists the structure entries flagged with 1, which are the columns SendSaves put into the
// request.
QStringList flagged(const TStructList& structure)
{
    QStringList names;
    for (const TStruct& entry : structure) {
        if (entry.Flag1 == 1)
            names.append(entry.Name);
    }
    return names;
}

} // namespace

TEST(ResolverQuery, InsertIsSavedAndItsNewIdArrives)
{
    Fixture f;
    f.insert(QStringLiteral("Neu"));
    const qint32 recordId = f.query.GetCurrentRecordID();

    const auto saves = f.calls("SAVEMESSAGE");
    ASSERT_EQ(saves.size(), 1);
    // An insert maps its record id to "-1", since it has no server ID yet.
    EXPECT_EQ(saves[0].values.Values(QStringLiteral("AutoIncList")), QString::number(recordId) + u"=-1");
    EXPECT_EQ(saves[0].values.Values(QStringLiteral("FLUSH")), u"0");
    EXPECT_EQ(saves[0].sql, u"anrufer");
    // Name is the only changed field; ID and __UID__ are added as keys, listed in structure order.
    EXPECT_EQ(flagged(saves[0].structure), (QStringList {QStringLiteral("ID"), QStringLiteral("__UID__"), QStringLiteral("Name")}));
    ASSERT_EQ(saves[0].rowsSent, 1);
    EXPECT_EQ(saves[0].rowsIn[0][2].toString(), u"Neu");
    EXPECT_EQ(f.calls("DELETEMESSAGE").size(), 0);

    EXPECT_EQ(f.query.LastError(), QString());
    // The third row in the service gets ID 3 from the answer's AutoIncList.
    EXPECT_EQ(f.field("ID").AsInteger(), 3); // the server's new autoincrement value
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(f.field("__UID__").AsString()).hasMatch());
    const auto rows = f.connection.service.Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2][2].toString(), u"Neu");
    EXPECT_EQ(rows[2][1].toString(), f.field("__UID__").AsString());
    EXPECT_TRUE(f.query.PendingItems().empty());
}

TEST(ResolverQuery, EditSendsTheChangedFieldsWithKeyAndNewUid)
{
    Fixture f;
    f.query.First();
    f.query.Next();
    ASSERT_EQ(f.field("__UID__").AsString(), QString());
    f.query.Edit();
    f.field("Phone").SetAsString(QStringLiteral("0815"));
    f.query.Post();

    const auto saves = f.calls("SAVEMESSAGE");
    ASSERT_EQ(saves.size(), 1);
    // The second row's ID is 2, so its entry maps the record id to "2".
    EXPECT_EQ(saves[0].values.Values(QStringLiteral("AutoIncList")), QString::number(f.query.GetCurrentRecordID()) + u"=2");
    EXPECT_EQ(flagged(saves[0].structure), (QStringList {QStringLiteral("ID"), QStringLiteral("__UID__"), QStringLiteral("Phone")}));
    // The row had no UID, so the edit gave it a 32-character GUID, which the service stored as
    // well.
    EXPECT_EQ(f.field("__UID__").AsString().size(), 32);
    const auto rows = f.connection.service.Rows();
    EXPECT_EQ(rows[1][3].toString(), u"0815");
    EXPECT_EQ(rows[1][2].toString(), u"Name1"); // not sent, not touched
    EXPECT_EQ(rows[1][1].toString(), f.field("__UID__").AsString());
}

TEST(ResolverQuery, DeleteRemovesTheRowByIdAndCancelSendsNothing)
{
    Fixture f;
    f.query.First();
    f.query.Edit();
    f.field("Name").SetAsString(QStringLiteral("verworfen"));
    // Cancel drops the item made by this edit, so the later delete is the only change sent.
    f.query.Cancel();
    EXPECT_TRUE(f.connection.service.Calls().isEmpty());
    EXPECT_TRUE(f.query.PendingItems().empty());

    f.query.Delete();
    const auto deletes = f.calls("DELETEMESSAGE");
    ASSERT_EQ(deletes.size(), 1);
    // The first row's ID is 1, so the delete list reads "1".
    EXPECT_EQ(deletes[0].values.Values(QStringLiteral("DeleteAutoIncList")), u"1");
    EXPECT_EQ(f.calls("SAVEMESSAGE").size(), 0);
    ASSERT_EQ(f.connection.service.Rows().size(), 1u);
    EXPECT_EQ(f.connection.service.Rows()[0][2].toString(), u"Name1");
    EXPECT_EQ(f.query.RecordCount(), 1);
}

TEST(ResolverQuery, BatchSendsOneRequestAtEndUpdate)
{
    Fixture f;
    f.query.BeginUpdate();
    // Within the batch, each post adds an item without sending anything.
    for (const char* name : {"A", "B", "C"})
        f.insert(QString::fromLatin1(name));
    EXPECT_TRUE(f.connection.service.Calls().isEmpty());
    EXPECT_EQ(f.query.PendingItems().size(), 3u);
    EXPECT_TRUE(f.query.EndUpdate());
    const auto saves = f.calls("SAVEMESSAGE");
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].rowsSent, 3);
    QList<int> ids;
    for (f.query.First(); !f.query.Eof(); f.query.Next())
        ids.append(f.field("ID").AsInteger());
    // The two loaded rows keep IDs 1 and 2, and the three inserts get 3, 4 and 5 from the single
    // answer.
    EXPECT_EQ(ids, (QList<int> {1, 2, 3, 4, 5}));
}

TEST(ResolverQuery, FailedSavesAndDeletesAreReportedAndKeptForTheNextTry)
{
    const struct {
        const char* name;
        // Silent gives no answer; ServiceError answers with an error; Echo hands the request back
        // without a status, which SendConfirmedRequest treats as not carried out.
        TFakeSqlService::EReply reply;
    } cases[] = {
        {"no answer", TFakeSqlService::EReply::Silent},
        {"service error", TFakeSqlService::EReply::ServiceError},
        {"function unknown to the service", TFakeSqlService::EReply::Echo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.connection.service.Reply = c.reply;
        // Both the insert's save and the first row's delete fail, leaving two pending items.
        f.insert(QStringLiteral("Neu"));
        f.query.First();
        f.query.Delete();
        EXPECT_FALSE(f.query.LastError().isEmpty());
        EXPECT_EQ(f.query.PendingItems().size(), 2u);
        ASSERT_TRUE(f.query.Locate(QStringLiteral("Name"), QStringLiteral("Neu")));
        EXPECT_TRUE(f.query.FieldByName(QStringLiteral("ID")).IsNull()); // no id without a save

        // The next resolve sends them again.
        f.connection.service.Reply = TFakeSqlService::EReply::Normal;
        // Failed items keep their index, so one resolve sends both again.
        EXPECT_TRUE(f.query.Resolve());
        EXPECT_EQ(f.query.LastError(), QString());
        EXPECT_TRUE(f.query.PendingItems().empty());
        const auto rows = f.connection.service.Rows();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0][2].toString(), u"Name1");
        // The service keeps Name1 and the new row Neu; the new row's ID is 3.
        EXPECT_EQ(rows[1][2].toString(), u"Neu");
        ASSERT_TRUE(f.query.Locate(QStringLiteral("Name"), QStringLiteral("Neu")));
        EXPECT_EQ(f.query.FieldByName(QStringLiteral("ID")).AsInteger(), 3);
    }
}

TEST(ResolverQuery, AnIdInTheAnswerThatIsNoNumberIsReportedNotRaised)
{
    for (const char* id : {"abc", "0", "99999999999"}) {
        SCOPED_TRACE(id);
        Fixture f;
        // The reply edit keeps the record id before "=" and replaces the number after it, so
        // ApplyAutoIncList meets each bad value in turn.
        f.connection.service.SetReplyEdit([id](TStringList& values) {
            const QString list = values.Values(QStringLiteral("AutoIncList"));
            values.SetValue(QStringLiteral("AutoIncList"), list.section(u'=', 0, 0) + u'=' + QString::fromUtf8(id));
        });
        EXPECT_NO_THROW(f.insert(QStringLiteral("Neu")));
        EXPECT_TRUE(f.query.LastError().startsWith(u"Ungültige Nummer in der Antwort")) << f.query.LastError().toStdString();
        // The save was carried out, so the item is finished and the bad ID is only reported.
        EXPECT_TRUE(f.query.PendingItems().empty()); // stored: not sent again
        EXPECT_TRUE(f.query.FieldByName(QStringLiteral("ID")).IsNull());
        EXPECT_EQ(f.connection.service.Rows().size(), 3u);
    }
}

TEST(ResolverQuery, AnItemThatKeepsFailingIsGivenUpWithItsError)
{
    Fixture f;
    f.query.MaxResolveTries = 3;
    f.connection.service.Reply = TFakeSqlService::EReply::ServiceError;
    // Three tries: the post's resolve, then two explicit calls; the third failure gives the item
    // up.
    f.insert(QStringLiteral("Neu")); // the first try
    EXPECT_FALSE(f.query.Resolve());
    EXPECT_EQ(f.query.PendingItems().size(), 1u);
    EXPECT_TRUE(f.query.AbandonedItems().empty());
    EXPECT_FALSE(f.query.Resolve()); // the last one
    EXPECT_TRUE(f.query.PendingItems().empty());
    ASSERT_EQ(f.query.AbandonedItems().size(), 1u);
    EXPECT_TRUE(f.query.AbandonedItems()[0].lastError.startsWith(u"SAVEMESSAGE[Error: kaputt"));
    EXPECT_EQ(f.query.AbandonedItems()[0].failedTries, 3);
    EXPECT_TRUE(f.query.LastError().endsWith(u"1 Änderung(en) nach 3 Versuchen verworfen")) << f.query.LastError().toStdString();
    EXPECT_EQ(f.calls("SAVEMESSAGE").size(), 3);

    f.connection.service.Reply = TFakeSqlService::EReply::Normal;
    // With nothing pending, this resolve sends no request and succeeds.
    EXPECT_TRUE(f.query.Resolve());
    EXPECT_EQ(f.calls("SAVEMESSAGE").size(), 3); // given up: not sent again

    // Unanswered requests are no tries: the item waits until the service is back.
    f.query.MaxResolveTries = 1;
    f.connection.service.Reply = TFakeSqlService::EReply::Silent;
    f.insert(QStringLiteral("Später"));
    EXPECT_FALSE(f.query.Resolve());
    EXPECT_EQ(f.query.PendingItems().size(), 1u);
    f.connection.service.Reply = TFakeSqlService::EReply::Normal;
    EXPECT_TRUE(f.query.Resolve());
    EXPECT_TRUE(f.query.PendingItems().empty());
    EXPECT_EQ(f.query.AbandonedItems().size(), 1u);
}

TEST(ResolverQuery, ConfirmedEndOfABatchNeverTakesAGivenUpRowForStored)
{
    Fixture f;
    f.query.MaxResolveTries = 2;
    f.connection.service.Reply = TFakeSqlService::EReply::ServiceError;
    f.query.BeginUpdate();
    f.insert(QStringLiteral("Neu"));
    // The first call: the save fails once, so the text is the LastError.
    EXPECT_FALSE(f.query.EndUpdateConfirmed().isEmpty());
    // Its last try gives the row up; the end after it sends nothing and stores nothing.
    EXPECT_TRUE(f.query.EndUpdateConfirmed().startsWith(u"Änderung aufgegeben: SAVEMESSAGE[Error: kaputt"));
    // The third call: nothing is pending, but the row's ID is still null, so the end is not
    // confirmed.
    EXPECT_FALSE(f.query.EndUpdateConfirmed().isEmpty()) << "a row given up counted as stored";
    EXPECT_EQ(f.connection.service.Rows().size(), 2u);

    f.connection.service.Reply = TFakeSqlService::EReply::Normal;
    f.query.BeginUpdate();
    f.insert(QStringLiteral("Später"));
    EXPECT_EQ(f.query.EndUpdateConfirmed(), QString());
    EXPECT_GT(f.field("ID").AsInteger(), 0);
}

TEST(ResolverQuery, EditOrDeleteNeedsTheIdField)
{
    // This query has no ID field, so TrackChange raises on both edit and delete.
    TFakeConnection connection({{QStringLiteral("Name"), ftString, 40}});
    connection.service.AddRow({QStringLiteral("A")});
    TResolverMWQuery query(&connection.io);
    query.AddField(QStringLiteral("Name"), ftString, 0, 40);
    query.SetMandant(QStringLiteral("ALL:"));
    query.Open();
    query.SetSQL(QStringLiteral("SELECT Name FROM t"));
    query.Execute();
    int beforeEdit = 0;
    query.BeforeEdit = [&](TDataSet&) { ++beforeEdit; };
    EXPECT_THROW(query.Edit(), ECannotEditOrDelete);
    // The BeforeEdit event still runs once, from TrackChange's catch, before the exception leaves
    // Edit.
    EXPECT_EQ(beforeEdit, 1);
    EXPECT_EQ(query.State(), dsBrowse);
    EXPECT_THROW(query.Delete(), ECannotEditOrDelete);
    EXPECT_EQ(query.RecordCount(), 1);
}

TEST(ResolverQuery, DeletingANeverSavedRowSendsNoDelete)
{
    Fixture f;
    f.connection.service.Reply = TFakeSqlService::EReply::Silent;
    // The silent save leaves the insert pending with no ID and without counting a try.
    f.insert(QStringLiteral("Neu")); // its save fails: no id
    f.connection.service.Reply = TFakeSqlService::EReply::Normal;
    f.connection.service.ClearCalls();
    // The delete turns the pending insert item into a delete with ID value 0, which SendDeletes
    // finishes without a request; SendSaves skips delete items, so no save is sent either.
    f.query.Delete();
    EXPECT_EQ(f.calls("DELETEMESSAGE").size(), 0);
    EXPECT_EQ(f.calls("SAVEMESSAGE").size(), 0);
    EXPECT_TRUE(f.query.PendingItems().empty());
    EXPECT_EQ(f.connection.service.Rows().size(), 2u);
}
