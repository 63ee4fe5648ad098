/*
 * Tests the transfer helper against a real table created in a temporary folder. The cases cover
 * rows going out with their count text, the size limit, and pages and gotos across calls that
 * share one cursor position. They also cover write operations, inserts and updates chosen by
 * auto-increment lines or by key, the all-or-nothing check of bad input, and retries on a locked
 * row. SetRows and ReadRows turn rows into and out of an item's data part with the structure's
 * field definitions, while Stored and Names read through a second table and so see only posted
 * values. The fixture's retry policy counts pauses instead of waiting.
 */
#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsdatabaseerror.h"
#include "datagate/engine/adstable.h"
#include "datagate/services/transferhelper.h"
#include "foundation/text/datetime.h"
#include "wire/filererror.h"
#include "wire/recordrows.h"
#include "wire/servicestream.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// The write operations of structure entries.
enum { kSkip = 0, kSet = 1, kAdd = 2, kSubtract = 3, kMultiply = 4, kDivide = 5 };

// Name, type and size come from each entry, so the stream is written and read with the item's own
// field list.
QList<TFieldDef> FieldDefs(const TStructList& structure)
{
    QList<TFieldDef> fields;
    for (const TStruct& entry : structure)
        fields << TFieldDef{entry.Name, static_cast<TFieldType>(entry.FieldType), entry.Size};
    return fields;
}

// Every entry gets the same write operation in Flag1, set by default.
TStructList Structure(std::initializer_list<std::pair<QString, TFieldType>> fields, quint8 operation = kSet)
{
    TStructList structure;
    for (const auto& [name, type] : fields)
        structure << TStruct{name, type, operation, 0, 0};
    return structure;
}

// A SAVEMESSAGE item: the structure and the rows as a record stream.
void SetRows(TServiceStream& item, const TStructList& structure, const QList<QVariantList>& rows)
{
    // The structure is set together with the data, so the helper's field list and the stream
    // agree.
    item.Structure() = structure;
    TRecordRows records(FieldDefs(structure));
    for (const QVariantList& row : rows)
        records.Append(row);
    item.GetPart(TServiceStream::DataPart) = WriteRecordStream(records.Fields(), records);
}

std::vector<QVariantList> ReadRows(const TServiceStream& item)
{
    TRecordRows rows(FieldDefs(item.Structure()));
    ReadRecordStream(item.GetPart(TServiceStream::DataPart), rows.Fields(), rows);
    std::vector<QVariantList> values;
    // Only the first version of each record is kept.
    for (const TRecordVersions& record : rows.Records())
        values.push_back(record.front().values);
    return values;
}

class TransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh temporary folder per test means each test starts with an empty table whose IDs
        // begin at 1, as the paging cases assume.
        connection.SetConnectPath(dir.path());
        connection.Connect();
        table.SetTableName(u"Kunden"_s);
        table.FieldDefs() = {{u"ID"_s, TAdsFieldType::AutoInc, 0},     {u"__UID__"_s, TAdsFieldType::String, 38},
                             {u"NAME"_s, TAdsFieldType::String, 40},   {u"QTY"_s, TAdsFieldType::Integer, 0},
                             {u"PRICE"_s, TAdsFieldType::Float, 0},    {u"AMOUNT"_s, TAdsFieldType::Currency, 0},
                             {u"ACTIVE"_s, TAdsFieldType::Boolean, 0}, {u"DAY"_s, TAdsFieldType::DateTime, 0},
                             {u"NOTE"_s, TAdsFieldType::Memo, 1},      {u"DATA"_s, TAdsFieldType::Blob, 0},
                             {u"BIG"_s, TAdsFieldType::Largeint, 0}};
        table.CreateTable();
        table.Open();
    }

    // Returns the ID of the posted row; __UID__ is set only when given, so rows without one leave
    // it null.
    qint64 AddRow(const QString& name, qint64 qty = 0, const QString& uid = {})
    {
        table.Insert();
        table.FieldByName(u"NAME"_s).SetAsString(name);
        table.FieldByName(u"QTY"_s).SetAsInteger(qty);
        if (!uid.isEmpty())
            table.FieldByName(u"__UID__"_s).SetAsString(uid);
        table.Post();
        return table.FieldByName(u"ID"_s).AsInteger();
    }

    // Reading through a separate table shows only posted values; a missing ID gives a null
    // variant.
    QVariant Stored(qint64 id, const QString& field)
    {
        TAdsTable check(&connection);
        check.SetTableName(u"Kunden"_s);
        check.Open();
        return check.Locate(u"ID"_s, id) ? check.FieldByName(field).Value() : QVariant();
    }

    QStringList Names()
    {
        TAdsTable check(&connection);
        check.SetTableName(u"Kunden"_s);
        check.Open();
        QStringList names;
        for (check.First(); !check.Eof(); check.Next())
            names << check.FieldByName(u"NAME"_s).AsString() + u':' + check.FieldByName(u"QTY"_s).AsString();
        return names;
    }

    QTemporaryDir dir;
    TAdsConnection connection;
    TAdsTable table{&connection};
    int pauses = 0;
    // Three attempts at 100 ms: a call that always fails pauses attempts - 1 = 2 times.
    TRetryPolicy retry{3, std::chrono::milliseconds(100), [this](std::chrono::milliseconds) { ++pauses; }};
};

TEST_F(TransferTest, RowsGoOutWithEveryFieldTypeAndTheirCount)
{
    // Noon of the day, so the time part must travel too.
    const double day = EncodeDate(2025, 3, 14) + 0.5;
    table.Insert();
    table.FieldByName(u"NAME"_s).SetAsString(u"Müller"_s);
    table.FieldByName(u"QTY"_s).SetAsInteger(-7);
    table.FieldByName(u"PRICE"_s).SetAsFloat(2.5);
    table.FieldByName(u"AMOUNT"_s).SetAsCurrency(19.99);
    table.FieldByName(u"ACTIVE"_s).SetAsBoolean(true);
    table.FieldByName(u"DAY"_s).SetAsDateTime(day);
    table.FieldByName(u"NOTE"_s).SetAsString(u"Zeile 1\r\nZeile 2"_s);
    table.FieldByName(u"DATA"_s).SetValue(QByteArray("\x01\xFF\x00z", 4));
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so an exact round trip shows the
    // value never passes through floating point.
    table.FieldByName(u"BIG"_s).SetAsInteger(9007199254740993LL);
    table.Post();
    AddRow(u"Leer"_s);

    TServiceStream item;
    // MISSING names no table field; its column comes back null, the last expected value.
    item.Structure() = Structure({{u"ID"_s, ftAutoInc}, {u"NAME"_s, ftString}, {u"QTY"_s, ftInteger},
                                  {u"PRICE"_s, ftFloat}, {u"AMOUNT"_s, ftCurrency}, {u"ACTIVE"_s, ftBoolean},
                                  {u"DAY"_s, ftDateTime}, {u"NOTE"_s, ftMemo}, {u"DATA"_s, ftBlob},
                                  {u"BIG"_s, ftLargeint}, {u"MISSING"_s, ftString}});
    EXPECT_EQ(TTransferHelper(item, table, retry).WriteRecords(0), u"2 Datensätze"_s);
    const std::vector<QVariantList> rows = ReadRows(item);
    ASSERT_EQ(rows.size(), 2u);
    // The amount 19.99 arrives as 199900 because amounts travel scaled by 10000.
    const QVariantList expected{1,   u"Müller"_s, -7, 2.5, qlonglong(199900), true, day, u"Zeile 1\r\nZeile 2"_s,
                                QByteArray("\x01\xFF\x00z", 4), qlonglong(9007199254740993LL), QVariant()};
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(rows[0].at(i), expected.at(i)) << "field " << i;
    EXPECT_EQ(rows[1].at(1), u"Leer"_s);
    EXPECT_TRUE(rows[1].at(3).isNull()); // a null field stays null

    // Deleting the first row leaves one, which gets the singular count text.
    table.Refresh();
    table.First();
    table.Delete();
    EXPECT_EQ(TTransferHelper(item, table, retry).WriteRecords(0), u"Ein Datensatz"_s);
}

TEST_F(TransferTest, SizeLimitStopsAfterTheRowThatCrossedIt)
{
    for (int i = 1; i <= 6; ++i) {
        table.Insert();
        // 290 characters of one letter per row, about 300 bytes once the stream's framing is
        // added.
        table.FieldByName(u"NOTE"_s).SetAsString(QString(290, QLatin1Char('a' + i)));
        table.Post();
    }
    TServiceStream item;
    item.Structure() = Structure({{u"NOTE"_s, ftMemo}});
    // About 300 bytes a row: the fourth row crosses 1 KB, stays in the data and is not counted.
    const QString text = TTransferHelper(item, table, retry).WriteRecords(1);
    EXPECT_TRUE(text.startsWith(u"3 Datensätze und mehr. Die Rückgabe wurde auf "_s)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(u" kb eingeschränkt."_s)) << text.toStdString();
    EXPECT_EQ(ReadRows(item).size(), 4u);
    // At 2 KB, six rows of about 300 bytes stay below 2048 bytes, so all six are counted and no
    // suffix is added.
    EXPECT_EQ(TTransferHelper(item, table, retry).WriteRecords(2), u"6 Datensätze"_s);
}

TEST_F(TransferTest, PagesAndGotosFollowTheCursor)
{
    for (int i = 1; i <= 25; ++i)
        AddRow(u"R"_s + QString::number(i));
    table.Refresh();
    // Cases run in order against one position and total, as a client's cursor does across
    // requests; every page has size 10 over 25 rows.
    const struct {
        int page;
        qint64 gotoId;
        int firstId, lastId;
        const char* position;
        const char* eof;
        const char* gotoPage; // nullptr: not set
        const char* gotoOffset;
        const char* gotoError;
    } cases[] = {
        {1, 0, 1, 10, "11", "0", nullptr, nullptr, nullptr},
        {3, 0, 21, 25, "25", "1", nullptr, nullptr, nullptr},
        {1, 17, 11, 20, "21", "0", "2", "6", nullptr},
        {2, 0, 11, 20, "21", "0", nullptr, nullptr, nullptr},
        {3, 0, 21, 25, "25", "1", nullptr, nullptr, nullptr},
        {1, 999, 1, 10, "11", "0", nullptr, nullptr, "999"},
        {1, 25, 21, 25, "25", "1", "3", "4", nullptr},
    };
    // Case two traced: from position 11, page 3 moves 10 rows to row 21, writes rows 21 to 25 and
    // reaches the end, so position goes from 26 back to 25 and EOF is 1. Case three: ID 17 has
    // offset 6 and page 2, so its page holds IDs 11 to 20 and leaves position 21.
    int position = 0;
    int total = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " goto " << c.gotoId);
        TServiceStream item;
        item.Structure() = Structure({{u"ID"_s, ftAutoInc}, {u"NAME"_s, ftString}});
        const QString text = TTransferHelper(item, table, retry).WritePage(10, c.gotoId, position, total, u"K1"_s, c.page);
        // The count text is always the total, whatever page is sent.
        EXPECT_EQ(text, u"25 Datensätze"_s);
        const std::vector<QVariantList> rows = ReadRows(item);
        ASSERT_EQ(rows.size(), size_t(c.lastId - c.firstId + 1));
        EXPECT_EQ(rows.front().at(0).toInt(), c.firstId);
        EXPECT_EQ(rows.back().at(0).toInt(), c.lastId);
        const TStringList& values = item.Values();
        EXPECT_EQ(values.Values(u"PageModePosition"_s), QString::fromLatin1(c.position));
        EXPECT_EQ(values.Values(u"EOF"_s), QString::fromLatin1(c.eof));
        EXPECT_EQ(values.Values(u"PageCount"_s), u"3"_s);
        EXPECT_EQ(values.Values(u"TotalRowsAffected"_s), u"25"_s);
        EXPECT_EQ(values.Values(u"PageModeUID"_s), u"K1"_s);
        EXPECT_EQ(values.Values(u"PageModeSize"_s), u"10"_s);
        // A null pointer gives an empty text, the expected value for page values the call did not
        // set.
        EXPECT_EQ(values.Values(u"PageGotoPageNum"_s), QString::fromLatin1(c.gotoPage));
        EXPECT_EQ(values.Values(u"PageGotoOffset"_s), QString::fromLatin1(c.gotoOffset));
        EXPECT_EQ(values.Values(u"PageGotoError"_s), QString::fromLatin1(c.gotoError));
    }
    TServiceStream item;
    // Page size 0 raises instead of dividing by zero.
    EXPECT_THROW(TTransferHelper(item, table, retry).WritePage(0, 0, position, total, u"K1"_s, 1), EADSDatabaseError);
}

TEST_F(TransferTest, WriteOperationsWorkOnTheStoredValue)
{
    const qint64 id = AddRow(u"A"_s);
    // Each case first resets QTY, PRICE and AMOUNT to 10. Divide by 4 gives 2 for the integer
    // field, which truncates, and 2.5 for the float and currency fields; divide by 0 gives 0
    // everywhere, and skip leaves 10.
    const struct {
        quint8 operation;
        qint64 sent;
        qint64 qty;
        double amount; // also the float field's result
    } cases[] = {
        {kSkip, 4, 10, 10}, {kSet, 4, 4, 4},       {kAdd, 4, 14, 14},  {kSubtract, 4, 6, 6},
        {kMultiply, 4, 40, 40}, {kDivide, 4, 2, 2.5}, {kDivide, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "operation " << int(c.operation) << " value " << c.sent);
        table.Refresh();
        ASSERT_TRUE(table.Locate(u"ID"_s, id));
        table.Edit();
        table.FieldByName(u"QTY"_s).SetAsInteger(10);
        table.FieldByName(u"PRICE"_s).SetAsFloat(10);
        table.FieldByName(u"AMOUNT"_s).SetAsCurrency(10);
        table.Post();

        TServiceStream item;
        TStructList structure = Structure({{u"NAME"_s, ftString}, {u"QTY"_s, ftInteger}, {u"PRICE"_s, ftFloat},
                                           {u"AMOUNT"_s, ftCurrency}},
                                          c.operation);
        // The amount is sent scaled: 4 goes out as 40000.
        SetRows(item, structure, {{u"A"_s, c.sent, double(c.sent), qlonglong(c.sent * 10000)}});
        // The first entry NAME keys the row, and "A" exists, so the row is updated and nothing is
        // inserted.
        EXPECT_EQ(TTransferHelper(item, table, retry).ReadRecords(), 0);
        EXPECT_EQ(Stored(id, u"QTY"_s).toLongLong(), c.qty);
        EXPECT_DOUBLE_EQ(Stored(id, u"PRICE"_s).toDouble(), c.amount);
        EXPECT_DOUBLE_EQ(Stored(id, u"AMOUNT"_s).toDouble(), c.amount);
    }
}

TEST_F(TransferTest, AutoIncLinesInsertOrUpdateAndAnswerTheServerIds)
{
    const qint64 id = AddRow(u"Alt"_s, 5);
    table.Refresh();
    ASSERT_TRUE(table.Locate(u"ID"_s, id));
    table.Edit();
    // A stored date lets the later 0 date show that it empties the field.
    table.FieldByName(u"DAY"_s).SetAsDateTime(EncodeDate(2025, 1, 2));
    table.Post();

    TServiceStream item;
    // "7=-1" asks for a new row for client 7, and "8=id" updates the existing row for client 8. In
    // the second row the null QTY keeps 5 because the row is not keyed, while the date 0.0 empties
    // DAY.
    item.Values().SetValue(u"AutoIncList"_s, u"7=-1,8="_s + QString::number(id));
    // Without a key, an empty value leaves the field; a date of 0 empties it.
    SetRows(item, Structure({{u"ID"_s, ftAutoInc}, {u"NAME"_s, ftString}, {u"QTY"_s, ftInteger}, {u"DAY"_s, ftDateTime}}),
            {{QVariant(), u"Neu"_s, 3, QVariant()}, {id, u"Geändert"_s, QVariant(), 0.0}});
    EXPECT_EQ(TTransferHelper(item, table, retry).ReadRecords(), 1);
    // The new row takes the next auto-increment value after the only row.
    const qint64 newId = id + 1;
    // Answer lines follow the rows' order and give each client number its server ID.
    EXPECT_EQ(item.Values().Values(u"AutoIncList"_s), u"7="_s + QString::number(newId) + u",8="_s + QString::number(id));
    EXPECT_EQ(Names(), (QStringList{u"Geändert:5"_s, u"Neu:3"_s}));
    EXPECT_TRUE(Stored(id, u"DAY"_s).isNull());
}

TEST_F(TransferTest, KeyedRowsInsertByUidAndEmptyValuesClearFields)
{
    const qint64 id = AddRow(u"Alt"_s, 5, u"{A}"_s);
    TServiceStream item;
    // Keyed by __UID__: {A} exists and is edited, and its null QTY empties the field because the
    // row is keyed; {B} is missing and is inserted. The ID entry is never stored, but because it
    // has a field, each row gets an answer line with client 0.
    SetRows(item, Structure({{u"__UID__"_s, ftString}, {u"NAME"_s, ftString}, {u"QTY"_s, ftInteger}, {u"ID"_s, ftAutoInc}}),
            {{u"{A}"_s, u"Alt2"_s, QVariant(), QVariant()}, {u"{B}"_s, u"Neu"_s, 1, QVariant()}});
    EXPECT_EQ(TTransferHelper(item, table, retry).ReadRecords(), 1);
    EXPECT_EQ(Names(), (QStringList{u"Alt2:"_s, u"Neu:1"_s})); // the key's row: an empty value empties
    EXPECT_EQ(item.Values().Values(u"AutoIncList"_s), u"0="_s + QString::number(id) + u",0="_s + QString::number(id + 1));
}

// Bad rows anywhere in a call store nothing: the good rows before them neither.
TEST_F(TransferTest, BadInputRaisesAndStoresNothing)
{
    AddRow(u"Alt"_s, 5, u"{A}"_s);
    const TStructList byUid = Structure({{u"__UID__"_s, ftString}, {u"NAME"_s, ftString}, {u"QTY"_s, ftInteger}});
    const TStructList byName = Structure({{u"NAME"_s, ftString}, {u"QTY"_s, ftInteger}});
    const TStructList byId = Structure({{u"ID"_s, ftAutoInc}, {u"NAME"_s, ftString}, {u"QTY"_s, ftInteger}});
    const struct {
        const char* what;
        TStructList structure;
        QList<QVariantList> rows;
        QString autoIncList;
        QString error; // empty: a read error of the stream
        bool truncate = false;
    } cases[] = {
        {"empty key", byUid, {{u"{B}"_s, u"Neu"_s, 1}, {QVariant(), u"X"_s, 2}}, {}, u"Missing Unique-Field first."_s},
        {"key not there", byName, {{u"Alt"_s, QVariant(), 9}, {u"Fremd"_s, QVariant(), 2}}, {},
         u"Missing __UID__  first."_s},
        {"no key field", Structure({{u"NOPE"_s, ftString}}), {{u"x"_s}}, {}, u"Missing Unique-Field first."_s},
        {"server id not there", byId, {{QVariant(), u"Neu"_s, 1}, {QVariant(), u"X"_s, 2}}, u"1=-1,2=4711"_s,
         u"Datensatz nicht gefunden."_s},
        {"value no number", Structure({{u"__UID__"_s, ftString}, {u"QTY"_s, ftString}}),
         {{u"{B}"_s, u"7"_s}, {u"{A}"_s, u"sieben"_s}}, {}, u"Kein gültiger Wert für QTY: sieben"_s},
        {"sum too large", Structure({{u"__UID__"_s, ftString}, {u"QTY"_s, ftLargeint}}, kAdd),
         {{u"{B}"_s, qlonglong(1)}, {u"{A}"_s, std::numeric_limits<qlonglong>::max()}}, {}, u"Zahlenüberlauf in QTY"_s},
        {"broken stream", byUid, {{u"{B}"_s, u"Neu"_s, 1}, {u"{C}"_s, u"Neu"_s, 1}}, {}, {}, true},
    };
    // Where a good row comes before the bad one, the checking pass raises before the good row is
    // written, so the table still holds only Alt:5. Cases traced: Fremd is not found and NAME is
    // not __UID__; ID 4711 does not exist; 5 plus the largest value overflows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TServiceStream item;
        SetRows(item, c.structure, c.rows);
        // Cutting the last 3 bytes breaks the stream, which raises a read error, not an engine
        // error.
        if (c.truncate)
            item.GetPart(TServiceStream::DataPart).chop(3);
        if (!c.autoIncList.isEmpty())
            item.Values().SetValue(u"AutoIncList"_s, c.autoIncList);
        try {
            TTransferHelper(item, table, retry).ReadRecords();
            ADD_FAILURE() << "no error";
        } catch (const EADSDatabaseError& error) {
            EXPECT_EQ(error.Message(), c.error);
        } catch (const EReadError&) {
            EXPECT_TRUE(c.error.isEmpty());
        }
        // Browse state shows that no edit or insert was left open.
        EXPECT_EQ(table.State(), TAdsDataSet::TState::Browse);
        EXPECT_EQ(Names(), (QStringList{u"Alt:5"_s}));
    }
}

TEST_F(TransferTest, LockedRowsAreTriedAgainUntilTheTriesAreUsedUp)
{
    const qint64 id = AddRow(u"Alt"_s, 5, u"{A}"_s);
    TAdsConnection other;
    other.SetConnectPath(dir.path());
    TAdsTable locker(&other);
    locker.SetTableName(u"Kunden"_s);
    locker.Open();
    ASSERT_TRUE(locker.Locate(u"ID"_s, id));
    // A second connection locks the row, so the helper's edit of it keeps failing.
    locker.LockRecord();

    const TStructList structure = Structure({{u"__UID__"_s, ftString}, {u"QTY"_s, ftInteger}});
    {
        TServiceStream item;
        SetRows(item, structure, {{u"{A}"_s, 6}});
        // All three attempts fail: two pauses, an engine error, and QTY unchanged.
        EXPECT_THROW(TTransferHelper(item, table, retry).ReadRecords(), EADSDatabaseError);
        EXPECT_EQ(pauses, retry.attempts - 1);
        EXPECT_EQ(Stored(id, u"QTY"_s).toLongLong(), 5);
    }
    // The other user lets go while the transfer waits: the next try stores the row.
    pauses = 0;
    TRetryPolicy releasing = retry;
    // The policy's delay of 100 ms reaches each pause; the lock is released at the second pause,
    // so the third attempt stores the row.
    releasing.sleep = [&](std::chrono::milliseconds milliseconds) {
        EXPECT_EQ(milliseconds.count(), 100);
        if (++pauses == 2)
            locker.UnlockRecord();
    };
    TServiceStream item;
    SetRows(item, structure, {{u"{A}"_s, 7}});
    // The row is found by its UID and updated, so nothing is inserted.
    EXPECT_EQ(TTransferHelper(item, table, releasing).ReadRecords(), 0);
    EXPECT_EQ(pauses, 2);
    EXPECT_EQ(Stored(id, u"QTY"_s).toLongLong(), 7);
}

} // namespace
} // namespace qn
