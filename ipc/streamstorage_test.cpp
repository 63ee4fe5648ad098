/*
 * Checks TStreamStorage against a table of write-then-read rules, against stores of many sizes,
 * and against damaged byte images. Each table case writes into a fresh store and keeps the message
 * of a write that throws EStreamStorage. It then compares the reads, the stored names in order,
 * and a save-and-load round trip. The size test writes count integers plus one text, then checks
 * the original, a store loaded from its image and a copy of that store alike. The image test
 * requires a refused load to return false, report an error and leave the target equal to a
 * snapshot taken before.
 */
#include "ipc/streamstorage.h"

#include <QVariant>
#include <gtest/gtest.h>

namespace {

using qn::TStreamStorage;
using Type = TStreamStorage::EValueType;

// One step of a case: the type picks which Write method apply calls, and apply converts value to
// that type.
struct Write {
    Type type;
    QString name;
    QVariant value;
};
// One expected read: the type picks the Read method, and expected is compared with its result
// wrapped in a QVariant.
struct Read {
    Type type;
    QString name;
    QVariant expected;
};
struct Case {
    // Used only as the SCOPED_TRACE label, so a failing expectation names the case it came from.
    const char* rule;
    QList<Write> writes;
    QString raises; // text of the error raised by the last write, if any
    QList<Read> reads;
    QStringList stored; // names present afterwards, in order
};

// Type::None writes nothing.
void apply(TStreamStorage& store, const Write& w)
{
    switch (w.type) {
    case Type::Integer: store.WriteInteger(w.name, w.value.toInt()); break;
    case Type::Boolean: store.WriteBoolean(w.name, w.value.toBool()); break;
    case Type::Text: store.WriteString(w.name, w.value.toString()); break;
    case Type::Stream: store.WriteStream(w.name, w.value.toByteArray()); break;
    case Type::None: break;
    }
}

// Returns a QVariant so one table can hold expectations of every type; Type::None yields an
// invalid QVariant.
QVariant read(const TStreamStorage& store, const Read& r)
{
    switch (r.type) {
    case Type::Integer: return store.ReadInteger(r.name);
    case Type::Boolean: return store.ReadBoolean(r.name);
    case Type::Text: return store.ReadString(r.name);
    case Type::Stream: return store.ReadStream(r.name);
    case Type::None: break;
    }
    return {};
}

const QString C = QStringLiteral("Client");
const QString N = QStringLiteral("Number");
// The data holds zero bytes, so the explicit length 6 is needed; without it the constructor would
// stop at the first zero and store nothing.
const QByteArray kBinary("\x00\x01\xff\x00zz", 6);

TEST(StreamStorage, ReadAndWriteRules)
{
    // Each case starts from an empty store. A second text, Boolean or stream write raises, and so
    // do integer and text over each other, with the first value still readable; only integer over
    // integer replaces. Example: Client=11, Command=1, then Client=22 reads 22 and the names stay
    // Client, Command, so the overwrite keeps the first position. Empty names, empty text and
    // empty streams store nothing and raise nothing, while false and 0 are stored.
    const Case cases[] = {
        {"absent names read as 0, False, empty, no bytes", {}, {},
         {{Type::Integer, C, 0}, {Type::Boolean, C, false}, {Type::Text, C, QString()}, {Type::Stream, C, QByteArray()}},
         {}},
        {"each type keeps its value",
         {{Type::Integer, C, -123456}, {Type::Boolean, QStringLiteral("Remove"), true},
          {Type::Text, N, QStringLiteral("0221 Äöü €")}, {Type::Stream, QStringLiteral("DataSet"), kBinary}},
         {},
         {{Type::Integer, C, -123456}, {Type::Boolean, QStringLiteral("Remove"), true},
          {Type::Text, N, QStringLiteral("0221 Äöü €")}, {Type::Stream, QStringLiteral("DataSet"), kBinary}},
         {C, QStringLiteral("Remove"), N, QStringLiteral("DataSet")}},
        {"False and 0 are values and are stored", {{Type::Boolean, C, false}, {Type::Integer, N, 0}}, {},
         {{Type::Boolean, C, false}}, {C, N}},
        {"empty text, empty stream and empty names store nothing",
         {{Type::Text, N, QString()}, {Type::Stream, C, QByteArray()}, {Type::Integer, QString(), 5},
          {Type::Boolean, QString(), true}, {Type::Text, QString(), QStringLiteral("x")}},
         {}, {{Type::Integer, QString(), 0}}, {}},
        {"empty text does not count as a second write", {{Type::Text, N, QStringLiteral("1")}, {Type::Text, N, QString()}},
         {}, {{Type::Text, N, QStringLiteral("1")}}, {N}},
        {"second text write raises", {{Type::Text, N, QStringLiteral("1")}, {Type::Text, N, QStringLiteral("2")}},
         QStringLiteral("Value with name \"Number\" already exists"), {{Type::Text, N, QStringLiteral("1")}}, {N}},
        {"second Boolean write raises", {{Type::Boolean, C, true}, {Type::Boolean, C, false}},
         QStringLiteral("Value with name \"Client\" already exists"), {{Type::Boolean, C, true}}, {C}},
        {"second stream write raises", {{Type::Stream, C, kBinary}, {Type::Stream, C, kBinary}},
         QStringLiteral("Value with name \"Client\" already exists"), {}, {C}},
        {"integer over text raises", {{Type::Text, C, QStringLiteral("7")}, {Type::Integer, C, 7}},
         QStringLiteral("Value with name \"Client\" already exists"), {{Type::Text, C, QStringLiteral("7")}}, {C}},
        {"text over integer raises", {{Type::Integer, C, 7}, {Type::Text, C, QStringLiteral("8")}},
         QStringLiteral("Value with name \"Client\" already exists"), {{Type::Integer, C, 7}}, {C}},
        {"integer over integer is overwritten in place",
         {{Type::Integer, C, 11}, {Type::Integer, QStringLiteral("Command"), 1}, {Type::Integer, C, 22}}, {},
         {{Type::Integer, C, 22}}, {C, QStringLiteral("Command")}},
        {"names are exact", {{Type::Integer, C, 1}, {Type::Integer, QStringLiteral("client"), 2}}, {},
         {{Type::Integer, C, 1}, {Type::Integer, QStringLiteral("client"), 2}, {Type::Integer, QStringLiteral("CLIENT"), 0}},
         {C, QStringLiteral("client")}},
        {"a value read as another type reads as absent", {{Type::Integer, C, 5}, {Type::Text, N, QStringLiteral("5")}}, {},
         {{Type::Text, C, QString()}, {Type::Boolean, C, false}, {Type::Integer, N, 0}, {Type::Stream, N, QByteArray()}},
         {C, N}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        TStreamStorage store;
        // Only the message of the last throwing write is kept; later writes still run because the
        // try sits inside the loop.
        QString raised;
        for (const Write& w : c.writes) {
            try {
                apply(store, w);
            } catch (const qn::EStreamStorage& e) {
                raised = e.Message();
            }
        }
        // An empty raises means no write may throw, since raised then stays empty.
        EXPECT_EQ(raised, c.raises);
        for (const Read& r : c.reads)
            EXPECT_EQ(read(store, r), r.expected) << r.name.toStdString();
        // Names() must list stored names in write order, which also shows that refused and empty
        // writes left no entry.
        EXPECT_EQ(store.Names(), c.stored);
        // Every store survives its byte image.
        TStreamStorage copy;
        // ASSERT returns from the whole test, so a refused image also skips the remaining cases.
        ASSERT_TRUE(copy.LoadFromBytes(store.SaveToBytes()));
        EXPECT_TRUE(copy == store);
    }
}

// Small stores are searched value by value, large ones through an index: every size must keep
// the same rules, also across the size where the index starts, a copy, a load and a Clear.
TEST(StreamStorage, StoresOfEverySizeFindEachValueAndTakeEachNameOnce)
{
    // Names Value0, Value1 and so on; name(count) is never written and serves as the absent probe.
    const auto name = [](int i) { return QStringLiteral("Value%1").arg(i); };
    // Adjacent sizes 31 to 33 compare neighbouring store sizes. Values 7 * i differ per entry, so
    // a lookup that found the wrong entry would show.
    for (const int count : {1, 2, 31, 32, 33, 100}) {
        SCOPED_TRACE(count);
        TStreamStorage store;
        // For count 100 the entries hold 0, 7, and so on up to 693.
        for (int i = 0; i < count; ++i)
            store.WriteInteger(name(i), 7 * i);
        store.WriteString(N, QStringLiteral("last"));
        // Text over the integer written last must throw, as must Boolean over the text N; neither
        // adds an entry.
        EXPECT_THROW(store.WriteString(name(count - 1), QStringLiteral("again")), qn::EStreamStorage);
        EXPECT_THROW(store.WriteBoolean(N, true), qn::EStreamStorage);
        // Integer over integer replaces the value: for count 100 this sets Value50 to -1.
        store.WriteInteger(name(count / 2), -1); // in place
        // count integers plus the text; refused writes and the in-place overwrite add nothing, so
        // count 100 gives 101.
        EXPECT_EQ(store.Count(), count + 1);

        TStreamStorage loaded;
        ASSERT_TRUE(loaded.LoadFromBytes(store.SaveToBytes()));
        const TStreamStorage copied = loaded;
        // The same reads run on the original, on the store loaded from its image, and on the copy
        // of that store.
        for (const TStreamStorage* s : std::initializer_list<const TStreamStorage*> {&store, &loaded, &copied}) {
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(s->ReadInteger(name(i)), i == count / 2 ? -1 : 7 * i) << i;
            EXPECT_EQ(s->ReadString(N), QStringLiteral("last"));
            // name(count) was never written, so Exists must be false at every size.
            EXPECT_FALSE(s->Exists(name(count)));
            EXPECT_EQ(s->Names().size(), count + 1);
        }

        // The same name twice is refused wherever it stands in an image of this size.
        QByteArray duplicate = store.SaveToBytes();
        TStreamStorage first;
        first.WriteInteger(name(0), 1);
        // mid(8) drops the first 8 bytes of the one-value image, which the test treats as the
        // header, leaving only the entry for Value0 to append.
        duplicate += first.SaveToBytes().mid(8);
        // Byte 4 is set to count + 2, the count + 1 stored values plus the appended one; for count
        // 100 that is 102. This leaves the repeated name Value0 as the only fault.
        duplicate[4] = char(count + 2);
        TStreamStorage refused;
        // Load must fail because Value0 already stands among the first entries.
        EXPECT_FALSE(refused.LoadFromBytes(duplicate));

        // After Clear the store must accept a name again, here with another type than before.
        store.Clear();
        EXPECT_FALSE(store.Exists(name(0)));
        store.WriteString(name(0), QStringLiteral("anew"));
        EXPECT_EQ(store.ReadString(name(0)), QStringLiteral("anew"));
        EXPECT_EQ(store.Count(), 1);
    }
}

TEST(StreamStorage, BadImagesAreRefusedAndLeaveTheStoreAsItWas)
{
    // One value of each type, so the cuts below fall inside every kind of entry.
    TStreamStorage source;
    source.WriteInteger(C, 42);
    source.WriteString(N, QStringLiteral("0815"));
    source.WriteStream(QStringLiteral("DataSet"), kBinary);
    source.WriteBoolean(QStringLiteral("Remove"), true);
    const QByteArray good = source.SaveToBytes();

    TStreamStorage target;
    // The target holds its own value, so a refused load that partly loaded or cleared it fails the
    // comparison with before.
    target.WriteString(QStringLiteral("Kept"), QStringLiteral("yes"));
    const TStreamStorage before = target;
    // A refusal counts only if load returns false, fills error and leaves target equal to its
    // snapshot.
    auto refused = [&](const QByteArray& image) {
        QString error;
        const bool loaded = target.LoadFromBytes(image, &error);
        return !loaded && !error.isEmpty() && target == before;
    };
    // Every proper prefix must be refused, from the empty image (cut 0) to one byte short.
    for (qsizetype cut = 0; cut < good.size(); ++cut)
        EXPECT_TRUE(refused(good.left(cut))) << "cut at " << cut;

    // Each image below has one fault: header bytes 4 and 7 raised, the byte right after the header
    // set to 9, one entry repeated under a count of 2, the last byte of a Boolean image set to 2,
    // or one extra byte at the end.
    QByteArray hugeCount = good;
    hugeCount[4] = '\xff';
    hugeCount[7] = '\x7f';
    QByteArray unknownType = good;
    unknownType[8] = 9;
    TStreamStorage twice;
    twice.WriteInteger(C, 1);
    QByteArray duplicate = twice.SaveToBytes();
    duplicate[4] = 2;
    // mid(8) is taken after byte 4 was set, but it skips the header, so the appended copy is the
    // entry alone.
    duplicate += duplicate.mid(8);
    TStreamStorage flag;
    flag.WriteBoolean(C, true);
    QByteArray badBoolean = flag.SaveToBytes();
    badBoolean[badBoolean.size() - 1] = 2;
    const QByteArray trailing = good + "x";
    for (const QByteArray& image : {hugeCount, unknownType, duplicate, badBoolean, trailing, QByteArray("garbage")})
        EXPECT_TRUE(refused(image));

    // After all the refusals a good image loads and replaces the target's Kept value rather than
    // adding to it, as the equality with source shows.
    ASSERT_TRUE(target.LoadFromBytes(good));
    EXPECT_TRUE(target == source);
}

} // namespace
