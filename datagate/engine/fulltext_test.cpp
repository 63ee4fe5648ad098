/*
 * Tests full text from end to end, first the rules' word cutting alone and then a Journal table in
 * a temporary directory. The fixture inserts four rows and only then gives MSGFROM, ANAME and VIEW
 * full-text indexes, so existing rows must be indexed too. CONTAINS queries and filters are
 * checked against known row IDs. Further tests check that the index follows edits, REPLACE and
 * deletes. They also check that SQL text with parameters, a second statement, an open quote or a
 * bracket-breaking filter is refused. The last test checks that DROP TABLE takes the full-text
 * data along with the table.
 */
#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/adsquery.h"
#include "datagate/engine/adstable.h"
#include "datagate/engine/ftsrules.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

TEST(FtsRules, WordsFollowTheTableOptions)
{
    // "GmbH" is an extra noise word, so the cases below show it gone from the indexed words.
    const TFtsRules rules = TFtsRules::TableDefaults({u"GmbH"_s});
    auto words = [&](const QString& text, bool forIndex) {
        QStringList result;
        for (const auto& token : rules.Tokenize(text.toUtf8(), forIndex))
            result << QString::fromUtf8(token.word);
        return result;
    };
    const struct {
        QString text;
        QStringList indexed;
    } cases[] = {
        {u"Anruf von 030-1234567."_s, {u"anruf"_s, u"von"_s, u"030-1234567"_s}}, // edge "." separates, inner "-" not
        {u"(0301) O'Brien \"Müller\""_s, {u"0301"_s, u"obrien"_s, u"müller"_s}},  // drop characters vanish
        {u"the Hans and an ox"_s, {u"hans"_s}},                                  // noise words, too short
        {u"Meier GmbH\tKöln\r\nBonn"_s, {u"meier"_s, u"köln"_s, u"bonn"_s}},    // extra noise word, delimiters
        {QString(31, u'x') + u" "_s + QString(30, u'y'), {QString(30, u'y')}},  // longer than 30 is left out
    };
    // Indexing mode: noise words and words outside 3 to 30 characters are left out.
    for (const auto& c : cases)
        EXPECT_EQ(words(c.text, true), c.indexed) << c.text.toStdString();
    // Searches keep short words so that prefixes reach the index.
    EXPECT_EQ(words(u"an ox"_s, false), (QStringList{u"an"_s, u"ox"_s}));

    // Offsets are bytes of the UTF-8 input.
    const auto tokens = rules.Tokenize(u"Ärger über"_s.toUtf8(), true);
    // "Ärger" takes 6 bytes because Ä takes two, and a space follows. "über" therefore starts at
    // byte 7 and, with ü also two bytes, ends at 12.
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens.at(1).start, 7);
    EXPECT_EQ(tokens.at(1).end, 12);
    // The rules survive Serialize and Deserialize, extra noise word included.
    EXPECT_EQ(TFtsRules::Deserialize(rules.Serialize()), rules);
}

class FullTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test builds its fixture anew, so it gets a fresh database in its own temporary
        // directory.
        connection.SetConnectPath(dir.path());
        connection.Connect();
        TAdsTable table(&connection);
        table.SetTableName(u"Journal"_s);
        table.FieldDefs() = {{u"ID"_s, TAdsFieldType::AutoInc, 0},
                             {u"MSGFROM"_s, TAdsFieldType::String, 100},
                             {u"ANAME"_s, TAdsFieldType::String, 200},
                             {u"VIEW"_s, TAdsFieldType::Memo, 1},
                             {u"MSGTYPE"_s, TAdsFieldType::Integer, 0}};
        table.CreateTable();
        table.Open();
        // The tests expect AutoInc IDs 1 to 4 in this order. Row 2 holds FTS5 operator words and
        // quotes, row 3 only noise words, and row 4 "Müllerstraße" for prefix searches.
        const QStringList rows[] = {
            {u"0301234567"_s, u"Müller, Hans"_s, u"Rückruf erbeten"_s, u"2"_s},
            {u"0409876543"_s, u"O'Brien & Söhne"_s, u"Angebot (NEAR) \"x\" OR y"_s, u"2"_s},
            {u"0301239999"_s, u"Schulz"_s, u"the and about"_s, u"1"_s},
            {u"unbekannt"_s, u"Müllerstraße 5"_s, u"Termin: 12.12."_s, u"2"_s},
        };
        for (const QStringList& row : rows) {
            table.Insert();
            table.FieldByName(u"MSGFROM"_s).SetAsString(row.at(0));
            table.FieldByName(u"ANAME"_s).SetAsString(row.at(1));
            table.FieldByName(u"VIEW"_s).SetAsString(row.at(2));
            table.FieldByName(u"MSGTYPE"_s).SetAsString(row.at(3));
            table.Post();
        }
        // Full-text indexes made after the rows index them too.
        for (const QString& field : {u"MSGFROM"_s, u"ANAME"_s, u"VIEW"_s})
            table.CreateFTSIndex(field, TFtsRules::TableDefaults());
    }

    // Runs a query and collects its ID column in row order; the SQL must yield a column named ID.
    QList<qint64> Ids(const QString& sql)
    {
        TAdsQuery query(&connection);
        query.SetSQL(sql);
        query.Open();
        QList<qint64> ids;
        for (query.First(); !query.Eof(); query.Next())
            ids << query.FieldByName(u"ID"_s).AsInteger();
        return ids;
    }

    QTemporaryDir dir;
    TAdsConnection connection;
};

TEST_F(FullTextTest, ContainsFindsWordsNumbersAndPrefixes)
{
    // '030123*' matches rows 1 and 3, whose numbers start so. 'müller*' hits row 1's "müller" and
    // row 4's "müllerstraße", while 'MÜLLER' matches whole words only. 'angebot near' and '(NEAR)'
    // show that operators arrive as plain words.
    const struct {
        QString condition;
        QList<qint64> ids;
    } cases[] = {
        {u"CONTAINS(MSGFROM, '0301234567')"_s, {1}},
        {u"contains(*,'0301234567')"_s, {1}},
        {u"contains(*,'030123*')"_s, {1, 3}},
        {u"contains(*,'müller*')"_s, {1, 4}},          // prefix, case-insensitive
        {u"contains(*,'MÜLLER')"_s, {1}},              // whole word only
        {u"contains(ANAME,'rückruf')"_s, {}},          // another field's word
        {u"contains(VIEW,'rückruf')"_s, {1}},
        {u"contains(*,'hans müller')"_s, {1}},         // every word must be there
        {u"contains(*,'the')"_s, {}},                  // noise words find nothing
        {u"contains(*,'ab')"_s, {}},                   // too short for the index
        {u"contains(*,'O''Brien')"_s, {2}},            // quotes are text
        {u"contains(*,'\"x\" OR y')"_s, {}},           // operators are words: "or" and "y" are not indexed
        {u"contains(*,'angebot near')"_s, {2}},
        {u"contains(*,'(NEAR)')"_s, {2}},
        {u"contains(*,'söhne*') and MSGTYPE = 2"_s, {2}},
        {u"MSGTYPE=2 and contains(*,'termin*')"_s, {4}},
    };
    // ORDER BY ID keeps the comparison independent of scan order.
    for (const auto& c : cases) {
        EXPECT_EQ(Ids(u"SELECT ID FROM Journal WHERE "_s + c.condition + u" ORDER BY ID"_s), c.ids)
            << c.condition.toStdString();
    }
}

TEST_F(FullTextTest, IndexFollowsInsertUpdateAndDelete)
{
    TAdsTable table(&connection);
    table.SetTableName(u"Journal"_s);
    table.Open();
    // Row 3 becomes Zimmermann, a new row 5 Zimmerei Holz, and row 1 is deleted. 'zimmer*' then
    // finds 3 and 5, while the removed words "schulz" and "hans" find nothing.
    ASSERT_TRUE(table.Locate(u"ID"_s, 3));
    table.Edit();
    table.FieldByName(u"ANAME"_s).SetAsString(u"Zimmermann"_s);
    table.Post();
    table.Insert();
    table.FieldByName(u"ANAME"_s).SetAsString(u"Zimmerei Holz"_s);
    table.Post();
    ASSERT_TRUE(table.Locate(u"ID"_s, 1));
    table.Delete();
    EXPECT_EQ(Ids(u"select ID from Journal where contains(*, 'zimmer*') order by ID"_s), (QList<qint64>{3, 5}));
    EXPECT_EQ(Ids(u"select ID from Journal where contains(*, 'schulz')"_s), QList<qint64>{});
    EXPECT_EQ(Ids(u"select ID from Journal where contains(*, 'hans')"_s), QList<qint64>{});
    // A row put out of the way by REPLACE leaves the index with its words.
    TAdsQuery replace(&connection);
    // Row 2 is replaced under the same ID with only ANAME given, so "söhne" must be gone and
    // "neumann" found.
    replace.SetSQL(u"INSERT OR REPLACE INTO Journal(ID, ANAME) VALUES(2, 'Neumann')"_s);
    replace.ExecSQL();
    EXPECT_EQ(Ids(u"select ID from Journal where contains(*, 'söhne')"_s), QList<qint64>{});
    EXPECT_EQ(Ids(u"select ID from Journal where contains(*, 'neumann')"_s), QList<qint64>{2});

    table.SetFilter(u"contains(*, 'zimmer*')"_s); // filters speak the same dialect
    table.SetFiltered(true);
    // Rows 3 and 5 pass the filter.
    EXPECT_EQ(table.RecordCount(), 2);
}

TEST_F(FullTextTest, OutsideTextNeverBecomesSql)
{
    TAdsQuery query(&connection);
    // Each text is refused when the query opens: a second statement, a ? and a :id parameter, an
    // open string, and CONTAINS on a field without a full-text index.
    const QString refused[] = {
        u"SELECT ID FROM Journal; DROP TABLE Journal"_s,
        u"SELECT ID FROM Journal WHERE ANAME = 'x'; DELETE FROM Journal"_s,
        u"SELECT ID FROM Journal WHERE ID = ?"_s,
        u"SELECT ID FROM Journal WHERE ID = :id"_s,
        u"SELECT ID FROM Journal WHERE ANAME = 'open"_s,
        u"SELECT ID FROM Journal WHERE contains(NOFIELD, 'x')"_s,
    };
    for (const QString& sql : refused) {
        query.SetSQL(sql);
        EXPECT_THROW(query.Open(), EADSDatabaseError) << sql.toStdString();
    }
    // Quotes inside literals stay text, and a trailing ";" is harmless.
    EXPECT_EQ(Ids(u"SELECT ID FROM Journal WHERE ANAME = 'x'' OR ''1''=''1' ;"_s), QList<qint64>{});
    // The search text is the literal ') OR 1=1 --'; its words are all too short, so nothing
    // matches instead of every row.
    EXPECT_EQ(Ids(u"SELECT ID FROM Journal WHERE contains(*, ''') OR 1=1 --')"_s), QList<qint64>{});
    // The trailing line comment is dropped and the condition still finds Schulz, row 3.
    EXPECT_EQ(Ids(u"SELECT ID FROM Journal WHERE ANAME = 'Schulz' -- comment"_s), QList<qint64>{3});

    TAdsTable table(&connection);
    table.SetTableName(u"Journal"_s);
    // The filter's first ")" would close an outer bracket, so the bracket check refuses it and the
    // OR never applies.
    table.SetFilter(u"ID = 1) OR (1 = 1"_s);
    table.SetFiltered(true);
    EXPECT_THROW(table.Open(), EADSDatabaseError);
    // COUNT(*) named ID lets Ids read it, and all four rows still exist.
    EXPECT_EQ(Ids(u"SELECT COUNT(*) AS ID FROM Journal"_s), QList<qint64>{4});
}

TEST_F(FullTextTest, StatementsReportRowsAndDropTablesWhole)
{
    TAdsQuery query(&connection);
    query.SetSQL(u"UPDATE Journal SET MSGTYPE = 5 WHERE MSGTYPE = 2"_s);
    // Rows 1, 2 and 4 have MSGTYPE 2.
    EXPECT_EQ(query.ExecSQL(), 3);
    query.SetSQL(u"SELECT * FROM Journal"_s);
    // A SELECT run through ExecSQL changes no rows and reports 0.
    EXPECT_EQ(query.ExecSQL(), 0);
    // Only row 3 holds "schulz".
    query.SetSQL(u"DELETE FROM Journal WHERE contains(*, 'schulz')"_s);
    EXPECT_EQ(query.ExecSQL(), 1);
    // The lower-case name still finds the table.
    query.SetSQL(u"DROP TABLE journal"_s);
    query.ExecSQL();
    TAdsTable table(&connection);
    table.SetTableName(u"Journal"_s);
    EXPECT_FALSE(table.Exists());
    // The same DROP again throws, since the table is gone and IF EXISTS is not given.
    EXPECT_THROW(query.ExecSQL(), EADSDatabaseError); // gone
    table.FieldDefs() = {{u"ID"_s, TAdsFieldType::AutoInc, 0}, {u"ANAME"_s, TAdsFieldType::String, 10}};
    table.CreateTable();
    table.CreateFTSIndex(u"ANAME"_s, TFtsRules::TableDefaults());
    // A new table under the old name finds none of the old words, so the dropped full-text data
    // went with the table.
    EXPECT_EQ(Ids(u"select ID from Journal where contains(*, 'müller*')"_s), QList<qint64>{});
}

} // namespace
} // namespace qn
