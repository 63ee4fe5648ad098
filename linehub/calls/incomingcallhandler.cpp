#include "linehub/calls/incomingcallhandler.h"

#include "foundation/files/filestock.h"
#include "foundation/text/datetime.h"
#include "foundation/text/guidtext.h"
#include "linehub/calls/calleremlfiler.h"
#include "linehub/calls/callnotefiling.h"
#include "linehub/calls/callerrules.h"
#include "linehub/calls/callnotecomposer.h"
#include "linehub/calls/callnoteparts.h"
#include "linehub/lines/clientbroadcaster.h"
#include "linehub/lines/eventmessage.h"
#include "platform/system/messagepump.h"
#include "dataset/field.h"
#include "wire/fieldstructure.h"
#include "wire/hashtext.h"
#include "ipc/hubprotocol.h"
#include "dataclient/messagetable.h"
#include "ipc/pipehostprotocol.h"
#include "ipc/streamstorage.h"
#include "wire/transportheader.h"
#include "dataset/virtualdataset.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>

namespace qn {

Q_LOGGING_CATEGORY(lcCall, "qn.linehub.call")

namespace {

namespace value = hub::value;

QByteArray RowStream(TVirtualDataset& row)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    row.SaveToStream(&buffer);
    return buffer.data();
}

} // namespace

QList<TFieldDef> TIncomingCallHandler::MessageFieldDefs()
{
    QList<TFieldDef> fields;
    for (const TMWQueryDef& def : MessageTableDefs())
        fields.append({def.name, def.type, static_cast<quint16>(def.size)});
    return fields;
}

TIncomingCallHandler::TIncomingCallHandler(IClientBroadcaster& clients, TCallRoadPorts ports,
                                           TIncomingCallOptions options, TAccountSource currentAccount,
                                           TRulesSource callerRules)
    : m_clients(clients)
    , m_ports(std::move(ports))
    , m_options(std::move(options))
    , m_currentAccount(std::move(currentAccount))
    , m_callerRules(std::move(callerRules))
    , m_store(m_ports, NoteFolder(), NoteFilesRoot(), QDir(m_options.clientRoot).filePath(QStringLiteral("inbox/pending")),
              {m_options.keptRetryMs, m_options.keptRetryLongestMs, m_options.refusalsToPutAside},
              [this](TPendingCall& call, const QByteArray& note) { return RowOfNote(call, note); },
              [this](TPendingCall& call, TVirtualDataset& row) { NameFromTable(call, row); })
    , m_noteFiles(std::make_unique<TFileStock>())
{
    // Searches that hang each hold one; a new call still finds a free one.
    m_searchThreads.setMaxThreadCount(8);
    // The write and the upload of a note, and those of a call taken up during a name's wait.
    m_filingPool.setMaxThreadCount(4);
    m_filingPool.setExpiryTimeout(-1); // a call wakes a waiting thread instead of starting one
}

TIncomingCallHandler::TStartedNote::~TStartedNote()
{
    if (done)
        done();
}

TIncomingCallHandler::~TIncomingCallHandler()
{
    m_searchThreads.waitForDone();
}

struct TIncomingCallHandler::TRingingCall {
    QString areaCode;
    QString number;
    QString calledSide;
    std::optional<TACC> account; // the one the note is filed under
    std::optional<TCallerRule> rule;
    std::unique_ptr<TStartedNote> note; // none: dropped, no account, or handled

    ~TRingingCall()
    {
        if (note)
            qCWarning(lcCall).noquote() << "call never handled, its note stays without a row: caller"
                                        << number;
    }
};

void TIncomingCallHandler::HandleIncomingCall(const QString& areaCode, const QString& callerNumber,
                                              const std::optional<TACC>& account, const QString& calledSide)
{
    HandleIncomingCall(*TakeRing(areaCode, callerNumber, account, calledSide));
}

std::shared_ptr<TIncomingCallHandler::TRingingCall> TIncomingCallHandler::TakeRing(
    const QString& areaCode, const QString& callerNumber, const std::optional<TACC>& account,
    const QString& calledSide)
{
    auto call = std::make_shared<TRingingCall>();
    call->areaCode = areaCode;
    call->number = callerNumber.trimmed();
    call->calledSide = calledSide;
    call->account = account ? account : m_currentAccount();
    call->rule = FindCallerRule(m_callerRules(), call->number);
    // The note does not name the caller: it is composed, written and handed over while the names
    // are sought.
    if (!call->rule || !call->rule->Drops())
        call->note = StartNote(call->calledSide, call->number, call->areaCode, call->account);
    return call;
}

void TIncomingCallHandler::HandleIncomingCall(TRingingCall& call)
{
    const QString& areaCode = call.areaCode;
    const QString& number = call.number;
    const QString& calledSide = call.calledSide;
    const std::unique_ptr<TStartedNote> note = std::move(call.note);
    if (note)
        ReadyRow(*note);

    if (call.rule) {
        if (note)
            FinishNote(*note, *call.account, calledSide, number, areaCode, {call.rule->DisplayName(), 0, {}, true, false});
        return;
    }

    QString key;
    if (!number.isEmpty() && m_ports.queueOnlineLookup) {
        const qint32 uid = HashOfNewGuid();
        key = QString::number(uid);
        m_pendingNames.insert(key, QString());
        if (!m_ports.queueOnlineLookup(number, uid)) {
            m_pendingNames.remove(key);
            key.clear();
        }
    }

    // A table that does not answer in time names the call later, from the store's thread.
    TCallerNaming naming = AskTable(number, areaCode);
    const bool found = !naming.adressId.isEmpty(); // only a hit in the table has one
    if (!found && !key.isEmpty())
        naming.name = WaitForPendingName(key);
    if (!key.isEmpty())
        m_pendingNames.remove(key); // an answer from now on is dropped

    if (note)
        FinishNote(*note, *call.account, calledSide, number, areaCode, naming);
}

std::optional<TCallerHit> TIncomingCallHandler::SearchTable(const QString& number, const QString& areaCode) const
{
    if (number.isEmpty() || !m_ports.lookupCaller)
        return std::nullopt;
    std::optional<TCallerHit> hit = m_ports.lookupCaller(number);
    if (!hit && !areaCode.isEmpty())
        hit = m_ports.lookupCaller(QStringLiteral("0") + areaCode + number);
    return hit;
}

struct TIncomingCallHandler::TWaiter {
    QEventLoop loop;
    bool answered = false;
    void Answer()
    {
        answered = true;
        loop.quit();
    }
};

void TIncomingCallHandler::ServeEvents(TWaiter& waiter, int timeoutMs)
{
    if (waiter.answered)
        return;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &waiter.loop, [&] {
        timedOut = true;
        waiter.loop.quit();
    });
    timer.start(qMax(0, timeoutMs));
    // Other calls and commands are served meanwhile; each waits for its own answer.
    const int code = waiter.loop.exec();
    if (!timedOut && !waiter.answered)
        PostQuit(code); // the application is ending: hand the request on
}

TIncomingCallHandler::TCallerNaming TIncomingCallHandler::AskTable(const QString& number, const QString& areaCode)
{
    if (number.isEmpty() || !m_ports.lookupCaller)
        return TCallerNaming {};
    // After the end the connector may be gone: the call is named at the next start.
    if (m_storingEnded) {
        TCallerNaming later;
        later.fromTable = false;
        return later;
    }
    struct TAnswer {
        TCallerNaming naming;
        TWaiter* waiter = nullptr;
    };
    auto answer = std::make_shared<TAnswer>();
    m_searchThreads.start([this, answer, number, areaCode] {
        TCallerNaming naming;
        try {
            if (const std::optional<TCallerHit> hit = SearchTable(number, areaCode))
                naming = {hit->name, hit->mandant, QString::number(hit->adressId), true, false};
        } catch (const std::exception& e) {
            qCWarning(lcCall) << "caller table not searched, searched again before the row is stored:" << e.what();
            naming.fromTable = false;
        }
        QMetaObject::invokeMethod(&m_tableAnswers, [answer, naming] {
            answer->naming = naming;
            if (answer->waiter)
                answer->waiter->Answer();
        }, Qt::QueuedConnection);
    });
    TWaiter waiter;
    answer->waiter = &waiter;
    ServeEvents(waiter, m_options.tableWaitMs);
    answer->waiter = nullptr; // a later answer finds nobody waiting
    if (waiter.answered)
        return answer->naming;
    qCInfo(lcCall).noquote() << "caller table did not answer in time, call announced with its number:" << number;
    return {{}, 0, {}, false, true};
}

void TIncomingCallHandler::NameFromTable(TPendingCall& call, TVirtualDataset& row) const
{
    // Found or not, the table's word is final. One that does not answer is asked again at the
    // next try, unless the row is stored before it answers (the connector took it, so the
    // table's failure is its own).
    try {
        if (const std::optional<TCallerHit> hit = SearchTable(call.caller, call.areaCode)) {
            call.name = hit->name;
            call.mandant = hit->mandant;
            call.adressId = QString::number(hit->adressId);
        }
        call.named = true;
        CompleteRow(row, call.mandant, call.adressId, call.name);
    } catch (const std::exception& e) {
        qCWarning(lcCall).noquote() << "caller table not searched for a waiting call: caller" << call.caller << "-"
                                    << e.what();
    }
}

void TIncomingCallHandler::TakeLookupResult(const TStreamStorage& result)
{
    const QString key = result.ReadString(QStringLiteral("UID"));
    const auto pending = m_pendingNames.find(key);
    if (pending == m_pendingNames.end())
        return;
    const QString name = result.ReadString(QStringLiteral("CallerName"));
    *pending = name.isEmpty() ? QStringLiteral("Unbekannt") : name;
    if (TWaiter* waiter = m_waiters.value(key))
        waiter->Answer();
}

QString TIncomingCallHandler::WaitForPendingName(const QString& key)
{
    if (!m_pendingNames.value(key).isEmpty())
        return m_pendingNames.value(key);
    TWaiter waiter;
    m_waiters.insert(key, &waiter);
    ServeEvents(waiter, m_options.nameWaitMs);
    m_waiters.remove(key);
    return m_pendingNames.value(key);
}

void TIncomingCallHandler::FileCallNote(const QString& calledSide, const QString& number,
                                        const std::optional<TACC>& account, qint32 mandant,
                                        const QString& adressId, const QString& callerName)
{
    if (const std::unique_ptr<TStartedNote> note = StartNote(calledSide, number, QString(), account)) {
        ReadyRow(*note);
        FinishNote(*note, *account, calledSide, number, QString(), {callerName, mandant, adressId, true, false});
    }
}

QString TIncomingCallHandler::NoteFolder() const
{
    return QDir(m_options.clientRoot).filePath(QStringLiteral("inbox/files")) + QLatin1Char('/');
}

std::unique_ptr<TIncomingCallHandler::TStartedNote> TIncomingCallHandler::StartNote(const QString& calledSide,
                                                                                    const QString& number,
                                                                                    const QString& areaCode,
                                                                                    const std::optional<TACC>& account)
{
    if (!account)
        return nullptr;
    const IClock& clock = m_options.clock ? *m_options.clock : SystemClock();
    const TCallNoteStamp stamp {NewGUIDHex(), DateTimeFromQDateTime(clock.LocalTime()), m_options.computer,
                                m_options.user, NewNoteBoundary()};
    auto note = std::make_unique<TStartedNote>();
    TCallNoteFiling::TUploadMaker upload;
    if (m_ports.prepareUpload && !m_storingEnded) {
        upload = [this](const QString& folder, const TFilePath& place) {
            return m_ports.prepareUpload(folder, place.FileName, NoteFilesRoot() + place.FILEDATAPATH);
        };
    }
    const TFilePath place = TCallerEMLFiler::PlaceOfStamp(stamp, clock);
    // The call waits on disk from its note on: a crash before its row loses nothing.
    if (Stores()) {
        note->pendingKey = TPendingCalls::NewKey();
        m_store.Expect(note->pendingKey);
        note->done = [this, key = note->pendingKey] { m_store.Abandon(key); };
        // Told once it is clear whether the note found room.
        note->pendingError =
            m_store.Write({note->pendingKey, place.FILEDATAPATH, place.FileName, number, areaCode, false, {}, 0, {}});
    }
    // The note's file is opened while the note is composed.
    note->filing = std::make_shared<TCallNoteFiling>(m_filingPool, NoteFolder(), place, upload, m_noteFiles.get());
    note->composed =
        ComposeCallNote({calledSide, number, {}, {}, {}}, QStringLiteral("Anruf"), 2, *account, false, stamp);
    note->filing->HandOver(note->composed.eml);
    return note;
}

void TIncomingCallHandler::ReadyRow(TStartedNote& note)
{
    const IClock& clock = m_options.clock ? *m_options.clock : SystemClock();
    note.table = OpenMessageTable(note.storable);
    note.filer = std::make_unique<TCallerEMLFiler>(NoteFolder(), *note.table, clock);
    note.header = note.filer->ReadNote(note.composed);
}

void TIncomingCallHandler::CompleteRow(TVirtualDataset& row, qint32 mandant, const QString& adressId,
                                       const QString& callerName)
{
    row.Edit();
    row.FieldByName(QStringLiteral("ADRESSID")).SetValue(adressId);
    row.FieldByName(QStringLiteral("MANDANT")).SetValue(mandant);
    row.FieldByName(QStringLiteral("ANAME")).SetValue(callerName);
    row.FieldByName(QStringLiteral("attachments")).SetValue(QString());
    // The note's uid: a row sent again (its answer lost, or after a crash) is the one stored.
    if (TField* uid = row.FindField(QStringLiteral("__UID__")))
        uid->SetValue(row.FieldByName(QStringLiteral("MSGUID")).AsString().left(32));
    row.Post();
}

void TIncomingCallHandler::FinishNote(TStartedNote& note, const TACC& account, const QString& calledSide,
                                      const QString& number, const QString& areaCode, const TCallerNaming& naming)
{
    TVirtualDataset& row = *note.table;
    TFilePath path;
    QByteArray unwritten; // the note, while the disk does not take it
    bool unfiled = false;
    try {
        path = note.filing->AddRow(*note.filer, note.header);
    } catch (const std::exception& e) {
        // The call is announced all the same; its note and row follow once the disk takes them.
        path = note.filing->Place();
        note.filer->AddRow(note.header, path, {}, {});
        if (Stores()) {
            unwritten = note.composed.eml;
            qCWarning(lcCall).noquote() << "call note not written, kept in memory until the disk takes it: caller"
                                        << number << "-" << e.what();
        } else {
            unfiled = true;
            qCWarning(lcCall) << "call note not filed:" << e.what();
        }
    }
    if (unwritten.isEmpty() && !note.pendingError.isEmpty())
        qCWarning(lcCall).noquote() << "waiting call not kept on disk:" << note.pendingError;
    CompleteRow(row, naming.mandant, naming.adressId, naming.name);
    const QByteArray unstored = RowStream(row);

    if (Stores()) {
        // The name is the call's now: a row made again from the note gets it too.
        const std::shared_future<void> firstTry =
            m_store.Keep({note.pendingKey, path.FILEDATAPATH, path.FileName, number, areaCode, naming.fromTable,
                          naming.name, naming.mandant, naming.adressId},
                         unwritten.isEmpty() ? note.filing : nullptr, note.table, unwritten);
        // File and row are stored before anyone hears of the call, so that a client refreshing
        // its journal finds it; but a connector that hangs holds the notification back only a
        // moment, and one whose table gave no answer just now (or a row held behind an earlier
        // call) not at all.
        const bool waits = !naming.tableSilent && !m_store.Held(note.pendingKey);
        const int storeWaitMs = waits ? qMax(0, m_options.notifyWaitMs) : 0;
        const bool tried = firstTry.wait_for(std::chrono::milliseconds(storeWaitMs)) == std::future_status::ready;
        const QByteArray told = tried ? RowStream(row) : unstored;
        Broadcast(told, row.FieldDefs(), account, calledSide, number);
        SendToPipeHost(told);
        return;
    }
    if (!unfiled)
        (void)note.filing->UploadOutcome();
    Broadcast(unstored, row.FieldDefs(), account, calledSide, number);
    SendToPipeHost(unstored);
}

bool TIncomingCallHandler::EndStoring()
{
    const bool stored = StoreKeptRows();
    m_store.End();
    m_storingEnded = true;
    m_filingPool.waitForDone(); // the uploads of notes filed meanwhile
    return stored;
}

std::shared_ptr<TVirtualDataset> TIncomingCallHandler::RowOfNote(TPendingCall& call, const QByteArray& note)
{
    bool storable = false;
    std::shared_ptr<TVirtualDataset> table = OpenMessageTable(storable);
    const IClock& clock = m_options.clock ? *m_options.clock : SystemClock();
    TCallerEMLFiler filer(NoteFolder(), *table, clock);
    filer.AddRow(filer.ReadNote(note), {call.fileDataPath, call.fileName}, {}, {});
    // A call not named from the table yet is named on the store's thread, before its row goes.
    CompleteRow(*table, call.mandant, call.adressId, call.name);
    return table;
}

std::shared_ptr<TVirtualDataset> TIncomingCallHandler::OpenMessageTable(bool& storable)
{
    storable = false;
    if (m_ports.openMessageTable) {
        try {
            if (std::unique_ptr<TVirtualDataset> table = m_ports.openMessageTable()) {
                storable = true;
                return table;
            }
        } catch (const std::exception& e) {
            qCWarning(lcCall) << "message table not opened:" << e.what();
        }
    }
    // The call is still filed and announced; only its row is not stored.
    auto table = std::make_shared<TVirtualDataset>();
    table->SetFieldDefs(MessageFieldDefs());
    table->Open();
    return table;
}

void TIncomingCallHandler::Broadcast(const QByteArray& row, const QList<TFieldDef>& fields, const TACC& account,
                                     const QString& calledSide, const QString& number)
{
    TEventMessage message;
    message.Add(value::NoName, number.isEmpty())
        .Add(value::CallTo, calledSide)
        .Add(value::CallFrom, number)
        .Add(value::MessageTyp, QStringLiteral("mt_Voice"))
        .Add(value::DataSet, row)
        .Add(value::Struct, WriteFieldStructure(fields))
        .Add(value::Source, hub::kSourceLineServer)
        .Add(value::Signal, account.Signal())
        .Add(value::VoiceNotifier, account.SoundFile())
        .Add(value::HTMLNotifier, account.SmallTemplate())
        .Add(value::AccountName, account.AccountName())
        .Add(value::Dest, hub::kDestCallNotification);
    m_clients.Broadcast(message);
}

void TIncomingCallHandler::SendToPipeHost(const QByteArray& row)
{
    if (!m_ports.sendToPipeHost)
        return;
    QByteArray message;
    WriteTransportMessage(-1, pipehost::kLineServerId, 0, 0, TTransportHeader::kKindRecordStream, message, row);
    if (!m_ports.sendToPipeHost(message, {pipehost::kNotifierId}))
        qCInfo(lcCall) << "pipe host not reached";
}

} // namespace qn
