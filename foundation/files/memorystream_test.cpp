/*
 * Tests the capacity rules of the plain, RV and fast memory streams, reading, writing and seeking
 * at the edges, the limit error with its text, and copying, saving and loading between streams and
 * into a file.
 */
#include "foundation/files/fastmemorystream.h"
#include "foundation/files/rvmemorystream.h"
#include "tests/support/tempenv.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(MemoryStream, CapacityRulesOfTheThreeStreams)
{
    TMemoryStream plain;
    TRVMemoryStream rv;
    TFastMemoryStream fast;
    plain.Write("x", 1);
    rv.Write("x", 1);
    EXPECT_EQ(plain.Capacity(), 8192);
    // The RV stream rounds to 256 KiB steps, so one byte takes 262144 and 262145 takes 524288.
    EXPECT_EQ(rv.Capacity(), 262144);
    rv.SetSize(262145);
    EXPECT_EQ(rv.Capacity(), 524288);
    rv.SetSize(rv.Size()); // a request equal to the size is taken as it is
    EXPECT_EQ(rv.Capacity(), 262145);
    // A request of 0 is not rounded and frees the block.
    rv.SetSize(0);
    EXPECT_EQ(rv.Capacity(), 0);

    // The fast stream adds half its capacity, then 1 MiB steps above 1 MiB.
    const QByteArray chunk(100000, 'a');
    fast.Write(chunk);
    EXPECT_EQ(fast.Capacity(), 106496); // 100000 rounded up to 8 KiB
    fast.Write(chunk);
    EXPECT_EQ(fast.Capacity(), 253952); // 200000 + 53248, rounded
    fast.SetSize(1048576 + 10);
    EXPECT_EQ(fast.Capacity(), 1179648); // 1048586 + 126976, rounded
    fast.SetPosition(fast.Capacity());
    fast.Write("y", 1);
    // One byte past 1179648: 1179649 plus 1 MiB is 2228225, rounded up to 2236416.
    EXPECT_EQ(fast.Capacity(), 1179648 + 1 + 1048576 + 8191);
    EXPECT_EQ(fast.Size(), 1179649);
}

TEST(MemoryStream, ReadWriteSeekAndSize)
{
    TMemoryStream s;
    EXPECT_EQ(s.Write(QByteArray("hello")), 5);
    EXPECT_EQ(s.Seek(-3, TSeekOrigin::soEnd), 2);
    EXPECT_EQ(s.Read(10), QByteArray("llo"));
    // At the end a read gives an empty array, not an error.
    EXPECT_EQ(s.Read(10), QByteArray());
    EXPECT_EQ(s.Seek(-100, TSeekOrigin::soCurrent), 0);
    s.Seek(8, TSeekOrigin::soBeginning); // writing beyond the end zero-fills the gap
    s.Write("!", 1);
    EXPECT_EQ(s.Bytes(), QByteArray("hello\0\0\0!", 9));
    s.SetSize(4);
    EXPECT_EQ(s.Position(), 4);
    EXPECT_EQ(s.Bytes(), QByteArray("hell"));
    // A size of 1 TiB is refused before anything changes.
    EXPECT_THROW(s.SetSize(qint64(1) << 40), EStreamError);
    EXPECT_EQ(s.Bytes(), QByteArray("hell"));
    try {
        s.Seek(0x7FFFFFFF, TSeekOrigin::soBeginning);
        // Position 2 GiB - 1 is allowed, but two bytes written there pass the limit.
        s.Write("ab", 2);
        FAIL() << "no error";
    } catch (const EStreamError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Expandieren des Speicher-Stream wegen Speichermangel nicht möglich"));
    }
    s.Clear();
    EXPECT_EQ(s.Size() + s.Position() + s.Capacity(), 0);
}

TEST(MemoryStream, CopySaveAndLoad)
{
    TMemoryStream source;
    source.Write(QByteArray("0123456789"));
    TFastMemoryStream target;
    target.Write(QByteArray("old content that is longer"));

    source.SetPosition(6);
    // Copies only from the source's position, replaces the target's longer old content and rewinds
    // the target.
    CopyStreamToFastStream(source, target, true);
    EXPECT_EQ(target.Bytes(), QByteArray("6789"));
    EXPECT_EQ(target.Position(), 0);
    EXPECT_EQ(source.Position(), 10); // only a whole copy rewinds the source

    // With the source at its end there is nothing to copy, and the target keeps its bytes.
    CopyStreamToFastStream(source, target, true); // nothing left: target untouched
    EXPECT_EQ(target.Bytes(), QByteArray("6789"));
    CopyStreamToFastStream(source, target, false);
    EXPECT_EQ(target.Bytes(), QByteArray("0123456789"));
    EXPECT_EQ(source.Position(), 0);

    TRVMemoryStream loaded;
    loaded.LoadFromStream(target);
    EXPECT_EQ(loaded.Bytes(), target.Bytes());
    loaded.SetPosition(2);
    TMemoryStream appended;
    appended.Write(QByteArray("x"));
    // Writes all ten bytes after the x, whatever the loaded stream's position.
    loaded.SaveToStream(appended);
    EXPECT_EQ(appended.Bytes(), QByteArray("x0123456789"));

    test::TempEnv env;
    const QString file = env.path(QStringLiteral("stream.bin"));
    loaded.SaveToFile(file);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), QByteArray("0123456789"));
    // The missing folder makes the save fail with EStreamError; the folder is not created.
    EXPECT_THROW(loaded.SaveToFile(env.path(QStringLiteral("missing/folder/x.bin"))), EStreamError);
}

} // namespace
