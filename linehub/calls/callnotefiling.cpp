/*
 * Does one call note's file work across threads. A pool task opens the file, waits for the
 * handed-over note and places it. It then starts a sync on another pool thread, and the upload
 * either on the uploads pool or in place. Promises shared with those tasks feed the futures the
 * road waits on. Two shared meeting points, one for the upload's end and one for the written note,
 * let the later side run the road's last steps or tell the receiver. The destructor breaks the
 * note promise first, so a task still waiting for the note ends.
 */
#include "linehub/calls/callnotefiling.h"

#include "foundation/workers/pooltask.h"

#include <QPointer>
#include <QThreadPool>

#include <memory>
#include <mutex>

namespace qn {

// Where the upload's thread and the road's meet: the later of the two runs the last steps.
struct TCallNoteFiling::TUploadEnd {
    std::mutex lock;
    bool ended = false;
    QString error;                    // the upload's, once it has ended
    const TLastSteps* steps = nullptr; // left by the road while the upload is under way
    std::promise<void> stepsRan;

    // The steps' outcome always settles the promise: a value, or the exception they raised. The
    // exception therefore reaches AfterUpload and does not escape the upload thread.
    static void Run(const TLastSteps& steps, const std::optional<QString>& error, std::promise<void>& ran)
    {
        try {
            steps(error);
            ran.set_value();
        } catch (...) {
            ran.set_exception(std::current_exception());
        }
    }

    // ended is set and steps is read under the same lock, so exactly one side runs the steps:
    // here, if the road was already waiting, or else the road itself once it sees ended.
    void End(const QString& uploadError)
    {
        const TLastSteps* waiting = nullptr;
        {
            std::lock_guard guard(lock);
            ended = true;
            error = uploadError;
            waiting = steps;
        }
        // The steps run outside the lock, so long steps do not keep AfterUpload from taking it.
        if (waiting)
            Run(*waiting, uploadError, stepsRan);
    }
};

// Where the sync's thread and the road's meet: the later of the two tells the receiver.
struct TCallNoteFiling::TWriteEnd {
    std::mutex lock;
    std::optional<QString> error; // once written or failed
    QPointer<QObject> receiver;
    TWritten written;

    static void Tell(const QPointer<QObject>& receiver, const TWritten& written, const QString& error)
    {
        // The call is posted to the receiver's thread. If the receiver was destroyed first, the
        // QPointer is null and nothing is told.
        if (receiver)
            QMetaObject::invokeMethod(receiver.data(), [written, error] { written(error); }, Qt::QueuedConnection);
    }

    // error is stored before written is checked, so a WhenWritten that comes later finds it and
    // tells at once. exchange takes out the callback, so it is told only once.
    void End(const QString& why)
    {
        std::unique_lock guard(lock);
        error = why;
        if (!written)
            return;
        const QPointer<QObject> to = receiver;
        const TWritten told = std::exchange(written, {});
        guard.unlock();
        Tell(to, told, why);
    }
};

namespace {

template <typename T>
void Fail(std::promise<T>& promise)
{
    promise.set_exception(std::current_exception());
}

// Must be called inside a catch block: it rethrows the current exception only to read its text. A
// std::exception gives what(); anything else gives a fixed text.
QString RaisedText()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unbekannter Fehler");
    }
}

} // namespace

TCallNoteFiling::TCallNoteFiling(QThreadPool& pool, const QString& rootFolder, const TFilePath& place,
                                 const TUploadMaker& upload, TFileStock* stock, QThreadPool* uploads)
    : m_place(place)
    , m_note(std::in_place)
    , m_end(std::make_shared<TUploadEnd>())
    , m_written(std::make_shared<TWriteEnd>())
{
    auto synced = std::make_shared<std::promise<void>>();
    auto uploaded = std::make_shared<std::promise<QString>>();
    m_synced = synced->get_future();
    m_uploaded = uploaded->get_future();
    // The pool task blocks on this future until HandOver sets the note or the destructor breaks
    // the promise.
    auto note = std::make_shared<std::future<QByteArray>>(m_note->get_future());
    // Made while the file is opened: the work reads it only once the note is handed over.
    auto step = std::make_shared<TUploadStep>();
    // The pool outlives the work: its owner waits for it before it goes.
    const auto send = [step, uploaded, end = m_end] {
        QString error;
        try {
            // An empty step counts as an upload without error.
            error = *step ? (*step)() : QString();
            uploaded->set_value(error);
        } catch (...) {
            Fail(*uploaded);
            error = RaisedText();
        }
        // End comes after the future is settled, so the steps it may run find UploadOutcome's
        // value already there.
        end->End(error);
    };
    m_work = RunOnPool(pool, [&pool, uploads, send, rootFolder, place, note, synced, uploaded, end = m_end,
                              written = m_written, stock] {
        TCustomEMLFiler::TPlacedFile file;
        try {
            // Opened first: making a file can take longer than composing the note.
            TCustomEMLFiler::TOpenedFile opened = TCustomEMLFiler::OpenMessageFile(rootFolder, place, stock);
            file = TCustomEMLFiler::PlaceOpenedFile(opened, note->get());
        } catch (...) {
            Fail(*synced);
            Fail(*uploaded);
            const QString error = RaisedText();
            written->End(error);
            end->End(error);
            return;
        }
        // Synced on another thread while the copy is sent, which takes longer.
        pool.start([file, synced, written] {
            try {
                TCustomEMLFiler::SyncMessageFile(file);
                synced->set_value();
                written->End(QString());
            } catch (...) {
                Fail(*synced);
                written->End(RaisedText());
            }
        });
        // Without an uploads pool, the copy runs on this pool thread after the sync has been
        // started.
        if (uploads)
            uploads->start(send);
        else
            send();
    });
    // The step is made here on the road's thread after the work has started; send reads it only
    // after HandOver, which cannot come before the constructor returns.
    if (upload)
        *step = upload(TCustomEMLFiler::FolderOf(rootFolder, m_place), m_place);
    // Without a step, UploadOutcome and AfterUpload do not wait on the upload.
    m_uploads = bool(*step);
}

TCallNoteFiling::~TCallNoteFiling()
{
    // Resetting drops the unset promise, which breaks it; a task still waiting for the note then
    // raises, and the failure branch ends it.
    m_note.reset();
    // The work is waited for first; after that, the sync and upload futures are settled by the
    // tasks the work started.
    for (const std::future<void>* work : {&m_work, &m_synced}) {
        if (work->valid())
            work->wait();
    }
    if (m_uploaded.valid())
        m_uploaded.wait();
}

void TCallNoteFiling::HandOver(QByteArray eml)
{
    m_note->set_value(std::move(eml));
}

void TCallNoteFiling::WhenWritten(QObject* receiver, TWritten written)
{
    // Under the lock, either the outcome is already there and told at once, or the callback is
    // stored for TWriteEnd::End to take.
    std::unique_lock guard(m_written->lock);
    if (m_written->error) {
        const QString error = *m_written->error;
        guard.unlock();
        TWriteEnd::Tell(receiver, written, error);
        return;
    }
    m_written->receiver = receiver;
    m_written->written = std::move(written);
}

TFilePath TCallNoteFiling::AddRow(TCustomEMLFiler& filer, const TSmartEmailheader& header)
{
    // get rethrows what the open, the placing or the sync raised, so in that case no row is added.
    m_synced.get();
    filer.AddRow(header, m_place, {}, {});
    return m_place;
}

std::optional<QString> TCallNoteFiling::UploadOutcome()
{
    if (!m_uploads)
        return std::nullopt;
    // get rethrows what the step raised; the future can be read only once.
    return m_uploaded.get();
}

void TCallNoteFiling::AfterUpload(const TLastSteps& steps)
{
    if (!m_uploads) {
        steps(std::nullopt);
        return;
    }
    std::unique_lock guard(m_end->lock);
    if (m_end->ended) {
        const QString error = m_end->error;
        guard.unlock();
        steps(error);
        return;
    }
    // This keeps the address of the caller's steps. It stays valid because this call blocks on ran
    // until End has run them.
    m_end->steps = &steps;
    std::future<void> ran = m_end->stepsRan.get_future();
    guard.unlock();
    // Rethrows what the steps raised on the upload thread.
    ran.get();
}

} // namespace qn
