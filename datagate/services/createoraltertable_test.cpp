/*
 * Tests table creation through CreateOrAlterTable against a real database in a temporary
 * environment. Each call sends an item through the serialised wire form and parses the answer
 * back, so the function sees what a remote caller would send. A separate connection inspects the
 * catalog afterwards: fields, indexes, full-text columns and their rules, and whether structure
 * files exist. Other tests cover rights parsing, structure file naming, changes to existing
 * tables, refusals and bad input, and the message table's index and query plan.
 */
#include "datagate/engine/adscatalog.h"
#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsquery.h"
#include "datagate/engine/adsstatement.h"
#include "datagate/engine/adstable.h"
#include "dataclient/messagetable.h"
#include "datagate/services/createdataset.h"
#include "datagate/services/createoraltertable.h"
#include "datagate/services/readserviceitem.h"
#include "datagate/services/serverfolders.h"
#include "tests/support/servicecall.h"
#include "tests/support/tempenv.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// Index kinds for the fourth TStruct field; kPlainAndFullText asks for a plain and a full-text
// index together.
enum { kNoIndex = 0, kPlain = 1, kUnique = 2, kDescending = 3, kFullText = 4, kPlainAndFullText = 5 };

// Seven fields covering every index kind, including two memos, one with a plain index and one with
// both kinds.
TStructList Kunden()
{
    TStructList structure;
    structure << TStruct{u"ID"_s, ftAutoInc, 0, kUnique, 0} << TStruct{u"NAME"_s, ftString, 0, kPlain, 40}
              << TStruct{u"CITY"_s, ftString, 0, kDescending, 30} << TStruct{u"NOTE"_s, ftMemo, 0, kPlainAndFullText, 0}
              << TStruct{u"MAIL"_s, ftString, 0, kPlainAndFullText, 80} << TStruct{u"TEXT"_s, ftMemo, 0, kPlain, 0}
              << TStruct{u"SUBJECT"_s, ftString, 0, kFullText, 100};
    return structure;
}

// Holds the result array and the answer stream parsed back from bytes, so tests can read answer
// values.
struct TCall {
    QList<TVariant> result;
    std::unique_ptr<TServiceStream> answer;
    QString Status() const { return result.at(kResultStatus).ToString(); }
    QString Error() const { return result.at(kResultError).ToString(); }
};

class CreateTableTest : public ::testing::Test {
protected:
    // The name goes into value 0 and the path into value 9, matching what CreateOrAlterTable
    // reads. The item is turned into raw bytes and read back before the call.
    TCall Call(const QString& rights, const QString& name, const TStructList& structure,
               const QString& path = u"ALL:Daten"_s)
    {
        TServiceStream item;
        item.Message().Values[0] = name;
        item.Message().Values[9] = path;
        item.Structure() = structure;
        TCall call;
        QByteArray answer;
        CreateOrAlterTable(connection, rights, ReadServiceItem(test::RawItem(item)), mapFolder, call.result, answer);
        call.answer = std::make_unique<TServiceStream>(ReadServiceItem(answer));
        return call;
    }

    // This is the same folder the default path of Call maps to, so tests can locate tables and
    // structure files there.
    QString Folder() const { return folders.MapServerPath(u"ALL:Daten"_s, true); }

    // A second connection is used for checks because CreateOrAlterTable disconnects the one it was
    // given.
    TAdsConnection& Data()
    {
        data.SetConnectPath(Folder());
        data.Connect();
        return data;
    }

    test::TempEnv env;
    TServerFolders folders;
    // The lambda captures this, so it maps paths with this fixture's folders.
    TMapFolder mapFolder = [this](const QString& path) { return folders.MapServerPath(path, true); };
    TAdsConnection connection;
    TAdsConnection data;
};

// Cases cover case mixing, spaces after commas, empty text, and a longer word that must not count
// as a right.
TEST(TableRights, ParsedFromACommaListInAnyCase)
{
    const struct {
        const char* text;
        bool create, update, restruct;
    } cases[] = {
        {"CANUPDATE,cancreate", true, true, false},
        {"", false, false, false},
        {"CanCreate", true, false, false},
        {"CANRESTRUCT, CANUPDATE", false, true, true},
        {"CANCREATEX", false, false, false},
    };
    for (const auto& c : cases) {
        const TTableRights rights = TTableRights::FromText(QString::fromLatin1(c.text));
        EXPECT_EQ(rights.canCreate, c.create) << c.text;
        EXPECT_EQ(rights.canUpdate, c.update) << c.text;
        EXPECT_EQ(rights.canRestruct, c.restruct) << c.text;
    }
}

// The second case shows that ".." survives while every separator is replaced, so the file stays
// directly in the folder.
TEST(TableRights, StructureFileNamesStayInTheTableFolder)
{
    EXPECT_EQ(StructureFileName(u"/d/All/"_s, u"Kunden"_s), u"/d/All/Kunden.txt"_s);
    EXPECT_EQ(StructureFileName(u"/d/All"_s, u"..\\a/b:c"_s), u"/d/All/..SlashaSlashbDrivec.txt"_s);
}

TEST_F(CreateTableTest, CreatesTheTableWithItsIndexesAndFullTextRules)
{
    const TCall call = Call(u"canupdate,cancreate"_s, u"Kunden"_s, Kunden());
    EXPECT_EQ(call.Status(), u"Tabelle Kunden wurde erzeugt"_s);
    EXPECT_EQ(call.Error(), QString());
    // CreateOrAlterTable leaves its connection closed when it returns.
    EXPECT_FALSE(connection.IsConnected());

    TAdsConnection& db = Data();
    const QVector<TAdsFieldDef> fields = TAdsCatalog::Fields(db, u"Kunden"_s);
    // Seven fields, in the order they were sent: field 1 is NAME with size 40 and field 3 is NOTE,
    // a memo.
    ASSERT_EQ(fields.size(), 7);
    EXPECT_EQ(fields.at(1).size, 40);
    EXPECT_EQ(fields.at(3).type, TAdsFieldType::Memo);

    QStringList indexes;
    for (const TAdsIndexDef& index : TAdsCatalog::Indexes(db, u"Kunden"_s))
        indexes << index.name + u':' + QString::number(index.options);
    indexes.sort();
    // A memo gets only the full-text index, whatever its kind.
    EXPECT_EQ(indexes, (QStringList{u"CITY:5"_s, u"ID:2"_s, u"MAIL:1"_s, u"NAME:1"_s}));
    QStringList fullText;
    for (const TAdsFtsColumn& column : TAdsCatalog::FtsColumns(db, u"Kunden"_s)) {
        fullText << column.field;
        // Every full-text column must get the table's default rules, whatever index kind it was
        // sent with.
        EXPECT_TRUE(column.rules == TFtsRules::TableDefaults()) << column.field.toStdString();
    }
    fullText.sort();
    EXPECT_EQ(fullText, (QStringList{u"MAIL"_s, u"NOTE"_s, u"SUBJECT"_s, u"TEXT"_s}));

    // The rules work: noise words and short words are not indexed, the rest is found.
    TAdsTable table(&db);
    table.SetTableName(u"Kunden"_s);
    table.Open();
    table.Insert();
    table.FieldByName(u"NOTE"_s).SetAsString(u"the Rechnung about Zahlung ab"_s);
    table.Post();
    // Each pair is a search word and its expected hit count. "zahl*" shows prefix search, while
    // "about" and "ab" must find nothing.
    for (const auto& [word, hits] : {std::pair{u"rechnung"_s, 1}, {u"zahl*"_s, 1}, {u"about"_s, 0}, {u"ab"_s, 0}}) {
        TAdsQuery query(&db);
        query.SetSQL(u"SELECT ID FROM Kunden WHERE CONTAINS(NOTE, '"_s + word + u"')"_s);
        query.Open();
        EXPECT_EQ(query.RecordCount(), hits) << word.toStdString();
    }
}

// The table is created as "Kunden.ADT", and the later calls with "Kunden" find that same table
// existing.
TEST_F(CreateTableTest, ExistingTablesAreCheckedAgainstTheWantedStructure)
{
    ASSERT_EQ(Call(u"CANCREATE"_s, u"Kunden.ADT"_s, Kunden()).Status(), u"Tabelle Kunden.ADT wurde erzeugt"_s);
    const QString structureFile = Folder() + u"Kunden.txt"_s;
    TStructList wider = Kunden();
    wider << TStruct{u"PHONE"_s, ftString, 0, 0, 30};
    TStructList reconstruct = Kunden();
    reconstruct.IndexText = u"Reconstruct=1"_s;
    TStructList longer = Kunden();
    longer[1].Size = 41;
    TStructList narrower = Kunden();
    narrower.removeLast();
    TStructList otherType = Kunden();
    otherType[2].FieldType = ftInteger;

    // The cases run in order against one table and one structure file. "no right to change"
    // follows a case that wrote the file, so it checks that the file is removed. A wanted
    // structure with fewer fields than the table counts as the same.
    const struct {
        const char* what;
        QString rights;
        TStructList structure;
        QString status;
        bool structureFile;
    } cases[] = {
        {"same", u"CANCREATE,CANUPDATE"_s, Kunden(), u"Tabelle Kunden existiert"_s, false},
        {"one field more", u"CANCREATE,CANUPDATE"_s, wider, u"Tabelle Kunden  wird geändert"_s, true},
        {"no right to change", u"CANCREATE"_s, wider, u"Kein Recht zum Ändern von Kunden"_s, false},
        {"reconstruct", u"CANCREATE,CANUPDATE"_s, reconstruct, u"Tabelle Kunden  wird geändert"_s, true},
        {"field too short", u"CANCREATE,CANUPDATE"_s, longer, u"Tabelle Kunden  wird geändert"_s, true},
        {"table has more", u"CANCREATE,CANUPDATE"_s, narrower, u"Tabelle Kunden existiert"_s, false},
        {"other type", u"CANCREATE,CANUPDATE"_s, otherType, u"Tabelle Kunden  wird geändert"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TCall call = Call(c.rights, u"Kunden"_s, c.structure);
        EXPECT_EQ(call.Status(), c.status);
        EXPECT_EQ(call.Error(), QString());
        // The file exists only after a case that recorded a change; an unchanged or refused case
        // removes the one left by the previous case.
        EXPECT_EQ(QFile::exists(structureFile), c.structureFile);
        const TStringList& values = call.answer->Values();
        if (c.structureFile) {
            EXPECT_EQ(values.Values(u"R_StructFile"_s), structureFile);
            EXPECT_EQ(values.Values(u"R_Root"_s), Folder());
            EXPECT_EQ(values.Values(u"R_TableName"_s), Folder() + u"Kunden"_s);
            QFile file(structureFile);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // The file holds exactly the structure that was sent, read back through
            // TStructList::FromText.
            EXPECT_EQ(TStructList::FromText(file.readAll()), c.structure);
        } else {
            EXPECT_EQ(values.Values(u"R_StructFile"_s), QString());
        }
        // The table itself is never changed here.
        EXPECT_EQ(TAdsCatalog::Fields(Data(), u"Kunden"_s).size(), 7);
    }
}

// After one real table is created, each case must leave no new table, no structure file and the
// existing table unchanged.
TEST_F(CreateTableTest, RefusalsAndBadInputChangeNothing)
{
    ASSERT_EQ(Call(u"CANCREATE"_s, u"Kunden"_s, Kunden()).Status(), u"Tabelle Kunden wurde erzeugt"_s);
    TStructList twice = Kunden();
    // "name" differs from NAME only in case, and the expected error shows it is rejected as a
    // duplicate.
    twice << TStruct{u"name"_s, ftString, 0, 0, 10};
    const struct {
        const char* what;
        QString rights;
        QString name;
        TStructList structure;
        QString path;
        QString error; // start of the error text
    } cases[] = {
        {"no rights", QString(), u"Neu"_s, Kunden(), u"ALL:Daten"_s, QString()},
        {"broken structure", u"CANCREATE,CANUPDATE"_s, u"Neu"_s,
         TStructList::FromText("\"A\",\"x\",\"\",\"0\",\"0\",\"10\",\r\n\"B\""), u"ALL:Daten"_s,
         u"Fehler bei Tabelle Neu Error: Ungültige Feldbeschreibung: \"A\" Typ 0"_s},
        {"a field twice", u"CANCREATE"_s, u"Neu"_s, twice, u"ALL:Daten"_s,
         u"Fehler bei Tabelle Neu Error: Ungültige Feldbeschreibung: \"name\""_s},
        {"no fields", u"CANCREATE"_s, u"Neu"_s, TStructList(), u"ALL:Daten"_s,
         u"Fehler bei Tabelle Neu Error: Keine Felder"_s},
        {"broken structure of an existing table", u"CANCREATE,CANUPDATE"_s, u"Kunden"_s,
         TStructList::FromText("\"A\",\"x\""), u"ALL:Daten"_s, u"Fehler bei Tabelle Kunden Error: Ungültige"_s},
        {"path without drive", u"CANCREATE"_s, u"Neu"_s, Kunden(), u"Daten"_s,
         u"Fehler bei Tabelle Neu Drive missing in Daten"_s},
        {"path leaving the root", u"CANCREATE"_s, u"Neu"_s, Kunden(), u"ALL:..\\..\\.."_s,
         u"Fehler bei Tabelle Neu Zugriff verweigert"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TCall call = Call(c.rights, c.name, c.structure, c.path);
        if (c.error.isEmpty()) {
            EXPECT_EQ(call.Status(), QString());
            EXPECT_EQ(call.Error(), QString());
        } else {
            EXPECT_TRUE(call.Error().startsWith(c.error)) << call.Error().toStdString();
        }
        // Refusals and errors both give an answer with no values and no structure.
        EXPECT_EQ(call.answer->Values().Count(), 0);
        EXPECT_EQ(call.answer->Structure().size(), 0);
        EXPECT_FALSE(TAdsCatalog::TableExists(Data(), u"Neu"_s));
        EXPECT_FALSE(QFile::exists(Folder() + c.name + u".txt"_s));
        EXPECT_EQ(TAdsCatalog::Fields(Data(), u"Kunden"_s).size(), 7);
    }
}

} // namespace
} // namespace qn

namespace qn {
namespace {

// Builds the message table from its definitions, then checks that only that table gets the
// MSGTYPEDATE index over MSGTYPE and DATE.
TEST_F(CreateTableTest, TheMessageTableGetsAnIndexForTheJournalsTypeAndDateOrder)
{
    TStructList structure;
    for (const TMWQueryDef& def : MessageTableDefs())
        structure << TStruct{def.name, def.type, 0, def.indexKind, quint16(def.size)};
    ASSERT_EQ(Call(u"CANCREATE"_s, MessageTableName(), structure).Error(), QString());
    ASSERT_EQ(Call(u"CANCREATE"_s, u"Kunden"_s, Kunden()).Error(), QString());

    const std::optional<TAdsIndexDef> index = TAdsCatalog::FindIndex(Data(), MessageTableName(), u"MSGTYPEDATE"_s);
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(index->fields, (QStringList{u"MSGTYPE"_s, u"DATE"_s}));
    EXPECT_FALSE(TAdsCatalog::FindIndex(Data(), u"Kunden"_s, u"MSGTYPEDATE"_s).has_value());

    // The journal's rows in date order come from that index, without a sort.
    const QString table = TAdsCatalog::StoredName(Data(), MessageTableName());
    // This is SQLite's EXPLAIN QUERY PLAN; column 3 is the detail text of each step.
    TAdsStatement plan(Data().Handle(), u"EXPLAIN QUERY PLAN SELECT rowid FROM \""_s + table
                                            + u"\" WHERE MSGTYPE=2 AND DATE>=1.0 ORDER BY DATE DESC, rowid"_s);
    QStringList steps;
    while (plan.Step())
        steps << plan.Column(3).toString();
    EXPECT_TRUE(steps.join(u'|').contains(u"MSGTYPEDATE"_s)) << steps.join(u'|').toStdString();
    // A "TEMP B-TREE" step would mean SQLite sorts separately instead of reading rows in index
    // order.
    EXPECT_FALSE(steps.join(u'|').contains(u"TEMP B-TREE"_s)) << steps.join(u'|').toStdString();
}

} // namespace
} // namespace qn
