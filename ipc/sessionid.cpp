/*
 * Holds one session id per process in namespace-level state guarded by a mutex: Get fixes the id
 * on its first call and returns it unchanged afterwards. In server mode, the debug marker id makes
 * a fresh id, which is written to a debug file in the user's temp folder. In client mode, that
 * file is read and deleted, so one waiting id goes to one client.
 */
#include "ipc/sessionid.h"

#include "ipc/datagateprotocol.h"
#include "platform/system/systemfolders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <mutex>

namespace qn::SessionId {

namespace {

std::mutex lock;
QString sessionId;
bool debugSession = false;

QString debugFolder()
{
    const QString temp = SystemFolders::tempPath();
    if (temp.isEmpty())
        return {};
    const QString folder = temp + QStringLiteral("/QNTempDir/IPCDebug");
    QDir().mkpath(folder);
    // Only the owner may list or write the folder.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

void writeDebugFile(const QString& id)
{
    const QString path = DebugFilePath();
    if (path.isEmpty())
        return;
    // QSaveFile writes a temporary file and renames it on commit, so a reader never sees a
    // half-written id.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(id.toLatin1() + "\r\n");
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.commit();
    }
}

// The first line of the debug file, which is deleted; empty without a file.
QString takeDebugFile()
{
    const QString path = DebugFilePath();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const QString first = QString::fromLatin1(file.readLine(256)).trimmed();
    file.close();
    // Deleted after reading so that the id is taken by one client only.
    file.remove();
    return first;
}

} // namespace

QString DebugFilePath()
{
    const QString folder = debugFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Debug.txt");
}

QString NewId()
{
    const QUuid guid = QUuid::createUuid();
    // Each part is unsigned decimal: up to 10 digits for data1, 5 each for data2 and data3, and 1
    // to 3 per byte, so the tail has 8 to 24 digits, matching IsIdForm.
    QString id = QString::number(guid.data1) + u'-' + QString::number(guid.data2) + u'-'
        + QString::number(guid.data3) + u'-';
    for (uchar b : guid.data4)
        id += QString::number(b);
    return id;
}

bool IsIdForm(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,10}-[0-9]{1,5}-[0-9]{1,5}-[0-9]{8,24}$"));
    return form.match(text).hasMatch();
}

QString Get(bool serverMode, const QString& givenId)
{
    std::lock_guard guard(lock);
    if (!sessionId.isEmpty())
        return sessionId;
    if (serverMode) {
        if (givenId == datagate::kDebugSessionId) {
            sessionId = NewId();
            writeDebugFile(sessionId);
        } else {
            sessionId = givenId;
        }
        return sessionId;
    }
    const QString fromFile = takeDebugFile();
    debugSession = IsIdForm(fromFile);
    sessionId = debugSession ? fromFile : NewId();
    return sessionId;
}

bool IsDebugSession()
{
    std::lock_guard guard(lock);
    return debugSession;
}

void ResetForTests()
{
    std::lock_guard guard(lock);
    sessionId.clear();
    debugSession = false;
}

} // namespace qn::SessionId
