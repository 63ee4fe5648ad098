/*
 * Tests filing of composed call notes through TCallerEMLFiler into a temp folder and an in-memory
 * table. Notes are composed with fixed recipient, account, computer and user, and the fake clock
 * supplies the time for notes that carry none. The tests check the day folder and the upper-cased
 * uid file name, the row fields, agreement between PlaceOfOwn and FileNote, which files and
 * folders are synced, the fallbacks for unusable notes, and that a failed write adds no row. The
 * last tests parse hostile caller numbers and extract mail addresses.
 */
#include "linehub/calls/calleremlfiler.h"

#include "foundation/text/datetime.h"
#include "linehub/calls/accountrecord.h"
#include "linehub/calls/callnotecomposer.h"
#include "linehub/calls/incomingcallhandler.h"
#include "tests/support/fakeclock.h"
#include "tests/support/syncrecorder.h"
#include "tests/support/tempenv.h"
#include "dataset/field.h"
#include "dataset/virtualdataset.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qn;

namespace {

class CallerEMLFilerTest : public ::testing::Test {
protected:
    CallerEMLFilerTest()
    {
        // Field definitions must be set before Open, so that AddRow finds the message columns.
        table.SetFieldDefs(TIncomingCallHandler::MessageFieldDefs());
        table.Open();
    }

    // Only the composed bytes are returned; the call type is 2 and the subject is "Anruf", as the
    // row checks expect.
    QByteArray Note(const QString& from, TDateTime created, const QString& uid = u"00112233445566778899aabbccddeeff"_qs)
    {
        TACC account;
        account.SetText(accountcol::kAccountName, u"Fritz! 123"_qs);
        return ComposeCallNote({u"0711 99"_qs, from, {}, {}, {}}, u"Anruf"_qs, 2, account, false,
                               {uid, created, u"pc-büro"_qs, u"anna"_qs, {}})
            .eml;
    }

    QString Value(const QString& field) const { return table.FieldByName(field).AsString(); }

    test::TempEnv env;
    test::TFakeClock clock {QDateTime(QDate(2027, 1, 1), QTime(0, 0, 5))};
    TVirtualDataset table;
    QString root = env.path(u"client/inbox/files/"_qs);
};

TEST_F(CallerEMLFilerTest, NoteLandsInTheFolderOfItsOwnCreationDay)
{
    const QByteArray eml = Note(u"0301234567"_qs, EncodeDateTime(2026, 12, 31, 23, 59, 59, 0));
    TCallerEMLFiler filer(root, table, clock);
    const TFilePath path = filer.FileNote(eml);

    // The stored folder uses backslashes and zero-padded month and day, while the disk path below
    // uses slashes.
    EXPECT_EQ(path.FILEDATAPATH, u"2026\\12\\31\\"_qs);
    EXPECT_EQ(path.FileName, u"00112233445566778899AABBCCDDEEFF.EML"_qs);
    QFile filed(root + u"2026/12/31/"_qs + path.FileName);
    ASSERT_TRUE(filed.open(QIODevice::ReadOnly));
    EXPECT_EQ(filed.readAll(), eml);
    // Hidden files are listed too, so no temporary file may be left beside the note.
    EXPECT_EQ(QDir(root + u"2026/12/31"_qs).entryList(QDir::Files | QDir::Hidden), QStringList {path.FileName})
        << "nothing left beside the note";

    ASSERT_EQ(table.RecordCount(), 1);
    // Account, computer and uid come back upper-cased; status and mandant are 0 and ANAME is empty
    // for a composed note.
    const struct {
        const char16_t* field;
        QString value;
    } row[] = {
        {u"MSGTYPE", u"2"_qs},
        {u"MSGFROM", u"0301234567"_qs},
        {u"MSGSUBJECT", u"Anruf"_qs},
        {u"MSGACCOUNT", u"FRITZ! 123"_qs},
        {u"COMPUTER", u"PC-BÜRO"_qs},
        {u"MSGUID", u"00112233445566778899AABBCCDDEEFF"_qs},
        {u"DATE", u"31.12.2026 23:59:59"_qs},
        {u"TOADRESS", u"0711 99"_qs},
        {u"FileName", path.FileName},
        {u"FILEDATAPATH", path.FILEDATAPATH},
        {u"MSGSTATUS", u"0"_qs},
        {u"MANDANT", u"0"_qs},
        {u"ANAME", QString()},
    };
    for (const auto& expected : row)
        EXPECT_EQ(Value(QString::fromUtf16(expected.field)), expected.value) << QString::fromUtf16(expected.field).toStdString();
}

// The place known before composing is the one filing the composed note chooses: the note's
// own lines come back upper-cased and with whole seconds.
TEST_F(CallerEMLFilerTest, PlaceOfTheOwnValuesIsWhereTheNoteIsFiled)
{
    // Lower-case and mixed-case uids, milliseconds to be dropped, and two times on either side of
    // the fileCreation >= 1 test in PlaceOfOwn, so both of its paths must agree with FileNote.
    const struct {
        QString uid;
        TDateTime created;
    } cases[] = {
        {u"00112233445566778899aabbccddeeff"_qs, EncodeDateTime(2026, 12, 31, 23, 59, 59, 999)},
        {u"ffeeddccbbaa99887766554433221100"_qs, EncodeDateTime(2027, 1, 1, 0, 0, 0, 0)},
        {u"0A1B2C3D4E5F60718293A4B5C6D7E8F9"_qs, EncodeDateTime(2026, 2, 28, 12, 30, 1, 500)},
        {u"00112233445566778899aabbccddeeff"_qs, EncodeDateTime(1899, 12, 31, 0, 0, 0, 1)},
        {u"00112233445566778899aabbccddeeff"_qs, EncodeDateTime(1899, 12, 30, 12, 0, 0, 0)},
        {u"00112233445566778899aabbccddeeff"_qs, EncodeDateTime(9999, 12, 31, 23, 59, 59, 0)},
    };
    for (const auto& c : cases) {
        TCallerEMLFiler filer(root, table, clock);
        TXData own;
        own.uid = c.uid;
        own.fileCreation = c.created;
        const TFilePath known = filer.PlaceOfOwn(own);
        EXPECT_EQ(known, filer.FileNote(Note(u"1"_qs, c.created, c.uid))) << c.uid.toStdString();
        // The predicted place is also where the file lies on disk, through FolderOf.
        EXPECT_TRUE(QFile::exists(TCustomEMLFiler::FolderOf(root, known) + known.FileName));
    }
}

TEST_F(CallerEMLFilerTest, FiledNoteAndTheFoldersMadeForItOutliveACrash)
{
    // A name lasts once the folder holding it is synced: the note's own, and for a new day
    // each folder that got a new one, up to the first that was there.
    const auto canonical = [this](const QStringList& paths) {
        QStringList result;
        for (const QString& path : paths)
            result.append(test::TSyncRecorder::Canonical(env.path(path)));
        return result;
    };
    TCallerEMLFiler filer(root, table, clock);
    const TDateTime created = EncodeDateTime(2026, 12, 31, 23, 59, 59, 0);
    {
        test::TSyncRecorder syncs;
        const TFilePath first = filer.FileNote(Note(u"1"_qs, created, u"00000000000000000000000000000001"_qs));
        // For the first note of a new day: the file, then each folder made for it up to the temp
        // folder, the first one that already existed.
        EXPECT_EQ(syncs.Synced(),
                  canonical({u"client/inbox/files/2026/12/31/"_qs + first.FileName, u"client/inbox/files/2026/12/31"_qs,
                             u"client/inbox/files/2026/12"_qs, u"client/inbox/files/2026"_qs,
                             u"client/inbox/files"_qs, u"client/inbox"_qs, u"client"_qs, {}}));
    }
    test::TSyncRecorder syncs;
    const TFilePath second = filer.FileNote(Note(u"2"_qs, created, u"00000000000000000000000000000002"_qs));
    // A second note in the same day folder syncs only the file and that folder.
    EXPECT_EQ(syncs.Synced(),
              canonical({u"client/inbox/files/2026/12/31/"_qs + second.FileName, u"client/inbox/files/2026/12/31"_qs}));
}

TEST_F(CallerEMLFilerTest, NoteWithoutDateOrUsableUidIsFiledUnderTodayWithAFreshName)
{
    const QByteArray cases[] = {
        "From: x\r\nSubject: s\r\n\r\nbody",            // no own header lines at all
        "X-LU.MO-UID:../../etc/passwd\r\n\r\nbody",     // a uid that would leave the folder
        QByteArray("\0\xff garbage", 10),               // not a message
    };
    for (const QByteArray& eml : cases) {
        TCallerEMLFiler filer(root, table, clock);
        const TFilePath path = filer.FileNote(eml);
        // Without usable own lines the fake clock's day is used.
        EXPECT_EQ(path.FILEDATAPATH, u"2027\\01\\01\\"_qs) << eml.constData();
        // The fresh name is 32 upper-case hex digits plus .EML.
        EXPECT_TRUE(QRegularExpression(u"^[0-9A-F]{32}\\.EML$"_qs).match(path.FileName).hasMatch()) << path.FileName.toStdString();
        EXPECT_TRUE(QFile::exists(root + u"2027/01/01/"_qs + path.FileName));
        // The row's date is the clock time as well.
        EXPECT_EQ(Value(u"DATE"_qs), u"01.01.2027 00:00:05"_qs);
    }
    // The current row, from the unparseable bytes, gets the default sender and subject.
    EXPECT_EQ(Value(u"MSGFROM"_qs), u"Unbekannt"_qs);
    EXPECT_EQ(Value(u"MSGSUBJECT"_qs), u"Der Absender hat keinen Betreff angegeben"_qs);
    // No folder is made for a zero date.
    EXPECT_FALSE(QDir(root + u"1899"_qs).exists());
}

TEST_F(CallerEMLFilerTest, FailedWriteAddsNoRow)
{
    QFile blocker(env.path(u"blocked"_qs));
    // A file standing where the root folder should be makes the write throw.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the root folder should be
    blocker.close();
    TCallerEMLFiler filer(env.path(u"blocked"_qs), table, clock);
    EXPECT_ANY_THROW(filer.FileNote(Note(u"1"_qs, EncodeDateTime(2026, 5, 6, 7, 8, 9, 0))));
    EXPECT_EQ(table.RecordCount(), 0);
}

TEST(EmlHeader, HostileCallerComesBackAsPlainText)
{
    // Numbers carrying mail syntax, an SQL quote, markup and a header line break.
    for (const QString& number : {u"\"0301\" <a@b.de>, evil@x.de"_qs, u"030'; DROP TABLE msgsys_g001;--"_qs,
                                  u"<b>1</b>\r\nBcc: x@y.de"_qs}) {
        TACC account;
        const QByteArray eml = ComposeCallNote({u"99"_qs, number, {}, {}, {}}, u"Anruf"_qs, 2, account, false,
                                               {u"00112233445566778899aabbccddeeff"_qs, 46000.5, {}, {}, {}})
                                   .eml;
        const TSmartEmailheader header = ParseEmlHeader(eml, 0);
        // The sender is the number with CR and LF removed, so no extra header line appears and the
        // recipients stay 99.
        EXPECT_EQ(header.sender, QString(number).remove(u'\r').remove(u'\n')) << number.toStdString();
        EXPECT_EQ(header.recipients, u"99"_qs);
    }
}

TEST(EmlHeader, ExtractMailAddress)
{
    // The first address with a dot after its at sign is taken; without one the whole text comes
    // back.
    const struct {
        QString text;
        QString address;
    } cases[] = {
        {u"Max Muster <max.muster@example.de>"_qs, u"max.muster@example.de"_qs},
        {u"0301234567"_qs, u"0301234567"_qs},
        {u"a@b"_qs, u"a@b"_qs}, // no dot after the at sign: the whole text
        {u"x y@z.co.uk, w@v.de"_qs, u"y@z.co.uk"_qs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractMailAddress(c.text), c.address) << c.text.toStdString();
}

} // namespace
