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
#include "dataset/field.h"
#include "wire/fieldstructure.h"
#include "wire/hashtext.h"
#include "ipc/hubprotocol.h"
#include "dataclient/messagetable.h"
#include "ipc/pipehostprotocol.h"
#include "ipc/streamstorage.h"
#include "wire/transportheader.h"
#include "dataset/virtualdataset.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

namespace qn {

Q_LOGGING_CATEGORY(lcCall, "qn.linehub.call")

namespace {

namespace value = hub::value;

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
              [this](TPendingCall& call, TVirtualDataset& row) { NameFromTable(call, row); },
              [this](const QString& key) { RowStored(key); })
    , m_noteFiles(std::make_unique<TFileStock>())
{
    // Searches that hang each hold one; a new call still finds a free one.
    m_searchThreads.setMaxThreadCount(8);
    // Copies that hang each hold one, and hold back no note's file.
    m_uploadPool.setMaxThreadCount(16);
    // The write and the sync of a note.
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
    m_uploadPool.waitForDone();
    m_calls.clear(); // while the store they tell still stands
}

struct TIncomingCallHandler::TRingingCall : std::enable_shared_from_this<TRingingCall> {
    QString areaCode;
    QString number;
    QString calledSide;
    std::optional<TACC> account; // the one the note is filed under
    std::optional<TCallerRule> rule;
    std::unique_ptr<TStartedNote> note; // none: dropped, or no account
    bool handled = false;

    // Its road once handled.
    QString lookupKey;                     // the online name is awaited under it
    bool tableDone = false;                // the table answered, or its time is up
    TCallerNaming tableNaming;             // what the table said
    std::optional<TCallerNaming> naming;   // once named
    std::optional<QString> writeError;     // once the note's file work reported
    bool kept = false;                     // its row is with the store
    std::shared_ptr<TVirtualDataset> row;  // as told when the store has not answered yet
    std::optional<QByteArray> storedRow;   // the store's first try is over (empty: not stored)
    bool waitOver = false;                 // the notification waits for the store no longer

    bool ReadyToAnnounce() const { return kept && (storedRow || waitOver); }

    ~TRingingCall()
    {
        if (note && !handled)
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

void TIncomingCallHandler::HandleIncomingCall(TRingingCall& ringing)
{
    ringing.handled = true;
    if (!ringing.note)
        return; // dropped, or no account to file it under
    const std::shared_ptr<TRingingCall> call = ringing.shared_from_this();
    m_calls.push_back(call);
    const std::weak_ptr<TRingingCall> weak = call;
    call->note->filing->WhenWritten(&m_answers, [this, weak](const QString& error) {
        if (const std::shared_ptr<TRingingCall> written = weak.lock())
            NoteWritten(*written, error);
    });
    if (call->rule) {
        Named(*call, {call->rule->DisplayName(), 0, {}, true, false});
        return;
    }
    if (!call->number.isEmpty() && m_ports.queueOnlineLookup) {
        const qint32 uid = HashOfNewGuid();
        call->lookupKey = QString::number(uid);
        m_pendingNames.insert(call->lookupKey, QString());
        if (!m_ports.queueOnlineLookup(call->number, uid)) {
            m_pendingNames.remove(call->lookupKey);
            call->lookupKey.clear();
        }
    }
    AskTable(call);
}

void TIncomingCallHandler::Later(const std::shared_ptr<TRingingCall>& call, int delayMs,
                                 std::function<void(TRingingCall&)> step)
{
    QTimer::singleShot(qMax(0, delayMs), &m_answers, [weak = std::weak_ptr<TRingingCall>(call), step] {
        if (const std::shared_ptr<TRingingCall> waiting = weak.lock())
            step(*waiting);
    });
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

void TIncomingCallHandler::AskTable(const std::shared_ptr<TRingingCall>& call)
{
    if (call->number.isEmpty() || !m_ports.lookupCaller)
        return TableAnswered(*call, TCallerNaming {});
    // After the end the connector may be gone: the call is named at the next start.
    if (m_storingEnded) {
        TCallerNaming later;
        later.fromTable = false;
        return TableAnswered(*call, later);
    }
    m_searchThreads.start([this, weak = std::weak_ptr<TRingingCall>(call), number = call->number,
                           areaCode = call->areaCode] {
        TCallerNaming naming;
        try {
            if (const std::optional<TCallerHit> hit = SearchTable(number, areaCode))
                naming = {hit->name, hit->mandant, QString::number(hit->adressId), true, false};
        } catch (const std::exception& e) {
            qCWarning(lcCall) << "caller table not searched, searched again before the row is stored:" << e.what();
            naming.fromTable = false;
        }
        QMetaObject::invokeMethod(&m_answers, [this, weak, naming] {
            if (const std::shared_ptr<TRingingCall> asked = weak.lock())
                TableAnswered(*asked, naming);
        }, Qt::QueuedConnection);
    });
    Later(call, m_options.tableWaitMs, [this](TRingingCall& silent) {
        if (silent.tableDone)
            return;
        qCInfo(lcCall).noquote() << "caller table did not answer in time, call announced with its number:"
                                 << silent.number;
        TableAnswered(silent, {{}, 0, {}, false, true});
    });
}

void TIncomingCallHandler::TableAnswered(TRingingCall& call, const TCallerNaming& naming)
{
    if (std::exchange(call.tableDone, true) || call.naming)
        return; // a search that answers after its time names the row before it is stored
    const bool found = !naming.adressId.isEmpty(); // only a hit in the table has one
    if (found || call.lookupKey.isEmpty())
        return Named(call, naming);
    if (const QString online = m_pendingNames.value(call.lookupKey); !online.isEmpty()) {
        TCallerNaming named = naming;
        named.name = online;
        return Named(call, named);
    }
    // The online name, for a moment.
    call.tableNaming = naming;
    m_nameWaiters.insert(call.lookupKey, call.weak_from_this());
    Later(call.shared_from_this(), m_options.nameWaitMs, [this](TRingingCall& unnamed) {
        if (!unnamed.naming)
            Named(unnamed, unnamed.tableNaming);
    });
}

void TIncomingCallHandler::TakeLookupResult(const TStreamStorage& result)
{
    const QString key = result.ReadString(QStringLiteral("UID"));
    const auto pending = m_pendingNames.find(key);
    if (pending == m_pendingNames.end())
        return;
    const QString name = result.ReadString(QStringLiteral("CallerName"));
    *pending = name.isEmpty() ? QStringLiteral("Unbekannt") : name;
    if (const std::shared_ptr<TRingingCall> call = m_nameWaiters.value(key).lock()) {
        TCallerNaming named = call->tableNaming;
        named.name = *pending;
        Named(*call, named);
    }
}

void TIncomingCallHandler::Named(TRingingCall& call, const TCallerNaming& naming)
{
    if (call.naming)
        return;
    call.naming = naming;
    if (!call.lookupKey.isEmpty()) {
        m_pendingNames.remove(call.lookupKey); // an answer from now on is dropped
        m_nameWaiters.remove(call.lookupKey);
    }
    KeepRow(call);
}

void TIncomingCallHandler::NoteWritten(TRingingCall& call, const QString& error)
{
    call.writeError = error;
    KeepRow(call);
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
        note->uploadReply = std::make_shared<TConnectorReply>();
        upload = [this, reply = note->uploadReply](const QString& folder, const TFilePath& place) {
            std::function<TConnectorReply()> step =
                m_ports.prepareUpload(folder, place.FileName, NoteFilesRoot() + place.FILEDATAPATH);
            return TCallNoteFiling::TUploadStep([step, reply] {
                *reply = step(); // read once the filing has told the upload's outcome
                return reply->error;
            });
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
    note->filing = std::make_shared<TCallNoteFiling>(m_filingPool, NoteFolder(), place, upload, m_noteFiles.get(),
                                                     &m_uploadPool);
    note->composed =
        ComposeCallNote({calledSide, number, {}, {}, {}}, QStringLiteral("Anruf"), 2, *account, false, stamp);
    note->filing->HandOver(note->composed.eml);
    return note;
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

std::shared_ptr<TVirtualDataset> TIncomingCallHandler::TableInMemory()
{
    auto table = std::make_shared<TVirtualDataset>();
    table->SetFieldDefs(MessageFieldDefs());
    table->Open();
    return table;
}

void TIncomingCallHandler::KeepRow(TRingingCall& call)
{
    if (!call.naming || !call.writeError || call.kept)
        return;
    call.kept = true;
    TStartedNote& note = *call.note;
    const TCallerNaming& naming = *call.naming;
    // The row as the clients hear of it while the store has not answered: made here, from the
    // composed note, in a table in memory.
    const IClock& clock = m_options.clock ? *m_options.clock : SystemClock();
    call.row = TableInMemory();
    TCallerEMLFiler filer(NoteFolder(), *call.row, clock);
    const TFilePath path = note.filing->Place();
    filer.AddRow(filer.ReadNote(note.composed), path, {}, {});
    CompleteRow(*call.row, naming.mandant, naming.adressId, naming.name);

    QByteArray unwritten; // the note, while the disk does not take it
    if (!call.writeError->isEmpty()) {
        // The call is announced all the same; its note and row follow once the disk takes them.
        if (Stores()) {
            unwritten = note.composed.eml;
            qCWarning(lcCall).noquote() << "call note not written, kept in memory until the disk takes it: caller"
                                        << call.number << "-" << *call.writeError;
        } else {
            qCWarning(lcCall) << "call note not filed:" << *call.writeError;
        }
    }
    if (unwritten.isEmpty() && !note.pendingError.isEmpty())
        qCWarning(lcCall).noquote() << "waiting call not kept on disk:" << note.pendingError;
    if (!Stores()) {
        call.waitOver = true;
        return AnnounceReady();
    }
    const std::shared_ptr<TRingingCall> self = call.shared_from_this();
    // File and row are stored before anyone hears of the call, so that a client refreshing its
    // journal finds it; but a connector that hangs holds the notification back only a moment,
    // and one whose table gave no answer just now (or a row held behind an earlier call) not at all.
    const bool waits = !naming.tableSilent && !m_store.Held(note.pendingKey);
    const std::weak_ptr<TRingingCall> weak = self;
    // The name is the call's now: a row made again from the note gets it too.
    m_store.Keep({note.pendingKey, path.FILEDATAPATH, path.FileName, call.number, call.areaCode, naming.fromTable,
                  naming.name, naming.mandant, naming.adressId},
                 unwritten.isEmpty() ? note.filing : nullptr, note.uploadReply, unwritten,
                 [this, weak](const QByteArray& storedRow) {
                     if (const std::shared_ptr<TRingingCall> tried = weak.lock()) {
                         tried->storedRow = storedRow;
                         AnnounceReady();
                     }
                 });
    Later(self, waits ? m_options.notifyWaitMs : 0, [this](TRingingCall& waiting) {
        waiting.waitOver = true;
        AnnounceReady();
    });
}

void TIncomingCallHandler::AnnounceReady()
{
    while (!m_calls.empty() && m_calls.front()->ReadyToAnnounce()) {
        const std::shared_ptr<TRingingCall> call = m_calls.front();
        m_calls.pop_front();
        Announce(*call);
    }
}

void TIncomingCallHandler::Announce(TRingingCall& call)
{
    const QByteArray told =
        call.storedRow && !call.storedRow->isEmpty() ? *call.storedRow : TWaitingCallStore::RowStream(*call.row);
    Broadcast(told, call.row->FieldDefs(), *call.account, call.calledSide, call.number);
    SendToPipeHost(told);
    call.note.reset();
}

bool TIncomingCallHandler::StoreKeptRows()
{
    return m_store.StoreKeptRows(m_options.endWaitMs);
}

bool TIncomingCallHandler::EndStoring()
{
    const bool stored = StoreKeptRows();
    m_store.End();
    m_storingEnded = true;
    // What still uses the connector, which goes after this; each ends with its request's time-out.
    m_searchThreads.waitForDone();
    m_filingPool.waitForDone(); // the notes filed meanwhile
    m_uploadPool.waitForDone(); // and their copies
    return stored;
}

std::shared_ptr<TVirtualDataset> TIncomingCallHandler::RowOfNote(TPendingCall& call, const QByteArray& note)
{
    std::shared_ptr<TVirtualDataset> table;
    if (m_ports.openMessageTable) {
        try {
            table = m_ports.openMessageTable();
        } catch (const std::exception& e) {
            qCWarning(lcCall) << "message table not opened:" << e.what();
        }
        if (!table)
            return nullptr;
    } else {
        table = TableInMemory();
    }
    const IClock& clock = m_options.clock ? *m_options.clock : SystemClock();
    TCallerEMLFiler filer(NoteFolder(), *table, clock);
    filer.AddRow(filer.ReadNote(note), {call.fileDataPath, call.fileName}, {}, {});
    // A call not named from the table yet is named before its row goes.
    CompleteRow(*table, call.mandant, call.adressId, call.name);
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

void TIncomingCallHandler::RowStored(const QString& key)
{
    const bool toBeAnnounced = std::any_of(m_calls.begin(), m_calls.end(), [&key](const auto& call) {
        return call->note && call->note->pendingKey == key;
    });
    if (toBeAnnounced || m_journalsDue)
        return;
    // Rows stored in one go share one word.
    m_journalsDue = true;
    QTimer::singleShot(0, &m_answers, [this] {
        m_journalsDue = false;
        TellJournals();
    });
}

void TIncomingCallHandler::TellJournals()
{
    // A call notification without rows and without a signal: journals read their calls again,
    // no notifier shows or sounds anything.
    const std::shared_ptr<TVirtualDataset> none = TableInMemory();
    TEventMessage message;
    message.Add(value::DataSet, TWaitingCallStore::RowStream(*none))
        .Add(value::Struct, WriteFieldStructure(none->FieldDefs()))
        .Add(value::Source, hub::kSourceLineServer)
        .Add(value::Signal, false)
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
