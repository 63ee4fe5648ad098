#include "datagate/services/localfiletransfer.h"

#include "foundation/files/atomicfile.h"
#include "foundation/files/folders.h"
#include "foundation/files/madefolders.h"
#include "foundation/files/pathtranslator.h"

#include <QFile>
#include <QFileInfo>

#include <future>
#include <system_error>

namespace qn {

namespace {

constexpr qint64 kCopyBlock = 61440;

std::future<int> SyncLater(const QStringList& madeFolders)
{
    try {
        return std::async(std::launch::async, SyncMadeFolders, madeFolders);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, SyncMadeFolders, madeFolders); // no thread to be had
    }
}

} // namespace

QString TLocalFileTransfer::Run(EDirection direction, const TServiceStream& item) const
{
    try {
        // The client's own folder: any absolute folder of this user, but no ".." tricks.
        const QString localRootValue = item.Values().Values(QStringLiteral("LocalRoot"));
        // Its canonical form, taken by the check when it exists, confines the file below it.
        QString canonicalLocalRoot;
        const QString localRoot = TPathTranslator(QStringLiteral("/")).toNative(localRootValue, &canonicalLocalRoot);
        if (localRoot.isEmpty() || !localRootValue.startsWith(u'/'))
            return QStringLiteral("Ungültiges lokales Verzeichnis: ") + localRootValue;
        ForceFolder(localRoot);
        const QString name = item.Values().Values(QStringLiteral("LocalFileName"));
        const QString remotePath = AddTrailingBackslash(item.Values().Values(QStringLiteral("RemoteRoot")));
        const bool upload = direction == EDirection::Upload;
        // A kept mapping tells where it found the folder just now: the file is confined to that place.
        QString canonicalRemoteRoot;
        const QString remoteRoot = m_folders.MapServerPath(remotePath, !upload, &canonicalRemoteRoot);
        // The folders an upload needs are made here and noted, so that their names last with the
        // copy; a folder that a kept mapping found just now needs none.
        QStringList madeFolders;
        if (upload && canonicalRemoteRoot.isEmpty() && !MakeFolders(remoteRoot, madeFolders))
            throw EServerPath(QStringLiteral("Verzeichnis kann nicht erstellt werden: ") + remotePath);
        const QString serverFile = TServerFolders::FileBelow(remoteRoot, name, canonicalRemoteRoot);
        const QString clientFile = TServerFolders::FileBelow(AddTrailingSeparator(localRoot), name, canonicalLocalRoot);
        if (!upload)
            return CopyFileStream(serverFile, clientFile, ExcludeTrailingSeparator(localRoot));
        // The names of the folders made for the copy (a new day's folder) are synced while the
        // copy is written and synced: the copy counts as done once both are.
        std::future<int> madeSynced;
        if (!madeFolders.isEmpty())
            madeSynced = SyncLater(madeFolders);
        const QString error = CopyFileStream(clientFile, serverFile, ExcludeTrailingSeparator(remoteRoot));
        const int madeError = madeSynced.valid() ? madeSynced.get() : 0;
        if (error.isEmpty() && madeError != 0)
            return QStringLiteral("Datei kann nicht geschrieben werden: ") + QFileInfo(serverFile).fileName();
        return error;
    } catch (const Exception& e) {
        return e.message();
    }
}

QString TLocalFileTransfer::CopyFileStream(const QString& source, const QString& target, const QString& readyFolder) const
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("Datei nicht gefunden: ") + QFileInfo(source).fileName();
    const QString folder = QFileInfo(target).absolutePath();
    if (folder != readyFolder)
        ForceFolder(folder);
    TAtomicFileWriter out(target);
    if (out.openFrom(m_stock->take(folder)) != 0)
        return QStringLiteral("Datei kann nicht erstellt werden: ") + QFileInfo(target).fileName();
    while (!in.atEnd()) {
        const QByteArray block = in.read(kCopyBlock);
        if (block.isEmpty() && in.error() != QFileDevice::NoError)
            return QStringLiteral("Datei kann nicht gelesen werden: ") + QFileInfo(source).fileName();
        if (out.write(block) != 0)
            return QStringLiteral("Datei kann nicht geschrieben werden: ") + QFileInfo(target).fileName();
    }
    // The copy is synced by the commit; its name lasts once its folder is synced.
    if (out.commit() != 0 || TAtomicFileWriter::syncFolder(folder) != 0)
        return QStringLiteral("Datei kann nicht geschrieben werden: ") + QFileInfo(target).fileName();
    return {};
}

} // namespace qn
