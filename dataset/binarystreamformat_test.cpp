/*
 * Tests the binary stream format through whole save and load cycles on in-memory buffers.
 * OpenTable builds tables on kFields. Save writes into a buffer that already holds stale bytes,
 * and Load reads from a copy of the bytes. The cases cover value kinds, which row states get
 * written, appending and errors on bad or cut streams, and pages that TPagedDataProvider merges
 * into their positions. TPagedTable gets the paged provider through its CreateProvider override.
 */
#include "dataset/binarystreamformat.h"

#include "wire/filererror.h"
#include "wire/recordrows.h"
#include "wire/recordstream.h"
#include "dataset/pageddataprovider.h"
#include "dataset/virtualdataset.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace qn;

namespace {

// Seven fields of different kinds. PageBytes and the other two-value AppendRecord calls fill only
// ID and NAME, so the other fields stay null in those rows.
const QList<TFieldDef> kFields = {
    { QStringLiteral("ID"), ftAutoInc, 0 },
    { QStringLiteral("NAME"), ftString, 40 },
    { QStringLiteral("PRICE"), ftCurrency, 0 },
    { QStringLiteral("AT"), ftDateTime, 0 },
    { QStringLiteral("DONE"), ftBoolean, 0 },
    { QStringLiteral("NOTE"), ftMemo, 1 },
    { QStringLiteral("DATA"), ftBlob, 1 },
};

std::unique_ptr<TVirtualDataset> OpenTable()
{
    auto table = std::make_unique<TVirtualDataset>();
    table->SetFieldDefs(kFields);
    table->Open();
    return table;
}

QByteArray Save(TVirtualDataset& table)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // A save must replace these bytes, because BeforeSave empties the buffer first, so the
    // returned data holds only the save.
    buffer.write("old bytes that a save replaces");
    table.SaveToStream(&buffer);
    return buffer.data();
}

void Load(TVirtualDataset& table, const QByteArray& bytes)
{
    // QBuffer takes a pointer to a non-const array, so the const argument is copied first.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    table.LoadFromStream(&buffer);
}

QStringList Column(TVirtualDataset& table, const char* field)
{
    QStringList values;
    // The loop leaves the cursor past the last row, so checks on RecNo must come before Column.
    for (table.First(); !table.Eof(); table.Next())
        values << table.FieldByName(QString::fromLatin1(field)).AsString();
    return values;
}

// A page of rows as the server sends it: ids from first, names "R<id>".
QByteArray PageBytes(int first, int count)
{
    auto page = OpenTable();
    for (int id = first; id < first + count; ++id)
        page->AppendRecord({ id, QStringLiteral("R%1").arg(id) });
    // Appended rows count as inserted, so Save writes them all; for example, PageBytes(21, 5)
    // gives ids 21 to 25.
    return Save(*page);
}

// A virtual dataset whose rows arrive in pages.
class TPagedTable : public TVirtualDataset {
public:
    // A reference dynamic_cast throws std::bad_cast if the provider is not paged.
    TPagedDataProvider& Paged() { return dynamic_cast<TPagedDataProvider&>(Provider()); }

protected:
    // The data set's provider comes from this override, which is what makes the cast in Paged()
    // valid.
    std::unique_ptr<TCustomDataProvider> CreateProvider() override { return std::make_unique<TPagedDataProvider>(*this); }
};

TEST(BinaryStreamFormat, RoundTripOfEveryKind)
{
    auto table = OpenTable();
    table->FieldByName(QStringLiteral("ID")).ReadOnly = true;
    table->Append();
    table->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Müller & Söhne"));
    table->FieldByName(QStringLiteral("PRICE")).SetAsFloat(12.3456);
    table->FieldByName(QStringLiteral("AT")).SetAsDateTime(46000.5);
    table->FieldByName(QStringLiteral("DONE")).SetAsBoolean(true);
    table->FieldByName(QStringLiteral("NOTE")).SetAsString(QStringLiteral("Zeile 1\r\nZeile 2"));
    // The explicit length 3 is needed because the literal starts with a zero byte, which would
    // otherwise end it.
    table->FieldByName(QStringLiteral("DATA")).SetAsBytes(QByteArray("\x00\x01\xFF", 3));
    table->Post();
    table->Append();
    // NAME is declared with size 40, yet the check below expects all 300 characters back.
    table->FieldByName(QStringLiteral("NAME")).SetAsString(QString(300, u'x'));
    table->Post();

    auto copy = OpenTable();
    copy->FieldByName(QStringLiteral("ID")).ReadOnly = true;
    Load(*copy, Save(*table));
    ASSERT_EQ(copy->RecordCount(), 2);
    copy->First();
    for (const TFieldDef& def : kFields)
        EXPECT_EQ(copy->FieldByName(def.name).Value(), (table->First(), table->FieldByName(def.name).Value())) << def.name.toStdString();
    EXPECT_TRUE(copy->FieldByName(QStringLiteral("AT")).IsNull() == false);
    copy->Next();
    EXPECT_EQ(copy->FieldByName(QStringLiteral("NAME")).AsString().size(), 300);
    EXPECT_TRUE(copy->FieldByName(QStringLiteral("AT")).IsNull()) << "no date reads back as null";
    // A second save from the loaded copy must match the first, byte for byte.
    EXPECT_EQ(Save(*copy), Save(*table)) << "loaded rows count as inserted and are all written";
}

TEST(BinaryStreamFormat, LoadedRowsHoldWhatTheirFieldsStore)
{
    // Rows are kept as read when their values already have their fields' kinds; each field
    // must still show what storing the value read through the field gives.
    const QList<TFieldDef> fields = {
        { QStringLiteral("S"), ftString, 20 }, { QStringLiteral("W"), ftWideString, 20 },
        { QStringLiteral("F"), ftFixedChar, 20 }, { QStringLiteral("M"), ftMemo, 1 },
        { QStringLiteral("X"), ftBlob, 1 }, { QStringLiteral("I"), ftSmallint, 0 },
        { QStringLiteral("L"), ftLargeint, 0 }, { QStringLiteral("C"), ftBCD, 0 },
        { QStringLiteral("D"), ftDate, 0 }, { QStringLiteral("T"), ftTime, 0 }, { QStringLiteral("B"), ftBoolean, 0 },
    };
    TRecordRows written(fields);
    const QString empty = QStringLiteral("");
    // The first row holds empty and zero values, and the third row below holds only nulls, so
    // these edge values are checked against null.
    written.Append({ empty, empty, empty, empty, QByteArray(""), 0, 0, 0, 0.0, 0.0, false });
    written.Append({ QStringLiteral("ä"), QStringLiteral("Grüße"), QStringLiteral("x"), QStringLiteral("Zeile"),
        QByteArray("\x80", 1), -7, QVariant::fromValue<qlonglong>(1LL << 40), QVariant::fromValue<qlonglong>(125000), 46000.0, 0.25, true });
    written.Append(QVariantList(fields.size()));
    const QByteArray bytes = WriteRecordStream(fields, written);
    TRecordRows read(fields);
    ReadRecordStream(bytes, fields, read);

    // Appended to a table, and merged as a page into a table of paged rows.
    TVirtualDataset table;
    TPagedTable paged;
    // The same bytes go in twice: once appended to a plain table, once merged as a page.
    for (TVirtualDataset* target : { &table, static_cast<TVirtualDataset*>(&paged) }) {
        SCOPED_TRACE(target == &table ? "appended" : "paged");
        target->SetFieldDefs(fields);
        target->Open();
        if (target == &paged) {
            paged.Paged().SetRecordCount(3);
            // Page 1 of size 3 covers indices 0 to 2, which is the whole table of 3 rows.
            paged.Paged().SetPageRange(1, 3);
            paged.Paged().SetPagedLoad(true);
        }
        Load(*target, bytes);
        ASSERT_EQ(target->RecordCount(), 3);
        target->First();
        for (size_t r = 0; r < 3; ++r, target->Next()) {
            for (qsizetype f = 0; f < fields.size(); ++f) {
                // The expected value is what the field would store from the raw value in the first
                // version of each read record.
                const QVariant stored = TField::ToFieldValue(fields[f].type, read.Records()[r][0].values.at(f));
                const QVariant shown = target->Fields(int(f)).Value();
                EXPECT_EQ(shown.typeId(), stored.typeId()) << "row " << r << " field " << fields[f].name.toStdString();
                EXPECT_EQ(shown, stored) << "row " << r << " field " << fields[f].name.toStdString();
            }
        }
    }
}

TEST(BinaryStreamFormat, WritesOnlyInsertedAndModifiedRows)
{
    auto table = OpenTable();
    // An empty table still writes the six-byte header shown.
    EXPECT_EQ(Save(*table), QByteArray("TPF0\x01\x00", 6));

    auto paged = OpenTable();
    auto& provider = dynamic_cast<TCustomDataProvider&>(paged->Provider());
    // NewRecord leaves the row's state neither inserted nor modified, so TRowSource skips it and
    // only row 7 is written.
    provider.NewRecord(-1); // a row as a page merge leaves it: state 0
    paged->AppendRecord({ 7, QStringLiteral("R7") });
    paged->First();
    EXPECT_EQ(Save(*paged), PageBytes(7, 1));
    // Posting in edit mode marks the first row modified, so it is now written, ahead of row 7 in
    // row order.
    paged->Edit();
    paged->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("R1"));
    paged->FieldByName(QStringLiteral("ID")).SetAsInteger(1);
    paged->Post();
    auto expected = OpenTable();
    expected->AppendRecord({ 1, QStringLiteral("R1") });
    expected->AppendRecord({ 7, QStringLiteral("R7") });
    EXPECT_EQ(Save(*paged), Save(*expected));
}

TEST(BinaryStreamFormat, LoadingAppendsAndEndsOnTheFirstRow)
{
    struct TCase {
        const char* name;
        QByteArray bytes;
        QString error;
        const char* names;
    };
    const QByteArray two = PageBytes(1, 2);
    // Each failing case still must leave controls enabled and the cursor on row 1, which the
    // checks below assert.
    const TCase cases[] = {
        { "appends after the rows held", two, {}, "X,R1,R2" },
        { "empty stream loads nothing", QByteArray(), {}, "X" },
        { "signature only", QByteArray("TPF0"), QStringLiteral("SReadError"), "X" },
        { "wrong signature", QByteArray("TPF1\x01\x00", 6), QStringLiteral("TXReader.EReadError: SInvalidImage"), "X" },
        { "cut in the second row keeps the first", two.left(two.size() - 4), QStringLiteral("SReadError"), "X,R1" },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = OpenTable();
        table->AppendRecord({ 9, QStringLiteral("X") });
        table->Last();
        QString error;
        try {
            Load(*table, c.bytes);
        } catch (const EReadError& e) {
            error = e.message();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(table->ControlsDisabled());
        EXPECT_EQ(table->RecNo(), 1);
        EXPECT_EQ(Column(*table, "NAME").join(u','), QString::fromLatin1(c.names));
    }
}

TEST(BinaryStreamFormat, PagesLandAtTheirTruePositions)
{
    TPagedTable table;
    table.SetFieldDefs(kFields);
    table.Open();
    auto& provider = dynamic_cast<TPagedDataProvider&>(table.Provider());
    provider.SetRecordCount(25);
    provider.SetPagedLoad(true);

    // The first page to arrive is the last one (a goto to a row there).
    provider.SetPageRange(3, 10);
    // Page 3 of size 10 starts at index 20 and would end at 29, so it is clipped to index 24, the
    // last of 25 rows.
    EXPECT_EQ(provider.RangeLast(), 24);
    // Ids 21 to 25 land in indices 20 to 24.
    Load(table, PageBytes(21, 5));
    EXPECT_EQ(table.RecordCount(), 25);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(provider.HasRecordAt(i), i >= 20) << i;
    // Record number 23 is index 22, which holds id 23.
    table.SetRecNo(23);
    EXPECT_EQ(table.FieldByName(QStringLiteral("ID")).AsInteger(), 23);

    // Page 1 next; the row being edited there keeps its values.
    table.SetRecNo(1);
    // Index 1 holds a placeholder, and index 2 holds a pinned row whose NAME (field 1) is being
    // edited.
    std::shared_ptr<TRecordData> placeholder = provider.CreateRecordData(rmPlaceholder);
    provider.SetRecordAt(1, placeholder);
    auto pinned = std::static_pointer_cast<TPagedRecordData>(provider.CreateRecordData(rmPaged));
    pinned->Values.Set(1, QStringLiteral("bearbeitet"));
    pinned->Pinned = true;
    provider.SetRecordAt(2, pinned);
    // Page 1 of size 10 covers indices 0 to 9.
    provider.SetPageRange(1, 10);
    // A page cut short merges none of its rows.
    const QByteArray page1 = PageBytes(1, 10);
    // The cut page is read whole before merging, so the throw leaves the placeholder and every
    // slot untouched.
    EXPECT_THROW(Load(table, page1.left(page1.size() - 4)), EReadError);
    EXPECT_EQ(placeholder->Flag, rmPlaceholder);
    EXPECT_TRUE(placeholder->Values.at(1).isNull());
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(provider.HasRecordAt(i), i <= 2 || i >= 20) << i; // 0: the placeholder of the row shown
    Load(table, page1);
    EXPECT_EQ(table.RecordCount(), 25);
    // The same placeholder object now carries rmPaged, so the merge fills the held row in place
    // rather than replacing it.
    EXPECT_EQ(placeholder->Flag, rmPaged);
    // Index 1 receives id 2, whose name is R2.
    EXPECT_EQ(provider.GetRecordAt(1)->Values.at(1).toString(), QStringLiteral("R2"));
    // The pinned row keeps its edit, and the page's value for it is dropped.
    EXPECT_EQ(provider.GetRecordAt(2)->Values.at(1).toString(), QStringLiteral("bearbeitet"));
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(provider.HasRecordAt(i), i < 10 || i >= 20) << i;

    EXPECT_EQ(Save(table), QByteArray("TPF0\x01\x00", 6)) << "merged rows are not changes";
    EXPECT_EQ(provider.GetRecordAt(0)->State, rsCreated);
    // Lowering the count drops the rows beyond it.
    provider.SetRecordCount(5);
    EXPECT_EQ(table.RecordCount(), 5);
    // A count above kMaxRecordCount raises EListError.
    EXPECT_THROW(provider.SetRecordCount(TPagedDataProvider::kMaxRecordCount + 1), EListError);
}

} // namespace
