/*
 * Tests the history file round trip inside a temporary environment. It checks the default path, a
 * missing file as an empty history, Windows-1252 bytes with exactly one CR LF per entry, and the
 * plain text taken back from each entry. A second test makes a save fail by putting a file where a
 * folder must be made.
 */
#include "phonedesk/historyfile.h"

#include "tests/support/tempenv.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(HistoryFile, RoundTripsGermanAndHostileNamesAsOneLineEach)
{
    test::TempEnv env;
    const THistoryFile history;
    EXPECT_TRUE(history.Path().endsWith(u"QN-ClientRoot/default/TAPI.HIS/HIS.TXT"_qs)) << history.Path().toStdString();
    EXPECT_TRUE(history.Load().isEmpty());

    const QString hostile = HistoryEntry(u"Evil <b>Co</b>\r\nline2 & \"x\""_qs, u"030 123"_qs);
    const QString german = HistoryEntry(u"Müller"_qs, u"0171"_qs);
    ASSERT_TRUE(history.Save({german, hostile}));

    QFile file(history.Path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // "ü" written as the single byte 0xFC shows the Windows-1252 encoding.
    EXPECT_TRUE(bytes.startsWith("</b>M\xfcller<br><b>0171\r\n")) << bytes.toStdString();
    // Two entries give two CR LF and no other LF: the CR LF inside the hostile name was folded to
    // a blank.
    EXPECT_EQ(bytes.count("\r\n"), 2);
    EXPECT_EQ(bytes.count('\n'), 2);

    EXPECT_EQ(history.Load(), QStringList({german, hostile}));
    EXPECT_EQ(HistoryEntryText(german), u"Müller 0171"_qs);
    // Markup typed into the name comes back as literal text; only the entry's own tags are
    // stripped.
    EXPECT_EQ(HistoryEntryText(hostile), u"Evil <b>Co</b> line2 & \"x\" 030 123"_qs);
}

TEST(HistoryFile, AFolderThatCannotBeMadeFailsTheSave)
{
    test::TempEnv env;
    // A plain file named "file" blocks the folder "file/TAPI.HIS" from being made.
    QFile blocker(env.path(u"file"_qs));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(THistoryFile(env.path(u"file/TAPI.HIS/HIS.TXT"_qs)).Save({u"x"_qs}));
}

} // namespace
