/*
 * Round-trips histories through real files in temporary folders. It covers file naming, sorted
 * Windows-1252 output with CR LF, line splitting on load, the size cap and a blocked folder.
 */
#include "phonedesk/journal/suggesthistory.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace qn;

// Returns "<missing>" instead of failing, so a comparison shows that the file was absent.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(SuggestHistory, SavesSortedOnceInWindows1252WithCrLfAndLoadsBack)
{
    QTemporaryDir dir;
    const QString path = SuggestHistoryFileName(dir.path() + u'/', u"{P}"_qs, 4);
    EXPECT_TRUE(path.endsWith(u"/SuggestFind/{P}.SFH4.TXT"_qs)) << path.toStdString();
    EXPECT_TRUE(SuggestHistoryFileName(u"/x/"_qs, {}, 3).endsWith(u"/SuggestFind/SFH3.TXT"_qs));

    TSuggestHistory history;
    // Trimming makes "  Müller " a duplicate of "Müller", and the empty and blank texts are
    // skipped. MÜLLER stays a separate entry because comparison is case-sensitive.
    history.AddTexts({ u"  Müller "_qs, u"030 123"_qs, u"Müller"_qs, u""_qs, u"  "_qs, u"MÜLLER"_qs, u"ab"_qs });
    EXPECT_FALSE(history.Add(u"030 123"_qs));
    ASSERT_EQ(history.Save(path), TSuggestHistory::TSaveResult::Saved);
    // The order is ordinal: digits, then capitals, then small letters. MÜLLER comes before Müller
    // because Ü (0xDC) is below ü (0xFC) in both Unicode and Windows-1252.
    EXPECT_EQ(ReadAll(path), QByteArray("030 123\r\nMLLER\r\nM\xfcller\r\nab\r\n").replace("MLLER", "M\xdcLLER"));

    const TSuggestHistory loaded = TSuggestHistory::Load(path);
    EXPECT_EQ(loaded.Items(), history.Items());
}

TEST(SuggestHistory, MinimumLengthSkipsShortEntries)
{
    TSuggestHistory history;
    // With minLength 3 only " abc " is kept, trimmed to exactly three characters.
    history.AddTexts({ u"ab"_qs, u" abc "_qs, u"x"_qs }, 3);
    EXPECT_EQ(history.Items(), (std::set<QString>{ u"abc"_qs }));
}

TEST(SuggestHistory, LoadSplitsAtEveryLineEndKeepingEmptyLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"h.txt"_qs);
    struct Case {
        QByteArray bytes;
        std::set<QString> items;
    } cases[] = {
        { "b\r\na\r\n", { u"a"_qs, u"b"_qs } },
        { "b\na\rc", { u"a"_qs, u"b"_qs, u"c"_qs } },
        { QByteArray("x\0y", 3), { u"x"_qs, u"y"_qs } },
        { "a\r\n\r\nb\r\n", { u""_qs, u"a"_qs, u"b"_qs } },
        { "a\r\n\r\n", { u""_qs, u"a"_qs } },
        { "", {} },
    };
    // Each case overwrites the same file. A lone CR, a lone LF and a NUL each end a line, and
    // blank lines add a single empty text.
    for (const Case& c : cases) {
        Write(path, c.bytes);
        EXPECT_EQ(TSuggestHistory::Load(path).Items(), c.items) << c.bytes.toStdString();
    }
    EXPECT_EQ(TSuggestHistory::Load(dir.filePath(u"missing.txt"_qs)).Count(), 0);
}

TEST(SuggestHistory, FileOverTheCapIsDroppedAndHistoryRestartsEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"SuggestFind/h.txt"_qs);
    TSuggestHistory history;
    history.AddTexts({ u"abc"_qs, u"def"_qs }); // 10 bytes on disk
    // Ten bytes against a cap of ten is still saved.
    ASSERT_EQ(history.Save(path, 10), TSuggestHistory::TSaveResult::Saved);
    EXPECT_EQ(ReadAll(path), "abc\r\ndef\r\n");

    history.Add(u"g"_qs);
    // Adding "g" makes the file 13 bytes, which is over the cap.
    EXPECT_EQ(history.Save(path, 10), TSuggestHistory::TSaveResult::TooLarge);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(history.Count(), 0);
    EXPECT_EQ(TSuggestHistory::kMaxFileBytes, 12582912);
}

TEST(SuggestHistory, FailedWriteIsReported)
{
    QTemporaryDir dir;
    // A plain file where a folder is needed makes creating the parent folder fail.
    Write(dir.filePath(u"blocker"_qs), "file, not a folder");
    TSuggestHistory history;
    history.Add(u"a"_qs);
    EXPECT_EQ(history.Save(dir.filePath(u"blocker/h.txt"_qs)), TSuggestHistory::TSaveResult::Failed);
}

} // namespace
