/*
 * Tests the base data set's rules through TVirtualDataset: which operations each state allows,
 * cursor edges, where inserts land, bookmarks, Locate options, blob streams, event order, control
 * notifications, calculated fields and row lifetime. Most tests build a fresh open table with
 * Table and read results through FieldByName. Errors are compared by their German message text.
 */
#include "dataset/dataset.h"

#include "dataset/memblobstream.h"
#include "dataset/virtualdataset.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace qn;

namespace {

// Four fields: ID as integer, NAME as string, NOTE as memo and DATA as blob.
QList<TFieldDef> Defs()
{
    return {
        { QStringLiteral("ID"), ftInteger, 0 },
        { QStringLiteral("NAME"), ftString, 20 },
        { QStringLiteral("NOTE"), ftMemo, 1 },
        { QStringLiteral("DATA"), ftBlob, 1 },
    };
}

// An open data set holding rows named by names, ids 1, 2, ...
std::unique_ptr<TVirtualDataset> Table(const QStringList& names)
{
    auto table = std::make_unique<TVirtualDataset>();
    // The definitions must be set before Open, because SetFieldDefs throws while the data set is
    // open.
    table->SetFieldDefs(Defs());
    table->Open();
    int id = 0;
    for (const QString& name : names)
        table->AppendRecord({ ++id, name });
    // The rows were appended, so First moves back to the first one before the table is returned.
    table->First();
    return table;
}

// Leaves the cursor at Eof on the last row. An empty name shows up as a null string.
QStringList Names(TVirtualDataset& table)
{
    QStringList names;
    for (table.First(); !table.Eof(); table.Next())
        names << table.FieldByName(QStringLiteral("NAME")).AsString();
    return names;
}

// Records what the controls hear.
struct TRecordingLink : TDataLink {
    std::vector<TDataEvent> events;
    void DataEvent(TDataEvent event, const TField*) override { events.push_back(event); }
};

// Returns an empty string both when nothing was thrown and for EAbort, whose message is empty.
QString ErrorOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const Exception& error) {
        return error.message();
    }
    return {};
}

// Each case gets a fresh three-row table whose ID field is read-only and labelled "Kennung", so
// the read-only message shows the label. A row count of -1 skips the count check, because
// RecordCount throws on a closed data set. "scroll posts a changed edit" keeps three rows because
// Next posts the edited name rather than adding a row.
TEST(DataSet, OperationsByState)
{
    const QString notEditing = QStringLiteral("Datenmenge weder im Editier- noch im Einfügemodus");
    const QString readOnly = QStringLiteral("Feld 'Kennung' kann nicht verändert werden");
    const QString closed = QStringLiteral("Operation bei geschlossener Datenmenge nicht möglich");
    const QString empty = QStringLiteral("Operation bei leerer Datenmenge nicht möglich");
    using TStep = std::function<void(TVirtualDataset&)>;
    const TStep none = [](TVirtualDataset&) {};
    const TStep close = [](TVirtualDataset& t) { t.Close(); };
    const TStep clear = [](TVirtualDataset& t) { t.ClearData(); };
    const TStep edit = [](TVirtualDataset& t) { t.Edit(); };
    const TStep insert = [](TVirtualDataset& t) { t.Insert(); };
    const TStep setName = [](TVirtualDataset& t) { t.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("neu")); };
    const TStep setId = [](TVirtualDataset& t) { t.FieldByName(QStringLiteral("ID")).SetAsInteger(9); };
    struct TCase {
        const char* name;
        TStep setup;
        TStep operation;
        QString error;
        TDataSetState after;
        int rows;
    };
    const TCase cases[] = {
        { "set field in browse", none, setName, notEditing, dsBrowse, 3 },
        { "set field in edit", edit, setName, {}, dsEdit, 3 },
        { "set field in insert", insert, setName, {}, dsInsert, 3 },
        { "set read-only field in edit", edit, setId, readOnly, dsEdit, 3 },
        { "fields go with a close", close, setName, QStringLiteral("Feld 'NAME' nicht gefunden"), dsInactive, -1 },
        { "edit while closed", close, edit, closed, dsInactive, -1 },
        { "delete on empty", clear, [](TVirtualDataset& t) { t.Delete(); }, empty, dsBrowse, 0 },
        { "edit on empty inserts", clear, edit, {}, dsInsert, 0 },
        { "post in browse does nothing", none, [](TVirtualDataset& t) { t.Post(); }, {}, dsBrowse, 3 },
        { "post insert", insert, [](TVirtualDataset& t) { t.Post(); }, {}, dsBrowse, 4 },
        { "cancel insert", insert, [](TVirtualDataset& t) { t.Cancel(); }, {}, dsBrowse, 3 },
        { "delete in insert cancels", insert, [](TVirtualDataset& t) { t.Delete(); }, {}, dsBrowse, 3 },
        { "delete in edit", edit, [](TVirtualDataset& t) { t.Delete(); }, {}, dsBrowse, 2 },
        { "scroll posts a changed edit", [&](TVirtualDataset& t) { edit(t); setName(t); }, [](TVirtualDataset& t) { t.Next(); }, {}, dsBrowse, 3 },
        { "read-only data set refuses edit", [](TVirtualDataset& t) { t.ReadOnly = true; }, edit,
            QStringLiteral("Schreibgeschützte Datenmenge kann nicht geändert werden"), dsBrowse, 3 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = Table({ QStringLiteral("Anna"), QStringLiteral("Bert"), QStringLiteral("Carl") });
        // Field properties can be set only after Open, since the fields exist only while the data
        // set is open.
        table->FieldByName(QStringLiteral("ID")).ReadOnly = true;
        table->FieldByName(QStringLiteral("ID")).DisplayLabel = QStringLiteral("Kennung");
        c.setup(*table);
        EXPECT_EQ(ErrorOf([&] { c.operation(*table); }), c.error);
        EXPECT_EQ(table->State(), c.after);
        if (c.rows >= 0) {
            EXPECT_EQ(table->RecordCount(), c.rows);
        }
    }
}

TEST(DataSet, PostedAndCancelledValues)
{
    auto table = Table({ QStringLiteral("Anna"), QStringLiteral("Bert") });
    // The lowercase name finds the field through the case folding in FindField.
    TField& name = table->FieldByName(QStringLiteral("name"));
    table->Edit();
    name.SetAsString(QStringLiteral("Anke"));
    table->Cancel();
    EXPECT_EQ(name.AsString(), QStringLiteral("Anna"));
    table->Edit();
    name.SetAsString(QString());
    EXPECT_TRUE(name.IsNull()) << "an empty text reads as null";
    table->Post();
    EXPECT_TRUE(name.IsNull());
    // A posted edit marks the provider's stored row as rsModified.
    EXPECT_EQ(table->Provider().GetRecordAt(0)->State, rsModified);
    EXPECT_EQ(Names(*table), (QStringList{ QString(), QStringLiteral("Bert") }));
}

TEST(DataSet, RequiredFieldAndUnknownType)
{
    // The failed Post leaves the data set in dsInsert, so the record is still being edited.
    auto table = Table({});
    table->FieldByName(QStringLiteral("NAME")).Required = true;
    table->Append();
    EXPECT_EQ(ErrorOf([&] { table->Post(); }), QStringLiteral("Feld 'NAME' muß einen Wert haben"));
    EXPECT_EQ(table->State(), dsInsert);

    TVirtualDataset bad;
    // ftCursor has no field type, so Open fails and the data set stays closed.
    bad.SetFieldDefs({ { QStringLiteral("C"), ftCursor, 0 } });
    EXPECT_EQ(ErrorOf([&] { bad.Open(); }), QStringLiteral("Typ für Feld 'C' ist unbekannt"));
    EXPECT_FALSE(bad.Active());
    EXPECT_EQ(ErrorOf([&] { table->SetRecordCount(5); }), QStringLiteral("TCustomPacketProvider can not SetRecordCount"));
}

TEST(DataSet, CursorEdges)
{
    auto empty = Table({});
    // An empty table has RecNo -1 and shows Bof, Eof and IsEmpty together.
    EXPECT_EQ(empty->RecNo(), -1);
    EXPECT_TRUE(empty->Bof() && empty->Eof() && empty->IsEmpty());

    auto table = Table({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });
    TCustomDataProvider& provider = table->Provider();
    TRecordBuffer buffer;
    // Reading backward from index 0 leaves the provider at -1, while reading forward from the last
    // row leaves it at 2.
    provider.SetCurrentIndex(0);
    EXPECT_EQ(provider.GetRecord(buffer, gmPrior), grBOF);
    EXPECT_EQ(provider.GetCurrentIndex(), -1);
    provider.SetCurrentIndex(2);
    EXPECT_EQ(provider.GetRecord(buffer, gmNext), grEOF);
    EXPECT_EQ(provider.GetCurrentIndex(), 2);

    table->Last();
    EXPECT_EQ(table->RecNo(), 3);
    // Record numbers 0 and 4 are outside 1 to 3, so the cursor stays on record 3.
    for (int recNo : { 0, 4 }) {
        table->SetRecNo(recNo);
        EXPECT_EQ(table->RecNo(), 3) << recNo;
    }
    table->SetRecNo(2);
    EXPECT_EQ(table->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("B"));
    // From B, one step back reaches A; the next step fails and Bof is set. From A, five steps
    // forward move only 2.
    EXPECT_EQ(table->MoveBy(-5), -1);
    EXPECT_TRUE(table->Bof());
    EXPECT_EQ(table->MoveBy(5), 2);
    EXPECT_TRUE(table->Eof());
}

TEST(DataSet, InsertPositions)
{
    struct TCase {
        const char* name;
        std::function<void(TVirtualDataset&)> place;
        const char* expected;
        int recNo;
    };
    // Insert goes in front of the shown row, so inserting on D (record 4) yields A,B,C,X,D. In the
    // last case Next stops on D, and Insert repositions the provider on D, which undoes
    // SetAfterLast, so X again lands before D.
    const TCase cases[] = {
        { "insert on row 3 lands at index 3", [](TVirtualDataset& t) { t.SetRecNo(4); t.Insert(); }, "A,B,C,X,D", 4 },
        { "insert on the first row", [](TVirtualDataset& t) { t.First(); t.Insert(); }, "X,A,B,C,D", 1 },
        { "append after the last row", [](TVirtualDataset& t) { t.Append(); }, "A,B,C,D,X", 5 },
        { "insert after the last row appends", [](TVirtualDataset& t) { t.Last(); t.Next(); t.Provider().SetAfterLast(); t.Insert(); }, "A,B,C,X,D", 4 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = Table({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D") });
        c.place(*table);
        table->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("X"));
        table->Post();
        EXPECT_EQ(table->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("X")) << "posted row is current";
        EXPECT_EQ(table->RecNo(), c.recNo);
        EXPECT_EQ(Names(*table).join(u','), QString::fromLatin1(c.expected));
    }
}

TEST(DataSet, BookmarksNameIndexes)
{
    auto table = Table({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });
    table->SetRecNo(2);
    const TBookmark onB = table->GetBookmark();
    table->Last();
    const TBookmark onC = table->GetBookmark();
    const struct {
        const TBookmark* a;
        const TBookmark* b;
        int expected;
    } comparisons[] = { { nullptr, nullptr, 0 }, { nullptr, &onB, -1 }, { &onB, nullptr, 1 }, { &onB, &onC, -1 }, { &onC, &onB, 1 }, { &onB, &onB, 0 } };
    for (const auto& c : comparisons)
        EXPECT_EQ(TDataSet::CompareBookmarks(c.a, c.b), c.expected);

    EXPECT_TRUE(table->BookmarkValid(onB));
    EXPECT_FALSE(table->BookmarkValid(TBookmark { 0, 3 }));
    table->GotoBookmark(onB);
    EXPECT_EQ(table->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("B"));

    // A row inserted in front shifts B; the bookmark still names index 1.
    table->First();
    table->Insert();
    table->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Z"));
    table->Post();
    // The Z inserted in front moves A to index 1, so the bookmark taken on B now shows A.
    table->GotoBookmark(onB);
    EXPECT_EQ(table->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("A"));
}

TEST(DataSet, LocateKeysAndOptions)
{
    auto table = Table({ QStringLiteral("Anna"), QStringLiteral("Bertram"), QStringLiteral("bert"), QStringLiteral("Carla") });
    struct TCase {
        QString fields;
        QVariant values;
        TLocateOptions options;
        QString found; // empty: not found, cursor stays on Carla
    };
    // Every case starts on Carla, so a miss is checked against the restored row. The Carla case
    // matches the current row without a scan. "BERT" without options fails on case; with
    // loCaseInsensitive it skips Bertram, since the full text differs, and finds bert. "Carlas"
    // fails because cutting the row text never lengthens it.
    const TCase cases[] = {
        { QStringLiteral("NAME"), QStringLiteral("Ber"), {}, {} },
        { QStringLiteral("NAME"), QStringLiteral("Ber"), loPartialKey, QStringLiteral("Bertram") },
        { QStringLiteral("NAME"), QStringLiteral("BERT"), {}, {} },
        { QStringLiteral("NAME"), QStringLiteral("BERT"), loCaseInsensitive, QStringLiteral("bert") },
        { QStringLiteral("NAME"), QStringLiteral("bertr"), loCaseInsensitive | loPartialKey, QStringLiteral("Bertram") },
        { QStringLiteral("NAME"), QStringLiteral("Carla"), {}, QStringLiteral("Carla") },
        { QStringLiteral("NAME"), QStringLiteral("Carlas"), loPartialKey, {} },
        { QStringLiteral("ID"), 3, {}, QStringLiteral("bert") },
        { QStringLiteral("ID"), QStringLiteral("2"), {}, QStringLiteral("Bertram") },
        { QStringLiteral("ID;NAME"), QVariantList { 1, QStringLiteral("Anna") }, {}, QStringLiteral("Anna") },
        { QStringLiteral("ID;NAME"), QVariantList { 2, QStringLiteral("Anna") }, {}, {} },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fields.toStdString() + " " + c.values.toString().toStdString());
        table->Last();
        EXPECT_EQ(table->Locate(c.fields, c.values, c.options), !c.found.isEmpty());
        EXPECT_EQ(table->FieldByName(QStringLiteral("NAME")).AsString(), c.found.isEmpty() ? QStringLiteral("Carla") : c.found);
    }
}

TEST(DataSet, BlobStreamReadsAndWrites)
{
    auto table = Table({ QStringLiteral("A") });
    TField& data = table->FieldByName(QStringLiteral("DATA"));
    TField& note = table->FieldByName(QStringLiteral("NOTE"));
    // Opening a write stream while browsing fails with the not-editing error.
    EXPECT_EQ(ErrorOf([&] { TMemBlobStream(data, QIODevice::WriteOnly); }), QStringLiteral("Datenmenge weder im Editier- noch im Einfügemodus"));

    table->Edit();
    {
        TMemBlobStream stream(data, QIODevice::ReadWrite);
        // "abcdef" becomes "abXYef" after the write at offset 2; reading from offset 4 gives "ef",
        // and truncating at 5 leaves "abXYe".
        EXPECT_EQ(stream.write("abcdef", 6), 6);
        stream.seek(2);
        stream.write("XY", 2);
        stream.seek(4);
        EXPECT_EQ(stream.readAll(), QByteArray("ef"));
        stream.seek(5);
        stream.Truncate();
        EXPECT_EQ(stream.size(), 5);
    }
    {
        TMemBlobStream stream(note, QIODevice::WriteOnly);
        // The memo's bytes read back as the text and as the same bytes through a read stream.
        stream.write("Gr\xFC\xDF" "e");
    }
    table->Post();
    EXPECT_EQ(data.AsBytes(), QByteArray("abXYe"));
    EXPECT_EQ(note.AsString(), QStringLiteral("Grüße"));
    EXPECT_EQ(TMemBlobStream(note, QIODevice::ReadOnly).readAll(), QByteArray("Gr\xFC\xDF" "e"));

    table->Edit();
    {
        // A write-only stream empties the blob as it opens; Cancel then brings back the posted
        // value.
        TMemBlobStream stream(data, QIODevice::WriteOnly); // empties at once
    }
    EXPECT_TRUE(data.IsNull());
    table->Cancel();
    EXPECT_EQ(data.AsBytes(), QByteArray("abXYe"));

    data.ReadOnly = true;
    table->Edit();
    EXPECT_EQ(ErrorOf([&] { TMemBlobStream(data, QIODevice::ReadWrite); }), QStringLiteral("Feld 'DATA' kann nicht verändert werden"));
    // While loading, a read-only blob field accepts a write.
    table->SetLoading(true);
    EXPECT_EQ(ErrorOf([&] { TMemBlobStream(data, QIODevice::ReadWrite).write("z"); }), QString());
    table->SetLoading(false);
}

TEST(DataSet, EventsAndControlNotifications)
{
    auto table = Table({ QStringLiteral("A"), QStringLiteral("B") });
    QStringList log;
    auto note = [&log](const char* name) { return [&log, name](TDataSet&) { log << QString::fromLatin1(name); }; };
    table->BeforeInsert = note("BeforeInsert");
    table->AfterInsert = note("AfterInsert");
    table->OnNewRecord = [&log](TDataSet& t) { log << QStringLiteral("OnNewRecord"); t.FieldByName(QStringLiteral("ID")).SetAsInteger(7); };
    table->BeforePost = note("BeforePost");
    table->AfterPost = note("AfterPost");
    table->BeforeScroll = note("BeforeScroll");
    table->AfterScroll = note("AfterScroll");
    table->Append();
    table->Post();
    // BeforeInsert precedes BeforeScroll, and OnNewRecord runs before AfterInsert; the ID it sets
    // survives the post.
    EXPECT_EQ(log, (QStringList { QStringLiteral("BeforeInsert"), QStringLiteral("BeforeScroll"), QStringLiteral("OnNewRecord"),
        QStringLiteral("AfterInsert"), QStringLiteral("AfterScroll"), QStringLiteral("BeforePost"), QStringLiteral("AfterPost") }));
    EXPECT_EQ(table->FieldByName(QStringLiteral("ID")).AsInteger(), 7);

    TRecordingLink link;
    table->AddDataLink(&link);
    table->DisableControls();
    table->DisableControls();
    // First and Next both send events while controls are disabled twice. The state never leaves
    // browse, so the final release sends one deDataSetChange.
    table->First();
    table->Next();
    table->EnableControls();
    EXPECT_TRUE(link.events.empty()) << "still disabled once";
    table->EnableControls();
    EXPECT_EQ(link.events, std::vector<TDataEvent> { deDataSetChange });
    link.events.clear();
    table->Edit();
    table->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("b"));
    // Edit sends deUpdateState from the state change and then deRecordChange; the name write adds
    // deFieldChange.
    EXPECT_EQ(link.events, (std::vector<TDataEvent> { deUpdateState, deRecordChange, deFieldChange }));
    table->RemoveDataLink(&link);
}

TEST(DataSet, CalculatedFields)
{
    TVirtualDataset table;
    table.SetFieldDefs(Defs());
    table.AddCalculatedField({ QStringLiteral("LABEL"), ftString, 30 });
    table.OnCalcFields = [](TDataSet& t) {
        t.FieldByName(QStringLiteral("LABEL")).SetAsString(t.FieldByName(QStringLiteral("NAME")).AsString() + QStringLiteral("!"));
    };
    table.Open();
    table.AppendRecord({ 1, QStringLiteral("A") });
    table.First();
    // LABEL is filled by OnCalcFields when First reads the row. A direct write fails because
    // browse is not a writable state.
    EXPECT_EQ(table.FieldByName(QStringLiteral("LABEL")).AsString(), QStringLiteral("A!"));
    EXPECT_EQ(ErrorOf([&] { table.FieldByName(QStringLiteral("LABEL")).SetAsString(QStringLiteral("x")); }),
        QStringLiteral("Datenmenge weder im Editier- noch im Einfügemodus"));
}

TEST(DataSet, RowsHaveUniqueIdsAndOutliveTheirProvider)
{
    auto table = Table({});
    std::set<qint32> ids;
    for (int i = 0; i < 50000; ++i)
        table->AppendRecord({ i });
    for (int i = 0; i < table->RecordCount(); ++i)
        ids.insert(table->RowAt(i)->RecordId());
    EXPECT_EQ(ids.size(), 50000u);

    // The shared pointer keeps row 10 alive after ClearData. Its owner is then nullptr, but its
    // values stay, and ID 10 matches because ids ran from 0.
    const std::shared_ptr<TRecordData> pinned = table->RowAt(10);
    EXPECT_EQ(pinned->Owner(), &table->Provider());
    table->ClearData();
    EXPECT_EQ(table->RecordCount(), 0);
    EXPECT_EQ(pinned->Owner(), nullptr);
    EXPECT_EQ(pinned->Values.at(0).toInt(), 10);
    // On an empty provider index 0 is out of range, and the message names the index.
    EXPECT_EQ(ErrorOf([&] { table->Provider().GetRecordAt(0); }), QStringLiteral("Der Index der Liste überschreitet das Maximum (0)"));
}

} // namespace
