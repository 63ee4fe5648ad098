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
#include <QDir>
#include <QEventLoop>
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
    , m_noteFiles(std::make_unique<TFileStock>())
{
    m_keptRetry.setInterval(qMax(1, m_options.keptRetryMs));
    QObject::connect(&m_keptRetry, &QTimer::timeout, [this] { StoreKeptRows(); });
    // The write and the upload of a note, and those of a call taken up during a name's wait.
    m_filingPool.setMaxThreadCount(4);
    m_filingPool.setExpiryTimeout(-1); // a call wakes a waiting thread instead of starting one
}

TIncomingCallHandler::TStartedNote::~TStartedNote() = default;

TIncomingCallHandler::~TIncomingCallHandler()
{
    for (const TKeptCall& call : m_kept)
        qCWarning(lcCall).noquote() << "call row never stored: caller" << call.caller << "note"
                                    << call.remoteRoot + call.fileName;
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
        call->note = StartNote(call->calledSide, call->number, call->account);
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
            FinishNote(*note, *call.account, calledSide, number, 0, QString(), call.rule->DisplayName());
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

    std::optional<TCallerHit> hit = LookupLocal(number);
    if (!hit && !areaCode.isEmpty() && !number.isEmpty())
        hit = LookupLocal(QStringLiteral("0") + areaCode + number);

    QString name = hit ? hit->name : QString();
    if (!hit && !key.isEmpty())
        name = WaitForPendingName(key);
    if (!key.isEmpty())
        m_pendingNames.remove(key); // an answer from now on is dropped

    if (note)
        FinishNote(*note, *call.account, calledSide, number, hit ? hit->mandant : 0,
                   hit ? QString::number(hit->adressId) : QString(), name);
}

std::optional<TCallerHit> TIncomingCallHandler::LookupLocal(const QString& number)
{
    if (number.isEmpty() || !m_ports.lookupCaller)
        return std::nullopt;
    try {
        return m_ports.lookupCaller(number);
    } catch (const std::exception& e) {
        // Without the table the call is still filed, only without a name from it.
        qCWarning(lcCall) << "caller table not searched:" << e.what();
        return std::nullopt;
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
    if (QEventLoop* waiter = m_waiters.value(key))
        waiter->quit();
}

QString TIncomingCallHandler::WaitForPendingName(const QString& key)
{
    if (!m_pendingNames.value(key).isEmpty())
        return m_pendingNames.value(key);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    timer.start(qMax(0, m_options.nameWaitMs));
    m_waiters.insert(key, &loop);
    // Other calls and commands are served meanwhile; each waits for its own key.
    const int code = loop.exec();
    m_waiters.remove(key);
    const QString name = m_pendingNames.value(key);
    if (!timedOut && name.isEmpty())
        PostQuit(code); // the application is ending: hand the request on
    return name;
}

void TIncomingCallHandler::FileCallNote(const QString& calledSide, const QString& number,
                                        const std::optional<TACC>& account, qint32 mandant,
                                        const QString& adressId, const QString& callerName)
{
    if (const std::unique_ptr<TStartedNote> note = StartNote(calledSide, number, account)) {
        ReadyRow(*note);
        FinishNote(*note, *account, calledSide, number, mandant, adressId, callerName);
    }
}

QString TIncomingCallHandler::NoteFolder() const
{
    return QDir(m_options.clientRoot).filePath(QStringLiteral("inbox/files")) + QLatin1Char('/');
}

std::unique_ptr<TIncomingCallHandler::TStartedNote> TIncomingCallHandler::StartNote(const QString& calledSide,
                                                                                    const QString& number,
                                                                                    const std::optional<TACC>& account)
{
    if (!account)
        return nullptr;
    const IClock& clock = m_options.clock ? *m_options.clock : SystemClock();
    const TCallNoteStamp stamp {NewGUIDHex(), DateTimeFromQDateTime(clock.LocalTime()), m_options.computer,
                                m_options.user, NewNoteBoundary()};
    auto note = std::make_unique<TStartedNote>();
    TCallNoteFiling::TUploadMaker upload;
    if (m_ports.prepareUpload) {
        upload = [this](const QString& folder, const TFilePath& place) {
            return m_ports.prepareUpload(folder, place.FileName, NoteFilesRoot() + place.FILEDATAPATH);
        };
    }
    // The note's file is opened while the note is composed.
    note->filing = std::make_unique<TCallNoteFiling>(m_filingPool, NoteFolder(),
                                                     TCallerEMLFiler::PlaceOfStamp(stamp, clock), upload,
                                                     m_noteFiles.get());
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

void TIncomingCallHandler::FinishNote(TStartedNote& note, const TACC& account, const QString& calledSide,
                                      const QString& number, qint32 mandant, const QString& adressId,
                                      const QString& callerName)
{
    TVirtualDataset& row = *note.table;
    TFilePath path;
    try {
        path = note.filing->AddRow(*note.filer, note.header);
    } catch (const std::exception& e) {
        qCWarning(lcCall) << "call note not filed:" << e.what();
        return;
    }
    row.Edit();
    row.FieldByName(QStringLiteral("ADRESSID")).SetValue(adressId);
    row.FieldByName(QStringLiteral("MANDANT")).SetValue(mandant);
    row.FieldByName(QStringLiteral("ANAME")).SetValue(callerName);
    row.FieldByName(QStringLiteral("attachments")).SetValue(QString());
    row.Post();

    // File and row are stored before anyone hears of the call, so that a client refreshing
    // its journal finds it. Neither failure loses the call: a row not taken now is kept. With no
    // row kept before it, the thread that ends the upload stores the row and announces the call.
    TKeptCall call {note.table, TCustomEMLFiler::FolderOf(note.filer->RootFolder(), path), path.FileName,
                    NoteFilesRoot() + path.FILEDATAPATH, number};
    const bool inTurn = !note.storable || (m_kept.empty() && !m_storing);
    bool stored = true;
    note.filing->AfterUpload([&](const std::optional<QString>& uploadError) {
        call.firstUpload = uploadError;
        if (call.firstUpload && call.firstUpload->isEmpty()) {
            call.uploaded = true;
            call.firstUpload.reset();
        }
        if (!inTurn)
            return;
        stored = StoreCall(call);
        Broadcast(row, account, calledSide, number);
    });
    if (!inTurn) {
        m_kept.push_back(std::move(call));
        StoreKeptRows();
        Broadcast(row, account, calledSide, number);
    } else if (!stored && note.storable) {
        m_kept.push_back(std::move(call));
        ArrangeRetry();
    }
    SendToPipeHost(row);
}

bool TIncomingCallHandler::StoreKeptRows()
{
    if (m_storing)
        return m_kept.empty(); // the store running below takes the new row in its turn
    m_storing = true;
    while (!m_kept.empty() && StoreCall(m_kept.front())) {
        if (m_kept.front().reported)
            qCInfo(lcCall).noquote() << "kept call row stored: caller" << m_kept.front().caller;
        m_kept.pop_front();
    }
    m_storing = false;
    ArrangeRetry();
    return m_kept.empty();
}

void TIncomingCallHandler::ArrangeRetry()
{
    // A failed upload of a call's filing counts as its try in this pass only; the next pass tries again.
    for (TKeptCall& call : m_kept)
        call.firstUpload.reset();
    if (m_kept.empty())
        m_keptRetry.stop();
    else if (!m_keptRetry.isActive())
        m_keptRetry.start();
}

bool TIncomingCallHandler::StoreCall(TKeptCall& call)
{
    const auto attempt = [](const auto& step) {
        try {
            return step();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    };
    if (!call.uploaded && m_ports.prepareUpload) {
        const QString error = call.firstUpload
            ? *std::exchange(call.firstUpload, std::nullopt)
            : attempt([&] { return m_ports.prepareUpload(call.localFolder, call.fileName, call.remoteRoot)(); });
        call.uploaded = error.isEmpty();
        if (!call.uploaded && !call.reported)
            qCWarning(lcCall) << "call note not uploaded:" << error;
    }
    if (m_ports.storeRow) {
        const QString error = attempt([&] { return m_ports.storeRow(*call.table); });
        if (!error.isEmpty()) {
            if (!call.reported)
                qCWarning(lcCall) << "call row not stored, kept for the next try:" << error;
            call.reported = true;
            return false;
        }
    }
    return true;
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

void TIncomingCallHandler::Broadcast(TVirtualDataset& row, const TACC& account, const QString& calledSide,
                                     const QString& number)
{
    TEventMessage message;
    message.Add(value::NoName, number.isEmpty())
        .Add(value::CallTo, calledSide)
        .Add(value::CallFrom, number)
        .Add(value::MessageTyp, QStringLiteral("mt_Voice"))
        .Add(value::DataSet, RowStream(row))
        .Add(value::Struct, WriteFieldStructure(row.FieldDefs()))
        .Add(value::Source, hub::kSourceLineServer)
        .Add(value::Signal, account.Signal())
        .Add(value::VoiceNotifier, account.SoundFile())
        .Add(value::HTMLNotifier, account.SmallTemplate())
        .Add(value::AccountName, account.AccountName())
        .Add(value::Dest, hub::kDestCallNotification);
    m_clients.Broadcast(message);
}

void TIncomingCallHandler::SendToPipeHost(TVirtualDataset& row)
{
    if (!m_ports.sendToPipeHost)
        return;
    QByteArray message;
    WriteTransportMessage(-1, pipehost::kLineServerId, 0, 0, TTransportHeader::kKindRecordStream, message, RowStream(row));
    if (!m_ports.sendToPipeHost(message, {pipehost::kNotifierId}))
        qCInfo(lcCall) << "pipe host not reached";
}

} // namespace qn
