#include "linehub/calls/callnotefiling.h"

#include "foundation/text/datetime.h"
#include "linehub/calls/accountrecord.h"
#include "linehub/calls/callnotecomposer.h"
#include "linehub/calls/incomingcallhandler.h"
#include "tests/support/fakeclock.h"
#include "tests/support/tempenv.h"
#include "tests/support/waituntil.h"
#include "dataset/field.h"
#include "dataset/virtualdataset.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

using namespace qn;

namespace {

class CallNoteFilingTest : public ::testing::Test {
protected:
    CallNoteFilingTest()
    {
        table.SetFieldDefs(TIncomingCallHandler::MessageFieldDefs());
        table.Open();
    }

    QByteArray Compose() const
    {
        TACC account;
        return ComposeCallNote({u"0711 99"_qs, u"0301234"_qs, {}, {}, {}}, u"Anruf"_qs, 2, account, false, stamp).eml;
    }

    // Files the day folder holds, temp files beside a note included.
    QStringList DayFiles() const
    {
        return QDir(root + u"2026/07/08"_qs).entryList(QDir::Files | QDir::Hidden);
    }

    test::TempEnv env;
    test::TFakeClock clock {QDateTime(QDate(2026, 7, 8), QTime(9, 10, 11))};
    TVirtualDataset table;
    QString root = env.path(u"client/inbox/files/"_qs);
    TCallNoteStamp stamp {u"00112233445566778899aabbccddeeff"_qs, EncodeDateTime(2026, 7, 8, 9, 10, 11, 0), {}, {}};
    QThreadPool pool;
    std::atomic<int> uploads {0};
    QByteArray uploaded;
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
        TCallNoteFiling filing(pool, filer, stamp, upload);
        EXPECT_TRUE(test::WaitUntil([&] { return DayFiles().size() == 1; }, 5000));
    }
    EXPECT_EQ(DayFiles(), QStringList());
    EXPECT_EQ(uploads, 0);
    EXPECT_EQ(table.RecordCount(), 0);

    TCallNoteFiling filing(pool, filer, stamp, upload);
    const QByteArray eml = Compose();
    filing.HandOver(eml);
    EXPECT_EQ(filing.UploadOutcome(), std::optional<QString>(QString()));
    EXPECT_EQ(uploaded, eml) << "the copy read the whole note in place";
    const TFilePath place = filing.AddRow();
    EXPECT_EQ(place.FileName, u"00112233445566778899AABBCCDDEEFF.EML"_qs);
    EXPECT_EQ(place.FILEDATAPATH, u"2026\\07\\08\\"_qs);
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
    QDir().mkpath(env.path(u"client/inbox"_qs));
    QFile blocker(env.path(u"client/inbox/files"_qs)); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TCallerEMLFiler filer(root, table, clock);
    TCallNoteFiling filing(pool, filer, stamp, upload);
    filing.HandOver(Compose());
    EXPECT_ANY_THROW(filing.UploadOutcome());
    EXPECT_ANY_THROW(filing.AddRow());
    EXPECT_EQ(uploads, 0);
    EXPECT_EQ(table.RecordCount(), 0);
}

} // namespace
