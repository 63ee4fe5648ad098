/*
 * Tests the call note filing against a temporary folder, a fake clock and an in-memory message
 * table. The cases cover a file opened before any note exists that vanishes when none is handed
 * over, and a handed-over note that is written, copied and gets its row. They also cover a blocked
 * folder that gives errors and no row, a stock that supplies files made ahead, and last steps that
 * run once after the upload with its outcome.
 */
#include "linehub/calls/callnotefiling.h"

#include "foundation/text/datetime.h"
#include "linehub/calls/accountrecord.h"
#include "linehub/calls/calleremlfiler.h"
#include "linehub/calls/callnotecomposer.h"
#include "linehub/calls/incomingcallhandler.h"
#include "tests/support/fakeclock.h"
#include "tests/support/tempenv.h"
#include "tests/support/unnamedfiles.h"
#include "tests/support/waituntil.h"
#include "dataset/field.h"
#include "dataset/virtualdataset.h"
#include "foundation/files/filestock.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>

#include <set>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace qn;

namespace {

class CallNoteFilingTest : public ::testing::Test {
protected:
    CallNoteFilingTest()
    {
        // The table gets the handler's message fields, so AddRow has columns to store the row in.
        table.SetFieldDefs(TIncomingCallHandler::MessageFieldDefs());
        table.Open();
    }

    TEMLComposerResult Compose() const
    {
        TACC account;
        // An empty account has no templates. The fixed stamp makes the note's uid and place the
        // same on every call.
        return ComposeCallNote({u"0711 99"_qs, u"0301234"_qs, {}, {}, {}}, u"Anruf"_qs, 2, account, false, stamp);
    }

    // The place follows from the stamp and the clock, the same place the filer reads from the
    // note.
    TFilePath Place() const { return TCallerEMLFiler::PlaceOfStamp(stamp, clock); }

    // Files the day folder holds, temp files beside a note included.
    QStringList DayFiles() const
    {
        return QDir(root + u"2026/07/08"_qs).entryList(QDir::Files | QDir::Hidden);
    }

    test::TempEnv env;
    test::TFakeClock clock {QDateTime(QDate(2026, 7, 8), QTime(9, 10, 11))};
    TVirtualDataset table;
    QString root = env.path(u"client/inbox/files/"_qs);
    TCallNoteStamp stamp {u"00112233445566778899aabbccddeeff"_qs, EncodeDateTime(2026, 7, 8, 9, 10, 11, 0), {}, {}, {}};
    QThreadPool pool;
    std::atomic<int> uploads {0};
    QByteArray uploaded;
    // Each run of the step is counted and reads the placed file at its folder and name, so a test
    // can compare the copy with the note.
    TCallNoteFiling::TUploadMaker upload = [this](const QString& folder, const TFilePath& place) {
        return [this, path = QString(folder + place.FileName)] {
            ++uploads;
            QFile file(path);
            uploaded = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return QString();
        };
    };
};

TEST_F(CallNoteFilingTest, FileIsMadeWhileTheNoteIsComposedAndHoldsItOnceHandedOver)
{
    TCallerEMLFiler filer(root, table, clock);
    {
        // Opened before the note exists; a note never handed over leaves nothing.
        TCallNoteFiling filing(pool, root, Place(), upload);
        // Polls for up to 5000 ms until the opened file shows.
        EXPECT_TRUE(test::WaitUntil([&] { return DayFiles().size() == 1; }, 5000));
    }
    // Leaving the scope destroyed the filing: the file of the note never handed over is gone, no
    // upload ran, and no row was added.
    EXPECT_EQ(DayFiles(), QStringList());
    EXPECT_EQ(uploads, 0);
    EXPECT_EQ(table.RecordCount(), 0);

    TCallNoteFiling filing(pool, root, Place(), upload);
    const TEMLComposerResult note = Compose();
    const QByteArray& eml = note.eml;
    filing.HandOver(eml);
    // An empty error text means the upload ran and gave no error.
    EXPECT_EQ(filing.UploadOutcome(), std::optional<QString>(QString()));
    EXPECT_EQ(uploaded, eml) << "the copy read the whole note in place";
    const TFilePath place = filing.AddRow(filer, filer.ReadNote(note));
    // The file name is the stamp's uid in upper case plus ".EML"; the data path uses backslashes.
    EXPECT_EQ(place.FileName, u"00112233445566778899AABBCCDDEEFF.EML"_qs);
    EXPECT_EQ(place.FILEDATAPATH, u"2026\\07\\08\\"_qs);
    // The folder holds only the note; no temp file is left beside it.
    EXPECT_EQ(DayFiles(), QStringList {place.FileName});
    QFile filed(root + u"2026/07/08/"_qs + place.FileName);
    ASSERT_TRUE(filed.open(QIODevice::ReadOnly));
    EXPECT_EQ(filed.readAll(), eml);
    ASSERT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.FieldByName(u"MSGUID"_qs).AsString(), u"00112233445566778899AABBCCDDEEFF"_qs);
    EXPECT_EQ(table.FieldByName(u"FileName"_qs).AsString(), place.FileName);
    EXPECT_EQ(table.FieldByName(u"MSGFROM"_qs).AsString(), u"0301234"_qs);
}

TEST_F(CallNoteFilingTest, NoteThatCannotBeWrittenGetsNoRowAndNoCopy)
{
    // A plain file stands where the root's parent folder should be, so opening the note's file
    // fails.
    QDir().mkpath(env.path(u"client/inbox"_qs));
    QFile blocker(env.path(u"client/inbox/files"_qs)); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TCallerEMLFiler filer(root, table, clock);
    TCallNoteFiling filing(pool, root, Place(), upload);
    const TEMLComposerResult note = Compose();
    filing.HandOver(note.eml);
    // The open failure reaches the upload future and AddRow alike, and the upload step never ran.
    EXPECT_ANY_THROW(filing.UploadOutcome());
    EXPECT_ANY_THROW(filing.AddRow(filer, filer.ReadNote(note)));
    EXPECT_EQ(uploads, 0);
    EXPECT_EQ(table.RecordCount(), 0);
}

// The inodes of the files without a name this process holds in the folder.
std::set<ino_t> HeldUnnamedInodes(const QString& folder)
{
    // The canonical folder path plus a slash is used, so link targets under a linked temp folder
    // still match.
    const QByteArray prefix = QFile::encodeName(QDir(folder).canonicalPath()) + '/';
    std::set<ino_t> inodes;
    const QDir fds(u"/proc/self/fd"_qs);
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray link = QFile::encodeName(QFile::symLinkTarget(fds.filePath(fd)));
        struct stat st {};
        // On Linux, the link of an open file that was deleted ends in " (deleted)"; stat on the fd
        // path gives the inode of that open file.
        if (link.startsWith(prefix) && link.endsWith(" (deleted)") && ::stat(QFile::encodeName(fds.filePath(fd)), &st) == 0)
            inodes.insert(st.st_ino);
    }
    return inodes;
}

// With a stock, a note goes into a file made ahead in its folder's file system while the one
// before was filed; nothing but the notes shows in the folder.
TEST_F(CallNoteFilingTest, NoteGoesIntoAFileMadeAhead)
{
    TFileStock stock;
    TCallerEMLFiler filer(root, table, clock);
    const QString day = root + u"2026/07/08"_qs;
    QStringList names;
    std::set<ino_t> madeAhead;
    // Two notes in turn: the second must land in an inode that was held without a name after the
    // first.
    for (const QString& uid : {u"1"_qs.repeated(32), u"2"_qs.repeated(32)}) {
        stamp.uid = uid;
        TCallNoteFiling filing(pool, root, Place(), upload, &stock);
        const TEMLComposerResult note = Compose();
        filing.HandOver(note.eml);
        names.append(filing.AddRow(filer, filer.ReadNote(note)).FileName);
        EXPECT_EQ(filing.UploadOutcome(), std::optional<QString>(QString()));
        // names grows by one each round. The folder shows only the named notes, never a file made
        // ahead.
        EXPECT_EQ(DayFiles(), names);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(day + u'/' + names.back()).constData(), &st), 0);
        if (!madeAhead.empty()) {
            EXPECT_EQ(madeAhead.count(st.st_ino), 1u) << "the second note is in a file made ahead";
        }
        // Waits until the stock holds a file made ahead in the day folder, then records its inodes
        // for the next round.
        ASSERT_TRUE(test::WaitUntil([&] { return test::UnnamedFilesHeldIn(day) > 0; }, 5000));
        madeAhead = HeldUnnamedInodes(day);
    }
}

// The road's last steps come after the upload has ended, once, with its outcome as text, whether
// the upload ends before they are handed over or while they wait for it; what they raise reaches
// the road.
TEST_F(CallNoteFilingTest, LastStepsFollowTheEndedUploadOnceWithItsOutcome)
{
    struct Case {
        bool endsFirst;
        std::function<QString()> outcome;
        QString expected;
    };
    const std::vector<Case> cases {
        {true, [] { return QString(); }, QString()},
        {false, [] { return QString(); }, QString()},
        {true, [] { return u"Kopie fehlgeschlagen"_qs; }, u"Kopie fehlgeschlagen"_qs},
        {false, []() -> QString { throw std::runtime_error("kaputt"); }, u"kaputt"_qs},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(number);
        // A fresh uid for each case gives each note its own file.
        stamp.uid = QString::number(++number).repeated(32);
        std::promise<void> gate;
        std::shared_future<void> opened = gate.get_future().share();
        std::atomic<bool> uploadEnded {false};
        // The step waits on the gate, marks the upload as ended, then gives the case's outcome or
        // raises.
        const TCallNoteFiling::TUploadMaker held = [&](const QString&, const TFilePath&) {
            return [&, opened] {
                opened.wait();
                uploadEnded = true;
                return c.outcome();
            };
        };
        TCallerEMLFiler filer(root, table, clock);
        TCallNoteFiling filing(pool, root, Place(), held);
        const TEMLComposerResult note = Compose();
        filing.HandOver(note.eml);
        filing.AddRow(filer, filer.ReadNote(note));
        std::thread opener;
        // When endsFirst is set, the upload ends before AfterUpload, so the steps run at once on
        // this thread. Otherwise the gate opens 20 ms later, so the steps mostly wait and then run
        // on the upload thread.
        if (c.endsFirst) {
            gate.set_value();
            ASSERT_TRUE(test::WaitUntil([&] { return uploadEnded.load(); }, 5000));
        } else {
            opener = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20)); // mostly after the steps wait
                gate.set_value();
            });
        }
        int runs = 0;
        std::optional<QString> given;
        bool afterUpload = false;
        filing.AfterUpload([&](const std::optional<QString>& error) {
            ++runs;
            given = error;
            afterUpload = uploadEnded.load();
        });
        EXPECT_EQ(runs, 1);
        // The steps saw the upload as ended, so they never ran before it.
        EXPECT_TRUE(afterUpload);
        EXPECT_EQ(given, std::optional<QString>(c.expected));
        if (opener.joinable())
            opener.join();
    }

    // Raised by the steps on the upload's thread: raised to the road.
    std::promise<void> gate;
    // This step only waits for the gate and gives no error; the steps handed to AfterUpload are
    // what raise.
    const TCallNoteFiling::TUploadMaker held = [future = gate.get_future().share()](const QString&, const TFilePath&) {
        return [future] {
            future.wait();
            return QString();
        };
    };
    stamp.uid = u"f"_qs.repeated(32);
    TCallNoteFiling filing(pool, root, Place(), held);
    filing.HandOver(Compose().eml);
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.set_value();
    });
    // The exception thrown on the upload thread comes back through stepsRan's promise and is
    // raised by this call.
    EXPECT_THROW(filing.AfterUpload([](const std::optional<QString>&) { throw std::runtime_error("Tabelle weg"); }),
                 std::runtime_error);
    opener.join();
}

// Without an upload the last steps run at once and hear of none.
TEST_F(CallNoteFilingTest, LastStepsWithoutAnUploadRunAtOnce)
{
    TCallerEMLFiler filer(root, table, clock);
    // Without a maker no step is made, so the filing has no upload to wait for.
    TCallNoteFiling filing(pool, root, Place(), {});
    const TEMLComposerResult note = Compose();
    filing.HandOver(note.eml);
    filing.AddRow(filer, filer.ReadNote(note));
    int runs = 0;
    filing.AfterUpload([&](const std::optional<QString>& error) {
        ++runs;
        EXPECT_EQ(error, std::nullopt);
    });
    EXPECT_EQ(runs, 1);
}

} // namespace
