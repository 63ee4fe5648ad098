/*
 * Maps Windows drive paths to native paths under a Wine prefix: ToNative resolves the drive's
 * dosdevices link to a real folder, then appends each remaining part, matched to an existing entry
 * by FindPart or kept as written, and refuses any "..". ToNativeLogged wraps it and warns once per
 * distinct unmappable path.
 */
#include "platform/system/drivemap.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

#include <mutex>

Q_LOGGING_CATEGORY(lcDriveMap, "qn.platform.drivemap")

namespace qn::DriveMap {

namespace {

QString WinePrefix()
{
    const QString prefix = qEnvironmentVariable("WINEPREFIX");
    return QDir::cleanPath(prefix.isEmpty() ? QDir::homePath() + QStringLiteral("/.wine") : prefix);
}

// The entry of the folder whose name equals the part without regard to case; the part
// itself when there is none.
QString FindPart(const QString& folder, const QString& part)
{
    // An exact match skips reading the folder; when the folder itself does not exist, entryList is
    // empty and the part is kept as written.
    if (QFileInfo::exists(folder + u'/' + part))
        return part;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(part, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return part;
}

} // namespace

bool IsDrivePath(const QString& path)
{
    return path.size() >= 2 && path.at(1) == u':' && path.at(0).isLetter() && path.at(0).unicode() < 128
        && (path.size() == 2 || path.at(2) == u'\\' || path.at(2) == u'/');
}

QString ToNative(const QString& windowsPath, QString* reason)
{
    const auto refuse = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return QString();
    };
    if (!IsDrivePath(windowsPath))
        return refuse(QStringLiteral("no drive letter"));
    // The link name takes the lower-case letter: "C:" looks up dosdevices/c:.
    const QString link = WinePrefix() + QStringLiteral("/dosdevices/") + windowsPath.left(2).toLower();
    const QString drive = QFileInfo(link).canonicalFilePath();
    if (drive.isEmpty() || !QFileInfo(drive).isDir())
        return refuse(QStringLiteral("drive %1 has no folder (%2 is missing)").arg(windowsPath.left(2).toUpper(), link));
    QString rest = windowsPath.mid(2);
    rest.replace(u'\\', u'/');
    // A drive at the root starts empty, so parts join as "/x", not "//x".
    QString native = drive == u"/" ? QString() : drive;
    for (const QString& part : rest.split(u'/', Qt::SkipEmptyParts)) {
        // Any ".." is refused, even one that stays inside, such as C:\a\..\b.
        if (part == u"..")
            return refuse(QStringLiteral("the path leaves its drive"));
        if (part != u".")
            native += u'/' + FindPart(native.isEmpty() ? QStringLiteral("/") : native, part);
    }
    if (native.isEmpty())
        native = QStringLiteral("/");
    // For "C:\", rest is "/" with no parts, native is the drive folder, and the separator is added
    // back.
    if (rest.endsWith(u'/') && !native.endsWith(u'/'))
        native += u'/';
    return native;
}

QString ToNativeLogged(const QString& windowsPath)
{
    QString reason;
    const QString native = ToNative(windowsPath, &reason);
    if (native.isEmpty()) {
        static std::mutex mutex;
        static QSet<QString> logged;
        // The static set is shared by all callers; the lock keeps the check and the insert
        // together.
        std::lock_guard lock(mutex);
        if (!logged.contains(windowsPath)) {
            logged.insert(windowsPath);
            qCWarning(lcDriveMap).noquote() << "path not mapped:" << windowsPath << "-" << reason;
        }
    }
    return native;
}

} // namespace qn::DriveMap
