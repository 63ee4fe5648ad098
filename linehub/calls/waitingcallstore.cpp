#include "linehub/calls/waitingcallstore.h"

#include "linehub/calls/callnotefiling.h"
#include "linehub/calls/customemlfiler.h"
#include "dataset/virtualdataset.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>

namespace qn {

Q_LOGGING_CATEGORY(lcStore, "qn.linehub.call")

struct TWaitingCallStore::TKeptCall {
    TPendingCall pending;
    QString localFolder; // of the filed note
    QString remoteRoot;
    std::shared_ptr<TCallNoteFiling> filing; // the upload made while filing, until its outcome is taken
    std::function<QString()> upload;         // readied for the next try
    bool uploaded = false;
    std::shared_ptr<TVirtualDataset> table;  // the row ready to go; made again from the note after a failure
    bool reported = false;
    std::promise<void> tried; // set after its first try
    std::shared_future<void> firstTry = tried.get_future().share();
    bool triedOnce = false;
};

TWaitingCallStore::TWaitingCallStore(const TCallRoadPorts& ports, QString noteFolder, QString remoteFilesRoot,
                                     QString waitingFolder, int retryMs, TRowMaker makeRow, TNamer nameCall)
    : m_ports(ports)
    , m_noteFolder(std::move(noteFolder))
    , m_remoteFilesRoot(std::move(remoteFilesRoot))
    , m_waiting(std::move(waitingFolder))
    , m_makeRow(std::move(makeRow))
    , m_nameCall(std::move(nameCall))
{
    m_retry.setInterval(qMax(1, retryMs));
    m_retry.setSingleShot(true);
    QObject::connect(&m_retry, &QTimer::timeout, [this] { StartStorePass(); });
    // One store at a time keeps the rows in the order of their calls.
    m_storeThread.setMaxThreadCount(1);
}

TWaitingCallStore::~TWaitingCallStore()
{
    m_storeThread.waitForDone(); // what it stored is stored; the rest waits on disk
    for (const std::shared_ptr<TKeptCall>& call : m_kept)
        qCWarning(lcStore).noquote() << "call row not stored yet, kept for the next start: caller" << call->pending.caller
                                     << "note" << call->remoteRoot + call->pending.fileName;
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
                                                 std::shared_ptr<TVirtualDataset> table)
{
    auto call = KeptCallOf(pending);
    if (const QString error = m_waiting.Write(call->pending); !error.isEmpty())
        qCWarning(lcStore).noquote() << "waiting call not kept on disk:" << error;
    call->filing = std::move(filing);
    call->table = std::move(table);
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
        if (!call.table) {
            try {
                call.table = RowOfNote(call);
            } catch (const std::exception& e) {
                qCWarning(lcStore) << "row not made from its note:" << e.what();
            }
            if (!call.table && !QFile::exists(call.localFolder + call.pending.fileName)) {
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
        calls.push_back(*it);
        ++it;
    }
    return calls;
}

void TWaitingCallStore::StartStorePass()
{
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
    m_storeThread.start([this, calls] {
        const int stored = StorePass(calls);
        QMetaObject::invokeMethod(&m_passEnd, [this, calls, stored] { PassEnded(calls, stored); }, Qt::QueuedConnection);
    });
}

int TWaitingCallStore::StorePass(const TKeptCalls& calls)
{
    int stored = 0;
    for (const std::shared_ptr<TKeptCall>& call : calls) {
        const bool done = StoreCall(*call);
        if (!std::exchange(call->triedOnce, true))
            call->tried.set_value();
        if (!done)
            break;
        ++stored;
    }
    return stored;
}

void TWaitingCallStore::PassEnded(const TKeptCalls& calls, int stored)
{
    m_passRunning = false;
    for (int i = 0; i < stored; ++i) {
        const TKeptCall& call = *calls[size_t(i)];
        if (call.reported)
            qCInfo(lcStore).noquote() << "kept call row stored: caller" << call.pending.caller;
        m_waiting.Remove(call.pending.key);
        m_kept.erase(std::find(m_kept.begin(), m_kept.end(), calls[size_t(i)]));
    }
    if (size_t(stored) < calls.size()) {
        // Made again from its note for the next try: the connector may have given up on this one.
        calls[size_t(stored)]->table.reset();
        calls[size_t(stored)]->upload = {};
    }
    if (std::exchange(m_passAgain, false) && size_t(stored) == calls.size())
        StartStorePass();
    else
        ArrangeRetry();
}

bool TWaitingCallStore::StoreKeptRows()
{
    m_storeThread.waitForDone();
    QCoreApplication::sendPostedEvents(&m_passEnd, QEvent::MetaCall); // the end of the pass that ran
    if (m_passRunning)
        return m_kept.empty(); // called from within a pass
    const TKeptCalls calls = ReadyPass();
    m_passRunning = true;
    PassEnded(calls, StorePass(calls));
    return m_kept.empty();
}

void TWaitingCallStore::ArrangeRetry()
{
    if (m_kept.empty())
        m_retry.stop();
    else if (!m_retry.isActive() && !m_passRunning)
        m_retry.start();
}

bool TWaitingCallStore::StoreCall(TKeptCall& call)
{
    const auto keep = [&call](const char* what, const QString& error) {
        if (!std::exchange(call.reported, true))
            qCWarning(lcStore).noquote() << what << "kept for the next try: caller" << call.pending.caller << "-" << error;
        return false;
    };
    const auto attempt = [](const auto& step) {
        try {
            return step();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    };
    // The note reaches the server first: a stored row always finds it there.
    if (!call.uploaded) {
        QString error;
        if (call.filing) {
            error = attempt([&] { return call.filing->UploadOutcome().value_or(QString()); });
            call.filing.reset();
        } else if (call.upload) {
            error = attempt(call.upload);
            call.upload = {};
        } else if (m_ports.prepareUpload) {
            error = QStringLiteral("Übertragung nicht vorbereitet");
        }
        call.uploaded = error.isEmpty();
        if (!call.uploaded)
            return keep("call note not uploaded, its row", error);
    }
    if (!call.table)
        return keep("call row not made from its note,", QStringLiteral("Nachrichtentabelle nicht geöffnet"));
    if (!call.pending.named && m_nameCall)
        m_nameCall(call.pending, *call.table);
    const QString error = attempt([&] { return m_ports.storeRow(*call.table); });
    if (!error.isEmpty())
        return keep("call row not stored,", error);
    return true;
}

} // namespace qn
