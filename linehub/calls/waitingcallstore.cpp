#include "linehub/calls/waitingcallstore.h"

#include "linehub/calls/callnotefiling.h"
#include "linehub/calls/customemlfiler.h"
#include "dataset/virtualdataset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <limits>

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
    std::function<QString()> upload;         // readied for the next try
    bool uploaded = false;
    std::shared_ptr<TVirtualDataset> table;  // the row ready to go; made again from the note after a failure
    bool reported = false;
    int refusals = 0;    // failed tries while the connector took a later call
    qint64 dueMs = 0;    // a refused call is tried again from then on
    enum class TOutcome { Untried, Stored, NoteNotWritten, Failed };
    TOutcome outcome = TOutcome::Untried; // of the last pass
    QString error;       // why it failed
    std::promise<void> tried; // set after its first try
    std::shared_future<void> firstTry = tried.get_future().share();
    bool triedOnce = false;

    void MarkTried()
    {
        if (!std::exchange(triedOnce, true))
            tried.set_value();
    }
    // Runs on the store thread.
    TOutcome Store(const TCallRoadPorts& ports, const QString& noteFolder, const TPendingCalls& waiting,
                   const TNamer& nameCall);
};

TWaitingCallStore::TWaitingCallStore(const TCallRoadPorts& ports, QString noteFolder, QString remoteFilesRoot,
                                     QString waitingFolder, TSchedule schedule, TRowMaker makeRow, TNamer nameCall)
    : m_ports(ports)
    , m_noteFolder(std::move(noteFolder))
    , m_remoteFilesRoot(std::move(remoteFilesRoot))
    , m_waiting(std::move(waitingFolder))
    , m_schedule(schedule)
    , m_makeRow(std::move(makeRow))
    , m_nameCall(std::move(nameCall))
{
    m_clock.start();
    m_retry.setSingleShot(true);
    QObject::connect(&m_retry, &QTimer::timeout, [this] { StartStorePass(); });
    // One store at a time keeps the rows in the order of their calls.
    m_storeThread.setMaxThreadCount(1);
}

TWaitingCallStore::~TWaitingCallStore()
{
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

std::shared_future<void> TWaitingCallStore::Keep(const TPendingCall& pending, std::shared_ptr<TCallNoteFiling> filing,
                                                 std::shared_ptr<TVirtualDataset> table, QByteArray unwrittenNote)
{
    auto call = KeptCallOf(pending);
    call->note = std::move(unwrittenNote);
    // A note in memory gets its waiting file with the note itself.
    if (call->note.isEmpty()) {
        if (const QString error = m_waiting.Write(call->pending); !error.isEmpty())
            qCWarning(lcStore).noquote() << "waiting call not kept on disk:" << error;
    }
    call->filing = std::move(filing);
    call->table = std::move(table);
    if (m_ended)
        call->MarkTried(); // none comes: it waits for the next start
    std::shared_future<void> firstTry = call->firstTry;
    m_expected.erase(pending.key);
    // In the order of the rings: a call handled inside an earlier one's wait goes before it.
    const auto place = std::upper_bound(m_kept.begin(), m_kept.end(), pending.key,
                                        [](const QString& key, const auto& kept) { return key < kept->pending.key; });
    m_kept.insert(place, std::move(call));
    StartStorePass();
    return firstTry;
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

std::shared_ptr<TVirtualDataset> TWaitingCallStore::RowOfNote(TKeptCall& call)
{
    if (!call.note.isEmpty())
        return m_makeRow(call.pending, call.note);
    QFile file(call.localFolder + call.pending.fileName);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return m_makeRow(call.pending, file.readAll());
}

TWaitingCallStore::TKeptCalls TWaitingCallStore::ReadyPass()
{
    TKeptCalls calls;
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        TKeptCall& call = **it;
        if (Held(call.pending.key))
            break;
        // A call refused for itself waits for its own time; the others all go, in order.
        if (call.refusals > 0 && m_clock.elapsed() < call.dueMs) {
            ++it;
            continue;
        }
        if (!call.table) {
            try {
                call.table = RowOfNote(call);
            } catch (const std::exception& e) {
                qCWarning(lcStore) << "row not made from its note:" << e.what();
            }
            if (!call.table && call.note.isEmpty() && !QFile::exists(call.localFolder + call.pending.fileName)) {
                // The note never reached its file: there is no call to store.
                qCWarning(lcStore).noquote() << "waiting call without its note dropped: caller" << call.pending.caller
                                             << "note" << call.localFolder + call.pending.fileName;
                m_waiting.Remove(call.pending.key);
                it = m_kept.erase(it);
                continue;
            }
        }
        if (!call.uploaded && !call.filing && !call.upload && m_ports.prepareUpload) {
            try {
                call.upload = m_ports.prepareUpload(call.localFolder, call.pending.fileName, call.remoteRoot);
            } catch (const std::exception& e) {
                qCWarning(lcStore) << "call note upload not readied:" << e.what();
            }
        }
        call.outcome = TKeptCall::TOutcome::Untried;
        calls.push_back(*it);
        ++it;
    }
    return calls;
}

void TWaitingCallStore::StartStorePass()
{
    if (m_ended)
        return;
    // A pass that ended while this thread did not serve its events is ended here first.
    if (m_passRunning && m_storeThread.activeThreadCount() == 0)
        QCoreApplication::sendPostedEvents(&m_passEnd, QEvent::MetaCall);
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
    // One call that fails holds back none behind it.
    for (const std::shared_ptr<TKeptCall>& call : calls) {
        call->outcome = call->Store(m_ports, m_noteFolder, m_waiting, m_nameCall);
        call->MarkTried();
    }
}

void TWaitingCallStore::PassEnded(const TKeptCalls& calls)
{
    m_passRunning = false;
    using TOutcome = TKeptCall::TOutcome;
    // From the last call back: a call that failed while the connector took a later one is
    // refused for itself.
    bool laterStored = false;
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        TKeptCall& call = **it;
        bool done = false;
        if (call.outcome == TOutcome::Stored) {
            if (call.reported)
                qCInfo(lcStore).noquote() << "kept call row stored: caller" << call.pending.caller;
            m_waiting.Remove(call.pending.key);
            laterStored = done = true;
        } else if (call.outcome == TOutcome::Failed) {
            // Made again from its note for the next try: the connector may have given up on this one.
            call.table.reset();
            call.upload = {};
            done = laterStored && Refused(call);
        } else {
            call.upload = {}; // readied anew once it can go
        }
        if (done)
            m_kept.erase(std::find(m_kept.begin(), m_kept.end(), *it));
    }
    if (std::exchange(m_passAgain, false))
        StartStorePass();
    else
        ArrangeRetry();
}

bool TWaitingCallStore::Refused(TKeptCall& call)
{
    if (++call.refusals >= m_schedule.refusalsToPutAside) {
        qCWarning(lcStore).noquote() << "call row given up after" << call.refusals
                                     << "refused tries, its waiting file moved to"
                                     << QDir(m_waiting.Folder()).filePath(kRefused) + QStringLiteral(": caller")
                                     << call.pending.caller << "note" << call.remoteRoot + call.pending.fileName << "-"
                                     << call.error;
        m_waiting.PutAside(call.pending.key, kRefused);
        return true;
    }
    // Twice as long after each refusal, up to the longest wait.
    const qint64 wait = std::min<qint64>(qint64(std::max(1, m_schedule.retryMs)) << std::min(call.refusals, 20),
                                         std::max(1, m_schedule.longestRetryMs));
    call.dueMs = m_clock.elapsed() + wait;
    return false;
}

bool TWaitingCallStore::StoreKeptRows()
{
    m_storeThread.waitForDone();
    QCoreApplication::sendPostedEvents(&m_passEnd, QEvent::MetaCall); // the end of the pass that ran
    if (m_passRunning)
        return m_kept.empty(); // called from within a pass
    const TKeptCalls calls = ReadyPass();
    m_passRunning = true;
    StorePass(calls);
    PassEnded(calls);
    return m_kept.empty();
}

void TWaitingCallStore::End()
{
    m_ended = true;
    m_retry.stop();
    m_storeThread.waitForDone();
    QCoreApplication::sendPostedEvents(&m_passEnd, QEvent::MetaCall);
}

void TWaitingCallStore::ArrangeRetry()
{
    if (m_kept.empty() || m_passRunning || m_ended)
        return m_retry.stop();
    // The next try: the common one, unless every call waits for a later time of its own.
    qint64 next = -1;
    for (const std::shared_ptr<TKeptCall>& call : m_kept) {
        const qint64 wait = call->refusals > 0 ? std::max<qint64>(0, call->dueMs - m_clock.elapsed())
                                               : qint64(std::max(1, m_schedule.retryMs));
        next = next < 0 ? wait : std::min(next, wait);
    }
    m_retry.start(int(std::clamp<qint64>(next, 1, std::numeric_limits<int>::max())));
}

TWaitingCallStore::TKeptCall::TOutcome TWaitingCallStore::TKeptCall::Store(const TCallRoadPorts& ports,
                                                                           const QString& noteFolder,
                                                                           const TPendingCalls& waiting,
                                                                           const TNamer& nameCall)
{
    const auto keep = [this](const char* what, const QString& why) {
        error = why;
        if (!std::exchange(reported, true))
            qCWarning(lcStore).noquote() << what << "kept for the next try: caller" << pending.caller << "-" << why;
        return TOutcome::Failed;
    };
    const auto attempt = [](const auto& step) {
        try {
            return step();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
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
        QString why;
        if (filing) {
            why = attempt([&] { return filing->UploadOutcome().value_or(QString()); });
            filing.reset();
        } else if (upload) {
            why = attempt(upload);
            upload = {};
        } else if (ports.prepareUpload) {
            why = QStringLiteral("Übertragung nicht vorbereitet");
        }
        uploaded = why.isEmpty();
        if (!uploaded)
            return keep("call note not uploaded, its row", why);
    }
    if (!table)
        return keep("call row not made from its note,", QStringLiteral("Nachrichtentabelle nicht geöffnet"));
    if (!pending.named && nameCall)
        nameCall(pending, *table);
    const QString why = attempt([&] { return ports.storeRow(*table); });
    if (!why.isEmpty())
        return keep("call row not stored,", why);
    return TOutcome::Stored;
}

} // namespace qn
