/*
 * Exercises TAdsTable on a database in a temporary folder, mostly through the dataset's navigation
 * and field calls. Results are checked through the same table, a second table or connection on the
 * same folder, or direct SQL. The fixture connects in SetUp. CreatePeople files four rows whose
 * names and ages sort differently in record order, by the case-blind NAME index and by the
 * descending AGE index, so one set of rows shows each order. Several tests walk a table of cases
 * and name each with SCOPED_TRACE, so a failure points at its case.
 */
#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/adsquery.h"
#include "datagate/engine/adstable.h"
#include "foundation/text/datetime.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

class AdsTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        connection.SetConnectPath(dir.path());
        connection.Connect();
    }

    // Files bert 40, Anna 30, carl 50 and Dora 20 in that order, so they get ids 1 to 4. By NAME
    // the order is Anna, bert, carl, Dora; by AGE descending it is carl, bert, Anna, Dora.
    void CreatePeople()
    {
        // The table is local and closes as the function returns; each test opens its own table on
        // these rows.
        TAdsTable table(&connection);
        table.SetTableName(u"People"_s);
        table.FieldDefs() = {{u"ID"_s, TAdsFieldType::AutoInc, 0},
                             {u"NAME"_s, TAdsFieldType::String, 10},
                             {u"AGE"_s, TAdsFieldType::Integer, 0}};
        table.CreateTable();
        table.AddIndex(u"NAME"_s, u"NAME"_s, ixCaseInsensitive);
        table.AddIndex(u"AGE"_s, u"AGE"_s, ixDescending);
        table.Open();
        const QList<std::pair<QString, int>> rows{{u"bert"_s, 40}, {u"Anna"_s, 30}, {u"carl"_s, 50}, {u"Dora"_s, 20}};
        for (const auto& [name, age] : rows) {
            table.Insert();
            table.FieldByName(u"NAME"_s).SetAsString(name);
            table.FieldByName(u"AGE"_s).SetAsInteger(age);
            table.Post();
        }
    }

    // Leaves the table at Eof; a test that needs a current row afterwards positions the table
    // again.
    static QStringList Names(TAdsTable& table)
    {
        QStringList names;
        for (table.First(); !table.Eof(); table.Next())
            names << table.FieldByName(u"NAME"_s).AsString();
        return names;
    }

    // Declared before the connection, so it is destroyed after it: the connection closes before
    // the folder is removed.
    QTemporaryDir dir;
    TAdsConnection connection;
};

// Each value is written through one connection and read through a second one on the same folder,
// so the check goes through the stored row and not the writing table's buffer.
TEST_F(AdsTableTest, EveryFieldTypeSurvivesAnotherConnection)
{
    TAdsTable table(&connection);
    table.SetTableName(u"AllTypes"_s);
    table.FieldDefs() = {{u"ID"_s, TAdsFieldType::AutoInc, 0},      {u"S"_s, TAdsFieldType::String, 5},
                         {u"I"_s, TAdsFieldType::Integer, 0},       {u"B"_s, TAdsFieldType::Boolean, 0},
                         {u"F"_s, TAdsFieldType::Float, 0},         {u"C"_s, TAdsFieldType::Currency, 0},
                         {u"DT"_s, TAdsFieldType::DateTime, 0},     {u"M"_s, TAdsFieldType::Memo, 1},
                         {u"BL"_s, TAdsFieldType::Blob, 1},         {u"L"_s, TAdsFieldType::Largeint, 0}};
    table.CreateTable();
    EXPECT_TRUE(table.Exists());
    table.Open();
    const double when = EncodeDateTime(2026, 12, 13, 14, 30, 15, 0);
    table.Insert();
    table.FieldByName(u"S"_s).SetAsString(u"Müller-Lüdenscheidt"_s);
    // A text is accepted for an integer field and converted, reading back as -42.
    table.FieldByName(u"I"_s).SetAsString(u"-42"_s);
    table.FieldByName(u"B"_s).SetAsBoolean(true);
    table.FieldByName(u"F"_s).SetAsFloat(3.25);
    // Currency keeps four decimals: 12.345678 reads back as 12.3457.
    table.FieldByName(u"C"_s).SetAsCurrency(12.345678);
    table.FieldByName(u"DT"_s).SetAsDateTime(when);
    table.FieldByName(u"M"_s).SetAsLines({u"erste Zeile"_s, u"zweite"_s});
    table.FieldByName(u"BL"_s).SetValue(QByteArray("\x00\x01\xff", 3));
    // A value beyond 32 bits checks that Largeint keeps all 64.
    table.FieldByName(u"L"_s).SetAsInteger(Q_INT64_C(9000000000));
    table.Post();
    // The first insert's AutoInc value is its row id, 1.
    EXPECT_EQ(table.FieldByName(u"ID"_s).AsInteger(), 1);
    EXPECT_THROW(table.FieldByName(u"I"_s).SetAsString(u"x"_s), EADSDatabaseError); // not in edit mode

    TAdsConnection other;
    other.SetConnectPath(dir.path());
    // The other connection is not connected here; Open connects it, since DoOpen calls Connect.
    TAdsTable reread(&other);
    reread.SetTableName(u"alltypes"_s); // names are case-insensitive
    reread.Open();
    ASSERT_EQ(reread.RecordCount(), 1);
    // The String size counts characters: Müller-Lüdenscheidt cut to five is Mülle, with ü counting
    // as one.
    EXPECT_EQ(reread.FieldByName(u"s"_s).AsString(), u"Mülle"_s); // cut to the field size
    EXPECT_EQ(reread.FieldByName(u"I"_s).AsInteger(), -42);
    EXPECT_TRUE(reread.FieldByName(u"B"_s).AsBoolean());
    EXPECT_DOUBLE_EQ(reread.FieldByName(u"F"_s).AsFloat(), 3.25);
    EXPECT_DOUBLE_EQ(reread.FieldByName(u"C"_s).AsCurrency(), 12.3457);
    EXPECT_DOUBLE_EQ(reread.FieldByName(u"DT"_s).AsDateTime(), when);
    EXPECT_EQ(reread.FieldByName(u"DT"_s).AsString(), u"13.12.2026 14:30:15"_s);
    EXPECT_EQ(reread.FieldByName(u"M"_s).AsLines(), (QStringList{u"erste Zeile"_s, u"zweite"_s}));
    EXPECT_EQ(reread.FieldByName(u"BL"_s).Value().toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(reread.FieldByName(u"L"_s).AsInteger(), Q_INT64_C(9000000000));
    EXPECT_EQ(reread.FindField(u"nothing"_s), nullptr);
    EXPECT_THROW(reread.FieldByName(u"nothing"_s), EADSDatabaseError);
}

TEST_F(AdsTableTest, IndexOrderFilterAndPosition)
{
    CreatePeople();
    TAdsTable table(&connection);
    table.SetTableName(u"People"_s);
    table.Open();
    EXPECT_EQ(Names(table), (QStringList{u"bert"_s, u"Anna"_s, u"carl"_s, u"Dora"_s})); // record order
    // Index names are matched whatever their case: "name" selects the index added as NAME.
    table.SetIndexName(u"name"_s);
    EXPECT_EQ(Names(table), (QStringList{u"Anna"_s, u"bert"_s, u"carl"_s, u"Dora"_s})); // case-insensitive
    table.SetIndexName(u"AGE"_s);
    // Descending by age: carl 50, bert 40, Anna 30, Dora 20.
    EXPECT_EQ(Names(table), (QStringList{u"carl"_s, u"bert"_s, u"Anna"_s, u"Dora"_s})); // descending

    table.SetFilter(u"AGE >= 30"_s);
    table.SetFiltered(true);
    // Under AGE >= 30 only Dora at 20 drops out, leaving carl, bert and Anna.
    EXPECT_EQ(table.KeyCount(), 3);
    EXPECT_FALSE(table.Locate(u"NAME"_s, u"Dora"_s)); // filtered out
    // The NAME index ignores case, yet Locate still compares exactly.
    EXPECT_FALSE(table.Locate(u"NAME"_s, u"anna"_s)); // exact case
    ASSERT_TRUE(table.Locate(u"NAME"_s, u"Anna"_s));
    // Anna is third in the filtered descending view.
    EXPECT_EQ(table.KeyNum(), 3);
    EXPECT_FALSE(table.Bof());
    EXPECT_FALSE(table.Eof());
    table.Next();
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.FieldByName(u"NAME"_s).AsString(), u"Anna"_s); // Eof stays on the last row
    table.First();
    // Prior on the first row sets Bof instead of moving.
    table.Prior();
    EXPECT_TRUE(table.Bof());
    // ID 3 is carl, the third row filed.
    EXPECT_TRUE(table.Locate(u"ID"_s, u"3"_s)); // text compared with a number field
    EXPECT_EQ(table.FieldByName(u"NAME"_s).AsString(), u"carl"_s);
    // SetIndexName refreshes the open table, and OrderTerms raises when the catalog has no index
    // of that name.
    EXPECT_THROW(table.SetIndexName(u"missing"_s), EADSDatabaseError);
}

// Rows of equal key: a descending index (the call journal's newest first by date) lists the
// row filed last first, as it lists later keys first; an ascending one keeps the filed order.
TEST_F(AdsTableTest, EqualKeysFollowTheIndexDirection)
{
    TAdsTable table(&connection);
    table.SetTableName(u"Calls"_s);
    table.FieldDefs() = {{u"ID"_s, TAdsFieldType::AutoInc, 0},
                         {u"NAME"_s, TAdsFieldType::String, 10},
                         {u"DATE"_s, TAdsFieldType::DateTime, 0}};
    table.CreateTable();
    // Two indexes on the same field differ only in direction, so the rows of equal date show how
    // ties are ordered.
    table.AddIndex(u"NEWEST"_s, u"DATE"_s, ixDescending);
    table.AddIndex(u"OLDEST"_s, u"DATE"_s, 0);
    table.Open();
    const QList<std::pair<QString, int>> rows{{u"a1"_s, 1}, {u"b2"_s, 2}, {u"c2"_s, 2}, {u"d2"_s, 2}, {u"e3"_s, 3}};
    for (const auto& [name, second] : rows) {
        table.Insert();
        table.FieldByName(u"NAME"_s).SetAsString(name);
        // The date is day 46000 plus the given seconds as a fraction of a day, so b2, c2 and d2
        // share one date.
        table.FieldByName(u"DATE"_s).SetAsFloat(46000 + second / 86400.0);
        table.Post();
    }
    const struct {
        QString index;
        QStringList expected;
    } cases[] = {
        {u"NEWEST"_s, {u"e3"_s, u"d2"_s, u"c2"_s, u"b2"_s, u"a1"_s}},
        {u"OLDEST"_s, {u"a1"_s, u"b2"_s, u"c2"_s, u"d2"_s, u"e3"_s}},
    };
    // OrderTerms ends each order with rowid in the last key's direction. Among the equal dates,
    // NEWEST lists d2, c2, b2 (row ids 4, 3, 2) and OLDEST lists b2, c2, d2.
    for (const auto& c : cases) {
        table.SetIndexName(c.index);
        EXPECT_EQ(Names(table), c.expected) << c.index.toStdString();
    }
}

// A field with an index that ignores case (WORD) and one without (PLAIN): a search stays
// exact and finds the first row in view order.
TEST_F(AdsTableTest, LocateIsExactWhetherAnIndexIgnoresCaseOrNot)
{
    TAdsTable table(&connection);
    table.SetTableName(u"Words"_s);
    table.FieldDefs() = {{u"ID"_s, TAdsFieldType::AutoInc, 0}, {u"WORD"_s, TAdsFieldType::String, 20},
                         {u"PLAIN"_s, TAdsFieldType::String, 20}, {u"AGE"_s, TAdsFieldType::Integer, 0}};
    table.CreateTable();
    // WORD leads a case-blind index, so Locate on it narrows by COLLATE NOCASE and then compares
    // exactly. PLAIN has no index and is compared exactly at once.
    table.AddIndex(u"WORD"_s, u"WORD"_s, ixCaseInsensitive | ixDescending);
    // This index leads with AGE, a number field, so CaseBlindIndexed gives WORD nothing from it;
    // it only sets the view order for the AGE cases.
    table.AddIndex(u"AGE"_s, u"AGE;WORD"_s, ixCaseInsensitive | ixDescending);
    table.Open();
    // Filed with ids 1 to 8: anna, Anna, ANNA, Ärger, ärger, anna with a trailing space, Anna
    // again, and 42.
    const QStringList words{u"anna"_s, u"Anna"_s, u"ANNA"_s, u"Ärger"_s, u"ärger"_s, u"anna "_s, u"Anna"_s, u"42"_s};
    for (int i = 0; i < words.size(); ++i) {
        table.Insert();
        table.FieldByName(u"WORD"_s).SetAsString(words.at(i));
        table.FieldByName(u"PLAIN"_s).SetAsString(words.at(i));
        // Ages run 10 to 17 by id except id 7 at 90, so in the descending AGE order id 7 comes
        // first.
        table.FieldByName(u"AGE"_s).SetAsInteger(i == 6 ? 90 : 10 + i);
        table.Post();
    }

    // In record order the first exact match wins, so Anna finds id 2 and not 7. In the descending
    // WORD index the four spellings of anna are equal keys and rowid breaks the tie backwards, so
    // Anna finds 7. The number 42 finds the text 42 of id 8.
    const struct {
        const char* order; // index name; "" record order
        const char* field;
        QVariant value;
        int id; // 0: not found
    } cases[] = {
        {"", "WORD", u"ANNA"_s, 3},
        {"", "WORD", u"anna"_s, 1},
        {"", "WORD", u"Anna"_s, 2},
        {"", "WORD", u"aNNa"_s, 0},
        {"", "WORD", u"anna "_s, 6},
        {"", "WORD", u"ärger"_s, 5},
        {"", "WORD", u"ÄRGER"_s, 0},
        {"", "WORD", 42, 8},
        {"", "PLAIN", u"ANNA"_s, 3},
        {"", "PLAIN", u"aNNa"_s, 0},
        {"WORD", "WORD", u"Anna"_s, 7}, // equal keys of a descending index: the row filed last first
        {"WORD", "WORD", u"ANNA"_s, 3},
        {"AGE", "WORD", u"Anna"_s, 7},
        {"AGE", "PLAIN", u"Anna"_s, 7},
        {"AGE", "WORD", u"aNNa"_s, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.order) + " " + c.field + " " + c.value.toString().toStdString());
        table.SetIndexName(QString::fromUtf8(c.order));
        table.First();
        // The row before the search, so a failed search can be checked to leave the position as it
        // was.
        const qint64 first = table.FieldByName(u"ID"_s).AsInteger();
        EXPECT_EQ(table.Locate(QString::fromUtf8(c.field), c.value), c.id != 0);
        EXPECT_EQ(table.FieldByName(u"ID"_s).AsInteger(), c.id != 0 ? c.id : first); // not found: stays
    }

    table.SetIndexName(QString());
    // In record order with AGE > 11, ids 1 (age 10) and 2 (age 11) drop out, so the first exact
    // Anna is id 7.
    table.SetFilter(u"AGE > 11"_s);
    table.SetFiltered(true);
    EXPECT_FALSE(table.Locate(u"WORD"_s, u"anna"_s)); // filtered out
    ASSERT_TRUE(table.Locate(u"WORD"_s, u"Anna"_s));
    EXPECT_EQ(table.FieldByName(u"ID"_s).AsInteger(), 7);
}

// Field names are found whatever their case, and only whole.
TEST_F(AdsTableTest, FieldsAreFoundByTheirWholeNameInAnyCase)
{
    TAdsTable table(&connection);
    table.SetTableName(u"Names"_s);
    // NAM, Name and NAMES differ only in length, so a lookup by prefix or by a longer name would
    // pick the wrong one.
    table.FieldDefs() = {{u"ID"_s, TAdsFieldType::AutoInc, 0},      {u"NAM"_s, TAdsFieldType::String, 5},
                         {u"Name"_s, TAdsFieldType::String, 5},     {u"NAMES"_s, TAdsFieldType::String, 5},
                         {u"Größe"_s, TAdsFieldType::Integer, 0},   {u"KELVIN"_s, TAdsFieldType::Integer, 0}};
    table.CreateTable();
    table.Open();
    const struct {
        QString asked;
        const char* found; // "" none
    } cases[] = {
        {u"name"_s, "Name"},
        {u"NAME"_s, "Name"},
        {u"names"_s, "NAMES"},
        {u"Nam"_s, "NAM"},
        {u"NAME "_s, ""},
        {u"NAMESS"_s, ""},
        {u""_s, ""},
        {u"GRÖSSE"_s, ""}, // ß stays ß
        {u"grÖße"_s, "Größe"},
        {u"\u212Aelvin"_s, "KELVIN"}, // the Kelvin sign folds to k
        {u"i\u0307d"_s, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked.toStdString());
        const TAdsField* field = table.FindField(c.asked);
        // A miss compares as an empty name, so an empty expected name asks for no field at all.
        EXPECT_EQ(field ? field->FieldName() : QString(), QString::fromUtf8(c.found));
    }
}

// Rows inserted one after another through one open table, each setting other fields: each
// keeps exactly the fields it set.
// Lists of names are answered from the last list asked for: only while it is the same list
// and the same fields.
TEST_F(AdsTableTest, FieldListsAreFoundNameByName)
{
    CreatePeople();
    TAdsTable pets(&connection);
    pets.SetTableName(u"Pets"_s);
    // Pets holds its fields in another order than People and has no NAME, so a list answered from
    // the other table's fields would show.
    pets.FieldDefs() = {{u"AGE"_s, TAdsFieldType::Integer, 0}, {u"ID"_s, TAdsFieldType::AutoInc, 0}};
    pets.CreateTable();

    // The list repeats unchanged, changes only in case, holds a name no table has, shrinks,
    // empties and grows again, so each kind of change from one list to the next is met.
    const QStringList lists[] = {
        {u"ID"_s, u"NAME"_s, u"AGE"_s}, {u"ID"_s, u"NAME"_s, u"AGE"_s}, {u"id"_s, u"name"_s, u"AGE"_s},
        {u"ID"_s, u"NAME"_s, u"NOPE"_s}, {u"ID"_s, u"NAME"_s}, {}, {u"AGE"_s}, {u"ID"_s, u"NAME"_s, u"AGE"_s},
    };
    TAdsTable table(&connection);
    // People comes back after Pets, so results must follow the table open now and not one seen
    // before.
    for (const QString& name : {u"People"_s, u"Pets"_s, u"People"_s}) {
        table.Close();
        table.SetTableName(name);
        table.Open();
        for (const QStringList& names : lists) {
            SCOPED_TRACE(QString(name + u": "_s + names.join(u',')).toStdString());
            const std::vector<TAdsField*>& found = table.FindFields(names);
            // One entry per name asked, unknown names included, each equal to what FindField gives
            // for that name.
            ASSERT_EQ(found.size(), size_t(names.size()));
            for (qsizetype i = 0; i < names.size(); ++i)
                EXPECT_EQ(found[size_t(i)], table.FindField(names.at(i))) << i;
        }
    }
}

TEST_F(AdsTableTest, InsertedRowsKeepTheFieldsEachSet)
{
    CreatePeople();
    TAdsTable table(&connection);
    table.SetTableName(u"People"_s);
    table.Open();
    // Each row sets a different set of fields, so DoPostInsert must make a new statement text for
    // each. The fourth row sets none and is inserted with DEFAULT VALUES.
    const struct {
        const char* name; // nullptr: not set
        QVariant age;     // invalid: not set
    } rows[] = {
        {"erik", 60}, {nullptr, 61}, {"fritz", QVariant()}, {nullptr, QVariant()}, {"gerd", 62}, {"", 0},
    };
    for (const auto& row : rows) {
        table.Insert();
        if (row.name)
            table.FieldByName(u"NAME"_s).SetAsString(QString::fromUtf8(row.name));
        if (row.age.isValid())
            table.FieldByName(u"AGE"_s).SetValue(row.age);
        table.Post();
    }
    // IDs above 4 pick only the rows filed here, since CreatePeople filed ids 1 to 4.
    const QVector<QVariantList> stored = connection.QueryRows(u"SELECT NAME, AGE FROM People WHERE ID > 4 ORDER BY ID"_s);
    ASSERT_EQ(stored.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        const QVariant name = rows[i].name ? QVariant(QString::fromUtf8(rows[i].name)) : QVariant();
        // A field not set must be stored as NULL, not as an empty text or zero.
        EXPECT_EQ(stored[i].at(0).isNull(), name.isNull());
        EXPECT_EQ(stored[i].at(0).toString(), name.toString());
        EXPECT_EQ(stored[i].at(1).isNull(), !rows[i].age.isValid());
        EXPECT_EQ(stored[i].at(1).toInt(), rows[i].age.toInt());
    }
}

// A new row's id is known from its insert; it must read as the row holds it, and only while
// the table stands on that row outside an edit.
TEST_F(AdsTableTest, NewRowsReadTheIdTheirRowHolds)
{
    CreatePeople(); // ids 1 to 4; Anna (2) first by name, bert (1) second
    TAdsTable table(&connection);
    table.SetTableName(u"People"_s);
    table.SetIndexName(u"NAME"_s);
    table.Open();
    // The field object is taken once and read after each step; it follows the current row and
    // state.
    TAdsField& id = table.FieldByName(u"ID"_s);
    // Most steps expect the posted row's own id, known from its insert without reading the row.
    const auto newId = [](qint64 posted) { return QVariant(posted); };
    // An edit reads the buffer's 99 and a begun insert reads NULL; cancelling either brings back
    // the posted id.
    const struct {
        const char* step;
        std::function<void()> act;
        std::function<QVariant(qint64)> expected; // from the posted row's id
    } cases[] = {
        {"none", [] {}, newId},
        {"first row", [&] { table.First(); }, [](qint64) { return QVariant(qint64(2)); }},
        {"located", [&] { table.Locate(u"NAME"_s, u"bert"_s); }, [](qint64) { return QVariant(qint64(1)); }},
        {"edited", [&] { table.Edit(); id.SetAsInteger(99); }, [](qint64) { return QVariant(qint64(99)); }},
        {"edit cancelled", [&] { table.Edit(); id.SetAsInteger(99); table.Cancel(); }, newId},
        {"new row begun", [&] { table.Insert(); }, [](qint64) { return QVariant(); }},
        {"new row cancelled", [&] { table.Insert(); table.Cancel(); }, newId},
        {"refreshed", [&] { table.Refresh(); }, newId},
        {"away and back", [&] { table.Prior(); table.Next(); }, newId},
        // Coming back reads the row again: renumbered meanwhile, it is no longer there.
        {"renumbered, away and back",
         [&] {
             // ID is the row id itself, so this moves the newest row to another row id. The view
             // still holds the old id, so reading the row finds nothing and DoStoredRow fills it
             // with NULLs.
             connection.Execute(u"UPDATE People SET ID = ID + 1000 WHERE ID = (SELECT MAX(ID) FROM People)"_s);
             table.Prior();
             table.Next();
         },
         [](qint64) { return QVariant(); }},
    };
    // The number makes each posted name unique, so the query below finds exactly the row just
    // posted.
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        table.Insert();
        // DoPostInsert skips AutoInc fields, so what the row holds is the row id of the insert.
        id.SetAsInteger(777); // never stored: the row id is
        table.FieldByName(u"NAME"_s).SetAsString(u"zz"_s + QString::number(++number));
        table.Post();
        const QVariant stored = connection.QueryValue(u"SELECT ID FROM People WHERE NAME = ?"_s,
                                                      {QVariant(u"zz"_s + QString::number(number))});
        // The stored ID reads back as a 64-bit integer, the type the expected values are built
        // with.
        ASSERT_EQ(stored.typeId(), QMetaType::LongLong);
        c.act();
        const QVariant expected = c.expected(stored.toLongLong());
        EXPECT_EQ(id.Value(), expected);
        EXPECT_EQ(id.AsString(), expected.toString());
        // Steps that leave an edit or insert open are cancelled, so the next case starts in
        // Browse.
        if (table.State() != TAdsDataSet::TState::Browse)
            table.Cancel();
    }
}

TEST_F(AdsTableTest, EditCancelPostAndDelete)
{
    CreatePeople();
    TAdsTable table(&connection);
    table.SetTableName(u"People"_s);
    table.SetIndexName(u"NAME"_s);
    table.Open();
    // By name the rows are Anna, bert, carl, Dora.
    ASSERT_TRUE(table.Locate(u"NAME"_s, u"bert"_s));
    table.Edit();
    table.FieldByName(u"AGE"_s).SetAsInteger(99);
    table.Cancel();
    // Cancel brings back the stored age.
    EXPECT_EQ(table.FieldByName(u"AGE"_s).AsInteger(), 40);
    table.Edit();
    table.FieldByName(u"AGE"_s).SetAsInteger(41);
    table.Next(); // moving posts the edit
    // Refresh rereads the row ids before the posted age is checked.
    table.Refresh();
    ASSERT_TRUE(table.Locate(u"NAME"_s, u"bert"_s));
    EXPECT_EQ(table.FieldByName(u"AGE"_s).AsInteger(), 41);

    table.Delete(); // the row after it becomes current
    EXPECT_EQ(table.FieldByName(u"NAME"_s).AsString(), u"carl"_s);
    table.Last();
    table.Delete(); // deleting the last row steps back
    EXPECT_EQ(table.FieldByName(u"NAME"_s).AsString(), u"carl"_s);
    // Anna and carl remain.
    EXPECT_EQ(table.RecordCount(), 2);

    TAdsQuery query(&connection);
    query.SetSQL(u"SELECT COUNT(*) AS N FROM People"_s);
    query.Open();
    // A query counts the stored rows, so the deletes are checked in the database and not only in
    // the view.
    EXPECT_EQ(query.FieldByName(u"N"_s).AsInteger(), 2);
}

TEST_F(AdsTableTest, RecordLocksAreSharedBetweenConnections)
{
    CreatePeople();
    TAdsConnection otherConnection;
    otherConnection.SetConnectPath(dir.path());
    TAdsTable mine(&connection);
    TAdsTable theirs(&otherConnection);
    for (TAdsTable* table : {&mine, &theirs}) {
        table->SetTableName(u"People"_s);
        table->Open();
        ASSERT_TRUE(table->Locate(u"NAME"_s, u"Anna"_s));
    }
    mine.LockRecord();
    mine.LockRecord(); // locking twice is fine
    EXPECT_THROW(theirs.LockRecord(), EADSDatabaseError);
    // Edit and Delete check another connection's record lock too, before any change.
    EXPECT_THROW(theirs.Edit(), EADSDatabaseError);
    EXPECT_THROW(theirs.Delete(), EADSDatabaseError);
    theirs.UnlockRecord(); // not theirs: no error, lock stays
    EXPECT_THROW(theirs.LockRecord(), EADSDatabaseError);
    mine.UnlockRecord();
    // Once the lock is released, the other connection can lock and edit the row.
    theirs.LockRecord();
    theirs.Edit();
    theirs.FieldByName(u"AGE"_s).SetAsInteger(31);
    theirs.Post();
    otherConnection.Disconnect(); // ends every lock of the connection
    mine.LockRecord();

    // A lock left by a program that has ended is taken over.
    connection.Execute(u"INSERT INTO qn_locks(tbl, rid, owner) VALUES('People', 3, '2147483000:1')"_s);
    // ID 3 is carl, the row the inserted lock names.
    ASSERT_TRUE(mine.Locate(u"ID"_s, 3));
    mine.LockRecord();
}

// A view larger than one block reads its row ids when reached and finds positions by
// counting; it must show exactly what the same view read whole shows.
TEST_F(AdsTableTest, LargeViewsReadInBlocksShowWhatWholeViewsShow)
{
    {
        TAdsTable table(&connection);
        table.SetTableName(u"Calls"_s);
        table.FieldDefs() = {{u"ID"_s, TAdsFieldType::AutoInc, 0},
                             {u"NAME"_s, TAdsFieldType::String, 10},
                             {u"DATE"_s, TAdsFieldType::DateTime, 0},
                             {u"TYPE"_s, TAdsFieldType::Integer, 0}};
        table.CreateTable();
        table.AddIndex(u"DATE"_s, u"DATE"_s, ixDescending);
        table.AddIndex(u"NAME"_s, u"NAME"_s, ixCaseInsensitive);
        table.AddIndex(u"TYPEDATE"_s, u"TYPE;DATE"_s, ixDescending);
        table.AddIndex(u"NAMEUP"_s, u"NAME;ID"_s, 0);
        table.Open();
        // A null name every fifth row leaves NAME unset, so the name orders meet NULLs.
        const QStringList names{u"anna"_s, u"Anna"_s, u"bert"_s, QString(), u"Carl"_s};
        for (int i = 0; i < 37; ++i) {
            table.Insert();
            if (!names.at(i % 5).isNull())
                table.FieldByName(u"NAME"_s).SetAsString(names.at(i % 5));
            // Rows with i of 3, 10, 17, 24 and 31 keep no date; the rest cycle through 11 dates,
            // so several rows share each date.
            if (i % 7 != 3) // some dates are missing, many are equal
                table.FieldByName(u"DATE"_s).SetAsFloat(46000 + (i * 5) % 11);
            // TYPE cycles through 0, 1 and 2, giving the filters of the cases rows to drop.
            table.FieldByName(u"TYPE"_s).SetAsInteger(i % 3);
            table.Post();
        }
    }
    struct Case {
        QString index;
        QString filter;
    };
    // The cases cover record order, descending, case-blind and two-field indexes, and filters
    // under several of them.
    const Case cases[] = {
        {QString(), QString()},           {u"DATE"_s, QString()},         {u"NAME"_s, QString()},
        {u"NAMEUP"_s, QString()},         {u"DATE"_s, u"TYPE=2"_s},       {u"TYPEDATE"_s, u"TYPE<>1"_s},
        {u"NAME"_s, u"ID > 9"_s},
    };
    // Backwards walks from Last with Prior and prepends, so both directions give lists in view
    // order to compare.
    const auto ids = [](TAdsTable& table, bool backwards) {
        QList<qint64> seen;
        if (backwards) {
            for (table.Last(); !table.Bof(); table.Prior())
                seen.prepend(table.FieldByName(u"ID"_s).AsInteger());
        } else {
            for (table.First(); !table.Eof(); table.Next())
                seen << table.FieldByName(u"ID"_s).AsInteger();
        }
        return seen;
    };
    for (const Case& c : cases) {
        const std::string name = QString(c.index + u" / "_s + c.filter).toStdString();
        TAdsTable whole(&connection);
        TAdsTable blocks(&connection);
        for (TAdsTable* table : {&whole, &blocks}) {
            table->SetTableName(u"Calls"_s);
            table->SetIndexName(c.index);
            table->SetFilter(c.filter);
            table->SetFiltered(!c.filter.isEmpty());
        }
        blocks.SetBlockRows(4);
        whole.Open();
        blocks.Open();
        const QList<qint64> expected = ids(whole, false);
        // More rows than one block of four, so the blocked table must cross block edges.
        ASSERT_GT(expected.size(), 4) << name;
        EXPECT_EQ(blocks.RecordCount(), whole.RecordCount()) << name;
        EXPECT_EQ(ids(blocks, false), expected) << name;
        blocks.Close();
        // Reopening makes the backward walk start with no block read yet.
        blocks.Open();
        EXPECT_EQ(ids(blocks, true), expected) << name;
        // A jump reads the block it lands in first: those near the end from the end.
        for (int i = 0; i < expected.size(); ++i) {
            blocks.Close();
            blocks.Open();
            // MoveBy from the first row lands on row i without visiting the rows between.
            blocks.MoveBy(i);
            EXPECT_EQ(blocks.FieldByName(u"ID"_s).AsInteger(), expected.at(i)) << name << " jump to " << i;
        }
        for (int i = 0; i < expected.size(); ++i) {
            blocks.Close();
            blocks.Open();
            ASSERT_TRUE(blocks.Locate(u"ID"_s, expected.at(i))) << name << " id " << expected.at(i);
            EXPECT_EQ(blocks.RecNo(), i + 1) << name << " id " << expected.at(i);
            // The located row's block is read by key around it, its neighbours from its edges.
            QList<qint64> following;
            for (int step = 0; step < 6 && !blocks.Eof(); ++step, blocks.Next())
                following << blocks.FieldByName(u"ID"_s).AsInteger();
            EXPECT_EQ(following, expected.mid(i, 6)) << name << " id " << expected.at(i);
            blocks.Close();
            blocks.Open();
            ASSERT_TRUE(blocks.Locate(u"ID"_s, expected.at(i))) << name << " id " << expected.at(i);
            blocks.MoveBy(-2);
            // Two rows back from the first rows stays on the first row, hence qMax.
            EXPECT_EQ(blocks.FieldByName(u"ID"_s).AsInteger(), expected.at(qMax(0, i - 2))) << name;
        }
        // 999 is beyond every id filed here, so Locate must report a miss in every view.
        EXPECT_FALSE(blocks.Locate(u"ID"_s, 999)) << name;
        // Writing through the view reads it whole: the posted row joins at the end.
        blocks.Insert();
        // TYPE 2 fits every filter of the cases, so the posted row belongs in the view whatever
        // the filter.
        blocks.FieldByName(u"TYPE"_s).SetAsInteger(2);
        blocks.Post();
        // whole keeps the row ids it read, so its count is the count before the insert.
        EXPECT_EQ(blocks.RecordCount(), whole.RecordCount() + 1) << name;
        EXPECT_EQ(blocks.RecNo(), blocks.RecordCount()) << name;
        // Deleting the posted row, current at the end, restores both the view and the table for
        // the next case.
        blocks.Delete();
        EXPECT_EQ(blocks.RecordCount(), whole.RecordCount()) << name;
    }
}

TEST_F(AdsTableTest, ViewsFollowAnotherConnectionsChangesWhenAskedStayingOnTheirRow)
{
    CreatePeople();
    // Both the default block size and blocks of two rows, so changes are followed whether the view
    // was read whole or not.
    for (const int blockRows : {TAdsViewRows::kBlockRows, 2}) {
        SCOPED_TRACE(blockRows);
        TAdsTable table(&connection);
        table.SetTableName(u"People"_s);
        table.SetIndexName(u"AGE"_s);
        table.SetBlockRows(blockRows);
        table.Open();
        // By AGE descending Anna is third.
        ASSERT_TRUE(table.Locate(u"NAME"_s, u"Anna"_s));
        // No other connection has written since the view was read, so the data version is
        // unchanged.
        EXPECT_FALSE(table.FollowChanges());

        TAdsConnection other;
        other.SetConnectPath(dir.path());
        other.Connect();
        // Emil at 60 comes ahead of everyone in AGE descending, moving Anna from third to fourth.
        other.Execute(u"INSERT INTO People (NAME, AGE) VALUES ('Emil', 60)"_s);
        EXPECT_TRUE(table.FollowChanges());
        EXPECT_EQ(table.FieldByName(u"NAME"_s).AsString(), u"Anna"_s);
        // FollowChanges keeps Anna current by her row id, now at position 4.
        EXPECT_EQ(table.RecNo(), 4);
        EXPECT_EQ(table.RecordCount(), 5);
        // The version was taken again when the ids were reread, so a second call finds nothing
        // new.
        EXPECT_FALSE(table.FollowChanges());
        EXPECT_EQ(Names(table), (QStringList{u"Emil"_s, u"carl"_s, u"bert"_s, u"Anna"_s, u"Dora"_s}));

        other.Execute(u"DELETE FROM People WHERE NAME = 'Emil'"_s);
        EXPECT_TRUE(table.FollowChanges());
        // A delete by the other connection is followed too.
        EXPECT_EQ(Names(table), (QStringList{u"carl"_s, u"bert"_s, u"Anna"_s, u"Dora"_s}));
    }
}

TEST_F(AdsTableTest, DateRangeFiltersCountMidnightOnce)
{
    TAdsTable table(&connection);
    table.SetTableName(u"Calls"_s);
    table.FieldDefs() = {{u"ID"_s, TAdsFieldType::AutoInc, 0}, {u"DATE"_s, TAdsFieldType::DateTime, 0}};
    table.CreateTable();
    table.Open();
    // Three rows: 10:00 on the 12th, the midnight that starts the 13th, and 23:59:59 on the 13th.
    for (const double when : {EncodeDateTime(2026, 12, 12, 10, 0, 0, 0), EncodeDate(2026, 12, 13),
                              EncodeDateTime(2026, 12, 13, 23, 59, 59, 0)}) {
        table.Insert();
        table.FieldByName(u"DATE"_s).SetAsDateTime(when);
        table.Post();
    }
    // Paired bounds treat a midnight upper bound as exclusive. The range from the 12th to the 13th
    // counts only the 10:00 row, and the range from the 13th to the 14th counts midnight and
    // 23:59:59, so midnight falls in one day only.
    const struct {
        QString filter;
        int rows;
    } cases[] = {
        {u"(Date<='13.12.2026 00:00:00') and (Date>='12.12.2026 00:00:00')"_s, 1},
        {u"(Date<='14.12.2026 00:00:00') and (Date>='13.12.2026 00:00:00')"_s, 2},
        {u"Date <= '13.12.2026 00:00:00'"_s, 2}, // a lone bound keeps its meaning
        {u"DATE > '13.12.2026'"_s, 1},
        {u"DATE = '13.12.2026 00:00'"_s, 1},
    };
    // Filtering is on first, so each SetFilter rereads the view at once.
    table.SetFiltered(true);
    for (const auto& c : cases) {
        table.SetFilter(c.filter);
        EXPECT_EQ(table.RecordCount(), c.rows) << c.filter.toStdString();
    }
}

} // namespace
} // namespace qn
