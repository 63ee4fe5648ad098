/*
 * Checks that TRecordRowWriter, driven through TTransferHelper, writes the same bytes as writing
 * each value through StreamValue and WriteFieldValue. The fixture builds table Werte in a
 * temporary directory from seven varied rows inserted 20 times each, then overwrites S, W and M in
 * some rows with raw bytes. RowThroughFields builds the expected bytes of each row.
 * FirstDifference compares the written data part with them and reports the first row and bytes
 * that differ.
 */
#include "datagate/services/recordrowwriter.h"

#include "datagate/engine/adsconnection.h"
#include "datagate/engine/adsquery.h"
#include "datagate/engine/adstable.h"
#include "datagate/services/transferhelper.h"
#include "wire/recordstream.h"
#include "wire/servicestream.h"
#include "wire/xwriter.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qn {
namespace {

// Every field asked for as every entry type (and one the data set lacks), so that each kind
// of stored value meets each conversion.
TStructList EveryFieldAsEveryType(const TAdsDataSet& dataSet)
{
    // Nineteen entry types per field, so each stored kind meets each StreamValue branch.
    const TFieldType types[] = {ftString,   ftWideString, ftFixedChar, ftMemo,  ftSmallint, ftInteger,
                                ftWord,     ftAutoInc,    ftLargeint,  ftBoolean, ftFloat,  ftCurrency,
                                ftBCD,      ftDate,       ftTime,      ftDateTime, ftBlob,  ftBytes, ftGraphic};
    TStructList structure;
    for (int f = 0; f < dataSet.FieldCount(); ++f) {
        for (const TFieldType type : types)
            structure << TStruct{dataSet.Fields(f).FieldName(), type, 1, 0, 0};
    }
    // FEHLT matches no field and tests the null path.
    structure << TStruct{u"FEHLT"_s, ftString, 1, 0, 0};
    return structure;
}

// The current row written value by value through the data set's fields.
QByteArray RowThroughFields(const TAdsDataSet& dataSet, const TStructList& structure)
{
    // This is the fallback path of Write for every entry, so any bytes that differ come from
    // writing a stored value directly.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TXWriter writer(&buffer);
    writer.WriteListBegin();
    writer.WriteInteger(usUnmodified);
    for (const TStruct& entry : structure) {
        const TAdsField* field = dataSet.FindField(entry.Name);
        const auto type = static_cast<TFieldType>(entry.FieldType);
        WriteFieldValue(writer, type, field ? StreamValue(*field, type) : QVariant());
    }
    writer.WriteListEnd();
    writer.FlushBuffer();
    return buffer.data();
}

QByteArray Part(const std::vector<QByteArray>& rows, size_t first, size_t count)
{
    // The part is the five header bytes, then the rows, then a zero byte. Rows past the end are
    // skipped, so a short last page still compares.
    QByteArray part = "TPF0\x01";
    for (size_t i = first; i < first + count && i < rows.size(); ++i)
        part += rows[i];
    return part + '\0';
}

// Where two parts first differ: the row (by the expected rows' lengths) and the bytes there.
std::string FirstDifference(const QByteArray& actual, const std::vector<QByteArray>& rows, size_t first, size_t count)
{
    const QByteArray expected = Part(rows, first, count);
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    // Equal parts give an empty string, which the tests expect.
    if (at == actual.size() && at == expected.size())
        return {};
    // end starts after the five header bytes and moves past each whole row that ends at or before
    // the differing byte. With 100-byte rows and at = 257 it stops at row 2, byte 52.
    qsizetype end = 5;
    size_t row = first;
    while (row < first + count && row < rows.size() && end + rows[row].size() <= at)
        end += rows[row++].size();
    return "row " + std::to_string(row) + " byte " + std::to_string(at - end) + ": "
        + actual.mid(at - 8, 24).toHex(' ').toStdString() + " instead of " + expected.mid(at - 8, 24).toHex(' ').toStdString();
}

class RecordRowWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // dir is declared before connection, so the connection is destroyed before the temporary
        // directory goes.
        connection.SetConnectPath(dir.path());
        connection.Connect();
        TAdsTable table(&connection);
        table.SetTableName(u"Werte"_s);
        table.FieldDefs() = {{u"ID"_s, TAdsFieldType::AutoInc, 0},    {u"S"_s, TAdsFieldType::String, 40},
                             {u"W"_s, TAdsFieldType::WideString, 20}, {u"M"_s, TAdsFieldType::Memo, 1},
                             {u"I"_s, TAdsFieldType::Integer, 0},     {u"L"_s, TAdsFieldType::Largeint, 0},
                             {u"B"_s, TAdsFieldType::Boolean, 0},     {u"F"_s, TAdsFieldType::Float, 0},
                             {u"C"_s, TAdsFieldType::Currency, 0},    {u"D"_s, TAdsFieldType::DateTime, 0},
                             {u"T"_s, TAdsFieldType::Time, 0},        {u"X"_s, TAdsFieldType::Blob, 0}};
        table.CreateTable();
        // Values as the engine stores them and as other writers may have left them: texts
        // in number columns, numbers in text and blob columns, malformed UTF-8, empty values.
        const QString longText = u"Grüße aus Köln, "_s.repeated(2000);
        // The explicit size keeps the embedded zero byte in the value.
        const QByteArray bytes("\x01\xFF\x00z", 4);
        // Each row gives values for the insert's eleven columns, S to X; ID is assigned by the
        // table.
        const QList<QVariantList> rows = {
            {u"Müller"_s, u"Zoë"_s, u"Zeile 1\r\nZeile 2"_s, 42, 9007199254740993LL, 1, 2.5, 19.99, 45730.5, 0.75, bytes},
            {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
             QVariant(), QVariant()},
            {u""_s, u""_s, u""_s, 0, -1, 0, 0.0, 0.0, 0.0, 0.0, QByteArray("")},
            {longText, u"Emoji 😀"_s, longText, -2147483648LL, 4294967296LL, 2, -1e300, 0.00005, 1.0, 0.999999,
             QByteArray(70000, 'b')},
            {u"x') OR 1=1"_s, u"€ ™ ‰"_s, u"O'Brien"_s, 7.6, 7.5, 0.4, 3, 12, 2, 3, u"plain text"_s},
            {u"abc"_s, 17, 2.25, u"zwölf"_s, u"12"_s, u"ja"_s, u"1,5"_s, u"x"_s, u"14.03.2025"_s, u"12:00"_s,
             u"Blöcke"_s},
            {QByteArray("raw\xFC"), QByteArray("raw"), QByteArray(""), QByteArray("1"), QByteArray("\x80"),
             QByteArray("\x01"), QByteArray("2.5"), QByteArray("7"), QByteArray("9"), QByteArray("0"), 99},
        };
        const QString insert = u"INSERT INTO Werte (S, W, M, I, L, B, F, C, D, T, X) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
        // Seven rows twenty times gives the 140 rows the tests count on.
        for (int copy = 0; copy < 20; ++copy) { // enough rows for several read-ahead blocks
            for (const QVariantList& row : rows)
                connection.Execute(insert, row);
        }
        // Only rows whose ID % 7 is 3 are changed: ids 3, 10, 17 and so on, one in each copy.
        connection.Execute(u"UPDATE Werte SET S = CAST(X'41C3' AS TEXT), W = CAST(X'EFBBBF4142' AS TEXT), "
                           "M = CAST(X'EDA080' AS TEXT) WHERE ID % 7 = 3"_s);
    }

    // Each row of a fresh data set written through its fields, in data set order.
    std::vector<QByteArray> RowsThroughFields(TAdsDataSet& dataSet, const TStructList& structure)
    {
        std::vector<QByteArray> rows;
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
            rows.push_back(RowThroughFields(dataSet, structure));
        return rows;
    }

    QTemporaryDir dir;
    TAdsConnection connection;
};

TEST_F(RecordRowWriterTest, RecordsAreWhatTheFieldsWrite)
{
    TAdsTable table(&connection);
    table.SetTableName(u"Werte"_s);
    table.Open();
    TAdsQuery query(&connection);
    // The query adds computed columns and descending order, so stored values of expressions are
    // checked as well as table columns.
    query.SetSQL(u"SELECT S, I, F * 2 AS F2, X, D, S || I AS SI, ID FROM Werte ORDER BY ID DESC"_s);
    query.Open();
    for (TAdsDataSet* dataSet : {static_cast<TAdsDataSet*>(&table), static_cast<TAdsDataSet*>(&query)}) {
        TServiceStream item;
        item.Structure() = EveryFieldAsEveryType(*dataSet);
        const std::vector<QByteArray> rows = RowsThroughFields(*dataSet, item.Structure());
        // Both data sets hold all 140 rows; the query's reference is in ID DESC order.
        ASSERT_EQ(rows.size(), 140u);
        TTransferHelper(item, *dataSet).WriteRecords(0);
        EXPECT_EQ(FirstDifference(item.GetPart(TServiceStream::DataPart), rows, 0, rows.size()), "");
    }
}

// Pages read forward (the table reads rows ahead), backward and by goto (rows read one by
// one) write the rows their fields hold, whether they ask for every field or a few (the rows
// are read with those alone); afterwards every field of the row reached holds its value.
TEST_F(RecordRowWriterTest, PagesInAnyOrderAreWhatTheFieldsWrite)
{
    TAdsTable reference(&connection);
    reference.SetTableName(u"Werte"_s);
    reference.Open();
    const TStructList every = EveryFieldAsEveryType(reference);
    TStructList few;
    for (const TStruct& entry : every) {
        if (entry.Name == u"D" || entry.Name == u"M" || entry.Name == u"X" || entry.Name == u"FEHLT")
            few << entry;
    }
    const std::vector<QByteArray> everyRow = RowsThroughFields(reference, every);
    const std::vector<QByteArray> fewRow = RowsThroughFields(reference, few);

    TAdsTable table(&connection);
    table.SetTableName(u"Werte"_s);
    table.Open();
    // position and total are passed to every WritePage, so each case starts where the one before
    // left them.
    int position = 0;
    int total = 0;
    const struct {
        int page;
        qint64 gotoId;
        size_t first;
        bool fewFields;
    } cases[] = {{1, 0, 0, true},    {2, 0, 30, false}, {3, 0, 60, true},   {5, 0, 120, false},
                 {2, 0, 30, true},   {1, 45, 30, true}, {4, 0, 90, false},  {4, 0, 90, true},
                 {5, 0, 120, true},  {1, 0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " goto " << c.gotoId << (c.fewFields ? " few" : ""));
        TServiceStream item;
        item.Structure() = c.fewFields ? few : every;
        TTransferHelper(item, table).WritePage(30, c.gotoId, position, total, u"K"_s, c.page);
        EXPECT_EQ(FirstDifference(item.GetPart(TServiceStream::DataPart), c.fewFields ? fewRow : everyRow, c.first, 30), "");
        // Even after a page with few fields, every field of the reached row must match its full
        // reference row, so fields skipped during the page are loaded again.
        if (!table.Eof()) {
            EXPECT_EQ(RowThroughFields(table, every), everyRow.at(size_t(table.RecNo() - 1)));
        }
    }
}

} // namespace
} // namespace qn
