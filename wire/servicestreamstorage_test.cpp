/*
 * Checks the container format against hand-built bytes and round trips. It covers empty and golden
 * byte layouts, the size, count and entry caps on reading and writing, truncated and inconsistent
 * size fields on both the unpacking and the raw forwarding path, structure list text, and
 * single-item reads that must behave like one-item containers. FillRequest builds a three-item
 * request used by several tests: a query with every part filled, an item with only a name, and an
 * item whose data part is 70000 bytes.
 */
#include "wire/servicestreamstorage.h"

#include "wire/ebadstream.h"
#include "wire/serviceserverstreamstorage.h"
#include "foundation/text/win1252.h"

#include <gtest/gtest.h>

using namespace qn;

namespace {

// Hex strings make a byte mismatch readable in the failure output.
std::string Hex(const QByteArray& bytes)
{
    return bytes.toHex().toStdString();
}

QByteArray Save(const TCustomServiceStreamStorage& storage)
{
    QByteArray bytes;
    storage.SaveToStream(bytes);
    return bytes;
}

// Copies the native bytes of the integer; this matches the wire format only on a little-endian
// machine.
QByteArray Int32(qint32 value)
{
    return QByteArray(reinterpret_cast<const char*>(&value), 4); // the tests run little-endian
}

// A request as a loader builds it: two query items and a file item.
void FillRequest(TServiceStreamStorage& storage)
{
    // The non-ASCII header value checks the Windows-1252 encoding of the header.
    storage.Header() = TStringList({ QStringLiteral("Session=4711"), QStringLiteral("Mandant=Büro") });
    TServiceStream& query = storage.AddItem();
    query.SetServiceName(QStringLiteral("KBMMW_SQLSERVICE"));
    query.Values().SetValue(QStringLiteral("SQL"), QStringLiteral("SELECT * FROM msgsys_g001"));
    query.Message().FunctionName = QStringLiteral("LOADMESSAGE");
    query.Message().Values[9] = TVariant(QStringLiteral("ALL:Daten\\"));
    query.Structure().BuildStructList({ { QStringLiteral("ID"), ftAutoInc, 0 }, { QStringLiteral("MSGFROM"), ftString, 100 } });
    query.Structure().IndexText = QStringLiteral("PRIMARY=ID, UNIQUE=1");
    query.GetPart(TServiceStream::DataPart) = QByteArray("TPF0\x01\x00", 6);
    query.PackParts({ QStringLiteral("pw"), QStringLiteral("user"), {}, {}, {} });

    TServiceStream& table = storage.AddItem();
    table.SetServiceName(QStringLiteral("KBMMW_CREATETABLESERVICE"));
    table.PackParts({});

    TServiceStream& file = storage.AddItem();
    file.SetServiceName(QStringLiteral("30"));
    // A data part longer than 65535 bytes, so part sizes need more than 16 bits.
    file.GetPart(TServiceStream::DataPart) = QByteArray(70000, 'f');
    file.PackParts({});
}

} // namespace

TEST(ServiceStreamStorage, EmptyContainerGoldenBytes)
{
    TServiceStreamStorage empty;
    // Sixteen hex zeros: the item count 0 and the header length 0.
    EXPECT_EQ(Hex(Save(empty)), "0000000000000000");

    // Eight bytes or fewer are an empty container and leave the header alone.
    TServiceStreamStorage storage;
    storage.Header() = TStringList({ QStringLiteral("A=1") });
    // The last input has a nonzero count and header length, yet at 8 bytes it is still treated as
    // empty.
    for (const QByteArray& bytes : QList<QByteArray> { QByteArray(), Save(empty), Int32(1) + Int32(2) }) {
        storage.LoadFromBuffer(bytes);
        EXPECT_EQ(storage.GetCount(), 0);
        EXPECT_EQ(storage.Header().List(), QStringList { QStringLiteral("A=1") });
        EXPECT_EQ(storage.LastSize(), bytes.size());
    }
}

TEST(ServiceStreamStorage, ItemGoldenBytes)
{
    TServiceStreamStorage storage;
    storage.Header() = TStringList({ QStringLiteral("A=1") });
    TServiceStream& item = storage.AddItem();
    item.SetServiceName(QStringLiteral("30"));
    item.Values() = TStringList({ QStringLiteral("X=ä") });
    item.Structure().append({ QStringLiteral("N\"1"), ftString, 0, 3, 100 });
    item.Structure().IndexText = QStringLiteral("a, b");
    item.GetPart(TServiceStream::DataPart) = "xyz";
    item.PackParts({});

    QByteArray message;
    WriteInternalMessage(NewInternalMessage(), message);
    // The quote in the name is doubled, and the index text "a, b" is written as "a;b" with the
    // blank dropped.
    const QByteArray structure("\"N\"\"1\",\"1\",\"a;b\",\"0\",\"3\",\"100\",\r\n");
    // Layout: count 1, header length 5 and "A=1" with CR LF, then each part as size and bytes; "ä"
    // becomes the single byte E4.
    const QByteArray expected = Int32(1) + Int32(5) + "A=1\r\n" + Int32(2) + "30" + Int32(5) + "X=\xE4\r\n"
        + Int32(message.size()) + message + Int32(structure.size()) + structure + Int32(3) + "xyz";
    EXPECT_EQ(Hex(Save(storage)), Hex(expected));
}

TEST(ServiceStreamStorage, RoundTrip)
{
    TServiceStreamStorage storage;
    FillRequest(storage);
    TServiceStreamStorage loaded;
    loaded.LoadFromBuffer(Save(storage));

    EXPECT_EQ(loaded.Header().List(), storage.Header().List());
    ASSERT_EQ(loaded.GetCount(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        const TServiceStream& want = storage.GetItem(i);
        const TServiceStream& got = loaded.GetItem(i);
        for (int part = 0; part < TServiceStream::kPartCount; ++part)
            EXPECT_EQ(got.GetPart(part), want.GetPart(part)) << i << "/" << part;
        EXPECT_EQ(got.Values().List(), want.Values().List());
        EXPECT_EQ(got.Message(), want.Message());
        // Compares only the rows; IndexText is checked separately below because it comes back
        // reformatted.
        EXPECT_EQ(static_cast<const QList<TStruct>&>(got.Structure()),
            static_cast<const QList<TStruct>&>(want.Structure()));
    }
    EXPECT_EQ(loaded.GetItem(0).ServiceName().toStdString(), "KBMMW_SQLSERVICE");
    // Looking up "sql" finds the "SQL" value, so value names are matched regardless of case.
    EXPECT_EQ(loaded.GetItem(0).Values().Values(QStringLiteral("sql")).toStdString(), "SELECT * FROM msgsys_g001");
    // The index text comes back as lines, without blanks.
    EXPECT_EQ(loaded.GetItem(0).Structure().IndexText.toStdString(), "PRIMARY=ID\r\nUNIQUE=1");
}

TEST(ServiceStreamStorage, SizeLimit)
{
    // The size in the message is kMaxServiceStreamSize + 1, formatted with dots as thousands
    // separators.
    const char* overLimit = "Daten beschädigt: Falsche Größe=5.242.881";
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error;
    };
    // Count 0 and a header length that fills the buffer exactly: 8 + (limit - 8) = limit bytes,
    // which must load.
    QByteArray atLimit = Int32(0) + Int32(kMaxServiceStreamSize - 8);
    atLimit.resize(kMaxServiceStreamSize, 'h');
    const Case cases[] = {
        { "container one byte over", QByteArray(kMaxServiceStreamSize + 1, '\0'), overLimit },
        { "part over the limit", Int32(1) + Int32(0) + Int32(kMaxServiceStreamSize + 1) + "abc", overLimit },
        { "container at the limit", atLimit, nullptr },
    };
    for (const Case& c : cases) {
        TServiceStreamStorage storage;
        try {
            storage.LoadFromBuffer(c.bytes);
            EXPECT_EQ(c.error, nullptr) << c.name;
        } catch (const EBadStream& error) {
            EXPECT_STREQ(error.message().toUtf8().constData(), c.error) << c.name;
        }
    }

    // The writer refuses what no reader would take instead of sending it.
    TServiceStreamStorage tooLarge;
    tooLarge.AddItem().GetPart(TServiceStream::DataPart) = QByteArray(kMaxServiceStreamSize + 1, 'd');
    QByteArray target("untouched");
    try {
        tooLarge.SaveToStream(target);
        ADD_FAILURE() << "an oversized part was written";
    } catch (const EBadStream& error) {
        EXPECT_STREQ(error.message().toUtf8().constData(), overLimit);
    }
    // The refused save must not have touched target.
    EXPECT_EQ(target, "untouched");
    TServiceStreamStorage manyParts;
    // Each part is under the limit, but two halves plus the head and size fields exceed it in
    // total.
    for (int i = 0; i < 2; ++i)
        manyParts.AddItem().GetPart(TServiceStream::DataPart) = QByteArray(kMaxServiceStreamSize / 2, 'd');
    EXPECT_THROW(manyParts.SaveToStream(target), EBadStream);
}

TEST(ServiceStreamStorage, BufferEndingInsideAnItem)
{
    TServiceStreamStorage storage;
    FillRequest(storage);
    const QByteArray bytes = Save(storage);
    const TServiceStream& first = storage.GetItem(0);
    // 8 head bytes, the header, then part 0 and part 1 each with its 4-byte size field: the cut
    // falls just before part 2's size field.
    const qsizetype cut = 8 + Win1252::encode(storage.Header().Text()).size() + 4 + first.GetPart(0).size() + 4
        + first.GetPart(1).size();

    TServiceStreamStorage loaded;
    loaded.LoadFromBuffer(bytes.left(cut));
    ASSERT_EQ(loaded.GetCount(), 1); // the count said 3, the bytes hold one
    const TServiceStream& item = loaded.GetItem(0);
    EXPECT_EQ(item.ServiceName().toStdString(), "KBMMW_SQLSERVICE");
    EXPECT_EQ(item.Values().List(), first.Values().List());
    // Parts 2 to 4 never arrived and stay empty, and the empty message part gives the default
    // message.
    for (int part = TServiceStream::MessagePart; part < TServiceStream::kPartCount; ++part)
        EXPECT_TRUE(item.GetPart(part).isEmpty());
    EXPECT_EQ(item.Message(), NewInternalMessage());
}

TEST(ServiceStreamStorage, RefusesSizesTheBytesDoNotHold)
{
    // Count 1 and a 5-byte header, followed by a part 0 whose size is broken.
    const QByteArray header = Int32(1) + Int32(5) + "A=1\r\n";
    // Part 0 is "x" and parts 1 to 4 are empty: 4 + 1 + 16 = 21 bytes.
    const QByteArray goodItem = Int32(1) + "x" + Int32(0) + Int32(0) + Int32(0) + Int32(0);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool raises;
        qsizetype items; // items kept
    };
    const Case cases[] = {
        { "negative count", Int32(-1) + Int32(0) + goodItem, true, 0 },
        { "huge count", Int32(0x7FFFFFFF) + Int32(0) + goodItem, true, 0 },
        { "count beyond the bytes", Int32(1000) + Int32(0) + goodItem, false, 1 },
        { "negative header length", Int32(1) + Int32(-5) + goodItem, true, 0 },
        { "header past the end", Int32(1) + Int32(1000) + goodItem, true, 0 },
        { "negative part size", header + Int32(-1) + "abcd", true, 0 },
        { "part past the end", header + Int32(100) + "abcd", true, 0 },
        { "second item broken", Int32(2) + Int32(0) + goodItem + Int32(0x7FFFFFF0) + "zz", true, 1 },
        { "stray bytes after the items", Int32(1) + Int32(0) + goodItem + "zz", false, 1 },
    };
    for (const Case& c : cases) {
        // The raw forwarding path must keep the same items and raise in the same cases as the
        // unpacking path.
        for (const bool server : { false, true }) {
            TServiceServerStreamStorage storage;
            bool raised = false;
            try {
                if (server)
                    storage.LoadFromStream(c.bytes, true);
                else
                    storage.LoadFromBuffer(c.bytes);
            } catch (const EBadStream&) {
                raised = true;
            }
            EXPECT_EQ(raised, c.raises) << c.name << (server ? " (raw)" : "");
            EXPECT_EQ(storage.GetCount(), c.items) << c.name << (server ? " (raw)" : "");
        }
    }
}

TEST(ServiceStreamStorage, CapsWhatItemsUnpackTo)
{
    // Each entry costs far more than its bytes: 5 MB of empty items once took 1.3 GB.
    const QByteArray emptyItem = Int32(0).repeated(TServiceStream::kPartCount);
    const auto container = [](qint32 count, const QByteArray& items) -> QByteArray { return Int32(count) + Int32(0) + items; };
    const auto lines = [](int count) -> QByteArray {
        const QByteArray values = QByteArray("\r\n").repeated(count);
        return Int32(0) + Int32(static_cast<qint32>(values.size())) + values + Int32(0).repeated(3);
    };
    const auto nulls = [](qint32 count) -> QByteArray { // a message of count null values
        const QByteArray message = Int32(0x200C) + Int32(1) + Int32(0) + Int32(count - 1) + Int32(1).repeated(count);
        return Int32(0) + Int32(0) + Int32(static_cast<qint32>(message.size())) + message + Int32(0) + Int32(0);
    };
    const char* tooMany = "Daten beschädigt: Zu viele Einträge=";
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error; // nullptr: loads
        qsizetype items;
    };
    const Case cases[] = {
        { "5 MB of empty items", container(262144, emptyItem.repeated(262140)), tooMany, 0 },
        { "as many empty items as allowed", container(1024, emptyItem.repeated(1024)), nullptr, 1024 },
        { "one item too many", container(1025, emptyItem.repeated(1025)), tooMany, 0 },
        { "value lines as many as allowed", container(1, lines(4096)), nullptr, 1 },
        { "one value line too many", container(1, lines(4097)), tooMany, 0 },
        { "too many entries in all", container(17, lines(4000).repeated(17)), tooMany, 16 },
        { "a message of 65000 values", container(1, nulls(65000)), nullptr, 1 },
    };
    for (const Case& c : cases) {
        TServiceStreamStorage storage;
        try {
            storage.LoadFromBuffer(c.bytes);
            EXPECT_EQ(c.error, nullptr) << c.name << " loaded";
        } catch (const EBadStream& e) {
            ASSERT_NE(c.error, nullptr) << c.name << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.error))) << c.name << ": " << e.message().toStdString();
        }
        EXPECT_EQ(storage.GetCount(), c.items) << c.name;
    }
    // The count in the message is formatted with dots as thousands separators.
    EXPECT_EQ(EBadStream::TooMany(1025).message(), QString::fromUtf8("Daten beschädigt: Zu viele Einträge=1.025"));
}

TEST(StructList, Text)
{
    // Each row is quoted fields ending in a comma and CR LF: the name, a number, the index text,
    // then three numbers.
    TStructList list = TStructList::FromText(
        "\"ID\",\"x\",\"a;b\",\"1\",\"2\",\"y\",\r\n\"Q\"\"uote\",\"16\",\"ignored\",\"0\",\"4\",\"1\",\r\n");
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0], (TStruct { QStringLiteral("ID"), 0, 1, 2, 0 })); // non-numbers read as 0
    // The index field of the second row is ignored; only the first row's index is kept.
    EXPECT_EQ(list[1], (TStruct { QStringLiteral("Q\"uote"), ftMemo, 0, 4, 1 }));
    // Semicolons in the index field come back as CR LF line breaks.
    EXPECT_EQ(list.IndexText.toStdString(), "a\r\nb");

    TStructList built;
    const QList<TFieldDef> fields = { { QStringLiteral("A"), ftString, 20 }, { QStringLiteral("B"), ftInteger, 0 } };
    built.SetFieldFlag(fields, QStringLiteral("B"), 7);
    built.SetFieldFlag(fields, QStringLiteral("b"), 9); // names match exactly
    ASSERT_EQ(built.size(), 2);
    // The field size 20 is not carried into the row here, while BuildStructListEx carries it
    // together with the callback's value 5.
    EXPECT_EQ(built[0], (TStruct { QStringLiteral("A"), ftString, 0, 0, 0 }));
    EXPECT_EQ(built[1], (TStruct { QStringLiteral("B"), ftInteger, 7, 0, 0 }));
    TStructList extended;
    extended.BuildStructListEx(fields, [](const QString& name) { return name == u"A" ? quint8(5) : quint8(0); });
    EXPECT_EQ(extended[0], (TStruct { QStringLiteral("A"), ftString, 0, 5, 20 }));

    // Written and read back: names with quotes and non-ASCII letters, the index on the first line.
    TStructList written;
    written.append(TStruct { QStringLiteral("\"Straße\"\""), ftMemo, 255, 4, 65535 });
    written.append(TStruct { QStringLiteral("ID"), ftAutoInc, 0, 0, 0 });
    written.IndexText = QStringLiteral("ID, NAME");
    // Quotes in the name are doubled, ß becomes a single Windows-1252 byte, and the index text is
    // written only on the first row with its blank removed.
    EXPECT_EQ(written.ToText(), QByteArray("\"\"\"Stra\xDF" "e\"\"\"\"\",\"16\",\"ID;NAME\",\"255\",\"4\",\"65535\",\r\n"
                                           "\"ID\",\"14\",\"\",\"0\",\"0\",\"0\",\r\n"));
    const TStructList read = TStructList::FromText(written.ToText());
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0], written[0]);
    EXPECT_EQ(read[1], written[1]);
}

TEST(ServiceStreamStorage, SingleItemReadsAsTheOnlyItemOfAContainer)
{
    TServiceStreamStorage request;
    FillRequest(request);
    QByteArray goodItem;
    request.GetItem(0).WritePartsToStream(goodItem);
    // One line more than kMaxItemLines, so the values part must be refused.
    const QByteArray lines = QByteArray("\r\n").repeated(kMaxItemLines + 1);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"a whole item", goodItem},
        {"no bytes", QByteArray()},
        {"three bytes", QByteArray("abc")},
        {"an item cut inside its values", goodItem.left(30)},
        {"stray bytes after the item", goodItem + "zz"},
        {"a negative part size", Int32(1) + "x" + Int32(-2)},
        {"a part past the end", Int32(1) + "x" + Int32(100) + "abc"},
        {"a part over the limit", Int32(kMaxServiceStreamSize + 1) + "abc"},
        {"too many value lines", Int32(0) + Int32(static_cast<qint32>(lines.size())) + lines},
        {"an item over the limit", Int32(0).repeated(4) + Int32(kMaxServiceStreamSize - 20) + QByteArray(kMaxServiceStreamSize - 20, 'd')},
    };
    for (const Case& c : cases) {
        QString containerError;
        TServiceStreamStorage container;
        try {
            // Wrapped as a container with count 1 and an empty header, the form LoadSingleItem
            // claims to match.
            container.LoadFromBuffer(Int32(1) + Int32(0) + c.bytes);
        } catch (const EBadStream& e) {
            containerError = e.message();
        }
        QString singleError;
        TServiceStream single;
        try {
            single = TServiceStreamStorage::LoadSingleItem(c.bytes);
        } catch (const EBadStream& e) {
            singleError = e.message();
        }
        // A container that read no item, such as from three bytes, is given the single-item error
        // so the two outcomes can be compared.
        if (containerError.isEmpty() && container.GetCount() != 1)
            containerError = QStringLiteral("Daten beschädigt: Eintrag unvollständig");
        EXPECT_EQ(singleError, containerError) << c.name;
        if (!containerError.isEmpty())
            continue;
        for (int part = 0; part < TServiceStream::kPartCount; ++part)
            EXPECT_EQ(single.GetPart(part), container.GetItem(0).GetPart(part)) << c.name << " part " << part;
        EXPECT_EQ(single.Message(), container.GetItem(0).Message()) << c.name;
        EXPECT_EQ(single.Values().List(), container.GetItem(0).Values().List()) << c.name;
    }
}

TEST(ServiceServerStreamStorage, ForwardsItemsUnchanged)
{
    TServiceStreamStorage request;
    FillRequest(request);
    const QByteArray bytes = Save(request);

    const TServiceServerStreamStorage raw(bytes, true);
    ASSERT_EQ(raw.GetCount(), 3);
    EXPECT_EQ(raw.GetItem(1).ServiceName().toStdString(), "KBMMW_CREATETABLESERVICE");
    // Raw mode unpacks only the service name, so the message part stays empty.
    EXPECT_TRUE(raw.GetItem(0).GetPart(TServiceStream::MessagePart).isEmpty()); // not unpacked
    QByteArray forwarded;
    raw.SaveRawToStream(forwarded);
    // The forwarded bytes must equal the received ones exactly.
    EXPECT_EQ(forwarded, bytes);

    const TServiceServerStreamStorage unpacked(bytes, false);
    ASSERT_EQ(unpacked.GetCount(), 3);
    EXPECT_EQ(unpacked.GetItem(0).Message(), request.GetItem(0).Message());
    EXPECT_EQ(unpacked.GetItem(2).GetPart(TServiceStream::DataPart), request.GetItem(2).GetPart(TServiceStream::DataPart));

    // The whole-size check also applies on the raw path.
    EXPECT_THROW(TServiceServerStreamStorage(QByteArray(kMaxServiceStreamSize + 1, '\0'), true), EBadStream);
}
