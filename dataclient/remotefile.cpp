/*
 * Sends file requests to the data connector over a TIO connection, and uploads a block of bytes by
 * first writing it as a file into a fresh temp folder. TakeConnectionState can fix a snapshot of
 * the connection's open flag and identity. SendFileRequest then uses that snapshot instead of
 * asking the connection at each request. Upload checks the name, writes the bytes with
 * TAtomicFileWriter and sends request kUploadRequest with the folder as local root. It then
 * removes the file and the folder, whatever happened.
 */
#include "dataclient/remotefile.h"

#include "foundation/files/atomicfile.h"
#include "foundation/files/folders.h"
#include "foundation/files/foldertree.h"
#include "dataclient/io.h"
#include "dataclient/loader.h"

#include <QFile>
#include <QUuid>

#include <cstring>

namespace qn {

namespace {

bool IsPlainFileName(const QString& name)
{
    // Rejects names that could point outside the temp folder once appended to it: an empty name,
    // ".", "..", any slash or backslash, or an embedded NUL. For example "../x.eml" fails on its
    // '/'.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\')
        && !name.contains(QChar(0));
}

} // namespace

TRemoteFile::TRemoteFile(TIO* io)
    : m_io(io ? io : TIO::Instance())
{
}

void TRemoteFile::TakeConnectionState()
{
    m_state = TConnectionState {m_io && m_io->IsConnected(), m_io ? m_io->Identity() : TIdentity {}};
}

bool TRemoteFile::SendFileRequest(int requestNumber, const QString& localFileName, const QString& remoteRoot,
                                  const QString& localRoot)
{
    // With a snapshot taken, its flag decides even if the connection changed since; without one
    // the connection is asked now.
    const bool connected = m_state ? m_state->connected : m_io && m_io->IsConnected();
    // Reset first, so a request that is refused or never sent cannot report the previous call's
    // answer.
    m_answered = false;
    if (!m_io || !connected) {
        m_lastError = QStringLiteral("Verbindung nicht geöffnet");
        return false;
    }
    m_lastError.clear();
    TLoader loader(*m_io);
    TServiceStream& item = loader.AddRequest();
    item.SetServiceName(QString::number(requestNumber));
    item.Values().SetValue(QStringLiteral("LocalRoot"), localRoot);
    item.Values().SetValue(QStringLiteral("LocalFileName"), localFileName);
    item.Values().SetValue(QStringLiteral("RemoteRoot"), remoteRoot);
    item.PackParts(m_state ? m_state->identity : m_io->Identity());
    TQueryResult result;
    if (!ExecuteSync(loader, RequestTimeoutMs, result)) {
        // An unanswered request is a failure, not a silent success.
        m_lastError = NoAnswerText(result, QStringLiteral("Keine Antwort vom Datenserver"));
        return false;
    }
    // An answer that carries an error text still fails the call, but Answered() stays true, so
    // refusal can be told apart from silence.
    m_answered = true;
    m_lastError = result.Info.Error;
    return m_lastError.isEmpty();
}

bool TRemoteFile::Upload(QByteArrayView bytes, const QString& localFileName, const QString& remoteRoot)
{
    if (!IsPlainFileName(localFileName)) {
        m_lastError = QStringLiteral("Ungültiger Dateiname: ") + localFileName;
        return false;
    }
    // Each call gets its own folder name from a new UUID. An empty result means no folder could be
    // made.
    const QString folder = GetTempFolder(QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (folder.isEmpty()) {
        m_lastError = QStringLiteral("Temporäres Verzeichnis kann nicht erstellt werden");
        return false;
    }
    const QString path = folder + localFileName;
    bool sent = false;
    // Zero means written; any other value is an errno code, turned into text with strerror.
    if (const int error = TAtomicFileWriter::handOver(path, bytes); error == 0)
        sent = SendFileRequest(kUploadRequest, localFileName, remoteRoot, folder);
    else
        m_lastError = QStringLiteral("Datei kann nicht geschrieben werden: ") + QString::fromLocal8Bit(std::strerror(error));
    QFile::remove(path); // a name starting with "." is not taken by the tree walk
    // Runs on every path after the folder exists, so a failed write or a refused request leaves no
    // temp folder behind.
    DeleteFolderTree(folder, true);
    return sent;
}

} // namespace qn
