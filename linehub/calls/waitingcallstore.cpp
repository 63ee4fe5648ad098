#include "linehub/calls/waitingcallstore.h"

#include "linehub/calls/callnotefiling.h"
#include "linehub/calls/customemlfiler.h"
#include "dataset/virtualdataset.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <optional>

namespace qn {

Q_LOGGING_CATEGORY(lcStore, "qn.linehub.call")

namespace {

const QString kRefused = QStringLiteral("refused");

} // namespace

struct TWaitingCallStore::TKeptCall {
    TPendingCall pending;
    QString localFolder; // of the filed note
    QString remoteRoot;
    QByteArray note;     // while the disk does not take it; empty once written
    std::shared_ptr<TCallNoteFiling> filing; // the upload made while filing, until its outcome is taken
    std::shared_ptr<const TConnectorReply> filingReply; // what that upload got
    std::function<TConnectorReply()> upload;  // readied for the next try
    bool uploaded = false;
    std::shared_ptr<TVirtualDataset> table;   // the row ready to go, made on the store thread
    bool reported = false;
    int refusals = 0;    // tries the connector refused
    qint64 dueMs = 0;    // a refused call is tried again from then on
    enum class TOutcome { Untried, Stored, NoteNotWritten, Refused, Unanswered, NoNote };
    TOutcome outcome = TOutcome::Untried; // of the last pass
    QString error;       // why it failed
    TFirstTry firstTry;  // this thread's; told after the first try
    bool wantsRow = false; // the stored row goes to the first try
    QByteArray storedRow;

    bool RefusedForItself() const { return refusals > 0; }
    // Runs on the store thread.
    TOutcome Store(const TCallRoadPorts& ports, const QString& noteFolder, const TPendingCalls& waiting,
                   const TRowMaker& makeRow, const TNamer& nameCall);
    std::shared_ptr<TVirtualDataset> RowOfNote(const TRowMaker& makeRow);
};

QByteArray TWaitingCallStore::RowStream(TVirtualDataset& row)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    row.SaveToStream(&buffer);
    return buffer.data();
}

TWaitingCallStore::TWaitingCallStore(const TCallRoadPorts& ports, QString noteFolder, QString remoteFilesRoot,
                                     QString waitingFolder, TSchedule schedule, TRowMaker makeRow, TNamer nameCall,
                                     TStored rowStored)
    : m_ports(ports)
    , m_noteFolder(std::move(noteFolder))
    , m_remoteFilesRoot(std::move(remoteFilesRoot))
    , m_waiting(std::move(waitingFolder))
    , m_schedule(schedule)
    , m_makeRow(std::move(makeRow))
    , m_nameCall(std::move(nameCall))
    , m_rowStored(std::move(rowStored))
{
    m_clock.start();
    m_retry.setSingleShot(true);
    QObject::connect(&m_retry, &QTimer::timeout, [this] { StartStorePass(); });
    // One store at a time keeps the rows in the order of their calls.
    m_storeThread.setMaxThreadCount(1);
}

TWaitingCallStore::~TWaitingCallStore()
{
    m_deadlineMs = 0;
    m_storeThread.waitForDone(); // what it stored is stored; the rest waits on disk
    for (const std::shared_ptr<TKeptCall>& call : m_kept) {
        if (call->note.isEmpty())
            qCWarning(lcStore).noquote() << "call row not stored yet, kept for the next start: caller"
                                         << call->pending.caller << "note" << call->remoteRoot + call->pending.fileName;
        else
            qCWarning(lcStore).noquote() << "call lost, its note never found room on the disk: caller"
                                         << call->pending.caller;
    }
}

std::shared_ptr<TWaitingCallStore::TKeptCall> TWaitingCallStore::KeptCallOf(const TPendingCall& pending) const
{
    auto call = std::make_shared<TKeptCall>();
    call->pending = pending;
    call->localFolder = TCustomEMLFiler::FolderOf(m_noteFolder, {pending.fileDataPath, pending.fileName});
    call->remoteRoot = m_remoteFilesRoot + pending.fileDataPath;
    return call;
}

void TWaitingCallStore::Keep(const TPendingCall& pending, std::shared_ptr<TCallNoteFiling> filing,
                             std::shared_ptr<const TConnectorReply> uploadReply, QByteArray unwrittenNote,
                             TFirstTry firstTry)
{
    auto call = KeptCallOf(pending);
    call->note = std::move(unwrittenNote);
    // A note in memory gets its waiting file with the note itself.
    if (call->note.isEmpty()) {
        if (const QString error = m_waiting.Write(call->pending); !error.isEmpty())
            qCWarning(lcStore).noquote() << "waiting call not kept on disk:" << error;
    }
    call->filing = std::move(filing);
    call->filingReply = std::move(uploadReply);
    call->wantsRow = bool(firstTry);
    call->firstTry = std::move(firstTry);
    if (m_ended && call->firstTry) {
        // None comes: it waits for the next start.
        QMetaObject::invokeMethod(&m_passEnd, [told = std::exchange(call->firstTry, {})] { told({}); },
                                  Qt::QueuedConnection);
    }
    m_expected.erase(pending.key);
    // In the order of the rings: a call handled before an earlier one still to come goes after it.
    const auto place = std::upper_bound(m_kept.begin(), m_kept.end(), pending.key,
                                        [](const QString& key, const auto& kept) { return key < kept->pending.key; });
    m_kept.insert(place, std::move(call));
    // A new call is tried at once, behind the ones before it, and the waits grow from the first again.
    m_queueDueMs = 0;
    m_failedPasses = 0;
    StartStorePass();
}

void TWaitingCallStore::Abandon(const QString& key)
{
    if (m_expected.erase(key) != 0)
        ArrangeRetry(); // calls held behind it go with the next try
}

void TWaitingCallStore::TakeUpLeftCalls()
{
    if (!Stores())
        return;
    const QList<TPendingCall> left = m_waiting.Load();
    if (left.isEmpty())
        return;
    qCInfo(lcStore) << left.size() << "call(s) of an earlier run wait for their rows";
    for (const TPendingCall& pending : left)
        m_kept.push_back(KeptCallOf(pending));
    StartStorePass();
}

void TWaitingCallStore::ConnectorBack()
{
    if (m_kept.empty())
        return;
    m_failedPasses = 0;
    m_queueDueMs = 0;
    for (const std::shared_ptr<TKeptCall>& call : m_kept)
        call->dueMs = 0;
    StartStorePass();
}

TWaitingCallStore::TKeptCalls TWaitingCallStore::ReadyPass()
{
    TKeptCalls calls;
    const qint64 now = m_clock.elapsed();
    for (const std::shared_ptr<TKeptCall>& kept : m_kept) {
        TKeptCall& call = *kept;
        if (Held(call.pending.key))
            break;
        // A refused call waits for its own time; the others go in order when their time has come.
        if (now < (call.RefusedForItself() ? call.dueMs : m_queueDueMs))
            continue;
        // Readied here: it takes the connection's state, which is this thread's.
        // Also beside the copy made while filing: that one may have found no connector.
        if (!call.uploaded && !call.upload && m_ports.prepareUpload) {
            try {
                call.upload = m_ports.prepareUpload(call.localFolder, call.pending.fileName, call.remoteRoot);
            } catch (const std::exception& e) {
                qCWarning(lcStore) << "call note upload not readied:" << e.what();
            }
        }
        call.outcome = TKeptCall::TOutcome::Untried;
        calls.push_back(kept);
    }
    return calls;
}

void TWaitingCallStore::StartStorePass()
{
    if (m_ended)
        return;
    if (m_passRunning) {
        m_passAgain = true;
        return;
    }
    const TKeptCalls calls = ReadyPass();
    if (calls.empty())
        return ArrangeRetry();
    m_passRunning = true;
    m_retry.stop();
    m_storeThread.start([this, calls] {
        StorePass(calls);
        QMetaObject::invokeMethod(&m_passEnd, [this, calls] { PassEnded(calls); }, Qt::QueuedConnection);
    });
}

void TWaitingCallStore::StorePass(const TKeptCalls& calls)
{
    using TOutcome = TKeptCall::TOutcome;
    for (const std::shared_ptr<TKeptCall>& call : calls) {
        if (m_clock.elapsed() >= m_deadlineMs)
            break;
        call->outcome = call->Store(m_ports, m_noteFolder, m_waiting, m_makeRow, m_nameCall);
        // Nobody answers (or the disk takes nothing): the calls behind wait, in order.
        if (call->outcome == TOutcome::Unanswered || call->outcome == TOutcome::NoteNotWritten)
            break;
    }
}

void TWaitingCallStore::PassEnded(const TKeptCalls& calls)
{
    m_passRunning = false;
    using TOutcome = TKeptCall::TOutcome;
    bool reachedNothing = false;
    for (const std::shared_ptr<TKeptCall>& kept : calls) {
        TKeptCall& call = *kept;
        bool done = false;
        switch (call.outcome) {
        case TOutcome::Untried:
            call.upload = {}; // readied anew, with the connection as it is then
            continue;
        case TOutcome::Stored:
            if (call.reported)
                qCInfo(lcStore).noquote() << "kept call row stored: caller" << call.pending.caller;
            m_waiting.Remove(call.pending.key);
            m_failedPasses = 0;
            done = true;
            if (m_rowStored)
                m_rowStored(call.pending.key);
            break;
        case TOutcome::NoNote:
            // The note never reached its file: there is no call to store.
            qCWarning(lcStore).noquote() << "waiting call without its note dropped: caller" << call.pending.caller
                                         << "note" << call.localFolder + call.pending.fileName;
            m_waiting.Remove(call.pending.key);
            done = true;
            break;
        case TOutcome::Refused:
            // Made again from its note for the next try: the connector may have given up on this one.
            call.table.reset();
            call.upload = {};
            done = Refused(call);
            break;
        case TOutcome::Unanswered:
        case TOutcome::NoteNotWritten:
            call.table.reset();
            call.upload = {};
            reachedNothing = true;
            break;
        }
        if (call.firstTry)
            std::exchange(call.firstTry, {})(call.outcome == TOutcome::Stored ? call.storedRow : QByteArray());
        call.storedRow.clear();
        if (done)
            m_kept.erase(std::find(m_kept.begin(), m_kept.end(), kept));
    }
    if (reachedNothing) {
        m_queueDueMs = m_clock.elapsed() + Backoff(++m_failedPasses);
    }
    if (std::exchange(m_passAgain, false))
        StartStorePass();
    else
        ArrangeRetry();
}

qint64 TWaitingCallStore::Backoff(int failures) const
{
    // Twice as long after each failure, up to the longest wait.
    return std::min<qint64>(qint64(std::max(1, m_schedule.retryMs)) << std::clamp(failures - 1, 0, 30),
                            std::max(1, m_schedule.longestRetryMs));
}

bool TWaitingCallStore::Refused(TKeptCall& call)
{
    if (++call.refusals >= m_schedule.refusalsToPutAside) {
        m_waiting.PutAside(call.pending.key, kRefused); // before the log line that says so
        qCWarning(lcStore).noquote() << "call row given up after" << call.refusals
                                     << "refused tries, its waiting file moved to"
                                     << QDir(m_waiting.Folder()).filePath(kRefused) + QStringLiteral(": caller")
                                     << call.pending.caller << "note" << call.remoteRoot + call.pending.fileName << "-"
                                     << call.error;
        return true;
    }
    call.dueMs = m_clock.elapsed() + Backoff(call.refusals);
    return false;
}

bool TWaitingCallStore::StoreKeptRows(int deadlineMs)
{
    const qint64 deadline = m_clock.elapsed() + std::max(0, deadlineMs);
    m_deadlineMs = deadline; // a pass under way starts no call after it
    m_storeThread.waitForDone();
    m_passAgain = false; // the calls that came meanwhile go with the last try
    QCoreApplication::sendPostedEvents(&m_passEnd, QEvent::MetaCall); // the end of the pass that ran
    // A connector that answered nothing at the last try is not waited for again.
    if (!m_passRunning && !m_ended && m_failedPasses == 0 && m_clock.elapsed() < deadline) {
        // The last try: every call whose time has come, and the ones in order at once.
        m_queueDueMs = 0;
        const TKeptCalls calls = ReadyPass();
        if (!calls.empty()) {
            m_passRunning = true;
            m_retry.stop();
            m_storeThread.start([this, calls] { StorePass(calls); });
            m_storeThread.waitForDone();
            PassEnded(calls);
        }
    }
    m_deadlineMs = std::numeric_limits<qint64>::max();
    return m_kept.empty();
}

void TWaitingCallStore::End()
{
    m_ended = true;
    m_retry.stop();
    m_deadlineMs = 0;
    m_storeThread.waitForDone();
    QCoreApplication::sendPostedEvents(&m_passEnd, QEvent::MetaCall);
}

void TWaitingCallStore::ArrangeRetry()
{
    if (m_kept.empty() || m_passRunning || m_ended)
        return m_retry.stop();
    // The next try: the first time any call's time comes.
    const qint64 now = m_clock.elapsed();
    qint64 next = -1;
    for (const std::shared_ptr<TKeptCall>& call : m_kept) {
        if (Held(call->pending.key))
            break;
        const qint64 wait = std::max<qint64>(0, (call->RefusedForItself() ? call->dueMs : m_queueDueMs) - now);
        next = next < 0 ? wait : std::min(next, wait);
    }
    if (next < 0)
        return m_retry.stop(); // all wait for an earlier call still to come, which starts the next pass
    // A pass that found nothing due waits at least the first wait.
    m_retry.start(int(std::clamp<qint64>(next, 1, std::numeric_limits<int>::max())));
}

std::shared_ptr<TVirtualDataset> TWaitingCallStore::TKeptCall::RowOfNote(const TRowMaker& makeRow)
{
    if (!note.isEmpty())
        return makeRow(pending, note);
    QFile file(localFolder + pending.fileName);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return makeRow(pending, file.readAll());
}

TWaitingCallStore::TKeptCall::TOutcome TWaitingCallStore::TKeptCall::Store(const TCallRoadPorts& ports,
                                                                           const QString& noteFolder,
                                                                           const TPendingCalls& waiting,
                                                                           const TRowMaker& makeRow,
                                                                           const TNamer& nameCall)
{
    const auto keep = [this](const char* what, const TConnectorReply& reply) {
        error = reply.error;
        if (!std::exchange(reported, true))
            qCWarning(lcStore).noquote() << what << (reply.answered ? "refused," : "unanswered,")
                                         << "kept for the next try: caller" << pending.caller << "-" << reply.error;
        return reply.answered ? TOutcome::Refused : TOutcome::Unanswered;
    };
    const auto attempt = [](const auto& step) -> TConnectorReply {
        try {
            return step();
        } catch (const std::exception& e) {
            return TConnectorReply::Unanswered(QString::fromUtf8(e.what()));
        }
    };
    // A note kept in memory reaches the disk first, then its waiting file; what the disk
    // refused was told once already.
    if (!note.isEmpty()) {
        try {
            TCustomEMLFiler::WriteMessageFile(noteFolder, {pending.fileDataPath, pending.fileName}, note);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
            return TOutcome::NoteNotWritten;
        }
        note.clear();
        qCInfo(lcStore).noquote() << "call note written now that the disk takes it: caller" << pending.caller;
        if (const QString why = waiting.Write(pending); !why.isEmpty())
            qCWarning(lcStore).noquote() << "waiting call not kept on disk:" << why;
    }
    // The note reaches the server first: a stored row always finds it there.
    if (!uploaded) {
        std::optional<TConnectorReply> reply;
        if (filing) {
            reply = attempt([&]() -> TConnectorReply {
                const QString why = filing->UploadOutcome().value_or(QString());
                return filingReply && !filingReply->Done() ? *filingReply : TConnectorReply(why);
            });
            filing.reset();
        }
        // None yet, or the copy made while filing reached no connector: the one readied now.
        if ((!reply || !reply->answered) && upload)
            reply = attempt(upload);
        upload = {};
        if (!reply && ports.prepareUpload)
            reply = TConnectorReply::Unanswered(QStringLiteral("Übertragung nicht vorbereitet"));
        uploaded = !reply || reply->Done();
        if (!uploaded)
            return keep("call note upload", *reply);
    }
    if (!table) {
        try {
            table = RowOfNote(makeRow);
        } catch (const std::exception& e) {
            qCWarning(lcStore) << "row not made from its note:" << e.what();
        }
        if (!table && note.isEmpty() && !QFile::exists(localFolder + pending.fileName))
            return TOutcome::NoNote;
        if (!table)
            return keep("call row", TConnectorReply::Unanswered(QStringLiteral("Nachrichtentabelle nicht geöffnet")));
    }
    if (!pending.named && nameCall)
        nameCall(pending, *table);
    const TConnectorReply reply = attempt([&] { return ports.storeRow(*table); });
    if (!reply.Done())
        return keep("call row", reply);
    if (wantsRow)
        storedRow = RowStream(*table);
    return TOutcome::Stored;
}

} // namespace qn
