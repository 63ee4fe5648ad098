/*
 * Checks that values packed by TRecordPacker read back through TRecordValues with the same
 * QVariant type, value and kind, both alone and inside a record of many values. It also checks
 * that text given in the stream's byte forms is decoded, that records spread over several packer
 * blocks can each reference a kept value, and that changing a copy leaves the packed original
 * untouched. Each record is built between BeginRecord and EndRecord on one packer, and the test
 * reads it only after EndRecord.
 */
#include "wire/recordvalues.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace qn;

namespace {

// One packing case: a label for failure output, the value to pack, and the kind the read-back
// value must report.
struct TPackedCase {
    const char* name;
    QVariant value;
    TValueKind kind;
};

// A function-local static, so every call returns the same list and the test can index it by
// position across its loops.
const QList<TPackedCase>& PackedCases()
{
    // The cases sit at the edges: the smallest 32-bit and 64-bit integers, an extreme double, text
    // with a character outside the 16-bit range, empty text (which has its own kind while empty
    // bytes stay Bytes), long text and bytes, and a date that falls to Other.
    static const QList<TPackedCase> cases = {
        { "null", QVariant(), TValueKind::Null },
        { "integer", -2147483647 - 1, TValueKind::Integer },
        { "large integer", QVariant::fromValue<qlonglong>(-9223372036854775807LL - 1), TValueKind::Largeint },
        { "false", false, TValueKind::Boolean },
        { "true", true, TValueKind::Boolean },
        { "float", -1.5e300, TValueKind::Float },
        { "text", QStringLiteral("Müller GmbH \U0001F600"), TValueKind::Text },
        { "empty text", QStringLiteral(""), TValueKind::EmptyText },
        { "long text", QString(3000, u'x'), TValueKind::Text },
        { "bytes", QByteArray("\x00\x80\xFF", 3), TValueKind::Bytes },
        { "empty bytes", QByteArray(""), TValueKind::Bytes },
        { "long bytes", QByteArray(5000, '\x9F'), TValueKind::Bytes },
        { "date", QVariant(QDate(2026, 12, 14)), TValueKind::Other },
    };
    return cases;
}

} // namespace

TEST(RecordValues, PackedValuesReadBackWithTypeAndKind)
{
    // Every case alone and all of them in one record, so each also sits behind the others.
    TRecordPacker packer;
    // records gets one single-value record per case, and all gathers the same values for one
    // combined record.
    QList<TRecordValues> records;
    QVariantList all;
    for (const TPackedCase& c : PackedCases()) {
        packer.BeginRecord();
        packer.Add(c.value);
        records.append(packer.EndRecord());
        all.append(c.value);
    }
    packer.BeginRecord();
    for (const QVariant& value : all)
        packer.Add(value);
    const TRecordValues whole = packer.EndRecord();

    // Each case is checked twice: at index 0 of its own record and at index i of the combined
    // record, where every earlier value sits in front of it.
    for (qsizetype i = 0; i < PackedCases().size(); ++i) {
        const TPackedCase& c = PackedCases()[i];
        for (const auto& [values, at] : { std::pair(records[i], qsizetype(0)), std::pair(whole, i) }) {
            ASSERT_TRUE(values.IsPacked()) << c.name;
            // Comparing typeId as well catches a value that compares equal but comes back with a
            // different QVariant type, such as an int returned as a qlonglong.
            EXPECT_EQ(values.at(at).typeId(), c.value.typeId()) << c.name;
            EXPECT_EQ(values.at(at), c.value) << c.name;
            EXPECT_EQ(values.Kind(at), c.kind) << c.name;
        }
        // A TRecordValues built from a plain list must classify the value the same way the packed
        // form does.
        EXPECT_EQ(TRecordValues(QVariantList { c.value }).Kind(0), c.kind) << c.name;
    }
    // The kinds of all values at once: each place must allow its value's kind.
    std::vector<quint16> kinds;
    for (const TPackedCase& c : PackedCases())
        kinds.push_back(quint16(1 << int(c.kind)));
    for (const TRecordValues& values : { whole, TRecordValues(all) }) {
        EXPECT_TRUE(values.HasKinds(kinds.data(), qsizetype(kinds.size())));
        // One mask fewer than there are values must fail, so the mask count has to match the value
        // count.
        EXPECT_FALSE(values.HasKinds(kinds.data(), qsizetype(kinds.size()) - 1));
        for (size_t i = 0; i < kinds.size(); ++i) {
            std::vector<quint16> other = kinds;
            // Inverting one mask allows every kind except the right one, so only that position can
            // fail, and the failure must be reported.
            other[i] = quint16(~kinds[i]);
            EXPECT_FALSE(values.HasKinds(other.data(), qsizetype(other.size()))) << PackedCases()[qsizetype(i)].name;
        }
    }
    EXPECT_EQ(whole.size(), all.size());
    EXPECT_EQ(whole.ToList(), all);
    EXPECT_TRUE(whole == all);
    // Out-of-range indexes on either side give a null QVariant instead of failing.
    EXPECT_EQ(whole.value(-1), QVariant());
    EXPECT_EQ(whole.value(all.size()), QVariant());
}

TEST(RecordValues, TextsOfTheStreamFormsAndWideRecords)
{
    TRecordPacker packer;
    packer.BeginRecord();
    packer.AddAnsiText(QByteArray("Gr\xFC\xDF" "e \x80", 7)); // Windows-1252
    packer.AddUtf16Text(QByteArray("\xE4\x00\x3D\xD8\x00\xDE", 6)); // "ä" and a surrogate pair, little-endian
    packer.AddBytes(QByteArray("\x80", 1));
    packer.AddAnsiText(QByteArray(70000, 'a')); // pushes the first values beyond 16-bit distances
    packer.AddNull();
    const TRecordValues values = packer.EndRecord();
    // Five adds give five values; the 70000-byte text comes fourth, so the bytes value and the
    // text before it sit at distances beyond 16 bits.
    ASSERT_EQ(values.size(), 5);
    EXPECT_EQ(values.at(0), QVariant(QStringLiteral("Grüße €")));
    EXPECT_EQ(values.at(1), QVariant(QString::fromUtf8("ä\xF0\x9F\x98\x80")));
    EXPECT_EQ(values.at(2), QVariant(QByteArray("\x80", 1)));
    EXPECT_EQ(values.at(3).toString().size(), 70000);
    // AddNull reads back as an invalid QVariant, the same as packing QVariant().
    EXPECT_EQ(values.at(4), QVariant());
}

TEST(RecordValues, RecordsOfManyBlocksAndSharedValues)
{
    TRecordPacker packer;
    std::vector<TRecordValues> records;
    qint32 kept = -1;
    quint64 keptIn = 0;
    for (int i = 0; i < 3000; ++i) {
        packer.BeginRecord();
        // keptIn starts at 0, and a new value is kept whenever the block number changes, so each
        // block holds its own kept text and every record references the one kept in its block.
        if (keptIn != packer.BlockNumber()) {
            keptIn = packer.BlockNumber();
            kept = packer.Keep(QStringLiteral("Anruf %1").arg(keptIn));
        }
        packer.Add(i);
        packer.AddKept(kept);
        // Texts of 0 to 299 characters make the records differ in size, so blocks fill after
        // different numbers of records.
        packer.Add(QString(i % 300, u'z'));
        records.push_back(packer.EndRecord());
    }
    // More than two blocks means the shared value must change at least twice in the reading loop.
    EXPECT_GT(packer.BlockNumber(), 2u);
    quint64 block = 0;
    QVariant shared;
    for (int i = 0; i < 3000; ++i) {
        const TRecordValues& values = records[size_t(i)];
        ASSERT_EQ(values.size(), 3);
        EXPECT_EQ(values.at(0), QVariant(i));
        EXPECT_EQ(values.at(2), QVariant(QString(i % 300, u'z')));
        // A change in the shared value marks the first record of the next block. The expected
        // texts count from 1, so the test requires block numbers to start at 1 and rise by one.
        if (values.at(1) != shared) {
            shared = values.at(1);
            ++block;
        }
        EXPECT_EQ(shared, QVariant(QStringLiteral("Anruf %1").arg(block))) << i;
    }
    EXPECT_EQ(block, packer.BlockNumber());
}

TEST(RecordValues, AChangeStaysWithTheCopyItWasMadeOn)
{
    TRecordPacker packer;
    packer.BeginRecord();
    packer.Add(1);
    packer.Add(QStringLiteral("eins"));
    const TRecordValues original = packer.EndRecord();

    TRecordValues changed = original;
    // Set on the copy is expected to turn it into an unpacked list, while the original stays
    // packed with its old value.
    changed.Set(1, QStringLiteral("zwei"));
    EXPECT_FALSE(changed.IsPacked());
    EXPECT_EQ(changed, (QVariantList { 1, QStringLiteral("zwei") }));
    EXPECT_TRUE(original.IsPacked());
    EXPECT_EQ(original, (QVariantList { 1, QStringLiteral("eins") }));
    EXPECT_FALSE(original == changed);

    TRecordValues longer = original;
    // Growing the size appends a null QVariant.
    longer.resize(3);
    EXPECT_EQ(longer, (QVariantList { 1, QStringLiteral("eins"), QVariant() }));
    TRecordValues same = original;
    // Resizing to the current size keeps the copy packed.
    same.resize(2);
    EXPECT_TRUE(same.IsPacked());
    // The conversion to QVariantList gives the same list as ToList().
    const QVariantList moved = TRecordValues(original);
    EXPECT_EQ(moved, original.ToList());
    // Clearing a copy leaves the original's two values.
    same.clear();
    EXPECT_TRUE(same.isEmpty());
    EXPECT_EQ(original.size(), 2);
}
