/*
 * Lists files for direct file mode. ListFiles checks the request values, maps the remote root and
 * the optional sub-root to a native folder, and passes folder, mask, limit and recurse flag to
 * CollectFiles, which walks depth first. The full paths become Windows-1252 lines ending in CRLF
 * in the answer's data part. Failures come back as message text.
 */
#include "datagate/services/localfilelist.h"

#include "foundation/files/folders.h"
#include "foundation/files/pathtranslator.h"

#include "foundation/text/win1252.h"

#include <QDir>

namespace qn {

namespace {

bool full(const QStringList& list, int maximum)
{
    // A maximum of 0 or less means no limit.
    return maximum > 0 && list.size() >= maximum;
}

} // namespace

void TLocalFileList::CollectFiles(QStringList& list, const QString& folder, const QString& mask, int maximum, bool recurse)
{
    const QString base = AddTrailingSeparator(folder);
    QDir dir(base);
    if (recurse) {
        const QStringList subfolders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System
                                                         | QDir::NoSymLinks,
                                                     QDir::Name);
        for (const QString& sub : subfolders)
            CollectFiles(list, base + sub, mask, maximum, recurse);
    }
    // "*.*" means every file, also one without a dot.
    const QString pattern = mask == u"*.*" ? QStringLiteral("*") : mask;
    const QStringList files = dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    for (const QString& name : files) {
        // The limit is checked before each file is added, so the list never grows past the
        // maximum.
        if (full(list, maximum))
            return;
        list.append(base + name);
    }
}

QString TLocalFileList::ListFiles(const TServiceStream& item, TServiceStream& answer) const
{
    try {
        if (!item.Values().Values(QStringLiteral("AFileName")).isEmpty() || !item.Values().Values(QStringLiteral("NewFileName")).isEmpty())
            return QStringLiteral("Löschen und Umbenennen von Dateien sind im Dateimodus nicht möglich.");
        const QString remoteRoot = m_folders.MapServerPath(item.Values().Values(QStringLiteral("RemoteRoot")), true);
        QString subRoot = item.Values().Values(QStringLiteral("SubRoot"));
        // Only one leading separator is dropped, so the sub-root is read relative to the remote
        // root.
        if (subRoot.startsWith(u'/') || subRoot.startsWith(u'\\'))
            subRoot.remove(0, 1);
        const QString folder = subRoot.isEmpty() ? remoteRoot : TPathTranslator(remoteRoot).toNative(subRoot);
        // An empty folder means the translation refused the sub-root, or the root itself mapped to
        // nothing while no sub-root was given.
        if (folder.isEmpty())
            throw EServerPath(QStringLiteral("Zugriff verweigert: Der Pfad liegt außerhalb des Server-Verzeichnisses: ") + subRoot);
        QString mask = item.Values().Values(QStringLiteral("Mask"));
        if (mask.isEmpty())
            mask = QStringLiteral("*.*");
        // A mask holding a separator could name another folder, so it is refused.
        if (mask.contains(u'/') || mask.contains(u'\\'))
            return QStringLiteral("Ungültige Dateimaske: ") + mask;
        QStringList list;
        // A MaxFiles that is no number gives 0, which means no limit. Recursion is on only for
        // exactly "1".
        CollectFiles(list, folder, mask, item.Values().Values(QStringLiteral("MaxFiles")).toInt(),
                     item.Values().Values(QStringLiteral("Recurse")) == u"1");
        QByteArray lines;
        for (const QString& path : list)
            lines += Win1252::encode(path) + "\r\n";
        answer.GetPart(TServiceStream::DataPart) = lines;
        answer.PackParts({});
        return {};
    } catch (const Exception& e) {
        return e.message();
    }
}

} // namespace qn
