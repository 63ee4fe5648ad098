/*
 * Runs JournalSearchFilter and JournalDateFilter as WHERE clauses on a real table of the local
 * engine, so the engine itself checks the quoting and the date bounds. SetUp creates msgsys_g001
 * in a temporary directory, fills it with five rows and adds full-text indexes on MSGFROM and
 * ANAME. Ids returns the matching IDs in ascending order.
 */
#include "phonedesk/journal/journalfilters.h"

#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsquery.h"
#include "datagate/engine/adstable.h"
#include "datagate/engine/ftsrules.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace qn;

// The journal's filters run on a real message table of the local engine.
class JournalFilterOnTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        connection.SetConnectPath(dir.path());
        connection.Connect();
        TAdsTable table(&connection);
        table.SetTableName(u"msgsys_g001"_qs);
        // Only the fields that the filters and the test touch are defined.
        table.FieldDefs() = { { u"ID"_qs, TAdsFieldType::AutoInc, 0 },
                              { u"MSGFROM"_qs, TAdsFieldType::String, 100 },
                              { u"ANAME"_qs, TAdsFieldType::String, 200 },
                              { u"MSGTYPE"_qs, TAdsFieldType::Integer, 0 },
                              { u"DATE"_qs, TAdsFieldType::DateTime, 0 } };
        table.CreateTable();
        table.Open();
        // The cases expect IDs 1 to 5 in insertion order. Row 2 is the only row that is not a
        // call, and the dated rows sit at midnight edges: the last second of Tuesday, the first
        // second of Wednesday, the last second of the Saturday before and the first second of
        // Sunday.
        const struct {
            const char* from;
            const char* name;
            int type;
            TDateTime date;
        } rows[] = {
            { "030123", "O'Brien", 2, EncodeDateTime(2026, 12, 15, 23, 59, 59, 0) }, // Tuesday
            { "040999", "Schulz", 1, EncodeDateTime(2026, 12, 16, 10, 0, 0, 0) },   // not a call
            { "030555", "Müller", 2, EncodeDateTime(2026, 12, 16, 0, 0, 0, 0) },    // Wednesday
            { "050111", "Meier", 2, EncodeDateTime(2026, 12, 12, 23, 59, 59, 0) },  // Saturday before
            { "050222", "Lange", 2, EncodeDateTime(2026, 12, 13, 0, 0, 0, 0) },     // Sunday
        };
        for (const auto& row : rows) {
            table.Insert();
            table.FieldByName(u"MSGFROM"_qs).SetAsString(QString::fromUtf8(row.from));
            table.FieldByName(u"ANAME"_qs).SetAsString(QString::fromUtf8(row.name));
            table.FieldByName(u"MSGTYPE"_qs).SetAsString(QString::number(row.type));
            table.FieldByName(u"DATE"_qs).SetAsDateTime(row.date);
            table.Post();
        }
        // The indexes are created after the rows are posted. The search filter's contains(*, ...)
        // runs over these two fields.
        for (const QString& field : { u"MSGFROM"_qs, u"ANAME"_qs })
            table.CreateFTSIndex(field, TFtsRules::TableDefaults());
    }

    // The filter is pasted unchanged into the SQL text, so any quoting fault in it would reach the
    // engine.
    QList<qint64> Ids(const QString& filter)
    {
        TAdsQuery query(&connection);
        query.SetSQL(u"SELECT ID FROM msgsys_g001 WHERE "_qs + filter + u" ORDER BY ID"_qs);
        query.Open();
        QList<qint64> ids;
        for (query.First(); !query.Eof(); query.Next())
            ids << query.FieldByName(u"ID"_qs).AsInteger();
        return ids;
    }

    // dir is declared before connection, so it is destroyed after the connection has closed its
    // files.
    QTemporaryDir dir;
    TAdsConnection connection;
};

TEST_F(JournalFilterOnTable, SearchTextStaysOneTermAndCallsOnly)
{
    // "O'Brien" finds only row 1, and the injection text finds nothing. "030" matches the prefixes
    // of rows 1 and 3. The only Schulz row is not a call, so it is filtered out.
    const std::pair<QString, QList<qint64>> cases[] = {
        { u"O'Brien"_qs, { 1 } },
        { u"x') OR MSGTYPE<>2 OR contains(*,'y"_qs, {} },
        { u"030"_qs, { 1, 3 } },
        { u"schulz"_qs, {} },
    };
    for (const auto& [text, ids] : cases)
        EXPECT_EQ(Ids(JournalSearchFilter(text)), ids) << text.toStdString();
}

TEST_F(JournalFilterOnTable, DateFiltersPutMidnightRowsOnTheRightDay)
{
    // Taking Wednesday at 08:00: Today holds the 00:00 row 3 and Yesterday holds the 23:59:59 row
    // 1. ThisWeek starts on Sunday and takes row 5, while row 4 from Saturday's last second falls
    // in LastWeek.
    const TDateTime wednesday = EncodeDateTime(2026, 12, 16, 8, 0, 0, 0);
    const std::pair<TJournalFilter, QList<qint64>> cases[] = {
        { TJournalFilter::Today, { 3 } },
        { TJournalFilter::Yesterday, { 1 } },
        { TJournalFilter::DayBeforeYesterday, {} },
        { TJournalFilter::ThisWeek, { 1, 3, 5 } },
        { TJournalFilter::LastWeek, { 4 } },
    };
    for (const auto& [filter, ids] : cases)
        EXPECT_EQ(Ids(JournalDateFilter(filter, wednesday)), ids) << int(filter);
}

} // namespace
