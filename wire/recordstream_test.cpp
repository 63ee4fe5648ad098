/*
 * Tests the record stream against fixtures written by the class library, and round-trips rows
 * built in memory through WriteRecordStream and ReadRecordStream. RowsFromDump turns the fixture
 * dump, one line per value, into TRecordRows, and ToDump renders values in the same text so that
 * expected and read values compare as strings. Further cases check exact bytes of single entries,
 * sharing of repeated texts, the reservation estimate, the in-memory table's version rules and
 * refused input. TXReader cases cover streams without a size, texts across its buffer edge,
 * skipping and nesting. Field structure lines are written and read back.
 */
#include "wire/recordstream.h"

#include "foundation/text/win1252.h"
#include "tests/support/oraclefixture.h"
#include "wire/fieldstructure.h"
#include "wire/filererror.h"
#include "wire/recordrows.h"
#include "wire/xreader.h"
#include "wire/xwriter.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

using namespace qn;

namespace {

// The layout of the fixtures written by tests/oracle/recordstream/writefixtures.pas.
const QList<TFieldDef> kFixtureFields = {
    { QStringLiteral("I"), ftInteger, 0 },
    { QStringLiteral("L"), ftLargeint, 0 },
    { QStringLiteral("S"), ftString, 255 },
    { QStringLiteral("M"), ftMemo, 1 },
    { QStringLiteral("F"), ftFloat, 0 },
    { QStringLiteral("C"), ftCurrency, 0 },
    { QStringLiteral("D"), ftDateTime, 0 },
    { QStringLiteral("T"), ftTime, 0 },
    { QStringLiteral("B"), ftBoolean, 0 },
    { QStringLiteral("X"), ftBlob, 1 },
    { QStringLiteral("W"), ftWideString, 50 },
};

// A missing fixture is recorded as a failure, but the test goes on with whatever readAll yields
// from the unopened file, so its later comparisons fail too.
QByteArray OracleFile(const char* name)
{
    QFile file(test::oraclePath(QStringLiteral("recordstream/") + QString::fromUtf8(name)));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return file.readAll();
}

// A fresh TRecordRows per call, so DeletedCount and AutoIncCounter reflect only these bytes; a
// read error propagates to the test.
TRecordRows Read(const QByteArray& bytes, const QList<TFieldDef>& fields = kFixtureFields)
{
    TRecordRows rows(fields);
    ReadRecordStream(bytes, fields, rows);
    return rows;
}

// Rewind is needed because NextRecord leaves the cursor at the end: writing the same rows twice
// without it would give an empty record list the second time.
QByteArray Write(TRecordRows& rows)
{
    rows.Rewind();
    return WriteRecordStream(rows.Fields(), rows);
}

// One line of the class library's reading ("<record>.<group>.<field>=<value>") to a value
// of our record model, and back.
QVariant FromDump(TFieldType type, const QByteArray& text)
{
    // The dump spells null as a word; every other value is parsed by the field's type.
    if (text == "null")
        return {};
    switch (type) {
    case ftInteger:
        return text.toInt();
    case ftLargeint:
    case ftCurrency:
        return text.toLongLong();
    case ftBoolean:
        return text == "1";
    case ftFloat:
    case ftDateTime:
    case ftTime: {
        // Floats, date-times and times come as the hex of the double's 64 bits, so the comparison
        // is exact to the bit; memcpy moves the bits into the double without any numeric
        // conversion.
        const quint64 bits = text.toULongLong(nullptr, 16);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    case ftBlob:
        // Blobs are dumped as hex of UTF-8 text; encoding it to Windows-1252 gives the ANSI bytes
        // the record model keeps for binary fields.
        return Win1252::encode(QString::fromUtf8(QByteArray::fromHex(text)));
    default:
        // Strings, memos and wide strings are hex of UTF-8 and become QString.
        return QString::fromUtf8(QByteArray::fromHex(text));
    }
}

QByteArray ToDump(TFieldType type, const QVariant& value)
{
    // Must render each type exactly as the dump does, so that a value read from the stream and one
    // taken from the dump compare as equal strings.
    if (!value.isValid())
        return "null";
    switch (type) {
    case ftBoolean:
        return value.toBool() ? "1" : "0";
    case ftFloat:
    case ftDateTime:
    case ftTime: {
        const double number = value.toDouble();
        quint64 bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        // Upper case and zero-padded to 16 digits like the dump, e.g. 1.0 gives 3FF0000000000000.
        return QByteArray::number(bits, 16).toUpper().rightJustified(16, '0');
    }
    case ftBlob:
        // The inverse of FromDump's blob case: the ANSI bytes are decoded and re-encoded as UTF-8
        // hex.
        return Win1252::decode(value.toByteArray()).toUtf8().toHex().toUpper();
    case ftString:
    case ftMemo:
    case ftWideString:
        return value.toString().toUtf8().toHex().toUpper();
    default:
        // Integer, largeint and currency print in decimal; currency stays in its fixed-point units
        // (amount times 10000), as FromDump reads it.
        return QByteArray::number(value.toLongLong());
    }
}

// The class library's reading of written.bin as records of our model.
TRecordRows RowsFromDump(const QByteArray& dump)
{
    TRecordRows rows(kFixtureFields);
    for (const QByteArray& line : dump.split('\n')) {
        if (line.isEmpty())
            continue;
        // The key is the 1-based record number, the version group and either "state" or the field
        // letter; e.g. "2.1.S" addresses field S of the newest version of the second record.
        const QList<QByteArray> key = line.left(line.indexOf('=')).split('.');
        const QByteArray value = line.mid(line.indexOf('=') + 1);
        // Records and versions grow to whatever number a line names, so a record or version no
        // line mentions stays empty or unmodified.
        const size_t record = key[0].toUInt() - 1;
        const size_t group = key[1].toUInt() - 1;
        if (rows.Records().size() <= record)
            rows.Records().resize(record + 1);
        TRecordVersions& versions = rows.Records()[record];
        if (versions.size() <= group)
            versions.resize(group + 1);
        if (key[2] == "state") {
            versions[group].state = value.toInt();
            continue;
        }
        // The letter's place in this string is the field's index in kFixtureFields. Values are
        // appended, not placed, so a version's field lines must come in field order.
        const qsizetype field = QByteArray("ILSMFCDTBXW").indexOf(key[2].at(0));
        versions[group].values.append(FromDump(kFixtureFields[field].type, value));
    }
    return rows;
}

} // namespace

TEST(RecordStream, WritesWhatTheClassLibraryWritesForTheSameRows)
{
    TRecordRows rows = RowsFromDump(OracleFile("written.fpc.txt"));
    // The dump describes seven records, the same count RefusesBadInput relies on.
    ASSERT_EQ(rows.Records().size(), 7u);
    // Comparing hex strings makes a failure print the differing bytes.
    EXPECT_EQ(Write(rows).toHex().toStdString(), OracleFile("written.bin").toHex().toStdString());
}

TEST(RecordStream, ReadsWhatTheClassLibraryReads)
{
    const TRecordRows expected = RowsFromDump(OracleFile("written.fpc.txt"));
    const TRecordRows rows = Read(OracleFile("written.bin"));
    ASSERT_EQ(rows.Records().size(), expected.Records().size());
    // Compared version by version and field by field, so that a failure names the record and the
    // field.
    for (size_t r = 0; r < rows.Records().size(); ++r) {
        const TRecordVersions& got = rows.Records()[r];
        const TRecordVersions& want = expected.Records()[r];
        ASSERT_EQ(got.size(), want.size()) << "record " << r;
        for (size_t g = 0; g < got.size(); ++g) {
            EXPECT_EQ(got[g].state, want[g].state);
            for (qsizetype f = 0; f < kFixtureFields.size(); ++f) {
                const TFieldType type = kFixtureFields[f].type;
                // The dump holds what the class library reads back, so the only adjustment is the
                // reader's own null rule for date-times.
                QByteArray wanted = ToDump(type, want[g].values[f]);
                if (type == ftDateTime && wanted == "0000000000000000")
                    wanted = "null"; // a date of 0.0 reads as null
                EXPECT_EQ(ToDump(type, got[g].values[f]), wanted) << "record " << r << " field " << f;
            }
        }
    }
    // A time of 0.0 is midnight, not null.
    EXPECT_EQ(rows.Records()[0][0].values[7], QVariant(0.0));
}

TEST(RecordStream, AcceptsTheOtherFormsOfEachValue)
{
    // The fixture holds a record of two versions whose values take other wire forms than the
    // writer uses; each must still read as the model's value.
    const TRecordRows rows = Read(OracleFile("accepted.bin"));
    ASSERT_EQ(rows.Records().size(), 1u);
    const TRecordVersions& record = rows.Records()[0];
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0].state, usInserted);
    // Currency 30000 is 3.0 in fixed point (30000 / 10000); the date-time entry reads as null
    // while the time entry 0.0 stays a value.
    const QVariantList expected = {
        5,
        QVariant::fromValue<qlonglong>(5000000000LL),
        QStringLiteral("Wide ä"),
        QStringLiteral("Grüße"),
        7.0,
        QVariant::fromValue<qlonglong>(30000),
        QVariant(),
        0.0,
        true,
        QByteArray("\xE4\x80"),
        QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80"),
    };
    EXPECT_EQ(record[0].values, expected);
    // Only the first field of the older version is checked.
    EXPECT_EQ(record[1].values[0], QVariant(20));
}

TEST(RecordStream, EdgeBytes)
{
    // Each case writes one record with one field and checks every byte, then reads the bytes back
    // and expects the original value.
    const QList<TFieldDef> text = { { QStringLiteral("S"), ftString, 0 } };
    const QList<TFieldDef> integer = { { QStringLiteral("I"), ftInteger, 0 } };
    struct Case {
        const char* name;
        QList<TFieldDef> fields;
        QVariant value;
        QByteArray entry; // the field entry after "TPF0", list, record list, state 0
    };
    const Case cases[] = {
        { "255 ASCII", text, QString(255, u'a'), "\x08\x06\xFF" + QByteArray(255, 'a') },
        { "256 ASCII", text, QString(256, u'a'), QByteArray("\x08\x0C\x00\x01\x00\x00", 6) + QByteArray(256, 'a') },
        { "umlaut", text, QStringLiteral("ä"), QByteArray("\x08\x14\x02\x00\x00\x00\xC3\xA4", 8) },
        { "surrogate pair", text, QString::fromUtf8("\xF0\x9F\x98\x80"),
            QByteArray("\x08\x14\x06\x00\x00\x00\xED\xA0\xBD\xED\xB8\x80", 12) },
        { "-128", integer, -128, "\x08\x02\x80" },
        { "127", integer, 127, "\x08\x02\x7F" },
        { "-129", integer, -129, "\x08\x03\x7F\xFF" },
        { "32767", integer, 32767, "\x08\x03\xFF\x7F" },
        { "-32769", integer, -32769, "\x08\x04\xFF\x7F\xFF\xFF" },
        { "null", integer, QVariant(), "\x09" },
    };
    for (const Case& c : cases) {
        TRecordRows rows(c.fields);
        rows.Append({ c.value });
        // All cases share the same leading and trailing bytes, so only the field entry differs
        // from case to case.
        const QByteArray expected = QByteArray("TPF0\x01\x01\x02\x00", 8) + c.entry + QByteArray("\x00\x00", 2);
        const QByteArray written = Write(rows);
        EXPECT_EQ(written.toHex().toStdString(), expected.toHex().toStdString()) << c.name;
        // The round trip must give the same QVariant back, including the invalid one of the null
        // case.
        EXPECT_EQ(Read(written, c.fields).Records()[0][0].values[0], c.value) << c.name;
    }

    TRecordRows empty(text);
    // A source without records still writes the signature and an empty list.
    EXPECT_EQ(Write(empty), QByteArray("TPF0\x01\x00", 6));
    // Zero bytes hold no records: ReadRecordStream returns before it looks for a signature.
    EXPECT_TRUE(Read(QByteArray()).Records().empty());
}

TEST(RecordStream, ValuesRepeatedFromRowToRowReadBackAsWritten)
{
    // Equal values of consecutive rows are shared when read; each must still read as written,
    // whatever stands between them and whatever form it takes on the wire.
    const QList<TFieldDef> fields = { { QStringLiteral("S"), ftString, 0 }, { QStringLiteral("M"), ftMemo, 0 },
        { QStringLiteral("X"), ftBlob, 0 }, { QStringLiteral("W"), ftWideString, 0 } };
    const QString mid(5000, u'm'); // longer than what is kept for comparing
    const QString big(20000, u'b'); // longer than the read buffer
    const QByteArray bytes("\x80\x00\xFF", 3);
    // Rows alternate repeated and changed values, nulls, empty values and texts longer than those
    // kept for comparison, so a value shared from a row before must never leak into a row that
    // differs.
    const QList<QVariantList> table = {
        { QStringLiteral("Anruf"), mid, bytes, QStringLiteral("Grüße") },
        { QStringLiteral("Anruf"), mid, bytes, QStringLiteral("Grüße") },
        { QVariant(), big, QByteArray("Anruf"), QStringLiteral("Anruf") },
        { QStringLiteral("Anruf"), big, QByteArray("Anruf"), QVariant() },
        { QStringLiteral("Anrufe"), QString(), QByteArray(), QStringLiteral("Grüße") },
        { QStringLiteral("Anruf"), QString(), QByteArray(), QStringLiteral("Grüsse") },
    };
    TRecordRows rows(fields);
    for (const QVariantList& values : table)
        rows.Append(values);
    // The reader shares equal texts of consecutive rows; each row must still equal what was
    // appended.
    const TRecordRows loaded = Read(Write(rows), fields);
    ASSERT_EQ(loaded.Records().size(), table.size());
    for (qsizetype r = 0; r < table.size(); ++r)
        EXPECT_EQ(loaded.Records()[size_t(r)][0].values, table[r]) << "row " << r;

    // The same bytes under another tag are another value: UTF-8 "ä", then ANSI "Ã¤".
    const QByteArray twoForms = QByteArray("TPF0\x01\x01\x02\x00\x08\x14\x02\x00\x00\x00\xC3\xA4\x00"
                                           "\x01\x02\x00\x08\x06\x02\xC3\xA4\x00\x00", 27);
    // The reader compares the tag along with the bytes, so the second record is decoded anew
    // rather than sharing the first record's text.
    const QList<TFieldDef> text = { { QStringLiteral("S"), ftString, 0 } };
    const TRecordRows forms = Read(twoForms, text);
    ASSERT_EQ(forms.Records().size(), 2u);
    EXPECT_EQ(forms.Records()[0][0].values[0], QVariant(QStringLiteral("ä")));
    EXPECT_EQ(forms.Records()[1][0].values[0], QVariant(QStringLiteral("Ã¤")));
}

TEST(RecordStream, FieldsThatChangeEveryRowAndThenRepeatReadBackAsWritten)
{
    // A field that changes from row to row long enough is no longer compared with the row
    // before; values read afterwards, repeated or not, must still be the ones written.
    const QList<TFieldDef> fields = { { QStringLiteral("ID"), ftAutoInc, 0 }, { QStringLiteral("S"), ftString, 0 },
        { QStringLiteral("X"), ftBlob, 0 } };
    TRecordRows rows(fields);
    QList<QVariantList> table;
    // The first 100 texts all differ, well beyond the 32 changes after which a field is no longer
    // compared. Later ones repeat in runs of ten: rows 100 to 109 all hold "Anrufer 10". Blobs
    // differ for 50 rows and then stay "7".
    for (int i = 0; i < 200; ++i) {
        const QString text = i < 100 ? QStringLiteral("Anrufer %1").arg(i) : QStringLiteral("Anrufer %1").arg(i / 10);
        table.append({ i + 1, text, QByteArray::number(i < 50 ? i : 7) });
        rows.Append(table.back());
    }
    const TRecordRows loaded = Read(Write(rows), fields);
    ASSERT_EQ(loaded.Records().size(), size_t(table.size()));
    for (qsizetype r = 0; r < table.size(); ++r)
        EXPECT_EQ(loaded.Records()[size_t(r)][0].values, table[r]) << "row " << r;
    // The highest ID written is 200 (i + 1 for i = 199), and loading raises the counter to it.
    EXPECT_EQ(loaded.AutoIncCounter(), 200);
}

TEST(RecordStream, ReservesForAboutTheRecordsTheBytesHold)
{
    // Records each reservation estimate and counts records without keeping any values.
    struct TCountingSink : TRecordSink {
        void ReserveRecords(qsizetype estimate) override { estimates.push_back(estimate); }
        void AppendRecord(TRecordVersions&&) override { ++records; }
        std::vector<qsizetype> estimates;
        qsizetype records = 0;
    };
    const QList<TFieldDef> fields = { { QStringLiteral("S"), ftString, 0 } };
    TRecordRows rows(fields);
    // i % 10 makes every row's text the same length, so the first record's size is a fair sample
    // of the rest.
    for (int i = 0; i < 1000; ++i)
        rows.Append({ QStringLiteral("Zeile %1").arg(i % 10) });
    const QByteArray bytes = Write(rows);
    struct Case {
        const char* name;
        qsizetype recordSize;
        qsizetype low;
        qsizetype high;
    };
    // Without a record size from the sink the first record's size stands for the others.
    const Case cases[] = { { "from the first record", 0, 1000, 1030 }, { "from the sink's record size", 1, 10000, 20000 } };
    // With recordSize 0 the estimate is the remaining bytes over the first record's bytes, about
    // 1000, plus 1/50, so 1000 to 1030. With recordSize 1 it is about the stream's byte count plus
    // 1/50, which lands between 10000 and 20000.
    for (const Case& c : cases) {
        TCountingSink sink;
        ReadRecordStream(bytes, fields, sink, c.recordSize);
        // The sink must be asked to reserve exactly once, whichever way the estimate is made.
        ASSERT_EQ(sink.estimates.size(), 1u) << c.name;
        EXPECT_GE(sink.estimates[0], c.low) << c.name;
        EXPECT_LE(sink.estimates[0], c.high) << c.name;
        EXPECT_EQ(sink.records, 1000) << c.name;
    }
}

TEST(RecordStream, VersionRulesOfTheInMemoryTable)
{
    const QList<TFieldDef> fields = { { QStringLiteral("ID"), ftAutoInc, 0 } };
    TRecordRows rows(fields);
    rows.Append({ 5 }, usInserted);
    rows.Records().push_back({ { usDeleted, { 7 } }, { usInserted, { 7 } } }); // never left the table
    // A deletion whose oldest version is not an insertion is written, and loading counts it as
    // deleted.
    rows.Records().push_back({ { usDeleted, { 9 } }, { usUnmodified, { 9 } } });
    // Writing drops the deleted-and-inserted record, so two records come back: ID 5, and the
    // two-version record of ID 9.
    const TRecordRows loaded = Read(Write(rows), fields);
    ASSERT_EQ(loaded.Records().size(), 2u);
    EXPECT_EQ(loaded.Records()[1].size(), 2u);
    EXPECT_EQ(loaded.DeletedCount(), 1);
    // The counter is 9, not higher, and the skipped ID 7 has no effect since that record never
    // reaches the stream.
    EXPECT_EQ(loaded.AutoIncCounter(), 9);
}

TEST(RecordStream, RefusesBadInput)
{
    const QByteArray good = OracleFile("written.bin");
    // Every truncation fails cleanly, keeping only whole records.
    for (qsizetype length = 1; length < good.size(); ++length) {
        // Every prefix shorter than the whole stream must throw; the records appended before the
        // error stay, never more than the fixture's seven.
        TRecordRows rows(kFixtureFields);
        EXPECT_THROW(ReadRecordStream(good.left(length), kFixtureFields, rows), EReadError) << length;
        EXPECT_LE(rows.Records().size(), 7u);
    }

    const QByteArray head("TPF0\x01\x01\x02\x00\x08", 9); // one record, state 0, text field not null
    const QList<TFieldDef> text = { { QStringLiteral("S"), ftString, 0 } };
    const QList<TFieldDef> largeint = { { QStringLiteral("L"), ftLargeint, 0 } };
    const QList<TFieldDef> dateTime = { { QStringLiteral("D"), ftDateTime, 0 } };
    const QList<TFieldDef> time = { { QStringLiteral("T"), ftTime, 0 } };
    struct Case {
        const char* name;
        QByteArray bytes;
        QList<TFieldDef> fields;
        const char* error;
    };
    // Invalid values and bad structure give this message; running out of bytes gives "SReadError".
    const char* invalid = "TXReader.EReadError: SInvalidPropertyValue";
    const Case cases[] = {
        { "signature only", "TPF0", text, "SReadError" },
        { "wrong signature", "TPF1\x01\x00", text, "TXReader.EReadError: SInvalidImage" },
        { "no list", QByteArray("TPF0\x02\x00", 6), text, invalid },
        { "negative length", head + QByteArray("\x0C\xFF\xFF\xFF\xFF", 5), text, invalid },
        { "huge length", head + QByteArray("\x0C\xFF\xFF\xFF\x7F", 5), text, "SReadError" },
        { "huge utf-8 length", head + QByteArray("\x14\x00\x00\x00\x7F", 5), text, "SReadError" },
        { "huge wide count", head + QByteArray("\x12\x00\x00\x00\x30", 5), text, "SReadError" },
        { "negative wide count", head + QByteArray("\x12\x00\x00\x00\x80", 5), text, invalid },
        { "date NaN", head + QByteArray("\x05\x00\x00\x00\x00\x00\x00\x00\xC0\xFF\x7F\x00\x00", 13), dateTime,
            invalid },
        { "date infinite", head + QByteArray("\x05\x00\x00\x00\x00\x00\x00\x00\x80\xFF\xFF\x00\x00", 13), time,
            invalid },
        { "date after the year 9999", head + QByteArray("\x04\x82\x24\x2D\x00\x00\x00", 7), dateTime, invalid },
        { "date before the year 1", head + QByteArray("\x04\xA6\x6A\xF5\xFF\x00\x00", 7), dateTime, invalid },
        { "integer for a text", head + QByteArray("\x02\x05\x00\x00", 4), text, invalid },
        { "float beyond 64 bits", head + QByteArray("\x05\x00\x00\x00\x00\x00\x00\x00\x80\x80\x40\x00\x00", 13),
            largeint, invalid },
    };
    // Each case must throw EReadError with exactly the listed message; returning normally counts
    // as a failure.
    for (const Case& c : cases) {
        try {
            Read(c.bytes, c.fields);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const EReadError& error) {
            EXPECT_EQ(error.message().toStdString(), c.error) << c.name;
        }
    }
}

TEST(RecordStream, MalformedUtf8ReadsAsEmptyAndTheLoadGoesOn)
{
    const QList<TFieldDef> fields = { { QStringLiteral("S"), ftString, 0 }, { QStringLiteral("D"), ftDateTime, 0 } };
    const QByteArray date = QByteArray("\x08\x04\x81\x24\x2D\x00", 6); // 9999-12-31, the last day allowed
    // Builds one record of one version around the given text entry, followed by the date entry.
    const auto record = [&date](const QByteArray& text) -> QByteArray {
        return QByteArray("\x01\x02\x00\x08", 4) + text + date + '\0';
    };
    const QByteArray bytes = QByteArray("TPF0\x01") + record(QByteArray("\x14\x02\x00\x00\x00\xC3\x28", 7)) // bad continuation
        + record(QByteArray("\x14\x01\x00\x00\x00\xE2", 6)) // truncated
        + record(QByteArray("\x14\x02\x00\x00\x00\xC3\xA4", 7)) + '\0';
    // Bad UTF-8 in the first two records reads as empty text, and the load goes on to the third
    // record.
    const TRecordRows rows = Read(bytes, fields);
    ASSERT_EQ(rows.Records().size(), 3u);
    // 2958465.0 is the date entry in days, the last day allowed; it must survive a bad text in the
    // same record.
    EXPECT_EQ(rows.Records()[0][0].values, (QVariantList { QString(), 2958465.0 }));
    EXPECT_EQ(rows.Records()[1][0].values, (QVariantList { QString(), 2958465.0 }));
    EXPECT_EQ(rows.Records()[2][0].values, (QVariantList { QStringLiteral("ä"), 2958465.0 }));
}

TEST(TXReader, StreamOfUnknownSize)
{
    // A pipe-like stream cannot tell its size: claimed lengths are read in steps.
    class TPipe : public QIODevice {
    public:
        explicit TPipe(QByteArray bytes) : m_bytes(std::move(bytes)) { open(QIODevice::ReadOnly); }
        // A sequential device gives the reader no size, so claimed lengths cannot be checked
        // against what is left.
        bool isSequential() const override { return true; }

    protected:
        qint64 readData(char* data, qint64 maxSize) override
        {
            // Hands out at most the bytes left, and 0 at the end.
            const qint64 count = qMin(maxSize, m_bytes.size() - m_offset);
            std::memcpy(data, m_bytes.constData() + m_offset, static_cast<size_t>(count));
            m_offset += count;
            return count;
        }
        qint64 writeData(const char*, qint64) override { return -1; }

    private:
        QByteArray m_bytes;
        qint64 m_offset = 0;
    };
    struct Case {
        QByteArray bytes;
        QString text; // empty: raises
    };
    const QByteArray longText(70000, 'w');
    const Case cases[] = {
        { QByteArray("\x0C\xFF\xFF\xFF\x7F" "abc", 8), QString() },
        { QByteArray("\x12\xFF\xFF\xFF\x3F" "abc", 8), QString() },
        { QByteArray("\x0C\x70\x11\x01\x00", 5) + longText, QString::fromLatin1(longText) },
    };
    // The first two cases claim lengths far beyond the bytes present and must raise once the bytes
    // run out; the third must read the whole 70000-byte text.
    for (const Case& c : cases) {
        TPipe pipe(c.bytes);
        TXReader reader(&pipe);
        // An empty expected text marks a case that must throw.
        if (c.text.isEmpty())
            EXPECT_THROW(reader.ReadString(), EReadError);
        else
            EXPECT_EQ(reader.ReadString(), c.text);
    }
}

TEST(TXReader, ShortTextsAcrossTheEdgeOfItsBuffer)
{
    // Texts of every short length, shifted by 0 to 16 bytes against the edge of a 16-byte
    // buffer, then one cut short. No two bytes in a row are alike, so that a byte read from
    // outside its text shows.
    constexpr qsizetype kBufferSize = 16;
    // Consecutive k change the letter by one modulo 26, so neighbouring bytes always differ.
    const auto textOf = [](int shift, int length) {
        QByteArray text;
        for (int k = 0; k < length; ++k)
            text.append(char('a' + (shift * 7 + length * 3 + k) % 26));
        return text;
    };
    for (int shift = 0; shift <= kBufferSize; ++shift) {
        QBuffer written;
        written.open(QIODevice::WriteOnly);
        {
            TXWriter writer(&written);
            // Each leading boolean shifts where the texts start against the 16-byte buffer edge.
            for (int i = 0; i < shift; ++i)
                writer.WriteBoolean(false);
            for (int length = 0; length <= 20; ++length)
                writer.WriteAnsiString(textOf(shift, length));
            writer.FlushBuffer();
        }
        QBuffer buffer;
        buffer.setData(written.data());
        buffer.open(QIODevice::ReadOnly);
        // A 16-byte buffer makes the texts straddle refills at every offset from 0 to 16.
        TXReader reader(&buffer, kBufferSize);
        for (int i = 0; i < shift; ++i)
            ASSERT_FALSE(reader.ReadBoolean());
        for (int length = 0; length <= 20; ++length) {
            QByteArrayView read;
            ASSERT_EQ(reader.ReadTextBytes(read), TValueTag::String);
            ASSERT_EQ(read, textOf(shift, length)) << "shift " << shift;
        }
        // The same stream ending inside the last text.
        QBuffer cut;
        // Dropping the last byte cuts the 20-byte text short by one.
        cut.setData(written.data().chopped(1));
        cut.open(QIODevice::ReadOnly);
        TXReader cutReader(&cut, kBufferSize);
        QByteArrayView read;
        for (int i = 0; i < shift; ++i)
            cutReader.ReadBoolean();
        // The texts of 0 to 19 bytes still lie whole within the cut stream.
        for (int length = 0; length < 20; ++length)
            ASSERT_EQ(cutReader.ReadTextBytes(read), TValueTag::String);
        EXPECT_THROW(cutReader.ReadTextBytes(read), EReadError) << "shift " << shift;
    }
}

TEST(TXReader, SkipsValuesAndCapsNesting)
{
    // A list holding every skippable kind, then a marker.
    QByteArray bytes("\x01", 1);
    bytes += QByteArray("\x02\x01\x03\x01\x02\x04\x01\x02\x03\x04\x05", 11) + QByteArray(10, '\0');
    bytes += QByteArray("\x06\x02" "ab\x07\x01x\x0A\x01\x00\x00\x00z\x0B\x01" "a\x02" "bc\x00", 20);
    bytes += QByteArray("\x0E\x01\x04name\x02\x05\x00\x00", 11); // collection of one item
    bytes += QByteArray("\x0F", 1) + QByteArray(4, '\0') + QByteArray("\x11", 1) + QByteArray(8, '\0');
    bytes += QByteArray("\x12\x01\x00\x00\x00\x41\x00\x14\x01\x00\x00\x00q\x00\x02\x2A", 16);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    {
        TXReader reader(&buffer);
        // SkipValue must pass over the whole outer list, including the collection and every nested
        // value, and stop at the marker integer.
        reader.SkipValue();
        EXPECT_EQ(reader.ReadInteger(), 42);
    }
    // Once the reader is gone the buffer stands exactly at the end of the bytes.
    EXPECT_EQ(buffer.pos(), bytes.size());

    // Nesting deeper than the cap is refused, not recursed into.
    QBuffer deep;
    // 100000 nested list openings go far past any nesting cap; the skip must refuse them with
    // EReadError.
    deep.setData(QByteArray(100000, '\x01'));
    deep.open(QIODevice::ReadOnly);
    TXReader reader(&deep);
    EXPECT_THROW(reader.SkipValue(), EReadError);
}

TEST(TXReader, LeavesTheStreamAfterTheLastValueRead)
{
    QBuffer buffer;
    buffer.setData(QByteArray("TPF0\x01\x02\x07\x00", 8));
    buffer.open(QIODevice::ReadOnly);
    {
        TXReader reader(&buffer);
        reader.ReadSignature();
        reader.ReadListBegin();
    }
    // Position 5 lies just past the four signature bytes and the list begin; whatever the reader
    // buffered beyond them is not left consumed.
    EXPECT_EQ(buffer.pos(), 5);
}

TEST(FieldStructure, StructLines)
{
    const QList<TFieldDef> fields = {
        { QStringLiteral("MSGFROM"), ftString, 100 },
        { QStringLiteral("ID"), ftAutoInc, 0 },
        { QStringLiteral("Größe \"a\""), ftMemo, 1 },
    };
    // Each field becomes one line of three quoted values, name, type number and size, ending in CR
    // LF; quotes inside a name are doubled, and the name is written in ANSI.
    EXPECT_EQ(WriteFieldStructure(fields),
        QByteArray("\"MSGFROM\",\"1\",\"100\"\r\n\"ID\",\"14\",\"0\"\r\n\"Gr\xF6\xDF" "e \"\"a\"\"\",\"16\",\"1\"\r\n"));
    // Read back, the lines give the same definitions.
    EXPECT_EQ(ReadFieldStructure(WriteFieldStructure(fields)), fields);
}

TEST(FieldStructure, ReadsLooseLinesAndTakesNonNumbersAsZero)
{
    const QList<TFieldDef> expected = {
        { QStringLiteral("MSGUID"), ftString, 40 },
        { QStringLiteral("DATE"), ftUnknown, 0 },   // type and size no numbers
        { QStringLiteral("X"), ftUnknown, 0 },      // type out of range, size missing
        { QStringLiteral("Y"), ftInteger, 0 },      // size beyond 16 bits
    };
    // Lines may be unquoted, a blank line yields no field, and a type or size that is not a
    // number, is out of range or is missing reads as zero.
    EXPECT_EQ(ReadFieldStructure("MSGUID,1,40\r\n\r\n\"DATE\",\"x\",\"\"\r\nX,99\r\nY,3,70000"), expected);
    // Empty input gives no fields.
    EXPECT_TRUE(ReadFieldStructure("").isEmpty());
}
