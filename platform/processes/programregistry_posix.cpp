/*
 * Keeps a file-based registry of running programs. Each published TProgramMarker writes one
 * key=value entry file under <runtime>/programs and listens on the local control socket named in
 * it. entries() reads every entry file, deletes those whose process is gone or whose pid now
 * belongs to a later process, and sorts the rest by creation time; findFirst, isRegisteredPid and
 * waitForProgram build on it. A request travels as one frame to the control socket, and the marker
 * posts it as a signal to its own thread before answering OK.
 */
#include "platform/processes/programregistry.h"

#include "platform/channel/localchannel.h"
#include "platform/processes/processstat_posix.h"
#include "platform/system/systemfolders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include <signal.h>
#include <unistd.h>

namespace qn {

namespace {

const QByteArray kCloseRequest = QByteArrayLiteral("WM_CLOSE");
const QByteArray kActivateRequest = QByteArrayLiteral("ACTIVATE");
const QByteArray kAccepted = QByteArrayLiteral("OK");
constexpr auto kEntrySuffix = ".program";

// Returns empty when no runtime folder is known, which makes entries() return nothing and
// publish() fail; otherwise it creates the programs subfolder on demand.
QString registryFolder()
{
    const QString runtime = SystemFolders::runtimeDir();
    if (runtime.isEmpty())
        return {};
    const QString folder = runtime + QStringLiteral("/programs");
    QDir().mkpath(folder);
    return folder;
}

// The kernel's start time of a process; guards against a reused pid. Empty without /proc.
QByteArray processStartTime(qint64 pid)
{
    const QList<QByteArray> fields = ProcessStatFields(pid);
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}

// A process that ended but was not reaped yet (a zombie) is gone as well.
bool processAlive(qint64 pid, const QByteArray& startTime)
{
    // Only ESRCH proves the pid free; EPERM still counts as a process that exists.
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
        return false;
    const QList<QByteArray> fields = ProcessStatFields(pid);
    if (!fields.isEmpty() && fields.first() == "Z")
        return false;
    // An entry written without a start time is judged on its pid alone; with one, the time must
    // match field 19, so a reused pid reads as dead.
    return startTime.isEmpty() || (fields.size() > 19 && fields.at(19) == startTime);
}

struct ParsedEntry {
    TProgramEntry entry;
    // Milliseconds since the epoch from the created key; 0 when absent, which sorts such entries
    // first.
    qint64 createdMs = 0;
};

std::optional<ParsedEntry> readEntry(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    ParsedEntry parsed;
    parsed.entry.entryFile = file;
    QTextStream stream(&in);
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        const qsizetype eq = line.indexOf(u'=');
        // Lines without '=' or with an empty key are skipped; unknown keys are ignored, and a
        // repeated key keeps its last value.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == u"pid")
            parsed.entry.pid = value.toLongLong();
        else if (key == u"class")
            parsed.entry.windowClass = value;
        else if (key == u"exe")
            parsed.entry.exePath = value;
        else if (key == u"control")
            parsed.entry.controlPipe = value;
        else if (key == u"started")
            parsed.entry.startTime = value.toLatin1();
        else if (key == u"created")
            parsed.createdMs = value.toLongLong();
    }
    // An entry without a positive pid or a control pipe is skipped by entries(), but its file is
    // left in place.
    if (parsed.entry.pid <= 0 || parsed.entry.controlPipe.isEmpty())
        return std::nullopt;
    return parsed;
}

void removeStale(const ParsedEntry& parsed)
{
    QFile::remove(parsed.entry.entryFile);
    // Deletes the files named after the dead program's control pipe in the runtime folder, with
    // and without a .lock suffix.
    const QString socket = SystemFolders::runtimePath(parsed.entry.controlPipe);
    if (!socket.isEmpty()) {
        QFile::remove(socket);
        QFile::remove(socket + QStringLiteral(".lock"));
    }
}

} // namespace

namespace ProgramRegistry {

QList<TProgramEntry> entries()
{
    const QString folder = registryFolder();
    if (folder.isEmpty())
        return {};
    std::vector<ParsedEntry> live;
    const QStringList files = QDir(folder).entryList({QStringLiteral("*") + QLatin1String(kEntrySuffix)}, QDir::Files);
    for (const QString& name : files) {
        const QString file = folder + u'/' + name;
        std::optional<ParsedEntry> parsed = readEntry(file);
        if (!parsed) {
            continue;
        }
        if (!processAlive(parsed->entry.pid, parsed->entry.startTime)) {
            removeStale(*parsed);
            continue;
        }
        live.push_back(std::move(*parsed));
    }
    // Equal creation times fall back to the entry path, so two markers created in the same
    // millisecond keep one fixed order.
    std::stable_sort(live.begin(), live.end(), [](const ParsedEntry& a, const ParsedEntry& b) {
        return a.createdMs != b.createdMs ? a.createdMs < b.createdMs : a.entry.entryFile < b.entry.entryFile;
    });
    QList<TProgramEntry> result;
    for (ParsedEntry& parsed : live)
        result.append(std::move(parsed.entry));
    return result;
}

std::optional<TProgramEntry> findFirst(const QString& windowClass)
{
    for (const TProgramEntry& entry : entries()) {
        if (entry.windowClass == windowClass)
            return entry;
    }
    return std::nullopt;
}

namespace {

bool sendRequest(const TProgramEntry& entry, const QByteArray& request, int timeoutMs)
{
    auto connection = TLocalConnection::connectTo(entry.controlPipe, timeoutMs);
    if (!connection || !connection->writeFrame(request, timeoutMs))
        return false;
    const std::optional<QByteArray> reply = connection->readFrame(timeoutMs);
    // Success needs the connection, the written request and an OK reply, each step waiting up to
    // timeoutMs; any other reply counts as refused.
    return reply && *reply == kAccepted;
}

} // namespace

bool requestClose(const TProgramEntry& entry, int timeoutMs)
{
    return sendRequest(entry, kCloseRequest, timeoutMs);
}

bool closeFirst(const QString& windowClass, int timeoutMs)
{
    const std::optional<TProgramEntry> entry = findFirst(windowClass);
    return entry && requestClose(*entry, timeoutMs);
}

bool requestActivate(const TProgramEntry& entry, int timeoutMs)
{
    return sendRequest(entry, kActivateRequest, timeoutMs);
}

bool activateFirst(const QString& windowClass, int timeoutMs)
{
    const std::optional<TProgramEntry> entry = findFirst(windowClass);
    return entry && requestActivate(*entry, timeoutMs);
}

bool isRegisteredPid(qint64 pid)
{
    const QList<TProgramEntry> all = entries();
    // Reads, and prunes, the whole registry on each call.
    return std::any_of(all.begin(), all.end(), [pid](const TProgramEntry& e) { return e.pid == pid; });
}

bool isAlive(const TProgramEntry& entry)
{
    return processAlive(entry.pid, entry.startTime);
}

bool waitForProgram(qint64 pid, int timeoutMs)
{
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    for (;;) {
        if (isRegisteredPid(pid))
            return true;
        if (deadline.hasExpired())
            return false;
        // Sleeps at most 20 ms and at least 1 ms, so the last poll lands near the deadline.
        QThread::msleep(qMin<qint64>(20, qMax<qint64>(1, deadline.remainingTime())));
    }
}

} // namespace ProgramRegistry

TProgramMarker::TProgramMarker(QString windowClass, QObject* parent)
    : QObject(parent)
    , m_windowClass(std::move(windowClass))
{
}

TProgramMarker::~TProgramMarker()
{
    withdraw();
}

bool TProgramMarker::publish(QString* errorText)
{
    if (!m_entryFile.isEmpty())
        return true;
    const QString folder = registryFolder();
    if (folder.isEmpty()) {
        if (errorText)
            *errorText = QStringLiteral("no runtime folder");
        return false;
    }
    static std::atomic<int> sequence {0};
    const qint64 pid = QCoreApplication::applicationPid();
    // pid plus a per-process counter names both the entry file and the control pipe, e.g. 4242.3
    // gives 4242.3.program and qn-control-4242.3, so several markers in one process never collide.
    const QString tag = QStringLiteral("%1.%2").arg(pid).arg(++sequence);
    const QString controlPipe = QStringLiteral("qn-control-") + tag;

    // The control socket only posts the request to this object's thread and answers at once,
    // like a posted window message.
    m_control = std::make_unique<TLocalServer>(controlPipe, [this](TLocalConnection& connection) {
        const std::optional<QByteArray> request = connection.readFrame(1000);
        if (request == kCloseRequest)
            QMetaObject::invokeMethod(this, &TProgramMarker::closeRequested, Qt::QueuedConnection);
        else if (request == kActivateRequest)
            QMetaObject::invokeMethod(this, &TProgramMarker::activateRequested, Qt::QueuedConnection);
        else
            return;
        // Only known requests get OK; anything else, including a read timeout, returns without a
        // reply, which sendRequest counts as refused.
        connection.writeFrame(kAccepted, 1000);
    }, 2);
    // On a failed listen, write or commit the server is dropped, so no socket outlives a failed
    // publish.
    if (!m_control->listen(errorText)) {
        m_control.reset();
        return false;
    }

    // QSaveFile writes to a temporary file and renames it on commit, so readers never see a
    // half-written entry.
    QSaveFile out(folder + u'/' + tag + QLatin1String(kEntrySuffix));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text)) {
        m_control.reset();
        if (errorText)
            *errorText = out.errorString();
        return false;
    }
    QTextStream stream(&out);
    stream << "pid=" << pid << '\n'
           << "class=" << m_windowClass << '\n'
           << "exe=" << QCoreApplication::applicationFilePath() << '\n'
           << "control=" << controlPipe << '\n'
           << "started=" << QString::fromLatin1(processStartTime(pid)) << '\n'
           << "created=" << QDateTime::currentMSecsSinceEpoch() << '\n';
    stream.flush();
    if (!out.commit()) {
        m_control.reset();
        if (errorText)
            *errorText = out.errorString();
        return false;
    }
    m_entryFile = out.fileName();
    return true;
}

void TProgramMarker::withdraw()
{
    if (!m_entryFile.isEmpty())
        QFile::remove(m_entryFile);
    m_entryFile.clear();
    m_control.reset();
}

} // namespace qn
