/*
 * Maps the protocol paths that requests name to native folders under the server root.
 * LoadInstanceSettings sets the instance name that ServerRootPath builds the root from; without it
 * the name stays "default". MapServerPath answers "ALL:" and "MDT:" paths from the shared
 * TCheckedMappings when a mapping is kept, and otherwise runs CheckedServerPath and keeps the
 * result. Other paths always run CheckedServerPath. It turns the prefix or drive into a path for
 * TPathTranslator rooted at the server root, falls back to an exact installed mandant root for
 * absolute paths, and throws EServerPath on refusal.
 */
#include "datagate/services/serverfolders.h"

#include "datagate/services/checkedmappings.h"
#include "foundation/files/folders.h"
#include "foundation/files/pathtranslator.h"
#include "platform/system/drivemap.h"
#include "platform/system/systemfolders.h"
#include "wire/installedmandants.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qn {

namespace {

// Removes backslash, slash, colon, pipe, ?, *, <, > and double quotes, then trims. For example
// "Filiale/Nord" becomes "FilialeNord", so the value cannot add separators to a path.
QString withoutPathCharacters(QString text)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:|?*<>\"]"));
    return text.remove(unsafe).trimmed();
}

// Creates the folder and returns it with a trailing separator, so callers can append names
// directly.
QString created(const QString& folder)
{
    ForceFolder(folder);
    return AddTrailingSeparator(folder);
}

QString refused(const QString& path)
{
    return QStringLiteral("Zugriff verweigert: Der Pfad liegt außerhalb des Server-Verzeichnisses: ") + path;
}

// The mandant root of the office program that the path names, exactly: its own "BASE.LST"
// makes those folders readable, and nothing beside or below them.
QString OfficeMandantRoot(const QString& absolutePath)
{
    // Backslashes become slashes before canonicalizing. The canonical path is empty for a path
    // that does not exist, so a missing folder is refused here.
    const QString canonical = QFileInfo(QString(absolutePath).replace(u'\\', u'/')).canonicalFilePath();
    if (canonical.isEmpty())
        return {};
    // Only an exact canonical match counts, so a subfolder of a listed root or its parent folder
    // gives no match.
    for (const QString& root : InstalledMandantRoots()) {
        if (QFileInfo(root).canonicalFilePath() == canonical)
            return canonical;
    }
    return {};
}

} // namespace

void TServerFolders::LoadInstanceSettings(const QString& folder)
{
    // A folder passed in gets a trailing separator so that the file name joins onto it.
    const QString base = folder.isEmpty() ? GetProgramFolder() : AddTrailingSeparator(folder);
    QFile file(base + QStringLiteral("UserInstanzRoot.srv"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Each line is read as Latin-1 and trimmed, which also drops the CR of a CR LF line end.
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines without '=' and lines that start with it. For a repeated name, the later
        // line wins.
        if (eq <= 0)
            continue;
        const QString name = line.left(eq);
        if (name == u"InstallInstanz")
            m_instance = withoutPathCharacters(line.mid(eq + 1));
        else if (name == u"DataRoot")
            m_dataRoot = withoutPathCharacters(line.mid(eq + 1));
    }
    // Also "." and ".." would name no instance folder of their own.
    if (m_instance.isEmpty() || m_instance == u"." || m_instance == u"..")
        m_instance = QStringLiteral("default");
}

QString TServerFolders::ServerRootPath() const
{
    // After loading, m_instance holds no separators and is never "." or "..", so the instance adds
    // exactly one folder below QN-ServerRoot.
    return AddTrailingSeparator(SystemFolders::commonDocuments() + QStringLiteral("/QN-ServerRoot/") + m_instance);
}

QString TServerFolders::ServerRoot() const
{
    return created(ServerRootPath());
}

QString TServerFolders::AllUsersRoot() const
{
    return created(ServerRoot() + QStringLiteral("All"));
}

QString TServerFolders::MandantRoot() const
{
    return created(ServerRoot() + QStringLiteral("Mandant"));
}

QString TServerFolders::MapServerPath(const QString& path, bool createFolders, QString* canonical) const
{
    if (canonical)
        canonical->clear();
    // Only the first four characters, uppercased, decide the prefix, so "all:" and "Mdt:" match as
    // well.
    const QString upper = path.left(4).toUpper();
    if (upper != u"ALL:" && upper != u"MDT:")
        return CheckedServerPath(path, createFolders);
    const QString root = ServerRootPath();
    // Find gets canonical to fill. On a hit, CheckedServerPath and its folder creation are
    // skipped.
    if (const std::optional<QString> known = m_checked->Find(path, root, canonical))
        return *known;
    const QString native = CheckedServerPath(path, createFolders);
    // Only a mapping that passed is kept. A throw from CheckedServerPath leaves this line
    // unreached.
    m_checked->Keep(path, root, native);
    return native;
}

QString TServerFolders::CheckedServerPath(const QString& path, bool createFolders) const
{
    QString result = path;
    const QString upper = path.left(4).toUpper();
    const bool all = upper == u"ALL:";
    if (all || upper == u"MDT:") {
        QString rest = path.mid(4);
        // One leading backslash is dropped, so "MDT:\Firma 1\" and "MDT:Firma 1\" map alike.
        if (rest.startsWith(u'\\'))
            rest.remove(0, 1);
        // The roots themselves are created with the server root.
        (void)(all ? AllUsersRoot() : MandantRoot());
        result = (all ? QStringLiteral("All\\") : QStringLiteral("Mandant\\")) + rest;
    } else {
        // The backslash is added before the drive check, so the error for "Daten" reads "Drive
        // missing in Daten\".
        result = AddTrailingBackslash(result);
        if (!TPathTranslator::HasDrive(result))
            throw EServerPath(QStringLiteral("Drive missing in ") + result);
        // On failure, ToNative is called again only to obtain the reason for the message.
        if (DriveMap::IsDrivePath(result)) {
            const QString drivePath = result;
            result = DriveMap::ToNativeLogged(drivePath);
            if (result.isEmpty()) {
                QString reason;
                DriveMap::ToNative(drivePath, &reason);
                throw EServerPath(QStringLiteral("Laufwerk nicht zugeordnet: ") + path + QStringLiteral(" (") + reason
                                  + u')');
            }
        }
    }
    // Every branch passes through the translator rooted at the server root. An empty result means
    // the path would leave that root.
    QString native = TPathTranslator(ServerRoot()).toNative(AddTrailingBackslash(result));
    // Only absolute paths may fall back to an installed mandant root; "ALL:" and "MDT:" paths
    // never do.
    if (native.isEmpty() && !all && upper != u"MDT:")
        native = OfficeMandantRoot(result);
    if (native.isEmpty())
        throw EServerPath(refused(path));
    // Folders are created only after all refusal checks, so a refused path creates no folder of
    // its own.
    if (createFolders && !ForceFolder(native))
        throw EServerPath(QStringLiteral("Verzeichnis kann nicht erstellt werden: ") + path);
    return AddTrailingSeparator(native);
}

QString TServerFolders::FileBelow(const QString& nativeFolder, const QString& protocolName,
                                  const QString& canonicalFolder)
{
    // An empty name is refused without translating. A result ending in '/' names a folder, not a
    // file, and is refused too.
    const QString native
        = protocolName.isEmpty() ? QString() : TPathTranslator(nativeFolder, canonicalFolder).toNative(protocolName);
    if (native.isEmpty() || native.endsWith(u'/'))
        throw EServerPath(refused(protocolName));
    return native;
}

} // namespace qn
