/*
 * Stores each call whose row is still pending as one small JSON file, named by its key, in one
 * folder. Write replaces the file atomically and syncs the folder, Remove deletes it once the row
 * is stored, and Load reads all files back in key order. Before reading, Load deletes temporaries
 * that an earlier run's atomic writes left behind, judged by their age against the object's
 * construction time. Files without a file name are moved into an "unreadable" subfolder, so they
 * are not met again.
 */
#include "linehub/calls/pendingcalls.h"

#include "foundation/files/atomicfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <atomic>
#include <cstring>

namespace qn {

Q_LOGGING_CATEGORY(lcPending, "qn.linehub.pending")

namespace {

const QString kSuffix = QStringLiteral(".call");
const QString kUnreadable = QStringLiteral("unreadable");

} // namespace

TPendingCalls::TPendingCalls(QString folder)
    : m_folder(std::move(folder))
    , m_made(QDateTime::currentDateTimeUtc())
{
}

QString TPendingCalls::NewKey()
{
    // Milliseconds since the epoch and a counter: two calls in one millisecond keep their order.
    static std::atomic<quint32> counter {0};
    // Fifteen zero-padded digits of milliseconds and a six-digit counter give keys of fixed width,
    // so name order is time order. For example, ms 12345 with counter 7 gives
    // "000000000012345-000007". The atomic counter is shared by every thread.
    return QStringLiteral("%1-%2")
        .arg(QDateTime::currentMSecsSinceEpoch(), 15, 10, QLatin1Char('0'))
        .arg(counter++ % 1000000, 6, 10, QLatin1Char('0'));
}

QString TPendingCalls::PathOf(const QString& key) const
{
    return QDir(m_folder).filePath(key + kSuffix);
}

QString TPendingCalls::Write(const TPendingCall& call) const
{
    if (!QDir().mkpath(m_folder))
        return QStringLiteral("Ordner %1 nicht angelegt").arg(m_folder);
    // Load reads back these exact names; renaming one here makes files already on disk unreadable.
    const QJsonObject object {{QStringLiteral("FILEDATAPATH"), call.fileDataPath},
                              {QStringLiteral("FileName"), call.fileName},
                              {QStringLiteral("Caller"), call.caller},
                              {QStringLiteral("AreaCode"), call.areaCode},
                              {QStringLiteral("Named"), call.named},
                              {QStringLiteral("ANAME"), call.name},
                              {QStringLiteral("MANDANT"), call.mandant},
                              {QStringLiteral("ADRESSID"), call.adressId}};
    const QString path = PathOf(call.key);
    int error = TAtomicFileWriter::replace(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
    // The new name lasts only once its folder is synced.
    if (error == 0)
        error = TAtomicFileWriter::syncFolder(m_folder);
    // Error numbers from the replace and the sync come back as text with the path; an empty result
    // is the only success.
    return error == 0 ? QString() : QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

void TPendingCalls::Remove(const QString& key) const
{
    // A failed remove of a file that is already gone stays silent; only a file still present is
    // logged.
    if (!QFile::remove(PathOf(key)) && QFile::exists(PathOf(key)))
        qCWarning(lcPending) << "stored call not removed from the waiting ones:" << PathOf(key);
}

void TPendingCalls::RemoveLeftTemporaries() const
{
    // The atomic write's file beside its target: the key's name and six more characters.
    const QDir folder(m_folder);
    for (const QFileInfo& file :
         folder.entryInfoList({QStringLiteral("*") + kSuffix + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden)) {
        // Only files older than this object are removed, so a write started since its construction
        // is left alone.
        if (file.lastModified() < m_made && !QFile::remove(file.filePath()))
            qCWarning(lcPending) << "half written waiting call not removed:" << file.filePath();
    }
}

void TPendingCalls::MoveAside(const QString& file, const QString& aside) const
{
    const QDir folder(m_folder);
    const QString target = folder.filePath(aside);
    // QFile::rename does not overwrite, so a same-named file in the target is cleared first.
    QFile::remove(QDir(target).filePath(file)); // the same key again: the newer file wins
    // On failure the file stays in the main folder, and the next Load meets it again.
    if (!QDir().mkpath(target) || !QFile::rename(folder.filePath(file), QDir(target).filePath(file)))
        qCWarning(lcPending) << "waiting call not moved to" << target << "-" << folder.filePath(file);
}

void TPendingCalls::PutAside(const QString& key, const QString& aside) const
{
    MoveAside(key + kSuffix, aside);
}

QList<TPendingCall> TPendingCalls::Load() const
{
    RemoveLeftTemporaries();
    QList<TPendingCall> calls;
    // QDir::Files leaves out the aside subfolders, and sorting by name yields call order because
    // NewKey's keys have fixed width.
    const QStringList files = QDir(m_folder).entryList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        QFile source(QDir(m_folder).filePath(file));
        const QJsonObject object = source.open(QIODevice::ReadOnly)
            ? QJsonDocument::fromJson(source.read(64 * 1024)).object()
            : QJsonObject();
        TPendingCall call;
        call.key = file.chopped(kSuffix.size());
        call.fileDataPath = object.value(QStringLiteral("FILEDATAPATH")).toString();
        call.fileName = object.value(QStringLiteral("FileName")).toString();
        call.caller = object.value(QStringLiteral("Caller")).toString();
        call.areaCode = object.value(QStringLiteral("AreaCode")).toString();
        call.named = object.value(QStringLiteral("Named")).toBool();
        call.name = object.value(QStringLiteral("ANAME")).toString();
        call.mandant = object.value(QStringLiteral("MANDANT")).toInt();
        call.adressId = object.value(QStringLiteral("ADRESSID")).toString();
        // The file name is the one required field; missing fields otherwise just load as empty,
        // false or 0.
        if (call.fileName.isEmpty()) {
            qCWarning(lcPending) << "unreadable waiting call moved to" << QDir(m_folder).filePath(kUnreadable)
                                 << "-" << file;
            MoveAside(file, kUnreadable);
            continue;
        }
        calls.append(call);
    }
    return calls;
}

} // namespace qn
