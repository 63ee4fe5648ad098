#include "linehub/calls/incomingcallhandler.h"

#include "foundation/text/datetime.h"
#include "linehub/calls/emlheader.h"
#include "linehub/lines/eventmessage.h"
#include "linehub/testing/notificationrow.h"
#include "linehub/testing/recordingbroadcaster.h"
#include "tests/support/fakeclock.h"
#include "tests/support/gate.h"
#include "tests/support/syncrecorder.h"
#include "tests/support/tempenv.h"
#include "tests/support/waituntil.h"
#include "ipc/hubprotocol.h"
#include "ipc/streamstorage.h"
#include "wire/transportheader.h"
#include "dataset/virtualdataset.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

using namespace qn;

namespace {

namespace value = hub::value;

class IncomingCallTest : public ::testing::Test {
protected:
    IncomingCallTest()
    {
        account.SetText(accountcol::kAccountName, u"Zentrale"_qs);
        account.SetText(accountcol::kSmallTemplate, u"<b>[CALLFROM]</b>"_qs);
        account.SetText(accountcol::kSoundFile, u"ring.wav"_qs);
        account.SetFlag(accountcol::kSignal, true);
        ports.lookupCaller = [this](const QString& number) -> std::optional<TCallerHit> {
            searched.append(number);
            if (tableFails)
                throw std::runtime_error("Verbindung nicht geöffnet");
            if (table.contains(number))
                return TCallerHit {table.value(number), 42, 7};
            return std::nullopt;
        };
        ports.queueOnlineLookup = [this](const QString& number, qint32 uid) {
            online.append(number);
            if (onlineAnswerMs >= 0) {
                QTimer::singleShot(onlineAnswerMs, [this, uid] { Answer(uid, onlineName); });
            }
            lastUid = uid;
            return true;
        };
        ports.prepareUpload = [this](const QString& folder, const QString& fileName, const QString& root) {
            return [this, folder, fileName, root] {
                steps.append(u"upload "_qs + root + fileName);
                uploaded = Contents(folder + fileName);
                return uploadError;
            };
        };
        ports.storeRow = [this](TVirtualDataset&) {
            steps.append(u"store"_qs);
            return storeError;
        };
        ports.sendToPipeHost = [this](const QByteArray& message, const QList<qint32>& destinations) {
            steps.append(u"pipe"_qs);
            pipeMessage = message;
            pipeDestinations = destinations;
            return true;
        };
    }

    TIncomingCallHandler& Handler()
    {
        if (!handler) {
            TIncomingCallOptions options;
            options.clientRoot = env.path(u"client"_qs);
            options.nameWaitMs = nameWaitMs;
            options.clock = &clock;
            options.computer = u"pc1"_qs;
            options.user = u"anna"_qs;
            options.keptRetryMs = 20;
            options.keptRetryLongestMs = keptRetryLongestMs;
            options.refusalsToPutAside = refusalsToPutAside;
            options.notifyWaitMs = notifyWaitMs;
            options.tableWaitMs = tableWaitMs;
            handler = std::make_unique<TIncomingCallHandler>(
                clients, ports, options, [this] { return currentAccount; }, [this] { return rules; });
        }
        return *handler;
    }

    static QByteArray Contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void Answer(qint32 uid, const QString& name)
    {
        TStreamStorage result;
        result.WriteInteger(value::Command, hub::command::LookupResult);
        result.WriteString(u"UID"_qs, QString::number(uid));
        result.WriteString(u"CallerName"_qs, name);
        Handler().TakeLookupResult(result);
    }

    // Rings and waits until the call is announced (or dropped): its road goes on from the loop.
    void Call(const QString& number, const QString& areaCode = {})
    {
        Handler().HandleIncomingCall(areaCode, number, account, u"0711 5555"_qs);
        WaitForCalls();
    }
    void WaitForCalls()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return Handler().CallsUnderWay() == 0; }, 10000));
    }

    // The row the last notification carried.
    QVariantMap NotifiedRow() const
    {
        const TEventMessage& message = clients.messages.back();
        const QList<QVariantMap> rows =
            test::DecodeRows(message.Value(value::DataSet).toByteArray(), message.Value(value::Struct).toByteArray());
        return rows.size() == 1 ? rows.front() : QVariantMap();
    }

    // The word that makes journals read their calls again: a call notification with no row
    // and no signal, which no notifier shows.
    static bool IsJournalWord(const TEventMessage& message)
    {
        return message.Value(value::Dest).toInt() == hub::kDestCallNotification
            && !message.Value(value::Signal).toBool()
            && test::DecodeRows(message.Value(value::DataSet).toByteArray(), message.Value(value::Struct).toByteArray())
                   .isEmpty();
    }

    QStringList FiledNotes() const
    {
        QStringList files;
        QDirIterator it(env.path(u"client/inbox/files"_qs), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    }

    test::TempEnv env;
    test::TFakeClock clock {QDateTime(QDate(2026, 7, 8), QTime(9, 10, 11))};
    test::TRecordingBroadcaster clients;
    TCallRoadPorts ports;
    TACC account;
    std::optional<TACC> currentAccount;
    QStringList rules;
    QHash<QString, QString> table;
    std::atomic<bool> tableFails {false}; // read on the search and store threads
    QStringList searched;
    QStringList online;
    int onlineAnswerMs = -1;
    QString onlineName;
    qint32 lastUid = 0;
    int nameWaitMs = 100;
    int notifyWaitMs = 1000;
    int tableWaitMs = 10000;
    int keptRetryLongestMs = 1000;
    int refusalsToPutAside = 1000;
    QString uploadError;
    QString storeError;
    QByteArray uploaded;
    QStringList steps;
    QByteArray pipeMessage;
    QList<qint32> pipeDestinations;
    std::unique_ptr<TIncomingCallHandler> handler;
};

TEST_F(IncomingCallTest, CallerRulesNameOrDropWithoutLookups)
{
    rules = {u"0301*=Kanzlei<br>Nord%Ost="_qs, u"0302*=Werbung=n"_qs, u"0303*=Werbung=N"_qs, u"0304*=Werbung=nN"_qs,
             u"0305*=Nn bleibt=Nn"_qs, u"0306*=x bleibt=x"_qs, u"1*=Eins="_qs, u"0307*=a=b=c"_qs, u"0308*=a"_qs,
             u"0309=Genau="_qs};
    const struct {
        QString number;
        std::optional<QString> name; // none: dropped
    } cases[] = {
        {u"030112"_qs, u"Kanzlei\r\nNord\r\nOst"_qs},
        {u"030299"_qs, std::nullopt},
        {u"030399"_qs, std::nullopt},
        {u"030499"_qs, std::nullopt},
        {u"030599"_qs, u"Nn bleibt"_qs},
        {u"030699"_qs, u"x bleibt"_qs},
        {u"1*"_qs, u"Eins"_qs},
        {u"0309"_qs, u"Genau"_qs},
    };
    for (const auto& c : cases) {
        const size_t before = clients.messages.size();
        Call(u"  "_qs + c.number + u" "_qs);
        if (!c.name) {
            EXPECT_EQ(clients.messages.size(), before) << c.number.toStdString();
            continue;
        }
        ASSERT_EQ(clients.messages.size(), before + 1) << c.number.toStdString();
        EXPECT_EQ(NotifiedRow().value(u"ANAME"_qs).toString(), *c.name);
    }
    EXPECT_TRUE(searched.isEmpty());
    EXPECT_TRUE(online.isEmpty());
    EXPECT_EQ(FiledNotes().size(), 5);

    // a two-character pattern with "*", and lines of two or four parts, name nobody
    for (const QString& number : {u"123"_qs, u"030799"_qs, u"030899"_qs}) {
        Call(number);
        EXPECT_EQ(NotifiedRow().value(u"ANAME"_qs).toString(), QString()) << number.toStdString();
    }
    EXPECT_EQ(searched, (QStringList{u"123"_qs, u"030799"_qs, u"030899"_qs}));
}

TEST_F(IncomingCallTest, TableNamesAtOnceAndLineCallsRetryWithTheAreaCode)
{
    nameWaitMs = 10000;
    table.insert(u"0301234"_qs, u"Anna Nord"_qs);
    table.insert(u"07115678"_qs, u"Büro Süd"_qs);
    QElapsedTimer elapsed;
    elapsed.start();
    Call(u"0301234"_qs);
    Call(u"5678"_qs, u"711"_qs);
    EXPECT_LT(elapsed.elapsed(), 5000); // nobody waited for the online name
    EXPECT_EQ(searched, (QStringList{u"0301234"_qs, u"5678"_qs, u"07115678"_qs}));
    EXPECT_EQ(online, (QStringList{u"0301234"_qs, u"5678"_qs}));
    ASSERT_EQ(clients.messages.size(), 2u);
    const QVariantMap row = NotifiedRow();
    EXPECT_EQ(row.value(u"ANAME"_qs).toString(), u"Büro Süd"_qs);
    EXPECT_EQ(row.value(u"MANDANT"_qs).toInt(), 7);
    EXPECT_EQ(row.value(u"ADRESSID"_qs).toString(), u"42"_qs);
    // the online answers that come now find nobody waiting
    Answer(lastUid, u"zu spät"_qs);
    EXPECT_EQ(Handler().PendingNames(), 0);
}

TEST_F(IncomingCallTest, OnlineNameIsWaitedForWithinTheBound)
{
    const struct {
        int answerMs;
        QString answer;
        QString name;
    } cases[] = {
        {20, u"Max Muster\r\nWeg 1"_qs, u"Max Muster\r\nWeg 1"_qs},
        {20, QString(), u"Unbekannt"_qs}, // a lookup that found nothing
        {-1, QString(), QString()},       // no answer: the wait ends, the call is filed
    };
    nameWaitMs = 300;
    for (const auto& c : cases) {
        onlineAnswerMs = c.answerMs;
        onlineName = c.answer;
        Call(u"0401"_qs);
        EXPECT_EQ(NotifiedRow().value(u"ANAME"_qs).toString(), c.name) << c.name.toStdString();
        EXPECT_EQ(Handler().PendingNames(), 0);
    }
    EXPECT_EQ(clients.messages.size(), 3u);
}

TEST_F(IncomingCallTest, FileAndRowGoBeforeTheNotificationAndFailuresLoseNothing)
{
    tableFails = true;
    storeError = u"Schreibfehler"_qs;
    ports.sendToPipeHost = [this](const QByteArray& message, const QList<qint32>& destinations) {
        steps.append(u"pipe"_qs);
        pipeMessage = message;
        pipeDestinations = destinations;
        EXPECT_EQ(clients.messages.size(), 1u); // the clients heard first
        return false;
    };
    Call(u"0301"_qs);
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps.at(0), u"upload ALL:\\email\\inbox\\files\\2026\\07\\08\\"_qs + NotifiedRow().value(u"FileName"_qs).toString());
    EXPECT_EQ(steps.at(1), u"store"_qs);
    EXPECT_EQ(steps.at(2), u"pipe"_qs);
    ASSERT_EQ(clients.messages.size(), 1u);
    ASSERT_EQ(FiledNotes().size(), 1);
    QFile filed(FiledNotes().front());
    ASSERT_TRUE(filed.open(QIODevice::ReadOnly));
    EXPECT_EQ(filed.readAll(), uploaded);
    EXPECT_EQ(Handler().KeptRows(), 1); // the row that failed waits

    TTransportHeader header;
    ASSERT_TRUE(ReadTransportHeader(pipeMessage, header));
    EXPECT_EQ(header, FillTransportHeader(-1, 9000, 0, 0, TTransportHeader::kKindRecordStream));
    EXPECT_EQ(pipeDestinations, QList<qint32> {7000});
    const TEventMessage& message = clients.messages.back();
    const QList<QVariantMap> piped =
        test::DecodeRows(pipeMessage.mid(TTransportHeader::kSize), message.Value(value::Struct).toByteArray());
    ASSERT_EQ(piped.size(), 1);
    EXPECT_EQ(piped.front(), NotifiedRow());
}

TEST_F(IncomingCallTest, NoteIsWrittenAndHandedOverWhileTheCallerIsSoughtAndTheRowWaitsForBoth)
{
    // The upload is held until the table search has seen it running: one after the other,
    // either side would wait for the other in vain.
    test::TGate uploadHeld;
    std::atomic<bool> releasedBySearch {false};
    std::atomic<bool> uploading {false};
    bool searchSawUpload = false;
    bool storeSawNoteAndUploadDone = false;
    ports.lookupCaller = [&](const QString&) -> std::optional<TCallerHit> {
        searchSawUpload = uploadHeld.WaitForWaiting(1);
        releasedBySearch = true;
        uploadHeld.Open();
        return TCallerHit {u"Anna Nord"_qs, 42, 7};
    };
    ports.prepareUpload = [&](const QString& folder, const QString& fileName, const QString&) {
        return [&, path = QString(folder + fileName)] {
            uploading = true;
            uploadHeld.Pass();
            EXPECT_TRUE(releasedBySearch) << "the upload waited for a search that never came";
            // Long enough that a store not waiting for the upload would find it running.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            uploaded = Contents(path);
            uploading = false;
            return QString();
        };
    };
    test::TSyncRecorder syncs;
    ports.storeRow = [&](TVirtualDataset& row) {
        const QString folder = env.path(u"client/inbox/files/2026/07/08"_qs);
        const QString path = folder + u'/' + row.FieldByName(u"FileName"_qs).AsString();
        const QByteArray note = Contents(path);
        const QStringList synced = syncs.Synced();
        const qsizetype dataSynced = synced.indexOf(test::TSyncRecorder::Canonical(path));
        storeSawNoteAndUploadDone = !uploading && !note.isEmpty() && note == uploaded && dataSynced >= 0
            && synced.indexOf(test::TSyncRecorder::Canonical(folder), dataSynced) > dataSynced;
        return QString();
    };
    Call(u"0301"_qs);
    EXPECT_TRUE(searchSawUpload) << "the search ran before the upload had begun";
    EXPECT_TRUE(storeSawNoteAndUploadDone);
    ASSERT_EQ(clients.messages.size(), 1u);
    EXPECT_EQ(NotifiedRow().value(u"ANAME"_qs).toString(), u"Anna Nord"_qs);

    // A note the disk does not take: the call is announced all the same and waits in memory;
    // nothing goes to the connector before its note is written.
    QDir(env.path(u"client/inbox/files"_qs)).removeRecursively();
    QFile blocker(env.path(u"client/inbox/files"_qs));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ports.lookupCaller = {};
    ports.prepareUpload = [&](const QString&, const QString&, const QString&) {
        return [&] {
            steps.append(u"upload"_qs);
            return QString();
        };
    };
    ports.storeRow = [&](TVirtualDataset&) {
        steps.append(u"store"_qs);
        return QString();
    };
    handler.reset();
    steps.clear();
    Call(u"0302"_qs);
    ASSERT_EQ(clients.messages.size(), 2u);
    EXPECT_EQ(NotifiedRow().value(u"MSGFROM"_qs).toString(), u"0302"_qs);
    QTest::qWait(60); // tries while the disk still refuses
    EXPECT_EQ(steps, QStringList {u"pipe"_qs});
    EXPECT_EQ(Handler().KeptRows(), 1);
    ASSERT_TRUE(QFile::remove(env.path(u"client/inbox/files"_qs)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Handler().KeptRows() == 0; }, 5000));
    EXPECT_EQ(steps, (QStringList {u"pipe"_qs, u"upload"_qs, u"store"_qs}));
    EXPECT_EQ(FiledNotes().size(), 1);
}

TEST_F(IncomingCallTest, NotificationCarriesTheCallAndItsRow)
{
    Call(u"0301"_qs);
    ASSERT_EQ(clients.messages.size(), 1u);
    const TEventMessage& message = clients.messages.front();
    QStringList names;
    for (const auto& [name, v] : message.Values())
        names.append(name);
    EXPECT_EQ(names, (QStringList{value::NoName, value::CallTo, value::CallFrom, value::MessageTyp, value::DataSet,
                                  value::Struct, value::Source, value::Signal, value::VoiceNotifier,
                                  value::HTMLNotifier, value::AccountName, value::Dest}));
    EXPECT_EQ(message.Id(), QString());
    EXPECT_EQ(message.Value(value::NoName), QVariant(false));
    EXPECT_EQ(message.Value(value::CallTo), QVariant(u"0711 5555"_qs));
    EXPECT_EQ(message.Value(value::CallFrom), QVariant(u"0301"_qs));
    EXPECT_EQ(message.Value(value::MessageTyp), QVariant(u"mt_Voice"_qs));
    EXPECT_EQ(message.Value(value::Source), QVariant(9000));
    EXPECT_EQ(message.Value(value::Signal), QVariant(true));
    EXPECT_EQ(message.Value(value::VoiceNotifier), QVariant(u"ring.wav"_qs));
    EXPECT_EQ(message.Value(value::HTMLNotifier), QVariant(u"<b>[CALLFROM]</b>"_qs));
    EXPECT_EQ(message.Value(value::AccountName), QVariant(u"Zentrale"_qs));
    EXPECT_EQ(message.Value(value::Dest), QVariant(8000));
    const QVariantMap row = NotifiedRow();
    EXPECT_EQ(row.value(u"MSGTYPE"_qs).toInt(), 2);
    EXPECT_EQ(row.value(u"MSGFROM"_qs).toString(), u"0301"_qs);
    EXPECT_EQ(row.value(u"MSGSUBJECT"_qs).toString(), u"Anruf"_qs);
    EXPECT_EQ(row.value(u"MSGACCOUNT"_qs).toString(), u"ZENTRALE"_qs);
    EXPECT_DOUBLE_EQ(row.value(u"DATE"_qs).toDouble(), EncodeDateTime(2026, 7, 8, 9, 10, 11, 0));
}

TEST_F(IncomingCallTest, HostileCallerAndNameStayPlainText)
{
    const QString number = u"0301\"'); DROP TABLE msgsys_g001;--<b>x</b>\r\nBcc: a@b.de"_qs;
    const QString name = u"<script>alert(1)</script>\r\n'; DELETE FROM x;--"_qs;
    table.insert(number, name);
    Call(number);
    ASSERT_EQ(clients.messages.size(), 1u);
    EXPECT_EQ(clients.messages.back().Value(value::CallFrom).toString(), number);
    const QVariantMap row = NotifiedRow();
    EXPECT_EQ(row.value(u"ANAME"_qs).toString(), name);
    const QString oneLine = QString(number).remove(u'\r').remove(u'\n');
    EXPECT_EQ(row.value(u"MSGFROM"_qs).toString(), oneLine);
    const TSmartEmailheader header = ParseEmlHeader(uploaded, 0);
    EXPECT_EQ(header.sender, oneLine);
    EXPECT_EQ(header.recipients, u"0711 5555"_qs);
    EXPECT_FALSE(uploaded.contains("\nBcc:"));
}

TEST_F(IncomingCallTest, UnknownCallerAndMissingAccount)
{
    Call(u"   "_qs);
    ASSERT_EQ(clients.messages.size(), 1u);
    EXPECT_EQ(clients.messages.back().Value(value::NoName), QVariant(true));
    EXPECT_EQ(NotifiedRow().value(u"MSGFROM"_qs).toString(), u"Unbekannt"_qs);
    EXPECT_TRUE(searched.isEmpty());
    EXPECT_TRUE(online.isEmpty());

    Handler().HandleIncomingCall({}, u"0301"_qs, std::nullopt, u"x"_qs); // no account at all
    WaitForCalls();
    EXPECT_EQ(clients.messages.size(), 1u);
    currentAccount = account; // the current account files line calls
    Handler().HandleIncomingCall({}, u"0301"_qs, std::nullopt, u"x"_qs);
    WaitForCalls();
    EXPECT_EQ(clients.messages.size(), 2u);
}

// A ring is taken up at once: its note is filed and uploaded before the call is handled from the
// event loop, which looks the caller up, stores the row and tells the clients. A dropped call
// starts no file work; one taken and never handled leaves its note without a row.
TEST_F(IncomingCallTest, RingFilesItsNoteAtOnceAndTheLoopFinishesTheCall)
{
    rules = {u"0302*=Werbung=n"_qs, u"0303*=Kanzlei="_qs};
    std::atomic<int> uploads {0};
    ports.prepareUpload = [&](const QString&, const QString&, const QString&) {
        return [&] {
            ++uploads;
            return QString();
        };
    };
    std::atomic<int> stores {0}; // counted on the store's thread
    ports.storeRow = [&](TVirtualDataset&) {
        ++stores;
        return QString();
    };
    const struct {
        QString number;
        bool handled;
        bool filed;
        QStringList searched; // while handled
        QString name;
    } cases[] = {
        {u"0301"_qs, true, true, {u"0301"_qs}, QString()},
        {u"030399"_qs, true, true, {}, u"Kanzlei"_qs},
        {u"030299"_qs, true, false, {}, QString()},
        {u"0301"_qs, false, true, {}, QString()},
        {u"030299"_qs, false, false, {}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number.toStdString() + (c.handled ? " handled" : " never handled"));
        const qsizetype notesBefore = FiledNotes().size();
        const int uploadsBefore = uploads;
        const int storesBefore = stores;
        const size_t toldBefore = clients.messages.size();
        searched.clear();
        std::shared_ptr<TIncomingCallHandler::TRingingCall> call =
            Handler().TakeRing({}, c.number, account, u"0711 5555"_qs);
        if (c.filed) {
            EXPECT_TRUE(test::WaitUntil([&] { return uploads == uploadsBefore + 1; }, 5000));
            EXPECT_EQ(FiledNotes().size(), notesBefore + 1);
        }
        EXPECT_TRUE(searched.isEmpty());
        EXPECT_EQ(stores, storesBefore);
        EXPECT_EQ(clients.messages.size(), toldBefore);

        if (c.handled) {
            Handler().HandleIncomingCall(*call);
            WaitForCalls();
        }
        call.reset();
        const int filed = c.filed ? 1 : 0;
        const int told = c.filed && c.handled ? 1 : 0;
        EXPECT_EQ(FiledNotes().size(), notesBefore + filed);
        EXPECT_EQ(uploads, uploadsBefore + filed);
        EXPECT_EQ(stores, storesBefore + told);
        ASSERT_EQ(clients.messages.size(), toldBefore + told);
        EXPECT_EQ(searched, c.searched);
        if (told) {
            EXPECT_EQ(NotifiedRow().value(u"ANAME"_qs).toString(), c.name);
        }
    }
}

// A message table of the data connector that is gone until the test brings it back.
struct KeptRowsTest : IncomingCallTest {
    KeptRowsTest()
    {
        ports.queueOnlineLookup = nullptr; // no waits: every step happens where the test says
        ports.openMessageTable = [] {
            auto table = std::make_unique<TVirtualDataset>();
            table->SetFieldDefs(TIncomingCallHandler::MessageFieldDefs());
            table->Open();
            return table;
        };
        ports.storeRow = [this](TVirtualDataset& row) -> TConnectorReply {
            if (holdStore)
                holdStore();
            if (gone)
                return TConnectorReply::Unanswered(u"Keine Antwort vom Datenserver"_qs);
            if (!storeError.isEmpty())
                return storeError;
            stored.append(row.FieldByName(u"MSGFROM"_qs).AsString());
            storedNames.append(row.FieldByName(u"ANAME"_qs).AsString());
            if (onStore)
                std::exchange(onStore, {})();
            return QString();
        };
        ports.prepareUpload = [this](const QString&, const QString& fileName, const QString&) {
            return [this, fileName]() -> TConnectorReply {
                if (gone)
                    return TConnectorReply::Unanswered(u"Verbindung nicht geöffnet"_qs);
                if (uploadError.isEmpty())
                    uploads.append(fileName);
                return uploadError;
            };
        };
    }
    // A connector that is gone answers nothing.
    void ConnectorGone(bool isGone) { gone = isGone; }

    std::atomic<bool> gone {false}; // read on the store's thread
    QStringList stored;
    QStringList storedNames;
    QStringList uploads;
    std::function<void()> onStore;
    std::function<void()> holdStore; // runs on the store's thread
};

TEST_F(KeptRowsTest, RowsOfCallsWhileTheConnectorIsGoneAreStoredInOrderOnce)
{
    ConnectorGone(true);
    Call(u"0301"_qs);
    Call(u"0302"_qs);
    EXPECT_EQ(clients.messages.size(), 2u); // announced at once all the same
    EXPECT_EQ(Handler().KeptRows(), 2);
    EXPECT_FALSE(Handler().StoreKeptRows());

    // Back: the next call's row waits behind the kept ones; a call that arrives while a
    // row is being stored goes after it.
    ConnectorGone(false);
    test::TGate gate;
    holdStore = [&gate] { gate.Pass(); };
    Call(u"0303"_qs);
    ASSERT_TRUE(gate.WaitForWaiting(1));
    Call(u"0304"_qs);
    gate.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Handler().KeptRows() == 0; }, 5000));
    EXPECT_EQ(stored, (QStringList {u"0301"_qs, u"0302"_qs, u"0303"_qs, u"0304"_qs}));
    EXPECT_EQ(uploads.size(), 4);
    EXPECT_EQ(uploads.removeDuplicates(), 0);
    EXPECT_EQ(Handler().KeptRows(), 0);
    EXPECT_TRUE(Handler().StoreKeptRows());
    EXPECT_EQ(stored.size(), 4);
}

TEST_F(KeptRowsTest, KeptRowsAreTriedAgainWithoutANewCallAndNeverDroppedSilently)
{
    ConnectorGone(true);
    Call(u"0301"_qs);
    QTest::qWait(60); // tries while still gone change nothing
    EXPECT_EQ(Handler().KeptRows(), 1);
    ConnectorGone(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored.size() == 1; }, 2000));
    QTest::qWait(60);
    EXPECT_EQ(stored, QStringList {u"0301"_qs});
    // Announced at once, stored later: then the journals are told.
    ASSERT_EQ(clients.messages.size(), 2u);
    EXPECT_FALSE(IsJournalWord(clients.messages.front()));
    EXPECT_TRUE(IsJournalWord(clients.messages.back()));

    // Still kept when linehub ends: the log names the call and its note.
    ConnectorGone(true);
    Call(u"0302"_qs);
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { logged.append(text); });
    handler.reset();
    qInstallMessageHandler(previous);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.front().contains(u"0302"_qs)) << logged.front().toStdString();
    EXPECT_TRUE(logged.front().contains(u".EML"_qs)) << logged.front().toStdString();
}

TEST_F(KeptRowsTest, ConnectorThatHangsHoldsTheNotificationBackOnlyAMoment)
{
    notifyWaitMs = 50;
    test::TGate gate;
    holdStore = [&gate] { gate.Pass(); };
    Call(u"0301"_qs);
    // Told while its store still hangs; the row follows when it can.
    EXPECT_EQ(clients.messages.size(), 1u);
    EXPECT_TRUE(stored.isEmpty());
    gate.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Handler().KeptRows() == 0; }, 5000));
    EXPECT_EQ(stored, QStringList {u"0301"_qs});
}

TEST_F(KeptRowsTest, NoteThatDidNotReachTheServerKeepsItsRowBackUntilItDoes)
{
    uploadError = u"Verzeichnis kann nicht erstellt werden"_qs;
    Call(u"0301"_qs);
    QTest::qWait(60); // tries while the upload fails store nothing
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_EQ(Handler().KeptRows(), 1);
    uploadError.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Handler().KeptRows() == 0; }, 5000));
    EXPECT_EQ(uploads.size(), 1);
    EXPECT_EQ(stored, QStringList {u"0301"_qs});
}

// The caller table hangs (its connector stopped): the call is announced with its number while
// this thread serves its events, and its row waits for the name until the table answers.
TEST_F(KeptRowsTest, TableThatHangsHoldsTheCallBackOnlyAMomentAndItsRowGetsTheNameOnceItAnswers)
{
    tableWaitMs = 200;
    table.insert(u"0301"_qs, u"Anna Nord"_qs);
    test::TGate tableHangs;
    ports.lookupCaller = [this, &tableHangs](const QString& number) -> std::optional<TCallerHit> {
        tableHangs.Pass();
        if (table.contains(number))
            return TCallerHit {table.value(number), 42, 7};
        return std::nullopt;
    };
    bool served = false; // as a router line that comes meanwhile
    QTimer::singleShot(20, [&served] { served = true; });
    Call(u"0301"_qs);
    EXPECT_TRUE(served);
    ASSERT_EQ(clients.messages.size(), 1u);
    EXPECT_EQ(clients.messages.back().Value(value::CallFrom).toString(), u"0301"_qs);
    EXPECT_EQ(NotifiedRow().value(u"ANAME"_qs).toString(), QString());
    EXPECT_TRUE(stored.isEmpty());

    tableHangs.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Handler().KeptRows() == 0; }, 5000));
    EXPECT_EQ(stored, QStringList {u"0301"_qs});
    EXPECT_EQ(storedNames, QStringList {u"Anna Nord"_qs});
    // Stored after it was announced: the journals hear of it, the notifier hears nothing new.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clients.messages.size() == 2; }, 5000));
    EXPECT_TRUE(IsJournalWord(clients.messages.back()));
}

// Every failed try of a waiting row makes the next one come later; a row the connector refuses
// (answers with an error) is put aside after its refusals though no other call is stored, while
// one it leaves unanswered waits for it however often it was tried.
TEST_F(KeptRowsTest, RefusedRowIsPutAsideOnItsOwnAndUnansweredOnesWaitWithTriesEverMoreSeldom)
{
    refusalsToPutAside = 3;
    keptRetryLongestMs = 300000;
    std::atomic<int> tries {0};
    std::atomic<bool> refuses {false};
    ports.storeRow = [&](TVirtualDataset&) -> TConnectorReply {
        ++tries;
        return refuses ? TConnectorReply(u"Feld zu lang"_qs) : TConnectorReply::Unanswered(u"Keine Antwort"_qs);
    };
    const QString refused = env.path(u"client/inbox/pending/refused"_qs);

    Call(u"0301"_qs);
    QTest::qWait(1500); // a try every 20 ms would make 75
    std::printf("unanswered row tried %d times in 1.5 s\n", tries.load());
    EXPECT_LE(tries, 8);
    EXPECT_GE(tries, 3);
    EXPECT_EQ(Handler().KeptRows(), 1);
    EXPECT_TRUE(QDir(refused).entryList(QDir::Files).isEmpty());

    handler.reset();
    refuses = true;
    tries = 0;
    Call(u"0302"_qs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Handler().KeptRows() == 0; }, 5000));
    EXPECT_EQ(tries, 3);
    EXPECT_EQ(QDir(refused).entryList(QDir::Files).size(), 1);
    QTest::qWait(300);
    EXPECT_EQ(tries, 3); // nothing left to try
}

// A call an earlier run left waiting before its name was sought, taken up while the connector
// is away: its name is sought once the table answers, before its row is stored.
TEST_F(KeptRowsTest, CallRemadeAfterARestartIsNamedOnceTheTableAnswers)
{
    table.insert(u"5678"_qs, u"Anna Nord"_qs);
    table.insert(u"07115555"_qs, u"Büro Süd"_qs);
    // Rung, filed, and never handled: linehub ended before.
    Handler().TakeRing({}, u"5678"_qs, account, u"0711 5555"_qs).reset();
    Handler().TakeRing(u"711"_qs, u"5555"_qs, account, u"0711 5555"_qs).reset();
    handler.reset();

    ConnectorGone(true);
    tableFails = true;
    Handler().TakeUpLeftCalls();
    QTest::qWait(100); // several tries while it is away
    EXPECT_EQ(Handler().KeptRows(), 2);
    ConnectorGone(false);
    tableFails = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Handler().KeptRows() == 0; }, 5000));
    EXPECT_EQ(stored, (QStringList {u"5678"_qs, u"5555"_qs}));
    EXPECT_EQ(storedNames, (QStringList {u"Anna Nord"_qs, u"Büro Süd"_qs}));
}

} // namespace

namespace {

// linehub's end: the last try, then the server frees its data connection while the loop
// still turns and the retry timer runs. Nothing may use the connection after it is gone.
TEST_F(KeptRowsTest, NoStoreOrUploadReachesTheConnectionOnceStoringHasEnded)
{
    auto* connection = new QString(u"offen"_qs);
    std::atomic<bool> ended = false;
    std::atomic<int> usedAfterEnd = 0;
    test::TGate gate;
    const auto use = [&] {
        if (ended) {
            ++usedAfterEnd;
            gate.Pass(); // the connection is freed meanwhile
        }
        return connection->isEmpty() ? QString() : u"Speichern nicht bestätigt"_qs;
    };
    ports.storeRow = [use](TVirtualDataset&) { return use(); };
    ports.prepareUpload = [use](const QString&, const QString&, const QString&) {
        return std::function<QString()>([use] { return use().isEmpty() ? u"weg"_qs : QString(); });
    };
    Call(u"0301"_qs);
    EXPECT_FALSE(Handler().EndStoring());
    ended = true;
    Call(u"0302"_qs); // a ring during the end waits on disk
    EXPECT_EQ(clients.messages.size(), 2u);

    // The retry timer has many turns meanwhile.
    EXPECT_FALSE(QTest::qWaitFor([&] { return usedAfterEnd > 0; }, 1000));
    delete connection;
    gate.Open();
    handler.reset();
    EXPECT_EQ(usedAfterEnd, 0);
    EXPECT_EQ(QDir(env.path(u"client/inbox/pending"_qs)).entryList({u"*.call"_qs}, QDir::Files).size(), 2);
}

} // namespace
